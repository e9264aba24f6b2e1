#pragma once
// The report editor "Описание на справка": a modal window over one report
// definition (TSprSetData) whose elements are the window's list. The user
// adds operations from the list's menu "Ново", edits each in its own
// settings dialog, renames the saved positions, deletes, reorders by
// dragging, copies and pastes elements between reports (the clipboard text
// <SprElements> with whole elements), runs the report ("Визуализация") and
// hands it to the caller's save callback ("Съхрани"); the editor never
// stores the report itself.
//
// While an element's dialog is open it works on copies of the report's
// source and parameter table already put through the elements above it
// (TSprSetData::RunStepsAbove): above the first selected element, or all of
// them when none is selected. Unless "С данни при описание" is ticked the
// building steps give the structure only. An error while the copies are made
// or previewed ends that edit before its dialog: the element stays as it was
// and the error is shown; the window stays open.
//
// Gravik's settings dialogs are bound by name when an edit needs them (the
// grouping through the shared library's ExpDataSetGroupSettings); the two
// result dialogs are this library's own.
//
// Modified: set by adding (as soon as the item is appended), by a changed
// element, deleting, pasting and reordering; cleared after loading and after
// a save the callback accepted. "Съхрани" is enabled exactly while it is set.
// Closing with changes asks whether to save: Cancel stays, Yes closes only
// when the callback accepted the report, No closes without saving.

#include "SprSetData.h"
#include "wenlo_global.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class DataSet;
class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class TQorListView;

using TSprSaveCallback = std::function<bool(const QString& reportXML)>;

// The table-result settings dialog over the editor's two copies, captioned
// caption and loaded with element; true on OK with element replaced by the
// dialog's text.
WENLO_EXPORT bool EditTableResultInDialog(DataSet* source, DataSet* params, QString& element, const QString& caption,
                                          QWidget* parent);
// The same for the blank-result settings dialog.
WENLO_EXPORT bool EditBlankResultInDialog(DataSet* source, DataSet* params, QString& element, const QString& caption,
                                          QWidget* parent);

class WENLO_EXPORT TSprDescription : public QDialog {
  Q_OBJECT
public:
  // addParams: name=value lines; FieldsAddCharacteristicsType is read (a
  // value that is no integer raises EConvertError).
  TSprDescription(DataSet* source, DataSet* params, TSprSaveCallback onSave, const QString& addParams,
                  QWidget* parent = nullptr);
  ~TSprDescription() override;

  // Loads the report (not well-formed XML raises EQorException), sets the
  // caption "Описание на справка - " + its name and clears Modified.
  void LoadReport(const QString& reportXML);

  TSprSetData& Definition() { return *definition_; }
  bool Modified() const { return modified_; }
  void SetModified(bool value);
  int FieldsAddCharacteristicsType = 0;

  // The adder of a kind: asks the name (or, for the two results, opens the
  // dialog first) and appends the element.
  void AddNew(TSprElementKind kind);
  // "Редакция": edits the first selected element in its dialog.
  void N1Click();
  // The edit operation of the element's kind; true when the element changed.
  bool EditElement(TSprDescrData& element);
  // "Изтриване": asks once, then removes every selected element.
  void N5Click();
  // "Копирай" and "Постави".
  void NCopyClick();
  void NPasteClick();
  // "Съхрани": the report to the callback; true when it accepted it.
  bool Save();
  // "Визуализация": runs the whole report over the real tables.
  void BitBtn3Click();
  // The preview into the two copies (see the header's opening).
  void RunStepsAbove(std::unique_ptr<MemDataSet>& source, std::unique_ptr<MemDataSet>& params);
  // The number of a new Divide or TableResult element (the largest so far + 1); 1 otherwise.
  static int NewID(TSprElementKind kind);
  // May the window close (asks when there are changes).
  bool FormCloseQuery();

  QPushButton* BitBtn2; // "Съхрани"
  QPushButton* BitBtn3; // "Визуализация"
  QCheckBox* CBWithData;
  QPushButton* BitBtn5; // "Изход"
  TQorListView* ListView1;
  QMenu* PopupMenu1;
  QMenu* N2; // "Ново"
  QAction* N1;
  QAction* N5;
  QAction* NCopy;
  QAction* NPaste;
  // The adder of a kind in the menu "Ново".
  QAction* AdderOf(TSprElementKind kind) const;
  // The element of a list item.
  static TSprDescrData* RecordOf(const QTreeWidgetItem* item);

  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QTreeWidgetItem* appendItem(TSprDescrData* record);
  void appendElement(std::unique_ptr<TSprDescrData> record);
  void syncOrderFromList();
  void updateActions();
  void refreshCaption(QTreeWidgetItem* item);
  int previewCount() const;
  // The work copies put through the elements above; false after showing an error.
  bool makePreview(std::unique_ptr<MemDataSet>& source, std::unique_ptr<MemDataSet>& params);
  bool editWithGravik(TSprDescrData& element);
  bool editFieldCharacteristics(TSprDescrData& element);
  bool editPosition(TSprDescrData& element);
  bool editResult(TSprDescrData& element);
  void addResult(TSprElementKind kind);
  void guarded(const std::function<void()>& action);

  std::unique_ptr<TSprSetData> definition_;
  TSprSaveCallback onSave_;
  bool modified_ = false;
  bool closing_ = false;
  QList<std::pair<TSprElementKind, QAction*>> adders_;
};

// The editor for one call: loads the report (its errors raise before the
// window shows), keeps the window's state per operator when the module flag
// is set, and returns when the window closes.
WENLO_EXPORT void ShowSprDescription(DataSet* source, DataSet* params, const QString& reportXML,
                                     const TSprSaveCallback& onSave, const QString& addParams);
