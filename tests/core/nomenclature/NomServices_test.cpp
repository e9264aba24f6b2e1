#include "MemDataSet.h"
#include "NomCommonU.h"
#include "NomFieldsSettingsUNames.h"
#include "TestLibBinding.h"

#include "QorXmlNode.h"

#include <gtest/gtest.h>

namespace NomServicesTest {

// The stand-ins of the modules in the library folder, kept loaded so that
// what they recorded can be read back.
class NomServices : public TestLibBinding {
protected:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    // The message text gathers across calls and is compared exactly or expected to be empty, so
    // nothing may be left over from an earlier test.
    QuietProcessingMessage.clear();
    for (const char* lib : {"Lindorm.dll", "Wexmor", "Femrad"}) {
      // A library is held before its record is cleared, because the record lives in the loaded
      // module.
      hold(QString::fromLatin1(lib));
      clearCalls(QString::fromLatin1(lib));
    }
  }
  // Scripts the chooser answer of a nomenclature stand-in.
  static void scriptChoice(const char* library, bool result, int id, const QList<int>& ids)
  {
    using Script = void(bool, int, const QList<int>&);
    // The lookup gives an untyped address, so the Script type must match the signature of the
    // export exactly; the compiler cannot check it. The assertion leaves only this helper, not the
    // test that called it.
    auto* script = reinterpret_cast<Script*>(FindLoadedDllFunction(QString::fromLatin1(library), "ScriptChoice"));
    ASSERT_NE(script, nullptr) << library;
    script(result, id, ids);
  }
  static void scriptNextNumber(qint64 number)
  {
    auto* script = reinterpret_cast<void (*)(qint64)>(FindLoadedDllFunction(QStringLiteral("Lindorm.dll"),
                                                                            "ScriptNextNumber"));
    ASSERT_NE(script, nullptr);
    script(number);
  }
};

// The kind picks the module and the number travels as an extra line after the caller's text: kind
// 1 with 5 adds UserNomID=5, kind 2 with 8 adds UserStrID=8. An empty text leaves nothing before
// the line break. For kind 0 the number picks the export, so number 8 reaches ShowPeople with the
// text unchanged.
TEST_F(NomServices, ShowNomByTypeAndNumberReachesTheModuleWithItsText)
{
  ShowNom(0, 10, QString());
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  ShowNom(1, 5, QString());
  ShowNom(2, 8, QStringLiteral("ReadOnly=True"));
  EXPECT_EQ(calls(QStringLiteral("Wexmor")),
            (QStringList{QStringLiteral("ShowUserNom \rUserNomID=5"), QStringLiteral("ShowUserStr ReadOnly=True\rUserStrID=8")}));
  ShowNom(0, 8, QStringLiteral("A=1"));
  EXPECT_EQ(calls(QStringLiteral("Femrad")), QStringList{QStringLiteral("ShowPeople A=1")});
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

TEST_F(NomServices, ChoosersHandTheirTextToTheModuleAndReturnItsChoice)
{
  // One scripted answer serves both choosers: the element chooser takes 77 from it and the group
  // chooser takes the list 5, 6.
  scriptChoice("Wexmor", true, 77, {5, 6});
  int id = 3;
  EXPECT_TRUE(GetElement(2, 31, QStringLiteral("GroupFilterID=4"), id));
  EXPECT_EQ(id, 77);
  // The list goes both ways. The module receives 1 as the present choice, and the answer replaces
  // it, giving 5, 6 and not 1, 5, 6.
  QList<int> ids{1};
  EXPECT_TRUE(GetNomGroups(1, 6, QString(), &ids));
  EXPECT_EQ(ids, (QList<int>{5, 6}));
  EXPECT_EQ(calls(QStringLiteral("Wexmor")),
            (QStringList{QStringLiteral("OneChoiceUserStr 3 GroupFilterID=4\rUserStrID=31"),
                         QStringLiteral("GroupMultiChoiceUserNom 1 \rUserNomChList=6")}));
  // A module that answers False leaves the caller's ID and list alone.
  scriptChoice("Femrad", false, 99, {9});
  id = 4;
  EXPECT_FALSE(GetElement(0, 8, QString(), id));
  EXPECT_FALSE(GetNomGroups(0, 8, QString(), &ids));
  EXPECT_EQ(id, 4);
  EXPECT_EQ(ids, (QList<int>{5, 6}));
  scriptChoice("Femrad", true, 12, {});
  EXPECT_TRUE(GetNomGroup(0, 8, QStringLiteral("X=1"), id));
  EXPECT_EQ(id, 12);
  // Only the last call is compared, because the two refused choosers above were recorded by the
  // same module.
  EXPECT_EQ(calls(QStringLiteral("Femrad")).last(), QStringLiteral("GroupChoicePeople 4 X=1"));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

TEST_F(NomServices, DetailAndWindowBridgesPassTheirArguments)
{
  // The same script feeds both choosers: the single choice turns 6 into 30 and the multiple choice
  // turns 2 into 31, 32. The record shows the values as they were sent, after the master ID 4: "4
  // 6 B=2" and "4 2 " with an empty text at the end.
  scriptChoice("Femrad", true, 30, {31, 32});
  EXPECT_TRUE(ShowForm("Femrad", "ShowPeopleForm"));
  EXPECT_TRUE(ShowDetailNom("Femrad", "ShowPeopleDocs", 4, QStringLiteral("A=1")));
  int id = 6;
  QList<int> ids{2};
  EXPECT_TRUE(DetailNomOneChoice("Femrad", "OneChoicePeopleDoc", 4, id, QStringLiteral("B=2")));
  EXPECT_TRUE(DetailNomMultiChoice("Femrad", "MultiChoicePeopleDoc", 4, &ids, QString()));
  EXPECT_EQ(id, 30);
  EXPECT_EQ(ids, (QList<int>{31, 32}));
  EXPECT_EQ(calls(QStringLiteral("Femrad")),
            (QStringList{QStringLiteral("ShowPeopleForm"), QStringLiteral("ShowPeopleDocs 4 A=1"),
                         QStringLiteral("OneChoicePeopleDoc 4 6 B=2"), QStringLiteral("MultiChoicePeopleDoc 4 2 ")}));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
  // A missing export is reported by the binder and changes nothing.
  EXPECT_FALSE(ShowDetailNom("Femrad", "ShowDetails", 4, QString()));
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открита процедурата \"ShowDetails\" в модул \"Femrad\"!"));
  EXPECT_FALSE(DetailNomOneChoice("NoSuchModule", "OneChoiceDetail", 4, id, QString()));
  EXPECT_FALSE(DetailNomMultiChoice("NoSuchModule", "MultiChoiceDetail", 4, &ids, QString()));
  EXPECT_FALSE(ShowForm("NoSuchModule", "ShowForm"));
  EXPECT_EQ(id, 30);
  EXPECT_EQ(ids, (QList<int>{31, 32}));
}

TEST_F(NomServices, AutomaticNumbersComeFromTheCommonModule)
{
  scriptNextNumber(1042);
  // The number is passed by reference and carried on: the first call sends 5 and gets 1042, so the
  // call by date is recorded with 1042.
  qint64 number = 5;
  EXPECT_EQ(GetAutoNom(3, number), QStringLiteral("N-1042"));
  EXPECT_EQ(number, 1042);
  EXPECT_EQ(GetAutoNomByDate(3, QDate(2026, 3, 1), number), QStringLiteral("N-1042/2026-03-01"));
  EXPECT_TRUE(CancelAutoNom(3, 1042));
  EXPECT_FALSE(CancelAutoNomByDate(3, QDate(2026, 3, 1), 0));
  EXPECT_EQ(GetAutoNomInitType(5), 2);
  EXPECT_EQ(calls(QStringLiteral("Lindorm.dll")),
            (QStringList{QStringLiteral("GetNextNom 3 5"), QStringLiteral("GetNextNomByDate 3 2026-03-01 1042"),
                         QStringLiteral("CancelNom 3 1042"), QStringLiteral("CancelNomByDate 3 2026-03-01 0"),
                         QStringLiteral("GetAutoNomInitType 5")}));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();
}

TEST_F(NomServices, WithoutTheCommonModuleNumbersAreEmptyAfterOneMessage)
{
  // The held libraries are released before the folder changes, so that the lookup does not meet a
  // module that is still loaded.
  releaseHeld();
  SetLibraryFolder(QStringLiteral("/nonexistent-folder"));
  qint64 number = 5;
  EXPECT_EQ(GetAutoNom(3, number), QString());
  EXPECT_EQ(number, 5);
  EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Не е открит модулът \"Lindorm.dll\"!"));
  QuietProcessingMessage.clear();
  EXPECT_FALSE(CancelAutoNom(3, 5));
  EXPECT_EQ(GetAutoNomInitType(3), 0);
  // The message was cleared after the first failure, so the two calls since then must account for
  // exactly two mentions of the module.
  EXPECT_EQ(QuietProcessingMessage.count(QStringLiteral("\"Lindorm.dll\"")), 2) << QuietProcessingMessage.toStdString();
}

TEST_F(NomServices, NomenclatureXMLBridgesHandTheNodeOn)
{
  QorXmlNode node(QStringLiteral("Contr"));
  node.setAttribute(QStringLiteral("ID"), 41);
  int id = 0;
  bool found = false;
  EXPECT_TRUE(FindInNomByIXMLNode(&node, 1, 2, true, id, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(id, 41);
  // The nodes are prepared between the initialization and the finalization, and the record must
  // show this same order.
  PrepareNomInitialization();
  PrepareNomIXMLNode(QStringLiteral("a"), QStringLiteral("b"), 4, false, {QStringLiteral("x"), QStringLiteral("y")}, &node);
  PrepareNomIXMLNode2(QStringLiteral("a"), QStringLiteral("b"), 4, true, {QStringLiteral("x")}, {QStringLiteral("z")}, &node);
  PrepareNomFinalization();
  EXPECT_EQ(calls(QStringLiteral("Lindorm.dll")),
            (QStringList{QStringLiteral("FindInNomenkByIXMLNode Contr 1 2 1 0"), QStringLiteral("PrepareNomenkInitialization"),
                         QStringLiteral("PrepareNomenkIXMLNode a|b|4|0|x,y|Contr"),
                         QStringLiteral("PrepareNomenkIXMLNode2 a|b|4|1|x|z|Contr"), QStringLiteral("PrepareNomenkFinalization")}));
}

TEST_F(NomServices, TheCommonMultiChooserGivesTheModulesIDs)
{
  MemDataSet rows;
  rows.addField(QStringLiteral("ID"), FieldType::Integer);
  rows.open();
  // Each row is posted separately. The record ends in 2, the number of rows that reached the
  // module, and the chosen IDs are the values 4 and 8 of these rows.
  for (int v : {4, 8}) {
    rows.append();
    rows.field(0)->setAsInteger(v);
    rows.post();
  }
  QList<int> ids;
  EXPECT_TRUE(CommonNomMultiChoice(&ids, QStringLiteral("NoStoreForm=True"), QStringLiteral("Избор"), 7, &rows));
  EXPECT_EQ(ids, (QList<int>{4, 8}));
  EXPECT_EQ(calls(QStringLiteral("Lindorm.dll")),
            QStringList{QStringLiteral("MultiChoiceCommonNom NoStoreForm=True|Избор|7|2")});
}

} // namespace NomServicesTest
