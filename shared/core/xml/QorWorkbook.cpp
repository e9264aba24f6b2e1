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
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>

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

// What one read of a workbook holds in memory, counted before it is taken:
// what the XML reader holds for the token it reads (XmlTokenGuard), the
// texts gathered into a cell or a shared string, the shared strings, the
// stored cells and their own texts (a text shared with a shared string or
// with the other copies of a repeated cell is counted once), and what the
// open workbook keeps. Past the workbook's read memory the read is refused.
class ReadBudget {
public:
  // refusal: what a read refused by the budget says.
  ReadBudget(qint64 limit, const QString& refusal) : limit_(limit), refusal_(refusal) {}
  // The place of one stored cell: its entry in the sheet's deque of cells
  // (32 bytes), with its share of the deque's index of blocks.
  static constexpr qint64 CellBytes = 40;
  // A text of its own, held without spare room: its characters and its
  // header; one in a list of shared strings also has its place in the list
  // (with room for the list to grow, as for a cell).
  static qint64 textBytes(qint64 characters) { return 2 * characters + 32; }
  static constexpr qint64 ListEntryBytes = 3 * 24;
  // An entry of a hash (a sheet's part by its name), beside its texts.
  static constexpr qint64 HashEntryBytes = 64;

  bool take(qint64 bytes)
  {
    if (bytes > limit_ - used_)
      return false;
    used_ += bytes;
    return true;
  }
  void give(qint64 bytes) { used_ -= bytes; }
  qint64 used() const { return used_; }
  const QString& refusalText() const { return refusal_; }
  static QString sheetRefusal(const QString& sheetName, qint64 limit)
  {
    return QStringLiteral("листът \"%1\" не може да бъде прочетен в %2 MB памет").arg(sheetName).arg(limit / (1024 * 1024));
  }
  static QString fileRefusal(const QString& fileName, qint64 limit)
  {
    return QStringLiteral("файлът \"%1\" не може да бъде отворен в %2 MB памет")
        .arg(QFileInfo(fileName).fileName())
        .arg(limit / (1024 * 1024));
  }

private:
  qint64 limit_;
  qint64 used_ = 0;
  QString refusal_;
};

// A guard in front of the XML reader: the bytes of a part pass through it on
// their way to QXmlStreamReader, a chunk at a time, and it refuses them
// before the reader sees them when what the reader would hold for them passes
// the read's budget. The reader holds the token it is reading whole (a text,
// a run of blanks, a comment, a processing instruction, a CDATA section, a
// tag with its name and attributes) in UTF-16, in a buffer that keeps its
// largest size for the rest of the part, and the names of the elements open
// around it; the readers here copy a token once more. So the guard counts
// what the reader will hold for each token as its bytes arrive (every UTF-8
// byte is at most one UTF-16 unit), before they are handed on, and takes the
// largest such amount from the budget. Only structure that costs memory or
// time out of proportion to its bytes has fixed bounds, far above what the
// two formats' writers write: elements nested deeper than MaxDepth, a tag
// with more than MaxAttributes attributes (the reader compares each with
// every other) and more than MaxNamespaces namespace declarations in scope
// (it looks each prefix up among them). A document type is refused: its
// entities would make text of more characters than the bytes that name
// them, and neither format has one. So is an encoding in which a byte below
// 0x80 need not be that ASCII character (UTF-32, the multi-byte national
// ones): the guard finds the tokens by those bytes. A part in UTF-16 reaches
// it converted to UTF-8 (ZipPartDevice).
//
// This was chosen over a fixed bound on a token's length (the 32767
// characters an .xlsx cell holds): an .ods cell has no such bound, and the
// program's own .ods export writes each line of a text as one paragraph
// however long, which must read back whole. And over libxml2's text reader
// without its huge option: its bounds are fixed per node (10 MB of text, a
// name, a depth), not the read's one budget, so a read would still hold
// what its budget does not count, and every reader here would be rewritten
// for it.
class XmlTokenGuard {
public:
  static constexpr int MaxDepth = 256;
  static constexpr int MaxAttributes = 256;
  static constexpr int MaxNamespaces = 128;
  // What the readers hold per byte of a token: the XML reader's buffer (two
  // bytes a unit, with room to grow to twice that), its copy of attribute
  // values, and one copy of ours. An open element's name is held once more,
  // with the reader's entry for the element.
  static constexpr qint64 TokenFactor = 8;
  static constexpr qint64 NameFactor = 4;
  static constexpr qint64 ElementBytes = 256;

  XmlTokenGuard(ReadBudget& budget, const QString& part) : budget_(budget), part_(part) {}
  ~XmlTokenGuard() { budget_.give(charged_); }
  XmlTokenGuard(const XmlTokenGuard&) = delete;
  XmlTokenGuard& operator=(const XmlTokenGuard&) = delete;

  // False (refusal says why) when the bytes pass a bound; they must then not
  // reach the reader.
  bool scan(const char* data, qint64 size)
  {
    if (!refusal_.isEmpty())
      return false;
    if (std::memchr(data, 0, size_t(size)))
      return fail(QStringLiteral("part %1 is not in UTF-8"));
    for (qint64 i = 0; i < size;) {
      if (state_ == State::Content || state_ == State::Value) {
        // The bulk of a part: text up to the next tag, a value up to its quote.
        const char stop = state_ == State::Content ? '<' : quote_;
        const auto* at = static_cast<const char*>(std::memchr(data + i, stop, size_t(size - i)));
        const qint64 end = at ? at - data : size;
        token_ += end - i;
        i = end;
        if (!at)
          break;
        ++i;
        if (state_ == State::Content) {
          if (!tokenEnds())
            return false;
          token_ = 1;
          state_ = State::Open;
        } else {
          ++token_;
          state_ = State::InTag;
        }
        continue;
      }
      if (!step(data[i++]))
        return false;
    }
    return charge();
  }
  const QString& refusal() const { return refusal_; }
  // Refuses the part for what the bytes before the guard found (why may
  // name the part as %1).
  bool refuse(const QString& why) { return fail(why); }

private:
  enum class State {
    Content, Open, Bang, Comment, Pi, Cdata, EndTag, TagName, InTag, AttributeName, AfterName, BeforeValue, Value,
    SelfClosing
  };
  struct Open {
    qint64 nameBytes;
    int namespaces;
  };

  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  bool fail(const QString& why)
  {
    refusal_ = why.contains(QLatin1String("%1")) ? why.arg(part_) : why;
    return false;
  }

  // Takes from the budget what the reader holds now beyond what was taken.
  bool charge()
  {
    const qint64 held = TokenFactor * token_ + openBytes_;
    if (held <= charged_)
      return true;
    if (!budget_.take(held - charged_))
      return fail(budget_.refusalText());
    charged_ = held;
    return true;
  }

  bool tokenEnds()
  {
    if (!charge())
      return false;
    token_ = 0;
    return true;
  }

  // The start tag ends: an element opens unless it closed itself.
  bool startTagEnds(bool opens)
  {
    if (opens) {
      if (int(open_.size()) >= MaxDepth)
        return fail(QStringLiteral("part %1 nests elements more than %2 deep").arg(part_).arg(MaxDepth));
      open_.push_back({nameBytes_, tagNamespaces_});
      namespacesInScope_ += tagNamespaces_;
      openBytes_ += NameFactor * nameBytes_ + ElementBytes;
    }
    state_ = State::Content;
    return tokenEnds();
  }

  bool attributeStarts(char c)
  {
    if (++attributes_ > MaxAttributes)
      return fail(QStringLiteral("part %1 holds an element with more than %2 attributes").arg(part_).arg(MaxAttributes));
    attributeName_.clear();
    attributeName_ += c;
    state_ = State::AttributeName;
    return true;
  }

  bool attributeNameEnds()
  {
    if (attributeName_ != "xmlns" && !attributeName_.startsWith("xmlns:"))
      return true;
    if (namespacesInScope_ + ++tagNamespaces_ > MaxNamespaces)
      return fail(QStringLiteral("part %1 declares more than %2 namespaces in scope").arg(part_).arg(MaxNamespaces));
    return true;
  }

  bool step(char c)
  {
    ++token_;
    switch (state_) {
    case State::Open:
      if (c == '/') {
        state_ = State::EndTag;
      } else if (c == '?') {
        state_ = State::Pi;
        piHead_ = "<?";
        lastTwo_ = 0;
      } else if (c == '!') {
        state_ = State::Bang;
        bang_.clear();
      } else {
        state_ = State::TagName;
        nameBytes_ = 1;
        attributes_ = 0;
        tagNamespaces_ = 0;
      }
      return true;
    case State::Bang: {
      bang_ += c;
      static const QByteArray comment("--");
      static const QByteArray cdata("[CDATA[");
      if (bang_ == comment) {
        state_ = State::Comment;
        lastTwo_ = 0;
      } else if (bang_ == cdata) {
        state_ = State::Cdata;
        lastTwo_ = 0;
      } else if (!comment.startsWith(bang_) && !cdata.startsWith(bang_)) {
        return fail(QStringLiteral("part %1 declares a document type"));
      }
      return true;
    }
    case State::Comment:
    case State::Cdata: {
      const char mark = state_ == State::Comment ? '-' : ']';
      if (c == '>' && lastTwo_ == 2)
        return endOfToken();
      lastTwo_ = c == mark ? std::min(lastTwo_ + 1, 2) : 0;
      return true;
    }
    case State::Pi:
      if (piHead_.size() < 1024)
        piHead_ += c;
      if (c == '>' && lastTwo_ == 1)
        return piEnds();
      lastTwo_ = c == '?' ? 1 : 0;
      return true;
    case State::EndTag:
      if (c == '>') {
        if (!open_.empty()) {
          openBytes_ -= NameFactor * open_.back().nameBytes + ElementBytes;
          namespacesInScope_ -= open_.back().namespaces;
          open_.pop_back();
        }
        return endOfToken();
      }
      return true;
    case State::TagName:
      if (c == '>')
        return startTagEnds(true);
      if (c == '/')
        state_ = State::SelfClosing;
      else if (blank(c))
        state_ = State::InTag;
      else
        ++nameBytes_;
      return true;
    case State::InTag:
      if (c == '>')
        return startTagEnds(true);
      if (c == '/')
        state_ = State::SelfClosing;
      else if (!blank(c))
        return attributeStarts(c);
      return true;
    case State::SelfClosing:
      if (c == '>')
        return startTagEnds(false);
      state_ = State::InTag;
      return true;
    case State::AttributeName:
      if (c == '=' || blank(c)) {
        if (!attributeNameEnds())
          return false;
        state_ = c == '=' ? State::BeforeValue : State::AfterName;
      } else if (attributeName_.size() < 8) {
        attributeName_ += c;
      }
      return true;
    case State::AfterName:
      if (c == '=')
        state_ = State::BeforeValue;
      else if (!blank(c))
        state_ = State::InTag;
      return true;
    case State::BeforeValue:
      if (c == '"' || c == '\'') {
        quote_ = c;
        state_ = State::Value;
      } else if (!blank(c)) {
        state_ = State::InTag;
      }
      return true;
    case State::Content:
    case State::Value:
      break;
    }
    return true;
  }

  bool endOfToken()
  {
    state_ = State::Content;
    return tokenEnds();
  }

  // The XML declaration names the part's encoding: one in which every byte
  // below 0x80 is that ASCII character is taken.
  bool piEnds()
  {
    static const QRegularExpression declaration(QStringLiteral("^<\\?xml\\s"));
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    static const QRegularExpression oneByte(
        QStringLiteral("^(utf-?8|us-ascii|ascii|iso-8859-\\d+|iso8859-\\d+|latin-?\\d|windows-125\\d|cp125\\d|koi8-[ru])$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(piHead_);
    if (declaration.match(head).hasMatch()) {
      if (piHead_.size() >= 1024)
        return fail(QStringLiteral("part %1 is not in UTF-8"));
      const QRegularExpressionMatch named = encoding.match(head);
      if (named.hasMatch() && !oneByte.match(named.captured(1)).hasMatch())
        return fail(QStringLiteral("part %1 is not in UTF-8"));
    }
    return endOfToken();
  }

  ReadBudget& budget_;
  QString part_;
  QString refusal_;
  State state_ = State::Content;
  qint64 token_ = 0;    // the bytes of the token being read
  qint64 charged_ = 0;  // taken from the budget
  qint64 openBytes_ = 0; // what the open elements hold
  std::vector<Open> open_;
  int namespacesInScope_ = 0;
  qint64 nameBytes_ = 0;
  int attributes_ = 0;
  int tagNamespaces_ = 0;
  QByteArray attributeName_;
  QByteArray bang_;
  QByteArray piHead_;
  int lastTwo_ = 0;
  char quote_ = '"';
};

// One part read as it unpacks, through the guard, for an XML reader that
// takes it a chunk at a time: the read never holds the part itself. It is
// refused as readPart refuses it: missing, larger than the part limit in the
// directory or as it unpacks, unpacking past its size in the directory, or
// damaged; and as the guard refuses it. A part in UTF-16 (little or big
// endian, told by its byte order mark or, without one, by its first
// character "<") is converted to UTF-8 as it unpacks, a chunk at a time, in
// front of the guard, its XML declaration's encoding made UTF-8 so that the
// reader does not decode it again; what the conversion holds is taken from
// the budget while the part is read.
class ZipPartDevice : public QIODevice {
public:
  // limit: the most the part may unpack to.
  ZipPartDevice(void* zip, const QString& path, ReadBudget& budget, qint64 limit = QorWorkbook::MaxPartSize)
      : zip_(zip), path_(path), limit_(limit), budget_(budget), guard_(budget, path)
  {
  }
  ~ZipPartDevice() override
  {
    if (entryOpen_)
      unzCloseCurrentFile(zip_);
    budget_.give(conversionCharged_);
  }
  bool isSequential() const override { return true; }

  // Opens the part; false when it is missing or too large (error says why).
  bool openPart(QString* error)
  {
    unz_file_info64 info{};
    if (unzLocateFile(zip_, path_.toUtf8().constData(), 1) != UNZ_OK)
      return fail(error, QStringLiteral("missing part %1"));
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        qint64(info.uncompressed_size) > limit_)
      return fail(error, tooLarge());
    if (unzOpenCurrentFile(zip_) != UNZ_OK)
      return fail(error, QStringLiteral("part %1 cannot be opened"));
    entryOpen_ = true;
    declared_ = qint64(info.uncompressed_size);
    return QIODevice::open(QIODevice::ReadOnly);
  }
  // Whether the guard refused the part (refusal says why).
  bool refused() const { return !guard_.refusal().isEmpty(); }
  const QString& refusal() const { return guard_.refusal(); }
  // Closes the part once read; false when the guard refused it or it does
  // not unpack whole (error says why).
  bool closePart(QString* error)
  {
    if (refused()) {
      if (error)
        *error = refusal();
      QIODevice::close();
      unzCloseCurrentFile(zip_);
      entryOpen_ = false;
      return false;
    }
    // The rest, which the reader did not need, is unpacked too: the part's
    // check is made on the whole of it. Nothing holds it, so it passes the
    // guard by.
    draining_ = true;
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
    if (damaged_ || tooLarge_ || refused())
      return -1;
    if (draining_ || (source_ == Source::Utf8 && pendingAt_ == pending_.size())) {
      const qint64 n = unpack(data, maxSize);
      return n <= 0 || draining_ || guard_.scan(data, n) ? n : -1;
    }
    // What is handed on comes from what was converted; more is unpacked
    // until some is (none is the part's end).
    while (pendingAt_ == pending_.size()) {
      pending_.clear();
      pendingAt_ = 0;
      char raw[ChunkBytes];
      const qint64 n = unpack(raw, ChunkBytes);
      if (n < 0)
        return -1;
      if (!take(QByteArrayView(raw, n), n == 0))
        return -1;
      if (n == 0 && pending_.isEmpty())
        return 0;
    }
    const qint64 n = std::min<qint64>(maxSize, pending_.size() - pendingAt_);
    std::memcpy(data, pending_.constData() + pendingAt_, size_t(n));
    pendingAt_ += n;
    if (pendingAt_ == pending_.size()) {
      pending_.clear();
      pendingAt_ = 0;
    }
    return guard_.scan(data, n) ? n : -1;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  enum class Source { Unknown, Utf8, Utf16 };
  // The bytes unpacked at a time when a part is converted. What the
  // conversion holds beside the guard's count: the chunk, its UTF-16 text,
  // its UTF-8 (at most one and a half times the chunk), the XML declaration
  // gathered before it is handed on, and their room to grow.
  static constexpr qint64 ChunkBytes = 16 * 1024;
  static constexpr qint64 DeclarationUnits = 1024;
  static constexpr qint64 ConversionBytes = 8 * ChunkBytes + 8 * DeclarationUnits;

  // Unpacks at most maxSize bytes; -1 when the part passes its limit or is damaged.
  qint64 unpack(char* data, qint64 maxSize)
  {
    const int n = unzReadCurrentFile(zip_, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
    if (n <= 0) {
      damaged_ = n < 0;
      return n < 0 ? -1 : 0;
    }
    unpacked_ += n;
    // The size in the directory may lie: the limit holds for what is unpacked.
    tooLarge_ = unpacked_ > limit_;
    damaged_ = unpacked_ > declared_;
    return damaged_ || tooLarge_ ? -1 : n;
  }

  // Takes unpacked bytes (ended: the part's end) into what is handed on:
  // the first four tell the encoding, the rest are converted when it is
  // UTF-16. False when the part is refused.
  bool take(QByteArrayView raw, bool ended)
  {
    if (source_ == Source::Unknown) {
      head_ += raw;
      if (head_.size() < 4 && !ended)
        return true;
      const std::optional<QStringConverter::Encoding> found = QStringConverter::encodingForData(head_, u'<');
      const bool utf16 = found == QStringConverter::Utf16LE || found == QStringConverter::Utf16BE;
      if (!utf16) {
        // UTF-8, or for the guard to refuse.
        source_ = Source::Utf8;
        pending_ = std::exchange(head_, QByteArray());
        return true;
      }
      if (!budget_.take(ConversionBytes))
        return guard_.refuse(budget_.refusalText());
      conversionCharged_ = ConversionBytes;
      source_ = Source::Utf16;
      decoder_ = QStringDecoder(*found);
      return convert(decoder_(std::exchange(head_, QByteArray())), ended);
    }
    if (source_ == Source::Utf8) {
      pending_ += raw;
      return true;
    }
    return convert(decoder_(raw), ended);
  }

  // Hands on the text as UTF-8; the XML declaration is gathered whole first
  // and its encoding named UTF-8. An odd byte or half a surrogate pair at
  // the part's end, after the document, is left as the reader left it.
  bool convert(const QString& text, bool ended)
  {
    if (decoder_.hasError())
      return guard_.refuse(QStringLiteral("part %1 is not in UTF-16"));
    if (declarationDone_) {
      pending_ += encoder_(text);
      return true;
    }
    declaration_ += text;
    const QString opening = QStringLiteral("<?xml");
    const qsizetype end = declaration_.indexOf(QLatin1String("?>"));
    const bool opens = declaration_.startsWith(opening) ||
                       (declaration_.size() < opening.size() && opening.startsWith(declaration_));
    if (opens && end < 0 && declaration_.size() < DeclarationUnits && !ended)
      return true;
    declarationDone_ = true;
    if (opens && end >= 0) {
      static const QRegularExpression encoding(QStringLiteral("(\\sencoding\\s*=\\s*)([\"'])[^\"']*\\2"));
      const QRegularExpressionMatch named = encoding.match(declaration_.left(end));
      if (named.hasMatch())
        declaration_.replace(named.capturedStart(), named.capturedLength(),
                             named.captured(1) + named.captured(2) + QLatin1String("UTF-8") + named.captured(2));
    }
    pending_ += encoder_(std::exchange(declaration_, QString()));
    return true;
  }

  static QString tooLarge() { return QStringLiteral("part %1 cannot be read or is too large"); }
  bool fail(QString* error, const QString& why) const
  {
    if (error)
      *error = why.arg(path_);
    return false;
  }

  void* zip_;
  QString path_;
  qint64 limit_;
  ReadBudget& budget_;
  XmlTokenGuard guard_;
  Source source_ = Source::Unknown;
  QByteArray head_;       // the first bytes, until they tell the encoding
  // Both keep what ends a chunk unfinished (an odd byte, the first half of
  // a surrogate pair) for the next.
  QStringDecoder decoder_;
  QStringEncoder encoder_{QStringConverter::Utf8};
  QString declaration_;   // a UTF-16 part's XML declaration, until it ends
  bool declarationDone_ = false;
  QByteArray pending_;    // what is to be handed on, from pendingAt_
  qsizetype pendingAt_ = 0;
  qint64 conversionCharged_ = 0;
  bool entryOpen_ = false;
  bool damaged_ = false;
  bool tooLarge_ = false;
  bool draining_ = false;
  qint64 declared_ = 0;
  qint64 unpacked_ = 0;
};

// A text gathered a piece at a time (a cell's paragraphs, a string's runs),
// the room it grows to counted against the budget before it is taken; with
// no budget, as a plain text.
class CountedText {
public:
  explicit CountedText(ReadBudget* budget) : budget_(budget) {}
  ~CountedText() { release(); }
  CountedText(const CountedText&) = delete;
  CountedText& operator=(const CountedText&) = delete;

  bool append(QStringView piece) { return room(piece.size()) && (text_ += piece, true); }
  bool append(QChar c, qsizetype count = 1) { return room(count) && (text_.append(QString(count, c)), true); }
  qsizetype size() const { return text_.size(); }
  void clear()
  {
    release();
    text_ = QString();
  }
  // The text, held without spare room; what it took goes back to the budget
  // (the holder counts it as its own).
  QString take()
  {
    QString out = std::move(text_);
    text_ = QString();
    release();
    out.squeeze();
    return out;
  }

private:
  bool room(qsizetype more)
  {
    const qint64 needed = qint64(text_.size()) + more;
    if (needed <= capacity_)
      return true;
    const qint64 capacity = std::max<qint64>(needed, std::max<qint64>(64, capacity_ + capacity_ / 2));
    // The larger room is taken while the old one is still held: both are
    // counted until the text has moved.
    const qint64 bytes = ReadBudget::textBytes(capacity);
    if (budget_ && !budget_->take(bytes))
      return false;
    text_.reserve(qsizetype(capacity));
    if (budget_)
      budget_->give(charged_);
    charged_ = budget_ ? bytes : 0;
    capacity_ = capacity;
    return true;
  }
  void release()
  {
    if (budget_)
      budget_->give(charged_);
    charged_ = 0;
    capacity_ = 0;
  }

  ReadBudget* budget_;
  QString text_;
  qint64 capacity_ = 0;
  qint64 charged_ = 0;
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

// The relationships of a .rels part (external targets left out), each
// counted against the budget before it is kept; false when the budget
// refuses one.
bool readRelationships(QXmlStreamReader& xml, const QString& sourceFolder, std::vector<Relationship>& out,
                       ReadBudget& budget)
{
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
      const auto a = xml.attributes();
      if (a.value(QLatin1String("TargetMode")) != QLatin1String("External")) {
        Relationship r{a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                       resolvePart(sourceFolder, a.value(QLatin1String("Target")).toString())};
        if (!budget.take(ReadBudget::textBytes(r.id.size()) + ReadBudget::textBytes(r.type.size()) +
                         ReadBudget::textBytes(r.target.size()) + ReadBudget::ListEntryBytes))
          return false;
        out.push_back(std::move(r));
      }
    }
  }
  return true;
}

// How a part read through the guard ended.
enum class PartRead { Read, Missing, Damaged, Refused, Failed };

// Reads the part as it unpacks, through the guard, with read (given the
// XML reader; false when the budget refuses what it would keep). Missing
// when the part is not there or cannot be opened, Damaged when it does not
// unpack whole, Refused by the guard or the budget, Failed when its XML is
// not well formed; error says why.
PartRead readXmlPart(void* zip, const QString& path, ReadBudget& budget, QString* error,
                     const std::function<bool(QXmlStreamReader&)>& read)
{
  ZipPartDevice device(zip, path, budget);
  if (!device.openPart(error))
    return PartRead::Missing;
  bool taken = false;
  QString xmlError;
  {
    QXmlStreamReader xml(&device);
    taken = read(xml);
    readFailed(xml, path, &xmlError);
  }
  QString closing;
  const bool whole = device.closePart(&closing);
  const auto ended = [&](PartRead how, const QString& why) {
    if (error)
      *error = why;
    return how;
  };
  if (device.refused())
    return ended(PartRead::Refused, device.refusal());
  if (!taken)
    return ended(PartRead::Refused, budget.refusalText());
  if (!whole)
    return ended(PartRead::Damaged, closing);
  if (!xmlError.isEmpty())
    return ended(PartRead::Failed, xmlError);
  return PartRead::Read;
}

// The text of an element and everything inside it, skipping the phonetic
// runs of an .xlsx string item, gathered into text; the reader ends on the
// element's end. False when the budget refuses the text.
bool xlsxItemText(QXmlStreamReader& xml, CountedText& text)
{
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
    } else if (xml.isCharacters() && inT && !text.append(xml.text())) {
      return false;
    }
  }
  return true;
}

// The text of an element and of the elements inside it, gathered into text;
// the reader ends on the element's end. False when the budget refuses it.
bool elementText(QXmlStreamReader& xml, CountedText& text)
{
  for (int depth = 1; depth > 0 && !xml.atEnd();) {
    xml.readNext();
    if (xml.isStartElement())
      ++depth;
    else if (xml.isEndElement())
      --depth;
    else if (xml.isCharacters() && !text.append(xml.text()))
      return false;
  }
  return true;
}

// The shared strings of the xlsx in the XML reader, each counted against the
// budget (when there is one) as it is gathered; false (error set) when they
// are more than countLimit strings or textLimit characters, when the budget
// refuses them or the XML is not well formed.
bool readSharedStringItems(QXmlStreamReader& xml, const QString& part, qint64 countLimit, qint64 textLimit,
                           QStringList& out, QString* error, ReadBudget* budget)
{
  qint64 text = 0;
  const auto refuse = [&](const QString& why) {
    if (error)
      *error = why;
    out.clear();
    return false;
  };
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
      if (out.size() >= countLimit)
        return refuse(QStringLiteral("%1 holds too many shared strings").arg(part));
      CountedText gathered(budget);
      if (!xlsxItemText(xml, gathered))
        return refuse(budget->refusalText());
      const QString item = gathered.take();
      if (budget && !budget->take(ReadBudget::textBytes(item.size()) + ReadBudget::ListEntryBytes))
        return refuse(budget->refusalText());
      out << item;
      text += item.size();
      if (text > textLimit)
        return refuse(QStringLiteral("%1 holds too much text").arg(part));
    }
  }
  if (readFailed(xml, part, error)) {
    out.clear();
    return false;
  }
  return true;
}

// The shared strings of an .xlsx (none when it has no such part), read as
// the part unpacks, through the guard, within the budget; false (error set)
// when the part cannot be read, is larger than partLimit, or holds more than
// countLimit strings or textLimit characters.
bool readSharedStrings(void* zip, const QString& part, qint64 partLimit, qint64 countLimit, qint64 textLimit,
                       QStringList& out, QString* error, ReadBudget& budget)
{
  out.clear();
  if (part.isEmpty() || !hasPart(zip, part))
    return true;
  ZipPartDevice device(zip, part, budget, partLimit);
  if (!device.openPart(error))
    return false;
  bool read = false;
  {
    QXmlStreamReader xml(&device);
    read = readSharedStringItems(xml, part, countLimit, textLimit, out, error, &budget);
  }
  // The guard's refusal, or damage, says more than the XML reader's error.
  QString closing;
  if (!device.closePart(&closing)) {
    if (error && (read || device.refused() || *error != budget.refusalText()))
      *error = closing;
    out.clear();
    return false;
  }
  return read;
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

// The kinds of the cell styles of an .xlsx styles part, in cellXfs order,
// each counted against the budget (with the custom number formats while
// they are read); false when the budget refuses one.
bool readStyleKinds(QXmlStreamReader& xml, std::vector<std::uint8_t>& kinds, ReadBudget& budget)
{
  QHash<int, StyleKind> custom;
  qint64 taken = 0;
  const auto take = [&](qint64 bytes) {
    taken += bytes;
    return budget.take(bytes);
  };
  bool inCellXfs = false;
  bool within = true;
  while (within && !xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto a = xml.attributes();
      if (xml.name() == QLatin1String("numFmt")) {
        within = take(ReadBudget::HashEntryBytes);
        custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                      formatCodeKind(a.value(QLatin1String("formatCode")).toString()));
      } else if (xml.name() == QLatin1String("cellXfs")) {
        inCellXfs = true;
      } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
        // A kind a style, with room for the list to grow.
        within = take(2);
        const int id = a.value(QLatin1String("numFmtId")).toInt();
        kinds.push_back(custom.contains(id) ? custom.value(id) : builtInKind(id));
      }
    } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
      inCellXfs = false;
    }
  }
  // The list is kept at its size, counted by the caller.
  budget.give(taken);
  return within;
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
                   bool date1904, QorWorkbookSheet& sheet, QString* error, ReadBudget& budget)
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
      // The value and an inline string are counted as they are gathered,
      // then as the cell's own text.
      CountedText gatheredValue(&budget);
      CountedText gatheredInline(&budget);
      int depth = 1;
      while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
          const bool gathered = xml.name() == QLatin1String("v")    ? elementText(xml, gatheredValue)
                                : xml.name() == QLatin1String("is") ? xlsxItemText(xml, gatheredInline)
                                                                    : (++depth, true);
          if (!gathered) {
            if (error)
              *error = budget.refusalText();
            return false;
          }
        } else if (xml.isEndElement()) {
          --depth;
        }
      }
      const QString value = gatheredValue.take();
      const QString inlineText = gatheredInline.take();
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
            *error = budget.refusalText();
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

// The displayed text of an .ods cell gathered into text (shown: whether it
// has one, empty or not): its paragraphs joined by line feeds; the reader
// ends on the cell's end. False when the budget refuses the text.
bool odsCellText(QXmlStreamReader& xml, CountedText& text, bool* shown = nullptr)
{
  bool paragraphs = false;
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
        if (paragraphs && !text.append(QLatin1Char('\n')))
          return false;
        paragraphs = true;
      } else if (paragraphDepth) {
        bool added = true;
        if (name == QLatin1String("s")) {
          bool ok = false;
          const int n = xml.attributes().value(QLatin1String("text:c")).toInt(&ok);
          added = text.append(QLatin1Char(' '), ok && n > 0 ? n : 1);
        } else if (name == QLatin1String("tab")) {
          added = text.append(QLatin1Char('\t'));
        } else if (name == QLatin1String("line-break")) {
          added = text.append(QLatin1Char('\n'));
        }
        if (!added)
          return false;
      }
    } else if (xml.isEndElement()) {
      if (skipDepth == depth) {
        skipDepth = 0;
      } else if (paragraphDepth == depth) {
        paragraphDepth = 0;
      }
      --depth;
    } else if (xml.isCharacters() && paragraphDepth && !skipDepth && !text.append(xml.text())) {
      return false;
    }
  }
  if (shown)
    *shown = paragraphs;
  return true;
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
QString readOdsTable(QXmlStreamReader& xml, QorWorkbookSheet& sheet, ReadBudget& budget)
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
      CountedText gathered(&budget);
      if (!odsCellText(xml, gathered, &shown))
        return budget.refusalText();
      QString text = shown ? gathered.take() : odsValueText(attributes);
      if (!text.isEmpty() && col < QorWorkbookSheet::MaxColumns) {
        // Each run's text is held once, whatever its copies.
        if (!budget.take(ReadBudget::textBytes(text.size())))
          return budget.refusalText();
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
      if (!budget.take(perRow * rows * ReadBudget::CellBytes))
        return budget.refusalText();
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
  // As a sheet's read: what the file holds is counted against the read
  // memory; should memory still run short, the file is refused as the
  // budget refuses it rather than the program ended.
  try {
    return openWithin(fileName, format, error);
  } catch (const std::bad_alloc&) {
    sheetNames_.clear();
    sheetParts_.clear();
    styleKinds_.clear();
    heldByOpen_ = 0;
    if (error)
      *error = Internal::QorWorkbookImpl::ReadBudget::fileRefusal(fileName, readMemory_);
    return Status::Unreadable;
  }
}

QorWorkbook::Status QorWorkbook::openWithin(const QString& fileName, Format format, QString* error)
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
  heldByOpen_ = 0;
  Zip zip = openZip(fileName);
  if (!zip) {
    if (error) {
      *error = QStringLiteral("not a zip file: %1").arg(fileName);
    }
    return Status::Unreadable;
  }
  // Every part is read as it unpacks, through the guard; what the workbook
  // keeps of them (its sheets' names and parts, its cell styles) is counted
  // before it is kept, and a read of a sheet starts with it taken.
  ReadBudget budget(readMemory_, ReadBudget::fileRefusal(fileName, readMemory_));
  qint64 kept = 0;
  const auto keep = [&](qint64 bytes) {
    if (!budget.take(bytes))
      return false;
    kept += bytes;
    return true;
  };
  const auto refused = [&] {
    if (error)
      *error = budget.refusalText();
    return false;
  };
  if (format == Format::Ods) {
    bool spreadsheet = false;
    const PartRead read = readXmlPart(zip.get(), QStringLiteral("content.xml"), budget, error, [&](QXmlStreamReader& xml) {
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
          if (xml.name() == QLatin1String("spreadsheet")) {
            spreadsheet = true;
          } else if (xml.name() == QLatin1String("table")) {
            const QString name = xml.attributes().value(QLatin1String("table:name")).toString();
            if (!keep(ReadBudget::textBytes(name.size()) + ReadBudget::ListEntryBytes))
              return refused();
            sheetNames_ << name;
            xml.skipCurrentElement();
          }
        }
      }
      return true;
    });
    if (read != PartRead::Read) {
      return Status::Unreadable;
    }
    if (!spreadsheet) {
      if (error) {
        *error = QStringLiteral("not a spreadsheet document");
      }
      return Status::Unreadable;
    }
    heldByOpen_ = kept;
    return Status::Ok;
  }

  // .xlsx: the package's relationships name the workbook part.
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  std::vector<Relationship> rels;
  const auto readRels = [&](const QString& folder) {
    return [&rels, &budget, folder](QXmlStreamReader& xml) { return readRelationships(xml, folder, rels, budget); };
  };
  // Without them (missing or damaged) the workbook part is where it usually is.
  QString optional;
  const PartRead packageRels =
      readXmlPart(zip.get(), QStringLiteral("_rels/.rels"), budget, &optional, readRels(QString()));
  if (packageRels == PartRead::Refused || packageRels == PartRead::Failed) {
    if (error)
      *error = optional;
    return Status::Unreadable;
  }
  if (packageRels == PartRead::Read) {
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
  if (readXmlPart(zip.get(), relsPart, budget, error, readRels(folder)) != PartRead::Read) {
    return Status::Unreadable;
  }
  QString sharedStringsPart = resolvePart(folder, QStringLiteral("sharedStrings.xml"));
  QString stylesPart = resolvePart(folder, QStringLiteral("styles.xml"));
  QHash<QString, QString> targets;
  for (const Relationship& r : rels) {
    if (!budget.take(ReadBudget::HashEntryBytes)) {
      refused();
      return Status::Unreadable;
    }
    targets.insert(r.id, r.target);
    if (r.type.endsWith(QLatin1String("/sharedStrings"))) {
      sharedStringsPart = r.target;
    } else if (r.type.endsWith(QLatin1String("/styles"))) {
      stylesPart = r.target;
    }
  }
  const PartRead workbook = readXmlPart(zip.get(), workbookPart, budget, error, [&](QXmlStreamReader& xml) {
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
        const auto target = targets.constFind(id);
        if (!keep(ReadBudget::textBytes(name.size()) + ReadBudget::ListEntryBytes +
                  (target == targets.cend() ? 0
                                            : ReadBudget::HashEntryBytes + ReadBudget::textBytes(name.size()) +
                                                  ReadBudget::textBytes(target->size()))))
          return refused();
        sheetNames_ << name;
        if (target != targets.cend()) {
          sheetParts_.insert(name, *target);
        }
      }
    }
    return true;
  });
  if (workbook != PartRead::Read) {
    return Status::Unreadable;
  }
  // The styles are optional: without them (missing, damaged, not well
  // formed) every number stays a number.
  std::vector<std::uint8_t> kinds;
  const PartRead styles = readXmlPart(zip.get(), stylesPart, budget, &optional, [&](QXmlStreamReader& xml) {
    return readStyleKinds(xml, kinds, budget);
  });
  if (styles == PartRead::Refused) {
    if (error)
      *error = optional;
    return Status::Unreadable;
  }
  if (styles == PartRead::Read || styles == PartRead::Failed) {
    styleKinds_ = styles == PartRead::Read ? std::move(kinds) : std::vector<std::uint8_t>();
    styleKinds_.shrink_to_fit();
    if (!keep(qint64(styleKinds_.size()))) {
      refused();
      return Status::Unreadable;
    }
    stylesPart_ = stylesPart;
  }
  // Shared strings are optional (a workbook of numbers has none); they are
  // read with a sheet, under the limits of what is read.
  sharedStringsPart_ = sharedStringsPart;
  heldByOpen_ = kept;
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
    if (error) {
      const int index = sheetIndex(sheetName);
      *error = Internal::QorWorkbookImpl::ReadBudget::sheetRefusal(index < 0 ? sheetName : sheetNames_.at(index),
                                                                   readMemory_);
    }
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
  // The shared strings and the cells share one bound, with what the open
  // workbook keeps; the parts are read as they unpack, the sheet's after
  // the shared strings, through the guard, and never held.
  const QString name = sheetNames_.at(index);
  ReadBudget budget(readMemory_, ReadBudget::sheetRefusal(name, readMemory_));
  if (!budget.take(heldByOpen_)) {
    if (error)
      *error = budget.refusalText();
    return Status::Unreadable;
  }
  if (format_ == Format::Xlsx) {
    const QString part = sheetParts_.value(name);
    QStringList sharedStrings;
    if (!readSharedStrings(zip.get(), sharedStringsPart_, MaxPartSize, QorWorkbookSheet::MaxCells,
                           QorWorkbookSheet::MaxText, sharedStrings, error, budget)) {
      return Status::Unreadable;
    }
    ZipPartDevice sheetPart(zip.get(), part, budget);
    if (!sheetPart.openPart(error))
      return Status::Unreadable;
    const bool read = readXlsxSheet(sheetPart, sharedStrings, styleKinds_, date1904_, sheet, error, budget);
    // A part that did not unpack whole is damaged, whatever its XML said,
    // and one the guard refused is refused for that.
    QString damage;
    if (!sheetPart.closePart(&damage)) {
      if (error && (read || sheetPart.refused() || *error != budget.refusalText()))
        *error = damage;
      return Status::Unreadable;
    }
    return read ? Status::Ok : Status::Unreadable;
  }
  ZipPartDevice content(zip.get(), QStringLiteral("content.xml"), budget);
  if (!content.openPart(error))
    return Status::Unreadable;
  QXmlStreamReader xml(&content);
  const QString refusal = findOdsTable(xml, index) ? readOdsTable(xml, sheet, budget) : QString();
  if (!refusal.isEmpty()) {
    if (error) {
      *error = refusal == budget.refusalText() ? refusal : QStringLiteral("sheet %1 holds %2").arg(sheetName, refusal);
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
// model stores stays within its limits however far out a cell stands; with a
// budget, those places and the cells' own texts are taken from it too.
// maxCells is the most cells, and the most places, the model may take.
class ModelBuilder {
public:
  ModelBuilder(QorSheetModel& model, const std::function<bool()>& stop, ReadBudget* budget, qint64 maxCells)
      : model_(model), stop_(stop), budget_(budget), maxCells_(maxCells)
  {
  }
  // A place of a row or of a cell, with room for its list to grow.
  static constexpr qint64 PlaceBytes = 2 * qint64(std::max(sizeof(QorSheetCell), sizeof(QorSheetRow)));

  // Takes a cell's own text (one the model holds beside the file's shared
  // strings) from the budget; false (refusal set) when it is refused.
  bool takeText(const QString& text)
  {
    if (!budget_ || text.isEmpty() || budget_->take(ReadBudget::textBytes(text.size())))
      return true;
    refusal_ = budget_->refusalText();
    return false;
  }
  // Whether the refusal is the budget's.
  bool refusedByBudget() const { return budget_ && refusal_ == budget_->refusalText(); }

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
    if (budget_ && !budget_->take(newPlaces * PlaceBytes)) {
      refusal_ = budget_->refusalText();
      return false;
    }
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
  // Takes a row's attributes, which its rows share, from the budget; false
  // (refusal set) when it refuses them.
  bool takeAttributes(const QList<QPair<QString, QString>>& attributes)
  {
    if (!budget_ || attributes.isEmpty())
      return true;
    qint64 bytes = ReadBudget::ListEntryBytes;
    for (const auto& [name, value] : attributes)
      bytes += ReadBudget::ListEntryBytes + ReadBudget::textBytes(name.size()) + ReadBudget::textBytes(value.size());
    if (budget_->take(bytes))
      return true;
    refusal_ = budget_->refusalText();
    return false;
  }
  // Keeps the attributes of a row that holds no cell when a later row is
  // used, counted; false (refusal set) when the budget refuses them.
  bool keepRowAttributes(int row, const QList<QPair<QString, QString>>& attributes)
  {
    if (attributes.isEmpty())
      return true;
    if (!takeAttributes(attributes))
      return false;
    rowAttributes_.append({row, attributes});
    return true;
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
  ReadBudget* budget_;
  qint64 maxCells_;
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
    if (cells > maxCells_ || places > maxCells_)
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

// The texts of a cell are gathered within the budget, when there is one.
bool readXlsxModel(QXmlStreamReader& xml, const QStringList& sharedStrings, QorSheetModel& model, QString* error,
                   const std::function<bool()>& stop, ReadBudget* budget, qint64 maxCells)
{
  ModelBuilder builder(model, stop, budget, maxCells);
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
      // The kept attributes are those the row's cells share.
      if (!builder.keepRowAttributes(row, attributes)) {
        if (error)
          *error = builder.refusal();
        return false;
      }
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
      CountedText gatheredValue(budget);
      CountedText gatheredFormula(budget);
      CountedText gatheredInline(budget);
      bool hasValue = false;
      int depth = 1;
      while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
          bool gathered = true;
          if (xml.name() == QLatin1String("v")) {
            gathered = elementText(xml, gatheredValue);
            hasValue = true;
          } else if (xml.name() == QLatin1String("f")) {
            gathered = elementText(xml, gatheredFormula);
          } else if (xml.name() == QLatin1String("is")) {
            gathered = xlsxItemText(xml, gatheredInline);
            hasValue = true;
          } else {
            ++depth;
          }
          if (!gathered) {
            if (error)
              *error = budget->refusalText();
            return false;
          }
        } else if (xml.isEndElement()) {
          --depth;
        }
      }
      const QString value = gatheredValue.take();
      const QString formula = gatheredFormula.take();
      const QString inlineText = gatheredInline.take();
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
      // A shared string's text is the list's; any other is the cell's own.
      const bool shared = cell.kind == QorSheetCell::Kind::String && type == QLatin1String("s");
      if ((!shared && !builder.takeText(cell.text)) || !builder.addCell(col, cell)) {
        if (error)
          *error = builder.refusedByBudget() ? builder.refusal() : QStringLiteral("sheet holds ") + builder.refusal();
        return false;
      }
    }
  }
  builder.finish();
  return !readFailed(xml, QStringLiteral("sheet"), error);
}

// One .ods cell: its kind, value and style (a name new to the model's
// style names added to them and to styles, their index by name), its text
// gathered within the budget when there is one; the reader ends on the
// cell's end. False when the budget refuses a new name or the text.
bool odsModelCell(QXmlStreamReader& xml, QorSheetModel& model, QHash<QString, int>& styles, ReadBudget* budget,
                  QorSheetCell& cell)
{
  const QXmlStreamAttributes a = xml.attributes();
  cell = QorSheetCell();
  const QString style = a.value(QLatin1String("table:style-name")).toString();
  if (!style.isEmpty()) {
    auto known = styles.constFind(style);
    if (known == styles.cend()) {
      if (budget && !budget->take(ReadBudget::textBytes(style.size()) + ReadBudget::ListEntryBytes +
                                  ReadBudget::HashEntryBytes))
        return false;
      model.styleNames << style;
      known = styles.insert(style, int(model.styleNames.size() - 1));
    }
    cell.style = *known;
  }
  const QString type = a.value(QLatin1String("office:value-type")).toString();
  const QString formula = a.value(QLatin1String("table:formula")).toString();
  CountedText gathered(budget);
  if (!odsCellText(xml, gathered))
    return false;
  const QString text = gathered.take();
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
  return true;
}

// False (refusal set) when the sheet passes the model's limits.
bool readOdsModel(QXmlStreamReader& xml, QorSheetModel& model, QString& refusal, const std::function<bool()>& stop,
                  ReadBudget* budget, qint64 maxCells)
{
  ModelBuilder builder(model, stop, budget, maxCells);
  QHash<QString, int> styles;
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
      QorSheetCell cell;
      // The copies of a repeated cell share its text, counted once.
      if (!odsModelCell(xml, model, styles, budget, cell) || !builder.takeText(cell.text)) {
        refusal = budget->refusalText();
        return false;
      }
      const bool used = !cell.isEmpty() || (cell.style >= 0 && repeat <= QorWorkbook::MaxStyledRepeat);
      const int copies = used ? int(std::min<qint64>(repeat, QorWorkbookSheet::MaxColumns - col)) : 0;
      for (int i = 0; i < copies; ++i)
        cells.emplace_back(col + i + 1, cell);
      rowText += qint64(copies) * cell.text.size();
      col = int(std::min<qint64>(qint64(col) + repeat, QorWorkbookSheet::MaxColumns));
    }
    if (!cells.empty()) {
      // The repeated rows share the row's attributes, counted once.
      if (!builder.takeAttributes(attributes)) {
        refusal = builder.refusal();
        return false;
      }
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
    } else if (rowRepeat == 1 && !builder.keepRowAttributes(row + 1, attributes)) {
      refusal = builder.refusal();
      return false;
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
  QXmlStreamReader xml(sheetXml);
  return Internal::QorWorkbookImpl::readXlsxModel(xml, QStringList(), model, error, {}, nullptr, MaxModelCells);
}

QorWorkbook::Status QorWorkbook::readSheetModel(const QString& sheetName, QorSheetModel& model, QString* error,
                                                const std::function<bool()>& stop) const
{
  // As readSheet: a model that still does not fit in memory is refused as
  // the budget refuses it.
  try {
    return readSheetModelWithin(sheetName, model, error, stop);
  } catch (const std::bad_alloc&) {
    model = QorSheetModel();
    if (error) {
      const int index = sheetIndex(sheetName);
      *error = Internal::QorWorkbookImpl::ReadBudget::sheetRefusal(index < 0 ? sheetName : sheetNames_.at(index),
                                                                   readMemory_);
    }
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
  // Its parts are read as the data sheet's are, as they unpack, through the
  // guard, within the read memory, under the model's own limits besides.
  const QString name = sheetNames_.at(index);
  ReadBudget budget(readMemory_, ReadBudget::sheetRefusal(name, readMemory_));
  if (!budget.take(heldByOpen_)) {
    if (error)
      *error = budget.refusalText();
    return Status::Unreadable;
  }
  // A part that did not unpack whole is damaged whatever its XML said, and
  // one the guard refused is refused for that.
  const auto closed = [&](ZipPartDevice& device, bool read) {
    QString damage;
    if (device.closePart(&damage))
      return read;
    if (error && (read || device.refused() || *error != budget.refusalText()))
      *error = damage;
    return false;
  };
  if (format_ == Format::Xlsx) {
    const QString part = sheetParts_.value(name);
    QStringList sharedStrings;
    if (part.isEmpty() || !readSharedStrings(zip.get(), sharedStringsPart_, MaxModelPartSize, modelCells_,
                                             MaxModelText, sharedStrings, error, budget))
      return Status::Unreadable;
    ZipPartDevice device(zip.get(), part, budget, MaxModelPartSize);
    if (!device.openPart(error))
      return Status::Unreadable;
    bool read = false;
    {
      QXmlStreamReader xml(&device);
      read = readXlsxModel(xml, sharedStrings, model, error, stop, &budget, modelCells_);
    }
    return closed(device, read) ? Status::Ok : Status::Unreadable;
  }
  ZipPartDevice device(zip.get(), QStringLiteral("content.xml"), budget, MaxModelPartSize);
  if (!device.openPart(error))
    return Status::Unreadable;
  bool read = false;
  {
    QXmlStreamReader xml(&device);
    QString refusal;
    if (findOdsTable(xml, index) && !readOdsModel(xml, model, refusal, stop, &budget, modelCells_)) {
      if (error)
        *error = refusal == budget.refusalText() ? refusal : QStringLiteral("sheet %1 holds %2").arg(sheetName, refusal);
    } else {
      read = !readFailed(xml, QStringLiteral("content.xml"), error);
    }
  }
  return closed(device, read) ? Status::Ok : Status::Unreadable;
}
