/*
 * Prints a nested description over a temporary table that joins the parent's current row to each
 * row of a named table. Both print calls end in Run, which builds that table, merges the parent's
 * root with the nested one and hands both to a new TPrintData on the parent's canvas. LoadFromXML
 * and SaveToXML move the element's settings between XML and the fields. The tables pointer and
 * parentRoot are not part of that XML, so they must be set separately before a run.
 */
#include "DetailBlank.h"

#include "DataSet.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "QorException.h"
#include "QorXmlNode.h"

namespace Internal::DetailBlankImpl {

QString DetailS(const char* text)
{
  return QString::fromUtf8(text);
}

// Puts the data set back on its row when it goes out of scope.
struct RowBack {
  DataSet* data;
  Bookmark row;
  ~RowBack()
  {
    // Runs on an exception too, so a copy that fails halfway still leaves the detail table on its
    // old row.
    if (data->bookmarkValid(row))
      data->gotoBookmark(row);
  }
};

} // namespace Internal::DetailBlankImpl

using namespace Internal::DetailBlankImpl;

TDetailBlank::TDetailBlank(const TPrintContext& context) : TPrintObj(context) {}

void TDetailBlank::LoadFromXML(const QString& text)
{
  const auto node = QorXmlNode::parse(text);
  // Text that cannot be parsed leaves the fields as they were.
  if (!node)
    return;
  objectName = TPrintData::AttrOrDefault(*node, QStringLiteral("ObjectName"), QString());
  tableName = TPrintData::AttrOrDefault(*node, QStringLiteral("TableName"), QString());
  showInCopies = TPrintData::AttrOrDefault(*node, QStringLiteral("ShowInCopies"), QString());
  SetCopies(showInCopies);
  printKind = TPrintData::StrToPrintKind(TPrintData::AttrOrDefault(*node, QStringLiteral("PrintKind"), QString()));
  prefix = TPrintData::AttrOrDefault(*node, QStringLiteral("Prefix"), QString());
  // Kept as text until Run merges it through MergeRootSettings; without a Print child the
  // description is empty and the merged root gets no elements.
  const QorXmlNode* nested = node->firstChildElement(QStringLiteral("Print"));
  description = nested ? nested->toString() : QString();
}

QString TDetailBlank::SaveToXML() const
{
  QorXmlNode node(QStringLiteral("DetailBlank"));
  node.setAttribute(QStringLiteral("ObjectTypeIdx"), 12);
  node.setAttribute(QStringLiteral("ObjectName"), objectName);
  node.setAttribute(QStringLiteral("TableName"), tableName);
  node.setAttribute(QStringLiteral("ShowInCopies"), showInCopies);
  node.setAttribute(QStringLiteral("PrintKind"), TPrintData::PrintKindToStr(printKind));
  node.setAttribute(QStringLiteral("Prefix"), prefix);
  if (!description.isEmpty()) {
    if (auto nested = QorXmlNode::parse(description))
      node.appendChild(std::move(nested));
  }
  return node.toString();
}

void TDetailBlank::PrepareDetailDataSet(MemDataSet& table, const QString& name, const QString& fieldPrefix) const
{
  DataSet* detail = nullptr;
  if (tables) {
    // Here tableName is the entry's key and hides the member of that name; the comparison is
    // case-sensitive.
    for (const auto& [tableName, data] : *tables) {
      if (tableName == name) {
        detail = data;
        break;
      }
    }
  }
  if (!detail)
    throw EQorException(DetailS("Не е намерена таблица \"%1\"!").arg(name));
  DataSet* master = context_.master;
  if (master) {
    // Master fields go in first under their own names, so detail field i lands at masterCount + i:
    // with 3 master fields, detail field 0 becomes field 3. The fill below relies on this order.
    for (int i = 0; i < master->fieldCount(); ++i)
      CopyFieldDefinition(table, *master->field(i), master->field(i)->fieldName());
  }
  for (int i = 0; i < detail->fieldCount(); ++i) {
    const QString fieldName = fieldPrefix + detail->field(i)->fieldName();
    if (table.findField(fieldName))
      throw EQorException(
          DetailS("Полето \"%1\" се среща и в основните данни! Задайте префикс на детайлната бланка.").arg(fieldName));
    CopyFieldDefinition(table, *detail->field(i), fieldName);
  }
  // Opened before the test below, so an inactive detail still yields an open table with all fields
  // and no rows.
  table.open();
  if (!detail->active())
    return;
  const int masterCount = master ? master->fieldCount() : 0;
  RowBack back{detail, detail->bookmark()};
  for (detail->first(); !detail->eof(); detail->next()) {
    table.append();
    for (int i = 0; i < detail->fieldCount(); ++i)
      table.field(masterCount + i)->setValue(detail->field(i)->value());
    for (int i = 0; i < masterCount; ++i)
      table.field(i)->setValue(master->field(i)->value());
    table.post();
  }
}

QString TDetailBlank::MergeRootSettings(const QString& parentRoot, const QString& nested)
{
  if (parentRoot.trimmed().isEmpty())
    return QString();
  QString error;
  const auto root = QorXmlNode::parse(parentRoot, &error);
  if (!root)
    throw EQorException(error);
  root->removeChildren();
  std::unique_ptr<QorXmlNode> inner;
  if (!nested.trimmed().isEmpty()) {
    inner = QorXmlNode::parse(nested, &error);
    if (!inner)
      throw EQorException(error);
  }
  // Overwrites the parent's value even when the nested root lacks the setting: a parent with
  // NumberOfCopies 3 and a nested root without it gives 1, not 3.
  const auto copySetting = [&](const char* name, const QString& absent) {
    const QString key = QLatin1String(name);
    root->setAttribute(key, inner && inner->hasAttribute(key) ? inner->attribute(key) : absent);
  };
  copySetting("SinglyPages", QStringLiteral("False"));
  copySetting("CopyType", QStringLiteral("0"));
  copySetting("NumberOfCopies", QStringLiteral("1"));
  if (inner) {
    // Cloned because inner still owns its children and frees them on return.
    for (int i = 0; i < inner->childCount(); ++i)
      root->appendChild(inner->child(i)->clone());
  }
  return root->toString();
}

void TDetailBlank::Run(std::optional<TTextTarget> target)
{
  // Declared before nested, which receives its address, so that it is destroyed after it.
  MemDataSet detail;
  PrepareDetailDataSet(detail, tableName, prefix);
  TPrintData nested(&detail, context_.params, tables, context_.canvas);
  nested.mainDocument = false;
  nested.fileOperations = fileOperations;
  if (context_.variables)
    nested.ShareVariables(*context_.variables);
  nested.ShareTemplates(context_.templates);
  nested.LoadDescription(MergeRootSettings(parentRoot, description));
  if (target)
    nested.PrintToText(*target);
  else
    nested.PrintToReport();
}

void TDetailBlank::PrintToReport()
{
  if (context_.canvas)
    Run(std::nullopt);
}

void TDetailBlank::PrintToText(TTextTarget target)
{
  Run(target);
}
