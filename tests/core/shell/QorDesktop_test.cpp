/*
 * Checks the desktop, which shows the pages of a stored toolbar document as tabs with item lists.
 * A test saves a document under ID 5, calls RefreshBars on the panel and looks at the tabs and
 * views that result. Changes go the other way: locking, renaming or dragging a page is written to
 * the stored document, which the test reads back. The logo has its own rows, one per operator,
 * with -1 as the fallback, and the placement of the picture is tested alone as plain arithmetic.
 */
#include "ToolBarFixture.h"

#include "ModalDriver.h"
#include "HeadInfoU.h"
#include "MemDataSet.h"
#include "QorDesktopSetU.h"
#include "SplashScreenU.h"
#include "QorToolBarDocU.h"
#include "QorXmlNode.h"

#include <QAbstractItemView>
#include <QAbstractItemModel>
#include <QBuffer>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QCoreApplication>
#include <QDialog>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

namespace QorDesktopTest {

using Desk = ToolBarHost;

// Gives a picture of one flat colour; the tests recognise a picture by its size, so the content
// does not matter.
QImage picture(int w, int h)
{
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(200, 30, 30));
  return image;
}

// Bars and pages share one document but end up in different places, and the element with ShowBand
// set to False appears in neither list.
TEST_P(Desk, PagesAreTheElementsShownOnTheDesktopInDocumentOrder)
{
  SaveToolBarDescription(5, doc({page(QStringLiteral("Каса"), {QStringLiteral("ActA")}),
                                 bar(QStringLiteral("Склад"), {QStringLiteral("ActB")}),
                                 bar(QStringLiteral("Нищо"), {}, QStringLiteral("ShowBand=\"False\"")),
                                 page(QStringLiteral("Банка"), {QStringLiteral("ActC")})}));
  panel->RefreshBars(5, 1);
  EXPECT_EQ(tabCaptions(), (QStringList{QStringLiteral("Каса"), QStringLiteral("Банка")}));
  EXPECT_EQ(barCaptions(), QStringList{QStringLiteral("Склад")});
  EXPECT_EQ(desktop->PageControl()->objectName(), QStringLiteral("DesktopPageControl"));
}

// One combination of page attributes with the view it should produce: the icon edge in pixels and
// whether the view is a tree with columns.
struct ViewCase {
  const char* name;
  const char* attributes;
  int iconSize;
  bool details;
};

class DeskView : public OnBothDriversWith<ToolBarHostBase, ViewCase> {};

TEST_P(DeskView, IconTypeAndSizeChooseTheView)
{
  const ViewCase& c = param();
  // ActC is put before ActA, so finding it in the first row shows that document order is kept and
  // not sorted.
  SaveToolBarDescription(5, doc({page(QStringLiteral("P"), {QStringLiteral("ActC"), QStringLiteral("ActA")},
                                      QString::fromLatin1(c.attributes))}));
  panel->RefreshBars(5, 1);
  QAbstractItemView* list = desktop->pageList(QStringLiteral("P"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->iconSize(), QSize(c.iconSize, c.iconSize));
  EXPECT_EQ(qobject_cast<QTreeView*>(list) != nullptr, c.details);
  QAbstractItemModel* m = list->model();
  EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("Действие C"));
  // Only the details view is asked for a second column, which holds the group an action belongs
  // to.
  if (c.details) {
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Операция"));
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("Справки"));
  }
}

// IconSize counts only together with IconType 0, where 2 gives 32 pixels and 1 gives 24. The cases
// with type 1 or 3 stay at 16 in spite of size 2, as does the unlisted size 5 without a type.
INSTANTIATE_TEST_SUITE_P(
    Drivers, DeskView,
    ::testing::Combine(HARVANE_HOST_DRIVERS,
                       ::testing::Values(ViewCase{"large32", "IconType=\"0\" IconSize=\"2\"", 32, false},
                                         ViewCase{"large24", "IconType=\"0\" IconSize=\"1\"", 24, false},
                                         ViewCase{"large", "IconSize=\"5\"", 16, false},
                                         ViewCase{"small", "IconType=\"1\" IconSize=\"2\"", 16, false},
                                         ViewCase{"details", "IconType=\"3\" IconSize=\"2\"", 16, true})),
    HostDbCaseName<ViewCase>);

// A page without the SingleClick attribute runs nothing on either kind of click; True answers to a
// single click only and False to a double click only.
TEST_P(Desk, ClicksRunItemsOnlyAsSingleClickSays)
{
  SaveToolBarDescription(5, doc({page(QStringLiteral("None"), {QStringLiteral("ActA")}),
                                 page(QStringLiteral("Single"), {QStringLiteral("ActB")},
                                      QStringLiteral("SingleClick=\"True\"")),
                                 page(QStringLiteral("Double"), {QStringLiteral("ActC")},
                                      QStringLiteral("SingleClick=\"False\""))}));
  panel->RefreshBars(5, 1);
  // Six clicks in all, one single and one double on each page. Exactly two runs are expected, so a
  // page that answered to both kinds would add an extra entry.
  for (const char* name : {"None", "Single", "Double"})
    for (bool twice : {false, true})
      desktop->clickItem(desktop->pageList(QString::fromLatin1(name)), 0, twice);
  EXPECT_EQ(ran, (QStringList{QStringLiteral("ActB"), QStringLiteral("ActC")}));
}

TEST_P(Desk, TheActivePageStaysActiveAfterARebuild)
{
  SaveToolBarDescription(5, doc({page(QStringLiteral("A"), {QStringLiteral("ActA")}),
                                 page(QStringLiteral("B"), {QStringLiteral("ActB")})}));
  panel->RefreshBars(5, 1);
  // The second page is chosen because a rebuild that fell back to the first tab would then be
  // noticed.
  desktop->PageControl()->setCurrentIndex(1);
  // Changing page A makes the desktop build its pages again while B is the active one.
  panel->AddSeparator(QStringLiteral("A"));
  EXPECT_EQ(desktop->PageControl()->tabText(desktop->PageControl()->currentIndex()), QStringLiteral("B"));
}

// An unlocked page can be rearranged but does not run its items; locking it writes the new order
// to the stored document and drops the separators.
TEST_P(Desk, LockingAPageWritesItsOrderWithoutSeparators)
{
  SaveToolBarDescription(5, doc({page(QStringLiteral("P"), {QStringLiteral("ActA"), QStringLiteral("-"),
                                                            QStringLiteral("ActB"), QStringLiteral("ActC")})}));
  panel->RefreshBars(5, 1);
  // Collects both signals in one list, so their order is checked as well as the fact that each
  // came once.
  QStringList order;
  QObject::connect(panel, &TQorToolBar::barOrPageUnlocked, panel, [&order] { order << QStringLiteral("1025"); });
  QObject::connect(panel, &TQorToolBar::barOrPageLocked, panel, [&order] { order << QStringLiteral("1026"); });
  QAbstractItemView* list = desktop->pageList(QStringLiteral("P"));
  desktop->LockOrUnLockPage(list, false, true);
  EXPECT_TRUE(TQorDesktop::isUnlocked(list));
  // An unlocked page runs nothing.
  desktop->clickItem(list, 0, true);
  // The separator is already gone from the unlocked list, so index 2 is ActC and not ActB, and the
  // move to 0 turns A, B, C into C, A, B.
  desktop->moveItem(list, 2, 0);
  EXPECT_EQ(TQorDesktop::pageItems(list),
            (QStringList{QStringLiteral("ActC"), QStringLiteral("ActA"), QStringLiteral("ActB")}));
  desktop->LockOrUnLockPage(list, true, true);
  // Lets queued work finish before the signals and the stored document are checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (QStringList{QStringLiteral("1025"), QStringLiteral("1026")}));
  EXPECT_EQ(itemsOf(stored(5), QStringLiteral("P")),
            (QStringList{QStringLiteral("ActC"), QStringLiteral("ActA"), QStringLiteral("ActB")}));
  // Covers the double click made while the page was unlocked.
  EXPECT_TRUE(ran.isEmpty());
}

// A rename rebuilds the pages, so both the unlocked state and the unsaved order have to be carried
// over to the new name.
TEST_P(Desk, RenamingTheUnlockedPageUnlocksItAgainUnderItsNewName)
{
  SaveToolBarDescription(5, doc({page(QStringLiteral("P"), {QStringLiteral("ActA"), QStringLiteral("ActB")}),
                                 page(QStringLiteral("Q"), {QStringLiteral("ActC")})}));
  panel->RefreshBars(5, 1);
  desktop->LockOrUnLockPage(desktop->pageList(QStringLiteral("P")), false, true);
  // This order exists only on screen at this point; the rename must save it, or the stored page
  // would still read ActA, ActB.
  desktop->moveItem(desktop->pageList(QStringLiteral("P")), 1, 0);
  // The answer is queued before RenamePage asks for the name. Q is already taken, so the page
  // becomes Q (2) and the existing Q has to stay locked.
  ScriptedAnswers::pushText(QStringLiteral("Q"));
  panel->RenamePage(QStringLiteral("P"));
  EXPECT_EQ(tabCaptions(), (QStringList{QStringLiteral("Q (2)"), QStringLiteral("Q")}));
  EXPECT_TRUE(TQorDesktop::isUnlocked(desktop->pageList(QStringLiteral("Q (2)"))));
  EXPECT_FALSE(TQorDesktop::isUnlocked(desktop->pageList(QStringLiteral("Q"))));
  EXPECT_EQ(itemsOf(stored(5), QStringLiteral("Q (2)")), (QStringList{QStringLiteral("ActB"), QStringLiteral("ActA")}));
}

// Tab positions and document positions differ as soon as the document also holds bars, so a drag
// has to be translated from one to the other.
TEST_P(Desk, TabDragMovesThePageInTheDocument)
{
  SaveToolBarDescription(5, doc({bar(QStringLiteral("Склад"), {QStringLiteral("ActB")}),
                                 page(QStringLiteral("A"), {QStringLiteral("ActA")}),
                                 page(QStringLiteral("B"), {QStringLiteral("ActC")})}));
  panel->RefreshBars(5, 1);
  // Moving the tab in code emits the same tabMoved signal as a drag with the mouse.
  desktop->PageControl()->tabBar()->moveTab(1, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(tabCaptions(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
  const auto root = QorToolBarDoc::Parse(stored(5));
  // Child 0 is still the bar, so the page dragged to tab 0 is child 1 of the document.
  EXPECT_EQ(root->childElements().at(1)->attribute(QStringLiteral("Name")), QStringLiteral("B"));
  // Index 0 is now B, so the moved page is the active one.
  EXPECT_EQ(desktop->PageControl()->currentIndex(), 0);
}

// A null list stands for the desktop itself, where there is no page to rename, lock or configure.
TEST_P(Desk, PopupOnTheDesktopItselfOffersOnlyNewAndLoad)
{
  SaveToolBarDescription(5, doc({bar(QStringLiteral("A"), {QStringLiteral("ActA")})}));
  panel->RefreshBars(5, 1);
  QStringList visible;
  // Actions that do not apply stay in the menu but are hidden, so the visible ones have to be
  // filtered out.
  for (QAction* a : desktop->preparePopupMenu(nullptr)->actions())
    if (a->isVisible() && !a->isSeparator())
      visible << a->text();
  EXPECT_EQ(visible,
            (QStringList{QStringLiteral("Нова страница"), QStringLiteral("Зареждане на лента/страница от файл")}));
}

// The row of operator -1 serves an operator who has none of his own. Viewing must not copy it;
// accepting the settings dialog creates the operator's own row and leaves the shared one alone.
TEST_P(Desk, ALogoOfOperatorMinusOneIsShownAndEditDesktopStoresItAsHisOwn)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  SaveDesktopLogo(-1, picture(40, 20), 255);
  desktop->RefreshDesktop(5, 1);
  EXPECT_EQ(desktop->Image().size(), QSize(40, 20));
  // The stored colour has red in its lowest byte, so 255 is pure red and 0xFF0000, set below, is
  // pure blue.
  EXPECT_EQ(desktop->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM OpSet_Desktop WHERE ID__Operator = 5")).toInt(), 0);

  // Registered ahead of EditDesktop, which blocks until the dialog closes. The first two checks
  // show that the dialog opens filled with the fallback logo.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = static_cast<TQorDesktopSet*>(w);
    EXPECT_EQ(dialog->picture().size(), QSize(40, 20));
    EXPECT_EQ(dialog->color(), 255);
    dialog->setColor(0xFF0000);
    dialog->accept();
  });
  EXPECT_TRUE(desktop->EditDesktop(5, 1));
  QByteArray jpeg;
  std::int32_t color = 0;
  ASSERT_TRUE(LoadDesktopLogo(5, jpeg, color));
  EXPECT_EQ(color, 0xFF0000);
  // JPEG is lossy, so the size is compared and not the pixels.
  EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), QSize(40, 20));
  ASSERT_TRUE(LoadDesktopLogo(-1, jpeg, color));
  EXPECT_EQ(color, 255);
}

// With no row for the operator or for -1, the desktop falls back to no picture and the button face
// colour.
TEST_P(Desk, WithoutAnyLogoRowTheDesktopHasNoPictureAndTheButtonFace)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  desktop->RefreshDesktop(5, 1);
  EXPECT_TRUE(desktop->Image().isNull());
  EXPECT_EQ(desktop->palette().color(QPalette::Window), TColorToQColor(clBtnFace));
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = static_cast<TQorDesktopSet*>(w);
    // Sets a picture first so that RemoveLogo has something to remove. Accepting still writes a
    // row, and its empty picture differs from having no row at all.
    dialog->setPicture(picture(10, 10));
    dialog->RemoveLogo();
    dialog->accept();
  });
  EXPECT_TRUE(desktop->EditDesktop(5, 1));
  QByteArray jpeg;
  std::int32_t color = 0;
  ASSERT_TRUE(LoadDesktopLogo(5, jpeg, color));
  EXPECT_TRUE(jpeg.isEmpty());
}

// Saves a picture of the widget when HARVANE_SAMPLE_SHELL_DIR names a folder.
void keepPicture(QWidget* w, const char* name)
{
  const QString folder = qEnvironmentVariable("HARVANE_SAMPLE_SHELL_DIR");
  // Taken even when no folder is set, so the widget is painted and an empty result is noticed in
  // every run.
  const QPixmap picture = w->grab();
  EXPECT_FALSE(picture.isNull()) << name;
  if (!folder.isEmpty()) {
    EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")));
  }
}

// Builds a complete window and paints it, its menus and its dialogs in turn. The dialogs opened
// through grabDialog are rejected, so nothing they show is saved.
TEST_P(Desk, AHostWindowShowsBarsPagesHeaderAndItsDialogs)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  RunSql(mainDb(), QStringLiteral("INSERT INTO Operators (ID, Name) VALUES (5, ?)"), {QStringLiteral("Иван Петров")});
  // The globals are filled before the header is initialised, so their values are there when it
  // needs them.
  OperatorName = QStringLiteral("Иван Петров");
  PacketName = QStringLiteral("Демо фирма ООД");
  auto* head = new THeadInfo(window->centralWidget());
  static_cast<QVBoxLayout*>(window->centralWidget()->layout())->insertWidget(0, head);
  head->InitializeHeadInfo();
  head->frame()->UnlockedLabel->show();
  SaveDesktopLogo(5, picture(300, 120), RGBColor(220, 230, 245));
  SaveToolBarDescription(
      5, doc({bar(QStringLiteral("Основна"), {QStringLiteral("ActA"), QStringLiteral("ActB"), QStringLiteral("-"),
                                              QStringLiteral("ActC")},
                  QStringLiteral("ShowCaptions=\"True\" ColorPanel=\"15790320\"")),
              page(QStringLiteral("Каса"), {QStringLiteral("ActA"), QStringLiteral("ActB"), QStringLiteral("ActC")},
                   QStringLiteral("IconType=\"0\" IconSize=\"2\" SingleClick=\"True\" UseDeskPic=\"True\" "
                                  "ShowPicType=\"0\"")),
              page(QStringLiteral("Справки"), {QStringLiteral("ActC"), QStringLiteral("ActD")},
                   QStringLiteral("IconType=\"3\""))}));
  window->resize(900, 600);
  // isVisible is true only when all parents are shown too, so the window must be shown before the
  // bar is checked.
  window->show();
  desktop->RefreshDesktop(5, 1);
  panel->RefreshBars(5, 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel->findBar(QStringLiteral("Основна"))->isVisible());
  EXPECT_EQ(tabCaptions(), (QStringList{QStringLiteral("Каса"), QStringLiteral("Справки")}));
  keepPicture(window.get(), "window");
  desktop->PageControl()->setCurrentIndex(1);
  keepPicture(window.get(), "details");

  QMenu* barMenu = panel->preparePopupMenu(panel->findBar(QStringLiteral("Основна")), QPoint(-1, -1));
  // The menu is never popped up, so it has to be given its proper size before it is painted.
  barMenu->adjustSize();
  keepPicture(barMenu, "bar-menu");
  QMenu* pageMenu = desktop->preparePopupMenu(desktop->pageList(QStringLiteral("Справки")));
  pageMenu->adjustSize();
  keepPicture(pageMenu, "page-menu");

  // Serves one dialog only, so it is called again before each line that opens one. The rejection
  // is why EditQorToolBar and EditDesktop are expected to return false.
  const auto grabDialog = [](const char* name) {
    ModalDriver::onNextModal([name](QWidget* w) {
      w->adjustSize();
      keepPicture(w, name);
      static_cast<QDialog*>(w)->reject();
    });
  };
  grabDialog("editor");
  EXPECT_FALSE(panel->EditQorToolBar(5, 1));
  grabDialog("band");
  panel->ConfigurePageOrToolBar(QStringLiteral("Каса"));
  grabDialog("desktop-settings");
  EXPECT_FALSE(desktop->EditDesktop(5, 1));

  MemDataSet modules;
  modules.addField(QStringLiteral("Modul"), FieldType::WideString, 30);
  for (const char* n : {"MajorVer", "MinorVer", "ReleaseVer"})
    modules.addField(QString::fromLatin1(n), FieldType::Integer);
  modules.addField(QStringLiteral("DateUpdate"), FieldType::Date);
  modules.open();
  modules.append();
  modules.fieldByName(QStringLiteral("Modul"))->setAsString(QStringLiteral("Lumeno"));
  for (const char* n : {"MajorVer", "MinorVer", "ReleaseVer"})
    modules.fieldByName(QString::fromLatin1(n))->setAsInteger(1);
  modules.fieldByName(QStringLiteral("DateUpdate"))->setValue(QDate(2026, 12, 1));
  modules.post();
  TSplashScreen splash;
  splash.JPEGImage = picture(300, 120);
  // Two modal dialogs are nested: the handler of the about box registers one for the module list
  // and only then clicks the button, since the click does not return until the list is closed.
  ModalDriver::onNextModal([](QWidget* about) {
    keepPicture(about, "about");
    ModalDriver::onNextModal([about](QWidget* list) {
      keepPicture(list, "modules");
      static_cast<QDialog*>(list)->accept();
      // Posted with a zero timer because control is still inside the list's handler, within the
      // button click of the about box; the outer dialog closes after the inner one has finished.
      // Using the about box as context cancels the call if the box is gone by then.
      QTimer::singleShot(0, about, [about] { static_cast<QDialog*>(about)->reject(); });
    }, about);
    static_cast<TTitle*>(about)->ModulesButton->click();
  });
  splash.ShowAboutBox(modules);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Desk, HARVANE_HOST_DRIVERS, HostDbDriverName);

TEST(DesktopPicture, FourModesPlaceThePicture)
{
  struct Case {
    QSize area, picture;
    int mode;
    QRect expected;
  };
  // Mode 0 scales by the smaller ratio and centres: a 100 x 50 picture in 200 x 200 grows by
  // min(2, 4) = 2 to 200 x 100, with (200 - 100) / 2 = 50 above it. Mode 2 keeps the size, so 200
  // x 100 leaves margins of 50 and 25, while an area smaller than the picture gives the corner 0,
  // 0 and no negative offset. Modes 1 and 3 return the whole area, and 4 gives an empty rectangle.
  const Case cases[] = {
      {{200, 200}, {100, 50}, 0, {0, 50, 200, 100}}, // narrower area: width-bound
      {{400, 100}, {100, 50}, 0, {100, 0, 200, 100}},
      {{200, 100}, {100, 50}, 0, {0, 0, 200, 100}},
      {{200, 100}, {30, 70}, 1, {0, 0, 200, 100}},
      {{200, 100}, {100, 50}, 2, {50, 25, 100, 50}},
      {{50, 20}, {100, 50}, 2, {0, 0, 100, 50}},
      {{200, 100}, {10, 10}, 3, {0, 0, 200, 100}},
      {{200, 100}, {10, 10}, 4, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TQorDesktop::PictureRect(c.area, c.picture, c.mode), c.expected) << c.mode;
}

} // namespace QorDesktopTest
