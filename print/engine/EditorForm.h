#pragma once
// The text editor window of the print library: the text output of a print
// description (ActionType 1) and the file viewer show their text in it.
// A menu bar (File: New, Open, Save, Save As, Print, Exit; Edit: Undo, Cut,
// Copy, Paste, Font, WordWrap) over the one rich-text editor frame
// (QorEditorFrameU.h) with its tool bar, ruler, editor and status bar; the
// editor's popup menu holds "Търсене" (Ctrl+F). Closing asks to save
// changes; Cancel keeps the window open.

#include "lumeno_global.h"

#include <QDialog>
#include <QString>

class QAction;
class QMenuBar;
class TPrintData;
class TStoreForm;
class TQorEditorFrame;

class LUMENO_EXPORT TfrmEditor : public QDialog {
  Q_OBJECT
public:
  explicit TfrmEditor(QWidget* parent = nullptr);

  // Loads the file, sets the name and caption, clears the modified state.
  void OpenFile(bool focus, const QString& fileName);
  // The name and the caption "<file part> - <application title>".
  void SetFileName(const QString& name);

  TQorEditorFrame* Frame;
  QMenuBar* MainMenu;
  QAction* FileNewCmd;
  QAction* FileOpenCmd;
  QAction* FileSaveCmd;
  QAction* FileSaveAsCmd;
  QAction* FilePrintCmd;
  QAction* FileExitCmd;
  QAction* EditUndoCmd;
  QAction* EditCutCmd;
  QAction* EditCopyCmd;
  QAction* EditPasteCmd;
  QAction* EditFontCmd;
  QAction* WordWrapCmd;
  QAction* FindCmd;
  // The window's state (its place and size only) per operator, loaded when
  // it is first shown and saved when it closes, while the host has told the
  // library that a database connection exists (SetHaveConnection).
  TStoreForm* StoreForm1;

  // Closing asks to save changes first; Cancel keeps the window.
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  bool stateLoaded_ = false;
};

// The text run of the document into a new editor window: modal and freed
// afterwards, or (NotModal) shown without waiting and freed when closed.
LUMENO_EXPORT void ShowTextInEditor(TPrintData& document);
