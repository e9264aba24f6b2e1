#pragma once
// TQorDBGridMultiEdit: the multi-row edit of a TQorDBGrid (Ctrl+F8). One
// field, the grid's selected field, is changed in the marked rows, or in the
// rows of the marked block when no row is marked. The parameter comes from a
// constant, another field of the row, a numeric constant shared out in
// proportion to another field, or an imported file matched by a key; a
// formula combines it with the field's current value.
//
// On OK the choices are checked, the user confirms, and every row is edited
// and posted one by one under the progress window. A row that fails (a
// conversion, a division by zero, a field that refuses the value, a post)
// adds an error line and keeps its stored values; the other rows go on. A run
// that has to stop (a constant to share out that is not a number, a row
// whose key is no longer found) says why and how many rows were posted.
//
// When the selected field has a column choice, the source and formula lists
// are off and the parameter is a record chosen from that choice's list (the
// edit udbeNomField in place of the constant), written into every row as the
// choice writes it. The choice edits sit above this layer: they bind the
// choice through SetColumnChoiceBinder.
//
// The choice of fields (base field, import, its key fields) is held in the
// one-row table memBaseFielld, as the edits write it; the lists the user
// chooses from are memChoiceField (the visible fields of the grid's data set)
// and memImportFields (the fields of the imported data).

#include "MemDataSet.h"
#include "corvex_global.h"

#include <QDialog>
#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

class DataSource;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SqlDataSet;
class TQorDBGrid;
class TQorInd;
class Field;

class CORVEX_EXPORT TQorDBGridMultiEdit : public QDialog {
  Q_OBJECT
public:
  enum TSourceType { stConstant = 0, stField = 1, stProportional = 2, stImport = 3 };

  TQorDBGridMultiEdit(QWidget* owner, TQorDBGrid* grid);
  ~TQorDBGridMultiEdit() override;

  QComboBox* cbSourceType;
  QGroupBox* gbParams;
  QLabel* lblImport;
  QComboBox* udbeImport;
  QLabel* lblKeyFieldImport;
  QComboBox* udbeKeyFieldImport;
  QLabel* lblKeyFieldData;
  QComboBox* udbeKeyFieldData;
  QLabel* lblBaseField;
  QComboBox* udbeBaseField;
  QLabel* lblBaseConst;
  QLineEdit* EditBaseConst;
  QCheckBox* chboxUseAsNumeric;
  QComboBox* cbFormula;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  MemDataSet memBaseFielld;
  MemDataSet memChoiceField;
  MemDataSet memImportFields;
  MemDataSet memImportData;
  std::unique_ptr<SqlDataSet> dsetImports;
  // The value chosen from a column choice: one row of ID (the chosen key) and
  // Name (its text); udbeNomField shows Name and writes the key into ID.
  MemDataSet memNomField;
  QWidget* udbeNomField = nullptr;

  // A column choice as bound by the layer of the choice edits: its edit, made
  // on gbParams over memNomField (NomSource), and the writer of a chosen ID
  // and Name into the grid's current row.
  struct TColumnChoice {
    QWidget* Edit = nullptr;
    std::function<void(const QVariant& id, const QVariant& name)> Write;
  };
  // Gives the column choice of a field of the dialog's grid (no Edit: none).
  using TColumnChoiceBinder = std::function<TColumnChoice(TQorDBGridMultiEdit& dialog, const QString& fieldName)>;
  static void SetColumnChoiceBinder(TColumnChoiceBinder binder);
  TQorDBGrid* Grid() const { return grid_; }
  DataSource* NomSource() const { return nomSource_.get(); }
  bool HasColumnChoice() const { return bool(choice_.Edit); }
  // Opens memNomField with one empty row, ID of the type of the choice's key.
  void OpenNomField(FieldType idType);

  // The error lines of the last run ("Ред <n> Грешка: <message>").
  QStringList Errors;
  // Why the last run stopped before its end (empty when it did not) and the rows it posted.
  QString StopReason;
  int PostedRows = 0;

  TSourceType SourceType() const;
  void cbSourceTypeChange();
  void chboxUseAsNumericClick() { SetFormVariablesByFieldType(); }
  // The chosen import changed: its data is loaded and its fields listed.
  void memBaseFielldImportIDChange();
  void SetFormVariablesByFieldType();
  void ReFillcbFormula();
  bool CheckRequiredData() const;
  // The confirmed run: position, handlers and controls are kept and put back,
  // errors are shown, the grid's marks are cleared.
  void RunConfirmed();
  void DoMultiEdit();
  bool DoMultiEditForModalInd();
  void DoMultiEditForRowSelection(TQorInd& ind);
  void DoMultiEditForBlockSelection(TQorInd& ind);
  bool PrepareProporcionArrays(TQorInd& ind);
  void SetNewValue(int index);
  // The new value of the selected field for row index.
  QVariant CalcNewValue(int index);
  // The shares of the proportional source, one per row.
  const std::vector<double>& Shares() const { return shares_; }

  // Chooses by the name of a field (what the edits write into memBaseFielld).
  void ChooseBaseField(const QString& fieldName);
  void ChooseImport(int importId, const QString& importName);
  void ChooseImportKeyField(const QString& fieldName);
  void ChooseDataKeyField(const QString& fieldName);

  // OK runs the confirmation and the edit; the dialog stays open when the
  // choices are incomplete or the question is answered No.
  void done(int result) override;

private:
  bool numericMode() const;
  void setChoice(const char* nameField, const QVariant& name, const char* labelField, const QVariant& label);
  void fillFieldCombo(QComboBox* combo, MemDataSet& list);
  int rowCount() const;
  // Takes the rows of the run before anything changes (marked rows, else
  // the block's rows); later changes of the order cannot move the run.
  void collectRows();
  // Moves to row index of the run: by its bookmark while the row there still
  // holds its key, else by locating the key; stops the run when it is gone.
  void gotoRow(int index);

  void bindColumnChoice();

  TQorDBGrid* grid_;
  Field* field_ = nullptr;
  std::unique_ptr<DataSource> nomSource_;
  TColumnChoice choice_;
  TQorInd* ind_ = nullptr;
  int rows_ = 0;
  // One entry per row of the run: its bookmark and, when the data set has
  // the grid's key field, the row's key in the field's own type (Null: none).
  struct TRowRef {
    Bookmark mark;
    QVariant key;
  };
  std::vector<TRowRef> rowRefs_;
  Field* keyField_ = nullptr;
  std::vector<double> bases_, shares_;
};
