/*
 * Runs the pop-up list in which the user picks a record while typing a filter. The opener sets the
 * data set and columns before SetVisualSettings, because the layout is computed from the grid's
 * column widths and the record count. Typed text passes through ChoiceEditChange, with an optional
 * delay, to SetFilter and the OnSetFilter callback, while navigation keys are taken from the edit
 * and move the data set's current record. Enter, Escape, a double click and deactivation meet in
 * CloseWith, which reports the result; changes to columns, sort or filter options only set a flag
 * for the opener.
 */
#include "QorChoiceU.h"

#include "DataSource.h"
#include "GlobalUVariantList.h"
#include "GlobalVariablesU.h"
#include "QorDBGrid.h"
#include "QorDBGridFilterU.h"
#include "QorXmlNode.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace Internal::QorChoiceUImpl {

// Both tests must hold: a Float or Currency type, and one of the three fragments anywhere in the
// name, in either case. A Float field "KolSklad" becomes "KOLSKLAD" and passes; an integer field
// of that name does not.
bool isDefaultAmountField(const Field* f)
{
  if (f->dataType() != FieldType::Float && f->dataType() != FieldType::Currency)
    return false;
  const QString n = f->fieldName().toUpper();
  return n.contains(QStringLiteral("KOL")) || n.contains(QStringLiteral("STOINOST")) ||
         n.contains(QStringLiteral("CENA"));
}

} // namespace Internal::QorChoiceUImpl

TQorChoice::TQorChoice(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), dsChoice_(std::make_unique<DataSource>())
{
  setObjectName(QStringLiteral("QorChoice"));
  resize(DesignedWidth, DesignedHeight);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
  pal.setColor(QPalette::Text, QColor(0, 0, 128));
  setPalette(pal);
  QFont f = font();
  f.setFamily(QStringLiteral("Microsoft Sans Serif"));
  f.setPixelSize(11);
  setFont(f);

  choiceEdit_ = new QLineEdit(this);
  choiceEdit_->setObjectName(QStringLiteral("ChoiceEdit"));
  // Provisional, like the grid's geometry below: SetVisualSettings replaces both when the pop-up
  // is placed.
  choiceEdit_->setGeometry(36, 8, 137, 19);
  choiceEdit_->setFrame(false);
  connect(choiceEdit_, &QLineEdit::textChanged, this, [this] { ChoiceEditChange(); });
  // The filter sees key presses before the line edit does, so the list can be moved while the
  // focus stays in the edit.
  choiceEdit_->installEventFilter(this);

  choiceGrid_ = new TQorDBGrid(this);
  choiceGrid_->setObjectName(QStringLiteral("ChoiceGrid"));
  choiceGrid_->setGeometry(36, 40, 285, 121);
  choiceGrid_->SetReadOnly(true);
  choiceGrid_->SetKeyOptions(KeyOpt(dgkF6) | KeyOpt(dgkF10) | KeyOpt(dgkCtrlF10) | KeyOpt(dgkAltF6) | KeyOpt(dgkCF));
  choiceGrid_->SetKeyOptions2(0);
  choiceGrid_->SetNewMultiSelect(false);
  choiceGrid_->SetQorOptions(QorOpt(udgEditing) | QorOpt(udgTitles) | QorOpt(udgIndicator) |
                             QorOpt(udgColumnResize) | QorOpt(udgColLines) | QorOpt(udgRowLines) | QorOpt(udgTabs) |
                             QorOpt(udgRowSelect) | QorOpt(udgAlwaysShowSelection) | QorOpt(udgCancelOnExit));
  choiceGrid_->SetDataSource(dsChoice_.get());
  choiceGrid_->OnSettingsModified = [this](TQorDBGrid&) { SettingsModified(); };
  choiceGrid_->OnTitleClick = [this](int) {
    if (!choiceGrid_->SortLocked)
      SettingsModified();
  };
  connect(choiceGrid_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { SettingsModified(); });
  // Qt emits sectionResized for widths set by code too, as setGridColumns does. Only a resize with
  // the left button held counts as the user's; otherwise filling the columns would already mark
  // the settings as changed.
  connect(choiceGrid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    if (QApplication::mouseButtons() & Qt::LeftButton)
      SettingsModified();
  });
  connect(choiceGrid_, &QAbstractItemView::doubleClicked, this, [this] { CloseWith(rpfChoice); });
  choiceGrid_->OnKeyDownNew = [this](TQorDBGrid&, int& key, Qt::KeyboardModifiers mods) {
    const bool ctrl = mods & Qt::ControlModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      CloseWith(ctrl ? rpfCtrlChoice : rpfChoice);
      key = 0;
    } else if (key == Qt::Key_Escape) {
      CloseWith(rpfCancel);
      key = 0;
    } else if (key == Qt::Key_F12 && (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
      NFilterSettingsClick();
      key = 0;
    }
  };
  if (QMenu* menu = choiceGrid_->GridPopupMenu()) {
    auto* item = new QAction(QStringLiteral("Настройки на филтър"), menu);
    item->setObjectName(QStringLiteral("NFilterSettings"));
    item->setShortcut(QKeySequence(Qt::Key_F12));
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(item, &QAction::triggered, this, [this] { NFilterSettingsClick(); });
    // Puts the item at the top. An empty menu has no first action, and insertAction with a null
    // position then appends.
    const QList<QAction*> actions = menu->actions();
    menu->insertAction(actions.isEmpty() ? nullptr : actions.first(), item);
  }
}

// Members are destroyed before the QWidget base deletes its child widgets, so the grid outlives
// dsChoice_. Without the detaching it would keep a pointer to a destroyed data source.
TQorChoice::~TQorChoice()
{
  // The list detaches before the data source goes.
  choiceGrid_->SetDataSource(nullptr);
}

void TQorChoice::SetDataSet(DataSet* dataSet) { dsChoice_->setDataSet(dataSet); }

bool TQorChoice::CheckForHaveColumnsSettings(QorXmlNode* settings)
{
  if (!settings)
    return false;
  QorXmlNode* columns = settings->firstChildElement(QStringLiteral("Columns"));
  return columns && columns->childCount() > 0;
}

// Replaces the grid's whole column list. Widths are set in a second pass because the columns must
// exist first; a negative width leaves the one the grid gave.
void TQorChoice::setGridColumns(const std::vector<std::pair<QString, int>>& columns)
{
  std::vector<GridColumn> cols;
  for (const auto& c : columns) {
    GridColumn g;
    g.fieldName = c.first;
    cols.push_back(g);
  }
  choiceGrid_->SetColumns(cols);
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].second >= 0)
      choiceGrid_->setColumnWidth(int(i), columns[i].second);
}

void TQorChoice::AddColumn(Field* field, int width)
{
  if (!field || !field->visible)
    return;
  // setGridColumns replaces everything, so the present columns are collected with their current
  // widths and handed back with the new one at the end. Otherwise adding a column would lose
  // widths already set.
  std::vector<std::pair<QString, int>> cols;
  for (const GridColumn& g : choiceGrid_->Columns())
    cols.emplace_back(g.fieldName, -1);
  for (int i = 0; i < int(cols.size()); ++i)
    cols[std::size_t(i)].second = choiceGrid_->columnWidth(i);
  cols.emplace_back(field->fieldName(), width);
  setGridColumns(cols);
}

void TQorChoice::ApplyChoiceGridFieldsSettings(QorXmlNode* settings, const TVariantList* widths)
{
  // Stored column settings are read by the grid settings reader in
  // choice-list mode; without them the widths list and the defaults apply.
  choiceGrid_->ChoiceListMode = true;
  if (CheckForHaveColumnsSettings(settings)) {
    choiceGrid_->LoadDataFromStoreForm(*settings, false);
    return;
  }
  DataSet* ds = dsChoice_->dataSet();
  // A list with entries decides the columns even if some are dropped because their field is absent
  // or hidden. The defaults are reached only when the list is null or empty.
  if (widths && widths->GetCount() > 0) {
    std::vector<std::pair<QString, int>> cols;
    for (int i = 0; i < widths->GetCount(); ++i) {
      const TVariantItem item = widths->GetItem(i);
      Field* f = ds ? ds->findField(item.key) : nullptr;
      if (f && f->visible)
        cols.emplace_back(f->fieldName(), item.value.toInt());
    }
    setGridColumns(cols);
    return;
  }
  SetDefaultFieldsSettings();
}

// Needs at least one of the four key fields, and GroupName alone is not enough; otherwise the
// grid's columns stay as they are. The named fields come first in fixed order, then the amount
// fields in data set order. No field is added twice, since none of the five names contains an
// amount fragment.
void TQorChoice::SetDefaultFieldsSettings()
{
  DataSet* ds = dsChoice_->dataSet();
  if (!ds)
    return;
  static const char* const keys[] = {"Name", "Shif", "Num", "EGN"};
  bool any = false;
  for (const char* k : keys)
    any = any || ds->findField(QString::fromLatin1(k));
  if (!any)
    return;
  std::vector<std::pair<QString, int>> cols;
  for (const char* k : {"GroupName", "Name", "Shif", "Num", "EGN"}) {
    Field* f = ds->findField(QString::fromLatin1(k));
    if (f && f->visible)
      cols.emplace_back(f->fieldName(), -1);
  }
  for (int i = 0; i < ds->fieldCount(); ++i) {
    Field* f = ds->field(i);
    if (f->visible && Internal::QorChoiceUImpl::isDefaultAmountField(f))
      cols.emplace_back(f->fieldName(), -1);
  }
  setGridColumns(cols);
}

int TQorChoice::CalcFormWidth() const
{
  std::vector<int> widths;
  for (int i = 0; i < choiceGrid_->ColumnCount(); ++i)
    widths.push_back(choiceGrid_->columnWidth(i));
  return QorChoiceLayout::CalcFormWidth(widths, choiceGrid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// Call it after the columns are set and the data set is filled: later changes to either do not
// recompute the layout. A missing or inactive data set counts as 0 records.
void TQorChoice::SetVisualSettings(const TWinRect& rect, int buttonsWidth, bool simpleView)
{
  TQorChoiceLayoutInput in;
  in.rect = rect;
  in.buttonsWidth = buttonsWidth;
  in.simpleView = simpleView;
  in.desktop = ChoiceScreen::DesktopRect();
  in.designed = QSize(DesignedWidth, DesignedHeight);
  for (int i = 0; i < choiceGrid_->ColumnCount(); ++i)
    in.columnWidths.push_back(choiceGrid_->columnWidth(i));
  in.scrollBarWidth = choiceGrid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  in.rowHeight = choiceGrid_->verticalHeader()->defaultSectionSize();
  DataSet* ds = dsChoice_->dataSet();
  in.recordCount = ds && ds->active() ? ds->recordCount() : 0;
  in.xpStyle = IsXPStyle;
  layout_ = QorChoiceLayout::Compute(in);

  setGeometry(layout_.form);
  choiceEdit_->setGeometry(layout_.edit);
  choiceGrid_->setGeometry(layout_.grid);
  if (simpleView) {
    // Replaces the whole option set from the constructor, so titles, indicator, grid lines and row
    // selection go. Nothing here restores them, nor the scroll bar policy, on a later call without
    // simpleView.
    choiceGrid_->SetQorOptions(QorOpt(udgAlwaysShowSelection));
    if (layout_.suppressScrollBar)
      choiceGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (choiceGrid_->ColumnCount() > 0)
      choiceGrid_->setColumnWidth(0, layout_.firstColumnWidth);
  }
  setMask(QRegion(layout_.region, Qt::WindingFill));
  update();
}

void TQorChoice::SetFilter()
{
  if (OnSetFilter)
    OnSetFilter(choiceEdit_->text());
}

void TQorChoice::SwitchOnTextFilter()
{
  TQorDBGridFilters* filters = InstallQorDBGridFilters(choiceGrid_);
  filters->QorFilter.FilterOn = true;
  RefreshDelay = filters->QorFilter.RefreshDelay;
  // The callbacks may run after the filters object is gone; the guarded pointer turns null then
  // and they do nothing.
  QPointer<TQorDBGridFilters> guard(filters);
  OnSetFilter = [guard](const QString& text) {
    if (guard)
      guard->QorFilter.SetFilter(text);
  };
  // A settings handler the opener assigned earlier is kept, so it must be set before this call to
  // take precedence.
  if (!OnFilterSettings)
    OnFilterSettings = [guard, this](TQorDBGrid&) {
      if (!guard)
        return false;
      std::unique_ptr<TQorDBGridFilterOpt> dlg(TQorDBGridFilterOpt::SetQorFilterOpt(guard, this));
      if (dlg->exec() != QDialog::Accepted) // its "Запис" stores the options and applies them
        return false;
      // The dialog may have changed the delay, and the pop-up works with its own copy.
      RefreshDelay = guard->QorFilter.RefreshDelay;
      return true;
    };
  filters->ApplyFilter();
  SetFilter();
}

// Each change discards the running timer and starts a new one, so the filter runs once after a
// pause. With RefreshDelay 300 and changes at 0, 100 and 200 ms, it is applied once, at about 500
// ms.
void TQorChoice::ChoiceEditChange()
{
  if (RefreshDelay == 0) {
    SetFilter();
    return;
  }
  delete refreshTimer_;
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setSingleShot(true);
  connect(refreshTimer_, &QTimer::timeout, this, [this] {
    // The timer is still emitting its signal here, so it is deleted later. The pointer is cleared
    // at once, or the next change would delete the same timer again.
    refreshTimer_->deleteLater();
    refreshTimer_ = nullptr;
    SetFilter();
  });
  refreshTimer_->start(RefreshDelay);
}

// Returns true when the key is used up and must not reach the edit. Up, Down and the page keys are
// used up even without an open data set; plain Home and End return false and move the caret.
bool TQorChoice::ChoiceEditKeyDown(int key, Qt::KeyboardModifiers mods)
{
  const bool ctrl = mods & Qt::ControlModifier;
  DataSet* ds = dsChoice_->dataSet();
  const bool open = ds && ds->active();
  const int visibleRows = [this] {
    const int rh = std::max(1, choiceGrid_->verticalHeader()->defaultSectionSize());
    return std::max(1, choiceGrid_->viewport()->height() / rh);
  }();
  // The current row's position counted from the top visible row, 0 when there is no current row or
  // no row at the top.
  const int rowOnScreen = [this] {
    const int r = choiceGrid_->currentIndex().row();
    const int top = choiceGrid_->rowAt(0);
    return r < 0 || top < 0 ? 0 : r - top;
  }();
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    CloseWith(ctrl ? rpfCtrlChoice : rpfChoice);
    return true;
  case Qt::Key_Escape:
    CloseWith(rpfCancel);
    return true;
  case Qt::Key_Up:
    if (open)
      ds->prior();
    return true;
  case Qt::Key_Down:
    if (open)
      ds->next();
    return true;
  case Qt::Key_PageUp:
    if (open)
      ds->moveBy(ctrl ? -rowOnScreen : -visibleRows);
    return true;
  // Ctrl goes to the last visible row, otherwise a page down. With 10 visible rows and the current
  // one at position 3, Ctrl moves 10 - 3 - 1 = 6 records, to position 9; Ctrl+PageUp would move
  // -3, to position 0.
  case Qt::Key_PageDown:
    if (open)
      ds->moveBy(ctrl ? visibleRows - rowOnScreen - 1 : visibleRows);
    return true;
  case Qt::Key_Home:
    if (!ctrl)
      return false;
    if (open)
      ds->first();
    return true;
  case Qt::Key_End:
    if (!ctrl)
      return false;
    if (open)
      ds->last();
    return true;
  default:
    return false;
  }
}

bool TQorChoice::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == choiceEdit_ && event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ChoiceEditKeyDown(ke->key(), ke->modifiers()))
      return true;
  }
  return QWidget::eventFilter(watched, event);
}

// While the filter edit has the focus, one wheel event moves one record whatever its angle: -120
// calls next() once, 120 calls prior() once.
void TQorChoice::wheelEvent(QWheelEvent* event)
{
  DataSet* ds = dsChoice_->dataSet();
  if (choiceEdit_->hasFocus() && ds && ds->active()) {
    if (event->angleDelta().y() <= 0)
      ds->next();
    else
      ds->prior();
    event->accept();
    return;
  }
  QWidget::wheelEvent(event);
}

void TQorChoice::NFilterSettingsClick()
{
  if (OnFilterSettings && OnFilterSettings(*choiceGrid_))
    SettingsModified();
}

void TQorChoice::FormDeactivate()
{
  if (CloseOnDeactivate)
    CloseWith(rpfCancel);
}

void TQorChoice::CloseWith(TReturnProcFlag flag)
{
  if (closed_)
    return;
  // Set before the callback, because hiding the window in OnClose can deactivate it and lead back
  // here with rpfCancel. The flag is not reset, so one instance serves one choice.
  closed_ = true;
  if (OnClose)
    OnClose(flag);
}

void TQorChoice::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  // The event comes on gaining as well as losing activation; only a loss by a visible window ends
  // the choice.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
    FormDeactivate();
}
