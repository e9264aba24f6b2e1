/*
 * Supplies the fixed choices of the declaration forms and reads single reference values from a
 * company database. Each filler appends its integer codes and texts through one shared helper, and
 * the rows then serve either a combo or a search for the text of a code. Lists read from a file
 * have the same row type but carry text codes. The database getters build on each other: the fund
 * identifier depends on the membership flag, and the minimum-income lookup first turns a date into
 * a period.
 */
#include "ReferenceData.h"

#include "CodeListCombo.h"
#include "DataModules.h"
#include "SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace Internal::ReferenceData {

struct Item {
  int code;
  const char* text;
};

// Appends without clearing, so a list filled twice holds its rows twice. The literals are UTF-8
// and are converted here, the one place where the fillers' texts become QString.
void fill(CodeList& list, std::initializer_list<Item> items)
{
  for (const Item& item : items) {
    list.append(CodeListRow{item.code, QString::fromUtf8(item.text)});
  }
}

// The field is an identifier, which SQL cannot take as a bound value, so it is quoted into the
// statement. Ordering by rowid makes the first employer row the one that counts if there are
// several.
QString employerText(const QSqlDatabase& db, const char* field)
{
  return SqlScalar(db, QStringLiteral("select %1 from \"Employer\" order by rowid limit 1").arg(QuoteIdent(QLatin1String(field))))
      .toString();
}

} // namespace Internal::ReferenceData

// The first matching row wins. Qt 6 compares variants of different number types by value but does
// not convert between text and number, so the text "2" does not find the integer code 2; lists
// from files therefore need a text code here.
QString CodeListText(const CodeList& list, const QVariant& code)
{
  for (const CodeListRow& row : list) {
    if (row.code == code) {
      return row.text;
    }
  }
  return QString();
}

void FillCodeListCombo(TCodeListCombo& combo, void (*filler)(CodeList&), const QVariant& code)
{
  CodeList rows;
  filler(rows);
  QList<TCodeListCombo::Item> items;
  for (const CodeListRow& r : rows) {
    items.append({r.code, r.text});
  }
  // The rows go in before the code, so that the code is applied to this list and not to the one
  // the combo held before.
  combo.setItems(items);
  combo.setCode(code);
}

void FillEgnLnchKinds(CodeList& list) { Internal::ReferenceData::fill(list, {{0, "ЕГН"}, {2, "ЛНЧ"}}); }

// The same code means different things in different lists: ЛНЧ is 1 here but 2 in FillEgnLnchKinds
// and FillIdentKinds. A value must be shown with the list it was chosen from.
void FillEgnLnchNapKinds(CodeList& list)
{
  Internal::ReferenceData::fill(list, {{0, "ЕГН"}, {1, "ЛНЧ/ЛН/Сл. № от регистъра на НАП"}});
}

void FillContinueKinds(CodeList& list)
{
  Internal::ReferenceData::fill(list, {{0, "продължава"}, {1, "започва през месеца"}});
}

// Deletion is code 8 in this list and code 2 in FillCorrectionCodes012, while
// FillCorrectionCodes01 offers no deletion, so the three cannot stand in for each other.
void FillCorrectionCodes018(CodeList& list)
{
  Internal::ReferenceData::fill(list, {{0, "0 - редовни данни"}, {1, "1 - коригиращи данни"}, {8, "8 - заличаване"}});
}

void FillCorrectionCodes012(CodeList& list)
{
  Internal::ReferenceData::fill(list, {{0, "0 - редовни данни"}, {1, "1 - коригиращи данни"}, {2, "2 - заличаване"}});
}

void FillCorrectionCodes01(CodeList& list)
{
  Internal::ReferenceData::fill(list, {{0, "0 - редовни данни"}, {1, "1 - коригиращи данни"}});
}

// The codes are not consecutive (7 is absent), so a row's place in the list is not its code. Codes
// 1 to 3 are marked as valid until 2012 but stay listed, so a record that holds one still finds
// its text.
void FillPayKinds(CodeList& list)
{
  Internal::ReferenceData::fill(
      list,
      {{1, "1 - Изплатен аванс за месеца (валиден до 2012г.)"},
       {2, "2 - Начислено и неизплатено или неначислено възнаграждение за месеца (с изключение на декларирани с код 1) "
           "(валиден до 2012г.)"},
       {3, "3 - Изплатено възнаграждение за месеца (с изключение на декларирани с код 1) (валиден до 2012г.)"},
       {4, "4 - За възнаграждения по договори за работа без трудово правоотношение"},
       {5, "5 - Възнаграждение за месеца от т.9, в това число допълнителни доходи от трудова дейност (включително "
           "доплащания или частични плащания за целите на данъка)"},
       {6, "6 - Допълнителни доходи от трудова дейност, начислени или изплатени след 25-о число на месеца, следващ "
           "месеца, от т. 9 (с изключение на декларираните с код 5)"},
       {8, "8 - Дължим данък по чл. 42"},
       {9, "9 - Дължим данък по чл. 49, ал. 5 ЗДДФЛ"}});
}

void FillContractStates(CodeList& list)
{
  Internal::ReferenceData::fill(list, {{0, "0 - действащи към 01.01.2003 г."},
                                       {1, "1 - сключени след 01.01.2003 г."},
                                       {2, "2 - доп. сп. след 01.01.2003 г."},
                                       {3, "3 - прекратяване след 01.01.2003 г."}});
}

void FillSexKinds(CodeList& list) { Internal::ReferenceData::fill(list, {{0, "0 - мъж"}, {1, "1 - жена"}}); }

void FillYesNo(CodeList& list) { Internal::ReferenceData::fill(list, {{0, "0 - НЕ"}, {1, "1 - ДА"}}); }

void FillIdentKinds(CodeList& list)
{
  Internal::ReferenceData::fill(
      list, {{0, "0 - БУЛСТАТ"}, {1, "1 - ЕГН"}, {2, "2 - ЛНЧ"}, {3, "3 - Служебен номер на НАП"}});
}

// Only the text pads the number to two digits: the code behind "01" is the integer 1.
void FillContractKinds(CodeList& list)
{
  Internal::ReferenceData::fill(list, {{1, "01 - безсрочен трудов договор по чл.67, ал.1, т.1 от КТ"},
                                       {2, "02 - срочен трудов договор по чл. 68, ал. 1, т. 1 или по чл. 68, ал. 6 КТ"},
                                       {3, "03 - трудов договор по чл.68, ал.1, т.2 от КТ"},
                                       {4, "04 - трудов договор по чл.68, ал.1, т.3 от КТ"},
                                       {5, "05 - трудов договор по чл.68, ал.1, т.4 от КТ"},
                                       {6, "06 - трудов договор по чл.68, ал.1, т.5 от КТ"},
                                       {7, "07 - трудов договор със срок на изпитване по чл.70 от КТ"},
                                       {8, "08 - споразумение по чл.107 от КТ във връзка с чл.83 от КТ"},
                                       {9, "09 - споразумение по чл.107 от КТ във връзка с чл.89 от КТ"},
                                       {10, "10 - допълнителен трудов договор по чл.110 от КТ"},
                                       {11, "11 - допълнителен трудов договор по чл.111 от КТ"},
                                       {12, "12 - трудов договор по чл.114 от КТ"},
                                       {13, "13 - постановление по чл.405а от КТ"},
                                       {14, "14 - трудов договор за ученичество по чл.230 от КТ"},
                                       {15, "15 - трудов договор за вътрешно заместване по чл.259 от КТ"},
                                       {16, "16 - трудов договор по чл. 233б КТ"}});
}

// Codes 4 and 5 are absent, so the fifth row has code 6.
void FillDocumentKinds(CodeList& list)
{
  Internal::ReferenceData::fill(
      list, {{0, "0 - болничен лист"},
             {1, "1 - молба-декларация за парично обезщетение за бременност и раждане"},
             {2, "2 - молба-декларация за парично обезщетение за отглеждане на дете"},
             {3, "3 - декларация за промяна на обстоятелствата"},
             {6, "6 - молба-декларация за парично обезщетение при раждане до 15 календарни дни"},
             {7, "7 - молба-декларация за парично обезщетение при раждане след 6-ия месец до 410 календарни дни"}});
}

void FillDeclIbanKinds(CodeList& list)
{
  Internal::ReferenceData::fill(list, {{0, "0 - декларира сметка"}, {2, "2 - има декларирана сметка в Dravo"}});
}

void FillPeriodKinds(CodeList& list)
{
  Internal::ReferenceData::fill(list, {{1, "До 2014г."}, {2, "От 2015г."}, {3, "От 2016г."}});
}

void FillSubmitterKinds(CodeList& list)
{
  Internal::ReferenceData::fill(list, {{0, "0 - Представяне от осигурител/самоосигуряващ се/осигурителна каса"},
                                       {1, "1 - Представяне чрез упълномощено лице"}});
}

// Counts from 1, unlike the yes/no lists: 0 is not a code here and CodeListText returns an empty
// text for it.
void FillArt54bKinds(CodeList& list)
{
  Internal::ReferenceData::fill(list, {{1, "1 - Извън Чл. 54б от КСО"}, {2, "2 - По Чл. 54б от КСО"}});
}

void LoadCodeListFromFile(CodeList& list, const QString& fileName)
{
  QFile file(fileName);
  // A folder or a file that cannot be opened also leaves the list as it was, without telling the
  // caller.
  if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
    return;
  }
  QByteArray bytes = file.readAll();
  QString text;
  // The mark is three bytes long and is cut off, since it would otherwise become part of the first
  // code.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    text = QString::fromUtf8(bytes.mid(3));
  } else {
    QStringDecoder decoder("windows-1251");
    text = decoder(bytes);
  }
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  // A final line break leaves one empty piece after the split, which is not a row; an empty file
  // gives just that piece and so adds nothing. Only one is removed: an empty line elsewhere
  // becomes a row with empty code and text.
  if (!lines.isEmpty() && lines.last().isEmpty()) {
    lines.removeLast();
  }
  for (const QString& line : lines) {
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
      list.append(CodeListRow{QString(), line});
    } else {
      // Only the first TAB separates: "12", TAB, "A", TAB, "B" gives the code "12" and a text that
      // still contains the second TAB.
      list.append(CodeListRow{line.left(tab), line.mid(tab + 1)});
    }
  }
}

QString GetEmployerBulstat(const QSqlDatabase& db) { return Internal::ReferenceData::employerText(db, "Bulstat"); }
QString GetEmployerBulstat() { return GetEmployerBulstat(CompanyDatabase()); }

// Only the value 1 counts as membership; an empty or non-numeric flag turns into 0 and leads to
// the default. A member whose own fund identifier is blank gets that blank, not the default.
QString GetFundBulstat(const QSqlDatabase& db)
{
  return GetEmployerFundMember(db) == 1 ? GetEmployerFundBulstat(db) : QString::fromLatin1(kDefaultFundBulstat);
}
QString GetFundBulstat() { return GetFundBulstat(CompanyDatabase()); }

QString GetEmployerFundBulstat(const QSqlDatabase& db) { return Internal::ReferenceData::employerText(db, "BulstatOsKasa"); }
QString GetEmployerFundBulstat() { return GetEmployerFundBulstat(CompanyDatabase()); }

int GetEmployerFundMember(const QSqlDatabase& db)
{
  return SqlScalar(db, QStringLiteral("select \"ChlOsKasa\" from \"Employer\" order by rowid limit 1")).toInt();
}
int GetEmployerFundMember() { return GetEmployerFundMember(CompanyDatabase()); }

// Goes from the date to its period, from period and activity code to the row in EconomActivity,
// and from that row's MinOsigDoh to the group whose Nom is returned. An unknown code makes the
// inner select null, which equals nothing, so the result is 0. A stored Nom of 0 looks the same to
// the caller.
int GetMinOsigDohNom(const QSqlDatabase& db, const QString& code, const QDate& date)
{
  const int period = TDM::GetPeriodMOD(db, date);
  return SqlScalar(db,
                   QStringLiteral("select \"Nom\" from \"MinOsigDoh\" where \"MinOsigDoh\" = "
                                  "(select \"MinOsigDoh\" from \"EconomActivity\" where \"PeriodMOD\" = ? and \"Code\" = ?)"),
                   {period, code})
      .toInt();
}
int GetMinOsigDohNom(const QString& code, const QDate& date) { return GetMinOsigDohNom(CompanyDatabase(), code, date); }

QString MinOsigDohColumn(int group)
{
  static const char* const columns[] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
  // The range is tested before the array is indexed: group 9 reads columns[8], while 0 and 10
  // never reach it.
  return group >= 1 && group <= 9 ? QString::fromLatin1(columns[group - 1]) : QString();
}

// Blank text stays empty instead of turning into a folder path. A relative name is resolved
// against the current working directory, so the result depends on when it is called; "." and ".."
// are then folded without following symbolic links.
QString NormaliseFileName(const QString& text)
{
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) {
    return QString();
  }
  return QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
}
