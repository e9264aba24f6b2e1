#pragma once
// TSetTextTemplates "Текстови шаблони": the editor of a description's text
// templates. The designer loads the description's TextTemplates text into
// memAll (LoadTextTemplates), calls FillFromTable, shows the editor and, on
// "Промени", takes SaveToXML as the new element.
//
// memMaster holds one row per template (ID, Name "Наименование", unique and
// required, DefValue the not-found text, EmptyValue the empty-key text);
// memTextTemplates one row per key of the current template (IDMaster, Key
// "Ключ", required, Value). A duplicate name or a row without name or key is
// refused with a message naming the field and nothing is posted. The three
// text boxes' menu "Добавяне на параметър" inserts "TP" + number + "TP" at
// the caret. Closing posts pending edits first; with changes and without
// "Промени" it asks "Желаете ли да запишете направените промени?" (Yes saves,
// No discards, Cancel stays).

#include "lumeno_global.h"

#include "DataSource.h"
#include "MemDataSet.h"

#include <QDialog>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class TQorDBGrid;
class TStoreForm;
class TUStatusBarSec;

class LUMENO_EXPORT TSetTextTemplates : public QDialog {
  Q_OBJECT
public:
  explicit TSetTextTemplates(QWidget* owner);
  ~TSetTextTemplates() override;

  MemDataSet memMaster, memTextTemplates, memAll;
  DataSource dsMaster, dsTextTemplates;
  TQorDBGrid *grdMaster, *grdTextTemplates;
  TUStatusBarSec *sbMaster, *sbTextTemplates;
  QPlainTextEdit *memEmptyValue, *memDefValue, *memValue;
  QSplitter *splMain, *splTop, *splBottom;
  QPushButton *btnOK, *btnCancel;
  QMenu* PopupMenu1;
  QAction* NAddParam;
  TStoreForm* StoreForm1;
  // A row of either table was posted or deleted since the window was shown.
  bool Modified = false;

  // Distributes memAll into memMaster and memTextTemplates.
  void FillFromTable();
  // The version 2 TextTemplates element of the templates, followed by CR LF.
  QString SaveToXML();
  // "Добавяне на параметър" over target: asks the number and inserts the
  // placeholder at its caret, its table put into edit mode first.
  void AddParameter(QPlainTextEdit* target);

  void done(int result) override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool postPending();
  void checkTemplate(DataSet& ds);
  void checkKey(DataSet& ds);
  QPlainTextEdit* menuTarget_ = nullptr;
  int nextID_ = 1;
  bool shownOnce_ = false;
};
