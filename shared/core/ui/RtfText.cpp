/*
 * Converts a QTextDocument to RTF bytes and RTF bytes back to a document. DocumentToRtf goes over
 * the blocks once for the fonts, once for the colours and once for the text, because both tables
 * stand before the text that refers to them by number. RtfToDocument scans the bytes once, keeps
 * the character state on a stack that follows the braces, and collects runs of text and a
 * paragraph record for each paragraph end. The document is filled from these two lists after the
 * scan has succeeded, so a failed read leaves it as it was.
 */
#include "RtfText.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <utility>
#include <vector>

namespace Internal::RtfTextImpl {

// The highest font number the reader takes (RTF writers number their fonts
// from 0 in a 16-bit field).
constexpr int MaxFontNumber = 32767;

void appendText(QByteArray& out, const QString& text)
{
  QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    const char16_t u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += char(u);
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u == QChar::LineSeparator || u == '\n') {
      out += "\\line ";
    } else if (u >= 0x20 && u < 0x80) {
      out += char(u);
    } else if (u < 0x20) {
      // The remaining control characters are dropped; tab and line feed were dealt with above.
      continue;
    } else {
      // A real question mark took the ASCII branch above, so a "?" from the encoder can only be
      // its substitute for a character that Windows-1251 lacks.
      const QByteArray b = encoder.encode(QStringView(&c, 1));
      if (b.size() == 1 && !encoder.hasError() && b != "?") {
        out += "\\'" + QByteArray::number(uchar(b.at(0)), 16).rightJustified(2, '0');
      } else {
        // \uN takes a signed 16-bit number; one fallback character follows.
        out += "\\u" + QByteArray::number(qint16(u)) + '?';
      }
    }
  }
}

// Character state of the reader. It is copied on "{" and restored on "}", so a change made inside
// a group ends with that group, and nested groups inherit skip and ucSkip. Sizes are in half
// points: 24 is 12 points.
struct State {
  int font = 0;
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int foreground = 0; // index into the colour table; 0 the automatic colour
  int background = 0;
  bool skip = false; // inside a destination that is not text
  int ucSkip = 1;
  // Leaves out skip and ucSkip, which do not change how text looks and so must not split a run.
  bool sameCharacters(const State& o) const
  {
    return font == o.font && halfPoints == o.halfPoints && bold == o.bold && italic == o.italic &&
           underline == o.underline && foreground == o.foreground && background == o.background;
  }
};

// The properties of one paragraph (\pard resets them). Indents in twips.
struct Paragraph {
  Qt::Alignment alignment = Qt::AlignLeft;
  int left = 0;
  int right = 0;
  int first = 0;
  bool bullet = false;
};

// Document pixels (a point is 4/3 of them) to twips (a point is 20) and back.
int pixelsToTwips(double pixels) { return qRound(pixels * 15); }
// A twip is 1/20 point and a pixel 3/4 point, so 15 twips make a pixel: 720 twips give 48 pixels.
double twipsToPixels(int twips) { return twips / 15.0; }

// The horizontal flags are tested one by one because the value may also carry vertical flags; with
// none of the three set the paragraph is left-aligned.
QByteArray alignmentWord(Qt::Alignment a)
{
  if (a & Qt::AlignHCenter)
    return "\\qc";
  if (a & Qt::AlignRight)
    return "\\qr";
  if (a & Qt::AlignJustify)
    return "\\qj";
  return "\\ql";
}

// The colour's index in the table, added when new; 0 (automatic) for no colour.
int colorIndex(QList<QColor>& table, const QBrush& brush)
{
  if (brush.style() == Qt::NoBrush)
    return 0;
  // Converted to RGB first, since QColor also compares the colour model and the same colour in HSV
  // would otherwise get a second entry.
  const QColor color = brush.color().toRgb();
  qsizetype i = table.indexOf(color);
  if (i < 0) {
    table << color;
    i = table.size() - 1;
  }
  // Shifted by one because entry 0 of the written table is the automatic colour: the first colour
  // in the list is \cf1.
  return int(i) + 1;
}

// The character a symbol control word stands for; null for other words.
QChar symbolOf(const QByteArray& word)
{
  static const std::pair<const char*, char16_t> symbols[] = {
      {"emdash", 0x2014},    {"endash", 0x2013}, {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C},
      {"rdblquote", 0x201D}, {"bullet", 0x2022}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005}};
  for (const auto& [name, ch] : symbols)
    if (word == name)
      return QChar(ch);
  return QChar();
}

} // namespace Internal::RtfTextImpl

bool LooksLikeRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

// The table passes and the text pass must read the same families and brushes from the fragments,
// because the text pass looks its numbers up in the lists that the earlier passes filled.
QByteArray DocumentToRtf(const QTextDocument& document)
{
  using namespace Internal::RtfTextImpl;
  // The font table: every family used, the document's default first.
  QStringList fonts{document.defaultFont().family()};
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QString family = it.fragment().charFormat().font().family();
      if (!fonts.contains(family)) {
        fonts << family;
      }
    }
  }
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl";
  for (int i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + QByteArray::number(i) + "\\fcharset204 ";
    appendText(out, fonts.at(i));
    out += ";}";
  }
  out += "}";
  // The colour table: every text and background colour used.
  QList<QColor> colors;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      colorIndex(colors, it.fragment().charFormat().foreground());
      colorIndex(colors, it.fragment().charFormat().background());
    }
  }
  if (!colors.isEmpty()) {
    // The lone ";" is entry 0, the automatic colour, which makes the numbers from colorIndex fit.
    out += "{\\colortbl;";
    for (const QColor& c : colors)
      out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
             QByteArray::number(c.blue()) + ';';
    out += '}';
  }
  out += "\r\n";
  // pointSizeF() is not positive for a font sized in pixels; such a default font counts as 10
  // points.
  const double defaultSize = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 10;
  bool firstBlock = true;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    // The separator is written before each block but the first, so three blocks give two
    // separators and the last paragraph ends with the file. The reader counts in the same way.
    if (!firstBlock) {
      // A paragraph that begins a new page follows a page break.
      out += (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) ? "\\page\r\n" : "\\par\r\n";
    }
    firstBlock = false;
    const QTextBlockFormat paragraph = b.blockFormat();
    // \pard clears what the paragraph before had set, which is why indents of zero can be left out
    // below.
    out += "\\pard" + alignmentWord(paragraph.alignment());
    if (const int li = pixelsToTwips(paragraph.leftMargin()))
      out += "\\li" + QByteArray::number(li);
    if (const int ri = pixelsToTwips(paragraph.rightMargin()))
      out += "\\ri" + QByteArray::number(ri);
    if (const int fi = pixelsToTwips(paragraph.textIndent()))
      out += "\\fi" + QByteArray::number(fi);
    if (b.textList()) {
      // The bullet for readers that draw it, and its description for those
      // that make the list themselves.
      out += "{\\pntext\\f0\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'95}}";
    } else {
      out += ' '; // ends the last control word (after a group it would be text)
    }
    // Each fragment gets a group of its own, so its styles end at the "}" and no words to switch
    // them off are needed.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QFont font = f.charFormat().font();
      const double size = font.pointSizeF() > 0 ? font.pointSizeF() : defaultSize;
      // \fs counts half points: 10.5 points are written as \fs21.
      out += "{\\f" + QByteArray::number(fonts.indexOf(font.family())) + "\\fs" +
             QByteArray::number(qRound(size * 2));
      if (font.bold()) {
        out += "\\b";
      }
      if (font.italic()) {
        out += "\\i";
      }
      if (font.underline()) {
        out += "\\ul";
      }
      // The colour pass has already added this brush, so colorIndex just finds it here. A colour
      // added at this point would get a number missing from the table already written.
      if (const int fg = colorIndex(colors, f.charFormat().foreground()))
        out += "\\cf" + QByteArray::number(fg);
      if (const int bg = colorIndex(colors, f.charFormat().background()))
        out += "\\highlight" + QByteArray::number(bg);
      out += ' ';
      appendText(out, f.text());
      out += '}';
    }
  }
  out += "}\r\n";
  return out;
}

// Each return of false lies before document.clear(). The main loop handles one brace, character,
// control symbol or control word per round, and the branches that take more than one byte move i
// to their last byte, since the loop adds one more.
bool RtfToDocument(const QByteArray& rtf, QTextDocument& document)
{
  using namespace Internal::RtfTextImpl;
  if (!LooksLikeRtf(rtf)) {
    return false;
  }
  QStringDecoder decoder("windows-1251");
  std::vector<State> stack;
  State st;
  // The font table by number: a file names only the fonts it holds, whatever
  // their numbers; a number outside 0..MaxFontNumber names no font.
  QHash<int, QString> fonts;
  // The table flags are not part of State: they end when the group whose depth was noted at
  // \fonttbl or \colortbl closes.
  bool inFontTable = false;
  int fontTableDepth = 0;
  int currentFontNumber = 0;
  QString fontName;
  bool inColorTable = false;
  int colorTableDepth = 0;
  QList<QColor> colors;
  // -1 marks a component not given, which tells an empty entry from black.
  int red = -1, green = -1, blue = -1;
  // Paragraph properties stand outside State, so a closing brace does not restore them; they hold
  // until \pard or another paragraph word changes them.
  Paragraph paragraph;
  std::vector<Paragraph> paragraphs; // one per paragraph ended, and the last
  // Either a piece of text with one look, or, with paragraph set, an end of paragraph whose text
  // is empty.
  struct Run {
    QString text;
    State state;
    bool paragraph = false;
  };
  std::vector<Run> runs;
  // Windows-1251 bytes not yet decoded. They belong to the current state, so they have to be
  // flushed before that state changes.
  QByteArray pendingBytes;
  int skipChars = 0;
  // Decodes the pending bytes and sends them where the state says: to the font name, to the colour
  // table, or to the runs. In a skipped destination they are thrown away.
  const auto flushBytes = [&] {
    if (pendingBytes.isEmpty()) {
      return;
    }
    const QString text = decoder(pendingBytes);
    pendingBytes.clear();
    if (inFontTable) {
      fontName += text;
    } else if (inColorTable) {
      // Each ";" ends one colour; one without components is the automatic colour.
      for (const QChar ch : text)
        if (ch == QLatin1Char(';')) {
          // For "{\colortbl;\red255\green0\blue0;}" the first ";" stores an invalid QColor as
          // entry 0 and the second stores red as entry 1, so \cf1 finds red. If just some
          // components were given, the others count as 0.
          colors << (red < 0 && green < 0 && blue < 0 ? QColor() : QColor(qMax(red, 0), qMax(green, 0), qMax(blue, 0)));
          red = green = blue = -1;
        }
    } else if (!st.skip) {
      // Text joins the last run unless that run is a paragraph end or looks different.
      if (runs.empty() || runs.back().paragraph || !runs.back().state.sameCharacters(st)) {
        runs.push_back({QString(), st, false});
      }
      runs.back().text += text;
    }
  };
  const auto addChar = [&](char c) {
    if (skipChars > 0) {
      --skipChars;
      return;
    }
    pendingBytes += c;
  };
  const qsizetype n = rtf.size();
  int depth = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char c = rtf.at(i);
    if (c == '{') {
      flushBytes();
      stack.push_back(st);
      ++depth;
      continue;
    }
    if (c == '}') {
      // Flushed before the state is restored, so the text keeps the look of the group it stands
      // in.
      flushBytes();
      if (stack.empty()) {
        return false;
      }
      // In "{\rtf1{\fonttbl{\f0 Arial;}}}" the table is noted at depth 2 and the font's group
      // closes at depth 3; there "Arial" is stored under number 0 with its ";" cut off.
      if (inFontTable && depth == fontTableDepth + 1) {
        // The end of one font's group.
        QString name = fontName.trimmed();
        if (name.endsWith(QLatin1Char(';'))) {
          name.chop(1);
        }
        if (currentFontNumber >= 0 && currentFontNumber <= MaxFontNumber)
          fonts.insert(currentFontNumber, name);
        fontName.clear();
      }
      if (inFontTable && depth == fontTableDepth) {
        inFontTable = false;
      }
      if (inColorTable && depth == colorTableDepth) {
        inColorTable = false;
      }
      st = stack.back();
      stack.pop_back();
      --depth;
      continue;
    }
    // Raw line breaks just lay out the RTF source; breaks in the text come as control words.
    if (c == '\r' || c == '\n') {
      continue;
    }
    if (c != '\\') {
      addChar(c);
      continue;
    }
    // A control word or symbol.
    if (i + 1 >= n) {
      return false;
    }
    const char next = rtf.at(i + 1);
    if (next == '\\' || next == '{' || next == '}') {
      addChar(next);
      ++i;
      continue;
    }
    if (next == '\'') {
      // Both hex digits must be there; a file cut off inside \'hh is refused.
      if (i + 3 >= n) {
        return false;
      }
      bool ok = false;
      const int byte = rtf.mid(i + 2, 2).toInt(&ok, 16);
      if (!ok) {
        return false;
      }
      addChar(char(byte));
      i += 3;
      continue;
    }
    // \* marks a destination that a reader may ignore. Its text is skipped up to the end of the
    // group, but its control words are still carried out.
    if (next == '*') {
      flushBytes();
      st.skip = true;
      ++i;
      continue;
    }
    if (next == '_') {
      addChar('-');
      ++i;
      continue;
    }
    // The non-breaking space is read as a plain one, as \_ above becomes a plain hyphen.
    if (next == '~') {
      addChar(' ');
      ++i;
      continue;
    }
    if (!std::isalpha(uchar(next))) {
      ++i; // another control symbol: nothing to show
      continue;
    }
    qsizetype j = i + 1;
    while (j < n && std::isalpha(uchar(rtf.at(j)))) {
      ++j;
    }
    const QByteArray word = rtf.mid(i + 1, j - i - 1);
    qsizetype k = j;
    // The parameter is an optional minus and digits, as in \fi-360. A number too large for int is
    // read as 0.
    if (k < n && (rtf.at(k) == '-' || std::isdigit(uchar(rtf.at(k))))) {
      ++k;
      while (k < n && std::isdigit(uchar(rtf.at(k)))) {
        ++k;
      }
    }
    const bool hasParam = k > j;
    const int param = hasParam ? rtf.mid(j, k - j).toInt() : 0;
    // One space after a control word belongs to the word; a second one is text.
    if (k < n && rtf.at(k) == ' ') {
      ++k;
    }
    i = k - 1;
    // The text so far must get the old state, and a ";" in the colour table must close its colour
    // before the next \red overwrites the components.
    flushBytes();
    if (word == "fonttbl") {
      inFontTable = true;
      fontTableDepth = depth;
    } else if (word == "f") {
      // In the font table \f numbers the font being defined; elsewhere it selects a font.
      if (inFontTable) {
        currentFontNumber = param;
      } else {
        st.font = param;
      }
    } else if (word == "fs") {
      st.halfPoints = hasParam && param > 0 ? param : 24;
    } else if (word == "b") {
      st.bold = !hasParam || param != 0;
    } else if (word == "i") {
      st.italic = !hasParam || param != 0;
    } else if (word == "ul") {
      st.underline = !hasParam || param != 0;
    } else if (word == "ulnone") {
      st.underline = false;
    } else if (word == "plain") {
      st.bold = st.italic = st.underline = false;
      st.halfPoints = 24;
      st.font = 0;
      st.foreground = st.background = 0;
    } else if (word == "colortbl") {
      inColorTable = true;
      colorTableDepth = depth;
    } else if (inColorTable && (word == "red" || word == "green" || word == "blue")) {
      (word == "red" ? red : word == "green" ? green : blue) = qBound(0, param, 255);
    } else if (word == "cf") {
      // Kept as a bare number; it is checked against the colour table when the runs are inserted.
      st.foreground = param;
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
      st.background = param;
    } else if (word == "pard") {
      paragraph = Paragraph();
    } else if (word == "ql") {
      paragraph.alignment = Qt::AlignLeft;
    } else if (word == "qc") {
      paragraph.alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
      paragraph.alignment = Qt::AlignRight;
    } else if (word == "qj") {
      paragraph.alignment = Qt::AlignJustify;
    } else if (word == "li") {
      paragraph.left = param;
    } else if (word == "ri") {
      paragraph.right = param;
    } else if (word == "fi") {
      paragraph.first = param;
    } else if (word == "pnlvlblt" || word == "ls") {
      // Taken even in a skipped group, because DocumentToRtf writes \pnlvlblt inside {\*\pn ...}.
      paragraph.bullet = true;
    } else if (word == "par" || word == "line" || word == "page") {
      // Each end adds one run and one paragraph record, which keeps the two lists in step. The
      // properties are recorded here, at the end, since they may still change within the
      // paragraph. A \line ends a paragraph too, so a soft break written by appendText comes back
      // as a new paragraph.
      if (!st.skip && !inFontTable && !inColorTable) {
        runs.push_back({QString(), st, true});
        paragraphs.push_back(paragraph);
      }
    } else if (word == "tab") {
      addChar('\t');
      flushBytes();
    } else if (word == "cell" || word == "nestcell") {
      // A table's cells stand on one line, separated by a tab.
      if (!st.skip && !inFontTable && !inColorTable) {
        addChar('\t');
        flushBytes();
      }
    } else if (word == "row" || word == "nestrow") {
      if (!st.skip && !inFontTable && !inColorTable) {
        // Each cell leaves a tab behind it, so the last one is cut: "a\cell b\cell\row" becomes
        // "a", tab, "b".
        if (!runs.empty() && !runs.back().paragraph && runs.back().text.endsWith(QLatin1Char('\t')))
          runs.back().text.chop(1);
        runs.push_back({QString(), st, true});
        paragraphs.push_back(paragraph);
      }
    } else if (const QChar symbol = symbolOf(word); !symbol.isNull()) {
      // Added to the run directly, since pendingBytes can hold nothing outside Windows-1251. The
      // flush above has already put the earlier text in place.
      if (!st.skip && !inFontTable && !inColorTable) {
        if (runs.empty() || runs.back().paragraph || !runs.back().state.sameCharacters(st))
          runs.push_back({QString(), st, false});
        runs.back().text += symbol;
      }
    } else if (word == "uc") {
      st.ucSkip = param;
    } else if (word == "u") {
      if (!st.skip && !inFontTable) {
        pendingBytes.clear();
        // The signed parameter is turned back into a UTF-16 unit: -21504 becomes 44032, which is
        // U+AC00.
        const QChar ch = QChar(static_cast<char16_t>(static_cast<quint16>(qint16(param))));
        if (runs.empty() || runs.back().paragraph) {
          runs.push_back({QString(), st, false});
        }
        runs.back().text += ch;
      }
      skipChars = st.ucSkip;
    } else if (word == "pntext" || word == "listtext" || word == "stylesheet" || word == "info" || word == "pict" ||
               word == "header" || word == "footer" || word == "object" || word == "listtable" ||
               word == "listoverridetable" || word == "generator" || word == "fldinst" || word == "nonshppict" ||
               word == "objdata" || word == "themedata" || word == "datastore" || word == "xmlnstbl") {
      // Holds until the group's "}" brings back the state from before it.
      st.skip = true;
    }
  }
  flushBytes();
  if (depth != 0) {
    return false;
  }
  // The last paragraph has no end mark. With this record there is one more than there are marks,
  // just as the cleared document starts with one block and each mark adds another.
  paragraphs.push_back(paragraph);
  document.clear();
  QTextCursor cursor(&document);
  bool first = true;
  for (const Run& r : runs) {
    if (r.paragraph) {
      cursor.insertBlock();
      continue;
    }
    QTextCharFormat format;
    // A font number missing from the table, or one with an empty name, sets no family.
    if (const QString family = fonts.value(r.state.font); !family.isEmpty()) {
      format.setFontFamilies({family});
    }
    format.setFontPointSize(r.state.halfPoints / 2.0);
    format.setFontWeight(r.state.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(r.state.italic);
    format.setFontUnderline(r.state.underline);
    // Index 0, an index beyond the table and an automatic entry all leave the colour unset.
    if (r.state.foreground > 0 && r.state.foreground < colors.size() && colors.at(r.state.foreground).isValid())
      format.setForeground(colors.at(r.state.foreground));
    if (r.state.background > 0 && r.state.background < colors.size() && colors.at(r.state.background).isValid())
      format.setBackground(colors.at(r.state.background));
    cursor.insertText(r.text, format);
    first = false;
  }
  Q_UNUSED(first);
  // The paragraphs' properties; neighbouring bullet paragraphs make one list.
  QTextList* list = nullptr;
  std::size_t index = 0;
  // Blocks and records are walked side by side; the size check stops the loop if there are more
  // blocks than records.
  for (QTextBlock b = document.begin(); b.isValid() && index < paragraphs.size(); b = b.next(), ++index) {
    const Paragraph& p = paragraphs[index];
    QTextCursor at(b);
    QTextBlockFormat f = at.blockFormat();
    f.setAlignment(p.alignment);
    f.setLeftMargin(twipsToPixels(p.left));
    f.setRightMargin(twipsToPixels(p.right));
    f.setTextIndent(twipsToPixels(p.first));
    at.setBlockFormat(f);
    // A paragraph without a bullet ends the list, so bullets after it start a new one.
    if (!p.bullet) {
      list = nullptr;
    } else if (list) {
      list->add(b);
    } else {
      list = at.createList(QTextListFormat::ListDisc);
    }
  }
  return true;
}
