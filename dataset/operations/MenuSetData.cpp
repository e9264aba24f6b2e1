/*
 * Reads and writes the Menu element and runs the menu step of a report. RunMenuStep loads the
 * items, shows them in a TMenuChoiceForm and passes the chosen definition to runItem, which sets
 * the path fields around the report's run. With Cycle on, the reports work on copies, and the
 * caller's tables change only when the exit item is chosen. The remaining functions edit a single
 * item's definition or the menu fields of the parameter table.
 */
#include "MenuSetData.h"

#include "DataSet.h"
#include "ExportFuncWrappers.h"
#include "MemDataSet.h"
#include "MenuChoiceForm.h"
#include "OperationFrame.h"
#include "QorException.h"
#include "IndFormU.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QApplication>

#include <memory>

namespace Internal::MenuSetDataImpl {

const QString FullPathField = QStringLiteral("SprMenuFullPathName");
const QString NameField = QStringLiteral("SprMenuName");
const QString ItemElement = QStringLiteral("Spravka");

std::unique_ptr<QorXmlNode> parseDefinition(const QString& definition)
{
  return ParseOperationSettings(definition, QString());
}

// An empty table has no row to edit, so one is appended; the caller must post in both cases.
void editRow(DataSet* params)
{
  if (params->isEmpty())
    params->append();
  else
    params->edit();
}

constexpr int FullCopy = MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties | MemDataSet::LoadRecords;

// Needed only for Cycle, where tables are copied whole; a null table fails the cast too and raises
// the same error.
MemDataSet& inMemory(DataSet* table)
{
  auto* mem = dynamic_cast<MemDataSet*>(table);
  if (!mem)
    throw EQorException(QStringLiteral("Менюто за избор работи само върху таблици в паметта!"));
  return *mem;
}

// Leaves the target open and on its first record, whatever the load left behind.
void copyInto(MemDataSet& target, MemDataSet& from)
{
  target.loadFromDataSet(from, FullCopy);
  if (!target.active())
    target.open();
  target.first();
}

// Runs one item's report over the tables with the path fields set; the
// item's name is cleared again also when the report fails.
void runItem(DataSet* source, DataSet* params, const TMenuItem& item, const QString& addParams)
{
  // Only the name is cleared after the run. The full path stays in the table, so a menu inside the
  // report extends it.
  SetMenuPathFields(params, item.caption);
  try {
    ExpStartSpr(source, params, item.definition, addParams);
  } catch (...) {
    ClearMenuName(params);
    throw;
  }
  ClearMenuName(params);
}

} // namespace Internal::MenuSetDataImpl

using namespace Internal::MenuSetDataImpl;

void TMenuSetData::LoadFromXML(const QString& settings)
{
  // The defaults are set before parsing, so settings without a usable root leave an empty menu
  // with Cycle on, not the previous contents.
  DisplayName.clear();
  Cycle = true;
  Items.clear();
  std::unique_ptr<QorXmlNode> root = ParseOperationSettings(settings, QStringLiteral("Menu"));
  if (!root)
    return;
  DisplayName = root->attribute(QStringLiteral("DisplayName"));
  Cycle = SettingsBool(*root, QStringLiteral("Cycle"), true);
  const QorXmlNode* items = root->firstChildElement(QStringLiteral("MenuItems"));
  if (!items)
    return;
  for (const QorXmlNode* child : items->childElements()) {
    if (child->localName() != ItemElement)
      break;
    Items.append({SettingsText(*child, QStringLiteral("Name"), MenuItemDefaultName), child->toString()});
  }
}

QString TMenuSetData::SaveToXML() const
{
  QorXmlNode root(QStringLiteral("Menu"));
  root.setAttribute(QStringLiteral("OperationIdx"), QStringLiteral("10"));
  root.setAttribute(QStringLiteral("DisplayName"), DisplayName);
  root.setAttribute(QStringLiteral("Cycle"), Cycle ? QStringLiteral("True") : QStringLiteral("False"));
  QorXmlNode* items = root.appendElement(QStringLiteral("MenuItems"));
  // Only the definition is written, not the caption. A rename must therefore change the Name
  // inside the definition as well, or it is lost on the next load. An item whose definition gives
  // no element is left out.
  for (const TMenuItem& item : Items)
    if (std::unique_ptr<QorXmlNode> definition = parseDefinition(item.definition))
      items->appendChild(std::move(definition));
  return root.toString();
}

QString MenuExitCaption(const QString& name) { return QStringLiteral("Изход от \"%1\"").arg(name); }

QString MenuItemForEditor(const TMenuItem& item)
{
  std::unique_ptr<QorXmlNode> root = parseDefinition(item.definition);
  if (!root) {
    root = std::make_unique<QorXmlNode>(ItemElement);
    root->setAttribute(QStringLiteral("Name"), item.caption);
  }
  root->setAttribute(QStringLiteral("DetailSprFromMenu"), QStringLiteral("True"));
  return root->toString();
}

QString RenamedDefinition(const QString& definition, const QString& name)
{
  std::unique_ptr<QorXmlNode> root = parseDefinition(definition);
  if (!root)
    return definition;
  root->setAttribute(QStringLiteral("Name"), name);
  return root->toString();
}

void SetMenuPathFields(DataSet* params, const QString& caption)
{
  if (!params || !params->active())
    return;
  Field* full = params->findField(FullPathField);
  Field* name = params->findField(NameField);
  // Both fields are checked before the row is touched, so a table with only one of them is not
  // half written.
  if (!full || !name)
    return;
  editRow(params);
  // With "Sales" in the field and the caption "Monthly" the path becomes "Sales\Monthly"; an empty
  // field gets just "Monthly".
  QString path = full->asString();
  if (!path.isEmpty())
    path += QLatin1Char('\\');
  full->setAsString(path + caption);
  name->setAsString(caption);
  params->post();
}

void ClearMenuName(DataSet* params)
{
  if (!params || !params->active())
    return;
  Field* name = params->findField(NameField);
  if (!name)
    return;
  editRow(params);
  name->setAsString(QString());
  params->post();
}

void RunMenuStep(DataSet* source, DataSet* params, const QString& settings, const QString& addParams,
                 TQorInd* indicator)
{
  TMenuSetData data(source, params);
  data.LoadFromXML(settings);
  if (data.Items.isEmpty())
    return;
  TMenuChoiceForm form(QApplication::activeWindow());
  form.setWindowTitle(data.DisplayName);
  for (const TMenuItem& item : data.Items)
    form.AddChoice(item.caption);
  // The exit choice follows the items, so with three items its index is 3. Without Cycle it is -1,
  // which no chosen index reaches, as negative ones are skipped below.
  const int exitIndex = data.Cycle ? int(data.Items.size()) : -1;
  if (data.Cycle)
    form.AddChoice(MenuExitCaption(data.DisplayName));
  form.FitToChoices(true);

  // With Cycle each report runs over fresh copies of the step's input.
  std::unique_ptr<MemDataSet> workSource, workParams;
  bool ran = false;
  for (;;) {
    // Cancelling drops the results of earlier rounds too: they live only in the work copies.
    if (form.exec() != QDialog::Accepted) {
      if (indicator)
        indicator->StopProcess();
      return;
    }
    const int chosen = form.CheckedIndex();
    if (chosen < 0)
      continue;
    if (chosen == exitIndex) {
      // The last report's tables reach the caller here; leaving before any run keeps the input as
      // it was.
      if (ran) {
        copyInto(inMemory(source), *workSource);
        copyInto(inMemory(params), *workParams);
      }
      return;
    }
    const TMenuItem& item = data.Items.at(chosen);
    if (!data.Cycle) {
      runItem(source, params, item, addParams);
      return;
    }
    if (!workSource) {
      workSource = std::make_unique<MemDataSet>();
      workParams = std::make_unique<MemDataSet>();
    }
    // The copies are refilled from the untouched input on each round, so a report sees neither the
    // previous one's records nor its menu path.
    copyInto(*workSource, inMemory(source));
    copyInto(*workParams, inMemory(params));
    // Set again on each round, since the runner marks its parameter table through the tag.
    workSource->tag = source->tag;
    workParams->tag = params->tag;
    runItem(workSource.get(), workParams.get(), item, addParams);
    ran = true;
  }
}
