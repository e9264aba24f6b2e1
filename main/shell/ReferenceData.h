#pragma once
// Reference data that is not a window: the code lists behind the look-up
// columns of the declaration forms, code lists read from files, and the
// queries that read single employer values from the company database.
//
// A code list is a list of (code, text) rows; the fillers append to the list
// the caller supplies, in the order shown to the user.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct CodeListRow {
  QVariant code; // an integer for the fillers, a text for lists read from files
  QString text;
};
using CodeList = QList<CodeListRow>;

// The text of a code; empty when the list has no such code.
QString CodeListText(const CodeList& list, const QVariant& code);

class TCodeListCombo;
// Fills the one code-list combo from a filler (an empty item first) and sets
// its code; a stored code the list lacks is shown and kept (CodeListCombo.h).
void FillCodeListCombo(TCodeListCombo& combo, void (*filler)(CodeList&), const QVariant& code);

void FillEgnLnchKinds(CodeList& list);
void FillEgnLnchNapKinds(CodeList& list);
void FillContinueKinds(CodeList& list);
void FillCorrectionCodes018(CodeList& list);
void FillCorrectionCodes012(CodeList& list);
void FillCorrectionCodes01(CodeList& list);
void FillPayKinds(CodeList& list);
void FillContractStates(CodeList& list);
void FillSexKinds(CodeList& list);
void FillYesNo(CodeList& list);
void FillIdentKinds(CodeList& list);
void FillContractKinds(CodeList& list);
void FillDocumentKinds(CodeList& list);
void FillDeclIbanKinds(CodeList& list);
void FillPeriodKinds(CodeList& list);
void FillSubmitterKinds(CodeList& list);
void FillArt54bKinds(CodeList& list);

// Appends one row per line of the file: the text before the first TAB as the
// code, the text after it as the text; a line without TAB gives an empty code
// and the whole line as text. The file is read as Windows-1251 unless it
// starts with a UTF-8 byte-order mark. A missing file adds nothing.
void LoadCodeListFromFile(CodeList& list, const QString& fileName);

// The fixed identifier of the social-security fund given when the employer
// is not a member of an insurance fund.
inline constexpr const char* kDefaultFundBulstat = "121000015";

// Single values of the employer (table Employer) of a company database;
// the overloads without a database use CompanyDatabase().
QString GetEmployerBulstat(const QSqlDatabase& db);
QString GetEmployerBulstat();
// BulstatOsKasa when ChlOsKasa is 1, otherwise kDefaultFundBulstat.
QString GetFundBulstat(const QSqlDatabase& db);
QString GetFundBulstat();
QString GetEmployerFundBulstat(const QSqlDatabase& db);
QString GetEmployerFundBulstat();
int GetEmployerFundMember(const QSqlDatabase& db);
int GetEmployerFundMember();

// Nom of the minimum-income group of an economic activity code in the period
// that holds Date; 0 when there is none.
int GetMinOsigDohNom(const QSqlDatabase& db, const QString& code, const QDate& date);
int GetMinOsigDohNom(const QString& code, const QDate& date);

// The minimum-income column P1..P9 of a profession group (1 to 9); an empty
// text for any other group, so no other column can be named.
QString MinOsigDohColumn(int group);

// Trimmed, made absolute and clean, its letter case kept (the path of an
// import file: on a case-sensitive file system another case names another file).
QString NormaliseFileName(const QString& text);
