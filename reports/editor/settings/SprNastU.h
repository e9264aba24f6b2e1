#pragma once
// TSprNast ("Настройки"): the output settings of one report. Every control
// writes at once, there is no OK or Cancel ("Изход" closes): the Tunes keys
// of the report's spr row through TDmM::SetTune (a Boolean as "-1" or "0";
// an emptied TextFilePath or RTFs removes its line) and into the window's
// description, and the header columns H, F, Or, Pap, Fonts, T, L, R, B,
// directSp (the empty item stores Null), ExcelFile, ExlKeyField and ft.
//
// Pages: "Файлове" (the text file, the modelled blank, the saving of the
// description as a .SPR file), "Текст" (the texts before and after the
// report with their placeholders @0@ .. @6@), "Печат", "Страници" (the
// page-formatted editor output), "Други" (direct output, zero rows and
// columns, printer, payslips) and "Макетиран Excel" (the sprxls map).
//
// The "Описание" buttons open the blank editor, the payslip designer and
// the continuous-print layout editor; closing, or "Описание" of the blank,
// with "Запис във файл" ticked and no output file is refused with
// "Полето \"Име и път до изходния файл\" трябва да е попълнено!".

#include "vaziruv_global.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class DataSet;
class DataSource;
class MemDataSet;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TDmM;
class TQorDBNavigator;
class TSprDescription;
namespace Legacy {
class TQorDBGrid;
class TStoreForm;
} // namespace Legacy

// The row functions of BeginRow and EndRow (Tunes "SUM(field,len,align)",
// "COUNT(len,align)", "DATE(format,len,align)").
VAZIRUV_EXPORT QString SumRowFunction(const QString& field, int length, int alignment);
VAZIRUV_EXPORT QString CountRowFunction(int length, int alignment);
VAZIRUV_EXPORT QString DateRowFunction(const QString& format, int length, int alignment);
VAZIRUV_EXPORT const QStringList& RowFunctionDateFormats();
// The FishE value of the three payslip edits: each followed by ";".
VAZIRUV_EXPORT QString FishEValue(const QString& width, const QString& lines, const QString& separator);

class VAZIRUV_EXPORT TSprNast : public QDialog {
  Q_OBJECT
public:
  // The report of that number becomes the current spr row of dm.
  TSprNast(TDmM& dm, int reportNumber, QWidget* owner = nullptr);
  ~TSprNast() override;

  TSprDescription& Description() const { return *description_; }

  // The control of a Tunes key (a check box, an edit, a spin box or the
  // radio button that stores true).
  QCheckBox* CheckOf(const QString& key) const;
  QLineEdit* EditOf(const QString& key) const;
  QSpinBox* SpinOf(const QString& key) const;
  QRadioButton* RadioOf(const QString& key, int value) const;

  QTabWidget* Pages;
  QPlainTextEdit* TopMemo;    // " В началото на справката " (H)
  QPlainTextEdit* BottomMemo; // " В края на справката " (F)
  QMenu* PlaceholderMenu;     // "Име на справката" .. "Параметри"
  QMenu* RowFunctionMenu;     // "Сума на колона", "Брой редове", "Форматирана дата"
  QComboBox* DirectSp;        // "Директно в  :"
  QRadioButton* Orientation[2];
  QRadioButton* Paper[3];
  QLineEdit* Fonts;
  QLineEdit* Margin[4];       // T, L, R, B
  QLineEdit* FishWidth;       // "Брой символи"
  QLineEdit* FishLines;       // "Брой редове"
  QLineEdit* FishSeparator;   // "Разделител"
  QPushButton* BlankDescription;      // "Описание"
  QPushButton* PayslipDescription;    // "Описание на бланка"
  QPushButton* ContinuousDescription; // "Описание на непрекъснат печат"
  QPushButton* SaveSpr;               // "Запис"
  QPushButton* ExitButton;            // "Изход"
  QLineEdit* ExcelFile;
  QLabel* KeyFieldName;
  QPushButton* KeyFieldButton;        // "Избор на \"Име на ключово поле\""
  QPushButton* FillKeyValues;         // "Попълване на всички стойности"
  Legacy::TQorDBGrid* ExcelGrid = nullptr;
  TQorDBNavigator* ExcelNavigator = nullptr;

  // Commands of the buttons and menus.
  void InsertPlaceholder(QPlainTextEdit* memo, int code);
  void InsertRowFunction(QLineEdit* edit, int kind);
  bool OpenBlankDescription();
  void OpenPayslipDescription();
  void OpenContinuousDescription();
  // The description in the description-file form into file.
  bool SaveDescriptionTo(const QString& file);
  void ChooseKeyField();
  void ChooseRowField();
  void ChooseRowKeyValue();
  void FillAllKeyValues();
  // The check on closing: false (page "Файлове" shown) while the output
  // file is missing.
  bool CanClose();

  // The designers the buttons open (tests replace them).
  struct Designers {
    std::function<void(TSprDescription&, QWidget*)> blank;
    std::function<void(TSprDescription&, DataSet* result, QWidget*)> payslips;
    std::function<void(TSprDescription&, QWidget*)> continuous;
    std::function<void(DataSet& header, const QString& blankFile, DataSet* result, QWidget*)> commonBlank;
  };
  static Designers& DesignerHooks();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

private:
  void build();
  void load();
  void readFileKeys();
  void enableRules();
  void writeTune(const QString& key, const QVariant& value);
  void writeBool(const QString& key, bool on);
  void writeColumn(const QString& column, const QVariant& value);
  QVariant column(const QString& column) const;
  bool tuneBool(const QString& key, bool missing) const;
  void storeFish();
  bool runFirst();
  std::unique_ptr<MemDataSet> fieldList(bool tag3) const;
  bool chooseField(bool tag3, int& key, int& f);
  std::unique_ptr<MemDataSet> keyValues();
  void loadDescription();
  QCheckBox* check(QWidget* parent, const QString& caption, const QString& key, bool missing = false);
  QLineEdit* textEdit(QWidget* parent, const QString& key, bool removeWhenEmpty = false);
  QSpinBox* spin(QWidget* parent, const QString& key, int from, int to, int missing = 0);
  QRadioButton* radio(QWidget* parent, const QString& caption, const QString& key, int value);

  TDmM& dm_;
  int number_;
  std::unique_ptr<TSprDescription> description_;
  QHash<QString, QWidget*> controls_;
  QHash<QString, QList<QRadioButton*>> radios_;
  QGroupBox* pageStart_ = nullptr;
  QGroupBox* pageEnd_ = nullptr;
  QPlainTextEdit* menuMemo_ = nullptr;
  QLineEdit* menuEdit_ = nullptr;
  QLabel* fishLabels_[3] = {};
  bool loading_ = false;
  std::unique_ptr<DataSource> excelSource_;
  Legacy::TStoreForm* store_;
};
