/*
 * Runs the parameter choosers and the parameter settings frame against a database, once for each
 * driver the suite is instantiated with. Every test makes the host tables and adds its own rows.
 * Tests that choose something install a PickingChoosers in place of the dialogs, so
 * ChoiceParamValue and the sub-frames get a scripted answer and leave behind what they offered.
 * Settings travel as XML: a TParamObj is written out, loaded into the frame, changed there and
 * read back into a second TParamObj. The connection is handed over through globals, which SetUp
 * must assign before a test body runs.
 */
#include "ParamsHostLayer.h"

#include "DataSource.h"
#include "FrParamSettingsU.h"
#include "QorEditU.h"

#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "ParamsU.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace ParamsHostLayerTest {

// A chooser that picks a fixed ID and records what it was offered.
class PickingChoosers : public TParamChoosers {
public:
  // Becomes the chosen ID as it stands, even when the offered list has no such row; a test uses 99
  // that way to see the choice refused.
  int pick = 0;
  // False plays a cancelled dialog: the choosers return before they write their output argument,
  // but the two common choosers have recorded the offer by then. reportResult ignores it.
  bool answer = true;
  QStringList offered; // the Name of every row of the list
  QString caption;
  int chooserNo = 0;
  int startId = -1;
  QString nameLabel;
  // Starts true, so a check that the ID is hidden can pass only after a chooser has really looked
  // at a list.
  bool idVisible = true;
  bool commonOneChoice(int& id, const QString&, const QString& c, int no, DataSet* list) override
  {
    caption = c;
    chooserNo = no;
    // Has to be read before id is overwritten below; it shows which key the caller wanted to start
    // from.
    startId = id;
    nameLabel = list->fieldByName(QStringLiteral("Name"))->displayLabel();
    // Looked up with findField and tested for null, because a list may come without an ID field;
    // such a list counts as having no visible ID.
    const Field* idField = list->findField(QStringLiteral("ID"));
    idVisible = idField && idField->visible;
    offered.clear();
    for (int r = 0; r < list->recordCount(); ++r)
      offered << list->valueAt(r, list->fieldByName(QStringLiteral("Name"))).toString();
    if (!answer)
      return false;
    id = pick;
    // Record numbers count from 1, unlike the row index of valueAt above, so row 2 makes the
    // second row current. Zero leaves the current row alone.
    if (row > 0)
      list->setRecNo(row);
    return true;
  }
  // IDs for a list with keys, row positions counted from 1 for a list without them.
  QList<int> picks;  // what the multiple chooser chooses
  QString multiParameters;
  bool commonMultiChoice(QList<int>* ids, const QString& parameters, const QString& c, int no, DataSet* list) override
  {
    caption = c;
    chooserNo = no;
    multiParameters = parameters;
    offered.clear();
    for (int r = 0; r < list->recordCount(); ++r)
      offered << list->valueAt(r, list->fieldByName(QStringLiteral("Name"))).toString();
    if (!answer)
      return false;
    *ids = picks;
    return true;
  }
  int row = 0;       // the row a chooser over a list without keys leaves current
  int report = 0;    // what the report chooser chooses
  // Stands in for running a report: it fills the caller's table with two fixed rows. The display
  // labels differ from the field names on purpose, so a test can tell that labels are offered
  // while the name, such as EGN, is what gets stored.
  bool reportResult(int reportID, MemDataSet* table) override
  {
    askedReport = reportID;
    table->addField(QStringLiteral("EGN"), FieldType::WideString, 10)->setDisplayLabel(QStringLiteral("ЕГН"));
    table->addField(QStringLiteral("Name"), FieldType::WideString, 40)->setDisplayLabel(QStringLiteral("Име"));
    table->open();
    for (const auto& [egn, name] : {std::pair{"7501010000", "Иван"}, std::pair{"8002020000", "Мария"}}) {
      table->append();
      // The digits are plain ASCII, so Latin-1 is enough here; the Cyrillic names on the next line
      // need UTF-8.
      table->field(0)->setAsString(QString::fromLatin1(egn));
      table->field(1)->setAsString(QString::fromUtf8(name));
      table->post();
    }
    return true;
  }
  int askedReport = 0;
  bool chooseReport(int& id) override
  {
    if (!answer)
      return false;
    id = report;
    return true;
  }
};

// Fixture whose parameter picks the driver. It owns one named connection per test and shares it
// through the two global connections.
class ParamsHost : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    // Done before and after each test, so session variables set by one test cannot reach another.
    ResetSessionVariables();
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("paramshost"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    ConfigureConnection(db_);
    // ChoiceParamValue and the frames take no connection argument, so the globals must point at
    // the test database before any of them is called.
    PackAdoConnection = MainAdoConnection = db_;
  }
  void TearDown() override
  {
    // The choosers are locals of a test body and are already destroyed here, so the global pointer
    // must be cleared before anything can use it again.
    SetParamChoosers(nullptr);
    ResetSessionVariables();
    // TearDown also runs when SetUp stopped early, and then db_ was never opened.
    if (db_.isValid())
      db_.close();
    // Qt warns that a connection is still in use if it is removed while a QSqlDatabase copy refers
    // to it, so the member is emptied first.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("paramshost"));
    databases_.reset();
  }
  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
};

// The second CreateHostTables call must neither fail nor insert the yes/no rows again; a repeat
// would show up as four entries instead of two.
TEST_P(ParamsHost, TablesAreMadeOnceAndGroupFiltersAreListedByNomenclature)
{
  CreateHostTables(db_);
  CreateHostTables(db_);
  QSqlQuery q = RunSql(db_, QStringLiteral("SELECT ID, Name FROM N_YesNo ORDER BY ID"));
  QStringList rows;
  while (q.next())
    rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
  EXPECT_EQ(rows, (QStringList{QStringLiteral("0 НЕ"), QStringLiteral("1 ДА")}));
  // The result is not read: the statement only needs the table to exist.
  RunSql(db_, QStringLiteral("SELECT ID, Name FROM N_Vaziruv"));
  // The third row differs from the first two only in NomID and the fourth only in NomKind, so a
  // procedure that ignored either parameter would return an extra name.
  for (const auto& [name, kind, nom] : {std::tuple{"Отдели", 1, 4}, std::tuple{"Цехове", 1, 4},
                                        std::tuple{"Друга", 1, 5}, std::tuple{"Стандартна", 0, 4}})
    RunSql(db_, QStringLiteral("INSERT INTO Zorv_GF_Filters (Name, NomKind, NomID) VALUES (?, ?, ?)"),
           {QString::fromUtf8(name), kind, nom});
  TQorStoredProcDataSet ds(db_);
  ds.procedureName = QStringLiteral("ZorvGFSelFilters");
  AddParameter_DefReturnValue(ds.parameters);
  AddParameter(ds.parameters, QStringLiteral("@NomKind"), QMetaType::Int, 1, TParameterDirection::Input, 0);
  AddParameter(ds.parameters, QStringLiteral("@NomID"), QMetaType::Int, 4, TParameterDirection::Input, 0);
  ds.open();
  QStringList names;
  for (int r = 0; r < ds.recordCount(); ++r)
    names << ds.valueAt(r, ds.fieldByName(QStringLiteral("Name"))).toString();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Отдели"), QStringLiteral("Цехове")}));
}

// Type 15 chooses from the yes/no table and type 13 from the operators; both return the row's ID
// as key and its Name as text.
TEST_P(ParamsHost, YesNoAndOperatorChoosersTakeTheChosenRow)
{
  CreateHostTables(db_);
  CreatePrintDesignerHostTables(db_);
  RunSql(db_, QStringLiteral("INSERT INTO Operators (ID, Name) VALUES (?, ?)"), {3, QStringLiteral("Иванова")});
  RunSql(db_, QStringLiteral("INSERT INTO Operators (ID, Name) VALUES (?, ?)"), {5, QStringLiteral("Петров")});
  PickingChoosers choosers;
  SetParamChoosers(&choosers);
  TParamObj p;
  p.Type = 15;
  QVariant key;
  QString text;
  choosers.pick = 1;
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(key, QVariant(1));
  EXPECT_EQ(text, QStringLiteral("ДА"));
  EXPECT_EQ(choosers.caption, QStringLiteral("Избор"));
  EXPECT_EQ(choosers.chooserNo, 236);
  EXPECT_EQ(choosers.nameLabel, QStringLiteral("Да/Не"));
  EXPECT_FALSE(choosers.idVisible);
  ASSERT_TRUE(p.SetValue(key, text));
  EXPECT_EQ(p.CurrentValue, QVariant(1));

  p.Type = 13;
  // The held key is passed on as the chooser's start, so startId must come out as 3 although the
  // choice ends at 5.
  key = 3;
  choosers.pick = 5;
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(choosers.startId, 3);
  EXPECT_EQ(choosers.offered, (QStringList{QStringLiteral("Иванова"), QStringLiteral("Петров")}));
  EXPECT_EQ(choosers.caption, QStringLiteral("Избор на оператор"));
  EXPECT_EQ(choosers.chooserNo, 209);
  EXPECT_EQ(key, QVariant(5));
  EXPECT_EQ(text, QStringLiteral("Петров"));

  // An ID that is not in the list, or a cancel, changes nothing.
  choosers.pick = 99;
  EXPECT_FALSE(ChoiceParamValue(&p, key, text));
  choosers.answer = false;
  EXPECT_FALSE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(key, QVariant(5));
  EXPECT_EQ(text, QStringLiteral("Петров"));
}

// With Multy set, key and text become comma-separated lists that grow with each accepted choice.
TEST_P(ParamsHost, SeveralOperatorsAddTheirNamesAndIDsToWhatIsHeld)
{
  CreateHostTables(db_);
  CreatePrintDesignerHostTables(db_);
  for (const auto& [id, name] : {std::pair{3, "Иванова"}, std::pair{5, "Петров"}, std::pair{7, "Колева"}})
    RunSql(db_, QStringLiteral("INSERT INTO Operators (ID, Name) VALUES (?, ?)"), {id, QString::fromUtf8(name)});
  PickingChoosers choosers;
  SetParamChoosers(&choosers);
  TParamObj p;
  p.Type = 13;
  p.Multy = true;
  QVariant key;
  QString text;
  // An ID missing from the list is passed over.
  choosers.picks = {5, 99, 3};
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(choosers.caption, QStringLiteral("Избор на оператор"));
  EXPECT_EQ(choosers.chooserNo, 209);
  EXPECT_EQ(choosers.multiParameters, QStringLiteral("ReadOnly=True"));
  EXPECT_EQ(choosers.offered, (QStringList{QStringLiteral("Иванова"), QStringLiteral("Петров"), QStringLiteral("Колева")}));
  // The order follows the picks and not the table, and 99 drops out of both strings, so the IDs
  // and names stay in step: 5 with the first name, 3 with the second.
  EXPECT_EQ(key, QVariant(QStringLiteral("5,3")));
  EXPECT_EQ(text, QStringLiteral("Петров,Иванова"));
  // A second choice adds to the list; a cancel changes nothing.
  choosers.picks = {7};
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(key, QVariant(QStringLiteral("5,3,7")));
  EXPECT_EQ(text, QStringLiteral("Петров,Иванова,Колева"));
  choosers.answer = false;
  EXPECT_FALSE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(key, QVariant(QStringLiteral("5,3,7")));
}

// Checks the sub-frame in both directions: IDs from the XML become names on screen, and an edit on
// screen comes back as IDs.
TEST_P(ParamsHost, NomenclatureSubFrameShowsTheNomenclatureAndItsGroupFilter)
{
  CreateHostTables(db_);
  CreatePrintDesignerHostTables(db_);
  RunSql(db_, QStringLiteral("INSERT INTO N_UserNom (ID, Name) VALUES (?, ?)"), {4, QStringLiteral("Отдели")});
  RunSql(db_, QStringLiteral("INSERT INTO N_UserNom (ID, Name) VALUES (?, ?)"), {5, QStringLiteral("Цехове")});
  for (const auto& [name, kind, nom] : {std::tuple{"Видими", 1, 4}, std::tuple{"Скрити", 1, 4},
                                        std::tuple{"Чужд", 0, 4}})
    RunSql(db_, QStringLiteral("INSERT INTO Zorv_GF_Filters (Name, NomKind, NomID) VALUES (?, ?, ?)"),
           {QString::fromUtf8(name), kind, nom});
  // The database assigns the filter IDs, so they are read back instead of assumed.
  QSqlQuery q = RunSql(db_, QStringLiteral("SELECT ID FROM Zorv_GF_Filters WHERE Name = ?"), {QStringLiteral("Скрити")});
  ASSERT_TRUE(q.next());
  const int filterId = q.value(0).toInt();
  QSqlQuery other = RunSql(db_, QStringLiteral("SELECT ID FROM Zorv_GF_Filters WHERE Name = ?"), {QStringLiteral("Чужд")});
  ASSERT_TRUE(other.next());

  TParamObj p;
  p.Type = 8;
  p.NomID = 4;
  p.NomGFID = filterId;
  p.IDAsResult = true;
  TFrParamSettings frame;
  frame.LoadByXML(p.PrepareXML());
  // Loading fills the editors but must not count as an edit by the user.
  EXPECT_FALSE(frame.Modified());
  auto* nom = qobject_cast<TFrParamSettingsForTypeNom*>(frame.SubFrame);
  ASSERT_TRUE(nom);
  EXPECT_EQ(nom->lblNom->text(), QStringLiteral("Потребителска номенклатура"));
  EXPECT_EQ(nom->ueNom->text(), QStringLiteral("Отдели"));
  EXPECT_EQ(nom->ueGroupFilter->text(), QStringLiteral("Скрити"));
  EXPECT_TRUE(nom->chIDAsResult->isChecked());
  EXPECT_EQ(frame.PrepareXML(), p.PrepareXML());

  // A filter of another nomenclature kind is not shown.
  p.NomGFID = other.value(0).toInt();
  frame.LoadByXML(p.PrepareXML());
  // SubFrame is fetched again after every load, because a pointer taken earlier may belong to a
  // sub-frame that the load replaced.
  nom = qobject_cast<TFrParamSettingsForTypeNom*>(frame.SubFrame);
  ASSERT_TRUE(nom);
  EXPECT_TRUE(nom->ueGroupFilter->text().isEmpty());

  // Another nomenclature clears the filter.
  p.NomGFID = filterId;
  frame.LoadByXML(p.PrepareXML());
  nom = qobject_cast<TFrParamSettingsForTypeNom*>(frame.SubFrame);
  // Only the key is given; the name is looked up from it. The old filter belongs to nomenclature 4
  // and would make no sense under 5.
  nom->ueNom->SetKeyAndDisplayValue(5);
  EXPECT_EQ(nom->ueNom->text(), QStringLiteral("Цехове"));
  EXPECT_TRUE(nom->ueGroupFilter->KeyValue.isNull());
  EXPECT_TRUE(frame.Modified());
  TParamObj back;
  back.LoadByXML(frame.PrepareXML());
  EXPECT_EQ(back.NomID, 5);
  // The emptied editor holds a null key, which comes back from the XML as 0.
  EXPECT_EQ(back.NomGFID, 0);
}

// Follows a report parameter from its settings, where a report and one of its fields are chosen,
// to its use, where a row of that report supplies the value.
TEST_P(ParamsHost, ReportSubFrameAndChooserTakeAFieldOfTheReportsResult)
{
  CreateHostTables(db_);
  RunSql(db_, QStringLiteral("INSERT INTO N_Vaziruv (ID, Name) VALUES (?, ?)"), {7, QStringLiteral("Заплати")});
  RunSql(db_, QStringLiteral("INSERT INTO N_Vaziruv (ID, Name) VALUES (?, ?)"), {9, QStringLiteral("Отпуски")});
  PickingChoosers choosers;
  SetParamChoosers(&choosers);
  TParamObj p;
  p.Type = 14;
  p.SprID = 7;
  p.SprFieldName = QStringLiteral("Name");
  TFrParamSettings frame;
  frame.LoadByXML(p.PrepareXML());
  auto* spr = qobject_cast<TFrParamSettingsForTypeSpr*>(frame.SubFrame);
  ASSERT_TRUE(spr);
  EXPECT_EQ(spr->ueSpr->text(), QStringLiteral("Заплати"));
  EXPECT_EQ(spr->ueField->text(), QStringLiteral("Name"));
  EXPECT_TRUE(spr->ueSpr->isReadOnly() && spr->ueSpr->ShowPushBtn());
  EXPECT_EQ(frame.PrepareXML(), p.PrepareXML());

  choosers.report = 9;
  // Changing the report empties the field, since the old name referred to a column of the previous
  // report.
  spr->ChooseReport();
  EXPECT_EQ(spr->ueSpr->text(), QStringLiteral("Отпуски"));
  EXPECT_TRUE(spr->ueField->text().isEmpty());
  // In the list of fields the ID is the field's position from 0, so 0 stands for EGN, offered
  // under its label and stored under its name.
  choosers.pick = 0;
  spr->ChooseField();
  EXPECT_EQ(choosers.askedReport, 9);
  EXPECT_EQ(choosers.offered, (QStringList{QStringLiteral("ЕГН"), QStringLiteral("Име")}));
  EXPECT_EQ(choosers.caption, QStringLiteral("Избор на поле от справка"));
  EXPECT_EQ(choosers.chooserNo, 233);
  EXPECT_EQ(spr->ueField->text(), QStringLiteral("EGN"));
  TParamObj back;
  back.LoadByXML(frame.PrepareXML());
  EXPECT_EQ(back.SprID, 9);
  EXPECT_EQ(back.SprFieldName, QStringLiteral("EGN"));

  // The value chooser of the parameter takes the chosen row's field text.
  QVariant key = 1;
  QString text;
  choosers.row = 2;
  ASSERT_TRUE(ChoiceParamValue(&back, key, text));
  EXPECT_EQ(text, QStringLiteral("8002020000"));
  EXPECT_EQ(key, QVariant(1)) << "the key is not touched";
  EXPECT_EQ(choosers.caption, QStringLiteral("Избор на елемент от справка"));
  EXPECT_EQ(choosers.chooserNo, 235);
  // A list parameter takes several rows by position, added to its text.
  back.Multy = true;
  text = QStringLiteral("X");
  // The report has two rows, so position 2 gives 8002020000, position 1 gives 7501010000 and 5 is
  // past the end. The texts follow the order of the picks.
  choosers.picks = {2, 1, 5};
  ASSERT_TRUE(ChoiceParamValue(&back, key, text));
  EXPECT_EQ(text, QStringLiteral("X,8002020000,7501010000")) << "a position past the rows is skipped";
  EXPECT_EQ(key, QVariant(1));
  EXPECT_TRUE(choosers.multiParameters.contains(QStringLiteral("NoKeyField=True")));
  EXPECT_EQ(choosers.chooserNo, 235);
  back.Multy = false;
  // A report parameter needs both halves, a report ID and a field name; with either missing the
  // choice is refused.
  back.SprID = 0;
  EXPECT_FALSE(ChoiceParamValue(&back, key, text));
  back.SprID = 9;
  back.SprFieldName.clear();
  EXPECT_FALSE(ChoiceParamValue(&back, key, text));
}

INSTANTIATE_TEST_SUITE_P(Drivers, ParamsHost, HARVANE_HOST_DRIVERS);

} // namespace ParamsHostLayerTest
