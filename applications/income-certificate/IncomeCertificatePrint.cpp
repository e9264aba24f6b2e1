/*
 * Gathers the data of the income certificates for a list of person IDs and starts their printing.
 * The list is parsed, persons and incomes are copied from the database into in-memory datasets,
 * and these go to ExpStartPrint together with the blank's description from the program's
 * resources. The master dataset has one record per person; three income datasets are linked to it,
 * one with the full list and one each for codes 101 and 102. A separate parameter dataset holds
 * the employer and tax year, so the persons of one printing must share a period.
 */
#include "IncomeCertificatePrint.h"
#include "SqlErrors.h"

#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorException.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Internal::IncomeCertificatePrintImpl {

// Used twice, to create the master fields and to copy them, so each name must be both a field of
// the dataset and a column of Spr73_6. A name missing from the table would be read as Null and
// leave the field empty without an error.
const char* const kMasterAmounts[] = {"TaxBase251",
                                      "TaxBase253",
                                      "TaxBase49",
                                      "TaxReductionDisabled",
                                      "TaxReductionIns",
                                      "TaxReductionHealthIns",
                                      "TaxReductionRetire",
                                      "TaxReductionDonation01",
                                      "TaxReductionDonation02",
                                      "TaxReductionDonation03",
                                      "TaxReductionChildren",
                                      "TaxReductionChildrenDisab",
                                      "TaxBase491",
                                      "Tax",
                                      "Diff18",
                                      "Sum19Deducted",
                                      "Sum19Refund",
                                      "SumTaxDeducted"};

// The same arrangement for Spr73_6_Income and the income datasets.
const char* const kDetailAmounts[] = {"Income",          "HealthInsBG",          "HealthInsForeign",     "AdvanceTax",
                                      "TaxReductionIns", "TaxReductionDisabled", "TaxReductionHealthIns"};

Field* amount(MemDataSet& t, const char* name)
{
  Field* f = t.addField(QString::fromLatin1(name), FieldType::Float);
  f->displayFormat = QStringLiteral("0.00");
  return f;
}

// Builds the empty master. The names with SO_ and N_ differ from the database columns, so
// ReadSpr73_6PrintData() maps those one by one.
std::unique_ptr<MemDataSet> newMaster()
{
  auto t = std::make_unique<MemDataSet>();
  t->addField(QStringLiteral("ID"), FieldType::Integer);
  t->addField(QStringLiteral("ID__SO_PeriodSpr73_6"), FieldType::Integer);
  t->addField(QStringLiteral("ID__N_FlagEGN"), FieldType::Integer);
  t->addField(QStringLiteral("IdentNoType"), FieldType::WideString, 50);
  t->addField(QStringLiteral("IdentNo"), FieldType::WideString, 20);
  t->addField(QStringLiteral("ID__SO_Nom_FlagChange"), FieldType::Integer);
  t->addField(QStringLiteral("SO_Nom_FlagChange"), FieldType::WideString, 50);
  for (const char* n : {"FirstName", "MiddleName", "LastName"})
    t->addField(QString::fromLatin1(n), FieldType::WideString, 200);
  t->addField(QStringLiteral("IsMainEmployer"), FieldType::Boolean);
  for (const char* n : kMasterAmounts)
    amount(*t, n);
  t->open();
  return t;
}

// Builds an empty income dataset. The mark column must stay last: incomeOfCode() copies by index,
// and the first 13 fields have to line up with those of a dataset without the mark.
std::unique_ptr<MemDataSet> newDetail(bool withMark = false)
{
  auto t = std::make_unique<MemDataSet>();
  t->addField(QStringLiteral("ID"), FieldType::Integer);
  t->addField(QStringLiteral("ID__SO_Spr73_6"), FieldType::Integer);
  t->addField(QStringLiteral("IncomeCode"), FieldType::WideString, 3);
  t->addField(QStringLiteral("EmployerEIK"), FieldType::WideString, 20);
  t->addField(QStringLiteral("EmployerName"), FieldType::WideString, 200);
  for (const char* n : kDetailAmounts)
    amount(*t, n);
  t->addField(QStringLiteral("EIKTransfrom"), FieldType::WideString, 20);
  // The column of the certificate that its code leaves out, marked "Х".
  if (withMark)
    t->addField(QStringLiteral("A7"), FieldType::WideString, 1);
  t->open();
  return t;
}

// The income rows of one code, each with the mark "Х".
std::unique_ptr<MemDataSet> incomeOfCode(MemDataSet& detail, const QString& code)
{
  // The scan moves the cursor of detail and leaves it at the end.
  auto t = newDetail(true);
  for (detail.first(); !detail.eof(); detail.next()) {
    if (detail.fieldByName(QStringLiteral("IncomeCode"))->asString() != code)
      continue;
    t->append();
    // The loop runs over the fields of the source, so indexes 0 to 12 are copied and A7, at index
    // 13, is set by name afterwards.
    for (int i = 0; i < detail.fieldCount(); ++i)
      t->field(i)->setValue(detail.field(i)->value());
    t->fieldByName(QStringLiteral("A7"))->setAsString(QStringLiteral("Х"));
    t->post();
  }
  t->first();
  return t;
}

std::unique_ptr<MemDataSet> newParams()
{
  auto t = std::make_unique<MemDataSet>();
  t->addField(QStringLiteral("DPEIK"), FieldType::WideString, 20);
  t->addField(QStringLiteral("DPName"), FieldType::WideString, 200);
  t->addField(QStringLiteral("PeriodTaxYear"), FieldType::Integer);
  t->open();
  return t;
}

// Null is turned into -1, since toInt() of a Null would give 0 and label a missing value as the
// first kind.
QString identKind(const QVariant& flag)
{
  switch (flag.isNull() ? -1 : flag.toInt()) {
  case 0:
    return QStringLiteral("ЕГН");
  case 1:
    return QStringLiteral("ЛНЧ/ЛН/Сл. № от регистъра на НАП");
  default:
    return QString();
  }
}

// Null and codes other than 0, 1 and 8 give an empty text.
QString changeKind(const QVariant& flag)
{
  switch (flag.isNull() ? -1 : flag.toInt()) {
  case 0:
    return QStringLiteral("0 - редовни данни");
  case 1:
    return QStringLiteral("1 - коригиращи данни");
  case 8:
    return QStringLiteral("8 - заличаване");
  default:
    return QString();
  }
}

// "?, ?, ?" for the identifiers, bound one by one.
QSqlQuery selectByIds(QSqlDatabase& db, const QString& head, const QList<qint64>& ids)
{
  // Three identifiers give "IN (?, ?, ?)". The list must not be empty, which PrintSpr73_6Blank()
  // checks beforehand. Rows come in ID order, not in the order of the list; a repeated identifier
  // gives its row once and an unknown one gives none.
  QStringList marks;
  for (int i = 0; i < ids.size(); ++i)
    marks << QStringLiteral("?");
  QSqlQuery q(db);
  q.prepare(head + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY ID"));
  for (qint64 id : ids)
    q.addBindValue(id);
  if (!q.exec())
    throw SqlFailure(q.lastError(), QStringLiteral("Грешка при работа с базата данни."));
  return q;
}

// Copies one column of the current row, converted to the type of the target field.
void copyColumn(const QSqlQuery& q, Field* f, const QString& column)
{
  const QVariant v = q.record().value(column);
  // Null leaves the field unset, so an absent amount does not turn into 0.00. This works because
  // callers have just appended the record.
  if (v.isNull())
    return;
  if (f->dataType() == FieldType::Float)
    f->setAsFloat(v.toDouble());
  else if (f->dataType() == FieldType::Integer)
    f->setAsInteger(v.toInt());
  else
    f->setAsString(v.toString());
}

} // namespace Internal::IncomeCertificatePrintImpl

// The special members are defaulted here, where MemDataSet is a complete type, as destroying the
// owned datasets requires.
TSpr73_6PrintData::TSpr73_6PrintData() = default;
TSpr73_6PrintData::~TSpr73_6PrintData() = default;
TSpr73_6PrintData::TSpr73_6PrintData(TSpr73_6PrintData&&) noexcept = default;
TSpr73_6PrintData& TSpr73_6PrintData::operator=(TSpr73_6PrintData&&) noexcept = default;

QString NoValidIdsMessage()
{
  return QStringLiteral("Няма валидни идентификатори за печат.");
}

QString DifferentPeriodsMessage()
{
  return QStringLiteral("Избраните лица са от различни периоди.");
}

QString Spr73_6IncomeTableName()
{
  return QStringLiteral("Данни за дохода по трудови правоотношения");
}

QString Spr73_6IncomeTableName(const QString& code)
{
  return QStringLiteral("Данни за дохода с код ") + code;
}

// " 12, 15 " gives 12 and 15. One bad item, as in "12,x" or "12,,15", rejects the whole list, so a
// mistyped list never prints part of the persons. The caller cannot tell this from an empty list.
QList<qint64> ParseSpr73_6IdList(const QString& idList)
{
  QList<qint64> ids;
  if (idList.trimmed().isEmpty())
    return ids;
  for (const QString& item : idList.split(QLatin1Char(','))) {
    bool ok = false;
    const qint64 id = item.trimmed().toLongLong(&ok);
    if (!ok)
      return {};
    ids << id;
  }
  return ids;
}

// Fills the five datasets for the given persons. It throws on a failed query or mixed periods, and
// since data is local, the caller never sees a partly filled result.
TSpr73_6PrintData ReadSpr73_6PrintData(QSqlDatabase& db, const QList<qint64>& ids)
{
  using namespace Internal::IncomeCertificatePrintImpl;
  TSpr73_6PrintData data;
  data.master = newMaster();
  data.detail = newDetail();
  data.params = newParams();
  MemDataSet& m = *data.master;
  // Stays invalid until the first person is read; afterwards it serves both the comparison of
  // periods and the query for the employer.
  QVariant period;
  QSqlQuery persons = selectByIds(db, QStringLiteral("SELECT * FROM Spr73_6 WHERE ID"), ids);
  while (persons.next()) {
    const QSqlRecord r = persons.record();
    const QVariant personPeriod = r.value(QStringLiteral("ID__Spr73_6_Period"));
    // A certificate shows its own period's employer: persons of two periods
    // are not printed under one of them.
    if (period.isValid() && personPeriod.toLongLong() != period.toLongLong())
      throw EQorException(DifferentPeriodsMessage());
    // With persons of periods 3 and 4, the first sets 3 and the second raises the exception above.
    period = personPeriod;
    m.append();
    copyColumn(persons, m.fieldByName(QStringLiteral("ID")), QStringLiteral("ID"));
    copyColumn(persons, m.fieldByName(QStringLiteral("ID__SO_PeriodSpr73_6")), QStringLiteral("ID__Spr73_6_Period"));
    copyColumn(persons, m.fieldByName(QStringLiteral("ID__N_FlagEGN")), QStringLiteral("FlagEGN"));
    m.fieldByName(QStringLiteral("IdentNoType"))->setAsString(identKind(r.value(QStringLiteral("FlagEGN"))));
    copyColumn(persons, m.fieldByName(QStringLiteral("IdentNo")), QStringLiteral("IdentNo"));
    copyColumn(persons, m.fieldByName(QStringLiteral("ID__SO_Nom_FlagChange")), QStringLiteral("FlagChange"));
    m.fieldByName(QStringLiteral("SO_Nom_FlagChange"))->setAsString(changeKind(r.value(QStringLiteral("FlagChange"))));
    for (const char* n : {"FirstName", "MiddleName", "LastName"})
      copyColumn(persons, m.fieldByName(QString::fromLatin1(n)), QString::fromLatin1(n));
    // Set directly because copyColumn() has no branch for Boolean; Null counts as not 1 and gives
    // false.
    m.fieldByName(QStringLiteral("IsMainEmployer"))
        ->setAsBoolean(r.value(QStringLiteral("IsMainEmployer")).toInt() == 1);
    for (const char* n : kMasterAmounts)
      copyColumn(persons, m.fieldByName(QString::fromLatin1(n)), QString::fromLatin1(n));
    m.post();
  }
  MemDataSet& d = *data.detail;
  // Incomes of all chosen persons land in one dataset; ID__SO_Spr73_6 tells later whose they are.
  QSqlQuery incomes = selectByIds(db, QStringLiteral("SELECT * FROM Spr73_6_Income WHERE ID__Spr73_6"), ids);
  while (incomes.next()) {
    d.append();
    copyColumn(incomes, d.fieldByName(QStringLiteral("ID")), QStringLiteral("ID"));
    copyColumn(incomes, d.fieldByName(QStringLiteral("ID__SO_Spr73_6")), QStringLiteral("ID__Spr73_6"));
    for (const char* n : {"IncomeCode", "EmployerEIK", "EmployerName", "EIKTransfrom"})
      copyColumn(incomes, d.fieldByName(QString::fromLatin1(n)), QString::fromLatin1(n));
    for (const char* n : kDetailAmounts)
      copyColumn(incomes, d.fieldByName(QString::fromLatin1(n)), QString::fromLatin1(n));
    d.post();
  }
  // If none of the identifiers exists, the master and the parameters stay without records and no
  // error is raised.
  if (period.isValid()) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT TaxYear, InsurerEIK, InsurerName FROM Spr73_6_Period WHERE ID = ?"));
    q.addBindValue(period);
    if (!q.exec())
      throw SqlFailure(q.lastError(), QStringLiteral("Грешка при работа с базата данни."));
    if (q.next()) {
      MemDataSet& p = *data.params;
      p.append();
      copyColumn(q, p.fieldByName(QStringLiteral("DPEIK")), QStringLiteral("InsurerEIK"));
      copyColumn(q, p.fieldByName(QStringLiteral("DPName")), QStringLiteral("InsurerName"));
      copyColumn(q, p.fieldByName(QStringLiteral("PeriodTaxYear")), QStringLiteral("TaxYear"));
      p.post();
    }
  }
  // Both copies must be made before the datasets are linked to the master below, so that the scan
  // covers the incomes of all persons and not those of the current one.
  data.income101 = incomeOfCode(d, QStringLiteral("101"));
  data.income102 = incomeOfCode(d, QStringLiteral("102"));
  m.first();
  // Each certificate lists its own person's incomes.
  for (MemDataSet* rows : {data.detail.get(), data.income101.get(), data.income102.get()})
    rows->setMaster(&m, QStringLiteral("ID"), QStringLiteral("ID__SO_Spr73_6"));
  // The links point to the master dataset itself, which is on the heap, so they stay valid when
  // data is moved to the caller.
  return data;
}

// Reads the description from the Qt resources built into the program and decodes it as UTF-8; a
// missing resource raises EQorException.
QString Spr73_6BlankDescription()
{
  const QString name = QStringLiteral(":/income-certificate/Blank73_6Description.xml");
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    throw EQorException(QStringLiteral("Can't load resource: Blank73_6Description"));
  return QString::fromUtf8(file.readAll());
}

// The entry point: problems end as messages to the user, and exceptions derived from
// std::exception do not leave the function.
void PrintSpr73_6Blank(const QString& connection, const QString& idList)
{
  try {
    const QList<qint64> ids = ParseSpr73_6IdList(idList);
    // An empty and a malformed list arrive here alike and get the same warning, before the
    // database is used.
    if (ids.isEmpty()) {
      MessageDlgQor(NoValidIdsMessage(), mtWarning, mbOK, 0);
      return;
    }
    QSqlDatabase db = QSqlDatabase::database(connection);
    // database() does not throw for an unknown name or a failed opening, so this check gives a
    // message naming the connection instead of a later SQL error.
    if (!db.isOpen())
      throw EQorDatabaseError(QStringLiteral("Няма връзка с базата данни „%1“.").arg(connection));
    TSpr73_6PrintData data = ReadSpr73_6PrintData(db, ids);
    // The table list holds plain pointers; data owns the datasets and must outlive their use by
    // ExpStartPrint.
    const TNamedTables named{{Spr73_6IncomeTableName(), data.detail.get()},
                             {Spr73_6IncomeTableName(QStringLiteral("101")), data.income101.get()},
                             {Spr73_6IncomeTableName(QStringLiteral("102")), data.income102.get()}};
    const QString addParams =
        ExpPrepareBlankAddParams(QStringLiteral("Служебна бележка по чл. 45, ал. 1"), QString(), false);
    ExpStartPrint(data.master.get(), data.params.get(), Spr73_6BlankDescription(), named, addParams);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}
