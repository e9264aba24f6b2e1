/*
 * Runs the two print calls, PrintProtocol and PrintProtocolAndDeclr6, through the modal windows
 * they open, and checks what those windows showed and what was left in the company folder. A print
 * call does not return until its windows are closed, so drive has to be set up before it and works
 * from inside the call, recording into a Seen. After the call settle waits for the watches to end,
 * and only then are the results checked. A few tests build the persons' dialog directly and need
 * no watches. The folder's database supplies the persons as long as no protocol file exists.
 */
#include "DateFieldTabs.h"
#include "GlobalVariablesU.h"
#include "MeridelExports.h"
#include "ModalDriver.h"
#include "PplData.h"
#include "ProtocolFixture.h"
#include "QorDateTimePicker.h"
#include "QorPagePreview.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace ProtocolFixture;

namespace {

// What the call showed: the classes of its modal windows in order, the
// pages of the preview, a message box's text.
struct Seen {
  QStringList windows;
  QorPageDocument pages;
  QString previewCaption;
  QString message;
};

using DialogAction = std::function<void(QWidget*)>;

// Whether the watches drive started are over: one gave up waiting for its
// window, or the watch for one window more than expected saw one or ran out.
bool& watchesOver()
{
  // Starts as true, so that settling before any drive returns at once.
  static bool over = true;
  return over;
}

// Drives every modal window of the call: the person dialog with the
// action, the preview and a message closed after recording them. One more
// window than expected is watched briefly, so an extra one is seen too.
void drive(Seen& seen, const DialogAction& onDialog, int expected)
{
  // Each new watch sets the flag back to false, so it turns true only when the last watch of the
  // chain ends. With expected 2, the first window starts a watch with 1 and the second one with 0;
  // a third window, or none in time, ends it.
  watchesOver() = false;
  // The watch holds seen by reference, and the action usually refers to the test's locals. Both
  // must live until settle has returned.
  ModalDriver::onNextModal(
      [&seen, onDialog, expected](QWidget* w) {
        seen.windows << QString::fromLatin1(w->metaObject()->className());
        // The next watch is set before this window is acted on, because the action may lead
        // straight to the next window.
        if (expected > 0)
          drive(seen, onDialog, expected - 1);
        else
          watchesOver() = true;
        if (auto* preview = qobject_cast<TQorPagePreview*>(w)) {
          // The pages are copied while the preview is still there; reject closes it and lets the
          // print call go on.
          seen.pages = preview->document();
          seen.previewCaption = preview->windowTitle();
          preview->reject();
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
          seen.message = box->text();
          box->accept();
        } else if (qobject_cast<TPplData*>(w)) {
          onDialog(w);
        } else {
          // A window of another kind is closed too, or the print call would not return. Its class
          // name is already in the list, where the test can see it.
          w->close();
        }
      },
      nullptr, expected > 0 ? 500 : 30, ModalDriver::currentTest(), [] { watchesOver() = true; });
}

// The three frames use the same names for their edits, so the frame is looked up first and the
// edit inside it. A missing frame gives a text that no expected value matches.
QString editText(QWidget* dialog, const char* frame, const char* edit)
{
  QWidget* f = dialog->findChild<QWidget*>(QString::fromLatin1(frame));
  return f ? f->findChild<QLineEdit*>(QString::fromLatin1(edit))->text() : QStringLiteral("<no frame>");
}

// TntBitBtn1 prints and TntBitBtn2 cancels.
void click(QWidget* dialog, const char* button)
{
  QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// Makes a fresh folder with a company database and no protocol file. With withEmployer false the
// database opens but has no Employer table, which tests a failing query and not a missing file.
QString companyFolder(bool withEmployer = true)
{
  const QString folder = TestSupport::newTempFolder();
  {
    // Both the connection and the query have to be gone before the name "company" is removed; the
    // next call of this helper uses the same name again.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("company"));
    db.setDatabaseName(folder + QStringLiteral("/data.sqlite"));
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    if (withEmployer) {
      EXPECT_TRUE(q.exec(QStringLiteral("create table Employer (Bulstat text, SOsigEGN text, Upravitel text, "
                                        "EmpName text, EmpEGN text, EmpLKN text, EmpLKI text, EmpLKD date, "
                                        "PredstName text)")));
      EXPECT_TRUE(q.exec(QStringLiteral("insert into Employer values ('121000015', '7001011234', 'Управител Иванов', "
                                        "'Служител Петров', '8001011234', '640000001', 'МВР Варна', "
                                        "'2009-10-11', 'Представител Георгиев')")));
    } else {
      EXPECT_TRUE(q.exec(QStringLiteral("create table Other (a int)")));
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("company"));
  return folder;
}

// Waits until the last call's watches are over (the watch for an extra
// window runs 30 timer rounds) before the next call starts, or that watch
// takes the next call's first window, and before what the call showed is
// checked, or an extra window would be missed.
void settle()
{
  // Waiting runs the event loop, which the watches need for their timers. The 60000 milliseconds
  // are an upper limit, and the wait ends as soon as the flag is true. A failure here leaves
  // settle but not the test.
  ASSERT_TRUE(QTest::qWaitFor([] { return watchesOver(); }, 60000)) << "the watches of the call never ended";
}

} // namespace

TEST(ProtocolExports, FirstCallFallsBackOnTheEmployerAndPrintWithoutEditsWritesNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  const QString folder = companyFolder();
  Seen seen;
  QStringList shown;
  // Two windows are expected, the persons' dialog and then the preview. The checks on the recorded
  // texts stand after the call and not inside the action.
  drive(
      seen,
      [&](QWidget* d) {
        shown << editText(d, "PplDataFr1", "TntEdit1") << editText(d, "PplDataFr2", "TntEdit1")
              << editText(d, "PplDataFr3", "TntEdit1") << editText(d, "PplDataFr3", "TntEdit2")
              << editText(d, "PplDataFr3", "TntEdit13") << editText(d, "PplDataFr3", "TntEdit14")
              << d->findChild<QWidget*>(QStringLiteral("PplDataFr3"))
                     ->findChild<TQorDateTimePicker*>(QStringLiteral("TntDateTimePicker1"))
                     ->text()
              << d->findChild<QLineEdit*>(QStringLiteral("EditDecl1Count"))->text()
              << d->findChild<QLineEdit*>(QStringLiteral("EditDecl6Count"))->text();
        // Without the tab control the list just comes out shorter and the comparison fails.
        const auto* tabs = d->findChild<QTabWidget*>(QStringLiteral("TntPageControl1"));
        for (int i = 0; tabs && i < tabs->count(); ++i)
          shown << tabs->tabText(i);
        click(d, "TntBitBtn1");
      },
      2);
  // The "12" given here is shown as the first count of the dialog and printed again in the line on
  // the number of records.
  PrintProtocol(params(folder, QStringLiteral("2014"), QStringLiteral("12"), QString(), QString()));
  settle();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Представител Георгиев"), QString(), QStringLiteral("Служител Петров"),
                                QStringLiteral("8001011234"), QStringLiteral("640000001"), QStringLiteral("МВР Варна"),
                                // Frame 3's card date from the employer, as dd.mm.yyyy.
                                QStringLiteral("11.10.2009"), QStringLiteral("12"), QString(),
                                QStringLiteral("Упълномощител 1"), QStringLiteral("Упълномощител 2"),
                                QStringLiteral("Упълномощен"), QStringLiteral("Брой декларации")}));
  EXPECT_EQ(seen.windows, (QStringList{QStringLiteral("TPplData"), QStringLiteral("TQorPagePreview")}));
  EXPECT_EQ(seen.previewCaption, QStringLiteral("Преглед на печат"));
  ASSERT_EQ(seen.pages.pageCount(), 1);
  EXPECT_EQ(textsEqual(seen.pages.pages.first(), QStringLiteral("Управител Иванов")).size(), 1);
  EXPECT_EQ(textsEqual(seen.pages.pages.first(), QStringLiteral("Брой записи декларации обр. № 1: 12")).size(), 1);
  // No field was changed, so printing leaves no file.
  EXPECT_FALSE(QFile::exists(ProtDataPath(folder)));
}

TEST(ProtocolExports, AnEditThenPrintWritesTheFileThatTheNextCallReads)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  const QString folder = companyFolder();
  Seen seen;
  drive(
      seen,
      [&](QWidget* d) {
        // The employer row has no second person, so this name can only come from the edit. Its
        // last letter is not in windows-1251 and tests the way through the file as well.
        d->findChild<QWidget*>(QStringLiteral("PplDataFr2"))
            ->findChild<QLineEdit*>(QStringLiteral("TntEdit1"))
            ->setText(QStringLiteral("Втори Ǆ"));
        click(d, "TntBitBtn1");
      },
      2);
  const QStringList list = params(folder, QStringLiteral("2014"), QString(), QString(), QString());
  PrintProtocol(list);
  settle();
  ASSERT_EQ(seen.pages.pageCount(), 1);
  EXPECT_EQ(textsEqual(seen.pages.pages.first(), QStringLiteral("2._______________")).size(), 1);
  TPersonTriple read;
  ASSERT_TRUE(ReadProtData(ProtDataPath(folder), read));
  // The file holds all three persons, including the two that came from the employer and were not
  // edited.
  EXPECT_EQ(read[0].Name, QStringLiteral("Представител Георгиев"));
  EXPECT_EQ(read[1].Name, QStringLiteral("Втори Ǆ"));
  EXPECT_EQ(read[2].LKDate, QDate(2009, 10, 11));

  // The next call shows the file's persons.
  Seen again;
  // The second call is cancelled after the name is read. The same database would give an empty
  // second person, so the name shows that the file is preferred to it.
  QString second;
  drive(
      again,
      [&](QWidget* d) {
        second = editText(d, "PplDataFr2", "TntEdit1");
        click(d, "TntBitBtn2");
      },
      1);
  PrintProtocol(list);
  settle();
  EXPECT_EQ(second, QStringLiteral("Втори Ǆ"));
}

// A card date typed into the dialog, with or without dots, and Enter: the
// date is printed and kept; a text that is no date is said and keeps the
// dialog open.
TEST(ProtocolExports, ATypedCardDateAndEnterPrintsAndKeepsThatDate)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  for (const QString& typed : {QStringLiteral("15.02.2026"), QStringLiteral("15022026")}) {
    // A new folder for each way of typing, so the file written in the first round cannot supply
    // the date in the second.
    const QString folder = companyFolder();
    Seen seen;
    QString refused;
    drive(
        seen,
        [&](QWidget* d) {
          // A widget gets the keyboard focus only in the active window, and the typed keys depend
          // on that focus.
          QApplication::setActiveWindow(d);
          // The authorised person's page, as the user brings it forward.
          d->findChild<QTabWidget*>(QStringLiteral("TntPageControl1"))->setCurrentIndex(2);
          auto* picker = d->findChild<QWidget*>(QStringLiteral("PplDataFr3"))
                             ->findChild<TQorDateTimePicker*>(QStringLiteral("TntDateTimePicker1"));
          picker->setFocus(Qt::TabFocusReason);
          // With this switch on, the refusal is read from QuietProcessingMessage. A message window
          // would take the watch meant for the preview.
          QuietProcessing = true;
          QTest::keyClicks(picker, QStringLiteral("31.02.2026"));
          QTest::keyClick(picker, Qt::Key_Return);
          refused = QuietProcessingMessage;
          // Both globals are put back, or the message and the quiet mode would carry over into
          // later checks.
          QuietProcessingMessage.clear();
          QuietProcessing = false;
          // Selects the refused text so that the next keys replace it. That typing goes on at all
          // shows that the dialog stayed open.
          QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(picker, typed);
          // A picture of the dialog with the typed date, before Enter.
          if (const QByteArray dir = qgetenv("HARVANE_SAMPLE_DATES_DIR"); !dir.isEmpty())
            d->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/protocol-card-date-%1.png").arg(typed));
          QTest::keyClick(picker, Qt::Key_Return);
        },
        2);
    PrintProtocol(params(folder, QStringLiteral("2014"), QString(), QString(), QString()));
    settle();
    EXPECT_TRUE(refused.contains(QStringLiteral("\"31.02.2026\" не е валидна дата за поле \"ЛК Дата\".")))
        << refused.toStdString();
    // Exactly these two: the refused date opened no window of its own, and the second Enter led to
    // the preview.
    EXPECT_EQ(seen.windows, (QStringList{QStringLiteral("TPplData"), QStringLiteral("TQorPagePreview")}))
        << typed.toStdString() << " " << seen.message.toStdString();
    ASSERT_EQ(seen.pages.pageCount(), 1);
    const std::optional<QorPageOp> card =
        textStarting(seen.pages.pages.first(), QStringLiteral("притежаващ ЛК № 640000001"));
    ASSERT_TRUE(card.has_value());
    EXPECT_TRUE(card->text.contains(QStringLiteral(", издадена на 15.02.2026г. от МВР Варна"))) << card->text.toStdString();
    TPersonTriple read;
    ASSERT_TRUE(ReadProtData(ProtDataPath(folder), read));
    // The typing without dots splits as 15, 02 and 2026, which gives the same day as the typing
    // with dots.
    EXPECT_EQ(read[2].LKDate, QDate(2026, 2, 15));
  }
}

TEST(ProtocolExports, TheDialogShowsNoCardDateUntilOneIsGivenAndEveryEditIsReadable)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPplData dialog;
  TPersonTriple given = persons(); // the second person has no card date
  dialog.setPersons(given);
  auto* picker = dialog.findChild<QWidget*>(QStringLiteral("PplDataFr2"))
                     ->findChild<TQorDateTimePicker*>(QStringLiteral("TntDateTimePicker1"));
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->text().trimmed().isEmpty()) << picker->text().toStdString();
  EXPECT_EQ(dialog.persons(), given) << "no date comes back as no date, a date as that date";
  // Filling the dialog from code does not count as an edit; otherwise printing without edits would
  // write the file.
  EXPECT_FALSE(dialog.anyChanged());
  // A date picked is taken; clearing it (Delete) leaves none again.
  picker->setDate(QDate(2015, 3, 2));
  EXPECT_EQ(dialog.persons()[1].LKDate, QDate(2015, 3, 2));
  EXPECT_TRUE(dialog.anyChanged());
  picker->setFocus();
  picker->setCurrentSection(QDateTimeEdit::DaySection);
  QTest::keyClick(picker, Qt::Key_Delete);
  picker->clearFocus();
  EXPECT_FALSE(dialog.persons()[1].LKDate.isValid()) << picker->text().toStdString();

  dialog.show();
  int seen = 0;
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
    // The search also finds the line edits inside the date pickers, whose parent is a spin box,
    // and those on the tab pages behind the first. Both are left out.
    if (edit->isVisibleTo(&dialog) && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) {
      EXPECT_GE(edit->height(), edit->sizeHint().height()) << edit->objectName().toStdString();
      ++seen;
    }
  }
  // Seven fields belong to a person, and the card date has a picker instead of a plain edit, which
  // leaves six.
  EXPECT_EQ(seen, 6) << "the six edits of the first frame";
  EXPECT_GE(picker->height(), picker->sizeHint().height());
}

// "ЛК Дата" of each person, empty: a date typed and Tab leaves it, a refused
// one names it.
TEST(ProtocolExports, TabLeavesEachEmptyCardDate)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPplData dialog;
  // Empty persons, so all three card dates start without a value.
  dialog.setPersons(TPersonTriple{});
  auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("TntPageControl1"));
  ASSERT_NE(pages, nullptr);
  // A field on a tab page that is not in front cannot take the focus, so the page that holds the
  // date is brought forward first.
  DateFieldTabs::expectTabLeavesEachEmptyDateField(dialog, [pages](QWidget* date) {
    for (int i = 0; i < pages->count(); ++i)
      if (pages->widget(i)->isAncestorOf(date))
        pages->setCurrentIndex(i);
  });
  // One picker per frame. With fewer, the check above would have passed over a person.
  EXPECT_EQ(dialog.findChildren<TQorDateTimePicker*>().size(), 3);
  dialog.hide();
}

// Enter in a field of the persons' dialog prints ("Печат"); Enter on
// "Отказ" tabbed to cancels.
TEST(ProtocolExports, EnterInAFieldPrintsAndOnAButtonPressesIt)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TPplData dialog;
  dialog.setPersons(persons());
  auto* name = dialog.findChild<QWidget*>(QStringLiteral("PplDataFr1"))->findChild<QLineEdit*>(QStringLiteral("TntEdit1"));
  ASSERT_NE(name, nullptr);
  // Names TntBitBtn1 as the button that Enter in the name field must press.
  ModalDriver::expectEnterRule(dialog, QStringLiteral("TntBitBtn1"), {name});
  dialog.hide();
}

TEST(ProtocolExports, CancelWritesAndShowsNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  const QString folder = companyFolder();
  const QStringList sheet = {QStringLiteral("121000015,Име,1,a@b.bg,1,2")};
  const QStringList list = params(folder, QStringLiteral("2014"), QString(), QString(), QString());
  Seen seen;
  drive(
      seen,
      [&](QWidget* d) {
        // A change is made before the cancel, so the missing file shows that the cancel drops an
        // edit, not merely that there was nothing to save.
        d->findChild<QWidget*>(QStringLiteral("PplDataFr1"))
            ->findChild<QLineEdit*>(QStringLiteral("TntEdit1"))
            ->setText(QStringLiteral("Друг"));
        click(d, "TntBitBtn2");
      },
      1);
  PrintProtocolAndDeclr6(&list, &sheet);
  settle();
  // Both lists were given, yet the sheet is not shown either: cancelling the dialog ends the whole
  // call.
  EXPECT_EQ(seen.windows, QStringList{QStringLiteral("TPplData")});
  EXPECT_FALSE(QFile::exists(ProtDataPath(folder)));
}

TEST(ProtocolExports, BothListsGiveTheProtocolThenTheSheetAndTheSheetAloneNeedsNoDialog)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  const QString folder = companyFolder();
  const QStringList sheet = {QStringLiteral("121000015,Име,1,a@b.bg,1,2"),
                             QStringLiteral("0,7,2014,1,1,2,3,4,5,6,7,8,15042014")};
  const QStringList list = params(folder, QStringLiteral("2014"), QString(), QString(), QString());
  Seen both;
  drive(both, [&](QWidget* d) { click(d, "TntBitBtn1"); }, 2);
  PrintProtocolAndDeclr6(&list, &sheet);
  settle();
  ASSERT_EQ(both.pages.pageCount(), 2);
  EXPECT_EQ(textsEqual(both.pages.pages.at(0), QStringLiteral("ПЪЛНОМОЩНО")).size(), 1);
  // The sheet's heading is the first thing drawn on its page, which tells it from the protocol
  // page.
  EXPECT_EQ(both.pages.pages.at(1).ops.first().text, QStringLiteral("Приложение  № 4 към чл. 2, ал. 2"));

  // No parameter list: the sheet alone, no dialog, no database (the folder does not exist).
  Seen alone;
  // Only the preview is expected. The action would cancel a dialog if one came up, and its class
  // would then show in the list of windows.
  drive(alone, [&](QWidget* d) { click(d, "TntBitBtn2"); }, 1);
  PrintProtocolAndDeclr6(nullptr, &sheet);
  settle();
  EXPECT_EQ(alone.windows, QStringList{QStringLiteral("TQorPagePreview")});
  ASSERT_EQ(alone.pages.pageCount(), 1);
  // Turns each text into its content and place, such as the heading followed by "@190,15", so the
  // two sheets can be compared as lists.
  const auto placed = [](const QorPageData& page) {
    QStringList out;
    for (const QorPageOp& op : page.texts())
      out << QStringLiteral("%1@%2,%3").arg(op.text).arg(op.x).arg(op.y);
    return out;
  };
  EXPECT_EQ(placed(alone.pages.pages.first()), placed(both.pages.pages.at(1)));
  // The list above holds texts only; the count of operations also covers the rest, such as the
  // picture of the blank.
  EXPECT_EQ(alone.pages.pages.first().ops.size(), both.pages.pages.at(1).ops.size());
}

TEST(ProtocolExports, AnUnreadableYearOrAMissingEmployerTableShowsAMessageAndNoPage)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  const QString folder = companyFolder();
  Seen year;
  drive(year, [&](QWidget* d) { click(d, "TntBitBtn1"); }, 2);
  PrintProtocol(params(folder, QStringLiteral("20x4"), QString(), QString(), QString()));
  settle();
  // The year is judged after the dialog has been accepted, so the dialog comes first and the
  // message second.
  EXPECT_EQ(year.windows.first(), QStringLiteral("TPplData"));
  EXPECT_FALSE(year.windows.contains(QStringLiteral("TQorPagePreview")));
  EXPECT_EQ(year.message, QStringLiteral("Невалидна година на данните: „20x4“!"));

  Seen table;
  drive(table, [&](QWidget* d) { click(d, "TntBitBtn1"); }, 1);
  // A fresh folder has no protocol file, so the call has to turn to the missing table.
  PrintProtocol(params(companyFolder(false), QStringLiteral("2014"), QString(), QString(), QString()));
  settle();
  ASSERT_EQ(table.windows.size(), 1);
  // The failure shows before the dialog could open. The kind of window that reports it is left
  // open here; it must only be neither the dialog nor the preview.
  EXPECT_NE(table.windows.first(), QStringLiteral("TPplData"));
  EXPECT_NE(table.windows.first(), QStringLiteral("TQorPagePreview"));
}
