/*
 * Lets the user pair each transfer entry with one of the choices of its type, in a table with a
 * combo box per row. Ask runs the dialog and returns only whether it was accepted; the pairings
 * travel through the entries vector passed by reference. A pick goes from the combo box to
 * ChooseRow, which updates the entry and has fillRow redraw it. Row numbers are indexes into the
 * entries, so the table must keep their order.
 */
#include "SetMissingFieldsU.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "LumenoModule.h"
#include "QorDialogs.h"
#include "StoreForm.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TSetMissingFields::TSetMissingFields(std::vector<TTransferEntry>& entries, std::vector<TTransferChoice> choices,
                                     QWidget* parent)
    : QDialog(parent), entries_(entries), choices_(std::move(choices))
{
  setObjectName(QStringLiteral("SetMissingFields"));
  setWindowTitle(QStringLiteral("Асоцииране на липсващи стойности"));
  resize(720, 420);
  Grid = new QTableWidget(static_cast<int>(entries_.size()), 4, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setHorizontalHeaderLabels({QStringLiteral("Тип"), QStringLiteral("Физическо име"), QStringLiteral("Име"),
                                   QStringLiteral("Асоциираща стойност")});
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->setColumnWidth(0, 180);
  Grid->setColumnWidth(1, 140);
  Grid->setColumnWidth(2, 160);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int row = 0; row < Grid->rowCount(); ++row)
    fillRow(row);
  if (Grid->rowCount() > 0)
    Grid->setCurrentCell(0, 0);

  btnOk = new QPushButton(QStringLiteral("Потвърди"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"));
  connect(btnOk, &QPushButton::clicked, this, &TSetMissingFields::accept);
  SetDialogAcceptButton(btnOk);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  lblCount = new QLabel(QStringLiteral("Брой записи: %1").arg(Grid->rowCount()));
  lblCurrent = new QLabel;
  const auto showCurrent = [this] {
    lblCurrent->setText(QStringLiteral("Текущ запис: %1").arg(Grid->currentRow() + 1));
  };
  connect(Grid, &QTableWidget::currentCellChanged, this, showCurrent);
  // Called once by hand, because the first cell was selected before the signal was connected. An
  // empty table has current row -1 and so shows 0.
  showCurrent();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* status = new QHBoxLayout;
  status->addWidget(lblCount);
  status->addWidget(lblCurrent);
  status->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addLayout(status);
  layout->addLayout(buttons);
}

// Detail fields must also belong to the detail table chosen for them, so their list changes
// whenever that table's pairing does.
std::vector<TTransferChoice> TSetMissingFields::RowChoices(int row) const
{
  const TTransferEntry& entry = entries_.at(static_cast<std::size_t>(row));
  std::vector<TTransferChoice> result;
  for (const TTransferChoice& choice : choices_)
    if (choice.typeId == entry.typeId && (entry.typeId != tetDetailField || choice.detailName == entry.newDetailName))
      result.push_back(choice);
  return result;
}

void TSetMissingFields::fillRow(int row)
{
  filling_ = true;
  const TTransferEntry& entry = entries_.at(static_cast<std::size_t>(row));
  const auto readOnly = [](const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
  };
  Grid->setItem(row, 0, readOnly(entry.TypeName()));
  Grid->setItem(row, 1, readOnly(entry.fieldName));
  Grid->setItem(row, 2, readOnly(entry.displayLabel));
  // An existing combo box is refilled and not replaced: ChooseRow can be running from that box's
  // own signal, and setting a new cell widget would delete it.
  auto* combo = qobject_cast<QComboBox*>(Grid->cellWidget(row, 3));
  if (!combo) {
    combo = new QComboBox;
    Grid->setCellWidget(row, 3, combo);
    // activated fires for the user's picks only, not for setCurrentIndex. The row is looked up by
    // the box at the time of the pick.
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
      for (int r = 0; r < Grid->rowCount(); ++r)
        if (Grid->cellWidget(r, 3) == combo)
          ChooseRow(r, combo->itemData(index).toString());
    });
  }
  combo->clear();
  // Entry 0 stands for no pairing, and its data is empty.
  combo->addItem(QString(), QString());
  for (const TTransferChoice& choice : RowChoices(row))
    combo->addItem(choice.dispName, choice.name);
  // findData gives -1 when the paired name is not among the row's choices. Entry 0 is then
  // selected and shows the stored label, so the pairing stays visible.
  const int current = entry.Matched() ? combo->findData(entry.newFieldName) : 0;
  combo->setCurrentIndex(current < 0 ? 0 : current);
  if (current < 0 && entry.Matched())
    combo->setItemText(0, entry.newDisplayLabel);
  const QColor colour = TransferEntryColour(entry);
  combo->setStyleSheet(colour.isValid() ? QStringLiteral("QComboBox { background: %1; }").arg(colour.name())
                                        : QString());
  filling_ = false;
}

// The old pairing is cleared first, so an empty name, or one that RowChoices does not offer,
// leaves the entry unpaired.
void TSetMissingFields::ChooseRow(int row, const QString& name)
{
  if (filling_)
    return;
  TTransferEntry& entry = entries_.at(static_cast<std::size_t>(row));
  entry.newFieldName.clear();
  entry.newDisplayLabel.clear();
  for (const TTransferChoice& choice : RowChoices(row)) {
    if (!name.isEmpty() && choice.name == name) {
      entry.newFieldName = choice.name;
      entry.newDisplayLabel = choice.dispName;
      break;
    }
  }
  if (entry.typeId == tetDetailTable) {
    ApplyTransferTableChoice(entries_, row, choices_);
    // A table's pairing decides which choices its detail fields get, so all rows are refilled and
    // not just this one.
    for (int r = 0; r < Grid->rowCount(); ++r)
      fillRow(r);
  } else {
    fillRow(row);
  }
}

QColor TSetMissingFields::RowColour(int row) const
{
  return TransferEntryColour(entries_.at(static_cast<std::size_t>(row)));
}

// Asks for confirmation only when at least one entry is unpaired; any answer but Yes keeps the
// dialog open.
void TSetMissingFields::accept()
{
  const auto unmatched =
      std::find_if(entries_.cbegin(), entries_.cend(), [](const TTransferEntry& e) { return !e.Matched(); });
  if (unmatched != entries_.cend() &&
      MessageDlgQor(QStringLiteral("Има непопълнени стойности! Сигурни ли сте, че желаете да продължите?"),
                    mtConfirmation, mbYes | mbNo, 0) != mrYes)
    return;
  QDialog::accept();
}

bool TSetMissingFields::Ask(std::vector<TTransferEntry>& entries, const std::vector<TTransferChoice>& choices)
{
  TSetMissingFields dialog(entries, choices, QApplication::activeWindow());
  TStoreForm* store = nullptr;
  if (LumenoHaveConnection()) {
    // Owned by the dialog and destroyed with it. It exists only with a connection, hence the null
    // check before Save, which runs after a cancel too.
    store = new TStoreForm(&dialog);
    store->Load(OperatorID);
  }
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (store)
    store->Save(OperatorID);
  return ok;
}
