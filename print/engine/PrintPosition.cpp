/*
 * Moves the canvas's current position in a report: down a line, to a new page when too little room
 * is left, or to a height computed from marks. A bookmark element remembers the current line under
 * a name for position expressions, so it has to be printed before an element that refers to it.
 */
#include "PrintPosition.h"

#include "DataSetField.h"
#include "PrintDocFuncs.h"
#include "QorException.h"

void TPrintNewLine::PrintToReport()
{
  NewLine();
}

void TPrintNewLine::PrintToText(TTextTarget target)
{
  target.SetFont(font);
  target.NewLine();
}

void TPrintNewPage::SetIgnoredPages(const QString& text)
{
  ignoredPages.clear();
  for (const QString& piece : text.split(QLatin1Char(','))) {
    bool ok = false;
    const int page = piece.trimmed().toInt(&ok);
    if (ok)
      ignoredPages.append(page);
  }
}

void TPrintNewPage::PrintToReport()
{
  QorPageCanvas* canvas = context_.canvas;
  if (!canvas)
    return;
  // With remainderMM at 0 or below the break is unconditional; with 40 it comes once 40 mm or less
  // remain above the bottom limit.
  const bool pageBreak = remainderMM <= 0 || canvas->y() + remainderMM >= canvas->bottomLimit();
  const QString current = context_.variables ? context_.variables->value(QStringLiteral("CurrPage")) : QString();
  bool ok = false;
  const int page = current.trimmed().toInt(&ok);
  if (!ok)
    throw EConvertError(QStringLiteral("\"%1\" не е номер на страница (CurrPage)!").arg(current));
  if (!pageBreak || ignoredPages.contains(page))
    return;
  if (initCurrPage && context_.variables)
    context_.variables->setValue(QStringLiteral("CurrPage"), QString::number(initCurrPageValue));
  canvas->newPage();
}

void TPrintSetPosition::PrintToReport()
{
  QorPageCanvas* canvas = context_.canvas;
  const QString expression = newPosition.trimmed();
  if (!canvas || !context_.marks || expression.isEmpty())
    return;
  // Marked before evaluating, so that the expression can refer to the current line.
  MarkCurrentLine(kCurrentPositionMark);
  const double y = EvaluatePosition(expression, *context_.marks);
  if (y > 0)
    canvas->gotoXY(0, y);
}

void TPrintSetBookMark::PrintToReport()
{
  MarkCurrentLine(nameBookMark.trimmed());
}
