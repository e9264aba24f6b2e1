#pragma once
// TChoice: the generic chooser. The caller sets its caption and tag, gives
// it the data set to choose from, may switch the grid to multiple selection,
// shows it modally and, when the result is OK, reads the data set's current
// row or SelectedRows(). The grid is the read-only legacy grid (F5 and F6 do
// nothing there) with a find bar above it; a double click is "Избор". The
// window keeps its size, the grid's columns and the find bar's settings per
// operator (loaded when first shown, so that the caller's tag counts; saved
// when it closes).

#include <QDialog>
#include <QList>

class Bookmark;
class DataSet;
class QLabel;
class QPushButton;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
} // namespace Legacy

class TChoice : public QDialog {
  Q_OBJECT
public:
  TChoice(DataSet* dsChoice, QWidget* parent = nullptr);

  Legacy::TFindFirstNextAdv* FindFirstNextAdv1;
  Legacy::TQorDBGrid* Grid;
  QPushButton* ChooseButton;
  QPushButton* CancelButton;
  QLabel* CountPanel;
  QLabel* CurrentPanel;
  Legacy::TStoreForm* StoreForm1;

  void setMultiSelect(bool on);
  // The bookmarks of the selected rows in row order (multiple selection).
  QList<Bookmark> SelectedRows() const;
  // Writes the record count and the current record into the status bar.
  void UpdateStatus();

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  bool layoutLoaded_ = false;
};
