// The payslip export bound by name: the designer over the caller's lists
// hands what it saves to the caller's callback; printing at once in text
// mode gives the lines with the caller's firm name.
#include "GlobalUMessages.h"
#include "LibraryBindings.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "ReportCallContext.h"
#include "TPrintPageOptions.h"
#include "TVouchForm.h"
#include "TestSupport.h"
#include "VaziruvLibraryExports.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace ShowFishBindingTest {

// Collects what the library sends back. The test passes the object's address as the context and
// the static function as the callback, so a plain function pointer can still reach this one
// object.
struct Received {
  QList<std::pair<int, QStringList>> lists;
  static void call(void* context, int kind, QStringList* list)
  {
    // The strings are copied, so later changes to the caller's list do not alter the record; a
    // null list is kept as an empty one.
    static_cast<Received*>(context)->lists << std::pair(kind, list ? *list : QStringList());
  }
};

// The data set has one record, whose labels and values reappear in the designer's saved layout and
// in the printed lines.
class ShowFishBinding : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The call context outlives a single test, so each test starts from a fresh one.
    CallContext() = ReportCallContext();
    data.addField(QStringLiteral("Name"), FieldType::String, 30)->setDisplayLabel(QStringLiteral("Име"));
    data.addField(QStringLiteral("Pay"), FieldType::Float)->setDisplayLabel(QStringLiteral("Сума"));
    data.open();
    data.append();
    data.field(0)->setValue(QStringLiteral("Иван"));
    data.field(1)->setValue(12.5);
    data.post();
  }
  MemDataSet data;
  Received received;
};

TEST_F(ShowFishBinding, TheDesignerSavesIntoTheCallersListsThroughTheCallback)
{
  ScopedLibrary vaziruv(QStringLiteral("Vaziruv.dll"));
  auto* showFish = vaziruv.procedure<ShowFishProc>("ShowFish");
  QStringList layout;
  QStringList pages;
  bool driven = false;
  ModalDriver::PlatformLimitWarningsAllowed platform;
  // The handler is set up first because ShowFish does not return while the designer is open. The
  // flag shows afterwards that the handler really ran.
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* form = qobject_cast<TVouchForm*>(w);
    ASSERT_NE(form, nullptr);
    driven = true;
    EXPECT_EQ(form->report().firmName, QStringLiteral("Фирма"));
    form->PageControl1->setCurrentWidget(form->HeaderTab);
    // Row 0 is the Name field; with it selected, the click on Button3 puts the one line into the
    // layout that is checked below.
    form->ListBox1->setCurrentRow(0);
    form->Button3->click();
    // Saving sends the layout as kind 0, and the page options button then sends the page settings
    // as kind 1; the checks below depend on this order.
    form->SaveButton->click();
    form->PageOptions->BitBtn2->click();
    form->close();
  });
  showFish(&data, &layout, &pages, false, false, "", "Фирма", 7, nullptr, &Received::call, &received);
  EXPECT_TRUE(driven);
  ASSERT_EQ(received.lists.size(), 2);
  EXPECT_EQ(received.lists[0].first, 0);
  // The callback gets the same text that ends up in the caller's own list.
  EXPECT_EQ(received.lists[0].second, layout);
  ASSERT_EQ(layout.size(), 1);
  EXPECT_TRUE(layout.first().startsWith(QStringLiteral("1|0|0|0|0|")));
  EXPECT_TRUE(layout.first().contains(QStringLiteral("|Име|Name||")));
  EXPECT_EQ(received.lists[1], std::pair(1, QStringList{QStringLiteral("1|0|10|10|10|10|10|")}));
  EXPECT_EQ(pages, received.lists[1].second);
}

TEST_F(ShowFishBinding, PrintAtOnceInTextModeShowsTheLines)
{
  ScopedLibrary vaziruv(QStringLiteral("Vaziruv.dll"));
  auto* showFish = vaziruv.procedure<ShowFishProc>("ShowFish");
  QStringList shown;
  // The earlier viewer is kept and put back, since the replacement refers to a local list.
  PayslipTextViewer before = PayslipTextViewerHook();
  PayslipTextViewerHook() = [&](QWidget*, const QStringList& lines, TSprDescription*) { shown = lines; };
  QStringList layout;
  QStringList pages;
  // No callback is given here, and none is needed for printing at once.
  showFish(&data, &layout, &pages, true, true, "30;4;!;0;", "Фирма", 0, nullptr, nullptr, nullptr);
  PayslipTextViewerHook() = before;
  ASSERT_EQ(shown.size(), 4);
  // The firm name is centred: 12 spaces, 5 letters and 13 spaces make 30 characters, with the odd
  // space on the right.
  EXPECT_EQ(shown[0], QStringLiteral("            Фирма             "));
  EXPECT_TRUE(shown[1].contains(QStringLiteral("!")));
  EXPECT_TRUE(layout.isEmpty()); // nothing was saved
}

} // namespace ShowFishBindingTest
