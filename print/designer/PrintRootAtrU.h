#pragma once
// TPrintRootAtr "Общи настройки": edits the root settings of a description
// (TPrintRootSettings) on two pages, "Общи настройки" and "Допълнителни
// настройки". The second page shows the groups of the chosen action type
// (cbTypeBlankChange) and enables controls by their switches. The external
// command is only edited here. Given the designer, the text edits (path,
// command, question text, PDF name, save path, creator name) take the codes
// menu "Полета", "Параметри", "Променливи" and show their readable form in a
// panel "превод" beside them.
//
// "Вид документ" is a choice edit over the document kinds (TDocKinds, opened
// when the dialog is made) that shows and chooses a kind by its Name; its
// push button runs the documents module's chooser (ChooseDocKind). When the
// kinds cannot be loaded the line is read-only and shows the DocKind read
// from the description, which is written back unchanged.

#include "lumeno_global.h"

#include "PrintRootSettings.h"
#include "QorEditU.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QDoubleSpinBox;
class QSpinBox;
class QTabWidget;
class QWidget;
class TDesignerContext;
class TDocKinds;

class LUMENO_EXPORT TPrintRootAtr : public QDialog {
  Q_OBJECT
public:
  explicit TPrintRootAtr(QWidget* parent = nullptr, TDesignerContext* designer = nullptr);
  ~TPrintRootAtr() override;

  // Controls from values (the paper by index) and back.
  void LoadFrom(const TPrintRootSettings& settings);
  void StoreTo(TPrintRootSettings& settings) const;
  // The nested (detail) variant: the page settings and the second page are disabled.
  void SetDetail(bool detail);
  // The stored model ("Модел от ном. Файлове"): the common nomenclatures'
  // file chooser from the current ID; a choice keeps the ID and shows the
  // file's name. Nothing changes without a choice.
  void ChooseStoredModel();
  int StoredModelID() const { return storedModelID_; }
  // The chooser (replaceable in tests): true with the chosen ID.
  std::function<bool(int& id)> chooseStoredModel;
  // The name shown for a stored model (replaceable in tests).
  std::function<QString(int id)> storedModelName;
  // Visibility of the second page's groups by the action type.
  void cbTypeBlankChange();
  // "Опресни": the sheet names of the model file.
  void RefreshSheetNames();
  // The push button of "Вид документ": the documents module's chooser with
  // the current kind's ID; the kinds are opened anew in every case and the
  // resulting kind becomes current.
  void ChooseDocKind();
  // Whether the document kinds could be loaded.
  bool DocKindsLoaded() const;

  QTabWidget* pages = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnFont = nullptr;
  QComboBox* cbPaper = nullptr;
  QComboBox* cbTypeBlank = nullptr;
  QComboBox* cbSheet = nullptr;
  QComboBox* cbFileType = nullptr;
  QCheckBox* chDirectPrint = nullptr;
  QCheckBox* chDirectPrintNoDialog = nullptr;
  QCheckBox* chDosFormat = nullptr;
  QCheckBox* chUnicode = nullptr;
  QLabel* lbPath = nullptr;
  QLineEdit* edPath = nullptr;
  QGroupBox* gbFileStream = nullptr;
  QGroupBox* gbDirectPrint = nullptr;
  QGroupBox* gbNotModal = nullptr;
  QGroupBox* gbModelSource = nullptr;
  QGroupBox* gbPath = nullptr;
  QGroupBox* gbStoredModel = nullptr;
  QGroupBox* gbSpreadsheet = nullptr;
  QGroupBox* gbSaveToFile = nullptr;
  QGroupBox* gbDocument = nullptr;
  QGroupBox* gbActMulti = nullptr;
  TQorEdit* docKindLine = nullptr;
  QCheckBox* chFixedSourcePath = nullptr;

private:
  // The edit, with the codes menu and the panel "превод" when there is a designer.
  QWidget* CodeEdit(QLineEdit* edit);
  void UpdateEnabling();
  void BrowsePath();

  TDesignerContext* designer_;
  QString fieldCategories_;
  TPrintRootSettings values_;
  QFont font_;
  QSpinBox* seCopies_;
  QRadioButton* rbPortrait_;
  QRadioButton* rbLandscape_;
  QRadioButton* rbCopy0_;
  QRadioButton* rbCopy1_;
  QCheckBox* chSingly_;
  QCheckBox* chShowInd_;
  QComboBox* cbTransform_;
  QComboBox* cbCategories_;
  // Margins in millimetres with their fractions, as the engine reads them.
  QDoubleSpinBox* seTop_;
  QDoubleSpinBox* seBottom_;
  QDoubleSpinBox* seLeft_;
  QSpinBox* seDefLeft_;
  QSpinBox* seDefRight_;
  QSpinBox* seHeader_;
  QSpinBox* seFooter_;
  QCheckBox* chHeaderFirst_;
  QCheckBox* chFooterLast_;
  QRadioButton* rbModelFile_;
  QRadioButton* rbModelNom_;
  QLineEdit* edStoredModel_;
  int storedModelID_ = 0;
  void showStoredModel();
  QRadioButton* rbExcel_;
  QRadioButton* rbOpenOffice_;
  QCheckBox* chSaveInTemp_;
  QGroupBox* gbSaveSettings_;
  QLineEdit* edSavePath_;
  QCheckBox* chViewAfterSave_;
  QCheckBox* chFixedPathExcel_;
  QCheckBox* chExistWarnExcel_;
  QCheckBox* chMultiFile_;
  QCheckBox* chFixedPath_;
  QCheckBox* chSaveMsg_;
  QCheckBox* chExistWarn_;
  QCheckBox* chHideError_;
  QCheckBox* chQuestion_;
  QLabel* lbTextMsg_;
  QLineEdit* edTextMsg_;
  QCheckBox* chEnableCmd_;
  QLabel* lbCommand_;
  QLineEdit* edCommand_;
  QCheckBox* chActMulti_;
  QCheckBox* chNotModal_;
  QCheckBox* chUseFileStream_;
  QLineEdit* edPdfName_;
  QComboBox* cbInitKind_;
  QLabel* lbCreator_;
  QLineEdit* edCreator_;
  std::unique_ptr<TDocKinds> docKinds_;
  // The kind to write when the user chooses none: the one read, if any.
  std::optional<int> docKindRead_;
  bool docKindChanged_ = false;
  void showDocKind(int id);
};
