#pragma once
// The page layer: every printed form and report draws through it.
//
// A page is a display list in millimetres (QorPageData): texts with their
// alignment and full font, lines, boxes with per-side pens and a shade,
// pictures, the page size and an output scale. QorPageCanvas is the drawing
// surface the forms use: it keeps a current position, font, pen, brush and
// column tabs and records what is drawn into the list of the current page.
// QorPageRender.h replays the list with QPainter on a PDF writer, a printer,
// an image or the preview; tests compare the list itself.
//
// Units: positions and sizes in millimetres from the top-left corner of the
// page; y of a text is its baseline. Font sizes in points. A pen width is in
// device units of 1/600 inch on every output (10 units = 0.42 mm); 0 or 1
// is a hairline. Text widths are measured once, at a fixed high resolution
// with hinting off, so recording, PDF and preview agree.
//
// Fonts: the list keeps the family the form asked for; measuring and
// drawing map "Times New Roman" to Liberation Serif, "Courier New" and
// "Courier New Cyr" to Liberation Mono and "Arial" to Liberation Sans.

#include "corvex_global.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QSizeF>
#include <QString>

#include <QPageLayout>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QTemporaryFile;
class QTextDocument;

struct CORVEX_EXPORT QorPageFont {
  QString family = QStringLiteral("Times New Roman");
  double size = 10; // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  QColor color = Qt::black;
  bool operator==(const QorPageFont&) const = default;
};

struct CORVEX_EXPORT QorPagePen {
  // How the pen's colour meets the page. PDF and printers have no raster
  // operations: Black and White draw in that colour, NoOp draws nothing,
  // NotCopy draws the pen's inverted colour, every other mode as Copy.
  enum Mode { Black = 0, White = 1, NoOp = 2, Not = 3, Copy = 4, NotCopy = 5 };
  QColor color = Qt::black;
  Qt::PenStyle style = Qt::SolidLine;
  int width = 1; // device units of 1/600 inch; 0 or 1: a hairline
  int mode = Copy; // a Mode or another raster-operation number (drawn as Copy)
  // Drawn inside the outline of a box, ellipse or rounded rectangle (the
  // shape shrinks by half the pen's width) instead of centred on it.
  bool insideFrame = false;
  // The width in millimetres; 0 for a hairline.
  double widthMm() const;
  // The colour drawn by the mode; invalid for NoOp.
  QColor drawnColor() const;
  bool operator==(const QorPagePen&) const = default;
};

// Pen styles by number: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 clear (no pen), 6 solid drawn inside the frame; other numbers solid.
CORVEX_EXPORT void QorPageSetPenStyle(QorPagePen& pen, int style);
// Brush styles by number: 0 solid, 1 clear, 2 horizontal, 3 vertical,
// 4 forward diagonal, 5 backward diagonal, 6 cross, 7 diagonal cross
// hatching; other numbers solid.
CORVEX_EXPORT Qt::BrushStyle QorPageBrushStyle(int style);

struct CORVEX_EXPORT QorPageBrush {
  QColor color = Qt::white;
  Qt::BrushStyle style = Qt::NoBrush;
  bool operator==(const QorPageBrush&) const = default;
};

enum class QorTextAlign : quint8 { Left, Center, Right, Block };

// One drawing operation of a page.
//
// A report records hundreds of operations a page, so an operation is small:
// its kind, its text and four numbers of its geometry are its own; what
// describes how it is drawn (font, pen, brush, shade, the sides of a box, an
// image, the radii) is a style part shared by the operations drawn alike and
// copied only when one of them changes it. Fields that some kinds use are
// read through functions; a kind that does not use one reads its default
// (a text's pen, a box's font, a line's rect), as an operation that never set
// it.
class CORVEX_EXPORT QorPageOp {
public:
  enum class Kind : quint8 { Text, Line, Box, Image, Ellipse, RoundRect };
  enum Side { Left = 0, Top = 1, Right = 2, Bottom = 3 };
  using Sides = std::array<std::optional<QorPagePen>, 4>;

  // What an operation is drawn with. Shared between operations: read it
  // through the operation, change it through the operation's setters.
  struct Style : QSharedData {
    QorPageFont font;
    QorPagePen pen;
    QorPageBrush brush;
    int shade = 0;
    QColor shadeColor = Qt::black;
    Sides sides;
    QImage image;
    double radiusX = 0;
    double radiusY = 0;
  };

  Kind kind = Kind::Text;
  QorTextAlign align = QorTextAlign::Left;

  // Text: x is the anchor (left end, centre, right end, or the block's
  // start), y the baseline. A line starts at (x, y); a box, image, ellipse or
  // rounded rectangle has its top-left corner there (see rect()).
  QString text;
  double x = 0;
  double y = 0;

  // Text: the block's width (0 for other alignments); left and advance the
  // measured left end and width of what is drawn (a block: its start and
  // width). The left end follows from the anchor, the alignment and the
  // advance, computed as the canvas places it.
  double width() const { return kind == Kind::Text ? b_ : 0.0; }
  double left() const;
  double advance() const { return kind == Kind::Text ? a_ : 0.0; }
  void setWidth(double width) { b_ = width; }
  void setAdvance(double advance) { a_ = advance; }
  const QorPageFont& font() const { return style().font; }
  void setFont(const QorPageFont& font) { edit().font = font; }

  // Line from (x, y) to (x2, y2) with pen.
  double x2() const { return kind == Kind::Line ? a_ : 0.0; }
  double y2() const { return kind == Kind::Line ? b_ : 0.0; }
  void setEnd(double x2, double y2) { a_ = x2, b_ = y2; }
  const QorPagePen& pen() const { return style().pen; }
  void setPen(const QorPagePen& pen) { edit().pen = pen; }

  // Box: rect filled with brush (or, when shade is above 0, with shadeColor
  // laid over white at shade percent: black gives that percentage of grey),
  // each side drawn with its pen or not at all. An image, ellipse or rounded
  // rectangle has a rect too; other kinds an empty one.
  QRectF rect() const;
  // Sets x, y and the size.
  void setRect(const QRectF& rect);
  const QorPageBrush& brush() const { return style().brush; }
  void setBrush(const QorPageBrush& brush) { edit().brush = brush; }
  int shade() const { return style().shade; }
  void setShade(int shade) { edit().shade = shade; }
  const QColor& shadeColor() const { return style().shadeColor; }
  void setShadeColor(const QColor& color) { edit().shadeColor = color; }
  const Sides& sides() const { return style().sides; }
  void setSides(const Sides& sides) { edit().sides = sides; }
  void setSide(Side side, const std::optional<QorPagePen>& pen) { edit().sides[side] = pen; }

  // Image stretched into rect (a null image draws nothing).
  const QImage& image() const { return style().image; }
  void setImage(const QImage& image) { edit().image = image; }

  // Ellipse in rect, RoundRect rect with corner radii radiusX and radiusY
  // (mm): outlined with pen, filled with brush.
  double radiusX() const { return style().radiusX; }
  double radiusY() const { return style().radiusY; }
  void setRadii(double radiusX, double radiusY) { edit().radiusX = radiusX, edit().radiusY = radiusY; }

  // The style as a whole: operations given the same part share it.
  const Style& style() const { return style_ ? *style_ : defaultStyle(); }
  QSharedDataPointer<Style> sharedStyle() const { return style_; }
  void setStyle(const QSharedDataPointer<Style>& style) { style_ = style; }

private:
  static const Style& defaultStyle();
  // The style of this operation alone, copied first when it is shared.
  Style& edit();

  // Text: advance and block width; line: x2 and y2; the shapes: the
  // rect's width and height.
  double a_ = 0;
  double b_ = 0;
  QSharedDataPointer<Style> style_;
};

// Every member moves by its bytes (the style part by its pointer): pages of
// many operations grow without moving each operation member by member.
Q_DECLARE_TYPEINFO(QorPageOp, Q_RELOCATABLE_TYPE);

// One page: its size, margins, output scale and drawing operations.
struct CORVEX_EXPORT QorPageData {
  QSizeF size{210, 297}; // millimetres
  QMarginsF margins;     // millimetres
  double scaleX = 100;   // output scale of the whole page, percent
  double scaleY = 100;
  QList<QorPageOp> ops;

  // The text operations, for tests and checks.
  QList<QorPageOp> texts() const;
  QList<QorPageOp> boxes() const;
};

class QorPageFile;

// The pages of a run. Without a page file every page is in `pages`; with one
// (a long run, QorPageCanvas::keepPagesInFile) the finished pages are in the
// file and `pages` holds only those after them. Readers that may meet a
// page file take pages through pageAt and pageSize.
struct CORVEX_EXPORT QorPageDocument {
  QList<QorPageData> pages;
  std::shared_ptr<QorPageFile> file;
  int pageCount() const;
  // Page index (0-based): in memory, or read from the file into buffer; null
  // when there is no such page.
  const QorPageData* pageAt(int index, QorPageData& buffer) const;
  QSizeF pageSize(int index) const;
};

// Finished pages kept in a private temporary file in the given folder
// instead of memory (QTemporaryFile: readable by the owner alone, and where
// the system allows, without a name, so that not even a killed process
// leaves it; else "Rvtmp_" and a unique suffix): each page written once,
// read back when asked. The file is removed when the object goes, also when
// a run ends by an exception.
class CORVEX_EXPORT QorPageFile {
public:
  // Writes size bytes of data at offset of the open file fd as pwrite(2)
  // does: the count written (short when the device took only part) or -1
  // with errno set.
  using Writer = std::function<qint64(int fd, const char* data, qint64 size, qint64 offset)>;

  // A new file in folder, written through writer (pwrite(2) when empty);
  // raises EQorException when it cannot be made.
  explicit QorPageFile(const QString& folder, Writer writer = {});
  ~QorPageFile();
  QorPageFile(const QorPageFile&) = delete;
  QorPageFile& operator=(const QorPageFile&) = delete;

  int count() const { return static_cast<int>(offsets_.size()); }
  // Writes the page after the others; raises EQorException on a write error.
  void append(const QorPageData& page);
  // Page index as it was written; raises EQorException when it cannot be read.
  QorPageData read(int index) const;
  QSizeF size(int index) const { return sizes_.at(index); }

private:
  std::unique_ptr<QTemporaryFile> file_;
  Writer writer_;
  qint64 end_ = 0;
  QList<qint64> offsets_;
  QList<QSizeF> sizes_;
};

// Measuring, as the canvas and the renderers use it.
namespace QorPageMetrics {
// The font family actually used for a family a form names.
CORVEX_EXPORT QString resolvedFamily(const QString& family);
// A QFont for the page font: mapped family, point size, no hinting.
CORVEX_EXPORT QFont qfont(const QorPageFont& font);
CORVEX_EXPORT double textWidth(const QorPageFont& font, const QString& text); // mm
CORVEX_EXPORT double ascent(const QorPageFont& font);                         // mm
CORVEX_EXPORT double descent(const QorPageFont& font);                        // mm
CORVEX_EXPORT double lineHeight(const QorPageFont& font);                     // mm, the font's line spacing
// The left ends of the words of a block spread over width from x (the
// words are the text split at blanks, empty ones dropped). Blanks before the
// first word and after the last keep their width; the gaps between words
// take the rest. A single word stands after its leading blanks.
CORVEX_EXPORT QList<std::pair<QString, double>> blockWords(const QorPageFont& font, const QString& text, double x,
                                                           double width);
// The characters whose advances a text's may be summed from, one by one,
// where each pair of neighbours is drawn as the two apart: the printable
// ASCII characters and the basic Cyrillic block. summedIndex is a
// character's place among them, or -1; summedCharacter the character at it.
constexpr int kSummedAscii = 0x7F - 0x20;
constexpr int kSummedCount = kSummedAscii + 0x60;
constexpr int summedIndex(char16_t c)
{
  if (c >= 0x20 && c < 0x7F)
    return c - 0x20;
  if (c >= 0x400 && c < 0x460)
    return kSummedAscii + (c - 0x400);
  return -1;
}
constexpr QChar summedCharacter(int index)
{
  return QChar(index < kSummedAscii ? char16_t(0x20 + index) : char16_t(0x400 + index - kSummedAscii));
}
// Whether text may be summed so in a font of fixed pitch or not. A
// proportional font may kern pairs by the script of their run, and a text's
// letters give its digits and marks their script: in it only texts of ASCII
// digits, signs and spaces (numbers, amounts, dates, identifiers) are summed,
// all of whose runs are shaped alike.
CORVEX_EXPORT bool summable(const QString& text, bool fixedPitch);
// The pixels of a report band laid out at 96 pixels per inch (a form at
// zoom 100) and millimetres: the one scale between the two.
CORVEX_EXPORT double pixelsToMm(double pixels);
CORVEX_EXPORT double mmToPixels(double mm);
} // namespace QorPageMetrics

// Column tabs: boxed cells on the current line.
struct CORVEX_EXPORT QorPageTab {
  enum Sides { NoSides = 0, LeftSide = 1, TopSide = 2, RightSide = 4, BottomSide = 8, AllSides = 15 };
  double pos = 0;          // mm; ignored when afterPrevious
  bool afterPrevious = false;
  QorTextAlign justify = QorTextAlign::Left; // Left, Center, Right or Block (spread over the cell)
  double width = 0;        // mm
  double margin = 0;       // mm between the cell's edge and a left or right justified text
  int sides = NoSides;
  int shade = 0;           // percent
  QColor shadeColor = Qt::black; // laid over white at shade percent (black: grey)
  // The pen of the cell's sides; none: the canvas's current pen.
  std::optional<QorPagePen> pen = std::nullopt;
};

// The colour a box's shade fills with: color over white at shade percent.
CORVEX_EXPORT QColor QorPageShadeFill(const QColor& color, int shade);

// The drawing surface. It starts on an empty A4 portrait page without
// margins, font Times New Roman 10 pt, pen black solid hairline, no brush,
// position (left margin, top margin).
class CORVEX_EXPORT QorPageCanvas {
public:
  QorPageCanvas();

  // --- pages. Size, margins and scale apply to the current page and the pages after it.
  void setPageSize(double widthMm, double heightMm);
  void setMargins(double left, double top, double right, double bottom);
  void setScale(double xPercent, double yPercent);
  // Paper by its name ("A4", "Letter", "A5", letter case ignored) in the
  // current orientation; false, nothing changed, for a name it does not know.
  bool setPaper(const QString& name);
  // Portrait or landscape: the page's width and height are swapped to match.
  void setOrientation(QPageLayout::Orientation orientation);
  QPageLayout::Orientation orientation() const;
  // Ends the current page (its footer event first) and begins the next one
  // (its new-page event, then its header event).
  void newPage();
  // From now on every finished page goes to a page file in folder (the
  // program's temporary folder) and only the current page stays in memory.
  void keepPagesInFile(const QString& folder);
  // Fires the new-page and header events of the first page, and the footer
  // event of the last page: a run calls them once before and once after it
  // draws. Drawing without them simply gets no events.
  void beginPages();
  void endPages();

  // --- page events, called while a page begins (onNewPage, then
  // onPageHeader) and before it ends (onPageFooter). An event fired while
  // one of them runs is not fired again.
  std::function<void()> onNewPage;
  std::function<void()> onPageHeader;
  std::function<void()> onPageFooter;

  // The page's height less its bottom margin: where a page ends.
  double bottomLimit() const { return page().size.height() - page().margins.bottom(); }
  // The header band begins at the top margin, the footer band at bottomLimit();
  // both put x at the left margin.
  void gotoHeader() { gotoLineTop(leftMargin(), page().margins.top()); }
  void gotoFooter() { gotoXY(leftMargin(), bottomLimit()); }
  int pageCount() const { return document_.pageCount(); }
  int pageNumber() const { return pageCount(); }
  const QorPageDocument& document() const { return document_; }
  const QorPageData& page() const { return document_.pages.last(); }

  // --- position
  double x() const { return x_; }
  // The baseline of the current line. Where a page or band begins the line
  // has no baseline yet: its top is the page's (band's) top and its baseline
  // one ascent of the font it is printed in below, so its glyphs stay inside.
  double y() const { return atLineTop_ ? y_ + ascent() : y_; }
  void setX(double x) { x_ = x; }
  void setY(double y) { y_ = y, atLineTop_ = false; }
  void gotoXY(double x, double y) { x_ = x, y_ = y, atLineTop_ = false; }
  // The line to come begins at top (its baseline follows its font).
  void gotoLineTop(double x, double top) { x_ = x, y_ = top, atLineTop_ = true; }
  bool atLineTop() const { return atLineTop_; }
  double leftMargin() const { return page().margins.left(); }

  // --- font
  const QorPageFont& font() const { return font_; }
  void setFont(const QorPageFont& font) { font_ = font; }
  // Family and size; bold, italic, underline and strike-out off.
  void setFont(const QString& family, double size);
  void setFontName(const QString& family) { font_.family = family; }
  void setFontSize(double size) { font_.size = size; }
  void setBold(bool on) { font_.bold = on; }
  void setItalic(bool on) { font_.italic = on; }
  void setUnderline(bool on) { font_.underline = on; }
  void setStrikeOut(bool on) { font_.strikeOut = on; }
  void setFontColor(const QColor& color) { font_.color = color; }

  // --- measuring with the current font (mm)
  double textWidth(const QString& text) const;
  // The font's line spacing, or the fixed line height while one is set.
  double lineHeight() const;
  // A fixed line height in mm for every line whatever the font (lineDown,
  // tab cells); 0 or below goes back to the font's line spacing.
  void setFixedLineHeight(double mm) { fixedLineHeight_ = mm; }
  double fixedLineHeight() const { return fixedLineHeight_; }
  double ascent() const;
  double descent() const;
  // Top of the current text line: the baseline less the ascent.
  double lineTop() const { return atLineTop_ ? y_ : y_ - ascent(); }

  // --- text on the current line; each moves the current x to the text's end
  void print(const QString& text) { printLeft(text, x_); }
  void printLeft(const QString& text, double x);
  // printLeft of a text whose width in the current font the caller has just
  // measured (textWidth): it is not measured again.
  void printLeftMeasured(const QString& text, double x, double advance);
  void printCenter(const QString& text, double x);
  void printRight(const QString& text, double x);
  // The words spread so the first starts at x and the last ends at x + width;
  // blanks before the first word or after the last keep their width there.
  void printBlock(const QString& text, double x, double width);
  // x back to the left margin, y one line of the current font down; the tabs
  // start again from the first.
  void lineDown();

  // --- pen, brush and shapes
  const QorPagePen& pen() const { return pen_; }
  void setPen(const QorPagePen& pen) { pen_ = pen; }
  void setPen(const QColor& color, Qt::PenStyle style, int width) { pen_ = {color, style, width}; }
  const QorPageBrush& brush() const { return brush_; }
  void setBrush(const QorPageBrush& brush) { brush_ = brush; }
  void line(double x1, double y1, double x2, double y2);
  void moveTo(double x, double y) { penX_ = x, penY_ = y; }
  void lineTo(double x, double y);
  // A rectangle with the current pen on all sides, filled with the brush.
  void rectangle(double x1, double y1, double x2, double y2);
  // An ellipse in the rectangle and a rectangle with rounded corners (radii
  // in mm, negative ones as 0), outlined with the pen, filled with the brush.
  void ellipse(double x1, double y1, double x2, double y2);
  void roundRect(double x1, double y1, double x2, double y2, double radiusX, double radiusY);
  // A box with a pen per side (none: no side), filled with the brush or the
  // shade in its colour.
  void box(const QRectF& rect, const std::array<std::optional<QorPagePen>, 4>& sides, int shade = 0,
           const QColor& shadeColor = Qt::black);

  // --- column tabs
  void clearTabs();
  void addTab(const QorPageTab& tab);
  // Moves to the next tab and draws its cell: a side width of -1 draws the
  // side with the tab's pen (else the current pen) when the tab has that side, 0 draws no side, a
  // positive width draws it with a pen of that many device units. The shade
  // fills the cell first. False when no tab is left.
  bool tab(int leftWidth = -1, int rightWidth = -1, int topWidth = -1, int bottomWidth = -1);
  // Prints the text into the current tab by its justification; the current
  // x moves to the cell's right edge.
  void printTab(const QString& text);
  // tab() then printTab().
  void printNextTab(const QString& text, int leftWidth = -1, int rightWidth = -1, int topWidth = -1,
                    int bottomWidth = -1);

  // --- pictures
  // JPEG bytes decoded and stretched into the rectangle; undecodable bytes
  // draw nothing (false).
  bool stretchDrawJpeg(const QByteArray& jpeg, const QRectF& rect);
  void stretchDraw(const QImage& image, const QRectF& rect);

  // --- rich text
  // Lays the document out from the current position over width mm: each
  // paragraph by its alignment (justified as left), its words wrapped, every
  // run in its own font (family, size, bold, italic, underline, strike-out,
  // colour); a line that would pass bottomLimit() begins a new page. Tabs
  // count as four blanks. The current x goes back to where it was, y below
  // the last line; the current font stays.
  void printRichText(const QTextDocument& document, double width);

  // --- character boxes of the agency forms
  // One 5 mm box per character from x on, one text line high, framed with
  // the current pen, the character centred; an empty text draws nothing.
  // The current x moves to the end of the last box.
  void printCharBoxes(const QString& text, double x);
  // One box holding "X" when flag is set, else empty.
  void printTickBox(bool flag, double x);

private:
  QorPageData& current() { return document_.pages.last(); }
  void fire(const std::function<void()>& event);
  void addText(const QString& text, QorTextAlign align, double anchor, double width);
  // addText of a text whose advance (its block's width for a block) is known.
  void addMeasuredText(const QString& text, QorTextAlign align, double anchor, double width, double advance);
  // A new operation of the kind at the end of the current page, with a style
  // part for which same is true, or a new one made by fill.
  template <typename Same, typename Fill>
  QorPageOp& record(QorPageOp::Kind kind, const Same& same, const Fill& fill);

  QorPageDocument document_;
  double x_ = 0;
  double y_ = 0;
  // y_ is the top of the line to come, not yet its baseline.
  bool atLineTop_ = true;
  double penX_ = 0;
  double penY_ = 0;
  QorPageFont font_;
  QorPagePen pen_;
  QorPageBrush brush_;
  QList<QorPageTab> tabs_;
  QList<double> tabLefts_;
  int tabIndex_ = -1;
  bool inEvent_ = false;
  double fixedLineHeight_ = 0;
  // The style parts recorded last, per kind of operation.
  std::array<std::array<QSharedDataPointer<QorPageOp::Style>, 4>, 6> recentStyles_;
};

// Decodes JPEG bytes with libjpeg; a null image when they are not a complete
// JPEG, when the picture they claim is larger than kQorJpegMaxPixels (or
// wider or higher than kQorJpegMaxSide), or when its memory cannot be had.
constexpr qint64 kQorJpegMaxPixels = 64LL * 1024 * 1024;
constexpr int kQorJpegMaxSide = 32767;
CORVEX_EXPORT QImage QorDecodeJpeg(const QByteArray& bytes);
