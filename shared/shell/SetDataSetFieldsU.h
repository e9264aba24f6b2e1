#pragma once
// The dialog "Настройка на полета": the page "Ръчни настройки" (a grid of
// the data set's fields: caption, visibility, format, width) and the page
// "Автоматични настройки" (the list of automatic settings, added from the
// kinds' menu and removed). "Съхрани" hands the document to the caller's
// on-save function and is enabled only while something changed; "Изход"
// closes without asking. The dialog never changes the data set. What it
// edits is TFieldsSettingsModel (FieldsSettingsU.h).

#include "FieldsSettingsU.h"
#include "corvex_global.h"

#include <QDialog>

#include <functional>
#include <memory>

class DataSource;
class QMenu;
class QPushButton;
class QTabWidget;
class TQorDBGrid;
class TQorListView;
class TStoreForm;

using TOnSaveFieldsSettings = std::function<void(const QString& xml)>;

class CORVEX_EXPORT TSetDataSetFields : public QDialog {
  Q_OBJECT
public:
  explicit TSetDataSetFields(QWidget* parent = nullptr);
  ~TSetDataSetFields() override;

  TFieldsSettingsModel Model;
  TOnSaveFieldsSettings OnSave;

  QTabWidget* Pages;
  TQorDBGrid* Grid;
  TQorListView* AutoList;
  QMenu* AutoMenu;
  QMenu* AddMenu;
  QAction* RemoveItem;
  QPushButton* BtnSave;
  QPushButton* BtnExit;
  TStoreForm* StoreForm1;

  void LoadFields(DataSet& dataSet, const QString& xml);
  QString PrepareXML() { return Model.PrepareXML(); }
  // "Съхрани": the document to the on-save function, then not modified.
  void Save();
  // "Премахни": the selected items of the automatic list.
  void RemoveSelected();

private:
  void refreshList();
  void updateButtons();
  std::unique_ptr<DataSource> source_;
};

// Shows the dialog modally over the data set's fields and the document;
// nothing for a null data set or one without fields. parameters: name=value
// lines, FieldsAddCharacteristicsType (a whole number; 1 adds the payroll
// characteristics; anything else raises before the dialog is shown) and
// Caption (the dialog's caption when not empty).
CORVEX_EXPORT void ShowSetDataSetFields(DataSet* dataSet, const QString& xml, const TOnSaveFieldsSettings& onSave,
                                        const QString& parameters = QString());
