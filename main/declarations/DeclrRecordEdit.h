#pragma once
// TDeclrRecordEdit: the record editor of a declaration kind (dialog box,
// centred): one row per field in the kind's order (on the tab the field
// names, when the kind groups its fields into tabs; the editor opens on the
// first tab), a text edit for texts and
// numbers, the one date editor for dates (empty for no date; a date not
// changed is left as stored), the code-list combo for coded fields (a
// stored code its list lacks is shown and kept), buttons "Запис" (OK) and
// "Отказ". OK checks every value first (a wrong number or date keeps the
// record as it was and focuses its field; a date's refusal names its
// caption), then writes them into the current
// record; the form posts or cancels. An integer field with a range refuses a
// value outside it the same way.
//
// Picker buttons beside a field: a date button ("Избор на дата") puts the
// picked date into its field and gives the focus back to it; a profession
// button ("Избор на код НКП") or an economic-activity button ("Избор на код
// НКИД") puts the chosen code into its edit and, when the "<=" box beside it
// is ticked, the chosen name into the edit of its name field. Neither writes
// the record. The ticks of the "<=" boxes are kept per operator in the form
// store; the editor loads them when made and saves them when it closes.

#include "ReferenceData.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <functional>

class DataSet;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;
class QToolButton;
class TCodeListCombo;
class TQorDateTimePicker;
namespace Legacy {
class TStoreForm;
}

enum class DeclrEditButton { None, Date, Profession, EconomActivity };

struct DeclrEditField {
  const char* fieldName;
  const char* caption;
  void (*filler)(CodeList&) = nullptr; // coded field: its code list
  const char* tab = nullptr;           // the tab of the field (none: no tabs)
  DeclrEditButton button = DeclrEditButton::None;
  int minValue = 0; // an integer field's range (both 0: none)
  int maxValue = 0;
};

// A number typed with a decimal comma or point (blanks ignored): an integer
// within 32 bits, or a finite number; false when the text is no number of
// that kind.
bool ParseDeclrNumber(const QString& text, bool integer, QVariant& value);

// The range message of an integer field (the value and the bounds named).
QString DeclrRangeMessage(const QString& caption, const QString& value, int minValue, int maxValue);

// The fields that the profession and activity buttons work with.
struct DeclrPickerFields {
  const char* profession = "KodNKP";
  const char* professionName = "Dlujnost";
  const char* activity = "KodNKID";
  const char* activityName = "EcAct";
  const char* kind = "TipDoc";      // kind 3: the profession's period date is the end date
  const char* startDate = "DateSkl";
  const char* endDate = "DatePrek";
};

class TDeclrRecordEdit : public QDialog {
  Q_OBJECT
public:
  TDeclrRecordEdit(DataSet& record, const QString& objectName, const QString& caption,
                   const QList<DeclrEditField>& fields, QWidget* parent = nullptr);
  // The edit or combo of a field (nullptr when it has the other kind).
  QLineEdit* edit(const QString& fieldName) const;
  TCodeListCombo* combo(const QString& fieldName) const;
  // The date field of a field of a date type (nullptr for other fields).
  TQorDateTimePicker* date(const QString& fieldName) const;
  // The tabs (nullptr when the fields name none) and the layout of a tab's
  // page, below its fields, for the kind's own buttons (nullptr when none).
  QTabWidget* tabs() const { return tabs_; }
  QVBoxLayout* tabLayout(const QString& tab) const;
  // The picker button of a field and the "<=" box of a code button.
  QToolButton* button(const QString& fieldName) const;
  QCheckBox* fillBox(const QString& fieldName) const;
  void accept() override;
  // Esc, "Отказ" or closing the window with changed values asks
  // "Да се запишат ли промените?": Yes takes them as "Запис" does, No drops
  // them, Cancel keeps the editor open.
  void reject() override;
  void done(int result) override;

  // The pickers (test seams): the date dialog and the two code choosers
  // (code in and out, name out, the period's date).
  std::function<bool(QDate&)> pickDate;
  std::function<bool(QString& code, QString& name, const QDate& date)> chooseProfession;
  std::function<bool(QString& code, QString& name, const QDate& date)> chooseActivity;
  DeclrPickerFields pickerFields;

  // The button commands.
  void PickDateFor(const QString& fieldName);
  void ChooseCodeFor(const QString& fieldName);

private:
  // The date an edit shows (invalid when it shows none).
  QDate dateOf(const char* fieldName) const;
  // What every edit and list shows, in field order.
  QStringList shownTexts() const;
  QStringList initialTexts_;
  // The date each date field showed when the editor opened, by field.
  QMap<QString, QDate> shownDates_;
  DataSet& record_;
  QList<DeclrEditField> fields_;
  QTabWidget* tabs_ = nullptr;
  Legacy::TStoreForm* store_ = nullptr;
};
