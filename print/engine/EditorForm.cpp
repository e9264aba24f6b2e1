/*
 * Builds a text editor window around a shared editor frame and shows a document's text output in
 * it. The constructor wires menu commands to the frame, whose file name drives the caption.
 * showEvent loads the stored window state once a connection exists, and done saves it only if it
 * was loaded. ShowTextInEditor runs the document into the editor's own text document, then shows
 * the window either modally or on its own, and the two ways free it differently.
 */
#include "EditorForm.h"

#include "GlobalUInterface.h"
#include "GlobalVariablesU.h"
#include "LumenoModule.h"
#include "PrintData.h"
#include "QorEditorFrameU.h"
#include "StoreForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <dlfcn.h>

namespace Internal::EditorFormImpl {

QString EditorS(const char* text)
{
  return QString::fromUtf8(text);
}

// Keeps this library mapped for the rest of the process: a window shown
// without waiting outlives the call that opened it, after which the binder
// may free the library.
void KeepLibraryLoaded()
{
  // Set only once dlopen has succeeded, so a failed attempt is repeated on the next call.
  static bool kept = false;
  if (kept)
    return;
  Dl_info info{};
  // The address of this very function identifies the library that holds it. RTLD_NOLOAD loads
  // nothing new and only lets RTLD_NODELETE be added to the copy already mapped; the handle is not
  // needed afterwards.
  if (dladdr(reinterpret_cast<void*>(&KeepLibraryLoaded), &info) && info.dli_fname)
    kept = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

} // namespace Internal::EditorFormImpl

using namespace Internal::EditorFormImpl;

TfrmEditor::TfrmEditor(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("frmEditor"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  resize(1000, 800);
  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  StoreForm1->SaveOptions = TSaveOptions{soForm};
  StoreForm1->DefaultFormWidth = 1000;
  StoreForm1->DefaultFormHeight = 800;
  Frame = new TQorEditorFrame(this);
  Frame->setObjectName(QStringLiteral("EditorFrame"));
  // Starts from the full set of options and clears one bit for each part this window leaves out.
  Frame->SetVisOptions(AllQorEditorVisOptions & ~VisOpt(uevoPrintPreview) & ~VisOpt(uevoRedo) & ~VisOpt(uevoFind) &
                       ~VisOpt(uevoZoom) & ~VisOpt(uevoFontColor) & ~VisOpt(uevoBckgrndClr) &
                       ~VisOpt(uevoFontButton) & ~VisOpt(uevoWordWrap));
  Frame->RichEdit->setObjectName(QStringLiteral("Editor"));

  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  QMenu* file = MainMenu->addMenu(EditorS("&File"));
  const auto command = [this](QMenu* menu, const char* name, const char* caption, const QKeySequence& key,
                              const std::function<void()>& run) {
    QAction* action = menu->addAction(EditorS(caption));
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, run);
    return action;
  };
  FileNewCmd = command(file, "FileNewCmd", "&New", QKeySequence(QStringLiteral("Ctrl+N")), [this] { Frame->New(); });
  FileOpenCmd =
      command(file, "FileOpenCmd", "&Open...", QKeySequence(QStringLiteral("Ctrl+O")), [this] { Frame->Open(); });
  FileSaveCmd = command(file, "FileSaveCmd", "&Save", QKeySequence(QStringLiteral("Ctrl+S")), [this] {
    // Saving can give the text another name, so the caption is taken from the frame again.
    Frame->Save();
    SetFileName(Frame->FileName());
  });
  FileSaveAsCmd = command(file, "FileSaveAsCmd", "Save &As...", QKeySequence(), [this] {
    Frame->SaveAs();
    SetFileName(Frame->FileName());
  });
  FilePrintCmd =
      command(file, "FilePrintCmd", "&Print", QKeySequence(QStringLiteral("Ctrl+P")), [this] { Frame->Print(); });
  file->addSeparator();
  FileExitCmd = command(file, "FileExitCmd", "E&xit", QKeySequence(QStringLiteral("Alt+X")), [this] { close(); });
  QMenu* edit = MainMenu->addMenu(EditorS("&Edit"));
  EditUndoCmd = command(edit, "EditUndoCmd", "&Undo", QKeySequence(QStringLiteral("Ctrl+Z")),
                        [this] { Frame->RichEdit->undo(); });
  edit->addSeparator();
  EditCutCmd =
      command(edit, "EditCutCmd", "Cu&t", QKeySequence(QStringLiteral("Ctrl+X")), [this] { Frame->RichEdit->cut(); });
  EditCopyCmd = command(edit, "EditCopyCmd", "&Copy", QKeySequence(QStringLiteral("Ctrl+C")),
                        [this] { Frame->RichEdit->copy(); });
  EditPasteCmd = command(edit, "EditPasteCmd", "&Paste", QKeySequence(QStringLiteral("Ctrl+V")),
                         [this] { Frame->RichEdit->paste(); });
  edit->addSeparator();
  // Goes through the frame's own font action, although its button is left out of the visible
  // options above; nothing happens if the frame has no such action.
  EditFontCmd = command(edit, "EditFontCmd", "&Font...", QKeySequence(), [this] {
    if (QAction* font = Frame->OptionActions[uevoFontButton])
      font->trigger();
  });
  // Qt flips the check mark before it emits triggered, so isChecked() already gives the new state
  // here.
  WordWrapCmd = command(edit, "WordWrapCmd", "WordWrap", QKeySequence(), [this] { Frame->SetWordWrap(WordWrapCmd->isChecked()); });
  WordWrapCmd->setCheckable(true);
  WordWrapCmd->setChecked(true);
  // Needed besides setChecked(true), which emits toggled but not triggered, so the handler above
  // has not run.
  Frame->SetWordWrap(true);

  FindCmd = new QAction(EditorS("Търсене"), this);
  FindCmd->setObjectName(QStringLiteral("FindCmd"));
  FindCmd->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
  // Ctrl+F works while the focus is in this window or in one of its child widgets, the editor
  // included.
  FindCmd->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(FindCmd, &QAction::triggered, this, [this] { Frame->ShowFindDialog(); });
  addAction(FindCmd);
  // With this policy the popup menu is made of the widget's own actions instead of the standard
  // edit menu.
  Frame->RichEdit->setContextMenuPolicy(Qt::ActionsContextMenu);
  Frame->RichEdit->addAction(FindCmd);

  const auto updateEdits = [this] {
    const bool selected = Frame->RichEdit->textCursor().hasSelection();
    EditCutCmd->setEnabled(selected && !Frame->ReadOnly());
    EditCopyCmd->setEnabled(selected);
    EditUndoCmd->setEnabled(Frame->RichEdit->document()->isUndoAvailable());
    EditPasteCmd->setEnabled(Frame->RichEdit->canPaste());
  };
  connect(Frame->RichEdit, &QTextEdit::selectionChanged, this, updateEdits);
  connect(Frame->RichEdit->document(), &QTextDocument::undoAvailable, this, updateEdits);
  // No signal has arrived yet, so the first enabled states are set by hand.
  updateEdits();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(MainMenu);
  layout->addWidget(Frame, 1);
  SetFileName(Frame->FileName());
}

void TfrmEditor::SetFileName(const QString& name)
{
  setWindowTitle(QStringLiteral("%1 - %2").arg(QFileInfo(name).fileName(), QApplication::applicationDisplayName()));
}

void TfrmEditor::OpenFile(bool focus, const QString& fileName)
{
  Frame->LoadFile(fileName);
  SetFileName(Frame->FileName());
  if (focus)
    Frame->RichEdit->setFocus();
  // Comes after the load, so a freshly opened file does not count as changed when the window
  // closes.
  Frame->SetModified(false);
}

void TfrmEditor::done(int result)
{
  // QDialog routes its closing through done, so returning before the base call is what keeps the
  // window open.
  if (!Frame->CanClose())
    return;
  // State that was never loaded is not saved, so the stored one is not replaced by the defaults of
  // a window opened without a connection.
  if (stateLoaded_)
    StoreForm1->Save(OperatorID);
  QDialog::done(result);
}

void TfrmEditor::showEvent(QShowEvent* event)
{
  // A window can be shown more than once; the flag limits loading to the first time a connection
  // exists, so a later show does not undo the user's resizing.
  if (!stateLoaded_ && LumenoHaveConnection()) {
    stateLoaded_ = true;
    StoreForm1->Load(OperatorID);
  }
  QDialog::showEvent(event);
}

void ShowTextInEditor(TPrintData& document)
{
  auto* editor = new TfrmEditor();
  {
    // The run writes into the editor's own document, fonts and paragraphs
    // as the elements give them.
    const QSignalBlocker block(editor->Frame->RichEdit);
    // The setting is switched to toNone just for this run and put back below, because the document
    // belongs to the caller.
    const int previous = document.textOutput;
    document.textOutput = toNone;
    editor->Frame->RichEdit->clear();
    TRichTextOutput rich(*editor->Frame->RichEdit->document(), document.font);
    document.PrintToText(rich);
    document.textOutput = previous;
  }
  editor->Frame->SetModified(false);
  // Moves the cursor to the beginning, so the window opens at the first line of the text.
  QTextCursor start = editor->Frame->RichEdit->textCursor();
  start.movePosition(QTextCursor::Start);
  editor->Frame->RichEdit->setTextCursor(start);
  if (document.output.notModal) {
    // Must come before this call returns, since the window's code is still needed after that.
    KeepLibraryLoaded();
    // Set only on this path: the modal one below deletes the window itself once exec() returns.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    AddFormToListOfFormsCreatedDuringModalIndProcess(editor);
    return;
  }
  editor->exec();
  delete editor;
}
