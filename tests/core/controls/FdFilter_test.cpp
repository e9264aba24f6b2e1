#include "DataSource.h"
#include "FrFdFilterU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBEditU.h"
#include "QorDBGrid.h"
#include "QorDBGridFilterU.h"
#include "QorXmlNode.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace FdFilterTest {

// Rows 1..5: Name null, "", "  ", "Ann", "Bob"; City "A", "B", "A", "B", "A"; Amount 1.5 .. 5.5.
struct Fixture {
  MemDataSet rows;
  QWidget window;
  DataSource source{&rows};
  TQorDBGrid* grid;

  Fixture()
  {
    rows.addField(QStringLiteral("ID"), FieldType::Integer);
    rows.addField(QStringLiteral("Name"), FieldType::WideString, 10);
    rows.addField(QStringLiteral("City"), FieldType::WideString, 10);
    rows.addField(QStringLiteral("Amount"), FieldType::Float);
    rows.open();
    const char* names[] = {nullptr, "", "  ", "Ann", "Bob"};
    for (int i = 0; i < 5; ++i) {
      rows.append();
      rows.fieldByName(QStringLiteral("ID"))->setAsInteger(i + 1);
      if (names[i])
        rows.fieldByName(QStringLiteral("Name"))->setAsString(QString::fromLatin1(names[i]));
      rows.fieldByName(QStringLiteral("City"))->setAsString(i % 2 ? QStringLiteral("B") : QStringLiteral("A"));
      rows.fieldByName(QStringLiteral("Amount"))->setAsFloat(i + 1.5);
      rows.post();
    }
    rows.first();
    auto* layout = new QVBoxLayout(&window);
    grid = new TQorDBGrid(&window);
    layout->addWidget(grid);
    grid->SetDataSource(&source);
    window.resize(700, 400);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  TFdFilter& fd() { return *QorDBGridFdFilter(grid); }
  void addBox(const QString& field, int recNo = 1)
  {
    rows.setRecNo(recNo);
    grid->setCurrentIndex(grid->Model()->index(recNo - 1, grid->FindColumnByName(field)));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F11, Qt::ControlModifier);
  }
  void setBox(const QString& field, const QString& value)
  {
    MemDataSet* t = fd().FmemFdFilter();
    t->edit();
    t->fieldByName(field)->setAsString(value);
    t->post();
  }
  std::vector<int> visibleIds()
  {
    std::vector<int> ids;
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
  const Case cases[] = {
      {"without value: null, empty and blank", "Name", "(Без стойност)", {1, 2, 3}},
      {"with value", "Name", "(Със стойност)", {4, 5}},
      {"a text", "Name", "Bob", {5}},
      {"a number as text", "Amount", "3,5", {3}},
      {"a number with a point", "Amount", "4.5", {4}},
      {"a text that is no number", "Amount", "abc", {}},
      {"an empty box does not filter", "Name", "", {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
  EXPECT_EQ(f.visibleIds(), std::vector<int>{2});
  // Unticked box: Ctrl+F11 on its column takes the value and ticks it again.
  f.fd().Frame(QStringLiteral("City"))->CBFilter->setChecked(false);
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{1, 2, 3}));
  f.addBox(QStringLiteral("City"), 1);
  EXPECT_EQ(f.fd().FmemFdFilter()->fieldByName(QStringLiteral("City"))->asString(), QStringLiteral("A"));
  EXPECT_TRUE(f.fd().Frame(QStringLiteral("City"))->CBFilter->isChecked());
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{1, 3}));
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
  EXPECT_NE(f.fd().Frame(QStringLiteral("City")), nullptr);
  QTest::qWait(20);
  EXPECT_EQ(f.fd().FieldList, (QStringList{"Name", "Amount"}));
  EXPECT_EQ(f.fd().Frame(QStringLiteral("City")), nullptr);
  MemDataSet* t = f.fd().FmemFdFilter();
  EXPECT_EQ(t->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("(Със стойност)"));
  EXPECT_EQ(t->fieldByName(QStringLiteral("Name"))->tag, 1);
  EXPECT_EQ(t->fieldByName(QStringLiteral("Amount"))->asString(), QStringLiteral("5,5"));
  EXPECT_EQ(t->fieldByName(QStringLiteral("Amount"))->tag, 0);
  EXPECT_FALSE(f.fd().Frame(QStringLiteral("Amount"))->CBFilter->isChecked());
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{4, 5}));
  // Removing the last boxes removes the filter box.
  f.fd().RemoveFieldFromFdFilter(0);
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
  // The binder names the missing library in a message.
  ModalDriver::onNextModal([](QWidget* w) { w->close(); }, nullptr, 50);
  f.fd().FillChoice(*frame);
  QStringList entries;
  for (frame->memChoice.first(); !frame->memChoice.eof(); frame->memChoice.next())
    entries << frame->memChoice.field(0)->asString();
  EXPECT_EQ(entries, (QStringList{"(Без стойност)", "(Със стойност)"}));
  EXPECT_EQ(frame->memChoice.field(0)->fieldName(), QStringLiteral("City"));
  EXPECT_EQ(f.visibleIds(), (std::vector<int>{1, 3, 5})) << "the grid's rows and filter are as before";

  // Choosing an entry of the box's list writes the box and applies.
  frame->ChoiceEdit->QorChoiceObj().ForFillChDataSet = [](TQorChoiceObj&) {};
  frame->memChoice.locate(QStringLiteral("City"), QStringLiteral("(Със стойност)"));
  frame->ChoiceEdit->QorChoiceObj().MakeChoice(QString(), rpfChoice);
  EXPECT_EQ(f.fd().FmemFdFilter()->fieldByName(QStringLiteral("City"))->asString(), QStringLiteral("(Със стойност)"));
  EXPECT_EQ(f.visibleIds().size(), 5u);
}

TEST(FdFilter, StoreKeepsTheBoxesValuesTicksAndWidths)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  QString stored;
  {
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
  node->appendElement(QStringLiteral("Gone"));
  EXPECT_TRUE(g.fd().LoadStore(*node));
  EXPECT_EQ(g.fd().FieldList, (QStringList{"City", "Name"}));
  EXPECT_TRUE(g.fd().Frame(QStringLiteral("City"))->CBFilter->isChecked());
  EXPECT_FALSE(g.fd().Frame(QStringLiteral("Name"))->CBFilter->isChecked());
  QorDBGridFilters(g.grid)->ApplyFilter();
  EXPECT_EQ(g.visibleIds(), (std::vector<int>{2, 4}));
}

} // namespace FdFilterTest
