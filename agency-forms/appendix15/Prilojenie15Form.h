#pragma once
// TPrilojenie15: the window in which the accountant fills in one appendix
// 15 declaration. It binds its controls to a TPril15Data (the document's
// values), prints the statutory page through the page layer and can re-read
// the base document (synchronisation).
//
// Closing with "Запис" gives the OK result; any other close writes the
// document and, when it differs from the one given to edit, asks
// "Да се запишат ли промените?" (Yes: OK result, No: close, Cancel: stay).

#include "brasko_global.h"

#include "Pril15Document.h"

#include <QDialog>
#include <QString>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTableView;
class TQorDateTimePicker;
class DataSetTableModel;
class QorPageCanvas;

// A date picker with its check box (objectName of the whole: the picker's
// name; the box: <name>Check, the date edit: <name>Date).
class BRASKO_EXPORT TPril15DatePicker : public QWidget {
  Q_OBJECT
public:
  TPril15DatePicker(const QString& name, bool withCheckBox, QWidget* parent = nullptr);
  TPril15Date value() const;
  void setValue(const TPril15Date& value);
  QCheckBox* checkBox() const { return check_; }
  TQorDateTimePicker* dateEdit() const { return edit_; }

private:
  QCheckBox* check_ = nullptr;
  TQorDateTimePicker* edit_;
};

class BRASKO_EXPORT TPrilojenie15 : public QDialog {
  Q_OBJECT
public:
  TPrilojenie15(QWidget* owner, const QString& baseXml, const QString& currentXml);
  ~TPrilojenie15() override;

  QString BaseXml;
  QString CurrentXml;
  QString ResultXml;

  // The document's values; fromControls() copies the controls into them,
  // toControls() the other way.
  TPril15Data& data() { return *data_; }
  void fromControls();
  void toControls();

  void ReadPril15Xml(const QString& xml);
  QString WritePril15Xml();

  void btnSynchClick();
  void btnPrintClick() { ExecutePrint(); }
  // The page of the controls into the preview ("Преглед на печат", maximised,
  // 100 %); a bad amount shows its message and no page.
  void ExecutePrint();
  // Draws the page of the controls; raises EQorException for a bad amount.
  void RvSystem1Print(QorPageCanvas& canvas);

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildControls();

  std::unique_ptr<TPril15Data> data_;
  bool widened_ = false;

  QScrollArea* QorScrollBox1;
  QLineEdit* editNo;
  TPril15DatePicker* dtpFromDate;
  QLineEdit* editVhNo;
  TPril15DatePicker* dtpVhDate;
  QLineEdit* editBrPril;
  QLineEdit* editPorNomer;
  QRadioButton* rbEGN;
  QRadioButton* rbLN4;
  QLineEdit* editEGN;
  QLineEdit* editKodVO;
  QLineEdit* editEIK;
  QRadioButton* rb1a_yes;
  QRadioButton* rb1a_no;
  QRadioButton* rb1b_yes;
  QRadioButton* rb1b_no;
  TPril15DatePicker* dtp1b;
  QRadioButton* rb1v_yes;
  QRadioButton* rb1v_no;
  TPril15DatePicker* dtp1v;
  TPril15DatePicker* dtp2;
  TPril15DatePicker* dtp3;
  QTableView* QorDBGrid1;
  DataSetTableModel* dsWorkDayHours;
  TPril15DatePicker* dtp51;
  QLineEdit* edit51;
  TPril15DatePicker* dtp52;
  QRadioButton* rb51;
  QRadioButton* rb52;
  QLineEdit* edit52;
  QLineEdit* editDlLiceFirstName;
  QLineEdit* editDlLiceLastName;
  QLineEdit* editDlLicePosition;
  QPushButton* btnPrint;
  QPushButton* btnSynch;
  QPushButton* btnSave;
  QPushButton* btnCancel;
};

// The export's work: the window over xml (baseXml when xml is empty),
// modal; 1 and the written document on the OK result, else 0.
BRASKO_EXPORT int ShowPrilojenie15(const QString& baseXml, QString& xml);
