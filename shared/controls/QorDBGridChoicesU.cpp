/*
 * Joins a grid's in-place editor to pop-up lists, a time picker and a calendar, and writes what
 * the user picks into the current row. An installer set at load time gives the grid a
 * TQorDBGridChoices, whose constructor fills the grid's hooks with lambdas. A hook looks up the
 * item of the selected column and calls its Execute; the pop-up reports back through Return, which
 * closes it, writes the value and hides the editor. For lists, ChoiceInProgress stays set from
 * before the opening until Return ends. Join texts are kept beside the data set and read by
 * CellText until it is browsing again.
 */
#include "QorDBGridChoicesU.h"

#include "DataSet.h"
#include "DataSetField.h"
#include "DataSource.h"
#include "FrFdFilterU.h"
#include "GlobalUMessages.h"
#include "QorChoiceU.h"
#include "QorDBGrid.h"
#include "QorXmlNode.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QStyle>

namespace Internal::QorDBGridChoicesUImpl {

void install(TQorDBGrid& grid)
{
  // No pointer is kept: the grid owns the object as its QObject parent, and QorDBGridChoices()
  // finds it again among the grid's direct children.
  new TQorDBGridChoices(&grid);
  new TFdFilter(&grid);
}

// Every grid made after the library is loaded gets its column choices and
// its field filter.
const bool registered = (TQorDBGrid::SetChoicesInstaller(&install), true);

bool editingState(const DataSet* ds)
{
  return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

// The grid's focus goes to its parent while a host form is open, except
// while inserting (the new row would be posted).
void parentTakesFocus(TQorDBGrid* grid)
{
  DataSet* ds = grid->GetDataSet();
  if (ds && ds->state() == DataSetState::Insert)
    return;
  if (QWidget* p = grid->parentWidget())
    p->setFocus();
}

} // namespace Internal::QorDBGridChoicesUImpl

using namespace Internal::QorDBGridChoicesUImpl;

// ---------------------------------------------------------------------------
// TQorChoiceItem

TQorChoiceItem::TQorChoiceItem(TQorDBGridChoices* owner) : owner_(owner) {}

TQorDBGrid* TQorChoiceItem::Grid() const { return owner_->Grid(); }

DataSet* TQorChoiceItem::GetDataSet() const { return Grid()->GetDataSet(); }

// Trimming serves the blank test alone: a name of spaces with index 2 gives "QorChoice 2", while
// any other name comes back with its spaces kept.
QString TQorChoiceItem::GetDisplayName(int index) const
{
  return DisplayField.trimmed().isEmpty() ? QStringLiteral("QorChoice %1").arg(index) : DisplayField;
}

void TQorChoiceItem::prepare()
{
  fillChoiceDataSetOf(*this, ForFillChDataSet, ForFillInactiveChDataSet);
}

// Starts an edit from Browse alone, so a row already in Edit or Insert keeps its state and the
// values entered so far.
void TQorChoiceItem::ensureEdit()
{
  DataSet* ds = GetDataSet();
  if (ds && ds->state() == DataSetState::Browse)
    ds->edit();
}

void TQorChoiceItem::Execute() { ExecuteWithFilter(QString(), 0); }

// Does nothing while this item's pop-up is open or when it has no choice data set. The callbacks
// handed to openPopup fill the list, find the row's current key in it and route the result to
// Return.
void TQorChoiceItem::ExecuteWithFilter(const QString& text, int caret, int selLength)
{
  TQorDBGrid* grid = Grid();
  if (popup_ || !ChoiceDataSet)
    return;
  // Set before the pop-up can take the focus. Once it is open, Return resets the flag; if it does
  // not open or something throws, the code below must do so, or the grid would stay marked as
  // busy.
  grid->ChoiceInProgress = true;
  bool both = false;
  if (auto* e = dynamic_cast<TQorButtonEdit*>(grid->InplaceEditor()))
    both = e->DropDownShown() && e->PushShown();
  const int b = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // With a scroll bar extent of 16, two buttons take 34 pixels and one takes 18.
  const int buttonsWidth = both ? 2 * b + 2 : b + 2;
  try {
    const bool opened = openPopup(
        TWinRect::FromQRect(grid->GetGlobRect()), buttonsWidth,
        [this] {
          // This kind has no separate key, so the display fields serve as key fields on both
          // sides. The next callback reads KeyField, and would otherwise look for the row by an
          // unrelated field.
          if (Kind == uckOneDataFd) {
            KeyField = DisplayField;
            ChoiceKeyField = ChoiceDisplayField;
          }
          prepare();
          parentTakesFocus(Grid());
        },
        [this] {
          DataSet* ds = GetDataSet();
          // Without a data set or a key field, locateKey gets an invalid QVariant.
          Field* key = ds ? ds->findField(KeyField) : nullptr;
          locateKey(key ? key->value() : QVariant());
        },
        text, caret, selLength, [this](TReturnProcFlag f) { Return(f); }, grid);
    if (!opened)
      grid->ChoiceInProgress = false;
  } catch (...) {
    grid->ChoiceInProgress = false;
    throw;
  }
}

// Ends what ExecuteWithFilter began. Handlers called on the way may destroy the grid, hence the
// QPointer, and the local Done object resets ChoiceInProgress on each way out, exceptions
// included.
void TQorChoiceItem::Return(TReturnProcFlag flag)
{
  QPointer<TQorDBGrid> grid(Grid());
  struct Done {
    QPointer<TQorDBGrid> grid;
    ~Done()
    {
      if (grid)
        grid->ChoiceInProgress = false;
    }
  } done{grid};
  closePopup(
      flag, [grid] { grid->setFocus(); },
      [this, grid](const QString& filterText, TReturnProcFlag f) {
        // The value is written before the editor is hidden; if MakeChoice throws, the editor is
        // left as it is.
        MakeChoice(filterText, f);
        grid->HideEditor();
      });
  if (grid)
    grid->viewport()->update();
}

// choiceToWrite settles whether there is something to write and fills key and display. When it
// returns false the row is not put into edit and neither BeforeChoice nor AfterChoice runs.
void TQorChoiceItem::MakeChoice(const QString& filterText, TReturnProcFlag flag)
{
  QVariant key, display;
  if (!choiceToWrite(filterText, flag, OnNoRecords, key, display, &Chosen))
    return;
  if (BeforeChoice)
    BeforeChoice(*this);
  ensureEdit();
  WriteChoiceFields(GetDataSet(), Kind, KeyField, DisplayField, key, display, false);
  if (Kind == uckJoinFd) {
    // JoinValueSet is set even for a null display, so the cell shows an empty text instead of the
    // one that belonged to the former key.
    JoinDisplayValue = display.isNull() ? QString() : display.toString();
    JoinValueSet = true;
  } else if (Kind == uckManual && OnManualUpdate) {
    OnManualUpdate(*this, key, display);
  }
  if (AfterChoice)
    AfterChoice(*this);
}

// The counterpart of MakeChoice: it writes a null key and display, with the last argument of
// WriteChoiceFields set to true. For a manual choice, the stored join text is left to
// OnManualClear.
void TQorChoiceItem::Clear()
{
  if (BeforeClear)
    BeforeClear(*this);
  ensureEdit();
  WriteChoiceFields(GetDataSet(), Kind, KeyField, DisplayField, QVariant(), QVariant(), true);
  if (Kind == uckJoinFd) {
    JoinDisplayValue.clear();
    // An empty text that counts as set blanks the cell; with false, CellText would go on to the
    // host's list or leave the cell its data set text.
    JoinValueSet = true;
  } else if (Kind == uckManual && OnManualClear) {
    OnManualClear(*this);
  }
  Grid()->viewport()->update();
  if (AfterClear)
    AfterClear(*this);
}

bool TQorChoiceItem::DoCtrlBtnClick()
{
  if (!OnCtrlBtnClick)
    return false;
  QPointer<TQorDBGrid> grid(Grid());
  grid->ChoiceInProgress = true;
  struct Done {
    QPointer<TQorDBGrid> grid;
    ~Done()
    {
      if (grid)
        grid->ChoiceInProgress = false;
    }
  } done{grid};
  parentTakesFocus(grid);
  OnCtrlBtnClick(*this);
  // The handler may have destroyed the grid, so the pointer is tested again. Closing and reopening
  // the editor makes it start afresh after whatever the handler changed.
  if (grid) {
    grid->setFocus();
    grid->HideEditor();
    grid->ShowEditor();
  }
  return true;
}

// Changes just the shown text; the key field of the grid's row is not written here. BeforeChoice
// and AfterChoice run as for a pick from the list.
void TQorChoiceItem::SetJoinDisplayValueByKey(const QVariant& key)
{
  if (!ChoiceDataSet)
    return;
  prepare();
  // Runs closeUnlessStayActive on every return below, so the list is still open while its display
  // field is read and the two events run.
  struct Finally {
    TQorChoiceItem* self;
    ~Finally() { self->closeUnlessStayActive(); }
  } finally{this};
  // The order matters: locate moves the choice data set, so it comes last, after the tests for an
  // open data set and a usable key.
  if (!ChoiceDataSet->active() || key.isNull() || !key.isValid() || !ChoiceDataSet->locate(ChoiceKeyField, key))
    return;
  Chosen = true;
  if (BeforeChoice)
    BeforeChoice(*this);
  Field* display = ChoiceDataSet->findField(ChoiceDisplayField);
  JoinDisplayValue = display ? display->asString() : QString();
  JoinValueSet = true;
  TQorDBGrid* grid = Grid();
  if (grid->InplaceEditor()) {
    grid->HideEditor();
    grid->ShowEditor();
  }
  grid->viewport()->update();
  if (AfterChoice)
    AfterChoice(*this);
}

// ---------------------------------------------------------------------------
// TDateTimeChoiceItem

TDateTimeChoiceItem::TDateTimeChoiceItem(TQorDBGridChoices* owner) : owner_(owner) {}

// The picker is created without a parent, so it is deleted here. If it is already gone, the
// QPointer is null and the delete does nothing.
TDateTimeChoiceItem::~TDateTimeChoiceItem() { delete picker_.data(); }

DataSet* TDateTimeChoiceItem::GetDataSet() const { return owner_->Grid()->GetDataSet(); }

QString TDateTimeChoiceItem::GetDisplayName(int index) const
{
  return Field.trimmed().isEmpty() ? QStringLiteral("DateTimeChoice %1").arg(index) : Field;
}

void TDateTimeChoiceItem::Execute()
{
  if (Kind != dtckTime) {
    MessageDlgQor(QStringLiteral("Функционалност в разработка."), mtInformation, mbYes | mbNo, 0);
    return;
  }
  if (picker_)
    return;
  TQorDBGrid* grid = owner_->Grid();
  auto* t = new TTimeChoice();
  t->HourStep = TimeHourInc;
  t->MinuteStep = TimeMinuteInc;
  // The leading :: is needed because the member Field hides the class of that name. An empty field
  // leaves the picker at its own starting time.
  if (::Field* f = grid->SelectedField(); f && !f->isNull()) {
    const QVariant v = f->value();
    // The value may hold a time or a full date-time; either way 13:45:30 sets hour 13 and minute
    // 45, and the seconds are dropped.
    const QTime time = v.typeId() == QMetaType::QTime ? v.toTime() : v.toDateTime().time();
    t->SetHour(time.hour());
    t->SetMinute(time.minute());
  }
  t->OnClose = [this](TReturnProcFlag flag) { Return(flag); };
  picker_ = t;
  const TWinRect r = TWinRect::FromQRect(grid->GetGlobRect());
  t->SetPlace(r);
  const QPoint at = t->pos();
  t->show();
  t->activateWindow();
  t->editHour->setFocus();
  // Showing or activating can move the window, in which case it is placed again at the same cell
  // rectangle.
  if (t->pos() != at)
    t->SetPlace(r);
}

void TDateTimeChoiceItem::Return(TReturnProcFlag flag)
{
  TTimeChoice* t = picker_;
  if (!t || Kind != dtckTime)
    return;
  // The picker itself calls Return through OnClose, so it must outlive this call: deleteLater
  // postpones its end. The guard also clears picker_ when writing the field throws, so that
  // Execute can open a new one.
  const auto freePicker = qScopeGuard([this, t] {
    t->deleteLater();
    picker_ = nullptr;
  });
  // Turned off before hide(), because hiding deactivates the window and picker_ is still set: a
  // second close would enter Return again.
  t->CloseOnDeactivate = false;
  t->hide();
  TQorDBGrid* grid = owner_->Grid();
  grid->setFocus();
  if (flag == rpfChoice) {
    DataSet* ds = GetDataSet();
    if (ds->state() == DataSetState::Browse)
      ds->edit();
    ::Field* f = ds->fieldByName(Field);
    const QTime time(t->GetHour(), t->GetMinute(), 0);
    // The time alone: a date-time field gets the zero day.
    if (f->dataType() == FieldType::Time)
      f->setValue(time);
    else
      f->setValue(WallClockDateTime(QDate(1899, 12, 30), time));
  }
  grid->HideEditor();
}

// ---------------------------------------------------------------------------
// TQorDBGridChoices

TQorDBGridChoices::TQorDBGridChoices(TQorDBGrid* grid) : QObject(grid), grid_(grid)
{
  setObjectName(QStringLiteral("QorDBGridChoices"));
  installHooks();
}

TQorDBGridChoices::~TQorDBGridChoices() { delete calendar_.data(); }

// Searches direct children alone, so the choices of a grid nested deeper are not mistaken for this
// grid's. A null grid gives nullptr.
TQorDBGridChoices* QorDBGridChoices(const TQorDBGrid* grid)
{
  return grid ? grid->findChild<TQorDBGridChoices*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

namespace Internal::QorDBGridChoicesImpl {
// Items are held by unique_ptr, so the returned pointer stays valid when the vector grows.
template <class Item> Item* addItem(std::vector<std::unique_ptr<Item>>& items, TQorDBGridChoices* owner)
{
  items.push_back(std::make_unique<Item>(owner));
  return items.back().get();
}

// The first item whose field (the member field of the item) is fieldName.
template <class Item>
Item* itemOf(const std::vector<std::unique_ptr<Item>>& items, QString Item::*field, const QString& fieldName)
{
  // The comparison is case-sensitive, and among items with the same field name the one added first
  // wins.
  for (const auto& c : items)
    if ((*c).*field == fieldName)
      return c.get();
  return nullptr;
}
} // namespace Internal::QorDBGridChoicesImpl

TQorChoiceItem* TQorDBGridChoices::AddChoice() { return Internal::QorDBGridChoicesImpl::addItem(choices_, this); }

TQorChoiceItem* TQorDBGridChoices::GetItemByDisplayField(const QString& fieldName) const
{
  return Internal::QorDBGridChoicesImpl::itemOf(choices_, &TQorChoiceItem::DisplayField, fieldName);
}

TDateTimeChoiceItem* TQorDBGridChoices::AddDateTimeChoice()
{
  return Internal::QorDBGridChoicesImpl::addItem(dateTimeChoices_, this);
}

TDateTimeChoiceItem* TQorDBGridChoices::GetItemByField(const QString& fieldName) const
{
  return Internal::QorDBGridChoicesImpl::itemOf(dateTimeChoices_, &TDateTimeChoiceItem::Field, fieldName);
}

void TQorDBGridChoices::ClearJoinDisplayData()
{
  for (const auto& c : choices_)
    if (c->Kind == uckJoinFd || c->Kind == uckManual) {
      // Text and flag are reset together; with the flag left set, the cell would show an empty
      // text in the next edit.
      c->JoinDisplayValue.clear();
      c->JoinValueSet = false;
    }
  joinValues_.clear();
}

TQorChoiceItem* TQorDBGridChoices::ColumnChoice() const
{
  Field* f = grid_->SelectedField();
  return f ? GetItemByDisplayField(f->fieldName()) : nullptr;
}

TDateTimeChoiceItem* TQorDBGridChoices::ColumnDateTimeChoice() const
{
  Field* f = grid_->SelectedField();
  return f ? GetItemByField(f->fieldName()) : nullptr;
}

bool TQorDBGridChoices::dateFieldSelected() const
{
  Field* f = grid_->SelectedField();
  return f && isDateTimeType(f->dataType());
}

// Tries a list choice, then a date-time item, then the calendar for a date field. False means that
// no editor is open or the column has none of these.
bool TQorDBGridChoices::DoAltArrowDownIfQorChoice()
{
  if (!grid_->InplaceEditor())
    return false;
  if (TQorChoiceItem* c = ColumnChoice())
    c->Execute();
  else if (TDateTimeChoiceItem* d = ColumnDateTimeChoice())
    d->Execute();
  else if (dateFieldSelected())
    ExecuteDateChoice();
  else
    return false;
  return true;
}

bool TQorDBGridChoices::DoCtrlEnterIfQorChoice()
{
  TQorChoiceItem* c = ColumnChoice();
  return c && c->DoCtrlBtnClick();
}

bool TQorDBGridChoices::ClearIfQorChoice()
{
  TQorChoiceItem* c = ColumnChoice();
  if (!c)
    return false;
  c->Clear();
  return true;
}

void TQorDBGridChoices::ExecuteDateChoice()
{
  if (calendar_)
    return;
  Field* f = grid_->SelectedField();
  TDateChoice::Open(calendar_, f && !f->isNull() ? f->value() : QVariant(), TWinRect::FromQRect(grid_->GetGlobRect()),
                    [this](TReturnProcFlag flag) { ReturnDateChoice(flag); });
}

// Follows the same steps as TDateTimeChoiceItem::Return, but writes to the field selected at this
// moment, not to one remembered when the calendar opened.
void TQorDBGridChoices::ReturnDateChoice(TReturnProcFlag flag)
{
  TDateChoice* c = calendar_;
  if (!c)
    return;
  const auto freeCalendar = qScopeGuard([this, c] {
    c->deleteLater();
    calendar_ = nullptr;
  });
  c->CloseOnDeactivate = false;
  c->hide();
  grid_->setFocus();
  if (flag == rpfChoice) {
    DataSet* ds = grid_->GetDataSet();
    Field* f = grid_->SelectedField();
    if (ds && f) {
      if (ds->state() == DataSetState::Browse)
        ds->edit();
      f->setValue(c->ChosenDateTime());
    }
  }
  grid_->HideEditor();
}

// The grid's data source can be replaced at any time, so CellText and editorChoiceButtons call
// this first. An unchanged source costs one comparison; a new one replaces the old connection, so
// the former source can no longer clear the texts.
void TQorDBGridChoices::watchDataSource()
{
  DataSource* s = grid_->GetDataSource();
  if (s == watched_)
    return;
  QObject::disconnect(watchConnection_);
  watched_ = s;
  if (s)
    watchConnection_ = connect(s, &DataSource::stateChanged, this, [this] {
      DataSet* ds = grid_->GetDataSet();
      if (ds && ds->state() == DataSetState::Browse)
        ClearJoinDisplayData();
    });
}

// Serves just the row under edit. Model rows count from 0 and recNo from 1, so row 4 matches
// record 5. The text of a choice goes before the host's list.
bool TQorDBGridChoices::CellText(int row, const QString& fieldName, QString& text)
{
  watchDataSource();
  DataSet* ds = grid_->GetDataSet();
  if (!editingState(ds) || ds->recNo() != row + 1)
    return false;
  if (TQorChoiceItem* c = GetItemByDisplayField(fieldName); c && c->JoinValueSet) {
    text = c->JoinDisplayValue;
    return true;
  }
  // The equals sign is part of the prefix, so "City" does not match "CityCode=12"; from
  // "City=Sofia" the five characters "City=" are cut and "Sofia" remains.
  const QString prefix = fieldName + QLatin1Char('=');
  for (const QString& line : joinValues_)
    if (line.startsWith(prefix)) {
      text = line.mid(prefix.size());
      return true;
    }
  return false;
}

// The lambdas look items up when they are called, so choices added after the grid was made are
// found too.
void TQorDBGridChoices::installHooks()
{
  TQorDBGridStateHooks& h = grid_->StateHooks;
  h.doAltArrowDownIfQorChoice = [this] { return DoAltArrowDownIfQorChoice(); };
  h.doCtrlEnterIfQorChoice = [this] { return DoCtrlEnterIfQorChoice(); };
  // A manual choice writes through its handler, so it has to opt in to multi-row editing; other
  // kinds and unknown fields are not forbidden here.
  h.choiceForbidsMultiEdit = [this](const QString& fieldName) {
    TQorChoiceItem* c = GetItemByDisplayField(fieldName);
    return c && c->Kind == uckManual && !c->SupportsMultiEditInGrid;
  };
  h.editorChoiceButtons = [this](bool& dropDown, bool& push) {
    watchDataSource();
    TQorChoiceItem* c = ColumnChoice();
    dropDown = c || ColumnDateTimeChoice();
    push = c && c->OnCtrlBtnClick;
  };
  h.editorDropDown = [this] {
    if (TQorChoiceItem* c = ColumnChoice())
      c->Execute();
    else if (TDateTimeChoiceItem* d = ColumnDateTimeChoice())
      d->Execute();
    else if (dateFieldSelected())
      ExecuteDateChoice();
  };
  h.editorPush = [this] {
    if (TQorChoiceItem* c = ColumnChoice())
      c->DoCtrlBtnClick();
  };
  // Typed text opens the list with that text as its filter, and deletion clears the value. False
  // means the column has no choice or the key was not taken.
  h.editorChoiceKey = [this](QLineEdit& editor, int key, const QString& text) {
    TQorChoiceItem* c = ColumnChoice();
    if (!c)
      return false;
    QPointer<TQorDBGrid> grid(grid_);
    return ChoiceEditListKey(
        editor, key, text, [c](const QString& filter, int caret) { c->ExecuteWithFilter(filter, caret); },
        [this, grid] {
          // The editor is closed while the value is cleared, and opened again
          // (also after a failure).
          grid->HideEditor();
          struct Reopen {
            QPointer<TQorDBGrid> grid;
            ~Reopen()
            {
              if (grid)
                grid->ShowEditor();
            }
          } reopen{grid};
          ClearIfQorChoice();
        });
  };
  // Opens the list with the editor's text and selection, then pastes into the list's own edit, so
  // the clipboard replaces the same characters. With "fi" selected in "Sofia", start is 2 and
  // length 2; with no selection the cursor position and 0 are used.
  h.editorChoicePaste = [this](QLineEdit& editor) {
    TQorChoiceItem* c = ColumnChoice();
    if (!c)
      return false;
    const int selStart = editor.hasSelectedText() ? editor.selectionStart() : editor.cursorPosition();
    const int selLen = editor.hasSelectedText() ? int(editor.selectedText().size()) : 0;
    c->ExecuteWithFilter(editor.text(), selStart, selLen);
    if (TQorChoice* popup = c->OpenPopup())
      popup->ChoiceEdit()->paste();
    return true;
  };
  h.pasteToColumnChoice = [this](const QString& fieldName, const QString& piece) {
    TQorChoiceItem* c = GetItemByDisplayField(fieldName);
    if (!c || !c->OnPasteFromClipBoard)
      return false;
    c->OnPasteFromClipBoard(*c, piece);
    return true;
  };
  h.cellText = [this](const QModelIndex& index, QString& text) {
    DataSetTableModel* m = grid_->Model();
    Field* f = m ? m->fieldAt(index.column()) : nullptr;
    return f && CellText(index.row(), f->fieldName(), text);
  };
  grid_->ColumnChoiceFields = [this] {
    QStringList names;
    for (const auto& c : choices_)
      if (!c->DisplayField.isEmpty())
        names << c->DisplayField;
    return names;
  };
  grid_->GetColumnChoiceSettings = [this](const QString& field) {
    TQorChoiceItem* c = GetItemByDisplayField(field);
    return c ? c->Settings()->toString() : QString();
  };
  grid_->SetColumnChoiceSettings = [this](const QString& field, const QString& xml) {
    if (TQorChoiceItem* c = GetItemByDisplayField(field))
      c->SetSettingsXml(xml);
  };
}
