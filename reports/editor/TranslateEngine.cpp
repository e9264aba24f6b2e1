/*
 * Translates text by longest match against a dictionary file of "source@translation" lines.
 * Translate reads the file afresh, cuts each source line at the static symbols and hands the
 * stretches between them to TranslateSegment, which takes tokens from NextToken and stops at the
 * first one without an entry. That stop leaves the word and its stretch in members, so a caller
 * can ask for a translation, store it with AddWord and run the pass again. Changes to the
 * dictionary go through writeDictionary, which replaces the whole file, and reach the matching at
 * the next Translate.
 */
#include "TranslateEngine.h"

#include "GlobalUFiles.h"
#include "GlobalUText.h"
#include "QorException.h"
#include "ReportTextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>


namespace Internal::TranslateEngineImpl {

bool isSign(QChar c)
{
  return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') || c == QLatin1Char(',');
}

bool isSentenceEnd(const QString& source)
{
  return source == QLatin1String(".") || source == QLatin1String("?") || source == QLatin1String("!");
}

QByteArray lineBytes(const QString& line) { return WideStringToString(line, 1251) + "\r\n"; }

QString fileError(const QString& path)
{
  return QStringLiteral("Грешка при запис във файла \"%1\"!").arg(QDir::toNativeSeparators(path));
}

} // namespace Internal::TranslateEngineImpl

using namespace Internal::TranslateEngineImpl;

TTranslateEngine::TTranslateEngine(const QString& folder) : folder_(folder) {}

// Computed at each call, so an empty folder follows ProgramFolder() and nothing is cached.
QString TTranslateEngine::dictionaryPath() const
{
  const QString dir = folder_.isEmpty() ? ProgramFolder() : folder_;
  return QDir(dir).filePath(QStringLiteral("rech.rec"));
}

QString TTranslateEngine::CollapseSpaces(const QString& text)
{
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c == QLatin1Char(' ') && out.endsWith(QLatin1Char(' ')))
      continue;
    out += c;
  }
  return out;
}

bool TTranslateEngine::IsCapital(QChar c)
{
  const ushort u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 0x0410 && u <= 0x042F);
}

// A digit anywhere before the first space takes that whole run, signs included: "end.5 x" gives
// "end.5". Otherwise "ab, cd" gives "ab" with width 2, and "ab  cd" gives "ab" with width 4, as
// both spaces count. Text without a token gives an empty one, which callers must test.
TTranslateEngine::Token TTranslateEngine::NextToken(const QString& text)
{
  Token t;
  const qsizetype space = text.indexOf(QLatin1Char(' '));
  const QString first = space < 0 ? text : text.left(space);
  for (QChar c : first)
    if (c.isDigit()) {
      t.text = first;
      t.width = int(first.size());
      t.word = false;
      return t;
    }
  qsizetype from = 0;
  while (from < text.size()) {
    qsizetype i = from;
    const qsizetype last = text.size() - 1;
    // Stops at the last character even when it is a letter, so text[i] below stays in range; the
    // branches then decide whether that character belongs to the token.
    while (i < last && text[i] != QLatin1Char(' ') && !isSign(text[i]))
      ++i;
    QString token;
    if (isSign(text[from]) && i == from)
      token = text.mid(from, 1);
    else if (i == last && text[i] != QLatin1Char(' ') && !isSign(text[i]))
      token = text.mid(from, i - from + 1);
    else
      token = text.mid(from, i - from);
    token = token.trimmed();
    if (!token.isEmpty()) {
      t.text = token;
      t.width = int(token.size());
      if (text[i] == QLatin1Char(' ')) {
        ++t.width;
        for (qsizetype j = i + 1; j < text.size() && text[j] == QLatin1Char(' '); ++j)
          ++t.width;
      }
      return t;
    }
    // Nothing but a space stood here, so the search goes on behind it.
    from = i + 1;
  }
  return t;
}

QStringList TTranslateEngine::readLines() const
{
  QFile f(dictionaryPath());
  if (!f.open(QIODevice::ReadOnly))
    throw EQorException(QStringLiteral("Речникът \"%1\" не може да бъде прочетен!")
                            .arg(QDir::toNativeSeparators(dictionaryPath())));
  QStringDecoder decoder("windows-1251");
  const QString text = decoder.decode(f.readAll());
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r')))
      l.chop(1);
  // The line end after the last entry makes split() return one empty string more; an empty file
  // also comes out as no lines.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

void TTranslateEngine::appendLine(const QString& line)
{
  // The dictionary is written whole with the line added: old or new, never
  // half, and never through a link planted at its name.
  QByteArray bytes;
  QFile f(dictionaryPath());
  // An existing file that cannot be read must stop the append, because going on with empty bytes
  // would replace the whole dictionary by the one new line. A file that does not exist simply
  // starts with this line.
  if (f.exists() && !f.open(QIODevice::ReadOnly))
    throw EQorException(fileError(dictionaryPath()));
  if (f.isOpen())
    bytes = f.readAll();
  // Closed before the replacement, since Windows may refuse to replace a file that is still open.
  f.close();
  writeDictionary(bytes + lineBytes(line));
}

void TTranslateEngine::replaceDictionary(const QStringList& lines)
{
  QByteArray bytes;
  for (const QString& l : lines)
    bytes += lineBytes(l);
  writeDictionary(bytes);
}

void TTranslateEngine::writeDictionary(const QByteArray& bytes)
{
  const QString error = WriteFileReplacing(dictionaryPath(), bytes);
  if (!error.isEmpty())
    throw EQorException(fileError(dictionaryPath()), error);
}

bool TTranslateEngine::Translate(const QStringList& source, QStringList& translation)
{
  translation.clear();
  missing_.clear();
  if (!QFileInfo::exists(dictionaryPath())) {
    writeDictionary(QByteArray());
    return true;
  }
  entries_.clear();
  symbols_.clear();
  for (const QString& line : readLines()) {
    const qsizetype at = line.indexOf(QLatin1Char('@'));
    if (at < 0)
      continue;
    // "@|" makes '|' a symbol. The line also becomes an entry with an empty source, which
    // TranslateSegment passes over.
    if (at == 0 && line.size() >= 2)
      symbols_ << line[1];
    entries_.push_back({line.left(at), line.mid(at + 1)});
  }
  sentenceStart_ = false;
  for (const QString& sourceLine : source) {
    QString line = sourceLine.trimmed();
    if (!keepLengths)
      line = CollapseSpaces(line).trimmed();
    QString segment, output, part;
    // Counts the characters since the last static symbol, including spaces that are later trimmed
    // from the segment, so that the translation can be padded back to the room the original had.
    int width = 0;
    const qsizetype last = line.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
      const QChar c = line[i];
      ++width;
      segment += c;
      bool isStatic = symbols_.contains(c);
      // A hyphen registered as a symbol counts as one at the line's end or before another hyphen
      // or a digit. In "a-b" it stays part of the word, while "--" and "-5" are cut at it.
      if (isStatic && c == QLatin1Char('-'))
        isStatic = i == last || line[i + 1] == QLatin1Char('-') || line[i + 1].isDigit();
      if (isStatic) {
        // The symbol itself belongs neither to the segment nor to its width.
        --width;
        segment.chop(1);
        segment = CollapseSpaces(segment.trimmed()).trimmed();
        if (!TranslateSegment(segment, width, part))
          return false;
        if (i == last || line[i + 1] != QLatin1Char(' ')) {
          output += part + c;
          width = 0;
        } else {
          output += part + c + QLatin1Char(' ');
          // The space after the symbol is already written here, and the next round counts it
          // again; starting at -1 cancels that. For "| ab  |" the second symbol finds width 4
          // ("ab" and two spaces), so the output keeps the 7 characters of the source.
          width = -1;
        }
        segment.clear();
      } else if (i == last) {
        segment = CollapseSpaces(segment.trimmed()).trimmed();
        if (!TranslateSegment(segment, width, part))
          return false;
        output += part;
      }
    }
    if (!output.isEmpty())
      translation << output;
  }
  return true;
}

bool TTranslateEngine::TranslateSegment(const QString& segment, int width, QString& result)
{
  segment_ = segment;
  // The sentence flag does not reach over a static symbol or a line end: the first word of a
  // segment gets a capital just when the source has one.
  if (!segment.isEmpty())
    sentenceStart_ = false;
  result.clear();
  QString rest = segment;
  while (!rest.isEmpty()) {
    // Matching runs on the lower case copy, as entries are stored that way; rest keeps the
    // original case for the IsCapital test.
    const QString lowerRest = rest.toLower();
    const Token token = NextToken(lowerRest);
    // Without a token rest would not get shorter and the loop would not end.
    if (token.text.isEmpty())
      break;
    // Copied without a dictionary lookup. The sentence flag is left as it is, so in "end. 5 days"
    // the word after the number still gets the capital.
    if (!token.word) {
      result += token.text.toUpper() + QLatin1Char(' ');
      rest = rest.mid(token.text.size()).trimmed();
      continue;
    }
    // The longest source the text goes on with; equal lengths keep file order.
    const Entry* best = nullptr;
    // With entries "a" and "a b", the text "a b c" takes "a b" and goes on with "c". Signs are
    // looked up like words, so a "." without an entry is reported as missing unless it is a static
    // symbol. Skipping empty sources guarantees that each match shortens rest.
    for (const Entry& e : entries_)
      if (!e.source.isEmpty() && e.source.startsWith(token.text) && lowerRest.startsWith(e.source) &&
          (!best || e.source.size() > best->source.size()))
        best = &e;
    if (!best) {
      missing_ = token.text;
      result.clear();
      return false;
    }
    // Removes the space written after the previous word, so the sign stands directly behind it.
    if (isSign(best->source[0]))
      result = result.trimmed();
    QString translated = best->translation;
    if (!translated.isEmpty() && (sentenceStart_ || IsCapital(rest[0])))
      translated[0] = translated[0].toUpper();
    if (keepLengths) {
      if (translated.size() < token.width) {
        while (translated.size() < token.width - 2)
          translated += QLatin1Char(' ');
      } else if (translated.size() > token.width) {
        const QString remainder = lowerRest.mid(translated.size());
        for (qsizetype j = 1; j < remainder.size() - 1 && remainder[j] == QLatin1Char(' '); ++j)
          translated += QLatin1Char(' ');
      }
    }
    result += translated + QLatin1Char(' ');
    sentenceStart_ = isSentenceEnd(best->source);
    rest = rest.mid(best->source.size()).trimmed();
  }
  result = result.trimmed();
  // The exact width is settled here, whatever the padding above did. With width 6, "12,5" becomes
  // two spaces and "12,5", while "ab" gets four spaces behind it; a longer result is cut.
  if (keepLengths) {
    if (result.size() < width) {
      bool numeric = true;
      for (QChar c : result)
        numeric = numeric && (c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.'));
      result = numeric ? result.rightJustified(width) : result.leftJustified(width);
    } else if (result.size() > width) {
      // left() returns the whole string for a negative count, hence the lower bound of 0.
      result = result.left(std::max(0, width));
    }
  }
  return true;
}

// The search ignores case and the added token comes in lower case: "good" in "Good morning"
// becomes "good morning", and in "Good." it becomes "good.".
QString TTranslateEngine::ExtendPhrase(const QString& phrase, const QString& text)
{
  const QString lower = text.toLower();
  const qsizetype at = lower.indexOf(phrase.toLower());
  if (phrase.isEmpty() || at < 0)
    return phrase;
  const QString after = lower.mid(at + phrase.size()).trimmed();
  const Token t = NextToken(after);
  if (t.text.isEmpty())
    return phrase;
  return isSentenceEnd(t.text) ? phrase + t.text : phrase + QLatin1Char(' ') + t.text;
}

// The new line goes to the end, and among sources of equal length the earlier line wins, so an
// entry that already exists has to be changed through Correct.
void TTranslateEngine::AddWord(const QString& source, const QString& translation)
{
  appendLine((source + QLatin1Char('@') + translation).toLower());
}

// Old lines of the source are dropped first, since an earlier one would win over the line added at
// the end. The source must not be empty: symbol lines have an empty source too and would be
// dropped with it.
void TTranslateEngine::Correct(const QString& source, const QString& translation)
{
  const QString key = source.toLower();
  QStringList kept;
  for (const QString& line : readLines()) {
    const qsizetype at = line.indexOf(QLatin1Char('@'));
    if (at >= 0 && line.left(at) == key)
      continue;
    kept << line;
  }
  kept << (key + QLatin1Char('@') + translation).toLower();
  replaceDictionary(kept);
}

QList<QChar> TTranslateEngine::Symbols() const
{
  QList<QChar> symbols;
  if (!QFileInfo::exists(dictionaryPath()))
    return symbols;
  for (const QString& line : readLines())
    if (line.startsWith(QLatin1Char('@')) && line.size() >= 2)
      symbols << line[1];
  return symbols;
}

// Each character is a separate rewrite of the file, so an exception part way leaves the earlier
// ones stored. A missing dictionary is created by the first of them.
void TTranslateEngine::AddSymbols(const QString& chars)
{
  const QList<QChar> known = Symbols();
  for (QChar c : chars)
    if (c != QLatin1Char(' ') && !known.contains(c))
      appendLine(QStringLiteral("@") + c);
}

void TTranslateEngine::RemoveSymbols(const QString& chars)
{
  const QList<QChar> known = Symbols();
  QList<QChar> gone;
  for (QChar c : chars)
    if (c != QLatin1Char(' ') && known.contains(c))
      gone << c;
  // Avoids a needless rewrite, and with a missing dictionary it returns before readLines would
  // throw.
  if (gone.isEmpty())
    return;
  QStringList kept;
  for (const QString& line : readLines())
    if (!(line.startsWith(QLatin1Char('@')) && line.size() >= 2 && gone.contains(line[1])))
      kept << line;
  replaceDictionary(kept);
}
