#pragma once
// TRE: the report library's text editor ("Редактор"), a modal window over
// one rich-text control with the menus "Файл" and "Редакция", a tool bar
// (font, size, bold, italic, underline, alignment) and a status bar with
// the cursor position ("Линия: %3d   Колона: %3d") and "Модифициран".
//
// It opens and saves RTF (the one RTF reader and writer, RtfText.h) or plain
// text (Windows-1251, CR LF) by the chosen filter, asks "Запис на промените
// в %s?" before a change is lost and "Да се презапише ли %s" before a file
// is replaced, finds text (case-sensitive, forward, no wrap), switches word
// wrap (off at the start; the alignment buttons work only with it), prints
// the text as it shows it (fonts, styles, alignment) through the page
// layer's print sink, the job titled with the document's name, opens the dictionary
// translator and sends the text to the DOS print (DosView.h) in the DOS
// code page. ShowModal prints through DOS instead of showing the window
// when the call's DosPrint is set or the report's RichDirectDos tune is
// not 0; when that print fails the window is shown after all.

#include "vaziruv_global.h"

#include <QDialog>

#include <functional>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QStatusBar;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
class QToolButton;
class TSprDescription;

// How TRE asks for a file name: (parent, save, filters, *chosen filter
// index, suggested name) -> the name, empty when cancelled. An empty
// function restores the file dialogs.
using TextEditorFileChooser =
    std::function<QString(QWidget*, bool save, const QStringList& filters, int* filterIndex, const QString& suggested)>;
VAZIRUV_EXPORT void SetTextEditorFileChooser(TextEditorFileChooser chooser);

class VAZIRUV_EXPORT TRE : public QDialog {
  Q_OBJECT
public:
  explicit TRE(QWidget* owner = nullptr);

  QTextEdit* Editor;
  QStatusBar* StatusBar;
  QLabel* StatusPos;      // panel 0
  QLabel* StatusModified; // panel 1
  QAction* Wordrap;
  QAction* FileNewAction;
  QAction* FileOpenAction;
  QAction* FileSaveAction;
  QAction* FileSaveAsAction;
  QAction* ToDosAction;
  QAction* FilePrintAction;
  QAction* EditUndoAction;
  QAction* EditCutAction;
  QAction* EditCopyAction;
  QAction* EditPasteAction;
  QAction* FindAction;
  QAction* TranslateAction;
  QAction* FontAction;
  QToolButton* BoldButton;
  QToolButton* ItalicButton;
  QToolButton* UnderlineButton;
  QToolButton* LeftAlign;
  QToolButton* CenterAlign;
  QToolButton* RightAlign;
  QFontComboBox* FontName;
  QComboBox* FontSize;

  // Not owned; only its tunes are read (RichDirectDos).
  TSprDescription* Description = nullptr;

  QString fileName() const { return fileName_; }
  void SetFileName(const QString& name);
  void SetFontName(const QString& name);
  void SetFontSize(int points);
  void SetPlainText(bool on);
  bool plainText() const { return plainText_; }
  // The editor's lines (callers fill them and put the caret at the start).
  void SetLines(const QStringList& lines);
  // Loads a file (RTF when it is one, else Windows-1251 text); false when it
  // cannot be read.
  bool LoadFile(const QString& name);

  // The commands.
  void FileNew();
  bool FileOpen();
  bool FileSave();
  bool FileSaveAs();
  bool ToDos();
  bool FilePrint();
  // Selects the next occurrence (case-sensitive) after the selection; false
  // when there is none (the selection stays).
  bool FindNext(const QString& text);
  void ToggleWordWrap();
  void Translate();

  // The DOS print instead of the window when asked to, else the window, modal.
  void ShowModal();

  // The open and save filters in the dialogs' order.
  QStringList openFilters() const;
  QStringList saveFilters() const;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  // Asks before a change is lost: false when the user cancels.
  bool CheckSaveChanges();
  bool writeFile(const QString& name, bool plain);
  void applyWordWrap(bool wrap);
  void updateCaption();
  void updateCursorPosition();
  void selectionChanged();
  void setModifiedState(bool modified);
  void mergeFormat(const QTextCharFormat& format);
  void alignClicked(QToolButton* button, Qt::Alignment alignment);

  QString fileName_;
  QString extensionFilter_;
  QString defaultExtension_ = QStringLiteral("RTF");
  int filterIndex_ = 0; // of the last save dialog
  bool plainText_ = false;
  bool updating_ = false;
  QString fontName_;
  int fontSize_ = 0;
  QString findText_;
};
