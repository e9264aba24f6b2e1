#pragma once
// The run of a blank over every record of a data set and its delivery.
//
// TBlankRun fills one copy per record (TRepDogBlank, BlankFill.h). In print
// mode each copy is laid out on a page of its own (A4 portrait, margins 5 mm
// left and right) through the page layer; with collect the copies are joined
// into one merged document: the copies in record order, each followed by an
// empty paragraph, the blank's fonts and colours once. The library's stop
// flag is tested once per record; a stopped run keeps what it filled.
//
// Delivery: the merged document goes to the text editor ("Редакция на
// бланки", word wrap switched once) or to a file (RTF for ".RTF" in any
// letter case, else its plain text trimmed, Windows-1251 with CR LF), written
// whole or not at all; the pages go to the preview "Печат на бланки".

#include "BlankFill.h"
#include "QorPage.h"
#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DataSet;
class QTextDocument;
class QWidget;

// The six fixed values of a run: the firm, today, the period in dd.mm.yyyy,
// an empty value and the parameter text.
VAZIRUV_EXPORT QStringList BlankFixedValues(const QString& firmName, double fromDate, double toDate,
                                            const QString& parameters);

class VAZIRUV_EXPORT TBlankRun {
public:
  TBlankRun(const QTextDocument& blank, DataSet& records, const BlankTables* tables, const QStringList& fixed);
  ~TBlankRun();
  TBlankRun(const TBlankRun&) = delete;
  TBlankRun& operator=(const TBlankRun&) = delete;

  void SetEmployer(DataSet* employer) { filler_.SetEmployer(employer); }

  // Fills every record (print mode: the pages; collect: the merged
  // document). The progress window "Визуализация" shows with more than one
  // record when showProgress. Raises what a fill raises (EConvertError).
  void Run(bool printMode, bool collect, bool showProgress);

  int FilledCount() const { return filled_; }
  bool Stopped() const { return stopped_; }
  const QorPageDocument& Pages() const { return pages_; }
  bool HasPages() const { return hasPages_; }
  const QTextDocument& Merged() const { return *merged_; }

private:
  TRepDogBlank filler_;
  DataSet& records_;
  std::unique_ptr<QTextDocument> merged_;
  QorPageDocument pages_;
  bool hasPages_ = false;
  int filled_ = 0;
  bool stopped_ = false;
};

// Writes the merged document to the file. The file's folder is made when
// missing ("Директорията \"<file>\" не може да бъде създадена!" raised when it
// cannot be); with ask, an existing file is replaced only after Yes to
// "Файлът \"<file>\" съществува! Да бъде ли презаписан?". A write that fails
// is shown as "Възникнала грешка при запис на фаил :" with the reason. True
// when written.
VAZIRUV_EXPORT bool WriteFilledBlank(const QTextDocument& merged, const QString& file, bool ask);

// How the merged document is shown for editing (the library's text editor,
// installed by its entry; the text editor sits above the blanks).
using FilledBlankEditor = std::function<void(const QTextDocument& merged, QWidget* owner)>;
VAZIRUV_EXPORT void SetFilledBlankEditor(FilledBlankEditor editor);
// The pages in the preview "Печат на бланки", modal.
VAZIRUV_EXPORT void ShowFilledBlankPages(const QorPageDocument& pages, QWidget* owner);

// What shows a run's result: (merged document or null, pages or null, owner).
// Tests replace it; an empty function restores the editor and the preview.
using FilledBlankViewer = std::function<void(const QTextDocument* merged, const QorPageDocument* pages, QWidget*)>;
VAZIRUV_EXPORT void SetFilledBlankViewer(FilledBlankViewer viewer);
VAZIRUV_EXPORT void ShowFilledBlank(const QTextDocument* merged, const QorPageDocument* pages, QWidget* owner);
