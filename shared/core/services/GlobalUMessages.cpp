/*
 * Decides for each message, error, warning or input request whether a box is shown, and builds and
 * runs it if so. A plain message passes through showMessage, which tries quiet processing, then
 * the answer script, then the held-back list, and reaches execMessage last; the other boxes make a
 * shorter version of that choice. The script, the records of what was asked and answered, the log
 * hook and the held messages are process-wide state. Errors are logged before the choice is made,
 * so quiet and scripted runs log them too. Paths that open a modal box first empty the held-back
 * list, which keeps messages in order.
 */
#include "GlobalUMessages.h"

#include "GlobalURegionalSettings.h"

#include "ErrorFormU.h"
#include "FieldValueRefused.h"
#include "GlobalULog.h"
#include "GlobalVariablesU.h"
#include "QorException.h"
#include "WarningFormU.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QScreen>

#include <memory>
#include <optional>

namespace Internal::GlobalUMessages {
// One scripted reply. The text is optional so that a scripted empty string, which overwrites the
// caller's text, differs from no text at all, which leaves it as it was.
struct Answer {
  int result;
  std::optional<QString> text;
};

// Built on first use, so it can be filled even during static initialisation. New answers go in at
// the back and take() removes them from the front.
QQueue<Answer>& scriptedAnswers()
{
  static QQueue<Answer> answers;
  return answers;
}

// The hook in force until a host or a test sets another: the operation log,
// which writes only the kinds switched on for the session.
void logThroughLogAdd(int messageCode, int logKind, const QString& details, const QString& text)
{
  LogAdd(messageCode, logKind, details, text);
}

// Filled by takeFor. Answers fetched with take(), as InputQueryQor does, leave no entry here.
QStringList& answeredTexts()
{
  static QStringList texts;
  return texts;
}

QList<ScriptedAnswers::AskedQuestion>& askedQuestions()
{
  static QList<ScriptedAnswers::AskedQuestion> questions;
  return questions;
}

// Returns a reference so that SetErrorLogHook can replace the hook in place.
TErrorLogHook& errorLogHook()
{
  static TErrorLogHook hook = &logThroughLogAdd;
  return hook;
}

void showHeldMessages();

// The error box after its log entry: a quiet line, a scripted answer or the form.
void showErrorBox(const QString& message, const QString& details)
{
  if (QuietProcessing) {
    AddQuietProcessingLine(message + QLatin1Char(' ') + details);
    return;
  }
  if (ScriptedAnswers::hasAnswer()) {
    // The result is dropped because an error box asks nothing, but the answer is used up: a test
    // that scripts a later question must push one for this box too.
    ScriptedAnswers::takeFor(message);
    return;
  }
  showHeldMessages(); // what was said before comes before it
  TErrorForm::ShowErrorMsg(message, details);
}

// One row per button: btn selects it, name becomes the objectName and result the modalResult
// property. The text is Cyrillic in UTF-8 and must be read with fromUtf8, while name is plain
// Latin.
struct ButtonInfo {
  TMsgDlgBtn btn;
  const char* name;
  const char* text;
  QMessageBox::ButtonRole role;
  int result;
};

// In the order the buttons stand on the dialog.
const ButtonInfo buttonTable[] = {
    {mbYes, "Yes", "Да", QMessageBox::YesRole, mrYes},
    {mbNo, "No", "Не", QMessageBox::NoRole, mrNo},
    {mbOK, "OK", "OK", QMessageBox::AcceptRole, mrOk},
    {mbCancel, "Cancel", "Откажи", QMessageBox::RejectRole, mrCancel},
    {mbAbort, "Abort", "Прекъсни", QMessageBox::RejectRole, mrAbort},
    {mbRetry, "Retry", "Опитай пак", QMessageBox::AcceptRole, mrRetry},
    {mbIgnore, "Ignore", "Игнорирай", QMessageBox::AcceptRole, mrIgnore},
    {mbAll, "All", "Всички", QMessageBox::YesRole, mrAll},
    {mbNoToAll, "NoToAll", "Не за всички", QMessageBox::NoRole, mrNoToAll},
    {mbYesToAll, "YesToAll", "Да за всички", QMessageBox::YesRole, mrYesToAll},
    {mbHelp, "Help", "Помощ", QMessageBox::HelpRole, mrHelp},
    {mbClose, "Close", "Затвори", QMessageBox::RejectRole, mrClose},
};

QString captionFor(TMsgDlgType type)
{
  switch (type) {
  case mtWarning: return QStringLiteral("Внимание");
  case mtError: return QStringLiteral("Грешка");
  case mtInformation: return QStringLiteral("Информация");
  case mtConfirmation: return QStringLiteral("Потвърждение");
  case mtCustom: break;
  }
  return QApplication::applicationDisplayName();
}

QMessageBox::Icon iconFor(TMsgDlgType type)
{
  switch (type) {
  case mtWarning: return QMessageBox::Warning;
  case mtError: return QMessageBox::Critical;
  case mtInformation: return QMessageBox::Information;
  case mtConfirmation: return QMessageBox::Question;
  case mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

// Sizes the widget first, since the position is worked out from its final size. In an available
// area of 1920 by 1040 at the origin, QRect::center gives (959, 519), so a 400 by 200 box lands at
// (759, 419). Without any screen the widget is not moved.
void centreOnScreen(QWidget* w)
{
  w->adjustSize();
  const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (s) {
    const QRect r = s->availableGeometry();
    w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
  }
}

// Multiply-then-divide with rounding, as dialog units are converted.
int mulDiv(int a, int b, int c) { return static_cast<int>((static_cast<qint64>(a) * b * 2 + c) / (2 * c)); }
} // namespace Internal::GlobalUMessages

namespace ScriptedAnswers {
void push(int modalResult) { Internal::GlobalUMessages::scriptedAnswers().enqueue({modalResult, std::nullopt}); }
void pushText(const QString& text) { Internal::GlobalUMessages::scriptedAnswers().enqueue({mrOk, text}); }
// Drops unused answers together with both records, so that one test's leftovers do not reach the
// next. The log hook and the held messages are not touched.
void clear()
{
  Internal::GlobalUMessages::scriptedAnswers().clear();
  Internal::GlobalUMessages::answeredTexts().clear();
  Internal::GlobalUMessages::askedQuestions().clear();
}
bool hasAnswer() { return !Internal::GlobalUMessages::scriptedAnswers().isEmpty(); }
int take() { return take(nullptr); }
int takeFor(const QString& shownText, QString* text)
{
  Internal::GlobalUMessages::answeredTexts() << shownText;
  return take(text);
}
QStringList answered() { return Internal::GlobalUMessages::answeredTexts(); }
QList<AskedQuestion> asked() { return Internal::GlobalUMessages::askedQuestions(); }
// The queue must not be empty, because dequeue requires an element; callers ask hasAnswer first.
// When the answer has no text, the caller's string keeps what it held before.
int take(QString* text)
{
  const Internal::GlobalUMessages::Answer a = Internal::GlobalUMessages::scriptedAnswers().dequeue();
  if (text && a.text) {
    *text = *a.text;
  }
  return a.result;
}
} // namespace ScriptedAnswers

// For example, Yes with No gives mbYes, and OK with Cancel gives mbOK. Close alone gives mbRetry,
// which matches no button of that set.
TMsgDlgBtn DefaultButtonFor(TMsgDlgButtons buttons)
{
  if (buttons.testFlag(mbOK)) {
    return mbOK;
  }
  if (buttons.testFlag(mbYes)) {
    return mbYes;
  }
  return mbRetry;
}

// The box is a child of the active window, so it is deleted with that window although the caller
// owns it. Code that runs it must allow for this, as execMessage does.
QMessageBox* CreateMessageDialogQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                                    TMsgDlgBtn defaultButton)
{
  // Loaded before the box is made, so that texts supplied by Qt itself can appear in Bulgarian.
  // Once the translator is installed, further calls return at once.
  LoadQtBulgarianTranslation();
  using namespace Internal::GlobalUMessages;
  auto* box = new QMessageBox(QApplication::activeWindow());
  MarkMessageWindow(box);
  box->setWindowTitle(captionFor(dlgType));
  box->setIcon(iconFor(dlgType));
  box->setText(msg);
  // Otherwise Qt would guess the format, and a message containing angle brackets could be rendered
  // as rich text instead of shown literally.
  box->setTextFormat(Qt::PlainText);
  box->setProperty("helpContext", helpCtx);
  bool hasDefault = false;
  for (const ButtonInfo& b : buttonTable) {
    if (!buttons.testFlag(b.btn)) {
      continue;
    }
    QPushButton* button = box->addButton(QString::fromUtf8(b.text), b.role);
    button->setObjectName(QString::fromLatin1(b.name));
    // The answer travels on the button itself, because exec() returns no modal result of this unit
    // for custom buttons. MessageDialogResult reads it back.
    button->setProperty("modalResult", b.result);
    if (b.btn == defaultButton) {
      box->setDefaultButton(button);
      hasDefault = true;
    } else {
      // An auto-default button would take over Enter on getting the focus; switching this off
      // leaves Enter to the chosen default.
      button->setAutoDefault(false);
    }
    // Without a Cancel button Qt looks for an escape button itself: the only button, or the single
    // one with a reject or No role. In a box with Yes and No, Escape therefore gives mrNo.
    if (b.btn == mbCancel) {
      box->setEscapeButton(button);
    }
  }
  if (!hasDefault) {
    box->setDefaultButton(static_cast<QPushButton*>(nullptr));
  }
  centreOnScreen(box);
  return box;
}

QMessageBox* CreateMessageDialogQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx)
{
  return CreateMessageDialogQor(msg, dlgType, buttons, helpCtx, DefaultButtonFor(buttons));
}

// A window that was not marked has no such property, and the invalid QVariant reads as false.
bool IsMessageWindow(const QWidget* window) { return window && window->property("qorMessageWindow").toBool(); }

void MarkMessageWindow(QWidget* window) { window->setProperty("qorMessageWindow", true); }

int MessageDialogResult(const QMessageBox* dialog)
{
  const QAbstractButton* clicked = dialog ? dialog->clickedButton() : nullptr;
  // A clicked button that carries no modalResult is treated like no click at all.
  if (!clicked || !clicked->property("modalResult").isValid()) {
    return mrCancel;
  }
  return clicked->property("modalResult").toInt();
}

// With five arguments the last one is the quiet result. A TMsgDlgBtn passed there converts
// silently to int, so choosing a default button takes the six-argument overload.
int MessageDlgQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx, int quietResult)
{
  return MessageDlgQor(msg, dlgType, buttons, helpCtx, DefaultButtonFor(buttons), quietResult);
}

namespace Internal::GlobalUMessages {
int execMessage(QWidget* owner, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                TMsgDlgBtn defaultButton)
{
  std::unique_ptr<QMessageBox> box(CreateMessageDialogQor(msg, dlgType, buttons, helpCtx, defaultButton));
  // Moves the box from the active window to the owner's. The flags are passed again because
  // setParent without them would turn the dialog into an embedded child widget.
  if (owner && owner->window() != box->parentWidget()) {
    box->setParent(owner->window(), box->windowFlags());
    centreOnScreen(box.get());
  }
  // exec() runs a nested event loop, in which the parent window can be destroyed together with the
  // box. The QPointer then becomes null, and release() keeps the unique_ptr from deleting the box
  // a second time.
  const QPointer<QMessageBox> alive = box.get();
  box->exec();
  if (!alive) {
    // The owner's window went while the box was shown and took it along: no answer.
    (void)box.release();
    return mrCancel;
  }
  return MessageDialogResult(box.get());
}

// The messages kept while a TMessagesHeldBack lives.
struct HeldMessage {
  // A guarded pointer, since the form may be destroyed long before its message is shown.
  QPointer<QWidget> owner;
  bool hadOwner;
  QString msg;
  TMsgDlgType dlgType;
  int helpCtx;
};
// Counts the live TMessagesHeldBack objects, so holds can nest: with two alive, ending one goes
// from 2 to 1 and still shows nothing.
int heldBackDepth = 0;
QList<HeldMessage> heldMessages;

void showHeldMessages()
{
  while (!heldMessages.isEmpty()) {
    // Taken off the list before it is shown: the box runs an event loop, and a nested call must
    // not find the same message again. Testing the list on each turn also picks up messages added
    // meanwhile.
    const HeldMessage m = heldMessages.takeFirst();
    // A window that is gone leaves its message to the active one.
    execMessage(m.hadOwner ? m.owner.data() : nullptr, m.msg, m.dlgType, mbOK, m.helpCtx, mbOK);
  }
}

int showMessage(QWidget* owner, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                TMsgDlgBtn defaultButton, int quietResult)
{
  // Recorded ahead of every return below, so the entry does not depend on how the question is
  // answered.
  if (buttons.testFlag(mbYes) && buttons.testFlag(mbNo))
    askedQuestions().append({msg, defaultButton});
  if (QuietProcessing) {
    AddQuietProcessingLine(msg);
    return quietResult;
  }
  if (ScriptedAnswers::hasAnswer()) {
    return ScriptedAnswers::takeFor(msg);
  }
  // The set must be exactly OK; OK with Cancel is a question and is shown at once. The caller gets
  // mrOk before the user has seen the text, so that result does not prove it was read.
  if (heldBackDepth > 0 && buttons == TMsgDlgButtons(mbOK)) {
    heldMessages.append({owner, owner != nullptr, msg, dlgType, helpCtx});
    return mrOk;
  }
  showHeldMessages(); // what was said before a question comes before it
  return execMessage(owner, msg, dlgType, buttons, helpCtx, defaultButton);
}
} // namespace Internal::GlobalUMessages

TMessagesHeldBack::TMessagesHeldBack() { ++Internal::GlobalUMessages::heldBackDepth; }

// Ending the last hold opens modal boxes from the destructor, so leaving the scope can wait for
// the user while events are processed. Whatever must be let go before that has to be released
// earlier; a local declared after this object is, since locals are destroyed in reverse order.
TMessagesHeldBack::~TMessagesHeldBack()
{
  if (--Internal::GlobalUMessages::heldBackDepth == 0)
    Internal::GlobalUMessages::showHeldMessages();
}

int MessageDlgQor(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                  TMsgDlgBtn defaultButton, int quietResult)
{
  return Internal::GlobalUMessages::showMessage(nullptr, msg, dlgType, buttons, helpCtx, defaultButton, quietResult);
}

int MessageDlgQorOver(QWidget* owner, const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                      int quietResult)
{
  return Internal::GlobalUMessages::showMessage(owner, msg, dlgType, buttons, helpCtx, DefaultButtonFor(buttons),
                                                quietResult);
}

// checked changes only after the box has run and still exists. A scripted answer or a vanished
// parent window leaves the caller's value alone.
int MessageDlgWithCheckBox(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx,
                           const QString& checkCaption, bool& checked)
{
  if (ScriptedAnswers::hasAnswer()) {
    return ScriptedAnswers::takeFor(msg);
  }
  Internal::GlobalUMessages::showHeldMessages(); // what was said before comes before it
  std::unique_ptr<QMessageBox> box(CreateMessageDialogQor(msg, dlgType, buttons, helpCtx));
  auto* check = new QCheckBox(checkCaption);
  check->setObjectName(QStringLiteral("CheckBox"));
  check->setChecked(checked);
  // The box takes ownership of the check box here, so its state must be read before the box is
  // destroyed.
  box->setCheckBox(check);
  // Centred a second time because the check box has changed the size the dialog needs.
  Internal::GlobalUMessages::centreOnScreen(box.get());
  const QPointer<QMessageBox> alive = box.get();
  box->exec();
  if (!alive) {
    // The window it was shown over went and took it along: no answer.
    (void)box.release();
    return mrCancel;
  }
  checked = check->isChecked();
  return MessageDialogResult(box.get());
}

// Scripted answers are not consulted, and held messages stay held. The returned pointer is valid
// only until the box closes and deletes itself, so a caller that keeps it needs a QPointer.
QMessageBox* MessageDlgQorNotModal(const QString& msg, TMsgDlgType dlgType, int helpCtx, int /*quietResult*/)
{
  if (QuietProcessing) {
    AddQuietProcessingLine(msg);
    return nullptr;
  }
  QMessageBox* box = CreateMessageDialogQor(msg, dlgType, mbOK, helpCtx, mbOK);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal); // resets the window flags: set it first
  box->setWindowFlag(Qt::WindowStaysOnTopHint);
  box->show();
  return box;
}

// There is no quiet branch: without a scripted answer the form is shown and waits. The caller's
// value is changed only on OK.
bool InputQueryQor(const QString& caption, const QString& prompt, QString& value)
{
  using Internal::GlobalUMessages::mulDiv;
  if (ScriptedAnswers::hasAnswer()) {
    // Works on a copy, so a scripted Cancel leaves value alone. An mrOk pushed without a text
    // returns true with the old value.
    QString text = value;
    if (ScriptedAnswers::take(&text) != mrOk) {
      return false;
    }
    value = text;
    return true;
  }
  Internal::GlobalUMessages::showHeldMessages(); // what was said before comes before it
  QDialog form(QApplication::activeWindow());
  form.setObjectName(QStringLiteral("InputQueryForm"));
  form.setWindowTitle(caption);
  const QFontMetrics fm(form.font());
  // The average width of the 52 letters. With the font height it gives the dialog units: a quarter
  // of cx across and an eighth of cy down, so the layout scales with the font.
  const int cx = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
  const int cy = fm.height();
  auto* label = new QLabel(prompt, &form);
  label->setObjectName(QStringLiteral("Prompt"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->move(mulDiv(8, cx, 4), mulDiv(8, cy, 8));
  // The height of wrapped text depends on its width, so the width is fixed before adjustSize. The
  // edit, the buttons and the form height are then stacked from the label's height.
  label->setFixedWidth(mulDiv(164, cx, 4));
  label->adjustSize();
  auto* edit = new QLineEdit(value, &form);
  edit->setObjectName(QStringLiteral("Edit"));
  edit->setMaxLength(255);
  edit->setGeometry(label->x(), label->y() + label->height() + 5, mulDiv(164, cx, 4), edit->sizeHint().height());
  edit->selectAll();
  const int buttonTop = edit->y() + edit->height() + 15;
  // With cx = 7, mulDiv(50, 7, 4) is (700 + 4) / 8 = 88, which is 87.5 rounded up.
  const int buttonWidth = mulDiv(50, cx, 4);
  const int buttonHeight = mulDiv(14, cy, 8);
  auto* ok = new QPushButton(QStringLiteral("OK"), &form);
  ok->setObjectName(QStringLiteral("OK"));
  ok->setDefault(true);
  ok->setGeometry(mulDiv(38, cx, 4), buttonTop, buttonWidth, buttonHeight);
  QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
  auto* cancel = new QPushButton(QStringLiteral("Откажи"), &form);
  cancel->setObjectName(QStringLiteral("Cancel"));
  cancel->setAutoDefault(false);
  // On a form 180 units wide, OK spans 38 to 88 and this button 92 to 142, which leaves 38 units
  // free on either side.
  cancel->setGeometry(mulDiv(92, cx, 4), buttonTop, buttonWidth, buttonHeight);
  QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
  form.setFixedSize(mulDiv(180, cx, 4), buttonTop + buttonHeight + 13);
  Internal::GlobalUMessages::centreOnScreen(&form);
  edit->setFocus();
  if (form.exec() != QDialog::Accepted) {
    return false;
  }
  value = edit->text();
  return true;
}

QString InputBoxQor(const QString& caption, const QString& prompt, const QString& defaultText)
{
  QString value = defaultText;
  return InputQueryQor(caption, prompt, value) ? value : defaultText;
}

// To put the earlier hook back, pass the returned value in again.
TErrorLogHook SetErrorLogHook(TErrorLogHook hook)
{
  const TErrorLogHook previous = Internal::GlobalUMessages::errorLogHook();
  Internal::GlobalUMessages::errorLogHook() = hook;
  return previous;
}

void LogErrorThroughHook(int messageCode, int logKind, const QString& details, const QString& text)
{
  const TErrorLogHook hook = Internal::GlobalUMessages::errorLogHook();
  if (!hook) {
    return;
  }
  try {
    hook(messageCode, logKind, details, text);
  } catch (...) {
    // A failing log write never hides the error from the user.
  }
}

void ShowErrorMsg(const QString& message, const QString& details)
{
  // Logged before the box, so the entry does not wait for the user to close it. Plain errors use
  // code 2, exceptions code 1.
  LogErrorThroughHook(2, LogKindErrors, details, message);
  Internal::GlobalUMessages::showErrorBox(message, details);
}

// Unlike ShowErrorMsg, this writes nothing to the operation log.
void ShowWarningMsg(const QString& message, const QString& details)
{
  if (QuietProcessing) {
    AddQuietProcessingLine(message + QStringLiteral(" - ") + details);
    return;
  }
  if (ScriptedAnswers::hasAnswer()) {
    ScriptedAnswers::takeFor(message);
    return;
  }
  Internal::GlobalUMessages::showHeldMessages(); // what was said before comes before it
  TWarningForm form(QApplication::activeWindow(), message, details);
  form.exec();
}

// The text is chosen by the exception's dynamic type, so pass the object as caught by reference. A
// copy sliced to std::exception would lose its class and get the general text.
void ShowExceptionMsg(const std::exception& e)
{
  // A value its field refused is what the user typed, not a fault: the box
  // says so in the refusal's own words, which name the field's caption.
  if (const auto* refused = dynamic_cast<const EFieldValueRefused*>(&e)) {
    LogErrorThroughHook(1, LogKindExceptions, refused->details(), refused->message());
    Internal::GlobalUMessages::showErrorBox(refused->message(), refused->details());
    return;
  }
  const bool database = dynamic_cast<const EQorDatabaseError*>(&e) != nullptr;
  const QString text = database ? QStringLiteral("Възникнала е грешка при изпълнение на заявка към базата данни!")
                                : QStringLiteral("Възникнала е непредвидена грешка!");
  const auto* qe = dynamic_cast<const EQorException*>(&e);
  // what() yields bytes, read here as UTF-8; text in another encoding would come out garbled in
  // the box and in the log.
  const QString msg = qe ? qe->message() : QString::fromUtf8(e.what());
  LogErrorThroughHook(1, LogKindExceptions, msg, text);
  Internal::GlobalUMessages::showErrorBox(text, msg);
}

void CopyWideStringToClipBoard(const QString& text) { QGuiApplication::clipboard()->setText(text); }
