#pragma once
// TRowOfLabels: one printed value of the continuous print, written one
// character per box: label j stands at the row's left + j × letter space
// millimetres and the row's top on the page's band. The value is shaped by
// the row's flags before it is spread over the boxes: 1 the decimal point
// removed (the number × 100), 2 leading zeros up to the box count, 4 capital
// letters, 8 a constant text, 16 the amount in words.

#include "vaziruv_global.h"

#include "QorPage.h"

#include <QList>
#include <QString>

#include <optional>

// The band the labels stand on: its font is the labels' parent font.
struct TNoEndPrintBand {
  QorPageFont font;
};

class VAZIRUV_EXPORT TRowOfLabels {
public:
  struct Label {
    double left = 0;
    double top = 0;
    QString caption;
  };

  double top = 0;
  QString fieldName;
  QString constantText;
  QString firstText;
  QString secondText;
  int flags = 0;
  // The row's own font; none: the band's.
  std::optional<QorPageFont> font;
  QList<Label> labels;

  void SetBand(TNoEndPrintBand* band) { band_ = band; }
  // Sets the left of the first box and recomputes the next free left.
  void SetLeft(double left);
  void SetLetterSpace(double space);
  double nextLeft() const { return nextLeft_; }
  // A new label at the row's top and the next free left; raises "No Band!"
  // when no band is set.
  void AddLabel();
  void AddLabels(int count);
  void SetFont(const QorPageFont& rowFont) { font = rowFont; }
  void ClearCaptions();
  // Shapes the value by the flags and puts character j into label j.
  void SetText(const QString& value);

  // Draws the labels with the band's top-left corner at (x, y) mm.
  void Draw(QorPageCanvas& canvas, double x, double y) const;

private:
  void recompute() { nextLeft_ = labels.size() * letterSpace_ + left_; }

  TNoEndPrintBand* band_ = nullptr;
  double left_ = 0;
  double letterSpace_ = 0;
  double nextLeft_ = 0;
};
