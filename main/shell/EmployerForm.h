#pragma once
// The employer data ("Служебни данни"): the single row of table Employer.
// LoadEmployerRecord/SaveEmployerRecord read and write it (a new row when
// the table is empty) with bound values; TEmployer is the modal form that
// shows and edits it ("Запис" saves, "Отказ" leaves it as it was after
// asking whether changed values are to be saved).
// Dates are the one date editor (empty for no date, a typed date refused
// naming its group and field, or picked with the button beside them) and
// stored as ISO text; a date not changed keeps its stored text. A stored code the drop-down lists lack is
// shown and kept.

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

using EmployerRecord = QMap<QString, QVariant>;

// Every field of the first Employer row (empty values when there is none).
EmployerRecord LoadEmployerRecord(const QSqlDatabase& db);
// Writes the given fields into the Employer row (inserted when missing).
void SaveEmployerRecord(const QSqlDatabase& db, const EmployerRecord& record);

class TEmployer : public QDialog {
  Q_OBJECT
public:
  explicit TEmployer(const QSqlDatabase& db, QWidget* parent = nullptr);
  // The editor of a field: "ed" + field for texts and dates (a
  // TQorDateTimePicker), "cb" + field for lists.
  QWidget* editorOf(const QString& field) const;
  // The values the editors hold; false (after a message naming the field)
  // when a date or a number is wrong.
  bool collect(EmployerRecord& record) const;
  void accept() override;
  // Esc, "Отказ" or closing the window with changed values asks
  // "Да се запишат ли промените?": Yes saves, No leaves the row as it was,
  // Cancel keeps the form open.
  void reject() override;

private:
  // The "ТД на НАП" list from TPDravo, in numeric order of the code.
  void fillDivisions(class QComboBox* combo) const;
  // What every editor shows, in form order (to tell whether anything changed).
  QStringList shownTexts() const;
  QStringList initialTexts_;
  // The date each date field showed when the form opened, by field.
  QMap<QString, QDate> shownDates_;
  QSqlDatabase db_;
  EmployerRecord record_;
};

// Shows the employer form over the company database.
void ShowEmployer();

// The choosers the form offers ("ТП на Dravo", "Икономически дейности") are
// those of ReferenceWindows.h.
#include "ReferenceWindows.h"
