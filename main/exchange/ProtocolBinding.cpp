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
const QString kLibrary = QStringLiteral("Meridel.dll");
constexpr const char* kProcedure = "PrintProtocol";
} // namespace Internal::ProtocolBinding

QStringList MakeProtocolLines(const ProtocolPeriod& period, const QString& declr1Count, const QString& declr3Count,
                              const QString& declr6Count, const QDate& sendDate)
{
  return {CompanyDataFolder(), period.year, period.firstMonth, period.lastMonth,
          declr1Count,         declr3Count, declr6Count,       sendDate.toString(QStringLiteral("dd.MM.yyyy"))};
}

QString CompanyDataFolder()
{
  return ProgramFolder + QLatin1Char('/') + CompanySubfolder;
}

namespace Internal::ProtocolBinding {

// Loads Meridel, resolves the procedure and calls it; a library loaded for
// this call is freed after it, one that was already loaded stays for its
// other holders.
template <typename Proc, typename Call>
bool callMeridel(const char* procedure, Call call)
{
  const QString path = LibraryFilePath(kLibrary);
  const bool loadedBefore = LibraryIsLoaded(kLibrary);
  QLibrary library(path);
  if (path.isEmpty() || !QFileInfo(path).isFile() || !library.load()) {
    MessageDlgQor(QStringLiteral("Не е открит модулът \"") + kLibrary + QStringLiteral("\"!"), mtError, mbOK, 0, mrOk);
    return false;
  }
  auto* proc = reinterpret_cast<Proc*>(library.resolve(procedure));
  if (!proc) {
    if (!loadedBefore) {
      library.unload();
    }
    MessageDlgQor(QStringLiteral("Не е открита функцията \"") + QString::fromLatin1(procedure) +
                      QStringLiteral("\" в модулът \"") + kLibrary + QStringLiteral("\"!"),
                  mtError, mbOK, 0, mrOk);
    return false;
  }
  struct Unload {
    QLibrary& lib;
    bool keep;
    ~Unload()
    {
      if (!keep) {
        lib.unload();
      }
    }
  } unload{library, loadedBefore};
  call(proc);
  return true;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QDate isoDate(const QVariant& v) { return QDate::fromString(v.toString().left(10), Qt::ISODate); }

// The earliest and latest period of a batch (year * 100 + month) and its row count.
void batchPeriod(const QString& table, int exportNo, ProtocolPeriod& p)
{
  QSqlQuery q = ExecSql(CompanyDatabase(),
                        QStringLiteral("select min(\"Godina\" * 100 + \"Mesec\"), max(\"Godina\" * 100 + \"Mesec\"), "
                                       "count(*) from %1 where \"ExportNo\" = ?")
                            .arg(QuoteIdent(table)),
                        {exportNo});
  if (q.next()) {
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
    const auto key = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); };
    f << key(g.flagChange) << key(g.mesec) << key(g.godina) << key(g.kindPay);
    for (double a : g.amounts) {
      f << AgencyFixed(a, 13, 2);
    }
    f << (g.datePay.isNull() ? QString() : g.datePay.toDate().toString(QStringLiteral("ddMMyyyy")));
    lines << f.join(QLatin1Char(','));
  }
  return lines;
}

bool PrintDeclr6ProtocolAndForm(int exportNo, bool protocol, bool form)
{
  const QStringList protocolLines = protocol ? MakeDeclr6ProtocolLines(exportNo) : QStringList();
  const QStringList sheetLines = form ? MakeDeclr6SheetLines(exportNo) : QStringList();
  return CallPrintProtocolAndDeclr6(protocol ? &protocolLines : nullptr, form ? &sheetLines : nullptr);
}

bool PrintDeclr3Protocol(int exportNo)
{
  return CallPrintProtocol(MakeDeclr3ProtocolLines(exportNo));
}
