// The text editor that shows the filled copies of a blank in edit mode
// ("Редакция на бланки"): installed for the blanks when the library loads,
// since the text editor sits above them.

#include "BlankRun.h"
#include "TextEditorU.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace Internal::FilledBlankEditorImpl {

void showInTextEditor(const QTextDocument& merged, QWidget* owner)
{
  TRE editor(owner);
  editor.setWindowTitle(QStringLiteral("Редакция на бланки"));
  editor.ToggleWordWrap();
  QTextCursor cursor(editor.Editor->document());
  cursor.insertFragment(QTextDocumentFragment(&merged));
  editor.Editor->document()->setModified(false);
  editor.Editor->moveCursor(QTextCursor::Start);
  editor.ShowModal();
}

const bool installed = [] {
  SetFilledBlankEditor(&showInTextEditor);
  return true;
}();

} // namespace Internal::FilledBlankEditorImpl
