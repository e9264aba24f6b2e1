/*
 * A text editor window for import files that reads and writes RTF and Windows-1251 text, prints,
 * and sends its text to the DOS print. Commands run through actions that turn exceptions into a
 * message, so the file methods simply throw on failure. The document's modified flag decides
 * whether closing or opening another file asks first, and methods that load or save reset it last.
 * The toolbar mirrors the format at the cursor and also changes it, with updating_ keeping the two
 * directions apart. The dialogs are called through function members, where an empty text means
 * cancelled.
 */
#include "ImportEditor.h"
#include "QorDialogs.h"

#include "AgencyFileWriter.h"
#include "DataModules.h"
#include "DosPrintSetting.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "ImportFields.h"
#include "LegacyStoreForm.h"
#include "QorException.h"
#include "RtfText.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace Internal::ImportEditorImpl {

// Decides the format on saving only, by suffix; opening goes by the content instead.
bool isPlainTextName(const QString& path)
{
  const QString suffix = QFileInfo(path).suffix();
  return suffix.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0 ||
         suffix.compare(QLatin1String("ops"), Qt::CaseInsensitive) == 0;
}

// The plain text in Windows-1251 with CR LF line ends.
QByteArray plainBytes(const QString& text)
{
  QString t = text;
  // Both separators become LF before LF becomes CR LF. In the other order they would end up as a
  // bare LF in the file. "a", LF, "b" is written as a, CR, LF, b.
  t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  t.replace(QChar::LineSeparator, QLatin1Char('\n'));
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return WideStringToString(t, 1251);
}

QString decodeText(const QByteArray& bytes)
{
  // A UTF-8 byte order mark is three bytes long; it decides the encoding and is cut off so that it
  // does not show up in the text. Without it the bytes are read as Windows-1251.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    return QString::fromUtf8(bytes.mid(3));
  }
  QStringDecoder decoder("windows-1251");
  QString text = decoder(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

} // namespace Internal::ImportEditorImpl

TRE::TRE(QWidget* parent) : QMainWindow(parent, Qt::Window)
{
  setObjectName(QStringLiteral("RE"));
  resize(720, 520);
  Editor = new QTextEdit(this);
  Editor->setObjectName(QStringLiteral("Editor"));
  Editor->setLineWrapMode(QTextEdit::NoWrap);
  Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setCentralWidget(Editor);

  // Builds one command. Its handler catches exceptions because Qt does not support throwing
  // through signal and slot calls; a failed save or open therefore ends in a message and the
  // window keeps running.
  const auto make = [this](const QString& text, const QKeySequence& key, const QString& hint,
                           std::function<void()> run) {
    auto* a = new QAction(text, this);
    if (!key.isEmpty()) {
      a->setShortcut(key);
    }
    if (!hint.isEmpty()) {
      a->setToolTip(hint);
    }
    connect(a, &QAction::triggered, this, [run] {
      try {
        run();
      } catch (const std::exception& e) {
        ShowExceptionMsg(e);
      }
    });
    return a;
  };
  actNew = make(QStringLiteral("Нов"), QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("Нов файл"), [this] { FileNew(); });
  actOpen = make(QStringLiteral("Отваря"), QKeySequence(Qt::CTRL | Qt::Key_O), QStringLiteral("Отваря файл"), [this] { FileOpen(); });
  actSave = make(QStringLiteral("Запис"), QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("Запис на файла"),
                 [this] { FileSave(); });
  actSaveAs = make(QStringLiteral("Запис като"), QKeySequence(), QString(), [this] { FileSaveAs(); });
  actDosView = make(QStringLiteral("Визуализация в DOS"), QKeySequence(Qt::CTRL | Qt::Key_D),
                    QStringLiteral("Визуализация в DOS формат"), [this] { DosView(); });
  actPrint = make(QStringLiteral("Печат"), QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("Печат на файла"),
                  [this] { FilePrint(); });
  actUndo = make(QStringLiteral("Възстановява"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                 QStringLiteral("Възстановява последната промяна"), [this] { Editor->undo(); });
  actCut = make(QStringLiteral("Отрязва"), QKeySequence(Qt::CTRL | Qt::Key_X),
                QStringLiteral("Изтриване на селектиран текст"), [this] { Editor->cut(); });
  actCopy = make(QStringLiteral("Копира"), QKeySequence(Qt::CTRL | Qt::Key_C),
                 QStringLiteral("Копиране на селектиран текст"), [this] { Editor->copy(); });
  actPaste = make(QStringLiteral("Вмъква"), QKeySequence(Qt::CTRL | Qt::Key_V),
                  QStringLiteral("Вмъкване на копиран текст"), [this] { Editor->paste(); });
  actFind = make(QStringLiteral("Търсене"), QKeySequence(Qt::CTRL | Qt::Key_F), QStringLiteral("Търсене"), [this] { Find(); });
  actFont = make(QStringLiteral("Шрифт"), QKeySequence(), QString(), [this] { ChooseFont(); });

  QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
  file->addActions({actNew, actOpen, actSave, actSaveAs, actDosView});
  file->addSeparator();
  file->addAction(actPrint);
  QMenu* edit = menuBar()->addMenu(QStringLiteral("Редакция"));
  edit->addAction(actUndo);
  edit->addSeparator();
  edit->addActions({actCut, actCopy, actPaste, actFind});
  edit->addSeparator();
  edit->addAction(actFont);

  QToolBar* bar = addToolBar(QStringLiteral("Инструменти"));
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->addActions({actNew, actOpen, actSave, actDosView, actPrint});
  bar->addSeparator();
  bar->addActions({actUndo, actCut, actCopy, actPaste, actFind});
  bar->addSeparator();
  FontName = new QFontComboBox(this);
  FontName->setObjectName(QStringLiteral("FontName"));
  FontName->setToolTip(QStringLiteral("Избор на шрифт"));
  FontSize = new QSpinBox(this);
  FontSize->setObjectName(QStringLiteral("FontSize"));
  FontSize->setToolTip(QStringLiteral("Размер"));
  FontSize->setRange(1, 400);
  bar->addWidget(FontName);
  bar->addWidget(FontSize);
  const auto style = [bar](const QString& text, const QString& hint) {
    auto* a = bar->addAction(text);
    a->setCheckable(true);
    a->setToolTip(hint);
    return a;
  };
  actBold = style(QStringLiteral("B"), QStringLiteral("Удебелен"));
  actItalic = style(QStringLiteral("I"), QStringLiteral("Наклонен"));
  actUnderline = style(QStringLiteral("U"), QStringLiteral("Подчертан"));
  // SelectionChanged sets these controls too, and that fires the same signals. Without the
  // updating_ check, moving the cursor would write the displayed format back into the text. The
  // same guard stands in the handlers below.
  connect(actBold, &QAction::toggled, this, [this](bool on) {
    if (!updating_)
      applyFormat([on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
  });
  connect(actItalic, &QAction::toggled, this, [this](bool on) {
    if (!updating_)
      applyFormat([on](QTextCharFormat& f) { f.setFontItalic(on); });
  });
  connect(actUnderline, &QAction::toggled, this, [this](bool on) {
    if (!updating_)
      applyFormat([on](QTextCharFormat& f) { f.setFontUnderline(on); });
  });
  connect(FontSize, &QSpinBox::valueChanged, this, [this](int size) {
    if (!updating_)
      applyFormat([size](QTextCharFormat& f) { f.setFontPointSize(size); });
  });
  connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
    if (!updating_)
      applyFormat([font](QTextCharFormat& f) { f.setFontFamilies({font.family()}); });
  });

  PositionPanel = new QLabel(this);
  PositionPanel->setObjectName(QStringLiteral("PositionPanel"));
  ModifiedPanel = new QLabel(this);
  ModifiedPanel->setObjectName(QStringLiteral("ModifiedPanel"));
  statusBar()->addWidget(PositionPanel, 1);
  statusBar()->addWidget(ModifiedPanel, 1);

  // Three signals lead to the same refresh, because the format at the cursor can change without
  // the cursor moving, for example when bold is switched on before typing.
  connect(Editor, &QTextEdit::cursorPositionChanged, this, &TRE::SelectionChanged);
  connect(Editor, &QTextEdit::selectionChanged, this, &TRE::SelectionChanged);
  connect(Editor, &QTextEdit::currentCharFormatChanged, this, &TRE::SelectionChanged);
  connect(Editor, &QTextEdit::textChanged, this, &TRE::updateModified);
  connect(Editor->document(), &QTextDocument::modificationChanged, this, &TRE::updateModified);
  connect(Editor, &QTextEdit::copyAvailable, this, &TRE::updateCommands);
  connect(Editor, &QTextEdit::undoAvailable, this, &TRE::updateCommands);
  // Another program can change the clipboard at any time, which decides whether pasting is
  // possible.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TRE::updateCommands);

  // For saving, the current path is proposed, but the untitled placeholder is replaced by an empty
  // name so that it is not offered as a file name.
  askFileName = [this](const QString& caption, const QString& filter, bool save) {
    return save ? QFileDialog::getSaveFileName(
                      this, caption, SaveDialogPath(fileName_ == QLatin1String(kUntitled) ? QString() : fileName_), filter)
                : QFileDialog::getOpenFileName(this, caption, QString(), filter);
  };
  askPrinter = [this](QPrinter& printer) {
    TQorPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
  };
  // Cancel and an empty entry give the same empty text, which FindNext ignores.
  askFindText = [this]() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Търсене"));
    auto* text = new QLineEdit(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Търси"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отказ"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted ? text->text() : QString();
  };

  StoreForm1 = new Legacy::TStoreForm(this);
  // Comes after all controls are created, since the refresh calls below use the toolbar fields,
  // the panels and the actions.
  SetFileName(QString::fromLatin1(kUntitled));
  SelectionChanged();
  updateCommands();
}

TRE::~TRE() = default;

// The full name is kept for saving and for the questions; the title shows only the part after the
// last folder.
void TRE::SetFileName(const QString& name)
{
  fileName_ = name;
  setWindowTitle(QStringLiteral("%1 - %2").arg(QFileInfo(name).fileName(), QStringLiteral("Harvane")));
}

void TRE::PerformFileOpen(const QString& path)
{
  QFile file(path);
  // Checked before the editor is touched, so a file that cannot be opened leaves the present text
  // and name as they are.
  if (!file.open(QIODevice::ReadOnly)) {
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде отворен!").arg(path));
  }
  const QByteArray bytes = file.readAll();
  // Content that looks like RTF but cannot be converted is shown as plain text, like any other
  // file.
  if (!(LooksLikeRtf(bytes) && RtfToDocument(bytes, *Editor->document()))) {
    Editor->setPlainText(Internal::ImportEditorImpl::decodeText(bytes));
  }
  // The absolute path keeps later saves on the same file even if the program's current folder
  // changes.
  SetFileName(QFileInfo(path).absoluteFilePath());
  if (isVisible()) {
    Editor->setFocus();
  }
  // Loading is not an edit by the user; the reset comes after the content is in place, otherwise
  // closing could ask to save an untouched file.
  SetUnmodified();
}

// Loads a DOS-encoded text line by line. The letters are converted on the raw bytes, so this must
// happen before the bytes are decoded as Windows-1251.
void TRE::LoadDosFile(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде отворен!").arg(path));
  }
  QList<QByteArray> lines = file.readAll().split('\n');
  QStringList text;
  QStringDecoder decoder("windows-1251");
  for (QByteArray& line : lines) {
    if (line.endsWith('\r')) {
      line.chop(1);
    }
    DosToWinLetters(line);
    text << decoder(line);
  }
  // A file that ends with a line end leaves an empty piece after the split: "a", CR LF, "b", CR LF
  // gives three pieces, and the last one is dropped to get two lines.
  if (!text.isEmpty() && text.last().isEmpty()) {
    text.removeLast();
  }
  Editor->setPlainText(text.join(QLatin1Char('\n')));
  // The text counts as untitled, so saving asks for a name and does not write Windows-1251 over
  // the DOS file.
  SetFileName(QString::fromLatin1(kUntitled));
  Editor->moveCursor(QTextCursor::Start);
  SetUnmodified();
}

void TRE::SetUnmodified()
{
  Editor->document()->setModified(false);
  // Cleared directly as well, because modificationChanged is not sent when the flag was already
  // off.
  ModifiedPanel->clear();
}

void TRE::updateModified() { ModifiedPanel->setText(Editor->document()->isModified() ? QStringLiteral("Модифициран") : QString()); }

void TRE::updateCommands()
{
  const bool selected = Editor->textCursor().hasSelection();
  actCut->setEnabled(selected);
  actCopy->setEnabled(selected);
  actUndo->setEnabled(Editor->document()->isUndoAvailable());
  actPaste->setEnabled(Editor->canPaste());
}

void TRE::SelectionChanged()
{
  // Must be set before the first control is changed and reset after the last one, or their signals
  // would reformat the text.
  updating_ = true;
  const QTextCharFormat format = Editor->currentCharFormat();
  const QFont font = format.font();
  actBold->setChecked(font.bold());
  actItalic->setChecked(font.italic());
  actUnderline->setChecked(font.underline());
  // The point size is not positive when a font is sized in pixels; the editor's own size is shown
  // then. The box holds whole numbers, so 10.5 appears as 11 while the text keeps its 10.5.
  FontSize->setValue(qRound(font.pointSizeF() > 0 ? font.pointSizeF() : Editor->font().pointSizeF()));
  FontName->setCurrentFont(font);
  const QTextCursor cursor = Editor->textCursor();
  PositionPanel->setText(QStringLiteral("Линия: %1   Колона: %2")
                             .arg(cursor.blockNumber() + 1, 3)
                             .arg(cursor.positionInBlock() + 1, 3));
  updating_ = false;
  updateCommands();
}

// The format starts empty and gets a single property, so the merge changes just that one: making a
// mixed selection bold keeps its different fonts and sizes. Without a selection it applies to what
// is typed next.
void TRE::applyFormat(const std::function<void(QTextCharFormat&)>& change)
{
  QTextCharFormat format;
  change(format);
  Editor->mergeCurrentCharFormat(format);
}

// True means the caller may drop the present text. After Yes this depends on the save itself:
// cancelling the file dialog gives false, so the text is kept. No gives true, and any other answer
// gives false.
bool TRE::CheckFileSave()
{
  if (!Editor->document()->isModified()) {
    return true;
  }
  const int answer = AskAgencyQuestion(QStringLiteral("Запис на промените в %1?").arg(fileName_), mtConfirmation,
                                       mbYes | mbNo | mbCancel, mbYes, mrCancel);
  if (answer == mrYes) {
    return FileSave();
  }
  return answer == mrNo;
}

void TRE::FileNew()
{
  SetFileName(QString::fromLatin1(kUntitled));
  Editor->clear();
  SetUnmodified();
}

void TRE::FileOpen()
{
  if (!CheckFileSave()) {
    return;
  }
  const QString path = askFileName(QStringLiteral("Отваряне"), QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)"), false);
  if (!path.isEmpty()) {
    PerformFileOpen(path);
  }
}

// Names ending in txt or ops, in either case, get plain text and lose the formatting; all others
// get RTF. A failure throws, so the callers never reach SetUnmodified and the text stays marked as
// changed.
bool TRE::writeTo(const QString& path)
{
  const QByteArray bytes = Internal::ImportEditorImpl::isPlainTextName(path)
                               ? Internal::ImportEditorImpl::plainBytes(Editor->toPlainText())
                               : DocumentToRtf(*Editor->document());
  if (!WriteWholeFile(path, bytes)) {
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(path));
  }
  return true;
}

bool TRE::FileSave()
{
  // The untitled placeholder is no real path, so the first save goes through the file dialog.
  if (fileName_ == QLatin1String(kUntitled)) {
    return FileSaveAs();
  }
  writeTo(fileName_);
  SetUnmodified();
  return true;
}

bool TRE::FileSaveAs()
{
  QString path = askFileName(QStringLiteral("Запис като"),
                             QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt);;Ops Files (*.OPS *.ops)"),
                             true);
  if (path.isEmpty()) {
    return false;
  }
  // The suffix is added before the existence check so that the question is about the file really
  // written: "report" becomes "report.rtf" and that name is checked.
  if (QFileInfo(path).suffix().isEmpty()) {
    path += QStringLiteral(".rtf");
  }
  if (QFileInfo::exists(path) &&
      AskAgencyQuestion(QStringLiteral("Да се презапише ли %1").arg(path), mtConfirmation, mbYes | mbNo | mbCancel,
                        mbNo, mrNo) != mrYes) {
    return false;
  }
  writeTo(path);
  // The new name is taken over only after the write succeeded; after a failure the editor still
  // belongs to the old file.
  SetFileName(QFileInfo(path).absoluteFilePath());
  SetUnmodified();
  return true;
}

void TRE::FilePrint()
{
  QPrinter printer;
  if (askPrinter(printer)) {
    printer.setDocName(fileName_);
    Editor->document()->print(&printer);
  }
}

bool TRE::DosView()
{
  // The command gets the file's full path; the setting may hold its arguments.
  const QByteArray bytes = WindowsCyrillicToDosCyrillic(Internal::ImportEditorImpl::plainBytes(Editor->toPlainText()));
  QString error;
  bool written = false;
  if (StartOperatorDosPrint(0, bytes, &error, &written)) {
    return true;
  }
  // Two failures are kept apart. If the file was not written, the error is thrown to the caller;
  // if it was written but the start failed, the message is shown here and the result is false.
  if (!written) {
    throw EQorException(error);
  }
  MessageDlgQor(error, mtError, mbOK, 0, mrOk);
  return false;
}

// Selects the next match, which makes repeated calls step through the text: after a match at
// positions 10 to 14 the search goes on from 14. Without a selection it starts at the top,
// wherever the cursor is. It does not wrap round; at the end it returns false and leaves the
// cursor where it was. Case matters.
bool TRE::FindNext(const QString& text)
{
  if (text.isEmpty()) {
    return false;
  }
  const QTextCursor from = Editor->textCursor();
  const QTextCursor found =
      Editor->document()->find(text, from.hasSelection() ? from.selectionEnd() : 0, QTextDocument::FindCaseSensitively);
  if (found.isNull()) {
    return false;
  }
  Editor->setTextCursor(found);
  Editor->setFocus();
  return true;
}

void TRE::Find() { FindNext(askFindText()); }

void TRE::ChooseFont()
{
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, Editor->currentCharFormat().font(), this);
  if (ok) {
    QTextCharFormat format;
    // Sets the whole font at once, unlike applyFormat, so a mixed selection becomes uniform.
    format.setFont(font);
    Editor->mergeCurrentCharFormat(format);
  }
  // Brings the toolbar in line with the chosen font.
  SelectionChanged();
  Editor->setFocus();
}

void TRE::showEvent(QShowEvent* event)
{
  // The stored layout is loaded on the first show only, so hiding and showing the window again
  // keeps the place the user gave it. The name must match the one closeEvent saves under.
  if (!layoutLoaded_) {
    layoutLoaded_ = true;
    StoreForm1->LoadByName(LoggedOperator, QStringLiteral("Dravo_SF"));
  }
  QMainWindow::showEvent(event);
  SelectionChanged();
  updateModified();
}

void TRE::closeEvent(QCloseEvent* event)
{
  // Stays false when saving throws, so after the message the window remains open with its text.
  bool close = false;
  try {
    close = CheckFileSave();
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
  if (!close) {
    event->ignore();
    return;
  }
  // Reached only when the window really closes; a cancelled close stores no layout.
  StoreForm1->SaveByName(LoggedOperator, QStringLiteral("Dravo_SF"));
  QMainWindow::closeEvent(event);
}
