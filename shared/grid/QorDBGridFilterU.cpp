/*
 * Turns typed words, field-box conditions, a host's own test and one exempt ID into a single
 * accept-or-reject answer for each row of a grid's data set. Edits in the frame, its buttons and
 * the settings dialog change the shared TQorFilter state, then end in ApplyFilter, which installs
 * FilterRec as the record callback and switches filtering on or off. While filtering is on, the
 * data set calls back through FilterRec into FilterAccept, which reads cell texts of the current
 * row. State must therefore be complete before ApplyFilter runs, since rows are judged from the
 * live fields and not from a copy.
 */
#include "QorDBGridFilterU.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Internal::QorDBGridFilterUImpl {

const QString kIdField = QStringLiteral("ID");
const char* const kFiltersName = "QorDBGridFilters";
// Equals the fixed height of the text-filter frame, so one row of frames fits the box exactly. The
// same amount is taken from the top of a grid that has no box layout around it.
constexpr int kBoxHeight = 50;

// The integer "ID" field of a data set, nullptr when missing or not an integer.
Field* integerId(const DataSet& ds)
{
  Field* f = ds.findField(kIdField);
  return f && isIntegerType(f->dataType()) ? f : nullptr;
}

// A drag of the grid's own field (Alt and a cell dragged): the grid gives it
// this type holding the grid's address, so a field dragged from another grid
// is refused.
bool ownFieldDrag(const TQorDBGrid* grid, const QDropEvent* e)
{
  // Missing data gives an empty array and is refused at once; text that is not a number converts
  // to 0, which matches no existing grid.
  const QByteArray from = e->mimeData()->data(QStringLiteral("application/x-harvane-grid-field"));
  return !from.isEmpty() && from.toULongLong() == quintptr(grid);
}

} // namespace Internal::QorDBGridFilterUImpl

using namespace Internal::QorDBGridFilterUImpl;

// ---- TQorFilter ----

TQorFilter::TQorFilter(TQorDBGrid* grid, std::function<void()> apply)
    : grid_(grid), apply_(std::move(apply))
{
}

// With lcAnd or lcOr, "  ab   cd " is trimmed to "ab   cd", cut at index 2 into "ab", and the rest
// is trimmed to "cd", giving two entries. With lcAll the same text stays one entry, "ab   cd",
// inner spaces included. Blank text gives an empty list, which FilterAccept treats as accepting
// the row.
QStringList TQorFilter::RefreshSearchList(const QString& filter, TLogicalCondition logic)
{
  QStringList list;
  QString rest = filter.trimmed();
  if (rest.isEmpty())
    return list;
  if (logic == lcAll) {
    list << rest;
    return list;
  }
  for (;;) {
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    if (space < 0) {
      list << rest;
      break;
    }
    list << rest.left(space);
    // Trimming the remainder swallows further spaces, so no empty word gets into the list; an
    // empty word would match every text in Compare.
    rest = rest.mid(space + 1).trimmed();
    if (rest.isEmpty())
      break;
  }
  return list;
}

// The word list depends on the logic as well as on the text, so it is cut again here. The grid is
// not re-filtered; the caller has to run ApplyFilter, as the settings dialog does.
void TQorFilter::SetFilterLogicalCondition(TLogicalCondition value)
{
  if (value == logic_)
    return;
  logic_ = value;
  searchList_ = RefreshSearchList(Filter, logic_);
}

// Filter and searchList_ must change together, which is why new text should come through here:
// assigning the public Filter field directly leaves the old words in use. Unchanged text returns
// early and causes no second filtering.
void TQorFilter::SetFilter(const QString& text)
{
  if (text == Filter)
    return;
  Filter = text;
  searchList_ = RefreshSearchList(Filter, logic_);
  if (FilterOn && apply_)
    apply_();
}

bool TQorFilter::Filtered() const { return FilterOn && !Filter.trimmed().isEmpty(); }

DataSet* TQorFilter::GetDataSet() const { return grid_ ? grid_->GetDataSet() : nullptr; }

// Both sides are upper-cased when case does not matter, so "ab" is found in "xABy" with skcContain
// but not with skcBegin.
bool TQorFilter::Compare(const QString& word, const QString& text, TStringKindCoincide kind, bool caseSensitive)
{
  const QString w = caseSensitive ? word : word.toUpper();
  const QString t = caseSensitive ? text : text.toUpper();
  switch (kind) {
  case skcContain: return t.contains(w);
  case skcBegin: return t.startsWith(w);
  case skcFinish: return t.size() >= w.size() && t.endsWith(w);
  }
  return false;
}

// A look-up field is tested first, so its result wins even when the field also has an onGetText
// handler. Trimming matters for skcBegin and skcFinish, where padding around the value would
// prevent a match.
QString TQorFilter::CellText(Field* field)
{
  if (field->kind == FieldKind::Lookup)
    return field->isNull() ? QString() : field->asString().trimmed(); // a key not found gives no value
  if (field->onGetText)
    return field->editText().trimmed();
  return field->displayText().trimmed();
}

// One matching column is enough. Columns come from the model of the grid passed in, while the data
// set is that of the filter's own grid.
bool TQorFilter::CheckStringInRowForGrid(const TQorDBGrid* grid, const QString& word) const
{
  DataSetTableModel* model = grid->Model();
  DataSet* ds = GetDataSet();
  if (!model || !ds)
    return false;
  // If the remembered column is not in the data set, this is nullptr and the loop skips every
  // field, so in current-column mode no word is found.
  Field* only = CurrentCol ? ds->findField(CurrentColField) : nullptr;
  const int n = model->columnCount();
  for (int c = 0; c < n; ++c) {
    Field* f = model->fieldAt(c);
    if (!f)
      continue;
    if (CurrentCol && f != only)
      continue;
    if (Compare(word, CellText(f), KindCoincide, CaseSensitive))
      return true;
  }
  return false;
}

// The linked left grid is searched only when the own grid has no match, and not at all in
// current-column mode, because the chosen column belongs to this grid.
bool TQorFilter::CheckStringInRow(const QString& word) const
{
  if (!grid_)
    return false;
  if (CheckStringInRowForGrid(grid_, word))
    return true;
  const TQorDBGrid* left = grid_->LeftQorDBGrid();
  return left && !CurrentCol && CheckStringInRowForGrid(left, word);
}

// Words are looked up independently, so with lcAnd the words "ab" and "cd" may sit in different
// columns of the row. With lcAll the list holds at most one entry, and the whole phrase must be
// found within a single cell.
bool TQorFilter::FilterAccept() const
{
  switch (logic_) {
  case lcAnd:
    for (const QString& w : searchList_)
      if (!CheckStringInRow(w))
        return false;
    return true;
  case lcOr:
    if (searchList_.isEmpty())
      return true;
    for (const QString& w : searchList_)
      if (CheckStringInRow(w))
        return true;
    return false;
  case lcAll: return searchList_.isEmpty() || CheckStringInRow(searchList_.first());
  }
  return true;
}

// ---- TQorDBGridFilters ----

TQorDBGridFilters::TQorDBGridFilters(TQorDBGrid* grid)
    : QObject(grid), QorFilter(grid, [this] { ApplyFilter(); }), grid_(grid)
{
  setObjectName(QString::fromLatin1(kFiltersName));
}

// The frame keeps a plain pointer to this object, so it is deleted immediately and cannot call
// back later. The box, which no longer holds that frame, can wait for the event loop. Both may
// already be gone with the grid's parent, hence the QPointer checks.
TQorDBGridFilters::~TQorDBGridFilters()
{
  if (frame_)
    delete frame_.data();
  if (filterBox_)
    filterBox_->deleteLater();
}

// The link between a grid and its filters is the object name set in the constructor, so renaming
// the object would make InstallQorDBGridFilters create a second one. Only direct children are
// searched, so filters of a grid nested deeper are not picked up.
TQorDBGridFilters* QorDBGridFilters(const TQorDBGrid* grid)
{
  return grid ? grid->findChild<TQorDBGridFilters*>(QString::fromLatin1(kFiltersName), Qt::FindDirectChildrenOnly)
              : nullptr;
}

TQorDBGridFilters* InstallQorDBGridFilters(TQorDBGrid* grid)
{
  if (TQorDBGridFilters* f = QorDBGridFilters(grid))
    return f;
  auto* f = new TQorDBGridFilters(grid);
  // The hooks work on the receiving grid, which need not be the one they were set on; its filters
  // are created on demand.
  grid->SetCommandHook(gcF5, [](TQorDBGrid& g) {
    InstallQorDBGridFilters(g.ReceivingGrid())->InitializeQorDBGridFilter(0, true, true);
  });
  grid->SetCommandHook(gcAltF5, [](TQorDBGrid& g) { InstallQorDBGridFilters(g.ReceivingGrid())->RemoveQorDBGridFilter(); });
  // The state hooks live in the grid and may be asked after the filters are destroyed; the guarded
  // pointer then makes them answer false.
  QPointer<TQorDBGridFilters> p(f);
  grid->StateHooks.textFilterFiltered = [p] { return p && p->QorFilter.Filtered(); };
  grid->StateHooks.gridFiltered = [p] { return p && p->GridFiltered(); };
  grid->StateHooks.lastFilteringFiltered = [p] { return p && p->FilteredByGrid(); };
  grid->StateHooks.fieldFilterStandardFiltered = [p] { return p && p->FieldStandardFiltered(); };
  return f;
}

// Applies even when the value is unchanged, so a host can call it again after its accept function
// starts giving different answers.
void TQorDBGridFilters::SetGridFiltered(bool value)
{
  gridFiltered_ = value;
  ApplyFilter();
}

void TQorDBGridFilters::SetAdditionalFilterByID(int id)
{
  additionalID_ = id;
  ApplyFilter();
}

// The three filters are joined by "and"; one that is off, or that has no accept function, lets the
// row through. The extra ID only rescues rows already rejected: with additionalID_ 42, a row whose
// ID is 42 passes despite a failed text match, unless withAdditionalID is false. The value 0 means
// no such row.
bool TQorDBGridFilters::FilterRec(DataSet& ds, bool withAdditionalID) const
{
  bool accept = (!QorFilter.Filtered() || QorFilter.FilterAccept()) &&
                (!FieldStandardFiltered() || !FieldFilterAccept || FieldFilterAccept()) &&
                (!gridFiltered_ || !GridFilterAccept || GridFilterAccept());
  if (!accept && withAdditionalID && additionalID_ != 0) {
    Field* id = integerId(ds);
    accept = id && !id->isNull() && id->asInteger() == additionalID_;
  }
  return accept;
}

// Re-filters the data set while keeping the user's place. The position is saved first, scroll
// events and controls are held back during the change, the new record filter is set, and the old
// row is looked for again. If that row is now hidden, the cursor goes to the first one.
void TQorDBGridFilters::ApplyFilter()
{
  DataSet* ds = grid_->GetDataSet();
  if (!ds)
    return;
  ++applyCount_;
  const DataSetNotify before = ds->events.beforeScroll;
  const DataSetNotify after = ds->events.afterScroll;
  const bool open = ds->active();
  Field* id = integerId(*ds);
  int key = 0;
  Bookmark mark;
  bool byMark = false;
  if (open) {
    if (id) {
      // The exempt ID takes precedence over the current row, so setting it also moves the cursor
      // to that record. An empty data set or a null ID gives 0.
      key = additionalID_ != 0 ? additionalID_ : (ds->isEmpty() || id->isNull() ? 0 : id->asInteger());
    } else {
      // Without an integer ID field the row can be remembered only by bookmark.
      mark = ds->bookmark();
      byMark = true;
    }
  }
  // Switching the filter and searching for the old row move the cursor several times. With the
  // handlers removed, listeners get one call before and one after instead of one for each
  // intermediate move.
  ds->events.beforeScroll = nullptr;
  ds->events.afterScroll = nullptr;
  struct Restore {
    DataSet* ds;
    DataSetNotify before, after;
    bool open;
    // Runs on every way out, exceptions included. Controls are enabled before the saved
    // afterScroll handler is called, and the handlers are put back last, so a scroll made inside
    // that call does not trigger them again.
    ~Restore()
    {
      ds->enableControls();
      if (open && ds->active() && after)
        after(*ds);
      ds->events.beforeScroll = before;
      ds->events.afterScroll = after;
    }
  };
  if (before)
    before(*ds);
  ds->disableControls();
  Restore restore{ds, before, after, open};
  QPointer<TQorDBGridFilters> self(this);
  // The callback stays on the data set after this function returns, so it holds a guarded pointer
  // and accepts every row once the filters no longer exist.
  ds->events.onFilterRecord = [self](DataSet& d) { return !self || self->FilterRec(d); };
  ds->setFiltered(false);
  if (FieldFilterApplying)
    FieldFilterApplying();
  const bool filter = QorFilter.Filtered() || FieldStandardFiltered() || gridFiltered_;
  if (filter) {
    // Selected or marked rows may be hidden by the filter, so both are cleared before it goes on.
    grid_->UnSelect();
    grid_->UnMark();
    ds->setFiltered(true);
  }
  filteredByGrid_ = filter;
  if (open && ds->active()) {
    try {
      bool back = false;
      if (byMark)
        back = ds->gotoBookmark(mark);
      else if (id)
        back = ds->locate(kIdField, QVariant(key));
      if (!back)
        ds->first();
    } catch (const EQorException&) {
      ds->first();
    }
  }
}

// Does nothing when the box exists, so callers can ask for it freely. A grid without a parent gets
// a box that is neither placed nor shown.
void TQorDBGridFilters::PrepareFilterBoxIfNecessary()
{
  if (filterBox_)
    return;
  QWidget* parent = grid_->parentWidget();
  auto* box = new QScrollArea(parent);
  box->setObjectName(QStringLiteral("FilterBox"));
  box->setFrameShape(QFrame::NoFrame);
  box->setWidgetResizable(false);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The stretch at the end takes up the spare width and keeps the frames packed to the left.
  row->addStretch(1);
  box->setWidget(inner);
  box->setWidgetResizable(true);
  box->setFixedHeight(kBoxHeight);
  box->horizontalScrollBar()->installEventFilter(this);
  // A field dragged from the grid and dropped on the box (or on a frame in
  // it) goes to the field filter, as Ctrl+F11.
  for (QWidget* w : {static_cast<QWidget*>(box->viewport()), inner}) {
    w->setAcceptDrops(true);
    w->installEventFilter(this);
  }
  filterBox_ = box;
  // Above the grid: in a layout it takes the grid's place and the grid moves
  // down; without one it takes the grid's top strip.
  if (parent) {
    if (auto* layout = qobject_cast<QBoxLayout*>(parent->layout())) {
      const int at = layout->indexOf(grid_);
      layout->insertWidget(at < 0 ? 0 : at, box);
    } else {
      const QRect g = grid_->geometry();
      // For example, a grid at y 0 with height 300 leaves the box at y 0 with height 50 and moves
      // to y 50 with height 250. DropFilterBoxIfNecessary reverses this.
      box->setGeometry(g.x(), g.y(), g.width(), kBoxHeight);
      grid_->setGeometry(g.x(), g.y() + kBoxHeight, g.width(), qMax(0, g.height() - kBoxHeight));
    }
    box->show();
  }
}

// Serves two kinds of watched object: the box's drop surfaces and its horizontal scroll bar. Drag
// events are consumed either way; one from another source is ignored explicitly, so the cursor
// shows that it cannot be dropped.
bool TQorDBGridFilters::eventFilter(QObject* watched, QEvent* event)
{
  if (filterBox_ && (watched == filterBox_->viewport() || watched == filterBox_->widget()) &&
      (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
    auto* de = static_cast<QDropEvent*>(event);
    if (!ownFieldDrag(grid_, de)) {
      event->ignore();
      return true;
    }
    de->acceptProposedAction();
    if (event->type() == QEvent::Drop)
      grid_->ExecuteCommand(gcCtrlF11);
    return true;
  }
  // The box grows by the scroll bar's height while its horizontal bar shows.
  if (filterBox_ && watched == filterBox_->horizontalScrollBar() &&
      (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    const int extra = event->type() == QEvent::Show ? grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    filterBox_->setFixedHeight(kBoxHeight + extra);
  }
  return QObject::eventFilter(watched, event);
}

// The box is shared by the text frame and the field boxes, so it goes only when neither is left.
// The frame must be deleted before this call, as RemoveQorDBGridFilter does.
void TQorDBGridFilters::DropFilterBoxIfNecessary()
{
  if (!filterBox_ || frame_ || (FieldFilterHasFields && FieldFilterHasFields()))
    return;
  QScrollArea* box = filterBox_;
  filterBox_ = nullptr;
  // Only a parent without a layout needs the strip handed back by hand; a layout closes the gap
  // itself.
  if (box->parentWidget() && !box->parentWidget()->layout()) {
    const QRect g = grid_->geometry();
    grid_->setGeometry(g.x(), g.y() - box->height(), g.width(), g.height() + box->height());
  }
  delete box;
}

// Opens the frame, or only focuses it when it is already open; applying is independent of that.
// Width 0 leaves the size to the layout, while other values are raised to the frame's minimum: 100
// becomes 225, 300 stays 300.
void TQorDBGridFilters::InitializeQorDBGridFilter(int width, bool apply, bool focus)
{
  if (frame_) {
    if (focus)
      frame_->EditFilter->setFocus();
  } else {
    PrepareFilterBoxIfNecessary();
    QWidget* inner = filterBox_->widget();
    auto* frame = new TQorDBGridFilter(inner, this);
    frame->setObjectName(QStringLiteral("QorDBGridFilter"));
    static_cast<QHBoxLayout*>(inner->layout())->insertWidget(0, frame);
    frame_ = frame;
    // The remembered text and tick are loaded without their handlers, so building the frame does
    // not start a filtering of its own.
    frame->SetEditTextQuietly(QorFilter.Filter);
    QPalette pal = frame->EditFilter->palette();
    pal.setColor(QPalette::Base, grid_->GridColor());
    pal.setColor(QPalette::Text, grid_->palette().color(QPalette::Text));
    frame->EditFilter->setPalette(pal);
    frame->SetCheckedQuietly(FilterChecked);
    if (width != 0)
      frame->setFixedWidth(qMax(width, frame->minimumWidth()));
    frame->show();
    if (focus)
      frame->EditFilter->setFocus();
  }
  if (apply) {
    // FilterChecked outlives the frame, while removing the frame only sets FilterOn to false.
    // Reopening therefore brings back the tick as the user left it.
    QorFilter.FilterOn = FilterChecked;
    ApplyFilter();
  }
}

void TQorDBGridFilters::RemoveQorDBGridFilter()
{
  if (!frame_)
    return;
  delete frame_.data();
  frame_ = nullptr;
  DropFilterBoxIfNecessary();
  QorFilter.FilterOn = false;
  ApplyFilter();
}

void TQorDBGridFilters::WMRemoveQorDBGridFilter()
{
  // Focus moves to the grid first, because the frame about to be deleted may hold it.
  grid_->setFocus();
  RemoveQorDBGridFilter();
}

void TQorDBGridFilters::TurnOffFilters()
{
  if (!filterBox_)
    return;
  // The frame is told not to apply and the field boxes are only unticked, so the data set is
  // filtered again once, at the end.
  if (frame_)
    frame_->UncheckCBFilter(false);
  if (FieldFilterTurnOff)
    FieldFilterTurnOff();
  ApplyFilter();
}

void TQorDBGridFilters::ClearFilters()
{
  QorFilter.FilterOn = false;
  if (FieldFilterHasFields && FieldFilterHasFields() && FieldFilterClear)
    FieldFilterClear();
  ApplyFilter();
}

void TQorDBGridFilters::GetFiltersList(QStringList& list) const
{
  if (QorFilter.FilterOn && !QorFilter.Filter.isEmpty())
    list << QStringLiteral("Основен филтър: \"%1\"").arg(QorFilter.Filter);
  if (FieldFilterLines)
    FieldFilterLines(list);
}

// ---- TQorDBGridFilter ----

std::function<int(QDialog&)> TQorDBGridFilter::RunSettingsDialog = [](QDialog& d) { return d.exec(); };

TQorDBGridFilter::TQorDBGridFilter(QWidget* owner, TQorDBGridFilters* filters) : QFrame(owner), filters_(filters)
{
  setMinimumSize(225, 50);
  setFixedHeight(50);
  // Dragged narrower it stops at its minimum width.
  new TFilterFrameSizer(this, 225);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(2, 0, 2, 0);
  grid->setVerticalSpacing(1);
  CBFilter = new QCheckBox(QStringLiteral("&Филтър"), this);
  CBFilter->setFocusPolicy(Qt::NoFocus);
  btnSettings = new QPushButton(QStringLiteral("Настройки (F12)"), this);
  btnSettings->setToolTip(QStringLiteral("Настройки"));
  btnRefresh = new QPushButton(QStringLiteral("Опресни"), this);
  btnClose = new QToolButton(this);
  btnClose->setText(QStringLiteral("x"));
  btnClose->setAutoRaise(true);
  EditFilter = new QLineEdit(this);
  grid->addWidget(CBFilter, 0, 0);
  grid->addWidget(btnSettings, 0, 1);
  grid->addWidget(btnRefresh, 0, 2);
  grid->addWidget(btnClose, 0, 3, Qt::AlignRight | Qt::AlignTop);
  grid->addWidget(EditFilter, 1, 0, 1, 4);
  btnRefresh->setVisible(filters_->QorFilter.CurrentCol);
  EditFilter->installEventFilter(this);
  connect(EditFilter, &QLineEdit::textChanged, this, [this] { editChanged(); });
  connect(CBFilter, &QCheckBox::clicked, this, [this] { checkClicked(); });
  connect(btnSettings, &QPushButton::clicked, this, [this] { OpenSettings(); });
  connect(btnRefresh, &QPushButton::clicked, this, [this] {
    // The filtered column does not follow the grid's cursor; it changes here or when the settings
    // are saved. With no selected field the previous column is kept.
    if (Field* f = filters_->Grid()->SelectedField())
      filters_->QorFilter.CurrentColField = f->fieldName();
    filters_->ApplyFilter();
  });
  connect(btnClose, &QToolButton::clicked, this, [this] {
    QMetaObject::invokeMethod(filters_, "WMRemoveQorDBGridFilter", Qt::QueuedConnection);
  });
}

void TQorDBGridFilter::SetFilter() { filters_->QorFilter.SetFilter(EditFilter->text()); }

void TQorDBGridFilter::SetEditTextQuietly(const QString& text)
{
  quiet_ = true;
  EditFilter->setText(text);
  quiet_ = false;
}

void TQorDBGridFilter::SetCheckedQuietly(bool on)
{
  const QSignalBlocker block(CBFilter);
  CBFilter->setChecked(on);
}

// FilterChecked is cleared too, otherwise a frame opened later would come back ticked.
void TQorDBGridFilter::UncheckCBFilter(bool applyNow)
{
  SetCheckedQuietly(false);
  filters_->QorFilter.FilterOn = false;
  filters_->FilterChecked = false;
  if (applyNow)
    filters_->ApplyFilter();
}

void TQorDBGridFilter::editChanged()
{
  if (quiet_)
    return;
  const int delay = filters_->QorFilter.RefreshDelay;
  if (delay <= 0) {
    SetFilter();
    return;
  }
  // Each keystroke replaces the running timer and starts the wait anew. With a delay of 300 ms and
  // keys at 0, 100 and 200 ms, the text is taken once, at about 500 ms.
  delete timer_;
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(delay);
  connect(timer_, &QTimer::timeout, this, [this] {
    // The timer is still emitting its signal, so it can only be deleted later. The pointer is
    // cleared at once so that the next keystroke does not touch it and TimerPending turns false.
    timer_->deleteLater();
    timer_ = nullptr;
    SetFilter();
  });
  timer_->start();
}

// Updates both the active state and the remembered tick, then returns the cursor to the end of the
// text so that typing can go on.
void TQorDBGridFilter::checkClicked()
{
  const bool on = CBFilter->isChecked();
  filters_->QorFilter.FilterOn = on;
  filters_->FilterChecked = on;
  filters_->ApplyFilter();
  EditFilter->setFocus();
  EditFilter->setCursorPosition(int(EditFilter->text().size()));
}

void TQorDBGridFilter::OpenSettings()
{
  std::unique_ptr<TQorDBGridFilterOpt> dlg(TQorDBGridFilterOpt::SetQorFilterOpt(filters_, this));
  RunSettingsDialog(*dlg);
  // Saving may have switched current-column mode, and the refresh button is of use only in that
  // mode.
  btnRefresh->setVisible(filters_->QorFilter.CurrentCol);
}

bool TQorDBGridFilter::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == EditFilter && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
    case Qt::Key_Return:
    // Clicks the check box, so Enter toggles: a second press turns the filter off again. Returning
    // true keeps the key from reaching the edit field and its parents.
    case Qt::Key_Enter: CBFilter->click(); return true;
    case Qt::Key_Escape: filters_->Grid()->setFocus(); return true;
    case Qt::Key_F12: OpenSettings(); return true;
    default: break;
    }
  }
  return QFrame::eventFilter(watched, event);
}

// ---- TFilterFrameSizer ----

TFilterFrameSizer::TFilterFrameSizer(QFrame* frame, int floor, std::function<void(int width)> resized)
    : QObject(frame), frame_(frame), floor_(floor), resized_(std::move(resized))
{
  setObjectName(QStringLiteral("FrameSizer"));
  // Without tracking, moves arrive only while a button is held, and the sizing cursor could not
  // appear on hover.
  frame->setMouseTracking(true);
  frame->installEventFilter(this);
}

bool TFilterFrameSizer::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != frame_)
    return QObject::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::MouseMove: {
    auto* e = static_cast<QMouseEvent*>(event);
    const int x = int(e->position().x());
    if (resizing_) {
      // With a floor of 225, dragging to x 310 gives width 310, and dragging to x 180 gives 225.
      if (e->buttons() == Qt::LeftButton && e->modifiers() == Qt::NoModifier)
        frame_->setFixedWidth(std::max(x, floor_));
      return true;
    }
    frame_->setCursor(x >= frame_->width() - 2 ? Qt::SizeHorCursor : Qt::ArrowCursor);
    break;
  }
  case QEvent::MouseButtonPress:
    // The cursor shape set by the last move serves as the test for being at the edge: in a frame
    // 300 wide, that is x 298 or more.
    if (frame_->cursor().shape() == Qt::SizeHorCursor && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      resizing_ = true;
    break;
  case QEvent::MouseButtonRelease: {
    // Remembered before the reset so that an ordinary click, which resized nothing, does not
    // report a width.
    const bool ended = resizing_;
    resizing_ = false;
    frame_->setCursor(Qt::ArrowCursor);
    if (ended && resized_)
      resized_(frame_->width());
    break;
  }
  case QEvent::Leave:
    if (!resizing_)
      frame_->setCursor(Qt::ArrowCursor);
    break;
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}

// ---- TQorDBGridFilterOpt ----

TQorDBGridFilterOpt::TQorDBGridFilterOpt(TQorDBGridFilters* filters, QWidget* parent)
    : QDialog(parent), filters_(filters)
{
  setWindowTitle(QStringLiteral("Настройки на филтър"));
  auto* main = new QVBoxLayout(this);
  // Radio buttons exclude one another within the same parent, so separate group boxes let the
  // match kind and the logic be chosen independently.
  auto* kind = new QGroupBox(QStringLiteral(" Метод на съвпадение  "), this);
  auto* kl = new QVBoxLayout(kind);
  RBContain = new QRadioButton(QStringLiteral("Съдържа"), kind);
  RBBegin = new QRadioButton(QStringLiteral("Започва"), kind);
  RBFinish = new QRadioButton(QStringLiteral("Завършва"), kind);
  kl->addWidget(RBContain);
  kl->addWidget(RBBegin);
  kl->addWidget(RBFinish);
  auto* logic = new QGroupBox(QStringLiteral(" Логика "), this);
  auto* ll = new QVBoxLayout(logic);
  RBAnd = new QRadioButton(QStringLiteral("И"), logic);
  RBOr = new QRadioButton(QStringLiteral("ИЛИ"), logic);
  RBAll = new QRadioButton(QStringLiteral("Цяла фраза"), logic);
  ll->addWidget(RBAnd);
  ll->addWidget(RBOr);
  ll->addWidget(RBAll);
  auto* groups = new QHBoxLayout;
  groups->addWidget(kind);
  groups->addWidget(logic);
  main->addLayout(groups);
  CBCaseSens = new QCheckBox(QStringLiteral("Зависимо от големината на символите"), this);
  CBCurrentCol = new QCheckBox(QStringLiteral("Само в текущата колона"), this);
  main->addWidget(CBCaseSens);
  main->addWidget(CBCurrentCol);
  auto* delay = new QHBoxLayout;
  delay->addWidget(new QLabel(QStringLiteral("Закъснение при опресняване"), this));
  EditDelay = new QSpinBox(this);
  // In milliseconds; 0 makes the frame take each change of the text at once, without a timer.
  EditDelay->setRange(0, 5000);
  EditDelay->setSingleStep(100);
  delay->addWidget(EditDelay);
  delay->addWidget(new QLabel(QStringLiteral("ms"), this));
  main->addLayout(delay);
  auto* buttons = new QHBoxLayout;
  btnSave = new QPushButton(QStringLiteral("Запис"), this);
  btnSave->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  buttons->addStretch(1);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TQorDBGridFilterOpt* TQorDBGridFilterOpt::SetQorFilterOpt(TQorDBGridFilters* filters, QWidget* parent)
{
  auto* d = new TQorDBGridFilterOpt(filters, parent);
  const TQorFilter& f = filters->QorFilter;
  (f.KindCoincide == skcBegin ? d->RBBegin : f.KindCoincide == skcFinish ? d->RBFinish : d->RBContain)->setChecked(true);
  const TLogicalCondition lc = f.FilterLogicalCondition();
  (lc == lcOr ? d->RBOr : lc == lcAll ? d->RBAll : d->RBAnd)->setChecked(true);
  d->CBCaseSens->setChecked(f.CaseSensitive);
  d->CBCurrentCol->setChecked(f.CurrentCol);
  d->EditDelay->setValue(f.RefreshDelay);
  return d;
}

// The filter is changed only here, so cancelling leaves it untouched. The logic goes through its
// setter to have the words cut again, and all options are set before the one ApplyFilter call.
// Whether the filter is on does not change.
void TQorDBGridFilterOpt::Save()
{
  TQorFilter& f = filters_->QorFilter;
  f.KindCoincide = RBBegin->isChecked() ? skcBegin : RBFinish->isChecked() ? skcFinish : skcContain;
  f.CaseSensitive = CBCaseSens->isChecked();
  f.SetFilterLogicalCondition(RBOr->isChecked() ? lcOr : RBAll->isChecked() ? lcAll : lcAnd);
  f.CurrentCol = CBCurrentCol->isChecked();
  Field* sel = filters_->Grid()->SelectedField();
  // Taken even when current-column mode is off; the name is read only while that mode is on.
  f.CurrentColField = sel ? sel->fieldName() : QString();
  f.RefreshDelay = EditDelay->value();
  filters_->ApplyFilter();
  accept();
}
