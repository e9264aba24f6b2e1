#pragma once
// TDriftEditor: the dock pane of a nomenclature window that shows and edits a
// rich text of the current element through the shared rich-text editor
// (TQorEditor): the plain text in DataField and the RTF in DataFieldRTF.
// Deactivating the pane and the start of a drag store the editor's changes
// into the fields; a drag also unbinds the editor until it ends.

#include "corvex_global.h"

#include <QString>
#include <QWidget>

class DataSet;
class QorXmlNode;
class TQorEditor;

class CORVEX_EXPORT TDriftEditor : public QWidget {
  Q_OBJECT
public:
  explicit TDriftEditor(QWidget* owner);

  DataSet* GetDataSet() const;
  void SetDataSet(DataSet* dataSet);
  QString GetDataField() const;
  void SetDataField(const QString& field);
  QString GetDataFieldRTF() const;
  void SetDataFieldRTF(const QString& field);

  void DefaultVisualSettings();
  void LoadVisualSettings(const QorXmlNode* node);
  void PrepareVisualSettings(QorXmlNode* node) const;

  void FormDeactivate();
  void FormStartDock();
  void FormEndDock();

  QWidget* Panel1;
  TQorEditor* QorEditor;

protected:
  void changeEvent(QEvent* event) override;

private:
  DataSet* remembered_ = nullptr;
};
