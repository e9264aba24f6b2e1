#pragma once
// The visible-field chooser: TFieldsChoise::Execute opens the modal window
// "Селекция на видими полета" for a grid. The left list holds every visible
// field of the grid's data set, the right list the grid's columns; buttons,
// keys, double clicks and drag and drop move fields between them and order
// the right list. "Запис" (or Enter) rebuilds the grid's columns from the
// right list (every visible field when it is empty); "Отказ" (or Esc) leaves
// the grid as it was.

#include <QDialog>
#include <QListWidget>

namespace Legacy {

class TQorDBGrid;
class TdxfColorButton;
class TdxfPictureButton;
class TChFieldsComp;

// A list of the chooser; drops are handed to the window.
class TChFieldsList : public QListWidget {
  Q_OBJECT
public:
  TChFieldsList(TChFieldsComp* owner, QWidget* parent);

protected:
  void dropEvent(QDropEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

private:
  TChFieldsComp* owner_;
};

class TChFieldsComp : public QDialog {
  Q_OBJECT
public:
  explicit TChFieldsComp(TQorDBGrid* grid, QWidget* parent = nullptr);

  QListWidget* ListView1; // all fields
  QListWidget* ListView2; // visible fields
  TdxfPictureButton* dxfPictureButton1; // add all
  TdxfPictureButton* dxfPictureButton2; // remove all
  TdxfPictureButton* dxfPictureButton5; // add one
  TdxfPictureButton* dxfPictureButton6; // remove one
  TdxfPictureButton* dxfPictureButton7; // up
  TdxfPictureButton* dxfPictureButton8; // down
  TdxfColorButton* dxfColorButton1;     // "Запис"
  TdxfColorButton* dxfColorButton2;     // "Отказ"

  void AddSelected(int insertBefore = -1);
  void AddAll();
  void RemoveSelected();
  void RemoveOfLeftSelection();
  void RemoveAll();
  void MoveSelected(int delta);
  void MoveSelectedTo(int row);
  // Rebuilds the grid's columns and closes with OK.
  void Confirm();

  // Item data roles: the field's index in the data set and the column width (-1 none).
  static constexpr int FieldIndexRole = Qt::UserRole + 1;
  static constexpr int WidthRole = Qt::UserRole + 2;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  friend class TChFieldsList;
  QListWidgetItem* makeItem(int fieldIndex, int width) const;
  bool onRight(int fieldIndex) const;
  void selectRow(QListWidget* list, int row);
  void fill();

  TQorDBGrid* grid_;
};

class TFieldsChoise {
public:
  // Shows the chooser modally for the grid; true when the user confirmed.
  bool Execute(TQorDBGrid* grid);
};

} // namespace Legacy
