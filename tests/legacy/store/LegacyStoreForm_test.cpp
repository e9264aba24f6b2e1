/*
 * Saves a window's state through TStoreForm and checks what lands in the SQLite tables and the
 * ini, and what a second window gets back from them. TTestStoredForm supplies a window with a
 * control for each kind under test, and its FakeGrid holds grid columns as a plain list. The
 * StoreFormTest fixture points the store at a new program folder before a test, and its helpers
 * read or prepare that folder's data.sqlite directly, so stored rows can be checked without going
 * through the store. Some tests skip the database and compare the texts of BuildInfo and
 * ApplyInfo. The program folder is static state shared by the stores, so it has to be set before
 * Save or Load and cleared afterwards.
 */
#include "FindFirstNextAdv.h"
#include "LegacyStoreForm.h"
#include "LegacyStoreFormIni.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Legacy;

namespace LegacyStoreFormTest {

// A grid stand-in: columns over the fields "A", "B", "C" ("H" exists but is invisible).
class FakeGrid : public QWidget, public IStoreFormGrid {
public:
  using QWidget::QWidget;
  // Tests fill this list before a save and read it after a restore, so it is both the input and
  // the result.
  QList<TStoredColumn> columns;
  QList<TStoredColumn> StoredColumns() const override { return columns; }
  // The old columns are dropped before the stored ones are checked. An unknown field therefore
  // ends the restore with false and leaves just the columns accepted before it.
  bool RestoreColumns(const QList<TStoredColumn>& stored, bool addAll) override
  {
    const QStringList visible = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    columns.clear();
    for (const TStoredColumn& c : stored) {
      // This has to come before the visibility check: "H" is not in that list either, and would
      // make the restore fail instead of being passed over.
      if (c.FieldName == QLatin1String("H")) {
        continue;
      }
      if (!visible.contains(c.FieldName)) {
        return false;
      }
      columns.append(c);
    }
    // Missing visible fields go behind the stored ones in the order A, B, C, with width 64 and no
    // colours. A stored C alone becomes C, A, B.
    if (addAll) {
      for (const QString& f : visible) {
        if (std::none_of(columns.begin(), columns.end(), [&](const TStoredColumn& c) { return c.FieldName == f; })) {
          columns.append(TStoredColumn{f, 64, 0, {}, {}});
        }
      }
    }
    return true;
  }
};


// The object names set here are the keys in the stored texts, so the expected strings below change
// with them. Q_OBJECT gives the class its own meta-object name; without it className() would
// report QWidget.
class TTestStoredForm : public QWidget {
  Q_OBJECT
public:
  TTestStoredForm()
  {
    // The Tag becomes part of the window's key: "TTestStoredForm@3" now, "TTestStoredForm3" in the
    // old table layout.
    setProperty("Tag", 3);
    auto* layout = new QVBoxLayout(this);
    splitter = new QSplitter(this);
    left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("PanelLeft"));
    right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("PanelRight"));
    // These tests never show the window, so the splitter is given its width by hand; 400 is also
    // the sum of the sizes 150 and 250 set later.
    splitter->resize(400, 100);
    layout->addWidget(splitter);
    check = new QCheckBox(this);
    check->setObjectName(QStringLiteral("CheckBox1"));
    group = new TRadioGroup(this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    group->SetItems({QStringLiteral("едно"), QStringLiteral("две"), QStringLiteral("три")});
    // Both buttons share the form as parent and are auto-exclusive, so checking one unchecks the
    // other.
    rb1 = new QRadioButton(this);
    rb1->setObjectName(QStringLiteral("RadioButton1"));
    rb2 = new QRadioButton(this);
    rb2->setObjectName(QStringLiteral("RadioButton2"));
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    tabs->addTab(new QWidget, QStringLiteral("a"));
    tabs->addTab(new QWidget, QStringLiteral("b"));
    date = new QDateEdit(this);
    date->setObjectName(QStringLiteral("DateFrom"));
    time = new QTimeEdit(this);
    time->setObjectName(QStringLiteral("TimeFrom"));
    combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("ComboBox1"));
    combo->addItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    find = new TFindFirstNextAdv(this);
    find->setObjectName(QStringLiteral("FindFirstNextAdv1"));
    dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("OpenDialog1"));
    grid = new FakeGrid(this);
    grid->setObjectName(QStringLiteral("QorDBGrid1"));
    // B stands before A, and one has a colour while the other has a font colour, so a lost order
    // or swapped colour fields would show in the stored text.
    grid->columns = {TStoredColumn{QStringLiteral("B"), 120, 1, QStringLiteral("255"), QString()},
                     TStoredColumn{QStringLiteral("A"), 80, 0, QString(), QStringLiteral("16777215")}};
    store = new TStoreForm(this);
  }
  QSplitter* splitter;
  QWidget* left;
  QWidget* right;
  QCheckBox* check;
  TRadioGroup* group;
  QRadioButton* rb1;
  QRadioButton* rb2;
  QTabWidget* tabs;
  QDateEdit* date;
  QTimeEdit* time;
  QComboBox* combo;
  TFindFirstNextAdv* find;
  QFileDialog* dialog;
  FakeGrid* grid;
  TStoreForm* store;
};

// The folder is new for each test, so the tables one test creates are not seen by the next.
class StoreFormTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder = TestSupport::newTempFolder(QStringLiteral("prog"));
    TStoreForm::SetProgramFolder(folder);
  }
  // The program folder is static and would otherwise stay set for tests that expect none.
  void TearDown() override { TStoreForm::SetProgramFolder(QString()); }

  // The inner braces end the life of the QSqlDatabase handle before removeDatabase; Qt warns about
  // a connection still in use if a copy is alive at that point. The other two helpers are built
  // the same way.
  QStringList tables()
  {
    QStringList out;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
      db.setDatabaseName(QDir(folder).filePath(QStringLiteral("data.sqlite")));
      db.open();
      out = db.tables();
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return out;
  }
  QString detailInfo(const QString& table, const QString& kind)
  {
    QString out = QStringLiteral("<none>");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
      db.setDatabaseName(QDir(folder).filePath(QStringLiteral("data.sqlite")));
      db.open();
      QSqlQuery q(db);
      // A table name can't be a bound value, so it is put into the statement in quotes, while the
      // kind is bound.
      q.prepare(QStringLiteral("select Info from \"%1\" where KindComponent = ?").arg(table));
      q.addBindValue(kind);
      if (q.exec() && q.next()) {
        out = q.value(0).toString();
      }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return out;
  }
  // A failing statement is reported with its text but does not stop the test that called this.
  void execSql(const QString& sql)
  {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
      db.setDatabaseName(QDir(folder).filePath(QStringLiteral("data.sqlite")));
      db.open();
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
  }

  QString folder;
};

TEST_F(StoreFormTest, FormKeyIsClassNameAtTag)
{
  TTestStoredForm f;
  // The meta-object's class name carries the namespace, so this also shows that the key is made
  // without it.
  EXPECT_EQ(f.store->FormKey(), QStringLiteral("TTestStoredForm@3"));
  EXPECT_EQ(f.store->IniPath(), TStoreForm::ConfigFolder() + QStringLiteral("/FormPos.ini"));
}

TEST_F(StoreFormTest, InfoTextsOfEachKind)
{
  TTestStoredForm f;
  f.check->setChecked(true);
  f.group->SetItemIndex(2);
  f.rb2->setChecked(true);
  f.tabs->setCurrentIndex(1);
  f.date->setDate(QDate(2014, 3, 9));
  f.time->setTime(QTime(8, 5, 7));
  f.combo->setCurrentIndex(1);
  f.find->SetCaseSensitive(true);
  f.find->SetKindFind(kfAll);
  f.find->SetStringKindFind(skfFinish);
  f.find->Edit()->setText(QStringLiteral("Иван Петров"));
  EXPECT_EQ(f.store->BuildInfo(soCheckBoxses), QStringLiteral("CheckBox1:1;"));
  EXPECT_EQ(f.store->BuildInfo(soRadioGroups), QStringLiteral("RadioGroup1:2;"));
  // Radio buttons are stored as the bare name of the checked one; unchecked ones leave no entry.
  EXPECT_EQ(f.store->BuildInfo(soRadioButtons), QStringLiteral("RadioButton2;"));
  EXPECT_EQ(f.store->BuildInfo(soPageControls), QStringLiteral("PageControl1:1;"));
  // Dates are written day first. Entries of this kind, of combo boxes and of the find control end
  // in ";\r", while the other kinds checked here end in ";" alone.
  EXPECT_EQ(f.store->BuildInfo(soDateTime), QStringLiteral("DateFrom:09.03.2014;\rTimeFrom:08:05:07;\r"));
  EXPECT_EQ(f.store->BuildInfo(soComboBox), QStringLiteral("ComboBox1:1;\r"));
  // The search text comes last, after the numbers, so the space inside it does no harm.
  EXPECT_EQ(f.store->BuildInfo(soFindFirstNextAdv), QStringLiteral("FindFirstNextAdv1:1 1 3 Иван Петров;\r"));
  // A column is written as field:width/button style/colour/font colour and closed by a comma, and
  // the semicolon closes the grid. An empty colour leaves nothing between its slashes, as in
  // "A:80/0//16777215,".
  EXPECT_EQ(f.store->BuildInfo(soFields), QStringLiteral("QorDBGrid1-B:120/1/255/,A:80/0//16777215,;"));
  // Just the start is compared, because the pane sizes depend on the handle width of the running
  // style.
  EXPECT_TRUE(f.store->BuildInfo(soSplitters).startsWith(QStringLiteral("PanelLeft:")));
}

TEST_F(StoreFormTest, SaveAndLoadRestoreEveryKindPerOperator)
{
  const QString dialogDir = TestSupport::newTempFolder(QStringLiteral("dlg"));
  {
    TTestStoredForm f;
    f.resize(640, 480);
    f.move(30, 40);
    f.check->setChecked(true);
    f.group->SetItemIndex(1);
    f.rb2->setChecked(true);
    f.tabs->setCurrentIndex(1);
    f.date->setDate(QDate(2015, 12, 31));
    f.time->setTime(QTime(23, 59, 1));
    f.combo->setCurrentIndex(2);
    f.find->SetKindFind(kfField);
    // The semicolon in the text is deliberate: it also ends an entry, so the text must come back
    // whole and not cut to "a".
    f.find->Edit()->setText(QStringLiteral("a;b"));
    f.dialog->setDirectory(dialogDir);
    f.splitter->setSizes({150, 250});
    // The splitter fits the requested 150 and 250 to the room it has, so the sizes to compare with
    // are read back from it.
    const QList<int> savedSizes = f.splitter->sizes();
    // A name without "?" serves both the ini and the tables: Dravo_SF.ini, the table Dravo_SF and
    // its detail table Dravo_SFDet.
    ASSERT_TRUE(f.store->SaveByName(5, QStringLiteral("Dravo_SF")));
    EXPECT_TRUE(tables().contains(QStringLiteral("Dravo_SF")));
    EXPECT_TRUE(tables().contains(QStringLiteral("Dravo_SFDet")));
    EXPECT_TRUE(QFile::exists(TStoreForm::ConfigFolder() + QStringLiteral("/Dravo_SF.ini")));
    f.grid->columns.clear();

    TTestStoredForm g;
    ASSERT_TRUE(g.store->LoadByName(5, QStringLiteral("Dravo_SF")));
    EXPECT_EQ(g.size(), QSize(640, 480));
    EXPECT_EQ(g.pos(), QPoint(30, 40));
    EXPECT_TRUE(g.check->isChecked());
    EXPECT_EQ(g.group->ItemIndex(), 1);
    EXPECT_TRUE(g.rb2->isChecked());
    EXPECT_EQ(g.tabs->currentIndex(), 1);
    EXPECT_EQ(g.date->date(), QDate(2015, 12, 31));
    EXPECT_EQ(g.time->time(), QTime(23, 59, 1));
    EXPECT_EQ(g.combo->currentIndex(), 2);
    EXPECT_EQ(g.find->KindFind(), kfField);
    EXPECT_EQ(g.find->Edit()->text(), QStringLiteral("a;b"));
    EXPECT_EQ(QDir(g.dialog->directory()).absolutePath(), QDir(dialogDir).absolutePath());
    EXPECT_EQ(g.splitter->sizes(), savedSizes);
    ASSERT_EQ(g.grid->columns.size(), 2);
    EXPECT_EQ(g.grid->columns[0].FieldName, QStringLiteral("B"));
    EXPECT_EQ(g.grid->columns[0].Width, 120);
    EXPECT_EQ(g.grid->columns[0].ButtonStyle, 1);
    EXPECT_EQ(g.grid->columns[0].Color, QStringLiteral("255"));
    EXPECT_EQ(g.grid->columns[1].FontColor, QStringLiteral("16777215"));
  }
  TTestStoredForm other;
  // Load answers true here although operator 6 has no rows: the tables exist, and true does not
  // mean that something was applied.
  ASSERT_TRUE(other.store->LoadByName(6, QStringLiteral("Dravo_SF")));
  EXPECT_FALSE(other.check->isChecked()) << "another operator has nothing stored";
  EXPECT_EQ(other.grid->columns.size(), 2) << "untouched";
}

TEST_F(StoreFormTest, ZeroLeftTopNotAppliedAndMaximisedKeepsOldSize)
{
  // The ini is written by hand: the section is the operator and the keys are the form key plus a
  // suffix. Left and Top are zero to show that such a place is ignored, and the bare key is there
  // to see which save removes it.
  TStoreIniFile ini(TStoreForm::ConfigFolder() + QStringLiteral("/FormPos.ini"));
  ini.WriteInteger(QStringLiteral("7"), QStringLiteral("TTestStoredForm@3Width"), 500);
  ini.WriteInteger(QStringLiteral("7"), QStringLiteral("TTestStoredForm@3Height"), 300);
  ini.WriteInteger(QStringLiteral("7"), QStringLiteral("TTestStoredForm@3Left"), 0);
  ini.WriteInteger(QStringLiteral("7"), QStringLiteral("TTestStoredForm@3Top"), 0);
  ini.WriteInteger(QStringLiteral("7"), QStringLiteral("TTestStoredForm@3"), 99);
  // The form's store reads the file and not this object, so the values must be on disk before
  // Load.
  ASSERT_TRUE(ini.Save());
  TTestStoredForm f;
  f.move(70, 80);
  f.store->Load(7); // no tables yet: false, but the geometry is applied
  EXPECT_EQ(f.size(), QSize(500, 300));
  EXPECT_EQ(f.pos(), QPoint(70, 80));
  // A maximised window must not overwrite the normal size: the save records State 1 and leaves
  // Width at 500.
  f.setWindowState(Qt::WindowMaximized);
  ASSERT_TRUE(f.store->Save(7));
  // The file is read anew after each save, since the ini object above still holds what was written
  // before it. The default -1 tells a missing key from a stored one.
  const TStoreIniFile after(f.store->IniPath());
  EXPECT_EQ(after.ReadInteger(QStringLiteral("7"), QStringLiteral("TTestStoredForm@3State"), -1), 1);
  EXPECT_EQ(after.ReadInteger(QStringLiteral("7"), QStringLiteral("TTestStoredForm@3Width"), -1), 500);
  EXPECT_EQ(after.ReadInteger(QStringLiteral("7"), QStringLiteral("TTestStoredForm@3"), -1), 99)
      << "the bare key is removed only on a normal save";
  f.setWindowState(Qt::WindowNoState);
  ASSERT_TRUE(f.store->Save(7));
  EXPECT_EQ(TStoreIniFile(f.store->IniPath()).ReadInteger(QStringLiteral("7"), QStringLiteral("TTestStoredForm@3"), -1), -1);
}

// A form with no stored place opens in the middle of the screen's work area,
// never where the window system's own placement happens to put it (the
// screen's edge, or (0, 0) with no window manager).
TEST_F(StoreFormTest, AFormWithoutAStoredPlaceOpensCentred)
{
  const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
  TTestStoredForm f;
  f.resize(workArea.width() / 2, workArea.height() / 4);
  f.store->Load(8); // an operator with nothing stored
  // The free room is halved on both sides: half the width leaves a quarter, and a quarter of the
  // height leaves three eighths. On an 800 by 800 work area starting at (0, 0) the form is 400 by
  // 200 and opens at (200, 300).
  EXPECT_EQ(f.pos(), QPoint(workArea.width() / 4, workArea.height() * 3 / 8));
  EXPECT_EQ(f.size(), QSize(workArea.width() / 2, workArea.height() / 4)) << "the size stays";
}

TEST_F(StoreFormTest, LoadOnlyChecksStoredRadioButtonsAndMissingControlsAreSkipped)
{
  TTestStoredForm f;
  // The unknown name stands first, so the test fails if loading stops there instead of going on to
  // RadioButton1.
  ASSERT_TRUE(f.store->ApplyInfo(soRadioButtons, QStringLiteral("Gone;RadioButton1;")));
  EXPECT_TRUE(f.rb1->isChecked());
  ASSERT_TRUE(f.store->ApplyInfo(soCheckBoxses, QStringLiteral("Gone:1;CheckBox1:x;")));
  EXPECT_TRUE(f.check->isChecked()) << "any value but 0 checks";
}

TEST_F(StoreFormTest, MissingGridOrFieldEndsLoadingWithFalse)
{
  TTestStoredForm f;
  // Unlike a missing check box or radio button, a missing grid is an error. The next line gets its
  // false from FakeGrid, which knows no field Z.
  EXPECT_FALSE(f.store->ApplyInfo(soFields, QStringLiteral("NoSuchGrid-A:10/0//,;")));
  EXPECT_FALSE(f.store->ApplyInfo(soFields, QStringLiteral("QorDBGrid1-Z:10/0//,;")));
  ASSERT_TRUE(f.store->ApplyInfo(soFields, QStringLiteral("QorDBGrid1-H:10/0//,C:33/2//,;")));
  ASSERT_EQ(f.grid->columns.size(), 1) << "invisible field left out";
  // With this switch on, the stored C is followed by A and B, which makes three columns.
  f.store->AddAllVisibleFields = true;
  ASSERT_TRUE(f.store->ApplyInfo(soFields, QStringLiteral("QorDBGrid1-C:33/2//,;")));
  EXPECT_EQ(f.grid->columns.size(), 3);
}

TEST_F(StoreFormTest, OldLayoutConvertedOnFirstLoad)
{
  // The old layout keeps one row per operator and form, with a column for each kind, where the new
  // detail table has a row per kind.
  execSql(QStringLiteral("create table \"FormPos\" (Operator int, FormName char(50), Splitters text, FieldPos text,"
                         " CheckBoxses text, RadioGroups text, RadioButtons text, PageControls text)"));
  execSql(QStringLiteral("insert into \"FormPos\" values (4, 'TTestStoredForm3', '', 'QorDBGrid1-C:44/0//,;',"
                         " 'CheckBox1:1;', '', 'RadioButton2;', 'PageControl1:1;')"));
  TTestStoredForm f;
  ASSERT_TRUE(f.store->LoadByName(4, QStringLiteral("Dravo_SF")));
  EXPECT_TRUE(tables().contains(QStringLiteral("Dravo_SF")));
  EXPECT_TRUE(tables().contains(QStringLiteral("FormPos"))) << "the old table stays";
  EXPECT_TRUE(f.check->isChecked());
  EXPECT_TRUE(f.rb2->isChecked());
  EXPECT_EQ(f.tabs->currentIndex(), 1);
  ASSERT_EQ(f.grid->columns.size(), 1);
  EXPECT_EQ(f.grid->columns[0].Width, 44);
  // The old Splitters column was empty, and an empty text is not carried over as a row.
  EXPECT_EQ(detailInfo(QStringLiteral("Dravo_SFDet"), QStringLiteral("Splitters")), QStringLiteral("<none>"));
}

TEST_F(StoreFormTest, EmptyKindDeletesItsRowAndOtherSettingsRoundTrip)
{
  TTestStoredForm f;
  f.rb1->setChecked(true);
  // The handler replaces the list it is given; the lines are stored under the kind "Other", each
  // closed by "\r\n".
  f.store->OnSave = [](QStringList& l) { l = QStringList{QStringLiteral("ред 1"), QStringLiteral("ред 2")}; };
  // The part before "?" names the ini and the part after it the tables, so the details are found
  // in TabsDet.
  ASSERT_TRUE(f.store->SaveByName(1, QStringLiteral("Ini?Tabs")));
  EXPECT_EQ(f.store->IniName, QStringLiteral("Ini"));
  EXPECT_EQ(f.store->TableNames, QStringLiteral("Tabs"));
  EXPECT_EQ(detailInfo(QStringLiteral("TabsDet"), QStringLiteral("RadioButtons")), QStringLiteral("RadioButton1;"));
  EXPECT_EQ(detailInfo(QStringLiteral("TabsDet"), QStringLiteral("Other")), QStringLiteral("ред 1\r\nред 2\r\n"));
  // Qt does not let the checked button of an exclusive group be unchecked by itself, so
  // exclusivity has to go first.
  f.rb1->setAutoExclusive(false);
  f.rb1->setChecked(false);
  // Save without names goes on using the names set by SaveByName. No button is checked now, so the
  // earlier row must be deleted rather than left with old text.
  ASSERT_TRUE(f.store->Save(1));
  EXPECT_EQ(detailInfo(QStringLiteral("TabsDet"), QStringLiteral("RadioButtons")), QStringLiteral("<none>"));

  TTestStoredForm g;
  QStringList loaded;
  g.store->OnLoad = [&](QStringList& l) { loaded = l; };
  ASSERT_TRUE(g.store->LoadByName(1, QStringLiteral("Ini?Tabs")));
  EXPECT_EQ(loaded, (QStringList{QStringLiteral("ред 1"), QStringLiteral("ред 2")}));
}

TEST_F(StoreFormTest, ClearStoreEmptiesTablesAndIni)
{
  TTestStoredForm f;
  f.check->setChecked(true);
  // No names are given here, so the details are looked for under the default table name,
  // FormPos1Det.
  ASSERT_TRUE(f.store->Save(2));
  ASSERT_TRUE(QFile::exists(f.store->IniPath()));
  f.store->ClearStore();
  EXPECT_FALSE(QFile::exists(f.store->IniPath()));
  EXPECT_EQ(detailInfo(QStringLiteral("FormPos1Det"), QStringLiteral("CheckBoxses")), QStringLiteral("<none>"));
}

TEST_F(StoreFormTest, OwnerThatIsNotAFormGivesFalse)
{
  QWidget form;
  // A widget with a parent is not a window of its own, so the store has no form to work on. The
  // store is declared after the form and is destroyed before it, while its owner still exists.
  auto* child = new QWidget(&form);
  TStoreForm store(child);
  EXPECT_FALSE(store.Save(1));
  EXPECT_FALSE(store.Load(1));
}

} // namespace LegacyStoreFormTest

#include "LegacyStoreForm_test.moc"
