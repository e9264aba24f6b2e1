/*
 * Drives the page preview window as a user would, with mouse clicks, key presses and wheel turns
 * on widgets found by their object names, and checks the current page, the zoom, the window's
 * size, the PDFs written and the messages shown. The documents come mostly from twoPages() and
 * pagesOf(), whose texts name their page, so that PdfProbe can tell which pages arrived.
 * Replaceable print sinks, name and printer choosers and scripted answers take the place of
 * dialogs, and ModalDriver handles the windows that do open modally. These hooks outlive a single
 * test, so they are set before the action that needs them and cleared or restored afterwards.
 */
#include "GlobalUFiles.h"
#include "QorWindowFit.h"
#include "GlobalUMessages.h"
#include "ModalDriver.h"
#include "PdfProbe.h"
#include "QStringPrint.h"
#include "QorPagePreview.h"
#include "QorPageRender.h"
#include "ReportPreview.h"
#include "StoreFormDB.h"
#include "GlobalVariablesU.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSqlDatabase>
#include <QTest>

#include <optional>
#include <QToolButton>

namespace {

// The two texts differ in their first word only, so a test can look for "първа" or "втора" in a
// PDF to learn which page was written.
QorPageDocument twoPages()
{
  QorPageCanvas canvas;
  canvas.setY(20);
  canvas.printLeft(QStringLiteral("първа страница"), 20);
  canvas.newPage();
  canvas.setY(20);
  canvas.printLeft(QStringLiteral("втора страница"), 20);
  return canvas.document();
}

// Takes the place of a printer: it notes how many pages each call brought and reports success, so
// a click on the print button can be checked without printing.
struct RecordingSink : QorPrintSink {
  QList<int> pageCounts;
  bool printPages(QWidget*, const QorPageDocument& document) override
  {
    pageCounts.append(document.pageCount());
    return true;
  }
};

// Installs a print sink for the length of a test and puts the previous one back, also when an
// assertion leaves the test early. The sink is not owned: declare it before the guard, so that the
// guard is destroyed first and the program never keeps a pointer to a dead sink.
struct SinkGuard {
  explicit SinkGuard(QorPrintSink* sink) { previous = SetQorPrintSink(sink); }
  ~SinkGuard()
  {
    SetQorPrintSink(previous);
    // The name chooser is cleared rather than restored. Tests set it after creating the guard, and
    // their lambdas refer to local variables that end with the test.
    SetQorPdfNameChooser({});
  }
  QorPrintSink* previous;
};

// Finds a descendant widget by type and object name. A missing one fails the test with its name,
// but the null pointer is still returned, as a fatal assertion cannot be used in a function that
// returns a value.
template <class T> T* child(QWidget* w, const char* name)
{
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

} // namespace

TEST(QorPagePreview, NavigatesSavesAndPrintsTheStoredPages)
{
  RecordingSink sink;
  SinkGuard guard(&sink);
  const QString pdf = TestSupport::newTempFolder() + QStringLiteral("/pages.pdf");
  QString suggested;
  // The chooser answers in place of the save dialog and keeps the name the preview proposes, which
  // is checked after the click on the save button.
  SetQorPdfNameChooser([&](QWidget*, const QString& s) {
    suggested = s;
    return pdf;
  });

  TQorPagePreview preview(twoPages(), QorPreviewOptions{});
  preview.show();
  auto* edit = child<QLineEdit>(&preview, "editPage");
  auto* count = child<QLabel>(&preview, "labelPageCount");
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
  EXPECT_EQ(count->text(), QStringLiteral("от 2"));
  EXPECT_EQ(preview.zoom(), 100);

  QTest::mouseClick(child<QToolButton>(&preview, "btnNext"), Qt::LeftButton);
  EXPECT_EQ(preview.currentPage(), 2);
  EXPECT_EQ(edit->text(), QStringLiteral("2"));
  QTest::mouseClick(child<QToolButton>(&preview, "btnFirst"), Qt::LeftButton);
  EXPECT_EQ(preview.currentPage(), 1);
  QTest::mouseClick(child<QToolButton>(&preview, "btnLast"), Qt::LeftButton);
  EXPECT_EQ(preview.currentPage(), 2);
  QTest::mouseClick(child<QToolButton>(&preview, "btnPrior"), Qt::LeftButton);
  EXPECT_EQ(preview.currentPage(), 1);

  // A typed page number is limited to the pages there are.
  const struct {
    const char* typed;
    int page;
  } typed[] = {{"0", 1}, {"2", 2}, {"9", 2}, {"x", 2}};
  // The rows build on each other: "9" is cut to the last page, 2, and "x", which is no number,
  // then leaves page 2 where it is.
  for (const auto& t : typed) {
    SCOPED_TRACE(t.typed);
    edit->setText(QString::fromLatin1(t.typed));
    // Setting the text from code does not end the editing, so the signal that Return or a lost
    // focus would give is raised by hand.
    emit edit->editingFinished();
    EXPECT_EQ(preview.currentPage(), t.page);
  }

  QTest::mouseClick(child<QPushButton>(&preview, "btnPDFSave"), Qt::LeftButton);
  EXPECT_EQ(suggested, QStringLiteral("Неозаглавен.pdf"));
  EXPECT_EQ(PdfProbe::pageCount(pdf), 2);
  EXPECT_TRUE(PdfProbe::text(pdf).contains(QStringLiteral("втора страница")));

  QTest::mouseClick(child<QPushButton>(&preview, "btnPrint"), Qt::LeftButton);
  // One entry of 2 means that the sink was called once and got the whole document, not just the
  // page on view.
  EXPECT_EQ(sink.pageCounts, QList<int>{2});
}

TEST(QorPagePreview, CancelledSaveWritesNothing)
{
  SinkGuard guard(nullptr);
  // An empty name is how the chooser reports that the user cancelled; the save then returns false.
  SetQorPdfNameChooser([](QWidget*, const QString&) { return QString(); });
  TQorPagePreview preview(twoPages(), QorPreviewOptions{});
  EXPECT_FALSE(preview.SaveToPdf());
}

TEST(QorPagePreview, SaveMakesAMissingFolderAndShowsAFailure)
{
  SinkGuard guard(nullptr);
  const QString folder = TestSupport::newTempFolder();
  QString chosen;
  // The lambda refers to the variable, so each new value of chosen below is the answer to the next
  // save.
  SetQorPdfNameChooser([&chosen](QWidget*, const QString&) { return chosen; });
  TQorPagePreview preview(twoPages(), QorPreviewOptions{});
  const bool quiet = QuietProcessing;
  // In quiet mode the failure's text is read from QuietProcessingMessage, so no message box has to
  // be answered. The old mode is put back at the end because the flag is global.
  QuietProcessing = true;
  QuietProcessingMessage.clear();

  chosen = folder + QStringLiteral("/нова/папка/отчет.pdf");
  QTest::mouseClick(child<QPushButton>(&preview, "btnPDFSave"), Qt::LeftButton);
  EXPECT_EQ(PdfProbe::pageCount(chosen), 2);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();

  // A folder's name cannot take the file: the user is told so.
  chosen = folder + QStringLiteral("/нова");
  QTest::mouseClick(child<QPushButton>(&preview, "btnPDFSave"), Qt::LeftButton);
  EXPECT_TRUE(QFileInfo(chosen).isDir());
  EXPECT_TRUE(QuietProcessingMessage.contains(chosen)) << QuietProcessingMessage.toStdString();
  EXPECT_FALSE(preview.SaveToPdf());
  QuietProcessing = quiet;
  QuietProcessingMessage.clear();
}

TEST(QorPagePreview, HiddenPrintAndSaveLeaveNavigationWorking)
{
  QorPreviewOptions options;
  options.disablePrintAndSave = true;
  TQorPagePreview preview(twoPages(), options);
  preview.show();
  EXPECT_FALSE(child<QPushButton>(&preview, "btnPrint")->isVisible());
  EXPECT_FALSE(child<QPushButton>(&preview, "btnPDFSave")->isVisible());
  // A child counts as visible only while its window is shown, so the exit button proves that the
  // two checks above fail to see the buttons because they are hidden and not because the window
  // is.
  EXPECT_TRUE(child<QPushButton>(&preview, "btnExit")->isVisible());
  QTest::mouseClick(child<QToolButton>(&preview, "btnNext"), Qt::LeftButton);
  EXPECT_EQ(preview.currentPage(), 2);
}

TEST(QorPagePreview, ZoomListItems)
{
  TQorPagePreview preview(twoPages(), QorPreviewOptions{});
  auto* zoom = child<QComboBox>(&preview, "cbZoom");
  ASSERT_EQ(zoom->count(), 14);
  EXPECT_EQ(zoom->itemText(0), QStringLiteral("Цялата ширина"));
  EXPECT_EQ(zoom->itemText(13), QStringLiteral("Цялата страница"));
  EXPECT_EQ(zoom->currentText(), QStringLiteral("100 %"));
  // The items are not evenly spaced: up to 100 % the checked rows match ten times the index (item
  // 5 is 50 %), then item 11 is 150 % and item 12 is 200 %.
  const struct {
    int item, zoom;
  } cases[] = {{1, 10}, {5, 50}, {10, 100}, {11, 150}, {12, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    preview.setZoomItem(c.item);
    EXPECT_EQ(preview.zoom(), c.zoom);
  }
  auto* page = preview.findChild<QWidget*>(QStringLiteral("PreviewPage"));
  ASSERT_NE(page, nullptr);
  preview.setZoomItem(5);
  const int half = page->width();
  preview.setZoomItem(10);
  // 16 pixels of the widget's width do not grow with the zoom. They are taken off both widths
  // before comparing: a half of 413 would ask for 2 * 397 + 16 = 810 at 100 %. The tolerance of 2
  // is for rounding to whole pixels.
  EXPECT_NEAR(page->width() - 16, 2 * (half - 16), 2);
}

TEST(QorPagePreview, ShowCallIsModalWithTheCallersCaptionAndSize)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  QorPreviewOptions options;
  options.caption = QStringLiteral("Печат на приложения");
  options.size = QSize(700, 560);
  options.zoom = 50;
  QString caption;
  QSize size;
  int zoom = 0;
  bool modal = false;
  // The callback must be registered before the show call, which blocks until the preview closes.
  // It copies the values out while the window exists and then clicks the exit button, which lets
  // the call return.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* preview = qobject_cast<TQorPagePreview*>(w);
    ASSERT_NE(preview, nullptr);
    caption = preview->windowTitle();
    size = preview->size();
    zoom = preview->zoom();
    modal = preview->isModal();
    QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("btnExit")), Qt::LeftButton);
  });
  ShowQorPagePreview(twoPages(), options);
  EXPECT_EQ(caption, QStringLiteral("Печат на приложения"));
  EXPECT_EQ(size, QSize(700, 560));
  EXPECT_EQ(zoom, 50);
  EXPECT_TRUE(modal);
  // No modal window may be left behind, or it would go on blocking input to the others.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(QorPagePreview, APreviewLargerThanTheScreenOpensAtTheScreensFreeArea)
{
  QorPreviewOptions options;
  options.modal = false;
  const QSize free = QGuiApplication::primaryScreen()->availableGeometry().size();
  // Larger than the free area in both directions, whatever screen the test runs on, so width and
  // height are both cut.
  options.size = free + QSize(300, 400);
  TQorPagePreview preview(twoPages(), options);
  EXPECT_EQ(preview.size(), free);
  options.size = QSize(700, 560);
  TQorPagePreview small(twoPages(), options);
  EXPECT_EQ(small.size(), QSize(700, 560)) << "a size that fits is kept";
}

TEST(QorPagePreview, ModelessPreviewReturnsAtOnceAndFreesItselfWhenClosed)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  QorPreviewOptions options;
  options.caption = QStringLiteral("Преглед");
  options.modal = false;
  ShowQorPagePreview(twoPages(), options);
  TQorPagePreview* preview = nullptr;
  // The call returns no pointer to the window, so it is looked up among the top level widgets; the
  // visibility check passes over previews that are not on show.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* p = qobject_cast<TQorPagePreview*>(w); p && p->isVisible()) {
      preview = p;
    }
  }
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->isModal());
  EXPECT_EQ(preview->windowTitle(), QStringLiteral("Преглед"));
  EXPECT_EQ(preview->pageCount(), 2);
  QPointer<TQorPagePreview> watch = preview;
  preview->close();
  // Deferred deletions wait for an event loop, and none is running here, so they are delivered by
  // hand. The QPointer turns null once the window is really gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
}

TEST(QorPagePreview, PrintingRendersTheChosenPagesOnThePrinter)
{
  // A range of 0 to 0 prints everything, 2 to 2 a single page, and an end beyond the document is
  // cut to it: 1 to 5 of two pages gives 2 pages.
  const struct {
    int from, to;
    int pages;
    const char* text;
  } cases[] = {{0, 0, 2, "първа"}, {2, 2, 1, "втора"}, {1, 5, 2, "втора"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    const QString pdf = TestSupport::newTempFolder() + QStringLiteral("/printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    EXPECT_TRUE(QorPrintPages(printer, twoPages(), c.from, c.to));
    EXPECT_EQ(PdfProbe::pageCount(pdf), c.pages);
    EXPECT_TRUE(PdfProbe::text(pdf).contains(QString::fromUtf8(c.text)));
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(TestSupport::newTempFolder() + QStringLiteral("/none.pdf"));
  // The range 3 to 2 holds no page, so the call reports failure.
  EXPECT_FALSE(QorPrintPages(printer, twoPages(), 3, 2));
}

TEST(QorPagePreview, ClosingWithTheFocusInThePageBoxIsSafe)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  for (int i = 0; i < 5; ++i) {
    auto* preview = new TQorPagePreview(twoPages(), QorPreviewOptions{});
    preview->show();
    QApplication::setActiveWindow(preview);
    auto* edit = child<QLineEdit>(preview, "editPage");
    edit->setFocus();
    // Lets the activation and the focus change take effect, so that the box really holds the focus
    // when the window is deleted.
    QApplication::processEvents();
    edit->setText(QStringLiteral("2"));
    // Destroying a focused line edit can make it lose the focus and report the end of editing, so
    // the page handler could be called while the window is being taken down. The check is that
    // five rounds pass without a crash.
    delete preview;
  }
}

namespace QorPagePreviewRunTest {

// Page i carries the text "страница i", counted from 1. The new page is started before every page
// but the first, as the canvas begins with one.
QorPageDocument pagesOf(int count)
{
  QorPageCanvas canvas;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) {
      canvas.newPage();
    }
    canvas.setY(20);
    canvas.printLeft(QStringLiteral("страница %1").arg(i), 20);
  }
  return canvas.document();
}

// Sends one key click per character, to go through the widget's key handling, which setText()
// would bypass. Only Latin-1 characters can be sent; others would arrive as a zero character.
void typeText(QWidget* target, const QString& text)
{
  for (const QChar c : text) {
    QTest::keyClick(target, c.toLatin1());
  }
}

TEST(QorPagePreview, KeysAndCharactersMoveThroughThePages)
{
  TQorPagePreview preview(pagesOf(4), QorPreviewOptions{});
  preview.show();
  auto* edit = child<QLineEdit>(&preview, "editPage");
  edit->setFocus();
  struct Step {
    const char* keys;
    int page;
  };
  // e: the last page; p: the previous; n: the next; other letters never reach the box.
  for (const Step& s : {Step{"e", 4}, Step{"p", 3}, Step{"pp", 1}, Step{"p", 1}, Step{"n", 2}, Step{"zq", 2}}) {
    typeText(edit, QString::fromLatin1(s.keys));
    EXPECT_EQ(preview.currentPage(), s.page) << s.keys;
    EXPECT_EQ(edit->text(), QString::number(s.page)) << s.keys;
  }
  // 0 in the page box shows the first page, a number above the count the last.
  for (const auto& [typed, page] : {std::pair{"0", 1}, std::pair{"9", 4}}) {
    // With the whole text selected the typed digit replaces the number shown; otherwise it would
    // be added to it and give another page.
    edit->selectAll();
    typeText(edit, QString::fromLatin1(typed));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(preview.currentPage(), page) << typed;
  }
  QTest::keyClick(edit, 'x');
  EXPECT_FALSE(preview.isVisible()) << "x closes the window";
}

TEST(QorPagePreview, TheWheelAndThePageKeysScrollThenTurnThePage)
{
  QorPreviewOptions options;
  options.size = QSize(700, 560);
  TQorPagePreview preview(pagesOf(2), options);
  preview.show();
  auto* scroll = child<QScrollArea>(&preview, "ScrollBox");
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 100) << "a page at 100 % is higher than the window";
  // A delta of 120 is one notch of an ordinary wheel, negative when turned towards the user. One
  // notch moves the page by 25 here, and the opposite notch below takes it back to 0.
  QWheelEvent down(QPointF(10, 10), scroll->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(scroll->viewport(), &down);
  EXPECT_EQ(bar->value(), 25);
  QWheelEvent up(QPointF(10, 10), scroll->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(scroll->viewport(), &up);
  EXPECT_EQ(bar->value(), 0);

  auto* edit = child<QLineEdit>(&preview, "editPage");
  // The keys go to the page box, which has no use for them as a single line; they must still
  // scroll the page.
  QTest::keyClick(edit, Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(edit, Qt::Key_PageDown);
  EXPECT_EQ(preview.currentPage(), 2) << "at the bottom the next page follows";
  // The new page opens at its top, so the next Up key is already at the upper limit and turns back
  // to page 1.
  EXPECT_EQ(bar->value(), 0);
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(preview.currentPage(), 1) << "above the top the previous page, at its bottom";
  EXPECT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(edit, Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
}

TEST(QorPagePreview, TheRunParametersMayHidePrintAndSave)
{
  struct Case {
    const char* addParams;
    bool hidden;
  };
  // The element's name is matched without regard to case and both "True" and "1" hide the buttons.
  // The same attribute on another element has no effect.
  for (const Case& c : {Case{"<BlankAddParams BlankName=\"Б\" DisablePrintAndSave=\"True\"/>", true},
                        Case{"<blankaddparams DisablePrintAndSave=\"1\"/>", true},
                        Case{"<BlankAddParams DisablePrintAndSave=\"False\"/>", false},
                        Case{"<Other DisablePrintAndSave=\"True\"/>", false}}) {
    QorPreviewOptions options;
    options.addParams = QString::fromUtf8(c.addParams);
    TQorPagePreview preview(pagesOf(1), options);
    preview.show();
    EXPECT_EQ(child<QPushButton>(&preview, "btnPrint")->isHidden(), c.hidden) << c.addParams;
    EXPECT_EQ(child<QPushButton>(&preview, "btnPDFSave")->isHidden(), c.hidden) << c.addParams;
  }
  ScriptedAnswers::clear();
  // The message about the broken XML comes up while the preview is being constructed, so its
  // answer must be waiting before that.
  ScriptedAnswers::push(mrOk);
  QorPreviewOptions broken;
  broken.addParams = QStringLiteral("<BlankAddParams");
  TQorPagePreview preview(pagesOf(1), broken);
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Възникнала е грешка при зареждане на допълнителни параметри!")});
  EXPECT_FALSE(child<QPushButton>(&preview, "btnPrint")->isHidden()) << "the buttons stay";
  ScriptedAnswers::clear();
}

TEST(QorPagePreview, CopiesPrintOneAfterAnotherWithTheirProgress)
{
  const QString pdf = TestSupport::newTempFolder() + QStringLiteral("/copies.pdf");
  int copies = 2;
  bool askedWithoutDialog = true;
  // Chooses a PDF file as the printer and leaves the range at 0 to 0, which means all pages. The
  // number of copies is read from the variable at each call, so the second print below gets 1.
  SetQorPrinterChooser([&](QWidget*, QPrinter& printer, bool noDialog, int, int* from, int* to) {
    askedWithoutDialog = noDialog;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setCopyCount(copies);
    *from = 0;
    *to = 0;
    return true;
  });
  TQorPagePreview preview(pagesOf(3), QorPreviewOptions{});
  QStringList progress;
  QObject::connect(&preview, &TQorPagePreview::printProgress, [&](const QString& text) { progress << text; });
  ASSERT_TRUE(preview.PrintReport());
  EXPECT_FALSE(askedWithoutDialog) << "\"Печат\" asks with the dialog";
  // Two copies of three pages give six reports. Index 2 is therefore the last page of the first
  // copy and index 3 the first page of the second.
  ASSERT_EQ(progress.size(), 6);
  EXPECT_EQ(progress.at(3), QStringLiteral("Копие 2 от 2 - Страница 1 от 3")) << "as the second copy starts";
  EXPECT_EQ(progress.at(2), QStringLiteral("Копие 1 от 2 - Страница 3 от 3"));
  // The copies are written out one after another into the same file, hence 2 * 3 pages.
  EXPECT_EQ(PdfProbe::pageCount(pdf), 6);

  copies = 1;
  progress.clear();
  // The file printed before is replaced after the user's Yes.
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrYes);
  ASSERT_TRUE(preview.PrintReport(true));
  ScriptedAnswers::clear();
  EXPECT_TRUE(askedWithoutDialog);
  // With a single copy the texts leave out the part about copies.
  EXPECT_EQ(progress, (QStringList{QStringLiteral("Страница 1 от 3"), QStringLiteral("Страница 2 от 3"),
                                   QStringLiteral("Страница 3 от 3")}));
  SetQorPrinterChooser({});
}

// Gives each test an empty SQLite file with the form tables and a fixed operator, which the
// previews with stored state use. The session globals are reset before and after, so no state
// passes between tests.
class QorPagePreviewState : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetSessionVariables();
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("preview-state"));
    db_.setDatabaseName(TestSupport::newTempFolder() + QStringLiteral("/pack.sqlite"));
    ASSERT_TRUE(db_.open());
    ASSERT_TRUE(CreateStoreFormTables(db_));
    PackAdoConnection = db_;
    OperatorID = 4;
  }
  void TearDown() override
  {
    ResetSessionVariables();
    db_.close();
    // The handle has to be let go before the connection is removed, as Qt warns about a connection
    // that is still in use.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("preview-state"));
  }
  // Opens a preview of the page format, sets the item (unless unset) and closes it; the item as it was shown.
  bool openAndClose(int width, std::optional<bool> set)
  {
    QorPreviewOptions options;
    options.useStoredState = true;
    options.addTag1 = 2;
    options.addTag2 = width;
    options.addTag3 = 297;
    TQorPagePreview preview(pagesOf(1), options);
    preview.show();
    // Read before the item is changed, so the result is what the preview restored and not what
    // this call sets.
    const bool shown = preview.duplexAction()->isChecked();
    if (set)
      preview.duplexAction()->setChecked(*set);
    // Closes the window as a user leaving it would; the next preview of the same format must then
    // find the state.
    preview.reject();
    return shown;
  }
  QSqlDatabase db_;
};

TEST_F(QorPagePreviewState, TheTwoSidedItemIsKeptPerPageFormat)
{
  EXPECT_FALSE(openAndClose(210, true));
  EXPECT_TRUE(openAndClose(210, std::nullopt)) << "restored";
  EXPECT_FALSE(openAndClose(148, std::nullopt)) << "another page format keeps its own state";
  // Returns true although it sets false, as the result is the earlier state. It also shows that
  // the preview of width 148 left the state of 210 alone; the last call then reads the false.
  EXPECT_TRUE(openAndClose(210, false));
  EXPECT_FALSE(openAndClose(210, std::nullopt));
}

} // namespace QorPagePreviewRunTest

// The report preview adds three buttons to the tool bar: a window at its
// smallest still shows every caption whole (it widens instead).
TEST(QorPagePreview, TheReportPreviewKeepsItsButtonCaptionsWhole)
{
  TReportPreview preview(twoPages(), QStringLiteral("Справка"));
  preview.resize(650, 548);
  preview.show();
  QApplication::processEvents();
  for (QPushButton* button : preview.findChildren<QPushButton*>()) {
    // Hidden buttons take no part in the layout, so their widths say nothing about the captions.
    if (!button->isVisible())
      continue;
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_GE(button->width(), button->sizeHint().width());
  }
}

namespace QorPagePreviewRoomTest {

// The preview's window, frame included, stays within the free area of the
// screen: at 1366x768 with a 20 px title bar its client part is 748 high.
TEST(QorPagePreview, AWindowWithItsFrameFitsTheFreeArea)
{
  const QRect free(0, 0, 1366, 768);
  // The rectangles are those of the client part, with the frame around them. In the first row the
  // height is 768 - 20 - 1 = 747 and the corner moves to (1, 20) to make room for the frame. In
  // the third the size fits, so only x changes: 1366 - 4 - 700 = 662.
  const struct {
    QRect asked;
    QMargins frame;
    QRect fitted;
  } cases[] = {
      {{0, 0, 850, 1000}, {1, 20, 1, 1}, {1, 20, 850, 747}},
      {{400, 300, 850, 1000}, {1, 20, 1, 1}, {400, 20, 850, 747}},
      {{900, 100, 700, 500}, {4, 24, 4, 4}, {662, 100, 700, 500}},
      {{0, 0, 1366, 768}, {}, {0, 0, 1366, 768}},
      {{-50, -30, 600, 400}, {2, 20, 2, 2}, {2, 20, 600, 400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.asked.x() << "," << c.asked.y());
    const QRect fitted = FitWindowIntoScreen(c.asked, c.frame, free);
    EXPECT_EQ(fitted, c.fitted);
    EXPECT_TRUE(free.contains(fitted.marginsAdded(c.frame)));
  }
  // Under a free area that does not start at 0 (a panel on top).
  EXPECT_EQ(FitWindowIntoScreen(QRect(0, 0, 850, 1000), QMargins(1, 20, 1, 1), QRect(0, 28, 1366, 740)),
            QRect(1, 48, 850, 719));
}

// "Цялата страница" shows the whole page: nothing is left to scroll.
TEST(QorPagePreview, TheWholePageItemLeavesNothingToScroll)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // A landscape page in wide and tall windows, so that the width limits the fit in some and the
  // height may in others.
  for (const QSize size : {QSize(900, 700), QSize(1366, 748), QSize(700, 900)}) {
    SCOPED_TRACE(size.width());
    QorPageCanvas canvas;
    canvas.setOrientation(QPageLayout::Landscape);
    canvas.setY(20);
    canvas.printLeft(QStringLiteral("ред"), 20);
    QorPreviewOptions options;
    options.zoom = QorPreviewOptions::kZoomWholePage;
    options.modal = false;
    TQorPagePreview preview(canvas.document(), options);
    preview.resize(size);
    preview.show();
    QApplication::processEvents();
    // Chosen again once the window is shown and its events handled, so the fit uses the real size
    // of the scroll area.
    preview.setZoomItem(13);
    QApplication::processEvents();
    auto* scroll = child<QScrollArea>(&preview, "ScrollBox");
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
  }
}

// The PDF and text save dialogs start in the export folder.
TEST(QorPagePreview, SaveDialogsStartInTheExportFolder)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  const QString folder = TestSupport::newTempFolder(QStringLiteral("exports"));
  SetExportFolder(folder);
  // Without choosers the saves open the real file dialogs, whose starting folder is the thing to
  // check.
  SetQorPdfNameChooser({});
  SetReportTextNameChooser({});
  TReportPreview preview(twoPages(), QStringLiteral("Справка"));
  QStringList started;
  const auto look = [&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
    started << QDir(dialog->directory()).absolutePath();
    dialog->reject();
  };
  // Registered anew for each save, as it serves the next modal window only. Rejecting the dialog
  // makes the save return false, and nothing is written.
  ModalDriver::onNextModal(look);
  EXPECT_FALSE(preview.SaveToPdf());
  ModalDriver::onNextModal(look);
  EXPECT_FALSE(preview.SaveAsText());
  SetExportFolder(QString());
  EXPECT_EQ(started, (QStringList{QDir(folder).absolutePath(), QDir(folder).absolutePath()}));
}

// "Запис в текстов файл" proposes "Неозаглавен.txt" with the filters in
// Bulgarian, worded as the program's other save dialogs word them.
TEST(QorPagePreview, TheTextSaveDialogOffersItsFiltersInBulgarian)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  SetExportFolder(TestSupport::newTempFolder(QStringLiteral("exports")));
  SetReportTextNameChooser({});
  TReportPreview preview(twoPages(), QStringLiteral("Справка"));
  QStringList filters;
  QString proposed;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
    filters = dialog->nameFilters();
    const QStringList selected = dialog->selectedFiles();
    proposed = selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName();
    // The filters and the proposed name are read first; the rejection then ends the modal call.
    dialog->reject();
  });
  EXPECT_FALSE(preview.SaveAsText());
  SetExportFolder(QString());
  EXPECT_EQ(filters, (QStringList{QStringLiteral("Текстов файл (*.txt)"), QStringLiteral("Всички (*.*)")}));
  EXPECT_EQ(proposed, QStringLiteral("Неозаглавен.txt"));
}

// Print to a file that is there: replaced only after Yes.
TEST(QorPagePreview, PrintToAFileReplacesItOnlyAfterYes)
{
  const QString pdf = TestSupport::newTempFolder(QStringLiteral("tofile")) + QStringLiteral("/print.pdf");
  {
    // The inner block closes the file, so its content is on disk before the print looks for it.
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kept");
  }
  SetQorPrinterChooser([&](QWidget*, QPrinter& printer, bool, int, int* from, int* to) {
    *from = 0;
    *to = 0;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  });
  QorPrinterSink sink;
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrNo);
  // After No the call reports failure, and the bytes written above must still be there.
  EXPECT_FALSE(sink.printPages(nullptr, twoPages()));
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Файлът \"%1\" съществува! Да бъде ли презаписан?").arg(pdf)});
  QFile kept(pdf);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("kept"));
  // Closed before the second print, which is to write over the same file.
  kept.close();
  ScriptedAnswers::clear();
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(sink.printPages(nullptr, twoPages()));
  EXPECT_EQ(PdfProbe::pageCount(pdf), 2);
  ScriptedAnswers::clear();
  SetQorPrinterChooser({});
}

} // namespace QorPagePreviewRoomTest
