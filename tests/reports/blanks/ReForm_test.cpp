/*
 * Exercises the blank editor TReForm and the entry calls that fill a blank file without showing
 * it. The fixture puts lambdas in place of the file chooser and the result viewer; they record
 * into chooserTitles, shownText and shownPages, so a test can also prove that nothing was shown.
 * Many tests build an editor with formFor, act on its list, text or buttons and read the
 * placeholders back from Editor. Filling takes the blank over the record data set to the viewer,
 * or to a file for RunBlankFile and DeliverRtfBlank. Chooser, viewer and scripted answers are
 * shared state, set up and cleared around each test.
 */
#include "BlankEntry.h"
#include "BlankRun.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "ObjRefU.h"
#include "QorPagePreview.h"
#include "ReForm.h"
#include "ReportCallContext.h"
#include "RtfText.h"
#include "TestSupport.h"
#include "TunesKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace ReFormTest {

// The record data set: RecID, Name (text), Sum and Tax (float), Date; one
// named table "Резултат".
class ReForm : public ::testing::Test {
protected:
  void SetUp() override
  {
    CallContext() = ReportCallContext();
    ScriptedAnswers::clear();
    folder = TestSupport::newTempFolder(QStringLiteral("reform"));
    records.addField(QStringLiteral("RecID"), FieldType::Integer);
    // The label differs from the field name on purpose: the list shows "Име", while the
    // placeholder has to say {Name}.
    records.addField(QStringLiteral("Name"), FieldType::String, 20)->setDisplayLabel(QStringLiteral("Име"));
    records.addField(QStringLiteral("Sum"), FieldType::Float)->setDisplayLabel(QStringLiteral("Сума"));
    records.addField(QStringLiteral("Tax"), FieldType::Float)->setDisplayLabel(QStringLiteral("Данък"));
    records.addField(QStringLiteral("Date"), FieldType::Date)->setDisplayLabel(QStringLiteral("Дата"));
    records.open();
    for (const char* name : {"Ана", "Борис"}) {
      records.append();
      records.field(1)->setAsString(QString::fromUtf8(name));
      // Only Sum gets a number; Tax and Date stay unset in both records.
      records.field(2)->setAsFloat(10);
      records.post();
    }
    // Notes the title and returns no file name, so a test can check whether the editor asked for a
    // file.
    SetBlankFileChooser([this](QWidget*, bool, const QString& title, const QString&, const QString&) {
      chooserTitles << title;
      return QString();
    });
    // The joined document and the pages are recorded separately: a fill for editing shows up in
    // shownText, a fill for printing in shownPages.
    SetFilledBlankViewer([this](const QTextDocument* merged, const QorPageDocument* pages, QWidget*) {
      if (merged)
        shownText << merged->toPlainText();
      if (pages)
        shownPages << pages->pageCount();
    });
  }
  void TearDown() override
  {
    // Both lambdas hold this fixture's address, so they are removed before the fixture goes away.
    SetBlankFileChooser({});
    SetFilledBlankViewer({});
    ScriptedAnswers::clear();
    CallContext() = ReportCallContext();
  }
  // Builds an editor over the fixture's data. The 1 makes the fields start from the second, which
  // keeps RecID out of the list. The form is given the addresses of records and tables, so it must
  // not outlive the fixture.
  std::unique_ptr<TReForm> formFor(const QString& blankFile)
  {
    auto form = std::make_unique<TReForm>(nullptr, &tables, blankFile);
    form->SetDataSet(&records);
    form->SetFieldsDataSet(&records, 1);
    return form;
  }
  // Selects the list items with these captions and no others. The items keep the order of the list
  // whatever the order of the captions, and a caption that is not in the list is silently passed
  // over.
  void select(TReForm& form, const QStringList& captions)
  {
    form.ParmList->clearSelection();
    for (int i = 0; i < form.ParmList->count(); ++i)
      form.ParmList->item(i)->setSelected(captions.contains(form.ParmList->item(i)->text()));
  }
  // Stores plain text as an RTF blank. The folder has to exist, as QFile does not create it. The
  // helper returns void because ASSERT_TRUE needs that, and a failure leaves only the helper, not
  // the calling test.
  void writeBlank(const QString& file, const QString& text)
  {
    QTextDocument d;
    d.setPlainText(text);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(DocumentToRtf(d));
  }

  QString folder;
  MemDataSet records;
  MemDataSet table;
  // The table is never opened in these tests; its name is what reaches the list and the
  // placeholders.
  BlankTables tables{{QStringLiteral("Резултат"), &table}};
  QStringList chooserTitles;
  QStringList shownText;
  QList<int> shownPages;
};

TEST_F(ReForm, TheParameterListOffersTheTablesThenTheFieldsFromTheSecond)
{
  auto form = formFor(folder + QStringLiteral("/b.rtf"));
  QStringList items;
  for (int i = 0; i < form->ParmList->count(); ++i)
    items << form->ParmList->item(i)->text();
  EXPECT_EQ(items, (QStringList{QStringLiteral("Таблица - \"Резултат\""), QStringLiteral("Име"), QStringLiteral("Сума"),
                                QStringLiteral("Данък"), QStringLiteral("Дата")}));
}

// The box becomes a suffix [width;alignment]. Width 20 with right gives [20;2], right without a
// width gives [0;2], width 7 without an alignment gives [7;], and neither gives no suffix at all.
// A table placeholder takes no suffix, even with width 5 and left chosen.
TEST_F(ReForm, AddValueBuildsThePlaceholdersFromTheFormattingBox)
{
  struct Case {
    QStringList items;
    QString width;
    int radio; // 0 left, 1 centre, 2 right, 3 none
    int item;  // 0 the button, 1 "-> Словом", 2 "Ден", 3 "-> словом" of the month, 4 "Формат"
    QString expected;
  } cases[] = {
      {{QStringLiteral("Сума"), QStringLiteral("Данък")},
       QStringLiteral("20"),
       2,
       1,
       QStringLiteral(" {WRD.Sum[20;2]}  {WRD.Tax[20;2]} ")},
      {{QStringLiteral("Име")}, QString(), 3, 2, QStringLiteral(" {Name} ")},
      {{QStringLiteral("Сума")}, QString(), 2, 0, QStringLiteral(" {Sum[0;2]} ")},
      {{QStringLiteral("Име")}, QStringLiteral("7"), 3, 0, QStringLiteral(" {Name[7;]} ")},
      {{QStringLiteral("Дата")}, QString(), 1, 3, QStringLiteral(" {DML.Date[0;1]} ")},
      {{QStringLiteral("Дата")}, QString(), 3, 4, QStringLiteral(" {DF.Date} ")},
      {{QStringLiteral("Таблица - \"Резултат\"")}, QStringLiteral("5"), 0, 0, QStringLiteral("{T.Резултат} ")},
  };
  for (const Case& c : cases) {
    // Each case gets a new form, so text, width and alignment left by the case before cannot leak
    // in.
    auto form = formFor(folder + QStringLiteral("/b.rtf"));
    select(*form, c.items);
    form->WidthEdit->setText(c.width);
    // The order follows Case::radio; RadioButton1 is the choice without alignment.
    QRadioButton* radios[] = {form->LeftRB, form->CenterRB, form->RightRB, form->RadioButton1};
    radios[c.radio]->setChecked(true);
    // The order follows Case::item, with a null sender for the plain button. The words item adds
    // WRD, the month in words DML and the format item DF, while the day item on the text field
    // Name adds no prefix.
    QAction* senders[] = {nullptr, form->WordsItem, form->DayItem, form->MonthWordsItem, form->FormatItem};
    form->AddValue(senders[c.item]);
    EXPECT_EQ(form->Editor->toPlainText(), c.expected) << c.expected.toStdString();
  }
}

TEST_F(ReForm, NameAndNameWithValueInsertTheCaptions)
{
  auto form = formFor(folder + QStringLiteral("/b.rtf"));
  // The captions are given in the opposite order to the list, yet the table comes out first,
  // because insertion follows the list.
  select(*form, {QStringLiteral("Име"), QStringLiteral("Таблица - \"Резултат\"")});
  form->AddName();
  EXPECT_EQ(form->Editor->toPlainText(), QStringLiteral(" Таблица - \"Резултат\"  Име "));
  // Insertion adds to the text already there, so the editor is emptied before the second variant,
  // which starts a new line for each item.
  form->Editor->clear();
  form->AddNameAndValue();
  EXPECT_EQ(form->Editor->toPlainText(), QStringLiteral("\n Таблица - \"Резултат\" : {T.Резултат} \n Име : {Name} "));
}

// The menu opens only when the selected items are of one kind: numbers, dates or tables. A mixed
// selection, a text field alone or an empty selection gives false.
TEST_F(ReForm, ThePopupMenuShowsTheKindOfTheSelection)
{
  auto form = formFor(folder + QStringLiteral("/b.rtf"));
  struct Case {
    QStringList items;
    bool shown;
    QAction* visible;
  } cases[] = {
      {{QStringLiteral("Сума"), QStringLiteral("Данък")}, true, form->NumberItem},
      {{QStringLiteral("Дата")}, true, form->DateItem},
      {{QStringLiteral("Таблица - \"Резултат\"")}, true, form->TableItem},
      {{QStringLiteral("Таблица - \"Резултат\""), QStringLiteral("Сума")}, false, nullptr},
      {{QStringLiteral("Сума"), QStringLiteral("Дата")}, false, nullptr},
      {{QStringLiteral("Име")}, false, nullptr},
      {{}, false, nullptr},
  };
  for (const Case& c : cases) {
    select(*form, c.items);
    EXPECT_EQ(form->PreparePopupMenu1(), c.shown) << c.items.join(QLatin1Char(',')).toStdString();
    // Visibility is checked only where a menu is expected; then exactly one of the three items may
    // be visible.
    if (c.visible) {
      for (QAction* a : {form->NumberItem, form->DateItem, form->TableItem})
        EXPECT_EQ(a->isVisible(), a == c.visible);
    }
  }
}

TEST_F(ReForm, AClickInsideAFieldPlaceholderSelectsItAndTheField)
{
  auto form = formFor(folder + QStringLiteral("/b.rtf"));
  form->Editor->setPlainText(QStringLiteral("a {Sum} b {WRD.Sum} c"));
  // Position 4 lies between S and u of {Sum}, whose braces are at 2 and 6. The click selects the
  // whole placeholder and its field in the list.
  EXPECT_TRUE(form->SelectPlaceholderAt(4));
  EXPECT_EQ(form->Editor->textCursor().selectedText(), QStringLiteral("{Sum}"));
  const QList<QListWidgetItem*> selected = form->ParmList->selectedItems();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.first()->text(), QStringLiteral("Сума"));
  QTextCursor cursor = form->Editor->textCursor();
  // Position 13 lies inside {WRD.Sum}. A placeholder with a prefix is not picked up, and setting
  // the caret first clears the selection left by the step above.
  cursor.setPosition(13);
  form->Editor->setTextCursor(cursor);
  EXPECT_FALSE(form->SelectPlaceholderAt(13));
  EXPECT_FALSE(form->Editor->textCursor().hasSelection());
  // The caret right after a brace of a field's placeholder.
  cursor.setPosition(7);
  form->Editor->setTextCursor(cursor);
  form->SelectPlaceholderAtCaret();
  EXPECT_EQ(form->Editor->textCursor().selectedText(), QStringLiteral("{Sum}"));
}

TEST_F(ReForm, TheFixedPlaceholdersAndTheRowsPerPageAsked)
{
  auto form = formFor(folder + QStringLiteral("/b.rtf"));
  // Index 4 is left out of the loop because it asks for a number first.
  for (int i : {0, 1, 2, 3, 5})
    form->InsertFixedPlaceholder(i);
  // The answer is taken as a number, so "025" becomes 25. An answer that is no number and a
  // cancelled question both insert nothing, which is why the expected text ends with a single
  // RowsInPage.
  ScriptedAnswers::pushText(QStringLiteral("025"));
  form->InsertFixedPlaceholder(4);
  ScriptedAnswers::pushText(QStringLiteral("x"));
  form->InsertFixedPlaceholder(4);
  ScriptedAnswers::push(mrCancel);
  form->InsertFixedPlaceholder(4);
  EXPECT_EQ(form->Editor->toPlainText(),
            QStringLiteral("{FirmaName}{$y$temDate}{Period_Date_From}{Period_Date_To}{Parameters}{RowsInPage.25}"));
}

TEST_F(ReForm, AMissingBlankFileStartsEmptyWithItsNameAndIsFilledInBothModes)
{
  const QString file = folder + QStringLiteral("/new/blank.rtf");
  auto form = formFor(file);
  // The tag is -1 when the blank file was not found and 0 once a blank has been loaded, as the
  // next test shows.
  EXPECT_EQ(form->tag(), -1);
  EXPECT_TRUE(form->Editor->toPlainText().isEmpty());
  EXPECT_EQ(form->FileName(), file);
  EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("blank.rtf - ")));
  EXPECT_TRUE(chooserTitles.isEmpty());
  EXPECT_FALSE(form->PrintMode());
  EXPECT_EQ(form->Blanka->text(), QStringLiteral("Редакция на бланка"));
  // The test itself writes no blank file, so the text that is filled has to come from the editor.
  form->Editor->setPlainText(QStringLiteral("{Name}"));
  form->BlankaLastClick();
  EXPECT_EQ(shownText, QStringList{QStringLiteral("Ана\n\nБорис\n")});
  // The mode decides what the same click does: joined text before this call, pages after it, one
  // page for each of the two records.
  form->SetPrintMode(true);
  EXPECT_EQ(form->Blanka->text(), QStringLiteral("Печат на бланка"));
  form->BlankaLastClick();
  EXPECT_EQ(shownPages, QList<int>{2});
}

TEST_F(ReForm, AnExistingBlankIsLoadedAndSavedAsRtf)
{
  const QString file = folder + QStringLiteral("/letter.rtf");
  writeBlank(file, QStringLiteral("Здравей, {Name}"));
  auto form = formFor(file);
  EXPECT_EQ(form->tag(), 0);
  EXPECT_EQ(form->Editor->toPlainText(), QStringLiteral("Здравей, {Name}"));
  // insertPlainText works at the caret, so the caret goes to the end first.
  form->Editor->moveCursor(QTextCursor::End);
  form->Editor->insertPlainText(QStringLiteral("!"));
  // Yes answers the question CheckFileSave asks about the changed text; the question names the
  // file with its full path.
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(form->CheckFileSave());
  QTextDocument back;
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  ASSERT_TRUE(RtfToDocument(f.readAll(), back));
  EXPECT_EQ(back.toPlainText(), QStringLiteral("Здравей, {Name}!"));
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Запис на промените в %1?").arg(file)});
}

// "Печат" prints the blank as the editor holds it, the job titled with the
// blank file's name.
TEST_F(ReForm, PrintIsTitledWithTheBlanksName)
{
  const QString file = folder + QStringLiteral("/letter.rtf");
  writeBlank(file, QStringLiteral("Здравей, {Name}"));
  auto form = formFor(file);
  // Stands in for the printer: it keeps the job's title and the texts on the pages and reports
  // success. printJob passes the pages on to printPages, so the texts are collected by either way
  // in.
  struct Sink : QorPrintSink {
    bool printPages(QWidget*, const QorPageDocument& document) override
    {
      for (const QorPageData& p : document.pages)
        for (const QorPageOp& t : p.texts())
          texts << t.text;
      return true;
    }
    bool printJob(QWidget* parent, const QorPageDocument& document, const QorPrintJob& job) override
    {
      titles << job.title;
      return printPages(parent, document);
    }
    QStringList texts, titles;
  } sink;
  QorPrintSink* previous = SetQorPrintSink(&sink);
  form->FilePrint();
  // The sink lives on this test's stack, so the previous one is put back before the test can end.
  SetQorPrintSink(previous);
  EXPECT_EQ(sink.titles, QStringList{QStringLiteral("letter.rtf")});
  // The pieces are joined without a separator, so the check holds even if the line is laid out as
  // several texts. The placeholder is printed as it stands, not filled.
  EXPECT_EQ(sink.texts.join(QString()), QStringLiteral("Здравей, {Name}"));
}

// The blank editor has no confirming button: Enter in the fixed width adds
// nothing; Enter on an adding button tabbed to presses that button.
TEST_F(ReForm, EnterPressesNoButton)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // Declared before the form, which is given its address, so that it is destroyed after the form.
  TSprDescription description;
  TReForm form(nullptr, &description);
  ModalDriver::expectEnterRule(form, QString(), {form.WidthEdit});
}

TEST_F(ReForm, ADescriptionKeepsItsBlankAndSettingsInItsTunes)
{
  const QString file = folder + QStringLiteral("/d.rtf");
  writeBlank(file, QStringLiteral("{Name}"));
  TSprDescription description;
  // The settings go in before the form is built, because the constructor already loads the blank
  // named here.
  description.Tunes.SetValue(QLatin1String(TunesKey::RTFs), file);
  description.Tunes.SetValue(QLatin1String(TunesKey::RTFFormat), -1);
  description.Tunes.SetValue(QLatin1String(TunesKey::RTFOut), folder + QStringLiteral("/out/d.txt"));
  TReForm form(nullptr, &description);
  EXPECT_EQ(form.Blanka->text(), QStringLiteral("RTF файл"));
  // The form is never shown, so isVisible would be false for any child; isHidden tells that this
  // button was hidden explicitly.
  EXPECT_TRUE(form.DropDown->isHidden());
  EXPECT_EQ(form.Editor->toPlainText(), QStringLiteral("{Name}"));
  // The toggle is written into the description's Tunes at once, without a separate save.
  form.ToggleFieldBold();
  EXPECT_TRUE(description.Tunes.GetBool(QLatin1String(TunesKey::FieldBold)));
  // With RTFFormat the copies go to the file of RTFOut, reported once written.
  ScriptedAnswers::push(mrOk);
  DeliverRtfBlank(description, records);
  QFile out(folder + QStringLiteral("/out/d.txt"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLocal8Bit(out.readAll()).isEmpty(), false);
  EXPECT_TRUE(shownText.isEmpty());
  EXPECT_EQ(
      ScriptedAnswers::answered(),
      QStringList{QStringLiteral("Файлът \"%1\" бе успешно записан!").arg(folder + QStringLiteral("/out/d.txt"))});
}

TEST_F(ReForm, TheExportRoadWritesTheOutputWithoutAQuestion)
{
  const QString blank = folder + QStringLiteral("/x.rtf");
  writeBlank(blank, QStringLiteral("[{Name}]"));
  const QString out = folder + QStringLiteral("/o/out.txt");
  // Run twice on the same output: the second call replaces the file of the first, and the list of
  // answered questions has to stay empty.
  RunBlankFile(&records, blank, 0, 0, 0, nullptr, out);
  RunBlankFile(&records, blank, 0, 0, 0, nullptr, out);
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The bytes are Ана and Борис in Windows-1251. One empty line separates the copies and the final
  // line break is trimmed.
  EXPECT_EQ(f.readAll(), QByteArray("[\xc0\xed\xe0]\r\n\r\n[\xc1\xee\xf0\xe8\xf1]"));
  EXPECT_TRUE(ScriptedAnswers::answered().isEmpty());
  // Mode 3 creates and frees the editor, nothing more.
  RunBlankFile(&records, blank, 3, 0, 0, nullptr, QString());
  EXPECT_TRUE(shownText.isEmpty());
  EXPECT_TRUE(shownPages.isEmpty());
}

TEST_F(ReForm, CtrlKeysToggleTheStylesAndTheRightButtonTheMode)
{
  auto form = formFor(folder + QStringLiteral("/b.rtf"));
  form->Editor->setPlainText(QStringLiteral("текст"));
  // The selection stays in place through the key presses, so each toggle works on the whole word.
  form->Editor->selectAll();
  QTest::keyClick(form->Editor, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(form->Editor, Qt::Key_U, Qt::ControlModifier);
  // A cursor of its own reads the format without moving the editor's selection; at position 2 it
  // reports the second letter.
  QTextCursor at(form->Editor->document());
  at.setPosition(2);
  EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
  EXPECT_TRUE(at.charFormat().fontUnderline());
  EXPECT_FALSE(at.charFormat().fontItalic());
  // The Cyrillic letter on the key of B (Windows-1251 code 212) toggles bold back.
  QKeyEvent cyrillic(QEvent::KeyPress, 0x0424, Qt::ControlModifier, QStringLiteral("ф"));
  QApplication::sendEvent(form->Editor, &cyrillic);
  at.setPosition(2);
  EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
  // The shortcut must not also type its letter over the selected text.
  EXPECT_EQ(form->Editor->toPlainText(), QStringLiteral("текст"));
  EXPECT_FALSE(form->PrintMode());
  // The right button only switches the mode; the last check shows that it fills nothing.
  QTest::mouseClick(form->Blanka, Qt::RightButton);
  EXPECT_TRUE(form->PrintMode());
  EXPECT_EQ(form->Blanka->text(), QStringLiteral("Печат на бланка"));
  EXPECT_TRUE(shownText.isEmpty() && shownPages.isEmpty());
}

} // namespace ReFormTest
