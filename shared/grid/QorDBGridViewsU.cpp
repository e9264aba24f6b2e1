// The named views of a grid and its dialog "Изгледи".

#include "QorDBGridViewsU.h"

#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "QorDialogs.h"
#include "QorListView.h"
#include "QorXmlNode.h"
#include "StoreForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Internal::QorDBGridViewsImpl {
// Each list item keeps the address of its view element under this role. The grid's views document
// owns the element, so an address holds only while the element stays in that document; code that
// takes an element out must also drop the item or give it a new address.
constexpr int ViewRole = Qt::UserRole + 1;
} // namespace Internal::QorDBGridViewsImpl

using namespace Internal::QorDBGridViewsImpl;

TQorDBGridViews::TQorDBGridViews(QWidget* owner, TQorDBGrid* grid) : QDialog(owner), grid_(grid)
{
  setObjectName(QStringLiteral("QorDBGridViews"));
  setWindowTitle(QStringLiteral("Изгледи"));
  resize(364, 430);
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPointSize(8);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
  pal.setColor(QPalette::Text, QColor(0, 0, 128));
  setPalette(pal);
  // A report list of one column "Поле" without headers, several items
  // selected at once, items moved by dragging (the list's own moves).
  lvGridViews = new TQorListView(this);
  lvGridViews->setObjectName(QStringLiteral("lvGridViews"));
  lvGridViews->setColumnWidth(0, 246);
  lvGridViews->installEventFilter(this);
  btnChoice = new QPushButton(QStringLiteral("Избор"), this);
  btnChoice->setObjectName(QStringLiteral("btnChoice"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  auto* bottom = new QWidget(this);
  bottom->setFixedHeight(41);
  auto* buttons = new QHBoxLayout(bottom);
  buttons->addStretch();
  buttons->addWidget(btnChoice);
  buttons->addWidget(btnCancel);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(2, 2, 2, 0);
  main->addWidget(lvGridViews);
  main->addWidget(bottom);

  PopupMenu1 = new QMenu(lvGridViews);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  NNew = PopupMenu1->addAction(QStringLiteral("Съхрани текущия изглед като нов"), this, &TQorDBGridViews::NNewClick);
  NOver = PopupMenu1->addAction(QStringLiteral("Съхрани текущия изглед върху избрания"), this,
                                &TQorDBGridViews::NOverClick);
  NDelete = PopupMenu1->addAction(QStringLiteral("Изтрий избрания изглед"), this, &TQorDBGridViews::NDeleteClick);
  PopupMenu1->addSeparator();
  NFind = PopupMenu1->addAction(QStringLiteral("Търсене"), this, &TQorDBGridViews::NFindClick);
  NFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  NFindNext = PopupMenu1->addAction(QStringLiteral("Търси следващ"), this, &TQorDBGridViews::NFindNextClick);
  NFindNext->setShortcut(QKeySequence(Qt::Key_F3));
  // A shortcut works only through a widget that holds its action. NFind and NFindNext are
  // therefore added to the dialog too, and this context lets Ctrl+F and F3 work while the focus is
  // on the dialog or one of its children, with the menu closed.
  for (QAction* a : {NNew, NOver, NDelete, NFind, NFindNext})
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(NFind);
  addAction(NFindNext);
  // The dialog's menu replaces the list's own; its find items run the list's find.
  lvGridViews->PopupMenu = PopupMenu1;
  NNew->setObjectName(QStringLiteral("NNew"));
  NOver->setObjectName(QStringLiteral("NOver"));
  NDelete->setObjectName(QStringLiteral("NDelete"));
  // Both load entries end in LoadFromFile and differ only in its replace argument; the bool they
  // are handed is ignored.
  PopUpMenuAddLoadSaveCopy(
      PopupMenu1, [this](QString& name) { return SaveToFile(name); },
      [this](const QString& text, const QString& name, bool) { LoadFromFile(text, name, false); },
      [this](const QString& text, const QString& name, bool) { LoadFromFile(text, name, true); }, nullptr, 1, -1);
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TQorDBGridViews::PopupMenu1Popup);
  connect(lvGridViews, &QTreeWidget::itemSelectionChanged, this,
          [this] { btnChoice->setEnabled(selectedItem() != nullptr); });
  connect(lvGridViews, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (selectedItem())
      accept();
  });
  // closeEditor comes after a committed edit and after a cancelled one. A cancelled edit leaves
  // the item's text as it was, so CaptionEdited finds no difference and returns.
  connect(lvGridViews->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    if (QTreeWidgetItem* item = lvGridViews->currentItem())
      CaptionEdited(item);
  });
  connect(btnChoice, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnChoice);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  StoreForm1 = new TStoreForm(this);
  LoadListView();
  // Nothing is selected yet; from here on itemSelectionChanged switches the button.
  btnChoice->setEnabled(false);
}

// Null for a null item, and also for an item without an address, as the missing value reads as 0.
// Callers test the result before using it.
QorXmlNode* TQorDBGridViews::ItemView(const QTreeWidgetItem* item) const
{
  return item ? reinterpret_cast<QorXmlNode*>(item->data(0, ViewRole).value<quintptr>()) : nullptr;
}

// With several items selected, the commands for a single view work on the topmost one.
QTreeWidgetItem* TQorDBGridViews::selectedItem() const
{
  // The first selected item in list order.
  const QList<QTreeWidgetItem*> selected = lvGridViews->SelectedInOrder();
  return selected.isEmpty() ? nullptr : selected.first();
}

// The list owns the item, but the item only points to view, which must already be in the grid's
// document. Without the editable flag editItem would open no editor.
QTreeWidgetItem* TQorDBGridViews::addItem(const QString& caption, QorXmlNode* view)
{
  auto* item = new QTreeWidgetItem(QStringList{caption});
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  item->setData(0, ViewRole, QVariant::fromValue(reinterpret_cast<quintptr>(view)));
  lvGridViews->addTopLevelItem(item);
  return item;
}

QString TQorDBGridViews::SelectedCaption() const
{
  QTreeWidgetItem* item = selectedItem();
  return item ? item->text(0) : QString();
}

// Clearing the list deletes items, not views, since the items hold bare addresses. A grid without
// a views document leaves the list empty.
void TQorDBGridViews::LoadListView()
{
  lvGridViews->clear();
  const QorXmlNode* root = grid_->GridViews();
  if (!root)
    return;
  for (QorXmlNode* v : root->childElements())
    addItem(v->attribute(QStringLiteral("Caption")), v);
}

// Takes the first free number: with "A" and "A 3" in use, "A" gives "A 2". The check looks at the
// grid's document, so a caller adding several views must append each before asking for the next
// caption.
QString TQorDBGridViews::PrepareNewCaption(const QString& base) const
{
  if (!grid_->FindGridViewByCaption(base))
    return base;
  for (int n = 2;; ++n) {
    const QString c = base + QLatin1Char(' ') + QString::number(n);
    if (!grid_->FindGridViewByCaption(c))
      return c;
  }
}

// The item is made current first because the closeEditor handler takes the current item for the
// edited one.
void TQorDBGridViews::startEditing(QTreeWidgetItem* item)
{
  lvGridViews->setCurrentItem(item);
  lvGridViews->editItem(item, 0);
}

// The caption is chosen before the element exists, so the search cannot meet the new view itself.
// The view is stored before its caption is edited: cancelling the edit keeps it under the proposed
// caption.
void TQorDBGridViews::NNewClick()
{
  const QString caption = PrepareNewCaption(QStringLiteral("Нов изглед"));
  QorXmlNode* root = grid_->EnsureGridViews();
  QorXmlNode* view = root->appendElement(QStringLiteral("GridView"));
  view->setAttribute(QStringLiteral("Caption"), caption);
  grid_->PrepareDataForStoreForm(*view, false);
  QTreeWidgetItem* item = addItem(caption, view);
  lvGridViews->clearSelection();
  item->setSelected(true);
  if (isVisible())
    startEditing(item);
}

void TQorDBGridViews::NOverClick()
{
  QTreeWidgetItem* item = selectedItem();
  QorXmlNode* view = ItemView(item);
  if (!view)
    return;
  if (MessageDlgQor(QStringLiteral("Желаете ли да съхраните текущия изглед въру избрания?"), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  // The old content goes first, so nothing of the previous look mixes with the new one. The
  // element itself stays, and with it the address held by the list item.
  view->removeChildren();
  grid_->PrepareDataForStoreForm(*view, false);
}

void TQorDBGridViews::NDeleteClick()
{
  QTreeWidgetItem* item = selectedItem();
  QorXmlNode* view = ItemView(item);
  if (!view)
    return;
  if (MessageDlgQor(QStringLiteral("Желаете ли да изтриете избрания изглед?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) !=
      mrYes)
    return;
  // The element leaves the document before its item is deleted; view must not be used after this.
  if (QorXmlNode* root = grid_->GridViews())
    root->takeChild(view);
  delete item;
  // Deleting the item may leave nothing selected, so the button is set from what is selected now.
  btnChoice->setEnabled(selectedItem() != nullptr);
}

void TQorDBGridViews::NFindClick() { lvGridViews->Find(); }

void TQorDBGridViews::NFindNextClick() { lvGridViews->FindNext(); }

void TQorDBGridViews::PopupMenu1Popup()
{
  const bool selected = selectedItem() != nullptr;
  NOver->setEnabled(selected);
  NDelete->setEnabled(selected);
  // Actions whose data is -2 or -4 need a selected view, as NOver and NDelete do. An action
  // without data reads as 0 and is left alone.
  for (QAction* a : PopupMenu1->actions())
    if (a->data().toInt() == -2 || a->data().toInt() == -4)
      a->setEnabled(selected);
}

void TQorDBGridViews::CaptionEdited(QTreeWidgetItem* item)
{
  QorXmlNode* view = ItemView(item);
  if (!view)
    return;
  // The view element keeps the caption from before the edit.
  const QString old = view->attribute(QStringLiteral("Caption"));
  const QString caption = item->text(0);
  if (caption == old)
    return;
  const QorXmlNode* other = grid_->FindGridViewByCaption(caption);
  // Finding the edited view itself is no clash; only a different element with this caption is.
  if (other && other != view) {
    MessageDlgQor(QStringLiteral("Вече съществува изглед с такова име!"), mtError, mbOK, 0);
    // Putting the old text back would send itemChanged; the list's signals are held so that it
    // does not pass for another edit.
    QSignalBlocker block(lvGridViews);
    item->setText(0, old);
    return;
  }
  view->setAttribute(QStringLiteral("Caption"), caption);
}

// Writes clones under a root of the name that LoadFromFile requires, so the grid's document stays
// as it is. A null text means there was nothing to save.
QString TQorDBGridViews::SaveToFile(QString& fileName)
{
  // The selected views in the list's order (which drag and drop may have changed).
  const QList<QTreeWidgetItem*> items = lvGridViews->SelectedInOrder();
  if (items.isEmpty()) {
    MessageDlgQor(QStringLiteral("Няма налично описание!"), mtError, mbOK, 0);
    return QString();
  }
  QorXmlNode root(QStringLiteral("QorDBGridViews"));
  for (QTreeWidgetItem* item : items)
    if (const QorXmlNode* v = ItemView(item))
      root.appendChild(v->clone());
  // One selected view "A" proposes "Изглед - A"; three selected views propose "Изгледи (3)".
  fileName = items.size() == 1 ? QStringLiteral("Изглед - ") + items.first()->text(0)
                               : QStringLiteral("Изгледи (") + QString::number(items.size()) + QLatin1Char(')');
  return root.toString();
}

// With replace and exactly one view in the file, that view takes the place of the selected one and
// keeps the selected caption. In the other cases every view is added as a new one, for replace
// with several views only after the user agrees.
void TQorDBGridViews::LoadFromFile(const QString& text, const QString&, bool replace)
{
  QString error;
  const std::unique_ptr<QorXmlNode> file = QorXmlNode::parse(PrepareTextForXML(text), &error);
  if (!file) {
    // Text that is not XML: the parser's message; nothing changes.
    ShowErrorMsg(QStringLiteral("Невалиден XML"), error);
    return;
  }
  if (file->name() != QStringLiteral("QorDBGridViews"))
    return;
  const QList<QorXmlNode*> views = file->childElements();
  QTreeWidgetItem* selected = selectedItem();
  if (replace && views.size() > 1 &&
      MessageDlgQor(QStringLiteral("В избрания файл има повече от 1 изгледи! Всеки изглед ще бъде зареден в нов. "
                                   "Желаете ли да продължите?"),
                    mtConfirmation, mbYes | mbNo, 0) != mrYes)
    return;
  if (replace && views.size() == 1) {
    if (!selected)
      return;
    std::unique_ptr<QorXmlNode> copy = views.first()->clone();
    copy->setAttribute(QStringLiteral("Caption"), selected->text(0));
    QorXmlNode* root = grid_->EnsureGridViews();
    if (QorXmlNode* old = ItemView(selected))
      root->takeChild(old);
    // The old element is gone from the document, so the item must get the address of the new one.
    // The caption was copied from the item, so the list's text needs no change.
    QorXmlNode* added = root->appendChild(std::move(copy));
    selected->setData(0, ViewRole, QVariant::fromValue(reinterpret_cast<quintptr>(added)));
    return;
  }
  QorXmlNode* root = grid_->EnsureGridViews();
  // Each view is appended before the next caption is chosen, so equal captions within one file
  // also come apart: two views "A" become "A" and "A 2" if the grid has neither.
  for (QorXmlNode* v : views) {
    QString caption = v->attribute(QStringLiteral("Caption"));
    if (caption.isNull())
      caption = QStringLiteral("Изглед (зареден от файл)");
    caption = PrepareNewCaption(caption);
    std::unique_ptr<QorXmlNode> copy = v->clone();
    copy->setAttribute(QStringLiteral("Caption"), caption);
    addItem(caption, root->appendChild(std::move(copy)));
  }
}

// Sees the list's keys before the list does; returning true keeps them from it. F2 edits the first
// selected item and Ctrl+Enter chooses it. Without a selection both keys go on as usual.
bool TQorDBGridViews::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == lvGridViews && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_F2 && selectedItem()) {
      startEditing(selectedItem());
      return true;
    }
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier) &&
        selectedItem()) {
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TQorDBGridViews::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Only the first showing loads the stored layout and centres the dialog; a later one leaves it
  // where the user put it.
  if (!loaded_) {
    loaded_ = true;
    StoreForm1->Load(OperatorID);
    // Centring comes after the load, so it uses the restored size and decides the position. At 364
    // by 430 on an available area of 1920 by 1080 from 0,0 the corner goes to 778,325.
    if (QScreen* s = screen())
      move(s->availableGeometry().center() - rect().center());
  }
}

void TQorDBGridViews::resizeEvent(QResizeEvent* e)
{
  QDialog::resizeEvent(e);
  // A list 287 wide gives a column of 246. From 41 down the difference would be zero or negative,
  // hence the floor of 1.
  lvGridViews->setColumnWidth(0, std::max(1, lvGridViews->width() - 41));
}

// Accepting and rejecting both end here, so the layout is saved after Cancel as well.
void TQorDBGridViews::done(int r)
{
  StoreForm1->Save(OperatorID);
  QDialog::done(r);
}

// ---- the grid's side ----

void TQorDBGrid::ShowGridViews()
{
  TQorDBGridViews dlg(this, this);
  if (dlg.exec() != QDialog::Accepted)
    return;
  // The view is found again by caption, which relies on captions being unique among the grid's
  // views; PrepareNewCaption and CaptionEdited see to that.
  if (const QorXmlNode* view = FindGridViewByCaption(dlg.SelectedCaption())) {
    // The grid loads from a clone, so whatever loading does to the element stays out of the saved
    // view.
    const std::unique_ptr<QorXmlNode> copy = view->clone();
    LoadDataFromStoreForm(*copy, false);
    SettingsModified();
  }
}
