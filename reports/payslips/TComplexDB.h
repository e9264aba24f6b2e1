#pragma once
// The items of a payslip layout: text items that print a field's value with
// a caption (and optionally a second, "detail" value in brackets), labels
// and horizontal lines. Items are plain objects: each keeps its fields and
// computes the places of its parts on the payslip band, in band pixels at
// 96 per inch (the page layer turns them into millimetres when it draws).
//
// Item string (SaveToString / LoadFromString): every field followed by "|",
// flags "1" or "0": column, row, width, height, second, zeros, style,
// custom caption, alignment; then a text item's main caption, main field,
// main mask, second caption, second field, second mask, custom second
// caption; a line's full width and pen style (0 solid .. 5 clear); a
// label's caption. Texts are not escaped.

#include "vaziruv_global.h"

#include "QorPage.h"

#include <QString>

class DataSet;
class Field;

// The initial values of a new item.
struct PayslipItemSettings {
  bool second = false;
  bool zeros = true;
  bool style = true;
  bool customCaption = false;
  bool customSecondCaption = false;
  int width = 265;
  int top = 0;
  int column = 0;
  int row = 0;
  int alignment = 0; // 0 left, 1 right, 2 centre
  bool fullWidth = false;
};

// One printed part of an item: its text and place on the band (pixels).
struct PayslipItemPart {
  QString text;
  int left = 0;
  int width = 0;
  bool enabled = true;
  bool visible = true;
  bool shown() const { return enabled && visible; }
};

class VAZIRUV_EXPORT TComplexDB {
public:
  enum Kind : quint8 { TextKind = 0, LineKind = 1, LabelKind = 2 };
  // The largest column, block, width or height an item string may hold.
  static constexpr int kMaxPlace = 10000;
  // "|" ends every field of an item string and "†", "‡" close a
  // header row and the header of a layout text (TRepForm.h): a caption or a
  // mask cannot hold them. The text without them, and what a form says when
  // it takes them out of a typed text.
  static QString WithoutLayoutMarks(const QString& text);
  static QString LayoutMarksMessage();

  TComplexDB(DataSet* dataSet, const PayslipItemSettings& settings);
  virtual ~TComplexDB();
  TComplexDB(const TComplexDB&) = delete;
  TComplexDB& operator=(const TComplexDB&) = delete;

  // The body's section, or a header item's row index.
  int column = 0;
  // The body's block (0 above the first full-width line).
  int row = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 20;
  quint8 kind = TextKind;
  bool second = false;
  bool style = true;
  bool customCaption = false;
  bool zeros = true;
  quint8 alignment = 0;

  DataSet* dataSet() const { return dataSet_; }
  virtual void SetDataSet(DataSet* dataSet) { dataSet_ = dataSet; }
  // The report's font (Arial 10 unless the page options say otherwise).
  void SetFont(const QorPageFont& font);
  const QorPageFont& font() const { return font_; }

  // Places the parts; with recalculate (body) the left edge is first column * width + 2.
  virtual void Arrange(bool recalculate);
  // True when the item is left out for the current record.
  virtual bool IsEmptyValue() const = 0;
  virtual void HideItem() = 0;
  // True when the item was hidden.
  virtual bool ShowItem() = 0;
  // Reads the item's fields from the front of the text and removes them;
  // raises EConvertError for a number field that is not a number.
  virtual void LoadFromString(QString& text);
  virtual void SaveToString(QString& text) const;
  void MoveTo(int newTop, bool recalculate);

  // What the designer's grids show for the item.
  virtual QString GridText() const = 0;
  // Draws the shown parts with the band's top-left corner at (x, y) mm.
  virtual void Draw(QorPageCanvas& canvas, double x, double y) const = 0;

  // The width in band pixels of a text in a font.
  static int TextPixels(const QorPageFont& font, const QString& text);
  // The height in band pixels of a line of the font.
  static int LinePixels(const QorPageFont& font);

  // The fields of layout texts: each ends at the next "|"; the field and its
  // "|" are removed from the text. A missing "|" or a number that is not one
  // raises EConvertError.
  static QString TakeField(QString& text);
  static int TakeInt(QString& text);
  static bool TakeFlag(QString& text);

protected:
  static void PutField(QString& text, const QString& value) { text += value + QLatin1Char('|'); }
  static void PutFlag(QString& text, bool flag) { PutField(text, flag ? QStringLiteral("1") : QStringLiteral("0")); }
  static void DrawPart(QorPageCanvas& canvas, const QorPageFont& font, const PayslipItemPart& part, double x, double y,
                       int top);

private:
  DataSet* dataSet_ = nullptr;
  QorPageFont font_;
};

class VAZIRUV_EXPORT TComplexDBText : public TComplexDB {
public:
  TComplexDBText(DataSet* dataSet, const PayslipItemSettings& settings);

  bool customSecondCaption = false;
  QString mainField;
  QString mainMask;
  QString secondField;
  QString secondMask;
  // The six parts: main caption, " ( ", main value, second caption, " ) ", second value.
  PayslipItemPart mainCaption;
  PayslipItemPart openBracket;
  PayslipItemPart mainValue;
  PayslipItemPart secondCaption;
  PayslipItemPart closeBracket;
  PayslipItemPart secondValue;

  void SetSecondValue(bool second, bool style);
  void Setup(const QString& caption, const QString& secondCaptionText, DataSet* dataSet, const QString& field,
             const QString& mask, const QString& second);
  void Arrange(bool recalculate) override;
  bool IsEmptyValue() const override;
  void HideItem() override;
  bool ShowItem() override;
  void LoadFromString(QString& text) override;
  void SaveToString(QString& text) const override;
  QString GridText() const override;
  void Draw(QorPageCanvas& canvas, double x, double y) const override;

  // The value a value part prints for the current record (the mask applied).
  QString ValueText(const QString& field, const QString& mask) const;
  // True when the field of the current record is missing, null, empty or a
  // numeric 0.
  bool ValueIsEmpty(const QString& field) const;
  // True when the data set has the main field and, with a second value, the
  // second field.
  bool FieldsExist() const;

private:
  int EstimatedWidth(const QString& field) const;
  // Placed as a body item: the value then ends at the item's right edge.
  bool inBody_ = false;
  void SizeCaptions();
};

class VAZIRUV_EXPORT TComplexDBLabel : public TComplexDB {
public:
  TComplexDBLabel(DataSet* dataSet, const PayslipItemSettings& settings);

  PayslipItemPart label;

  void SetCaption(const QString& caption);
  QString caption() const { return label.text; }
  // The label's own font: the report font's family, 10 points, bold.
  QorPageFont LabelFont() const;
  void Arrange(bool recalculate) override;
  bool IsEmptyValue() const override { return false; }
  void HideItem() override {}
  bool ShowItem() override;
  void LoadFromString(QString& text) override;
  void SaveToString(QString& text) const override;
  QString GridText() const override { return label.text; }
  void Draw(QorPageCanvas& canvas, double x, double y) const override;
};

class VAZIRUV_EXPORT TComplexDBShape : public TComplexDB {
public:
  TComplexDBShape(DataSet* dataSet, const PayslipItemSettings& settings);

  bool fullWidth = false;
  int penStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 clear
  int lineLeft = 2;
  int lineWidth = 0;

  void Arrange(bool recalculate) override;
  bool IsEmptyValue() const override { return false; }
  void HideItem() override {}
  bool ShowItem() override { return false; }
  void LoadFromString(QString& text) override;
  void SaveToString(QString& text) const override;
  QString GridText() const override { return QString(); }
  void Draw(QorPageCanvas& canvas, double x, double y) const override;
};
