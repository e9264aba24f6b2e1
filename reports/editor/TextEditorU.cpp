/*
 * A modal editor window for rich or plain text that loads, edits, saves and prints one document.
 * The QTextEdit's document holds the content and its modified flag; fileName_, plainText_ and
 * filterIndex_ decide where and in which format it is written. User actions change the character
 * format through mergeFormat, and selectionChanged brings the format at the caret back to the tool
 * bar, with updating_ keeping the two from triggering each other. Opening and closing both go
 * through CheckSaveChanges, so a refused or failed save stops them. ShowModal may send the text
 * straight to DOS printing and skip the window.
 */
#include "TextEditorU.h"

#include "DosView.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "ObjRefU.h"
#include "QorDialogs.h"
#include "QorPagePreview.h"
#include "ReportCallContext.h"
#include "ReportPageSetup.h"
#include "ReportTextHelpers.h"
#include "RtfText.h"
#include "TranslateU.h"
#include "TunesKeys.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace Internal::TextEditorUImpl {

TextEditorFileChooser& chooser()
{
  // One chooser for the whole process, created on first use. While it is empty, the file dialogs
  // are used.
  static TextEditorFileChooser c;
  return c;
}

const QString kUntitled = QStringLiteral("Untitled");

// "Name (*.a *.b)" for the dialogs of a filter pair "Name|*.a".
QString qtFilter(const QString& name, const QString& mask)
{
  // A mask already in the name is replaced, not doubled: "Files (*.txt)" with "*.TXT" gives "Files
  // (*.TXT)".
  return name.contains(QLatin1Char('(')) ? name.left(name.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (") + mask + QLatin1Char(')')
                                         : name + QStringLiteral(" (") + mask + QLatin1Char(')');
}

QToolButton* toolButton(QToolBar* bar, const QString& text, const QString& hint, bool checkable)
{
  auto* b = new QToolButton(bar);
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  bar->addWidget(b);
  return b;
}

} // namespace Internal::TextEditorUImpl

using namespace Internal::TextEditorUImpl;

// Applies to every editor window, including those already open, because the chooser is read at
// each call. An empty one brings the dialogs back.
void SetTextEditorFileChooser(TextEditorFileChooser c) { chooser() = std::move(c); }

// Builds the widgets first, then connects them, and sets the starting state last. applyWordWrap
// and selectionChanged use the alignment buttons, the font boxes and the status labels, so they
// cannot run before those exist. The size list is filled before its signal is connected, so
// filling it does not format any text.
TRE::TRE(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("RE"));
  setWindowTitle(QStringLiteral("Редактор"));
  resize(760, 520);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The window keeps the size the user gives it: the tool bar and the status
  // texts do not move its limits.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  setMinimumSize(480, 240);
  auto* menus = new QMenuBar(this);
  layout->setMenuBar(menus);
  auto* tools = new QToolBar(this);
  layout->addWidget(tools);
  Editor = new QTextEdit(this);
  Editor->setObjectName(QStringLiteral("Editor"));
  Editor->setTabChangesFocus(false);
  Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(Editor, 1);
  StatusBar = new QStatusBar(this);
  StatusPos = new QLabel(StatusBar);
  StatusPos->setFixedWidth(200);
  StatusModified = new QLabel(StatusBar);
  StatusModified->setFixedWidth(100);
  StatusBar->addWidget(StatusPos);
  StatusBar->addWidget(StatusModified);
  layout->addWidget(StatusBar);

  // Creates a menu entry and also adds it to the window itself. The caller keeps the returned
  // action to enable it or to put it on the tool bar.
  auto action = [this](QMenu* menu, const QString& caption, const QKeySequence& key, const QString& hint,
                       auto slot) {
    auto* a = menu->addAction(caption);
    if (!key.isEmpty())
      a->setShortcut(key);
    a->setToolTip(hint.isEmpty() ? caption : hint);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    return a;
  };
  QMenu* file = menus->addMenu(QStringLiteral("Файл"));
  FileNewAction = action(file, QStringLiteral("Нов"), QKeySequence(QStringLiteral("Ctrl+N")), QStringLiteral("Нов файл"),
                         [this] { FileNew(); });
  FileOpenAction = action(file, QStringLiteral("Отваря"), QKeySequence(QStringLiteral("Ctrl+O")),
                          QStringLiteral("Отваря файл"), [this] { FileOpen(); });
  FileSaveAction = action(file, QStringLiteral("Запис"), QKeySequence(QStringLiteral("Ctrl+S")),
                          QStringLiteral("Запис на файла"), [this] { FileSave(); });
  FileSaveAsAction = action(file, QStringLiteral("Запис като"), QKeySequence(), QString(), [this] { FileSaveAs(); });
  file->addSeparator();
  ToDosAction = action(file, QStringLiteral("Визуализация в DOS"), QKeySequence(QStringLiteral("Ctrl+D")),
                       QStringLiteral("Визуализация в DOS формат"), [this] { ToDos(); });
  FilePrintAction = action(file, QStringLiteral("Печат"), QKeySequence(QStringLiteral("Ctrl+P")),
                           QStringLiteral("Печат на файла"), [this] { FilePrint(); });
  QMenu* edit = menus->addMenu(QStringLiteral("Редакция"));
  EditUndoAction = action(edit, QStringLiteral("Възстановява"), QKeySequence(QStringLiteral("Ctrl+Z")),
                          QStringLiteral("Възстановява последната промяна"), [this] { Editor->undo(); });
  EditCutAction = action(edit, QStringLiteral("Отрязва"), QKeySequence(QStringLiteral("Ctrl+X")),
                         QStringLiteral("Изтриване на селектиран текст"), [this] { Editor->cut(); });
  EditCopyAction = action(edit, QStringLiteral("Копира"), QKeySequence(QStringLiteral("Ctrl+C")),
                          QStringLiteral("Копиране на селектиран текст"), [this] { Editor->copy(); });
  EditPasteAction = action(edit, QStringLiteral("Вмъква"), QKeySequence(QStringLiteral("Ctrl+V")),
                           QStringLiteral("Вмъкване на копиран текст"), [this] { Editor->paste(); });
  edit->addSeparator();
  // The search window is shown without blocking, so the text can be edited between two searches.
  // It deletes itself when closed; the last text searched for lives on in findText_ and is offered
  // the next time.
  FindAction = action(edit, QStringLiteral("Търсене"), QKeySequence(QStringLiteral("Ctrl+F")), QStringLiteral("Търсене"),
                      [this] {
                        auto* dialog = new QDialog(this);
                        dialog->setAttribute(Qt::WA_DeleteOnClose);
                        dialog->setWindowTitle(QStringLiteral("Търсене"));
                        auto* row = new QHBoxLayout(dialog);
                        auto* text = new QLineEdit(findText_, dialog);
                        auto* next = new QPushButton(QStringLiteral("Търсене"), dialog);
                        next->setDefault(true);
                        row->addWidget(text);
                        row->addWidget(next);
                        connect(next, &QPushButton::clicked, this, [this, text] {
                          findText_ = text->text();
                          FindNext(findText_);
                        });
                        dialog->show();
                      });
  TranslateAction = action(edit, QStringLiteral("Превод"), QKeySequence(QStringLiteral("Alt+P")), QString(),
                           [this] { Translate(); });
  FontAction = action(edit, QStringLiteral("Шрифт"), QKeySequence(), QString(), [this] {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, Editor->currentCharFormat().font(), this);
    if (ok) {
      // The format carries the whole font, so on a selection the family, size, weight and style
      // chosen in the dialog replace the ones there.
      QTextCharFormat f;
      f.setFont(font);
      mergeFormat(f);
    }
    selectionChanged();
    Editor->setFocus();
  });
  // The slot reads the check state after the click has flipped it. It is connected to triggered,
  // which setChecked does not emit, so applyWordWrap can set the check mark without calling
  // itself.
  Wordrap = action(edit, QStringLiteral("WordWrap"), QKeySequence(QStringLiteral("Ctrl+W")), QString(),
                   [this] { applyWordWrap(Wordrap->isChecked()); });
  Wordrap->setCheckable(true);

  // Pictures for the tool bar (the theme's, else the style's); an action
  // without one shows its caption.
  const auto icon = [this](const char* theme, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QLatin1String(theme), style()->standardIcon(fallback));
  };
  FileNewAction->setIcon(icon("document-new", QStyle::SP_FileIcon));
  FileOpenAction->setIcon(icon("document-open", QStyle::SP_DialogOpenButton));
  FileSaveAction->setIcon(icon("document-save", QStyle::SP_DialogSaveButton));
  ToDosAction->setIcon(icon("utilities-terminal", QStyle::SP_ComputerIcon));
  FilePrintAction->setIcon(icon("document-print", QStyle::SP_FileDialogDetailedView));
  EditUndoAction->setIcon(icon("edit-undo", QStyle::SP_ArrowBack));
  FindAction->setIcon(icon("edit-find", QStyle::SP_FileDialogContentsView));
  tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (QAction* a : {FileNewAction, FileOpenAction, FileSaveAction, ToDosAction, FilePrintAction, EditUndoAction,
                     EditCutAction, EditCopyAction, EditPasteAction, FindAction})
    tools->addAction(a);
  tools->addSeparator();
  FontName = new QFontComboBox(tools);
  FontName->setToolTip(QStringLiteral("Избор на шрифт"));
  tools->addWidget(FontName);
  FontSize = new QComboBox(tools);
  FontSize->setEditable(true);
  FontSize->setToolTip(QStringLiteral("Избор на размер на шрифта"));
  for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    FontSize->addItem(QString::number(s));
  FontSize->setCurrentText(QStringLiteral("12"));
  tools->addWidget(FontSize);
  BoldButton = toolButton(tools, QStringLiteral("B"), QStringLiteral("Получер"), true);
  ItalicButton = toolButton(tools, QStringLiteral("I"), QStringLiteral("Курсив"), true);
  UnderlineButton = toolButton(tools, QStringLiteral("U"), QStringLiteral("Подчертан"), true);
  BoldButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
  ItalicButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
  UnderlineButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
  LeftAlign = toolButton(tools, QStringLiteral("Л"), QStringLiteral("Подравняване вляво"), true);
  CenterAlign = toolButton(tools, QStringLiteral("Ц"), QStringLiteral("Центриране"), true);
  RightAlign = toolButton(tools, QStringLiteral("Д"), QStringLiteral("Подравняване вдясно"), true);

  connect(BoldButton, &QToolButton::clicked, this, [this] {
    if (updating_)
      return;
    QTextCharFormat f;
    // The new weight comes from the text at the caret, not from the button: anything heavier than
    // Normal goes back to Normal, the rest becomes Bold. mergeFormat then sets the button from the
    // result.
    f.setFontWeight(Editor->currentCharFormat().fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    mergeFormat(f);
  });
  connect(ItalicButton, &QToolButton::clicked, this, [this] {
    if (updating_)
      return;
    QTextCharFormat f;
    f.setFontItalic(!Editor->currentCharFormat().fontItalic());
    mergeFormat(f);
  });
  connect(UnderlineButton, &QToolButton::clicked, this, [this] {
    if (updating_)
      return;
    QTextCharFormat f;
    f.setFontUnderline(!Editor->currentCharFormat().fontUnderline());
    mergeFormat(f);
  });
  connect(LeftAlign, &QToolButton::clicked, this, [this] { alignClicked(LeftAlign, Qt::AlignLeft); });
  connect(CenterAlign, &QToolButton::clicked, this, [this] { alignClicked(CenterAlign, Qt::AlignHCenter); });
  connect(RightAlign, &QToolButton::clicked, this, [this] { alignClicked(RightAlign, Qt::AlignRight); });
  // selectionChanged sets this box too, and that raises the same signal. Without the updating_
  // test, moving the caret would write the family back into the text.
  connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
    if (updating_)
      return;
    QTextCharFormat f;
    f.setFontFamilies({font.family()});
    mergeFormat(f);
    Editor->setFocus();
  });
  // Fires on each keystroke in the editable box: typing 14 applies size 1 and then 14. The focus
  // is not moved to the editor here, as that would cut the typing short after the first digit.
  // Empty text, 0 and "10.5" are ignored.
  connect(FontSize, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    bool ok = false;
    const int size = text.toInt(&ok);
    if (updating_ || !ok || size <= 0)
      return;
    QTextCharFormat f;
    f.setFontPointSize(size);
    mergeFormat(f);
  });
  connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] { selectionChanged(); });
  connect(Editor, &QTextEdit::selectionChanged, this, [this] { selectionChanged(); });
  // Tied to the document the editor has now. The content may be replaced, but setting another
  // document on the editor would leave the status text without updates.
  connect(Editor->document(), &QTextDocument::modificationChanged, this, [this](bool m) { setModifiedState(m); });
  connect(Editor, &QTextEdit::copyAvailable, EditCutAction, &QAction::setEnabled);
  connect(Editor, &QTextEdit::copyAvailable, EditCopyAction, &QAction::setEnabled);
  connect(Editor, &QTextEdit::undoAvailable, EditUndoAction, &QAction::setEnabled);
  // Paste while the clipboard holds something the editor takes.
  const auto pasteState = [this] { EditPasteAction->setEnabled(Editor->canPaste()); };
  // The clipboard outlives the window; with this as the context the connection ends together with
  // the window. The direct call below gives the state before the first clipboard change.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, pasteState);
  pasteState();
  // The signals connected above report changes only, so the state of an editor with no selection
  // and nothing to undo is set by hand.
  EditCutAction->setEnabled(false);
  EditCopyAction->setEnabled(false);
  EditUndoAction->setEnabled(false);

  fileName_ = kUntitled;
  updateCaption();
  // Word wrap starts off: alignment buttons disabled, Courier New, caret at the start.
  applyWordWrap(false);
  selectionChanged();
}

void TRE::updateCaption()
{
  // Both values go into one arg call, so a file name that itself contains %2 is not taken for a
  // placeholder.
  setWindowTitle(QStringLiteral("%1 - %2").arg(QFileInfo(fileName_).fileName(), QGuiApplication::applicationDisplayName()));
}

void TRE::SetFileName(const QString& name)
{
  fileName_ = name;
  updateCaption();
  // Takes what follows the last dot, at most 10 characters: "a.tar.gz" gives "gz" and the filter
  // "Files (*.GZ)". A name without an extension, such as Untitled, leaves the previous extension
  // and filter in force.
  const QString ext = QFileInfo(name).suffix().left(10);
  if (!ext.isEmpty()) {
    defaultExtension_ = ext;
    extensionFilter_ = qtFilter(QStringLiteral("Files (*.%1)").arg(ext), QStringLiteral("*.") + ext.toUpper());
  }
}

// Sets the family in two places: the document's default font, for text without a family of its
// own, and the current format, for the selection or the text typed next. Other runs with their own
// family keep it.
void TRE::SetFontName(const QString& name)
{
  fontName_ = name;
  QTextCharFormat f;
  f.setFontFamilies({name});
  Editor->document()->setDefaultFont([&] {
    QFont font = Editor->document()->defaultFont();
    font.setFamily(name);
    return font;
  }());
  Editor->mergeCurrentCharFormat(f);
}

void TRE::SetFontSize(int points)
{
  // A font size must be positive, so 0 or a negative value leaves the size as it was.
  if (points <= 0)
    return;
  fontSize_ = points;
  QFont font = Editor->document()->defaultFont();
  font.setPointSize(points);
  Editor->document()->setDefaultFont(font);
  QTextCharFormat f;
  f.setFontPointSize(points);
  Editor->mergeCurrentCharFormat(f);
}

// Affects what can be pasted and the format of the next save. Formatting already in the document
// stays.
void TRE::SetPlainText(bool on)
{
  plainText_ = on;
  Editor->setAcceptRichText(!on);
}

// Replaces the whole content and clears the modified flag, so closing without an edit asks
// nothing.
void TRE::SetLines(const QStringList& lines)
{
  Editor->setPlainText(lines.join(QLatin1Char('\n')));
  Editor->moveCursor(QTextCursor::Start);
  Editor->document()->setModified(false);
}

// The filter for the document's own extension comes first when there is one. The order is more
// than display: FileSaveAs stores the position of the chosen filter and picks the file format by
// it.
QStringList TRE::openFilters() const
{
  QStringList f{QStringLiteral("Rich Text Files (*.RTF *.rtf)"), QStringLiteral("Text Files (*.TXT *.txt)")};
  if (!extensionFilter_.isEmpty())
    f.prepend(extensionFilter_);
  return f;
}

QStringList TRE::saveFilters() const
{
  QStringList f = openFilters();
  f << QStringLiteral("All Files (*)");
  return f;
}

// Fills the editor only. The caller sets the name afterwards with SetFileName, as FileOpen does.
// If the file cannot be opened, the present content stays.
bool TRE::LoadFile(const QString& name)
{
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) {
    MessageDlgQor(QStringLiteral("Файлът \"%1\" не може да бъде отворен!").arg(name), mtError, mbOK, 0, mrOk);
    return false;
  }
  const QByteArray bytes = f.readAll();
  // The content decides, not the extension. When the bytes do not look like RTF, or their
  // conversion fails, they are read as windows-1251 text, which replaces whatever the conversion
  // may have left in the document.
  if (!(LooksLikeRtf(bytes) && RtfToDocument(bytes, *Editor->document()))) {
    QStringDecoder decoder("windows-1251");
    QString text = decoder.decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Editor->setPlainText(text);
  }
  Editor->moveCursor(QTextCursor::Start);
  Editor->document()->setModified(false);
  return true;
}

void TRE::FileNew()
{
  SetFileName(kUntitled);
  Editor->clear();
  Editor->document()->setModified(false);
}

// Unsaved changes are settled before a file is chosen. The name changes only after a successful
// load, so a cancelled or failed opening leaves the old document under its old name.
bool TRE::FileOpen()
{
  if (!CheckSaveChanges())
    return false;
  int index = 0;
  const QStringList filters = openFilters();
  const QString name = chooser() ? chooser()(this, false, filters, &index, fileName_)
                                 : QFileDialog::getOpenFileName(this, QString(), QString(), filters.join(QStringLiteral(";;")));
  if (name.isEmpty() || !LoadFile(name))
    return false;
  SetFileName(name);
  Editor->setFocus();
  return true;
}

bool TRE::writeFile(const QString& name, bool plain)
{
  QByteArray bytes;
  // Every line gets its own line end, the last one included: "a" and "b" are written as a, CR LF,
  // b, CR LF, and an empty document as a single CR LF.
  if (plain) {
    const QStringList lines = Editor->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines)
      bytes += WideStringToString(line, 1251) + "\r\n";
  } else {
    bytes = DocumentToRtf(*Editor->document());
  }
  if (!WriteWholeFile(name, bytes)) {
    MessageDlgQor(QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(name), mtError, mbOK, 0, mrOk);
    return false;
  }
  // Back to rich text after every write.
  SetPlainText(false);
  // Reached only after a successful write. A failed one keeps the modified flag and the plain-text
  // mode, so the user is still asked on closing and a retry uses the same format.
  Editor->document()->setModified(false);
  return true;
}

bool TRE::FileSave()
{
  // A name without its folder is chosen again, so it does not land in the
  // folder the program was started in.
  if (fileName_ == kUntitled || QFileInfo(fileName_).isRelative())
    return FileSaveAs();
  // A filter position other than 0, chosen in an earlier FileSaveAs, still forces plain text here;
  // with 0 plainText_ decides.
  const bool plain = filterIndex_ != 0 ? true : plainText_;
  return writeFile(fileName_, plain);
}

// Asks for a name, confirms overwriting, writes, and only then takes over the new name. After a
// cancel or a failed write the window keeps its old one.
bool TRE::FileSaveAs()
{
  int index = 0;
  const QStringList filters = saveFilters();
  QString name;
  const QString start = SaveDialogPath(fileName_);
  if (chooser()) {
    name = chooser()(this, true, filters, &index, start);
  } else {
    TQorSaveDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Запис като"));
    dialog.selectFile(start);
    // The question about an existing file is asked below for the chooser and the dialog alike;
    // without this option the dialog would ask it a second time.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultExtension_);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      name = dialog.selectedFiles().first();
      // A filter missing from the list gives -1, which is raised to 0 further down.
      index = int(filters.indexOf(dialog.selectedNameFilter()));
    }
  }
  if (name.isEmpty())
    return false;
  // Anything but an explicit yes, including closing the message, gives up the save; No is the
  // preselected button.
  if (QFileInfo::exists(name) &&
      MessageDlgQor(QStringLiteral("Да се презапише ли %1").arg(name), mtConfirmation, mbYes | mbNo | mbCancel, 0, mbNo,
                    mrNo) != mrYes)
    return false;
  filterIndex_ = std::max(0, index);
  const bool plain = filterIndex_ != 0 ? true : plainText_;
  if (!writeFile(name, plain))
    return false;
  SetFileName(name);
  return true;
}

// True means the caller may go on and drop the content. After a yes the result is that of
// FileSave, so a cancelled file dialog or a failed write counts as a cancel and no text is lost.
bool TRE::CheckSaveChanges()
{
  if (!Editor->document()->isModified())
    return true;
  switch (MessageDlgQor(QStringLiteral("Запис на промените в %1?").arg(fileName_), mtConfirmation,
                        mbYes | mbNo | mbCancel, 0, mrNo)) {
  case mrYes:
    return FileSave();
  case mrNo:
    return true;
  default:
    return false;
  }
}

// Sends the plain text with CR LF line ends, so formatting is dropped. On failure the written flag
// tells the two cases apart: the text could not be written, or it was written but the print
// command did not start.
bool TRE::ToDos()
{
  QString text;
  for (const QString& line : Editor->toPlainText().split(QLatin1Char('\n')))
    text += line + QStringLiteral("\r\n");
  bool written = false;
  if (StartDosPrint(WinToDosLetters(text), nullptr, &written))
    return true;
  if (!written)
    MessageDlgQor(QStringLiteral("Възникнала е грешка при опит за писане!"), mtError, mbOK, 0, mrOk);
  else
    MessageDlgQor(QStringLiteral("Командата за печат в DOS режим \"") + DosPrintCommandSetting() +
                      QStringLiteral("\" не може да бъде стартирана!"),
                  mtError, mbOK, 0, mrOk);
  return false;
}

bool TRE::FilePrint()
{
  // The text as the editor shows it (each run in its font and style, each
  // paragraph by its alignment) on the report's page, the job titled with
  // the document's name.
  const ReportPageSetup setup;
  QorPageCanvas canvas;
  // Must come before the text is laid out, as the width below is read from the canvas page: a page
  // 800 wide with margins of 50 and 50 leaves 700 for the text.
  setup.ApplyTo(canvas);
  canvas.gotoLineTop(setup.left, setup.top);
  canvas.printRichText(*Editor->document(), canvas.page().size.width() - setup.left - setup.right);
  QorPrintJob job;
  job.title = QFileInfo(fileName_).fileName();
  return QorCurrentPrintSink().printJob(this, canvas.document(), job);
}

// A hit becomes the selection, and the next call starts at its end: in "ab ab" the hits for "ab"
// are at 0 and 3, and a third call returns false. There is no wrapping round; the last hit stays
// selected. With no selection the search starts at the beginning of the document, not at the
// caret. Case matters.
bool TRE::FindNext(const QString& text)
{
  if (text.isEmpty())
    return false;
  QTextCursor from = Editor->textCursor();
  if (!from.hasSelection())
    from.movePosition(QTextCursor::Start);
  else
    from.setPosition(from.selectionEnd());
  const QTextCursor found = Editor->document()->find(text, from, QTextDocument::FindCaseSensitively);
  if (found.isNull())
    return false;
  Editor->setTextCursor(found);
  Editor->setFocus();
  return true;
}

// Goes through the action, so the check mark flips and the connected slot applies the new state.
void TRE::ToggleWordWrap() { Wordrap->trigger(); }

// The alignment buttons are usable only while lines wrap. Switching in either direction also sets
// the family to Courier New and moves the caret to the start, which drops the selection; the font
// is set first, so it still reaches the selected text.
void TRE::applyWordWrap(bool wrap)
{
  Wordrap->setChecked(wrap);
  Editor->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign})
    b->setEnabled(wrap);
  SetFontName(QStringLiteral("Courier New"));
  Editor->moveCursor(QTextCursor::Start);
}

void TRE::Translate()
{
  // A local copy, so the folder in the call context keeps its value whatever the translator does
  // with this one.
  QString folder = CallContext().DefinitionsFolder;
  ShowTranslator(Editor, folder, this);
}

void TRE::ShowModal()
{
  bool dos = CallContext().DosPrint;
  if (!dos && Description) {
    bool ok = false;
    const int value = Description->Tunes.GetValue(QLatin1String(TunesKey::RichDirectDos)).toInt(&ok);
    dos = ok && value != 0;
  }
  if (dos && ToDos())
    return;
  exec();
}

void TRE::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // What the caller put in does not count as a change.
  Editor->document()->setModified(false);
  // The caller may have set the text and fonts before showing the window, so the tool bar and the
  // position are read again.
  selectionChanged();
  Editor->setFocus();
}

void TRE::closeEvent(QCloseEvent* event)
{
  // Ignoring the event keeps the window open with its text when the user cancels or the save
  // fails.
  if (!CheckSaveChanges()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TRE::updateCursorPosition()
{
  const QTextCursor c = Editor->textCursor();
  const int start = c.selectionStart();
  const QTextBlock block = Editor->document()->findBlock(start);
  StatusPos->setText(QStringLiteral("Линия: %1   Колона: %2")
                         .arg(block.blockNumber() + 1, 3)
                         .arg(start - block.position() + 1, 3));
}

// Copies the format at the caret to the tool bar. The font boxes emit their change signals when
// set from code, so updating_ must be true around them; otherwise their slots would format the
// text. The alignment buttons need no such cover, since setChecked does not emit clicked.
void TRE::selectionChanged()
{
  const Qt::Alignment a = Editor->alignment();
  LeftAlign->setChecked(a & Qt::AlignLeft || a == Qt::AlignLeading);
  CenterAlign->setChecked(a & Qt::AlignHCenter);
  RightAlign->setChecked(a & Qt::AlignRight || a == Qt::AlignTrailing);
  updating_ = true;
  const QTextCharFormat f = Editor->currentCharFormat();
  BoldButton->setChecked(f.fontWeight() > QFont::Normal);
  ItalicButton->setChecked(f.fontItalic());
  UnderlineButton->setChecked(f.fontUnderline());
  const QFont font = Editor->currentFont();
  // A font sized in pixels reports -1 as its point size; the box then keeps its last value.
  if (font.pointSize() > 0)
    FontSize->setCurrentText(QString::number(font.pointSize()));
  FontName->setCurrentFont(font);
  updating_ = false;
  updateCursorPosition();
}

void TRE::setModifiedState(bool modified)
{
  StatusModified->setText(modified ? QStringLiteral("Модифициран") : QString());
}

// Only the properties set in the format change, so making text bold keeps its family and size.
// With a selection the selected text changes; without one, the text typed next. The refresh at the
// end shows the real result on the buttons.
void TRE::mergeFormat(const QTextCharFormat& format)
{
  QTextCursor c = Editor->textCursor();
  if (c.hasSelection())
    c.mergeCharFormat(format);
  Editor->mergeCurrentCharFormat(format);
  selectionChanged();
}

void TRE::alignClicked(QToolButton* button, Qt::Alignment alignment)
{
  // The click has already flipped the button by the time this runs, so isChecked is its new state.
  if (updating_ || !button->isChecked())
    return;
  Editor->setAlignment(alignment);
  // The three buttons are in no group, so the other two are released by hand. This emits no
  // clicked signal and does not come back here.
  for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign})
    if (b != button)
      b->setChecked(false);
}
