#pragma once
// TSetXMLTransf "Транслиране на XML чрез XSL": the arguments of a
// TransXMLwithXSL call. The XML source kind (cbXML): "Файл (Фиксиран)",
// "Файл (Избор при изпълнение)", "Поле", "Параметър", "Уеб услуга", "Файл от
// номенклатура Файлове"; the XSL source kind (cbXSL) the same without the web
// service. The browse buttons choose a file (kinds 0, 1), a field of the
// master data set (2), a parameter (3) or an element of the common files
// nomenclature (XML 5, XSL 4), whose ID the edit keeps as its tag while it
// shows the element's name. User, password, headers and "Съобщение при
// грешка" are for the web service only; its browse button is then off.
//
// The call keeps the user and the password as the user typed them (the
// description travels between installations); the password edit echoes as
// a password field and the call text is never logged.

#include "lumeno_global.h"

#include <QDialog>

#include <functional>

class DataSet;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TQorOpenDialog;

// The generated name of an element of the common files nomenclature by ID.
using TCommonFileNameProvider = std::function<QString(int id)>;
// Replaces the provider (by default no name is known: ""); returns the previous one.
LUMENO_EXPORT TCommonFileNameProvider SetCommonFileNameProvider(TCommonFileNameProvider provider);

class LUMENO_EXPORT TSetXMLTransf : public QDialog {
  Q_OBJECT
public:
  TSetXMLTransf(QWidget* owner, DataSet* master, DataSet* params);

  QComboBox *cbXML, *cbXSL;
  QLineEdit *EditXML, *EditXSL, *editUser, *editPass, *editParams;
  QLabel *lblUser, *lblPass, *lblParams;
  QCheckBox* chbErrMessage;
  QToolButton *btnXML, *btnXSL;
  QPushButton *btnAdd, *btnCancel;
  TQorOpenDialog* OpenDialog1;

  // The element IDs of the nomenclature kinds (the edits' tags).
  int xmlTag = 0;
  int xslTag = 0;

  // Fills the controls from a call ("#lsp" read as blanks). A nomenclature
  // source that is no number leaves its edit unset; any other conversion
  // error stops the filling silently.
  void LoadFromCall(const QString& callText);
  // The eight-argument call of the controls, every blank written "#lsp".
  QString BuildCall() const;

  void cbXMLChange();
  void cbXSLChange();
  void btnXMLClick();
  void btnXSLClick();

protected:
  void showEvent(QShowEvent* e) override;

private:
  // Runs the chooser of kind for edit: 0, 1 file, 2 field, 3 parameter,
  // nomenclature the kind that stands for the nomenclature file.
  void browse(int kind, int nomenclatureKind, QLineEdit* edit, int& tag);
  DataSet* master_;
  DataSet* params_;
  bool shownOnce_ = false;
};
