/*
 * Sends running text either to a list of strings or to the caret of a QTextDocument, depending on
 * which of its two pointers is set. Character attributes are kept in the rich output's format_, so
 * SetFont and ApplyFontCode affect only text written after them. Write and NewLine set hasLine_
 * and Clear resets it; through it an untouched document counts as zero lines, just as an empty
 * list does.
 */
#include "PrintTextTarget.h"

#include "PrintDocFuncs.h"
#include "PrintTextBox.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextDocument>

namespace Internal::PrintTextTargetImpl {

QTextCharFormat CharFormat(const QorPageFont& font)
{
  QTextCharFormat format;
  format.setFontFamilies({font.family});
  // Qt accepts only positive point sizes, so zero or less becomes 10 here and in DocumentFont.
  format.setFontPointSize(font.size > 0 ? font.size : 10);
  format.setFontWeight(font.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(font.italic);
  format.setFontUnderline(font.underline);
  format.setFontStrikeOut(font.strikeOut);
  format.setForeground(font.color);
  return format;
}

QFont DocumentFont(const QorPageFont& font)
{
  QFont f(font.family);
  f.setPointSizeF(font.size > 0 ? font.size : 10);
  return f;
}

} // namespace Internal::PrintTextTargetImpl

using namespace Internal::PrintTextTargetImpl;

TRichTextOutput::TRichTextOutput(QTextDocument& document, const QorPageFont& font)
    : document_(&document), cursor_(&document), format_(CharFormat(font))
{
  document.setDefaultFont(DocumentFont(font));
  // A new cursor stands at the start of the document; without this move the output would land
  // before text already there.
  cursor_.movePosition(QTextCursor::End);
}

void TTextTarget::Write(const QString& text)
{
  if (lines_) {
    if (!text.contains(QLatin1Char('\n'))) {
      AppendToLastLine(*lines_, text);
      return;
    }
    // "a\r\nb" loses its CR and splits into "a", which continues the last line, and "b", which
    // becomes a new one. A text ending in LF leaves an empty last line for the next Write.
    const QStringList parts = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    AppendToLastLine(*lines_, parts.first());
    for (qsizetype i = 1; i < parts.size(); ++i)
      lines_->append(parts.at(i));
    return;
  }
  // insertText makes every LF a new paragraph.
  rich_->hasLine_ = true;
  rich_->cursor_.insertText(QString(text).remove(QLatin1Char('\r')), rich_->format_);
}

// A fresh document already holds one empty paragraph, so the first call only marks it as begun.
// Inserting a block there would give two paragraphs where the list has one line.
void TTextTarget::NewLine()
{
  if (lines_)
    lines_->append(QString());
  else if (!rich_->hasLine_)
    rich_->hasLine_ = true;
  else
    rich_->cursor_.insertBlock(rich_->cursor_.blockFormat(), rich_->format_);
}

void TTextTarget::SetFont(const QorPageFont& font)
{
  // Replaces the format as a whole, so changes made earlier by ApplyFontCode are dropped.
  if (rich_)
    rich_->format_ = CharFormat(font);
}

void TTextTarget::ApplyFontCode(int code, const QString& value)
{
  if (!rich_)
    return;
  QTextCharFormat& format = rich_->format_;
  const bool on = value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
  switch (code) {
  case TWordInfo::Bold:
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    break;
  case TWordInfo::Italic:
    format.setFontItalic(on);
    break;
  case TWordInfo::Underline:
    format.setFontUnderline(on);
    break;
  case TWordInfo::StrikeOut:
    format.setFontStrikeOut(on);
    break;
  case TWordInfo::FontName:
    format.setFontFamilies({value});
    break;
  case TWordInfo::FontSize: {
    bool ok = false;
    const int size = value.trimmed().toInt(&ok);
    if (ok && size > 0)
      format.setFontPointSize(size);
    break;
  }
  case TWordInfo::FontColor: {
    bool ok = false;
    const QString t = value.trimmed();
    // "$FF" is read as hexadecimal 255 and "255" as decimal; an unreadable number leaves the
    // colour as it was.
    const qint64 color = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    if (ok)
      format.setForeground(DescriptionColor(color));
    break;
  }
  default:
    break;
  }
}

void TTextTarget::SetParagraph(int firstIndent, int leftIndent, int rightIndent, int alignment)
{
  if (!rich_)
    return;
  QTextBlockFormat paragraph = rich_->cursor_.blockFormat();
  // The margin applies to the whole paragraph and the negative text indent pulls the first line
  // back. With firstIndent 10 and leftIndent 20 the margin is 30, and the first line starts at 30
  // - 20 = 10.
  paragraph.setLeftMargin(firstIndent + leftIndent);
  paragraph.setTextIndent(-leftIndent);
  paragraph.setRightMargin(rightIndent);
  paragraph.setAlignment(alignment == 1   ? Qt::AlignRight
                         : alignment == 2 ? Qt::AlignHCenter
                                          : Qt::AlignLeft);
  rich_->cursor_.setBlockFormat(paragraph);
}

int TTextTarget::LineCount() const
{
  if (lines_)
    return int(lines_->size());
  return rich_->hasLine_ ? rich_->document_->blockCount() : 0;
}

QString TTextTarget::Text() const
{
  if (lines_)
    return lines_->join(QStringLiteral("\r\n"));
  QStringList paragraphs;
  for (QTextBlock b = rich_->document_->begin(); b.isValid(); b = b.next())
    paragraphs << b.text();
  return paragraphs.join(QStringLiteral("\r\n"));
}

void TTextTarget::Clear()
{
  if (lines_) {
    lines_->clear();
    return;
  }
  // The default font is carried over the clearing by hand, and the cursor is made anew on the
  // emptied document. format_ is not touched, so the next text keeps the attributes in force
  // before.
  const QFont font = rich_->document_->defaultFont();
  rich_->document_->clear();
  rich_->document_->setDefaultFont(font);
  rich_->cursor_ = QTextCursor(rich_->document_);
  rich_->hasLine_ = false;
}
