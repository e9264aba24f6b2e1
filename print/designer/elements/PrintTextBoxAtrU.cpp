/*
 * Builds the block text dialog, carries its values between the controls and a TTextBoxElement, and
 * inserts formatting commands into the edited text. Loading parses the XML over the current State
 * and passes the result to SetState; saving turns State into XML and leaves it in ElementXML. The
 * element font is kept in font_ and fontColor_ and merely shown on the button, so it is changed
 * through SetElementFont, which updates both. The font for commands inside the text is separate
 * and is not part of State. Character spacing and alignment are tied: ticking the first resets and
 * locks the second.
 */
#include "PrintTextBoxAtrU.h"

#include "DescriptionCodes.h"
#include "DesignerContext.h"
#include "ElementFontDialog.h"
#include "ElementTexts.h"
#include "QorTranslatePanel.h"
#include "TemplateDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace Internal::PrintTextBoxAtrUImpl {

QLineEdit* newEdit(QWidget* parent, const char* name, const QString& text = QString())
{
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

// State stores the index of the chosen item, so the order of items is part of the stored meaning.
// A newly filled list starts at index 0.
QComboBox* newList(QWidget* parent, const char* name, const QStringList& items)
{
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->addItems(items);
  return c;
}

QCheckBox* newCheck(QWidget* parent, const char* name, const QString& caption, bool checked)
{
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setChecked(checked);
  return c;
}

} // namespace Internal::PrintTextBoxAtrUImpl

TPrintTextBoxAtr::TPrintTextBoxAtr(TDesignerContext& designer)
    : TElementDialog(designer, QStringLiteral("PrintTextBoxAtr"), QStringLiteral("Блоков текст"))
{
  using namespace Internal::PrintTextBoxAtrUImpl;
  // A default element supplies the starting name, displacement, height, print kind and font; the
  // begin and end positions depend on the designer instead.
  const TTextBoxElement defaults;
  editName = newEdit(this, "editName", defaults.objectName);
  editBeginX = newEdit(this, "editBeginX", QString::number(GetDefaultBeginX(designer)));
  editEndX = newEdit(this, "editEndX", QString::number(GetDefaultEndX(designer)));
  editFirstRowDisplaceX = newEdit(this, "editFirstRowDisplaceX", defaults.firstRowDisplaceX);
  editMaxHeight = newEdit(this, "editMaxHeight", defaults.maxHeight);
  cbAlign = newList(this, "cbAlign", AlignWords());
  cbPrintKind = newList(this, "cbPrintKind", PrintKindWords());
  cbPrintKind->setCurrentIndex(defaults.printKind);
  editShowInCopies = newEdit(this, "editShowInCopies");
  editShowInCopies->setToolTip(QStringLiteral("Пример: 1,3,5  При празно участва във всяко копие"));
  cbTextTransformType = newList(this, "cbTextTransformType", TextTransformCaptions());
  chbCharSpacing = newCheck(this, "chbCharSpacing", QStringLiteral("Отместване на символи"), false);
  editCharSpacingValue = newEdit(this, "editCharSpacingValue");
  chbNewLineInTheEnd =
      newCheck(this, "chbNewLineInTheEnd", QStringLiteral("Нова линия след съдържанието (Редактор)"), true);
  chbRemoveSpecChars = newCheck(this, "chbRemoveSpecChars",
                                QStringLiteral("Премахва специални символи (с код < 32) между думите"), true);
  chbWordWrap = newCheck(this, "chbWordWrap", QStringLiteral("WordWrap"), false);
  btnFont = new QPushButton(QStringLiteral("Избор на шрифт"), this);
  btnFont->setObjectName(QStringLiteral("btnFont"));
  // Push buttons in a QDialog are auto default, so Enter in an edit could otherwise press this one
  // and open the font choice.
  btnFont->setAutoDefault(false);
  FontDialog = new TElementFontDialog(this);
  CommandFontDialog = new TElementFontDialog(this);
  CommandFontDialog->setObjectName(QStringLiteral("CommandFontDialog"));

  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setFont(QFont(QStringLiteral("Courier New"), 10));
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab types a tab character into the text instead of moving to the next control.
  Memo->setTabChangesFocus(false);
  // The panel gets a function rather than a text, so a call to it reads what the editor holds at
  // that moment.
  pnlTranslate = NewTranslatePanel(this, [this] { return TranslatedText(); });

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), editName);
  form->addRow(QStringLiteral("Започва от"), editBeginX);
  form->addRow(QStringLiteral("Завършва на"), editEndX);
  form->addRow(QStringLiteral("Отместване"), editFirstRowDisplaceX);
  form->addRow(QStringLiteral("Височина"), editMaxHeight);
  form->addRow(QStringLiteral("Подравняване"), cbAlign);
  form->addRow(QStringLiteral("Вид"), cbPrintKind);
  form->addRow(QStringLiteral("Участва при печат в копия"), editShowInCopies);
  form->addRow(QStringLiteral("Трансформация на текст"), cbTextTransformType);
  auto* spacing = new QHBoxLayout;
  spacing->addWidget(chbCharSpacing);
  spacing->addWidget(editCharSpacingValue);
  form->addRow(spacing);
  form->addRow(chbNewLineInTheEnd);
  form->addRow(chbRemoveSpecChars);
  form->addRow(btnFont);
  auto* memoBar = new QHBoxLayout;
  memoBar->addWidget(chbWordWrap);
  memoBar->addStretch();
  memoBar->addWidget(pnlTranslate);
  auto* top = new QHBoxLayout;
  top->addLayout(form);
  auto* memoColumn = new QVBoxLayout;
  memoColumn->addLayout(memoBar);
  memoColumn->addWidget(Memo, 1);
  top->addLayout(memoColumn, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel, false));

  PopupMenu = BuildElementTextMenu(designer, Memo, TElementMenuOptions{});
  PopupMenu->addSeparator();
  NFontCommand = PopupMenu->addAction(QStringLiteral("Команда за шрифт"));
  NFontCommand->setObjectName(QStringLiteral("NFontCommand"));
  PopupMenu->addSeparator();
  // The caption serves as menu text, as object name after an "N" ("NBold") and as the style name
  // given to InsertStyle, so changing it affects all three. The lambda keeps only the pointer,
  // which is valid because the captions are literals.
  auto style = [this](const char* caption, const QKeySequence& keys) {
    QAction* item = PopupMenu->addAction(QString::fromLatin1(caption));
    item->setObjectName(QStringLiteral("N") + QString::fromLatin1(caption));
    item->setShortcut(keys);
    // With this context the shortcut works only while a widget carrying the action, or a child of
    // it, has the focus. Hence the action is added to Memo too: Ctrl+B acts in the editor and not
    // in the other edits.
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Memo->addAction(item);
    connect(item, &QAction::triggered, this, [this, caption] { InsertStyle(QString::fromLatin1(caption)); });
    return item;
  };
  NBold = style("Bold", QKeySequence(Qt::CTRL | Qt::Key_B));
  NItalic = style("Italic", QKeySequence(Qt::CTRL | Qt::Key_I));
  NUnderline = style("Underline", QKeySequence(Qt::CTRL | Qt::Key_U));
  connect(NFontCommand, &QAction::triggered, this, &TPrintTextBoxAtr::InsertFontCommand);
  connect(btnFont, &QPushButton::clicked, this, &TPrintTextBoxAtr::btnFontClick);
  connect(chbCharSpacing, &QCheckBox::toggled, this, &TPrintTextBoxAtr::chbCharSpacingClick);
  // Wrapping changes only the view; State does not read this box, so it never reaches the element.
  connect(chbWordWrap, &QCheckBox::toggled, this, [this](bool wrap) {
    Memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  });
  // Has to follow the creation of btnFont, which this call draws on.
  SetElementFont(defaults.font, defaults.fontColor);
  TemplateDialogParts::KeepFormState(this);
}

void TPrintTextBoxAtr::SetElementFont(const QFont& font, TColor color)
{
  font_ = font;
  fontColor_ = color;
  ShowFontOnButton(btnFont, font, color);
}

// Positions, height and spacing value stay strings exactly as typed, while alignment, print kind
// and transformation are list indexes.
TTextBoxElement TPrintTextBoxAtr::State() const
{
  TTextBoxElement s;
  s.objectName = editName->text();
  s.beginX = editBeginX->text();
  s.endX = editEndX->text();
  s.firstRowDisplaceX = editFirstRowDisplaceX->text();
  s.maxHeight = editMaxHeight->text();
  s.align = cbAlign->currentIndex();
  s.printKind = cbPrintKind->currentIndex();
  s.font = font_;
  s.fontColor = fontColor_;
  s.showInCopies = editShowInCopies->text();
  s.textTransformType = cbTextTransformType->currentIndex();
  s.charSpacing = chbCharSpacing->isChecked();
  s.charSpacingValue = editCharSpacingValue->text();
  s.newLineInTheEnd = chbNewLineInTheEnd->isChecked();
  s.removeSpecChars = chbRemoveSpecChars->isChecked();
  s.text = Memo->toPlainText();
  return s;
}

void TPrintTextBoxAtr::SetState(const TTextBoxElement& s)
{
  editName->setText(s.objectName);
  editBeginX->setText(s.beginX);
  editEndX->setText(s.endX);
  editFirstRowDisplaceX->setText(s.firstRowDisplaceX);
  editMaxHeight->setText(s.maxHeight);
  cbAlign->setCurrentIndex(s.align);
  cbPrintKind->setCurrentIndex(s.printKind);
  SetElementFont(s.font, s.fontColor);
  editShowInCopies->setText(s.showInCopies);
  cbTextTransformType->setCurrentIndex(s.textTransformType);
  chbCharSpacing->setChecked(s.charSpacing);
  // setChecked signals only a change, so the rule is applied directly here. It comes after the
  // alignment is set, because it overrides it: a state with alignment 2 and spacing on ends up
  // with alignment 0.
  chbCharSpacingClick();
  editCharSpacingValue->setText(s.charSpacingValue);
  chbNewLineInTheEnd->setChecked(s.newLineInTheEnd);
  chbRemoveSpecChars->setChecked(s.removeSpecChars);
  Memo->setPlainText(s.text);
}

void TPrintTextBoxAtr::LoadFromXML(const QString& text)
{
  // Parsing starts from the values now shown, with the font replaced below. If parsing fails,
  // SetState is skipped and the controls stay untouched.
  TTextBoxElement s = State();
  // The engine prints a box without a font of its own in the root's font.
  s.font = Designer().RootFont();
  s.fontColor = clWindowText;
  if (s.LoadFromXML(text))
    SetState(s);
}

// ElementXML is a snapshot: later edits do not reach it until the next call.
void TPrintTextBoxAtr::SaveToXML()
{
  ElementXML = State().ToXML();
}

void TPrintTextBoxAtr::btnFontClick()
{
  // The dialog edits copies, so cancelling keeps the current font.
  QFont font = font_;
  TColor color = fontColor_;
  if (FontDialog->Choose(font, color))
    SetElementFont(font, color);
}

// Spacing permits only the first alignment. Unticking unlocks the list but does not bring the
// former choice back: from alignment 2, ticking and unticking leaves 0.
void TPrintTextBoxAtr::chbCharSpacingClick()
{
  if (chbCharSpacing->isChecked())
    cbAlign->setCurrentIndex(0);
  cbAlign->setEnabled(!chbCharSpacing->isChecked());
}

void TPrintTextBoxAtr::InsertFontCommand()
{
  QFont font = commandFont_;
  TColor color = commandFontColor_;
  if (!CommandFontDialog->Choose(font, color))
    return;
  // The next command starts from this choice.
  commandFont_ = font;
  commandFontColor_ = color;
  // At the caret; a selection stays in the text.
  QTextCursor cursor = Memo->textCursor();
  // Moving to its own position drops the anchor, as insertText would replace selected text. With 3
  // to 8 selected and the caret at 8, the command goes in at 8 and the selected characters remain.
  cursor.setPosition(cursor.position());
  cursor.insertText(BuildFontCommand(font, color));
  // textCursor returns a copy, so the editor's caret moves behind the command only when the cursor
  // is set back.
  Memo->setTextCursor(cursor);
}

// Wraps the selection in the opening and closing commands of the style and then selects the same
// text again, so a second style nests inside the first. Without a selection the length is 0 and
// the caret ends up between the two commands.
void TPrintTextBoxAtr::InsertStyle(const QString& style)
{
  // Only the two commands are inserted: the rest of the text keeps its
  // characters (and the editor its undo steps).
  QTextCursor cursor = Memo->textCursor();
  const int start = cursor.selectionStart();
  const int length = cursor.selectionEnd() - start;
  const QString opening = StyleOpeningCommand(style);
  // Joins both insertions into one undo step.
  cursor.beginEditBlock();
  // The closing command goes first, because inserting at the end leaves start valid; the other
  // order would shift the end by the opening's length.
  cursor.setPosition(start + length);
  cursor.insertText(StyleClosingCommand(style));
  cursor.setPosition(start);
  cursor.insertText(opening);
  cursor.endEditBlock();
  cursor.setPosition(start + static_cast<int>(opening.size()));
  // The text has moved right by the opening command. If that had 3 characters, a selection of 2 to
  // 5 would become 5 to 8.
  cursor.setPosition(start + static_cast<int>(opening.size()) + length, QTextCursor::KeepAnchor);
  Memo->setTextCursor(cursor);
}

// Translates the text as it stands in the editor, not the one last saved to ElementXML.
QString TPrintTextBoxAtr::TranslatedText()
{
  return TranslateDescriptionCodes(Designer(), Memo->toPlainText());
}
