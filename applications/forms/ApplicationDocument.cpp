#include "ApplicationDocument.h"

#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "StoredValues.h"
#include "WorkPeriodMonths.h"

#include <QFileInfo>

#include <cmath>

namespace Internal::ApplicationDocumentImpl {

QString key(const QString& path, const QString& attr)
{
  return path + QLatin1Char('@') + attr;
}

// The element at a path, appended where missing (descriptions come in document order).
QorXmlNode* ensurePath(QorXmlNode* root, const QString& path)
{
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
  const QorXmlNode* node = root;
  for (const QString& step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    node = node ? node->firstChildElement(step) : nullptr;
  }
  return node;
}

bool isDateField(const Field* f)
{
  return f->dataType() == FieldType::Date || f->dataType() == FieldType::DateTime;
}

} // namespace Internal::ApplicationDocumentImpl

qint64 DateToDaySerial(const QDate& date)
{
  return QDate(1899, 12, 30).daysTo(date);
}

std::unique_ptr<MemDataSet> NewMonthTable(bool withHours)
{
  auto table = std::make_unique<MemDataSet>();
  for (const char* name : {"Ord", "Mesec", "Godina", "OtDen", "DoDen", "WorkDay"})
    table->addField(QString::fromLatin1(name), FieldType::Integer);
  if (withHours)
    table->addField(QStringLiteral("WorkHour"), FieldType::Integer);
  table->open();
  return table;
}

void UpgradeMonthList(QorXmlNode* node)
{
  if (!node || node->firstChildElement(QStringLiteral("MonthList")))
    return;
  const double from = StoredReal(node, QStringLiteral("FromDate"), 0);
  const double to = StoredReal(node, QStringLiteral("ToDate"), 0);
  if (from == 0 || to == 0 || from > to)
    return;
  const QDate first = StoredDayToDate(from, QStringLiteral("FromDate"));
  const QDate last = StoredDayToDate(to, QStringLiteral("ToDate"));
  QorXmlNode* list = node->appendElement(QStringLiteral("MonthList"));
  QDate month(first.year(), first.month(), 1);
  const QDate lastMonth(last.year(), last.month(), 1);
  for (int n = 1; month <= lastMonth; ++n, month = month.addMonths(1)) {
    QorXmlNode* row = list->appendElement(QStringLiteral("Row") + QString::number(n));
    row->setAttribute(QStringLiteral("Ord"), n);
    row->setAttribute(QStringLiteral("Mesec"), month.month());
    row->setAttribute(QStringLiteral("Godina"), month.year());
    row->setAttribute(QStringLiteral("OtDen"), month == QDate(first.year(), first.month(), 1) ? first.day() : 1);
    row->setAttribute(QStringLiteral("DoDen"), month == lastMonth ? last.day() : month.daysInMonth());
  }
}

TApplicationDocument::TApplicationDocument(QString rootName, QList<TElementDescription> descriptions)
    : rootName_(std::move(rootName)), descriptions_(std::move(descriptions))
{
  // Every value starts as a missing attribute reads.
  for (const TElementDescription& description : descriptions_) {
    for (const TStoredAttrSpec& a : description.attrs) {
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
        v = -1;
        break;
      }
      values_[Internal::ApplicationDocumentImpl::key(description.path, a.name)] = v;
    }
  }
}

TApplicationDocument::~TApplicationDocument() = default;

QVariant TApplicationDocument::Value(const QString& path, const QString& attr) const
{
  const QString k = Internal::ApplicationDocumentImpl::key(path, attr);
  if (!values_.contains(k))
    throw EQorException(QStringLiteral("Непознато поле „%1“.").arg(k));
  return values_.value(k);
}

void TApplicationDocument::SetValue(const QString& path, const QString& attr, const QVariant& value)
{
  const QString k = Internal::ApplicationDocumentImpl::key(path, attr);
  if (!values_.contains(k))
    throw EQorException(QStringLiteral("Непознато поле „%1“.").arg(k));
  values_[k] = value;
}

MemDataSet* TApplicationDocument::AddTable(const QString& name, std::unique_ptr<MemDataSet> table)
{
  table->name = name;
  tables_.emplace_back(name, std::move(table));
  return tables_.back().second.get();
}

MemDataSet* TApplicationDocument::Table(const QString& name) const
{
  for (const auto& t : tables_) {
    if (t.first == name)
      return t.second.get();
  }
  throw EQorException(QStringLiteral("Непозната таблица „%1“.").arg(name));
}

void TApplicationDocument::AfterElementRead(const TElementDescription&, const QorXmlNode*) {}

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

void TApplicationDocument::writeRows(QorXmlNode* element, const TElementDescription& description) const
{
  using namespace Internal::ApplicationDocumentImpl;
  MemDataSet* table = Table(description.table);
  table->checkBrowseMode();
  // Every row is written, whatever filter the grid has switched on.
  const bool filtered = table->filtered();
  const Bookmark position = table->bookmark();
  table->setFiltered(false);
  QorXmlNode* parent = element;
  if (description.content == TElementContent::MonthList)
    parent = element->appendElement(QStringLiteral("MonthList"));
  int n = 0;
  for (table->first(); !table->eof(); table->next()) {
    ++n;
    const QString rowName =
        description.content == TElementContent::MonthList ? QStringLiteral("Row") + QString::number(n) : description.rowName;
    QorXmlNode* row = parent->appendElement(rowName);
    for (int i = 0; i < table->fieldCount(); ++i) {
      const Field* f = table->field(i);
      if (isDateField(f)) {
        row->setAttribute(f->fieldName(), f->isNull() ? qint64(0) : DateToDaySerial(f->asDateTime().date()));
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

void TApplicationDocument::readRows(const QorXmlNode* element, const TElementDescription& description)
{
  using namespace Internal::ApplicationDocumentImpl;
  const QorXmlNode* parent = element;
  if (description.content == TElementContent::MonthList) {
    parent = element->firstChildElement(QStringLiteral("MonthList"));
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
    ~NewRecordOff() { t->events.onNewRecord = saved; }
  } off{table, std::exchange(table->events.onNewRecord, nullptr)};
  for (const QorXmlNode* row : parent->childElements()) {
    if (description.content == TElementContent::Rows && row->name() != description.rowName)
      continue;
    table->append();
    for (int i = 0; i < table->fieldCount(); ++i) {
      Field* f = table->field(i);
      if (!row->hasAttribute(f->fieldName()))
        continue;
      if (isDateField(f)) {
        const double day = StoredReal(row, f->fieldName(), 0);
        if (day != 0)
          f->setAsDateTime(QDateTime(StoredDayToDate(day, f->fieldName()), QTime(0, 0)));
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

QString TApplicationDocument::SaveToXML(bool stamp) const
{
  using namespace Internal::ApplicationDocumentImpl;
  QorXmlNode root(rootName_);
  for (const TElementDescription& description : descriptions_) {
    QorXmlNode* element = ensurePath(&root, description.path);
    for (const TStoredAttrSpec& a : description.attrs) {
      const QVariant v = values_.value(key(description.path, a.name));
      switch (a.kind) {
      case TStoredValueKind::Index:
      case TStoredValueKind::Tri:
        element->setAttribute(a.name, v.toInt());
        break;
      case TStoredValueKind::IdKind:
        element->setAttribute(a.name, v.toInt() == 0 ? 0 : 2);
        break;
      case TStoredValueKind::Check:
        element->setAttribute(a.name, v.toBool());
        break;
      case TStoredValueKind::Date:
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
        time = now.time().msecsSinceStartOfDay() / 86400000.0;
      }
      element->setAttribute(QStringLiteral("DateSaved"), qint64(std::llround(day)));
      element->setAttribute(QStringLiteral("TimeSaved"), FloatToStrQor(time));
    }
    switch (description.content) {
    case TElementContent::None:
      break;
    case TElementContent::MonthList:
    case TElementContent::Rows:
      writeRows(element, description);
      break;
    case TElementContent::BankText: {
      const QString text = attachments_.value(description.table);
      if (!text.trimmed().isEmpty())
        element->appendText(text);
      break;
    }
    }
  }
  return root.toString();
}

TLoadOutcome TApplicationDocument::LoadFromXML(const QString& xml, QString* error)
{
  using namespace Internal::ApplicationDocumentImpl;
  if (xml.isEmpty())
    return TLoadOutcome::Empty;
  try {
    QString parseError;
    std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(xml)), &parseError);
    if (!root)
      throw EQorException(parseError);
    if (root->name().compare(rootName_, Qt::CaseInsensitive) != 0)
      return TLoadOutcome::WrongFormat;
    for (const TElementDescription& description : descriptions_) {
      QorXmlNode* element = const_cast<QorXmlNode*>(findPath(root.get(), description.path));
      if (!element)
        continue;
      for (const TStoredAttrSpec& a : description.attrs) {
        QVariant v;
        switch (a.kind) {
        case TStoredValueKind::Index:
          v = int(StoredWhole(element, a.name, a.defaultIndex));
          break;
        case TStoredValueKind::Tri: {
          const qint64 t = StoredWhole(element, a.name, 9);
          v = (t == 0 || t == 1) ? int(t) : 9;
          break;
        }
        case TStoredValueKind::IdKind: {
          const qint64 t = StoredWhole(element, a.name, -1);
          v = (t == 0 || t == 2) ? int(t) : -1;
          break;
        }
        case TStoredValueKind::Check:
          v = StoredFlag(element, a.name);
          break;
        case TStoredValueKind::Date:
          v = element->hasAttribute(a.name) ? StoredDayToDate(StoredReal(element, a.name, 0), a.name) : QDate();
          break;
        case TStoredValueKind::Text:
          v = StoredTextOr(element, a.name, a.defaultText);
          break;
        }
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
        UpgradeMonthList(element);
        readRows(element, description);
        break;
      case TElementContent::Rows:
        readRows(element, description);
        break;
      case TElementContent::BankText:
        if (!element->text().trimmed().isEmpty())
          attachments_[description.table] = element->text().trimmed();
        break;
      }
      AfterElementRead(description, element);
    }
  } catch (const std::exception& e) {
    if (error) {
      const auto* q = dynamic_cast<const EQorException*>(&e);
      *error = q ? q->message() : QString::fromUtf8(e.what());
    }
    return TLoadOutcome::Failed;
  }
  return TLoadOutcome::Loaded;
}

QString AttachmentTooLargeMessage()
{
  return QStringLiteral("Размерът на Файла е по-голям от максималния допустим размер (500KB)!");
}

QString AttachmentFromFile(const QString& fileName)
{
  const QFileInfo info(fileName);
  if (info.exists() && info.size() > kMaxAttachmentBytes)
    throw EQorException(AttachmentTooLargeMessage());
  return QString::fromLatin1(FileToBase64(fileName));
}

QString SaveChangesQuestion()
{
  return QStringLiteral("Да се запишат ли промените?");
}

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
  if (unstampedXml.trimmed() == currentXml.trimmed())
    return decision;
  const int answer = ask ? ask() : mrNo;
  if (answer == mrYes)
    decision.takeResult = true;
  else if (answer != mrNo)
    decision.close = false;
  return decision;
}
