/*
 * Edits a whole tabulated text: general settings, a list of tabs and a stack with one
 * TPrintTabFrame for each tab. A list item points to its frame, so the list alone decides the
 * order of the tabs and the order of pages in the stack does not matter. Whatever changes the list
 * or its selection leads to tabsSelectionChanged, which brings the matching frame to the front.
 * State gathers the settings and the frames' data into a TTabsElement and SetState spreads one
 * back; loading and saving XML go through these two.
 */
#include "PrintTabTextAtrU.h"

#include "DesignerContext.h"
#include "ElementFontDialog.h"
#include "ElementTexts.h"
#include "PrintTabFrameU.h"
#include "QorDBGrid.h"
#include "TemplateDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Internal::PrintTabTextAtrUImpl {

// A list item that holds its tab's frame.
class TabItem : public QListWidgetItem {
public:
  explicit TabItem(TPrintTabFrame* frame) : frame_(frame) {}
  TPrintTabFrame* frame() const { return frame_; }

private:
  // Not owned: deleting the item leaves the frame in the stack, so code that takes a tab out must
  // delete its frame too.
  TPrintTabFrame* frame_;
};

// The tab list: a drop moves the selected tabs before the tab under the
// drop point (to the end below the last one).
class TabList : public QListWidget {
public:
  // The list only works out the target row; the dialog does the move, because captions and the
  // visible frame must follow.
  TabList(QWidget* parent, std::function<void(int beforeRow)> move) : QListWidget(parent), move_(std::move(move))
  {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
  }

protected:
  void dropEvent(QDropEvent* event) override
  {
    // Only drags that began in this list are accepted, since a move works on this list's own
    // selection.
    if (event->source() != this) {
      event->ignore();
      return;
    }
    // Below the last tab itemAt gives null and its row is -1, which MoveSelectedTabs takes as the
    // end of the list.
    move_(row(itemAt(event->position().toPoint())));
    // The tabs are moved already: the drag must remove nothing.
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }

private:
  std::function<void(int)> move_;
};

} // namespace Internal::PrintTabTextAtrUImpl

TPrintTabTextAtr::TPrintTabTextAtr(TDesignerContext& designer)
    : TElementDialog(designer, QStringLiteral("PrintTabTextAtr"), QStringLiteral("Табулиран текст"))
{
  using namespace Internal::PrintTabTextAtrUImpl;
  using TemplateDialogParts::NewEdit;
  // Name, kind and font start from a freshly made element, so the dialog and TTabsElement share
  // one set of defaults.
  const TTabsElement defaults;
  editName = NewEdit(this, "editName");
  editShowInCopies = NewEdit(this, "editShowInCopies");
  editShowInCopies->setToolTip(QStringLiteral("Пример: 1,3,5  При празно участва във всяко копие"));
  editLineHeight = NewEdit(this, "editLineHeight");
  cbPrintKind = new QComboBox(this);
  cbPrintKind->setObjectName(QStringLiteral("cbPrintKind"));
  cbPrintKind->addItems(PrintKindWords());
  chbUserLineHeight = new QCheckBox(QStringLiteral("Височина на ред (мм)"), this);
  chbUserLineHeight->setObjectName(QStringLiteral("chbUserLineHeight"));
  btnFont = new QPushButton(QStringLiteral("Избор на шрифт"), this);
  btnFont->setObjectName(QStringLiteral("btnFont"));
  btnFont->setAutoDefault(false);
  FontDialog = new TElementFontDialog(this);

  lbTabs = new TabList(this, [this](int beforeRow) { MoveSelectedTabs(beforeRow); });
  lbTabs->setObjectName(QStringLiteral("lbTabs"));
  pnlFrames = new QStackedWidget(this);
  pnlFrames->setObjectName(QStringLiteral("pnlFrames"));
  // Must be added before any frame, because tabsSelectionChanged picks this page by index 0.
  pnlFrames->addWidget(new QWidget(pnlFrames)); // shown when no tab is selected

  auto* general = new QGroupBox(QStringLiteral(" Общи настройки на табулиран текст "), this);
  auto* generalForm = new QFormLayout(general);
  generalForm->addRow(QStringLiteral("Име"), editName);
  generalForm->addRow(QStringLiteral("Вид"), cbPrintKind);
  generalForm->addRow(QStringLiteral("Участва при печат в копия"), editShowInCopies);
  auto* lineHeight = new QHBoxLayout;
  lineHeight->addWidget(chbUserLineHeight);
  lineHeight->addWidget(editLineHeight);
  generalForm->addRow(lineHeight);
  generalForm->addRow(btnFont);
  auto* listPanel = new QWidget(this);
  auto* listLayout = new QVBoxLayout(listPanel);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->addWidget(new QLabel(QStringLiteral("Списък табове"), listPanel));
  listLayout->addWidget(lbTabs);
  auto* splitter = new QSplitter(this);
  splitter->addWidget(listPanel);
  splitter->addWidget(pnlFrames);
  splitter->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(general);
  layout->addWidget(splitter, 1);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));

  PopupMenu = new QMenu(lbTabs);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  N1 = PopupMenu->addAction(QStringLiteral("Нов"));
  N1->setObjectName(QStringLiteral("N1"));
  NDelete = PopupMenu->addAction(QStringLiteral("Изтриване"));
  NDelete->setObjectName(QStringLiteral("NDelete"));
  NDelete->setShortcut(QKeySequence(Qt::Key_Delete));
  // Limits the Delete key to the moment the list has the focus, so that it still deletes
  // characters in the edits. The list must hold the action itself for this to work.
  NDelete->setShortcutContext(Qt::WidgetShortcut);
  lbTabs->addAction(NDelete);
  lbTabs->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lbTabs, &QWidget::customContextMenuRequested, PopupMenu,
          [this](const QPoint& at) { PopupMenu->popup(lbTabs->mapToGlobal(at)); });
  connect(N1, &QAction::triggered, this, [this] { N1Click(); });
  connect(NDelete, &QAction::triggered, this, &TPrintTabTextAtr::DeleteClick);
  connect(lbTabs, &QListWidget::itemSelectionChanged, this, &TPrintTabTextAtr::tabsSelectionChanged);
  connect(btnFont, &QPushButton::clicked, this, &TPrintTabTextAtr::btnFontClick);

  editName->setText(defaults.objectName);
  cbPrintKind->setCurrentIndex(defaults.printKind);
  // Needs pnlFrames to exist already, as SetGeneralFont looks at its current page.
  SetGeneralFont(defaults.font, defaults.fontColor);
  tabsSelectionChanged();
  TemplateDialogParts::KeepFormState(this);
}

int TPrintTabTextAtr::TabCount() const
{
  return lbTabs->count();
}

// A row outside the list gives null. The cast relies on the items being made as TabItem, as
// N1Click does.
TPrintTabFrame* TPrintTabTextAtr::TabFrame(int row) const
{
  auto* item = static_cast<Internal::PrintTabTextAtrUImpl::TabItem*>(lbTabs->item(row));
  return item ? item->frame() : nullptr;
}

// Position and width come from the designer, the rest from the defaults of TTabData, and Clamp
// brings the values into range. State passes the result along beside the existing tabs.
TTabData TPrintTabTextAtr::newTab()
{
  TTabData tab;
  tab.pos = GetDefaultBeginX(Designer());
  tab.width = GetDefaultWidth(Designer());
  tab.Clamp();
  return tab;
}

// The frame is in the stack and in its item before the item is selected, because selecting runs
// tabsSelectionChanged, which needs both. SetState uses the returned frame to fill it.
TPrintTabFrame* TPrintTabTextAtr::N1Click()
{
  auto* frame = new TPrintTabFrame(this);
  pnlFrames->addWidget(frame);
  auto* item = new Internal::PrintTabTextAtrUImpl::TabItem(frame);
  item->setText(QStringLiteral("Таб ") + QString::number(lbTabs->count() + 1));
  lbTabs->addItem(item);
  // The new tab must be the only one selected: it stands last, and tabsSelectionChanged shows the
  // first selected tab.
  lbTabs->clearSelection();
  lbTabs->setCurrentItem(item);
  item->setSelected(true);
  return frame;
}

void TPrintTabTextAtr::DeleteClick()
{
  const QList<QListWidgetItem*> selected = lbTabs->selectedItems();
  if (selected.isEmpty() || lbTabs->count() < 2)
    return;
  QList<int> rows;
  for (QListWidgetItem* item : selected)
    rows << lbTabs->row(item);
  std::sort(rows.begin(), rows.end());
  // Goes from the highest row down because taking an item shifts those after it: with rows 1 and
  // 3, taking 1 first would turn 3 into 2.
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
    // takeItem hands over ownership, so the item is freed at the end of each pass, after its frame
    // has been read from it.
    std::unique_ptr<QListWidgetItem> item(lbTabs->takeItem(*it));
    TPrintTabFrame* frame = static_cast<Internal::PrintTabTextAtrUImpl::TabItem*>(item.get())->frame();
    pnlFrames->removeWidget(frame);
    delete frame;
  }
  RenumberTabs();
  tabsSelectionChanged();
}

void TPrintTabTextAtr::RenumberTabs()
{
  for (int i = 0; i < lbTabs->count(); ++i)
    lbTabs->item(i)->setText(QStringLiteral("Таб ") + QString::number(i + 1));
}

// beforeRow counts in the list as it is before the move, and a negative one means the end. With
// tabs A B C D, A and C selected and beforeRow 3, taking them leaves B D, the target D is now row
// 1, and the result is B A C D.
void TPrintTabTextAtr::MoveSelectedTabs(int beforeRow)
{
  QList<int> rows;
  for (QListWidgetItem* item : lbTabs->selectedItems())
    rows << lbTabs->row(item);
  // A drop on a selected tab changes nothing, as that tab would leave the list and could not mark
  // the place.
  if (rows.isEmpty() || rows.contains(beforeRow))
    return;
  std::sort(rows.begin(), rows.end());
  // Remembered as an item because its row number changes when tabs above it are taken.
  QListWidgetItem* target = beforeRow >= 0 ? lbTabs->item(beforeRow) : nullptr;
  // Keeps tabsSelectionChanged from running while tabs are out of the list. The block lasts to the
  // end of the method, hence the direct call there.
  const QSignalBlocker quiet(lbTabs);
  QList<QListWidgetItem*> moved;
  for (auto it = rows.crbegin(); it != rows.crend(); ++it)
    moved.prepend(lbTabs->takeItem(*it));
  const int at = target ? lbTabs->row(target) : lbTabs->count();
  for (int i = 0; i < moved.size(); ++i)
    lbTabs->insertItem(at + i, moved.at(i));
  for (QListWidgetItem* item : moved)
    item->setSelected(true);
  // NoUpdate leaves the selection alone; the default would cut it down to this one tab.
  lbTabs->setCurrentItem(moved.first(), QItemSelectionModel::NoUpdate);
  RenumberTabs();
  tabsSelectionChanged();
}

void TPrintTabTextAtr::tabsSelectionChanged()
{
  const QList<QListWidgetItem*> selected = lbTabs->selectedItems();
  NDelete->setEnabled(!selected.isEmpty() && lbTabs->count() >= 2);
  if (selected.isEmpty()) {
    pnlFrames->setCurrentIndex(0);
    return;
  }
  // The first selected tab in list order.
  int first = lbTabs->count();
  // selectedItems promises no order, so the lowest row is searched for: rows 4 and 2 give 2.
  for (QListWidgetItem* item : selected)
    first = std::min(first, lbTabs->row(item));
  TPrintTabFrame* frame = TabFrame(first);
  pnlFrames->setCurrentWidget(frame);
  frame->grid->FitColumnsToClientWidth();
  // SetGeneralFont refreshes only the frame on show, so a frame coming to the front may still
  // display an older general font.
  frame->memValuesAfterScroll();
}

void TPrintTabTextAtr::SetGeneralFont(const QFont& font, TColor color)
{
  font_ = font;
  fontColor_ = color;
  ShowFontOnButton(btnFont, font, color);
  // The cast gives null for the blank page, which has no font button to refresh.
  if (auto* frame = qobject_cast<TPrintTabFrame*>(pnlFrames->currentWidget()))
    frame->memValuesAfterScroll();
}

void TPrintTabTextAtr::btnFontClick()
{
  // The dialog works on copies, so cancelling leaves the general font as it was.
  QFont font = font_;
  TColor color = fontColor_;
  if (FontDialog->Choose(font, color))
    SetGeneralFont(font, color);
}

// Posts a row being edited in any of the frames, because it calls Data on each.
TTabsElement TPrintTabTextAtr::State()
{
  TTabsElement s;
  s.objectName = editName->text();
  s.printKind = cbPrintKind->currentIndex();
  s.showInCopies = editShowInCopies->text();
  s.font = font_;
  s.fontColor = fontColor_;
  s.userLineHeight = chbUserLineHeight->isChecked();
  s.userLineHeightValue = editLineHeight->text();
  for (int i = 0; i < lbTabs->count(); ++i)
    s.tabs << TabFrame(i)->Data();
  s.newTab = newTab();
  return s;
}

// Reuses the frames at hand: with three tabs and two to show, the last is deleted and two are
// refilled; with one tab and two to show, N1Click adds the second.
void TPrintTabTextAtr::SetState(const TTabsElement& s)
{
  editName->setText(s.objectName);
  cbPrintKind->setCurrentIndex(s.printKind);
  editShowInCopies->setText(s.showInCopies);
  chbUserLineHeight->setChecked(s.userLineHeight);
  editLineHeight->setText(s.userLineHeightValue);
  SetGeneralFont(s.font, s.fontColor);
  while (lbTabs->count() > s.tabs.size()) {
    std::unique_ptr<QListWidgetItem> item(lbTabs->takeItem(lbTabs->count() - 1));
    // Deleting the frame also takes it out of the stack's layout.
    delete static_cast<Internal::PrintTabTextAtrUImpl::TabItem*>(item.get())->frame();
  }
  for (int i = 0; i < s.tabs.size(); ++i) {
    TPrintTabFrame* frame = i < lbTabs->count() ? TabFrame(i) : N1Click();
    frame->SetData(s.tabs.at(i));
  }
  RenumberTabs();
  tabsSelectionChanged();
}

// Reads into a copy of the present state, so when the element reports nothing loaded the controls
// are not refilled.
void TPrintTabTextAtr::LoadFromXML(const QString& text)
{
  TTabsElement s = State();
  bool loaded = false;
  try {
    loaded = s.LoadFromXML(text);
  } catch (...) {
    // The tabs read up to the error stay.
    SetState(s);
    throw;
  }
  if (loaded)
    SetState(s);
}

QString TPrintTabTextAtr::SaveToXML()
{
  // The default name is put into the edit itself, so the user sees it and State picks it up from
  // there.
  if (editName->text().isEmpty())
    editName->setText(QStringLiteral("Табулиран текст"));
  return State().ToXML();
}
