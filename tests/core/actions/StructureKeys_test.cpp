/*
 * Sends XML actions with ActionID 15 through ExecuteVelAction and checks what reaches a test
 * library that records its calls. SetUp loads the library, empties its record and inserts four
 * description rows; a test then reads the recorded call or the quiet-processing message. The
 * descriptions settle each field's type and size, while the XML elements settle order and values.
 */
#include "ExportFuncU.h"
#include "GlobalUClock.h"
#include "GlobalUVelAction.h"
#include "HostDbFixture.h"

#include "QStringPrint.h"

#include <gtest/gtest.h>

namespace {

// The structure-keys history (action 15): a key table built from the
// user-structure descriptions of the host database.
class StructureKeys : public HostDb {
protected:
  void SetUp() override
  {
    HostDb::SetUp();
    SetLibraryFolder(QStringLiteral(HARVANE_TESTLIB_DIR));
    // Errors are read back from QuietProcessingMessage, so it starts empty and text from earlier
    // work cannot satisfy a test.
    QuietProcessing = true;
    QuietProcessingMessage.clear();
    // The XML carries no date, so the 2024-06-30 in the expected call comes from this fixed clock.
    SetQorNow(QDateTime(QDate(2024, 6, 30), QTime(10, 0)));
    void* proc = nullptr;
    bool loadedHere = false;
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Sovrint"), "TestLibCalls", sovrint_, proc, loadedHere, false));
    recorder()->clear();
    // IDs 7 to 9 belong to period 2 and 10 to period 1, which is what makes P10 unknown to the
    // second test.
    RunSql(pack(), QStringLiteral("INSERT INTO D_US_Desc (ID, Period, NalType, Type, Length) VALUES "
                                  "(7, 2, 3, 2, 20), (8, 2, 3, 3, 0), (9, 2, 3, 1, 0), (10, 1, 3, 2, 5)"));
  }
  void TearDown() override
  {
    FreeDllHandle(sovrint_);
    SetLibraryFolder(QString());
    SetQorNow(QDateTime());
    HostDb::TearDown();
  }
  static QStringList* recorder()
  {
    auto f = reinterpret_cast<QStringList* (*)()>(FindLoadedDllFunction(QStringLiteral("Sovrint"), "TestLibCalls"));
    return f ? f() : nullptr;
  }
  void* sovrint_ = nullptr;
};

TEST_F(StructureKeys, KeyTableFieldsFollowTheDescriptionsAndValuesTheElements)
{
  EXPECT_TRUE(ExecuteVelAction(QStringLiteral(
      "<VelAction><h ActionID=\"15\" StrID=\"4\" IgnoreDocHeadID=\"5\" ToDocDayNo=\"6\" AddParams=\"a=1\">"
      "<StrStateKeys><ID__Obekt Value=\"12\"/><P7 Value=\"Склад\"/><P8 Value=\"\"/><P9 Value=\"3\"/><ID__Nom/>"
      "</StrStateKeys></h></VelAction>")));
  EXPECT_EQ(QuietProcessingMessage, QString());
  ASSERT_NE(recorder(), nullptr);
  const QStringList calls = *recorder();
  ASSERT_EQ(calls.size(), 1);
  // Fields keep the order of the XML elements. An empty Value (P8) and an absent one (ID__Nom)
  // both come out as "~".
  EXPECT_EQ(calls.first(), QStringLiteral("ShowStrAllocHron 2024-06-30 6 5 4 1 [ID__Obekt(TIntegerField,0)=12 "
                                          "P7(TWideStringField,20)=Склад P8(TDateTimeField,0)=~ P9(TIntegerField,0)=3 "
                                          "ID__Nom(TIntegerField,0)=~] a=1"));
}

TEST_F(StructureKeys, ElementWithoutADescriptionStopsTheList)
{
  // P10 is described for another period; X is neither kind of name.
  for (const char* key : {"P10", "X", "P"}) {
    QuietProcessingMessage.clear();
    // P7 is valid and comes first, so the failure has to come from the second element.
    EXPECT_FALSE(ExecuteVelAction(QStringLiteral("<VelAction><h ActionID=\"15\"><StrStateKeys><P7 Value=\"a\"/><%1 "
                                                 "Value=\"1\"/></StrStateKeys></h></VelAction>")
                                      .arg(QString::fromLatin1(key))));
    EXPECT_TRUE(QuietProcessingMessage.startsWith(QStringLiteral("Възникнала е грешка при изпълнение на функционалност!")))
        << QuietProcessingMessage.toStdString();
    EXPECT_TRUE(QuietProcessingMessage.contains(QString::fromLatin1(key))) << QuietProcessingMessage.toStdString();
  }
  // Nothing is recorded although P7 was good: the list is refused before the library is called.
  EXPECT_TRUE(recorder()->isEmpty());
}

} // namespace
