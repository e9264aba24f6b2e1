/*
 * Runs the document's edit window, partly through ShowPrilojenie15 as a modal dialog and partly on
 * a TPrilojenie15 whose handlers are called directly. A modal call blocks, so whatever is to
 * happen inside it is handed to ModalDriver beforehand. Questions are answered by a click in the
 * real message box or from the ScriptedAnswers queue, where an answer still waiting proves that no
 * question came. That queue, the quiet-processing globals and the error log hook are shared by the
 * whole program, so a test has to put them back before it ends.
 */
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "ModalDriver.h"
#include "Pril15Fixture.h"
#include "Prilojenie15Form.h"
#include "QStringPrint.h"
#include "QorDateTimePicker.h"
#include "QorPagePreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>

namespace {

template <class T> T* child(QWidget* w, const char* name)
{
  // Finds a control by object name and type. A failed search is reported with the name asked for,
  // since the line of this helper would not tell which control it was.
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// A simulated mouse click goes through the button's own event handling, so a disabled button would
// not react, unlike a direct call of its handler.
void click(QWidget* w, const char* button) { QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton); }

// Quiet processing for one test: questions answer their quiet result and
// every message is collected.
struct Quiet {
  Quiet()
  {
    // Text collected earlier would mix with that of this test, so the message is cleared when the
    // mode goes on.
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  // The destructor also runs when an ASSERT leaves the test early, so the globals and unused
  // answers do not reach the next test.
  ~Quiet()
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
    ScriptedAnswers::clear();
  }
};

struct Outcome {
  // Stays -1 until ShowPrilojenie15 has returned, which keeps "not finished" apart from its
  // results 0 and 1.
  int result = -1;
  QString xml;
  QStringList questions;
  bool stayedOpen = false;
};

// Opens the window as the export does, presses close on it and answers the
// save question (when it comes) by the button named answer.
Outcome closeWith(const QString& base, const QString& current, const char* closeButton, const char* answer)
{
  Outcome out;
  out.xml = current;
  // Has to be registered before ShowPrilojenie15, which returns only once the window is closed.
  // The lambdas may capture by reference because they run while closeWith is still waiting in that
  // call.
  ModalDriver::onNextModal([&](QWidget* form) {
    if (answer) {
      // The handler for the question is set up before the button is pressed, because the click
      // does not return until the message box is answered.
      ModalDriver::onNextModal(
          [&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(message, nullptr);
            out.questions << message->text();
            QTest::mouseClick(message->findChild<QPushButton*>(QString::fromLatin1(answer)), Qt::LeftButton);
          },
          form);
    }
    click(form, closeButton);
    // Still visible means that the question was answered with Cancel. The window must be closed
    // somehow or the modal call would not end, so a No is queued first and Cancel is pressed once
    // more. That gives the result 0.
    if (form->isVisible()) {
      out.stayedOpen = true;
      ScriptedAnswers::push(mrNo);
      click(form, "btnCancel");
    }
  });
  // The text is passed in and out through the same variable, so afterwards out.xml shows whether
  // the window replaced it.
  out.result = ShowPrilojenie15(base, out.xml);
  return out;
}

} // namespace

using Prilojenie15Form = Pril15Test;

TEST_F(Prilojenie15Form, SaveReturnsOneAndTheVersionThreeTextWithoutAQuestion)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  ScriptedAnswers::push(mrNo); // would be taken by a question
  const Outcome out = closeWith(QStringLiteral("<root/>"), QStringLiteral("<root/>"), "btnSave", nullptr);
  // The queued answer is still there, so no question was asked. It is then cleared, or the next
  // question in another test would take it.
  EXPECT_TRUE(ScriptedAnswers::hasAnswer());
  ScriptedAnswers::clear();
  EXPECT_EQ(out.result, 1);
  EXPECT_TRUE(out.xml.startsWith(QStringLiteral("<Prilojenie15 Version=\"3\"><BL No=\"2011\"")));
  // Reads the saved text again to check what it means, not just how it begins. The incoming date
  // comes back as today's date with its flag off.
  TPril15Data back;
  back.ReadPril15Xml(out.xml);
  EXPECT_EQ(back.editNo, QStringLiteral("2011"));
  EXPECT_EQ(back.dtpVhDate, (TPril15Date{QDate(2024, 6, 14), false}));
}

TEST_F(Prilojenie15Form, CancelAsksWhetherToSaveWhenTheTextChanged)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  const QString question = QStringLiteral("Да се запишат ли промените?");
  {
    SCOPED_TRACE("No");
    // Nothing was typed, yet the question comes: the window compares the text it would write, and
    // its version 3 document differs from "<root/>". After No the caller's text is as it was.
    const Outcome out = closeWith(QStringLiteral("<root/>"), QStringLiteral("<root/>"), "btnCancel", "No");
    EXPECT_EQ(out.questions, QStringList{question});
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.xml, QStringLiteral("<root/>"));
  }
  {
    SCOPED_TRACE("Yes");
    // Yes does the same as the save button: result 1 and the newly written document.
    const Outcome out = closeWith(QStringLiteral("<root/>"), QStringLiteral("<root/>"), "btnCancel", "Yes");
    EXPECT_EQ(out.questions, QStringList{question});
    EXPECT_EQ(out.result, 1);
    EXPECT_TRUE(out.xml.startsWith(QStringLiteral("<Prilojenie15 Version=\"3\">")));
  }
  {
    SCOPED_TRACE("Cancel");
    // Cancel at the question keeps the window open. The result 0 comes from the second close that
    // closeWith makes to end the call.
    const Outcome out = closeWith(QStringLiteral("<root/>"), QStringLiteral("<root/>"), "btnCancel", "Cancel");
    EXPECT_EQ(out.questions, QStringList{question});
    EXPECT_TRUE(out.stayedOpen);
    EXPECT_EQ(out.result, 0);
  }
  {
    SCOPED_TRACE("a document the window wrote itself, with blanks around");
    // If a question came, it would take this Yes and the result would be 1. Blanks around the text
    // do not count as a change, and the caller gets the text back with those blanks.
    ScriptedAnswers::push(mrYes);
    const QString current = QStringLiteral("\r\n ") + fullVersion3() + QStringLiteral("\r\n");
    const Outcome out = closeWith(QString(), current, "btnCancel", nullptr);
    EXPECT_FALSE(out.stayedOpen);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.xml, current);
    EXPECT_TRUE(ScriptedAnswers::hasAnswer());
    ScriptedAnswers::clear();
  }
}

TEST_F(Prilojenie15Form, EmptyCurrentOpensTheBaseAndAlwaysCountsAsChanged)
{
  // The second argument is the base, the third the current document. With an empty current one the
  // window shows the base, here recognisable by its number and its three rows.
  TPrilojenie15 form(nullptr, fullVersion3(), QString());
  EXPECT_EQ(child<QLineEdit>(&form, "editNo")->text(), QStringLiteral("Ж20190000123"));
  EXPECT_EQ(child<QTableView>(&form, "QorDBGrid1")->model()->rowCount(), 3);
  // The No is consumed by done(), which proves that the question came although nothing was edited.
  ScriptedAnswers::push(mrNo);
  form.done(QDialog::Rejected);
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(Prilojenie15Form, ControlsShowTheDocument)
{
  TPrilojenie15 form(nullptr, QString(), fullVersion3());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Приложение 15"));
  EXPECT_NE(form.findChild<QScrollArea*>(QStringLiteral("QorScrollBox1")), nullptr);
  EXPECT_TRUE(child<QRadioButton>(&form, "rbEGN")->isChecked());
  EXPECT_FALSE(child<QRadioButton>(&form, "rbLN4")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(&form, "rb1b_no")->isChecked());
  // Neither button of this pair is on: an unanswered question must stay unanswered and not fall
  // back to "no".
  EXPECT_FALSE(child<QRadioButton>(&form, "rb1v_yes")->isChecked());
  EXPECT_FALSE(child<QRadioButton>(&form, "rb1v_no")->isChecked());
  EXPECT_TRUE(child<QCheckBox>(&form, "dtpVhDateCheck")->isChecked());
  EXPECT_FALSE(child<QCheckBox>(&form, "dtp3Check")->isChecked());
  EXPECT_EQ(child<QPushButton>(&form, "btnPrint")->text(), QStringLiteral("Печат na Приложение 15"));
  // Loading and writing give the very same text. The comparison on closing needs this, or an
  // untouched document would count as changed.
  EXPECT_EQ(form.WritePril15Xml(), fullVersion3());

  // A stored value longer than the edit's limit is shown and kept whole.
  TPrilojenie15 longer(nullptr, QString(),
                       QStringLiteral("<P Version=\"3\"><BL No=\"Е201412345678XY\" KodVO=\"123\"/></P>"));
  EXPECT_EQ(child<QLineEdit>(&longer, "editNo")->text(), QStringLiteral("Е201412345678XY"));
  EXPECT_EQ(longer.data().editNo, QStringLiteral("Е201412345678XY"));
  // Takes the contents of the controls over into the data. The value must survive this step too,
  // not just the display.
  longer.fromControls();
  EXPECT_EQ(longer.data().editKodVO, QStringLiteral("123"));
}

// A whole date typed over a shown one, with or without dots, is saved as
// typed: no part of the old date stays.
TEST_F(Prilojenie15Form, ADateTypedOverAnotherIsSavedAsTyped)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // One field without a tick box and one with it, each typed with and without the dots.
  for (const char* field : {"dtpFromDate", "dtp2"}) {
    for (const QString& typed : {QStringLiteral("15.02.2026"), QStringLiteral("15022026")}) {
      QString xml = fullVersion3();
      ModalDriver::onNextModal([&](QWidget* form) {
        // Keyboard input needs an active window, so the form is made active before the click and
        // the typing.
        QApplication::setActiveWindow(form);
        auto* picker = child<TQorDateTimePicker>(form, (QByteArray(field) + "Date").constData());
        // Day 17 and month 12 both differ from the typed 15 and 02, so a part of the old date left
        // behind would be visible in the result.
        picker->setDate(QDate(2026, 12, 17));
        // The click lands near the left edge, where the text begins, so typing starts at the front
        // of the date.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(6, picker->height() / 2));
        QTest::keyClicks(picker, typed);
        // With the variable set, a picture of the form is saved after the typing. The checks do
        // not use it.
        if (const QByteArray dir = qgetenv("HARVANE_SAMPLE_DATES_DIR"); !dir.isEmpty())
          form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/appendix15-%1-%2.png").arg(QLatin1String(field), typed));
        click(form, "btnSave");
      });
      ASSERT_EQ(ShowPrilojenie15(QString(), xml), 1) << field;
      TPril15Data back;
      back.ReadPril15Xml(xml);
      const TPril15Date saved = QByteArray(field) == "dtp2" ? back.dtp2 : back.dtpFromDate;
      EXPECT_EQ(saved.date, QDate(2026, 2, 15)) << field << " " << typed.toStdString();
    }
  }
}

// A date typed and not yet taken when the window is closed by its title bar
// (the focus stays in the field): a whole date is a change the save question
// asks about, and Yes stores it as typed; a half-typed date is refused with a
// message and the stored date stays.
TEST_F(Prilojenie15Form, ClosingOverATypedDateAsksToSaveItOrSaysWhyNot)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // A whole date leads to the question and is stored. "15.02." has no year, so no question comes,
  // the message names the typed text, and the stored 28 October 2019 remains.
  const struct {
    const char* typed;
    QDate saved;
    bool asked;
    const char* said;
  } cases[] = {
      {"15022026", QDate(2026, 2, 15), true, nullptr},
      {"15.02.2026", QDate(2026, 2, 15), true, nullptr},
      {"15.02.", QDate(2019, 10, 28), false, "\"15.02.\" не е валидна дата."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QString xml = fullVersion3();
    QStringList questions;
    ModalDriver::onNextModal([&](QWidget* form) {
      QApplication::setActiveWindow(form);
      auto* picker = child<TQorDateTimePicker>(form, "dtpFromDateDate");
      // A click into the field's text, as the user's lands.
      QTest::mouseClick(picker->findChild<QLineEdit*>(), Qt::LeftButton, {}, QPoint(6, picker->height() / 2));
      QTest::keyClicks(picker, QString::fromUtf8(c.typed));
      // Makes sure that the typed text has not been taken over yet. Without that state the close
      // below would test an ordinary finished edit.
      ASSERT_TRUE(picker->IsTyping());
      // Registered before close(), which waits for the answer when the question is shown.
      if (c.asked)
        ModalDriver::answerNextBoxYes(questions, form);
      // Closes the window without moving the focus, so the field gets no chance to take the date
      // over beforehand.
      form->close();
    });
    // Quiet mode is on just for the refused date. In the other cases a real message box has to
    // open, because the handler registered above answers it by its button.
    QuietProcessing = !c.asked; // the refusal said after the close is collected
    QuietProcessingMessage.clear();
    const int result = ShowPrilojenie15(QString(), xml);
    // The refusal is reported after the window has closed, so the pending events have to run
    // before the message is read.
    QApplication::processEvents();
    const QString said = QuietProcessingMessage;
    QuietProcessing = false;
    QuietProcessingMessage.clear();
    EXPECT_EQ(questions, c.asked ? QStringList{QStringLiteral("Да се запишат ли промените?")} : QStringList());
    EXPECT_EQ(result, c.asked ? 1 : 0);
    TPril15Data back;
    back.ReadPril15Xml(xml);
    EXPECT_EQ(back.dtpFromDate.date, c.saved);
    if (!c.asked) {
      // A refused date must leave the caller's text exactly as it was, not just its date.
      EXPECT_EQ(xml, fullVersion3());
    }
    if (c.said) {
      EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
    }
  }
}

TEST_F(Prilojenie15Form, SynchronisingKeepsTheUsersItemsAndReplacesTheRest)
{
  // The base is a full document, the current one empty. The edits that follow are of two kinds:
  // those the user keeps, such as edit51 and the ticks, and those the base replaces, such as the
  // employer's number and the answer to 1 a.
  TPrilojenie15 form(nullptr, fullVersion3(), QStringLiteral("<root/>"));
  child<QLineEdit>(&form, "editBrPril")->setText(QStringLiteral("4"));
  child<QLineEdit>(&form, "editPorNomer")->setText(QStringLiteral("3"));
  // The base has this date unticked, and the user's tick must win. For dtp2 it is the other way
  // round: the tick stays off although the base has that date.
  child<QCheckBox>(&form, "dtp3Check")->setChecked(true);
  child<QLineEdit>(&form, "edit51")->setText(QStringLiteral("моя"));
  child<QLineEdit>(&form, "edit52")->setText(QStringLiteral("9"));
  child<QLineEdit>(&form, "editEIK")->setText(QStringLiteral("изтрий"));
  child<QRadioButton>(&form, "rb1a_no")->setChecked(true);

  // Queued before the handler is called, because the handler asks its question at once.
  ScriptedAnswers::push(mrYes);
  form.btnSynchClick();

  EXPECT_EQ(child<QLineEdit>(&form, "editBrPril")->text(), QStringLiteral("4"));
  EXPECT_EQ(child<QLineEdit>(&form, "editPorNomer")->text(), QStringLiteral("3"));
  EXPECT_TRUE(child<QCheckBox>(&form, "dtp3Check")->isChecked());
  EXPECT_FALSE(child<QCheckBox>(&form, "dtp2Check")->isChecked());
  EXPECT_EQ(child<QLineEdit>(&form, "edit51")->text(), QStringLiteral("моя"));
  EXPECT_EQ(child<QLineEdit>(&form, "edit52")->text(), QStringLiteral("9"));
  // The typed text is gone and the number of the base is back.
  EXPECT_EQ(child<QLineEdit>(&form, "editEIK")->text(), QStringLiteral("121000015"));
  EXPECT_TRUE(child<QRadioButton>(&form, "rb1a_yes")->isChecked());
  EXPECT_FALSE(child<QRadioButton>(&form, "rb1a_no")->isChecked());
  // The rows are taken from the base as well: three, where the empty document had none.
  EXPECT_EQ(child<QTableView>(&form, "QorDBGrid1")->model()->rowCount(), 3);
  EXPECT_FALSE(form.data().Synchronizing);

  // Answering No changes nothing.
  child<QLineEdit>(&form, "editEIK")->setText(QStringLiteral("остава"));
  ScriptedAnswers::push(mrNo);
  form.btnSynchClick();
  EXPECT_EQ(child<QLineEdit>(&form, "editEIK")->text(), QStringLiteral("остава"));
}

// Enter in an edit presses "Запис" and never "Синхронизация" or the print;
// pressed by hand, the synchronisation question takes Enter as No, which
// keeps what was typed.
TEST_F(Prilojenie15Form, EnterKeepsWhatWasTyped)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TPrilojenie15 form(nullptr, fullVersion3(), QStringLiteral("<root/>"));
  auto* eik = child<QLineEdit>(&form, "editEIK");
  ModalDriver::expectEnterRule(form, QStringLiteral("btnSave"), {eik});
  // The form is shown so that its controls can really hold the focus during the key test.
  form.show();
  eik->setText(QStringLiteral("остава"));
  // Sends Return to the control that has the focus in the question, or to the question itself when
  // none has it. This is what the user's key press would reach.
  ModalDriver::onNextModal([](QWidget* w) { QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return); });
  child<QPushButton>(&form, "btnSynch")->click();
  EXPECT_EQ(eik->text(), QStringLiteral("остава"));
}

TEST_F(Prilojenie15Form, LoadFailuresShowTheirMessages)
{
  // In quiet mode the message is collected instead of being shown, so the constructor does not
  // stop at a message box.
  Quiet quiet;
  {
    TPrilojenie15 form(nullptr, fullVersion3(), QStringLiteral("<Prilojenie15 Version=\"3\"><BL"));
    EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Грешка при зареждане на данни за \"Приложение 15\"!"));
    // A current document that cannot be parsed does not make the window fall back to the good
    // base: the number is empty and the table has no rows.
    EXPECT_EQ(child<QLineEdit>(&form, "editNo")->text(), QString());
    EXPECT_EQ(child<QTableView>(&form, "QorDBGrid1")->model()->rowCount(), 0);
  }
}

namespace {
// The hook is a plain function and cannot capture, so it collects into this static list. The list
// outlives a test, which is why it is cleared before use.
QStringList& loggedErrors()
{
  static QStringList errors;
  return errors;
}
void logError(int, int, const QString& details, const QString&) { loggedErrors() << details; }
} // namespace

TEST_F(Prilojenie15Form, SynchronisationFailureShowsItsOwnMessageAndKeepsWhatWasRead)
{
  // The base breaks in T1, where the date is a word. The sections before that point are readable,
  // so the test can tell what was read from what was not reached.
  TPrilojenie15 form(nullptr, QStringLiteral("<P Version=\"3\"><BL No=\"Н1\"/><T1 bDate=\"утре\"/></P>"),
                     fullVersion3());
  loggedErrors().clear();
  // The hook is global, so the previous one is kept and put back right after the call, before a
  // failing ASSERT could leave the test.
  const TErrorLogHook previous = SetErrorLogHook(&logError);
  // Answers are taken in the order they were queued: first the question, then the error box. An
  // empty queue afterwards proves that both were shown.
  ScriptedAnswers::push(mrYes); // the question
  ScriptedAnswers::push(mrOk);  // the error box
  form.btnSynchClick();
  SetErrorLogHook(previous);
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  ASSERT_EQ(loggedErrors().size(), 1);
  EXPECT_TRUE(loggedErrors().first().contains(QStringLiteral("утре")));
  EXPECT_EQ(child<QLineEdit>(&form, "editNo")->text(), QStringLiteral("Н1"));
  // Read before the fault: the certificate and the employer; after it: unchanged.
  EXPECT_EQ(child<QLineEdit>(&form, "editEIK")->text(), QString());
  EXPECT_EQ(child<QLineEdit>(&form, "editDlLicePosition")->text(), QStringLiteral("Главен счетоводител"));
  EXPECT_EQ(child<QTableView>(&form, "QorDBGrid1")->model()->rowCount(), 3);
  // The flag has to be reset on the failing path too, not only after a complete synchronisation.
  EXPECT_FALSE(form.data().Synchronizing);
}

TEST_F(Prilojenie15Form, PrintShowsThePageInThePreviewOrTheAmountMessage)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPrilojenie15 form(nullptr, QString(), fullVersion3());
  QString caption;
  bool maximised = false;
  int zoom = 0;
  int pages = 0;
  // The values are copied out before the exit button is pressed, and are checked once the preview
  // is closed and btnPrintClick has returned.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* preview = qobject_cast<TQorPagePreview*>(w);
    ASSERT_NE(preview, nullptr);
    caption = preview->windowTitle();
    maximised = preview->windowState().testFlag(Qt::WindowMaximized);
    zoom = preview->zoom();
    pages = preview->pageCount();
    click(preview, "btnExit");
  });
  form.btnPrintClick();
  EXPECT_EQ(caption, QStringLiteral("Преглед на печат"));
  EXPECT_TRUE(maximised);
  EXPECT_EQ(zoom, 100);
  EXPECT_EQ(pages, 1);

  // Quiet mode begins only now, because the first half needs the real preview window.
  Quiet quiet;
  child<QLineEdit>(&form, "edit52")->setText(QStringLiteral("abc"));
  bool previewOpened = false;
  // This handler is expected not to run. If a preview did open, it would be noted and closed
  // again, so the test would fail and not hang.
  ModalDriver::onNextModal(
      [&](QWidget* w) {
        previewOpened = true;
        w->close();
      },
      nullptr, 20);
  form.btnPrintClick();
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Полученото брутно трудово възнаграждение (т. 5) не е число!"));
  // Leaves time for a preview that opens late. Checking the flag at once could miss it.
  QTest::qWait(300);
  EXPECT_FALSE(previewOpened);
}
