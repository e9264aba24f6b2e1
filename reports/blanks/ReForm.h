#pragma once
// TReForm: the blank editor "Редактор". A blank is written as rich text; the
// fields of a data set and the named tables are offered as parameters that
// are inserted as placeholders (grammar in BlankFill.h), the fixed values and
// the employer's fields through the editor's pop-up menu. "Печат на бланка"
// fills the blank for every record in print mode ("Печат": one page per
// record in the preview) or edit mode ("Редакция": the copies joined in the
// text editor, or written to the output file when one is set).
//
// Opened for a report description (the blank file is its Tunes RTFs, kept
// there again when chosen or saved; FieldBold and RTFFormat are read from
// the Tunes) or for a blank file with named tables (the library's exports).
// A blank file that does not exist leaves the editor empty with the file's
// name in the caption; saving writes that file.

#include "BlankFill.h"
#include "vaziruv_global.h"

#include <QDialog>

#include <functional>

class DataSet;
class Field;
class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTextCharFormat;
class QTextEdit;
class QToolButton;
class TSprDescription;
namespace Legacy {
class TStoreForm;
}

// How the editor asks for a file: (parent, save, title, filters, initial
// folder) -> the chosen file, empty when cancelled. An empty function
// restores the file dialogs.
using BlankFileChooser = std::function<QString(QWidget* parent, bool save, const QString& title, const QString& filters,
                                               const QString& folder)>;
VAZIRUV_EXPORT void SetBlankFileChooser(BlankFileChooser chooser);

class VAZIRUV_EXPORT TReForm : public QDialog {
  Q_OBJECT
public:
  // For a report description (not owned).
  TReForm(QWidget* owner, TSprDescription* description);
  // For a blank file with named tables (may be null; not owned). Raises
  // "Директорията \"<file>\" не може да бъде създадена!" when the file's
  // folder is missing and cannot be made.
  TReForm(QWidget* owner, const BlankTables* tables, const QString& blankFile);
  ~TReForm() override;

  QTextEdit* Editor = nullptr;
  QListWidget* ParmList = nullptr;
  QPushButton* SpeedButton11 = nullptr; // "Добави име"
  QPushButton* addBtn = nullptr;        // "Добави стойност"
  QPushButton* SpeedButton12 = nullptr; // "Добави име и стойност"
  QLineEdit* WidthEdit = nullptr;       // "Фиксирана ширина"
  QRadioButton* LeftRB = nullptr;
  QRadioButton* CenterRB = nullptr;
  QRadioButton* RightRB = nullptr;
  QRadioButton* RadioButton1 = nullptr; // "Без подравняване"
  QToolButton* Blanka = nullptr;        // "Печат на бланка"
  QToolButton* DropDown = nullptr;
  QMenu* PMDropDown = nullptr;
  QAction* DDP = nullptr; // "Печат"
  QAction* DDR = nullptr; // "Редакция"
  QMenu* ParamsPopup = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* DateItem = nullptr;
  QAction* NumberItem = nullptr;
  QAction* TableItem = nullptr;
  QAction* DayItem = nullptr;
  QAction* MonthWordsItem = nullptr;
  QAction* MonthNumberItem = nullptr;
  QAction* YearItem = nullptr;
  QAction* FormatItem = nullptr;
  QAction* WordsItem = nullptr;
  QAction* LoadReportItem = nullptr;
  QAction* FBold = nullptr;
  QAction* DosAction = nullptr;
  QLabel* StatusPos = nullptr;
  QLabel* StatusModified = nullptr;
  QFontComboBox* FCB = nullptr;
  QComboBox* CFS = nullptr;
  QToolButton* BoldButton = nullptr;
  QToolButton* ItalicButton = nullptr;
  QToolButton* UnderlineButton = nullptr;
  QToolButton* LeftAl = nullptr;
  QToolButton* CenterAl = nullptr;
  QToolButton* RightAl = nullptr;
  Legacy::TStoreForm* SF = nullptr;

  // The record data set of a run; the data set whose visible fields from
  // index first on are the parameters; the period.
  void SetDataSet(DataSet* dataSet) { records_ = dataSet; }
  void SetFieldsDataSet(DataSet* dataSet, int first);
  void SetPeriod(double fromDate, double toDate);
  void SetOutputFileName(const QString& file) { outputFile_ = file; }
  // Print mode ("Печат") or edit mode ("Редакция").
  void SetPrintMode(bool print);
  bool PrintMode() const;
  QString FileName() const { return fileName_; }
  // -1 when no existing blank file was loaded at creation.
  int tag() const { return tag_; }

  // "Печат на бланка": fills and delivers (raises what the fill raises).
  void BlankaLastClick();

  // Parameters.
  void FillParamList();
  void BuildParamsPopup();
  // 0 "{FirmaName}", 1 "{$y$temDate}", 2 "{Period_Date_From}", 3
  // "{Period_Date_To}", 4 "{RowsInPage.n}" (n asked), 5 "{Parameters}".
  void InsertFixedPlaceholder(int index);
  void InsertEmployerField(const QString& fieldName);
  void AddName();                           // "Добави име"
  void AddNameAndValue();                   // "Добави име и стойност"
  void AddValue(QAction* sender = nullptr); // "Добави стойност" and the items of PopupMenu1
  // 0 none or mixed, 1 numeric, 2 date, 3 table.
  int SelectionKind() const;
  // Shows the items of PopupMenu1 for the selection; false cancels it.
  bool PreparePopupMenu1();
  // The table placeholder with a description file for the first selected item.
  void InsertTableWithReport(const QString& file);

  // Caret and placeholders: position is a character position of the editor.
  bool SelectPlaceholderAt(int position);
  void SelectPlaceholderAtCaret();

  // Formatting of the selection (or of what is typed next).
  void SetBold(bool on);
  void SetItalic(bool on);
  void SetUnderline(bool on);
  void SetAlignment(Qt::Alignment alignment);

  // Files.
  void FileNew();
  bool FileOpen();
  bool FileSave();
  bool FileSaveAs();
  void FilePrint();
  // False when the user cancels (the document modified and Cancel chosen).
  bool CheckFileSave();
  bool LoadBlank(const QString& file);
  // Finds text forward (letter case counts) from the selection's end.
  bool FindNext(const QString& text);
  // The blank's plain text to the DOS print.
  bool DosView();
  void ToggleFieldBold();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  explicit TReForm(QWidget* owner);
  void Initialize();
  QString ChooseBlankFile();
  void SetFileName(const QString& name);
  bool writeBlank(const QString& file);
  void insertTexts(const QStringList& texts);
  void mergeFormat(const QTextCharFormat& format);
  void updateFromSelection();
  void updateCaretPosition();
  void selectFieldInList(const QString& name);
  bool isOfferedField(const QString& name) const;
  void collectAndDeliver();
  void saveFilledBlank(const QTextDocument& merged);
  void restoreState();
  void saveState();
  QString alignmentArg() const;
  QString widthArg() const;

  TSprDescription* description_ = nullptr;
  bool forBlank_ = false;
  QString blankFile_;
  const BlankTables* tables_ = nullptr;
  QString fileName_;
  QString outputFile_;
  DataSet* records_ = nullptr;
  DataSet* fields_ = nullptr;
  int firstField_ = 1;
  double fromDate_ = 0;
  double toDate_ = 0;
  bool updating_ = false;
  bool skipCaret_ = false;
  int tag_ = 0;
};
