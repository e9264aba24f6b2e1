#pragma once
// Reading a written PDF back with the poppler tools (pdfinfo, pdffonts,
// pdftotext, pdftoppm), so tests see what a reader of the file sees.

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace PdfProbe {

struct Word {
  QString text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // points from the top-left corner
};

inline QString run(const QString& program, const QStringList& args, bool* ok = nullptr)
{
  QProcess p;
  p.start(program, args);
  const bool done = p.waitForFinished(30000);
  if (ok) {
    *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString info(const QString& pdf) { return run(QStringLiteral("pdfinfo"), {pdf}); }

inline int pageCount(const QString& pdf)
{
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info(pdf));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The first page's size in points.
inline QSizeF pageSize(const QString& pdf)
{
  const auto m =
      QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info(pdf));
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

inline QString fonts(const QString& pdf) { return run(QStringLiteral("pdffonts"), {pdf}); }

inline QString text(const QString& pdf) { return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}); }

// The words of every page (or of page `page` alone, 1-based) with their boxes.
inline QList<Word> words(const QString& pdf, int page = 0)
{
  QStringList args{QStringLiteral("-bbox")};
  if (page > 0)
    args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
  const QString html = run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
  QList<Word> out;
  static const QRegularExpression re(QStringLiteral(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    out.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                m.captured(4).toDouble()});
  }
  return out;
}

// A page (the first by default) rasterised at dpi.
inline QImage raster(const QString& pdf, int dpi, int page = 1)
{
  QTemporaryDir dir;
  const QString base = dir.path() + QStringLiteral("/page");
  const QString number = QString::number(page);
  run(QStringLiteral("pdftoppm"),
      {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), number, QStringLiteral("-l"), number,
       QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
  return QImage(base + QStringLiteral(".png"));
}

inline double ptToMm(double pt) { return pt * 25.4 / 72.0; }
inline double mmToPt(double mm) { return mm * 72.0 / 25.4; }

} // namespace PdfProbe
