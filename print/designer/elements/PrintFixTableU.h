#pragma once
// TPrintFixTable "Добавяне на фиксирана таблица" / "Редакция на Фиксирана
// таблица": the dialog of a FixTable element. The table is typed in the
// shared fixed-table editor frame TFrFixTable; the dialog adds the
// element's name, the codes and template-function menu of the grid's cells
// (the element text menu), the translation panel and the element text (the
// frame's FixTable document whose root carries ObjectTypeIdx "15" and
// ObjectName).
//
// Closing otherwise than by "Добави" with the table modified asks
// "Желаете ли да запишете направените промени?": Yes closes as "Добави",
// No without saving, Cancel keeps the window open.

#include "DataElements.h"
#include "ElementDialog.h"

class DataSet;
class MemDataSet;
class QLineEdit;
class QMenu;
class QPushButton;
class TFrFixTable;
class TQorTranslatePanel;

class LUMENO_EXPORT TPrintFixTable : public TElementDialog {
  Q_OBJECT
public:
  // editing: the edit caption "Редакция на Фиксирана таблица" and the
  // confirming button "Промени".
  explicit TPrintFixTable(TDesignerContext& designer, bool editing = false);

  QLineEdit* editObjectName;
  TQorTranslatePanel* QorTranslatePanel1;
  TFrFixTable* Frame;
  QMenu* PopupMenu;
  QPushButton *btnAdd, *btnCancel;
  QString ElementXML;

  // The frame loads the table from text (raises for a text that is not
  // XML or a column without a whole-number ID); the name from its root.
  void LoadFromXML(const QString& text);
  QString SaveToXML();
  // Into the open cell editor at its caret (over its selection), or over
  // the current cell's whole value when no editor is open.
  void InsertIntoCell(const QString& text);

  // The current cell's text made readable; empty without a table.
  QString TranslatedCellText();
  // The table's copy with every string field translated, shown read-only
  // through the common viewer; nothing without a table.
  void ShowTranslatedTable();

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  bool clickShown_ = false;
  bool shown_ = false;
};
