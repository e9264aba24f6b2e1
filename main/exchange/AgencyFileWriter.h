#pragma once
// The agency file frame: what every writer of an agency text file does
// around its own lines.
//
//   1. ResolveExportFolder: GetExportFolder(true); a missing folder is created
//      (one level); one that neither exists nor can be created gives
//      "Няма достъп до "<folder>"!" and the stop (false).
//   2. the writer makes the file name (export folder + its fixed name);
//   3. ConfirmOverwrite: an existing file asks "Файлът съществува! Да се пише
//      ли върху него?" (No, or closing the box, stops);
//   4. the writer reads the identifiers its lines need;
//   5-10. WriteAgencyLines writes the lines (CR LF after each) under the
//      progress window "Експорт на данни" into a temporary file of the same
//      folder and only a complete run renames it to the agency's name, so the
//      old file stays as it was when a write fails or is interrupted.
//
// Results: Written (complete file; "Операцията завърши успешно!" shown),
// Failed (the file could not be opened or written; "Възникнала е грешка при
// опит за писане!" shown), Interrupted (the user stopped the progress window;
// nothing under the agency's name changed, no success message), Stopped
// (steps 1 and 3 ended the operation). Only Written means the file is there.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// The employer's BULSTAT and the insurance fund's BULSTAT of the last write
// (set by the Declaration 1 writers before their first line).
extern QString ExportEmployerBulstat;
extern QString ExportFundBulstat;

enum class AgencyWriteResult { Written, Failed, Interrupted, Stopped };

// The progress of a writer's row loop. The default is the progress window
// (TQorInd: nothing shown in quiet processing); step() returns false once the
// user interrupted it (its stop button, or ProgressInterrupted).
class AgencyProgress {
public:
  virtual ~AgencyProgress() = default;
  virtual void start(const QString& caption, int maximum) = 0;
  virtual bool step(int position) = 0;
  virtual void finish() = 0;
};
std::unique_ptr<AgencyProgress> MakeProgressWindow();

// A question of a send or a writer: a scripted answer (ScriptedAnswers) when a
// test queued one, else MessageDlgQor; QuietResult in quiet processing. The
// text is collected in quiet processing either way.
int AskAgencyQuestion(const QString& message, int dlgType, int buttons, int defaultButton, int quietResult);

// Step 1. Folder receives the export folder (with its trailing "/"); false
// after the "Няма достъп" message.
bool ResolveExportFolder(QString& folder);
// Step 3. True when the file is missing or the user agreed to overwrite it.
bool ConfirmOverwrite(const QString& path);

// Steps 5 to 10: Count lines made by LineAt (without line end) written to
// Path. Progress may be null (the progress window is used).
AgencyWriteResult WriteAgencyLines(const QString& path, int count, const std::function<QByteArray(int)>& lineAt,
                                   AgencyProgress* progress = nullptr);

// A floating value in fixed notation with Digits decimals ("." separator,
// halves away from zero); a value whose integer part has more than Precision
// digits is written in the general exponent form.
QString AgencyFixed(double value, int precision, int digits);

// Test seam: the next writes fail as an input/output error after that many
// lines (negative: off).
void SetAgencyWriteFaultAfter(int lines);
