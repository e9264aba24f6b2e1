/*
 * Checks message boxes, input boxes, error reporting and the regional-settings question through
 * the ways a box can be answered: by simulated clicks and keys, by a scripted answer, or by a
 * preset answer while QuietProcessing is on. A shown modal blocks its caller, so each test
 * registers its handler with onNextModal, or keeps a CloseEveryModal alive, before it makes the
 * call. The Messages fixture routes error logging into a list in memory and undoes the shared
 * state afterwards; RegionalSettings adds stored settings and application formats to that. Quiet
 * processing, scripted answers, the log hook and the active window are shared by the whole
 * process, so the order of steps inside a test matters.
 */
#include "GlobalUMessages.h"

#include "DataSetField.h"
#include "GlobalUFiles.h"
#include "GlobalURegionalSettings.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorException.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

using ModalDriver::onNextModal;

namespace {
// One call of the log hook, with its arguments in the order the hook receives them, so a test can
// check the details and the text apart.
struct LogEntry {
  int code;
  int kind;
  QString details;
  QString text;
};
// The list is a function-local static, built on first use and shared by the plain-function hook
// and the test bodies. It outlives each test, which is why SetUp empties it.
QList<LogEntry>& logEntries()
{
  static QList<LogEntry> entries;
  return entries;
}
// Matches the hook's signature; being a plain function it has no state of its own and writes to
// the shared list.
void recordLog(int code, int kind, const QString& details, const QString& text)
{
  logEntries().append({code, kind, details, text});
}
// A hook that fails, for checking that an error is still reported when logging it throws.
void failingLog(int, int, const QString&, const QString&) { throw std::runtime_error("log table missing"); }

// Finds a button by object name ("Yes", "No", "OK"), not by its translated text, so a changed
// caption does not break the click. The fatal assertion leaves only this helper, not the handler
// or test that called it.
void clickButton(QWidget* dialog, const char* name)
{
  auto* b = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}
} // namespace

// Base of all the tests here. It swaps the log hook for the recording one and puts the earlier
// hook back, so that no test writes to a real log or passes its hook on to the next.
class Messages : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Emptied before the hook is installed, so the size checks count only the entries of the
    // current test.
    logEntries().clear();
    previousHook_ = SetErrorLogHook(recordLog);
  }
  void TearDown() override
  {
    SetErrorLogHook(previousHook_);
    // Some tests end with an answer deliberately left unused; without this it would answer the
    // first box of the next test.
    ScriptedAnswers::clear();
    ResetSessionVariables();
  }
  // Held as a member, so its lifetime spans SetUp, the test body and TearDown.
  ModalDriver::PlatformLimitWarningsAllowed sizeHints_;
  // The hook that SetErrorLogHook returned in SetUp; a test may install another one in between,
  // and TearDown still restores this one.
  TErrorLogHook previousHook_ = nullptr;
};

struct DefaultCase {
  const char* name;
  TMsgDlgButtons buttons;
  const char* defaultButton; // nullptr: no default button
};

class DefaultButtons : public Messages, public ::testing::WithParamInterface<DefaultCase> {};

// When the caller names no default button, OK is preferred, then Yes, then Retry. With Yes, No and
// OK together the result is OK; with only Abort and Ignore there is none, and Enter has no button
// to press.
TEST_P(DefaultButtons, RuleOkThenYesThenRetry)
{
  // The box is created but never shown, so nothing blocks and the test owns it and must delete it.
  std::unique_ptr<QMessageBox> box(CreateMessageDialogQor(QStringLiteral("?"), mtConfirmation, GetParam().buttons, 0));
  QPushButton* def = box->defaultButton();
  // The box's own defaultButton() and the isDefault() flag of its buttons are separate records in
  // Qt. Counting the flags catches a second button marked as default, which the first check alone
  // would miss.
  int defaults = 0;
  for (QAbstractButton* b : box->buttons()) {
    defaults += static_cast<QPushButton*>(b)->isDefault() ? 1 : 0;
  }
  if (GetParam().defaultButton) {
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->objectName(), QString::fromLatin1(GetParam().defaultButton));
    EXPECT_EQ(defaults, 1);
  } else {
    EXPECT_EQ(def, nullptr);
    EXPECT_EQ(defaults, 0);
  }
}

// The last argument turns the row's name into the test's suffix. GoogleTest wants such names
// unique and made of letters, digits and underscores, so a new row needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Table, DefaultButtons,
                         ::testing::Values(DefaultCase{"YesNo", mbYes | mbNo, "Yes"},
                                           DefaultCase{"OkCancel", mbOK | mbCancel, "OK"},
                                           DefaultCase{"YesNoOk", mbYes | mbNo | mbOK, "OK"},
                                           DefaultCase{"RetryCancel", mbRetry | mbCancel, "Retry"},
                                           DefaultCase{"AbortIgnore", mbAbort | mbIgnore, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fifth argument, mbNo, overrides the rule, which would have picked Yes for the same two
// buttons.
TEST_F(Messages, ExplicitDefaultButtonWins)
{
  std::unique_ptr<QMessageBox> box(CreateMessageDialogQor(QStringLiteral("?"), mtConfirmation, mbYes | mbNo, 0, mbNo));
  ASSERT_NE(box->defaultButton(), nullptr);
  EXPECT_EQ(box->defaultButton()->objectName(), QStringLiteral("No"));
}

TEST_F(Messages, ButtonTextsByName)
{
  // All eleven buttons at once. The size check below then fails if one is dropped or an extra one
  // appears, while the loop pins each object name to its caption.
  const TMsgDlgButtons all = mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore | mbAll | mbNoToAll
                             | mbYesToAll | mbHelp;
  std::unique_ptr<QMessageBox> box(CreateMessageDialogQor(QStringLiteral("текст"), mtWarning, all, 7));
  const QList<std::pair<QString, QString>> expected = {
      {"Yes", "Да"},         {"No", "Не"},          {"OK", "OK"},
      {"Cancel", "Откажи"},  {"Abort", "Прекъсни"}, {"Retry", "Опитай пак"},
      {"Ignore", "Игнорирай"}, {"All", "Всички"},   {"NoToAll", "Не за всички"},
      {"YesToAll", "Да за всички"}, {"Help", "Помощ"}};
  EXPECT_EQ(box->buttons().size(), expected.size());
  for (const auto& [name, text] : expected) {
    auto* b = box->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name.toStdString();
    EXPECT_EQ(b->text(), text) << name.toStdString();
  }
  EXPECT_EQ(box->text(), QStringLiteral("текст"));
  // The help context travels as a dynamic property of the box; 7 is just a value that differs from
  // the zero a missing property would convert to.
  EXPECT_EQ(box->property("helpContext").toInt(), 7);
}

TEST_F(Messages, CaptionByType)
{
  // mtCustom has no caption of its own and is expected to show the application's display name, so
  // the name must be set before the boxes are created.
  QApplication::setApplicationDisplayName(QStringLiteral("Приложение"));
  const QList<std::pair<TMsgDlgType, QString>> cases = {{mtWarning, "Внимание"},
                                                         {mtError, "Грешка"},
                                                         {mtInformation, "Информация"},
                                                         {mtConfirmation, "Потвърждение"},
                                                         {mtCustom, "Приложение"}};
  for (const auto& [type, caption] : cases) {
    std::unique_ptr<QMessageBox> box(CreateMessageDialogQor(QStringLiteral("x"), type, mbOK, 0));
    EXPECT_EQ(box->windowTitle(), caption);
  }
}

TEST_F(Messages, ShownDialogReturnsClickedButton)
{
  onNextModal([](QWidget* w) { clickButton(w, "No"); });
  EXPECT_EQ(MessageDlgQor(QStringLiteral("Изтриване?"), mtConfirmation, mbYes | mbNo, 0), mrNo);
  // Enter goes to the dialog itself, not to a button, so the answer comes from the default button:
  // Yes for a Yes/No box.
  onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
  EXPECT_EQ(MessageDlgQor(QStringLiteral("Изтриване?"), mtConfirmation, mbYes | mbNo, 0), mrYes);
  // Escape is answered by Cancel, which is why this box offers OK and Cancel instead of Yes and
  // No.
  onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(MessageDlgQor(QStringLiteral("Продължаване?"), mtConfirmation, mbOK | mbCancel, 0), mrCancel);
}

// The questions asked are kept with the button Enter answers them with, shown
// or quiet alike; a box without Yes and No is no question.
TEST_F(Messages, AskedKeepsTheButtonEnterAnswersEachQuestionWith)
{
  const struct {
    const char* name;
    TMsgDlgButtons buttons;
    // mbHelp can serve as the marker because no row offers a Help button.
    TMsgDlgBtn defaultButton; // mbHelp: the default-button rule
    TMsgDlgBtn kept;
    int enter;
  } cases[] = {{"NoChosen", mbYes | mbNo, mbNo, mbNo, mrNo},
               {"TheRulesYes", mbYes | mbNo, mbHelp, mbYes, mrYes},
               {"NoOfThree", mbYes | mbNo | mbCancel, mbNo, mbNo, mrNo},
               {"YesChosen", mbYes | mbNo, mbYes, mbYes, mrYes}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = QString::fromLatin1(c.name);
    // Picks the overload: without a button the default rule applies, otherwise the button is
    // passed explicitly, followed by mrNone as the preset answer for quiet processing.
    const auto ask = [&] {
      return c.defaultButton == mbHelp ? MessageDlgQor(text, mtConfirmation, c.buttons, 0)
                                       : MessageDlgQor(text, mtConfirmation, c.buttons, 0, c.defaultButton, mrNone);
    };
    // Drops the questions kept for the row before, so the count of three below covers this row
    // alone.
    ScriptedAnswers::clear();
    onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_EQ(ask(), c.enter);
    // The same question is now asked in quiet processing and then with a scripted answer. Together
    // with the shown box that makes three entries, each expected to carry the same text and the
    // same default button.
    QuietProcessing = true;
    ask();
    QuietProcessing = false;
    ScriptedAnswers::push(mrYes);
    ask();
    const QList<ScriptedAnswers::AskedQuestion> asked = ScriptedAnswers::asked();
    ASSERT_EQ(asked.size(), 3);
    for (const ScriptedAnswers::AskedQuestion& q : asked) {
      EXPECT_EQ(q.text, text);
      EXPECT_EQ(q.defaultButton, c.kept);
    }
  }
  // The opposite case: an OK/Cancel box that is shown and an OK box in quiet processing must both
  // leave the list of asked questions empty.
  ScriptedAnswers::clear();
  onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
  MessageDlgQor(QStringLiteral("Продължаване?"), mtConfirmation, mbOK | mbCancel, 0);
  QuietProcessing = true;
  MessageDlgQor(QStringLiteral("Готово."), mtInformation, mbOK, 0);
  QuietProcessing = false;
  EXPECT_TRUE(ScriptedAnswers::asked().isEmpty());
  QuietProcessingMessage.clear();
}

TEST_F(Messages, AnOwnedMessageIsModalOverTheOwnersWindowWhateverIsActive)
{
  QWidget form;
  // The owner passed in is a child widget, while the box is expected to have the top-level form as
  // its parent.
  auto* edit = new QWidget(&form);
  form.show();
  QWidget other; // the window the system reports active is another one
  other.show();
  QApplication::setActiveWindow(&other);
  QWidget* parent = nullptr;
  // The parent is read while the box is open, since the box may be gone once the call returns.
  onNextModal([&](QWidget* w) {
    parent = w->parentWidget();
    clickButton(w, "OK");
  });
  EXPECT_EQ(MessageDlgQorOver(edit, QStringLiteral("\"x\" не е намерен"), mtInformation, mbOK, 0), mrOk);
  EXPECT_EQ(parent, &form);
  // Clears the active window before the local widgets are destroyed; in the quiet call that
  // follows no box is shown and the preset mrOk comes back.
  QApplication::setActiveWindow(nullptr);
  QuietProcessing = true;
  EXPECT_EQ(MessageDlgQorOver(edit, QStringLiteral("тихо"), mtInformation, mbOK, 0, mrOk), mrOk);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("тихо"));
}

TEST_F(Messages, QuietReturnsPresetAnswerAndCollectsOneLine)
{
  QuietProcessing = true;
  AddQuietProcessingLine(QStringLiteral("преди"));
  // An mr value in fifth place is the preset answer, whereas an mb value there is the default
  // button with the preset answer after it, as in the next call. The overloads differ by type
  // only, so swapping the constants changes the meaning.
  EXPECT_EQ(MessageDlgQor(QStringLiteral("Да продължа ли?"), mtConfirmation, mbYes | mbNo, 0, mrYes), mrYes);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("преди\r\nДа продължа ли?"));
  EXPECT_EQ(MessageDlgQor(QStringLiteral("Друг"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNo), mrNo);
  // Three collected texts are joined by two line breaks: the separator goes between entries and
  // not after the last.
  EXPECT_EQ(QuietProcessingMessage.count(QStringLiteral("\r\n")), 2);
}

TEST_F(Messages, ScriptedAnswersAreConsumedInOrder)
{
  ScriptedAnswers::push(mrNo);
  ScriptedAnswers::push(mrYes);
  EXPECT_EQ(MessageDlgQor(QStringLiteral("1"), mtConfirmation, mbYes | mbNo, 0), mrNo);
  EXPECT_EQ(MessageDlgQor(QStringLiteral("2"), mtConfirmation, mbYes | mbNo, 0), mrYes);
  // No answer is left, so each box took exactly one.
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
}

// The variable is passed by reference: its value sets the tick when the box opens and receives the
// tick when it closes. Starting with true and ending with false proves both directions.
TEST_F(Messages, CheckBoxStateGoesInAndOut)
{
  bool checked = true;
  onNextModal([](QWidget* w) {
    auto* box = w->findChild<QCheckBox*>(QStringLiteral("CheckBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->text(), QStringLiteral("Не питай пак"));
    box->setChecked(false);
    clickButton(w, "Yes");
  });
  EXPECT_EQ(MessageDlgWithCheckBox(QStringLiteral("Въпрос"), mtWarning, mbYes | mbNo, 0, QStringLiteral("Не питай пак"),
                                   checked),
            mrYes);
  EXPECT_FALSE(checked);
}

// The tick has no preset answer, so this box is shown even in quiet processing, and its text is
// not added to the collected message.
TEST_F(Messages, CheckBoxDialogIsShownEvenInQuietProcessing)
{
  QuietProcessing = true;
  bool checked = false;
  onNextModal([](QWidget* w) {
    w->findChild<QCheckBox*>(QStringLiteral("CheckBox"))->setChecked(true);
    clickButton(w, "No");
  });
  EXPECT_EQ(MessageDlgWithCheckBox(QStringLiteral("Въпрос"), mtWarning, mbYes | mbNo, 0, QStringLiteral("x"), checked),
            mrNo);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

TEST_F(Messages, NotModalMessageStaysOnTopAndFreesItself)
{
  // The QPointer turns null when the box is deleted, which lets the test watch the box free itself
  // without touching a dangling pointer.
  QPointer<QMessageBox> box = MessageDlgQorNotModal(QStringLiteral("Готово"), mtInformation, 0);
  ASSERT_FALSE(box.isNull());
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->windowModality(), Qt::NonModal);
  EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(box->buttons().size(), 1);
  clickButton(box, "OK");
  // The deletion may come only after the click, from the event loop, so the test keeps processing
  // events for up to two seconds.
  QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 2000);
  EXPECT_TRUE(box.isNull());

  QuietProcessing = true;
  // In quiet processing no box exists, so callers must expect a null pointer; the text is
  // collected instead.
  EXPECT_EQ(MessageDlgQorNotModal(QStringLiteral("Тихо"), mtInformation, 0), nullptr);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Тихо"));
}

TEST_F(Messages, InputQueryOkCopiesTextCancelKeepsValue)
{
  QString value = QStringLiteral("старо");
  onNextModal([](QWidget* w) {
    auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    // The old value is offered fully selected, so typing replaces it.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("старо"));
    EXPECT_EQ(edit->maxLength(), 255);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Име"));
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("Cancel"))->text(), QStringLiteral("Откажи"));
    edit->clear();
    QTest::keyClicks(edit, "new name");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_TRUE(InputQueryQor(QStringLiteral("Име"), QStringLiteral("Въведете име:"), value));
  EXPECT_EQ(value, QStringLiteral("new name"));

  // The typed text must be discarded on Cancel: the variable still holds the name accepted in the
  // first call.
  onNextModal([](QWidget* w) {
    QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("Edit")), "zzz");
    clickButton(w, "Cancel");
  });
  EXPECT_FALSE(InputQueryQor(QStringLiteral("Име"), QStringLiteral("Въведете име:"), value));
  EXPECT_EQ(value, QStringLiteral("new name"));
}

// InputBoxQor returns a string and no success flag, so a cancelled input yields the given default.
// A scripted text counts as typed and accepted.
TEST_F(Messages, InputBoxGivesDefaultWhenCancelled)
{
  ScriptedAnswers::push(mrCancel);
  EXPECT_EQ(InputBoxQor(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("по подразбиране")),
            QStringLiteral("по подразбиране"));
  ScriptedAnswers::pushText(QStringLiteral("въведено"));
  EXPECT_EQ(InputBoxQor(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("x")), QStringLiteral("въведено"));
}

TEST_F(Messages, ScriptedAnswersKeepTheTextsTheyAnswered)
{
  ScriptedAnswers::clear();
  // Four answers for four boxes of different kinds, taken from one queue in this order: the
  // question, the warning, the accepted folder choice and the cancelled one.
  ScriptedAnswers::push(mrYes);
  ScriptedAnswers::push(mrOk);
  ScriptedAnswers::pushText(QStringLiteral("/srv/папка"));
  ScriptedAnswers::push(mrCancel);
  EXPECT_EQ(MessageDlgQor(QStringLiteral("Въпрос?"), mtConfirmation, mbYes | mbNo, 0), mrYes);
  ShowWarningMsg(QStringLiteral("Внимание"), QStringLiteral("подробно"));
  QString folder = QStringLiteral("/old");
  EXPECT_TRUE(SelectDirectoryEx(nullptr, folder, QStringLiteral("Път до програмата"), QString()));
  EXPECT_EQ(folder, QStringLiteral("/srv/папка"));
  EXPECT_FALSE(SelectDirectoryEx(nullptr, folder, QStringLiteral("Още веднъж"), QString()));
  EXPECT_EQ(folder, QStringLiteral("/srv/папка")) << "a cancelled choice keeps the folder";
  // For the warning only the main text is kept, not its details; for a folder choice it is the
  // caption.
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList({QStringLiteral("Въпрос?"), QStringLiteral("Внимание"),
                                                      QStringLiteral("Път до програмата"), QStringLiteral("Още веднъж")}));
  ScriptedAnswers::clear();
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
}

TEST_F(Messages, ErrorBoxLogsAndCollectsInQuiet)
{
  QuietProcessing = true;
  ShowErrorMsg(QStringLiteral("Няма връзка"), QStringLiteral("timeout"));
  // The collected line joins text and details with a space, while the log entry below keeps them
  // in separate fields.
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Няма връзка timeout"));
  ASSERT_EQ(logEntries().size(), 1);
  EXPECT_EQ(logEntries()[0].code, 2);
  EXPECT_EQ(logEntries()[0].kind, 40);
  EXPECT_EQ(logEntries()[0].details, QStringLiteral("timeout"));
  EXPECT_EQ(logEntries()[0].text, QStringLiteral("Няма връзка"));
}

// A warning joins its parts with " - " where an error uses a plain space, and it never reaches the
// log hook.
TEST_F(Messages, WarningBoxIsNotLogged)
{
  QuietProcessing = true;
  ShowWarningMsg(QStringLiteral("Внимавай"), QStringLiteral("подробно"));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Внимавай - подробно"));
  EXPECT_TRUE(logEntries().isEmpty());
}

// The wording depends on the exception's type: a database error gets the sentence about the failed
// query, a plain std::runtime_error the general one. What the exception says goes into the
// details, and two exceptions give exactly two log entries.
TEST_F(Messages, ExceptionBoxLogsOnceWithItsWording)
{
  QuietProcessing = true;
  ShowExceptionMsg(EQorDatabaseError(QStringLiteral("duplicate key")));
  ShowExceptionMsg(std::runtime_error("bad"));
  EXPECT_EQ(QuietProcessingMessage,
            QStringLiteral("Възникнала е грешка при изпълнение на заявка към базата данни! duplicate key\r\n"
                           "Възникнала е непредвидена грешка! bad"));
  ASSERT_EQ(logEntries().size(), 2);
  EXPECT_EQ(logEntries()[0].code, 1);
  EXPECT_EQ(logEntries()[0].kind, 50);
  EXPECT_EQ(logEntries()[0].details, QStringLiteral("duplicate key"));
  EXPECT_EQ(logEntries()[1].text, QStringLiteral("Възникнала е непредвидена грешка!"));
}

// A value its field refuses is told as such, by the field's caption, in the
// box's message: never as an unforeseen error with the reason hidden.
TEST_F(Messages, ARefusedValueNamesTheFieldsCaption)
{
  QuietProcessing = true;
  MemDataSet table;
  table.addField(QStringLiteral("BaseData_BL_FromDate"), FieldType::Date)->setDisplayLabel(QStringLiteral("В отпуск от"));
  table.addField(QStringLiteral("Code"), FieldType::SmallInt)->setDisplayLabel(QStringLiteral("Код"));
  table.open();
  // A record must be open for editing before a field can be given a value, so the failures below
  // come from the value and not from the table's state.
  table.append();
  const struct {
    const char* field;
    // Neither value fits its field: there is no day 32 or month 13, and 70000 is above 32767, the
    // top of a signed 16-bit integer.
    QString typed;
  } cases[] = {
      {"BaseData_BL_FromDate", QStringLiteral("32.13.2026")},
      {"Code", QStringLiteral("70000")},
  };
  for (const auto& c : cases) {
    // Both stores are emptied for each row, since the fixture does so only once per test and the
    // checks below expect a single entry.
    QuietProcessingMessage.clear();
    logEntries().clear();
    Field* field = table.fieldByName(QString::fromLatin1(c.field));
    try {
      field->setAsString(c.typed);
      // Reached only if the field accepts the value; without it such a row would go on with
      // nothing reported.
      ADD_FAILURE() << c.field << " took " << c.typed.toStdString();
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
    }
    const QString said = QuietProcessingMessage.trimmed();
    // The message must hold the quoted caption and the rejected input, but neither the general
    // "unforeseen" wording nor the internal field name.
    EXPECT_TRUE(said.contains(QLatin1Char('"') + field->displayLabel() + QLatin1Char('"'))) << said.toStdString();
    EXPECT_TRUE(said.contains(c.typed)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("непредвидена"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QString::fromLatin1(c.field))) << said.toStdString();
    ASSERT_EQ(logEntries().size(), 1);
    EXPECT_EQ(logEntries()[0].text, said);
  }
  // A conversion no field made (a reader's) is still the general error.
  QuietProcessingMessage.clear();
  ShowExceptionMsg(EConvertError(QStringLiteral("\"x\" не е цяло число.")));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Възникнала е непредвидена грешка! \"x\" не е цяло число."));
}

TEST_F(Messages, FailingLogHookStillShowsTheError)
{
  SetErrorLogHook(failingLog);
  QuietProcessing = true;
  ShowErrorMsg(QStringLiteral("Грешка"), QString());
  // The exception from the hook must not leave ShowErrorMsg. With empty details the joining space
  // stays at the end of the line.
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Грешка "));
}

TEST_F(Messages, ClipboardReceivesUnicodeText)
{
  // The text mixes Cyrillic with a check mark, so a conversion through an 8-bit code page that
  // lacks either would be noticed.
  CopyWideStringToClipBoard(QStringLiteral("Текст ✓"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Текст ✓"));
}

// Starts each test with wrong formats and no stored tick. The base SetUp runs first and the base
// TearDown last, so the log hook is in place throughout.
class RegionalSettings : public Messages {
protected:
  void SetUp() override
  {
    Messages::SetUp();
    // QSettings outlives the process, so a tick saved by an earlier run would suppress the
    // question. The call clears everything stored under this organization and application name,
    // not just the one key.
    QSettings(QStringLiteral("Tesmar"), QCoreApplication::applicationName()).clear();
    // A short date without leading zeros and a comma as decimal separator, which
    // SetRegionalSettings is expected to question.
    SetApplicationRegionalFormat({QStringLiteral("d.M.yy"), QStringLiteral(",")});
  }
  void TearDown() override
  {
    ResetApplicationRegionalFormat();
    Messages::TearDown();
  }
  // Reads the stored tick through a fresh QSettings object; a missing key counts as not hidden.
  static bool hidden()
  {
    return QSettings(QStringLiteral("Tesmar"), QCoreApplication::applicationName())
        .value(QStringLiteral("HideRegionalSettingsWarning"), false)
        .toBool();
  }
};

TEST_F(RegionalSettings, YesCorrectsTheApplicationFormatsAndKeepsTheTick)
{
  onNextModal([](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Некоректни регионални настройки!\r\nЖелаете ли автоматично да се коригират "
                                          "регионалните настройки?"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Внимание"));
    auto* check = w->findChild<QCheckBox*>(QStringLiteral("CheckBox"));
    EXPECT_EQ(check->text(), QStringLiteral("Не показвай повече това предупреждение"));
    EXPECT_FALSE(check->isChecked());
    check->setChecked(true);
    clickButton(w, "Yes");
  });
  SetRegionalSettings();
  EXPECT_EQ(ApplicationRegionalFormat(), (TRegionalFormat{QStringLiteral("dd.MM.yyyy"), QStringLiteral(".")}));
  EXPECT_TRUE(hidden());
  // Correct formats: nothing is asked (the scripted answer stays).
  ScriptedAnswers::push(mrNo);
  SetRegionalSettings();
  EXPECT_TRUE(ScriptedAnswers::hasAnswer());
}

TEST_F(RegionalSettings, NoKeepsFormatsAndTheTickSilencesLaterChecks)
{
  // The used-up answer shows that the question was asked; No leaves the comma in place and stores
  // no tick.
  ScriptedAnswers::push(mrNo);
  SetRegionalSettings();
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  EXPECT_EQ(ApplicationRegionalFormat().decimalSeparator, QStringLiteral(","));
  EXPECT_FALSE(hidden());

  QSettings(QStringLiteral("Tesmar"), QCoreApplication::applicationName())
      .setValue(QStringLiteral("HideRegionalSettingsWarning"), true);
  // The formats are still wrong here, so only the stored tick can keep the question away. The
  // unused Yes and the unchanged date format show that nothing was asked or corrected.
  ScriptedAnswers::push(mrYes);
  SetRegionalSettings();
  EXPECT_TRUE(ScriptedAnswers::hasAnswer());
  EXPECT_EQ(ApplicationRegionalFormat().shortDateFormat, QStringLiteral("d.M.yy"));
}

// Telling boxes kept while a hold-back lives come in order when the last
// hold ends, or before a question, which is never kept.
TEST_F(Messages, HeldBackMessagesComeAtTheEndOrBeforeAQuestion)
{
  QuietProcessing = false;
  QStringList shown;
  {
    // Answers each modal box and notes its text. It is declared after the list it writes to, so it
    // is destroyed first.
    const ModalDriver::CloseEveryModal user([&shown](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w))
        shown << box->text();
    });
    {
      const TMessagesHeldBack outer;
      // A kept box returns its preset answer at once, without waiting for the user.
      EXPECT_EQ(MessageDlgQor(QStringLiteral("едно"), mtError, mbOK, 0, mrOk), mrOk);
      {
        const TMessagesHeldBack inner;
        MessageDlgQor(QStringLiteral("две"), mtInformation, mbOK, 0, mrOk);
      }
      EXPECT_TRUE(shown.isEmpty()) << "an inner hold's end shows nothing";
      // The question releases the two kept texts first and then appears itself, making three
      // entries while the outer hold is still alive.
      MessageDlgQor(QStringLiteral("Да продължа ли?"), mtConfirmation, mbYes | mbNo, 0, mrNo);
      EXPECT_EQ(shown, (QStringList{QStringLiteral("едно"), QStringLiteral("две"), QStringLiteral("Да продължа ли?")}));
      // The hold goes on after the release: this text is kept again and comes as the fourth entry
      // when the outer hold ends.
      MessageDlgQor(QStringLiteral("три"), mtInformation, mbOK, 0, mrOk);
      EXPECT_EQ(shown.size(), 3);
    }
    EXPECT_EQ(shown.size(), 4);
    // value() gives an empty string for an index past the end, so a missing box fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(shown.value(3), QStringLiteral("три"));
    MessageDlgQor(QStringLiteral("четири"), mtInformation, mbOK, 0, mrOk);
    EXPECT_EQ(shown.value(4), QStringLiteral("четири")) << "without a hold a box shows at once";
  }
  QuietProcessing = true;
  {
    const TMessagesHeldBack quiet;
    QuietProcessingMessage.clear();
    MessageDlgQor(QStringLiteral("тихо"), mtInformation, mbOK, 0, mrOk);
    EXPECT_EQ(QuietProcessingMessage, QStringLiteral("тихо")) << "quiet processing collects at once";
  }
}

// Every other box that comes while a hold-back lives (an error or a warning
// form, a question with a tick, an input) comes after the telling boxes kept
// before it, never ahead of them.
TEST_F(Messages, HeldBackMessagesComeBeforeEveryOtherBox)
{
  QuietProcessing = false;
  // Each row opens a different kind of box. The two lambdas with local variables discard the
  // results, because only the order of appearance is tested.
  const struct {
    const char* what;
    std::function<void()> show;
  } cases[] = {
      {"ErrorForm", [] { ShowErrorMsg(QStringLiteral("грешка"), QStringLiteral("подробности")); }},
      {"WarningForm", [] { ShowWarningMsg(QStringLiteral("внимание"), QStringLiteral("подробности")); }},
      {"CheckBox",
       [] {
         bool checked = false;
         MessageDlgWithCheckBox(QStringLiteral("с отметка?"), mtConfirmation, mbYes | mbNo, 0,
                                QStringLiteral("Не питай пак"), checked);
       }},
      {"InputQueryForm",
       [] {
         QString value;
         InputQueryQor(QStringLiteral("Въвеждане"), QStringLiteral("Стойност:"), value);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList shown;
    const ModalDriver::CloseEveryModal user([&shown](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      // Only a plain message box reports its text; a box with a tick or any other dialog is noted
      // as "другo" in the list, so one expected list serves all four rows.
      shown << (box && !box->checkBox() ? box->text() : QStringLiteral("друго"));
    });
    {
      const TMessagesHeldBack held;
      MessageDlgQor(QStringLiteral("казано преди"), mtInformation, mbOK, 0, mrOk);
      c.show();
      EXPECT_EQ(shown, (QStringList{QStringLiteral("казано преди"), QStringLiteral("друго")}));
    }
    // Checked after the hold has ended: the kept box was already released by the other one and
    // must not come again.
    EXPECT_EQ(shown.size(), 2) << "nothing shown twice or lost";
  }
  QuietProcessing = true;
}

// A box over a window that goes while it is kept, or while it is shown, is
// shown over the active window or simply ends with the window (no answer).
TEST_F(Messages, AnOwnerWindowThatGoesTakesNothingElseAlong)
{
  QuietProcessing = false;
  QStringList shown;
  {
    const ModalDriver::CloseEveryModal user([&shown](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w))
        shown << box->text() + (box->parentWidget() ? QStringLiteral(" над прозорец") : QString());
    });
    auto* form = new QWidget;
    auto* edit = new QWidget(form);
    form->show();
    {
      const TMessagesHeldBack held;
      MessageDlgQorOver(edit, QStringLiteral("запазено"), mtInformation, mbOK, 0, mrOk);
      // Deletes the form and its child, the named owner, while the message is still kept. The hold
      // ends just after, so showing the message must not rely on the old pointer.
      delete form;
    }
    EXPECT_EQ(shown, QStringList{QStringLiteral("запазено")});
  }
  const struct {
    const char* what;
    std::function<int(QWidget*)> ask;
  } asks[] = {
      {"over its owner",
       [](QWidget* edit) {
         return MessageDlgQorOver(edit, QStringLiteral("Да продължа ли?"), mtConfirmation, mbYes | mbNo, 0);
       }},
      {"with a tick over the active window",
       [](QWidget*) {
         bool checked = false;
         return MessageDlgWithCheckBox(QStringLiteral("Да продължа ли?"), mtConfirmation, mbYes | mbNo, 0,
                                       QStringLiteral("Не питай пак"), checked);
       }},
  };
  for (const auto& a : asks) {
    SCOPED_TRACE(a.what);
    auto* form = new QWidget;
    auto* edit = new QWidget(form);
    form->show();
    QApplication::setActiveWindow(form);
    QPointer<QWidget> formAlive = form;
    // Deletes the owner from inside the open box. The QPointer is copied into the handler, so the
    // deletion is harmless if the form has already gone.
    onNextModal([formAlive](QWidget*) { delete formAlive.data(); });
    // The question ended without a click, and that must never pass for a Yes.
    EXPECT_NE(a.ask(edit), mrYes);
    // Also shows that the handler ran, and so that the box was really opened.
    EXPECT_TRUE(formAlive.isNull());
  }
  QApplication::setActiveWindow(nullptr);
  QuietProcessing = true;
}
