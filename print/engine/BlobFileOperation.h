#pragma once
// A print run acting on files, once each time the element is reached: it
// writes the blob of a master field to a file, or copies, opens, prints,
// starts, deletes or moves a file; paths and texts take the codes and
// template functions of the element expansion. Optionally a question
// before, an outside command and a message after.
//
// A blob that is opened, printed or started is first written to the export
// folder (ExportFolder, GlobalUFiles.h) under the file-name part of the
// destination, or the first free name beside it: a file there is never
// overwritten and stays after the run. Programs are started without a
// shell. Every start of a command, delete and move is logged. Errors are
// shown unless DontShowError; the run goes on either way.

#include "LayoutElements.h"
#include "PrintObj.h"

// Operation numbers: with a blob source 0 write to the destination,
// 1 open, 2 print, 3 start, 4 and 5 only write to the export folder; with a
// file source 0 copy, 1 open, 2 print, 3 start, 4 delete, 5 move.
// It runs the element the designer edits (TBlobFileOperationElement, read
// the engine's way).
class LUMENO_EXPORT TBlobFileOperation : public TPrintObj {
public:
  explicit TBlobFileOperation(const TPrintContext& context);

  void PrintToReport() override { Execute(); }
  void PrintToText(TTextTarget) override { Execute(); }

  // Raises EQorException for a text that is not XML; the root's name is not
  // looked at.
  void LoadFromXML(const QString& text);
  // The element's text as the designer writes it.
  QString SaveToXML() const { return element.ToXML(); }
  void Execute();

  TBlobFileOperationElement element = TBlobFileOperationElement::RunDefaults();

private:
  // Writes the blob to target, or (empty) to the destination after the save
  // dialog and the overwrite question; false when the user said No.
  bool SaveBlobToFile(const QString& target);
  bool RunBlobOperation();
  bool CopySourceFile();
  bool RunFileOperation();
  // The destination, or the name chosen in the save dialog unless FixedPath.
  QString ChosenTarget() const;
  // False when the target exists and the user does not want it replaced.
  bool MayReplace(const QString& target) const;
  QByteArray BlobBytes() const;

  QString source_;
  QString destination_;
};
