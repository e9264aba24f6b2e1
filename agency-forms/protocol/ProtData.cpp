// ProtData.xml and the employer row.
#include "ProtData.h"

#include "GlobalUFiles.h"
#include "GlobalUText.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Internal::ProtDataImpl {

// Shared by reading and writing, so a saved date is read back in the same form; changing it would
// make files already written fail in readPerson.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
// Used as element names when writing only; ReadProtData goes by position and does not look at
// them.
const char* const kFrames[3] = {"PplDataFr1", "PplDataFr2", "PplDataFr3"};

// Reads one attribute; false when it is missing.
bool take(const QorXmlNode& node, const char* name, QString& into)
{
  const QString value = node.attribute(QString::fromLatin1(name));
  // Tests for null, not for empty: an attribute that is present with no text is a valid value,
  // such as an address left blank.
  if (value.isNull())
    return false;
  into = value;
  return true;
}

// The fields are stored one after another and the first failure stops the rest, so on false the
// person may already hold some of the values.
bool readPerson(const QorXmlNode& node, TPersonData& person)
{
  if (!take(node, "Name", person.Name) || !take(node, "EGN", person.EGN) ||
      !take(node, "Citizen", person.Citizen) || !take(node, "Address", person.Address) ||
      !take(node, "LKNomer", person.LKNomer))
    return false;
  // An empty date is a card date never entered; any other text must be a date.
  QString text;
  if (!take(node, "LKDate", text))
    return false;
  // "05.03.2014" gives a date and an empty text gives an invalid one that is accepted as not
  // entered, while "2014-03-05" is refused and makes the whole file count as unreadable.
  const QDate date = QDate::fromString(text, kDateFormat);
  if (!date.isValid() && !text.isEmpty())
    return false;
  person.LKDate = date;
  return take(node, "LKpublished", person.LKpublished);
}

// A date of the employer row: a date value, or its text as yyyy-MM-dd or dd.mm.yyyy.
QDate employerDate(const QVariant& value)
{
  if (value.metaType().id() == QMetaType::QDate || value.metaType().id() == QMetaType::QDateTime)
    return value.toDate();
  const QString text = value.toString().trimmed();
  // Ten characters are the length of yyyy-MM-dd, so a time after the date is dropped: "2014-03-05
  // 00:00:00" is read as "2014-03-05". Trimming comes first so that leading blanks do not use up
  // those ten. "05.03.2014" fails here and is read by the second format.
  QDate date = QDate::fromString(text.left(10), Qt::ISODate);
  if (!date.isValid())
    date = QDate::fromString(text, kDateFormat);
  return date;
}

} // namespace Internal::ProtDataImpl

QString ProtDataPath(const QString& companyFolder) { return companyFolder + QStringLiteral("/ProtData.xml"); }

bool ReadProtData(const QString& path, TPersonTriple& persons)
{
  using namespace Internal::ProtDataImpl;
  QFile file(path);
  if (!file.exists() || !file.open(QIODevice::ReadOnly))
    return false;
  // The tree belongs to root and the children below are plain pointers into it, so root must live
  // until the loop ends.
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(file.readAll());
  if (!root)
    return false;
  const QList<QorXmlNode*> children = root->childElements();
  for (int i = 0; i < 3; ++i) {
    // The size is tested first, which keeps at(i) in range when there are fewer than three
    // elements; elements after the third are ignored.
    if (i >= children.size() || !readPerson(*children.at(i), persons[static_cast<std::size_t>(i)]))
      return false;
  }
  return true;
}

QByteArray ProtDataDocument(const TPersonTriple& persons)
{
  using namespace Internal::ProtDataImpl;
  QorXmlNode root(QStringLiteral("ProtocolData"));
  for (int i = 0; i < 3; ++i) {
    const TPersonData& p = persons[static_cast<std::size_t>(i)];
    QorXmlNode* node = root.appendElement(QString::fromLatin1(kFrames[i]));
    node->setAttribute(QStringLiteral("Name"), p.Name);
    node->setAttribute(QStringLiteral("EGN"), p.EGN);
    node->setAttribute(QStringLiteral("Citizen"), p.Citizen);
    node->setAttribute(QStringLiteral("Address"), p.Address);
    node->setAttribute(QStringLiteral("LKNomer"), p.LKNomer);
    // An invalid date is written as an empty text, which readPerson accepts as a card date never
    // entered.
    node->setAttribute(QStringLiteral("LKDate"), p.LKDate.toString(kDateFormat));
    node->setAttribute(QStringLiteral("LKpublished"), p.LKpublished);
  }
  // The header names windows-1251, so the body has to be converted to that code page; changing one
  // without the other would garble the Cyrillic text for a parser.
  return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n") +
         WideStringToCp1251WithRefs(root.toString(true));
}

void WriteProtData(const QString& path, const TPersonTriple& persons)
{
  // The returned text is empty on success; otherwise it becomes the message of the exception.
  const QString error = WriteFileReplacing(path, ProtDataDocument(persons));
  if (!error.isEmpty())
    throw EQorException(error);
}

QVariantMap ReadEmployerRow(const QString& companyFolder)
{
  static QAtomicInt serial;
  // Each call gets its own connection name, such as Meridel.Employer.0 and then
  // Meridel.Employer.1, because adding a connection under a name in use would replace the existing
  // one.
  const QString connection = QStringLiteral("Meridel.Employer.%1").arg(serial.fetchAndAddRelaxed(1));
  QVariantMap row;
  QString error;
  {
    // The inner block makes db and query go out of scope before removeDatabase, which Qt requires;
    // with either still alive it warns that the connection is in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(companyFolder + QStringLiteral("/data.sqlite"));
    // The company database is read here, never created.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
      // Kept in a variable instead of thrown at once, so that the connection is closed and removed
      // on failure too.
      error = db.lastError().text();
    } else {
      QSqlQuery query(db);
      // Only the first row is taken; an empty table is no error and gives an empty map.
      if (!query.exec(QStringLiteral("select * from Employer"))) {
        error = query.lastError().text();
      } else if (query.next()) {
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
          row.insert(record.fieldName(i), query.value(i));
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  if (!error.isEmpty())
    throw EQorDatabaseError(error);
  return row;
}

// Copies in a fixed order and stops at the first column that is missing, keeping what was already
// copied. Without EmpEGN, for example, both names are set and the card data stay as they were.
void FillFromEmployer(const QVariantMap& employer, TPersonTriple& persons)
{
  using namespace Internal::ProtDataImpl;
  const auto field = [&](const char* name, QString& into) {
    const auto it = employer.constFind(QString::fromLatin1(name));
    if (it == employer.constEnd())
      return false;
    // A column that exists but is null counts as found and gives an empty text, so it does not
    // stop the filling.
    into = it->isNull() ? QString() : it->toString();
    return true;
  };
  TPersonData& person3 = persons[2];
  if (!field("PredstName", persons[0].Name) || !field("EmpName", person3.Name) || !field("EmpEGN", person3.EGN) ||
      !field("EmpLKN", person3.LKNomer))
    return;
  const auto date = employer.constFind(QStringLiteral("EmpLKD"));
  if (date == employer.constEnd())
    return;
  const QDate value = employerDate(*date);
  // A null or unreadable card date ends the filling, so the issuer below is taken only together
  // with a valid date.
  if (!value.isValid())
    return;
  person3.LKDate = value;
  field("EmpLKI", person3.LKpublished);
}
