#pragma once
// TDescPrint: the modal window in which a print description is designed.
// It shows the description as an element list (left) and as formatted text
// (right, RichEdit1) over a status bar, keeps the root settings, and hands the
// text to the caller's save callback ("Съхрани"); closing after a change asks
// before the changes are lost. The state and the list live in
// TDescPrintModel; the window wires its widgets to it.
//
// The text view may be typed in only while "Допустима редакция" is ticked;
// "Highlight" colours markup, quoted values, text and codes
// (DescriptionHighlightColours).

#include "lumeno_global.h"

#include "DescPrintModel.h"

#include <QColor>
#include <QDialog>
#include <QList>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;

// The colours of the characters from start up to end (0-based positions) of
// text: markup inside "<" ... ">" red, values in double quotes inside a tag
// green, text outside tags blue, a code from "F.", "P." or "C." up to its
// closing ".F", ".P" or ".C" maroon.
LUMENO_EXPORT QList<QColor> DescriptionHighlightColours(const QString& text, int start, int end);

// The widths of the list's columns as the form state keeps them: "Col"
// followed by the column number, "=" and the width.
LUMENO_EXPORT QStringList ColumnWidthLines(const QTreeWidget* list);
// Sets the widths from such lines; a missing or bad value stops at that column.
LUMENO_EXPORT void ApplyColumnWidthLines(QTreeWidget* list, const QStringList& lines);

// The runs the designer starts.
enum class TDesignerRun { Element, Blank, Editor, Settings, Rtf };

class LUMENO_EXPORT TDescPrint : public QDialog, public TDescPrintModel {
  Q_OBJECT
public:
  TDescPrint(QWidget* owner, DataSet* master, DataSet* params, const TNamedTables& namedTables,
             TQorSaveCallback saveCallback, bool isDetail, const QString& addParams);
  ~TDescPrint() override;

  QString ViewText() const override;
  void SetViewText(const QString& text) override;

  // "Търсене": from after the selection (or the caret) to the end; false
  // after the not-found message.
  bool SearchText(const QString& what, bool matchCase, bool wholeWord);
  // Colours the whole text when "Highlight" is ticked.
  void HighlightAll();
  // "Общи настройки": edits the root settings in a second dialog; OK takes
  // them over and rebuilds the text.
  void EditRootSettings();
  // The status bar and "Съхрани" after the flags changed.
  void UpdateStatus();

  // Element commands of the list's menu (PopupMenuNew). Each that changes
  // the list rebuilds the text and selects the new or changed items.
  QList<int> SelectedRows() const;
  void SelectRows(const QList<int>& rows);
  // The menu's enabling for the current selection.
  void UpdateMenu();
  // A new element of the kind (ObjectTypeIdx; 0 a comment) through its dialog.
  void NewElement(int typeIdx);
  // "Редакция" (copy false) and "Нов - копие" (copy true) of the selected element.
  void EditElement(bool copy);
  // "Изтриване": asks once, deletes the selected elements.
  void DeleteElements();
  // Drop of the selection before row (-1: below the last).
  void DropSelection(int beforeRow);
  // "Копирай" and "Постави" through the clipboard.
  void CopyElementsToClipboard();
  void PasteElementsFromClipboard();
  // "Елементи от Макет": the elements of a chosen stored template.
  void AddBlankTemplateElements();
  // "Преглед" of the selected element.
  void N1Click();
  void PreviewElement(const QString& elementText) override;
  // The runs of the tool panel.
  void RunDescription(TDesignerRun kind);
  // "Запис във файл" and "Зареждане от файл".
  void SaveToFile();
  void LoadFromFile();
  // "Текстови шаблони" and "Допълнителни параметри".
  void EditTextTemplates();
  void EditAddParams();

  // The run of a description (by default the engine's); tests put a
  // stand-in in its place.
  std::function<void(TDesignerRun kind, const QString& description, const TNamedTables& tables,
                     const QString& addParams)>
      runner;
  // The file dialogs (save: true); an empty name cancels. Replaceable in tests.
  std::function<QString(bool save, const QString& proposed)> askFileName;
  // The stored template chooser behind "Елементи от Макет": true with the ID.
  std::function<bool(int& id)> chooseBlankTemplate;
  // The stored description of a template.
  std::function<QString(int id)> blankTemplateDescription;

  QMenu* PopupMenuNew = nullptr;
  QToolButton *btnBlank = nullptr, *btnEditor = nullptr, *sbRunBlank = nullptr, *btnSave = nullptr,
              *btnLoad = nullptr, *btnRTF = nullptr;
  QWidget* toolPanel = nullptr;
  // A menu action by its name ("New_1", "M_2", "NPaste", ...).
  QAction* MenuAction(const QString& name) const;

  QPushButton* BitBtn1 = nullptr;
  QToolButton* btnRoot = nullptr;
  QPushButton* btnExit = nullptr;
  QTreeWidget* TntListView1 = nullptr;
  QPlainTextEdit* RichEdit1 = nullptr;
  QSplitter* splitter = nullptr;
  QList<QLabel*> panels;
  QAction* N6 = nullptr;
  QAction* N5 = nullptr;
  QAction* N8 = nullptr;
  QAction* NHighlight = nullptr;
  QMenu* PopupMenu1 = nullptr;

protected:
  void ListChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void ColourStretch(int start, int end);
  void OpenSearch();
  void BuildElementMenu();
  void RunPreview(const QString& description);
  // The element text the dialog of the kind gives for text (empty: a new
  // element); a null text when cancelled.
  QString RunElementDialog(int typeIdx, const QString& text, bool editing, bool copy);
  void PlaceNew(const QString& text, const QString& typeName = QString(), const QString& caption = QString());
};

// The body of the export: opens the window on the description and returns
// when it closes. A description that is not well-formed closes it at once
// with the parser's message; nothing is stored.
LUMENO_EXPORT void ShowDescriptionDesigner(DataSet* master, DataSet* params, const QString& description,
                                           const TNamedTables& namedTables, const TQorSaveCallback& saveCallback,
                                           bool isDetail, const QString& addParams);
