#include "RtfText.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <vector>

namespace Internal::RtfTextImpl {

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
      continue;
    } else {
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

struct State {
  int font = 0;
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool skip = false; // inside a destination that is not text
  int ucSkip = 1;
};

} // namespace Internal::RtfTextImpl

bool LooksLikeRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

QByteArray DocumentToRtf(const QTextDocument& document)
{
  using Internal::RtfTextImpl::appendText;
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
  out += "}\r\n";
  const double defaultSize = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 10;
  bool firstBlock = true;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    if (!firstBlock) {
      out += "\\par\r\n";
    }
    firstBlock = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QFont font = f.charFormat().font();
      const double size = font.pointSizeF() > 0 ? font.pointSizeF() : defaultSize;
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
      out += ' ';
      appendText(out, f.text());
      out += '}';
    }
  }
  out += "}\r\n";
  return out;
}

bool RtfToDocument(const QByteArray& rtf, QTextDocument& document)
{
  using Internal::RtfTextImpl::State;
  if (!LooksLikeRtf(rtf)) {
    return false;
  }
  QStringDecoder decoder("windows-1251");
  std::vector<State> stack;
  State st;
  QStringList fonts;
  bool inFontTable = false;
  int fontTableDepth = 0;
  int currentFontNumber = 0;
  QString fontName;
  struct Run {
    QString text;
    State state;
    bool paragraph = false;
  };
  std::vector<Run> runs;
  QByteArray pendingBytes;
  int skipChars = 0;
  const auto flushBytes = [&] {
    if (pendingBytes.isEmpty()) {
      return;
    }
    const QString text = decoder(pendingBytes);
    pendingBytes.clear();
    if (inFontTable) {
      fontName += text;
    } else if (!st.skip) {
      if (runs.empty() || runs.back().paragraph || runs.back().state.font != st.font ||
          runs.back().state.halfPoints != st.halfPoints || runs.back().state.bold != st.bold ||
          runs.back().state.italic != st.italic || runs.back().state.underline != st.underline) {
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
      flushBytes();
      if (stack.empty()) {
        return false;
      }
      if (inFontTable && depth == fontTableDepth + 1) {
        // The end of one font's group.
        while (fonts.size() <= currentFontNumber) {
          fonts << QString();
        }
        QString name = fontName.trimmed();
        if (name.endsWith(QLatin1Char(';'))) {
          name.chop(1);
        }
        fonts[currentFontNumber] = name;
        fontName.clear();
      }
      if (inFontTable && depth == fontTableDepth) {
        inFontTable = false;
      }
      st = stack.back();
      stack.pop_back();
      --depth;
      continue;
    }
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
    if (next == '*') {
      flushBytes();
      st.skip = true;
      ++i;
      continue;
    }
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
    if (k < n && (rtf.at(k) == '-' || std::isdigit(uchar(rtf.at(k))))) {
      ++k;
      while (k < n && std::isdigit(uchar(rtf.at(k)))) {
        ++k;
      }
    }
    const bool hasParam = k > j;
    const int param = hasParam ? rtf.mid(j, k - j).toInt() : 0;
    if (k < n && rtf.at(k) == ' ') {
      ++k;
    }
    i = k - 1;
    flushBytes();
    if (word == "fonttbl") {
      inFontTable = true;
      fontTableDepth = depth;
    } else if (word == "f") {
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
    } else if (word == "par" || word == "line") {
      if (!st.skip && !inFontTable) {
        runs.push_back({QString(), st, true});
      }
    } else if (word == "tab") {
      addChar('\t');
      flushBytes();
    } else if (word == "uc") {
      st.ucSkip = param;
    } else if (word == "u") {
      if (!st.skip && !inFontTable) {
        pendingBytes.clear();
        const QChar ch = QChar(static_cast<char16_t>(static_cast<quint16>(qint16(param))));
        if (runs.empty() || runs.back().paragraph) {
          runs.push_back({QString(), st, false});
        }
        runs.back().text += ch;
      }
      skipChars = st.ucSkip;
    } else if (word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict" ||
               word == "header" || word == "footer" || word == "object" || word == "listtable" ||
               word == "listoverridetable" || word == "generator") {
      st.skip = true;
    }
  }
  flushBytes();
  if (depth != 0) {
    return false;
  }
  document.clear();
  QTextCursor cursor(&document);
  bool first = true;
  for (const Run& r : runs) {
    if (r.paragraph) {
      cursor.insertBlock();
      continue;
    }
    QTextCharFormat format;
    if (r.state.font >= 0 && r.state.font < fonts.size() && !fonts.at(r.state.font).isEmpty()) {
      format.setFontFamilies({fonts.at(r.state.font)});
    }
    format.setFontPointSize(r.state.halfPoints / 2.0);
    format.setFontWeight(r.state.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(r.state.italic);
    format.setFontUnderline(r.state.underline);
    cursor.insertText(r.text, format);
    first = false;
  }
  Q_UNUSED(first);
  return true;
}
