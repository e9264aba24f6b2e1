#include "GlobalDBUXml.h"

#include "DataSetFormat.h"
#include "DataSource.h"
#include "GlobalUCompression.h"
#include "GlobalUMessages.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>

namespace Internal::GlobalDBUXml {

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

void readRecords(DataSet& ds, const QDomElement& parent, XmlDroppedValues& dropped)
{
  if (!ds.active())
    ds.open();
  int number = 0;
  for (QDomElement r = parent.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
    ++number;
    ds.append();
    for (int i = 0; i < ds.fieldCount(); ++i) {
      Field* f = ds.field(i);
      if (f->kind != FieldKind::Data)
        continue;
      if (ds.state() != DataSetState::Edit && ds.state() != DataSetState::Insert)
        ds.edit();
      if (!r.hasAttribute(f->fieldName()))
        continue; // Null leaves the field unset
      const QString text = r.attribute(f->fieldName());
      try {
        f->setAsString(text);
      } catch (const EConvertError&) {
        f->clear();
        dropped.append({number, f->fieldName(), text});
      } catch (const EQorException&) {
        MessageDlgQor(QStringLiteral("Възникнала е грешка при попълване на стойност в поле \"%1\"!").arg(f->displayLabel()),
                      mtError, mbOK, 0);
      }
    }
    if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
      ds.post();
  }
}

} // namespace Internal::GlobalDBUXml

QString FieldXmlText(const Field& f)
{
  if (f.isNull())
    return QString();
  return isDateTimeType(f.dataType()) ? PlainDateTimeText(f.dataType(), f.asDayNumber()) : f.asString();
}

void DataSetRowToIXMLNode(DataSet& ds, QDomElement node)
{
  for (int i = 0; i < ds.fieldCount(); ++i) {
    const Field* f = ds.field(i);
    if (isBlobType(f->dataType()) || f->isNull())
      continue;
    node.setAttribute(f->fieldName(), FieldXmlText(*f));
  }
}

void DataSetToIXMLNode(DataSet& ds, QDomElement node, bool withStructure)
{
  QDomDocument doc = node.ownerDocument();
  QDomElement records = node;
  if (withStructure) {
    QDomElement structure = doc.createElement(QStringLiteral("Structure"));
    node.appendChild(structure);
    for (int i = 0; i < ds.fieldCount(); ++i) {
      const Field* f = ds.field(i);
      QDomElement e = doc.createElement(QStringLiteral("Field"));
      e.setAttribute(QStringLiteral("ClassIndex"), f->typeName());
      e.setAttribute(QStringLiteral("FieldTypeOrd"), f->typeNumber());
      e.setAttribute(QStringLiteral("FieldName"), f->fieldName());
      e.setAttribute(QStringLiteral("Visible"), Internal::GlobalDBUXml::boolText(f->visible));
      e.setAttribute(QStringLiteral("DisplayLabel"), f->displayLabel());
      e.setAttribute(QStringLiteral("Size"), f->size());
      e.setAttribute(QStringLiteral("DisplayWidth"), f->displayWidth());
      if (isNumericType(f->dataType()) || isDateTimeType(f->dataType()))
        e.setAttribute(QStringLiteral("DisplayFormat"), f->displayFormat);
      structure.appendChild(e);
    }
    records = doc.createElement(QStringLiteral("Data"));
    node.appendChild(records);
  }
  if (!ds.active() || ds.recordCount() == 0)
    return;
  DataSetWalk walk(ds, DataSetWalk::NoBusyCursor);
  for (ds.first(); !ds.eof(); ds.next()) {
    QDomElement row = doc.createElement(QStringLiteral("Row%1").arg(ds.recNo()));
    records.appendChild(row);
    DataSetRowToIXMLNode(ds, row);
  }
}

QString DataSetToXML(DataSet& ds, const QString& rootName)
{
  QDomDocument doc;
  QDomElement root = doc.createElement(rootName.isEmpty() ? QStringLiteral("DataSet") : rootName);
  doc.appendChild(root);
  DataSetToIXMLNode(ds, root);
  return QString::fromUtf8(doc.toByteArray());
}

XmlDroppedValues IXMLNodeToDataSet(DataSet& ds, const QDomElement& node, bool withStructure)
{
  XmlDroppedValues dropped;
  if (!withStructure) {
    Internal::GlobalDBUXml::readRecords(ds, node, dropped);
    return dropped;
  }
  const QDomElement structure = node.firstChildElement(QStringLiteral("Structure"));
  if (structure.isNull())
    throw EQorException(QStringLiteral("Не е открита информарация на структурата на таблицата."));
  ds.close();
  for (QDomElement e = structure.firstChildElement(QStringLiteral("Field")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("Field"))) {
    FieldType type;
    const int ord = e.attribute(QStringLiteral("FieldTypeOrd")).toInt() & 0x7F;
    for (const char* a : {"Size", "DisplayWidth", "Visible", "FieldName"})
      if (!e.hasAttribute(QLatin1String(a)))
        throw EQorException(QStringLiteral("Непълно описание на поле в структурата на таблицата."));
    if (!fieldTypeFromNumber(ord, &type))
      throw EQorException(QStringLiteral("Неподдържан тип на поле %1.").arg(ord));
    Field* f = ds.addField(e.attribute(QStringLiteral("FieldName")), type, e.attribute(QStringLiteral("Size")).toInt());
    f->setDisplayLabel(e.attribute(QStringLiteral("DisplayLabel")));
    f->setDisplayWidth(e.attribute(QStringLiteral("DisplayWidth")).toInt());
    f->visible = e.attribute(QStringLiteral("Visible")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                 e.attribute(QStringLiteral("Visible")) == QLatin1String("1");
    if (isNumericType(type) || isDateTimeType(type))
      f->displayFormat = e.attribute(QStringLiteral("DisplayFormat"));
  }
  const QDomElement data = node.firstChildElement(QStringLiteral("Data"));
  if (!data.isNull())
    Internal::GlobalDBUXml::readRecords(ds, data, dropped);
  ds.open();
  return dropped;
}

void IXMLNodeToDataSetForEdit(DataSet& ds, const QDomElement& node)
{
  const QDomElement first = node.firstChildElement();
  if (first.isNull())
    return;
  ds.edit();
  const QDomNamedNodeMap attrs = first.attributes();
  for (int i = 0; i < attrs.count(); ++i) {
    const QDomAttr a = attrs.item(i).toAttr();
    if (Field* f = ds.findField(a.name()))
      f->setAsString(a.value());
  }
  ds.post();
}

XmlDroppedValues XMLToDataSet(DataSet& ds, const QString& text)
{
  QDomDocument doc;
  QString error;
  int line = 0;
  if (!doc.setContent(text.toUtf8(), &error, &line))
    throw EQorException(QStringLiteral("Невалиден XML: %1 (ред %2).").arg(error).arg(line));
  const QDomElement root = doc.documentElement();
  if (root.isNull() || root.firstChildElement().isNull())
    return {};
  return IXMLNodeToDataSet(ds, root);
}

void SaveBlobFieldToFile(Field& field, const QString& fileName)
{
  if (field.isNull())
    return;
  const QByteArray data = DecompressBytes(field.asBytes());
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде записан.").arg(fileName), f.errorString());
}

void LoadBlobFieldFromFileExt(Field& field, const QString& fileName, bool showProgress)
{
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде отворен.").arg(fileName), f.errorString());
  QByteArray data = f.readAll();
  QBuffer src(&data);
  src.open(QIODevice::ReadOnly);
  QByteArray packed;
  QBuffer dst(&packed);
  dst.open(QIODevice::WriteOnly);
  CompressStreamExt(src, dst, showProgress);
  field.setAsBytes(packed);
}

void LoadBlobFieldFromFile(Field& field, const QString& fileName) { LoadBlobFieldFromFileExt(field, fileName, false); }
