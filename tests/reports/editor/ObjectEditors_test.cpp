/*
 * Checks object editing on two levels: plain functions that find, replace and rename names inside
 * expressions, and the windows TObjCreate, for a single object, and TMemoEd, for the list. Each
 * window test fills a local TListOfObjects, passes its address to an editor, drives the editor's
 * widgets or methods, then reads the widgets or the list back. Message boxes take their replies
 * from the ScriptedAnswers queue, so a reply is pushed before the call that asks. A nested modal
 * window is handled by a ModalDriver callback, registered before the call that opens it. The list
 * is declared ahead of the editor and so outlives it.
 */
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "ObjListU.h"
#include "ObjectEditing.h"
#include "ObjectEditors.h"
#include "ObjRefU.h"
#include "ParamChoise.h"
#include "QorDBGrid.h"
#include "QStringPrint.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ObjectEditorsTest {

// Texts are given whole, as "Name := body". An aggregate such as "Total := SUM[Amount()]" needs
// expression = false. The object is constructed with the list's address but belongs to the list
// only once it is moved into AddUnique.
void add(TListOfObjects& list, const QString& text, bool expression = true)
{
  auto o = std::make_unique<TSingleObject>(&list);
  o->IsExpression = expression;
  o->SetText(text);
  list.AddUnique(std::move(o));
}

QString textOf(const TListOfObjects& list, const QString& name)
{
  const TSingleObject* o = list.FindByName(name);
  return o ? o->Text().join(QLatin1Char('\n')) : QStringLiteral("<none>");
}

// The scripted answers are global, so they are cleared on both sides of a test: an answer left
// over by a failed test would otherwise reply to a question in the next one.
class ObjectEditorsWindows : public ::testing::Test {
protected:
  void SetUp() override { ScriptedAnswers::clear(); }
  void TearDown() override { ScriptedAnswers::clear(); }
  ModalDriver::PlatformLimitWarningsAllowed platformWarnings_;
};

TEST(ObjectEditing, FindNameReferenceNeedsAWholeName)
{
  struct Case {
    const char* expression;
    const char* name;
    int at;
  };
  // The expected number is the zero-based position of the first match, or -1. In "A1 + A" the
  // leading A belongs to the longer name A1, so the match is at 5. A dot or an underscore before
  // the name also rules it out, and case matters.
  const Case cases[] = {
      {"A * 2", "A", 0},     {"AA + 1", "A", -1},     {"1 + A", "A", 4},       {"1 + A  ", "A", 4},
      {"(A)+1", "A", 1},     {"X.A + 1", "A", -1},    {"B_A + 1", "A", -1},    {"A1 + A", "A", 5},
      {"a + 1", "A", -1},    {"Round(A)", "A", 6},    {"A=1", "A", 0},         {"A>1", "A", 0},
      {"A<1", "A", -1},      {"Total/A", "A", 6},     {"", "A", -1},           {"A-B", "A", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindNameReference(QString::fromUtf8(c.expression), QString::fromUtf8(c.name)), c.at) << c.expression;
  // An opening bracket ends a name, so A(1) is replaced, while AA and X.A stay because they are
  // other names.
  EXPECT_EQ(ReplaceNameReferences(QStringLiteral("A + AA * A(1) + X.A"), QStringLiteral("A"), QStringLiteral("Total")),
            QStringLiteral("Total + AA * Total(1) + X.A"));
}

TEST(ObjectEditing, WholeTextAndCompleteness)
{
  struct Case {
    TObjectText text;
    QString whole;
    bool complete;
  };
  // The fourth value picks the aggregate function: 0 writes SUM, 1 MIN, 4 COUNT and 6 LAST. An
  // expression is complete when both name and body are filled. An aggregate needs a field, but its
  // condition may stay empty, which leaves the brackets empty too.
  const Case cases[] = {
      {{true, "B", "A * 2", 0, "", ""}, "B := A * 2", true},
      {{true, "B", "", 0, "", ""}, "B := ", false},
      {{true, "", "1", 0, "", ""}, " := 1", false},
      {{false, "Total", "", 0, "Amount", ""}, "Total := SUM[Amount()]", true},
      {{false, "N", "", 4, "Amount", "Amount > 0"}, "N := COUNT[Amount(Amount > 0)]", true},
      {{false, "L", "", 6, "Date", ""}, "L := LAST[Date()]", true},
      {{false, "M", "", 1, "", ""}, "M := MIN[()]", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text.WholeText(), c.whole);
    EXPECT_EQ(c.text.Complete(), c.complete) << c.whole.toStdString();
  }
  // An object's kind number is not its position in the function list, so it is mapped: kind 2
  // becomes item 3, the same item that writes AVG in the window test below.
  EXPECT_EQ(AggregateItemOfKind(2), 3) << "AVG is the item Средно";
  EXPECT_EQ(AggregateItemOfKind(11), 6);
}

TEST(ObjectEditing, RenameAsksUntilAgreedThenChangesTheRest)
{
  TListOfObjects list;
  add(list, "A := 1");
  add(list, "B := A * 2");
  add(list, "C := AA + 1");
  add(list, "D := A + B");
  add(list, "E := A / 3");
  int asked = 0;
  QString own = QStringLiteral("1");
  // The callback refuses once and then agrees. B is asked about first and stays. D is asked about
  // second and changes, and from then on the agreement holds, so E changes unasked. C mentions
  // only AA and raises no question. That makes two questions and two changed objects.
  const int changed = RenameObjectReferences(list, list.At(0), own, "A", "Total", [&asked] { return ++asked > 1; });
  EXPECT_EQ(asked, 2) << "No for B, Yes for D, E without a question";
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(textOf(list, "B"), QStringLiteral("B := A * 2"));
  EXPECT_EQ(textOf(list, "C"), QStringLiteral("C := AA + 1"));
  EXPECT_EQ(textOf(list, "D"), QStringLiteral("D := Total + B"));
  EXPECT_EQ(textOf(list, "E"), QStringLiteral("E := Total / 3"));
}

TEST_F(ObjectEditorsWindows, AggregatePageBuildsTheWholeTextLive)
{
  TListOfObjects list;
  // A null object means a new one is being made; passing an object from the list edits that one.
  TObjCreate editor(nullptr, nullptr, &list);
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("Създаване на обект"));
  EXPECT_EQ(editor.Function->currentText(), QStringLiteral("Сума"));
  EXPECT_FALSE(editor.OkButton->isEnabled());
  editor.AggregatePage->click();
  editor.NameEdit->setText(QStringLiteral("Total"));
  EXPECT_FALSE(editor.OkButton->isEnabled()) << "no field yet";
  editor.FieldEdit->setText(QStringLiteral("Amount"));
  EXPECT_EQ(editor.WholeText->toPlainText(), QStringLiteral("Total := SUM[Amount()]"));
  EXPECT_TRUE(editor.OkButton->isEnabled());
  // Item 3 is AVG. The index goes by the order of the combo box, so reordering its items changes
  // what this line selects.
  editor.Function->setCurrentIndex(3);
  editor.Condition->setPlainText(QStringLiteral("Amount > 0"));
  EXPECT_EQ(editor.WholeText->toPlainText(), QStringLiteral("Total := AVG[Amount(Amount > 0)]"));
  // The name is shared by both pages but the body is not: the expression page is still empty, so
  // the text falls back to "Total := " and OK is switched off again.
  editor.ExpressionPage->click();
  EXPECT_EQ(editor.WholeText->toPlainText(), QStringLiteral("Total := "));
  EXPECT_FALSE(editor.OkButton->isEnabled());
}

// The stored text is taken apart into name, function, field and condition, and the last check puts
// it together again. The round trip has to give the identical text, quotes in the condition
// included, or opening an object would already alter it.
TEST_F(ObjectEditorsWindows, AnExistingAggregateOpensOnItsParts)
{
  TListOfObjects list;
  add(list, "Big := MAX[Amount(Kind = 'X')]", false);
  TObjCreate editor(nullptr, list.At(0), &list);
  EXPECT_FALSE(editor.IsExpressionPage());
  EXPECT_EQ(editor.NameEdit->text(), QStringLiteral("Big"));
  EXPECT_EQ(editor.Function->currentText(), QStringLiteral("Максимум"));
  EXPECT_EQ(editor.FieldEdit->text(), QStringLiteral("Amount"));
  EXPECT_EQ(editor.Condition->toPlainText(), QStringLiteral("Kind = 'X'"));
  EXPECT_EQ(editor.WholeText->toPlainText(), QStringLiteral("Big := MAX[Amount(Kind = 'X')]"));
}

TEST_F(ObjectEditorsWindows, RenamingCarriesTheNewNameIntoReferringObjects)
{
  TListOfObjects list;
  add(list, "A := 5");
  add(list, "B := A * 2");
  add(list, "C := AA + 1");
  TObjCreate editor(nullptr, list.At(0), &list);
  editor.NameEdit->setText(QStringLiteral("Total"));
  // One answer is enough: B is the only object that refers to A, as the AA in C is a different
  // name.
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(editor.Confirm());
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{"Съществуват обекти, които се позовават на този обект!\rДа бъдат ли променени така, че да "
                        "използват новото име?"});
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_EQ(textOf(list, "B"), QStringLiteral("B := Total * 2"));
  EXPECT_EQ(textOf(list, "C"), QStringLiteral("C := AA + 1"));
}

TEST_F(ObjectEditorsWindows, ATakenNameOrAParseErrorKeepsTheWindowOpen)
{
  TListOfObjects list;
  add(list, "Total := 1");
  add(list, "Other := 2");
  {
    TObjCreate editor(nullptr, nullptr, &list);
    // Names are compared without regard to case here, so "total" collides with the existing
    // "Total", although references inside expressions are matched case-sensitively.
    editor.NameEdit->setText(QStringLiteral("total"));
    editor.Expression->setPlainText(QStringLiteral("3"));
    ScriptedAnswers::push(mrOk);
    EXPECT_FALSE(editor.Confirm());
    EXPECT_EQ(ScriptedAnswers::answered(), QStringList{"Обект с името \"total\" вече съществува!"});
    EXPECT_NE(editor.result(), QDialog::Accepted);
  }
  {
    ScriptedAnswers::clear();
    TObjCreate editor(nullptr, list.At(1), &list);
    editor.NameEdit->setText(QStringLiteral("Total"));
    ScriptedAnswers::push(mrOk);
    EXPECT_FALSE(editor.Confirm()) << "a renamed object may not take another's name";
    EXPECT_EQ(textOf(list, "Other"), QStringLiteral("Other := 2"));
  }
  {
    // The answered messages add up until cleared. Without this the comparison below would also
    // find the message of the previous block.
    ScriptedAnswers::clear();
    TObjCreate editor(nullptr, nullptr, &list);
    editor.NameEdit->setText(QStringLiteral("Net-Total"));
    editor.Expression->setPlainText(QStringLiteral("3"));
    ScriptedAnswers::push(mrOk);
    EXPECT_FALSE(editor.Confirm());
    EXPECT_EQ(ScriptedAnswers::answered(), QStringList{"Името \"Net-Total\" е недопустимо!"});
    // The count is still that of the two objects added at the start, so none of the refused
    // windows put anything into the list.
    EXPECT_EQ(list.Count(), 2);
  }
}

TEST_F(ObjectEditorsWindows, CellModeOfANumberColumnPutsTheObjectAndCloses)
{
  TListOfObjects list;
  add(list, "First := 1");
  add(list, "Total := 2");
  // The first flag tells a text column from a number column and the second switches cell mode on.
  // The string is the cell's present content, from which the current object is found.
  TMemoEd editor(nullptr, false, true, QStringLiteral("(Total)"), &list);
  EXPECT_EQ(editor.CurrentName(), QStringLiteral("Total")) << "the cell's object is current";
  EXPECT_FALSE(editor.InWordsButton->isEnabled());
  EXPECT_EQ(editor.CancelButton->text(), QStringLiteral("Отказ"));
  editor.GoToObject(QStringLiteral("First"));
  editor.ChooseCurrent();
  EXPECT_EQ(editor.ValueEdit->text(), QStringLiteral("(First)")) << "the old text is replaced";
  EXPECT_EQ(editor.result(), QDialog::Accepted);
}

// A text cell may mix words with object references, so choosing an object inserts at the caret and
// leaves the window open for more. A number cell holds a single reference and closes at once.
TEST_F(ObjectEditorsWindows, CellModeOfATextColumnInsertsAtTheCaretAndStays)
{
  TListOfObjects list;
  add(list, "Total := 2");
  TMemoEd editor(nullptr, true, true, QStringLiteral("Сума:  лв."), &list);
  // Position 6 lies between the two blanks after the colon, so the reference gets one blank on
  // either side.
  editor.ValueEdit->setCursorPosition(6);
  editor.ChooseCurrent();
  EXPECT_EQ(editor.ValueEdit->text(), QStringLiteral("Сума: (Total) лв."));
  EXPECT_NE(editor.result(), QDialog::Accepted);
  EXPECT_TRUE(editor.InWordsButton->isEnabled());
  editor.ValueEdit->setCursorPosition(0);
  editor.InWordsButton->click();
  EXPECT_EQ(editor.ValueEdit->text(), QStringLiteral("InWords[(Total);;;]Сума: (Total) лв."));
}

TEST_F(ObjectEditorsWindows, ListModeCopiesAndDeletesObjects)
{
  TListOfObjects list;
  add(list, "A := 1");
  TMemoEd editor(nullptr, false, false, QString(), &list);
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("Списък на обектите"));
  EXPECT_EQ(editor.CancelButton->text(), QStringLiteral("Изход"));
  // The window is never shown in this test, so isVisible() would be false for every child.
  // isVisibleTo() asks whether the button would appear along with its window.
  EXPECT_FALSE(editor.OkButton->isVisibleTo(&editor));
  EXPECT_TRUE(editor.EditButton->isEnabled());
  editor.CopyObject();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(textOf(list, "CopyOfA"), QStringLiteral("CopyOfA := 1"));
  EXPECT_EQ(editor.CurrentName(), QStringLiteral("CopyOfA"));
  ScriptedAnswers::push(mrNo);
  editor.DeleteObject();
  EXPECT_EQ(list.Count(), 2);
  ScriptedAnswers::push(mrYes);
  editor.DeleteObject();
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{"Сигурни ли сте че искате да изтриете обекта\"CopyOfA\" ?",
                         "Сигурни ли сте че искате да изтриете обекта\"CopyOfA\" ?"}));
  ASSERT_FALSE(ScriptedAnswers::asked().isEmpty());
  EXPECT_EQ(ScriptedAnswers::asked().last().defaultButton, mbNo) << "Enter keeps what would be deleted";
  EXPECT_EQ(list.Count(), 1);
  // The grid's data set is a second copy of the list's content and has to lose its row together
  // with the object.
  EXPECT_EQ(editor.Mem()->recordCount(), 1);
  // The remaining object goes as well, to reach the empty list, where there is no current object
  // for the edit button.
  ScriptedAnswers::push(mrYes);
  editor.DeleteObject();
  EXPECT_FALSE(editor.EditButton->isEnabled()) << "nothing to edit";
}

TEST_F(ObjectEditorsWindows, AddingThroughTheObjectEditor)
{
  TListOfObjects list;
  TMemoEd editor(nullptr, false, false, QString(), &list);
  // AddObject does not return until its window closes, so the filling and the click on OK have to
  // be registered beforehand.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* create = qobject_cast<TObjCreate*>(w);
    ASSERT_NE(create, nullptr);
    create->AggregatePage->click();
    create->NameEdit->setText(QStringLiteral("Total"));
    create->FieldEdit->setText(QStringLiteral("Amount"));
    create->OkButton->click();
  });
  editor.AddObject();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.At(0)->IsExpression);
  // The function was left on its first item, the sum. The stored kind is 1 and not the item's
  // index 0.
  EXPECT_EQ(list.At(0)->Kind(), 1);
  EXPECT_EQ(editor.Mem()->fieldByName("Expression")->asString(), QStringLiteral("SUM[Amount()]"));
}

TEST_F(ObjectEditorsWindows, ValuesComeFromOneRunOfTheReport)
{
  MemDataSet result;
  result.addField(QStringLiteral("Amount"), FieldType::Float);
  result.open();
  for (double v : {10.0, 20.5}) {
    result.append();
    result.field(0)->setAsFloat(v);
    result.post();
  }
  TListOfObjects list;
  // Over the two rows Total is 10 + 20.5 = 30.5 and Twice is 61. Bad names a field the result does
  // not have and ends without a value, without stopping the others.
  add(list, "Total := SUM[Amount()]", false);
  add(list, "Twice := Total * 2");
  add(list, "Bad := SUM[Missing()]", false);
  int runs = 0;
  TObjectEditContext context;
  context.runReport = [&] {
    ++runs;
    return &result;
  };
  TMemoEd editor(nullptr, false, false, QString(), &list, context);
  editor.GoToObject(QStringLiteral("Twice"));
  editor.EvaluateAll();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(editor.CurrentName(), QStringLiteral("Twice")) << "the current row stays current";
  // Reading a value moves the current row, so the check that the row stayed on Twice has to come
  // first. After the reads below the current row is Bad.
  auto value = [&editor](const char* name) {
    editor.GoToObject(QLatin1String(name));
    return editor.Mem()->fieldByName(QStringLiteral("Value"))->value();
  };
  EXPECT_DOUBLE_EQ(value("Twice").toDouble(), 61.0);
  EXPECT_DOUBLE_EQ(value("Total").toDouble(), 30.5) << "computed on the way";
  EXPECT_FALSE(value("Bad").isValid());
  // The other button keeps what has values and computes the rest.
  list.FindByName(QStringLiteral("Total"))->ClearValue();
  // Total's value was cleared just before, so the report has to run a second time to get it back,
  // even though Total is not the current row.
  editor.EvaluateCurrent();
  EXPECT_EQ(runs, 2);
  EXPECT_DOUBLE_EQ(value("Total").toDouble(), 30.5);
}

} // namespace ObjectEditorsTest

namespace ObjectEditorsTest {

TEST_F(ObjectEditorsWindows, ExistingObjectIsAppendedToTheExpression)
{
  TListOfObjects list;
  add(list, "Base := 100");
  add(list, "Rate := 0.2");
  TObjCreate editor(nullptr, nullptr, &list);
  editor.NameEdit->setText(QStringLiteral("Tax"));
  editor.Expression->setPlainText(QStringLiteral("Base * "));
  // The chooser is the list window opened for picking, with OK visible. Choosing there hands back
  // the bare name Rate, without the brackets that a report cell gets.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* chooser = qobject_cast<TMemoEd*>(w);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->OkButton->isVisible());
    EXPECT_EQ(chooser->CancelButton->text(), QStringLiteral("Отказ"));
    chooser->GoToObject(QStringLiteral("Rate"));
    chooser->ChooseCurrent();
  });
  editor.AppendExistingObject();
  EXPECT_EQ(editor.Expression->toPlainText(), QStringLiteral("Base * Rate"));
  EXPECT_EQ(editor.Expression->textCursor().position(), 11) << "the caret at the end";
  EXPECT_EQ(editor.WholeText->toPlainText(), QStringLiteral("Tax := Base * Rate"));
}

// Covers finding the word being typed before the caret, and inserting a value, which opens two
// choosers one after the other: one for the field, one for its distinct values.
TEST_F(ObjectEditorsWindows, ConditionHelpers)
{
  TListOfObjects list;
  MemDataSet source;
  source.addField(QStringLiteral("Kind"), FieldType::String, 10);
  source.open();
  for (const char* kind : {"B", "A", "B"}) {
    source.append();
    source.field(0)->setAsString(QLatin1String(kind));
    source.post();
  }
  TSprDescription description;
  auto field = std::make_unique<TFieldRef>();
  field->Name = QStringLiteral("Kind");
  field->FieldType = 7;
  description.Fields.Add(std::move(field));
  TObjectEditContext context;
  context.description = &description;
  // The values are read from source on each call, so source has to stay alive as long as the
  // editor can ask for them.
  context.distinctValues = [&source](const QString& name) {
    return DistinctValueList(source, *source.fieldByName(name));
  };
  TObjCreate editor(nullptr, nullptr, &list, context);
  editor.AggregatePage->click();
  struct Case {
    const char* text;
    const char* word;
  };
  // The word ends at the caret and starts after the nearest blank or bracket. A trailing blank
  // gives an empty word, and so do Cyrillic letters, which do not count as part of a field name.
  const Case cases[] = {{"Kind = ", ""}, {"(Kin", "Kin"}, {"Amount > 1 and Ki", "Ki"}, {"Вид", ""}};
  for (const Case& c : cases) {
    editor.Condition->setPlainText(QString::fromUtf8(c.text));
    // setPlainText() puts the caret back at the start, where there is no word before it, so it is
    // moved to the end first.
    editor.Condition->moveCursor(QTextCursor::End);
    EXPECT_EQ(editor.WordBeforeCaret(), QString::fromUtf8(c.word)) << c.text;
  }
  editor.Condition->setPlainText(QStringLiteral("Kind = "));
  editor.Condition->moveCursor(QTextCursor::End);
  // The field chooser, then the distinct values (A, B) of the field.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* fields = qobject_cast<Tchst*>(w);
    ASSERT_NE(fields, nullptr);
    fields->btnOk->click();
    // Registered inside the first callback because the second chooser opens only after the first
    // has closed. OK is already clicked, but the first window's modal loop cannot finish until
    // this callback returns.
    ModalDriver::onNextModal([](QWidget* v) {
      auto* values = qobject_cast<Tchst*>(v);
      ASSERT_NE(values, nullptr);
      EXPECT_EQ(values->Grid->GetDataSet()->recordCount(), 2);
      values->Grid->GetDataSet()->last();
      values->btnOk->click();
    }, w);
  });
  editor.InsertValue();
  EXPECT_EQ(editor.Condition->toPlainText(), QStringLiteral("Kind = 'B'")) << "a text value between single quotes";
  // Name and field were never filled, so their places in the whole text stay empty while the
  // condition is still shown.
  EXPECT_EQ(editor.WholeText->toPlainText(), QStringLiteral(" := SUM[(Kind = 'B')]"));
}

} // namespace ObjectEditorsTest
