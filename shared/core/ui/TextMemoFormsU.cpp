/*
 * Builds two small modal dialogs, one showing text and one editing it, and runs them through
 * ShowTextForm and EditMemoText. Each of these creates its form on the stack, lets the hook load
 * the form's state, fills in the text, runs the dialog and lets the hook save the state. The hook
 * is one shared function object, which SetSmallFormStateHook replaces.
 */
#include "TextMemoFormsU.h"

#include "QorDialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TTextForm::TTextForm(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("TextForm"));
  setWindowTitle(QStringLiteral("Превод"));
  resize(489, 275);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Text = new QTextEdit(this);
  Text->setObjectName(QStringLiteral("Text"));
  layout->addWidget(Text);
}

void TTextForm::showTranslation(const QString& text)
{
  Text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont f(QStringLiteral("Courier New"));
  f.setPointSize(10);
  Text->setFont(f);
  // The palette is changed as a copy and set back, so the other colours stay as they were.
  QPalette p = Text->palette();
  p.setColor(QPalette::Text, QColor(0, 0, 128));
  Text->setPalette(p);
  Text->setPlainText(text);
  Text->setReadOnly(true);
}

TMemoForm::TMemoForm(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("MemoForm"));
  setWindowTitle(QStringLiteral("Бележки"));
  resize(730, 415);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("Panel1"));
  top->setFixedHeight(41);
  auto* buttons = new QHBoxLayout(top);
  buttons->addStretch();
  btnSave = new QPushButton(QStringLiteral("Запис"), top);
  btnSave->setObjectName(QStringLiteral("btnOK"));
  btnSave->setFixedSize(100, 25);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), top);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setFixedSize(100, 25);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);
  connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnSave);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  TntMemo1 = new QPlainTextEdit(this);
  TntMemo1->setObjectName(QStringLiteral("TntMemo1"));
  TntMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  TntMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TntMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(top);
  layout->addWidget(TntMemo1);
}

namespace Internal::TextMemoFormsU {

// A static inside the function is created on first use, so the hook can be set during start-up
// whatever the order in which other static objects are built.
TSmallFormStateHook& hook()
{
  static TSmallFormStateHook h;
  return h;
}

// With no hook installed this does nothing, and the forms open at the size set in their
// constructors.
void state(QWidget* form, bool save)
{
  if (hook())
    hook()(form, save);
}

} // namespace Internal::TextMemoFormsU

void SetSmallFormStateHook(TSmallFormStateHook hook) { Internal::TextMemoFormsU::hook() = std::move(hook); }

// Returns a reference to the shared object, so a later SetSmallFormStateHook shows through it.
const TSmallFormStateHook& SmallFormStateHook() { return Internal::TextMemoFormsU::hook(); }

void ShowTextForm(const QString& text)
{
  TTextForm form(QApplication::activeWindow());
  Internal::TextMemoFormsU::state(&form, false);
  form.showTranslation(text);
  form.exec();
  Internal::TextMemoFormsU::state(&form, true);
}

bool EditMemoText(const QString& caption, QString& text)
{
  TMemoForm form(QApplication::activeWindow());
  Internal::TextMemoFormsU::state(&form, false);
  // Set after the state is loaded, so the caller's caption is the one shown.
  form.setWindowTitle(caption);
  form.TntMemo1->setPlainText(text);
  const bool saved = form.exec() == QDialog::Accepted;
  // On cancel, or when the window is closed, the caller's text stays untouched.
  if (saved) {
    text = form.TntMemo1->toPlainText();
  }
  // The size and position are kept in either case.
  Internal::TextMemoFormsU::state(&form, true);
  return saved;
}
