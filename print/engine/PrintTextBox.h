#pragma once
// The text box of a print description: words wrapped between two
// horizontal positions with four alignments (left, right, centre and block,
// which justifies every line but the text's last), an indented first line,
// font codes inside the text ({C.Bold="True".C} or C.Bold="True".C as a word
// of its own), forced breaks ("#np"), blanks inside a word ("#sp"), a
// height limit and fixed-pitch character spacing. It prints on the page
// canvas and into a text output (a list of lines, or a rich document with its
// font codes, indents and alignment).

#include "PrintObj.h"

#include <array>

struct TWordInfo {
  enum Kind { FontCode = 1, Word = 2 };
  enum Code { Bold = 1, Italic, Underline, StrikeOut, FontName, FontSize, FontColor };
  int kind = Word;
  int code = 0;
  QString text;
};

enum TPrintAlign : int { paLeft = 0, paRight = 1, paCenter = 2, paBlock = 3 };

class LUMENO_EXPORT TPrintTextBox : public TPrintObj {
public:
  TPrintTextBox(const TPrintContext& context, bool placeholdersOff);

  // Parses the element text into words and font codes; an unknown name in a
  // font code raises "Непознат код за шрифт "<name>"!".
  void ParseText(const QString& text);
  // Parses the text as ParseText does with the font code {C.FontColor="color".C}
  // before it (the same items, without the code made and read as text).
  void ParseTextInColor(const QString& text, qint64 color);
  const QList<TWordInfo>& parsedItems() const { return items_; }

  void PrintToReport() override;
  void PrintToText(TTextTarget target) override;
  // The number of lines the text takes (no height limit); the canvas's
  // position and font stay as they were.
  int CountLines();
  // Prints the text as ParseTextInColor(text, color) and PrintToReport()
  // together do. A plain text (no font codes or "#" markers) whose words
  // stand on one line, or whose first line is the only one printed, is not
  // parsed into items: each word is measured once and printed where its line
  // puts it (a table prints every cell through here).
  void PrintInColor(const QString& text, qint64 color);

  double beginX = 0;
  double endX = 0;
  double firstRowDisplaceX = 0;
  int align = paLeft;
  double maxHeight = 0;
  bool charSpacing = false;
  double charSpacingValue = 0;
  bool newLineInTheEnd = true;
  bool removeSpecChars = true;
  // Lines laid out but not printed before the first printed one (the part of
  // a table cell that stands on an earlier page); their font codes still apply.
  int skipLines = 0;

private:
  struct Line {
    int begin = 0;
    int end = 0;
    double x = 0;
    double gap = 0;
    double available = 0;
  };
  // The items of a text whose ends are trimmed, after those parsed before.
  void ParseTrimmed(QString text);
  void BuildWords();
  // Lays out the line starting at index; false when the text cannot be laid
  // out further (a box narrower than one character).
  bool LayoutLine(int& index, bool& firstLine, Line& line);
  // The line's start and the gap between its words by the alignment, for
  // words width mm wide in all (blanks between them included); justify
  // spreads a block's line over line.available.
  void AlignLine(Line& line, double width, int count, double space, bool justify) const;
  // PrintInColor for a plain text that stands on one printed line; false,
  // nothing printed, when the text needs its items.
  bool PrintPlainLine(const QString& text, qint64 color);
  void PrintLine(const Line& line);
  void ApplyCode(const TWordInfo& item) const;
  // The text output into a rich document: fonts, indents and alignment kept.
  void RichText(TTextTarget& target);

  bool placeholdersOff_ = false;
  // The colour number of the plain line printed last and its colour.
  std::optional<std::pair<qint64, QColor>> plainColor_;
  // Words with letters printed on plain lines lately and their widths in
  // keptFont_: a column's names and words come back row after row, and a
  // kept word is neither measured nor held in memory again.
  struct KeptWord {
    QString text;
    double width = 0;
  };
  std::array<KeptWord, 32> keptWords_;
  std::size_t keptNext_ = 0;
  QorPageFont keptFont_;
  QList<TWordInfo> items_;
  QList<TWordInfo> words_;
};

// The canvas colour of a description's colour number (0x00BBGGRR).
LUMENO_EXPORT QColor DescriptionColor(qint64 value);
