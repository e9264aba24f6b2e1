#pragma once
// The files and commands of a print run's outputs: the text file (Windows
// code page, DOS code page or UTF-16), the RTF and XML files of a text run,
// the PDF of a report, the save-name question, the overwrite question and
// the command started after a file was written.
//
// Every file is written whole or not at all (WriteFileReplacing), its
// missing folder created first. The save name comes from the save dialog;
// a scripted answer (ScriptedAnswers, GlobalUMessages.h) stands in for it:
// pushText(name) chooses the name, any other answer cancels.

#include "PrintTextTarget.h"
#include "QorPage.h"
#include "lumeno_global.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TPrintData;

enum TBlankSaveFileType : int { bsfNone = 0, bsfText = 1, bsfRtf = 2, bsfPdf = 3, bsfXml = 4 };

// The bytes of a text file: every line followed by CR LF; Windows-1251,
// with dosFormat those bytes in the DOS Cyrillic code page (also with
// unicode), else with unicode UTF-16LE after a byte-order mark.
LUMENO_EXPORT QByteArray TextOutputBytes(const QStringList& lines, bool dosFormat, bool unicode);

// The save dialog's filter ("Name (*.ext)|*.ext") of an output file of the
// type (TBlankSaveFileType); empty for a type without a file.
LUMENO_EXPORT QString OutputFileFilter(int fileType);

// The name the user gives in the save dialog, starting from suggested;
// empty when cancelled. filter: "PDF Files (*.pdf)|*.pdf" style pairs.
LUMENO_EXPORT QString AskSaveFileName(const QString& suggested, const QString& filter);
// The open dialog for a file to read, starting on suggested; empty when
// cancelled (scripted answers and quiet processing as AskSaveFileName).
LUMENO_EXPORT QString AskOpenFileName(const QString& suggested, const QString& filter);

// "Да се презапише ли <name>" when the file exists; true to go on.
LUMENO_EXPORT bool ConfirmOverwrite(const QString& fileName);

// Writes the bytes as the whole file, its folder created when missing;
// raises EQorException with the reason when it cannot.
LUMENO_EXPORT void WriteOutputFile(const QString& fileName, const QByteArray& bytes);

// Starts the command's words (the first is the program; see
// TPrintData::CommandWithCodes) without a shell and without waiting; a failed
// start is logged. False then.
LUMENO_EXPORT bool StartOutputCommand(const QStringList& words);

// The text output of a document (its root options and its master's current
// row): the question, the name, the overwrite question, the file by
// BlankSaveFileType, the message and the command. False when no file was
// written. A write error raises unless HideError. The RTF file is the rich
// target's document (without its last paragraph when that is empty); the
// text and XML files are the list's lines.
LUMENO_EXPORT bool SaveTextOutput(TPrintData& document, TTextTarget target);
// The RTF of a rich text run's document: its last paragraph left out when it
// is empty and not the only one.
LUMENO_EXPORT QByteArray RichOutputRtf(const QTextDocument& document);

// The PDF of the pages at path: unless fixedPath the save dialog offers the
// name first; with existWarn an existing file is overwritten only after
// the question. False when cancelled; a write error raises.
LUMENO_EXPORT bool SavePagesAsPdf(const QorPageDocument& pages, const QString& path, bool fixedPath, bool existWarn);
