// The table result window keeps its state per operator, source tag and
// element ID, in the form-state tables on SQLite and on PostgreSQL (cases
// skip when HARVANE_TEST_PGSQL is unset).
#include "SprTableResult.h"

#include "GlobalVariablesU.h"
#include "HostDbFixture.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "NomFormU.h"
#include "QorDBGrid.h"
#include "StoreFormDB.h"
#include "TableResultSettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace SprTableResultStoreTest {

// What a window showed when it opened.
struct Seen {
  QColor color;
  int pointSize = 0;
  int townWidth = 0;
  // Compares colour, font size and width together, so one EXPECT_EQ covers the whole look.
  bool operator==(const Seen&) const = default;
};

class SprTableResultStore : public HostDbOnBoth {
protected:
  void SetUp() override
  {
    HostDbOnBoth::SetUp();
    // A skip in the base SetUp only returns from that function. Without this check the lines below
    // would go on to use the database in a skipped case.
    if (IsSkipped())
      return;
    ASSERT_TRUE(CreateStoreFormTables(PackAdoConnection));
    ::OperatorID = 3;
    source_.addField(QStringLiteral("Town"), FieldType::WideString, 30);
    source_.addField(QStringLiteral("Qty"), FieldType::Integer);
    source_.open();
    for (int i = 0; i < 3; ++i) {
      source_.append();
      source_.field(0)->setAsString(i % 2 ? QStringLiteral("Варна") : QStringLiteral("Русе"));
      source_.field(1)->setAsInteger(i);
      source_.post();
    }
  }
  // Opens the window of element id over a source of tag, lets change act on
  // it and closes it; what it showed on opening.
  Seen open(int tag, int id, const std::function<void(TSprTableResult&)>& change = {})
  {
    // The tag is set on the source and also passed to CreateTableResult; both must be the same
    // number.
    source_.tag = tag;
    std::unique_ptr<TNomForm> form(CreateTableResult(
        QStringLiteral("<TableResult OperationIdx=\"6\" ID=\"%1\"/>").arg(id), &source_, QStringLiteral("Резултат"),
        tag, &source_));
    // The saved state is applied here, so the grid can be read only after this call and must be
    // read before change alters it.
    form->IncomingInitialization();
    auto* obj = static_cast<TSprTableResult*>(form->NomObject());
    TQorDBGrid* grid = obj->TablePane->QorDBGrid1;
    const Seen seen{grid->GridColor(), grid->font().pointSize(), grid->columnWidth(0)};
    if (change)
      change(*obj);
    // Must come after change, since this is what stores the new look. The form is destroyed on
    // return, so the next open can get it only from the database.
    form->OutgoingPreservation();
    return seen;
  }
  static std::function<void(TSprTableResult&)> restyle(const QColor& color, int pointSize, int width)
  {
    // Captured by value because the function runs later, inside open, when the arguments of
    // restyle are gone.
    return [=](TSprTableResult& obj) {
      TQorDBGrid* grid = obj.TablePane->QorDBGrid1;
      grid->SetGridColor(color);
      QFont font = grid->font();
      font.setPointSize(pointSize);
      grid->setFont(font);
      grid->setColumnWidth(0, width);
    };
  }
  MemDataSet source_;
  ModalDriver::PlatformLimitWarningsAllowed platform_;
};

TEST_P(SprTableResultStore, EachElementAndSourceKeepsItsOwnLayoutAndFont)
{
  // The store is still empty, so plain holds the default look that the next two openings must show
  // as well.
  const Seen plain = open(21, 6, restyle(QColor(200, 10, 10), 15, 211));
  EXPECT_EQ(open(21, 7, restyle(QColor(10, 200, 10), 17, 133)), plain) << "another element of the report";
  EXPECT_EQ(open(22, 6, restyle(QColor(10, 10, 200), 19, 97)), plain) << "the same number over another source";
  // Read only after all three looks are stored, so a key that ignored the tag or the ID would show
  // 19 or 17 here instead of 15.
  EXPECT_EQ(open(21, 6), (Seen{QColor(200, 10, 10), 15, 211}));
  EXPECT_EQ(open(21, 7), (Seen{QColor(10, 200, 10), 17, 133}));
  EXPECT_EQ(open(22, 6), (Seen{QColor(10, 10, 200), 19, 97}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, SprTableResultStore, HARVANE_HOST_DRIVERS, HostDbDriverName);

// The settings dialog keeps its blank grid's layout per operator.
class TableResultSettingsStore : public HostDbOnBoth {};

TEST_P(TableResultSettingsStore, TheBlankGridKeepsItsColumnWidthsPerOperator)
{
  ASSERT_TRUE(CreateStoreFormTables(PackAdoConnection));
  MemDataSet source;
  source.addField(QStringLiteral("Town"), FieldType::WideString, 30);
  source.open();
  auto widthAfter = [&](int operatorID, int newWidth) {
    ::OperatorID = operatorID;
    // Built after OperatorID is set, as the stored width is already in place when the constructor
    // ends. The new width is kept when the dialog is destroyed at the end of the lambda.
    TTableResultSettings dialog(&source, nullptr);
    const int seen = dialog.QorDBGrid1->columnWidth(0);
    if (newWidth > 0)
      dialog.QorDBGrid1->setColumnWidth(0, newWidth);
    return seen;
  };
  const int plain = widthAfter(3, 177);
  // If the default width were 177, the last check would pass even with nothing stored.
  EXPECT_NE(plain, 177);
  // A new width of 0 leaves the grid alone, so this call only looks.
  EXPECT_EQ(widthAfter(4, 0), plain) << "another operator";
  EXPECT_EQ(widthAfter(3, 0), 177);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TableResultSettingsStore, HARVANE_HOST_DRIVERS, HostDbDriverName);

} // namespace SprTableResultStoreTest
