// The hierarchical code chooser: the tree built from the codes, positioning,
// the date and the search, over a host procedure on SQLite and PostgreSQL
// (cases skip when HARVANE_TEST_PGSQL is unset).
#include "ChoiceNomHierShifU.h"

#include "GlobalDBU.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBEditU.h"
#include "QorDateTimePicker.h"
#include "SqlErrors.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSqlError>
#include <QStatusBar>
#include <QTreeWidget>

namespace ChoiceNomHierShifTest {

// The code of each node's parent ("" for the root's children), from the parents list.
QStringList parentCodes(const QStringList& codes)
{
  const QVector<int> parents = CodeTreeParents(codes);
  QStringList out;
  for (int p : parents)
    out << (p == 0 ? QString() : codes.at(p - 1));
  return out;
}

TEST(CodeTree, ParentsFollowTheCurrentPath)
{
  struct Case {
    QStringList codes;
    QStringList parents;
  };
  const Case cases[] = {
      // 1 -> 12 -> 123 and 1 -> 13.
      {{"1", "12", "123", "13"}, {"", "1", "12", "1"}},
      // 21's ancestor 2 is on another path when 21 comes: it goes under the
      // root, and so does 31, whose 3 is not on the path from 21.
      {{"2", "3", "21", "31"}, {"", "", "", ""}},
      {{"2", "3", "31", "312", "32"}, {"", "", "3", "31", "3"}},
      // Several characters shorter, and an empty code under the previous row's parent.
      {{"5", "5001", "", "6"}, {"", "5", "5", ""}},
      {{"", "7"}, {"", ""}},
      {{"A", "A1", "A12", "B"}, {"", "A", "A1", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes.join(QLatin1Char(',')).toStdString());
    EXPECT_EQ(parentCodes(c.codes), c.parents);
  }
}

TEST(CodeTree, CodesCompareAsIntegersWhenBothAreIntegers)
{
  EXPECT_TRUE(CodesEqual(QStringLiteral("0012"), QStringLiteral("12")));
  EXPECT_TRUE(CodesEqual(QStringLiteral("007"), QStringLiteral("7")));
  EXPECT_FALSE(CodesEqual(QStringLiteral("A1"), QStringLiteral("1")));
  EXPECT_TRUE(CodesEqual(QStringLiteral("A1"), QStringLiteral("A1")));
  EXPECT_FALSE(CodesEqual(QStringLiteral("12"), QStringLiteral("123")));
}

// Table Occupations (ID, Kod, Name, ValidFrom as a day number) and the
// procedure "TestSelOccupations" (day): the rows valid from that day on, by code.
class CodeChooser : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    if (!TestDatabase::add(QLatin1String(GetParam()) == QLatin1String("PostgreSQL"), QStringLiteral("codetree"), db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS Occupations"));
    ConfigureConnection(db_);
    CreateHostTables(db_);
    PackAdoConnection = db_;
    RunSql(db_, QStringLiteral("CREATE TABLE Occupations (ID INTEGER PRIMARY KEY, Kod VARCHAR(50), Name VARCHAR(200), "
                               "ValidFrom INTEGER)"));
    const char* rows[][2] = {{"1", "Ръководители"}, {"12", "Директори"}, {"123", "Управители"},
                             {"13", "Началници"},   {"2", "Специалисти"}, {"A1", "Буквен"}};
    for (int i = 0; i < 6; ++i)
      RunSql(db_, QStringLiteral("INSERT INTO Occupations (ID, Kod, Name, ValidFrom) VALUES (?, ?, ?, 0)"),
             {i + 1, QString::fromUtf8(rows[i][0]), QString::fromUtf8(rows[i][1])});
    // Valid only up to a day: listed for earlier dates.
    RunSql(db_, QStringLiteral("INSERT INTO Occupations (ID, Kod, Name, ValidFrom) VALUES (7, '007', 'Стар', -1)"));
    RegisterRowsProcedure(QStringLiteral("TestSelOccupations"), [](const QSqlDatabase&, const QVariantList& p) {
      return TRowsProcedureQuery{
          QStringLiteral("SELECT ID AS \"ID\", Kod AS \"Kod\", Name AS \"Name\" FROM Occupations WHERE "
                         "(ValidFrom = 0 OR ? < 45000) ORDER BY ID"),
          {p.value(0)}};
    });
    QuietProcessing = true;
    QuietProcessingMessage.clear();
  }
  void TearDown() override
  {
    if (!db_.isValid())
      return;
    ClearPendingDbErrors(db_);
    ResetSessionVariables();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("codetree"));
  }
  static QString selectedText(const TChoiceNomHierShif& d)
  {
    return d.TntTreeView1->currentItem() ? d.TntTreeView1->currentItem()->text(0) : QString();
  }
  // A dialog over the procedure on the date, its tree loaded.
  void prepare(TChoiceNomHierShif& d, const QDate& date)
  {
    d.ProcName = QStringLiteral("TestSelOccupations");
    d.RootText = QStringLiteral("НКПД");
    {
      const QSignalBlocker blocker(d.DateTimePicker1);
      d.DateTimePicker1->setDate(date);
    }
    d.OpenDataLinks();
    d.LoadTree();
  }

  QSqlDatabase db_;
  ModalDriver::PlatformLimitWarningsAllowed platformWarnings_;
};

INSTANTIATE_TEST_SUITE_P(Backends, CodeChooser, ::testing::Values("SQLite", "PostgreSQL"));

// The date the tree is current on names its caption in a refusal.
TEST_P(CodeChooser, TheDateIsNamedByItsCaption)
{
  TChoiceNomHierShif d;
  EXPECT_EQ(d.DateTimePicker1->Caption(), QStringLiteral("Актуално от"));
}

TEST_P(CodeChooser, TreeFromTheCodesAndPositioning)
{
  TChoiceNomHierShif d;
  prepare(d, QDate(2030, 1, 1)); // day 47119: the old code is not listed
  QTreeWidgetItem* root = d.TntTreeView1->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), QStringLiteral("НКПД"));
  EXPECT_EQ(TChoiceNomHierShif::NodeData(root).Kod, QStringLiteral("0"));
  ASSERT_EQ(root->childCount(), 3); // 1, 2, A1
  QTreeWidgetItem* one = root->child(0);
  EXPECT_EQ(one->text(0), QStringLiteral("1   Ръководители"));
  ASSERT_EQ(one->childCount(), 2);
  EXPECT_EQ(one->child(0)->child(0)->text(0), QStringLiteral("123   Управители"));
  EXPECT_EQ(one->child(1)->text(0), QStringLiteral("13   Началници"));
  EXPECT_EQ(d.dsetNom->fieldByName(QStringLiteral("Kod"))->displayLabel(), QStringLiteral("Код"));
  EXPECT_FALSE(d.dsetNom->fieldByName(QStringLiteral("ID"))->visible);

  d.Pozicia(QStringLiteral("0013"));
  EXPECT_EQ(selectedText(d), QStringLiteral("13   Началници"));
  EXPECT_EQ(d.StatusBar1->currentMessage(), QStringLiteral("13   Началници"));
  d.Pozicia(QStringLiteral("A1")); // a letter no longer raises
  EXPECT_EQ(selectedText(d), QStringLiteral("A1   Буквен"));

  // An earlier date lists "007" again and reloads the tree; "7" finds it.
  d.DateTimePicker1->setDate(QDate(2020, 1, 1));
  EXPECT_FALSE(d.dsetNom->active());
  ASSERT_EQ(d.TntTreeView1->topLevelItem(0)->childCount(), 4);
  d.Pozicia(QStringLiteral("7"));
  EXPECT_EQ(selectedText(d), QStringLiteral("007   Стар"));
}

TEST_P(CodeChooser, ChoiceCancelAndSearch)
{
  // A choice returns the selected entry's code and name.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* d = qobject_cast<TChoiceNomHierShif*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("НКПД"));
    EXPECT_EQ(d->DateTimePicker1->date(), QDate(2030, 1, 1));
    // The caller's code is selected on the first showing.
    EXPECT_EQ(selectedText(*d), QStringLiteral("12   Директори"));
    d->Pozicia(QStringLiteral("123"));
    d->btnChoice->click();
  });
  QString kod = QStringLiteral("12");
  QString name = QStringLiteral("x");
  ShowChoiceNomHierShif(kod, name, QStringLiteral("TestSelOccupations"), QStringLiteral("НКПД"), QString(),
                        QDate(2030, 1, 1));
  EXPECT_EQ(kod, QStringLiteral("123"));
  EXPECT_EQ(name, QStringLiteral("Управители"));

  // Cancel keeps the caller's code and gives an empty name; a call without a
  // date and without company data says so and takes today.
  SetQorNow(QDateTime(QDate(2031, 5, 6), QTime(10, 0)));
  ModalDriver::onNextModal([](QWidget* w) {
    auto* d = qobject_cast<TChoiceNomHierShif*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DateTimePicker1->date(), QDate(2031, 5, 6));
    EXPECT_EQ(selectedText(*d), QStringLiteral("2   Специалисти")); // the start code
    d->btnCancel->click();
  });
  kod = QStringLiteral("99"); // not listed: the start code is shown
  ShowChoiceNomHierShif(kod, name, QStringLiteral("TestSelOccupations"), QStringLiteral("НКПД"), QStringLiteral("2"),
                        QDate());
  EXPECT_EQ(kod, QStringLiteral("99"));
  EXPECT_TRUE(name.isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма въведени Данни за предприятието!")))
      << QuietProcessingMessage.toStdString();
  SetQorNow(QDateTime());

  // A choice in the search edit positions the tree on the entry found.
  TChoiceNomHierShif d;
  prepare(d, QDate(2030, 1, 1));
  ASSERT_TRUE(d.dsetNom->locate(QStringLiteral("ID"), 4));
  d.QorDBEdit1->QorChoiceObj().MakeChoice(QString(), rpfChoice);
  EXPECT_EQ(selectedText(d), QStringLiteral("13   Началници"));
  EXPECT_EQ(d.memSearch->fieldByName(QStringLiteral("NomName"))->asString(), QStringLiteral("13 Началници"));
}

} // namespace ChoiceNomHierShifTest
