/*
 * Lets the user translate a text in a dialog while building the dictionary. The source stands in
 * RE1, the result in RE2, and between them one of two prompts. RunPass sends the source through
 * the engine: a missing word brings up the new word prompt, a finished pass the correction prompt.
 * Confirm stores the answer and runs the pass again, so the dictionary grows one word at a time.
 * The editor that supplied the text changes only through CopyToEditor, and a second dialog
 * maintains the static symbols.
 */
#include "TranslateU.h"

#include "GlobalUMessages.h"
#include "QorException.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

TTranslate::TTranslate(QWidget* owner, QTextEdit* editor, const QString& folder)
    : QDialog(owner), editor_(editor), engine_(folder)
{
  setObjectName(QStringLiteral("Translate"));
  setWindowTitle(QStringLiteral("Превод"));
  setMinimumWidth(640);
  resize(760, 520);
  auto* layout = new QVBoxLayout(this);
  RE1 = new QTextEdit(this);
  RE1->setToolTip(QStringLiteral("Превеждан текст"));
  RE1->setLineWrapMode(QTextEdit::NoWrap);
  RE1->setTabChangesFocus(true);
  RE2 = new QTextEdit(this);
  RE2->setToolTip(QStringLiteral("Превод "));
  RE2->setLineWrapMode(QTextEdit::NoWrap);
  // A null editor is allowed: the window then starts empty and CopyToEditor does nothing.
  if (editor) {
    RE1->document()->setDefaultFont(editor->document()->defaultFont());
    RE2->document()->setDefaultFont(editor->document()->defaultFont());
    RE1->setPlainText(editor->toPlainText());
  }
  // The filter sees Tab before RE1 does, so there the key starts a pass instead of moving the
  // focus.
  RE1->installEventFilter(this);
  layout->addWidget(RE1, 1);

  PromptArea = new QWidget(this);
  auto* prompts = new QVBoxLayout(PromptArea);
  prompts->setContentsMargins(0, 0, 0, 0);
  NewWordPrompt = new QWidget(PromptArea);
  auto* nw = new QGridLayout(NewWordPrompt);
  nw->addWidget(new QLabel(QStringLiteral("Думата"), NewWordPrompt), 0, 0);
  E1 = new QLineEdit(NewWordPrompt);
  E1->setToolTip(QStringLiteral("Дума (израз), без превод до момента"));
  nw->addWidget(E1, 0, 1);
  NextWord1 = new QPushButton(QStringLiteral("Следваща дума от израза"), NewWordPrompt);
  nw->addWidget(NextWord1, 0, 2);
  nw->addWidget(new QLabel(QStringLiteral("Не съществува  в речника!"), NewWordPrompt), 1, 1);
  SameButton = new QPushButton(QStringLiteral("Запази същия синтаксис"), NewWordPrompt);
  nw->addWidget(SameButton, 1, 2);
  nw->addWidget(new QLabel(QStringLiteral("Въведете превода"), NewWordPrompt), 2, 0);
  E2 = new QLineEdit(NewWordPrompt);
  E2->setToolTip(QStringLiteral("Попълва се превода"));
  nw->addWidget(E2, 2, 1);
  prompts->addWidget(NewWordPrompt);

  CorrectionPrompt = new QWidget(PromptArea);
  auto* cp = new QGridLayout(CorrectionPrompt);
  cp->addWidget(new QLabel(QStringLiteral("Има ли думи или изрази, \nчиито превод е направилен?"), CorrectionPrompt),
                0, 0);
  E3 = new QLineEdit(CorrectionPrompt);
  E3->setToolTip(QStringLiteral("Думи или изрази, чиито превод е друг"));
  cp->addWidget(E3, 0, 1);
  NextWord3 = new QPushButton(QStringLiteral("Следваща дума от израза"), CorrectionPrompt);
  cp->addWidget(NextWord3, 0, 2);
  E4Label = new QLabel(QStringLiteral("Въведете превода"), CorrectionPrompt);
  cp->addWidget(E4Label, 1, 0);
  E4 = new QLineEdit(CorrectionPrompt);
  E4->setToolTip(QStringLiteral("Попълва се превода"));
  cp->addWidget(E4, 1, 1);
  prompts->addWidget(CorrectionPrompt);
  B2 = new QPushButton(QStringLiteral("OK"), PromptArea);
  B2->setToolTip(QStringLiteral("Потвърждение"));
  prompts->addWidget(B2, 0, Qt::AlignRight);
  layout->addWidget(PromptArea);
  layout->addWidget(RE2, 1);

  auto* buttons = new QHBoxLayout;
  CBK = new QCheckBox(QStringLiteral("Запазване на\nдължините"), this);
  CBK->setToolTip(QStringLiteral("Запазване на държините на оригиналния текст"));
  CBK->setChecked(true);
  SBK = new QPushButton(QStringLiteral("..."), this);
  SBK->setToolTip(QStringLiteral("Добавяне на статични символи"));
  Button1 = new QPushButton(QStringLiteral("Превод"), this);
  BBok = new QPushButton(QStringLiteral("Ok"), this);
  BBok->setToolTip(QStringLiteral("Запис"));
  ExitButton = new QPushButton(QStringLiteral("Изход"), this);
  buttons->addWidget(CBK);
  buttons->addWidget(SBK);
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(BBok);
  buttons->addWidget(ExitButton);
  layout->addLayout(buttons);
  // Buttons in a QDialog are auto default, so Enter in a line edit would click one of them as
  // well; in E2 that would come on top of the Confirm bound to returnPressed.
  for (QPushButton* b : {SBK, Button1, BBok, ExitButton, B2, SameButton, NextWord1, NextWord3})
    b->setAutoDefault(false);

  // The symbols button is shown while lengths are kept. The box was checked before this
  // connection, which agrees with the button's initial state.
  connect(CBK, &QCheckBox::toggled, SBK, &QWidget::setVisible);
  connect(Button1, &QPushButton::clicked, this, [this] { RunPass(); });
  connect(BBok, &QPushButton::clicked, this, [this] { CopyToEditor(); });
  connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(B2, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(E2, &QLineEdit::returnPressed, this, [this] { Confirm(); });
  // The word becomes its own translation, as for names that stay the same.
  connect(SameButton, &QPushButton::clicked, this, [this] {
    E2->setText(E1->text());
    Confirm();
  });
  // Extends the word within the segment where the pass stopped, so the phrase can match when the
  // pass reaches that place again. The correction prompt searches the whole source text instead,
  // having no such segment.
  connect(NextWord1, &QPushButton::clicked, this,
          [this] { E1->setText(TTranslateEngine::ExtendPhrase(E1->text(), engine_.currentSegment())); });
  connect(NextWord3, &QPushButton::clicked, this,
          [this] { E3->setText(TTranslateEngine::ExtendPhrase(E3->text(), RE1->toPlainText())); });
  connect(E3, &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString lower = text.toLower();
    // setText raises textChanged again; the nested call finds the text already in lower case, so
    // the recursion ends there.
    if (lower != text)
      E3->setText(lower);
    E4->setVisible(!lower.isEmpty());
    E4Label->setVisible(!lower.isEmpty());
  });
  // Changed symbols show in the result after the next pass, which reads the dictionary again.
  connect(SBK, &QPushButton::clicked, this, [this] {
    TSaveChar dialog(this, engine_);
    dialog.exec();
  });
  hidePrompts();
}

// Turns a dictionary error into a message box and false, so callers can stop without handling
// exceptions. Other exception types pass through.
bool TTranslate::guarded(const std::function<void()>& work)
{
  try {
    work();
    return true;
  } catch (const EQorException& e) {
    MessageDlgQor(e.message(), mtError, mbOK, 0, mrOk);
    return false;
  }
}

// True means that the pass came to its end, not that there is a result: the first run without a
// dictionary creates an empty one and gives no lines, and the next run asks for the first word. On
// an error RE2 keeps its former text.
bool TTranslate::RunPass()
{
  engine_.keepLengths = CBK->isChecked();
  bool complete = false;
  QStringList lines;
  if (!guarded([&] { complete = engine_.Translate(RE1->toPlainText().split(QLatin1Char('\n')), lines); }))
    return false;
  // Set before the check, so the lines finished ahead of a missing word are already visible while
  // the user is asked for it.
  RE2->setPlainText(lines.join(QLatin1Char('\n')));
  if (!complete) {
    showNewWord(engine_.missingWord());
    return false;
  }
  if (!lines.isEmpty())
    showCorrection();
  return true;
}

void TTranslate::showNewWord(const QString& word)
{
  PromptArea->show();
  CorrectionPrompt->hide();
  NewWordPrompt->show();
  E1->setText(word);
  E2->clear();
  // Taking the focus from RE1 lets a later return to it raise FocusIn, which the event filter uses
  // to drop the prompt.
  E2->setFocus();
}

void TTranslate::showCorrection()
{
  PromptArea->show();
  NewWordPrompt->hide();
  CorrectionPrompt->show();
  // E3 may still hold text when the pass is started again with the prompt open, so the visibility
  // of E4 is taken from it and not assumed.
  const bool filled = !E3->text().isEmpty();
  E4->setVisible(filled);
  E4Label->setVisible(filled);
}

// Clears the inputs as well, so callers must copy what they need beforehand.
void TTranslate::hidePrompts()
{
  NewWordPrompt->hide();
  CorrectionPrompt->hide();
  PromptArea->hide();
  E1->clear();
  E2->clear();
  E3->clear();
  E4->clear();
}

// With the inputs empty this is an exit that asks first; otherwise it stores a new word or a
// correction, depending on the prompt shown, and starts the next pass.
void TTranslate::Confirm()
{
  // Read before hidePrompts changes it. isHidden() tells whether the prompt itself was hidden,
  // whatever the state of its parents.
  const bool newWord = !NewWordPrompt->isHidden();
  if (E3->text().isEmpty() && E2->text().isEmpty() && E4->text().isEmpty()) {
    if (MessageDlgQor(QStringLiteral("Потвърдете изход!"), mtConfirmation, mbYes | mbNo, 0, mrNo) != mrYes)
      return;
    CopyToEditor();
    if (newWord) {
      // The word then translates to nothing.
      const QString word = E1->text();
      // If the word cannot be stored the window stays open, though the result has already gone to
      // the editor.
      if (!guarded([&] { engine_.AddWord(word, QString()); }))
        return;
    }
    accept();
    return;
  }
  if (newWord) {
    const QString word = E1->text(), translation = E2->text();
    hidePrompts();
    // The pass now gets beyond this word and either stops at the next missing one, which opens the
    // prompt again, or finishes.
    if (guarded([&] { engine_.AddWord(word, translation); }))
      RunPass();
    return;
  }
  // With just one of the two fields filled nothing is stored and the prompt stays. The test also
  // keeps an empty source away from Correct, where it would match the symbol lines.
  if (!E3->text().isEmpty() && !E4->text().isEmpty()) {
    const QString source = E3->text(), translation = E4->text();
    hidePrompts();
    if (guarded([&] { engine_.Correct(source, translation); }))
      RunPass();
  }
}

// Replaces the editor's whole content with plain text. An empty result is not copied, so leaving
// before a successful pass does not wipe the editor.
void TTranslate::CopyToEditor()
{
  if (editor_ && !RE2->toPlainText().isEmpty())
    editor_->setPlainText(RE2->toPlainText());
}

bool TTranslate::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == RE1) {
    // Going back to the source abandons the question about the word; the next pass asks it again
    // if the word is still there. The event itself goes on to the base class, as RE1 needs it.
    if (event->type() == QEvent::FocusIn && !NewWordPrompt->isHidden()) {
      hidePrompts();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
      RunPass();
      // Consumed, so Tab neither moves the focus nor reaches the text.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

TSaveChar::TSaveChar(QWidget* owner, TTranslateEngine& engine) : QDialog(owner), engine_(engine)
{
  setObjectName(QStringLiteral("SaveChar"));
  setWindowTitle(QStringLiteral("Избор на символи, запазващи местата си"));
  auto* layout = new QVBoxLayout(this);
  QFont courier(QStringLiteral("Courier New"));
  layout->addWidget(new QLabel(QStringLiteral("Въведени символи :"), this));
  Known = new QPlainTextEdit(this);
  Known->setReadOnly(true);
  Known->setToolTip(QStringLiteral("Вече въведени символи"));
  Known->setFont(courier);
  Known->setFixedHeight(60);
  layout->addWidget(Known);
  layout->addWidget(new QLabel(QStringLiteral("Нови символи :"), this));
  NewChars = new QLineEdit(this);
  NewChars->setToolTip(QStringLiteral("Символи подлежащи на запомняне/изтриване"));
  NewChars->setFont(courier);
  layout->addWidget(NewChars);
  auto* buttons = new QHBoxLayout;
  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setToolTip(QStringLiteral("Запис"));
  CancelButton = new QPushButton(QStringLiteral("Отказ"), this);
  RemoveButton = new QPushButton(QStringLiteral("Премахни"), this);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  buttons->addWidget(RemoveButton);
  layout->addLayout(buttons);
  // Must come after the layout is filled, because sizeHint() depends on it; expandedTo raises the
  // width to at least 360 and leaves the height as computed.
  setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
  connect(OkButton, &QPushButton::clicked, this, [this] { Save(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(RemoveButton, &QPushButton::clicked, this, [this] { Remove(); });
  refill();
}

// Reads the symbols from the file again, so the list shows what is really stored. On an error it
// is left empty after the message.
void TSaveChar::refill()
{
  QString text;
  try {
    for (QChar c : engine_.Symbols())
      text += c + QStringLiteral(", ");
  } catch (const EQorException& e) {
    MessageDlgQor(e.message(), mtError, mbOK, 0, mrOk);
  }
  Known->setPlainText(text);
  NewChars->clear();
}

// Spaces and known symbols are skipped by the engine, so empty input just closes the dialog. After
// an error it stays open with the input kept for another try.
void TSaveChar::Save()
{
  try {
    engine_.AddSymbols(NewChars->text());
  } catch (const EQorException& e) {
    MessageDlgQor(e.message(), mtError, mbOK, 0, mrOk);
    return;
  }
  accept();
}

void TSaveChar::Remove()
{
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте че искате да премахнете тези символи?"), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNo) != mrYes)
    return;
  try {
    engine_.RemoveSymbols(NewChars->text());
  } catch (const EQorException& e) {
    MessageDlgQor(e.message(), mtError, mbOK, 0, mrOk);
  }
  // Runs after a failure too, bringing the list back in line with the file; the dialog stays open
  // for further changes.
  refill();
}

// Blocks until the window closes. The window lives on the stack, so the editor has to exist just
// for the length of this call.
void ShowTranslator(QTextEdit* editor, const QString& folder, QWidget* owner)
{
  TTranslate window(owner, editor, folder);
  window.exec();
}
