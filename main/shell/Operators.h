#pragma once
// The operators form Topers ("Достъпи") and the rules of the operator table.
//
// Operators are rows of dosts (program database): Op, Opname, Cod (the stored
// password, OperatorPasswords.h), Dost (access value: flag N is bit N-1),
// Firma. Rows are never deleted and never stored without a password.

#include <QDialog>
#include <QSqlDatabase>

#include <bitset>
#include <memory>

class DataSet;
class FormGrid;
class QCheckBox;
class QLineEdit;
class QWidget;
class OperatorDataSet;
class TFlatBtn;
namespace Legacy {
class TStoreForm;
}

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

// The service operator's password. It is never built into the program:
// each installation sets its own at its first start (or at the first start
// of a version that asks for it), and the administrator can change it in the
// operators form. Only its hash is stored, in the program database's
// settings ("ServicePass", the form the login compares: a slow salted hash of
// the exact text, letter case counting; see OperatorPasswords.h). The value
// that earlier versions put into every installation counts as not set.
bool ServicePasswordIsSet(const QSqlDatabase& db);
// Stores a new service password (1 to 10 characters; false and nothing
// stored otherwise).
bool SetServicePassword(const QSqlDatabase& db, const QString& text);
// Sets the service password of an installation that has none: from
// $HARVANE_SERVICE_PASSWORD when set, else asked twice in the login dialog.
// False when none was given (the program does not start).
bool SetUpServicePassword();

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
  // "Служебна парола": a new service password (administrators only).
  TFlatBtn* ServicePasswordButton;
  // Keeps the window's layout per operator.
  Legacy::TStoreForm* StoreForm1;

  // Shows the current operator's flags in the boxes.
  void ShowCurrentAccess();
  // Stores the boxes as Dost of the current operator (when the focus leaves the panel).
  void StoreCurrentAccess();
  // "Парола": the new password of the current operator.
  void ChangePasswordOfCurrent();
  // "Запис": posts the organisation name.
  void SaveOrganisationName();
  // "Служебна парола": asks the new service password twice and stores it.
  void ChangeServicePassword();

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::unique_ptr<DataSet> dosts1_;
  bool opened_ = false;
};
