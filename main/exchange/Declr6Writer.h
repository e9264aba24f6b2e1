#pragma once
// The Declaration 6 file "NRA62007.TXT" in the export folder, through the
// agency file frame (AgencyFileWriter.h): one line of 59 comma-separated
// fields in Windows-1251, CR LF, then the single end byte 26.
//
//   employer part (6): "BULSTAT", "Upravitel upper-cased", ChlOsKasa,
//                      "E_mail upper-cased", "Tel", "GSM" (double quotes in
//                      the texts become blanks)
//   4 payment groups (13 each): Mesec, Godina, DatePay dd/MM/yyyy, FlagChange,
//                      KindPay, then the eight sums fixed(13, 2), a zero sum
//                      empty; a missing group 13 empty fields
//   "fund BULSTAT"
//
// The groups are the current (or one batch's) rows grouped by year, month,
// payment date, payment kind and change flag, in that order; only the first
// four are written.

#include "AgencyFileWriter.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QVariant>
#include <QVariantList>

inline constexpr char kDeclr6FileName[] = "NRA62007.TXT";

// The eight sums of a group, in the order of the file.
inline constexpr const char* kDeclr6Amounts[8] = {"VnDOO", "VnUchPF",   "VnDZPO",    "VnPPF",
                                                   "VnZO",  "VnFGVRS",   "DanukZODFL", "AvDanukZDDFL"};

// One payment group; a key that is null in the rows is a null QVariant here.
struct Declr6Group {
  QVariant mesec;
  QVariant godina;
  QVariant datePay;    // QDate or null
  QVariant datePayRaw; // the payment date as the table holds it (to match the rows)
  QVariant kindPay;
  QVariant flagChange;
  double amounts[8] = {};
};

// The grouped rows matching Where (with bound values :p0, ...) in the order
// year, month, payment date, payment kind, change flag.
QList<Declr6Group> LoadDeclr6Groups(const QSqlDatabase& db, const QString& where, const QVariantList& values);

// The employer part of the line as the Employer table holds it.
struct Declr6Employer {
  QString bulstat;
  QString upravitel;
  int chlOsKasa = 0;
  QString email;
  QString tel;
  QString gsm;
};
Declr6Employer LoadDeclr6Employer(const QSqlDatabase& db);

// The whole line (without line end) in Windows-1251: the first four groups.
QByteArray MakeDeclr6Line(const Declr6Employer& employer, const QList<Declr6Group>& groups,
                          const QString& fundBulstat);

// Frame steps 1 to 8 with the given groups (the first four written); Rows is
// the number of groups written.
AgencyPreparedFile PrepareDeclr6File(const QSqlDatabase& db, const QList<Declr6Group>& groups);

// The file of a sent batch again (statuses stay); the success message names the file.
AgencyWriteResult WriteDeclr6File(int exportNo);
