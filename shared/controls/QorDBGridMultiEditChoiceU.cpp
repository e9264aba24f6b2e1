// The column choice of the multi-row edit (TQorDBGridMultiEdit): when the
// selected field has a column choice of its grid, the dialog's parameter is a
// record of that choice's list, picked in a data-aware choice edit over the
// dialog's memNomField (ID, the chosen key; Name, its text), and each row
// receives it as the choice writes it in the grid. The dialog sits below the
// choice edits, so this unit binds them into it.

#include "DataSet.h"
#include "QorDBEditU.h"
#include "QorDBGridChoicesU.h"
#include "QorDBGridMultiEditU.h"

#include <QGroupBox>

namespace Internal::QorDBGridMultiEditChoiceUImpl {

// The type of the chosen key: that of the list's key field (an integer when
// the list does not say).
FieldType keyType(const TQorChoiceItem& c, const QString& keyField)
{
  const Field* f = c.ChoiceDataSet ? c.ChoiceDataSet->findField(keyField) : nullptr;
  return f ? f->dataType() : FieldType::Integer;
}

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

TQorDBGridMultiEdit::TColumnChoice bind(TQorDBGridMultiEdit& dialog, const QString& fieldName)
{
  TQorDBGridChoices* choices = QorDBGridChoices(dialog.Grid());
  TQorChoiceItem* c = choices ? choices->GetItemByDisplayField(fieldName) : nullptr;
  if (!c)
    return {};
  // A one-field choice keys its list by the text it writes.
  const QString choiceKey = c->Kind == uckOneDataFd ? c->ChoiceDisplayField : c->ChoiceKeyField;
  dialog.OpenNomField(keyType(*c, choiceKey));

  auto* edit = new TQorDBEdit(dialog.gbParams);
  edit->setObjectName(QStringLiteral("udbeNomField"));
  edit->SetDataSource(dialog.NomSource(), QStringLiteral("Name"));
  TQorChoiceObj& obj = edit->QorChoiceObj();
  obj.ChoiceDataSet = c->ChoiceDataSet;
  obj.ChoiceDisplayField = c->ChoiceDisplayField;
  obj.ChoiceKeyField = choiceKey;
  obj.SimpleView = c->SimpleView;
  obj.KeyField = QStringLiteral("ID");
  if (c->Kind == uckManual) {
    // The chosen record is kept in the dialog; the grid's manual handlers
    // write it into each row of the run.
    obj.Kind = uckManual;
    obj.OnManualUpdate = [](TQorChoiceObj& o, const QVariant& key, const QVariant& display) {
      o.GetDataSet()->fieldByName(QStringLiteral("ID"))->setValue(key);
      o.GetDataSet()->fieldByName(QStringLiteral("Name"))->setValue(display);
    };
    obj.OnManualClear = [](TQorChoiceObj& o) {
      o.GetDataSet()->fieldByName(QStringLiteral("ID"))->clear();
      o.GetDataSet()->fieldByName(QStringLiteral("Name"))->clear();
    };
    if (auto fill = c->ForFillInactiveChDataSet)
      obj.ForFillInactiveChDataSet = [fill, c](TQorChoiceObj&, bool& stay) { fill(*c, stay); };
  } else {
    // The key and its text both stay in the dialog's row, whatever the kind.
    obj.Kind = uckTwoDataFd;
  }

  TQorDBGridMultiEdit::TColumnChoice bound;
  bound.Edit = edit;
  bound.Write = [c](const QVariant& id, const QVariant& name) {
    DataSet* ds = c->GetDataSet();
    switch (c->Kind) {
    case uckLookupFd:
    case uckJoinFd:
      ds->fieldByName(c->KeyField)->setValue(id);
      break;
    case uckOneDataFd:
      ds->fieldByName(c->DisplayField)->setValue(name);
      break;
    case uckTwoDataFd:
      ds->fieldByName(c->KeyField)->setValue(id);
      ds->fieldByName(c->DisplayField)->setValue(name);
      break;
    case uckManual:
      if (!isNull(id) && c->OnManualUpdate)
        c->OnManualUpdate(*c, id, name);
      else if (isNull(id) && c->OnManualClear)
        c->OnManualClear(*c);
      break;
    }
  };
  return bound;
}

[[maybe_unused]] const bool kBinderRegistered = (TQorDBGridMultiEdit::SetColumnChoiceBinder(&bind), true);

} // namespace Internal::QorDBGridMultiEditChoiceUImpl
