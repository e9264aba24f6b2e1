/*
 * Converts texts between Unicode and single-byte code pages, and offers helpers for splitting,
 * padding, markup and names. Both Unicode encoders compose the text, try it whole through an
 * encoder cached per thread, and go character by character only when something is not on the page;
 * they differ in what they write for such a character. The TValueText methods at the end keep
 * inserted values apart from the written text: written_ holds one private-use character per value,
 * whose code is the index into values_ and chosen_.
 */
#include "GlobalUText.h"
#include "ValueText.h"

#include "QorException.h"

#include "GlobalConstantsU.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Internal::GlobalUText {

QByteArray codecName(int codePage)
{
  // A page not covered here gives an empty name, on which WideStringToString returns an empty
  // result.
  switch (codePage) {
  case 65001: return QByteArrayLiteral("UTF-8");
  case 20127: return QByteArrayLiteral("US-ASCII");
  case 28591: return QByteArrayLiteral("ISO-8859-1");
  case 866: return QByteArrayLiteral("IBM866");
  default: break;
  }
  if (codePage == 874 || (codePage >= 1250 && codePage <= 1258))
    return QByteArrayLiteral("windows-") + QByteArray::number(codePage);
  return QByteArray();
}

// Encodes one character (one or two UTF-16 units); false when the page lacks
// it (the converter then flags an error or writes its substitute byte 0x1A).
// The error of an encoder sticks, so a failed one is replaced.
bool encodeOne(QStringEncoder& encoder, const QByteArray& name, QStringView ch, QByteArray& out)
{
  const QByteArray bytes = encoder.encode(ch);
  // The substitute byte counts as a failure only when the character itself is not U+001A. Nothing
  // is added to out on failure, so the caller can try another form.
  if (encoder.hasError() || (bytes.contains('\x1a') && ch != u"\x1a")) {
    encoder = QStringEncoder(name.constData(), QStringConverter::Flag::Stateless);
    return false;
  }
  out += bytes;
  return true;
}

// One encoder per thread for the last code page, reused from call to call
// (making one loads the converter's tables). A failed run leaves an error in
// it, so it is made again after that.
struct CachedEncoder {
  int codePage = 0;
  QByteArray name;
  // A default encoder is not valid, which makes the first call on a thread create a real one.
  QStringEncoder encoder;
};

// The pointer leads into the thread's cache, and a call for another page replaces the encoder
// behind it, so it is for immediate use and not for keeping.
QStringEncoder* cachedEncoder(int codePage, const QByteArray& name)
{
  thread_local CachedEncoder cache;
  // The page number alone decides reuse, so a given page must come with the same name each time.
  if (cache.codePage != codePage || cache.encoder.hasError() || !cache.encoder.isValid()) {
    cache.encoder = QStringEncoder(name.constData(), QStringConverter::Flag::Stateless);
    cache.codePage = codePage;
    cache.name = name;
  }
  // Null means the converter for this name could not be made.
  return cache.encoder.isValid() ? &cache.encoder : nullptr;
}

// The whole text through one encoder when every character is on the page:
// the same bytes as character by character. False (and the encoder dropped)
// when any character is missing, so the caller goes character by character.
bool encodeWhole(int codePage, const QByteArray& name, QStringView text, QByteArray& out)
{
  QStringEncoder* encoder = cachedEncoder(codePage, name);
  if (!encoder)
    return false;
  // requiredSpace is an upper bound; the buffer is filled directly and then cut to the bytes
  // really written.
  out.resize(encoder->requiredSpace(text.size()));
  char* end = encoder->appendToBuffer(out.data(), text);
  out.truncate(end - out.constData());
  // On failure out may hold part of the text, so both callers clear it before starting over.
  if (encoder->hasError())
    return false;
  // A converter may write its substitute byte instead of flagging the error.
  const qsizetype subs = out.count('\x1a');
  // U+001A in the text encodes to the same byte as the substitute. Equal counts mean that each
  // such byte came from the text; a surplus means that some character was replaced.
  return subs == 0 || subs == text.count(u'\x1a');
}

// Pairs are replaced one after another over the whole text, so later pairs work on the output of
// earlier ones and the order of the table is part of the result.
QString transliterate(const QString& text, bool toLatin)
{
  const auto& first = CyrToLatinArray.front();
  QString result = text;
  // Only the first pair ignores case; the replacement is written in the table's case whatever the
  // case found.
  result.replace(toLatin ? first.first : first.second, toLatin ? first.second : first.first, Qt::CaseInsensitive);
  for (std::size_t i = 1; i < CyrToLatinArray.size(); ++i) {
    const auto& pair = CyrToLatinArray[i];
    result.replace(toLatin ? pair.first : pair.second, toLatin ? pair.second : pair.first, Qt::CaseSensitive);
  }
  return result;
}

bool isWordSeparator(QChar ch, bool fullStopSeparates)
{
  // The separators are all in the first 256 characters, so anything above is part of a word,
  // including typographic dashes.
  if (ch.unicode() > 255)
    return false;
  switch (ch.unicode()) {
  case '\n': case '\r': case ' ': case '(': case ')': case '*': case '+': case '-':
  case '/': case ':': case ';': case '<': case '=': case '>':
    return true;
  // With the flag off, "3.14" or an abbreviation with points stays one word. Comma and tab are not
  // in the list and remain inside words.
  case '.':
    return fullStopSeparates;
  default:
    return false;
  }
}

QString padding(const QString& text, QChar ch, int length)
{
  // The length test keeps the repeat count from going negative; a text that is already long enough
  // is never cut.
  return text.size() >= length ? QString() : QString(length - text.size(), ch);
}

} // namespace Internal::GlobalUText

namespace Internal::GlobalUText {

// The letters are one unbroken block in both encodings, 64 apart: 192..255 goes to 128..191. Bytes
// are changed in place, so the length stays the same.
QByteArray windowsToDos(const QByteArray& text, bool numeroSign)
{
  QByteArray result = text;
  for (char& c : result) {
    const auto byte = static_cast<unsigned char>(c);
    // The unsigned copy is needed because char may be signed, and then bytes from 128 up would
    // compare as negative.
    if (byte >= 192)
      c = static_cast<char>(byte - 64);
    else if (byte == 185 && numeroSign)
      c = static_cast<char>(213);
  }
  return result;
}

} // namespace Internal::GlobalUText

QByteArray WindowsCyrillicToDosCyrillic(const QByteArray& text)
{
  return Internal::GlobalUText::windowsToDos(text, true);
}

// Differs from the function above only in byte 185, which stays 185 here instead of becoming 213.
QByteArray WindowsCyrillicLettersToDos(const QByteArray& text)
{
  return Internal::GlobalUText::windowsToDos(text, false);
}

QByteArray DosCyrillicToWindowsCyrillic(const QByteArray& text)
{
  QByteArray result = text;
  for (char& c : result) {
    const auto byte = static_cast<unsigned char>(c);
    // The reverse shift, 128..191 back to 192..255, with 213 returning to 185. The remaining bytes
    // pass unchanged.
    if (byte >= 128 && byte <= 191)
      c = static_cast<char>(byte + 64);
    else if (byte == 213)
      c = static_cast<char>(185);
  }
  return result;
}

// What windows-1251 lacks becomes a decimal character reference, so no character is lost: "ѝ"
// (U+045D) is written as "&#1117;".
QByteArray WideStringToCp1251WithRefs(const QString& text)
{
  using namespace Internal::GlobalUText;
  const QByteArray name = QByteArrayLiteral("windows-1251");
  QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
  // Composing first joins a letter and its separate mark, so "и" with a combining breve becomes
  // "й", which is on the page.
  const QString composed = text.normalized(QString::NormalizationForm_C);
  QByteArray out;
  // A text wholly on the code page goes through in one piece.
  if (encodeWhole(1251, name, composed, out))
    return out;
  out.clear();
  out.reserve(composed.size());
  for (qsizetype i = 0; i < composed.size();) {
    // A surrogate pair has to be taken as one character; split in two it would give two references
    // to halves instead of one to the real code.
    const bool pair = composed.at(i).isHighSurrogate() && i + 1 < composed.size() && composed.at(i + 1).isLowSurrogate();
    const qsizetype width = pair ? 2 : 1;
    const QStringView ch = QStringView(composed).mid(i, width);
    i += width;
    if (encodeOne(encoder, name, ch, out))
      continue;
    // The reference needs the full code point, so a pair is combined first: U+1F600 gives
    // "&#128512;".
    const char32_t code = pair ? QChar::surrogateToUcs4(ch.at(0), ch.at(1)) : ch.at(0).unicode();
    out += "&#" + QByteArray::number(static_cast<quint32>(code)) + ';';
  }
  return out;
}

// Unlike the conversion with references, this one approximates: it tries the base letter, then
// drops a lone mark, then writes "?".
QByteArray WideStringToString(const QString& text, int codePage)
{
  using namespace Internal::GlobalUText;
  if (text.isEmpty())
    return QByteArray();
  const QByteArray name = codecName(codePage);
  // An unknown page and an empty text give the same empty result, so a caller cannot tell them
  // apart by it.
  if (name.isEmpty())
    return QByteArray();
  const QString composed = text.normalized(QString::NormalizationForm_C);
  QByteArray out;
  if (encodeWhole(codePage, name, composed, out))
    return out;
  QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
  if (!encoder.isValid())
    return QByteArray();
  // Removes what the failed whole run may have left, or the start of the text would appear twice.
  out.clear();
  out.reserve(composed.size());
  for (qsizetype i = 0; i < composed.size();) {
    const qsizetype width = composed.at(i).isHighSurrogate() && i + 1 < composed.size() ? 2 : 1;
    const QStringView ch = QStringView(composed).mid(i, width);
    i += width;
    if (encodeOne(encoder, name, ch, out))
      continue;
    // A letter with marks the page lacks: its base letter, the marks dropped.
    const QString decomposed = ch.toString().normalized(QString::NormalizationForm_D);
    // A character that does not decompose has size 1 and is no candidate. "ѝ" becomes "и" plus a
    // grave mark, so on windows-1251 it is written as "и".
    bool marksOnly = decomposed.size() > 1;
    // One part that is not a mark rules the base letter out, since dropping it would lose more
    // than an accent.
    for (qsizetype k = 1; k < decomposed.size(); ++k)
      marksOnly = marksOnly && decomposed.at(k).category() == QChar::Mark_NonSpacing;
    if (marksOnly && encodeOne(encoder, name, QStringView(decomposed).left(1), out))
      continue;
    // A mark that could not be composed with its letter stands alone here; the letter is already
    // written, so a "?" after it would be noise.
    if (ch.size() == 1 && ch.at(0).category() == QChar::Mark_NonSpacing)
      continue;
    out += '?';
  }
  return out;
}

QString TransCyrToLatin(const QString& text)
{
  return Internal::GlobalUText::transliterate(text, true);
}

QString TransLatinToCyr(const QString& text)
{
  return Internal::GlobalUText::transliterate(text, false);
}

// 1 is to Latin and 2 to Cyrillic; another direction returns the text unchanged.
QString TransText(const QString& text, int direction)
{
  if (direction == 1)
    return TransCyrToLatin(text);
  if (direction == 2)
    return TransLatinToCyr(text);
  return text;
}


// Takes the next item off the front and shortens the caller's list: ";;a;b" with ";" returns "a"
// and leaves "b". Only the first character of the separator counts.
QString GetNextStringFromSeparList(QString& list, const QString& separator)
{
  // With an empty separator the list is not shortened, so a loop has to stop on an empty item and
  // not only on an empty list.
  if (list.isEmpty() || separator.isEmpty())
    return QString();
  const QChar sep = separator.at(0);
  qsizetype start = 0;
  // Runs of separators are skipped, so empty items are never returned; a list of separators alone
  // ends up empty and gives an empty item.
  while (start < list.size() && list.at(start) == sep)
    ++start;
  list.remove(0, start);
  const qsizetype pos = list.indexOf(sep);
  QString item;
  if (pos < 0) {
    item = list;
    list.clear();
  } else {
    item = list.left(pos);
    // The separator goes together with the item, so the next call begins at the following one.
    list.remove(0, pos + 1);
  }
  return item;
}

// Words are added to what the list already holds, in text order and with repeats kept.
void RetrieveWordsFromString(const QString& text, QStringList& words, bool fullStopSeparates)
{
  QString word;
  for (const QChar ch : text) {
    if (Internal::GlobalUText::isWordSeparator(ch, fullStopSeparates)) {
      // Neighbouring separators, as in "a - b", would otherwise add empty words.
      if (!word.isEmpty())
        words << word;
      word.clear();
    } else {
      word += ch;
    }
  }
  // The last word has no separator after it and must be added here.
  if (!word.isEmpty())
    words << word;
}

void AppendStrWithAddOn(QString& text, const QString& value, const QString& separator, const QString& prefix,
                        const QString& suffix)
{
  // The separator goes in only between entries, so the first starts without it. Prefix and suffix
  // are written even around an empty value.
  if (!text.isEmpty())
    text += separator;
  text += prefix + value + suffix;
}

void AddToStrIfNotEmpty(QString& text, const QString& addition)
{
  if (!text.isEmpty())
    text += addition;
}

QString AppendStrWithCharLeft(const QString& text, QChar ch, int length)
{
  return Internal::GlobalUText::padding(text, ch, length) + text;
}

QString AppendStrWithCharRight(const QString& text, QChar ch, int length)
{
  return text + Internal::GlobalUText::padding(text, ch, length);
}

QString ReplaceStr(const QString& text, const QString& oldText, const QString& newText)
{
  // indexOf finds an empty text at position 0, so without this test newText would be put at the
  // front.
  const qsizetype pos = oldText.isEmpty() ? -1 : text.indexOf(oldText);
  if (pos < 0)
    return text;
  QString result = text;
  // Only the first match is replaced, by position, unlike QString::replace with a text, which
  // changes every match.
  result.replace(pos, oldText.size(), newText);
  return result;
}

int LastPos(const QString& part, const QString& text)
{
  if (part.isEmpty())
    return 0;
  // Positions count from 1, and the -1 of a failed search becomes 0: "b" in "abcb" gives 4, "x"
  // gives 0.
  return static_cast<int>(text.lastIndexOf(part) + 1);
}

// The text goes in as markup, so the helpers can be nested: bold around italic equals
// HTMLBoldItalic.
QString HTMLBold(const QString& text)
{
  return QStringLiteral("<b>") + text + QStringLiteral("</b>");
}

QString HTMLItalic(const QString& text)
{
  return QStringLiteral("<i>") + text + QStringLiteral("</i>");
}

QString HTMLBoldItalic(const QString& text)
{
  return QStringLiteral("<b><i>") + text + QStringLiteral("</i></b>");
}

QString HTMLUnderline(const QString& text)
{
  return QStringLiteral("<u>") + text + QStringLiteral("</u>");
}

QString HTMLNewLine()
{
  return QStringLiteral("<br/>");
}

QString HTMLHrev(const QString& address, const QString& text)
{
  return QStringLiteral("<a href=\"") + address + QStringLiteral("\">") + text + QStringLiteral("</a>");
}

TFontStyles StrToStyle(const QString& text)
{
  TFontStyles style;
  // The form is four flags with a character between them, such as "1,0,0,1" for bold and struck
  // out. Another length gives no styles.
  if (text.size() != 7)
    return style;
  // The order has to match the one StyleToStr writes, or saved styles would be read back as
  // different ones.
  const TFontStyle order[4] = {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline,
                               TFontStyle::fsStrikeOut};
  for (int i = 0; i < 4; ++i)
    if (text.at(i * 2) == QLatin1Char('1'))
      style |= order[i];
  return style;
}

QString StyleToStr(TFontStyles style)
{
  auto bit = [&](TFontStyle flag) { return style.testFlag(flag) ? QStringLiteral("1") : QStringLiteral("0"); };
  return bit(TFontStyle::fsBold) + QLatin1Char(',') + bit(TFontStyle::fsItalic) + QLatin1Char(',') +
         bit(TFontStyle::fsUnderline) + QLatin1Char(',') + bit(TFontStyle::fsStrikeOut);
}

// Columns count from 0: 0 is "A", 25 "Z", 26 "AA", 701 "ZZ" and 702 "AAA".
QString IntToExcelColumnName(int column)
{
  if (column < 0)
    return QString();
  QString name;
  int n = column;
  // 702 is the first with three letters: (702 - 26) / 676 = 1 gives "A" and the rest becomes 26,
  // which yields "AA". Adding 26 back keeps the second letter present. 16383 gives "XFD".
  if (n > 701) {
    name += QChar(64 + (n - 26) / 676);
    n = (n - 26) % 676 + 26;
  }
  // The letters have no zero digit, so the leading one starts at 64 + 1 while the last starts at
  // 65 + 0.
  if (n / 26 != 0)
    name += QChar(64 + n / 26);
  name += QChar(65 + n % 26);
  return name;
}

QString BoolToStrQor(bool value)
{
  return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString StrRemoveSystemSymbols(const QString& text)
{
  QString result;
  result.reserve(text.size());
  for (const QChar ch : text)
    if (ch.unicode() >= 32 && ch.unicode() != 127)
      result += ch;
  return result;
}

QString ReplaceIncorectCharactersInFileName(const QString& fileName, const QString& replacement)
{
  QString result = fileName;
  // Characters are replaced in turn over the whole name, so the replacement must not contain one
  // of them if the result is to be free of them. Slashes go as well, so pass a name and not a
  // path.
  for (const char* forbidden : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
    result.replace(QLatin1String(forbidden), replacement);
  return result;
}

// --- TValueText (ValueText.h)

namespace Internal::ValueText {

// The private use area of Unicode, 6400 characters from U+E000 to U+F8FF, which limits how many
// values one text can hold.
constexpr char16_t kFirst = 0xE000;
constexpr char16_t kLast = 0xF8FF;

} // namespace Internal::ValueText

bool TValueText::isStandIn(QChar c)
{
  return c.unicode() >= Internal::ValueText::kFirst && c.unicode() <= Internal::ValueText::kLast;
}

bool TValueText::holdsValue(QStringView part)
{
  for (const QChar c : part) {
    if (isStandIn(c))
      return true;
  }
  return false;
}

bool TValueText::isChosen(QChar standIn) const
{
  const qsizetype index = standIn.unicode() - Internal::ValueText::kFirst;
  // The range test must come first: for an ordinary character the index is negative and could not
  // be used in at().
  return isStandIn(standIn) && index < chosen_.size() && chosen_.at(index);
}

QString TValueText::hold(const QString& value, bool chosen)
{
  // The last code is taken once 6400 values are held; one more would produce a character outside
  // the range that isStandIn accepts.
  if (values_.size() > Internal::ValueText::kLast - Internal::ValueText::kFirst)
    throw EQorException(QStringLiteral("Текстът съдържа твърде много стойности!"));
  // Both lists grow together so that one index serves them; the character returned encodes the
  // index just added.
  values_.append(value);
  chosen_.append(chosen);
  return QString(QChar(char16_t(Internal::ValueText::kFirst + values_.size() - 1)));
}

// Private-use characters already in the text are stored as values of their own. Left in place they
// would be read as indexes and show some other value.
void TValueText::appendWritten(QStringView text)
{
  qsizetype from = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isStandIn(text.at(i)))
      continue;
    written_ += text.mid(from, i - from);
    written_ += hold(text.mid(i, 1).toString());
    from = i + 1;
  }
  written_ += text.mid(from);
}

// A value that follows directly on another with the same chosen flag is joined to it: "12" and
// then "34" make one value "1234" behind a single character.
void TValueText::appendValue(QStringView value, bool chosen)
{
  if (!written_.isEmpty() && isStandIn(written_.back())) {
    const qsizetype index = written_.back().unicode() - Internal::ValueText::kFirst;
    // A different flag needs its own entry, as the flag applies to the whole value.
    if (index < values_.size() && chosen_.at(index) == chosen) {
      values_[index] += value;
      return;
    }
  }
  written_ += hold(value.toString(), chosen);
}

// Accepts any slice of the written text. It makes one pass, so private-use characters inside a
// value are copied and not looked up again.
QString TValueText::filled(QStringView part) const
{
  QString out;
  out.reserve(part.size());
  for (const QChar c : part) {
    const qsizetype index = c.unicode() - Internal::ValueText::kFirst;
    if (isStandIn(c) && index < values_.size())
      out += values_.at(index);
    else
      out += c;
  }
  return out;
}

// Applies f to each value and to each run of written text between values, never across a border,
// so f must not depend on neighbouring text. The values keep their number and order, so the
// indexes stay valid.
void TValueText::transformEach(const std::function<QString(const QString&)>& f)
{
  for (QString& value : values_)
    value = f(value);
  QString out;
  qsizetype from = 0;
  // Runs one step past the end so that the text after the last value is transformed too.
  for (qsizetype i = 0; i <= written_.size(); ++i) {
    if (i < written_.size() && !isStandIn(written_.at(i)))
      continue;
    if (i > from)
      out += f(written_.mid(from, i - from));
    if (i < written_.size())
      out += written_.at(i);
    from = i + 1;
  }
  written_ = out;
}

// Splits the filled text at spaces and marks pieces that hold at least one character of a value:
// written "No " followed by the value "12 34" gives "No" unmarked, then "12" and "34" marked.
QList<std::pair<QString, bool>> TValueText::piecesAtBlanks() const
{
  QList<std::pair<QString, bool>> pieces;
  QString piece;
  bool fromValue = false;
  const auto cut = [&] {
    // Repeated, leading and trailing spaces leave nothing between them and make no piece.
    if (!piece.isEmpty())
      pieces.append({piece, fromValue});
    piece.clear();
    fromValue = false;
  };
  const auto take = [&](QChar c, bool value) {
    if (c == QLatin1Char(' ')) {
      cut();
      return;
    }
    piece += c;
    // The mark stays until the next cut, so written "A" directly before the value "1" gives the
    // piece "A1", marked.
    fromValue = fromValue || value;
  };
  for (const QChar c : written_) {
    const qsizetype index = c.unicode() - Internal::ValueText::kFirst;
    if (!isStandIn(c) || index >= values_.size()) {
      take(c, false);
      continue;
    }
    // Values go through the same cutting character by character; an empty value adds nothing and
    // marks nothing.
    for (const QChar v : values_.at(index))
      take(v, true);
  }
  // The last piece has no space after it and is closed here.
  cut();
  return pieces;
}
