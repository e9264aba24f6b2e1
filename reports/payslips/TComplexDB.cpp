/*
 * Places, measures, stores and draws the items of a payslip: a field value with optional captions
 * and second value, a label, and a line. Arrange works out lefts and widths in pixels, and for a
 * text item also copies the data set's current values into its parts. Draw prints what Arrange
 * left there, so Arrange has to follow a change of record, font or field. Its argument chooses
 * between placing by column and keeping the left already set. Loading and saving handle the shared
 * fields first and then the kind's own, in the same order.
 */
#include "TComplexDB.h"

#include "DataSet.h"
#include "DataSetFormat.h"
#include "GlobalUFormat.h"

#include <algorithm>
#include <cmath>

namespace Internal::TComplexDBImpl {

QorPageFont reportFont()
{
  QorPageFont f;
  f.family = QStringLiteral("Arial");
  f.size = 10;
  return f;
}

int right(const PayslipItemPart& p) { return p.left + p.width; }

} // namespace Internal::TComplexDBImpl

// The bar ends a field in the saved text, so one inside a caption or mask would shift the fields
// after it. The two daggers are removed along with it.
QString TComplexDB::WithoutLayoutMarks(const QString& text)
{
  QString kept = text;
  kept.remove(QLatin1Char('|')).remove(QChar(0x2020)).remove(QChar(0x2021));
  return kept;
}

QString TComplexDB::LayoutMarksMessage()
{
  return QStringLiteral(u"Надписите и маските не могат да съдържат знаците \"|\", \"\u2020\" и \"\u2021\"!");
}

using namespace Internal::TComplexDBImpl;

// --- TComplexDB

TComplexDB::TComplexDB(DataSet* dataSet, const PayslipItemSettings& settings)
    : column(settings.column), row(settings.row), top(settings.top), width(settings.width),
      style(settings.style), zeros(settings.zeros), alignment(quint8(settings.alignment)), dataSet_(dataSet),
      font_(reportFont())
{
}

TComplexDB::~TComplexDB() = default;

// Nothing is measured here; widths and height follow the new font at the next Arrange.
void TComplexDB::SetFont(const QorPageFont& font) { font_ = font; }

// Column 2 with width 200 gives a left of 402. Without recalculate the left stays as the caller
// set it.
void TComplexDB::Arrange(bool recalculate)
{
  if (recalculate)
    left = column * width + 2;
}

void TComplexDB::MoveTo(int newTop, bool recalculate)
{
  top = newTop;
  Arrange(recalculate);
}

// Rounded up, so a part's box is not narrower than its text: 10.2 pixels become 11.
int TComplexDB::TextPixels(const QorPageFont& font, const QString& text)
{
  return text.isEmpty() ? 0 : int(std::ceil(QorPageMetrics::mmToPixels(QorPageMetrics::textWidth(font, text))));
}

int TComplexDB::LinePixels(const QorPageFont& font)
{
  return int(std::ceil(QorPageMetrics::mmToPixels(QorPageMetrics::lineHeight(font))));
}

// Cuts the first field off the caller's text, so successive calls walk through the layout: "3|1|"
// returns "3" and leaves "1|". The last field needs its closing bar too, or the call raises.
QString TComplexDB::TakeField(QString& text)
{
  const qsizetype bar = text.indexOf(QLatin1Char('|'));
  if (bar < 0)
    throw EConvertError(QStringLiteral("Липсва разделител \"|\""));
  QString field = text.left(bar);
  text.remove(0, bar + 1);
  return field;
}

int TComplexDB::TakeInt(QString& text)
{
  const QString field = TakeField(text);
  bool ok = false;
  const int value = field.trimmed().toInt(&ok);
  if (!ok)
    throw EConvertError(QStringLiteral("'%1' не е валидно цяло число").arg(field));
  return value;
}

// Only an exact "1" is true; an empty field, other digits or a "1" with spaces read as false.
bool TComplexDB::TakeFlag(QString& text) { return TakeField(text) == QLatin1String("1"); }

// The fields are consumed in the order SaveToString writes them, so a new one must be added at the
// same position in both. An error raises midway, with the members read before it already changed.
void TComplexDB::LoadFromString(QString& text)
{
  // Places on a band: a number out of any band's reach is no layout.
  const auto place = [&text] {
    const int v = TakeInt(text);
    if (v < 0 || v > kMaxPlace)
      throw EConvertError(QStringLiteral("%1 е извън границите на фиша").arg(v));
    return v;
  };
  column = place();
  row = place();
  width = place();
  height = place();
  second = TakeFlag(text);
  if (kind == LabelKind)
    second = true;
  if (second)
    ShowItem();
  else
    HideItem();
  zeros = TakeFlag(text);
  style = TakeFlag(text);
  customCaption = TakeFlag(text);
  alignment = quint8(TakeInt(text));
}

void TComplexDB::SaveToString(QString& text) const
{
  PutField(text, QString::number(column));
  PutField(text, QString::number(row));
  PutField(text, QString::number(width));
  PutField(text, QString::number(height));
  PutFlag(text, second);
  PutFlag(text, zeros);
  PutFlag(text, style);
  PutFlag(text, customCaption);
  PutField(text, QString::number(alignment));
}

void TComplexDB::DrawPart(QorPageCanvas& canvas, const QorPageFont& font, const PayslipItemPart& part, double x,
                          double y, int partTop)
{
  if (!part.shown() || part.text.isEmpty())
    return;
  canvas.setFont(font);
  // Places are pixels from the band's corner while the canvas works in millimetres. The ascent is
  // added so that partTop marks the top of the text rather than its baseline.
  canvas.setY(y + QorPageMetrics::pixelsToMm(partTop) + QorPageMetrics::ascent(font));
  canvas.printLeft(part.text, x + QorPageMetrics::pixelsToMm(part.left));
}

// --- TComplexDBText

TComplexDBText::TComplexDBText(DataSet* dataSet, const PayslipItemSettings& settings) : TComplexDB(dataSet, settings)
{
  kind = TextKind;
  customCaption = settings.customCaption;
  customSecondCaption = settings.customSecondCaption;
  openBracket.text = QStringLiteral(" ( ");
  closeBracket.text = QStringLiteral(" ) ");
  SetSecondValue(settings.second, settings.style);
  height = LinePixels(font());
}

// The second caption and both brackets need both switches: with second on and style off the two
// values appear without captions or brackets.
void TComplexDBText::SetSecondValue(bool secondOn, bool styleOn)
{
  second = secondOn;
  style = styleOn;
  secondValue.enabled = second;
  mainCaption.enabled = style;
  secondCaption.enabled = second && style;
  openBracket.enabled = second && style;
  closeBracket.enabled = second && style;
}

// The second caption and field are taken only while second is on, so SetSecondValue has to run
// before this. A null data set keeps the present one.
void TComplexDBText::Setup(const QString& caption, const QString& secondCaptionText, DataSet* data,
                           const QString& field, const QString& mask, const QString& secondFieldName)
{
  mainCaption.text = caption;
  if (data)
    SetDataSet(data);
  mainField = field;
  mainMask = mask;
  if (second) {
    secondCaption.text = secondCaptionText;
    secondField = secondFieldName;
  }
  Arrange(true);
}

QString TComplexDBText::ValueText(const QString& field, const QString& mask) const
{
  const Field* f = dataSet() && !field.isEmpty() ? dataSet()->findField(field) : nullptr;
  if (!f || f->isNull())
    return QString();
  // A mask shapes numbers and dates only; a field of another type falls through to its display
  // text even when a mask is given.
  if (!mask.isEmpty()) {
    if (isNumericType(f->dataType()))
      return FormatFloat(mask, f->asFloat());
    if (isDateTimeType(f->dataType()))
      return FormatDayNumber(mask, f->asDayNumber());
  }
  return FieldDisplayText(*f);
}

// A numeric zero counts as empty here, like a null, a missing field or an empty string.
bool TComplexDBText::ValueIsEmpty(const QString& field) const
{
  const Field* f = dataSet() ? dataSet()->findField(field) : nullptr;
  if (!f || f->isNull() || f->asString().isEmpty())
    return true;
  const FieldType t = f->dataType();
  return (isIntegerType(t) || t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD) &&
         f->asFloat() == 0;
}

bool TComplexDBText::FieldsExist() const
{
  if (!dataSet() || !dataSet()->findField(mainField))
    return false;
  return !second || dataSet()->findField(secondField);
}

// With zeros on, an item is never empty. Otherwise both values must be: a main value of 0 beside a
// second value of 12.50 still counts as filled.
bool TComplexDBText::IsEmptyValue() const
{
  if (zeros)
    return false;
  if (!ValueIsEmpty(mainField))
    return false;
  return secondField.isEmpty() || ValueIsEmpty(secondField);
}

void TComplexDBText::HideItem()
{
  for (PayslipItemPart* p : {&mainCaption, &openBracket, &mainValue, &secondCaption, &closeBracket, &secondValue})
    p->enabled = false;
  for (PayslipItemPart* p : {&mainCaption, &openBracket, &secondCaption, &closeBracket})
    p->visible = false;
}

// Tells whether the item was hidden before, judged by mainValue.enabled, which HideItem clears.
// The captions and brackets come back only when style is on.
bool TComplexDBText::ShowItem()
{
  const bool wasHidden = !mainValue.enabled;
  mainValue.enabled = true;
  mainCaption.enabled = mainCaption.visible = style;
  if (second) {
    for (PayslipItemPart* p : {&openBracket, &secondCaption, &closeBracket})
      p->enabled = p->visible = style;
    secondValue.enabled = true;
  }
  return wasHidden;
}

// A guess from the character count, not a measurement: 8 characters at size 10 give 82. It uses
// the edit text, so a mask does not change the width.
int TComplexDBText::EstimatedWidth(const QString& field) const
{
  const Field* f = dataSet() && !field.isEmpty() ? dataSet()->findField(field) : nullptr;
  const int length = f ? int(f->editText().size()) : 0;
  return int(length * font().size) + 2;
}

void TComplexDBText::SizeCaptions()
{
  for (PayslipItemPart* p : {&mainCaption, &openBracket, &secondCaption, &closeBracket})
    p->width = TextPixels(font(), p->text);
  mainValue.text = ValueText(mainField, mainMask);
  secondValue.text = ValueText(secondField, secondMask);
  height = LinePixels(font());
}

void TComplexDBText::Arrange(bool recalculate)
{
  TComplexDB::Arrange(recalculate);
  inBody_ = recalculate;
  // Has to come before any placing, since each left below is counted from the width of the part
  // before it.
  SizeCaptions();
  mainValue.width = EstimatedWidth(mainField);
  secondValue.width = EstimatedWidth(secondField);
  // From 100, with a bracket 10 wide, a caption of 40 and a value of 36, the parts start at 100,
  // 111, 156 and 193.
  const auto bracketPart = [this](int from) {
    openBracket.left = from;
    secondCaption.left = right(openBracket) + 1;
    secondValue.left = right(secondCaption) + 5;
    closeBracket.left = right(secondValue) + 1;
  };
  // The brackets are not shown in this case, but their widths still count and keep the values
  // apart.
  const auto valueOnly = [this](int from) {
    openBracket.left = from;
    secondValue.left = right(openBracket) + 1;
    closeBracket.left = right(secondValue) + 1;
  };
  if (recalculate) {
    // A second value of 3 characters at size 10 is estimated at 32 and widened to 36, so the
    // closing bracket stays put for short values.
    secondValue.width = std::max(secondValue.width, 36);
    mainCaption.left = column > 0 ? left + 25 : left;
    mainValue.left = mainCaption.left;
    if (second) {
      if (style)
        bracketPart(right(mainCaption) + 3);
      else
        valueOnly(mainCaption.left);
    }
    // The value's right edge falls at left + width - 1 whatever its width: left 302, width 300 and
    // a value of 82 start it at 519 and end it at 601.
    if (second || style)
      mainValue.left = left + width - mainValue.width - 1;
  } else {
    mainCaption.left = left;
    if (style) {
      if (second) {
        bracketPart(right(mainCaption) + 3);
        mainValue.left = right(closeBracket) + 5;
      } else {
        mainValue.left = right(mainCaption) + 3;
      }
    } else if (second) {
      valueOnly(left);
      mainValue.left = right(closeBracket) + 5;
    } else {
      mainValue.left = left;
    }
    // The width shrinks to the content: left 2 and a value ending at 150 give 153 with a caption
    // or second value, 151 without. With other alignments the width is kept.
    if (alignment == 1 || alignment == 2)
      width = right(mainValue) - left + (style || second ? 5 : 3);
  }
}

void TComplexDBText::LoadFromString(QString& text)
{
  TComplexDB::LoadFromString(text);
  mainCaption.text = TakeField(text);
  mainField = TakeField(text);
  mainMask = TakeField(text);
  secondCaption.text = TakeField(text);
  secondField = TakeField(text);
  secondMask = TakeField(text);
  customSecondCaption = TakeFlag(text);
}

void TComplexDBText::SaveToString(QString& text) const
{
  TComplexDB::SaveToString(text);
  PutField(text, mainCaption.text);
  PutField(text, mainField);
  PutField(text, mainMask);
  PutField(text, secondCaption.text);
  PutField(text, secondField);
  PutField(text, secondMask);
  PutFlag(text, customSecondCaption);
}

QString TComplexDBText::GridText() const
{
  return second ? mainCaption.text + QStringLiteral(" (") + secondCaption.text + QStringLiteral(") ")
                : mainCaption.text;
}

void TComplexDBText::Draw(QorPageCanvas& canvas, double x, double y) const
{
  for (const PayslipItemPart* p : {&mainCaption, &openBracket, &secondCaption, &closeBracket, &secondValue})
    DrawPart(canvas, font(), *p, x, y, top);
  if (!mainValue.shown() || mainValue.text.isEmpty())
    return;
  // A value right-aligned in the item ends at its box's right edge, so the
  // values of a section line up.
  canvas.setFont(font());
  canvas.setY(y + QorPageMetrics::pixelsToMm(top) + QorPageMetrics::ascent(font()));
  // The box width is only an estimate, so the text is printed from the right edge here and any
  // slack falls on its left.
  if (inBody_ && (second || style))
    canvas.printRight(mainValue.text, x + QorPageMetrics::pixelsToMm(right(mainValue)));
  else
    canvas.printLeft(mainValue.text, x + QorPageMetrics::pixelsToMm(mainValue.left));
}

// --- TComplexDBLabel

TComplexDBLabel::TComplexDBLabel(DataSet* dataSet, const PayslipItemSettings& settings) : TComplexDB(dataSet, settings)
{
  kind = LabelKind;
  // A label is always shown: reading one forces this on too.
  second = true;
  height = 20;
  alignment = quint8(settings.alignment);
}

// Size and weight are fixed whatever SetFont was given; only the rest of the font is kept.
// Measuring and drawing both use this font, otherwise the centring would be off.
QorPageFont TComplexDBLabel::LabelFont() const
{
  QorPageFont f = font();
  f.size = 10;
  f.bold = true;
  return f;
}

void TComplexDBLabel::SetCaption(const QString& caption)
{
  label.text = caption;
  label.width = TextPixels(LabelFont(), caption);
}

void TComplexDBLabel::Arrange(bool recalculate)
{
  TComplexDB::Arrange(recalculate);
  label.width = TextPixels(LabelFont(), label.text);
  // Centres on the column and leaves alignment at 2, so a later Arrange(false) centres too. Column
  // 1, width 300 and a label of 80 give 450 - 40 = 410.
  if (recalculate) {
    alignment = 2;
    label.left = int(std::trunc((column + 0.5) * width - label.width / 2.0));
  } else if (alignment == 1) {
    // Ends 5 pixels before the item's right edge: left 2, width 300 and a label of 80 start at
    // 217.
    label.left = left + width - label.width - 5;
  } else if (alignment == 2) {
    label.left = left + int(std::trunc(width / 2.0 - label.width / 2.0));
  } else {
    label.left = left;
  }
}

bool TComplexDBLabel::ShowItem()
{
  label.enabled = true;
  return true;
}

void TComplexDBLabel::LoadFromString(QString& text)
{
  TComplexDB::LoadFromString(text);
  SetCaption(TakeField(text));
}

void TComplexDBLabel::SaveToString(QString& text) const
{
  TComplexDB::SaveToString(text);
  PutField(text, label.text);
}

void TComplexDBLabel::Draw(QorPageCanvas& canvas, double x, double y) const
{
  DrawPart(canvas, LabelFont(), label, x, y, top);
}

// --- TComplexDBShape

TComplexDBShape::TComplexDBShape(DataSet* dataSet, const PayslipItemSettings& settings) : TComplexDB(dataSet, settings)
{
  kind = LineKind;
  fullWidth = settings.fullWidth;
  height = 20;
  lineWidth = width;
}

// fullWidth moves only the start of the line to 2; its length is the item's width in both cases.
void TComplexDBShape::Arrange(bool recalculate)
{
  TComplexDB::Arrange(recalculate);
  lineLeft = fullWidth ? 2 : left;
  lineWidth = width;
}

void TComplexDBShape::LoadFromString(QString& text)
{
  TComplexDB::LoadFromString(text);
  fullWidth = TakeFlag(text);
  penStyle = TakeInt(text);
}

void TComplexDBShape::SaveToString(QString& text) const
{
  TComplexDB::SaveToString(text);
  PutFlag(text, fullWidth);
  PutField(text, QString::number(penStyle));
}

void TComplexDBShape::Draw(QorPageCanvas& canvas, double x, double y) const
{
  // Pen style 5 draws nothing, and the canvas keeps its pen.
  if (penStyle == 5)
    return;
  QorPagePen pen;
  QorPageSetPenStyle(pen, penStyle);
  canvas.setPen(pen);
  // The line runs through the middle of its 8-pixel shape.
  const double lineY = y + QorPageMetrics::pixelsToMm(top + 4);
  canvas.line(x + QorPageMetrics::pixelsToMm(lineLeft), lineY, x + QorPageMetrics::pixelsToMm(lineLeft + lineWidth),
              lineY);
}
