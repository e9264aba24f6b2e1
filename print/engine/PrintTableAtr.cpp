#include "PrintTableAtr.h"

#include "DataSet.h"
#include "GlobalUMessages.h"
#include "PrintTextBox.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QColor>

namespace Internal::PrintTableAtrImpl {

QString AtrText(const char* text)
{
  return QString::fromUtf8(text);
}

QString Pick(const QStringList& list, int index)
{
  return index >= 0 && index < list.size() ? list.at(index) : QString();
}

int Position(const QStringList& list, const QString& value, int keep)
{
  const qsizetype index = list.indexOf(value);
  return index < 0 ? keep : int(index);
}

QString ColorName(int value)
{
  return DescriptionColor(value).name();
}

int ColorValue(const QString& name, int keep)
{
  const QColor color(name);
  if (!color.isValid())
    return keep;
  return color.red() | (color.green() << 8) | (color.blue() << 16);
}

int Number(const QString& text, int keep)
{
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : keep;
}

} // namespace Internal::PrintTableAtrImpl

using Internal::PrintTableAtrImpl::AtrText;
using Internal::PrintTableAtrImpl::ColorName;
using Internal::PrintTableAtrImpl::ColorValue;
using Internal::PrintTableAtrImpl::Number;
using Internal::PrintTableAtrImpl::Pick;
using Internal::PrintTableAtrImpl::Position;

QStringList TPrintTableAtrModel::AggregateList() { return {QStringLiteral("-"), AtrText("Сума")}; }
QStringList TPrintTableAtrModel::BorderStyleList()
{
  return {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"), QStringLiteral("Dash Dot"),
          QStringLiteral("Dash Dot Dot")};
}
QStringList TPrintTableAtrModel::YesNoList() { return {AtrText("Не"), AtrText("Да")}; }
QStringList TPrintTableAtrModel::HorAlignList()
{
  return {QStringLiteral("General"), AtrText("Ляво"), AtrText("Център"), AtrText("Дясно"), AtrText("Блок")};
}
QStringList TPrintTableAtrModel::VertAlignList() { return {AtrText("Горе"), AtrText("Център"), AtrText("Долу")}; }

bool TPrintTableAtrModel::ChooseTable(const QString& name)
{
  for (const auto& [tableName, ds] : namedTables) {
    if (tableName != name)
      continue;
    chosen_ = name;
    if (!definition_)
      definition_ = std::make_unique<TPrintTableAttributes>(ds);
    else
      definition_->dataSet = ds;
    return true;
  }
  return false;
}

bool TPrintTableAtrModel::LoadFromXML(const QString& text)
{
  QString error;
  const auto root = QorXmlNode::parse(text, &error);
  if (!root)
    throw EQorException(error);
  QString name;
  if (root->name() == QLatin1String("Table")) {
    if (!root->hasAttribute(QStringLiteral("TableName")))
      throw EConvertError(AtrText("Липсва задължителен атрибут \"TableName\" в \"Table\"!"));
    name = root->attribute(QStringLiteral("TableName"));
    const QString objectName = root->attribute(QStringLiteral("ObjectName"));
    if (!objectName.isEmpty())
      ObjectName = objectName;
  }
  const bool known = !name.isEmpty() && std::any_of(namedTables.begin(), namedTables.end(),
                                                    [&](const auto& entry) { return entry.first == name; });
  if (!known) {
    definition_.reset();
    chosen_.clear();
    ShowErrorMsg(NotFoundMessage());
    return false;
  }
  definition_.reset();
  ChooseTable(name);
  definition_->LoadFromNode(*root);
  return true;
}

QString TPrintTableAtrModel::SaveToXML(const std::vector<TPrintField*>* order) const
{
  if (!definition_)
    return QString();
  TPrintTableAttributes& d = *definition_;
  d.ObjectName = ObjectName.isEmpty() ? AtrText("Таблица") : ObjectName;
  d.TableName = chosen_;
  const bool noFrame = d.Editor.StyleFrame == 4;
  const bool rowLines = d.Editor.PrintRowLines;
  const bool columnLines = d.Editor.PrintColumnLines;
  if (noFrame) {
    d.Editor.PrintRowLines = false;
    d.Editor.PrintColumnLines = false;
  }
  const QString xml = d.SaveToXML(order);
  d.Editor.PrintRowLines = rowLines;
  d.Editor.PrintColumnLines = columnLines;
  return xml;
}

void TPrintTableAtrModel::ShowAdditionalSettings()
{
  if (DefaultsApplied || !definition_)
    return;
  TPrintTableAttributes& d = *definition_;
  d.Header = TPrintHeader{true, false, true, false, false};
  d.Footer.Print_SumRow = true;
  d.Footer.Print_SumRow_PageFooter = false;
  d.Editor.StyleFrame = 2;
  d.Editor.PrintRowLines = true;
  d.Editor.PrintColumnLines = true;
  DefaultsApplied = true;
}

void TPrintTableAtrModel::AddFields(const QStringList& fieldNames)
{
  if (!definition_ || !definition_->dataSet)
    return;
  for (const QString& name : fieldNames) {
    Field* f = definition_->dataSet->findField(name);
    if (!f)
      continue;
    TPrintField* column = definition_->AddField(f);
    if (isNumericType(f->dataType()))
      column->AgregatFunction = 1;
  }
}

void TPrintTableAtrModel::AddRowNumber()
{
  if (!definition_)
    return;
  TPrintField* column = definition_->AddField(nullptr);
  column->Width = 50;
  column->DisplayLabel = AtrText("Пореден номер");
}

QString TPrintTableAtrModel::ColumnCaption(const TPrintField& column)
{
  if (column.IsRowNumber || !column.field)
    return AtrText("Пореден Номер");
  return column.field->displayLabel();
}

TPrintTableAtrModel::Properties TPrintTableAtrModel::ShowFieldProperties(const TPrintField& column)
{
  const bool rowNumber = column.IsRowNumber || !column.field;
  QString heading = column.DisplayLabel;
  if (heading.isEmpty() && column.field)
    heading = column.field->displayLabel();
  return {
      {AtrText("Физическо име"), rowNumber ? AtrText("Пореден номер") : column.field->fieldName()},
      {AtrText("Потребителско име"), heading},
      {AtrText("Тип"), rowNumber ? AtrText("Пореден номер") : AtrText("Данна")},
      {AtrText("Ширина"), QString::number(column.Width)},
      {AtrText("Ширина (символи)"), QString::number(column.CountSymbol)},
      {AtrText("Хор. подравняване"), Pick(HorAlignList(), column.HorAlign)},
      {AtrText("Верт. подравняване"), Pick(VertAlignList(), column.VertAlign)},
      {AtrText("Word Wrap"), Pick(YesNoList(), column.WordWrap ? 1 : 0)},
      {AtrText("Агрегатна функция"), Pick(AggregateList(), column.AgregatFunction)},
      {AtrText("Бордер стил"), Pick(BorderStyleList(), column.Borders.PenStyle)},
      {AtrText("Бордер цвят"), ColorName(column.Borders.PenColor)},
      {AtrText("Бордер печат"), Pick(YesNoList(), column.Borders.DrawBorder ? 1 : 0)},
      {AtrText("Антетка Бордер стил"), Pick(BorderStyleList(), column.BordersAntetka.PenStyle)},
      {AtrText("Антетка Бордер цвят"), ColorName(column.BordersAntetka.PenColor)},
      {AtrText("Антетка Бордер печат"), Pick(YesNoList(), column.BordersAntetka.DrawBorder ? 1 : 0)},
  };
}

void TPrintTableAtrModel::ReadFieldProperties(TPrintField& column, const Properties& values)
{
  for (const auto& [key, value] : values) {
    if (key == AtrText("Потребителско име"))
      column.DisplayLabel = value;
    else if (key == AtrText("Ширина"))
      column.Width = Number(value, column.Width);
    else if (key == AtrText("Ширина (символи)"))
      column.CountSymbol = Number(value, column.CountSymbol);
    else if (key == AtrText("Хор. подравняване"))
      column.HorAlign = Position(HorAlignList(), value, column.HorAlign);
    else if (key == AtrText("Верт. подравняване"))
      column.VertAlign = Position(VertAlignList(), value, column.VertAlign);
    else if (key == AtrText("Word Wrap"))
      column.WordWrap = value == AtrText("Да");
    else if (key == AtrText("Агрегатна функция"))
      column.AgregatFunction = Position(AggregateList(), value, column.AgregatFunction);
    else if (key == AtrText("Бордер стил"))
      column.Borders.PenStyle = Position(BorderStyleList(), value, column.Borders.PenStyle);
    else if (key == AtrText("Бордер цвят"))
      column.Borders.PenColor = ColorValue(value, column.Borders.PenColor);
    else if (key == AtrText("Бордер печат"))
      column.Borders.DrawBorder = value == AtrText("Да");
    else if (key == AtrText("Антетка Бордер стил"))
      column.BordersAntetka.PenStyle = Position(BorderStyleList(), value, column.BordersAntetka.PenStyle);
    else if (key == AtrText("Антетка Бордер цвят"))
      column.BordersAntetka.PenColor = ColorValue(value, column.BordersAntetka.PenColor);
    else if (key == AtrText("Антетка Бордер печат"))
      column.BordersAntetka.DrawBorder = value == AtrText("Да");
  }
}

void TPrintTableAtrModel::ApplyProperties(TPrintField& shown, const std::vector<TPrintField*>& others,
                                          const Properties& values) const
{
  const Properties before = ShowFieldProperties(shown);
  Properties changed;
  for (qsizetype i = 0; i < values.size() && i < before.size(); ++i) {
    if (values.at(i).second != before.at(i).second)
      changed << values.at(i);
  }
  for (TPrintField* other : others) {
    if (other && other != &shown)
      ReadFieldProperties(*other, changed);
  }
  ReadFieldProperties(shown, values);
}

QList<std::pair<QString, bool>> TPrintTableAtrModel::SortItems() const
{
  QList<std::pair<QString, bool>> items;
  if (!definition_)
    return items;
  for (const QString& raw : definition_->SortFields) {
    const QString line = raw.trimmed();
    QString name = line;
    bool descending = false;
    if (line.toUpper().endsWith(QLatin1String(" DESC"))) {
      name = line.left(line.size() - 5).trimmed();
      descending = true;
    }
    if (definition_->dataSet && definition_->dataSet->findField(name))
      items << std::pair{name, descending};
  }
  return items;
}

void TPrintTableAtrModel::SetSortItems(const QList<std::pair<QString, bool>>& items)
{
  if (!definition_)
    return;
  definition_->SortFields.clear();
  for (const auto& [name, descending] : items)
    definition_->SortFields << (descending ? name + QStringLiteral(" desc") : name);
}
