#pragma once
// The choice of one entry of a classification numbered with hierarchical
// codes (the code of a sub-entry begins with its parent's code): the entries
// that a host procedure lists as valid on a date are shown as a tree built
// from the codes alone; the operator browses it or searches by name.
//
// The procedure is any procedure returning rows (RegisterRowsProcedure,
// HostLayerU.h) with one parameter, the date as a whole day number, and the
// columns ID, Kod and Name, ordered so that every entry follows its parent.

#include "corvex_global.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class MemDataSet;
class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class TQorDBEdit;
class TQorDateTimePicker;
class TQorStoredProcDataSet;
class TStoreForm;
class DataSource;

// The data of a tree node; the root carries ID 0, Kod "0" and no name.
struct TTrData {
  int ID = 0;
  QString Kod;
  QString Name;
};

// The parent of each code listed in order: 0 the root, i + 1 the node of
// codes[i]. The parent is sought on the path from the last added node up to
// the root: the code shortened by one character, then by two and so on,
// compared with the codes on that path; with none the root. An empty code
// hangs under the previous row's parent.
CORVEX_EXPORT QVector<int> CodeTreeParents(const QStringList& codes);

// Two codes are equal as integers when both read as integers, else as texts
// ("0012" equals "12", "A1" equals only "A1").
CORVEX_EXPORT bool CodesEqual(const QString& a, const QString& b);

class CORVEX_EXPORT TChoiceNomHierShif : public QDialog {
  Q_OBJECT
public:
  explicit TChoiceNomHierShif(QWidget* parent = nullptr);
  ~TChoiceNomHierShif() override;

  QString ProcName;
  QString RootText;
  QString StartKod;
  QString Kod;  // on entry the caller's code, on exit the chosen one
  QString Name; // the chosen entry's name; empty until a choice

  QLabel *lblSearch, *lblDate;
  TQorDBEdit* QorDBEdit1;
  TQorDateTimePicker* DateTimePicker1;
  QPushButton *btnChoice, *btnCancel;
  QTreeWidget* TntTreeView1;
  QStatusBar* StatusBar1;
  TStoreForm* StoreForm1;
  std::unique_ptr<TQorStoredProcDataSet> dsetNom;
  std::unique_ptr<MemDataSet> memSearch;

  // The procedure run with the picker's date; ID hidden, Kod and Name labelled.
  void OpenDataLinks();
  void LoadTree();
  // Selects the first node (root first, in tree order) whose code equals kod.
  void Pozicia(const QString& kod);
  // Takes the selected node's code and name and closes with OK.
  void ReturnValue();
  void DateTimePicker1Change();
  void QorDBEdit1UChObAfterChoice();
  static TTrData NodeData(const QTreeWidgetItem* item);

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  std::unique_ptr<DataSource> searchSource_;
  bool activated_ = false;
};

// Shows the chooser; on a choice kod and name receive the chosen entry's,
// otherwise kod stays and name is empty. An invalid date takes the earliest
// document date of the company data (GetMinDPDate), and when that cannot be
// read shows "Няма въведени Данни за предприятието!" and takes today.
CORVEX_EXPORT void ShowChoiceNomHierShif(QString& kod, QString& name, const QString& procName, const QString& rootText,
                                         const QString& startKod, const QDate& date);
