/*
 * Runs a blank over the records of a data set and hands the result on. Run walks the records once;
 * the filler makes a work copy for each, which goes onto a page, into the merged document or both,
 * as the switches ask. A caller then takes Merged or Pages and passes them to WriteFilledBlank or
 * ShowFilledBlank. The editor and viewer functions are shared by the whole program and have to be
 * installed before a result is to be shown through them.
 */
#include "BlankRun.h"
#include "TextReportHost.h"

#include "DataSet.h"
#include "DosView.h"
#include "GlobalUClock.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "QorException.h"
#include "ReportPreview.h"
#include "ReportProgress.h"
#include "ReportProgressWindows.h"
#include "RtfText.h"

#include <QDir>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace Internal::BlankRunImpl {

// Held in a function-local static, so it exists at the first call even when that comes from
// another file's static initialisation.
FilledBlankEditor& editor()
{
  static FilledBlankEditor e;
  return e;
}

FilledBlankViewer& viewer()
{
  static FilledBlankViewer v;
  return v;
}

QString dateText(double dayNumber)
{
  return FormatDayNumber(QStringLiteral("dd.mm.yyyy"), dayNumber);
}

// The page of a printed copy: A4 portrait, 5 mm left and right.
constexpr double kPageWidth = 210;
constexpr double kSideMargin = 5;

} // namespace Internal::BlankRunImpl

QStringList BlankFixedValues(const QString& firmName, double fromDate, double toDate, const QString& parameters)
{
  // The order must match BlankFixedValue; the empty fifth entry keeps the parameter text at index
  // 5.
  return {firmName,
          FormatDateTime(QStringLiteral("dd.mm.yyyy"), QorToday()),
          Internal::BlankRunImpl::dateText(fromDate),
          Internal::BlankRunImpl::dateText(toDate),
          QString(),
          parameters};
}

TBlankRun::TBlankRun(const QTextDocument& blank, DataSet& records, const BlankTables* tables, const QStringList& fixed)
    : filler_(blank, records, tables, fixed), records_(records), merged_(std::make_unique<QTextDocument>())
{
  merged_->setDefaultFont(blank.defaultFont());
  merged_->setUndoRedoEnabled(false);
}

TBlankRun::~TBlankRun() = default;

void TBlankRun::Run(bool printMode, bool collect, bool showProgress)
{
  const int count = records_.active() ? records_.recordCount() : 0;
  filled_ = 0;
  stopped_ = false;
  // A stop left over from an earlier run would otherwise end this one after its first record.
  SetReportStopped(false);
  if (count <= 0)
    return;
  std::unique_ptr<Tindf> progress;
  if (showProgress && count > 1) {
    progress = std::make_unique<Tindf>(QStringLiteral("Визуализация"), QStringLiteral("Прекъсване на визуализацията"));
    progress->begin(QStringLiteral("Визуализация"), true);
  }
  QorPageCanvas canvas;
  if (printMode) {
    canvas.setPageSize(Internal::BlankRunImpl::kPageWidth, 297);
    canvas.setMargins(Internal::BlankRunImpl::kSideMargin, 0, Internal::BlankRunImpl::kSideMargin, 0);
    canvas.gotoXY(Internal::BlankRunImpl::kSideMargin, 0);
  }
  QTextCursor merged(merged_.get());
  records_.first();
  while (!records_.eof()) {
    filler_.FillCurrentRecord();
    if (printMode) {
      // A break comes only before the second and later copies, so the pages do not start with an
      // empty one.
      if (filled_ > 0)
        canvas.newPage();
      canvas.printRichText(filler_.WorkCopy(),
                           Internal::BlankRunImpl::kPageWidth - 2 * Internal::BlankRunImpl::kSideMargin);
    }
    if (collect) {
      merged.movePosition(QTextCursor::End);
      // Two one-paragraph copies A and B give the paragraphs A, empty, B, empty: this block starts
      // the next copy below the empty one.
      if (filled_ > 0)
        merged.insertBlock();
      merged.insertFragment(QTextDocumentFragment(&filler_.WorkCopy()));
      // Every copy ends with an empty line.
      merged.insertBlock();
    }
    ++filled_;
    if (progress)
      progress->setPercent(filled_ * 100 / count);
    // Tested after the copy is counted, so a stopped run ends on a whole copy; a stop during the
    // last record also sets stopped_.
    if (ReportStopped()) {
      stopped_ = true;
      break;
    }
    records_.next();
  }
  if (progress)
    progress->end();
  if (printMode) {
    pages_ = canvas.document();
    hasPages_ = true;
  }
  records_.first();
}

bool WriteFilledBlank(const QTextDocument& merged, const QString& file, bool ask)
{
  const QFileInfo info(file);
  if (!QDir().mkpath(info.absolutePath()))
    throw EQorException(QStringLiteral("Директорията \"%1\" не може да бъде създадена!").arg(info.absoluteFilePath()));
  // Any answer but Yes leaves the file alone and returns false without a message.
  if (ask && info.exists() &&
      MessageDlgQor(QStringLiteral("Файлът \"%1\" съществува! Да бъде ли презаписан?").arg(file), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return false;
  QByteArray bytes;
  if (info.suffix().toUpper() == QLatin1String("RTF")) {
    bytes = DocumentToRtf(merged);
  } else {
    // Paragraph breaks are single line feeds in the plain text and become CR LF before the text is
    // encoded.
    QString text = merged.toPlainText().trimmed();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    bytes = WideStringToString(text, 1251);
  }
  if (!WriteWholeFile(info.absoluteFilePath(), bytes)) {
    ShowErrorMsg(QStringLiteral("Възникнала грешка при запис на фаил :\r\"%1\"")
                     .arg(QStringLiteral("Файлът \"%1\" не може да бъде записан.").arg(file)));
    return false;
  }
  return true;
}

void SetFilledBlankEditor(FilledBlankEditor e)
{
  Internal::BlankRunImpl::editor() = std::move(e);
}

void ShowFilledBlankPages(const QorPageDocument& pages, QWidget* owner)
{
  TReportPreview preview(pages, QStringLiteral("Печат на бланки"), owner);
  preview.exec();
}

void SetFilledBlankViewer(FilledBlankViewer v)
{
  Internal::BlankRunImpl::viewer() = std::move(v);
}

void ShowFilledBlank(const QTextDocument* merged, const QorPageDocument* pages, QWidget* owner)
{
  // An installed viewer takes over completely. Otherwise the merged document goes before the
  // pages, and with no editor installed it is not shown at all.
  if (Internal::BlankRunImpl::viewer()) {
    Internal::BlankRunImpl::viewer()(merged, pages, owner);
    return;
  }
  if (merged) {
    if (Internal::BlankRunImpl::editor())
      Internal::BlankRunImpl::editor()(*merged, owner);
  } else if (pages)
    ShowFilledBlankPages(*pages, owner);
}
