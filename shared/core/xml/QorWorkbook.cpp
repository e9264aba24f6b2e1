#include "QorWorkbook.h"

#include "DataSetField.h"
#include "GlobalUFormat.h"
#include "QorSheetModel.h"
#include "SheetDates.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace Internal::QorWorkbookImpl {

struct UnzCloser {
  void operator()(void* z) const
  {
    if (z) {
      unzClose(z);
    }
  }
};
using Zip = std::unique_ptr<void, UnzCloser>;

Zip openZip(const QString& fileName)
{
  if (!QFileInfo(fileName).isFile()) {
    return Zip();
  }
  return Zip(unzOpen64(QFile::encodeName(fileName).constData()));
}

// The unpacked bytes of one part; false when it is missing, damaged or
// larger than limit.
bool readPart(void* zip, const QString& path, QByteArray& out, QString* error,
              qint64 limit = QorWorkbook::MaxPartSize)
{
  out.clear();
  const auto fail = [&](const QString& why) {
    if (error) {
      *error = why.arg(path);
    }
    return false;
  };
  const QString tooLarge = QStringLiteral("part %1 cannot be read or is too large");
  if (unzLocateFile(zip, path.toUtf8().constData(), 1) != UNZ_OK) {
    return fail(QStringLiteral("missing part %1"));
  }
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      qint64(info.uncompressed_size) > limit) {
    return fail(tooLarge);
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    return fail(QStringLiteral("part %1 cannot be opened"));
  }
  // Taken at once, at the size the directory gives: a part that unpacks to
  // more is damaged, so what a read holds is what it asked for.
  const qint64 declared = qint64(info.uncompressed_size);
  out.reserve(qsizetype(declared));
  char buffer[65536];
  bool ok = true;
  bool tooLargeUnpacked = false;
  for (;;) {
    const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) {
      break;
    }
    // The size in the directory may lie: the limit holds for what is unpacked.
    if (out.size() + n > limit) {
      tooLargeUnpacked = true;
      ok = false;
      break;
    }
    if (out.size() + n > declared) {
      ok = false;
      break;
    }
    out.append(buffer, n);
  }
  // A damaged entry fails its check when closed.
  if (unzCloseCurrentFile(zip) != UNZ_OK) {
    ok = false;
  }
  return ok || fail(tooLargeUnpacked ? tooLarge : QStringLiteral("part %1 is damaged"));
}

// What one read of a data sheet holds in memory, counted before it is
// taken: the unpacked parts, the shared strings, the stored cells and their
// own texts (a text shared with a shared string or with the other copies of
// a repeated cell is counted once). Past QorWorkbook::MaxReadMemory the read
// is refused.
class ReadBudget {
public:
  // An unpacked part: its bytes (the XML reader decodes a chunk at a time).
  static qint64 partBytes(qint64 bytes) { return bytes; }
  // The place of one stored cell: its entry in the sheet's deque of cells
  // (32 bytes), with its share of the deque's index of blocks.
  static constexpr qint64 CellBytes = 40;
  // A text of its own, held without spare room: its characters and its
  // header; one in a list of shared strings also has its place in the list
  // (with room for the list to grow, as for a cell).
  static qint64 textBytes(qint64 characters) { return 2 * characters + 32; }
  static constexpr qint64 ListEntryBytes = 3 * 24;

  bool take(qint64 bytes)
  {
    if (bytes > QorWorkbook::MaxReadMemory - used_)
      return false;
    used_ += bytes;
    return true;
  }
  void give(qint64 bytes) { used_ -= bytes; }
  qint64 left() const { return QorWorkbook::MaxReadMemory - used_; }
  static QString refusal(const QString& sheetName)
  {
    return QStringLiteral("листът \"%1\" не може да бъде прочетен в %2 MB памет")
        .arg(sheetName)
        .arg(QorWorkbook::MaxReadMemory / (1024 * 1024));
  }

private:
  qint64 used_ = 0;
};

// A part read within the budget: refused as the budget's when its size in
// the directory is within the part limit but not within what is left.
bool readPartWithin(void* zip, const QString& path, QByteArray& out, QString* error, ReadBudget& budget,
                    const QString& sheetName)
{
  out.clear();
  unz_file_info64 info{};
  if (unzLocateFile(zip, path.toUtf8().constData(), 1) == UNZ_OK &&
      unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
      qint64(info.uncompressed_size) <= QorWorkbook::MaxPartSize &&
      ReadBudget::partBytes(qint64(info.uncompressed_size)) > budget.left()) {
    if (error)
      *error = ReadBudget::refusal(sheetName);
    return false;
  }
  if (!readPart(zip, path, out, error, std::min(QorWorkbook::MaxPartSize, budget.left())))
    return false;
  budget.take(ReadBudget::partBytes(out.capacity()));
  return true;
}

// The XML reader of an unpacked part, reading it through a device a chunk
// at a time: it never holds the whole part decoded (which would take twice
// the part's bytes again).
struct PartReader {
  explicit PartReader(const QByteArray& bytes) : device(const_cast<QByteArray*>(&bytes))
  {
    device.open(QIODevice::ReadOnly);
    xml.setDevice(&device);
  }
  QBuffer device;
  QXmlStreamReader xml;
};

// One part read as it unpacks, for an XML reader that takes it a chunk at a
// time: the read never holds the part itself. It is refused as readPart
// refuses it: missing, larger than the part limit in the directory or as it
// unpacks, unpacking past its size in the directory, or damaged.
class ZipPartDevice : public QIODevice {
public:
  ZipPartDevice(void* zip, const QString& path) : zip_(zip), path_(path) {}
  ~ZipPartDevice() override
  {
    if (entryOpen_)
      unzCloseCurrentFile(zip_);
  }
  bool isSequential() const override { return true; }

  // Opens the part; false when it is missing or too large (error says why).
  bool openPart(QString* error)
  {
    unz_file_info64 info{};
    if (unzLocateFile(zip_, path_.toUtf8().constData(), 1) != UNZ_OK)
      return fail(error, QStringLiteral("missing part %1"));
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        qint64(info.uncompressed_size) > QorWorkbook::MaxPartSize)
      return fail(error, tooLarge());
    if (unzOpenCurrentFile(zip_) != UNZ_OK)
      return fail(error, QStringLiteral("part %1 cannot be opened"));
    entryOpen_ = true;
    declared_ = qint64(info.uncompressed_size);
    return QIODevice::open(QIODevice::ReadOnly);
  }
  // Closes the part once read; false when it does not unpack whole (error
  // says why).
  bool closePart(QString* error)
  {
    // The rest, which the reader did not need, is unpacked too: the part's
    // check is made on the whole of it.
    char rest[65536];
    while (readData(rest, sizeof rest) > 0) {
    }
    QIODevice::close();
    const bool checked = unzCloseCurrentFile(zip_) == UNZ_OK;
    entryOpen_ = false;
    if (tooLarge_)
      return fail(error, tooLarge());
    return (checked && !damaged_) || fail(error, QStringLiteral("part %1 is damaged"));
  }

protected:
  qint64 readData(char* data, qint64 maxSize) override
  {
    if (damaged_ || tooLarge_)
      return -1;
    const int n = unzReadCurrentFile(zip_, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
    if (n <= 0) {
      damaged_ = n < 0;
      return n < 0 ? -1 : 0;
    }
    unpacked_ += n;
    // The size in the directory may lie: the limit holds for what is unpacked.
    tooLarge_ = unpacked_ > QorWorkbook::MaxPartSize;
    damaged_ = unpacked_ > declared_;
    return damaged_ || tooLarge_ ? -1 : n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  static QString tooLarge() { return QStringLiteral("part %1 cannot be read or is too large"); }
  bool fail(QString* error, const QString& why) const
  {
    if (error)
      *error = why.arg(path_);
    return false;
  }

  void* zip_;
  QString path_;
  bool entryOpen_ = false;
  bool damaged_ = false;
  bool tooLarge_ = false;
  qint64 declared_ = 0;
  qint64 unpacked_ = 0;
};

bool readFailed(const QXmlStreamReader& xml, const QString& part, QString* error)
{
  if (xml.hasError()) {
    if (error) {
      *error = QStringLiteral("%1: %2").arg(part, xml.errorString());
    }
    return true;
  }
  return false;
}

bool hasPart(void* zip, const QString& path)
{
  return unzLocateFile(zip, path.toUtf8().constData(), 1) == UNZ_OK;
}

// Whether an attribute's text is a whole number beyond the int range (which
// the readers refuse rather than take as no number).
bool beyondIntRange(QStringView text)
{
  const QStringView t = text.trimmed();
  const qsizetype first = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
  if (first >= t.size())
    return false;
  for (qsizetype i = first; i < t.size(); ++i) {
    if (t.at(i).unicode() < u'0' || t.at(i).unicode() > u'9')
      return false;
  }
  bool ok = false;
  const qint64 n = t.toLongLong(&ok);
  return !ok || n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min();
}

// The number of the .xlsx row whose attributes are given: its "r", else the
// one after previous (held just past MaxRows, where rows are left out).
// False when "r" is a number beyond the int range.
bool xlsxRowNumber(const QXmlStreamAttributes& a, int previous, int& row)
{
  const QStringView r = a.value(QLatin1String("r"));
  if (beyondIntRange(r))
    return false;
  bool ok = false;
  const int n = r.toInt(&ok);
  row = ok && n > 0 ? n : int(std::min<qint64>(qint64(previous) + 1, QorWorkbookSheet::MaxRows + 1));
  return true;
}

// The cell style number of an .xlsx cell (-1 for none); false when it is a
// number beyond the int range or above limit.
bool xlsxCellStyle(const QXmlStreamAttributes& a, int limit, int& style)
{
  const QStringView s = a.value(QLatin1String("s"));
  bool ok = false;
  const int n = s.toInt(&ok);
  if (beyondIntRange(s) || (ok && n > limit))
    return false;
  style = ok && n >= 0 ? n : -1;
  return true;
}

// A target of a relationship, resolved against the folder of its source part.
QString resolvePart(const QString& sourceFolder, const QString& target)
{
  if (target.startsWith(QLatin1Char('/'))) {
    return QDir::cleanPath(target.mid(1));
  }
  return QDir::cleanPath(sourceFolder.isEmpty() ? target : sourceFolder + QLatin1Char('/') + target);
}

QString folderOf(const QString& part)
{
  const int slash = part.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : part.left(slash);
}

struct Relationship {
  QString id;
  QString type;
  QString target; // resolved zip path
};

// The relationships of a .rels part (external targets left out).
bool readRelationships(const QByteArray& bytes, const QString& sourceFolder, const QString& part,
                       std::vector<Relationship>& out, QString* error)
{
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
      const auto a = xml.attributes();
      if (a.value(QLatin1String("TargetMode")) != QLatin1String("External")) {
        out.push_back({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                       resolvePart(sourceFolder, a.value(QLatin1String("Target")).toString())});
      }
    }
  }
  return !readFailed(xml, part, error);
}

// The text of an element and everything inside it, skipping the phonetic
// runs of an .xlsx string item; the reader ends on the element's end.
QString xlsxItemText(QXmlStreamReader& xml)
{
  QString text;
  int depth = 1;
  bool inT = false;
  int skipDepth = 0;
  while (depth > 0 && !xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      ++depth;
      if (skipDepth == 0 && (xml.name() == QLatin1String("rPh") || xml.name() == QLatin1String("phoneticPr"))) {
        skipDepth = depth;
      }
      inT = skipDepth == 0 && xml.name() == QLatin1String("t");
    } else if (xml.isEndElement()) {
      if (skipDepth == depth) {
        skipDepth = 0;
      }
      --depth;
      inT = false;
    } else if (xml.isCharacters() && inT) {
      text += xml.text();
    }
  }
  return text;
}

// The shared strings of an .xlsx (none when it has no such part); false
// (error set) when the part cannot be read, is larger than partLimit, or
// holds more than countLimit strings or textLimit characters.
bool readSharedStrings(void* zip, const QString& part, qint64 partLimit, qint64 countLimit, qint64 textLimit,
                       QStringList& out, QString* error, ReadBudget* budget = nullptr,
                       const QString& sheetName = QString())
{
  out.clear();
  if (part.isEmpty() || !hasPart(zip, part))
    return true;
  QByteArray bytes;
  if (budget ? !readPartWithin(zip, part, bytes, error, *budget, sheetName)
             : !readPart(zip, part, bytes, error, partLimit))
    return false;
  // The unpacked part goes when its strings are read.
  const qint64 partBytes = ReadBudget::partBytes(bytes.capacity());
  const auto freePart = [&] {
    if (budget)
      budget->give(partBytes);
  };
  PartReader reader(bytes);
  QXmlStreamReader& xml = reader.xml;
  qint64 text = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
      if (out.size() >= countLimit) {
        if (error)
          *error = QStringLiteral("%1 holds too many shared strings").arg(part);
        out.clear();
        return false;
      }
      QString item = xlsxItemText(xml);
      item.squeeze();
      if (budget && !budget->take(ReadBudget::textBytes(item.size()) + ReadBudget::ListEntryBytes)) {
        if (error)
          *error = ReadBudget::refusal(sheetName);
        out.clear();
        return false;
      }
      out << item;
      text += item.size();
      if (text > textLimit) {
        if (error)
          *error = QStringLiteral("%1 holds too much text").arg(part);
        out.clear();
        return false;
      }
    }
  }
  if (readFailed(xml, part, error)) {
    out.clear();
    return false;
  }
  freePart();
  return true;
}

// "AB12" -> column 28 (row part ignored); 0 when there is no column part.
int columnOfReference(QStringView ref)
{
  qint64 col = 0;
  for (QChar c : ref) {
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z') {
      col = col * 26 + (u - 'A' + 1);
    } else if (u >= 'a' && u <= 'z') {
      col = col * 26 + (u - 'a' + 1);
    } else {
      break;
    }
    if (col > QorWorkbookSheet::MaxColumns) {
      return QorWorkbookSheet::MaxColumns + 1;
    }
  }
  return int(col);
}

// What a cell style's number format makes of a number.
enum StyleKind : std::uint8_t { skNumber = 0, skDate = 1, skTime = 2, skDateTime = skDate | skTime };

// The kind of a built-in number format (ids below 164 not written in the styles part).
StyleKind builtInKind(int id)
{
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
    return skDate;
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || id == 32 || id == 33)
    return skTime;
  return id == 22 ? skDateTime : skNumber;
}

// The kind of a format code: its date and time letters outside quoted text,
// escaped characters and bracketed parts ([Red], [$-402]; elapsed [h] [mm]
// [ss] count as time). "m" is minutes next to h or s, else the month.
StyleKind formatCodeKind(const QString& code)
{
  bool date = false, time = false, month = false;
  // Only the first section (positive numbers) decides.
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code.at(i);
    if (c == QLatin1Char(';'))
      break;
    if (c == QLatin1Char('"')) {
      const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
      i = end < 0 ? code.size() : end;
    } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
      ++i;
    } else if (c == QLatin1Char('[')) {
      const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
      const QString inner = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
      if (!inner.isEmpty() && inner.count(inner.at(0)) == inner.size() &&
          (inner.at(0) == QLatin1Char('h') || inner.at(0) == QLatin1Char('m') || inner.at(0) == QLatin1Char('s')))
        time = true;
      i = end < 0 ? code.size() : end;
    } else {
      switch (c.toLower().unicode()) {
      case u'd': case u'y': date = true; break;
      case u'h': case u's': time = true; break;
      case u'm': month = true; break;
      default: break;
      }
    }
  }
  if (month && !time)
    date = true;
  return StyleKind((date ? skDate : 0) | (time ? skTime : 0));
}

// The kinds of the cell styles of an .xlsx styles part, in cellXfs order.
std::vector<std::uint8_t> readStyleKinds(const QByteArray& bytes)
{
  QHash<int, StyleKind> custom;
  std::vector<std::uint8_t> kinds;
  QXmlStreamReader xml(bytes);
  bool inCellXfs = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto a = xml.attributes();
      if (xml.name() == QLatin1String("numFmt")) {
        custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                      formatCodeKind(a.value(QLatin1String("formatCode")).toString()));
      } else if (xml.name() == QLatin1String("cellXfs")) {
        inCellXfs = true;
      } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
        const int id = a.value(QLatin1String("numFmtId")).toInt();
        kinds.push_back(custom.contains(id) ? custom.value(id) : builtInKind(id));
      }
    } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
      inCellXfs = false;
    }
  }
  return xml.hasError() ? std::vector<std::uint8_t>() : kinds;
}

// The text of a wall-clock date and time under a style kind; empty when it
// is no date.
QString dateTimeText(const QDateTime& at, std::uint8_t kind)
{
  if (!at.isValid())
    return QString();
  if (kind == skTime)
    return FormatDateTime(QStringLiteral("tt"), at);
  if (kind == skDate)
    return FormatDateTime(QStringLiteral("ddddd"), at);
  return FormatDateTime(QStringLiteral("c"), at);
}

// The text of a serial date and time under a style kind; empty when the
// number is no date (SheetDates.h).
QString serialDateText(double serial, std::uint8_t kind, bool date1904)
{
  return dateTimeText(DateTimeOfSheetSerial(serial, date1904), kind);
}

// The text of an .ods cell that holds a value without a displayed text (as
// the program's own files write their value cells), as the .xlsx reader
// gives the same value: a number as it stands, a date as its date, with its
// time when it has one, a time alone (an ISO duration, or a date-time on
// day 0, 30.12.1899) as its time. Empty for any other cell.
QString odsValueText(const QXmlStreamAttributes& a)
{
  const QStringView type = a.value(QLatin1String("office:value-type"));
  if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency"))
    return a.value(QLatin1String("office:value")).toString();
  if (type == QLatin1String("date")) {
    const QStringView value = a.value(QLatin1String("office:date-value"));
    const QDate date = QDate::fromString(value.left(10), Qt::ISODate);
    const QTime time = value.size() > 11 ? QTime::fromString(value.mid(11), Qt::ISODateWithMs) : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
      return QString();
    return dateTimeText(WallClockDateTime(date, time), date == QDate(1899, 12, 30) ? skTime
                                                       : time == QTime(0, 0)       ? skDate
                                                                                   : skDateTime);
  }
  if (type == QLatin1String("time")) {
    static const QRegularExpression duration(QStringLiteral("^PT(\\d+)H(\\d+)M(\\d+)(?:\\.(\\d{1,3}))?S$"));
    const QRegularExpressionMatch m = duration.match(a.value(QLatin1String("office:time-value")));
    const QTime time = m.hasMatch() ? QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                            m.captured(4).leftJustified(3, QLatin1Char('0')).toInt())
                                    : QTime();
    return time.isValid() ? dateTimeText(WallClockDateTime(QDate(1899, 12, 30), time), skTime) : QString();
  }
  return QString();
}

QString xlsxCellText(const QString& type, const QString& value, const QString& inlineText,
                     const QStringList& sharedStrings, std::uint8_t kind, bool date1904)
{
  if (type == QLatin1String("s")) {
    bool ok = false;
    const int i = value.trimmed().toInt(&ok);
    return ok && i >= 0 && i < sharedStrings.size() ? sharedStrings.at(i) : QString();
  }
  if (type == QLatin1String("inlineStr")) {
    return inlineText;
  }
  if (type == QLatin1String("str") || type == QLatin1String("e")) {
    return value;
  }
  if (type == QLatin1String("b")) {
    return value.trimmed() == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
  }
  if (value.isEmpty()) {
    return QString();
  }
  bool ok = false;
  const double d = value.trimmed().toDouble(&ok);
  if (ok && kind != skNumber) {
    const QString text = serialDateText(d, kind, date1904);
    if (!text.isEmpty())
      return text;
  }
  return ok ? FloatToStrQor(d) : value;
}

// Why the sheet may not take cells more cells spelling out text more
// characters ("too many cells", "too much text"); empty when it may.
QString sheetRefusal(const QorWorkbookSheet& sheet, qint64 cells, qint64 text)
{
  if (sheet.cellCount() + cells > QorWorkbookSheet::MaxCells)
    return QStringLiteral("too many cells");
  if (sheet.textSize() + text > QorWorkbookSheet::MaxText)
    return QStringLiteral("too much text");
  return QString();
}

bool readXlsxSheet(QIODevice& part, const QStringList& sharedStrings, const std::vector<std::uint8_t>& styleKinds,
                   bool date1904, QorWorkbookSheet& sheet, QString* error, ReadBudget& budget, const QString& sheetName)
{
  QXmlStreamReader xml(&part);
  int row = 0;
  int col = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) {
      continue;
    }
    if (xml.name() == QLatin1String("row")) {
      if (!xlsxRowNumber(xml.attributes(), row, row)) {
        if (error)
          *error = QStringLiteral("sheet holds a row number out of range");
        return false;
      }
      col = 0;
    } else if (xml.name() == QLatin1String("c")) {
      const auto a = xml.attributes();
      const int c = columnOfReference(a.value(QLatin1String("r")));
      col = c > 0 ? c : std::min(col + 1, QorWorkbookSheet::MaxColumns + 1);
      const QString type = a.value(QLatin1String("t")).toString();
      int style = -1;
      if (!xlsxCellStyle(a, std::numeric_limits<int>::max(), style)) {
        if (error)
          *error = QStringLiteral("sheet holds a style number out of range");
        return false;
      }
      const bool known = style >= 0 && std::size_t(style) < styleKinds.size();
      const std::uint8_t kind = known ? styleKinds[std::size_t(style)] : std::uint8_t(skNumber);
      QString value;
      QString inlineText;
      int depth = 1;
      while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
          if (xml.name() == QLatin1String("v")) {
            value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
          } else if (xml.name() == QLatin1String("is")) {
            inlineText = xlsxItemText(xml);
          } else {
            ++depth;
          }
        } else if (xml.isEndElement()) {
          --depth;
        }
      }
      if (row <= QorWorkbookSheet::MaxRows && col <= QorWorkbookSheet::MaxColumns) {
        QString text = xlsxCellText(type, value, inlineText, sharedStrings, kind, date1904);
        const QString refusal = sheetRefusal(sheet, 1, text.size());
        if (!refusal.isEmpty()) {
          if (error) {
            *error = QStringLiteral("sheet holds ") + refusal;
          }
          return false;
        }
        // A shared string's text is the list's; any other is the cell's own.
        const bool shared = type == QLatin1String("s");
        if (!text.isEmpty() &&
            !budget.take(ReadBudget::CellBytes + (shared ? 0 : ReadBudget::textBytes(text.size())))) {
          if (error)
            *error = ReadBudget::refusal(sheetName);
          return false;
        }
        if (!shared)
          text.squeeze();
        sheet.setCellText(row, col, text);
      }
    }
  }
  return !readFailed(xml, QStringLiteral("sheet"), error);
}

// The displayed text of an .ods cell (shown: whether it has one, empty or
// not); the reader ends on the cell's end.
QString odsCellText(QXmlStreamReader& xml, bool* shown = nullptr)
{
  QStringList paragraphs;
  QString current;
  int depth = 1;
  int paragraphDepth = 0; // depth of the open text:p / text:h, 0 outside
  int skipDepth = 0;      // inside an annotation (a comment is not shown in the cell)
  while (depth > 0 && !xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      ++depth;
      const QStringView name = xml.name();
      if (skipDepth) {
        continue;
      }
      if (name == QLatin1String("annotation")) {
        skipDepth = depth;
      } else if (paragraphDepth == 0 && (name == QLatin1String("p") || name == QLatin1String("h"))) {
        paragraphDepth = depth;
        current.clear();
      } else if (paragraphDepth) {
        if (name == QLatin1String("s")) {
          bool ok = false;
          const int n = xml.attributes().value(QLatin1String("text:c")).toInt(&ok);
          current += QString(ok && n > 0 ? std::min(n, 1024) : 1, QLatin1Char(' '));
        } else if (name == QLatin1String("tab")) {
          current += QLatin1Char('\t');
        } else if (name == QLatin1String("line-break")) {
          current += QLatin1Char('\n');
        }
      }
    } else if (xml.isEndElement()) {
      if (skipDepth == depth) {
        skipDepth = 0;
      } else if (paragraphDepth == depth) {
        paragraphs << current;
        paragraphDepth = 0;
      }
      --depth;
    } else if (xml.isCharacters() && paragraphDepth && !skipDepth) {
      current += xml.text();
    }
  }
  if (shown)
    *shown = !paragraphs.isEmpty();
  return paragraphs.join(QLatin1Char('\n'));
}

int repeatCount(const QXmlStreamAttributes& a, QLatin1String name)
{
  bool ok = false;
  const qint64 n = a.value(name).toLongLong(&ok);
  return ok && n > 1 ? int(std::min<qint64>(n, QorWorkbookSheet::MaxRows + 1)) : 1;
}

// Moves the reader inside a table onto the start of its next row (depth:
// the open elements from the table on, 1 at its start); false at the
// table's end. Row groups and header rows hold rows; anything else (shapes,
// named ranges, a nested table) is passed over.
bool nextOdsRow(QXmlStreamReader& xml, int& depth)
{
  while (depth > 0 && !xml.atEnd()) {
    xml.readNext();
    if (xml.isEndElement()) {
      --depth;
    } else if (xml.isStartElement()) {
      if (xml.name() == QLatin1String("table-row")) {
        return true;
      }
      if (xml.name() == QLatin1String("table-row-group") || xml.name() == QLatin1String("table-header-rows") ||
          xml.name() == QLatin1String("table-rows")) {
        ++depth;
      } else {
        xml.skipCurrentElement();
      }
    }
  }
  return false;
}

// The rows of the table element the reader stands on; ends on its end.
// The refusal (sheetRefusal) when the repeated cells would exceed the
// sheet's limits, counted before they are expanded; empty when read.
QString readOdsTable(QXmlStreamReader& xml, QorWorkbookSheet& sheet, ReadBudget& budget, const QString& sheetName)
{
  int row = 0;
  int depth = 1;
  while (nextOdsRow(xml, depth)) {
    const int rowRepeat = repeatCount(xml.attributes(), QLatin1String("table:number-rows-repeated"));
    // The cells of one row: (first column, repeat, text) of the cells with a value.
    struct Run {
      int column;
      int repeat;
      QString text;
    };
    std::vector<Run> runs;
    int col = 0;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isEndElement()) {
        break; // the row's end
      }
      if (!xml.isStartElement()) {
        continue;
      }
      if (xml.name() != QLatin1String("table-cell") && xml.name() != QLatin1String("covered-table-cell")) {
        xml.skipCurrentElement();
        continue;
      }
      const QXmlStreamAttributes attributes = xml.attributes();
      const int repeat = repeatCount(attributes, QLatin1String("table:number-columns-repeated"));
      bool shown = false;
      QString text = odsCellText(xml, &shown);
      if (!shown)
        text = odsValueText(attributes);
      if (!text.isEmpty() && col < QorWorkbookSheet::MaxColumns) {
        runs.push_back({col + 1, repeat, text});
      }
      col = int(std::min<qint64>(qint64(col) + repeat, QorWorkbookSheet::MaxColumns));
    }
    if (!runs.empty()) {
      qint64 perRow = 0;
      qint64 textPerRow = 0;
      for (const Run& run : runs) {
        perRow += run.repeat;
        // Held just past the limit, so that times the rows it cannot overflow.
        textPerRow = std::min(textPerRow + run.repeat * qint64(run.text.size()), QorWorkbookSheet::MaxText + 1);
      }
      const qint64 rows = std::min<qint64>(rowRepeat, QorWorkbookSheet::MaxRows - row);
      const QString refusal = sheetRefusal(sheet, perRow * rows, textPerRow * rows);
      if (!refusal.isEmpty()) {
        return refusal;
      }
      // Each run's text is held once, whatever the copies.
      qint64 bytes = perRow * rows * ReadBudget::CellBytes;
      for (const Run& run : runs)
        bytes += ReadBudget::textBytes(run.text.size());
      if (!budget.take(bytes))
        return ReadBudget::refusal(sheetName);
      for (int r = 0; r < rowRepeat && row + r < QorWorkbookSheet::MaxRows; ++r) {
        for (const Run& run : runs) {
          for (int i = 0; i < run.repeat && run.column + i <= QorWorkbookSheet::MaxColumns; ++i) {
            sheet.setCellText(row + r + 1, run.column + i, run.text);
          }
        }
      }
    }
    row = int(std::min<qint64>(qint64(row) + rowRepeat, QorWorkbookSheet::MaxRows));
  }
  return QString();
}

// Moves the reader onto the start of the index-th table of content.xml;
// false when there is none.
bool findOdsTable(QXmlStreamReader& xml, int index)
{
  int tableNo = -1;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("table")) {
      if (++tableNo == index)
        return true;
      xml.skipCurrentElement();
    }
  }
  return false;
}

} // namespace Internal::QorWorkbookImpl

QString QorWorkbookSheet::cellText(int row, int column) const
{
  if (sorted_) {
    const auto at = std::lower_bound(cells_.begin(), cells_.end(), std::pair(row, column),
                                     [](const Cell& c, const std::pair<int, int>& key) {
                                       return std::pair(c.row, c.column) < key;
                                     });
    return at != cells_.end() && at->row == row && at->column == column ? at->text : QString();
  }
  // The latest value given to the cell.
  for (auto at = cells_.rbegin(); at != cells_.rend(); ++at) {
    if (at->row == row && at->column == column)
      return at->text;
  }
  return QString();
}

void QorWorkbookSheet::setCellText(int row, int column, const QString& text)
{
  if (text.isEmpty() || row < 1 || column < 1 || row > MaxRows || column > MaxColumns) {
    return;
  }
  if (!cells_.empty() && sorted_) {
    const Cell& last = cells_.back();
    if (last.row == row && last.column == column) {
      text_ += text.size() - last.text.size();
      cells_.back().text = text;
      return;
    }
    sorted_ = std::pair(last.row, last.column) < std::pair(row, column);
  }
  cells_.push_back({row, column, text});
  text_ += text.size();
  lastRow_ = std::max(lastRow_, row);
  lastColumn_ = std::max(lastColumn_, column);
}

void QorWorkbookSheet::finish()
{
  if (sorted_)
    return;
  std::stable_sort(cells_.begin(), cells_.end(),
                   [](const Cell& a, const Cell& b) { return std::pair(a.row, a.column) < std::pair(b.row, b.column); });
  // Of a cell given more than once the last value stays.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (kept > 0 && cells_[kept - 1].row == cells_[i].row && cells_[kept - 1].column == cells_[i].column) {
      text_ -= cells_[kept - 1].text.size();
      cells_[kept - 1] = std::move(cells_[i]);
    } else {
      if (kept != i)
        cells_[kept] = std::move(cells_[i]);
      ++kept;
    }
  }
  cells_.resize(kept);
  sorted_ = true;
}

QorWorkbook::Format QorWorkbook::formatOfFile(const QString& fileName)
{
  return QFileInfo(fileName).suffix().compare(QLatin1String("ods"), Qt::CaseInsensitive) == 0 ? Format::Ods
                                                                                               : Format::Xlsx;
}

QorWorkbook::Status QorWorkbook::open(const QString& fileName, Format format, QString* error)
{
  using namespace Internal::QorWorkbookImpl;
  fileName_ = fileName;
  format_ = format;
  sheetNames_.clear();
  sheetParts_.clear();
  sharedStringsPart_.clear();
  styleKinds_.clear();
  stylesPart_.clear();
  date1904_ = false;
  Zip zip = openZip(fileName);
  if (!zip) {
    if (error) {
      *error = QStringLiteral("not a zip file: %1").arg(fileName);
    }
    return Status::Unreadable;
  }
  QByteArray bytes;
  if (format == Format::Ods) {
    if (!readPart(zip.get(), QStringLiteral("content.xml"), bytes, error)) {
      return Status::Unreadable;
    }
    PartReader reader(bytes);
    QXmlStreamReader& xml = reader.xml;
    bool spreadsheet = false;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement()) {
        if (xml.name() == QLatin1String("spreadsheet")) {
          spreadsheet = true;
        } else if (xml.name() == QLatin1String("table")) {
          sheetNames_ << xml.attributes().value(QLatin1String("table:name")).toString();
          xml.skipCurrentElement();
        }
      }
    }
    if (readFailed(xml, QStringLiteral("content.xml"), error)) {
      return Status::Unreadable;
    }
    if (!spreadsheet) {
      if (error) {
        *error = QStringLiteral("not a spreadsheet document");
      }
      return Status::Unreadable;
    }
    return Status::Ok;
  }

  // .xlsx: the package's relationships name the workbook part.
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  std::vector<Relationship> rels;
  if (readPart(zip.get(), QStringLiteral("_rels/.rels"), bytes, nullptr)) {
    if (!readRelationships(bytes, QString(), QStringLiteral("_rels/.rels"), rels, error)) {
      return Status::Unreadable;
    }
    for (const Relationship& r : rels) {
      if (r.type.endsWith(QLatin1String("/officeDocument"))) {
        workbookPart = r.target;
      }
    }
  }
  const QString folder = folderOf(workbookPart);
  const QString relsPart = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") +
                           workbookPart.mid(folder.isEmpty() ? 0 : folder.size() + 1) + QStringLiteral(".rels");
  rels.clear();
  if (!readPart(zip.get(), relsPart, bytes, error) || !readRelationships(bytes, folder, relsPart, rels, error)) {
    return Status::Unreadable;
  }
  QString sharedStringsPart = resolvePart(folder, QStringLiteral("sharedStrings.xml"));
  QString stylesPart = resolvePart(folder, QStringLiteral("styles.xml"));
  QHash<QString, QString> targets;
  for (const Relationship& r : rels) {
    targets.insert(r.id, r.target);
    if (r.type.endsWith(QLatin1String("/sharedStrings"))) {
      sharedStringsPart = r.target;
    } else if (r.type.endsWith(QLatin1String("/styles"))) {
      stylesPart = r.target;
    }
  }
  if (!readPart(zip.get(), workbookPart, bytes, error)) {
    return Status::Unreadable;
  }
  {
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == QLatin1String("workbookPr")) {
        const auto v = xml.attributes().value(QLatin1String("date1904"));
        date1904_ = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
      } else if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
        const auto a = xml.attributes();
        QString id;
        for (const QXmlStreamAttribute& attr : a) {
          if (attr.name() == QLatin1String("id")) {
            id = attr.value().toString();
          }
        }
        const QString name = a.value(QLatin1String("name")).toString();
        sheetNames_ << name;
        if (targets.contains(id)) {
          sheetParts_.insert(name, targets.value(id));
        }
      }
    }
    if (readFailed(xml, workbookPart, error)) {
      return Status::Unreadable;
    }
  }
  // The styles are optional: without them every number stays a number.
  if (readPart(zip.get(), stylesPart, bytes, nullptr)) {
    styleKinds_ = readStyleKinds(bytes);
    stylesPart_ = stylesPart;
  }
  // Shared strings are optional (a workbook of numbers has none); they are
  // read with a sheet, under the limits of what is read.
  sharedStringsPart_ = sharedStringsPart;
  return Status::Ok;
}

int QorWorkbook::sheetIndex(const QString& sheetName) const
{
  const Qt::CaseSensitivity cs = format_ == Format::Xlsx ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int i = 0; i < sheetNames_.size(); ++i) {
    if (sheetNames_.at(i).compare(sheetName, cs) == 0)
      return i;
  }
  return -1;
}

QString QorWorkbook::sheetPart(const QString& sheetName) const
{
  const int index = sheetIndex(sheetName);
  return index < 0 ? QString() : sheetParts_.value(sheetNames_.at(index));
}

QorWorkbook::Status QorWorkbook::readSheet(const QString& sheetName, QorWorkbookSheet& sheet, QString* error) const
{
  // The limits keep the sheet within memory; should it still run out, the
  // sheet is unreadable rather than the program ended.
  try {
    const Status status = readSheetWithin(sheetName, sheet, error);
    sheet.finish();
    return status;
  } catch (const std::bad_alloc&) {
    sheet = QorWorkbookSheet();
    if (error)
      *error = QStringLiteral("sheet %1 does not fit in memory").arg(sheetName);
    return Status::Unreadable;
  }
}

QorWorkbook::Status QorWorkbook::readSheetWithin(const QString& sheetName, QorWorkbookSheet& sheet, QString* error) const
{
  using namespace Internal::QorWorkbookImpl;
  sheet = QorWorkbookSheet();
  const int index = sheetIndex(sheetName);
  if (index < 0) {
    return Status::SheetMissing;
  }
  Zip zip = openZip(fileName_);
  if (!zip) {
    if (error) {
      *error = QStringLiteral("not a zip file: %1").arg(fileName_);
    }
    return Status::Unreadable;
  }
  // The shared strings and the cells share one bound; the sheet's part is
  // read as it unpacks, after the shared strings, and never held.
  ReadBudget budget;
  const QString name = sheetNames_.at(index);
  if (format_ == Format::Xlsx) {
    const QString part = sheetParts_.value(name);
    QStringList sharedStrings;
    if (!readSharedStrings(zip.get(), sharedStringsPart_, MaxPartSize, QorWorkbookSheet::MaxCells,
                           QorWorkbookSheet::MaxText, sharedStrings, error, &budget, name)) {
      return Status::Unreadable;
    }
    ZipPartDevice sheetPart(zip.get(), part);
    if (!sheetPart.openPart(error))
      return Status::Unreadable;
    const bool read = readXlsxSheet(sheetPart, sharedStrings, styleKinds_, date1904_, sheet, error, budget, name);
    // A part that did not unpack whole is damaged, whatever its XML said.
    QString damage;
    if (!sheetPart.closePart(&damage)) {
      if (error && (read || *error != ReadBudget::refusal(name)))
        *error = damage;
      return Status::Unreadable;
    }
    return read ? Status::Ok : Status::Unreadable;
  }
  ZipPartDevice content(zip.get(), QStringLiteral("content.xml"));
  if (!content.openPart(error))
    return Status::Unreadable;
  QXmlStreamReader xml(&content);
  const QString refusal = findOdsTable(xml, index) ? readOdsTable(xml, sheet, budget, name) : QString();
  if (!refusal.isEmpty()) {
    if (error) {
      *error = refusal == ReadBudget::refusal(name) ? refusal : QStringLiteral("sheet %1 holds %2").arg(sheetName, refusal);
    }
    return Status::Unreadable;
  }
  // A damaged part is refused even when the sheet's table came before the damage.
  if (!content.closePart(error))
    return Status::Unreadable;
  return readFailed(xml, QStringLiteral("content.xml"), error) ? Status::Unreadable : Status::Ok;
}

namespace Internal::QorWorkbookImpl {

// Builds a sheet model row by row, holding back empty rows and cells until
// something used follows them (an .ods file repeats empty rows and cells up
// to the sheet's limits). The places a row takes (the row itself and its
// cells out to its last used one) are counted with the cells, so what the
// model stores stays within its limits however far out a cell stands.
class ModelBuilder {
public:
  ModelBuilder(QorSheetModel& model, const std::function<bool()>& stop) : model_(model), stop_(stop) {}

  // False when that many more cells holding that much text in that many
  // more places would pass the model's limits (asked before repeated cells
  // are expanded).
  bool hasRoomFor(qint64 cells, qint64 text, qint64 places)
  {
    return withinLimits(cells_ + cells, text_ + text, places_ + places);
  }
  // Why the model was refused: the limit it would have passed, or "stopped".
  QString refusal() const { return refusal_; }

  // False when the row is beyond the sheet or the stop was asked for.
  bool startRow(int row, const QList<QPair<QString, QString>>& attributes)
  {
    if (stop_ && ++rowsStarted_ % StopCheckRows == 0 && stop_()) {
      refusal_ = QStringLiteral("stopped");
      return false;
    }
    if (row > QorWorkbookSheet::MaxRows)
      return false;
    row_ = row;
    attributes_ = attributes;
    return true;
  }
  // A cell of the current row; an empty cell without style is not stored.
  bool addCell(int column, const QorSheetCell& cell)
  {
    if (column > QorWorkbookSheet::MaxColumns || (cell.isEmpty() && cell.style < 0))
      return true;
    if (row_ < 1)
      return false;
    const qint64 newRows = std::max<qint64>(0, qint64(row_) - model_.rowCount());
    const qint64 width = row_ <= model_.rowCount() ? qint64(model_.rows[std::size_t(row_ - 1)].cells.size()) : 0;
    const qint64 newPlaces = newRows + std::max<qint64>(0, column - width);
    if (!withinLimits(cells_ + 1, text_ + cell.text.size(), places_ + newPlaces))
      return false;
    ++cells_;
    text_ += cell.text.size();
    places_ += newPlaces;
    if (model_.rowCount() < row_) {
      model_.rows.resize(std::size_t(row_));
    }
    QorSheetRow& r = model_.rows[std::size_t(row_ - 1)];
    r.attributes = attributes_;
    if (r.cells.size() < std::size_t(column))
      r.cells.resize(std::size_t(column));
    r.cells[std::size_t(column - 1)] = cell;
    return true;
  }
  // Keeps the attributes of a row that holds no cell when a later row is used.
  void keepRowAttributes(int row, const QList<QPair<QString, QString>>& attributes)
  {
    if (!attributes.isEmpty())
      rowAttributes_.append({row, attributes});
  }
  void finish()
  {
    for (const auto& [row, attributes] : std::as_const(rowAttributes_)) {
      if (row <= model_.rowCount() && model_.rows[std::size_t(row - 1)].attributes.isEmpty())
        model_.rows[std::size_t(row - 1)].attributes = attributes;
    }
  }

private:
  // The stop is asked once every that many rows.
  static constexpr int StopCheckRows = 4096;
  QorSheetModel& model_;
  const std::function<bool()>& stop_;
  int row_ = 0;
  qint64 rowsStarted_ = 0;
  QList<QPair<QString, QString>> attributes_;
  QList<QPair<int, QList<QPair<QString, QString>>>> rowAttributes_;
  qint64 cells_ = 0;
  qint64 text_ = 0;
  qint64 places_ = 0;
  QString refusal_;

  bool withinLimits(qint64 cells, qint64 text, qint64 places)
  {
    if (cells > QorWorkbook::MaxModelCells || places > QorWorkbook::MaxModelCells)
      refusal_ = QStringLiteral("too many cells");
    else if (text > QorWorkbook::MaxModelText)
      refusal_ = QStringLiteral("too much text");
    else
      return true;
    return false;
  }
};

QList<QPair<QString, QString>> keptAttributes(const QXmlStreamAttributes& a, std::initializer_list<QLatin1String> left)
{
  QList<QPair<QString, QString>> kept;
  for (const QXmlStreamAttribute& attr : a) {
    const QString name = attr.qualifiedName().toString();
    if (std::find(left.begin(), left.end(), name) == left.end())
      kept.append({name, attr.value().toString()});
  }
  return kept;
}

bool readXlsxModel(const QByteArray& bytes, const QStringList& sharedStrings, QorSheetModel& model, QString* error,
                   const std::function<bool()>& stop)
{
  QXmlStreamReader xml(bytes);
  ModelBuilder builder(model, stop);
  int row = 0;
  int col = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement())
      continue;
    if (xml.name() == QLatin1String("row")) {
      if (!xlsxRowNumber(xml.attributes(), row, row)) {
        if (error)
          *error = QStringLiteral("sheet holds a row number out of range");
        return false;
      }
      col = 0;
      const auto attributes = keptAttributes(xml.attributes(), {QLatin1String("r"), QLatin1String("spans")});
      if (!builder.startRow(row, attributes)) {
        if (!builder.refusal().isEmpty()) {
          if (error)
            *error = QStringLiteral("sheet reading ") + builder.refusal();
          return false;
        }
        break;
      }
      builder.keepRowAttributes(row, attributes);
    } else if (xml.name() == QLatin1String("c")) {
      if (row < 1) {
        if (error)
          *error = QStringLiteral("sheet holds a cell outside a row");
        return false;
      }
      const auto a = xml.attributes();
      const int c = columnOfReference(a.value(QLatin1String("r")));
      col = c > 0 ? c : std::min(col + 1, QorWorkbookSheet::MaxColumns + 1);
      const QString type = a.value(QLatin1String("t")).toString();
      QorSheetCell cell;
      int style = -1;
      if (!xlsxCellStyle(a, QorWorkbook::MaxStyle, style)) {
        if (error)
          *error = QStringLiteral("sheet holds a style number out of range");
        return false;
      }
      cell.style = style > 0 ? style : -1;
      // Derived styles are numbered after every style a cell names.
      model.styleCount = std::max(model.styleCount, cell.style + 1);
      QString value;
      QString formula;
      QString inlineText;
      bool hasValue = false;
      int depth = 1;
      while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
          if (xml.name() == QLatin1String("v")) {
            value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            hasValue = true;
          } else if (xml.name() == QLatin1String("f")) {
            formula = xml.readElementText(QXmlStreamReader::IncludeChildElements);
          } else if (xml.name() == QLatin1String("is")) {
            inlineText = xlsxItemText(xml);
            hasValue = true;
          } else {
            ++depth;
          }
        } else if (xml.isEndElement()) {
          --depth;
        }
      }
      if (!formula.isEmpty()) {
        cell.kind = QorSheetCell::Kind::Formula;
        cell.text = QLatin1Char('=') + formula;
      } else if (type == QLatin1String("s") || type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
        cell.text = xlsxCellText(type, value, inlineText, sharedStrings, skNumber, false);
        cell.kind = hasValue ? QorSheetCell::Kind::String : QorSheetCell::Kind::Empty;
      } else if (type == QLatin1String("e")) {
        cell.kind = QorSheetCell::Kind::Error;
        cell.text = value;
      } else if (type == QLatin1String("b")) {
        cell.kind = QorSheetCell::Kind::Boolean;
        cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
      } else if (!value.trimmed().isEmpty()) {
        bool ok = false;
        cell.number = value.trimmed().toDouble(&ok);
        cell.kind = ok ? QorSheetCell::Kind::Number : QorSheetCell::Kind::String;
        if (!ok)
          cell.text = value;
      }
      if (!builder.addCell(col, cell)) {
        if (error)
          *error = QStringLiteral("sheet holds ") + builder.refusal();
        return false;
      }
    }
  }
  builder.finish();
  return !readFailed(xml, QStringLiteral("sheet"), error);
}

// One .ods cell: its kind, value and style; the reader ends on the cell's end.
QorSheetCell odsModelCell(QXmlStreamReader& xml, QorSheetModel& model)
{
  const QXmlStreamAttributes a = xml.attributes();
  QorSheetCell cell;
  const QString style = a.value(QLatin1String("table:style-name")).toString();
  if (!style.isEmpty()) {
    qsizetype i = model.styleNames.indexOf(style);
    if (i < 0) {
      model.styleNames << style;
      i = model.styleNames.size() - 1;
    }
    cell.style = int(i);
  }
  const QString type = a.value(QLatin1String("office:value-type")).toString();
  const QString formula = a.value(QLatin1String("table:formula")).toString();
  const QString text = odsCellText(xml);
  if (!formula.isEmpty()) {
    cell.kind = QorSheetCell::Kind::Formula;
    cell.text = formula;
  } else if (type == QLatin1String("float") || type == QLatin1String("percentage") ||
             type == QLatin1String("currency")) {
    bool ok = false;
    cell.number = a.value(QLatin1String("office:value")).toDouble(&ok);
    cell.kind = ok ? QorSheetCell::Kind::Number : QorSheetCell::Kind::String;
    if (!ok)
      cell.text = text;
  } else if (type == QLatin1String("date")) {
    cell.kind = QorSheetCell::Kind::Date;
    cell.text = a.value(QLatin1String("office:date-value")).toString();
  } else if (type == QLatin1String("time")) {
    cell.kind = QorSheetCell::Kind::Time;
    cell.text = a.value(QLatin1String("office:time-value")).toString();
  } else if (type == QLatin1String("boolean")) {
    cell.kind = QorSheetCell::Kind::Boolean;
    cell.number = a.value(QLatin1String("office:boolean-value")) == QLatin1String("true") ? 1 : 0;
  } else if (!text.isEmpty() || type == QLatin1String("string")) {
    cell.kind = QorSheetCell::Kind::String;
    cell.text = text;
  }
  return cell;
}

// False (refusal set) when the sheet passes the model's limits.
bool readOdsModel(QXmlStreamReader& xml, QorSheetModel& model, QString& refusal, const std::function<bool()>& stop)
{
  ModelBuilder builder(model, stop);
  int row = 0;
  int depth = 1;
  while (nextOdsRow(xml, depth)) {
    const int rowRepeat = repeatCount(xml.attributes(), QLatin1String("table:number-rows-repeated"));
    const auto attributes = keptAttributes(xml.attributes(), {QLatin1String("table:number-rows-repeated")});
    std::vector<std::pair<int, QorSheetCell>> cells; // (column, cell) of the used cells
    qint64 rowText = 0;                              // the text those cells hold
    int col = 0;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isEndElement())
        break;
      if (!xml.isStartElement())
        continue;
      if (xml.name() != QLatin1String("table-cell") && xml.name() != QLatin1String("covered-table-cell")) {
        xml.skipCurrentElement();
        continue;
      }
      const int repeat = repeatCount(xml.attributes(), QLatin1String("table:number-columns-repeated"));
      const QorSheetCell cell = odsModelCell(xml, model);
      const bool used = !cell.isEmpty() || (cell.style >= 0 && repeat <= QorWorkbook::MaxStyledRepeat);
      const int copies = used ? int(std::min<qint64>(repeat, QorWorkbookSheet::MaxColumns - col)) : 0;
      for (int i = 0; i < copies; ++i)
        cells.emplace_back(col + i + 1, cell);
      rowText += qint64(copies) * cell.text.size();
      col = int(std::min<qint64>(qint64(col) + repeat, QorWorkbookSheet::MaxColumns));
    }
    if (!cells.empty()) {
      const qint64 rows = std::min<qint64>(rowRepeat, QorWorkbookSheet::MaxRows - row);
      // Each row takes its own place and those of its cells out to the last.
      if (!builder.hasRoomFor(qint64(cells.size()) * rows, rowText * rows, (1 + cells.back().first) * rows)) {
        refusal = builder.refusal();
        return false;
      }
      for (int r = 0; r < rowRepeat && row + r < QorWorkbookSheet::MaxRows; ++r) {
        if (!builder.startRow(row + r + 1, attributes) && !builder.refusal().isEmpty()) {
          refusal = builder.refusal();
          return false;
        }
        for (const auto& [column, cell] : cells) {
          if (!builder.addCell(column, cell)) {
            refusal = builder.refusal();
            return false;
          }
        }
      }
    } else if (rowRepeat == 1) {
      builder.keepRowAttributes(row + 1, attributes);
    }
    row = int(std::min<qint64>(qint64(row) + rowRepeat, QorWorkbookSheet::MaxRows));
  }
  builder.finish();
  return true;
}

} // namespace Internal::QorWorkbookImpl

bool QorWorkbook::readXlsxSheetPart(const QByteArray& sheetXml, QorSheetModel& model, QString* error)
{
  model = QorSheetModel();
  return Internal::QorWorkbookImpl::readXlsxModel(sheetXml, QStringList(), model, error, {});
}

QorWorkbook::Status QorWorkbook::readSheetModel(const QString& sheetName, QorSheetModel& model, QString* error,
                                                const std::function<bool()>& stop) const
{
  // As readSheet: a model that still does not fit in memory is unreadable.
  try {
    return readSheetModelWithin(sheetName, model, error, stop);
  } catch (const std::bad_alloc&) {
    model = QorSheetModel();
    if (error)
      *error = QStringLiteral("sheet %1 does not fit in memory").arg(sheetName);
    return Status::Unreadable;
  }
}

QorWorkbook::Status QorWorkbook::readSheetModelWithin(const QString& sheetName, QorSheetModel& model, QString* error,
                                                      const std::function<bool()>& stop) const
{
  using namespace Internal::QorWorkbookImpl;
  model = QorSheetModel();
  model.format = format_ == Format::Xlsx ? QorSheetModel::Format::Xlsx : QorSheetModel::Format::Ods;
  const int index = sheetIndex(sheetName);
  if (index < 0)
    return Status::SheetMissing;
  model.sheetName = sheetNames_.at(index);
  model.styleCount = int(styleKinds_.size());
  for (std::uint8_t kind : styleKinds_)
    model.dateStyles.push_back(kind != skNumber);
  Zip zip = openZip(fileName_);
  if (!zip) {
    if (error)
      *error = QStringLiteral("not a zip file: %1").arg(fileName_);
    return Status::Unreadable;
  }
  QByteArray bytes;
  if (format_ == Format::Xlsx) {
    const QString part = sheetParts_.value(sheetNames_.at(index));
    QStringList sharedStrings;
    if (part.isEmpty() || !readPart(zip.get(), part, bytes, error, MaxModelPartSize) ||
        !readSharedStrings(zip.get(), sharedStringsPart_, MaxModelPartSize, MaxModelCells, MaxModelText, sharedStrings,
                           error))
      return Status::Unreadable;
    return readXlsxModel(bytes, sharedStrings, model, error, stop) ? Status::Ok : Status::Unreadable;
  }
  if (!readPart(zip.get(), QStringLiteral("content.xml"), bytes, error, MaxModelPartSize))
    return Status::Unreadable;
  QXmlStreamReader xml(bytes);
  QString refusal;
  if (findOdsTable(xml, index) && !readOdsModel(xml, model, refusal, stop)) {
    if (error)
      *error = QStringLiteral("sheet %1 holds %2").arg(sheetName, refusal);
    return Status::Unreadable;
  }
  return readFailed(xml, QStringLiteral("content.xml"), error) ? Status::Unreadable : Status::Ok;
}
