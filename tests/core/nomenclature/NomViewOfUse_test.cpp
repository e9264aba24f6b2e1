// Views of use: the formula, the stored views and their dialog, on SQLite
// and on PostgreSQL (cases skip when HARVANE_TEST_PGSQL is unset).
#include "NomViewOfUseHostLayer.h"
#include "NomViewOfUseU.h"

#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "NomHostLayer.h"
#include "QorListView.h"
#include "QorXmlNode.h"
#include "SqlErrors.h"
#include "TestDatabase.h"

#include "DSetChFieldsU.h"
#include "ModalDriver.h"
#include "NomFieldsSettingsU.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QTimer>

namespace NomViewOfUseTest {

// One error as the hook received it. Most checks look at the text, which tells a failed store,
// load and delete apart.
struct ShownError {
  QString text;
  QString details;
};
// The hook is a plain function without access to the fixture, so the errors are gathered in this
// static list. SetUp empties it, since the tests compare its size.
std::vector<ShownError>& shownErrors()
{
  static std::vector<ShownError> shown;
  return shown;
}
// The hook gets the details before the text, while ShownError keeps the text first, so the two are
// swapped here.
void recordError(int, int, const QString& details, const QString& text) { shownErrors().push_back({text, details}); }

// Runs action on the next modal dialog, which must be a T.
template <class T> void onModal(std::function<void(T&)> action)
{
  // The action is copied into the handler because it runs later, inside the call that opens the
  // dialog. It must therefore be registered before that call. A dialog of another type fails the
  // assertion and the action is not run.
  ModalDriver::onNextModal([action](QWidget* w) {
    auto* dialog = qobject_cast<T*>(w);
    ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
    action(*dialog);
  });
}

// The fields of user nomenclature 7 with the types and sizes the server
// reports (SQLite reports no sizes and no date columns).
void defineFields(TNomViewOfUse& dialog)
{
  // The data set is closed while its fields are replaced. The settings of nomenclature 7 are
  // applied last, since they work on fields that already exist. The sizes matter later: P1 with 5
  // and Name with 50 decide the lengths the dialog suggests, and the date type of P2 decides its
  // FieldType.
  DataSet& ds = *dialog.dsetZorvSelNom;
  ds.close();
  ds.clearFields();
  ds.addField(QStringLiteral("ID"), FieldType::Integer);
  ds.addField(QStringLiteral("Name"), FieldType::WideString, 50);
  ds.addField(QStringLiteral("P1"), FieldType::WideString, 5);
  ds.addField(QStringLiteral("P2"), FieldType::Date);
  ds.addField(QStringLiteral("GroupName"), FieldType::WideString, 50);
  ds.open();
  ApplyNomFieldsSettings(&ds, 1, 7);
}

class NomViewOfUseDb : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    // When no connection can be added the case is skipped, and db_ stays invalid, which is what
    // TearDown looks at.
    if (!TestDatabase::add(QLatin1String(GetParam()) == QLatin1String("PostgreSQL"), QStringLiteral("nomview"), db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    // The tables are dropped in two groups because of quoting. PostgreSQL keeps the case of a
    // quoted name and folds an unquoted one to lower case, so each name is written here in the
    // same form as in the statements of the tests.
    for (const char* table : {"Zorv_SNAddFields", "D_UN_Desc", "D_US_Desc", "N_UserNom7"})
      RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(QLatin1String(table)));
    for (const char* table : {"N_StandartNom", "Zorv_SNViewsOfUse", "Struct_UNViewsOfUse", "Struct_USViewsOfUse"})
      RunSql(db_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
    ConfigureConnection(db_);
    CreateHostTables(db_);
    // Calls such as ShowViewOfUse and DelViewOfUse take no connection, so the code under test has
    // to find this database through the global one.
    PackAdoConnection = db_;
    QuietProcessing = true;
    shownErrors().clear();
    // The earlier hook is kept so that TearDown can put it back; otherwise errors of later tests
    // would go on being collected here.
    previousHook_ = SetErrorLogHook(&recordError);
  }
  void TearDown() override
  {
    // An invalid connection means that SetUp skipped before it changed any global state, so there
    // is nothing to undo.
    if (!db_.isValid())
      return;
    SetErrorLogHook(previousHook_);
    ScriptedAnswers::clear();
    ClearPendingDbErrors(db_);
    ResetSessionVariables();
    db_.close();
    // Qt requires that no copy of a connection is in use when it is removed by name, so the member
    // is emptied first.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("nomview"));
  }
  void sql(const QString& text, const QVariantList& values = {}) { RunSql(db_, text, values); }
  // User nomenclature 7 with a text column P1, a date column P2 and the group name.
  void userNomenclature()
  {
    // The descriptions belong to the columns by ID: row 1 describes P1 and row 2 describes P2.
    // GroupName gets no description. The caption 'Код' of P1 is what the dialog and the field
    // chooser are later expected to show.
    CreateNomElementTable(db_, QStringLiteral("N_UserNom7"),
                          {QStringLiteral("\"P1\" VARCHAR(5)"), QStringLiteral("\"P2\" DATE"),
                           QStringLiteral("\"GroupName\" VARCHAR(50)")});
    sql(QStringLiteral("INSERT INTO \"D_UN_Desc\" (\"ID\", \"ID__N_UserNom\", \"Type\", \"Name\") VALUES "
                       "(1, 7, 1, 'Код'), (2, 7, 3, 'Дата')"));
  }
  QString viewXml(int kind, int id)
  {
    QString key, table;
    NomViewOfUseTable(kind, table, key);
    QSqlQuery q = RunSql(db_, QStringLiteral("SELECT XMLDesc FROM %1 WHERE ID = ?").arg(table), {id});
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
  }
  // Gives the field names in document order, which is how the tests check reordering. The text
  // must be valid XML, because the parsed root is used without a check.
  QStringList fieldNamesOf(const QString& xml)
  {
    QStringList names;
    const auto root = QorXmlNode::parse(xml);
    for (const QorXmlNode* child : root->childElements())
      names << child->attribute(QStringLiteral("FieldName"));
    return names;
  }

  QSqlDatabase db_;
  TErrorLogHook previousHook_;
  // As a member it covers the whole test, including the dialogs opened in its body.
  ModalDriver::PlatformLimitWarningsAllowed platformWarnings_;
};

INSTANTIATE_TEST_SUITE_P(Backends, NomViewOfUseDb, ::testing::Values("SQLite", "PostgreSQL"));

// Compares the formula generated for each small document with the exact expected text. The
// formulas are in the SQL dialect of SQL Server and are not run here, so the same strings are
// expected on both backends. Only the descriptions of the additional fields are read from the test
// database.
TEST_P(NomViewOfUseDb, FormulaOfTheDocumentPartByPart)
{
  // The table name Contr is part of the field names used below: additional field 15 of this
  // nomenclature is called UFContr15.
  sql(QStringLiteral("INSERT INTO N_StandartNom (ID, Name, TableName) VALUES (4, 'Контрагенти', 'Contr')"));
  // The three rows take three different paths. Row 15 refers to nomenclature 2 and becomes
  // SPlanSNCalcElement(2, ...). Row 16 is calculated, so its own formula is inserted, with NOM.
  // and Nom. both turned into n. Row 17 has type 6 and becomes StructUNCalcElement(9, ...).
  sql(QStringLiteral("INSERT INTO \"Zorv_SNAddFields\" (\"ID\", \"ID__N_StandartNom\", \"Name\", \"FieldType\", "
                     "\"Calc\", \"Formula\", \"Nomenklatura\") VALUES (15, 4, 'Град', 5, 0, NULL, 2), "
                     "(16, 4, 'Сума', 2, 1, 'NOM.Qty * Nom.Price', NULL), (17, 4, 'Член', 6, 0, NULL, 9)"));
  // The same choice for structure 31: type 4 gives P3 the call SPlanSNCalcElement(1, ...), and
  // type 5 gives P4 the call StructUNCalcElement(6, ...). P5 is plain text, so Name_P5 stays an
  // ordinary column of n.
  sql(QStringLiteral("INSERT INTO \"D_US_Desc\" (\"ID\", \"ID__N_UserStr\", \"Type\", \"Name\", \"Nomenklatura\") "
                     "VALUES (3, 31, 4, 'Стока', 1), (4, 31, 5, 'Член', 6), (5, 31, 1, 'Текст', NULL)"));
  // A null text leaves its attribute out altogether, which differs from an empty one. The texts
  // are inserted without escaping, so they must not contain characters that are special in XML.
  const auto field = [](const char* name, int length, int type = 0, const char* before = nullptr,
                        const char* after = nullptr) {
    QString xml = QStringLiteral("<FieldInfo FieldName=\"%1\" MaxFieldLength=\"%2\" FieldType=\"%3\"")
                      .arg(QString::fromUtf8(name))
                      .arg(length)
                      .arg(type);
    if (before)
      xml += QStringLiteral(" TextBefore=\"%1\"").arg(QString::fromUtf8(before));
    if (after)
      xml += QStringLiteral(" TextAfter=\"%1\"").arg(QString::fromUtf8(after));
    return xml + QStringLiteral("/>");
  };
  const auto doc = [](const QString& body) { return QStringLiteral("<ViewOfUse>") + body + QStringLiteral("</ViewOfUse>"); };
  struct Case {
    int kind, nomID;
    QString xml;
    const char* formula;
  };
  // Each field is cast to its length and trimmed, and the parts are joined with one space. For
  // CityName with length 30 and the text ";" after it, the name leads to the column ID__N_City,
  // the cast uses nvarchar(30), and ' ' + ';' follows. A date is first converted with style 104,
  // day.month.year, and only then cut to its length. An unknown additional field such as 99 stays
  // a plain column, and an empty document or another root element gives an empty formula.
  const Case cases[] = {
      {0, 4, doc(field("CityName", 30, 0, nullptr, ";")),
       "LTRIM(RTRIM(ISNULL(CAST(dbo.SPlanSNCalcElement(2, n.ID__N_City) as nvarchar(30)),''))) + ' ' + ';'"},
      {0, 183, doc(field("DateIn", 12, 1)),
       "LTRIM(RTRIM(ISNULL(CAST(CONVERT(nvarchar(10),n.DateIn,104) as nvarchar(12)),'')))"},
      {1, 5, doc(field("GroupName", 40)), "LTRIM(RTRIM(ISNULL(CAST(g.Name as nvarchar(40)),'')))"},
      {1, 5, doc(field("Name", 50, 0, "Име:")), "'Име:' + ' ' + LTRIM(RTRIM(ISNULL(CAST(n.Name as nvarchar(50)),'')))"},
      // An apostrophe inside a text is doubled, so the text stays one literal.
      {1, 5, doc(QStringLiteral("<FieldInfo TextBefore=\"д'р\" TextAfter=\"x\"/>")), "'д''р' + ' ' + 'x'"},
      // Additional fields of a standard nomenclature, by either form of their name.
      {0, 4, doc(field("UFContr15", 20)),
       "LTRIM(RTRIM(ISNULL(CAST(dbo.SPlanSNCalcElement(2, n.UFContr15) as nvarchar(20)),'')))"},
      {0, 4, doc(field("ufcontr15Name", 20)),
       "LTRIM(RTRIM(ISNULL(CAST(dbo.SPlanSNCalcElement(2, n.UFContr15) as nvarchar(20)),'')))"},
      {0, 4, doc(field("UFContr16", 10)), "LTRIM(RTRIM(ISNULL(CAST(n.Qty * n.Price as nvarchar(10)),'')))"},
      {0, 4, doc(field("UFContr17Name", 10)),
       "LTRIM(RTRIM(ISNULL(CAST(dbo.StructUNCalcElement(9, n.UFContr17) as nvarchar(10)),'')))"},
      {0, 4, doc(field("UFContr99", 10)), "LTRIM(RTRIM(ISNULL(CAST(n.UFContr99 as nvarchar(10)),'')))"},
      // Nomenclature fields of a user structure.
      {2, 31, doc(field("Name_P3", 15)),
       "LTRIM(RTRIM(ISNULL(CAST(dbo.SPlanSNCalcElement(1, n.P3) as nvarchar(15)),'')))"},
      {2, 31, doc(field("Name_P4", 15)),
       "LTRIM(RTRIM(ISNULL(CAST(dbo.StructUNCalcElement(6, n.P4) as nvarchar(15)),'')))"},
      {2, 31, doc(field("Name_P5", 15)), "LTRIM(RTRIM(ISNULL(CAST(n.Name_P5 as nvarchar(15)),'')))"},
      // A missing length counts as 20.
      {1, 5, doc(QStringLiteral("<FieldInfo FieldName=\"P1\"/>")),
       "LTRIM(RTRIM(ISNULL(CAST(n.P1 as nvarchar(20)),'')))"},
      {0, 8, doc(field("SexName", 5) + field("Name", 30)),
       "LTRIM(RTRIM(ISNULL(CAST(sex.Name as nvarchar(5)),''))) + ' ' + LTRIM(RTRIM(ISNULL(CAST(n.Name as "
       "nvarchar(30)),'')))"},
      {1, 5, QString(), ""},
      {1, 5, QStringLiteral("<Other>") + field("Name", 5) + QStringLiteral("</Other>"), ""},
  };
  for (const Case& c : cases) {
    // The trace prints the document of the failing case, and since EXPECT does not stop the loop,
    // the other cases are still checked.
    SCOPED_TRACE(c.xml.toStdString());
    EXPECT_EQ(GenerateTextFormulaFromXML(c.kind, c.nomID, c.xml), QString::fromUtf8(c.formula));
  }
}

// Takes one view through its whole life by way of the dialog: added, edited, a second one
// cancelled, and finally deleted. After each step the table is read back, so the returned ID and
// name are checked against what was really stored.
TEST_P(NomViewOfUseDb, ShowViewOfUseAddsEditsAndDelViewOfUseRemoves)
{
  userNomenclature();
  QString name;
  // Nomenclature 0 is refused with 0. No handler is registered for a dialog here, because none is
  // expected to open.
  EXPECT_EQ(ShowViewOfUse(rkAdd, 1, 0, 0, name), 0);

  onModal<TNomViewOfUse>([](TNomViewOfUse& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Добавяне на Изглед при ползване"));
    EXPECT_EQ(dialog.BitBtn1->text(), QStringLiteral("Добави"));
    EXPECT_EQ(dialog.EditName->text(), QStringLiteral("Изглед"));
    // The text and length boxes belong to the selected field, so with nothing selected they are
    // disabled. They become enabled once the first item is selected below.
    EXPECT_FALSE(dialog.eTextBefore->isEnabled());
    // The fields are set by hand before AddFields, because SQLite would report neither the sizes
    // nor the date type that the checks below rely on.
    defineFields(dialog);
    dialog.AddFields({QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("Name")});
    ASSERT_EQ(dialog.QorListView1->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.QorListView1->topLevelItem(0)->text(0), QStringLiteral("Код"));
    dialog.QorListView1->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(dialog.eTextBefore->isEnabled());
    EXPECT_EQ(dialog.SpinEdit2->value(), 10); // size 5, at least 10
    // The apostrophe is there to show that the XML keeps it as typed; its doubling belongs to the
    // formula only.
    dialog.eTextBefore->setText(QStringLiteral("№'"));
    dialog.eTextAfter->setText(QStringLiteral("-"));
    dialog.SpinEdit2->setValue(8);
    dialog.EditName->setText(QStringLiteral("Код и дата"));
    dialog.BitBtn1->click();
  });
  const int id = ShowViewOfUse(rkAdd, 1, 7, 0, name);
  ASSERT_GT(id, 0);
  EXPECT_EQ(name, QStringLiteral("Код и дата"));
  const auto root = QorXmlNode::parse(viewXml(1, id));
  ASSERT_TRUE(root);
  ASSERT_EQ(root->childElements().size(), 3);
  const QorXmlNode* first = root->childElements().at(0);
  QStringList attributes;
  // The attributes are joined in stored order, so the comparison covers their order as well as
  // their values.
  for (const auto& a : first->attributes())
    attributes << a.first + QLatin1Char('=') + a.second;
  EXPECT_EQ(attributes, (QStringList{"FieldName=P1", "MaxFieldLength=8", "FieldType=0", "TextBefore=№'", "TextAfter=-"}));
  // The date column P2 gets FieldType 1, where the text column P1 has 0. Name was not edited, so
  // its length 50 comes from the size of the field.
  EXPECT_EQ(root->childElements().at(1)->attribute(QStringLiteral("FieldType")), QStringLiteral("1"));
  EXPECT_EQ(root->childElements().at(2)->attribute(QStringLiteral("MaxFieldLength")), QStringLiteral("50"));
  // The formula returned with the view must equal the one generated afresh from the stored XML, so
  // the two cannot drift apart.
  EXPECT_EQ(NomViewsOfUse(db_, 1, 7).value(0).formula,
            GenerateTextFormulaFromXML(1, 7, viewXml(1, id)));

  // Editing loads the view, drops the fields the nomenclature no longer has
  // and changes the same row.
  sql(QStringLiteral("UPDATE Struct_UNViewsOfUse SET XMLDesc = ? WHERE ID = ?"),
      {viewXml(1, id).replace(QStringLiteral("</ViewOfUse>"),
                              QStringLiteral("<FieldInfo FieldName=\"Gone\"/><FieldInfo FieldName=\"P2\"/></ViewOfUse>")),
       id});
  onModal<TNomViewOfUse>([](TNomViewOfUse& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Редакция на Изглед при ползване"));
    EXPECT_EQ(dialog.BitBtn1->text(), QStringLiteral("Промени"));
    EXPECT_EQ(dialog.EditName->text(), QStringLiteral("Код и дата"));
    ASSERT_EQ(dialog.QorListView1->topLevelItemCount(), 4);
    EXPECT_EQ(static_cast<TFieldInfoItem*>(dialog.QorListView1->topLevelItem(3))->Info.Field, QStringLiteral("P2"));
    // Deleting a tree item also takes it out of its tree, so the view goes back to three fields
    // before it is stored.
    delete dialog.QorListView1->topLevelItem(3);
    dialog.EditName->setText(QStringLiteral("Променен"));
    dialog.BitBtn1->click();
  });
  // An edit returns the ID it was given and hands the new name back through the last argument. The
  // single row found afterwards shows that the view was changed and not added again.
  EXPECT_EQ(ShowViewOfUse(rkEdit, 1, 7, id, name), id);
  EXPECT_EQ(name, QStringLiteral("Променен"));
  ASSERT_EQ(NomViewsOfUse(db_, 1, 7).size(), 1);
  EXPECT_EQ(NomViewsOfUse(db_, 1, 7).at(0).name, QStringLiteral("Променен"));

  // Cancel stores nothing.
  onModal<TNomViewOfUse>([](TNomViewOfUse& dialog) { dialog.BitBtn2->click(); });
  EXPECT_EQ(ShowViewOfUse(rkAdd, 1, 7, 0, name), 0);
  EXPECT_EQ(NomViewsOfUse(db_, 1, 7).size(), 1);

  EXPECT_TRUE(DelViewOfUse(1, id));
  EXPECT_TRUE(NomViewsOfUse(db_, 1, 7).isEmpty());
  EXPECT_TRUE(shownErrors().empty());
}

// Causes failures by asking for a view that does not exist and by renaming the table for a while.
// Each failure must show its own message, leave the stored views as they were and keep the
// connection usable.
TEST_P(NomViewOfUseDb, FailedStoreLoadAndDeleteAreShownAndRolledBack)
{
  userNomenclature();
  QString name = QStringLiteral("A");
  QString xml = QStringLiteral("<ViewOfUse><FieldInfo FieldName=\"P1\" MaxFieldLength=\"5\"/></ViewOfUse>");
  // View ID 0 asks for a new row, and the ID of that row is returned.
  const int id = AddViewOfUse(false, 1, 7, 0, name, xml);
  ASSERT_GT(id, 0);
  // Changing a view that is not there fails inside the transaction.
  EXPECT_EQ(AddViewOfUse(true, 1, 7, id + 100, name, xml), 0);
  ASSERT_EQ(shownErrors().size(), 1u);
  EXPECT_EQ(shownErrors().at(0).text, QStringLiteral("Възникнала е грешка при опит за добавяне на изглед при ползване!"));
  EXPECT_THROW(AddViewOfUse(false, 1, 7, id + 100, name, xml), std::exception);

  // A dialog whose store fails stays open; the second OK after the table is
  // back stores the view.
  onModal<TNomViewOfUse>([this](TNomViewOfUse& dialog) {
    dialog.AddFields({QStringLiteral("P1")});
    // Renaming the table makes the store fail without losing the views in it. The name has to be
    // put back inside this handler, because the second click must succeed for the dialog to close
    // and ShowViewOfUse to return.
    sql(QStringLiteral("ALTER TABLE Struct_UNViewsOfUse RENAME TO Struct_UNViewsOfUseX"));
    dialog.BitBtn1->click();
    EXPECT_TRUE(dialog.isVisible());
    // One error was shown before this dialog, so the failed click makes it two.
    ASSERT_EQ(shownErrors().size(), 2u);
    EXPECT_EQ(shownErrors().back().text,
              QStringLiteral("Възникнала е грешка при опит за добавяне на изглед при ползване!"));
    sql(QStringLiteral("ALTER TABLE Struct_UNViewsOfUseX RENAME TO Struct_UNViewsOfUse"));
    dialog.BitBtn1->click();
  });
  const int second = ShowViewOfUse(rkAdd, 1, 7, 0, name);
  EXPECT_GT(second, id);
  EXPECT_EQ(NomViewsOfUse(db_, 1, 7).size(), 2);

  sql(QStringLiteral("ALTER TABLE Struct_UNViewsOfUse RENAME TO Struct_UNViewsOfUseX"));
  // This dialog is not opened. Its kind, nomenclature and view ID are set first, because the two
  // calls below work from them, and the load then fails on the renamed table.
  TNomViewOfUse dialog;
  dialog.NomKind = 1;
  dialog.NomID = 7;
  dialog.ViewID = id;
  dialog.PrepareFieldsDSet();
  dialog.GetViewOfUse();
  EXPECT_EQ(shownErrors().back().text, QStringLiteral("Възникнала е грешка при опит за зареждане на изглед при ползване!"));
  EXPECT_FALSE(DelViewOfUse(1, id));
  EXPECT_EQ(shownErrors().back().text, QStringLiteral("Възникнала е грешка при опит за изтриване на изглед при ползване!"));
  // Two errors from the stores, one from the load and one from the delete make four.
  EXPECT_EQ(shownErrors().size(), 4u);
  sql(QStringLiteral("ALTER TABLE Struct_UNViewsOfUseX RENAME TO Struct_UNViewsOfUse"));
  // Both views are still there, so the failed delete removed nothing.
  EXPECT_EQ(NomViewsOfUse(db_, 1, 7).size(), 2);
  // The connection is usable after the rollbacks.
  EXPECT_TRUE(DelViewOfUse(1, id));
  EXPECT_EQ(NomViewsOfUse(db_, 1, 7).size(), 1);
}

// Looks up a field by its number and expects the name of the view that uses it. How the number
// becomes a field name depends on the kind, so the stored views contain names that must match for
// one kind and not for another.
TEST_P(NomViewOfUseDb, CheckIfFieldIsInViewOfUseFindsTheFieldByItsKindsName)
{
  sql(QStringLiteral("INSERT INTO N_StandartNom (ID, Name, TableName) VALUES (4, 'Контрагенти', 'Contr')"));
  sql(QStringLiteral("INSERT INTO \"Zorv_SNAddFields\" (\"ID\", \"ID__N_StandartNom\", \"Name\", \"FieldType\") "
                     "VALUES (15, 4, 'Град', 5)"));
  // Stores with False as the first argument, so a failing insert would throw and end the test
  // instead of leaving a view out.
  const auto store = [](int kind, int nom, const char* viewName, const char* fields) {
    QString name = QString::fromUtf8(viewName);
    QString xml = QStringLiteral("<ViewOfUse>%1</ViewOfUse>").arg(QString::fromUtf8(fields));
    ASSERT_GT(AddViewOfUse(false, kind, nom, 0, name, xml), 0);
  };
  store(2, 31, "Първи", "<FieldInfo FieldName=\"P1\"/>");
  store(2, 31, "Втори", "<FieldInfo TextBefore=\"x\"/><FieldInfo FieldName=\"Name_P9\"/>");
  // This view uses P4 in structure 32, so a search for field 4 in structure 31 must not find it.
  store(2, 32, "Чужд", "<FieldInfo FieldName=\"P4\"/>");
  store(1, 5, "Потребителски", "<FieldInfo FieldName=\"P4\"/><FieldInfo FieldName=\"Name_P6\"/>");
  store(0, 4, "Стандартен", "<FieldInfo FieldName=\"UFContr15\"/>");
  struct Case {
    int kind, nom, field;
    const char* view;
  };
  // For kind 2 both forms count: field 1 is found as P1 and field 9 as Name_P9. For kind 1 only P4
  // matches, and Name_P6 does not stand for field 6. For kind 0 the number 15 is looked for as
  // UFContr15. A null view means that nothing may be found.
  const Case cases[] = {{2, 31, 1, "Първи"}, {2, 31, 9, "Втори"},  {2, 31, 4, nullptr}, {1, 5, 4, "Потребителски"},
                        {1, 5, 6, nullptr},  {0, 4, 15, "Стандартен"}, {0, 4, 16, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The starting text shows whether the function wrote to the argument: when the field is not
    // found it must be left as it was.
    QString viewName = QStringLiteral("unchanged");
    EXPECT_EQ(CheckIfFieldIsInViewOfUse(c.kind, c.nom, c.field, viewName), c.view != nullptr);
    EXPECT_EQ(viewName, c.view ? QString::fromUtf8(c.view) : QStringLiteral("unchanged"));
  }
}

// Calls the drag, menu and chooser handlers of a dialog that is not shown, and reads the order of
// the fields from the XML it generates.
TEST_P(NomViewOfUseDb, DragReorderAndRemovalOfFields)
{
  userNomenclature();
  // SetUp turned quiet processing on. It is turned off here because the removal below has to ask
  // its question and receive the scripted answers.
  QuietProcessing = false;
  TNomViewOfUse dialog;
  dialog.NomKind = 1;
  dialog.NomID = 7;
  dialog.PrepareFieldsDSet();
  // PrepareFieldsDSet comes first, as defineFields then replaces the fields it set up with the
  // typed ones.
  defineFields(dialog);
  dialog.AddFields({QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("Name")});
  // Dropping the first item on the last moves it after it.
  dialog.QorListView1->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(dialog.QorListView1->AcceptsDrag(dialog.QorListView1));
  // Items 0, 1 and 2 are P1, P2 and Name. Item 0 is dropped on item 2 and ends up behind it, which
  // gives P2, Name, P1.
  dialog.QorListView1->DragDrop(dialog.QorListView1, dialog.QorListView1->topLevelItem(2));
  EXPECT_EQ(fieldNamesOf(dialog.GenerateXML()), (QStringList{"P2", "Name", "P1"}));
  QString name = QStringLiteral("Ред");
  QString xml = dialog.GenerateXML();
  // With view ID 0 this adds a row, even though the first argument is True. Reading it back shows
  // that the new order is stored too.
  const int id = AddViewOfUse(true, 1, 7, 0, name, xml);
  EXPECT_EQ(fieldNamesOf(viewXml(1, id)), (QStringList{"P2", "Name", "P1"}));

  // Removal asks first; No keeps the fields.
  dialog.QorListView1->clearSelection();
  // After the drag, items 0 and 2 are P2 and P1, so a confirmed removal leaves only Name.
  dialog.QorListView1->topLevelItem(0)->setSelected(true);
  dialog.QorListView1->topLevelItem(2)->setSelected(true);
  // Old answers are cleared because the list of answered questions is compared as a whole below.
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrNo);
  dialog.N2Click();
  EXPECT_EQ(dialog.QorListView1->topLevelItemCount(), 3);
  ScriptedAnswers::push(mrYes);
  dialog.N2Click();
  EXPECT_EQ(fieldNamesOf(dialog.GenerateXML()), QStringList{"Name"});
  const QString question = QStringLiteral("Сигурни ли сте, че желаете да изтриете селектираните полета?");
  // The question appears twice, once for the refused and once for the confirmed removal.
  EXPECT_EQ(ScriptedAnswers::answered(), (QStringList{question, question}));

  // The field chooser lists the visible fields and adds those chosen.
  onModal<TDSetChFields>([](TDSetChFields& chooser) {
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Избор на полета"));
    EXPECT_EQ(chooser.width(), 370);
    EXPECT_EQ(chooser.btnAdd->text(), QStringLiteral("Избор"));
    // ID is not offered, and neither is Name, which is the one field still in the view at this
    // point.
    ASSERT_EQ(chooser.ListViewCh->topLevelItemCount(), 3); // P1, P2 and the group
    EXPECT_EQ(chooser.ListViewCh->topLevelItem(0)->text(0), QStringLiteral("Код"));
    chooser.ListViewCh->clearSelection();
    // The second item is selected before the first on purpose. The fields are still added as P1
    // and then P2, in the order of the list and not of the selection, and they go behind the Name
    // already there.
    chooser.ListViewCh->topLevelItem(1)->setSelected(true);
    chooser.ListViewCh->topLevelItem(0)->setSelected(true);
    chooser.btnAdd->click();
  });
  dialog.N1Click();
  EXPECT_EQ(fieldNamesOf(dialog.GenerateXML()), (QStringList{"Name", "P1", "P2"}));
}

} // namespace NomViewOfUseTest
