#pragma once
// Replaying pages (QorPage.h) with QPainter: on any paint device, as a PDF
// file (vector text), as an image, and on a printer.

#include "corvex_global.h"

#include "QorPage.h"

#include <QImage>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;

// Draws the page with the painter whose device origin is the page's top-left
// corner, at pixelsPerMm device pixels per millimetre (the page's output
// scale applied on top).
CORVEX_EXPORT void QorRenderPage(QPainter& painter, const QorPageData& page, double pixelsPerMm);

// The page as an image of that resolution on white.
CORVEX_EXPORT QImage QorRenderPageImage(const QorPageData& page, double dpi);

// Writes the pages as a PDF (each page its own size, no margins). The file is
// complete or the old file stays; false when it could not be written, with
// the reason for the user in error when given.
CORVEX_EXPORT bool QorWritePdf(const QorPageDocument& document, const QString& fileName, QString* error = nullptr);

// Prints pages fromPage..toPage (1-based, inclusive; 0 and 0 for all) on the
// printer, copies times when the printer cannot make copies itself.
CORVEX_EXPORT bool QorPrintPages(QPrinter& printer, const QorPageDocument& document, int fromPage = 0, int toPage = 0);

// Prints pages fromPage..toPage (as above) copies times as one job, calling
// onPage(copy, page) (both 1-based) before each page is drawn.
CORVEX_EXPORT bool QorPrintCopies(QPrinter& printer, const QorPageDocument& document, int fromPage, int toPage,
                                  int copies, const std::function<void(int copy, int page)>& onPage);
