#pragma once
// TDriftMemo: the dock pane of a nomenclature window that shows and edits a
// plain text field of the current element. The hosting object binds the memo
// to a data source and field (SetDataSource). While the pane is dragged the
// memo is unbound (its pending edit posted first) and bound again when the
// drag ends. Leaving the memo posts the pending edit; Ctrl+S posts it and
// Ctrl+A selects the text, only with Ctrl alone held.
//
// TDriftMemoBinding is the memo's tie to its field without a window.

#include "DataSource.h"
#include "corvex_global.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class DataFieldLink;
class QPlainTextEdit;
class QorXmlNode;

class CORVEX_EXPORT TDriftMemoBinding {
public:
  void SetDataSource(DataSource* source, const QString& fieldName);
  DataSource* Source() const { return source_; }
  QString FieldName() const { return fieldName_; }
  DataFieldLink* Link() const { return link_.get(); }
  // The open data set of the bound source, or null.
  class DataSet* OpenDataSet() const;
  // Posts or drops the pending edit when the data set is open.
  void CheckBrowseMode() const;
  // Start of a drag: remembers the source, posts the pending edit, unbinds.
  void StartDock();
  // End of a drag: binds the remembered source again.
  void EndDock();
  // The keys: true when the key was a command of the memo. Only with the
  // data set open and Ctrl alone: Ctrl+S posts (selectAll is set for Ctrl+A).
  bool KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& selectAll) const;
  ~TDriftMemoBinding();

private:
  QPointer<DataSource> source_;
  QString fieldName_;
  QPointer<DataSource> remembered_;
  std::unique_ptr<DataFieldLink> link_;
};

class CORVEX_EXPORT TDriftMemo : public QWidget {
  Q_OBJECT
public:
  explicit TDriftMemo(QWidget* owner);
  ~TDriftMemo() override;

  TDriftMemoBinding Binding;
  void SetDataSource(DataSource* source, const QString& fieldName);

  void DefaultVisualSettings();
  void LoadVisualSettings(const QorXmlNode* node);
  void PrepareVisualSettings(QorXmlNode* node) const;

  void FormStartDock();
  void FormEndDock();
  void TntDBMemo1Exit();
  // Handles the key of the memo; true when it was taken.
  bool TntDBMemo1KeyDown(int key, Qt::KeyboardModifiers modifiers);

  QWidget* Panel1;
  QPlainTextEdit* TntDBMemo1;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void showField();
  void wireLink();
  bool showing_ = false;
};
