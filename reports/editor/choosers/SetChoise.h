#pragma once
// TSetChoise ("Селекция на видими полета"): picks an ordered subset of a list
// of items. Lists in and out are name=value lines: name the item number,
// value its caption; the chosen list keeps the order of its lines and may
// hold items the full list lacks.
//
// The buttons add the selected items (or all) to the chosen list, remove
// the selected chosen items (or all), and move the selected chosen items one
// place up or down; a move needs a consecutive selection, otherwise
// "Изберете последователни полета" is shown and nothing moves. Keys: Right
// adds (Left in the full list removes the same item), Left removes,
// Ctrl+Right adds all, Ctrl+Left removes all, Ctrl+Up / Ctrl+Down move,
// Enter confirms, Esc cancels; a double-click adds or removes. Dragging
// from the full list into the chosen list adds at the drop position, within
// the chosen list moves there, from the chosen list to the full list removes.
//
// TSetChoiseList holds the two lists and their operations without a window.

#include "vaziruv_global.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

class VAZIRUV_EXPORT TSetChoiseList {
public:
  struct Entry {
    int number = 0;
    QString caption;
  };
  enum MoveResult { Moved, Unchanged, NotConsecutive };

  QList<Entry> all;
  QList<Entry> chosen;

  static QList<Entry> FromLines(const QStringList& lines);
  QStringList ChosenLines() const;
  QStringList ChosenCaptions() const;
  bool IsChosen(int number) const;
  // The full-list entries at the indices, in their order, that are not yet
  // chosen, inserted at position (the end when -1); their new positions.
  QList<int> Add(QList<int> allIndices, int position = -1);
  QList<int> AddAll();
  void Remove(QList<int> chosenIndices);
  void RemoveAll() { chosen.clear(); }
  // The selected chosen entries one place up (-1) or down (+1); the
  // selection follows them.
  MoveResult Move(QList<int>& selection, int delta);
  // The selected chosen entries taken out and put, in their order, before
  // the entry at position (the end when -1; one place further when the
  // selection lies before it); the selection follows them. Nothing moves
  // when every entry is selected.
  MoveResult MoveTo(QList<int>& selection, int position);
};

class VAZIRUV_EXPORT TSetChoise : public QDialog {
  Q_OBJECT
public:
  TSetChoise(QWidget* owner, const QStringList& all, const QStringList& chosen);

  QLabel* AllCaption;
  QLabel* ChosenCaption;
  QListWidget* AllList;
  QListWidget* ChosenList;
  QToolButton* btnAdd;
  QToolButton* btnAddAll;
  QToolButton* btnRemove;
  QToolButton* btnRemoveAll;
  QToolButton* btnUp;
  QToolButton* btnDown;
  QPushButton* btnOk;
  QPushButton* btnCancel;

  // The chosen list after OK, in its order.
  QStringList ChosenLines() const { return list_.ChosenLines(); }
  QStringList ChosenCaptions() const { return list_.ChosenCaptions(); }

  void AddSelected();
  void AddAll();
  void RemoveSelected();
  void RemoveAll();
  void MoveSelected(int delta);
  // A drop from one list (source) on a row of another (or the same); -1
  // when no row is under the drop.
  void DropRows(QListWidget* source, QListWidget* target, int row);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void refill(const QList<int>& select);
  TSetChoiseList list_;
};
