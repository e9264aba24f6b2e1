#pragma once
// Where a text run writes: a list of lines (the text and XML files, the
// documents module, the fiscal device, a host action) or a rich text
// document (the RTF file, the editor window, the text of a document).
//
// Writing to the list appends to its last line and a new line is an empty
// line appended; fonts and paragraph settings are ignored there, so the list
// holds exactly the plain text. Writing to the rich document inserts at its
// caret in the current character attributes (an element's font, changed by
// the font codes of its text); a new line is a new paragraph, which takes
// the paragraph settings of the one before until an element sets its own.
//
// TTextTarget is a small handle, passed by value; the list or the rich
// document it names outlives it.

#include "QorPage.h"
#include "lumeno_global.h"

#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

// A rich text document being written: its caret and the attributes the
// next text takes.
class LUMENO_EXPORT TRichTextOutput {
public:
  // Writes at the end of the document; its default font becomes font.
  TRichTextOutput(QTextDocument& document, const QorPageFont& font);
  QTextDocument& document() const { return *document_; }

private:
  friend class TTextTarget;
  QTextDocument* document_;
  QTextCursor cursor_;
  QTextCharFormat format_;
  // Whether a line was begun: a list starts without lines, and its first
  // new line only begins one.
  bool hasLine_ = false;
};

class LUMENO_EXPORT TTextTarget {
public:
  TTextTarget(QStringList& lines) : lines_(&lines) {}    // NOLINT: a list is a target
  TTextTarget(TRichTextOutput& rich) : rich_(&rich) {} // NOLINT: so is a rich document

  bool IsRich() const { return rich_ != nullptr; }
  // The list; null for a rich target.
  QStringList* Lines() const { return lines_; }
  // The rich document; null for a list.
  QTextDocument* Document() const { return rich_ ? rich_->document_ : nullptr; }

  // The text at the end of what is written; a CR LF or LF in it starts a
  // new line.
  void Write(const QString& text);
  // A new line: a new empty line of the list, a new paragraph of the rich
  // document.
  void NewLine();
  // The attributes of the next text (rich only): the whole font.
  void SetFont(const QorPageFont& font);
  // One font code of a text box (rich only): 1 bold, 2 italic, 3 underline,
  // 4 strikeout (set by "TRUE" in any letter case, else cleared), 5 the font
  // name, 6 the size as an integer (an unreadable size keeps the current
  // one), 7 the colour as a description colour number.
  void ApplyFontCode(int code, const QString& value);
  // The paragraph at the caret (rich only): its first line starts
  // firstIndent from the left, the lines after it firstIndent + leftIndent;
  // rightIndent from the right; alignment 1 right, 2 centre, else left.
  // Indents in the document's pixels.
  void SetParagraph(int firstIndent, int leftIndent, int rightIndent, int alignment);

  // The number of lines (paragraphs) written.
  int LineCount() const;
  // The whole text, lines joined by CR LF.
  QString Text() const;
  // Empties the target (the rich document keeps its default font).
  void Clear();

private:
  QStringList* lines_ = nullptr;
  TRichTextOutput* rich_ = nullptr;
};
