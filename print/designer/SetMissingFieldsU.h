#pragma once
// TSetMissingFields, "Асоцииране на липсващи стойности": the user completes
// the matching of a description's transferred names to the local ones. One
// row per transferred name; the column "Асоциираща стойност" chooses among
// the local names of the row's kind (a detail field among the fields of its
// row's local table), red while unmatched, yellow when the local name or
// label differs. Choosing a table re-matches that table's fields. "Потвърди"
// with unmatched rows asks first; unmatched rows are left out of the
// renaming.

#include "lumeno_global.h"

#include "DescImportAndExport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class LUMENO_EXPORT TSetMissingFields : public QDialog {
  Q_OBJECT
public:
  TSetMissingFields(std::vector<TTransferEntry>& entries, std::vector<TTransferChoice> choices,
                    QWidget* parent = nullptr);

  // Shows the dialog; true on "Потвърди".
  static bool Ask(std::vector<TTransferEntry>& entries, const std::vector<TTransferChoice>& choices);

  // The choices of a row: the local names of its kind (for a detail field,
  // of its local table).
  std::vector<TTransferChoice> RowChoices(int row) const;
  // Chooses a local name for row by its name (empty: none).
  void ChooseRow(int row, const QString& name);
  // The colour the row's cell "Асоциираща стойност" shows.
  QColor RowColour(int row) const;

  QTableWidget* Grid = nullptr;
  QPushButton *btnOk = nullptr, *btnCancel = nullptr;
  QLabel *lblCount = nullptr, *lblCurrent = nullptr;

  void accept() override;

private:
  void fillRow(int row);
  std::vector<TTransferEntry>& entries_;
  std::vector<TTransferChoice> choices_;
  bool filling_ = false;
};
