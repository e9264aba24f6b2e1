/*
 * Wraps a text with embedded font codes into a box on the page canvas, or writes it unwrapped into
 * a text output. Parsing fills items_, which stays for repeated printing; BuildWords expands it
 * into words_, a working list that LayoutLine may split further and that is cleared after use. For
 * the canvas, LayoutLine picks the words of a line while measuring in the current font, and
 * PrintLine then replays the same range to draw it. PrintInColor first tries a shortcut for plain
 * one-line texts and falls back to parsing and printing in full.
 */
#include "PrintTextBox.h"

#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "QorException.h"
#include "ValueText.h"

#include <algorithm>
#include <array>

namespace Internal::PrintTextBoxImpl {

const QString kBreakWord = QStringLiteral("#np");

// The order of the names must follow TWordInfo::Code, because the index plus one is the code:
// "FontSize" at index 5 gives 6. An unknown name gives 0.
int CodeNumber(const QString& name)
{
  static const char* const names[] = {"Bold", "Italic", "Underline", "StrikeOut", "FontName", "FontSize", "FontColor"};
  for (int i = 0; i < 7; ++i) {
    if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
      return i + 1;
  }
  return 0;
}

// Other values, an empty one included, switch the attribute off.
bool IsTrue(const QString& value)
{
  return value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// Reads hexadecimal after a "$" and decimal otherwise, so "$FF" and "255" both give 255. An empty
// text raises the error as well.
qint64 ReadColor(const QString& text)
{
  bool ok = false;
  // Read in place: a table gives every cell its colour code.
  const QStringView t = QStringView(text).trimmed();
  const qint64 value = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
  if (!ok)
    throw EQorException(QStringLiteral("\"%1\" не е цвят!").arg(text));
  return value;
}

} // namespace Internal::PrintTextBoxImpl

using namespace Internal::PrintTextBoxImpl;

// Red stands in the lowest byte: 255 is pure red, and 0xFF8000 gives red 0, green 128, blue 255.
// Bits above the third byte are ignored.
QColor DescriptionColor(qint64 value)
{
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

TPrintTextBox::TPrintTextBox(const TPrintContext& context, bool placeholdersOff)
    : TPrintObj(context), placeholdersOff_(placeholdersOff)
{
}

void TPrintTextBox::ParseText(const QString& source)
{
  items_.clear();
  ParseTrimmed(TrimText(source, false, 2));
}

void TPrintTextBox::ParseTextInColor(const QString& source, qint64 color)
{
  items_.clear();
  // A cell's colour code and its one word, most often: room for a few items
  // at once instead of growing item by item.
  items_.reserve(4);
  // The number is written in decimal, which ReadColor reads back when the code is applied. It
  // stands first, so a FontColor code inside the text still overrides it.
  items_.append({TWordInfo::FontCode, TWordInfo::FontColor, QString::number(color)});
  // What follows a code at the text's start: the text's end trimmed as the
  // whole text's, its start as the text between words.
  ParseTrimmed(TrimText(TrimText(source, false, 1), !removeSpecChars, 0));
}

void TPrintTextBox::ParseTrimmed(QString text)
{
  const bool blanksOnly = !removeSpecChars;
  // A text without font codes ("{C." or "C." words) or "#" markers is its
  // words between blanks, each trimmed as below (most cell values are one
  // word).
  if (!text.contains(QLatin1Char('{')) && !text.contains(QLatin1Char('#')) && !text.contains(QLatin1String("C."))) {
    if (!text.contains(QLatin1Char(' '))) {
      if (!text.isEmpty())
        items_.append({TWordInfo::Word, 0, text});
      return;
    }
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString token = TrimText(part, blanksOnly, 2);
      if (!token.isEmpty())
        items_.append({TWordInfo::Word, 0, token});
    }
    return;
  }
  const auto add = [this](QString token) {
    // Done after the text was cut at blanks, so "A#spB" stays one item holding "A B".
    token.replace(QLatin1String("#sp"), QLatin1String(" "));
    // The search starts behind the opening "C.". A token that lacks either mark is kept as an
    // ordinary word.
    const qsizetype close = token.indexOf(QLatin1String(".C"), 2);
    if (!token.startsWith(QLatin1String("C.")) || close < 0) {
      items_.append({TWordInfo::Word, 0, token});
      return;
    }
    const QString entries = token.mid(2, close - 2) + token.mid(close + 2);
    // One code may hold several entries: Bold="True",FontSize="12" gives two items. The value is
    // what stands between the first two quotes, and is empty when there are none.
    for (const QString& entry : entries.split(QLatin1Char(','))) {
      if (entry.trimmed().isEmpty())
        continue;
      const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed();
      const int code = CodeNumber(name);
      if (code == 0)
        throw EQorException(QStringLiteral("Непознат код за шрифт \"%1\"!").arg(name));
      items_.append({TWordInfo::FontCode, code, entry.section(QLatin1Char('"'), 1, 1)});
    }
  };
  while (!text.isEmpty()) {
    QString token;
    // The token keeps its "C." and ".C" but loses the braces, so both spellings of a code look
    // alike to add. Without a closing ".C}" the whole rest of the text becomes one token.
    if (text.startsWith(QLatin1String("{C."))) {
      const qsizetype close = text.indexOf(QLatin1String(".C}"));
      token = close < 0 ? text.mid(1) : text.mid(1, close + 1);
      text = close < 0 ? QString() : text.mid(close + 3);
    } else {
      const qsizetype blank = text.indexOf(QLatin1Char(' '));
      const qsizetype brace = text.indexOf(QLatin1String("{C."));
      const qsizetype braceClose = text.indexOf(QLatin1String(".C}"));
      // A code may follow a word without a blank, as in Total{C.Bold="True".C}. The word is cut
      // off at the brace, and the code, now at the start of the text, is taken in the next round.
      if (brace > 0 && braceClose >= 0 && (blank < 0 || braceClose < blank)) {
        token = text.left(brace);
        text = text.mid(brace);
      } else if (blank >= 0) {
        token = text.left(blank);
        text = text.mid(blank + 1);
      } else {
        token = text;
        text.clear();
      }
    }
    token = TrimText(token, blanksOnly, 2);
    if (!token.isEmpty())
      add(token);
    text = TrimText(text, blanksOnly, 2);
  }
}

// Works on a copy, because LayoutLine splits long words in words_ while items_ must stay whole for
// the next print or count. Font codes are copied unexpanded, and with placeholders off the words
// are too.
void TPrintTextBox::BuildWords()
{
  words_.clear();
  words_.reserve(items_.size());
  const bool blanksOnly = !removeSpecChars;
  for (const TWordInfo& item : items_) {
    if (item.kind == TWordInfo::FontCode || placeholdersOff_) {
      words_.append(item);
      continue;
    }
    const TValueText held = ExpandValues(item.text, blanksOnly);
    const QString text = held.text();
    if (text.isEmpty()) {
      // An empty value still leaves a word behind, so a text made of it alone takes a line in
      // CountLines instead of none.
      words_.append({TWordInfo::Word, 0, QString()});
      continue;
    }
    const auto addPart = [this, blanksOnly](const QString& part) {
      QString piece = TrimText(part, blanksOnly, 2);
      if (piece.isEmpty())
        return;
      ExpandText(piece, blanksOnly);
      // Trimmed a second time because the expansion may have changed the ends or left nothing.
      piece = TrimText(piece, blanksOnly, 2);
      if (!piece.isEmpty())
        words_.append({TWordInfo::Word, 0, piece});
    };
    if (held.hasValues()) {
      // Only what the description wrote is expanded once more: a piece that
      // holds a value prints as it stands.
      for (const auto& [part, fromValue] : held.piecesAtBlanks()) {
        if (!fromValue) {
          addPart(part);
        } else if (const QString piece = TrimText(part, blanksOnly, 2); !piece.isEmpty()) {
          words_.append({TWordInfo::Word, 0, piece});
        }
      }
      continue;
    }
    // Most values are one word: the text is cut only when it holds blanks.
    if (!text.contains(QLatin1Char(' '))) {
      addPart(text);
      continue;
    }
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      addPart(part);
  }
}

// Changes the canvas font from here on, so the codes must run in text order. A size or colour that
// cannot be read raises here, during layout or printing, and not while parsing.
void TPrintTextBox::ApplyCode(const TWordInfo& item) const
{
  QorPageCanvas* canvas = context_.canvas;
  switch (item.code) {
  case TWordInfo::Bold:
    canvas->setBold(IsTrue(item.text));
    break;
  case TWordInfo::Italic:
    canvas->setItalic(IsTrue(item.text));
    break;
  case TWordInfo::Underline:
    canvas->setUnderline(IsTrue(item.text));
    break;
  case TWordInfo::StrikeOut:
    canvas->setStrikeOut(IsTrue(item.text));
    break;
  case TWordInfo::FontName:
    canvas->setFontName(item.text);
    break;
  case TWordInfo::FontSize: {
    bool ok = false;
    const double size = StrToFloatQor(item.text, &ok);
    if (!ok)
      throw EQorException(QStringLiteral("\"%1\" не е размер на шрифт!").arg(item.text));
    canvas->setFontSize(size);
    break;
  }
  case TWordInfo::FontColor:
    canvas->setFontColor(DescriptionColor(ReadColor(item.text)));
    break;
  default:
    break;
  }
}

// Takes words greedily from index until one does not fit, a forced break comes or the text ends.
// Font codes are applied on the way, so the words behind them are measured in the right font and
// the canvas is left with the font of the line's end. The caller has to restore the earlier font
// before printing the line.
bool TPrintTextBox::LayoutLine(int& index, bool& firstLine, Line& line)
{
  QorPageCanvas* canvas = context_.canvas;
  const bool lineFirst = firstLine;
  const double available = endX - beginX - (lineFirst ? firstRowDisplaceX : 0);
  const double space = canvas->textWidth(QStringLiteral(" "));
  double width = 0;
  int count = 0;
  bool nextFirst = false;
  bool ended = false;
  bool ok = true;
  const int start = index;
  line = Line();
  line.available = available;
  line.begin = index;
  const auto alignLine = [&](bool justify) { AlignLine(line, width, count, space, justify); };
  while (index < words_.size()) {
    const TWordInfo& word = words_.at(index);
    if (word.kind == TWordInfo::FontCode) {
      ApplyCode(word);
      ++index;
      continue;
    }
    const double blank = width > 0 ? space : 0;
    // The break word belongs to the line it ends, and PrintLine skips it. The line after it counts
    // as a first line again and gets the indent. In a block text the line before the break is
    // spread like a full one.
    if (word.text == kBreakWord) {
      alignLine(true);
      ++index;
      nextFirst = true;
      ended = true;
      break;
    }
    const double wordWidth = canvas->textWidth(word.text);
    if (wordWidth + width + blank > available) {
      // With a word already on the line, index stays at the one that did not fit, and it opens the
      // next line.
      if (count > 0) {
        alignLine(true);
      } else {
        // A single word wider than the line is cut by characters: with 10 mm available and letters
        // 3 mm wide, "ABCDE" gives "ABC" here and "DE" as a new word for the next line. Such a
        // line starts at the left edge whatever the alignment.
        int fit = 0;
        while (fit < word.text.size() && canvas->textWidth(word.text.left(fit + 1)) <= available)
          ++fit;
        line.x = beginX;
        line.gap = 0;
        if (fit == 0) {
          ShowErrorMsg(QStringLiteral("Некоректно зададени параметри за печат на \"Блоков текст\"!"));
          ok = false;
        } else {
          // Taken before the entry is shortened, because word refers to that same entry.
          const QString rest = word.text.mid(fit);
          words_[index].text = word.text.left(fit);
          words_.insert(index + 1, {TWordInfo::Word, 0, rest});
          ++index;
        }
      }
      ended = true;
      break;
    }
    width += wordWidth + blank;
    ++count;
    ++index;
  }
  if (!ended) {
    alignLine(false);
    line.gap = space;
  }
  if (lineFirst && align != paRight)
    line.x += firstRowDisplaceX;
  // After a failure the range is empty, so PrintLine draws nothing for it.
  line.end = ok ? index : start;
  if (ok && index == start)
    ++index;
  firstLine = nextFirst;
  return ok;
}

void TPrintTextBox::AlignLine(Line& line, double width, int count, double space, bool justify) const
{
  switch (align) {
  case paRight:
    line.x = endX - width;
    line.gap = space;
    break;
  case paCenter:
    line.x = beginX + (line.available - width) / 2;
    line.gap = space;
    break;
  case paBlock:
    line.x = beginX;
    // The width already includes one blank between words, so only the remainder is shared out: 100
    // available, 70 used, 4 words and a blank of 2 give 2 + 30 / 3 = 12. A lone word has no gap to
    // widen and stays at the left.
    line.gap = !justify ? space : count >= 2 ? space + (line.available - width) / (count - 1) : 0;
    break;
  default:
    line.x = beginX;
    line.gap = space;
    break;
  }
}

void TPrintTextBox::PrintLine(const Line& line)
{
  QorPageCanvas* canvas = context_.canvas;
  double x = line.x;
  for (int i = line.begin; i < line.end; ++i) {
    const TWordInfo& word = words_.at(i);
    if (word.kind == TWordInfo::FontCode) {
      ApplyCode(word);
      continue;
    }
    if (word.text == kBreakWord)
      continue;
    QString text = word.text;
    double width = canvas->textWidth(text);
    // Characters cut here are dropped, not carried to the next line.
    while (!text.isEmpty() && width > line.available) {
      text.chop(1);
      width = canvas->textWidth(text);
    }
    if (!charSpacing) {
      if (!text.isEmpty())
        canvas->printLeft(text, x);
      x += width + line.gap;
    } else {
      // Each character advances by the fixed pitch whatever its own width, and a word end adds one
      // more step. From x = 10 with a pitch of 5, "AB C" puts A at 10, B at 15 and C at 25. The
      // alignment's gap is not used.
      for (const QChar c : text) {
        canvas->printLeft(QString(c), x);
        x += charSpacingValue;
      }
      x += charSpacingValue;
    }
  }
}

void TPrintTextBox::PrintToReport()
{
  QorPageCanvas* canvas = context_.canvas;
  if (!canvas)
    return;
  BuildWords();
  ApplyFont();
  // Two fonts are tracked because the codes of a line run twice, once in the layout and once in
  // the printing. Each pass has to start with the font its own previous line ended with.
  QorPageFont measuring = canvas->font();
  QorPageFont printing = measuring;
  int index = 0;
  bool firstLine = true;
  double height = 0;
  int lineNumber = 0;
  while (index < words_.size()) {
    canvas->setFont(measuring);
    Line line;
    const bool ok = LayoutLine(index, firstLine, line);
    measuring = canvas->font();
    canvas->setFont(printing);
    // With skipLines = 2 the lines numbered 0 and 1 are laid out but not drawn.
    const bool shown = lineNumber++ >= skipLines;
    if (shown) {
      PrintLine(line);
      height += canvas->lineHeight();
    } else {
      for (int i = line.begin; i < line.end; ++i)
        if (words_.at(i).kind == TWordInfo::FontCode)
          ApplyCode(words_.at(i));
    }
    printing = canvas->font();
    // The limit is checked after a line is printed, so the line that reaches it still appears:
    // with maxHeight 10 and lines of 4 mm, three are printed. A maxHeight of 0 sets no limit.
    if (!ok || index >= words_.size() || (maxHeight > 0 && height >= maxHeight))
      break;
    if (shown)
      NewLine();
  }
  // Ends the last line, and also moves on once when there were no words at all.
  NewLine();
  words_.clear();
}

// Must give the same result as ParseTextInColor with PrintToReport. The false returns come before
// anything is drawn, so the caller can start over with the full layout; the font set meanwhile is
// applied afresh there.
bool TPrintTextBox::PrintPlainLine(const QString& source, qint64 color)
{
  QorPageCanvas* canvas = context_.canvas;
  if (!canvas || !placeholdersOff_ || !removeSpecChars || charSpacing || skipLines > 0)
    return false;
  // The text as ParseTextInColor trims it; a plain one has no font codes
  // and no markers.
  const QString text = TrimText(source, false, 2);
  char16_t previous = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'{' || u == u'#' || (u == u'.' && previous == u'C'))
      return false;
    previous = u;
  }
  // As PrintToReport: the box's font, the colour code applied.
  ApplyFont();
  if (!plainColor_ || plainColor_->first != color)
    plainColor_.emplace(color, DescriptionColor(color));
  canvas->setFontColor(plainColor_->second);
  // Kept words are as wide as kept while the font measures alike.
  const QorPageFont& measuring = canvas->font();
  // A changed font makes the kept widths wrong, so the whole store is emptied. The colour is not
  // compared.
  if (measuring.family != keptFont_.family || measuring.size != keptFont_.size || measuring.bold != keptFont_.bold ||
      measuring.italic != keptFont_.italic || measuring.underline != keptFont_.underline ||
      measuring.strikeOut != keptFont_.strikeOut) {
    keptWords_.fill(KeptWord());
    keptFont_ = measuring;
  }
  // The words as ParseTrimmed cuts a plain text (between blanks, each
  // trimmed), laid out as LayoutLine lays out a first line; no more than a
  // cell holds, kept here.
  constexpr int kMaxWords = 8;
  std::array<QString, kMaxWords> words;
  std::array<double, kMaxWords> widths{};
  Line line;
  // The line handled here is always the text's first, so the indent is always taken off.
  line.available = endX - beginX - firstRowDisplaceX;
  // A blank's width matters from a second word on: measured then.
  double space = -1;
  const auto blankWidth = [&] {
    if (space < 0)
      space = canvas->textWidth(QStringLiteral(" "));
    return space;
  };
  double width = 0;
  int count = 0;
  bool ended = false;
  for (qsizetype at = 0; at < text.size() && !ended;) {
    qsizetype next = text.indexOf(QLatin1Char(' '), at);
    if (next < 0)
      next = text.size();
    qsizetype begin = at;
    qsizetype end = next;
    at = next + 1;
    while (begin < end && text.at(begin).unicode() <= 32)
      ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
      --end;
    if (begin == end)
      continue;
    // A ninth word sends the text to the full layout.
    if (count == kMaxWords)
      return false;
    const QStringView piece = QStringView(text).sliced(begin, end - begin);
    // Numbers, amounts and dates (no letters) differ from row to row and are
    // summed from their characters' advances: only words with letters are kept.
    const bool lettered = std::any_of(piece.begin(), piece.end(), [](QChar c) {
      const char16_t u = c.unicode();
      return u >= 0x80 || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    });
    const auto found = lettered ? std::find_if(keptWords_.begin(), keptWords_.end(),
                                               [piece](const KeptWord& kept) {
                                                 return kept.text.size() == piece.size() && kept.text == piece;
                                               })
                                : keptWords_.end();
    QString word;
    double wordWidth = 0;
    if (found != keptWords_.end()) {
      word = found->text;
      wordWidth = found->width;
    } else {
      // A text of one word is that word.
      word = piece.size() == text.size() ? text : piece.toString();
      wordWidth = canvas->textWidth(word);
      if (lettered) {
        // The store is a ring of 32 entries in which the oldest one is overwritten.
        keptWords_[keptNext_] = {word, wordWidth};
        keptNext_ = (keptNext_ + 1) % keptWords_.size();
      }
    }
    const double before = width > 0 ? blankWidth() : 0;
    if (wordWidth + width + before > line.available) {
      // A first word wider than the box is split by the general layout.
      if (count == 0)
        return false;
      ended = true;
      break;
    }
    width += wordWidth + before;
    words[std::size_t(count)] = std::move(word);
    widths[std::size_t(count)] = wordWidth;
    ++count;
  }
  // Words left over go on to the next lines unless the first line reaches
  // the height limit.
  if (ended && !(maxHeight > 0 && canvas->lineHeight() >= maxHeight))
    return false;
  // parsedItems() is empty after a plain line, so an earlier text cannot be printed again by
  // mistake.
  items_.clear();
  // The gap after a line's last word moves nothing.
  const double gapSpace = count >= 2 ? blankWidth() : 0;
  // A line with words left over is spread in a block text, while one that ends the text keeps
  // plain blanks.
  AlignLine(line, width, count, gapSpace, ended);
  if (!ended)
    line.gap = gapSpace;
  if (align != paRight)
    line.x += firstRowDisplaceX;
  double x = line.x;
  for (int i = 0; i < count; ++i) {
    canvas->printLeftMeasured(words[std::size_t(i)], x, widths[std::size_t(i)]);
    x += widths[std::size_t(i)] + line.gap;
  }
  NewLine();
  return true;
}

void TPrintTextBox::PrintInColor(const QString& text, qint64 color)
{
  if (PrintPlainLine(text, color))
    return;
  ParseTextInColor(text, color);
  PrintToReport();
}

void TPrintTextBox::RichText(TTextTarget& target)
{
  // The element's font and paragraph, then the words with the font codes
  // applied between them.
  target.SetFont(font);
  const int first = qRound(beginX);
  // A negative displacement counts as 0 here, unlike on the canvas. The positions are rounded to
  // whole numbers: beginX 10.4 with a displacement of 5 passes 15 and -5.
  const int displace = firstRowDisplaceX > 0 ? qRound(firstRowDisplaceX) : 0;
  target.SetParagraph(first + displace, -displace, qRound(endX), align);
  QString text;
  for (int i = 0; i < words_.size(); ++i) {
    const TWordInfo& word = words_.at(i);
    if (word.kind == TWordInfo::FontCode) {
      // The text gathered so far has to go out before the code changes the font, or it would
      // appear in the new one.
      target.Write(text);
      text.clear();
      target.ApplyFontCode(word.code, word.text);
      continue;
    }
    if (word.text == kBreakWord)
      text += QLatin1String("\r\n");
    else
      text += QString(word.text).replace(QLatin1String("#sp"), QLatin1String(" "));
    if (i + 1 < words_.size())
      text += QLatin1Char(' ');
  }
  words_.clear();
  target.Write(text);
  if (newLineInTheEnd)
    target.NewLine();
}

// Lays the text out as PrintToReport does but draws nothing, and takes no notice of maxHeight or
// skipLines. A line that cannot be laid out is counted before the loop stops.
int TPrintTextBox::CountLines()
{
  QorPageCanvas* canvas = context_.canvas;
  if (!canvas)
    return 0;
  const double x = canvas->x();
  const double y = canvas->y();
  const double top = canvas->lineTop();
  const bool atLineTop = canvas->atLineTop();
  const QorPageFont font = canvas->font();
  BuildWords();
  ApplyFont();
  int index = 0;
  int lines = 0;
  bool firstLine = true;
  while (index < words_.size()) {
    Line line;
    ++lines;
    if (!LayoutLine(index, firstLine, line))
      break;
  }
  words_.clear();
  canvas->setFont(font);
  // A canvas that stood at a line top is put back through gotoLineTop, and otherwise by its plain
  // coordinates.
  if (atLineTop)
    canvas->gotoLineTop(x, top);
  else
    canvas->gotoXY(x, y);
  return lines;
}

void TPrintTextBox::PrintToText(TTextTarget target)
{
  BuildWords();
  if (target.IsRich()) {
    RichText(target);
    return;
  }
  QStringList& lines = *target.Lines();
  QString text;
  qsizetype length = 0;
  // Room for the words and a blank after each, so the text is not reallocated while it grows.
  for (const TWordInfo& word : std::as_const(words_))
    length += word.text.size() + 1;
  text.reserve(length);
  for (int i = 0; i < words_.size(); ++i) {
    const TWordInfo& word = words_.at(i);
    if (word.kind == TWordInfo::FontCode)
      continue;
    if (word.text == kBreakWord)
      text += QLatin1String("\r\n");
    else if (word.text.contains(QLatin1Char('#')))
      text += QString(word.text).replace(QLatin1String("#sp"), QLatin1String(" "));
    else
      text += word.text;
    if (i + 1 < words_.size())
      text += QLatin1Char(' ');
  }
  words_.clear();
  if (!text.contains(QLatin1Char('\r'))) {
    AppendToLastLine(lines, text);
    if (newLineInTheEnd)
      lines.append(QString());
    return;
  }
  const QStringList parts = text.split(QStringLiteral("\r\n"));
  // The first part continues the line already begun in the output, and the later ones open new
  // lines: the words A, #np, B add "A " to the last line and then append " B".
  AppendToLastLine(lines, parts.first());
  for (qsizetype i = 1; i < parts.size(); ++i)
    lines.append(parts.at(i));
  // An empty line is opened so that the next output starts there and does not join this text.
  if (newLineInTheEnd)
    lines.append(QString());
}
