/*
 * Reads the Employer row into a head structure and puts it out in three forms: the POPP header
 * line, the HeadInfo element and the list of print parameters. The loaders work from one record
 * read in a single query, and the rest works on the filled structure without the database, so a
 * caller may change values in between. For the header line BuildPoppHeader comes first and
 * AppendPoppCounters completes it. Both the header line and the HeadInfo of a send split the two
 * full names with SplitCompensName.
 */
#include "BenefitHead.h"

#include "AgencyFileWriter.h"
#include "ReferenceData.h"
#include "SqlHelpers.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Internal::BenefitHeadImpl {

// A name that the record lacks gives an invalid variant and so empty text, or 0 in integer(). The
// loaders rely on this when the Employer table has no row.
QString text(const QSqlRecord& r, const char* name) { return r.value(QLatin1String(name)).toString(); }

int integer(const QSqlRecord& r, const char* name) { return r.value(QLatin1String(name)).toInt(); }

QDate date(const QSqlRecord& r, const char* name)
{
  const QVariant v = r.value(QLatin1String(name));
  // Only the first ten characters count, so "2015-03-09T00:00:00" gives 9 March 2015. Text in
  // another form gives an invalid date, which the formatters below treat as empty.
  return v.isNull() ? QDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QSqlRecord employerRow(const QSqlDatabase& db)
{
  QSqlQuery q = ExecSql(db, QStringLiteral("select * from \"Employer\""));
  // Only the first row is used. An empty table gives an empty record, not an error.
  return q.next() ? q.record() : QSqlRecord();
}

QString quoted(const QString& v) { return QLatin1Char('"') + v + QLatin1Char('"'); }

// Day, month and year of a date without leading zeros; the zero date when empty.
QString dateFields(const QDate& d)
{
  // The three number fields must hold something, so an empty date goes out as 30,12,1899; 5 March
  // 2015 gives 5,3,2015.
  const QDate x = d.isValid() ? d : QDate(1899, 12, 30);
  return QStringLiteral("%1,%2,%3").arg(x.day()).arg(x.month()).arg(x.year());
}

QString shortDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

// Whole days since 30.12.1899 ("0" when empty).
QString dayNumber(const QDate& d) { return QString::number(d.isValid() ? QDate(1899, 12, 30).daysTo(d) : 0); }

// Each HeadInfo value passes through here and is escaped once, so callers hand over plain text.
QString attribute(const char* name, const QString& value)
{
  return QLatin1String(name) + QStringLiteral("=\"") + HeadInfoEscape(value) + QLatin1Char('"');
}

// The attributes of the insurer's office and of the company, from
// TPDravoName to CompEMail, in the order of every HeadInfo.
QStringList companyAttributes(const CompensHeadData& h)
{
  // Shared by both HeadInfo builders, so a change of name or order here reaches both. ChlOsKasa
  // goes out under the name FlagKasa.
  return {attribute("TPDravoName", h.TPDravoName),       attribute("FlagKasa", QString::number(h.ChlOsKasa)),
          attribute("Bulstat", h.Bulstat),               attribute("CompName", h.CompName),
          attribute("CompRegion", h.CompRegion),         attribute("CompSubRegion", h.CompSubRegion),
          attribute("CompCity", h.CompCity),             attribute("CompPostCode", h.CompPostCode),
          attribute("CompAddress", h.CompAddress),       attribute("CompPhone", h.CompPhone),
          attribute("CompCellPhone", h.CompCellPhone),   attribute("CompEMail", h.CompEMail)};
}

} // namespace Internal::BenefitHeadImpl

// A fixed constant, not the fund's BULSTAT read from the database. It closes the header line as
// well as each rows line.
QString CompensFileIdentifier() { return QString::fromLatin1(kDefaultFundBulstat); }

// Leaves sendDate as the structure makes it; a caller that prints it through AddCompensPrintParams
// sets it.
CompensHeadData LoadCompensHeadFromEmployer(const QSqlDatabase& db)
{
  using namespace Internal::BenefitHeadImpl;
  const QSqlRecord r = employerRow(db);
  CompensHeadData h;
  h.Bulstat = text(r, "Bulstat");
  h.ChlOsKasa = integer(r, "ChlOsKasa");
  h.PredstName = text(r, "PredstName");
  h.PredstKach = text(r, "PredstKach");
  h.PredstEGN = text(r, "PredstEGN");
  h.PredstFlagEGN = integer(r, "PredstFlagEGN");
  h.PredstLKN = text(r, "PredstLKN");
  h.PredstLKI = text(r, "PredstLKI");
  h.PredstLKD = date(r, "PredstLKD");
  h.EmpName = text(r, "EmpName");
  h.EmpEGN = text(r, "EmpEGN");
  h.EmpFlagEGN = integer(r, "EmpFlagEGN");
  h.EmpLKN = text(r, "EmpLKN");
  h.EmpLKI = text(r, "EmpLKI");
  h.EmpLKD = date(r, "EmpLKD");
  // The Upravitel column gives the company name here and the Upravitel text in
  // LoadCompensEmployerTexts, so both outputs follow the same column.
  h.CompName = text(r, "Upravitel");
  h.CompCity = text(r, "NMes");
  h.CompRegion = text(r, "CompRegion");
  h.CompSubRegion = text(r, "CompSubRegion");
  h.CompPostCode = text(r, "PKod");
  h.CompAddress = text(r, "Ulica") + QLatin1Char(' ') + text(r, "UlNomer");
  h.CompPhone = text(r, "Tel");
  h.CompCellPhone = text(r, "GSM");
  h.CompEMail = text(r, "E_mail");
  h.TPDravoCode = integer(r, "TPDravoCode");
  h.TPDravoName = text(r, "TPDravoName");
  h.FlagDelegated = integer(r, "FlagDelegated");
  return h;
}

CompensEmployerTexts LoadCompensEmployerTexts(const QSqlDatabase& db)
{
  using namespace Internal::BenefitHeadImpl;
  const QSqlRecord r = employerRow(db);
  CompensEmployerTexts t;
  t.TPnaDravo = text(r, "TPnaDravo");
  t.Upravitel = text(r, "Upravitel");
  t.Bulstat = text(r, "Bulstat");
  // Empty parts still bring their blanks: with no street number the address ends in a blank, and
  // with nothing set it is three blanks, not an empty text.
  t.address = QStringList{text(r, "NMes"), text(r, "PKod"), text(r, "Ulica"), text(r, "UlNomer")}.join(QLatin1Char(' '));
  t.Tel = text(r, "Tel");
  t.GSM = text(r, "GSM");
  t.E_mail = text(r, "E_mail");
  return t;
}

// Cuts at single blanks from the left and leaves all that remains in rest. "One Two Three Four"
// gives "One", "Two" and "Three Four".
void SplitCompensName(const QString& name, QString& first, QString& second, QString& rest)
{
  QString left = name;
  auto take = [&left]() {
    const qsizetype blank = left.indexOf(QLatin1Char(' '));
    // Without a blank nothing is taken, so the last word always lands in rest: "One Two" gives
    // "One", an empty second and "Two", and a single word goes to rest alone.
    if (blank < 0) {
      return QString();
    }
    const QString word = left.left(blank);
    left.remove(0, blank + 1);
    return word;
  };
  first = take();
  second = take();
  rest = left;
}

QString PoppHeaderRefusal(const CompensHeadData& h)
{
  // These are the texts that BuildPoppHeader puts between quotes, with the two names still whole.
  // A text added to that line needs an entry here too. The first bad one in this order is
  // reported.
  const std::pair<const char*, const QString*> texts[] = {
      {"Bulstat", &h.Bulstat},     {"PredstName", &h.PredstName}, {"PredstKach", &h.PredstKach},
      {"PredstEGN", &h.PredstEGN}, {"PredstLKN", &h.PredstLKN},   {"PredstLKI", &h.PredstLKI},
      {"EmpEGN", &h.EmpEGN},       {"EmpName", &h.EmpName},       {"EmpLKN", &h.EmpLKN},
      {"EmpLKI", &h.EmpLKI}};
  for (const auto& [name, value] : texts) {
    const QChar bad = AgencyTextRefusedChar(*value);
    // The exception object is made only for its message and is not thrown, so a caller can ask for
    // the refusal in advance; BuildPoppHeader throws on the same answer.
    if (!bad.isNull()) {
      // The header is the first and only line of its file.
      return AgencyFieldRefused(1, QLatin1String(name), bad).message;
    }
  }
  return QString();
}

QString BuildPoppHeader(const CompensHeadData& h)
{
  using namespace Internal::BenefitHeadImpl;
  const QString refused = PoppHeaderRefusal(h);
  if (!refused.isEmpty()) {
    throw AgencyValueRefused{refused};
  }
  QString pf, ps, pr, ef, es, er;
  SplitCompensName(h.PredstName, pf, ps, pr);
  SplitCompensName(h.EmpName, ef, es, er);
  // These entries make 23 fields, since each date fills three: 10 to 12 and 20 to 22. The nine
  // commas added at the end open the empty fields 24 to 32, with no comma after the last, so
  // whatever is appended must bring its own.
  const QStringList fields = {quoted(h.Bulstat),
                              QString::number(h.ChlOsKasa),
                              quoted(pf),
                              quoted(ps),
                              quoted(pr),
                              quoted(h.PredstKach),
                              quoted(h.PredstEGN),
                              QString::number(h.PredstFlagEGN),
                              quoted(h.PredstLKN),
                              dateFields(h.PredstLKD),
                              quoted(h.PredstLKI),
                              quoted(h.EmpEGN),
                              QString::number(h.EmpFlagEGN),
                              quoted(ef),
                              quoted(es),
                              quoted(er),
                              quoted(h.EmpLKN),
                              dateFields(h.EmpLKD),
                              quoted(h.EmpLKI)};
  // Fields 24 to 32 are empty.
  return fields.join(QLatin1Char(',')) + QString(9, QLatin1Char(','));
}

void AppendPoppCounters(QString& line, const QStringList& counters)
{
  // Always twelve fields: missing counters become 0 and those past the twelfth are ignored. After
  // the 32 fields of BuildPoppHeader they are fields 33 to 44, and the identifier is 45.
  for (int i = 0; i < 12; ++i) {
    line += QLatin1Char(',') + (i < counters.size() ? counters[i] : QStringLiteral("0"));
  }
  line += QLatin1Char(',') + Internal::BenefitHeadImpl::quoted(CompensFileIdentifier());
}

void AddCompensPrintParams(const CompensHeadData& h, const CompensEmployerTexts& e, QStringList& list)
{
  using Internal::BenefitHeadImpl::shortDate;
  const QString dots = QStringLiteral("..........");
  // Adds 24 texts to the end of list without clearing it. They carry no names, so order is all
  // that tells them apart; the five dotted entries hold the places of values not given here. An
  // empty date adds an empty text and so keeps its place as well.
  list << e.TPnaDravo << e.Upravitel << e.Bulstat << e.address << e.Tel << h.PredstName << dots << dots << dots
       << dots << h.EmpName << h.EmpEGN << h.EmpLKN << shortDate(h.EmpLKD) << h.EmpLKI << shortDate(h.sendDate)
       << h.PredstKach << e.GSM << e.E_mail << dots << h.PredstEGN << h.PredstLKN << shortDate(h.PredstLKD)
       << h.PredstLKI;
}

QString HeadInfoEscape(const QString& value)
{
  QString out;
  out.reserve(value.size());
  // One pass over the source characters, so the ampersand of an inserted entity is not escaped
  // again, as it could be with replacements run one after another.
  for (const QChar c : value) {
    switch (c.unicode()) {
    case '&': out += QStringLiteral("&amp;"); break;
    case '<': out += QStringLiteral("&lt;"); break;
    case '>': out += QStringLiteral("&gt;"); break;
    case '"': out += QStringLiteral("&quot;"); break;
    case '\'': out += QStringLiteral("&apos;"); break;
    default: out += c;
    }
  }
  return out;
}

QString CompensHeadInfo(const CompensHeadData& h)
{
  using namespace Internal::BenefitHeadImpl;
  QString pf, ps, pr, ef, es, er;
  SplitCompensName(h.PredstName, pf, ps, pr);
  SplitCompensName(h.EmpName, ef, es, er);
  // The people's dates go out as day counts from 30.12.1899, not as calendar text: 1 January 1900
  // is 2, and an empty date is 0.
  const QStringList people = {attribute("RepresentName", pf),
                              attribute("RepresentSurName", ps),
                              attribute("RepresentLastName", pr),
                              attribute("RepresentJob", h.PredstKach),
                              attribute("RepresentEGN", h.PredstEGN),
                              attribute("RepresentLKNom", h.PredstLKN),
                              attribute("RepresentLKFrom", h.PredstLKI),
                              attribute("RepresentLKDate", dayNumber(h.PredstLKD)),
                              attribute("CarrierName", ef),
                              attribute("CarrierSurName", es),
                              attribute("CarrierLastName", er),
                              attribute("CarrierEGN", h.EmpEGN),
                              attribute("CarrierLKNom", h.EmpLKN),
                              attribute("CarrierLKFrom", h.EmpLKI),
                              attribute("CarrierLKDate", dayNumber(h.EmpLKD))};
  // The two flags lead, then the company block, then the people.
  const QStringList attributes = QStringList{attribute("FlagDelegated", QString::number(h.FlagDelegated)),
                                             attribute("TPDravoCode", QString::number(h.TPDravoCode))} +
                                 companyAttributes(h) + people;
  return QStringLiteral("<HeadInfo ") + attributes.join(QLatin1Char(' ')) + QStringLiteral("/>");
}

// The same opening attributes and company block as CompensHeadInfo, read fresh from the database
// and without the people. The doubled blanks mean nothing to an XML reader, but they make the two
// texts differ when compared as strings.
QString GetEmployerHeadInfo(const QSqlDatabase& db)
{
  using namespace Internal::BenefitHeadImpl;
  const CompensHeadData h = LoadCompensHeadFromEmployer(db);
  const QStringList rest = companyAttributes(h);
  return QStringLiteral("<HeadInfo  ") + attribute("FlagDelegated", QString::number(h.FlagDelegated)) +
         QStringLiteral("  ") + attribute("TPDravoCode", QString::number(h.TPDravoCode)) + QLatin1Char(' ') +
         rest.join(QLatin1Char(' ')) + QStringLiteral("/>");
}
