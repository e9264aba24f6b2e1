/*
 * Tests how a form's visual state is saved to and restored from a SQLite database through
 * TStoreForm. The fixture builds a fresh database for a test, and TTestStoreForm supplies named
 * controls whose object names become element names in the stored XML. The usual path is to save
 * from one form in an inner scope, let it be destroyed, and load into a second form that starts
 * from the constructor's defaults, so a restored value can only come from the database. Helpers
 * read or overwrite the stored text between the two. The last tests call the placement and choice
 * conversion functions directly, with no database.
 */
#include "StoreForm.h"

#include "GlobalVariablesU.h"
#include "ModalDriver.h"
#include "QorDateTimePicker.h"
#include "QorDockPanel.h"
#include "StoreFormDB.h"
#include "StoredDateTimes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Stands in for the grid: keeps a column-width list and a sort column in its
// own element ("Columns" and "Sort" children).
class GridStandIn : public QWidget, public TStoreFormGridClient {
public:
  using QWidget::QWidget;
  QString widths = QStringLiteral("80;120");
  int sortColumn = 0;
  bool failWriting = false;
  // Relies on the caller having just opened the grid's element: the Views attribute must be
  // written before the first child, because QXmlStreamWriter takes attributes only right after a
  // start element. A failure is reported after the whole element is written, so the XML stays well
  // formed even when the result is false.
  bool PrepareDataForStoreForm(QXmlStreamWriter& w, bool withViews) override
  {
    w.writeAttribute(QStringLiteral("Views"), withViews ? QStringLiteral("True") : QStringLiteral("False"));
    w.writeStartElement(QStringLiteral("Columns"));
    w.writeAttribute(QStringLiteral("Widths"), widths);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Sort"));
    w.writeAttribute(QStringLiteral("SortColumnIndex"), QString::number(sortColumn));
    w.writeEndElement();
    return !failWriting;
  }
  // Reads through the elements at whatever depth, so the name of the enclosing element does not
  // matter. Malformed text ends the loop through atEnd() and gives false, but values read before
  // the error stay set.
  bool LoadDataFromStoreForm(const QString& xml, bool) override
  {
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
      r.readNext();
      if (!r.isStartElement())
        continue;
      if (r.name() == QLatin1String("Columns"))
        widths = r.attributes().value(QStringLiteral("Widths")).toString();
      if (r.name() == QLatin1String("Sort"))
        sortColumn = r.attributes().value(QStringLiteral("SortColumnIndex")).toInt();
    }
    return !r.hasError();
  }
};

// Stands in for an edit with a choice object.
class ChoiceEditStandIn : public QLineEdit, public TStoreFormChoiceClient {
public:
  using QLineEdit::QLineEdit;
  // The Own attribute marks the edit's current settings, so the conversion test can see that the
  // root element comes from here and not from the stored text.
  QString choice = QStringLiteral("<Choice Own=\"1\"><Columns><Name Width=\"40\"/></Columns></Choice>");
  TSaveOption ChoiceStoreKind() const override { return soQorEdits; }
  QString ChoiceSettingsXml() const override { return choice; }
  void SetChoiceSettingsXml(const QString& xml) override { choice = xml; }
};

// Stands in for the grid's search panel.
class FindStandIn : public QWidget, public TStoreFormFindClient {
public:
  using QWidget::QWidget;
  bool caseSensitive = false;
  int kindFind = 0;
  int stringKindFind = 0;
  QString editText;
  bool CaseSensitive() const override { return caseSensitive; }
  int KindFind() const override { return kindFind; }
  int StringKindFind() const override { return stringKindFind; }
  QString GetEditText() const override { return editText; }
  void SetFindOptions(bool c, int k, int s) override
  {
    caseSensitive = c;
    kindFind = k;
    stringKindFind = s;
  }
  void SetEditText(const QString& text) override { editText = text; }
};

// A form with controls for the kinds the store handles, all put into a known starting state. The
// tests change some of them, save, and compare a second instance with these defaults. The store is
// a child of the form and goes away with it.
class TTestStoreForm : public QWidget {
public:
  TTestStoreForm()
  {
    // The 600 by 400 size is used in the centring tests: on the 1280 by 984 work area it gives the
    // position (340, 292).
    resize(600, 400);
    auto* layout = new QVBoxLayout(this);
    // The offscreen platform cannot take size hints of a window.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // Names the widget and adds it to the layout, which also makes the form its parent. It returns
    // the pointer with its concrete type, so the result can go straight into a member.
    auto add = [&](auto* w, const char* name) {
      w->setObjectName(QString::fromLatin1(name));
      layout->addWidget(w);
      return w;
    };
    chbA = add(new QCheckBox(QStringLiteral("A")), "chbA");
    chbB = add(new QCheckBox(QStringLiteral("B")), "chbB");
    auto* groupBox = add(new QWidget, "pnlGroup");
    auto* groupLayout = new QVBoxLayout(groupBox);
    // A button group is no widget and cannot go through add. The form is given as its parent so
    // that it is still found among the form's children.
    rgKind = new QButtonGroup(this);
    rgKind->setObjectName(QStringLiteral("rgKind"));
    for (int i = 0; i < 3; ++i) {
      auto* b = new QRadioButton(QString::number(i), groupBox);
      groupLayout->addWidget(b);
      rgKind->addButton(b);
    }
    rgKind->buttons().at(0)->setChecked(true);
    // These two belong to no button group and share the form as parent, so Qt makes them exclusive
    // to each other: checking rbSecond unchecks rbFirst without touching rgKind.
    rbFirst = add(new QRadioButton(QStringLiteral("1")), "rbFirst");
    rbSecond = add(new QRadioButton(QStringLiteral("2")), "rbSecond");
    rbFirst->setChecked(true);
    cbMonth = add(new QComboBox, "cbMonth");
    cbMonth->addItems({QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III")});
    pcMain = add(new QTabWidget, "pcMain");
    for (int i = 0; i < 3; ++i)
      pcMain->addTab(new QWidget, QString::number(i));
    // The splitter is vertical, so its sizes are heights, and the first of them belongs to pnlTop.
    splMain = add(new QSplitter(Qt::Vertical), "splMain");
    pnlTop = new QWidget;
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    splMain->addWidget(pnlTop);
    splMain->addWidget(bottom);
    dtpFrom = add(new TQorDateTimePicker, "dtpFrom");
    // A day in the middle of the month, so that a formula that sets day 1 visibly changes it.
    dtpFrom->SetDate(QDate(2026, 3, 15));
    dtpTo = add(new QDateEdit, "dtpTo");
    dtpTo->setDate(QDate(2026, 1, 1));
    edtChoice = add(new ChoiceEditStandIn, "edtChoice");
    sbBold = add(new QToolButton, "sbBold");
    sbBold->setCheckable(true);
    ffnMain = add(new FindStandIn, "ffnMain");
    odFile = new QFileDialog(this);
    odFile->setObjectName(QStringLiteral("odFile"));
    grdA = add(new GridStandIn, "grdA");
    grdB = add(new GridStandIn, "grdB");
    dpLeft = add(new TQorDockPanel, "dpLeft");
    // The docked labels are shown inside the panel: it takes no height from
    // the crowded column, so that the other controls keep theirs.
    dpLeft->setFixedHeight(0);
    for (const char* name : {"lblDockA", "lblDockB"}) {
      auto* label = new QLabel(QString::fromLatin1(name));
      label->setObjectName(QString::fromLatin1(name));
      dpLeft->DockControl(label);
    }
    // Created after the controls and owned by the form.
    store = new TStoreForm(this);
    // A fixed screen replaces the real one, so expected positions do not depend on the machine.
    // The second rectangle is 40 pixels lower than the first, and centring uses its height of 984.
    store->SetScreenProvider([] { return TStoreFormScreen{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 984)}; });
  }

  // Finds the dock widget that DockControl made for a label, by the label's name plus "_Dock". The
  // result is null when there is no such dock, and the callers use it unchecked.
  QDockWidget* dock(const char* name) const
  {
    return dpLeft->findChild<QDockWidget*>(QString::fromLatin1(name) + QStringLiteral("_Dock"));
  }

  QCheckBox* chbA;
  QCheckBox* chbB;
  QButtonGroup* rgKind;
  QRadioButton* rbFirst;
  QRadioButton* rbSecond;
  QComboBox* cbMonth;
  QTabWidget* pcMain;
  QSplitter* splMain;
  QWidget* pnlTop;
  TQorDateTimePicker* dtpFrom;
  QDateEdit* dtpTo;
  ChoiceEditStandIn* edtChoice;
  QToolButton* sbBold;
  FindStandIn* ffnMain;
  QFileDialog* odFile;
  GridStandIn* grdA;
  GridStandIn* grdB;
  TQorDockPanel* dpLeft;
  TStoreForm* store;
};

// Gives a test its own database file with the store's tables, made the current connection through
// PackAdoConnection. The helpers look rows up under the class name of TTestStoreForm, the same key
// the store uses.
class StoreFormTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetSessionVariables();
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("storeform"));
    db_.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/pack.sqlite"));
    // A failed ASSERT here ends SetUp, and gtest then skips the test body.
    ASSERT_TRUE(db_.open());
    ASSERT_TRUE(CreateStoreFormTables(db_));
    PackAdoConnection = db_;
    // A throwaway form is needed because the class name is worked out from a live object.
    TTestStoreForm form;
    formClass_ = StoreFormClassName(&form);
  }
  void TearDown() override
  {
    ResetSessionVariables();
    db_.close();
    // removeDatabase needs the connection to be unused, so the member is replaced by an empty
    // QSqlDatabase before the name is removed.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("storeform"));
  }

  // The stored text of one kind for an operator ("" when none).
  QString stored(int op, TSaveOption kind)
  {
    QVariant id;
    QVariant p = true;
    QVariant s = true;
    // The lookup hands the row's id back through the id argument. The remaining keys are passed as
    // 0.
    EXPECT_TRUE(OpSetGetStoreFormID(db_, op, formClass_, 0, 0, 0, 0, id, 0, p, s));
    // A failed select counts as no rows, and an id left null converts to 0, so an operator with
    // nothing saved ends in the empty string below.
    for (const StoreFormDetRow& row : OpSetSelectStoreFormDet(db_, id.toInt()).value_or(QList<StoreFormDetRow>{}))
      if (row.kind == kind)
        return row.info;
    return QString();
  }

  // Puts Info into the stored row of one kind of operator 7.
  void replaceInfo(TSaveOption kind, const QString& info)
  {
    QSqlQuery q(db_);
    ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE \"OpSet_StoreFormDet\" SET \"Info\" = ? WHERE \"Kind\" = ?")));
    q.addBindValue(info);
    q.addBindValue(int(kind));
    ASSERT_TRUE(q.exec());
    // The update filters by kind alone, so a count of 1 also shows that no second operator or form
    // has stored this kind in the current test.
    ASSERT_EQ(q.numRowsAffected(), 1);
  }

  // Saves a fresh form's state for operator 7, then puts Info into the row of one kind.
  void saveThenReplace(TSaveOption kind, const QString& info)
  {
    {
      // The inner scope destroys the saving form before its row is changed.
      TTestStoreForm form;
      ASSERT_TRUE(form.store->Save(7));
    }
    replaceInfo(kind, info);
  }

  // Shows the form and waits until it is exposed, so that the layout has given the controls real
  // sizes before a test reads or sets them. It returns void because ASSERT macros leave the
  // function with a plain return.
  static void showForm(TTestStoreForm& form)
  {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  QSqlDatabase db_;
  // The class name used as the key for stored() lookups.
  QString formClass_;
};

// Changes one value of nearly every kind, checks the stored text of several kinds, then loads into
// a new form and compares the controls. Values are chosen to differ from the constructor's
// defaults, so a load that did nothing would fail.
TEST_F(StoreFormTest, SavesAndRestoresEveryControl)
{
  const QString folder = TestSupport::newTempFolder();
  {
    TTestStoreForm form;
    showForm(form);
    form.move(100, 60);
    form.resize(640, 480);
    form.chbA->setChecked(true);
    form.rgKind->buttons().at(2)->setChecked(true);
    form.rbSecond->setChecked(true);
    form.cbMonth->setCurrentIndex(2);
    form.pcMain->setCurrentIndex(1);
    // The two sizes and the handle add up to the splitter's height. With another total Qt would
    // share out the difference and the top pane would not stay at 37.
    form.splMain->setSizes({37, form.splMain->height() - 37 - form.splMain->handleWidth()});
    // This formula is stored with the field and applied again on load: the 15.03.2026 a new form
    // starts with becomes 01.03.2026.
    form.dtpFrom->DateInitSettings =
        QStringLiteral("<DateByFormula SystemDate=\"False\" DayOperation=\"1\" DayValue=\"1\"/>");
    form.dtpTo->setDate(QDate(2025, 12, 31));
    form.edtChoice->choice = QStringLiteral("<Choice Version=\"1\" A=\"x\"><Columns/></Choice>");
    form.sbBold->setChecked(true);
    // The grids get different kinds of change, so mixing up their elements would show in the
    // checks below.
    form.grdA->widths = QStringLiteral("10;20;30");
    form.grdB->sortColumn = 4;
    form.ffnMain->SetFindOptions(true, 2, 3);
    form.ffnMain->editText = QStringLiteral("Иванов");
    form.odFile->setDirectory(folder);
    form.dock("lblDockB")->close();
    form.store->OnSave = [](QStringList& list) { list = {QStringLiteral("one"), QStringLiteral("two")}; };
    ASSERT_TRUE(form.store->Save(7));
    // The dock layout is kept apart from the other settings: SaveDock and LoadDock handle it, so
    // both pairs of calls are needed here.
    ASSERT_TRUE(form.store->SaveDock(7));
  }
  EXPECT_EQ(stored(7, soCheckBoxes), QStringLiteral("<CheckBoxes><chbA Checked=\"True\"/><chbB Checked=\"False\"/></CheckBoxes>"));
  EXPECT_EQ(stored(7, soQorEdits),
            QStringLiteral("<QorEdits><edtChoice><Choice Version=\"2\" A=\"x\"><Columns/></Choice></edtChoice></QorEdits>"))
      << "Version is set to 2 in place, attribute order kept";
  // Each item ends with CR LF, the last one too. Loading still gives back two items, with no empty
  // third one, as the last check shows.
  EXPECT_EQ(stored(7, soOther), QStringLiteral("one\r\ntwo\r\n"));
  // The file dialog's own combo boxes and tool buttons are not the form's.
  EXPECT_EQ(stored(7, soComboBoxes), QStringLiteral("<ComboBoxes><cbMonth ItemIndex=\"2\"/></ComboBoxes>"));
  EXPECT_EQ(stored(7, soSpeedButtons), QStringLiteral("<SpeedButtons><sbBold Down=\"True\"/></SpeedButtons>"));
  EXPECT_TRUE(stored(7, soDateTimes).contains(QStringLiteral("<dtpTo DateTime=\"31.12.2025\"/>")));

  TTestStoreForm form;
  showForm(form);
  QStringList other;
  // The handler must be set before Load, which is when it receives the stored list.
  form.store->OnLoad = [&](QStringList& list) { other = list; };
  ASSERT_TRUE(form.store->Load(7));
  ASSERT_TRUE(form.store->LoadDock(7));
  EXPECT_EQ(form.pos(), QPoint(100, 60));
  EXPECT_EQ(form.size(), QSize(640, 480));
  EXPECT_TRUE(form.chbA->isChecked());
  EXPECT_FALSE(form.chbB->isChecked());
  EXPECT_EQ(form.rgKind->checkedButton(), form.rgKind->buttons().at(2));
  EXPECT_TRUE(form.rbSecond->isChecked());
  EXPECT_EQ(form.cbMonth->currentIndex(), 2);
  EXPECT_EQ(form.pcMain->currentIndex(), 1);
  EXPECT_EQ(form.splMain->sizes().at(0), 37);
  // The formula's day as it reads, at midnight, whatever the local zone.
  EXPECT_EQ(form.dtpFrom->date(), QDate(2026, 3, 1)) << "the formula is applied";
  EXPECT_EQ(form.dtpFrom->time(), QTime(0, 0));
  EXPECT_TRUE(form.dtpFrom->DateInitSettings.contains(QStringLiteral("DayValue=\"1\"")));
  EXPECT_EQ(form.dtpTo->date(), QDate(2025, 12, 31));
  EXPECT_EQ(form.edtChoice->choice, QStringLiteral("<Choice Version=\"2\" A=\"x\"><Columns/></Choice>"));
  EXPECT_TRUE(form.sbBold->isChecked());
  EXPECT_EQ(form.grdA->widths, QStringLiteral("10;20;30"));
  EXPECT_EQ(form.grdB->sortColumn, 4);
  EXPECT_TRUE(form.ffnMain->caseSensitive);
  EXPECT_EQ(form.ffnMain->kindFind, 2);
  EXPECT_EQ(form.ffnMain->stringKindFind, 3);
  EXPECT_EQ(form.ffnMain->editText, QStringLiteral("Иванов"));
  EXPECT_EQ(form.odFile->directory().absolutePath(), folder);
  EXPECT_TRUE(form.dock("lblDockB")->isHidden());
  EXPECT_FALSE(form.dock("lblDockA")->isHidden());
  EXPECT_EQ(other, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

// Neither form is shown: the maximised state is set and read on hidden windows. SaveOptions is cut
// down to soForm, so only the form's own placement is stored and loaded.
TEST_F(StoreFormTest, MaximisedFormComesBackMaximised)
{
  {
    TTestStoreForm form;
    form.store->SaveOptions = {soForm};
    form.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(form.store->Save(7));
  }
  // Only the start is compared, because the width that follows is not what this test is about.
  EXPECT_TRUE(stored(7, soForm).startsWith(QStringLiteral("<FormSet wsMax=\"True\" Width=")));
  TTestStoreForm form;
  form.store->SaveOptions = {soForm};
  ASSERT_TRUE(form.store->Load(7));
  EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
}

// Operator -1 holds the common state, which Load falls back to for an operator without rows of its
// own. The second part turns that fallback off and checks the placement modes.
TEST_F(StoreFormTest, NewOperatorGetsTheCommonStateOrNothing)
{
  {
    TTestStoreForm form;
    form.chbB->setChecked(true);
    form.move(30, 40);
    ASSERT_TRUE(form.store->Save(-1));
  }
  {
    TTestStoreForm form;
    ASSERT_TRUE(form.store->Load(9)) << "falls back to operator -1";
    EXPECT_TRUE(form.chbB->isChecked());
    EXPECT_EQ(form.pos(), QPoint(30, 40));
  }
  for (auto mode : {wnfdSetInCenter, wnfdSet5050, wnfdDoNone}) {
    TTestStoreForm form;
    form.move(7, 8);
    // With wndDoNone the state saved under -1 is not used, so Load returns false and chbB stays
    // unchecked. WhenNotFormData then still decides where the form goes.
    form.store->WhenNotData = wndDoNone;
    form.store->WhenNotFormData = mode;
    EXPECT_FALSE(form.store->Load(9));
    EXPECT_FALSE(form.chbB->isChecked());
    // Centring gives (340, 292) from the 600 by 400 form. The 50/50 mode uses the point (50, 50),
    // and wnfdDoNone leaves the form at (7, 8), where it was moved above.
    const QPoint expected = mode == wnfdSetInCenter ? QPoint((1280 - 600) / 2, (984 - 400) / 2)
                            : mode == wnfdSet5050   ? QPoint(50, 50)
                                                    : QPoint(7, 8);
    EXPECT_EQ(form.pos(), expected) << int(mode);
  }
}

TEST_F(StoreFormTest, OperatorForVisualSettingsIsTheKey)
{
  // While this global is set, it takes the place of the operator passed to Save: saving for 7
  // writes under 3 and leaves 7 empty.
  OperatorIDForVisualSettings = 3;
  {
    TTestStoreForm form;
    form.chbA->setChecked(true);
    ASSERT_TRUE(form.store->Save(7));
  }
  EXPECT_FALSE(stored(3, soCheckBoxes).isEmpty());
  EXPECT_TRUE(stored(7, soCheckBoxes).isEmpty());
}

// Covers two ways of refusing a save: the ActiveSaving switch on the store, and the SaveSettings
// flag in the database.
TEST_F(StoreFormTest, SavingRefusedWritesNothing)
{
  TTestStoreForm form;
  form.store->ActiveSaving = false;
  EXPECT_FALSE(form.store->Save(7));
  EXPECT_FALSE(form.store->SaveDock(7));
  EXPECT_TRUE(stored(7, soCheckBoxes).isEmpty());

  // The server says the operator's settings are not to be saved.
  form.store->ActiveSaving = true;
  ASSERT_TRUE(form.store->Save(7));
  QSqlQuery q(db_);
  // Set directly in the table, after one successful save, so that there is a row to read the flag
  // from.
  ASSERT_TRUE(q.exec(QStringLiteral("UPDATE \"OpSet_StoreForm\" SET \"SaveSettings\" = 0")));
  form.chbA->setChecked(true);
  // Loading still succeeds with the flag at 0. It is only saving that is refused afterwards, and
  // SaveSettings() reports the value just read.
  ASSERT_TRUE(form.store->Load(7));
  EXPECT_FALSE(form.store->SaveSettings());
  form.chbA->setChecked(true);
  EXPECT_FALSE(form.store->Save(7));
  // The stored False comes from the first save, so the refused one has not overwritten it although
  // chbA is now checked.
  EXPECT_TRUE(stored(7, soCheckBoxes).contains(QStringLiteral("<chbA Checked=\"False\"/>")));
}

// A kind that no longer has any control must lose its old row on the next save. Otherwise the
// earlier text would stay in the database.
TEST_F(StoreFormTest, KindWithoutControlsDeletesItsRow)
{
  {
    TTestStoreForm form;
    ASSERT_TRUE(form.store->Save(7));
  }
  ASSERT_FALSE(stored(7, soCheckBoxes).isEmpty());
  TTestStoreForm form;
  // Deleting a child widget also takes it off its parent, so the store finds no check box on this
  // form. The two pointers must not be used after this.
  delete form.chbA;
  delete form.chbB;
  ASSERT_TRUE(form.store->Save(7));
  EXPECT_TRUE(stored(7, soCheckBoxes).isEmpty());
}

// The form has three pages, so index 5 does not exist, and 5000 is more than the splitter's
// height. Both leave the control as it was before Load.
TEST_F(StoreFormTest, StoredValuesOutOfRangeAreIgnored)
{
  saveThenReplace(soPageControls, QStringLiteral("<PageControls><pcMain ActivePageIndex=\"5\"/></PageControls>"));
  replaceInfo(soDateTimes, QStringLiteral("<DateTimes><dtpTo DateTime=\"01.01.1700\"/></DateTimes>"));
  replaceInfo(soSplitters, QStringLiteral("<Splitters><splMain Control=\"pnlTop\" Value=\"5000\"/></Splitters>"));
  TTestStoreForm form;
  showForm(form);
  // Read after the form is shown, when the layout has set the height.
  const int topBefore = form.pnlTop->height();
  // Page 2 is not the default, so the later check tells "left alone" from "reset to the first
  // page".
  form.pcMain->setCurrentIndex(2);
  form.dtpTo->setMinimumDate(QDate(2000, 1, 1));
  ASSERT_TRUE(form.store->Load(7));
  EXPECT_EQ(form.pcMain->currentIndex(), 2);
  // The date is limited, not left alone: the field held 01.01.2026, and the stored day in 1700
  // brings it to the minimum of 01.01.2000.
  EXPECT_EQ(form.dtpTo->date(), QDate(2000, 1, 1));
  EXPECT_EQ(form.splMain->sizes().at(0), topBefore) << "a size beyond the splitter is ignored";
}

// A stored day is a day: one that the local zone skipped (Kiritimati left
// out 31.12.1994; Sofia's clocks skip 03:00-04:00 on 30.03.2025) is restored
// as it was stored, and the rest of the form with it.
TEST_F(StoreFormTest, StoredDaysTheLocalZoneSkippedAreRestored)
{
  // The zone to run in, the text put into the database, and the date and time the field must then
  // show.
  struct Case {
    const char* zone;
    const char* stored;
    QDateTime shown;
  };
  const Case cases[] = {
      {"Pacific/Kiritimati", "31.12.1994", QDateTime(QDate(1994, 12, 31), QTime(0, 0))},
      {"Pacific/Kiritimati", "31.12.1994 10:30:00", QDateTime(QDate(1994, 12, 31), QTime(10, 30))},
      {"Europe/Sofia", "30.03.2025 03:30:00", QDateTime(QDate(2025, 3, 30), QTime(3, 30))},
  };
  const QByteArray savedZone = qgetenv("TZ");
  // Runs on leaving the test by any path, including a failed ASSERT, so later tests do not inherit
  // the zone. The C library picks up a changed TZ through tzset().
  const auto restoreZone = qScopeGuard([&] {
    qputenv("TZ", savedZone);
    tzset();
  });
  for (const Case& c : cases) {
    qputenv("TZ", c.zone);
    tzset();
    saveThenReplace(soDateTimes, QStringLiteral("<DateTimes><dtpTo DateTime=\"%1\"/></DateTimes>").arg(QLatin1String(c.stored)));
    // A second kind is set as well, to show that the unusual date does not stop the rest of the
    // load.
    replaceInfo(soCheckBoxes, QStringLiteral("<CheckBoxes><chbA Checked=\"True\"/></CheckBoxes>"));
    TTestStoreForm form;
    // The format includes hours and minutes because two of the cases carry a time of day that is
    // compared below.
    form.dtpTo->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    ASSERT_TRUE(form.store->Load(7)) << c.zone << " " << c.stored;
    EXPECT_EQ(form.dtpTo->date(), c.shown.date()) << c.zone << " " << c.stored;
    EXPECT_EQ(form.dtpTo->time(), c.shown.time()) << c.zone << " " << c.stored;
    EXPECT_TRUE(form.chbA->isChecked()) << "the other kinds are restored too";
  }
}

// A date field's day saved and restored in a zone whose clock skips it (or
// its midnight) comes back as the same day.
class StoreFormDateZones : public StoreFormTest, public ::testing::WithParamInterface<StoredDateTimes::Zone> {};

TEST_P(StoreFormDateZones, DateFieldDayComesBackAsSaved)
{
  // Must outlive the loop, so that saving and loading both happen in the tested zone.
  const StoredDateTimes::ZoneScope zone(GetParam().tz);
  // The values share one database: each save replaces the state of the previous round.
  for (const StoredDateTimes::Stored& v : StoredDateTimes::kValues) {
    SCOPED_TRACE(v.date.toString(Qt::ISODate).toStdString());
    {
      TTestStoreForm form;
      form.dtpFrom->SetDate(v.date);
      ASSERT_TRUE(form.store->Save(7));
    }
    TTestStoreForm form;
    // A different day is set first, so the checks fail if Load leaves the field alone.
    form.dtpFrom->SetDate(QDate(2024, 1, 2));
    ASSERT_TRUE(form.store->Load(7));
    // The day is read through the picker's own Date() and through Qt's date(), and the two must
    // agree.
    EXPECT_EQ(form.dtpFrom->Date(), v.date);
    EXPECT_EQ(form.dtpFrom->date(), v.date);
    EXPECT_EQ(form.dtpFrom->time(), QTime(0, 0));
  }
}

INSTANTIATE_STORED_DATE_ZONES(StoreFormDateZones);

// Tells two situations apart: XML that cannot be parsed makes Load return false, while well-formed
// XML under another root name is passed over and Load returns true. In both cases the combo box
// keeps its value.
TEST_F(StoreFormTest, BadOrForeignXmlFailsOnlyItsKind)
{
  {
    TTestStoreForm form;
    form.chbA->setChecked(true);
    form.cbMonth->setCurrentIndex(1);
    ASSERT_TRUE(form.store->Save(7));
  }
  replaceInfo(soComboBoxes, QStringLiteral("<ComboBoxes><cbMonth"));
  TTestStoreForm form;
  EXPECT_FALSE(form.store->Load(7));
  EXPECT_TRUE(form.chbA->isChecked()) << "the other kinds still load";
  // Index 0 is the form's starting value, because an empty combo box selects its first added item.
  // The saved index was 1.
  EXPECT_EQ(form.cbMonth->currentIndex(), 0);
  replaceInfo(soComboBoxes, QStringLiteral("<Other><cbMonth ItemIndex=\"2\"/></Other>"));
  EXPECT_TRUE(form.store->Load(7));
  EXPECT_EQ(form.cbMonth->currentIndex(), 0);
}

// A stored left edge of -2000 lies outside the desktop, so the position is not restored and the
// form is centred instead.
TEST_F(StoreFormTest, FormOffTheDesktopIsCentred)
{
  {
    TTestStoreForm form;
    form.store->SaveOptions = {soForm};
    form.move(-2000, 100);
    ASSERT_TRUE(form.store->Save(7));
  }
  EXPECT_TRUE(stored(7, soForm).contains(QStringLiteral("Left=\"-2000\"")));
  TTestStoreForm form;
  form.store->SaveOptions = {soForm};
  form.store->DefaultFormWidth = 2000;
  ASSERT_TRUE(form.store->Load(7));
  // The default width of 2000 is limited to the work area's 1280, which gives x = 0. No default
  // height is set, so 400 stays and y = (984 - 400) / 2 = 292.
  EXPECT_EQ(form.geometry(), QRect(0, (984 - 400) / 2, 1280, 400));
}

// Saving a single grid must merge its element into the row already stored, since all grids share
// one row.
TEST_F(StoreFormTest, OneGridSavedAloneKeepsTheOtherGrids)
{
  {
    TTestStoreForm form;
    form.grdA->widths = QStringLiteral("1;2");
    form.grdB->widths = QStringLiteral("3;4");
    ASSERT_TRUE(form.store->Save(7));
  }
  {
    TTestStoreForm form;
    form.store->SetOnlyForComp(form.grdA);
    EXPECT_EQ(form.store->SaveOptions, TSaveOptions{soQorDBGrids});
    form.grdA->widths = QStringLiteral("9;9");
    // This value must not reach the database, because the store is narrowed to grdA.
    form.grdB->widths = QStringLiteral("lost");
    ASSERT_TRUE(form.store->Save(7));
  }
  TTestStoreForm form;
  ASSERT_TRUE(form.store->Load(7));
  EXPECT_EQ(form.grdA->widths, QStringLiteral("9;9"));
  EXPECT_EQ(form.grdB->widths, QStringLiteral("3;4"));
  EXPECT_TRUE(stored(7, soQorDBGrids).indexOf(QStringLiteral("grdA")) < stored(7, soQorDBGrids).indexOf(QStringLiteral("grdB")))
      << "the grid's element stays in its place";
}

TEST_F(StoreFormTest, OnlyForCompNarrowsTheOptions)
{
  TTestStoreForm form;
  const TSaveOptions before = form.store->SaveOptions;
  form.store->SetOnlyForComp(form.dpLeft);
  EXPECT_EQ(form.store->SaveOptions, before) << "a dock panel has no kind of its own here";
  // Pairs a component with the one kind that SetOnlyForComp must leave in SaveOptions. The same
  // store is used throughout, so each call replaces the previous choice and does not narrow it
  // further.
  const std::pair<QObject*, TSaveOption> cases[] = {
      {form.splMain, soSplitters}, {form.chbA, soCheckBoxes},   {form.rgKind, soRadioGroups},
      {form.rbFirst, soRadioButtons}, {form.pcMain, soPageControls}, {form.dtpTo, soDateTimes},
      {form.cbMonth, soComboBoxes}, {form.sbBold, soSpeedButtons}, {form.edtChoice, soQorEdits},
      {form.ffnMain, soFindFirstNexts}, {form.odFile, soDialogs}};
  for (const auto& [component, kind] : cases) {
    form.store->SetOnlyForComp(component);
    EXPECT_EQ(form.store->SaveOptions, TSaveOptions{kind}) << component->objectName().toStdString();
  }
}

// One failing grid turns the result of Save to false, but grdB and the other kinds are still
// stored.
TEST_F(StoreFormTest, FailingGridClearsTheResultButOthersAreWritten)
{
  TTestStoreForm form;
  form.grdA->failWriting = true;
  form.grdB->widths = QStringLiteral("5");
  EXPECT_FALSE(form.store->Save(7));
  EXPECT_TRUE(stored(7, soQorDBGrids).contains(QStringLiteral("Widths=\"5\"")));
  EXPECT_FALSE(stored(7, soCheckBoxes).isEmpty());
}

// Stored choice settings without a Version are taken as the old form and converted on load.
// ChoiceColumns, ChoiceFilter and ChoiceSort become Columns, Filter and Sort, the sort keeps Lock
// but loses X, and Junk is dropped. The root with Own="1" comes from the edit's current settings,
// whose own Columns are replaced. Saving again adds Version="2".
TEST_F(StoreFormTest, OldChoiceSettingsAreConverted)
{
  saveThenReplace(soQorEdits,
                  QStringLiteral("<QorEdits><edtChoice><Choice><ChoiceColumns><Code Width=\"3\"/><Name Width=\"9\"/>"
                                 "</ChoiceColumns><ChoiceFilter B=\"2\" A=\"1\"/><ChoiceSort Lock=\"True\" X=\"1\">"
                                 "<Sort0 No=\"0\"/></ChoiceSort><Junk/></Choice></edtChoice></QorEdits>"));
  TTestStoreForm form;
  ASSERT_TRUE(form.store->Load(7));
  EXPECT_EQ(form.edtChoice->choice,
            QStringLiteral("<Choice Own=\"1\"><Columns><Code Width=\"3\"/><Name Width=\"9\"/></Columns>"
                           "<Filter B=\"2\" A=\"1\"/><Sort Lock=\"True\"><Sort0 No=\"0\"/></Sort></Choice>"));
  ASSERT_TRUE(form.store->Save(7));
  EXPECT_TRUE(stored(7, soQorEdits).contains(QStringLiteral("<Choice Own=\"1\" Version=\"2\">")));
}

// Goes through three stages in turn: no connection, a connection without the detail table, and a
// closed database. The calls must return false in each.
TEST_F(StoreFormTest, NoConnectionOrNoTablesGivesFalse)
{
  PackAdoConnection = QSqlDatabase();
  {
    TTestStoreForm form;
    EXPECT_FALSE(form.store->Load(7));
    EXPECT_FALSE(form.store->Save(7));
    EXPECT_FALSE(form.store->LoadDock(7));
    EXPECT_FALSE(form.store->SaveDock(7));
  }
  PackAdoConnection = db_;
  TTestStoreForm form;
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE \"OpSet_StoreFormDet\"")));
  EXPECT_FALSE(form.store->Save(7));
  EXPECT_FALSE(form.store->Load(7));
  db_.close();
  // The store reads the connection at the time of the call, so closing the database affects a form
  // that already exists.
  EXPECT_FALSE(form.store->Load(7));
  EXPECT_FALSE(form.store->SaveDock(7));
}

TEST_F(StoreFormTest, AfterLoadAndAfterSaveRun)
{
  TTestStoreForm form;
  int after = 0;
  // The counter encodes who called: AfterSave adds 1 and AfterLoad adds 10, so 11 means one call
  // of each. A wrong store argument would add 100.
  form.store->AfterSave = [&](TStoreForm* s) { after += s == form.store ? 1 : 100; };
  form.store->AfterLoad = [&](TStoreForm* s) { after += s == form.store ? 10 : 100; };
  form.store->Save(7);
  form.store->Load(7);
  EXPECT_EQ(after, 11);
}

TEST_F(StoreFormTest, PageControlDockLayout)
{
  // Makes a tab widget marked with the DockSite property and three hidden widgets that can become
  // its pages. The saving and the loading form are both built with it, because the stored layout
  // holds only names and the widgets must already exist.
  auto build = [](TTestStoreForm& form) {
    auto* site = new QTabWidget(&form);
    site->setObjectName(QStringLiteral("pcDock"));
    site->setProperty("DockSite", true);
    for (const char* name : {"frmOne", "frmTwo", "frmThree"}) {
      auto* w = new QWidget(&form);
      w->setObjectName(QString::fromLatin1(name));
      w->setWindowTitle(QString::fromLatin1(name));
      w->hide();
    }
    return site;
  };
  {
    TTestStoreForm form;
    QTabWidget* site = build(form);
    site->addTab(form.findChild<QWidget*>(QStringLiteral("frmThree")), QStringLiteral("3"));
    site->addTab(form.findChild<QWidget*>(QStringLiteral("frmOne")), QStringLiteral("1"));
    // Takes the layout as it is now, with frmThree and frmOne. The tab added next is on screen but
    // is not part of what SaveDock writes.
    form.store->InitializePageControlsDockSettingsTemp();
    site->addTab(form.findChild<QWidget*>(QStringLiteral("frmTwo")), QStringLiteral("2"));
    ASSERT_TRUE(form.store->SaveDock(7));
  }
  EXPECT_EQ(stored(7, soPageControlsDock),
            QStringLiteral("<PageControlsDock><pcDock><frmThree/><frmOne/></pcDock></PageControlsDock>"))
      << "the pending layout is stored instead of the live one";
  TTestStoreForm form;
  QTabWidget* site = build(form);
  ASSERT_TRUE(form.store->LoadDock(7));
  ASSERT_EQ(site->count(), 2);
  // The pages come back in stored order, frmThree first, which is not the order in which build
  // made them.
  EXPECT_EQ(site->widget(0)->objectName(), QStringLiteral("frmThree"));
  EXPECT_EQ(site->widget(1)->objectName(), QStringLiteral("frmOne"));
  // The caption "3" given to addTab is not in the stored text, so the restored tab reads frmThree.
  EXPECT_EQ(site->tabText(0), QStringLiteral("frmThree"));
}


// Two form classes without a meta-object of their own.
class PlainFormA : public QWidget {
public:
  PlainFormA()
  {
    // For a PlainFormB this runs while the object's dynamic type is still PlainFormA, so a class
    // name taken at this point would be the same for both classes.
    store = new TStoreForm(this);
    store->SaveOptions = {soForm};
    store->SetScreenProvider([] { return TStoreFormScreen{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 984)}; });
  }
  TStoreForm* store;
};
class PlainFormB : public PlainFormA {};


// Without Q_OBJECT the meta-object of both classes says QWidget. A key taken from it would make
// the second save overwrite the first, and both forms would load the size 500 by 400.
TEST_F(StoreFormTest, FormClassesWithoutOwnMetaObjectKeepTheirOwnStates)
{
  {
    PlainFormA a;
    PlainFormB b;
    EXPECT_NE(StoreFormClassName(&a), StoreFormClassName(&b));
    EXPECT_EQ(StoreFormClassName(&b), QStringLiteral("PlainFormB"));
    QWidget plain;
    EXPECT_EQ(StoreFormClassName(&plain), QStringLiteral("QWidget"));
    a.setGeometry(40, 50, 300, 200);
    b.setGeometry(60, 70, 500, 400);
    ASSERT_TRUE(a.store->Save(7));
    ASSERT_TRUE(b.store->Save(7));
  }
  PlainFormA a;
  ASSERT_TRUE(a.store->Load(7));
  EXPECT_EQ(a.size(), QSize(300, 200));
  PlainFormB b;
  ASSERT_TRUE(b.store->Load(7));
  EXPECT_EQ(b.size(), QSize(500, 400));
  // A declared class name is the key: the form reads the state stored under it.
  PlainFormB declared;
  declared.setProperty("FormClassName", StoreFormClassName(&a));
  EXPECT_EQ(StoreFormClassName(&declared), StoreFormClassName(&a));
  ASSERT_TRUE(declared.store->Load(7));
  EXPECT_EQ(declared.size(), QSize(300, 200));
}

// Damages the stored dock layout and checks that LoadDock returns false, yet still shows the
// windows the form owns.
TEST_F(StoreFormTest, DockLayoutThatDoesNotLoadGivesFalseAndOwnedFormsShowFirst)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  {
    TTestStoreForm form;
    ASSERT_TRUE(form.store->SaveDock(7));
  }
  // The stored layout of the panel is damaged.
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec(QStringLiteral("UPDATE \"OpSet_StoreFormDock\" SET \"Info\" = X'00010203'")));
  // Makes sure SaveDock wrote something to damage. Without rows the check of LoadDock would prove
  // nothing.
  ASSERT_GT(q.numRowsAffected(), 0);
  TTestStoreForm form;
  // The Qt::Window flag makes this a separate window although it has a parent, and it stays hidden
  // until something shows it.
  auto* owned = new QWidget(&form, Qt::Window);
  owned->setObjectName(QStringLiteral("frmOwned"));
  EXPECT_FALSE(owned->isVisible());
  EXPECT_FALSE(form.store->LoadDock(7));
  EXPECT_TRUE(owned->isVisible());
  EXPECT_FALSE(form.odFile->isVisible()) << "a dialog is no form to show";
  owned->close();
}

// One call of DefaultFormGeometry with its expected result. The name becomes part of the test's
// name, so it may hold only letters, digits and underscores and must be unique.
struct PlacementCase {
  const char* name;
  TWhenNotFormData mode;
  QRect current;
  // 0 keeps the current size in that direction.
  int defaultWidth, defaultHeight;
  QRect workArea;
  QRect expected;
};

// Centring halves the free space in whole numbers: (1280 - 401) / 2 = 439 and (984 - 301) / 2 =
// 341. A form too wide gives (1280 - 1301) / 2 = -10, rounded towards zero. The work area's own
// offset is not added, so an area starting at (100, 40) still gives (300, 200).
const PlacementCase PlacementCases[] = {
    {"CentredKeepsSize", wnfdSetInCenter, QRect(5, 5, 401, 301), 0, 0, QRect(0, 0, 1280, 984), QRect(439, 341, 401, 301)},
    {"CentredIgnoresWorkAreaOffset", wnfdSetInCenter, QRect(5, 5, 400, 300), 0, 0, QRect(100, 40, 1000, 700),
     QRect(300, 200, 400, 300)},
    {"DefaultSizeLimitedToWorkArea", wnfdSetInCenter, QRect(5, 5, 400, 300), 1500, 500, QRect(0, 0, 1280, 984),
     QRect(0, 242, 1280, 500)},
    {"LargerThanWorkAreaGoesNegative", wnfdSetInCenter, QRect(5, 5, 1301, 300), 0, 0, QRect(0, 0, 1280, 984),
     QRect(-10, 342, 1301, 300)},
    {"FiftyFifty", wnfdSet5050, QRect(5, 5, 400, 300), 0, 0, QRect(0, 0, 1280, 984), QRect(50, 50, 400, 300)},
    {"DoNone", wnfdDoNone, QRect(5, 5, 400, 300), 900, 900, QRect(0, 0, 1280, 984), QRect(5, 5, 400, 300)},
};

class DefaultPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(DefaultPlacement, Geometry)
{
  const PlacementCase& c = GetParam();
  EXPECT_EQ(DefaultFormGeometry(c.mode, c.current, c.defaultWidth, c.defaultHeight, c.workArea), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultPlacement, ::testing::ValuesIn(PlacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An unplaced form is centred on the work area where that lies, its title
// bar on screen and no taller than the area.
TEST(StoreFormPlacement, AnUnplacedFormIsCentredOnItsWorkArea)
{
  // The size and the expected rectangle are without the window frame. The margins of the frame are
  // given separately.
  struct Case {
    const char* name;
    QSize size;
    QMargins frame;
    QRect workArea;
    QRect expected;
  };
  const QMargins frame(4, 27, 4, 4);
  // The frame counts when centring. On the second screen 400 by 300 becomes 408 by 331 with it, so
  // x = 1366 + (1920 - 408) / 2 + 4 = 2126 and y = (1050 - 331) / 2 + 27 = 386. A window too tall
  // is cut to the area less the frame: 736 - 27 - 4 = 705.
  const Case cases[] = {
      {"no frame", QSize(400, 300), QMargins(), QRect(0, 0, 1280, 984), QRect(440, 342, 400, 300)},
      {"under a top panel", QSize(400, 300), QMargins(), QRect(0, 32, 1366, 736), QRect(483, 250, 400, 300)},
      {"on a second screen", QSize(400, 300), frame, QRect(1366, 0, 1920, 1050),
       QRect(2126, 386, 400, 300)},
      {"left of the first screen", QSize(400, 300), frame, QRect(-1280, 0, 1280, 1024),
       QRect(-839, 373, 400, 300)},
      {"taller than the screen", QSize(767, 930), frame, QRect(0, 32, 1366, 736), QRect(299, 59, 767, 705)},
      {"wider and taller", QSize(2000, 2000), frame, QRect(1366, 24, 1920, 1026), QRect(1370, 51, 1912, 995)},
  };
  for (const Case& c : cases) {
    const QRect placed = CentredFormGeometry(c.size, c.frame, c.workArea);
    EXPECT_EQ(placed, c.expected) << c.name;
    // The window with its frame must lie wholly inside the work area, whatever size was asked for.
    EXPECT_TRUE(c.workArea.contains(placed.marginsAdded(c.frame))) << c.name;
  }
}

TEST(StoreFormPlacement, TopLeftOutsideTheDesktop)
{
  const QRect desktop(-1280, 0, 2560, 1024); // two monitors, the second left of the first
  EXPECT_FALSE(FormTopLeftOutsideDesktop(desktop, -1280, 0));
  // The limits are left plus width and top plus height, here 1280 and 1024, and both still count
  // as inside. QRect::right() would give 1279.
  EXPECT_FALSE(FormTopLeftOutsideDesktop(desktop, 1280, 1024)) << "right and bottom edges are still inside";
  EXPECT_TRUE(FormTopLeftOutsideDesktop(desktop, -1281, 10));
  EXPECT_TRUE(FormTopLeftOutsideDesktop(desktop, 1281, 10));
  EXPECT_TRUE(FormTopLeftOutsideDesktop(desktop, 0, -1));
  EXPECT_TRUE(FormTopLeftOutsideDesktop(desktop, 0, 1025));
}

TEST(StoreFormChoice, TransferOfVersion1Settings)
{
  // The second argument supplies the root, its attributes and its existing children. The converted
  // sort element is added after them, without its X attribute.
  EXPECT_EQ(TransferQorChoiceSettingsVer1toVer2(QStringLiteral("<Choice><ChoiceSort X=\"1\"/></Choice>"),
                                                QStringLiteral("<New K=\"v\"><Old/></New>")),
            QStringLiteral("<New K=\"v\"><Old/><Sort/></New>"));
  // Old settings that cannot be parsed give an empty string, not the unchanged second argument.
  EXPECT_TRUE(TransferQorChoiceSettingsVer1toVer2(QStringLiteral("<Choice"), QStringLiteral("<New/>")).isEmpty());
}

} // namespace
