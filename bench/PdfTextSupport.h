#pragma once
// What the benchmarks that write PDF files share: a PDF's text read back
// page by page with pdftotext (poppler-utils), and a text's words in a
// fixed order, as the reading order of a PDF need not be the order of
// drawing.

#include "BenchSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace PdfTextSupport {

// The text of every page of the PDF, in order (pdftotext ends each page
// with a form feed, so one more, empty, piece follows the last page).
inline QStringList pdfPageTexts(const QString& pdf)
{
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  BenchSupport::check(p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                      "pdftotext reads the PDF (poppler-utils installed)");
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
    pages.removeLast();
  return pages;
}

// The words of a text, sorted.
inline QStringList sortedWords(const QString& text)
{
  QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  std::sort(words.begin(), words.end());
  return words;
}

} // namespace PdfTextSupport
