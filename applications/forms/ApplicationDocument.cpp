/*
 * Keeps an application's fields, tables and attached bank documents, and turns them into XML and
 * back by walking a list of element descriptions. Scalar values sit in one map under path and
 * attribute, rows in named tables, and attachments in a map of texts; SaveToXML and LoadFromXML
 * treat each description in turn and must agree on how every kind of value is written. A derived
 * class passes its descriptions to the constructor and adds the tables they name before the first
 * save or load. Synchronising is a load that skips the rules marked as kept. Free functions beside
 * the class supply the month and identifier tables, the attachment reading and the decision taken
 * when a form closes.
 */
#include "ApplicationDocument.h"

#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "MemDataSet.h"
#include "Nomenclatures.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "StoredValues.h"
#include "WorkPeriodMonths.h"

#include <QFileInfo>

#include <cmath>

namespace Internal::ApplicationDocumentImpl {

// Builds the map key, for example Cert@CertDate for the attribute CertDate of the element Cert.
QString key(const QString& path, const QString& attr)
{
  return path + QLatin1Char('@') + attr;
}

// The element at a path, appended where missing (descriptions come in document order).
QorXmlNode* ensurePath(QorXmlNode* root, const QString& path)
{
  // An existing step is reused, so descriptions under one parent end up in a single parent element
  // instead of repeating it.
  QorXmlNode* node = root;
  for (const QString& step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    QorXmlNode* next = node->firstChildElement(step);
    node = next ? next : node->appendElement(step);
  }
  return node;
}

// The element at a path found by name below root; null when any step is missing.
const QorXmlNode* findPath(const QorXmlNode* root, const QString& path)
{
  // Once a step is missing the node stays null through the remaining steps. An empty path gives
  // root itself.
  const QorXmlNode* node = root;
  for (const QString& step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    node = node ? node->firstChildElement(step) : nullptr;
  }
  return node;
}

// Both types are stored as whole day numbers, so the time of day of a DateTime column isn't kept.
bool isDateField(const Field* f)
{
  return f->dataType() == FieldType::Date || f->dataType() == FieldType::DateTime;
}

// The parent element of a path's last step (the root for a one-step path).
const QorXmlNode* findParent(const QorXmlNode* root, const QString& path)
{
  // For Declaration/Bank this finds Declaration; for Cert it is root, which is there whenever a
  // document was parsed.
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? root : findPath(root, path.left(slash));
}

// A requester kind read from a stored RequestEGNType; a kind the code list
// lacks is kept as it is (0 is no kind).
int requestKindOf(const QorXmlNode* element, const QString& attr)
{
  // A missing attribute is passed on as an invalid QVariant, which keeps it apart from a stored
  // -1.
  return RequesterKindFromStored(element->hasAttribute(attr) ? QVariant(StoredWhole(element, attr, -1)) : QVariant());
}

} // namespace Internal::ApplicationDocumentImpl

// Counts days from 30 December 1899, so 1 January 1900 is 2 and 1 January 2024 is 45292. An
// invalid date gives 0, because daysTo returns 0 for it.
qint64 DateToDaySerial(const QDate& date)
{
  return QDate(1899, 12, 30).daysTo(date);
}

// The column names are also the attribute names in the stored rows. Without hours the WorkHour
// column doesn't exist at all, so readRows ignores such an attribute, as it asks only for the
// columns the table has.
std::unique_ptr<MemDataSet> NewMonthTable(bool withHours)
{
  auto table = std::make_unique<MemDataSet>();
  const std::pair<const char*, const char*> columns[] = {
      {"Ord", "Пореден номер на месец от периода "},
      {"Mesec", "Месец"},
      {"Godina", "Година"},
      {"OtDen", "От ден в месец"},
      {"DoDen", "До ден в месец"},
      {"WorkDay", "Брой работни дни в месеца, за които не се изплаща обезщетение"},
      {"WorkHour", "Брой работни часове в месеца, за които не се изплаща обезщетение"},
  };
  for (const auto& [name, label] : columns) {
    if (!withHours && qstrcmp(name, "WorkHour") == 0)
      continue;
    table->addField(QString::fromLatin1(name), FieldType::Integer)->setDisplayLabel(QString::fromUtf8(label));
  }
  table->open();
  return table;
}

// Gives an element that holds just a period the month rows the tables are read from, one for each
// calendar month the period touches. It changes the parsed tree, not the stored text; the rows
// reach the document at the next save. An element that already has a MonthList is left alone.
void UpgradeMonthList(QorXmlNode* node)
{
  if (!node || node->firstChildElement(QStringLiteral("MonthList")))
    return;
  const double from = StoredReal(node, QStringLiteral("FromDate"), 0);
  const double to = StoredReal(node, QStringLiteral("ToDate"), 0);
  // A missing date reads as 0. Without a usable period no list is made, and readRows then returns
  // without touching the table.
  if (from == 0 || to == 0 || from > to)
    return;
  const QDate first = StoredDayToDate(from, QStringLiteral("FromDate"));
  const QDate last = StoredDayToDate(to, QStringLiteral("ToDate"));
  QorXmlNode* list = node->appendElement(QStringLiteral("MonthList"));
  // Stepping from the first of the month keeps addMonths from shortening the day, and lets months
  // be compared as plain dates.
  QDate month(first.year(), first.month(), 1);
  const QDate lastMonth(last.year(), last.month(), 1);
  for (int n = 1; month <= lastMonth; ++n, month = month.addMonths(1)) {
    QorXmlNode* row = list->appendElement(QStringLiteral("Row") + QString::number(n));
    row->setAttribute(QStringLiteral("Ord"), n);
    row->setAttribute(QStringLiteral("Mesec"), month.month());
    row->setAttribute(QStringLiteral("Godina"), month.year());
    // The first and last rows are cut to the period, the others cover whole months. 15 January to
    // 10 March 2024 gives 15 to 31, 1 to 29 and 1 to 10; a period within one month gets both its
    // limits in a single row.
    row->setAttribute(QStringLiteral("OtDen"), month == QDate(first.year(), first.month(), 1) ? first.day() : 1);
    row->setAttribute(QStringLiteral("DoDen"), month == lastMonth ? last.day() : month.daysInMonth());
  }
}

// Puts a key in the map for every described attribute. That set of keys is what Value and SetValue
// accept later, and the start values match what LoadFromXML gives for an absent attribute, so a
// new document and one read from bare elements agree.
TApplicationDocument::TApplicationDocument(QString rootName, QList<TElementDescription> descriptions)
    : rootName_(std::move(rootName)), descriptions_(std::move(descriptions))
{
  // Every value starts as a missing attribute reads.
  for (const TElementDescription& description : descriptions_) {
    for (const TStoredAttrRule& a : description.attrs) {
      QVariant v;
      switch (a.kind) {
      case TStoredValueKind::Index:
        v = a.defaultIndex;
        break;
      case TStoredValueKind::Check:
        v = false;
        break;
      case TStoredValueKind::Tri:
        v = 9;
        break;
      case TStoredValueKind::Date:
        v = QDate();
        break;
      case TStoredValueKind::Text:
        v = a.defaultText;
        break;
      case TStoredValueKind::IdKind:
        // The same narrowing as in LoadFromXML: 0 and 2 are the kinds kept, and any other default
        // becomes -1.
        v = a.defaultIndex == 0 || a.defaultIndex == 2 ? a.defaultIndex : -1;
        break;
      case TStoredValueKind::RequestKind:
        v = 0;
        break;
      }
      values_[Internal::ApplicationDocumentImpl::key(description.path, a.name)] = v;
    }
  }
}

TApplicationDocument::~TApplicationDocument() = default;

// Throws on an unknown name instead of returning an empty value, so a misspelt path can't pass for
// an empty field.
QVariant TApplicationDocument::Value(const QString& path, const QString& attr) const
{
  const QString k = Internal::ApplicationDocumentImpl::key(path, attr);
  if (!values_.contains(k))
    throw EQorException(QStringLiteral("Непознато поле „%1“.").arg(k));
  return values_.value(k);
}

// Refuses a key the descriptions lack, as SaveToXML would not write it. The type of the value
// isn't checked; it has to suit the attribute's kind, since saving converts it with toInt, toBool,
// toDate or toString.
void TApplicationDocument::SetValue(const QString& path, const QString& attr, const QVariant& value)
{
  const QString k = Internal::ApplicationDocumentImpl::key(path, attr);
  if (!values_.contains(k))
    throw EQorException(QStringLiteral("Непознато поле „%1“.").arg(k));
  values_[k] = value;
}

// The document takes ownership. The returned pointer stays good while further tables are added,
// because only the owning pointers may move, not the tables themselves.
MemDataSet* TApplicationDocument::AddTable(const QString& name, std::unique_ptr<MemDataSet> table)
{
  table->name = name;
  tables_.emplace_back(name, std::move(table));
  return tables_.back().second.get();
}

// Throws rather than returning null, so callers use the result directly. The name must match
// exactly, including case.
MemDataSet* TApplicationDocument::Table(const QString& name) const
{
  for (const auto& t : tables_) {
    if (t.first == name)
      return t.second.get();
  }
  throw EQorException(QStringLiteral("Непозната таблица „%1“.").arg(name));
}

// Runs after the element's attributes and content are in place, so it can read them through Value.
// The bank on the changes page is left as stored, and an unknown BIC leaves the name empty.
void TApplicationDocument::AfterElementRead(const TElementDescription& description, const QorXmlNode*)
{
  // A bank known by its BIC gets its name when none was stored.
  if (description.path != BankPath(1))
    return;
  if (!Value(description.path, QStringLiteral("Bank")).toString().isEmpty())
    return;
  QString name;
  if (BankNameByBIC(Value(description.path, QStringLiteral("BIC")).toString(), name))
    SetValue(description.path, QStringLiteral("Bank"), name);
}

// Page 2 is the changes page; any other number gives the declaration.
QString TApplicationDocument::BankPath(int page)
{
  return page == 2 ? QStringLiteral("DeclarationChanges/Bank") : QStringLiteral("Declaration/Bank");
}

// These names must equal the table names of the bank descriptions, under which SaveToXML and
// LoadFromXML look up the attached text.
QString TApplicationDocument::BankAttachment(int page)
{
  return page == 2 ? QStringLiteral("ChangesBank") : QStringLiteral("DeclarationBank");
}

void TApplicationDocument::AttachBankDocument(int page, const QString& fileName)
{
  // Read before anything is set: a file over the size limit throws here, and the earlier
  // attachment and its file name both stay.
  const QString base64 = AttachmentFromFile(fileName);
  SetAttachment(BankAttachment(page), base64);
  SetValue(BankPath(page), QStringLiteral("BankDocFileName"), QFileInfo(fileName).fileName());
}

// The general way: load over the present contents while the rules marked keptOnSynch, and the
// attachments, are passed over. A class that needs a finer choice overrides this.
TLoadOutcome TApplicationDocument::Synchronise(const QString& baseXml, QString* error)
{
  return LoadFromXML(baseXml, error, true);
}

// The table is added under the name Children and its events are tied to this document, which owns
// it, so the captured pointer lives as long as the table does.
MemDataSet* TApplicationDocument::AddChildrenTable(bool withChildNumber)
{
  auto t = std::make_unique<MemDataSet>();
  t->addField(QStringLiteral("ID"), FieldType::Integer);
  // Text columns hold at most `size` characters; `shown` is the narrower
  // width the grid of applications 10 and 11 shows them in (0: the size).
  const struct {
    const char* name;
    FieldType type;
    int size;
    int shown;
    const char* label; // the grid's title
  } columns[] = {
      {"FirstName", FieldType::WideString, 21, 0, "Име"},
      {"SurName", FieldType::WideString, 21, 0, "Презиме"},
      {"LastName", FieldType::WideString, 42, 21, "Фамилия"},
      {"BirthDate", FieldType::Date, 0, 0, "Дата на раждане"},
      {"EGN", FieldType::WideString, 10, 0, "ЕГН"},
      {"FlagEGN", FieldType::Integer, 0, 0, ""},
      {"FlagEGNName", FieldType::WideString, 50, 20, "Вид идентификатор на детето"},
      {"ChildNumber", FieldType::Integer, 0, 0, "Поредност на детето"},
      {"BirthDocNumber", FieldType::WideString, 15, 0, "Номер на удостоверение за раждане "},
      {"BirthDocDate", FieldType::Date, 0, 0, "Дата на удостоверение за раждане "},
      {"MFirstName", FieldType::WideString, 21, 0, "Име на майката"},
      {"MSurName", FieldType::WideString, 21, 0, "Презиме на майката"},
      {"MLastName", FieldType::WideString, 42, 0, "Фамилия на майката"},
      {"MEGN", FieldType::WideString, 10, 0, "ЕГН на майката"},
      {"MFlagEGN", FieldType::Integer, 0, 0, ""},
      {"MFlagEGNName", FieldType::WideString, 50, 20, "Вид идентификатор на майката"},
      {"FFirstName", FieldType::WideString, 21, 0, "Име на бащата"},
      {"FSurName", FieldType::WideString, 21, 0, "Презиме на бащата"},
      {"FLastName", FieldType::WideString, 42, 0, "Фамилия на бащата"},
      {"FEGN", FieldType::WideString, 10, 0, "ЕГН на бащата"},
      {"FFlagEGN", FieldType::Integer, 0, 0, ""},
      {"FFlagEGNName", FieldType::WideString, 50, 20, "Вид идентификатор на бащата"},
  };
  for (const auto& c : columns) {
    if (!withChildNumber && qstrcmp(c.name, "ChildNumber") == 0)
      continue;
    Field* f = t->addField(QString::fromLatin1(c.name), c.type, c.size);
    // The narrower width applies together with the ChildNumber column. LastName, for instance,
    // holds 42 characters but is shown 21 wide.
    if (withChildNumber && c.shown > 0)
      f->setDisplayWidth(c.shown);
    if (*c.label)
      f->setDisplayLabel(QString::fromUtf8(c.label));
  }
  t->open();
  MemDataSet* kids = AddTable(QStringLiteral("Children"), std::move(t));
  kids->events.onNewRecord = [this](DataSet& row) {
    // The number is only proposed here and is used up when the row is posted, so a row that is
    // given up leaves no gap.
    row.fieldByName(QStringLiteral("ID"))->setAsInteger(nextChildId_);
    const QString parent = NewChildParent();
    // Without a known parent the row gets its ID and nothing else.
    if (parent.isEmpty())
      return;
    const QString insured = QStringLiteral("BaseData/InsuredInfo");
    for (const char* name : {"FirstName", "SurName", "LastName", "EGN"}) {
      // A value longer than the parent's column is left for the user to
      // type: cut, it would go to the agency wrong; refused, no child row
      // could be added at all.
      Field* f = row.fieldByName(parent + QString::fromLatin1(name));
      const QString value = Value(insured, QString::fromLatin1(name)).toString();
      if (value.size() <= f->size())
        f->setAsString(value);
    }
    // Any kind but 0, the unset -1 included, becomes 2. The code and its display name are set
    // together, as the grid's name column isn't derived from the code.
    const int kind = Value(insured, QStringLiteral("FlagEGN")).toInt() == 0 ? 0 : 2;
    row.fieldByName(parent + QStringLiteral("FlagEGN"))->setAsInteger(kind);
    row.fieldByName(parent + QStringLiteral("FlagEGNName"))->setAsString(IdentifierKindName(kind));
  };
  // IDs stay unique: the next one is above every ID posted so far.
  kids->events.afterPost = [this](DataSet& row) {
    nextChildId_ = qMax(nextChildId_, row.fieldByName(QStringLiteral("ID"))->asInteger() + 1);
  };
  return kids;
}

// The path Cert has a meaning of its own: SaveToXML and LoadFromXML recognise it and handle
// DateSaved and TimeSaved there, which is why those two aren't among the rules.
TElementDescription CertDescription()
{
  using K = TStoredValueKind;
  return ElementDescription("Cert", {StoredAttr("CodeOperation", K::Index), StoredAttr("CertFlag", K::Index),
                                     StoredAttr("CertDate", K::Date)});
}

// A lookup list of the identifier kinds. Its texts are the ones IdentifierKindName gives, and a
// change to either has to be made in both.
std::unique_ptr<MemDataSet> NewIdentifierKindTable()
{
  auto t = std::make_unique<MemDataSet>();
  t->addField(QStringLiteral("ID"), FieldType::Integer);
  t->addField(QStringLiteral("Name"), FieldType::WideString, 50);
  t->open();
  for (const auto& [id, name] : {std::pair{0, "ЕГН"}, std::pair{2, "ЛНЧ или СлН"}, std::pair{3, "Без идентификатор"}}) {
    t->append();
    t->fieldByName(QStringLiteral("ID"))->setAsInteger(id);
    t->fieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf8(name));
    t->post();
  }
  t->first();
  return t;
}

// A number outside the three kinds, such as -1 for none chosen, gives an empty name.
QString IdentifierKindName(int kind)
{
  switch (kind) {
  case 0:
    return QStringLiteral("ЕГН");
  case 2:
    return QStringLiteral("ЛНЧ или СлН");
  case 3:
    return QStringLiteral("Без идентификатор");
  default:
    return QString();
  }
}

QString TApplicationDocument::WrongFormatMessage()
{
  return QStringLiteral("Форматът на XML данните е неподходящ!");
}

QString TApplicationDocument::LoadFailedMessage()
{
  return QStringLiteral("Възникнала е грешка при зареждане на данни!");
}

QString TApplicationDocument::LoadFailedDetails(const QString& error)
{
  return QStringLiteral("Грешка в метод LoadFromXML:\n") + error;
}

// Writes one child element per row with the cells as attributes. Month lists put the rows inside a
// MonthList element, the other contents directly into the element. It is const for the document,
// yet moves the table's cursor, so filter and position are put back at the end.
void TApplicationDocument::writeRows(QorXmlNode* element, const TElementDescription& description) const
{
  using namespace Internal::ApplicationDocumentImpl;
  MemDataSet* table = Table(description.table);
  table->checkBrowseMode();
  // Every row is written, whatever filter the grid has switched on.
  const bool filtered = table->filtered();
  // Taken while the filter is still on, and used again after the filter is back, so the bookmark
  // refers to the same view of the rows.
  const Bookmark position = table->bookmark();
  table->setFiltered(false);
  QorXmlNode* parent = element;
  if (description.content == TElementContent::MonthList)
    parent = element->appendElement(QStringLiteral("MonthList"));
  // Month lists and numbered rows are named Row1, Row2 and so on; plain rows all repeat the name
  // from the description, such as Child.
  const bool numbered = description.content != TElementContent::Rows;
  int n = 0;
  for (table->first(); !table->eof(); table->next()) {
    ++n;
    const QString rowName = numbered ? QStringLiteral("Row") + QString::number(n) : description.rowName;
    QorXmlNode* row = parent->appendElement(rowName);
    for (int i = 0; i < table->fieldCount(); ++i) {
      const Field* f = table->field(i);
      if (isDateField(f)) {
        // An empty date is written as 0, unlike other empty cells. readRows takes 0 as no date, so
        // the cell comes back empty.
        row->setAttribute(f->fieldName(), f->isNull() ? qint64(0) : DateToDaySerial(f->asDate()));
      } else if (f->isNull()) {
        continue; // an empty cell is left out
      } else if (isIntegerType(f->dataType())) {
        row->setAttribute(f->fieldName(), f->asLargeInt());
      } else if (!f->asString().isEmpty()) {
        row->setAttribute(f->fieldName(), f->asString());
      }
    }
  }
  table->setFiltered(filtered);
  if (!position.isNull())
    table->gotoBookmark(position);
}

// Replaces the table's rows with the stored ones. Child elements are taken in order whatever their
// names, so numbered and plain rows are read alike.
void TApplicationDocument::readRows(const QorXmlNode* element, const TElementDescription& description)
{
  using namespace Internal::ApplicationDocumentImpl;
  const QorXmlNode* parent = element;
  if (description.content == TElementContent::MonthList) {
    parent = element->firstChildElement(QStringLiteral("MonthList"));
    // This return comes before the table is emptied: without a month list the present rows stay.
    if (!parent)
      return;
  }
  MemDataSet* table = Table(description.table);
  table->checkBrowseMode();
  table->emptyTable();
  // Rows read from a document take only the document's values: the
  // defaults of a row the user adds do not apply.
  struct NewRecordOff {
    DataSet* t;
    DataSetNotify saved;
    // Restoring in the destructor also covers a value that throws while being read; otherwise
    // later rows the user adds would get no ID or parent data.
    ~NewRecordOff() { t->events.onNewRecord = saved; }
  } off{table, std::exchange(table->events.onNewRecord, nullptr)};
  for (const QorXmlNode* row : parent->childElements()) {
    table->append();
    for (int i = 0; i < table->fieldCount(); ++i) {
      Field* f = table->field(i);
      if (!row->hasAttribute(f->fieldName()))
        continue;
      if (isDateField(f)) {
        const double day = StoredReal(row, f->fieldName(), 0);
        if (day != 0)
          f->setAsDateTime(WallClockDateTime(StoredDayToDate(day, f->fieldName())));
      } else if (isIntegerType(f->dataType())) {
        f->setAsInteger(StoredWhole(row, f->fieldName(), 0));
      } else {
        f->setAsString(row->attribute(f->fieldName()));
      }
    }
    table->post();
  }
  table->first();
}

// Writes every description in order, including elements whose values are all at their defaults.
// With stamp the Cert element gets the current time; without it the loaded date and time are
// repeated, so an unchanged document gives the same text again, as a comparison needs.
QString TApplicationDocument::SaveToXML(bool stamp) const
{
  using namespace Internal::ApplicationDocumentImpl;
  QorXmlNode root(rootName_);
  for (const TElementDescription& description : descriptions_) {
    QorXmlNode* element = ensurePath(&root, description.path);
    for (const TStoredAttrRule& a : description.attrs) {
      const QVariant v = values_.value(key(description.path, a.name));
      switch (a.kind) {
      case TStoredValueKind::Index:
      case TStoredValueKind::Tri:
        element->setAttribute(a.name, v.toInt());
        break;
      case TStoredValueKind::IdKind:
        // Two values are written: 0 stays 0 and everything else goes out as 2.
        element->setAttribute(a.name, v.toInt() == 0 ? 0 : 2);
        break;
      case TStoredValueKind::RequestKind:
        // Stored one lower than held here: no kind, 0, is written as -1, and kind 1 as 0.
        element->setAttribute(a.name, v.toInt() - 1);
        break;
      case TStoredValueKind::Check:
        element->setAttribute(a.name, v.toBool());
        break;
      case TStoredValueKind::Date:
        // An invalid date is left out, and a missing attribute is read back as an invalid date.
        if (v.toDate().isValid())
          element->setAttribute(a.name, DateToDaySerial(v.toDate()));
        break;
      case TStoredValueKind::Text:
        element->setAttribute(a.name, v.toString());
        break;
      }
    }
    if (description.path == QLatin1String("Cert")) {
      double day = dateSaved_;
      double time = timeSaved_;
      if (stamp) {
        const QDateTime now = clock();
        day = double(DateToDaySerial(now.date()));
        // The time is a fraction of the day, so 18:00 is 64800000 / 86400000 = 0.75.
        time = now.time().msecsSinceStartOfDay() / 86400000.0;
      }
      element->setAttribute(QStringLiteral("DateSaved"), qint64(std::llround(day)));
      element->setAttribute(QStringLiteral("TimeSaved"), FloatToStrQor(time));
    }
    switch (description.content) {
    case TElementContent::None:
      break;
    case TElementContent::MonthList:
    case TElementContent::NumberedRows:
    case TElementContent::Rows:
      writeRows(element, description);
      break;
    case TElementContent::BankText: {
      // For this kind of content the description's table name is the key of an attachment; no
      // table is looked up.
      const QString text = attachments_.value(description.table);
      if (!text.trimmed().isEmpty())
        element->appendText(text);
      break;
    }
    }
  }
  return root.toString();
}

// Reads the document description by description. Empty text and a foreign root name return before
// anything changes. After that, values are taken over as each element is read and aren't rolled
// back, so a document that returns Failed may hold some of the new values; work on a copy where
// that matters.
TLoadOutcome TApplicationDocument::LoadFromXML(const QString& xml, QString* error, bool synchronising)
{
  using namespace Internal::ApplicationDocumentImpl;
  if (xml.isEmpty())
    return TLoadOutcome::Empty;
  try {
    QString parseError;
    std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(xml)), &parseError);
    if (!root)
      throw EQorException(parseError);
    // The case of the root name doesn't matter: pril9 is accepted for Pril9.
    if (root->name().compare(rootName_, Qt::CaseInsensitive) != 0)
      return TLoadOutcome::WrongFormat;
    for (const TElementDescription& description : descriptions_) {
      if (synchronising && description.keptOnSynch)
        continue;
      // The cast is needed because UpgradeMonthList may add rows to the element. The tree belongs
      // to this function, so changing it affects nothing else.
      QorXmlNode* element = const_cast<QorXmlNode*>(findPath(root.get(), description.path));
      if (!element) {
        // A missing element counts only when its parent exists. Then a required one is an error
        // and a table marked emptiedWithParent loses its rows; in the other cases the values and
        // rows already held stay.
        const bool parentThere = findParent(root.get(), description.path) != nullptr;
        if (description.required && parentThere)
          throw EQorException(QStringLiteral("Липсва елементът „%1“.").arg(description.path));
        if (description.emptiedWithParent && parentThere) {
          MemDataSet* table = Table(description.table);
          table->checkBrowseMode();
          table->emptyTable();
        }
        continue;
      }
      for (const TStoredAttrRule& a : description.attrs) {
        if (synchronising && a.keptOnSynch)
          continue;
        QVariant v;
        switch (a.kind) {
        case TStoredValueKind::Index:
          v = int(StoredWhole(element, a.name, a.defaultIndex));
          break;
        case TStoredValueKind::Tri: {
          // An answer other than 0, 1 and 9 selects neither option and is kept.
          v = int(StoredWhole(element, a.name, 9));
          break;
        }
        case TStoredValueKind::IdKind: {
          const qint64 t = StoredWhole(element, a.name, a.defaultIndex);
          v = (t == 0 || t == 2) ? int(t) : -1;
          break;
        }
        case TStoredValueKind::RequestKind:
          v = requestKindOf(element, a.name);
          break;
        case TStoredValueKind::Check:
          v = StoredFlag(element, a.name);
          break;
        case TStoredValueKind::Date:
          // The attribute is tested first, so a missing date is an invalid QDate and not day 0 of
          // the serial count.
          v = element->hasAttribute(a.name) ? StoredDayToDate(StoredReal(element, a.name, 0), a.name) : QDate();
          break;
        case TStoredValueKind::Text:
          v = StoredTextOr(element, a.name, a.defaultText);
          break;
        }
        // Written straight into the map, since the key comes from the same descriptions that
        // filled it.
        values_[key(description.path, a.name)] = v;
      }
      if (description.path == QLatin1String("Cert")) {
        dateSaved_ = StoredReal(element, QStringLiteral("DateSaved"), 0);
        timeSaved_ = StoredReal(element, QStringLiteral("TimeSaved"), 0);
      }
      switch (description.content) {
      case TElementContent::None:
        break;
      case TElementContent::MonthList:
        // Must come before readRows, which looks for the MonthList that this may add.
        UpgradeMonthList(element);
        readRows(element, description);
        break;
      case TElementContent::NumberedRows:
      case TElementContent::Rows:
        readRows(element, description);
        break;
      case TElementContent::BankText:
        // Attached documents are the user's: synchronising keeps them.
        if (!synchronising && !element->text().trimmed().isEmpty())
          attachments_[description.table] = element->text().trimmed();
        break;
      }
      AfterElementRead(description, element);
    }
  } catch (const std::exception& e) {
    if (error) {
      // EQorException carries its text as a QString; other exceptions offer just what(), taken as
      // UTF-8.
      const auto* q = dynamic_cast<const EQorException*>(&e);
      *error = q ? q->message() : QString::fromUtf8(e.what());
    }
    return TLoadOutcome::Failed;
  }
  return TLoadOutcome::Loaded;
}

// The limit is typed into the text, so a change of kMaxAttachmentBytes has to be made here too.
QString AttachmentTooLargeMessage()
{
  return QStringLiteral("Размерът на Файла е по-голям от максималния допустим размер (500KB)!");
}

QString AttachmentFromFile(const QString& fileName)
{
  const QFileInfo info(fileName);
  // Checked before the file is read, so an oversized one isn't brought into memory. A file of
  // exactly the limit is accepted.
  if (info.exists() && info.size() > kMaxAttachmentBytes)
    throw EQorException(AttachmentTooLargeMessage());
  return QString::fromLatin1(FileToBase64(fileName));
}

QString SaveChangesQuestion()
{
  return QStringLiteral("Да се запишат ли промените?");
}

// Decides in a fixed order: a read-only form takes no result even if OK was pressed, OK takes it
// without a question, and unchanged contents close without one.
TCloseDecision DecideFormClose(bool readOnly, bool ok, const QString& currentXml, const QString& unstampedXml,
                               const std::function<int()>& ask)
{
  TCloseDecision decision;
  if (readOnly)
    return decision;
  if (ok) {
    decision.takeResult = true;
    return decision;
  }
  // The current text has to be saved without a new stamp, or the time of saving alone would count
  // as a change. Blanks around the texts don't matter.
  if (unstampedXml.trimmed() == currentXml.trimmed())
    return decision;
  // With nobody to ask, the answer is No and the changes aren't taken.
  const int answer = ask ? ask() : mrNo;
  if (answer == mrYes)
    decision.takeResult = true;
  else if (answer != mrNo)
    decision.close = false;
  return decision;
}
