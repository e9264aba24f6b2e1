#pragma once
// Tps1t: the host of the printed text report. It holds the lines to print
// (the text table) and the page setup, makes the pages through the page
// layer and shows them in the one report preview, whose "Запис в текстов
// файл" writes the lines themselves (Windows-1251, CR LF) and whose DOS view
// writes them in the DOS code page; with the call's DosPrint set the preview
// prints through DOS at once and closes itself.

#include "vaziruv_global.h"

#include "ReportPageSetup.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TReportPreview;
class TSprTunes;

// What the preview says when the lines are wider than the page (pagesAcross
// strips of columns, PrintTextReport); empty when they fit.
VAZIRUV_EXPORT QString WideLinesNote(int pagesAcross);

class VAZIRUV_EXPORT Tps1t {
public:
  // The report title (the preview's caption).
  QString Caption;
  // One entry per printed line.
  QStringList Lines;
  ReportPageSetup Setup;

  // The page setup from the report's Tunes.
  void SetupReportPage(const TSprTunes& tunes) { Setup = ReportPageSetup::FromTunes(tunes); }
  QorPageDocument Pages() const { return PrintTextReport(Lines, Setup); }
  // The lines as the text file holds them: each followed by CR LF.
  QString Text() const;

  // The preview of the pages, wired as above (the caller shows it).
  std::unique_ptr<TReportPreview> MakePreview(QWidget* parent = nullptr) const;
  // Shows the preview modally.
  void ShowPreview(QWidget* parent = nullptr) const;
};
