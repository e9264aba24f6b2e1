/*
 * Drives a real TNomForm that hosts a RecordingObj, a simple object whose overridden hooks write
 * their names to one shared journal, so tests can compare the exact order of calls. NomFormTest
 * opens, closes and reopens forms against a store database, since the layout, fonts and button
 * states of one opening are read back by the next. NomSimpleVisual uses the same object without a
 * database for grid fonts, colours and edit settings. Tests clear the journal just before the step
 * they measure, and push scripted answers or modal hooks before the call that opens the dialog.
 */
#include "NomFormU.h"
#include "NomSimpleU.h"

#include "DriftCtrlSetU.h"
#include "FontColorSetU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"
#include "QorDockPanel.h"
#include "QorXmlNode.h"
#include "StoreForm.h"
#include "StoreFormDB.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace NomFormTest {

// One list for the whole test program, shared by every RecordingObj. Entries from an earlier form
// stay in it until a test or SetUp clears it, so clear it before the step whose calls are
// compared.
QStringList& journal()
{
  static QStringList calls;
  return calls;
}

// A simple object with a second pane docked into the page control; every
// operation the form calls is written to the journal.
class RecordingObj : public TNomSimpleObj {
public:
  // Builds the panes as separate top-level windows (Qt::Window) although they have the form as
  // parent. They stay windows until DefaultView or a stored layout docks them, and
  // CheckForUnAttachedComponents relies on isWindow() to find the ones that were left out.
  RecordingObj(QObject* owner, TQorDockPanel* left, TQorDockPanel* client, QTabWidget* pages)
      : TNomSimpleObj(owner, left, client, pages)
  {
    Caption = QStringLiteral("Записи");
    // The tag is part of the key under which the form's state is stored; stored() looks it up with
    // the same 4077, so the two must change together.
    Tag = 4077;
    auto* form = qobject_cast<QWidget*>(owner);
    DriftForm = new QWidget(form, Qt::Window);
    // Object names become element names in the stored XML, for example GridPaneVisualSettings and
    // <DetailsPane/>, so renaming a pane breaks the texts that the tests expect.
    DriftForm->setObjectName(QStringLiteral("GridPane"));
    DriftForm->setWindowTitle(QStringLiteral("Редове"));
    auto* layout = new QVBoxLayout(DriftForm);
    Grid = new TQorDBGrid(DriftForm);
    Grid->setObjectName(QStringLiteral("Grid"));
    layout->addWidget(Grid);
    StoreForm = new TStoreForm(DriftForm);
    FloatRect = QRect(20, 20, 300, 200);
    Details = new QLabel(QStringLiteral("детайли"), form, Qt::Window);
    Details->setObjectName(QStringLiteral("DetailsPane"));
    Details->setWindowTitle(QStringLiteral("Детайли"));
    Notes = new QLabel(QStringLiteral("бележки"), form, Qt::Window);
    Notes->setObjectName(QStringLiteral("NotesPane"));
    Notes->setWindowTitle(QStringLiteral("Бележки"));
  }
  QLabel* Details;
  QLabel* Notes;
  // Answer given by CanCloseForm; setting it to false makes the form refuse to close.
  bool closeAllowed = true;

  void log(const QString& call) { journal() << call; }
  void SetViewSubDetails(bool value) override
  {
    log(QStringLiteral("SetViewSubDetails %1").arg(int(value)));
    TNomSimpleObj::SetViewSubDetails(value);
  }
  void SetEditOnKeyPress(bool value) override
  {
    log(QStringLiteral("SetEditOnKeyPress %1").arg(int(value)));
    TNomSimpleObj::SetEditOnKeyPress(value);
  }
  void DefaultView() override
  {
    log(QStringLiteral("DefaultView"));
    TNomSimpleObj::DefaultView();
    // The indexOf check lets the default arrangement run again on an open form: a pane that
    // already has a tab is skipped, and the page count stays at two.
    for (QLabel* pane : {Details, Notes})
      if (PageControl->indexOf(pane) < 0)
        PageControl->addTab(pane, pane->windowTitle());
  }
  void DefaultAddDriftSettings() override
  {
    log(QStringLiteral("DefaultAddDriftSettings"));
    TNomSimpleObj::DefaultAddDriftSettings();
  }
  void LoadVisualSettingsFromXML(const QString& xml) override
  {
    log(QStringLiteral("LoadVisualSettingsFromXML"));
    TNomSimpleObj::LoadVisualSettingsFromXML(xml);
  }
  // Binding is only journalled and does not reach the base class, unlike the hooks above that log
  // and then pass the call on.
  void BindComponents() override { log(QStringLiteral("BindComponents")); }
  void UnBindComponents() override { log(QStringLiteral("UnBindComponents")); }
  void CheckBrowseMode() override
  {
    log(QStringLiteral("CheckBrowseMode"));
    TNomSimpleObj::CheckBrowseMode();
  }
  void SaveDriftStoreForm() override
  {
    log(QStringLiteral("SaveDriftStoreForm"));
    TNomSimpleObj::SaveDriftStoreForm();
  }
  void LoadDriftStoreForm() override
  {
    log(QStringLiteral("LoadDriftStoreForm"));
    TNomSimpleObj::LoadDriftStoreForm();
  }
  void BeforeInitialization() override { log(QStringLiteral("BeforeInitialization")); }
  void DuringInitialization() override { log(QStringLiteral("DuringInitialization")); }
  void ApplyTitles() override { log(QStringLiteral("ApplyTitles")); }
  void HideInvisibleComponents() override { log(QStringLiteral("HideInvisibleComponents")); }
  // Panes left without a place by a stored layout get their default place.
  void CheckForUnAttachedComponents() override
  {
    // The base DefaultView is called by its qualified name, so placing a stray grid pane leaves no
    // "DefaultView" entry. The reopening test depends on this when it checks that the entry is
    // absent.
    log(QStringLiteral("CheckForUnAttachedComponents"));
    if (DriftForm->isWindow())
      TNomSimpleObj::DefaultView();
    for (QLabel* pane : {Details, Notes})
      if (pane->isWindow())
        PageControl->addTab(pane, pane->windowTitle());
  }
  bool CanCloseForm() override { return closeAllowed; }
};

// The packet database with the form-state tables, on SQLite and on
// PostgreSQL when HARVANE_TEST_PGSQL names a server.
class NomFormTest : public ::testing::TestWithParam<const char*> {
protected:
  // Puts every test in the same state: empty state tables, operator 3, an empty journal and no
  // scripted answers left over. Without a PostgreSQL server the PostgreSQL variant is skipped
  // before anything is opened.
  void SetUp() override
  {
    ResetSessionVariables();
    if (!TestDatabase::add(QLatin1String(GetParam()) == QLatin1String("PostgreSQL"), QStringLiteral("nomform"), db_))
      GTEST_SKIP() << "HARVANE_TEST_PGSQL is not set: no PostgreSQL server to run on";
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    ASSERT_TRUE(CreateStoreFormTables(db_));
    QSqlQuery q(db_);
    // A PostgreSQL server keeps its rows between runs. A leftover row would turn a test's first
    // opening into a second one, with the stored layout in place of the default view. The dock and
    // detail tables are emptied before OpSet_StoreForm.
    for (const char* table : {"OpSet_StoreFormDock", "OpSet_StoreFormDet", "OpSet_StoreForm"})
      q.exec(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table)));
    PackAdoConnection = db_;
    ::OperatorID = 3;
    journal().clear();
    ScriptedAnswers::clear();
  }
  void TearDown() override
  {
    ScriptedAnswers::clear();
    ResetSessionVariables();
    // Also runs after a skipped SetUp, hence the validity check. The handle in db_ is replaced by
    // an empty one before removeDatabase, because Qt expects no QSqlDatabase copy of a connection
    // to be alive when it is removed.
    if (db_.isValid()) {
      db_.close();
      db_ = QSqlDatabase();
      QSqlDatabase::removeDatabase(QStringLiteral("nomform"));
    }
  }
  // Creates the form and its object but runs no initialisation, so a test can still change the
  // object or the screen provider before it calls IncomingInitialization.
  static std::unique_ptr<TNomForm> newForm()
  {
    return std::make_unique<TNomForm>(nullptr, NomObjectClass<RecordingObj>());
  }
  // The unchecked cast holds because newForm passes RecordingObj as the class of the object to
  // create.
  static RecordingObj* object(TNomForm& form) { return static_cast<RecordingObj*>(form.NomObject()); }
  // The stored text of one kind of the form's state ("" when none).
  QString stored(const TNomForm& form, TSaveOption kind)
  {
    // Looks for the row of operator 3, this form class and tag 4077. An id of 0 counts as not
    // found, just like a failed lookup, and both give an empty text.
    QVariant id;
    QVariant p = true;
    QVariant s = true;
    if (!OpSetGetStoreFormID(db_, 3, StoreFormClassName(&form), 4077, 0, 0, 0, id, 0, p, s) || id.toInt() == 0)
      return QString();
    // A failed select becomes an empty list through value_or, so it reads as "nothing stored" and
    // does not stop the test.
    for (const StoreFormDetRow& row : OpSetSelectStoreFormDet(db_, id.toInt()).value_or(QList<StoreFormDetRow>{}))
      if (row.kind == kind)
        return row.info;
    return QString();
  }
  // Object names of the pages in tab order, so one comparison covers both which panes are docked
  // and where.
  static QStringList tabs(const TNomForm& form)
  {
    QStringList names;
    for (int i = 0; i < form.PageControl->count(); ++i)
      names << form.PageControl->widget(i)->objectName();
    return names;
  }
  QSqlDatabase db_;
  // Windows shown or reparented offscreen.
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

TEST_P(NomFormTest, TheFormTakesTheObjectsCaptionAndTagAndStartsLocked)
{
  const auto form = newForm();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Записи"));
  EXPECT_EQ(form->property("Tag").toInt(), 4077);
  EXPECT_EQ(form->OperatorID, 3);
  EXPECT_TRUE(form->ControlsLocked);
  EXPECT_FALSE(form->NoDockStore);
  EXPECT_FALSE(form->ChoicePanel->isVisibleTo(form.get()));
  EXPECT_EQ(form->size(), QSize(792, 522));
  EXPECT_EQ(object(*form)->Owner, form.get());
  EXPECT_EQ(object(*form)->ClientPanel, form->ClientPanel);
  EXPECT_EQ(object(*form)->OperatorID, 3);
  EXPECT_TRUE(journal().isEmpty()) << "creating the form runs no hook";
}

// The three initialisations share the same blocks and differ in where DuringInitialization falls:
// right after BeforeInitialization, at the very end, or between the view set-up and the loading of
// the stored state. No form here is closed with close(), so every case still meets empty tables
// and takes the default view.
TEST_P(NomFormTest, EachInitialisationRunsTheHooksInItsOrder)
{
  const QStringList common = {QStringLiteral("DefaultView"), QStringLiteral("HideInvisibleComponents"),
                              QStringLiteral("DefaultAddDriftSettings"), QStringLiteral("SetViewSubDetails 0")};
  const QStringList tail = {QStringLiteral("LoadDriftStoreForm"), QStringLiteral("BindComponents"),
                            QStringLiteral("ApplyTitles")};
  const QString before = QStringLiteral("BeforeInitialization");
  const QString during = QStringLiteral("DuringInitialization");
  struct Case {
    void (TNomForm::*run)();
    QStringList expected;
  };
  const Case cases[] = {
      {&TNomForm::IncomingInitialization, QStringList{before, during} + common + tail},
      {&TNomForm::IncomingInitialization2, QStringList{before} + common + tail + QStringList{during}},
      {&TNomForm::IncomingInitialization3, QStringList{before} + common + QStringList{during} + tail},
  };
  for (const Case& c : cases) {
    // Cleared for each case, because the journal outlives the form of the previous one.
    journal().clear();
    const auto form = newForm();
    (form.get()->*c.run)();
    EXPECT_EQ(journal(), c.expected);
  }
}

TEST_P(NomFormTest, FirstOpeningUsesTheDefaultViewLockedAndStoresItsPageDocking)
{
  {
    // The inner block destroys the first form before the second is created, so the second can
    // learn the layout only from the database.
    const auto form = newForm();
    form->IncomingInitialization();
    RecordingObj* o = object(*form);
    ASSERT_EQ(form->ClientPanel->DockWidgets().size(), 1);
    EXPECT_EQ(form->ClientPanel->DockWidgets().first()->widget(), o->DriftForm);
    EXPECT_EQ(tabs(*form), (QStringList{QStringLiteral("DetailsPane"), QStringLiteral("NotesPane")}));
    EXPECT_TRUE(form->ControlsLocked);
    EXPECT_FALSE(form->PageControl->acceptDrops()) << "the page control takes no docking";
    EXPECT_TRUE(journal().contains(QStringLiteral("DefaultAddDriftSettings")));
    EXPECT_TRUE(form->close());
    // The text is the page control's content in tab order: one element for the page control and
    // inside it one empty element for each pane, named after its object name.
    EXPECT_EQ(stored(*form, soPageControlsDock),
              QStringLiteral("<PageControlsDock><PageControl><DetailsPane/><NotesPane/></PageControl></PageControlsDock>"))
        << "the default docking is stored although the window is locked";
  }
  // The second opening takes the stored layout and the stored fonts.
  journal().clear();
  const auto form = newForm();
  form->IncomingInitialization();
  // With a stored layout the default hooks are replaced: CheckForUnAttachedComponents stands in
  // for DefaultView, and LoadVisualSettingsFromXML for DefaultAddDriftSettings.
  EXPECT_FALSE(journal().contains(QStringLiteral("DefaultView")));
  EXPECT_TRUE(journal().contains(QStringLiteral("CheckForUnAttachedComponents")));
  EXPECT_TRUE(journal().contains(QStringLiteral("LoadVisualSettingsFromXML")));
  EXPECT_FALSE(journal().contains(QStringLiteral("DefaultAddDriftSettings")));
  EXPECT_EQ(tabs(*form), (QStringList{QStringLiteral("DetailsPane"), QStringLiteral("NotesPane")}));
  EXPECT_EQ(form->ClientPanel->DockWidgets().size(), 1);
}

// The same form is closed twice, first refused and then allowed. The refused attempt must leave
// both the journal and the store empty, which shows that CanCloseForm is asked before
// CheckBrowseMode and SaveDriftStoreForm run.
TEST_P(NomFormTest, ClosingRunsTheObjectsStepsInOrderAndACloseQueryCanRefuse)
{
  const auto form = newForm();
  form->IncomingInitialization();
  object(*form)->closeAllowed = false;
  journal().clear();
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(journal().isEmpty()) << "a refused close stores nothing";
  EXPECT_TRUE(stored(*form, soOther).isEmpty());
  object(*form)->closeAllowed = true;
  EXPECT_TRUE(form->close());
  EXPECT_EQ(journal(), (QStringList{QStringLiteral("CheckBrowseMode"), QStringLiteral("SaveDriftStoreForm")}));
  EXPECT_TRUE(stored(*form, soOther).contains(QStringLiteral("GridPaneVisualSettings")));
}

TEST_P(NomFormTest, LockedWindowDisablesLayoutItemsAndShowsNoGrabbers)
{
  const auto form = newForm();
  form->IncomingInitialization();
  // Collects three numbers: the grabber size of the left panel, that of the client panel, and the
  // title bar height of the one pane docked there. The left panel holds no pane and so adds only
  // its own size. Locked gives 0, 0, 0 and unlocked 12, 12, 12.
  auto grabberHeights = [&] {
    QList<int> heights;
    for (TQorDockPanel* panel : {form->LeftPanel, form->ClientPanel}) {
      heights << panel->DCGrabberSize;
      for (QDockWidget* dock : panel->DockWidgets())
        heights << dock->titleBarWidget()->maximumHeight();
    }
    return heights;
  };
  // The menu actions are read after popSettingsPopup, and it is called again after unlocking
  // before they are read a second time.
  form->popSettingsPopup();
  for (QAction* a : {form->NViewLeftPan, form->NViewPageCtrl, form->NDefaultView})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_TRUE(form->NLockControls->isChecked());
  EXPECT_TRUE(form->NAddSettings->isEnabled());
  EXPECT_EQ(grabberHeights(), (QList<int>{0, 0, 0}));
  EXPECT_EQ(form->ClientPanel->DockWidgets().first()->features(), QDockWidget::NoDockWidgetFeatures);

  journal().clear();
  form->NLockControlsClick();
  EXPECT_FALSE(form->ControlsLocked);
  EXPECT_TRUE(form->PageControl->acceptDrops());
  // Unlocking first ends any browse-blocking edit, then unbinds, sets the titles and binds again.
  // UnBindComponents has to come before BindComponents in this list.
  EXPECT_EQ(journal(), (QStringList{QStringLiteral("CheckBrowseMode"), QStringLiteral("UnBindComponents"),
                                    QStringLiteral("ApplyTitles"), QStringLiteral("BindComponents")}));
  form->popSettingsPopup();
  for (QAction* a : {form->NViewLeftPan, form->NViewPageCtrl, form->NDefaultView})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  EXPECT_FALSE(form->NLockControls->isChecked());
  EXPECT_EQ(grabberHeights(), (QList<int>{12, 12, 12}));
  EXPECT_TRUE(form->ClientPanel->DockWidgets().first()->features().testFlag(QDockWidget::DockWidgetMovable));
}

// Two buttons with different memories: the sub-details state is stored on closing and passed to
// the object on the next opening, while the F2 button comes up pressed each time and the object's
// EditOnKeyPress starts as false.
TEST_P(NomFormTest, F2IsDownOnEveryOpeningWhileSubDetailsKeepTheirState)
{
  {
    const auto form = newForm();
    form->IncomingInitialization();
    EXPECT_TRUE(form->sbF2Edit->isChecked());
    EXPECT_FALSE(object(*form)->EditOnKeyPress) << "putting the button down does not tell the object";
    journal().clear();
    // The F2 button is already down, and clicking it passes 1 to the object. The sub-details
    // button starts with 0, as the initialisation journal shows, and its click passes 1 too.
    QTest::mouseClick(form->sbF2Edit, Qt::LeftButton);
    QTest::mouseClick(form->sbViewSubDetails, Qt::LeftButton);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("SetEditOnKeyPress 1"), QStringLiteral("SetViewSubDetails 1")}));
    EXPECT_TRUE(object(*form)->Grid->EditOnKeyPress);
    EXPECT_TRUE(form->close());
  }
  journal().clear();
  const auto form = newForm();
  form->IncomingInitialization();
  EXPECT_TRUE(form->sbF2Edit->isChecked());
  EXPECT_TRUE(form->sbViewSubDetails->isChecked());
  EXPECT_TRUE(journal().contains(QStringLiteral("SetViewSubDetails 1")));
  EXPECT_FALSE(object(*form)->EditOnKeyPress);
}

TEST_P(NomFormTest, DefaultArrangementAndDefaultFontsAskFirst)
{
  const auto form = newForm();
  form->IncomingInitialization();
  journal().clear();
  // An answer has to be waiting before the click handler runs, since the question is asked inside
  // the call.
  ScriptedAnswers::push(mrNo);
  form->NDefaultViewClick();
  ScriptedAnswers::push(mrNo);
  form->NDefaultAddSettingsClick();
  EXPECT_TRUE(journal().isEmpty()) << "No changes nothing";
  // The texts of the two questions, in the order asked. This also proves that the empty journal
  // comes from the answer No and not from a question that was never put.
  EXPECT_EQ(ScriptedAnswers::answered(),
            (QStringList{QStringLiteral("Желаете ли да възстановите стандартна наредба?"),
                         QStringLiteral("Желаете ли да възстановите стандартни настройки на шрифтове и цветове?")}));
  ScriptedAnswers::push(mrYes);
  form->NDefaultViewClick();
  ScriptedAnswers::push(mrYes);
  form->NDefaultAddSettingsClick();
  // Restoring the arrangement ends the edit first and sets the titles after the view. Restoring
  // fonts and colours adds just the one last entry.
  EXPECT_EQ(journal(), (QStringList{QStringLiteral("CheckBrowseMode"), QStringLiteral("DefaultView"),
                                    QStringLiteral("ApplyTitles"), QStringLiteral("DefaultAddDriftSettings")}));
  EXPECT_EQ(form->ClientPanel->DockWidgets().size(), 1) << "the pane is docked once";
  EXPECT_EQ(form->PageControl->count(), 2);
}

TEST_P(NomFormTest, LargeSizeFollowsTheWorkArea)
{
  struct Case {
    QSize work;
    QSize expected;
  };
  // Width and height are decided separately: 1020 wide if the work area has it, else 792; 700 high
  // if it has it, else 522. A work area of 1000 x 800 gives 792 x 700, and 1100 x 650 gives 1020 x
  // 522. The last case shows that an exact fit is enough.
  const Case cases[] = {
      {{1000, 800}, {792, 700}},
      {{1100, 650}, {1020, 522}},
      {{1020, 700}, {1020, 700}},
  };
  for (const Case& c : cases) {
    const auto form = newForm();
    // Replaces the real screen, so the result does not depend on the machine. The case is captured
    // by value, so the provider holds its own copy.
    form->StoreForm1->SetScreenProvider([c] { return TStoreFormScreen{QRect(QPoint(0, 0), c.work), QRect(QPoint(0, 0), c.work)}; });
    form->SetLargeFormSize();
    EXPECT_EQ(form->size(), c.expected) << c.work.width() << "x" << c.work.height();
  }
  const auto form = newForm();
  form->SetSmallFormSize();
  EXPECT_EQ(form->size(), QSize(500, 370));
  form->SetMiddleFormSize();
  EXPECT_EQ(form->size(), QSize(792, 522));
}

TEST_P(NomFormTest, HiddenContainersAndEmptyOnesWhenAllowed)
{
  const auto form = newForm();
  // Set before the initialisation, which is where the empty left panel gets hidden.
  object(*form)->HideEmptyContainers = true;
  form->IncomingInitialization();
  EXPECT_TRUE(form->LeftPanel->isHidden()) << "the left panel got no pane";
  EXPECT_FALSE(form->PageControl->isHidden()) << "the page control holds two";
  // Each click flips the container's present state: the visible page control is hidden, and the
  // left panel is shown even though it is still empty.
  form->NViewPageCtrlClick();
  EXPECT_TRUE(form->PageControl->isHidden());
  form->NViewLeftPanClick();
  EXPECT_FALSE(form->LeftPanel->isHidden());
}

TEST_P(NomFormTest, OnlyTheRightButtonMovesATabAndOnlyWhenUnlocked)
{
  const auto form = newForm();
  form->IncomingInitialization();
  form->show();
  // Tab rectangles are used as mouse positions below, so the window has to be up and laid out
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QTabBar* bar = form->PageControl->tabBar();
  // Drags the first tab onto the second with the given button. Both points are taken anew on each
  // call, as an earlier drag may have changed the tabs.
  auto drag = [&](Qt::MouseButton button) {
    const QPoint from = bar->tabRect(0).center();
    const QPoint to = bar->tabRect(1).center();
    QTest::mousePress(bar, button, {}, from);
    // QTest::mouseMove takes no button, so the move event is built by hand: no button caused it,
    // and the dragged one is passed as held down.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), bar->mapToGlobal(QPointF(to)), Qt::NoButton, button, {});
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, button, {}, to);
  };
  drag(Qt::RightButton);
  EXPECT_EQ(tabs(*form), (QStringList{QStringLiteral("DetailsPane"), QStringLiteral("NotesPane")})) << "locked";
  form->NLockControlsClick();
  drag(Qt::LeftButton);
  EXPECT_EQ(tabs(*form), (QStringList{QStringLiteral("DetailsPane"), QStringLiteral("NotesPane")})) << "left button";
  drag(Qt::RightButton);
  // DetailsPane moved from index 0 to 1, and the moved pane is the current page afterwards.
  EXPECT_EQ(tabs(*form), (QStringList{QStringLiteral("NotesPane"), QStringLiteral("DetailsPane")}));
  EXPECT_EQ(form->PageControl->currentWidget()->objectName(), QStringLiteral("DetailsPane"));
  EXPECT_TRUE(form->close());
}

// MultiTaskbarButtons is read when a form is created. The first form keeps its own button and
// window type after the global goes back to false, even when an activation event arrives at that
// time.
TEST_P(NomFormTest, ATaskbarButtonOfItsOwnMakesTheFormAWindow)
{
  MultiTaskbarButtons = true;
  const auto own = newForm();
  EXPECT_TRUE(own->OwnTaskbarButton);
  EXPECT_EQ(own->windowType(), Qt::Window);
  MultiTaskbarButtons = false;
  const auto plain = newForm();
  EXPECT_FALSE(plain->OwnTaskbarButton);
  EXPECT_EQ(plain->windowType(), Qt::Dialog);
  // An activation keeps the flag.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(own.get(), &activate);
  EXPECT_TRUE(own->OwnTaskbarButton);
}

// The parameter doubles as the test name suffix, so it has to stay a valid googletest name:
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Drivers, NomFormTest, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// ---- the simple object's visual settings, without a database ----

class NomSimpleVisual : public ::testing::Test {
protected:
  // The form is created but not initialised, so the grid pane is still a window of its own. The
  // pointer o is borrowed from the form and must not be used once TearDown has reset it.
  void SetUp() override
  {
    ResetSessionVariables();
    form = std::make_unique<TNomForm>(nullptr, NomObjectClass<RecordingObj>());
    o = static_cast<RecordingObj*>(form->NomObject());
  }
  void TearDown() override
  {
    form.reset();
    ResetSessionVariables();
  }
  ModalDriver::PlatformLimitWarningsAllowed platform;
  std::unique_ptr<TNomForm> form;
  RecordingObj* o = nullptr;
};

// Saved settings are applied only if their root is named after this pane and holds the pane's
// child element. A foreign root, broken XML and an empty root each leave the font as it was.
TEST_F(NomSimpleVisual, SettingsUnderAnotherRootKeepTheGridsFont)
{
  QFont f = o->Grid->font();
  f.setPointSize(13);
  o->Grid->setFont(f);
  const QString xml = o->VisualSettingsToXML();
  const auto root = QorXmlNode::parse(xml);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), QStringLiteral("GridPaneVisualSettings"));
  ASSERT_NE(root->firstChildElement(QStringLiteral("GridPane")), nullptr);
  EXPECT_EQ(root->firstChildElement(QStringLiteral("GridPane"))->attribute(QStringLiteral("FontSize")),
            QStringLiteral("13"));

  // Moves the grid away from the saved 13, so a load that wrongly takes effect would be seen.
  f.setPointSize(9);
  o->Grid->setFont(f);
  QString other = xml;
  // The replacement changes the opening and the closing tag alike, so the text still parses, and
  // the inner GridPane element stays as it was. The root name is the only reason left to ignore
  // it.
  other.replace(QStringLiteral("GridPaneVisualSettings"), QStringLiteral("OtherPaneVisualSettings"));
  o->LoadVisualSettingsFromXML(other);
  EXPECT_EQ(o->Grid->font().pointSize(), 9) << "another root: nothing changes";
  o->LoadVisualSettingsFromXML(QStringLiteral("<GridPaneVisualSettings"));
  EXPECT_EQ(o->Grid->font().pointSize(), 9) << "text that does not parse";
  o->LoadVisualSettingsFromXML(QStringLiteral("<GridPaneVisualSettings/>"));
  EXPECT_EQ(o->Grid->font().pointSize(), 9) << "no child";
  // The unchanged text still loads, so the refusals above come from the altered input and not from
  // a load that does nothing.
  o->LoadVisualSettingsFromXML(xml);
  EXPECT_EQ(o->Grid->font().pointSize(), 13);
}

// Sets size 17 and yellow in the pane's set of the font and colour dialog,
// then ends it with OK or Cancel.
void answerFontDialog(bool ok)
{
  // Registers the answer before the dialog is opened. The lambda runs later, inside the dialog's
  // modal loop and after this function has returned, so ok is captured by value.
  ModalDriver::onNextModal([ok](QWidget* w) {
    auto* dialog = qobject_cast<TDriftCtrlSet*>(w);
    ASSERT_NE(dialog, nullptr);
    TFrFontColorSet* frame = dialog->GetFontColorSetByName(QStringLiteral("GridPaneFrSet"));
    if (frame) {
      QFont f = frame->GetFontA();
      f.setPointSize(17);
      frame->SetFontA(f);
      frame->SetColorA(QColor(255, 255, 0));
    }
    (ok ? dialog->btnOK : dialog->btnCancel)->click();
    // The frame is checked after the click: a failed assertion leaves the lambda at once, and
    // leaving before the click would keep the modal dialog open and the test waiting.
    ASSERT_NE(frame, nullptr);
  });
}

// The hook enters size 17 and yellow in both rounds, so the Cancel round proves that entered
// values are dropped. After OK the size reaches the grid and its header, and the colour becomes
// the grid colour.
TEST_F(NomSimpleVisual, FontAndColourDialogChangesTheGridOnlyOnOK)
{
  const QFont before = o->Grid->font();
  answerFontDialog(false);
  EXPECT_FALSE(o->AddDriftSettings());
  EXPECT_EQ(o->Grid->font(), before);
  answerFontDialog(true);
  EXPECT_TRUE(o->AddDriftSettings());
  EXPECT_EQ(o->Grid->font().pointSize(), 17);
  EXPECT_EQ(o->Grid->horizontalHeader()->font().pointSize(), 17);
  EXPECT_EQ(o->Grid->GridColor(), QColor(255, 255, 0));
}

TEST_F(NomSimpleVisual, EditOnKeyPressReachesTheGridOnlyOnAChange)
{
  // The grid is set apart from the object on purpose. Whether its value survives the next call
  // shows if the setter passed the value on or returned early because its own value was the same.
  o->Grid->EditOnKeyPress = true;
  o->SetEditOnKeyPress(false);
  EXPECT_TRUE(o->Grid->EditOnKeyPress) << "no change: the grid keeps its own";
  o->SetEditOnKeyPress(true);
  EXPECT_TRUE(o->EditOnKeyPress);
  o->Grid->EditOnKeyPress = false;
  o->SetEditOnKeyPress(true);
  EXPECT_FALSE(o->Grid->EditOnKeyPress);
  o->SetEditOnKeyPress(false);
  EXPECT_FALSE(o->Grid->EditOnKeyPress);
  EXPECT_FALSE(o->EditOnKeyPress);
}

TEST_F(NomSimpleVisual, CheckBrowseModePostsThePendingEdit)
{
  MemDataSet rows;
  rows.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  rows.open();
  // The data source and the rows live on this function's stack, while the grid belongs to the form
  // and lasts until TearDown. The grid is therefore detached at the end, before both go out of
  // scope.
  DataSource source(&rows);
  o->Grid->SetDataSource(&source);
  rows.append();
  rows.field(0)->setAsString(QStringLiteral("нов"));
  o->CheckBrowseMode();
  EXPECT_EQ(rows.state(), DataSetState::Browse);
  EXPECT_EQ(rows.recordCount(), 1);
  o->Grid->SetDataSource(nullptr);
}

} // namespace NomFormTest
