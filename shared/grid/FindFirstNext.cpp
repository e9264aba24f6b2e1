/*
 * Searches a grid by row, by cell or by column title and moves its selection to the match. Button
 * clicks and keys caught in the edit both go to FindBtnClick, which picks FindRec, FindAll or
 * FindField by KindFind. Each of them prepares the edit's text into text_, clears cancelled_,
 * walks in the given direction and tests candidates with CompareStr. The walk calls tick between
 * steps so that a cancel from the progress window can end it. A row search that fails or is
 * cancelled returns to the record it started from, and only the failed one shows a message.
 */
#include "FindFirstNext.h"

#include "GlobalUFormat.h"
#include "GlobalUMessages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

// Blanks inside the text stay: " ab c " becomes "AB C" when case is ignored.
QString FindPrepareText(const QString& editText, bool caseSensitive)
{
  return (caseSensitive ? editText : editText.toUpper()).trimmed();
}

bool FindMatches(const QString& candidate, const QString& preparedText, TStringKindFind kind, bool caseSensitive,
                 TFinishRule finish)
{
  // The candidate gets the same preparation as the search text, so outer blanks never decide a
  // match and case does only when asked for.
  const QString v = FindPrepareText(candidate, caseSensitive);
  switch (kind) {
  case skfContain: return v.contains(preparedText);
  case skfWhole: return v == preparedText;
  case skfBegin: return v.startsWith(preparedText);
  case skfFinish:
    if (finish == TFinishRule::EndsWith)
      return v.endsWith(preparedText);
    {
      // With "AB" sought in "ABAB" the first hit is at 0 and 0 + 2 is not 4, so this rule says no
      // where EndsWith says yes.
      const qsizetype at = v.indexOf(preparedText);
      return at >= 0 && at + preparedText.size() == v.size();
    }
  }
  return false;
}

QString FindNotFoundMessage(TKindFind kind, TFirstNextBtn direction, const QString& title)
{
  // First and last leave both flags false, so their message names no starting point.
  const bool back = direction == fnPrev;
  const bool forward = direction == fnNext;
  switch (kind) {
  case kfInCol: {
    const QString head = QStringLiteral("Търсеният низ не бе открит в колоната [") + title + QStringLiteral("]");
    return head + (back      ? QStringLiteral(" от текущия запис назад.")
                   : forward ? QStringLiteral(" от текущия запис напред.")
                             : QStringLiteral("."));
  }
  case kfAll:
    return back      ? QStringLiteral("Търсеният низ не бе открит от текущия запис назад.")
           : forward ? QStringLiteral("Търсеният низ не бе открит от текущия запис напред.")
                     : QStringLiteral("Търсеният низ не бе открит.");
  case kfField: {
    const QString head = QStringLiteral("Търсеният низ не бе открит в заглавията на колоните");
    return head + (back      ? QStringLiteral(" от текущата колона назад.")
                   : forward ? QStringLiteral(" от текущата колона напред.")
                             : QStringLiteral("."));
  }
  }
  return QString();
}

namespace Internal::FindFirstNextImpl {

QToolButton* makeButton(QWidget* parent, const QString& text, const QString& hint)
{
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  b->setFixedWidth(25);
  return b;
}

} // namespace Internal::FindFirstNextImpl

using namespace Internal::FindFirstNextImpl;

TFindFirstNext::TFindFirstNext(QWidget* parent) : QFrame(parent)
{
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  FindFirstBtn = makeButton(this, QStringLiteral("|<"), QStringLiteral("Първи отговарящ (Ctrl+Home)"));
  FindPrevBtn = makeButton(this, QStringLiteral("<"), QStringLiteral("Предходен отговарящ (PageUp или Ctrl+Enter)"));
  Edit = new QLineEdit(this);
  FindNextBtn = makeButton(this, QStringLiteral(">"), QStringLiteral("Следващ отговарящ (PageDown или Enter)"));
  FindLastBtn = makeButton(this, QStringLiteral(">|"), QStringLiteral("Последен отговарящ (Ctrl+End)"));
  row->addWidget(FindFirstBtn);
  row->addWidget(FindPrevBtn);
  row->addWidget(Edit, 1);
  row->addWidget(FindNextBtn);
  row->addWidget(FindLastBtn);
  const std::pair<QToolButton*, TFirstNextBtn> buttons[] = {
      {FindFirstBtn, fnFirst}, {FindPrevBtn, fnPrev}, {FindNextBtn, fnNext}, {FindLastBtn, fnLast}};
  // The direction is copied into each lambda, as the loop variable is gone by the time a button is
  // clicked.
  for (const auto& [b, dir] : buttons)
    connect(b, &QToolButton::clicked, this, [this, d = dir] { FindBtnClick(d); });
  Edit->installEventFilter(this);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  auto* group = new QActionGroup(PopupMenu1);
  QAction** items[] = {&N1, &N2, &N3};
  const char* const texts[] = {"Търсене в колона", "Глобално търсене", "Търсене на поле"};
  for (int k = 0; k < 3; ++k) {
    QAction* a = PopupMenu1->addAction(QString::fromUtf8(texts[k]));
    a->setObjectName(QStringLiteral("N%1").arg(k + 1));
    a->setCheckable(true);
    // NClick casts this number back to TKindFind, so the order of the texts must follow the enum.
    a->setData(k);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, a] { NClick(a); });
    *items[k] = a;
  }
  // KindFind can be changed without the menu, so the check mark is set anew at each showing.
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TFindFirstNext::PopupMenuPopup);
  for (QToolButton* b : {FindFirstBtn, FindPrevBtn, FindNextBtn, FindLastBtn})
    connect(b, &QWidget::customContextMenuRequested, this,
            [this, b](const QPoint& pos) { PopupMenu1->popup(b->mapToGlobal(pos)); });
  SetShowPopup(true);
}

void TFindFirstNext::SetShowPopup(bool value)
{
  showPopup_ = value;
  // Qt emits customContextMenuRequested only under the custom policy, so switching the policy is
  // enough and the connections can stay.
  for (QToolButton* b : {FindFirstBtn, FindPrevBtn, FindNextBtn, FindLastBtn})
    b->setContextMenuPolicy(value ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void TFindFirstNext::SetFlatButtons(bool value)
{
  flatButtons_ = value;
  for (QToolButton* b : {FindFirstBtn, FindPrevBtn, FindNextBtn, FindLastBtn})
    b->setAutoRaise(value);
}

void TFindFirstNext::NClick(QAction* item)
{
  KindFind = TKindFind(item->data().toInt());
  item->setChecked(true);
}

void TFindFirstNext::PopupMenuPopup()
{
  for (QAction* a : {N1, N2, N3})
    a->setChecked(a->data().toInt() == int(KindFind));
}

void TFindFirstNext::SetFindOptions(bool caseSensitive, int kindFind, int stringKindFind)
{
  CaseSensitive = caseSensitive;
  // A number outside the enum's range is ignored and the current setting kept, so a bad stored
  // value never reaches the switches.
  if (kindFind >= kfInCol && kindFind <= kfField)
    KindFind = TKindFind(kindFind);
  if (stringKindFind >= skfContain && stringKindFind <= skfFinish)
    StringKindFind = TStringKindFind(stringKindFind);
}

void TFindFirstNext::SetShowFindForm(bool value)
{
  showFindForm_ = value;
  // The window is made once, at the first true, and then kept; false only stops the searches from
  // showing it. Its cancel just raises a flag, which the running search notices at its next tick.
  if (value && !findForm_) {
    findForm_ = new TFNAnimate(this);
    connect(findForm_, &TFNAnimate::cancelRequested, this, [this] { cancelled_ = true; });
  }
}

QString TFindFirstNext::GetEditText() const { return Edit->text(); }
void TFindFirstNext::SetEditText(const QString& text) { Edit->setText(text); }
// Depends on CaseSensitive at the time of the call, which is why each search prepares the text
// again.
void TFindFirstNext::SetTextToFind(const QString& text) { text_ = FindPrepareText(text, CaseSensitive); }

bool TFindFirstNext::CompareStr(const QString& candidate) const
{
  return FindMatches(candidate, text_, StringKindFind, CaseSensitive);
}

QString TFindFirstNext::FindValue(const QString& fieldName) const
{
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  Field* f = ds ? ds->findField(fieldName) : nullptr;
  if (!f)
    return QString();
  // Non-null floats and currencies are compared as their display format writes them, so the user
  // searches for the formatted number; an unknown field gives an empty text.
  if ((f->dataType() == FieldType::Float || f->dataType() == FieldType::Currency) && !f->isNull())
    return LDisplayFormat(f->displayFormat, f->asFloat());
  return f->asString();
}

void TFindFirstNext::UnSuccessMsg(TFirstNextBtn direction)
{
  const int col = grid_ ? grid_->SelectedColumn() : -1;
  const QString title = col >= 0 ? grid_->ColumnTitle(col) : QString();
  // over the form of the grid that was searched
  MessageDlgQorOver(grid_.data(), FindNotFoundMessage(KindFind, direction, title), mtInformation, mbOK, 0);
}

// The search blocks the event loop, so without processing events here a click on cancel would not
// arrive until the search had ended.
bool TFindFirstNext::tick()
{
  if (showFindForm_ && findForm_)
    QApplication::processEvents();
  return cancelled_;
}

void TFindFirstNext::FindBtnClick(TFirstNextBtn direction)
{
  if (BeforeStartSearch)
    BeforeStartSearch(*this);
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  const bool walk = ds && (KindFind == kfInCol || KindFind == kfAll);
  DataSetNotify after;
  // A row walk scrolls through many records, so the data set's afterScroll handler is taken off to
  // keep it from running for each one. The title search moves no record and leaves it in place.
  if (walk) {
    after = ds->events.afterScroll;
    ds->events.afterScroll = nullptr;
  }
  // The destructor does the closing work on every way out, exceptions included: it puts the
  // handler back, calls it once for the record finally reached, and then reports the end of the
  // search.
  struct Finish {
    TFindFirstNext* self;
    DataSet* ds;
    DataSetNotify after;
    ~Finish()
    {
      if (ds && after) {
        ds->events.afterScroll = after;
        after(*ds);
      }
      if (self->AfterEndSearch)
        self->AfterEndSearch(*self);
    }
  } finish{this, walk ? ds : nullptr, after};
  switch (KindFind) {
  case kfInCol: FindRec(direction); break;
  case kfAll: FindAll(direction); break;
  case kfField: FindField(direction); break;
  }
  if (!StayOnFocus && grid_)
    grid_->setFocus();
}

// Tests the selected column row by row. Returns false at once, without a message, when there is no
// open non-empty data set, no search text or no selected field.
bool TFindFirstNext::FindRec(TFirstNextBtn direction)
{
  SetTextToFind(Edit->text());
  cancelled_ = false;
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  Field* field = grid_ ? grid_->SelectedField() : nullptr;
  if (!ds || !ds->active() || ds->isEmpty() || text_.isEmpty() || !field)
    return false;
  const QString name = field->fieldName();
  const Bookmark start = ds->bookmark();
  const bool forward = direction == fnFirst || direction == fnNext;
  bool found = false;
  if (showFindForm_ && findForm_)
    findForm_->show();
  ds->disableControls();
  try {
    bool off = false;
    // First and last test the end row itself, while next and previous step off the current row
    // before testing, so a repeated search moves on from its last match. A step of 0 rows means
    // the end was reached.
    switch (direction) {
    case fnFirst: ds->first(); break;
    case fnLast: ds->last(); break;
    case fnNext: off = ds->moveBy(1) == 0; break;
    case fnPrev: off = ds->moveBy(-1) == 0; break;
    }
    while (!off && !found) {
      if (tick())
        break;
      if (CompareStr(FindValue(name))) {
        found = true;
        break;
      }
      off = ds->moveBy(forward ? 1 : -1) == 0;
    }
    if (!found)
      ds->gotoBookmark(start);
  } catch (...) {
    // Restores the record and balances disableControls before passing the exception on; otherwise
    // the bound controls would stay frozen.
    ds->gotoBookmark(start);
    ds->enableControls();
    if (findForm_)
      findForm_->hide();
    throw;
  }
  ds->enableControls();
  if (findForm_)
    findForm_->hide();
  // Comes after the controls are enabled and the progress window is hidden, so the message appears
  // over an up-to-date grid.
  if (!found && !cancelled_)
    UnSuccessMsg(direction);
  return found;
}

// Searches cell by cell in reading order, or backwards, continuing from the selected cell for next
// and previous and from the first or last row otherwise.
bool TFindFirstNext::FindAll(TFirstNextBtn direction)
{
  SetTextToFind(Edit->text());
  cancelled_ = false;
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  if (!ds || !ds->active() || ds->isEmpty() || text_.isEmpty())
    return false;
  std::vector<int> cols; // visible columns with a field, in column order
  QHeaderView* header = grid_->horizontalHeader();
  for (int v = 0; v < header->count(); ++v) {
    // Walks visual positions but stores logical indexes, so columns the user has moved are
    // searched in the order shown on screen.
    const int c = header->logicalIndex(v);
    if (!grid_->isColumnHidden(c) && grid_->Model()->fieldAt(c))
      cols.push_back(c);
  }
  const int n = int(cols.size());
  const int selected = grid_->SelectedColumn();
  const Bookmark start = ds->bookmark();
  const bool forward = direction == fnFirst || direction == fnNext;
  int foundCol = -1;
  // Tests the current row from a position in cols to its end in the search direction. False can
  // also mean cancelled, so callers check cancelled_ before moving to another row.
  auto scanRow = [&](int from) {
    for (int i = from; forward ? i < n : i >= 0; i += forward ? 1 : -1) {
      if (tick())
        return false;
      if (CompareStr(FindValue(grid_->Model()->fieldAt(cols[std::size_t(i)])->fieldName()))) {
        foundCol = cols[std::size_t(i)];
        return true;
      }
    }
    return false;
  };
  if (showFindForm_ && findForm_)
    findForm_->show();
  ds->disableControls();
  bool off = false;
  // A position in cols, or n when the selected column is not among them. With cols {2, 0, 3} and
  // column 0 selected it is 1, so next starts at position 2 and previous at 0.
  int selPos = int(std::find(cols.begin(), cols.end(), selected) - cols.begin());
  if (direction == fnFirst)
    ds->first();
  else if (direction == fnLast)
    ds->last();
  bool found = false;
  if (direction == fnNext || direction == fnPrev) {
    // Only the rest of the current row is scanned here. A start beyond either end scans nothing,
    // and the search goes on in the neighbouring row; with no selected position, previous takes
    // the whole row.
    found = scanRow(forward ? selPos + 1 : (selPos >= n ? n - 1 : selPos - 1));
    if (!found && !cancelled_)
      off = ds->moveBy(forward ? 1 : -1) == 0;
  }
  // From here on whole rows are scanned, beginning at the end that the direction comes from.
  while (!found && !off && !cancelled_) {
    found = scanRow(forward ? 0 : n - 1);
    if (!found && !cancelled_)
      off = ds->moveBy(forward ? 1 : -1) == 0;
  }
  if (!found)
    ds->gotoBookmark(start);
  ds->enableControls();
  if (findForm_)
    findForm_->hide();
  // The data set already stands on the matching record, so only the column remains to be selected.
  if (found)
    grid_->SetSelectedColumn(foundCol);
  else if (!cancelled_)
    UnSuccessMsg(direction);
  return found;
}

// Searches the titles of the visible columns, including those without a field, and needs no open
// data set.
bool TFindFirstNext::FindField(TFirstNextBtn direction)
{
  SetTextToFind(Edit->text());
  cancelled_ = false;
  if (!grid_ || text_.isEmpty())
    return false;
  QHeaderView* header = grid_->horizontalHeader();
  std::vector<int> cols;
  for (int v = 0; v < header->count(); ++v)
    if (!grid_->isColumnHidden(header->logicalIndex(v)))
      cols.push_back(header->logicalIndex(v));
  const int n = int(cols.size());
  const int selPos = int(std::find(cols.begin(), cols.end(), grid_->SelectedColumn()) - cols.begin());
  const bool forward = direction == fnFirst || direction == fnNext;
  // With no visible columns, last starts at -1 and the loop does not run; an unselected position n
  // makes next find nothing and previous start at the last column.
  int i = direction == fnFirst ? 0 : direction == fnLast ? n - 1 : forward ? selPos + 1 : selPos - 1;
  if (showFindForm_ && findForm_)
    findForm_->show();
  bool found = false;
  for (; i >= 0 && i < n; i += forward ? 1 : -1) {
    if (tick())
      break;
    if (CompareStr(grid_->ColumnTitle(cols[std::size_t(i)]))) {
      grid_->SetSelectedColumn(cols[std::size_t(i)]);
      found = true;
      break;
    }
  }
  if (findForm_)
    findForm_->hide();
  if (!found && !cancelled_)
    UnSuccessMsg(direction);
  return found;
}

void TFindFirstNext::ShowFNOptions()
{
  // The dialog edits a copy, so the panel's settings change only when it returns true. The leading
  // :: below is needed because this method hides the free function of the same name.
  TFindOptions o{KindFind, StringKindFind, CaseSensitive};
  if (::ShowFNOptions(this, o)) {
    KindFind = o.KindFind;
    StringKindFind = o.StringKindFind;
    CaseSensitive = o.CaseSensitive;
  }
}

bool TFindFirstNext::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != Edit || event->type() != QEvent::KeyPress)
    return QFrame::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  // Enter on the number pad carries the keypad modifier; dropping it lets that key count as a
  // plain Enter.
  const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
  bool handled = false;
  switch (k->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (mods == Qt::NoModifier) {
      FindBtnClick(fnNext);
      handled = true;
    } else if (mods == Qt::ControlModifier) {
      FindBtnClick(fnPrev);
      handled = true;
    }
    break;
  // Unlike Enter, the page keys search whatever modifiers are held.
  case Qt::Key_PageUp: FindBtnClick(fnPrev); handled = true; break;
  case Qt::Key_PageDown: FindBtnClick(fnNext); handled = true; break;
  case Qt::Key_Home:
  case Qt::Key_End:
    if (mods == Qt::ControlModifier) {
      FindBtnClick(k->key() == Qt::Key_Home ? fnFirst : fnLast);
      return true; // swallowed silently: the edit's own handler is not told
    }
    break;
  case Qt::Key_F12:
    if (ShowOptionsForm) {
      ShowFNOptions();
      handled = true;
    }
    break;
  default: break;
  }
  // Called after any search the key has started, and also for keys the panel does not use. A
  // handled key is then kept from the edit.
  if (OnEditKeyDown)
    OnEditKeyDown(*this, k->key(), mods);
  return handled || QFrame::eventFilter(watched, event);
}
