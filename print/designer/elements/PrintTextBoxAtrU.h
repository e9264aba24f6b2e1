#pragma once
// TPrintTextBoxAtr "Блоков текст": the dialog of a TextBox element. The
// designer keeps one per element, fills it with LoadFromXML and takes the
// element text from ElementXML after SaveToXML. The values live in the
// controls; State/SetState give them as a TTextBoxElement.
//
// Menu of the text editor: the element text menu (ElementDialog.h), then
// "Команда за шрифт" and the style switches "Bold" (Ctrl+B), "Italic"
// (Ctrl+I), "Underline" (Ctrl+U).

#include "ElementDialog.h"
#include "TextBoxElement.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TElementFontDialog;
class TQorTranslatePanel;

class LUMENO_EXPORT TPrintTextBoxAtr : public TElementDialog {
  Q_OBJECT
public:
  explicit TPrintTextBoxAtr(TDesignerContext& designer);

  QLineEdit *editName, *editBeginX, *editEndX, *editFirstRowDisplaceX, *editMaxHeight, *editShowInCopies,
      *editCharSpacingValue;
  QComboBox *cbAlign, *cbPrintKind, *cbTextTransformType;
  QCheckBox *chbCharSpacing, *chbNewLineInTheEnd, *chbRemoveSpecChars, *chbWordWrap;
  QPlainTextEdit* Memo;
  QPushButton *btnFont, *btnAdd, *btnCancel;
  TElementFontDialog *FontDialog, *CommandFontDialog;
  TQorTranslatePanel* pnlTranslate;
  QMenu* PopupMenu;
  QAction *NFontCommand, *NBold, *NItalic, *NUnderline;

  QString ElementXML;
  void LoadFromXML(const QString& text);
  void SaveToXML();

  TTextBoxElement State() const;
  void SetState(const TTextBoxElement& state);
  // The element font (the one the font button shows).
  void SetElementFont(const QFont& font, TColor color);

  void btnFontClick();
  void chbCharSpacingClick();
  void InsertFontCommand();
  void InsertStyle(const QString& style);
  QString TranslatedText();

private:
  QFont font_;
  TColor fontColor_ = clWindowText;
  QFont commandFont_ = QFont(QStringLiteral("Tahoma"), 8);
  TColor commandFontColor_ = clWindowText;
};
