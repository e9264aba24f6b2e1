/*
 * Lays out a row of one-character boxes and fills them. SetLeft, SetLetterSpace and AddLabel
 * recompute nextLeft_, the place of the next box; boxes already added do not move, so the left and
 * the spacing are set before adding. SetText then writes into the existing boxes and Draw prints
 * them.
 */
#include "TRowOfLabels.h"

#include "GlobalUFormat.h"
#include "GlobalUNumbers.h"
#include "QorException.h"

#include <cmath>

void TRowOfLabels::SetLeft(double left)
{
  left_ = left;
  recompute();
}

void TRowOfLabels::SetLetterSpace(double space)
{
  letterSpace_ = space;
  recompute();
}

void TRowOfLabels::AddLabel()
{
  if (!band_)
    throw EQorException(QStringLiteral("No Band!"));
  labels << Label{nextLeft_, top, QString()};
  recompute();
}

void TRowOfLabels::AddLabels(int count)
{
  for (int i = 0; i < count; ++i)
    AddLabel();
}

void TRowOfLabels::ClearCaptions()
{
  for (Label& label : labels)
    label.caption.clear();
}

void TRowOfLabels::SetText(const QString& given)
{
  QString value = given;
  double number = 0;
  if (flags & (1 | 16)) {
    bool ok = false;
    number = StrToFloatQor(value.trimmed(), &ok);
    if (!ok)
      number = 0;
  }
  if (flags & 1)
    value = FormatFloat(QStringLiteral("0"), number * 100);
  // With flags 3 and five boxes, 12.5 first becomes 1250 and then 01250.
  if (flags & 2) {
    value = value.trimmed();
    while (value.size() < labels.size())
      value.prepend(QLatin1Char('0'));
  }
  // Starts again from number, so the results of flags 1 and 2 are replaced: 12.5 gives the words
  // for 12, then firstText or " и ", then "50", then secondText.
  if (flags & 16) {
    const double whole = std::trunc(std::fabs(number));
    QString words;
    try {
      words = IntegerToWords(QString::number(whole, 'f', 0), 2);
    } catch (const EQorException&) {
      // Beyond the words' eighteen digits the number stays in figures.
      words = QString::number(whole, 'f', 0);
    }
    const QString shortest = FloatToStrQor(number);
    const qsizetype point = shortest.indexOf(QLatin1Char('.'));
    QString digits = point < 0 ? QStringLiteral("00") : shortest.mid(point + 1);
    words += firstText.isEmpty() ? QStringLiteral(" и ") : firstText;
    if (digits.size() == 1)
      digits += QLatin1Char('0');
    words += digits;
    if (!secondText.isEmpty())
      words += secondText;
    value = words;
  }
  if (flags & 4)
    value = value.toUpper();
  // Characters past the last box are dropped; boxes past the value's end keep their old captions
  // unless ClearCaptions ran before.
  for (int j = 0; j < labels.size() && j < value.size(); ++j)
    labels[j].caption = value.at(j);
}

void TRowOfLabels::Draw(QorPageCanvas& canvas, double x, double y) const
{
  const QorPageFont f = font ? *font : (band_ ? band_->font : QorPageFont());
  canvas.setFont(f);
  for (const Label& label : labels) {
    if (label.caption.isEmpty())
      continue;
    canvas.setY(y + label.top + QorPageMetrics::ascent(f));
    canvas.printLeft(label.caption, x + label.left);
  }
}
