/*
 * Computes variables, replaces field and variable codes in text, and builds tables by running a
 * report over a model table. The two code replacers read the same codes: one substitutes values
 * directly in the string, the other scans once and keeps values apart from the written text. For a
 * table, Refresh finds the model and calls Fill, which packs the current parameter and master
 * values into a one-row source table and hands it to the report. The target dataSet starts as null
 * and is not created here, so it must be set before a fill.
 */
#include "PrintValues.h"

#include "AddParams.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "ValueText.h"

#include <algorithm>
#include <tuple>

namespace Internal::PrintValuesImpl {

// Variables that belong to the run.
bool IsRunVariable(const QString& name)
{
  static const char* const names[] = {"GlobalCurrPage", "PageCount",   "SystemData",      "SystemTime",
                                      "CopyNumber",     "CopiesCount", "MasterRowNumber", "MasterRowCount"};
  for (const char* runName : names) {
    if (name.compare(QLatin1String(runName), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

void ReplaceFieldCodes(QString& text, DataSet* dataSet, const QString& value, const QString& label)
{
  if (!dataSet)
    return;
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const Field* field = dataSet->field(i);
    const QString& name = field->fieldName();
    // With a field Name holding Ann, F.Name.F becomes Ann, while FN.Name.FN becomes the field's
    // display label.
    text.replace(value + QLatin1Char('.') + name + QLatin1Char('.') + value, field->asString());
    text.replace(label + QLatin1Char('.') + name + QLatin1Char('.') + label, field->displayLabel());
  }
}

} // namespace Internal::PrintValuesImpl

using namespace Internal::PrintValuesImpl;

void TNewValue::Evaluate()
{
  if (!context_.variables)
    return;
  for (const QString& line : lines) {
    // Only the first "=" separates name from value, so "A=B=C" gives A the expression "B=C". A
    // line without "=" or with an empty name is skipped.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    const QString name = line.left(eq).trimmed();
    if (name.isEmpty() || IsRunVariable(name))
      continue;
    QString value = line.mid(eq + 1).trimmed();
    ExpandText(value, false);
    // Trimmed a second time because the expansion can bring in spaces of its own.
    context_.variables->setValue(name, value.trimmed());
  }
}

QString ReplaceCodes(const QString& text, DataSet* master, DataSet* params, const TPrintVariables* variables)
{
  QString out = text;
  // The passes run over the same string in turn: master, parameters, variables. A parameter code
  // that arrives inside a master value is therefore still replaced by the next pass.
  ReplaceFieldCodes(out, master, QStringLiteral("F"), QStringLiteral("FN"));
  ReplaceFieldCodes(out, params, QStringLiteral("P"), QStringLiteral("PN"));
  if (variables) {
    for (const auto& [name, value] : variables->items())
      out.replace(QStringLiteral("V.") + name + QStringLiteral(".V"), value);
  }
  return out;
}

// First lists the codes with their current values, then walks the text once. Where a code starts,
// the text before it is appended as written, the value is held, and the scan goes on behind the
// code, so held values are not scanned.
TValueText HeldCodes(const QString& text, DataSet* master, DataSet* params, const TPrintVariables* variables)
{
  struct Code {
    QString written;
    QString value;
    bool chosen;
  };
  QList<Code> codes;
  for (const auto& [dataSet, value, label] : {std::tuple{master, QLatin1String("F"), QLatin1String("FN")},
                                              std::tuple{params, QLatin1String("P"), QLatin1String("PN")}}) {
    if (!dataSet)
      continue;
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
      const Field* field = dataSet->field(i);
      const QString& name = field->fieldName();
      // The two-argument arg fills both places in one step, so a "%1" inside a field name is not
      // taken for a placeholder.
      codes.append({QStringLiteral("%1.%2.%1").arg(value, name), field->asString(),
                    dataSet == params && IsAddParamField(name)});
      codes.append({QStringLiteral("%1.%2.%1").arg(label, name), field->displayLabel(), false});
    }
  }
  if (variables) {
    for (int i = 0; i < variables->count(); ++i) {
      const auto& [name, value] = variables->items().at(i);
      codes.append({QStringLiteral("V.") + name + QStringLiteral(".V"), value, variables->isOwnAt(i)});
    }
  }
  TValueText held;
  qsizetype from = 0;
  for (qsizetype at = 0; at < text.size();) {
    const QStringView rest = QStringView(text).mid(at);
    // When several codes fit at one position the first in the list wins: master fields, then
    // parameters, then variables.
    const auto code =
        std::find_if(codes.cbegin(), codes.cend(), [rest](const Code& c) { return rest.startsWith(c.written); });
    if (code == codes.cend()) {
      ++at;
      continue;
    }
    // In "C:\V.N.V.txt" the code is found at 3, so "C:\" is appended. The code is 5 characters
    // long, at and from become 8, and ".txt" is left for the append after the loop.
    held.appendWritten(QStringView(text).mid(from, at - from));
    // An empty value still stands where its code was.
    held.setWritten(held.written() + held.hold(code->value, code->chosen));
    at += code->written.size();
    from = at;
  }
  held.appendWritten(QStringView(text).mid(from));
  return held;
}

void TUserTable::LoadFromXML(const QString& text)
{
  QString error;
  const auto node = QorXmlNode::parse(text, &error);
  if (!node)
    throw EQorException(error);
  for (const char* required : {"TableName", "ModelTable"}) {
    if (!node->hasAttribute(QLatin1String(required)))
      throw EConvertError(QStringLiteral("Липсва атрибутът \"%1\"!").arg(QLatin1String(required)));
  }
  // Members are assigned only once the text has parsed and both required attributes are present,
  // so a failed load leaves the object as it was. An attribute that is present but empty passes
  // the check.
  tableName = node->attribute(QStringLiteral("TableName"));
  modelTable = node->attribute(QStringLiteral("ModelTable"));
  objectName = node->attribute(QStringLiteral("ObjectName"));
  if (objectName.isEmpty())
    objectName = DefaultObjectName();
  const QList<QorXmlNode*> children = node->childElements();
  // Only the first child element is kept as the report; no child gives an empty report.
  report = children.isEmpty() ? QString() : children.first()->toString();
}

QString TUserTable::SaveToXML() const
{
  QorXmlNode node(QStringLiteral("UserTable"));
  node.setAttribute(QStringLiteral("ObjectTypeIdx"), 11);
  node.setAttribute(QStringLiteral("ObjectName"), objectName);
  node.setAttribute(QStringLiteral("TableName"), tableName);
  node.setAttribute(QStringLiteral("ModelTable"), modelTable);
  // A blank report is saved as no child at all, which LoadFromXML reads back as empty. Any other
  // report must parse as XML, or saving raises.
  if (!report.trimmed().isEmpty()) {
    QString error;
    auto child = QorXmlNode::parse(report, &error);
    if (!child)
      throw EQorException(error);
    node.appendChild(std::move(child));
  }
  return node.toString();
}

// Works in two rounds because the field definitions must be in place before the table opens: the
// first round copies definitions and remembers target and source pairs, the second fills the
// single row. The prefixes keep equal names apart: ID in both data sets gives PID and FID.
std::unique_ptr<MemDataSet> TUserTable::BuildSourceTable(DataSet* master, DataSet* params) const
{
  auto table = std::make_unique<MemDataSet>();
  QList<std::pair<Field*, const Field*>> copies;
  for (const auto& [dataSet, prefix] :
       {std::pair{params, QStringLiteral("P")}, std::pair{master, QStringLiteral("F")}}) {
    if (!dataSet)
      continue;
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
      const Field* source = dataSet->field(i);
      copies.append({CopyFieldDefinition(*table, *source, prefix + source->fieldName()), source});
    }
  }
  table->open();
  table->append();
  for (const auto& [target, source] : copies) {
    // Fields of an inactive data set still get their column, but its value stays null, as it does
    // for a null source.
    if (source->dataSet()->active() && !source->isNull())
      target->setValue(source->value());
  }
  table->post();
  return table;
}

QString TUserTable::ReportOrEmpty() const
{
  return report.trimmed().isEmpty() ? QStringLiteral("<Spravka/>") : report;
}

void TUserTable::Fill(DataSet* master, DataSet* model, DataSet* params)
{
  // The source table is a local object, so it lives only until the report call returns.
  const auto source = BuildSourceTable(master, params);
  ExpFillSprForOutDataSet(model, source.get(), dataSet, ReportOrEmpty());
}

void TUserTable::DescribeReport(DataSet* master, DataSet* model, DataSet* params)
{
  const auto source = BuildSourceTable(master, params);
  // The callback holds this and stores the text through StoreReport, so the object must outlive
  // the call.
  ExpDescribeSpr(model, source.get(), ReportOrEmpty(), [this](const QString& xml) { return StoreReport(xml); });
}

bool TUserTable::StoreReport(const QString& reportXML)
{
  try {
    report = reportXML;
    return true;
  } catch (const std::exception& e) {
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при запис на дефиниция на таблица!"), QString::fromUtf8(e.what()));
    return false;
  }
}

DataSet* TUserTable::FindModel(const TNamedTables& tables) const
{
  // Names are compared with exact letter case and the first match is taken; an empty list ends in
  // the exception.
  for (const auto& [name, table] : tables) {
    if (name == modelTable)
      return table;
  }
  throw EQorException(QStringLiteral("Не е намерена таблица \"%1\"!").arg(modelTable));
}

void TUserTable::Refresh(DataSet* master, DataSet* params, const TNamedTables& tables)
{
  // The model is looked up before Fill is entered, so a wrong name raises while dataSet still
  // holds its previous rows.
  Fill(master, FindModel(tables), params);
}
