#pragma once
// TRE ("Редактор"): the small rich-text editor in which the user looks at
// and corrects an import file before importing it. Not modal; it frees
// itself when closed (the import definitions form forgets it then).
//
// The document is the text of a QTextEdit (no word wrap) and its name, a
// full path or "Untitled". Files are loaded as rich text when they are RTF
// (RtfText.h), otherwise as plain Windows-1251 text; they are saved as
// plain text when the extension is ".txt" or ".ops" (any case), otherwise
// as rich text, each write complete or not at all. Closing and opening with
// unsaved changes ask "Запис на промените в <name>?" (Yes, No, Cancel).
// "Визуализация в DOS" (DosView.h) writes the text to "dos.txt" in the
// program's private DOS folder in the DOS code page and starts the DOS-print command
// (operator 0's setting "dosprint", default "lp") with that file, without a
// shell and without waiting; a failed start says "Неуспешно стартиране на
// "<command>"!".
//
// Test seams: askFileName (the open and save dialogs), askPrinter and
// askFindText.

#include <QMainWindow>

#include <functional>

class QAction;
class QFontComboBox;
class QLabel;
class QPrinter;
class QSpinBox;
class QTextEdit;
namespace Legacy {
class TStoreForm;
}

inline constexpr char kUntitled[] = "Untitled";

class TRE : public QMainWindow {
  Q_OBJECT
public:
  explicit TRE(QWidget* parent = nullptr);
  ~TRE() override;

  QTextEdit* Editor;
  QLabel* PositionPanel;
  QLabel* ModifiedPanel;
  QFontComboBox* FontName;
  QSpinBox* FontSize;
  QAction *actNew, *actOpen, *actSave, *actSaveAs, *actDosView, *actPrint;
  QAction *actUndo, *actCut, *actCopy, *actPaste, *actFind, *actFont;
  QAction *actBold, *actItalic, *actUnderline;
  Legacy::TStoreForm* StoreForm1;

  // (caption, filter, save) -> the chosen path; empty when cancelled.
  std::function<QString(const QString& caption, const QString& filter, bool save)> askFileName;
  std::function<bool(QPrinter& printer)> askPrinter;
  std::function<QString()> askFindText;

  const QString& fileName() const { return fileName_; }
  // Sets the document name and the caption "<name without folder> - Harvane".
  void SetFileName(const QString& name);
  // Loads a file (rich text when it is RTF): named after it, unchanged.
  void PerformFileOpen(const QString& path);
  // Loads a file of the DOS code page as plain text with its letters
  // converted line by line (DosToWinLetters); the document stays "Untitled"
  // so that saving asks for a name, and the caret goes to the start.
  void LoadDosFile(const QString& path);
  // Clears the "modified" panel and the modified flag.
  void SetUnmodified();

  void FileNew();
  void FileOpen();
  bool FileSave();
  bool FileSaveAs();
  void FilePrint();
  // Writes "dos.txt" and starts the DOS-print command; false when it did not start.
  bool DosView();
  // Searches case-sensitively from the end of the selection to the end of
  // the text; selects the match. False when there is none.
  bool FindNext(const QString& text);
  void Find();
  void ChooseFont();
  // The save-changes question; false when the command must stop (Cancel, or
  // a save that did not happen).
  bool CheckFileSave();
  // Refreshes the tool bar and the caret position from the selection.
  void SelectionChanged();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  bool writeTo(const QString& path);
  void applyFormat(const std::function<void(class QTextCharFormat&)>& change);
  void updateModified();
  void updateCommands();
  QString fileName_;
  bool updating_ = false;
  bool layoutLoaded_ = false;
};
