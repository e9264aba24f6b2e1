/*
 * Runs a modal list dialog and builds two choosers on it, one for a field of a data set and one
 * for a printer. Each chooser fills the list first, runs the dialog, and reads the selection back
 * through SelectedInOrder once it was accepted. Showing the dialog selects the first row, and each
 * change of selection turns the confirming button on or off. The popup menu and the shortcut keys
 * trigger the same actions, so both follow the same enabling rules. Printer names come through one
 * replaceable provider that the whole process shares.
 */
#include "DSetChFieldsU.h"

#include "DataSet.h"
#include "QorDialogs.h"
#include "QorListView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace Internal::DSetChFieldsUImpl {

// currentIndex becomes -1 when the default printer's name is not among the available ones, since
// indexOf reports a miss that way.
QStringList machinePrinters(int& currentIndex)
{
  const QStringList names = QPrinterInfo::availablePrinterNames();
  currentIndex = names.indexOf(QPrinterInfo::defaultPrinterName());
  return names;
}

// Returns a reference to the one stored provider, so SetPrinterListProvider can assign through it.
// It starts empty, which ChoicePrinter takes as the machine's own printers.
TPrinterListProvider& provider()
{
  static TPrinterListProvider p;
  return p;
}

} // namespace Internal::DSetChFieldsUImpl

using namespace Internal::DSetChFieldsUImpl;

TDSetChFields::TDSetChFields(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("DSetChFields"));
  setWindowTitle(QStringLiteral("Избор на полета"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setMinimumWidth(200);
  resize(300, 400);
  auto* main = new QVBoxLayout(this);
  pnlKind = new QWidget(this);
  pnlKind->setObjectName(QStringLiteral("pnlKind"));
  auto* kind = new QHBoxLayout(pnlKind);
  kind->setContentsMargins(0, 0, 0, 0);
  lblKind = new QLabel(QStringLiteral("Тип"), pnlKind);
  cbKind = new QComboBox(pnlKind);
  cbKind->setObjectName(QStringLiteral("cbKind"));
  kind->addWidget(lblKind);
  kind->addWidget(cbKind, 1);
  pnlKind->setVisible(false);
  main->addWidget(pnlKind);
  ListViewCh = new TQorListView(this);
  ListViewCh->setObjectName(QStringLiteral("ListViewCh"));
  main->addWidget(ListViewCh, 1);
  auto* buttons = new QHBoxLayout;
  btnAdd = new QPushButton(QStringLiteral("Добавяне"), this);
  btnAdd->setObjectName(QStringLiteral("btnAdd"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
  // take plain Enter.
  btnAdd->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  NFind = PopupMenu1->addAction(QStringLiteral("Търсене"));
  NFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  NFindNext = PopupMenu1->addAction(QStringLiteral("Търси следващ"));
  NFindNext->setShortcut(QKeySequence(Qt::Key_F3));
  NSelectAll = PopupMenu1->addAction(QStringLiteral("Избери всички"));
  NSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  for (QAction* a : {NFind, NFindNext, NSelectAll})
    a->setShortcutContext(Qt::WidgetShortcut); // the keys run through the list's filter
  ListViewCh->PopupMenu = PopupMenu1;
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TDSetChFields::PopupMenu1Popup);
  connect(NFind, &QAction::triggered, ListViewCh, &TQorListView::Find);
  connect(NFindNext, &QAction::triggered, ListViewCh, &TQorListView::FindNext);
  connect(NSelectAll, &QAction::triggered, ListViewCh, &QTreeWidget::selectAll);

  connect(btnAdd, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnAdd);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ListViewCh, &QTreeWidget::itemSelectionChanged, this, &TDSetChFields::refreshAdd);
  // A double click can leave its item unselected, for example when Ctrl toggles it in an extended
  // selection; the dialog then stays open.
  connect(ListViewCh, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item && item->isSelected())
      accept();
  });
  ListViewCh->installEventFilter(this);
  // No selection signal has come yet and the list is still empty, so this call is what disables
  // btnAdd at the start.
  refreshAdd();
}

void TDSetChFields::refreshAdd() { btnAdd->setEnabled(!ListViewCh->selectedItems().isEmpty()); }

// Runs before the menu opens and again from eventFilter before a shortcut is carried out, so the
// enabled states are fresh on both ways. In a single-selection list, as both choosers use,
// NSelectAll stays disabled.
void TDSetChFields::PopupMenu1Popup()
{
  const bool any = ListViewCh->topLevelItemCount() > 0;
  NFind->setEnabled(any);
  NFindNext->setEnabled(any && ListViewCh->GetEnabledFindNext());
  NSelectAll->setEnabled(any && ListViewCh->selectionMode() == QAbstractItemView::ExtendedSelection);
}

bool TDSetChFields::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == ListViewCh && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Drops the other modifier bits before comparing. Ctrl with Enter on the number pad carries
    // the keypad bit too, and would otherwise not equal plain ControlModifier.
    const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QAction* item = nullptr;
    if (k->key() == Qt::Key_F && m == Qt::ControlModifier)
      item = NFind;
    else if (k->key() == Qt::Key_F3 && m == Qt::NoModifier)
      item = NFindNext;
    else if (k->key() == Qt::Key_A && m == Qt::ControlModifier)
      item = NSelectAll;
    if (item) {
      PopupMenu1Popup();
      if (item->isEnabled())
        item->trigger();
      // The key is consumed even when its action is disabled, so Ctrl+A does not reach the list's
      // own handling.
      return true;
    }
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m == Qt::ControlModifier) {
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The selection is reset at each show, so rows must be added before it and a row selected earlier
// by the caller is not kept.
void TDSetChFields::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (ListViewCh->topLevelItemCount() > 0) {
    ListViewCh->clearSelection();
    ListViewCh->setCurrentItem(ListViewCh->topLevelItem(0));
    ListViewCh->topLevelItem(0)->setSelected(true);
  }
  // The single column follows the dialog's width less 35 pixels: 265 at the initial width of 300.
  // resizeEvent repeats the formula.
  ListViewCh->setColumnWidth(0, std::max(40, width() - 35));
  ListViewCh->setFocus();
}

void TDSetChFields::resizeEvent(QResizeEvent* e)
{
  QDialog::resizeEvent(e);
  ListViewCh->setColumnWidth(0, std::max(40, width() - 35));
}

// Hands back a copy of the old provider, so a caller can replace it for a while and then put it
// back with a second call.
TPrinterListProvider SetPrinterListProvider(TPrinterListProvider p)
{
  TPrinterListProvider old = provider();
  provider() = std::move(p);
  return old;
}

// An empty result covers a null dataSet, a cancelled dialog and a confirmation with nothing
// selected; the caller can't tell these apart.
QString ChooseDataSetField(QWidget* parent, DataSet* dataSet, const QString& caption, const QString& buttonText,
                           const std::function<bool(const Field& field)>& listed)
{
  if (!dataSet)
    return QString();
  TDSetChFields dlg(parent);
  if (!caption.isEmpty())
    dlg.setWindowTitle(caption);
  if (!buttonText.isEmpty())
    dlg.btnAdd->setText(buttonText);
  dlg.ListViewCh->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    if (listed && !listed(*dataSet->field(i)))
      continue;
    auto* item = new QTreeWidgetItem(QStringList{dataSet->field(i)->displayLabel()});
    // The field name travels with its row, because the row shows only the label and fields refused
    // by listed make row numbers differ from field indexes.
    item->setData(0, Qt::UserRole, dataSet->field(i)->fieldName());
    dlg.ListViewCh->addTopLevelItem(item);
  }
  if (dlg.exec() != QDialog::Accepted)
    return QString();
  // Ctrl+Enter accepts without asking whether anything is selected, so the list may be empty here
  // even after Accepted.
  const QList<QTreeWidgetItem*> chosen = dlg.ListViewCh->SelectedInOrder();
  return chosen.isEmpty() ? QString() : chosen.first()->data(0, Qt::UserRole).toString();
}

bool ChoicePrinter(int& printerIndex)
{
  // Stays -1, marking no printer as default, if a provider leaves it alone.
  int current = -1;
  const QStringList names = provider() ? provider()(current) : machinePrinters(current);
  TDSetChFields form;
  form.setWindowTitle(QStringLiteral("Избор на принтер"));
  form.btnAdd->setText(QStringLiteral("Избор"));
  form.ListViewCh->setSelectionMode(QAbstractItemView::SingleSelection);
  // Each name gets a row in the provider's order, so a row number is also an index into names.
  for (int i = 0; i < names.size(); ++i)
    form.ListViewCh->addTopLevelItem(
        new QTreeWidgetItem(QStringList{i == current ? names[i] + QStringLiteral(" (default)") : names[i]}));
  if (form.exec() != QDialog::Accepted)
    return false;
  const QList<QTreeWidgetItem*> selected = form.ListViewCh->SelectedInOrder();
  if (selected.isEmpty())
    return false;
  // Returned by position because the row's text may carry the " (default)" suffix. On the false
  // returns printerIndex keeps the caller's value.
  printerIndex = form.ListViewCh->indexOfTopLevelItem(selected.first());
  return true;
}
