/*
 * Runs a pop-up list that narrows as the user types and writes the chosen key into a field of the
 * target data set. ChooseFromNom creates, sizes, places and shows it; the constructor opens the
 * target row for editing and installs its own filter handler on the list. Keys arrive through the
 * inner grid's event filter, and Pick and Cancel both end in finish, where done_ keeps the ending
 * from running twice. The list and the target are held as plain pointers and must outlive the
 * picker, while the grid is watched by a QPointer.
 */
#include "ChFromNom.h"

#include "LegacyQorDBGrid.h"
#include "MemDataSet.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

// Without a grid the picker has no target and only filters; the list is used unchecked and must
// not be null.
TChFromNom::TChFromNom(Legacy::TQorDBGrid* grid, const QString& targetField, MemDataSet* list,
                       const QString& columns, const QString& filterText, const QString& listKeyField)
    : QWidget(grid ? grid->window() : nullptr, Qt::Tool | Qt::FramelessWindowHint), grid_(grid),
      target_(grid ? grid->GetDataSet() : nullptr), targetField_(targetField), list_(list),
      listKeyField_(listKeyField)
{
  setObjectName(QStringLiteral("ChFromNom"));
  // Closing also deletes the picker, so it must be created with new and not used after finish.
  setAttribute(Qt::WA_DeleteOnClose);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  DBGrid1 = new Legacy::TQorDBGrid(GroupBox1);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->SetReadOnly(true);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The inner grid has the focus and gets the keys first; the filter hands the typing keys to the
  // picker.
  DBGrid1->installEventFilter(this);
  auto* inner = new QVBoxLayout(GroupBox1);
  inner->setContentsMargins(2, 2, 2, 2);
  inner->addWidget(DBGrid1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GroupBox1);

  // The list's rows are filtered by the picker while it is open.
  oldFilter_ = list_->events.onFilterRecord;
  // The handler captures this, so the saved one must be back in place before the picker is gone.
  list_->events.onFilterRecord = [this](DataSet&) { return rowPasses(); };
  DBGrid1->SetDataSet(list_);
  if (!columns.isEmpty()) {
    std::vector<GridColumn> shown;
    for (const QString& name : columns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      GridColumn c;
      c.fieldName = name.trimmed();
      shown.push_back(c);
    }
    DBGrid1->SetColumns(shown);
  }
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Pick(); });

  if (target_) {
    // Noted before append, after which the data set would no longer be empty.
    targetWasEmpty_ = target_->isEmpty();
    if (target_->state() == DataSetState::Browse) {
      // The picker puts the row into edit and later posts or cancels it.
      if (targetWasEmpty_) {
        target_->append();
      } else {
        target_->edit();
      }
      // Stays false when the row was already being edited; Pick then sets the value but leaves
      // posting to whoever began the edit.
      startedEdit_ = true;
    }
  }
  // Comes after the grid has its columns, because rowPasses builds the row's text from them.
  setFilterText(filterText);
  if (DBGrid1->model() && DBGrid1->model()->columnCount() > 0) {
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, 0));
  }
}

TChFromNom::~TChFromNom()
{
  if (!done_) {
    Cancel();
  }
  DBGrid1->SetDataSet(nullptr);
  if (list_) {
    list_->events.onFilterRecord = oldFilter_;
  }
}

bool TChFromNom::rowPasses() const
{
  if (words_.isEmpty()) {
    return true;
  }
  // The text of every column of the picker's grid (a look-up or calculated
  // column gives its text).
  QString text;
  const DataSetTableModel* model = DBGrid1 ? DBGrid1->Model() : nullptr;
  const int columns = model ? model->columnCount() : 0;
  for (int c = 0; c < columns; ++c) {
    if (const Field* f = model->fieldAt(c)) {
      // The blank keeps a word from matching across two columns: 12 and 34 become " 12 34", in
      // which 23 is not found.
      text += QLatin1Char(' ') + f->displayText().toUpper();
    }
  }
  // Words may occur in any order and any column: "fr 25" passes a row showing 250 and France.
  for (const QString& w : words_) {
    if (!text.contains(w)) {
      return false;
    }
  }
  return true;
}

void TChFromNom::setFilterText(const QString& text)
{
  filterText_ = text;
  GroupBox1->setTitle(text);
  const QString simplified = text.simplified().toUpper();
  words_ = simplified.isEmpty() ? QStringList() : simplified.split(QLatin1Char(' '));
  // An already filtered list is evaluated again because the words have changed; otherwise the
  // filter is switched on or off.
  if (words_.isEmpty()) {
    list_->setFiltered(false);
  } else if (list_->filtered()) {
    list_->refilter();
  } else {
    list_->setFiltered(true);
  }
  // Back to the first row, so Enter takes the first match.
  list_->first();
}

void TChFromNom::placeAt(const QRect& cell, const QRect& desktop)
{
  // Hidden columns don't count: visible widths of 80 and 200 give 325, limited to the desktop's
  // width.
  int width = 45;
  for (int c = 0; DBGrid1->model() && c < DBGrid1->model()->columnCount(); ++c) {
    if (!DBGrid1->isColumnHidden(c)) {
      width += DBGrid1->columnWidth(c);
    }
  }
  width = std::min(width, desktop.width());
  const int h = height();
  int top = cell.bottom() + 1;
  // With a height of 240 and a desktop bottom of 767, a cell from 700 to 719 would put the end at
  // 960, so the picker goes above, to 460.
  if (top + h > desktop.bottom()) {
    top = cell.top() - h;
  }
  int left = std::max(cell.left(), 0);
  // A cell from 900 to 979 on a desktop 1024 wide can't hold 325 to its right, so the picker is
  // aligned to the cell's right edge, at 654.
  if (left + width > desktop.right()) {
    left = std::max(std::min(cell.right(), desktop.width()) - width, 0);
  }
  setGeometry(left, top, width, h);
}

void TChFromNom::finish()
{
  // Set first, because moving the focus and closing can deactivate the window, and changeEvent
  // would then cancel.
  done_ = true;
  list_->setFiltered(false);
  list_->events.onFilterRecord = oldFilter_;
  if (grid_) {
    grid_->setFocus();
  }
  close();
}

void TChFromNom::Pick()
{
  if (done_) {
    return;
  }
  if (target_ && !list_->isEmpty()) {
    // Read before the filter goes off, since the cursor may stand elsewhere once all rows are
    // back.
    const QVariant value = list_->fieldByName(listKeyField_)->value();
    list_->setFiltered(false);
    if (target_->state() == DataSetState::Browse) {
      target_->edit();
    }
    target_->fieldByName(targetField_)->setValue(value);
    // An edit that was open before the picker came stays open with the new value in it.
    if (startedEdit_) {
      target_->post();
    }
  } else if (target_ && (startedEdit_ || targetWasEmpty_) && target_->state() != DataSetState::Browse) {
    // Nothing to pick: the edit the picker started is not left open.
    target_->cancel();
  }
  finish();
}

void TChFromNom::Cancel()
{
  if (done_) {
    return;
  }
  // An edit begun by the user is kept, unless the target had no rows: then the row being added is
  // dropped as well.
  if (target_ && (startedEdit_ || targetWasEmpty_) && target_->state() != DataSetState::Browse) {
    target_->cancel();
  }
  finish();
}

void TChFromNom::keyPressEvent(QKeyEvent* event)
{
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    Pick();
    return;
  case Qt::Key_Escape:
    Cancel();
    return;
  case Qt::Key_Backspace:
    // On an empty text the length is -1, for which left returns the whole, still empty, string.
    setFilterText(filterText_.left(filterText_.size() - 1));
    return;
  default:
    break;
  }
  const QString typed = event->text();
  // Control characters are not printable and go to the base class; a space is printable and starts
  // the next word.
  if (!typed.isEmpty() && typed.at(0).isPrint()) {
    setFilterText(filterText_ + typed);
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TChFromNom::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool navigation = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
                            key->key() == Qt::Key_PageDown || key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
    // Only the keys that move the cursor reach the grid; the rest are consumed here, so the grid
    // does not act on them itself.
    if (!navigation) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// activeWindow is null when another application takes over, so the picker stays open then and
// cancels only when a window of this application becomes active.
void TChFromNom::changeEvent(QEvent* event)
{
  // Losing the focus to another window without a pick cancels.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !done_ && isVisible() &&
      QApplication::activeWindow() != nullptr) {
    Cancel();
    return;
  }
  QWidget::changeEvent(event);
}

TChFromNom* ChooseFromNom(Legacy::TQorDBGrid* grid, const QString& targetField, MemDataSet* list,
                          const QString& columns, QChar key, const QString& listKeyField)
{
  if (key == QChar(27) || key == QChar(8) || key == QChar(9) || key == QChar(10)) {
    return nullptr;
  }
  if (!grid || !grid->GetDataSet() || !list) {
    return nullptr;
  }
  // Any other key that opened the picker becomes the first character of the filter, so the typing
  // goes on from it.
  const QString filter = key.isNull() || key == QChar(13) ? QString() : QString(key);
  auto* picker = new TChFromNom(grid, targetField, list, columns, filter, listKeyField);
  // The height has to be set before placeAt, which reads it to choose between below and above the
  // cell.
  picker->resize(picker->width(), 240);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  picker->placeAt(grid->GetCurrentCellScreenRect(), desktop);
  picker->show();
  picker->activateWindow();
  // The focus goes to the inner grid, where the event filter listens.
  picker->DBGrid1->setFocus();
  return picker;
}
