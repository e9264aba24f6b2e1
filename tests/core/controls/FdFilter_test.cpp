/*
 * Checks the per-field filter boxes of a grid: a box holds a value for one field, its tick says
 * whether it applies, and the ticked boxes together decide which rows stay visible. The fixture
 * builds five rows and a shown grid, and adds boxes with Ctrl+F11 on a chosen cell. The box values
 * live in the memory table returned by FmemFdFilter, one field per box; posting to it applies the
 * filter, and visibleIds reads the result from the data set. Further tests let the host take over
 * filtering or list filling, store the boxes as XML, resize them and drop grid fields on them.
 */
#include "DataSource.h"
#include "ExportFuncU.h"
#include "FrFdFilterU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBEditU.h"
#include "QorDBGrid.h"
#include "QorDBGridFilterU.h"
#include "QorXmlNode.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace FdFilterTest {

// Rows 1..5: Name null, "", "  ", "Ann", "Bob"; City "A", "B", "A", "B", "A"; Amount 1.5 .. 5.5;
// D 10.06.2014 .. 14.06.2014 (row 5 also at 08:30 when the field holds a time);
// DT of row 4 is 29.03.2026 03:30, a wall-clock time the local clock skips (the
// tests run in Europe/Sofia, whose clocks went from 03:00 to 04:00 that night).
struct Fixture {
  // The source takes the address of rows, so rows is declared first. Members are destroyed in
  // reverse order, so the data set also outlasts the source and the window.
  MemDataSet rows;
  QWidget window;
  DataSource source{&rows};
  // Owned by window as its child widget, so the fixture does not delete it.
  TQorDBGrid* grid;

  Fixture()
  {
    rows.addField(QStringLiteral("ID"), FieldType::Integer);
    rows.addField(QStringLiteral("Name"), FieldType::WideString, 10);
    rows.addField(QStringLiteral("City"), FieldType::WideString, 10);
    rows.addField(QStringLiteral("Amount"), FieldType::Float);
    rows.addField(QStringLiteral("D"), FieldType::Date);
    rows.addField(QStringLiteral("DT"), FieldType::DateTime);
    rows.open();
    // The null pointer leaves Name unassigned in row 1, which keeps a null distinct from the empty
    // string of row 2.
    const char* names[] = {nullptr, "", "  ", "Ann", "Bob"};
    for (int i = 0; i < 5; ++i) {
      rows.append();
      rows.fieldByName(QStringLiteral("ID"))->setAsInteger(i + 1);
      if (names[i])
        rows.fieldByName(QStringLiteral("Name"))->setAsString(QString::fromLatin1(names[i]));
      rows.fieldByName(QStringLiteral("City"))->setAsString(i % 2 ? QStringLiteral("B") : QStringLiteral("A"));
      rows.fieldByName(QStringLiteral("Amount"))->setAsFloat(i + 1.5);
      rows.fieldByName(QStringLiteral("D"))->setValue(QDate(2014, 6, 10 + i));
      // For row 4 this value is replaced just below by a day number: the days since 30.12.1899
      // plus 3.5/24, because 03:30 is 3.5 of the day's 24 hours.
      rows.fieldByName(QStringLiteral("DT"))->setValue(QDateTime(QDate(2014, 6, 10 + i), QTime(i == 4 ? 8 : 0, i == 4 ? 30 : 0)));
      // By its day number: a QDateTime of a skipped local time is not that time.
      if (i == 3)
        rows.fieldByName(QStringLiteral("DT"))
            ->setAsDayNumber(double(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 29))) + 3.5 / 24);
      rows.post();
    }
    rows.first();
    auto* layout = new QVBoxLayout(&window);
    grid = new TQorDBGrid(&window);
    layout->addWidget(grid);
    grid->SetDataSource(&source);
    window.resize(700, 400);
    window.show();
    // An EXPECT is used because GoogleTest's ASSERT macros return from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  TFdFilter& fd() { return *QorDBGridFdFilter(grid); }
  void addBox(const QString& field, int recNo = 1)
  {
    // Record numbers start at 1 and model rows at 0, hence recNo - 1 below. Data set and grid are
    // put on the same row before the key is sent, because the new box takes the current cell's
    // value.
    rows.setRecNo(recNo);
    grid->setCurrentIndex(grid->Model()->index(recNo - 1, grid->FindColumnByName(field)));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F11, Qt::ControlModifier);
  }
  void setBox(const QString& field, const QString& value)
  {
    // The table exists only while there is at least one box, so addBox has to come first. Its post
    // is what applies the new value.
    MemDataSet* t = fd().FmemFdFilter();
    t->edit();
    t->fieldByName(field)->setAsString(value);
    t->post();
  }
  std::vector<int> visibleIds()
  {
    std::vector<int> ids;
    // The walk goes through the data set itself, so it sees just the rows the filter lets through.
    // It leaves the cursor at the end; a caller that needs a current row must position it again.
    for (rows.first(); !rows.eof(); rows.next())
      ids.push_back(rows.fieldByName(QStringLiteral("ID"))->asInteger());
    return ids;
  }
};

TEST(FdFilter, BoxValuesDecideWhichRowsPass)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* name;
    const char* field;
    QString value;
    std::vector<int> ids;
  };
  // The text is matched by the field's type: "3,5" and "4.5" are both read as numbers, and a date
  // is taken in two notations. Text that cannot be converted matches no row, whereas an empty box
  // matches every row.
  const Case cases[] = {
      {"without value: null, empty and blank", "Name", "(Без стойност)", {1, 2, 3}},
      {"with value", "Name", "(Със стойност)", {4, 5}},
      {"a text", "Name", "Bob", {5}},
      {"a number as text", "Amount", "3,5", {3}},
      {"a number with a point", "Amount", "4.5", {4}},
      {"a text that is no number", "Amount", "abc", {}},
      {"a date as text", "D", "11.06.2014", {2}},
      {"a date in another form", "D", "2014-06-12", {3}},
      {"a date and time", "DT", "14.06.2014 08:30", {5}},
      {"a date and time the local clock skips", "DT", "29.03.2026 03:30", {4}},
      {"a text that is no date", "D", "xyz", {}},
      {"an empty box does not filter", "Name", "", {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps one case's box from filtering the next.
    Fixture f;
    f.addBox(QString::fromLatin1(c.field));
    ASSERT_EQ(f.fd().FieldList, QStringList{QString::fromLatin1(c.field)});
    f.setBox(QString::fromLatin1(c.field), c.value);
    EXPECT_EQ(f.visibleIds(), c.ids);
    // Unticked, the box lets every row through.
    f.fd().Frame(QString::fromLatin1(c.field))->CBFilter->setChecked(false);
    EXPECT_EQ(f.visibleIds().size(), 5u);
    EXPECT_FALSE(f.fd().GetStandartFiltered());
  }
}

TEST(FdFilter, NewBoxTakesTheCurrentValueAndCtrlF11AgainRefillsIt)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  f.addBox(QStringLiteral("City"), 2);
  EXPECT_EQ(f.fd().FmemFdFilter()->fieldByName(QStringLiteral("City"))->asString(), QStringLiteral("B"));
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{2, 4}));
  EXPECT_TRUE(f.fd().Frame(QStringLiteral("City"))->CBFilter->isChecked());
  // A null current value gives "(Без стойност)".
  f.addBox(QStringLiteral("Name"), 1);
  EXPECT_EQ(f.fd().FmemFdFilter()->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("(Без стойност)"));
  // Ticked boxes are combined with AND: City "B" leaves rows 2 and 4, and of these just row 2 has
  // no Name value.
  EXPECT_EQ(f.visibleIds(), std::vector<int>{2});
  // Unticked box: Ctrl+F11 on its column takes the value and ticks it again.
  f.fd().Frame(QStringLiteral("City"))->CBFilter->setChecked(false);
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{1, 2, 3}));
  f.addBox(QStringLiteral("City"), 1);
  EXPECT_EQ(f.fd().FmemFdFilter()->fieldByName(QStringLiteral("City"))->asString(), QStringLiteral("A"));
  EXPECT_TRUE(f.fd().Frame(QStringLiteral("City"))->CBFilter->isChecked());
  // City "A" gives rows 1, 3 and 5, the Name box gives 1, 2 and 3, and both together leave 1 and
  // 3.
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{1, 3}));
  // The second Ctrl+F11 on City reused its box: the field is listed once and keeps its place.
  EXPECT_EQ(f.fd().FieldList, (QStringList{"City", "Name"}));
  EXPECT_EQ(f.grid->FdFilterFieldNames, (QStringList{"City", "Name"}));
}

TEST(FdFilter, RemovingTheMiddleOfThreeBoxesKeepsTheOthersValuesAndTicks)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  f.addBox(QStringLiteral("Name"));
  f.addBox(QStringLiteral("City"));
  f.addBox(QStringLiteral("Amount"));
  f.setBox(QStringLiteral("Name"), QStringLiteral("(Със стойност)"));
  f.setBox(QStringLiteral("Amount"), QStringLiteral("5,5"));
  f.fd().Frame(QStringLiteral("Amount"))->CBFilter->setChecked(false);
  // The close button of the middle box; the box goes on the next turn of the event loop.
  f.fd().Frame(QStringLiteral("City"))->CloseButton->click();
  // The frame must survive its own button's click; destroying it at once would delete the button
  // while its signal is still being handled.
  EXPECT_NE(f.fd().Frame(QStringLiteral("City")), nullptr);
  QTest::qWait(20);
  EXPECT_EQ(f.fd().FieldList, (QStringList{"Name", "Amount"}));
  EXPECT_EQ(f.fd().Frame(QStringLiteral("City")), nullptr);
  MemDataSet* t = f.fd().FmemFdFilter();
  EXPECT_EQ(t->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("(Със стойност)"));
  // The field's tag carries the box's tick, 1 for on and 0 for off, so ticks have to survive the
  // removal along with the values.
  EXPECT_EQ(t->fieldByName(QStringLiteral("Name"))->tag, 1);
  EXPECT_EQ(t->fieldByName(QStringLiteral("Amount"))->asString(), QStringLiteral("5,5"));
  EXPECT_EQ(t->fieldByName(QStringLiteral("Amount"))->tag, 0);
  EXPECT_FALSE(f.fd().Frame(QStringLiteral("Amount"))->CBFilter->isChecked());
  // The Amount box still holds "5,5" but is unticked, so Name alone decides and row 4 stays as
  // well.
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{4, 5}));
  // Removing the last boxes removes the filter box.
  f.fd().RemoveFieldFromFdFilter(0);
  // Index 0 again, because the remaining box moves up once the first is removed.
  f.fd().RemoveFieldFromFdFilter(0);
  EXPECT_EQ(f.fd().FmemFdFilter(), nullptr);
  EXPECT_EQ(QorDBGridFilters(f.grid)->FilterBox(), nullptr);
  EXPECT_EQ(f.visibleIds().size(), 5u);
}

TEST(FdFilter, WithoutTheGroupingLibraryTheListHoldsOnlyTheTwoFixedEntries)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  f.addBox(QStringLiteral("City"));
  TFrFdFilter* frame = f.fd().Frame(QStringLiteral("City"));
  ASSERT_NE(frame, nullptr);
  // The binder names the missing library in a message: the libraries are
  // looked for in an empty folder.
  const QString libraries = LibraryFolder();
  SetLibraryFolder(TestSupport::newTempFolder());
  // The closing action is registered before FillChoice, since a modal message blocks the call
  // until something closes it.
  ModalDriver::onNextModal([](QWidget* w) { w->close(); }, nullptr, 50);
  f.fd().FillChoice(*frame);
  // The library folder is a process-wide setting, so it is put back before the checks, where a
  // failure could otherwise leave it changed.
  SetLibraryFolder(libraries);
  QStringList entries;
  for (frame->memChoice.first(); !frame->memChoice.eof(); frame->memChoice.next())
    entries << frame->memChoice.field(0)->asString();
  EXPECT_EQ(entries, (QStringList{"(Без стойност)", "(Със стойност)"}));
  // The list's field bears the name of the filtered field, which locate relies on further down.
  EXPECT_EQ(frame->memChoice.field(0)->fieldName(), QStringLiteral("City"));
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{1, 3, 5})) << "the grid's rows and filter are as before";

  // Choosing an entry of the box's list writes the box and applies.
  frame->ChoiceEdit->QorChoiceObj().ForFillChDataSet = [](TQorChoiceObj&) {};
  // MakeChoice takes the list's current row, so the wanted entry is located first.
  frame->memChoice.locate(QStringLiteral("City"), QStringLiteral("(Със стойност)"));
  frame->ChoiceEdit->QorChoiceObj().MakeChoice(QString(), rpfChoice);
  EXPECT_EQ(f.fd().FmemFdFilter()->fieldByName(QStringLiteral("City"))->asString(), QStringLiteral("(Със стойност)"));
  // Every row has a City, so "with value" lets all five through.
  EXPECT_EQ(f.visibleIds().size(), 5u);
}

TEST(FdFilter, StoreKeepsTheBoxesValuesTicksAndWidths)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QString stored;
  {
    // This fixture ends with its block, so the stored string is the only thing that carries the
    // boxes over to the second grid.
    Fixture f;
    f.addBox(QStringLiteral("City"), 2);
    f.addBox(QStringLiteral("Name"));
    f.fd().Frame(QStringLiteral("Name"))->CBFilter->setChecked(false);
    QorXmlNode node(QStringLiteral("FdFilter"));
    f.fd().PrepareStore(node);
    stored = node.toString();
    EXPECT_TRUE(stored.contains(QStringLiteral("<City Value=\"B\" On=\"True\"")));
    EXPECT_TRUE(stored.contains(QStringLiteral("<Name Value=\"(Без стойност)\" On=\"False\"")));
  }
  Fixture g;
  std::unique_ptr<QorXmlNode> node = QorXmlNode::parse(stored);
  ASSERT_NE(node, nullptr);
  // The rows have no field called Gone. Loading must skip such an element, still succeed and keep
  // the other boxes.
  node->appendElement(QStringLiteral("Gone"));
  EXPECT_TRUE(g.fd().LoadStore(*node));
  EXPECT_EQ(g.fd().FieldList, (QStringList{"City", "Name"}));
  EXPECT_TRUE(g.fd().Frame(QStringLiteral("City"))->CBFilter->isChecked());
  EXPECT_FALSE(g.fd().Frame(QStringLiteral("Name"))->CBFilter->isChecked());
  QorDBGridFilters(g.grid)->ApplyFilter();
  // City "B" alone decides, because the Name box was stored unticked and comes back that way.
  EXPECT_EQ(g.visibleIds(), (std::vector<int>{2, 4}));
}

TEST(FdFilter, SpecialModeLeavesTheRowsToTheHostOnEveryApplication)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  TQorDBGridFilters* filters = QorDBGridFilters(f.grid);
  QStringList seen;          // the City box's value at each call
  int filteredDuringCalls = 0; // calls that found the data set filtered
  // The handler captures locals by reference, so it must not be called after they are gone.
  f.fd().OnSpecialFdFilter = [&](TQorDBGrid& g) {
    EXPECT_EQ(&g, f.grid);
    MemDataSet* t = f.fd().FmemFdFilter();
    const QString city = t ? t->fieldByName(QStringLiteral("City"))->asString() : QString();
    seen << city;
    if (f.rows.filtered())
      ++filteredDuringCalls;
    // The host's own rule, switched on by the box's value: amounts above 3.
    filters->GridFilterAccept = [&f] { return f.rows.fieldByName(QStringLiteral("Amount"))->asFloat() > 3; };
    // The host's rule applies for "B" only; with any other value the grid is left unfiltered,
    // which is why all five rows return after the change to "A".
    filters->SetGridFiltered(city == QStringLiteral("B"));
  };
  // The new box holds "B" and is ticked; the boxes themselves would keep 2 and 4.
  f.addBox(QStringLiteral("City"), 2);
  // How often the handler runs while a box is being created is left open; just the last value it
  // saw is checked.
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.last(), QStringLiteral("B"));
  EXPECT_FALSE(f.fd().FlagAllTurnOff);
  // The box is ticked and holds a value, yet the standard filtering stays off because the handler
  // replaces it.
  EXPECT_FALSE(f.fd().GetStandartFiltered());
  // Amounts 3.5, 4.5 and 5.5 exceed 3. Row 3 is in city "A", so its presence shows that the box's
  // own comparison is not used.
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{3, 4, 5}));

  // Posting a new value runs the handler once, with that value.
  int calls = int(seen.size());
  f.setBox(QStringLiteral("City"), QStringLiteral("A"));
  EXPECT_EQ(seen.size(), calls + 1);
  EXPECT_EQ(seen.last(), QStringLiteral("A"));
  EXPECT_EQ(f.visibleIds().size(), 5u);

  // Any other application of the grid's filters (here the text filter's check box) calls it too.
  calls = int(seen.size());
  // The text filter's frame has to exist before its check box can be clicked.
  filters->InitializeQorDBGridFilter(0, false, false);
  filters->FilterFrame()->CBFilter->click();
  EXPECT_EQ(seen.size(), calls + 1);
  EXPECT_EQ(filteredDuringCalls, 0) << "the handler runs while the data set is unfiltered";

  // Without the handler the same box filters by itself again.
  f.fd().OnSpecialFdFilter = nullptr;
  filters->SetGridFiltered(false);
  f.setBox(QStringLiteral("City"), QStringLiteral("B"));
  EXPECT_TRUE(f.fd().GetStandartFiltered());
  // Row 2 is back although its amount is only 2.5, so the host's rule no longer takes part.
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{2, 4}));
}

TEST(FdFilter, SpecialModeHostFillsTheBoxsList)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  // An empty handler is enough to turn on the special mode; the rows do not matter in this test.
  f.fd().OnSpecialFdFilter = [](TQorDBGrid&) {};
  f.addBox(QStringLiteral("City"));
  // The host receives the table without fields, defines one and fills it. Setting flagFill to true
  // says that the list has been supplied.
  f.fd().OnSpecialFdFilterFillChTbl = [](const QString& name, MemDataSet& table, bool& flagFill) {
    EXPECT_EQ(name, QStringLiteral("City"));
    EXPECT_FALSE(flagFill);
    table.addField(QStringLiteral("Town"), FieldType::WideString, 30);
    table.open();
    // The empty town is there to be dropped: the final list has the two fixed entries first and
    // then just Sofia and Varna.
    for (const char* town : {"Sofia", "", "Varna"}) {
      table.append();
      table.field(0)->setAsString(QString::fromLatin1(town));
      table.post();
    }
    flagFill = true;
  };
  // The grouping library is not asked (its absence would be reported in a message).
  auto modalShown = std::make_shared<bool>(false);
  // The watch runs from the event loop and may fire later than the code around it, so the flag it
  // writes is held by a shared pointer.
  ModalDriver::onNextModal(
      [modalShown](QWidget* w) {
        *modalShown = true;
        w->close();
      },
      nullptr, 5);
  TFrFdFilter* frame = f.fd().Frame(QStringLiteral("City"));
  f.fd().FillChoice(*frame);
  // Long enough for the watch to end, so that it cannot touch a later test's windows.
  QTest::qWait(250);
  EXPECT_FALSE(*modalShown);
  QStringList entries;
  for (frame->memChoice.first(); !frame->memChoice.eof(); frame->memChoice.next())
    entries << frame->memChoice.field(0)->asString();
  EXPECT_EQ(entries, (QStringList{"(Без стойност)", "(Със стойност)", "Sofia", "Varna"}));
  // The host called its field Town; the list renames it to the box's field but keeps the host's
  // size of 30.
  EXPECT_EQ(frame->memChoice.field(0)->fieldName(), QStringLiteral("City"));
  EXPECT_EQ(frame->memChoice.field(0)->size(), 30);
}

// A mouse event sent to the frame itself (its children cover the rest).
void frameMouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons,
                Qt::KeyboardModifiers mods = Qt::NoModifier)
{
  const QPointF pos(x, w->height() / 2);
  // The first button argument is the one that caused the event, the second the set held during it.
  // A move therefore passes NoButton, and a release passes no held buttons.
  QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}

TEST(FdFilter, FramesAreResizedByTheirRightEdgeDownToTheirFloor)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  struct Case {
    const char* name;
    bool textFrame;
    int start, pressAt, moveTo;
    Qt::KeyboardModifiers mods;
    int width;
  };
  // Grabbing works from two pixels inside the right edge: with width 150, a press at 149 is past
  // 148 and starts resizing, while one at 100 does not. A box is held at no less than 100, the
  // text frame at 225.
  const Case cases[] = {
      {"a box made wider", false, 150, 149, 180, Qt::NoModifier, 180},
      {"a box stops at 100", false, 150, 149, 40, Qt::NoModifier, 100},
      {"a modifier key held does not resize", false, 150, 149, 180, Qt::ControlModifier, 150},
      {"a press away from the edge does not resize", false, 150, 100, 180, Qt::NoModifier, 150},
      {"the text frame stops at its minimum width", true, 300, 299, 40, Qt::NoModifier, 225},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fixture f;
    QFrame* frame;
    if (k.textFrame) {
      QorDBGridFilters(f.grid)->InitializeQorDBGridFilter(0, false, false);
      frame = QorDBGridFilters(f.grid)->FilterFrame();
    } else {
      f.addBox(QStringLiteral("City"));
      frame = f.fd().Frame(QStringLiteral("City"));
    }
    ASSERT_NE(frame, nullptr);
    frame->setFixedWidth(k.start);
    Field* box = k.textFrame ? nullptr : f.fd().FmemFdFilter()->fieldByName(QStringLiteral("City"));
    const int storedBefore = box ? box->displayWidth() : 0;
    // A move without a button shows the resize cursor over the edge before anything is pressed.
    frameMouse(frame, QEvent::MouseMove, k.pressAt, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(frame->cursor().shape(), k.pressAt >= k.start - 2 ? Qt::SizeHorCursor : Qt::ArrowCursor);
    frameMouse(frame, QEvent::MouseButtonPress, k.pressAt, Qt::LeftButton, Qt::LeftButton);
    // Only the move carries the modifier. In the Ctrl case the press has already started the
    // resizing, but the width stays at 150.
    frameMouse(frame, QEvent::MouseMove, k.moveTo, Qt::NoButton, Qt::LeftButton, k.mods);
    frameMouse(frame, QEvent::MouseButtonRelease, k.moveTo, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(frame->width(), k.width);
    EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);
    if (!box)
      continue;
    // The width the resizing ended with is the box's stored width.
    if (k.width != k.start) {
      // The box's width is kept as the display width of its field in the filter table, and
      // PrepareStore writes the same number.
      EXPECT_EQ(box->displayWidth(), k.width);
      QorXmlNode node(QStringLiteral("FdFilter"));
      f.fd().PrepareStore(node);
      EXPECT_TRUE(node.toString().contains(QStringLiteral("Width=\"%1\"").arg(k.width))) << node.toString().toStdString();
    } else {
      // Resizing that started ends with the frame's width; none that did not start changes nothing.
      EXPECT_EQ(box->displayWidth(), k.pressAt >= k.start - 2 ? k.width : storedBefore);
    }
  }
}

TEST(FdFilter, FieldDraggedFromTheGridOntoTheFilterBoxAddsItsField)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  // The second fixture serves only to supply the address of a different grid.
  Fixture other;
  f.addBox(QStringLiteral("Name"));
  QScrollArea* box = QorDBGridFilters(f.grid)->FilterBox();
  ASSERT_NE(box, nullptr);
  // The drag data is the source grid's address as decimal text, which lets the target tell its own
  // grid from another.
  const QByteArray fromHere = QByteArray::number(quintptr(f.grid));
  const QByteArray fromOther = QByteArray::number(quintptr(other.grid));
  struct Case {
    const char* name;
    const char* type;
    QByteArray data;
    bool onFrames; // over the boxes rather than the box's empty end
    const char* field; // the grid's selected column (on the row with ID 2)
    bool taken;
    QStringList fields;
  };
  // The cases share one fixture and build on each other: the last one expects the City box that
  // the third one added, so their order matters.
  const Case cases[] = {
      {"a field of another grid is refused", "application/x-harvane-grid-field", fromOther, false, "City", false, {"Name"}},
      {"another kind of drag is refused", "text/plain", QByteArray("City"), false, "City", false, {"Name"}},
      {"the grid's field on the box's empty end", "application/x-harvane-grid-field", fromHere, false, "City", true,
       {"Name", "City"}},
      {"the grid's field over the boxes", "application/x-harvane-grid-field", fromHere, true, "Amount", true,
       {"Name", "City", "Amount"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each accepted drop filters the rows, so the row with ID 2 is located anew and its present
    // record number gives the model row.
    ASSERT_TRUE(f.rows.locate(QStringLiteral("ID"), 2));
    f.grid->setCurrentIndex(
        f.grid->Model()->index(f.rows.recNo() - 1, f.grid->FindColumnByName(QString::fromLatin1(k.field))));
    // The boxes sit on the scroll area's inner widget and the empty end belongs to its viewport,
    // so a drop must work on either target.
    QWidget* target = k.onFrames ? box->widget() : box->viewport();
    const QPointF at(k.onFrames ? 5 : box->viewport()->width() - 5, 20);
    QMimeData mime;
    mime.setData(QString::fromLatin1(k.type), k.data);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_EQ(enter.isAccepted(), k.taken);
    // The drop is sent even when the drag was refused on entering, so the drop handling has to
    // turn it down as well.
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(f.fd().FieldList, k.fields);
  }
  // The dropped fields took the row's values, as Ctrl+F11 does.
  ASSERT_TRUE(f.rows.locate(QStringLiteral("ID"), 2));
  EXPECT_EQ(f.fd().FmemFdFilter()->fieldByName(QStringLiteral("City"))->asString(), QStringLiteral("B"));
  EXPECT_EQ(f.fd().FmemFdFilter()->fieldByName(QStringLiteral("Amount"))->asString(),
            f.rows.fieldByName(QStringLiteral("Amount"))->asString());
  // Name without a value leaves rows 1 to 3, City "B" leaves row 2 of these, and its amount 2.5
  // matches the last box.
  EXPECT_EQ(f.visibleIds(), std::vector<int>{2});
}

TEST(FdFilter, EnterInABoxTogglesItsTickAndEscReturnsToTheGrid)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Fixture f;
  f.addBox(QStringLiteral("City"), 2);
  TFrFdFilter* frame = f.fd().Frame(QStringLiteral("City"));
  ASSERT_NE(frame, nullptr);
  frame->ChoiceEdit->setFocus();
  QTest::keyClick(frame->ChoiceEdit, Qt::Key_Return);
  EXPECT_FALSE(frame->CBFilter->isChecked());
  EXPECT_EQ(f.fd().FmemFdFilter()->fieldByName(QStringLiteral("City"))->tag, 0);
  EXPECT_EQ(f.visibleIds().size(), 5u);
  // Key_Return is the main Enter key and Key_Enter the keypad's; both have to toggle the tick.
  QTest::keyClick(frame->ChoiceEdit, Qt::Key_Enter);
  EXPECT_TRUE(frame->CBFilter->isChecked());
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{2, 4}));
  QTest::keyClick(frame->ChoiceEdit, Qt::Key_Escape);
  EXPECT_TRUE(f.grid->hasFocus());
  // Esc has to hand the focus back without leaving a choice list open.
  EXPECT_EQ(frame->ChoiceEdit->QorChoiceObj().OpenPopup(), nullptr);
}

} // namespace FdFilterTest
