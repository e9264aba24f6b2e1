#pragma once
// Views of use: the text under which the elements of a nomenclature appear
// where they are used, composed by the operator from the nomenclature's
// fields with fixed texts between them. A view is stored as a "ViewOfUse"
// document (one "FieldInfo" element per field: FieldName, MaxFieldLength,
// FieldType 1 for date-time fields, TextBefore and TextAfter when not empty)
// together with its formula, the server's text expression for one element
// (n the element's row, g its group). The formula is only produced and
// stored here; the host's server evaluates it.
//
// The views live in the host tables of NomViewOfUseHostLayer.h and are
// stored through its procedures on PackAdoConnection.

#include "corvex_global.h"

#include <QDialog>
#include <QString>
#include <QTreeWidgetItem>

#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QSpinBox;
class TQorListView;
class TQorStoredProcDataSet;

enum TRunKind { rkAdd = 0, rkEdit = 1 };

// One field of a composition.
struct TFieldInfo {
  QString Field; // the name of the data-set field
  QString TextBefore;
  QString TextAfter;
  int MaxFieldLength = 0;
};

// A list item of the dialog carrying its field (copied with the item when
// the list moves it).
class CORVEX_EXPORT TFieldInfoItem : public QTreeWidgetItem {
public:
  explicit TFieldInfoItem(const QString& caption, const TFieldInfo& info);
  QTreeWidgetItem* clone() const override;
  TFieldInfo Info;
};

// The formula of a ViewOfUse document: the parts (quoted texts with every
// apostrophe doubled, field expressions) joined by " + ' ' + ", trimmed;
// empty for an empty document or another root. Database errors reach the caller.
CORVEX_EXPORT QString GenerateTextFormulaFromXML(int nomKind, int nomID, const QString& xml);
// The expression of one field, cut to maxLength characters; a date-time
// field (fieldType 1) as dd.mm.yyyy. Additional fields of a standard
// nomenclature and nomenclature fields of a user structure are looked up on
// PackAdoConnection.
CORVEX_EXPORT QString GenerateFieldFormula(int nomKind, int nomID, int maxLength, int fieldType,
                                           const QString& fieldName);

// Stores a view with its formula ("ZorvAddViewOfUse"): the stored view's ID.
// With useTransaction an error is rolled back and shown ("Възникнала е
// грешка при опит за добавяне на изглед при ползване!") and the result is
// 0; without, errors reach the caller.
CORVEX_EXPORT int AddViewOfUse(bool useTransaction, int nomKind, int nomID, int viewID, QString& name, QString& xml);
// Removes a view ("ZorvDelViewOfUse" with the nomenclature kind and the
// view's ID) in a transaction; false after the error box.
CORVEX_EXPORT bool DelViewOfUse(int first, int second);
// Whether a field of the nomenclature takes part in one of its views: kind 0
// by the additional field's column name ("ZorvSNGetAddFieldName"), kind 1 by
// "P" + ID, kind 2 by "P" + ID or "Name_P" + ID. viewName gets the first such
// view's name; it is left alone when there is none.
CORVEX_EXPORT bool CheckIfFieldIsInViewOfUse(int nomKind, int nomID, int fieldID, QString& viewName);

// The dialog of one view.
class CORVEX_EXPORT TNomViewOfUse : public QDialog {
  Q_OBJECT
public:
  explicit TNomViewOfUse(QWidget* parent = nullptr);
  ~TNomViewOfUse() override;

  int NomKind = 0;
  int NomID = 0;
  int ViewID = 0;
  TRunKind RunKind = rkAdd;

  QLabel *lblName, *lblTextBefore, *lblTextAfter, *lblMaxLength;
  QLineEdit *EditName, *eTextBefore, *eTextAfter;
  QSpinBox* SpinEdit2;
  TQorListView* QorListView1;
  QMenu* PopupMenu1;
  QAction *N1, *N2;
  QPushButton *BitBtn1, *BitBtn2;
  std::unique_ptr<TQorStoredProcDataSet> dsetZorvSelNom;

  // The nomenclature's columns (no rows) with their captions and visibility.
  void PrepareFieldsDSet();
  // Loads the view ViewID (its name and fields); a failure is shown.
  void GetViewOfUse();
  void LoadByXML(const QString& xml);
  QString GenerateXML() const;
  // Appends the fields of dsetZorvSelNom with these names (at least 10 long).
  void AddFields(const QStringList& fieldNames);

  void N1Click();
  void N2Click();
  void QorListView1Change();
  void eTextBeforeChange();
  void eTextAfterChange();
  void SpinEdit2Change();
  TFieldInfoItem* SelectedFieldItem() const;

  // Closing with OK stores the view; a failed store keeps the dialog open.
  void done(int result) override;

private:
  void connectEditors(bool on);
};

// Shows the dialog of a view of the nomenclature (rkEdit: of the view
// viewID): the ID of the view stored, 0 when nothing was (NomID 0 or below
// shows nothing). name receives the view's name on OK.
CORVEX_EXPORT int ShowViewOfUse(TRunKind runKind, int nomKind, int nomID, int viewID, QString& name);
