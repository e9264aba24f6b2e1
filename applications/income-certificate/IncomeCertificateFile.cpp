/*
 * Turns the rows of one Spr73_6_Period record into a dec736 document and inserts the contents of
 * such a document back into the database. Writing goes from three queries through Dec736Writer to
 * one Unicode string, which is encoded at the end and handed to the file as a whole. Reading
 * decodes the bytes, parses them to a node tree and maps elements to columns through the FileField
 * tables, collecting them in a Row that becomes one INSERT or UPDATE. Both directions show a
 * TQorInd progress window and share one process-wide hook called at its steps. The two exported
 * file functions catch exceptions and show them as messages, while the helpers below them throw.
 */
#include "IncomeCertificateFile.h"
#include "SqlErrors.h"

#include "GlobalUText.h"

#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "QorException.h"
#include "IndFormU.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cmath>
#include <functional>

namespace Internal::IncomeCertificateFileImpl {

// Code points of the bytes 0x80..0xBF (0 where the byte is unassigned).
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// The progress hook the tests use to press the stop button.
std::function<void(TQorInd&)>& progressHook()
{
  // The function-local static is created on first use, and returning a reference lets the setter
  // replace the same object that the writing and reading loops call.
  static std::function<void(TQorInd&)> hook;
  return hook;
}

// Collects the document as Unicode text. Nothing checks nesting, so each open() needs its close()
// from the caller in the right order. Element names go in unescaped and must be plain Latin-1
// literals; value() escapes the contents.
class Dec736Writer {
public:
  void open(const char* name) { text_ += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>'); }
  void close(const char* name) { text_ += QStringLiteral("</") + QLatin1String(name) + QLatin1Char('>'); }
  void empty(const char* name) { text_ += QLatin1Char('<') + QLatin1String(name) + QStringLiteral("/>"); }
  void value(const char* name, const QString& value)
  {
    QString escaped = value;
    // The ampersand has to be replaced first, otherwise the ampersands brought in by the next two
    // replacements would be escaped again.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    open(name);
    text_ += escaped;
    close(name);
  }
  const QString& text() const { return text_; }

private:
  QString text_;
};

// A value other than 1 is written as "0", Null and 2 included.
QString flagText(const QVariant& v) { return v.toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0"); }
// Null gives "0", because toLongLong() of a Null is 0.
QString intText(const QVariant& v) { return QString::number(v.toLongLong()); }
// Two decimals with a point whatever the locale: 1234.5 gives "1234.50". Null gives "0.00", so a
// Null amount comes back from a written file as zero, not as Null.
QString amountText(const QVariant& v) { return QString::number(v.toDouble(), 'f', 2); }
// Cuts toward zero without rounding: 12.99 gives "12" and -3.7 gives "-3".
QString truncText(const QVariant& v) { return QString::number(static_cast<qint64>(std::trunc(v.toDouble()))); }

// Turns a failed statement into an exception, so callers need no check of their own and the import
// reaches its rollback.
void exec(QSqlQuery& q)
{
  if (!q.exec())
    throw SqlFailure(q.lastError(), QStringLiteral("Грешка при работа с базата данни."));
}

// Decides how readValue() converts the text: Text stays as it is, Int becomes a 64-bit integer,
// Amount a double.
enum class Kind { Text, Int, Amount };

// A field read from the file: element name, column, kind, default text.
struct FileField {
  const char* element;
  const char* column;
  Kind kind;
  const char* defaultText; // nullptr: Null
};

// These tables drive the reading alone. BuildSpr73_6Document() spells out its element names
// itself, so a new field has to be added in both places. A missing "identtype" is read as 1, while
// a missing "correctioncode" or "ismainemployer" is read as 0.
const FileField kPersonFields[] = {
    {"correctioncode", "FlagChange", Kind::Int, "0"}, {"firstname", "FirstName", Kind::Text, nullptr},
    {"secondname", "MiddleName", Kind::Text, nullptr}, {"thirdname", "LastName", Kind::Text, nullptr},
    {"identtype", "FlagEGN", Kind::Int, "1"},          {"ident", "IdentNo", Kind::Text, nullptr},
    {"ismainemployer", "IsMainEmployer", Kind::Int, "0"}};
const FileField kIncomeDataFields[] = {{"taxbase251", "TaxBase251", Kind::Amount, nullptr},
                                       {"taxbase253", "TaxBase253", Kind::Amount, nullptr}};
// Children of the "taxbase49" element. Its "taxbase" goes to the column TaxBase49, so element and
// column names do not always match.
const FileField kTaxBase49Fields[] = {
    {"taxbase", "TaxBase49", Kind::Amount, nullptr},
    {"taxreductiondisabled", "TaxReductionDisabled", Kind::Amount, nullptr},
    {"taxreductionins", "TaxReductionIns", Kind::Amount, nullptr},
    {"taxreductionhealthins", "TaxReductionHealthIns", Kind::Amount, nullptr},
    {"taxreductionretire", "TaxReductionRetire", Kind::Amount, nullptr},
    {"taxreductiondonation01", "TaxReductionDonation01", Kind::Amount, nullptr},
    {"taxreductiondonation02", "TaxReductionDonation02", Kind::Amount, nullptr},
    {"taxreductiondonation03", "TaxReductionDonation03", Kind::Amount, nullptr},
    {"taxreductionchildren", "TaxReductionChildren", Kind::Amount, nullptr},
    {"taxreductionchildrendisab", "TaxReductionChildrenDisab", Kind::Amount, nullptr},
    {"taxbase491", "TaxBase491", Kind::Amount, nullptr},
    {"tax", "Tax", Kind::Amount, nullptr},
    {"diff18", "Diff18", Kind::Amount, nullptr},
    {"sum19deducted", "Sum19Deducted", Kind::Amount, nullptr},
    {"sum19refund", "Sum19Refund", Kind::Amount, nullptr}};
// Stands apart from kTaxBase49Fields because the element is a child of "incomedata" itself, beside
// "taxbase49".
const FileField kSumField = {"sumtaxdeducted", "SumTaxDeducted", Kind::Amount, nullptr};
// Fields of one income row. "taxreductiondisabled" and two more names also occur under
// "taxbase49"; the parent node passed to readValue() tells them apart.
const FileField kIncomeFields[] = {
    {"incomecode", "IncomeCode", Kind::Text, nullptr},
    {"employereik", "EmployerEIK", Kind::Text, nullptr},
    {"employername", "EmployerName", Kind::Text, nullptr},
    {"income", "Income", Kind::Amount, nullptr},
    {"healthinsbg", "HealthInsBG", Kind::Amount, nullptr},
    {"healthinsforeign", "HealthInsForeign", Kind::Amount, nullptr},
    {"advancetax", "AdvanceTax", Kind::Amount, nullptr},
    {"taxreductiondisabled", "TaxReductionDisabled", Kind::Amount, nullptr},
    {"taxreductionins", "TaxReductionIns", Kind::Amount, nullptr},
    {"taxreductionhealthins", "TaxReductionHealthIns", Kind::Amount, nullptr},
    {"eiktransfrom", "EIKTransfrom", Kind::Text, nullptr}};
const FileField kHeaderFields[] = {{"eik", "InsurerEIK", Kind::Text, nullptr},
                                   {"name", "InsurerName", Kind::Text, nullptr},
                                   {"phone", "InsurerPhone", Kind::Text, nullptr},
                                   {"mail", "InsurerEMail", Kind::Text, nullptr},
                                   {"reprname", "ReprName", Kind::Text, nullptr},
                                   {"reprident", "ReprIdent", Kind::Text, nullptr}};

// The value of the child element for its field: its text, or the default
// when the element is missing or empty. A text the field cannot take raises
// EQorException naming the element.
QVariant readValue(const QorXmlNode* parent, const FileField& f)
{
  // A null parent is handled like a missing element and leads to the default.
  const QorXmlNode* e = parent ? parent->firstChildElement(QString::fromLatin1(f.element)) : nullptr;
  QString text = e ? e->text() : QString();
  // The test is made before trimming, so a text of spaces alone does not get the default: for Int
  // and Amount it fails the conversion below and raises.
  if (text.isEmpty()) {
    if (!f.defaultText)
      return QVariant();
    text = QString::fromLatin1(f.defaultText);
  }
  const QString t = text.trimmed();
  bool ok = true;
  switch (f.kind) {
  case Kind::Text:
    // Text is returned untrimmed; trimming serves the numeric kinds.
    return text;
  case Kind::Int: {
    const qint64 n = t.toLongLong(&ok);
    if (ok)
      return n;
    break;
  }
  case Kind::Amount: {
    QString number = t;
    // "1234,50" becomes "1234.50" and is read as 1234.5. Thousands separators are not accepted:
    // "1,234.50" becomes "1.234.50", which is no number and raises.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    const double d = number.toDouble(&ok);
    if (ok && std::isfinite(d))
      return d;
    ok = false;
    break;
  }
  }
  throw EQorException(QStringLiteral("Невалидна стойност „%1“ на %2!").arg(text, QString::fromLatin1(f.element)));
}

// Columns and values of one record in parallel lists. add() appends to both at once, so they keep
// equal length and order, which the positional binding in insertRow() and in the header UPDATE
// relies on.
struct Row {
  QStringList columns;
  QVariantList values;
  void add(const char* column, const QVariant& v) { columns << QString::fromLatin1(column), values << v; }
  void read(const QorXmlNode* parent, const FileField& f) { add(f.column, readValue(parent, f)); }
};

// Inserts the row and returns its new key, which the import needs to attach income rows to their
// person. Table and column names become part of the SQL text, so they must come from constants in
// the code; the values from the file are bound.
qint64 insertRow(QSqlDatabase& db, const QString& table, const Row& row)
{
  QSqlQuery q(db);
  QStringList marks;
  for (qsizetype i = 0; i < row.columns.size(); ++i)
    marks << QStringLiteral("?");
  q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, row.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
  for (const QVariant& v : row.values)
    q.addBindValue(v);
  exec(q);
  return q.lastInsertId().toLongLong();
}

} // namespace Internal::IncomeCertificateFileImpl

using namespace Internal::IncomeCertificateFileImpl;

// Replaces the hook for the whole process, not for one call or connection.
void SetSpr73_6ProgressHook(std::function<void(TQorInd&)> hook)
{
  progressHook() = std::move(hook);
}

// Maps byte by byte, so the result has as many characters as the input has bytes. Below 0x80 the
// code is unchanged, and from 0xC0 up the letters are contiguous: 0xC0 gives U+0410 and 0xFF gives
// U+044F. The range between goes through kHigh.
QString DecodeWin1251(const QByteArray& bytes)
{
  QString out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // char may be signed, in which case bytes from 0x80 up would be negative and fail the range
    // tests and the table index.
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out.append(QChar(b));
    else if (b >= 0xC0)
      out.append(QChar(0x0410 + b - 0xC0));
    else
      out.append(QChar(kHigh[b - 0x80] ? kHigh[b - 0x80] : char16_t(0xFFFD)));
  }
  return out;
}

// Reads the period, its persons and their incomes into memory, then writes them in ID order. A
// database failure raises SqlFailure. A period without persons still gives a document, with an
// empty "part2".
QByteArray BuildSpr73_6Document(QSqlDatabase& db, int periodId, bool* stopped)
{
  // Cleared before the first query, so the caller's flag is defined even if an exception leaves
  // the function.
  if (stopped)
    *stopped = false;
  QSqlQuery period(db);
  period.prepare(QStringLiteral("SELECT * FROM Spr73_6_Period WHERE ID = ?"));
  period.addBindValue(periodId);
  exec(period);
  const bool hasPeriod = period.next();
  // If the period does not exist, each header value is Null and the header is written with "0" and
  // empty texts; no error is raised.
  auto pv = [&](const char* column) {
    return hasPeriod ? period.value(QString::fromLatin1(column)) : QVariant();
  };
  QSqlQuery persons(db);
  persons.prepare(QStringLiteral("SELECT * FROM Spr73_6 WHERE ID__Spr73_6_Period = ? ORDER BY ID"));
  persons.addBindValue(periodId);
  exec(persons);
  // The records are copied out first because the progress window needs their number before the
  // loop starts.
  QList<QSqlRecord> personRows;
  while (persons.next())
    personRows << persons.record();
  QSqlQuery incomes(db);
  // One query fetches the incomes of the whole period instead of one query per person. The
  // condition on s drops rows whose join found no person.
  incomes.prepare(QStringLiteral(
      "SELECT i.ID, i.ID__Spr73_6, i.IncomeCode, i.EmployerEIK, i.EmployerName, i.Income, i.HealthInsBG,\n"
      "i.HealthInsForeign, i.AdvanceTax, i.TaxReductionIns, i.TaxReductionDisabled, i.TaxReductionHealthIns, "
      "i.EIKTransfrom\n"
      "FROM Spr73_6_Income i\n"
      "LEFT OUTER JOIN Spr73_6 s ON s.ID = i.ID__Spr73_6\n"
      "WHERE s.ID__Spr73_6_Period = ?\n"
      "ORDER BY i.ID__Spr73_6, i.ID"));
  incomes.addBindValue(periodId);
  exec(incomes);
  QList<QSqlRecord> incomeList;
  while (incomes.next())
    incomeList << incomes.record();

  TQorInd ind;
  ind.Start(QStringLiteral("Подготовка на файл"), QStringLiteral("Прекъсване"), 1,
            static_cast<int>(personRows.size()), true);
  Dec736Writer w;
  w.open("dec736");
  w.value("isterm", flagText(pv("FlagTermination")));
  w.value("year", intText(pv("TaxYear")));
  w.open("part1");
  w.value("eik", pv("InsurerEIK").toString());
  w.value("name", pv("InsurerName").toString());
  w.value("phone", pv("InsurerPhone").toString());
  w.value("mail", pv("InsurerEMail").toString());
  w.value("reprname", pv("ReprName").toString());
  w.value("reprident", pv("ReprIdent").toString());
  w.close("part1");
  w.open("part2");
  int position = 0;
  for (const QSqlRecord& p : personRows) {
    if (ind.Stopped)
      break;
    ind.SetProgress(++position);
    if (progressHook())
      progressHook()(ind);
    // Checked again because the hook may have set Stopped during this step; leaving here comes
    // before any element of the person is opened.
    if (ind.Stopped)
      break;
    auto v = [&](const char* column) { return p.value(QString::fromLatin1(column)); };
    w.open("rowsenum");
    w.value("correctioncode", intText(v("FlagChange")));
    w.value("firstname", v("FirstName").toString());
    w.value("secondname", v("MiddleName").toString());
    w.value("thirdname", v("LastName").toString());
    w.value("identtype", intText(v("FlagEGN")));
    w.value("ident", v("IdentNo").toString());
    w.value("ismainemployer", flagText(v("IsMainEmployer")));
    w.open("incomedata");
    const qint64 personId = v("ID").toLongLong();
    bool anyIncome = false;
    // Scans the whole income list for each person and picks the matching rows, which keep their ID
    // order from the query.
    for (const QSqlRecord& r : incomeList) {
      if (r.value(QStringLiteral("ID__Spr73_6")).toLongLong() != personId)
        continue;
      // The group is opened at the first matching row, so that a person without incomes gets a
      // single self-closed "incomerows" below.
      if (!anyIncome)
        w.open("incomerows");
      anyIncome = true;
      auto iv = [&](const char* column) { return r.value(QString::fromLatin1(column)); };
      w.open("rowsenum");
      w.value("incomecode", iv("IncomeCode").toString());
      w.value("employereik", iv("EmployerEIK").toString());
      w.value("employername", iv("EmployerName").toString());
      w.value("income", amountText(iv("Income")));
      w.value("healthinsbg", amountText(iv("HealthInsBG")));
      w.value("healthinsforeign", amountText(iv("HealthInsForeign")));
      w.value("advancetax", amountText(iv("AdvanceTax")));
      w.value("taxreductiondisabled", amountText(iv("TaxReductionDisabled")));
      w.value("taxreductionins", amountText(iv("TaxReductionIns")));
      w.value("taxreductionhealthins", amountText(iv("TaxReductionHealthIns")));
      // The one element that is left out when empty; reading turns its absence back into Null.
      if (!iv("EIKTransfrom").toString().isEmpty())
        w.value("eiktransfrom", iv("EIKTransfrom").toString());
      w.close("rowsenum");
    }
    if (anyIncome)
      w.close("incomerows");
    else
      w.empty("incomerows");
    w.value("taxbase251", amountText(v("TaxBase251")));
    w.value("taxbase253", amountText(v("TaxBase253")));
    w.open("taxbase49");
    w.value("taxbase", amountText(v("TaxBase49")));
    w.value("taxreductiondisabled", amountText(v("TaxReductionDisabled")));
    w.value("taxreductionins", amountText(v("TaxReductionIns")));
    w.value("taxreductionhealthins", amountText(v("TaxReductionHealthIns")));
    w.value("taxreductionretire", amountText(v("TaxReductionRetire")));
    w.value("taxreductiondonation01", amountText(v("TaxReductionDonation01")));
    w.value("taxreductiondonation02", amountText(v("TaxReductionDonation02")));
    w.value("taxreductiondonation03", amountText(v("TaxReductionDonation03")));
    w.value("taxreductionchildren", amountText(v("TaxReductionChildren")));
    w.value("taxreductionchildrendisab", amountText(v("TaxReductionChildrenDisab")));
    w.value("taxbase491", amountText(v("TaxBase491")));
    w.value("tax", amountText(v("Tax")));
    // Unlike the amounts around it, this one is written as a whole number, so its decimals do not
    // survive a write and a read.
    w.value("diff18", truncText(v("Diff18")));
    w.value("sum19deducted", amountText(v("Sum19Deducted")));
    w.value("sum19refund", amountText(v("Sum19Refund")));
    w.close("taxbase49");
    w.value("sumtaxdeducted", amountText(v("SumTaxDeducted")));
    w.close("incomedata");
    w.close("rowsenum");
  }
  // Taken before Stop(), so the decision below does not depend on what closing the window does to
  // the flag.
  const bool wasStopped = ind.Stopped;
  ind.Stop();
  // After a stop the text is incomplete, with "part2" and "dec736" still open, so it is dropped as
  // a whole.
  if (wasStopped) {
    if (stopped)
      *stopped = true;
    return QByteArray();
  }
  w.close("part2");
  w.close("dec736");
  // Encoding comes last, after escaping, so the ampersands of the numeric references the encoder
  // writes are not escaped again.
  return "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n" + WideStringToCp1251WithRefs(w.text());
}

bool SaveSpr73_6DataToFile(const QString& fileName, const QString& connection, int periodId)
{
  try {
    QSqlDatabase db = QSqlDatabase::database(connection);
    bool stopped = false;
    const QByteArray bytes = BuildSpr73_6Document(db, periodId, &stopped);
    if (stopped) {
      MessageDlgQor(QStringLiteral("Процесът е прекъснат от потребителя."), mtWarning, mbOK, 0);
      return false;
    }
    // The file is touched only here, after the document is complete; a stop or an exception
    // earlier leaves an existing file as it was. An empty result means success, otherwise it is
    // the error text.
    const QString error = WriteFileReplacing(fileName, bytes);
    if (!error.isEmpty()) {
      ShowErrorMsg(error);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return false;
  }
}

// Adds the file's persons and incomes to the period, which must already exist; rows the period
// already has are not deleted. Questions and parsing come before the transaction, so a refused or
// malformed file changes nothing.
bool LoadSpr73_6DataFromFile(const QString& fileName, const QString& connection, int periodId)
{
  QFile file(fileName);
  // isFile() also refuses a directory.
  if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
    MessageDlgQor(QStringLiteral("Файлът ") + fileName + QStringLiteral(" не съществува или достъпът е отказан."),
                  mtWarning, mbOK, 0);
    return false;
  }
  QSqlDatabase db = QSqlDatabase::database(connection);
  try {
    {
      QSqlQuery q(db);
      q.prepare(QStringLiteral("SELECT ID FROM Spr73_6_Period WHERE ID = ?"));
      q.addBindValue(periodId);
      exec(q);
      if (!q.next()) {
        MessageDlgQor(QStringLiteral("Не са открити работни данни."), mtWarning, mbOK, 0);
        return false;
      }
    }
    // Asked before the transaction begins, so none is held open while the user decides. Any answer
    // but Yes keeps the stored header.
    const bool replaceHeader =
        MessageDlgQor(QStringLiteral("Желаете ли да замените Заглавните данни?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) ==
        mrYes;
    QString text = DecodeWin1251(file.readAll());
    QString error;
    std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(text, &error);
    if (!root) {
      ShowErrorMsg(error);
      return false;
    }
    if (!db.transaction())
      throw SqlFailure(db.lastError(), QStringLiteral("Грешка при работа с базата данни."));
    // Whatever is thrown from here on undoes the header and the rows together, then goes on to the
    // outer handler, which shows it.
    try {
      if (replaceHeader) {
        Row header;
        // These two columns are always in the list, so the SET clause below is never empty. A file
        // without "year" sets TaxYear to Null.
        header.read(root.get(), {"isterm", "FlagTermination", Kind::Int, "0"});
        header.read(root.get(), {"year", "TaxYear", Kind::Int, nullptr});
        // With "part1" present, its missing elements overwrite their columns with Null; without
        // "part1" those columns keep their values.
        if (const QorXmlNode* part1 = root->firstChildElement(QStringLiteral("part1"))) {
          for (const FileField& f : kHeaderFields)
            header.read(part1, f);
        }
        QStringList sets;
        for (const QString& c : header.columns)
          sets << c + QStringLiteral(" = ?");
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Spr73_6_Period SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))));
        for (const QVariant& v : header.values)
          q.addBindValue(v);
        // The period's ID is bound last, because its placeholder stands after those of the SET
        // clause.
        q.addBindValue(periodId);
        exec(q);
      }
      const QorXmlNode* part2 = root->firstChildElement(QStringLiteral("part2"));
      // Without persons to read, a header replaced above is still committed, though the result is
      // false.
      if (!part2) {
        if (!db.commit())
          throw SqlFailure(db.lastError(), QStringLiteral("Грешка при работа с базата данни."));
        return false;
      }
      TQorInd ind;
      // The total counts all child nodes of "part2", not just persons, and the position advances
      // for each node, so the two agree at the end.
      ind.Start(QStringLiteral("Зареждане на данни"), QStringLiteral("Прекъсване"), 0, part2->childCount(), true);
      int position = 0;
      // A stop takes effect between nodes, so a person is never left with part of the incomes.
      for (int i = 0; i < part2->childCount() && !ind.Stopped; ++i) {
        const QorXmlNode* node = part2->child(i);
        if (node->isElement() && node->name() == QLatin1String("rowsenum")) {
          Row person;
          person.add("ID__Spr73_6_Period", periodId);
          for (const FileField& f : kPersonFields)
            person.read(node, f);
          // Without "incomedata", or "taxbase49" in it, the related columns are left out of the
          // INSERT and get the table's defaults; a single missing element is inserted as Null.
          const QorXmlNode* data = node->firstChildElement(QStringLiteral("incomedata"));
          if (data) {
            for (const FileField& f : kIncomeDataFields)
              person.read(data, f);
            if (const QorXmlNode* group = data->firstChildElement(QStringLiteral("taxbase49"))) {
              for (const FileField& f : kTaxBase49Fields)
                person.read(group, f);
            }
            person.read(data, kSumField);
          }
          // The person goes in first, because the income rows carry its new key.
          const qint64 personId = insertRow(db, QStringLiteral("Spr73_6"), person);
          const QorXmlNode* rows = data ? data->firstChildElement(QStringLiteral("incomerows")) : nullptr;
          if (rows) {
            for (const QorXmlNode* r : rows->childElements()) {
              if (r->name() != QLatin1String("rowsenum"))
                continue;
              Row income;
              income.add("ID__Spr73_6", personId);
              for (const FileField& f : kIncomeFields)
                income.read(r, f);
              insertRow(db, QStringLiteral("Spr73_6_Income"), income);
            }
          }
        }
        ind.SetProgress(++position);
        if (progressHook())
          progressHook()(ind);
      }
      const bool stopped = ind.Stopped;
      ind.Stop();
      // Persons read before a stop are kept. The commit precedes the message, so the transaction
      // is closed while the user reads it.
      if (!db.commit())
        throw SqlFailure(db.lastError(), QStringLiteral("Грешка при работа с базата данни."));
      if (stopped)
        MessageDlgQor(QStringLiteral("Процесът е прекъснат от потребителя."), mtWarning, mbOK, 0);
      return true;
    } catch (...) {
      db.rollback();
      throw;
    }
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return false;
  }
}
