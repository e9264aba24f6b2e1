#pragma once
// TNoEndPrintEdit: the editor of the continuous print's layout,
// "Описание на непрекъснатия печат". Rows are made only by its buttons
// ("Избраното поле", "Име на фирма", "От дата", "До дата", "Константа"),
// before the current row or at the end; the grid edits each row's place
// and box count (the label only on constant rows); "Настройка на полето"
// and "Общи настройки на листа" open TPaperTunes. The layout is loaded from
// and saved to ".nep" files; closing writes a changed layout into the
// description's Tunes (and the current definition's, through the call's
// data module).

#include "vaziruv_global.h"

#include "NoEndPrintLayout.h"

#include <QDialog>

#include <functional>

class DataSet;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TSprDescription;
namespace Legacy {
class TStoreForm;
}

// The .nep file name: (parent, save, folder) -> the chosen name, empty when
// cancelled. Empty: the open and save dialogs.
using NoEndPrintFileChooser = std::function<QString(QWidget* parent, bool save, const QString& folder)>;
VAZIRUV_EXPORT NoEndPrintFileChooser& NoEndPrintFileChooserHook();

class VAZIRUV_EXPORT TNoEndPrintEdit : public QDialog {
  Q_OBJECT
public:
  // fields: the data set whose visible fields are offered (the
  // description's result table when null).
  TNoEndPrintEdit(QWidget* owner, TSprDescription* description, DataSet* fields = nullptr);

  QListWidget* FldList;
  QPushButton* AddFields;   // "Избраното поле" / "Избраните полета"
  QPushButton* AddFirm;     // "Име на фирма"
  QPushButton* AddFromDate; // "От дата"
  QPushButton* AddToDate;   // "До дата"
  QPushButton* AddConstant; // "Константа"
  QRadioButton* BeforeCurrent; // "Преди текущия ред"
  QRadioButton* AtEnd;         // "В края на таблицата"
  QTableWidget* Grid;
  QLineEdit* Picture;       // "Бланка"
  QPushButton* LoadButton;
  QPushButton* SaveButton;
  QPushButton* ExitButton;  // "Изход"
  Legacy::TStoreForm* SF;   // the window's state per operator

  const NoEndPrintLayout& layout() const { return layout_; }
  bool changed() const { return changed_; }

  void AddSelectedFields();
  // A placeholder row: 0 firm name, 1 from date, 2 to date.
  void AddPlaceholder(int which);
  void AddConstantRow();
  // "Настройка на полето" on the current row; "Общи настройки на листа".
  void EditRow();
  void EditPage();
  bool LoadSettings();
  bool SaveSettings();
  void SaveToDefinition();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void insertRow(const NoEndPrintRow& row);
  void fillGrid();
  void takeGrid();

  TSprDescription* description_;
  NoEndPrintLayout layout_;
  int oldRowCount_ = 0;
  bool changed_ = false;
  bool filling_ = false;
};
