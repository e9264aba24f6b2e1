#pragma once
// The rich-text editor frame: a tool bar, a ruler, the rich edit and a status
// bar (caret position, state, file). It edits a file (RTF or plain text) or
// the current record of a data set, whose blob field DataFieldRTF takes the
// rich text and whose field DataField the plain text. TQorEditor (QorEditor.h)
// is the panel that holds it.
//
// Which tool-bar controls show is a set of TQorEditorVisOption; after every
// change the separators are tidied (one between two visible groups, none at
// either end). While read-only the editing controls are disabled (and hidden
// with HideDisabledControls). Questions and messages go through
// GlobalUMessages.h; file names come through AskFileName (tests replace it).

#include "corvex_global.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStatusBar;
class QTextEdit;
class QToolBar;
class QToolButton;
class TQorEditorRuler;

enum TQorEditorVisOption {
  uevoToolBar, uevoRuler, uevoNewFile, uevoOpenFile, uevoSaveFile, uevoPrintFile, uevoPrintDosFile,
  uevoPrintPreview, uevoCut, uevoCopy, uevoPaste, uevoFind, uevoUndo, uevoRedo, uevoZoom, uevoFontButton,
  uevoFontName, uevoFontSize, uevoFontColor, uevoBckgrndClr, uevoBold, uevoItalic, uevoUnderline, uevoLeft,
  uevoCenter, uevoRight, uevoBullets, uevoWordWrap
};
inline constexpr int QorEditorVisOptionCount = uevoWordWrap + 1;
using TQorEditorVisOptions = quint32; // bit 1 << option
inline constexpr TQorEditorVisOptions VisOpt(TQorEditorVisOption o) { return 1u << o; }
inline constexpr TQorEditorVisOptions AllQorEditorVisOptions = (1u << QorEditorVisOptionCount) - 1;

// Separator tidying over the tool bar's items in order (true for a
// separator, with whether the item is shown): every separator is shown,
// then one followed by another shown separator (only hidden items between)
// is hidden, and one at the very start or end is hidden. Returns whether
// each item is shown afterwards.
CORVEX_EXPORT std::vector<bool> TidyToolBarSeparators(const std::vector<std::pair<bool, bool>>& items);

class CORVEX_EXPORT TQorEditorFrame : public QFrame {
  Q_OBJECT
public:
  explicit TQorEditorFrame(QWidget* parent = nullptr);
  ~TQorEditorFrame() override;

  static constexpr const char* Untitled = "Неозаглавен";

  QToolBar* ToolBar;
  TQorEditorRuler* Ruler;
  QTextEdit* RichEdit;
  QStatusBar* StatusBar;
  std::array<QLabel*, 3> StatusPanels{};
  // The tool bar's item of each option (the whole bar and the ruler have none).
  std::array<QAction*, QorEditorVisOptionCount> OptionActions{};
  QComboBox* ZoomBox;
  QComboBox* FontNameBox;
  QSpinBox* FontSizeBox;
  QComboBox* FontColorBox;
  QAction* SaveAsAction;
  QAction* ClearBackgroundAction;

  // --- file or data set
  QString FileName() const { return fileName_; }
  void SetDataSet(DataSet* dataSet, const QString& dataField, const QString& dataFieldRTF);
  DataSet* GetDataSet() const { return dataSet_; }
  QString DataField() const { return dataField_; }
  QString DataFieldRTF() const { return dataFieldRTF_; }
  // A data set is set, open and has the text field or the RTF field.
  bool DataSetAttached() const;

  // --- options
  TQorEditorVisOptions VisOptions() const { return visOptions_; }
  void SetVisOptions(TQorEditorVisOptions options);
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  bool HideDisabledControls() const { return hideDisabled_; }
  void SetHideDisabledControls(bool hide);
  bool WordWrap() const;
  void SetWordWrap(bool on);
  // Percent; 0 or 100 shows the text at its size.
  int Zoom() const { return zoom_; }
  void SetZoom(int percent);
  void ApplyZoom() { SetZoom(zoom_); }
  QFont EditorFont() const { return baseFont_; }
  void SetEditorFont(const QFont& font);

  bool Modified() const;
  void SetModified(bool modified);

  // --- text
  // Replaces the content (text beginning with an RTF header as rich text;
  // empty text clears it), zoom applied again, caret at the start.
  void SetText(const QString& text);
  QString Text() const;
  void LoadFromDataFieldRTF();
  std::function<void()> OnSetText;

  // --- commands
  void New();
  void Open();
  // Loads a file (RTF when it begins with an RTF header, else Windows-1251
  // text); it becomes the file name; not modified.
  bool LoadFile(const QString& fileName);
  bool Save();
  bool SaveAs();
  // Writes the text to the file: RTF for ".rtf" (any case), else
  // Windows-1251 text. Raises EQorException when it cannot be written.
  void WriteFile(const QString& fileName);
  // When modified asks "Запис на промените в <file>?": Yes saves, No goes
  // on, Cancel (false) stops the command.
  bool CheckFileSave();
  bool SaveChangesToDB();
  void Print();
  void PrintPreview();
  void DosPrint();
  // Esc: with a data set attached and the text modified, asks and reloads
  // the text from the RTF field.
  void CancelChanges();

  // --- find and replace
  struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
  };
  // From the caret (after the selection when the user started it) to the
  // end; a hit is selected. Without one a user-started search says so.
  bool FindNext(const QString& text, FindOptions options, bool userStarted);
  void Replace(const QString& text, const QString& replacement, FindOptions options);
  // Returns the number of replacements (-1 when not confirmed).
  int ReplaceAll(const QString& text, const QString& replacement, FindOptions options);
  void ShowFindDialog();
  QDialog* FindDialog() const { return findDialog_; }

  // (parent, save, current file name, read-only box) -> the chosen name;
  // empty cancels. The default shows the file dialogs.
  std::function<QString(QWidget* parent, bool save, const QString& current, bool* readOnly)> AskFileName;
  // Whether the DOS-print command exists (replaceable in tests).
  std::function<bool()> DosPrintAvailable;

  // FormCloseQuery: false when a CheckFileSave was cancelled.
  bool CanClose() { return CheckFileSave(); }
  // Shows the hint as one status panel; the three panels again when empty.
  void ShowHint(const QString& hint);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildToolBar();
  QAction* addButton(TQorEditorVisOption option, const QString& hint, const std::function<void()>& run,
                     bool checkable = false);
  void refreshFromSelection();
  void updateCaret();
  void updateState();
  void updateFileName();
  void applyControlStates();
  void setFileName(const QString& name);
  bool commandAllowed(TQorEditorVisOption option) const;
  void mergeFormat(const std::function<void(class QTextCharFormat&)>& change);
  std::vector<QAction*> editingControls() const;

  QString fileName_;
  DataSet* dataSet_ = nullptr;
  QString dataField_;
  QString dataFieldRTF_;
  TQorEditorVisOptions visOptions_ = AllQorEditorVisOptions;
  bool hideDisabled_ = false;
  bool updating_ = false;
  int zoom_ = 100;
  // The zoom as the resolution the document's layout measures fonts with, so
  // text of any size scales while the stored sizes stay.
  std::unique_ptr<class QPaintDevice> zoomDevice_;
  QFont baseFont_;
  std::vector<QAction*> separators_;
  QPointer<QDialog> findDialog_;
  QLineEdit* findText_ = nullptr;
  QLineEdit* replaceText_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QCheckBox* wholeWord_ = nullptr;
};

// The ruler: the first-line and left indent sliders of the current paragraph.
class CORVEX_EXPORT TQorEditorRuler : public QWidget {
  Q_OBJECT
public:
  explicit TQorEditorRuler(QWidget* parent = nullptr);
  static constexpr int SliderWidth = 9;
  // Places the sliders for the indents (points): first at first * 4/3 + 2,
  // left at (first + left) * 4/3 + 2, truncated.
  void SetIndents(double firstIndent, double leftIndent);
  // The indents (points) the sliders' places give.
  double FirstIndent() const;
  double LeftIndent() const;
  int FirstSliderLeft() const { return first_; }
  int LeftSliderLeft() const { return left_; }
  void MoveSliders(int firstLeft, int leftLeft);
  // The ruler's line (its popup shows or hides it).
  bool ShowLine = true;
  // Called on release with the new indents.
  std::function<void(double firstIndent, double leftIndent)> OnIndentsChanged;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  QSize sizeHint() const override;

private:
  int first_ = 2;
  int left_ = 2;
  int dragging_ = 0; // 1 first, 2 left
};
