#pragma once
// The operators form Topers ("Достъпи") and the rules of the operator table.
//
// Operators are rows of dosts (program database): Op, Opname, Cod (the stored
// password, OperatorPasswords.h), Dost (access value: flag N is bit N-1),
// Firma. Rows are never deleted and never stored without a password.

#include <QDialog>

#include <bitset>
#include <memory>

class DataSet;
class FormGrid;
class QCheckBox;
class QLineEdit;
class QWidget;
class OperatorDataSet;
class TFlatBtn;

// The caption of access flag N (1..30) in the operators form; empty for the
// flags without a meaning.
QString AccessFlagCaption(int flag);
// The access value of 30 flags (bit i = flag i+1).
int AccessValueOf(const std::bitset<30>& flags);

// Attaches the operator table's rules to a data set over dosts: a delete
// gives "Не можете да изтривате оператор!" and is abandoned; a post without
// password gives "Нужна е парола!" and is abandoned (the row stays in edit).
void AttachOperatorTableRules(DataSet& ds);

// Gives the current row of a data set over dosts a new password and posts
// it. A password of another operator gives "Некоректна парола!" and cancels
// the edit. False when nothing was stored.
bool SetCurrentOperatorPassword(DataSet& ds, const QString& text);

// The operators in number order as an in-memory table (fields Op, Opname,
// Cod, Dost, Firma, CodKey) whose posts are written to dosts at once: a new
// row gets its number from the table. A failing write aborts the post.
std::unique_ptr<DataSet> MakeOperatorDataSet();
// Re-reads the rows of a data set of MakeOperatorDataSet.
void ReloadOperators(DataSet& ds);

class Topers : public QDialog {
  Q_OBJECT
public:
  explicit Topers(QWidget* parent = nullptr);
  ~Topers() override;

  DataSet* dosts1() const { return dosts1_.get(); }
  FormGrid* Grid;
  QWidget* AccessPanel;
  QCheckBox* Boxes[30];
  QLineEdit* FirmaEdit;
  TFlatBtn* PasswordButton;
  TFlatBtn* SaveFirmaButton;
  TFlatBtn* ExitButton;

  // Shows the current operator's flags in the boxes.
  void ShowCurrentAccess();
  // Stores the boxes as Dost of the current operator (when the focus leaves the panel).
  void StoreCurrentAccess();
  // "Парола": the new password of the current operator.
  void ChangePasswordOfCurrent();
  // "Запис": posts the organisation name.
  void SaveOrganisationName();

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::unique_ptr<DataSet> dosts1_;
  bool opened_ = false;
};
