#pragma once
// TDriftAttach: the dock pane of a nomenclature window that lists the files
// attached to the current element. The operator attaches a file (the
// ellipsis button of the file column), views it, saves it, prints it and
// edits it in place (TEditAttachThread). Files are stored compressed (zlib)
// in the content row of the attachment; only their base names are kept.
// The hosting object names the procedures of the list (by master ID) and of
// the content row (by attachment ID) and the table both write back to.
//
// A file written out for viewing or printing goes into the pane's private
// temporary folder under its base name, never elsewhere.
//
// TDriftAttachList is the pane's logic without a window; TDriftAttach wires
// the grid, its status bar, the popup items and the dialogs to it.

#include "GlobalUCompression.h"
#include "corvex_global.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class Field;
class QAction;
class QMenu;
class TEditAttachThread;
class TQorDBGrid;
class TQorStoredProcDataSet;
class TUStatusBarSec;
class BookmarkList;

class CORVEX_EXPORT TDriftAttachList {
public:
  explicit TDriftAttachList(const QSqlDatabase& db);
  ~TDriftAttachList();

  void SetProcedures(const QString& attach, const QString& content, const QString& updateTable);

  std::unique_ptr<TQorStoredProcDataSet> dsetAttach;
  int MasterID = 0;
  // The largest file attached, stored by an edit or given back
  // (MaxInflatedSize unless a caller sets less).
  qint64 FileBound = MaxInflatedSize;
  // Fires after every post or delete of a row and after an in-place edit
  // stored a changed file.
  std::function<void()> OnModify;

  // Closes the list; opens it for an ID other than 0.
  void RefreshData(int id);
  // The same, but opens also for 0, and again after a failure.
  void RefreshDataWithParZero(int id);
  // Attaches the file to the current row in one transaction: its base name
  // into FileName, its compressed bytes into the content row. Any failure
  // rolls back, shows "Възникнала е грешка при закачане на файл." and
  // reopens the list; false then.
  bool AttachFile(const QString& fileName);
  // Writes the current row's file, decompressed, to fileName.
  void FileSave(const QString& fileName);
  // "Запис на файл": asks before an existing file is replaced; false when
  // the answer is No.
  bool SaveAs(const QString& fileName);
  // The current row's file written into the private folder, by base name.
  QString WriteTemporary();
  // "Визуализация на файл": opened by the desktop; a failure warns.
  void ViewFile();
  // Prints the marked rows (the current one without marks) on the printer
  // with the index (-1 the default); rows without a file are skipped, and
  // the files that failed are listed in one error at the end.
  void PrintRows(const BookmarkList* marked, int printerIndex);
  // Copies the current attachment's content into a blob field of an open
  // data set, inflated or as stored.
  void SaveToField(Field* field, bool decompress);
  // Starts the in-place edit of the current row's file; false when it could
  // not start.
  bool EditFile();
  // Ends the in-place edits (their files are deleted).
  void StopEdits();
  bool HasFile() const;
  QString Folder() const { return folder_.path(); }
  const std::vector<std::unique_ptr<TEditAttachThread>>& Edits() const { return edits_; }

  static QString PrintCaption();

private:
  std::unique_ptr<TQorStoredProcDataSet> openContent() const;
  QSqlDatabase db_;
  QString contentProc_, updateTable_;
  QTemporaryDir folder_;
  std::vector<std::unique_ptr<TEditAttachThread>> edits_;
};

class CORVEX_EXPORT TDriftAttach : public QWidget {
  Q_OBJECT
public:
  TDriftAttach(QWidget* owner, const QSqlDatabase& db);
  ~TDriftAttach() override;

  TDriftAttachList List;
  void RefreshData(int id);
  void RefreshDataWithParZero(int id);
  void CallOnModify();

  void TntPopupMenu1Popup();
  void N1Click();
  void N2Click();
  void N3Click();
  void NPrintDefaultClick(QAction* sender);
  void QorDBGrid1EditButtonClick();
  void QorDBGrid1AfterChoiceVisibleFields();

  TQorDBGrid* QorDBGrid1;
  TUStatusBarSec* UStatusBarSec1;
  QMenu* TntPopupMenu1;
  QAction *N1, *N2, *N3, *NPrintDefault, *NPrintChoicePrinter;

private:
  void fileColumnReadOnly();
};
