/*
 * Writes data sets to XML nodes and reads them back, and moves files in and out of compressed blob
 * fields. Writing goes from DataSetToXML through DataSetToIXMLNode to one call of
 * DataSetRowToIXMLNode per record, with names and values checked on the way. Reading goes from
 * XMLToDataSet through IXMLNodeToDataSet to readRecords, which gathers the values a field could
 * not take. The element and attribute names of the structure must stay the same on both sides.
 */
#include "GlobalDBUXml.h"

#include "DataSetFormat.h"
#include "DataSource.h"
#include "GlobalUCompression.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "SystemErrorText.h"

#include <QBuffer>
#include <QFile>

#include <cerrno>

namespace Internal::GlobalDBUXml {

// IXMLNodeToDataSet looks for this "True" when it reads Visible back.
QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

bool nameStart(QChar c)
{
  return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':');
}

// The XML Name production, as far as the characters a field name can hold:
// a letter, "_" or ":" first, then letters, digits, ".", "-", "_", ":" and
// combining marks.
bool isXmlName(const QString& name)
{
  if (name.isEmpty() || !nameStart(name.front()))
    return false;
  for (const QChar c : name) {
    if (!(nameStart(c) || c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c.isMark()))
      return false;
  }
  return true;
}

// Characters an XML 1.0 document can carry (tab, line breaks, the rest from
// U+0020 on, surrogates only in pairs, no U+FFFE and U+FFFF).
bool isXmlText(const QString& text)
{
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
      return false;
    if (c == 0xFFFE || c == 0xFFFF)
      return false;
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
        return false;
      // Steps over the second half of a valid pair; otherwise the next turn would see it as a lone
      // low surrogate and refuse the text.
      ++i;
    } else if (QChar::isLowSurrogate(c)) {
      return false;
    }
  }
  return true;
}

void checkName(const Field& f)
{
  if (!isXmlName(f.fieldName()))
    throw EQorException(
        QStringLiteral("Името на полето \"%1\" не може да бъде име на XML атрибут.").arg(f.fieldName()));
}

// The value is checked before the attribute is set, so a refused value never reaches the node. The
// name is not checked here; f serves only to name the field in the message.
void setChecked(QorXmlNode& node, const Field& f, const QString& name, const QString& value)
{
  if (!isXmlText(value))
    throw EQorException(QStringLiteral("Стойността на поле \"%1\" съдържа знак, който не може да бъде записан в XML.")
                            .arg(f.fieldName()));
  node.setAttribute(name, value);
}

// Appends one record per child element, whatever the element is called. An error in one field does
// not stop the others.
void readRecords(DataSet& ds, const QorXmlNode& parent, XmlDroppedValues& dropped)
{
  if (!ds.active())
    ds.open();
  // Counts elements only, not child positions, so text between the records does not shift the
  // numbers reported in dropped.
  int number = 0;
  for (int c = 0; c < parent.childCount(); ++c) {
    const QorXmlNode* r = parent.child(c);
    if (!r->isElement())
      continue;
    ++number;
    ds.append();
    for (int i = 0; i < ds.fieldCount(); ++i) {
      Field* f = ds.field(i);
      // Only fields that hold stored data are filled.
      if (f->kind != FieldKind::Data)
        continue;
      // Puts the record back into an editable state if it has left it since the append, for
      // instance while an earlier field was set.
      if (ds.state() != DataSetState::Edit && ds.state() != DataSetState::Insert)
        ds.edit();
      const QString text = r->attribute(f->fieldName());
      // Only a null text counts as missing; an attribute present but empty is still given to the
      // field.
      if (text.isNull())
        continue; // Null leaves the field unset
      try {
        f->setAsString(text);
      } catch (const EConvertError&) {
        // Clearing makes sure no partial value stays. The text "abc" for an integer field in the
        // second record element is reported with record 2, the field's name and "abc".
        f->clear();
        dropped.append({number, f->fieldName(), text});
      } catch (const EQorException&) {
        MessageDlgQor(QStringLiteral("Възникнала е грешка при попълване на стойност в поле \"%1\"!").arg(f->displayLabel()),
                      mtError, mbOK, 0);
      }
    }
    // Posting is skipped if the record is no longer being edited.
    if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
      ds.post();
  }
}

} // namespace Internal::GlobalDBUXml

// Dates and times are built from the day number by PlainDateTimeText and not by asString, which
// serves the other types.
QString FieldXmlText(const Field& f)
{
  if (f.isNull())
    return QString();
  return isDateTimeType(f.dataType()) ? PlainDateTimeText(f.dataType(), f.asDayNumber()) : f.asString();
}

// Writes the current record only and does not move the cursor. The name check is repeated here
// because this function can also be called by itself.
void DataSetRowToIXMLNode(DataSet& ds, QorXmlNode& node)
{
  for (int i = 0; i < ds.fieldCount(); ++i) {
    const Field* f = ds.field(i);
    if (isBlobType(f->dataType()) || f->isNull())
      continue;
    Internal::GlobalDBUXml::checkName(*f);
    Internal::GlobalDBUXml::setChecked(node, *f, f->fieldName(), FieldXmlText(*f));
  }
}

void DataSetToIXMLNode(DataSet& ds, QorXmlNode& node, bool withStructure)
{
  using namespace Internal::GlobalDBUXml;
  // Every name is checked before anything is added, so a refused data set
  // leaves the node as it was.
  for (int i = 0; i < ds.fieldCount(); ++i)
    if (!isBlobType(ds.field(i)->dataType()))
      checkName(*ds.field(i));
  QorXmlNode* records = &node;
  if (withStructure) {
    // The structure is built apart from the node and attached only when complete, so a refused
    // label or name leaves no half-written element behind. Blob fields are described here too,
    // although the records carry no values for them.
    auto structure = std::make_unique<QorXmlNode>(QStringLiteral("Structure"));
    for (int i = 0; i < ds.fieldCount(); ++i) {
      const Field* f = ds.field(i);
      QorXmlNode* e = structure->appendElement(QStringLiteral("Field"));
      e->setAttribute(QStringLiteral("ClassIndex"), f->typeName());
      e->setAttribute(QStringLiteral("FieldTypeOrd"), f->typeNumber());
      setChecked(*e, *f, QStringLiteral("FieldName"), f->fieldName());
      e->setAttribute(QStringLiteral("Visible"), boolText(f->visible));
      setChecked(*e, *f, QStringLiteral("DisplayLabel"), f->displayLabel());
      e->setAttribute(QStringLiteral("Size"), f->size());
      e->setAttribute(QStringLiteral("DisplayWidth"), f->displayWidth());
      if (isNumericType(f->dataType()) || isDateTimeType(f->dataType()))
        setChecked(*e, *f, QStringLiteral("DisplayFormat"), f->displayFormat);
    }
    node.appendChild(std::move(structure));
    records = node.appendElement(QStringLiteral("Data"));
  }
  // A closed or empty data set is not an error: with structure the result is the field list and an
  // empty Data element, without it nothing is added.
  if (!ds.active() || ds.recordCount() == 0)
    return;
  DataSetWalk walk(ds, DataSetWalk::NoBusyCursor);
  // Marks where the new rows begin, so the clean-up below spares children the node already had.
  // With 2 existing children and a failure in the third row, 5 are cut back to 2; the unfinished
  // row is among those removed, since it is attached before it is filled.
  const int first = records->childCount();
  try {
    for (ds.first(); !ds.eof(); ds.next()) {
      QorXmlNode* row = records->appendElement(QStringLiteral("Row%1").arg(ds.recNo()));
      DataSetRowToIXMLNode(ds, *row);
    }
  } catch (...) {
    while (records->childCount() > first)
      records->takeChild(records->child(records->childCount() - 1));
    throw;
  }
}

QString DataSetToXML(DataSet& ds, const QString& rootName)
{
  QorXmlNode root(rootName.isEmpty() ? QStringLiteral("DataSet") : rootName);
  DataSetToIXMLNode(ds, root);
  return root.toString(true) + QLatin1Char('\n');
}

// Without structure the data set must already have its fields, and the children of node are the
// records. With structure the fields are added from "Structure" first and the records are taken
// from "Data". A faulty description raises partway, leaving the data set closed with the fields
// added so far.
XmlDroppedValues IXMLNodeToDataSet(DataSet& ds, const QorXmlNode& node, bool withStructure)
{
  XmlDroppedValues dropped;
  if (!withStructure) {
    Internal::GlobalDBUXml::readRecords(ds, node, dropped);
    return dropped;
  }
  const QorXmlNode* structure = node.firstChildElement(QStringLiteral("Structure"));
  if (!structure)
    throw EQorException(QStringLiteral("Не е открита информарация на структурата на таблицата."));
  ds.close();
  for (const QorXmlNode* e : structure->childElements()) {
    if (e->name() != QLatin1String("Field"))
      continue;
    FieldType type;
    // Only the low seven bits count, so 130 is read as 2. A missing number becomes 0 and is left
    // to fieldTypeFromNumber to accept or refuse.
    const int ord = e->attribute(QStringLiteral("FieldTypeOrd")).toInt() & 0x7F;
    // These four are required; DisplayLabel and DisplayFormat may be absent.
    for (const char* a : {"Size", "DisplayWidth", "Visible", "FieldName"})
      if (!e->hasAttribute(QLatin1String(a)))
        throw EQorException(QStringLiteral("Непълно описание на поле в структурата на таблицата."));
    if (!fieldTypeFromNumber(ord, &type))
      throw EQorException(QStringLiteral("Неподдържан тип на поле %1.").arg(ord));
    Field* f = ds.addField(e->attribute(QStringLiteral("FieldName")), type, e->attribute(QStringLiteral("Size")).toInt());
    f->setDisplayLabel(e->attribute(QStringLiteral("DisplayLabel")));
    f->setDisplayWidth(e->attribute(QStringLiteral("DisplayWidth")).toInt());
    f->visible = e->attribute(QStringLiteral("Visible")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                 e->attribute(QStringLiteral("Visible")) == QLatin1String("1");
    if (isNumericType(type) || isDateTimeType(type))
      f->displayFormat = e->attribute(QStringLiteral("DisplayFormat"));
  }
  if (const QorXmlNode* data = node.firstChildElement(QStringLiteral("Data")))
    Internal::GlobalDBUXml::readRecords(ds, *data, dropped);
  // Needed when there is no Data element, because then readRecords has not opened the data set.
  ds.open();
  return dropped;
}

// Changes the current record from the first child element alone. Attributes without a matching
// field are ignored, and fields without an attribute keep their value. Unlike readRecords, nothing
// is caught: a text a field refuses ends the call before the post.
void IXMLNodeToDataSetForEdit(DataSet& ds, const QorXmlNode& node)
{
  const QorXmlNode* first = node.firstChildElement();
  if (!first)
    return;
  ds.edit();
  for (const auto& a : first->attributes())
    if (Field* f = ds.findField(a.first))
      f->setAsString(a.second);
  ds.post();
}

XmlDroppedValues XMLToDataSet(DataSet& ds, const QString& text)
{
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(text, &error);
  // The parser's message may already begin with the words for invalid XML; the test avoids writing
  // them twice.
  if (!root)
    throw EQorException(error.startsWith(QLatin1String("Невалиден XML")) ? error + QLatin1Char('.')
                                                                         : QStringLiteral("Невалиден XML: %1.").arg(error));
  // A root without child elements holds no records, so the data set is left untouched and not even
  // opened.
  if (!root->firstChildElement())
    return {};
  return IXMLNodeToDataSet(ds, *root);
}

void SaveBlobFieldToFile(Field& field, const QString& fileName, qint64 bound)
{
  if (field.isNull())
    return;
  // The data is unpacked in memory before the file is written, so the target is not touched until
  // the whole content is ready.
  const QByteArray data = DecompressBytes(field.asBytes(), bound);
  const QString error = WriteFileReplacing(fileName, data);
  if (!error.isEmpty())
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде записан.").arg(fileName), error);
}

void LoadBlobFieldFromFileExt(Field& field, const QString& fileName, bool showProgress, qint64 bound)
{
  QFile f(fileName);
  // Cleared so that the error text cannot pick up a code left by an earlier, unrelated call; the
  // same is done before the read.
  errno = 0;
  if (!f.open(QIODevice::ReadOnly))
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде отворен.").arg(fileName),
                        FileErrorText(f, errno));
  // A stored file is given back only within the bound of its decompression
  // (DecompressStream): a larger one is refused here, before it is read in.
  const auto tooLarge = [&] {
    return EQorException(QStringLiteral("Файлът \"%1\" е по-голям от %2 MB и не може да бъде съхранен.")
                             .arg(fileName)
                             .arg(bound / (1024 * 1024)));
  };
  if (f.size() > bound)
    throw tooLarge();
  errno = 0;
  // Asks for one byte more than allowed, so that a file that has grown since the size check is
  // noticed: with a bound of 1000, getting 1001 bytes means it is too large. It also keeps the
  // memory used within the bound plus one byte.
  QByteArray data = f.read(bound + 1);
  // A read that fails is never stored as the file's whole content.
  if (f.error() != QFileDevice::NoError)
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде прочетен.").arg(fileName),
                        FileErrorText(f, errno));
  if (data.size() > bound)
    throw tooLarge();
  QBuffer src(&data);
  src.open(QIODevice::ReadOnly);
  QByteArray packed;
  QBuffer dst(&packed);
  dst.open(QIODevice::WriteOnly);
  CompressStreamExt(src, dst, showProgress);
  // The field is set last, from a finished buffer, so a failure in any earlier step leaves its old
  // content in place.
  field.setAsBytes(packed);
}

void LoadBlobFieldFromFile(Field& field, const QString& fileName, qint64 bound)
{
  LoadBlobFieldFromFileExt(field, fileName, false, bound);
}
