#pragma once
// The header of a benefit send: the employer (insurer), its representative,
// the carrier, the agency's territorial division and the send date, preset
// from the company's Employer row and changed by the user for one send only
// (never written back). From it come the header part of the POPP line, the
// header texts of the cover-letter print and the HeadInfo element of the
// electronic applications. A second builder makes the HeadInfo element
// straight from the stored Employer row (single applications).
//
// HeadInfo: "<HeadInfo", one blank and name="value" per attribute, "/>".
// Every value is escaped for XML (&, <, >, " and '), so no value can end
// its attribute or the element early.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct CompensHeadData {
  // Insurer
  QString CompName{};
  QString Bulstat{};
  QString CompRegion{};
  QString CompSubRegion{};
  QString CompCity{};
  QString CompPostCode{};
  QString CompAddress{};
  QString CompPhone{};
  QString CompCellPhone{};
  QString CompEMail{};
  int ChlOsKasa = 0;
  int TPDravoCode = 0;
  QString TPDravoName{};
  // Representative
  QString PredstName{};
  QString PredstKach{};
  QString PredstEGN{};
  int PredstFlagEGN = 0;
  QString PredstLKN{};
  QString PredstLKI{};
  QDate PredstLKD{}; // invalid: empty
  // Carrier
  QString EmpName{};
  QString EmpEGN{};
  int EmpFlagEGN = 0;
  QString EmpLKN{};
  QString EmpLKI{};
  QDate EmpLKD{};
  int FlagDelegated = 0;
  // The send date (the dialog's date picker).
  QDate sendDate{};
};

// The texts of the cover letter that come from the stored Employer row.
struct CompensEmployerTexts {
  QString TPnaDravo;
  QString Upravitel;
  QString Bulstat;
  QString address; // NMes, PKod, Ulica and UlNomer joined by single blanks
  QString Tel;
  QString GSM;
  QString E_mail;
};

// The fixed identifier that closes the POPP header line and every POPO line.
QString CompensFileIdentifier();

// The Employer row: integers null as 0, texts null as empty, dates null as invalid.
CompensHeadData LoadCompensHeadFromEmployer(const QSqlDatabase& db);
CompensEmployerTexts LoadCompensEmployerTexts(const QSqlDatabase& db);

// First := text before the first blank (empty without one), Second := text
// before the next blank (empty without one), Rest := what is left.
void SplitCompensName(const QString& name, QString& first, QString& second, QString& rest);

// The refusal message of the first quoted header text that holds a quote or a
// line break (it would end its field early: AgencyTextRefusedChar), else empty.
QString PoppHeaderRefusal(const CompensHeadData& head);
// Fields 1 to 32 of the POPP line (ending with the nine empty fields).
// An empty identity-card date is written 30, 12, 1899. A text PoppHeaderRefusal
// names is refused (AgencyValueRefused).
QString BuildPoppHeader(const CompensHeadData& head);
// Appends "," and each of the first 12 counters, then "," and the quoted identifier.
void AppendPoppCounters(QString& line, const QStringList& counters);
// Appends the 24 header texts of the cover-letter print (positions 24 to 47).
void AddCompensPrintParams(const CompensHeadData& head, const CompensEmployerTexts& employer, QStringList& list);

// A value escaped for an XML attribute.
QString HeadInfoEscape(const QString& value);
// The element of the header dialog (29 attributes).
QString CompensHeadInfo(const CompensHeadData& head);
// The element of the stored Employer row (14 attributes; two blanks before
// FlagDelegated and before TPDravoCode).
QString GetEmployerHeadInfo(const QSqlDatabase& db);
