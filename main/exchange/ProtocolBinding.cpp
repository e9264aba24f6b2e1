/*
 * Builds the text lines of handover protocols from the company database and passes them to a
 * procedure in a library bound at run time. The Make functions query one export number and return
 * lists whose positions carry the meaning. The CallPrint functions bind the procedure with a
 * BoundProcedure that lives just as long as the call, and the Print functions join the two steps.
 * A false result means the procedure could not be bound; true says only that it was called.
 */
#include "ProtocolBinding.h"

#include "DataModules.h"
#include "Declr6Writer.h"
#include "SqlHelpers.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"

#include <QFileInfo>
#include <QLibrary>
#include <QSqlQuery>

namespace Internal::ProtocolBinding {
constexpr const char* kLibrary = "Meridel.dll";
constexpr const char* kProcedure = "PrintProtocol";
} // namespace Internal::ProtocolBinding

QStringList MakeProtocolLines(const ProtocolPeriod& period, const QString& declr1Count, const QString& declr3Count,
                              const QString& declr6Count, const QDate& sendDate)
{
  // An invalid sendDate becomes an empty string here, so the list keeps its eight positions.
  return {CompanyDataFolder(), period.year, period.firstMonth, period.lastMonth,
          declr1Count,         declr3Count, declr6Count,       sendDate.toString(QStringLiteral("dd.MM.yyyy"))};
}

QString CompanyDataFolder()
{
  return ProgramFolder + QLatin1Char('/') + CompanySubfolder;
}

BoundProcedure::BoundProcedure(const QString& library, const char* procedure)
    : library_(library), procedure_(QString::fromLatin1(procedure))
{
  // status_ starts as LibraryMissing, so each early return below leaves that status. It therefore
  // covers an empty path, a path that is no file, and a file that does not load.
  const QString path = LibraryFilePath(library);
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    return;
  }
  // Must be asked before load(), because afterwards the library counts as loaded in either case
  // and ownership could no longer be told.
  const bool loadedBefore = LibraryIsLoaded(library);
  lib_.setFileName(path);
  if (!lib_.load()) {
    return;
  }
  // A library loaded before stays for its other holders.
  loadedHere_ = !loadedBefore;
  address_ = reinterpret_cast<void*>(lib_.resolve(procedure));
  status_ = address_ ? Status::Bound : Status::ProcedureMissing;
  if (!address_ && loadedHere_) {
    // Nothing can be called, so the library goes at once; clearing loadedHere_ keeps the
    // destructor from unloading it a second time.
    lib_.unload();
    loadedHere_ = false;
  }
}

BoundProcedure::~BoundProcedure()
{
  // QLibrary does not unload in its own destructor, so this is done here. A pointer taken from
  // get() must not be used after this point.
  if (loadedHere_) {
    lib_.unload();
  }
}

QString BoundProcedure::failureMessage() const
{
  switch (status_) {
  case Status::LibraryMissing:
    return QStringLiteral("Не е открит модулът \"") + library_ + QStringLiteral("\"!");
  case Status::ProcedureMissing:
    return QStringLiteral("Не е открита функцията \"") + procedure_ + QStringLiteral("\" в модулът \"") + library_ +
           QStringLiteral("\"!");
  default:
    return QString();
  }
}

void BoundProcedure::reportFailure(const QString& libraryMissingText) const
{
  if (bound()) {
    return;
  }
  // The caller's text applies to a missing library only; a missing procedure keeps the message
  // that names it.
  const QString text =
      status_ == Status::LibraryMissing && !libraryMissingText.isEmpty() ? libraryMissingText : failureMessage();
  MessageDlgQor(text, mtError, mbOK, 0, mrOk);
}

namespace Internal::ProtocolBinding {

// Binds Meridel's procedure and calls it; a missing library or procedure is
// named in a message and nothing is called.
template <typename Proc, typename Call>
bool callMeridel(const char* procedure, Call call)
{
  const BoundProcedure bound(QString::fromLatin1(kLibrary), procedure);
  if (!bound.bound()) {
    bound.reportFailure();
    return false;
  }
  // The cast in get() is unchecked, so Proc has to match the exported signature. The local object
  // keeps the library loaded until the call returns.
  call(bound.get<Proc>());
  return true;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Cuts a time part off: "2024-03-15T08:30:00" gives 15 March 2024. Null or unreadable text gives
// an invalid date, which later prints as an empty line.
QDate isoDate(const QVariant& v) { return QDate::fromString(v.toString().left(10), Qt::ISODate); }

// The earliest and latest period of a batch (year * 100 + month) and its row count.
void batchPeriod(const QString& table, int exportNo, ProtocolPeriod& p)
{
  // year * 100 + month sorts by time: March 2024 is 202403, split below into 202403 / 100 = 2024
  // and 202403 % 100 = 3, written "03". The table name is put into the text because identifiers
  // cannot be bound.
  QSqlQuery q = ExecSql(CompanyDatabase(),
                        QStringLiteral("select min(\"Godina\" * 100 + \"Mesec\"), max(\"Godina\" * 100 + \"Mesec\"), "
                                       "count(*) from %1 where \"ExportNo\" = ?")
                            .arg(QuoteIdent(table)),
                        {exportNo});
  if (q.next()) {
    // An aggregate without group by returns one row even for an empty batch, with null periods and
    // count 0. The period strings then stay empty instead of becoming "0" and "00".
    if (!q.value(0).isNull()) {
      p.year = QString::number(q.value(0).toInt() / 100);
      p.firstMonth = twoDigits(q.value(0).toInt() % 100);
      p.lastMonth = twoDigits(q.value(1).toInt() % 100);
    }
    p.count = q.value(2).toInt();
  }
}

} // namespace Internal::ProtocolBinding

bool CallPrintProtocol(const QStringList& lines)
{
  return Internal::ProtocolBinding::callMeridel<PrintProtocolProc>(
      Internal::ProtocolBinding::kProcedure, [&](PrintProtocolProc* print) { print(lines); });
}

bool CallPrintProtocolAndDeclr6(const QStringList* protocol, const QStringList* sheet)
{
  return Internal::ProtocolBinding::callMeridel<PrintProtocolAndDeclr6Proc>(
      "PrintProtocolAndDeclr6", [&](PrintProtocolAndDeclr6Proc* print) { print(protocol, sheet); });
}

QStringList MakeDeclr3ProtocolLines(int exportNo)
{
  using namespace Internal::ProtocolBinding;
  ProtocolPeriod p;
  batchPeriod(QStringLiteral("Declr3"), exportNo, p);
  const QDate sent = isoDate(SqlScalar(
      CompanyDatabase(), QStringLiteral("select min(\"DateIzp\") from \"Declr3\" where \"ExportNo\" = ?"), {exportNo}));
  return MakeProtocolLines(p, QString(), QString::number(p.count), QString(), sent);
}

QStringList MakeDeclr6ProtocolLines(int exportNo)
{
  using namespace Internal::ProtocolBinding;
  const QSqlDatabase db = CompanyDatabase();
  // Each result row is one distinct month, year and send date, so rows below counts such groups
  // and not the records of the batch.
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("select \"Mesec\", \"Godina\", \"DateIzp\" from \"Declr6\" where \"ExportNo\" = ? "
                                       "group by \"Mesec\", \"Godina\", \"DateIzp\""),
                        {exportNo});
  int rows = 0;
  QVariant firstMonth;
  QVariant firstYear;
  QVariant firstDate;
  while (q.next()) {
    if (rows == 0) {
      firstMonth = q.value(0);
      firstYear = q.value(1);
      firstDate = q.value(2);
    }
    ++rows;
  }
  ProtocolPeriod p;
  // Month 13 stands for the whole year, so the months become two spaces, the width of a two-digit
  // month. p.count stays 0 here, which is harmless since the count line is the fixed "1".
  if (rows == 1 && firstMonth.toInt() == 13) {
    p.year = firstYear.toString();
    p.firstMonth = QStringLiteral("  ");
    p.lastMonth = QStringLiteral("  ");
  } else {
    batchPeriod(QStringLiteral("Declr6"), exportNo, p);
  }
  return MakeProtocolLines(p, QString(), QString(), QStringLiteral("1"), isoDate(firstDate));
}

QStringList MakeDeclr6SheetLines(int exportNo)
{
  const QSqlDatabase db = CompanyDatabase();
  const Declr6Employer e = LoadDeclr6Employer(db);
  QStringList lines;
  lines << QStringList{e.bulstat, e.upravitel, QString::number(e.chlOsKasa), e.email, e.tel, e.gsm}.join(QLatin1Char(','));
  for (const Declr6Group& g : LoadDeclr6Groups(db, QStringLiteral("\"ExportNo\" = :p0"), {exportNo})) {
    QStringList f;
    // A null key becomes an empty field, so the fields after it keep their places; 0 is still
    // written as "0".
    const auto key = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); };
    f << key(g.flagChange) << key(g.mesec) << key(g.godina) << key(g.kindPay);
    for (double a : g.amounts) {
      f << AgencyFixed(a, 13, 2);
    }
    // Written without separators, so 5 March 2024 is "05032024"; without a payment date the line
    // ends in a comma.
    f << (g.datePay.isNull() ? QString() : g.datePay.toDate().toString(QStringLiteral("ddMMyyyy")));
    lines << f.join(QLatin1Char(','));
  }
  return lines;
}

bool PrintDeclr6ProtocolAndForm(int exportNo, bool protocol, bool form)
{
  // The lists are locals of this function because the procedure receives their addresses. A part
  // that is not wanted runs no queries and goes as null.
  const QStringList protocolLines = protocol ? MakeDeclr6ProtocolLines(exportNo) : QStringList();
  const QStringList sheetLines = form ? MakeDeclr6SheetLines(exportNo) : QStringList();
  return CallPrintProtocolAndDeclr6(protocol ? &protocolLines : nullptr, form ? &sheetLines : nullptr);
}

bool PrintDeclr3Protocol(int exportNo)
{
  return CallPrintProtocol(MakeDeclr3ProtocolLines(exportNo));
}
