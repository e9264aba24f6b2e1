/*
 * Lets a grid column or an edit store the ID of a nomenclature element while showing its name.
 * Attach installs the handlers, and the controls call them. A pick from the list goes through
 * QorChoiceManualUpdate and a button click through ctrlBtnClick; both end in ChoiceElement, which
 * reads the key at the current row of the choice data set, gets the name from GetElementName and
 * writes to the target. The choice data set must therefore stand on the wanted row first. Its own
 * parameters tell which nomenclature is meant.
 */
#include "NomFieldsSettingsChoiceU.h"

#include "DataSource.h"
#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "NomFieldsSettingsU.h"
#include "NomFieldsSettingsUNames.h"
#include "QorDBEditU.h"
#include "QorDBGridChoicesU.h"
#include "QorEditU.h"
#include "SqlDataSet.h"

#include <functional>

namespace Internal::NomFieldsSettingsChoiceUImpl {

// The parameter at a position of the choice data set's ordered list; Null
// when the data set has no such parameter.
QVariant parameter(const DataSet* dataSet, std::size_t position)
{
  const auto* proc = dynamic_cast<const TQorStoredProcDataSet*>(dataSet);
  if (!proc || position >= proc->parameters.size())
    return QVariant();
  return proc->parameters.at(position).value;
}

std::size_t parameterCount(const DataSet* dataSet)
{
  const auto* proc = dynamic_cast<const TQorStoredProcDataSet*>(dataSet);
  return proc ? proc->parameters.size() : 0;
}

// A Null or missing parameter becomes 0, so a data set without parameters counts as kind 0, number
// 0.
int intParameter(const DataSet* dataSet, std::size_t position) { return parameter(dataSet, position).toInt(); }

// Decides where a name may go: an in-memory target takes it in a column of its own, while the grid
// and plain edit handlers do not write it into other targets.
bool isMemTable(const DataSet* dataSet) { return dynamic_cast<const MemDataSet*>(dataSet) != nullptr; }

void editIfBrowsing(DataSet* dataSet)
{
  // A record already being inserted or edited is left alone, so its pending changes stay.
  if (dataSet && dataSet->state() == DataSetState::Browse)
    dataSet->edit();
}

// The writable "<DataField>Name" column of an in-memory target; nullptr otherwise.
Field* nameColumn(DataSet* target, const QString& dataField)
{
  if (!target || !isMemTable(target))
    return nullptr;
  Field* field = target->findField(dataField + QStringLiteral("Name"));
  return field && !field->readOnly ? field : nullptr;
}

QVariant choiceKey(const DataSet* choice, const QString& keyField)
{
  // Null when the data set or its key field is missing; ChoiceElement then looks up the name of
  // element 0 and writes Null as the key.
  const Field* field = choice ? choice->findField(keyField) : nullptr;
  return field ? field->value() : QVariant();
}

// What the button's common steps need from a grid column or a plain edit, so that they need not
// know the holder's type. keyField belongs to target and choiceKeyField to choice; both pointers
// are borrowed. The members are filled by position, so their order matters to the callers.
struct TCtrlBtnTarget {
  QString keyField;
  QString choiceKeyField;
  DataSet* choice = nullptr;
  DataSet* target = nullptr;
};

} // namespace Internal::NomFieldsSettingsChoiceUImpl

void TAddNomFieldsQorChoice::ChoiceElement(int nomKind, int nomNumber, TQorChoiceItem& holder)
{
  namespace Impl = Internal::NomFieldsSettingsChoiceUImpl;
  const QVariant key = Impl::choiceKey(holder.ChoiceDataSet, holder.ChoiceKeyField);
  const QString name = GetElementName(nomKind, nomNumber, key.toInt());
  DataSet* target = holder.GetDataSet();
  if (!target)
    return;
  // A memory table gets the name in its display column. For another target the holder keeps it in
  // JoinDisplayValue, set before the key is written, and JoinValueSet is raised only after the
  // key.
  const bool mem = Impl::isMemTable(target);
  if (mem)
    target->fieldByName(holder.DisplayField)->setValue(name);
  else
    holder.JoinDisplayValue = name;
  target->fieldByName(holder.KeyField)->setValue(key);
  if (!mem)
    holder.JoinValueSet = true;
}

void TAddNomFieldsQorChoice::ChoiceElement(int nomKind, int nomNumber, TQorEditChoiceObj& holder)
{
  namespace Impl = Internal::NomFieldsSettingsChoiceUImpl;
  TQorEdit* edit = holder.Edit();
  const QVariant key = Impl::choiceKey(holder.ChoiceDataSet, holder.ChoiceKeyField);
  const QString name = GetElementName(nomKind, nomNumber, key.toInt());
  // Text and key are set before the target is checked, so an edit not bound to a data field still
  // takes the choice.
  edit->setText(name);
  edit->KeyValue = key;
  DataSet* target = edit->GetDataSet();
  if (!target || edit->DataField().isEmpty())
    return;
  // The button path has already done this, but a pick from the list arrives here without it.
  Impl::editIfBrowsing(target);
  target->fieldByName(edit->DataField())->setValue(key);
  // The name column is optional: for the data field "Client" it is "ClientName", and when it is
  // absent or read-only just the key is stored.
  if (Field* nameField = Impl::nameColumn(target, edit->DataField()))
    nameField->setValue(edit->text());
}

void TAddNomFieldsQorChoice::ChoiceElement(int nomKind, int nomNumber, TQorChoiceObj& holder)
{
  namespace Impl = Internal::NomFieldsSettingsChoiceUImpl;
  DataSet* target = holder.GetDataSet();
  if (!target)
    return;
  const QVariant key = Impl::choiceKey(holder.ChoiceDataSet, holder.ChoiceKeyField);
  // Key and name both go into the target whatever its type, unlike the grid column's form, which
  // keeps the name in the holder for targets that are not in memory.
  target->fieldByName(holder.KeyField)->setValue(key);
  const QString name = GetElementName(nomKind, nomNumber, key.toInt());
  target->fieldByName(holder.DisplayField())->setValue(name);
}

void TAddNomFieldsQorChoice::OpenChoiceDSet(DataSet* dataSet)
{
  namespace Impl = Internal::NomFieldsSettingsChoiceUImpl;
  if (!dataSet)
    return;
  dataSet->open();
  // Comes after open() because the labels are applied to the fields of the opened data set.
  ApplyNomFieldsSettings(dataSet, Impl::intParameter(dataSet, 1), Impl::intParameter(dataSet, 2));
}

namespace Internal::NomFieldsSettingsChoiceUImpl {

// The common steps of the control button; choose writes the element.
void ctrlBtnClick(TAddNomFieldsQorChoice& self, const TCtrlBtnTarget& t,
                  const std::function<void(int kind, int number)>& choose)
{
  if (!t.choice || !t.target)
    return;
  const Field* keyField = t.target->findField(t.keyField);
  // 0 stands for no current element. GetElement takes the ID as the current choice and hands the
  // new one back in the same variable.
  int id = !keyField || keyField->isNull() ? 0 : keyField->asInteger();
  const int kind = intParameter(t.choice, 1);
  const int number = intParameter(t.choice, 2);
  QString parameters;
  // Position 6 exists only from seven parameters on. A value of 12 there gives "GroupFilterID=12";
  // 0, Null or a negative number passes no filter.
  if (parameterCount(t.choice) > 6) {
    const int group = intParameter(t.choice, 6);
    if (group > 0)
      parameters = QStringLiteral("GroupFilterID=") + QString::number(group);
  }
  if (!GetElement(kind, number, parameters, id))
    return;
  // The chosen element may be missing from the rows loaded earlier, so the list is renewed before
  // the search. An open SqlDataSet runs its query again, another open data set is filtered again,
  // and a closed one of either type is opened and labelled.
  if (auto* sql = dynamic_cast<SqlDataSet*>(t.choice); sql && sql->active())
    sql->requery();
  else if (t.choice->active())
    t.choice->refilter();
  else
    self.OpenChoiceDSet(t.choice);
  // Moves the choice data set to the row from which ChoiceElement will read the key. If the
  // element is not in the list, the user gets a message and the target keeps its old value.
  if (!t.choice->locate(t.choiceKeyField, id)) {
    MessageDlgQor(QStringLiteral("Възникнала е грешка при избор на елемент!"), mtError, mbOK, 0);
    return;
  }
  // Stands after the last early return, so a cancelled or failed choice does not put the target
  // into edit mode.
  editIfBrowsing(t.target);
  choose(kind, number);
}

} // namespace Internal::NomFieldsSettingsChoiceUImpl

void TAddNomFieldsQorChoice::QorChoiceCtrlBtnClick(TQorChoiceItem& sender)
{
  // Capturing sender by reference is enough, because the lambda is called before ctrlBtnClick
  // returns and is not stored.
  Internal::NomFieldsSettingsChoiceUImpl::ctrlBtnClick(
      *this, {sender.KeyField, sender.ChoiceKeyField, sender.ChoiceDataSet, sender.GetDataSet()},
      [this, &sender](int kind, int number) { ChoiceElement(kind, number, sender); });
}

void TAddNomFieldsQorChoice::QorChoiceCtrlBtnClick(TQorEdit& sender)
{
  TQorEditChoiceObj& holder = sender.QorEditChoiceObj();
  // The edit's DataField serves as the key field of the target. An edit without a data set ends
  // the click before the chooser opens.
  Internal::NomFieldsSettingsChoiceUImpl::ctrlBtnClick(
      *this, {sender.DataField(), holder.ChoiceKeyField, holder.ChoiceDataSet, sender.GetDataSet()},
      [this, &holder](int kind, int number) { ChoiceElement(kind, number, holder); });
}

void TAddNomFieldsQorChoice::QorChoiceCtrlBtnClick(TQorDBEdit&)
{
  // The data-aware edit reaches its choice object through the other handlers.
}

void TAddNomFieldsQorChoice::QorChoiceForFillInactiveChDataSet(TQorChoiceItem& sender, bool& stayActive)
{
  OpenChoiceDSet(sender.ChoiceDataSet);
  // Asks the control to keep the data set open, since a later pick reads the key from its current
  // row.
  stayActive = true;
}

void TAddNomFieldsQorChoice::QorChoiceForFillInactiveChDataSet(TQorChoiceObj& sender, bool& stayActive)
{
  OpenChoiceDSet(sender.ChoiceDataSet);
  stayActive = true;
}

void TAddNomFieldsQorChoice::QorChoiceForFillInactiveChDataSet(TQorEditChoiceObj* sender, TQorEdit*,
                                                               bool& stayActive)
{
  if (!sender)
    return;
  OpenChoiceDSet(sender->ChoiceDataSet);
  stayActive = true;
}

void TAddNomFieldsQorChoice::QorChoiceManualClear(TQorChoiceItem& sender)
{
  DataSet* target = sender.GetDataSet();
  if (!target)
    return;
  target->fieldByName(sender.KeyField)->clear();
  if (Internal::NomFieldsSettingsChoiceUImpl::isMemTable(target)) {
    target->fieldByName(sender.DisplayField)->clear();
  } else {
    // JoinValueSet marks the empty text as a value that was set, just as ChoiceElement does for a
    // name.
    sender.JoinDisplayValue.clear();
    sender.JoinValueSet = true;
  }
}

void TAddNomFieldsQorChoice::QorChoiceManualClear(TQorEditChoiceObj& sender)
{
  namespace Impl = Internal::NomFieldsSettingsChoiceUImpl;
  TQorEdit* edit = sender.Edit();
  // The edit itself is emptied before the target is checked, so an unbound edit is cleared too.
  edit->KeyValue = QVariant();
  edit->clear();
  DataSet* target = edit->GetDataSet();
  if (!target || edit->DataField().isEmpty())
    return;
  Impl::editIfBrowsing(target);
  target->fieldByName(edit->DataField())->clear();
  if (Field* nameField = Impl::nameColumn(target, edit->DataField()))
    nameField->clear();
}

void TAddNomFieldsQorChoice::QorChoiceManualClear(TQorChoiceObj& sender)
{
  DataSet* target = sender.GetDataSet();
  if (!target)
    return;
  target->fieldByName(sender.KeyField)->clear();
  target->fieldByName(sender.DisplayField())->clear();
}

void TAddNomFieldsQorChoice::QorChoiceManualUpdate(TQorChoiceItem& sender, const QVariant&, const QVariant&)
{
  namespace Impl = Internal::NomFieldsSettingsChoiceUImpl;
  // Kind and number are read again at each pick, so a holder follows its choice data set when the
  // parameters change.
  ChoiceElement(Impl::intParameter(sender.ChoiceDataSet, 1), Impl::intParameter(sender.ChoiceDataSet, 2), sender);
}

void TAddNomFieldsQorChoice::QorChoiceManualUpdate(TQorChoiceObj& sender, const QVariant&, const QVariant&)
{
  namespace Impl = Internal::NomFieldsSettingsChoiceUImpl;
  ChoiceElement(Impl::intParameter(sender.ChoiceDataSet, 1), Impl::intParameter(sender.ChoiceDataSet, 2), sender);
}

void TAddNomFieldsQorChoice::QorChoiceManualUpdate(TQorEditChoiceObj& sender, const QVariant&, const QVariant&)
{
  namespace Impl = Internal::NomFieldsSettingsChoiceUImpl;
  ChoiceElement(Impl::intParameter(sender.ChoiceDataSet, 1), Impl::intParameter(sender.ChoiceDataSet, 2), sender);
}

void TAddNomFieldsQorChoice::Attach(TQorChoiceItem& item)
{
  item.Kind = uckManual;
  // The lambdas capture just this object and receive the holder as an argument, so one object can
  // serve many columns and edits.
  item.OnCtrlBtnClick = [this](TQorChoiceItem& s) { QorChoiceCtrlBtnClick(s); };
  item.ForFillInactiveChDataSet = [this](TQorChoiceItem& s, bool& stay) { QorChoiceForFillInactiveChDataSet(s, stay); };
  item.OnManualClear = [this](TQorChoiceItem& s) { QorChoiceManualClear(s); };
  item.OnManualUpdate = [this](TQorChoiceItem& s, const QVariant& k, const QVariant& d) {
    QorChoiceManualUpdate(s, k, d);
  };
}

void TAddNomFieldsQorChoice::Attach(TQorDBEdit& edit)
{
  TQorChoiceObj& obj = edit.QorChoiceObj();
  obj.Kind = uckManual;
  obj.ForFillInactiveChDataSet = [this](TQorChoiceObj& s, bool& stay) { QorChoiceForFillInactiveChDataSet(s, stay); };
  obj.OnManualClear = [this](TQorChoiceObj& s) { QorChoiceManualClear(s); };
  obj.OnManualUpdate = [this](TQorChoiceObj& s, const QVariant& k, const QVariant& d) {
    QorChoiceManualUpdate(s, k, d);
  };
  edit.OnPushBtnClick = [this](TQorDBEdit& s) { QorChoiceCtrlBtnClick(s); };
}

void TAddNomFieldsQorChoice::Attach(TQorEdit& edit)
{
  // Kind is not set for the plain edit, unlike in the other two forms; its choice object keeps the
  // one it has.
  TQorEditChoiceObj& obj = edit.QorEditChoiceObj();
  obj.ForFillInactiveChDataSet = [this](TQorEditChoiceObj* s, TQorEdit* e, bool& stay) {
    QorChoiceForFillInactiveChDataSet(s, e, stay);
  };
  obj.OnManualClear = [this](TQorEditChoiceObj& s) { QorChoiceManualClear(s); };
  obj.OnManualUpdate = [this](TQorEditChoiceObj& s, const QVariant& k, const QVariant& d) {
    QorChoiceManualUpdate(s, k, d);
  };
  edit.OnPushBtnClick = [this](TQorEdit& s) { QorChoiceCtrlBtnClick(s); };
}
