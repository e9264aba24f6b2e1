/*
 * Gives a grid a row of filter boxes, one per chosen field, and decides by them which rows it
 * accepts. TFdFilter keeps the values in one record of a memory table and the ticks in the tags of
 * its fields; TFrFdFilter edits one of those fields. A posted value or a changed tick leads to
 * recomputing FlagAllTurnOff and then to applying the grid's filters, which call back through the
 * hooks set in the constructor. A refresh destroys and rebuilds both table and boxes, so pointers
 * to a box or a table field must not be kept across it.
 */
#include "FrFdFilterU.h"

#include "DataSet.h"
#include "DataSource.h"
#include "GlobalUDataSet.h"
#include "QorDBEditU.h"
#include "QorDBGrid.h"
#include "QorDBGridFilterU.h"
#include "QorXmlNode.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace Internal::FrFdFilterUImpl {

// NoValue and AnyValue are 14 characters each, so the lower bound lets both fit: a grid field of
// size 5 gives 14, one of size 40 gives 40. Size 0 or a missing field gives 20.
int boxFieldSize(const Field* gridField)
{
  const int size = gridField ? gridField->size() : 0;
  return size == 0 ? 20 : std::max(size, 14);
}

bool numericType(FieldType t)
{
  switch (t) {
  case FieldType::SmallInt:
  case FieldType::Word:
  case FieldType::Integer:
  case FieldType::LargeInt:
  case FieldType::AutoInc:
  case FieldType::Float:
  case FieldType::Currency:
  case FieldType::BCD:
    return true;
  default:
    return false;
  }
}

// A box value against a field value: a text compared with a number is read
// as a number (comma or point), with a date, time or date-time as one (the
// forms a date field takes); a text that does not read rejects the row.
bool sameValue(const Field& f, const QString& box)
{
  // A null field equals no box text; rows without a value are matched through NoValue, which
  // FilterAccept handles before it comes here.
  if (f.isNull())
    return false;
  if (numericType(f.dataType())) {
    bool ok = false;
    // "12,50" is read as 12.50 and equals 12.5. "1,250.5" turns into "1.250.5", does not read and
    // so rejects the row.
    const double v = QString(box).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok && v == f.asFloat();
  }
  if (isDateTimeType(f.dataType())) {
    double day = 0;
    if (!Internal::DataSetField::parseDateTime(box, f.dataType(), &day))
      return false;
    // Equal to the millisecond (day numbers are fractions of days), against
    // the value as stored: through no time zone, as the box's text is read.
    return std::abs(day - f.asDayNumber()) < 0.5 / 86400000.0;
  }
  // Other types compare as exact text: case and surrounding blanks count.
  return f.asString() == box;
}

} // namespace Internal::FrFdFilterUImpl

using namespace Internal::FrFdFilterUImpl;

// ---------------------------------------------------------------------------
// TFrFdFilter

TFrFdFilter::TFrFdFilter(QWidget* parent, TFdFilter* owner, const QString& fieldName)
    : QFrame(parent), owner_(owner), fieldName_(fieldName)
{
  setMinimumWidth(MinWidth);
  setFrameShape(QFrame::StyledPanel);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(2, 1, 2, 1);
  col->setSpacing(1);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  CBFilter = new QCheckBox(QStringLiteral("Филтър"), this);
  CBFilter->setObjectName(QStringLiteral("CBFilter"));
  CloseButton = new QToolButton(this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setAutoRaise(true);
  CloseButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  CloseButton->setFixedSize(14, 14);
  top->addWidget(CBFilter, 1);
  top->addWidget(CloseButton);
  col->addLayout(top);
  ChoiceEdit = new TQorDBEdit(this);
  ChoiceEdit->setObjectName(QStringLiteral("ChoiceEdit"));
  col->addWidget(ChoiceEdit);

  memChoice.name = QStringLiteral("memChoice");
  TQorChoiceObj& c = ChoiceEdit->QorChoiceObj();
  // The same field name serves as key, display and target, so the text picked from memChoice is
  // itself the value stored in the box's field.
  c.ChoiceDataSet = &memChoice;
  c.ChoiceDisplayField = fieldName;
  c.ChoiceKeyField = fieldName;
  c.KeyField = fieldName;
  c.Kind = uckOneDataFd;
  c.SimpleView = true;
  // The list is not filled here; FillChoice builds it when the choice object asks, from the values
  // present at that time.
  c.ForFillChDataSet = [this](TQorChoiceObj&) { owner_->FillChoice(*this); };
  c.AfterChoice = [this](TQorChoiceObj&) { owner_->PostValues(); };
  c.AfterClear = [this](TQorChoiceObj&) {
    if (Field* f = owner_->FmemFdFilter()->findField(fieldName_)) {
      DataSet* t = owner_->FmemFdFilter();
      // The field can be changed only in an editing state; a table already in edit or insert is
      // left as it is, and the post below ends either.
      if (t->state() == DataSetState::Browse)
        t->edit();
      f->clear();
    }
    owner_->PostValues();
  };
  // A typed text the list does not hold is the value itself.
  c.OnNoRecords = [](const QString& text, QVariant& key, QVariant& display, bool& doUpdate) {
    if (text.trimmed().isEmpty())
      return;
    key = text;
    display = text;
    doUpdate = true;
  };
  // The order matters: the tag first, since SetFlagAllTurnOff reads it, and the flag before
  // ApplyFilter, since GetStandartFiltered reads the flag. A tick posts nothing, so the filters
  // have to be applied here.
  connect(CBFilter, &QCheckBox::toggled, this, [this](bool on) {
    if (Field* f = owner_->FmemFdFilter() ? owner_->FmemFdFilter()->findField(fieldName_) : nullptr)
      f->tag = on ? 1 : 0;
    owner_->SetFlagAllTurnOff();
    if (QorDBGridFilters(owner_->Grid()))
      QorDBGridFilters(owner_->Grid())->ApplyFilter();
  });
  connect(CloseButton, &QToolButton::clicked, this, [this] {
    // The queued call carries the index and a guarded owner, not this, because the box is deleted
    // while it runs. An index of -1, for a name no longer listed, is ignored by
    // RemoveFieldFromFdFilter.
    const int index = owner_->GetIndexByFdName(fieldName_);
    QPointer<TFdFilter> owner(owner_);
    QMetaObject::invokeMethod(
        owner_,
        [owner, index] {
          if (owner)
            owner->WMRemoveFieldFromFdFilter(index);
        },
        Qt::QueuedConnection);
  });
  ChoiceEdit->installEventFilter(this);
  // Width by mouse; when resizing ends the box's field keeps the width, so
  // that the grid's store keeps it with the field.
  new TFilterFrameSizer(this, MinWidth, [this](int width) {
    if (Field* f = owner_->FmemFdFilter() ? owner_->FmemFdFilter()->findField(fieldName_) : nullptr)
      f->setDisplayWidth(width);
  });
}

TFrFdFilter::~TFrFdFilter() = default;

void TFrFdFilter::SetCBFilterCheckedByField()
{
  Field* f = owner_->FmemFdFilter() ? owner_->FmemFdFilter()->findField(fieldName_) : nullptr;
  // With signals on, setChecked would run the toggled handler and apply the filters once for each
  // box whose tick changes during ApplyCheckBoxes.
  const QSignalBlocker block(CBFilter);
  CBFilter->setChecked(f && f->tag == 1);
}

// Works like unticking by hand, but the signal is blocked so that applying depends on applyNow.
// With false the tag and the flag are up to date while the rows stay as they were until the
// filters are next applied, which lets a caller untick several boxes and apply once.
void TFrFdFilter::UncheckCBFilter(bool applyNow)
{
  if (Field* f = owner_->FmemFdFilter() ? owner_->FmemFdFilter()->findField(fieldName_) : nullptr)
    f->tag = 0;
  {
    const QSignalBlocker block(CBFilter);
    CBFilter->setChecked(false);
  }
  owner_->SetFlagAllTurnOff();
  if (applyNow && QorDBGridFilters(owner_->Grid()))
    QorDBGridFilters(owner_->Grid())->ApplyFilter();
}

bool TFrFdFilter::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == ChoiceEdit && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter flips the tick, and the toggled handler applies the filters. Returning true keeps
      // the key from the edit.
      CBFilter->toggle();
      return true;
    }
    if (key == Qt::Key_Escape) {
      // Moving the focus away raises the FocusOut handled below, so a pending edit can still be
      // posted after Esc.
      owner_->Grid()->setFocus();
      return true;
    }
  }
  if (watched == ChoiceEdit && event->type() == QEvent::FocusOut) {
    // Leaving the edit ends the table's edit state (which applies).
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Queued, so the focus change is over by now. While the choice list is open the edit is
          // still going on, and AfterChoice posts it later. The call is dropped if the box is
          // deleted first.
          DataSet* t = owner_->FmemFdFilter();
          if (t && t->active() && t->state() != DataSetState::Browse && !ChoiceEdit->QorChoiceObj().OpenPopup())
            owner_->PostValues();
        },
        Qt::QueuedConnection);
  }
  return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// TFdFilter

TFdFilter::TFdFilter(TQorDBGrid* grid) : QObject(grid), grid_(grid)
{
  setObjectName(QStringLiteral("FdFilter"));
  TQorDBGridFilters* filters = InstallQorDBGridFilters(grid);
  // The hooks are stored in the filters object and in the grid, not here, so they test a guarded
  // pointer before use. When this object is gone the acceptance hook answers true, so that it
  // rejects no rows.
  QPointer<TFdFilter> self(this);
  filters->FieldFilterStandardFiltered = [self] { return self && self->GetStandartFiltered(); };
  filters->FieldFilterAccept = [self] { return !self || self->FilterAccept(); };
  filters->FieldFilterHasFields = [self] { return self && !self->FieldList.isEmpty(); };
  // Clears the ticks but keeps the values, so a box can be ticked again with its old value. The
  // hook does not apply the filters itself.
  filters->FieldFilterTurnOff = [self] {
    if (!self || !self->table_)
      return;
    for (int i = 0; i < self->table_->fieldCount(); ++i)
      self->table_->field(i)->tag = 0;
    self->ApplyCheckBoxes();
    self->SetFlagAllTurnOff();
  };
  // With an empty list the refresh ends in finalize, which removes the boxes together with their
  // values.
  filters->FieldFilterClear = [self] {
    if (!self)
      return;
    self->FieldList.clear();
    self->RefreshFdFilterInfo(false);
  };
  filters->FieldFilterLines = [self](QStringList& list) {
    if (self)
      self->GetFiltersList(list);
  };
  // The host's handler runs first, so the flag computed after it takes in whatever the handler
  // changed in the boxes.
  filters->FieldFilterApplying = [self] {
    if (!self)
      return;
    self->runSpecialFdFilter();
    self->SetFlagAllTurnOff();
  };
  // The command may be meant for a grid other than the one that got the key, so the field filter
  // is looked up on the receiving grid and not taken from this object.
  grid->SetCommandHook(gcCtrlF11, [](TQorDBGrid& g) {
    TQorDBGrid* target = g.ReceivingGrid();
    if (TFdFilter* fd = QorDBGridFdFilter(target))
      fd->AddFdFilterFromGrid(target->SelectedField());
  });
  grid->OnRefreshFdFilterInfo = [self](TQorDBGrid& g) {
    if (!self)
      return;
    // The names must be copied from the grid before the refresh, because the refresh writes
    // FieldList back over the grid's list.
    self->FieldList = g.FdFilterFieldNames;
    self->RefreshFdFilterInfo(true);
  };
  grid->PrepareFdFilterBox = [self](QorXmlNode& node) {
    if (self)
      self->PrepareStore(node);
  };
  grid->LoadFdFilterBox = [self](const QorXmlNode& node) { return self && self->LoadStore(node); };
}

TFdFilter::~TFdFilter()
{
  // The frames are children of the filter box's widget, not of this object, so they are deleted by
  // hand, before the members they are bound to go. A frame that went with its parent has left a
  // null pointer here, and deleting null does nothing.
  for (const auto& f : frames_)
    delete f.data();
}

TFdFilter* QorDBGridFdFilter(const TQorDBGrid* grid)
{
  // Only direct children are searched, so the filter of a grid nested deeper is not returned by
  // mistake.
  return grid ? grid->findChild<TFdFilter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TFrFdFilter* TFdFilter::Frame(const QString& fieldName) const
{
  for (const auto& f : frames_)
    if (f && f->FieldName() == fieldName)
      return f;
  return nullptr;
}

void TFdFilter::applyFilters()
{
  if (TQorDBGridFilters* filters = QorDBGridFilters(grid_))
    filters->ApplyFilter();
}

void TFdFilter::runSpecialFdFilter()
{
  // A host that switches its own filtering from the handler applies the
  // filters again; that inner application does not call the handler anew.
  if (!OnSpecialFdFilter || inSpecialFdFilter_)
    return;
  inSpecialFdFilter_ = true;
  // The destructor clears the flag also when the handler throws; otherwise the handler would never
  // be called again.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inSpecialFdFilter_};
  OnSpecialFdFilter(*grid_);
}

void TFdFilter::PostValues()
{
  // A table in Browse has nothing to post, so calling this without a change neither posts nor
  // filters again.
  if (table_ && table_->active() && table_->state() != DataSetState::Browse)
    table_->post();
}

void TFdFilter::afterPost()
{
  // Lets repaints and queued calls run before the rows are filtered, while keys and mouse wait.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  SetFlagAllTurnOff();
  applyFilters();
}

void TFdFilter::AddFdFilterFromGrid(Field* field)
{
  if (!field)
    return;
  const QString name = field->fieldName();
  if (FieldExistInList(name) && table_) {
    Field* box = table_->findField(name);
    if (table_->state() == DataSetState::Browse)
      table_->edit();
    // An empty box is ignored by FilterAccept, so a null value is written as NoValue to filter for
    // rows without one.
    if (field->isNull())
      box->setAsString(NoValue);
    else
      box->setAsString(field->asString());
    table_->post();
    // The post has already filtered by the ticks as they stood. A box that was unticked took no
    // part, so it is ticked and the filters are applied a second time; for a ticked box the post
    // was enough.
    if (box->tag == 0) {
      box->tag = 1;
      ApplyCheckBoxes();
      SetFlagAllTurnOff();
      applyFilters();
    }
    return;
  }
  FieldList.append(name);
  RefreshFdFilterInfo(true);
}

void TFdFilter::WMRemoveFieldFromFdFilter(int index)
{
  // Focus moves first, so that the edit about to be destroyed is not the focused widget.
  grid_->setFocus();
  RemoveFieldFromFdFilter(index);
}

void TFdFilter::RemoveFieldFromFdFilter(int index)
{
  if (index < 0 || index >= FieldList.size())
    return;
  FieldList.removeAt(index);
  RefreshFdFilterInfo(true);
  // When the last box goes, the refresh only calls finalize, which applies nothing. Without these
  // two calls the rows would stay filtered by a box that is no longer there.
  SetFlagAllTurnOff();
  applyFilters();
}

void TFdFilter::finalize()
{
  // Taken down from user to used: boxes, then the data source their edits are bound to, then the
  // table under it. prepareChoice keeps the same order.
  for (const auto& f : frames_)
    delete f.data();
  frames_.clear();
  dsFilter_.reset();
  table_.reset();
  FlagAllTurnOff = true;
  if (TQorDBGridFilters* filters = QorDBGridFilters(grid_))
    filters->DropFilterBoxIfNecessary();
}

void TFdFilter::RefreshFdFilterInfo(bool initValues)
{
  grid_->FdFilterFieldNames = FieldList;
  if (FieldList.isEmpty()) {
    finalize();
    return;
  }
  prepareChoice(initValues);
}

void TFdFilter::prepareChoice(bool initValues)
{
  TQorDBGridFilters* filters = InstallQorDBGridFilters(grid_);
  filters->PrepareFilterBoxIfNecessary();
  DataSet* ds = grid_->GetDataSet();
  // What the boxes held: value and tick by field.
  std::map<QString, std::pair<QVariant, int>> kept;
  // Copied before the table is replaced below. The key is the field name, not the position, so a
  // reordered FieldList still gives each box its own value and tick.
  if (table_ && table_->active() && table_->recordCount() > 0)
    for (int i = 0; i < table_->fieldCount(); ++i)
      kept[table_->field(i)->fieldName()] = {table_->field(i)->value(), table_->field(i)->tag};
  for (const auto& f : frames_)
    delete f.data();
  frames_.clear();
  dsFilter_.reset();
  table_ = std::make_unique<MemDataSet>();
  table_->name = QStringLiteral("FmemFdFilter") + grid_->objectName();
  dsFilter_ = std::make_unique<DataSource>(table_.get());
  QWidget* inner = filters->FilterBox()->widget();
  auto* row = static_cast<QHBoxLayout*>(inner->layout());
  for (int i = 0; i < FieldList.size(); ++i) {
    const QString& name = FieldList.at(i);
    Field* gridField = ds ? ds->findField(name) : nullptr;
    auto* frame = new TFrFdFilter(inner, this, name);
    frame->setObjectName(QStringLiteral("FrFdFilter%1").arg(i));
    const int column = grid_->FindColumnByName(name);
    // A column 150 wide with a scroll bar of 17 gives 187; a column of 40 gives 77 and is raised
    // to MinWidth, 100. A field without a column keeps the frame's own width.
    if (column >= 0)
      frame->resize(std::max(TFrFdFilter::MinWidth,
                             grid_->columnWidth(column) + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 20),
                    frame->height());
    frame->CBFilter->setText(gridField ? gridField->displayLabel() : name);
    Field* box = table_->addField(name, FieldType::WideString, boxFieldSize(gridField));
    box->setDisplayWidth(frame->width());
    frame->setFixedWidth(frame->width());
    // Inserted before the layout's last item, which stays at the end, so the boxes follow the
    // order of FieldList.
    row->insertWidget(row->count() - 1, frame);
    frame->ChoiceEdit->SetDataSource(dsFilter_.get(), name);
    frame->show();
    frames_.emplace_back(frame);
  }
  // The flag lets code fill and post the record without applying the filters; a post made through
  // the boxes finds it on.
  table_->events.afterPost = [this](DataSet&) {
    if (afterPostOn_)
      afterPost();
  };
  table_->open();
  // Here the table stays without a record, so the flag remains true and FilterAccept passes every
  // row. LoadStore relies on this and appends the record itself.
  if (!initValues) {
    ApplyCheckBoxes();
    SetFlagAllTurnOff();
    return;
  }
  // Keeps the post below from calling afterPost before the check boxes show the new tags; the call
  // at the end then does it once for all boxes.
  afterPostOn_ = false;
  table_->append();
  for (int i = 0; i < table_->fieldCount(); ++i) {
    Field* box = table_->field(i);
    const auto old = kept.find(box->fieldName());
    if (old != kept.end()) {
      box->setValue(old->second.first);
      box->tag = old->second.second;
      continue;
    }
    Field* gridField = ds && ds->active() ? ds->findField(box->fieldName()) : nullptr;
    const QString current = gridField && !gridField->isNull() ? gridField->asString() : QString();
    // A new box starts ticked, so it filters at once by the current row. If that row has no text
    // in the field, or there is no active data set, the box gets NoValue, since an empty one would
    // be ignored.
    box->setAsString(current.isEmpty() ? NoValue : current);
    box->tag = 1;
  }
  table_->post();
  ApplyCheckBoxes();
  afterPostOn_ = true;
  afterPost();
}

void TFdFilter::ApplyCheckBoxes()
{
  for (const auto& f : frames_)
    if (f)
      f->SetCBFilterCheckedByField();
}

void TFdFilter::SetFlagAllTurnOff()
{
  // A cached answer that GetStandartFiltered reads, so it has to be recomputed after each change
  // of a tag or value. One box must be both ticked and filled to clear it: a ticked empty box
  // beside a filled unticked one leaves it true.
  FlagAllTurnOff = true;
  if (!table_ || !table_->active() || table_->recordCount() == 0)
    return;
  for (int i = 0; i < table_->fieldCount(); ++i) {
    const Field* f = table_->field(i);
    if (f->tag == 1 && !f->asString().isEmpty())
      FlagAllTurnOff = false;
  }
}

bool TFdFilter::GetStandartFiltered() const { return !GetSpecialFiltered() && !FieldList.isEmpty() && !FlagAllTurnOff; }

// A row passes when it meets each ticked and filled box; the first that fails rejects it. With no
// record of values or no data set there is no condition, and the row passes.
bool TFdFilter::FilterAccept() const
{
  if (!table_ || !table_->active() || table_->recordCount() == 0)
    return true;
  DataSet* ds = grid_->GetDataSet();
  if (!ds)
    return true;
  for (int i = 0; i < table_->fieldCount(); ++i) {
    const Field* box = table_->field(i);
    const QString value = box->asString();
    if (value.isEmpty() || box->tag == 0)
      continue;
    // A box whose field the data set does not have sets no condition; rejecting here would hide
    // all rows.
    const Field* f = ds->findField(box->fieldName());
    if (!f)
      continue;
    bool accept;
    // Null, empty and blank text all count as without a value, and AnyValue is the exact opposite,
    // so a row meets one of the two and never both.
    if (value == NoValue)
      accept = f->asString().trimmed().isEmpty();
    else if (value == AnyValue)
      accept = !f->asString().trimmed().isEmpty();
    else
      accept = sameValue(*f, value);
    if (!accept)
      return false;
  }
  return true;
}

void TFdFilter::GetFiltersList(QStringList& list) const
{
  if (!table_ || !table_->active() || table_->recordCount() == 0)
    return;
  DataSet* ds = grid_->GetDataSet();
  for (int i = 0; i < table_->fieldCount(); ++i) {
    const Field* box = table_->field(i);
    if (box->tag != 1 || box->asString().isEmpty())
      continue;
    const Field* f = ds ? ds->findField(box->fieldName()) : nullptr;
    // A field labelled Qty with 5 in its box gives Qty: "5". Both texts go into one arg call, so a
    // %2 inside a label is not replaced in turn.
    list << QStringLiteral("%1: \"%2\"").arg(f ? f->displayLabel() : box->fieldName(), box->asString());
  }
}

void TFdFilter::SetFilterValuesOnNewRecord()
{
  DataSet* ds = grid_->GetDataSet();
  if (!ds || !table_ || !table_->active() || table_->recordCount() == 0)
    return;
  for (int i = 0; i < table_->fieldCount(); ++i) {
    const Field* box = table_->field(i);
    Field* f = ds->findField(box->fieldName());
    if (f && !f->readOnly)
      f->setValue(box->value());
  }
}

void TFdFilter::FillChoice(TFrFdFilter& frame)
{
  const QString name = frame.FieldName();
  MemDataSet temp;
  bool filled = false;
  // In special mode the host may fill temp itself and set filled; if it does not, the values come
  // from the data set as usual.
  if (GetSpecialFiltered() && OnSpecialFdFilterFillChTbl)
    OnSpecialFdFilterFillChTbl(name, temp, filled);
  DataSet* ds = grid_->GetDataSet();
  if (!filled && ds && ds->active()) {
    // The values of the whole data set, not only the filtered rows.
    const bool wasFiltered = ds->filtered();
    const DataSetNotify before = ds->events.beforeScroll;
    const DataSetNotify after = ds->events.afterScroll;
    // Grouping has to walk the rows, so the scroll handlers are taken off and the controls
    // disabled; otherwise they would follow each step.
    ds->events.beforeScroll = nullptr;
    ds->events.afterScroll = nullptr;
    ds->disableControls();
    // Puts everything back on leaving the block, also after an exception. Filtering returns before
    // the scroll handlers, so they do not see the moves it causes, and the controls are enabled
    // last, over the final state.
    struct Restore {
      DataSet* ds;
      bool filtered;
      DataSetNotify before, after;
      ~Restore()
      {
        if (filtered)
          ds->setFiltered(true);
        ds->events.beforeScroll = before;
        ds->events.afterScroll = after;
        ds->enableControls();
      }
    } restore{ds, wasFiltered, before, after};
    if (wasFiltered)
      ds->setFiltered(false);
    GroupTable(ds, name + QStringLiteral("=Group By"), &temp, nullptr);
  }
  MemDataSet& list = frame.memChoice;
  if (list.active())
    list.close();
  // The list's one field is created on the first fill and then kept, so its size comes from the
  // values table of that first time; later fills only replace the rows.
  if (list.fieldCount() == 0) {
    const Field* first = temp.fieldCount() > 0 ? temp.field(0) : nullptr;
    const int size = first ? first->size() : 0;
    list.addField(name, FieldType::WideString, size == 0 ? 20 : std::max(size, 14));
  }
  list.open();
  list.emptyTable();
  const auto add = [&list, &name](const QString& text) {
    list.append();
    list.fieldByName(name)->setAsString(text);
    list.post();
  };
  add(NoValue);
  add(AnyValue);
  if (temp.active() && temp.fieldCount() > 0)
    for (temp.first(); !temp.eof(); temp.next()) {
      const QString text = temp.field(0)->asString();
      // Empty texts are left out, because NoValue at the top of the list already stands for them.
      if (!text.isEmpty())
        add(text);
    }
  list.first();
}

void TFdFilter::PrepareStore(QorXmlNode& node) const
{
  if (FieldList.isEmpty() || !table_ || !table_->active())
    return;
  for (int i = 0; i < table_->fieldCount(); ++i) {
    const Field* box = table_->field(i);
    QorXmlNode* e = node.appendElement(box->fieldName());
    // An empty value is written as no attribute at all; LoadStore sees a null text and leaves the
    // box unset.
    if (table_->recordCount() > 0 && !box->asString().isEmpty())
      e->setAttribute(QStringLiteral("Value"), box->asString());
    e->setAttribute(QStringLiteral("On"), box->tag == 1);
    e->setAttribute(QStringLiteral("Width"), box->displayWidth());
  }
}

bool TFdFilter::LoadStore(const QorXmlNode& node)
{
  try {
    DataSet* ds = grid_->GetDataSet();
    FieldList.clear();
    // Stored fields that the present data set lacks are dropped, so an old store still loads with
    // the rest. Without a data set no box remains and the result is false.
    for (const QorXmlNode* e : node.childElements())
      if (ds && ds->findField(e->name()))
        FieldList << e->name();
    RefreshFdFilterInfo(false);
    if (FieldList.isEmpty())
      return false;
    // The record is filled and posted without afterPost, so loading updates ticks and flag but
    // does not apply the filters.
    afterPostOn_ = false;
    table_->append();
    for (const QorXmlNode* e : node.childElements()) {
      Field* box = table_->findField(e->name());
      if (!box)
        continue;
      const QString value = e->attribute(QStringLiteral("Value"));
      if (!value.isNull())
        box->setAsString(value);
      // Three spellings count as ticked; other texts and a missing attribute leave the box
      // unticked.
      box->tag = e->attribute(QStringLiteral("On")) == QStringLiteral("True") ||
                         e->attribute(QStringLiteral("On")) == QStringLiteral("true") ||
                         e->attribute(QStringLiteral("On")) == QStringLiteral("1")
                     ? 1
                     : 0;
      bool ok = false;
      const int width = e->attribute(QStringLiteral("Width")).toInt(&ok);
      // A missing, unreadable or non-positive width keeps the one computed from the column. A
      // stored 60 stays 60 in the field, while the frame is shown at MinWidth, 100.
      if (ok && width > 0) {
        box->setDisplayWidth(width);
        if (TFrFdFilter* frame = Frame(box->fieldName()))
          frame->setFixedWidth(std::max(width, int(TFrFdFilter::MinWidth)));
      }
    }
    table_->post();
    afterPostOn_ = true;
    ApplyCheckBoxes();
    SetFlagAllTurnOff();
    return true;
  } catch (...) {
    // The failure may have come while posts were muted, so the flag is restored first; left off,
    // later edits would no longer filter. Then the boxes are removed, so no half-loaded filter
    // remains.
    afterPostOn_ = true;
    FieldList.clear();
    RefreshFdFilterInfo(false);
    return false;
  }
}
