// The saved positions of a report run through the real libGravik.so, bound
// by name: the test plays the runner's part (its step index and the list).
#include "GlobalObjectsU.h"
#include "GravikExports.h"
#include "MemDataSet.h"
#include "MenuChoiceScript.h"
#include "IndFormU.h"
#include "QorInd.h"

#include <gtest/gtest.h>

namespace GravikSavedPositionsTest {

using MenuChoiceScriptTest::ChoiceScript;
using MenuChoiceScriptTest::MenuLibraries;

// Saves copies of two in-memory tables at a step, changes the tables, picks a saved caption in the
// scripted choice form and checks what the tables hold after the return. The fixture looks up both
// procedures by name and shares one position list between them. A trip back takes two calls: goTo
// changes the step index passed to it, and returnTo then calls save with its last argument true,
// which puts the copies back. Calls with that argument false store a position instead.
void addRow(MemDataSet& table, const QString& text)
{
  table.append();
  table.field(0)->setAsString(text);
  table.post();
}

// Reads field 0 of each record by moving the table's own cursor, so the table is left at its end
// afterwards.
QStringList rows(MemDataSet& table)
{
  QStringList out;
  for (table.first(); !table.eof(); table.next())
    out << table.field(0)->asString();
  return out;
}

class GravikSavedPositions : public ::testing::Test {
protected:
  void SetUp() override
  {
    save = libs.gravik<FillDataSetBySaveBMSettingsProc>("FillDataSetBySaveBMSettings");
    goTo = libs.gravik<FillDataSetByGoToBMSettingsProc>("FillDataSetByGoToBMSettings");
    // A fatal failure in SetUp keeps the test body from running, so no test calls through a null
    // pointer.
    ASSERT_TRUE(save && goTo);
    // The label differs from the field name, so a restore that lost it would show.
    source->addField(QStringLiteral("Name"), FieldType::WideString, 30)->setDisplayLabel(QStringLiteral("Име"));
    source->open();
    addRow(*source, QStringLiteral("a"));
    params->addField(QStringLiteral("Period"), FieldType::WideString, 10);
    params->open();
    addRow(*params, QStringLiteral("2024"));
  }
  // The runner after a GoToBM step: when the index moved it continues at
  // that SaveBM step with Returning.
  void returnTo(int step, const QString& caption) { save(&positions, sourcePtr, paramsPtr, step, caption, true); }

  // Declared first, so it is destroyed last: the library folder is reset after the positions and
  // tables are gone.
  MenuLibraries libs;
  FillDataSetBySaveBMSettingsProc* save = nullptr;
  FillDataSetByGoToBMSettingsProc* goTo = nullptr;
  TSaveBMObjList positions;
  std::unique_ptr<MemDataSet> source = std::make_unique<MemDataSet>(), params = std::make_unique<MemDataSet>();
  // Initialised from the owners above, so the order of these members matters. The tests pass these
  // pointers to save and later compare one with its owner to see that the table was not swapped.
  MemDataSet* sourcePtr = source.get();
  MemDataSet* paramsPtr = params.get();
  TQorInd indicator;
};

TEST_F(GravikSavedPositions, GoingBackRestoresTheSavedCopiesEveryTime)
{
  save(&positions, sourcePtr, paramsPtr, 2, QStringLiteral("След филтъра"), false);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0]->StepIndex, 2);
  // Two rounds use the same position. In the second the source holds a and c before the return,
  // and must again come back as a alone.
  for (const char* later : {"b", "c"}) {
    // the later steps change the tables
    addRow(*source, QString::fromLatin1(later));
    params->edit();
    params->field(0)->setAsString(QStringLiteral("2025"));
    params->post();
    int step = 5;
    {
      // The block ends the script before the return: its destructor fails the test if an answer
      // was left unused.
      ChoiceScript script({QStringLiteral("След филтъра")});
      goTo(&positions, QStringLiteral("Назад"), step, &indicator);
      EXPECT_EQ(script.shown, (QStringList{QStringLiteral("Назад: След филтъра | Изход от \"Назад\"")}));
    }
    // Fatal, because the return below is made with this step.
    ASSERT_EQ(step, 2);
    returnTo(step, QStringLiteral("След филтъра"));
    EXPECT_EQ(rows(*source), (QStringList{QStringLiteral("a")}));
    EXPECT_EQ(rows(*params), (QStringList{QStringLiteral("2024")}));
    EXPECT_EQ(source->field(0)->displayLabel(), QStringLiteral("Име"));
    // the same tables, the position kept for the next return
    EXPECT_EQ(sourcePtr, source.get());
    EXPECT_EQ(positions.size(), 1u);
  }
}

TEST_F(GravikSavedPositions, GoingBackToTheFirstOfTwoRemovesTheSecondAndPassingItSavesAgain)
{
  save(&positions, sourcePtr, paramsPtr, 2, QStringLiteral("Първа"), false);
  addRow(*source, QStringLiteral("b"));
  // The first position holds a, this one a and b, so the copies can be told apart.
  save(&positions, sourcePtr, paramsPtr, 4, QStringLiteral("Втора"), false);
  int step = 6;
  {
    ChoiceScript script({QStringLiteral("Първа")});
    goTo(&positions, QStringLiteral("Връщане"), step, &indicator);
    EXPECT_EQ(script.shown,
              (QStringList{QStringLiteral("Връщане: Първа | Втора | Изход от \"Връщане\"")}));
  }
  ASSERT_EQ(step, 2);
  returnTo(2, QStringLiteral("Първа"));
  // The second position must be gone once the return is done; the size is not checked between goTo
  // and the return.
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0]->Caption, QStringLiteral("Първа"));
  EXPECT_EQ(rows(*source), (QStringList{QStringLiteral("a")}));
  // the run passes the second SaveBM again
  addRow(*source, QStringLiteral("d"));
  // The source now holds a and d, so the new copy must show d and not the b of the removed
  // position.
  save(&positions, sourcePtr, paramsPtr, 4, QStringLiteral("Втора"), false);
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(rows(*positions[1]->SourceCopy), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
}

TEST_F(GravikSavedPositions, AReturningStepWithoutAPositionKeepsItsTables)
{
  save(&positions, sourcePtr, paramsPtr, 2, QStringLiteral("Първа"), false);
  addRow(*source, QStringLiteral("b"));
  // The one position belongs to step 2, so a return to step 3 finds nothing to restore, and adds
  // nothing either.
  returnTo(3, QStringLiteral("Друга"));
  EXPECT_EQ(rows(*source), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(rows(*params), (QStringList{QStringLiteral("2024")}));
  EXPECT_EQ(positions.size(), 1u);
  // no list at all changes nothing either
  save(nullptr, sourcePtr, paramsPtr, 2, QStringLiteral("Първа"), true);
  EXPECT_EQ(rows(*source).size(), 2);
}

TEST_F(GravikSavedPositions, ExitCancelAndAnEmptyListLeaveTheStep)
{
  int step = 7;
  {
    // With no answers, a form that did appear would fail the test.
    ChoiceScript script; // nothing shown without positions
    goTo(&positions, QStringLiteral("Назад"), step, &indicator);
    goTo(nullptr, QStringLiteral("Назад"), step, &indicator);
  }
  EXPECT_EQ(step, 7);
  save(&positions, sourcePtr, paramsPtr, 2, QStringLiteral("Първа"), false);
  {
    ChoiceScript script({QStringLiteral("Изход от \"Назад\"")});
    goTo(&positions, QStringLiteral("Назад"), step, &indicator);
  }
  EXPECT_EQ(step, 7);
  // Choosing the exit entry and rejecting the form both keep step 7, but only the rejection below
  // sets Stopped.
  EXPECT_FALSE(indicator.Stopped);
  {
    ChoiceScript script({QString()});
    goTo(&positions, QStringLiteral("Назад"), step, &indicator);
  }
  EXPECT_EQ(step, 7);
  EXPECT_TRUE(indicator.Stopped);
  EXPECT_EQ(positions.size(), 1u);
}

} // namespace GravikSavedPositionsTest
