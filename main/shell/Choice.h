#pragma once
// TChoice: the generic chooser. The caller sets its caption and tag, gives
// it the data set to choose from, may switch the grid to multiple selection,
// shows it modally and, when the result is OK, reads the data set's current
// row or SelectedRows(). A double click in the read-only grid is "Избор".

#include <QDialog>
#include <QList>

class Bookmark;
class DataSet;
class FormGrid;
class QLabel;
class QPushButton;

class TChoice : public QDialog {
  Q_OBJECT
public:
  TChoice(DataSet* dsChoice, QWidget* parent = nullptr);

  FormGrid* Grid;
  QPushButton* ChooseButton;
  QPushButton* CancelButton;
  QLabel* CountPanel;
  QLabel* CurrentPanel;

  void setMultiSelect(bool on);
  // The bookmarks of the selected rows in row order (multiple selection).
  QList<Bookmark> SelectedRows() const;
  // Writes the record count and the current record into the status bar.
  void UpdateStatus();
};
