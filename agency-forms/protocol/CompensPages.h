#pragma once
// The benefit cover letter (appendix 8) and the list of the documents
// (appendix 9) in their two variants: 1 for the documents under the rules up
// to 2014, 2 for those from 2015.

#include "meridel_global.h"

#include "QorPage.h"

#include <QList>
#include <QString>
#include <QStringList>

// One document line, its texts cut to their field lengths.
struct MERIDEL_EXPORT TCompensRow {
  int KindDoc = 0;
  QString MarkerDopPr;
  QString NoBL;
  QString SeriaBL;
  QString YearBL;
  QString PplName;
  QString PplEGN;
  QString BeginBL; // dd.mm.yyyy or empty; only for sick-leave rows without marker
  QString ToWork;
  int CountPrDoc = 0;
  QString CodesPrDoc;
};

// The rows of the lines. EQorException naming the value when a KindDoc or a
// CountPrDoc is neither empty nor a whole number, or a leave date of a
// sick-leave row without marker is neither empty nor a date.
MERIDEL_EXPORT QList<TCompensRow> LoadCompensLines(const QStringList& lines);

// Counts 0 to 11 of the parameter list (an empty or missing one is 0);
// EQorException naming the value when one is not a whole number.
MERIDEL_EXPORT QList<int> CompensCounts(const QStringList& params);

// The cover letter, a new page and the list of the documents (over as many
// pages as it needs); a kind other than 1 or 2 gives two empty pages.
MERIDEL_EXPORT void DrawCompens(QorPageCanvas& canvas, const QStringList& params, const QList<TCompensRow>& rows,
                                int kind);
