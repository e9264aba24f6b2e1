/*
 * Exercises the aids for writing report formulas: the reserved-word lists, the translator that
 * reads a formula in Bulgarian and tries it with typed values, the text of a field reference, and
 * the windows built on them. The first tests call these directly; the later ones open windows and
 * act inside handlers given to ModalDriver::onNextModal before the window opens. A choice travels
 * back through the closed window's members, and the formula window adds it to its text. The value
 * prompt and the scripted answers outlive a test, so whoever sets them also clears them.
 */
#include "EditorPagesInstall.h"
#include "FormulaDialogs.h"
#include "FormulaWords.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "ObjectEditors.h"
#include "QorDBGrid.h"
#include "QStringPrint.h"
#include "ReportTextHelpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace FormulaAidsTest {

// ConditionWordsTag selects the list for conditions; the other tags tried, 0 and 1, both give the
// formula list. Row count, first and last word pin each list, and Result belongs to formulas
// alone.
TEST(FormulaWordsReservedWords, FormulaAndConditionListsHoldTheirRowsInOrder)
{
  struct Case {
    int tag;
    int rows;
    QString first;
    bool hasResult;
    QString last;
  };
  const Case cases[] = {{1, 28, QStringLiteral("Result"), true, QStringLiteral("OR")},
                        {0, 28, QStringLiteral("Result"), true, QStringLiteral("OR")},
                        {ConditionWordsTag, 38, QStringLiteral("="), false, QStringLiteral("TRIMRIGHT( )")}};
  for (const Case& c : cases) {
    const QList<ReservedWord> words = ReservedWords(c.tag);
    // Ends the test on a wrong size, since first() and last() below may not be called on an empty
    // list.
    ASSERT_EQ(words.size(), c.rows) << c.tag;
    EXPECT_EQ(words.first().eng, c.first);
    EXPECT_EQ(words.last().eng, c.last);
    const bool hasResult = std::any_of(words.begin(), words.end(), [](const ReservedWord& w) { return w.eng == "Result"; });
    EXPECT_EQ(hasResult, c.hasResult) << c.tag;
  }
  // Texts as the user reads them, blanks and spelling kept.
  auto bulOf = [](int tag, const QString& eng) {
    for (const ReservedWord& w : ReservedWords(tag))
      if (w.eng == eng)
        return w.bul;
    // A marker instead of an empty string, so a word absent from the list can't be mistaken for
    // one without a Bulgarian text.
    return QStringLiteral("<missing>");
  };
  EXPECT_EQ(bulOf(1, "Repeat  until"), "Повтаряй   докато стане истина");
  EXPECT_EQ(bulOf(1, ":="), "Приема стойност");
  EXPECT_EQ(bulOf(1, "DIV"), "<missing>") << "integer division is a condition word only";
  EXPECT_EQ(bulOf(ConditionWordsTag, "DIV"), "Целочиллено делене");
  EXPECT_EQ(bulOf(ConditionWordsTag, "IS NOT NULL"), "Има сойност");
  EXPECT_EQ(bulOf(ConditionWordsTag, "SECOND"), "Саекунда");
  EXPECT_EQ(bulOf(ConditionWordsTag, "SUBSTRING ( , , )"), "Подниз (поле,ОТПОЗИЦИЯ[,ДОПОЗИЦИЯ]");
  // The middle rows run in the same order in both lists.
  QStringList formulaOps;
  // Skips the first 15 of the 28 formula rows, which leaves 13 to compare.
  for (const ReservedWord& w : ReservedWords(1).mid(15))
    formulaOps << w.eng;
  QStringList conditionOps;
  // Skips "=" and takes the next 15 condition rows. Without DIV and MOD, which are removed below,
  // 13 are left to match the 13 formula rows one for one.
  for (const ReservedWord& w : ReservedWords(ConditionWordsTag).mid(1, 15))
    conditionOps << w.eng;
  conditionOps.removeAll("DIV");
  conditionOps.removeAll("MOD");
  EXPECT_EQ(conditionOps, formulaOps);
}

// Builds a translator that knows three fields. TextMode decides whether TestText calculates a
// number or fills references into a text.
TFormulaTranslator translatorWith(bool textMode)
{
  TFormulaTranslator t;
  t.TextMode = textMode;
  t.FillDictionary({{"F.Bro.F", "Брой"}, {"F.Sum.F", "Сума"}, {"F.Name.F", "Име"}});
  return t;
}

TEST(FormulaWordsTranslator, ReadsKeywordsAndReferencesInBulgarian)
{
  const TFormulaTranslator t = translatorWith(false);
  // More than the three pairs handed in, so the dictionary holds entries of its own beside the
  // report's fields.
  EXPECT_EQ(t.Dictionary().size(), 26);
  struct Case {
    QString formula;
    QString reading;
  };
  // Keywords are found in upper or lower case, and spacing is kept as typed. F.Sum is recognised
  // although the dictionary was given F.Sum.F, and the FB. prefix reads as the value from the
  // previous row. A reference that is not in the dictionary stays as it is.
  const Case cases[] = {
      {"IF F.Bro.F > 5 THEN Result := 2", "Ако Брой > 5 Тогава Резултат := 2"},
      {"IF F.Sum.F > 0 THEN Result := 1", "Ако Сума > 0 Тогава Резултат := 1"},
      {"FB.Sum", "Стойноста от предишния ред на Сума"},
      {"Result:=Round(F.Sum*2)+17", "Резултат:=Закръгляне(Сума*2)+17"},
      {"while x do begin end", "Докато е истина x прави Начало Край"},
      {"F.Other + 3.5", "F.Other + 3.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(t.TranslateText(c.formula), c.reading) << c.formula.toStdString();
}

class FormulaWordsTest : public ::testing::Test {
protected:
  // Replaces the input window by a queue: each prompt takes the next text from typed, and an empty
  // queue acts as Cancel. The prompt is recorded before that choice, so cancelled ones are listed
  // as well.
  void SetUp() override
  {
    ScriptedAnswers::clear();
    SetInputValuePrompt([this](const QString&, const QString& prompt, QString& text) {
      prompts << prompt;
      if (typed.isEmpty())
        return false;
      text = typed.takeFirst();
      return true;
    });
  }
  void TearDown() override
  {
    // The prompt function captures this fixture, so it must be gone before the fixture is
    // destroyed.
    SetInputValuePrompt(nullptr);
    ScriptedAnswers::clear();
  }
  // The labels asked for so far, in order.
  QStringList prompts;
  // The values still to be given; when it is empty, the next prompt is cancelled.
  QStringList typed;
};

// Typing 4 gives 4 * 3 = 12, and a cancelled prompt gives 0 * 3 = 0. A leading "Result :=" is
// accepted but not needed. A formula that can't be parsed throws, unlike a missing value.
TEST_F(FormulaWordsTest, NumberTestAsksEachReferenceAndCancelGivesZero)
{
  const TFormulaTranslator t = translatorWith(false);
  typed = {"4"};
  EXPECT_EQ(t.TestText({"F.Bro.F * 3"}), "Резултатът е: 12");
  EXPECT_EQ(prompts, QStringList{"Въведете стойност за Брой"});
  prompts.clear();
  typed.clear();
  EXPECT_EQ(t.TestText({"F.Bro.F * 3"}), "Резултатът е: 0") << "a cancelled prompt reads 0";
  // Round(21 * 2 + 0.5) is Round(42.5), and the expected 43 shows that a half goes up here;
  // rounding halves to the even number would give 42.
  typed = {"21"};
  EXPECT_EQ(t.TestText({"Result := Round(F.Sum * 2 + 0.5)"}), "Резултатът е: 43");
  typed.clear();
  EXPECT_EQ(t.TestText({"Result := F.Unknown + 7"}), "Резултатът е: 7") << "a reference the report lacks reads 0";
  EXPECT_THROW(t.TestText({"Result := (3 +"}), std::exception);
}

// In text mode each reference is replaced by what was typed, asked in the order of the text, and
// the second line is left out. Without a value, the bare name remains: F.Missing.F becomes
// Missing.
TEST_F(FormulaWordsTest, TextTestFillsTheFirstLine)
{
  const TFormulaTranslator t = translatorWith(true);
  typed = {"Иван", "Петров"};
  EXPECT_EQ(t.TestText({"Лице F.Name.F от F.Sum.F лв.", "втори ред"}), "Резултатът е: \"Лице Иван от Петров лв.\"");
  EXPECT_EQ(prompts, (QStringList{"Въведете стойност за Име", "Въведете стойност за Сума"}));
  typed.clear();
  EXPECT_EQ(t.TestText({"F.Missing.F и F.Name.F"}), "Резултатът е: \"Missing и Name\"")
      << "a name not in the dictionary or with the prompt cancelled stays";
}

TEST(FormulaWordsReference, ChooserTextsAndSuffix)
{
  struct Case {
    bool previous;
    bool text;
    int tag;
    QString reference;
  };
  // F. stands for the current row and FB. for the previous one, and a text formula adds .F at the
  // end. A condition takes the bare field name, even with the text flag set.
  const Case cases[] = {{false, false, 4, "F.Suma"},
                        {false, true, 4, "F.Suma.F"},
                        {true, false, 4, "FB.Suma"},
                        {false, true, ConditionWordsTag, "Suma"}};
  for (const Case& c : cases)
    EXPECT_EQ(FieldReferenceText("Suma", c.previous, c.text, c.tag), c.reference);
  QString length;
  // Starts at a value the suffix does not hold, so the 2 checked below must have come from the
  // split.
  int alignment = -1;
  SplitVisualizationSuffix(VisualizationSuffix(0, 2), length, alignment);
  EXPECT_EQ(length, "0");
  EXPECT_EQ(alignment, 2);
}

// ---- the windows

class FormulaDialogsTest : public ::testing::Test {
protected:
  // A member, so that it covers the windows opened in the body as well as SetUp and TearDown.
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // Builds the field list the chooser shows: a number, a label for the user and the name that goes
  // into the reference. The fields are added before open(), and the rows are Suma with number 7
  // and Bro with number 8.
  void SetUp() override
  {
    QuietProcessing = false;
    ScriptedAnswers::clear();
    list.addField("sprf", FieldType::Integer);
    list.addField("name", FieldType::String, 40);
    list.addField("tn", FieldType::String, 40);
    list.addField("f", FieldType::Integer);
    list.open();
    for (auto [n, label, name] : {std::tuple{7, "Сума", "Suma"}, std::tuple{8, "Брой", "Bro"}}) {
      list.append();
      list.fieldByName("sprf")->setAsInteger(n);
      list.fieldByName("name")->setAsString(QString::fromUtf8(label));
      list.fieldByName("tn")->setAsString(QString::fromUtf8(name));
      list.fieldByName("f")->setAsInteger(1);
      list.post();
    }
    // Appending leaves the last row current; going back makes Suma the row that a plain confirm
    // picks, as the expected 7 and F.Suma need.
    list.first();
  }
  void TearDown() override { ScriptedAnswers::clear(); }
  MemDataSet list;
};

// Runs the whole path from the formula window's action through the chooser and back into the text,
// for a number formula, a text formula and a reference to the previous row.
TEST_F(FormulaDialogsTest, FieldChooserGivesTheReferenceOfTheFormula)
{
  struct Case {
    bool previous;
    bool text;
    QString inserted;
  };
  const Case cases[] = {{false, false, "F.Suma"}, {false, true, "F.Suma.F"}, {true, false, "FB.Suma"}};
  for (const Case& c : cases) {
    Tmemof memo;
    memo.Tag = 4;
    memo.TextMode = c.text;
    // Called to fill the chooser's dataset. The dataset is closed and its fields cleared first, so
    // the fields added here are the only ones whatever it held before.
    memo.ChooserList = [this](int, MemDataSet& l) {
      l.close();
      l.clearFields();
      l.addField("sprf", FieldType::Integer);
      l.addField("name", FieldType::String, 40);
      l.addField("tn", FieldType::String, 40);
      l.addField("f", FieldType::Integer);
      l.open();
      list.first();
      l.append();
      l.fieldByName("sprf")->setAsInteger(7);
      l.fieldByName("tn")->setAsString("Suma");
      l.fieldByName("f")->setAsInteger(1);
      l.post();
    };
    memo.SetText("2 * ");
    // textCursor() returns a copy, so the moved cursor has to be set back. Without this the
    // reference could land in front of "2 * " instead of after it.
    QTextCursor end = memo.Memo->textCursor();
    end.movePosition(QTextCursor::End);
    memo.Memo->setTextCursor(end);
    ModalDriver::onNextModal([](QWidget* w) {
      auto* chooser = qobject_cast<Tchpols*>(w);
      ASSERT_NE(chooser, nullptr);
      // Ctrl+Enter in the grid confirms the current row, which is the single row appended above.
      QTest::keyClick(chooser->Grid, Qt::Key_Return, Qt::ControlModifier);
    });
    (c.previous ? memo.N4 : memo.N1)->trigger();
    EXPECT_EQ(memo.Text(), "2 * " + c.inserted);
  }
}

// Escape leaves the chooser's number at 0 and its text empty, and callers can tell a cancel by
// that. The second half confirms with the length and alignment window in between.
TEST_F(FormulaDialogsTest, FieldChooserCancelledGivesNothingAndTheSuffixIsAsked)
{
  Tchpols cancelled(nullptr, 0, 0);
  cancelled.SetDataSet(&list);
  ModalDriver::onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  cancelled.exec();
  EXPECT_EQ(cancelled.Tag, 0);
  EXPECT_TRUE(cancelled.ChosenText.isEmpty());

  Tchpols chooser(nullptr, 0, 2);
  chooser.SetDataSet(&list);
  chooser.ShowChangeParams(true);
  chooser.ChangeParams->setChecked(true);
  ModalDriver::onNextModal([](QWidget* w) {
    // The inner handler is set while the chooser is open and before its Ok is clicked, because
    // that click opens the length window and waits for it.
    ModalDriver::onNextModal([](QWidget* v) {
      auto* lengths = qobject_cast<TFuncVar*>(v);
      ASSERT_NE(lengths, nullptr);
      EXPECT_EQ(lengths->Length(), "0");
      EXPECT_TRUE(lengths->Alignment[2]->isChecked());
      // The box opens with the 0 the chooser was given; left in place, it would mix with the typed
      // digits.
      lengths->LengthEdit->clear();
      QTest::keyClicks(lengths->LengthEdit, "1a4");
      EXPECT_EQ(lengths->Length(), "14") << "only digits reach the length";
      lengths->Alignment[1]->setChecked(true);
      lengths->btnOk->click();
    }, w);
    static_cast<Tchpols*>(w)->btnOk->click();
  });
  chooser.exec();
  // Length 14 and alignment 1 replace the starting 0 and 2. The suffix is kept apart from the
  // reference, which stays F.Suma.
  EXPECT_EQ(chooser.Suffix, ",14,1");
  EXPECT_EQ(chooser.Tag, 7);
  EXPECT_EQ(chooser.ChosenText, "F.Suma");
}

TEST_F(FormulaDialogsTest, TranslationAndReservedWordsFromTheFormulaWindow)
{
  Tmemof memo;
  memo.Tag = 4;
  // The window asks its owner for the field names through this callback, so the translation can
  // read F.Bro.F as its label.
  memo.FillDictionary = [](TFormulaTranslator& t) { t.FillDictionary({{"F.Bro.F", "Брой"}}); };
  memo.SetText("If F.Bro.F > 5 then ");
  QString shown;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* trans = qobject_cast<TTrans*>(w);
    ASSERT_NE(trans, nullptr);
    // Copied out while the translation window is still open; the check follows after it has
    // closed.
    shown = trans->Memo->toPlainText();
    trans->btnExit->click();
  });
  memo.N3->trigger();
  EXPECT_EQ(shown, "Ако Брой > 5 Тогава ");
  ModalDriver::onNextModal([](QWidget* w) {
    auto* chop = qobject_cast<TChop*>(w);
    ASSERT_NE(chop, nullptr);
    EXPECT_EQ(chop->Words().recordCount(), 28) << "the formula words";
    // The first formula word is Result, which the formula must end with once the window is
    // confirmed.
    chop->Words().first();
    chop->btnOk->click();
  });
  QTextCursor end = memo.Memo->textCursor();
  end.movePosition(QTextCursor::End);
  memo.Memo->setTextCursor(end);
  memo.N2->trigger();
  EXPECT_EQ(memo.Text(), "If F.Bro.F > 5 then Result");
}

// Enter in the typed length of a formula aid presses its confirming button
// (the translation window has none); Enter on a button tabbed to presses
// that button.
TEST_F(FormulaDialogsTest, EnterPressesOnlyTheConfirmingButton)
{
  TChop chop;
  TTrans trans;
  TFuncVar lengths;
  Tchpols fields(nullptr, 0, 0);
  Tmemof memo;
  // The caption of the button Enter must press, empty for a window without one, and the input
  // boxes in which Enter is tried.
  const struct {
    QDialog* dialog;
    QString accept;
    QList<QWidget*> at;
  } cases[] = {
      {&chop, QStringLiteral("Избор"), {}},
      {&trans, QString(), {}},
      {&lengths, QStringLiteral("Ok"), {lengths.LengthEdit}},
      {&fields, QStringLiteral("Ok"), {}},
      {&memo, QStringLiteral("Ok"), {}},
  };
  for (const auto& c : cases) {
    ModalDriver::expectEnterRule(*c.dialog, c.accept, c.at);
    // Hidden before the next window is tried, so that this one is no longer on screen beside it.
    c.dialog->hide();
  }
}

// Key_Return is the main key and Key_Enter the one on the number pad, and both must confirm with
// Ctrl. They are sent to the text box, where a key it handled itself could change the formula, so
// the text is compared after closing as well.
TEST_F(FormulaDialogsTest, FormulaWindowKeys)
{
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int result;
  };
  for (const Case& c : {Case{Qt::Key_Return, Qt::ControlModifier, QDialog::Accepted},
                        Case{Qt::Key_Enter, Qt::ControlModifier, QDialog::Accepted},
                        Case{Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected}}) {
    Tmemof memo;
    memo.SetText("Result := 1");
    ModalDriver::onNextModal([&c](QWidget* w) { QTest::keyClick(static_cast<Tmemof*>(w)->Memo, c.key, c.modifiers); });
    EXPECT_EQ(memo.exec(), c.result);
    EXPECT_EQ(memo.Text(), "Result := 1") << "the key writes nothing into the formula";
  }
}

TEST_F(FormulaDialogsTest, LengthIsRequired)
{
  TFuncVar lengths;
  lengths.SetLength(" ");
  ScriptedAnswers::push(mrOk);
  // Calls done directly, which is where the length is checked. The result of a dialog that has not
  // closed is 0, so the 0 below means that done refused and did not pass the value on.
  lengths.done(QDialog::Accepted);
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{"Необходимо е да въведете дължина"});
  EXPECT_EQ(lengths.result(), 0) << "the window stays open";
}

// A length pasted past the digits-only typing is refused naming the field,
// never taken as 0; a whole number is taken.
TEST_F(FormulaDialogsTest, ALengthThatIsNoWholeNumberIsRefused)
{
  // Outer blanks are allowed, while a letter, a fraction and a number too large for a 32-bit
  // integer are not.
  const struct {
    const char* length;
    bool taken;
  } rows[] = {{"12", true}, {" 40 ", true}, {"12a", false}, {"99999999999", false}, {"1.5", false}};
  for (const auto& row : rows) {
    TFuncVar lengths;
    // Sets the text from code, so the digits-only rule for typing does not stop it, much as with a
    // paste.
    lengths.SetLength(QString::fromUtf8(row.length));
    // The answer queued for an accepted length is not used up, so the queue is emptied at the
    // start of each pass.
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrOk);
    lengths.done(QDialog::Accepted);
    EXPECT_EQ(lengths.result() == QDialog::Accepted, row.taken) << row.length;
    if (row.taken) {
      EXPECT_TRUE(ScriptedAnswers::answered().isEmpty()) << row.length;
    } else {
      EXPECT_EQ(ScriptedAnswers::answered(),
                QStringList{QStringLiteral("\"%1\" не е валидно число за поле \"Дължина (бр. символи)\".")
                                .arg(QString::fromUtf8(row.length).trimmed())})
          << row.length;
      // The message quotes the length without its outer blanks, but the box keeps the text exactly
      // as entered.
      EXPECT_EQ(lengths.Length(), QString::fromUtf8(row.length)) << "kept to be corrected";
    }
  }
}

// What the length box takes is the length the field reference carries, as
// the report output reads it back (plain digits, never below 0): a length
// pasted with a blank between its groups goes in as its number, never as the
// pasted text the output reads as no length; a negative one is refused
// naming the field and the suffix stays as it was.
TEST_F(FormulaDialogsTest, TheSuffixCarriesTheLengthTheBoxTook)
{
  // The expected suffix of a refused length is the chooser's starting one: it was made with 0 and
  // 2, so "-5" leaves ",0,2". Accepted rows end in 1, the alignment chosen in the handler.
  const struct {
    const char* pasted;
    bool taken;
    const char* suffix;
  } rows[] = {{"12", true, ",12,1"},
              {" 40 ", true, ",40,1"},
              {"2 200", true, ",2200,1"},
              {"-5", false, ",0,2"}};
  for (const auto& row : rows) {
    ScriptedAnswers::clear();
    ScriptedAnswers::push(mrOk);
    Tchpols chooser(nullptr, 0, 2);
    chooser.SetDataSet(&list);
    chooser.ShowChangeParams(true);
    chooser.ChangeParams->setChecked(true);
    bool stayedOpen = false;
    // The handlers hold references to locals of this pass, which is sound because exec() returns
    // before the pass ends.
    ModalDriver::onNextModal([&stayedOpen, &row](QWidget* w) {
      ModalDriver::onNextModal([&stayedOpen, &row](QWidget* v) {
        auto* lengths = qobject_cast<TFuncVar*>(v);
        ASSERT_NE(lengths, nullptr);
        lengths->SetLength(QString::fromUtf8(row.pasted));
        lengths->Alignment[1]->setChecked(true);
        lengths->btnOk->click();
        // Read right after the click: a refused length leaves the window visible. It must then be
        // cancelled, or its modal loop would not end and the test would hang.
        stayedOpen = lengths->isVisible();
        if (stayedOpen)
          lengths->btnCancel->click();
      }, w);
      static_cast<Tchpols*>(w)->btnOk->click();
    });
    chooser.exec();
    EXPECT_EQ(stayedOpen, !row.taken) << row.pasted;
    EXPECT_EQ(chooser.Suffix, QString::fromUtf8(row.suffix)) << row.pasted;
    if (row.taken) {
      EXPECT_TRUE(ScriptedAnswers::answered().isEmpty()) << row.pasted;
    } else {
      ASSERT_EQ(ScriptedAnswers::answered().size(), 1) << row.pasted;
      EXPECT_TRUE(ScriptedAnswers::answered().first().contains(QStringLiteral("\"Дължина (бр. символи)\"")))
          << ScriptedAnswers::answered().first().toStdString();
    }
  }
}

TEST_F(FormulaDialogsTest, ReservedWordChooserReturnsTheRowOrNothing)
{
  for (const bool confirm : {true, false}) {
    TChop chop;
    chop.Tag = ConditionWordsTag;
    ModalDriver::onNextModal([confirm](QWidget* w) {
      auto* c = static_cast<TChop*>(w);
      EXPECT_EQ(c->Words().recordCount(), 38);
      // Record 3, counted from 1, is "/" in the condition list. The row is moved in both passes,
      // so the Escape pass also shows that the current row alone is not returned.
      c->Words().setRecNo(3);
      if (confirm)
        QTest::keyClick(c->Grid, Qt::Key_Return, Qt::ControlModifier);
      else
        QTest::keyClick(c, Qt::Key_Escape);
    });
    chop.exec();
    EXPECT_EQ(chop.Chosen(), confirm ? "/" : "");
  }
}

// The fixed table's object editors reach the same reserved-word lists once
// the library's entry installed the editor's pages.
TEST_F(FormulaDialogsTest, ObjectEditorsChooseFromTheEditorsReservedWords)
{
  // Connects the object editors to this chooser through a hook. The assertion stops the test when
  // the hook is unset, since it is called below.
  InstallEditorPageHooks();
  ASSERT_TRUE(ReservedWordChooserHook());
  for (const bool conditionList : {false, true}) {
    int rows = 0;
    ModalDriver::onNextModal([&rows](QWidget* w) {
      auto* chop = qobject_cast<TChop*>(w);
      ASSERT_NE(chop, nullptr);
      rows = chop->Words().recordCount();
      chop->Words().first();
      chop->btnOk->click();
    });
    // Blocks until the handler has closed the window, so rows is filled when it is compared. The
    // flag picks the list: true gives 38 words starting with "=", false gives 28 starting with
    // Result.
    const QString word = ReservedWordChooserHook()(nullptr, conditionList);
    EXPECT_EQ(rows, conditionList ? 38 : 28);
    EXPECT_EQ(word, ReservedWords(conditionList ? ConditionWordsTag : 1).first().eng);
  }
}

// Test() shows the result in a message, and an error from the formula is shown the same way
// instead of leaving the window as an exception. Two answers are therefore needed, one for each
// call.
TEST_F(FormulaDialogsTest, TranslatorWindowTestsAndReportsErrorsStayingOpen)
{
  TTrans trans;
  trans.Translator.FillDictionary({{"F.Bro.F", "Брой"}});
  trans.SetFormula({"Result := F.Bro.F * 3"});
  EXPECT_EQ(trans.Memo->toPlainText(), "Резултат := Брой * 3");
  // Gives 5 to any prompt, so the first formula makes 5 * 3 = 15.
  SetInputValuePrompt([](const QString&, const QString&, QString& text) {
    text = "5";
    return true;
  });
  // This fixture's TearDown does not reset the prompt, so a guard does it; it also runs when the
  // ASSERT below leaves the test early.
  auto restore = qScopeGuard([] { SetInputValuePrompt(nullptr); });
  ScriptedAnswers::push(mrOk);
  trans.Test();
  // The bracket is not closed, so this formula can't be calculated. Only the start of the message
  // is checked, because its wording comes from the error itself.
  trans.SetFormula({"Result := (F.Bro.F"});
  ScriptedAnswers::push(mrOk);
  trans.Test();
  const QStringList shown = ScriptedAnswers::answered();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown.at(0), "Резултатът е: 15");
  EXPECT_FALSE(shown.at(1).startsWith("Резултатът")) << "the error's own message";
}

} // namespace FormulaAidsTest
