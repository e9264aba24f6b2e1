// The transfer of a description between installations through the shared
// library's wrappers of Lumeno's exports.
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "ModalDriver.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace LumenoTransferTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Builds an open table with the given names and labels and no rows. The transfer tests compare
// fields, so they need no data.
std::unique_ptr<MemDataSet> fields(const QList<std::pair<const char*, const char*>>& list)
{
  auto t = std::make_unique<MemDataSet>();
  for (const auto& [name, label] : list)
    t->addField(S(name), FieldType::WideString, 50)->setDisplayLabel(S(label));
  t->open();
  return t;
}

// EMPCODE and TABNO differ in name but share a label, and that label is how the import finds the
// local field. DEPT has the same name on both sides.
TEST(LumenoTransfer, ExportThenImportRenamesByLabelAfterTheMatchingIsConfirmed)
{
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  ScriptedAnswers::clear();
  auto remote = fields({{"EMPCODE", "Служебен номер"}, {"DEPT", "Отдел"}});
  auto params = fields({});
  const QString description =
      S("<Print><TextBox ObjectTypeIdx=\"1\">F.EMPCODE.F FN.DEPT.FN</TextBox></Print>");
  const QString transfer = ExpBlankGetDescForExport(remote.get(), params.get(), description, {});
  // The export writes each label beside its field name; without the label the import could not
  // recognise a renamed field.
  EXPECT_TRUE(transfer.contains(S("<MasterField FieldName=\"EMPCODE\" DisplayLabel=\"Служебен номер\"/>")))
      << transfer.toStdString();

  auto local = fields({{"TABNO", "Служебен номер"}, {"DEPT", "Отдел"}});
  QStringList cells;
  QStringList colours;
  ModalDriver::onNextModal([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), S("Асоцииране на липсващи стойности"));
    auto* grid = w->findChild<QTableWidget*>(S("Grid"));
    for (int row = 0; grid && row < grid->rowCount(); ++row) {
      auto* combo = qobject_cast<QComboBox*>(grid->cellWidget(row, 3));
      // Column 1 holds the transferred field name and column 3 the list with the proposed local
      // field, so a row reads as "EMPCODE=Служебен номер".
      cells << grid->item(row, 1)->text() + S("=") + (combo ? combo->currentText() : QString());
      colours << (combo ? combo->styleSheet() : QString());
    }
    // The button is found by its caption. Confirming closes the window and lets the import go on
    // with the proposals unchanged.
    for (QPushButton* button : w->findChildren<QPushButton*>())
      if (button->text() == S("Потвърди"))
        QTest::mouseClick(button, Qt::LeftButton);
  });
  const QString imported = ExpBlankGetDescForImport(local.get(), params.get(), transfer, {});
  // F.EMPCODE.F becomes F.TABNO.F, while FN.DEPT.FN stays. The result is the bare description
  // again, without the field lists added for the transfer.
  EXPECT_EQ(imported, S("<Print><TextBox ObjectTypeIdx=\"1\">F.TABNO.F FN.DEPT.FN</TextBox></Print>"));
  EXPECT_EQ(cells, (QStringList{S("EMPCODE=Служебен номер"), S("DEPT=Отдел")}));
  ASSERT_EQ(colours.size(), 2);
  // A field matched by its label is shown in yellow for the user to check. A field matched by its
  // name has no colour.
  EXPECT_TRUE(colours.at(0).contains(S("#ffff00"))) << colours.at(0).toStdString();
  EXPECT_EQ(colours.at(1), QString());
}

TEST(LumenoTransfer, AMalformedTextShowsTheErrorAndGivesNothing)
{
  ScriptedAnswers::clear();
  auto master = fields({{"A", "a"}});
  ScriptedAnswers::push(mrOk);
  // The element is never closed, so the text cannot be parsed: the box uses up the queued answer
  // and the result is empty.
  EXPECT_EQ(ExpBlankGetDescForImport(master.get(), master.get(), S("<BlankDescription>"), {}), QString());
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  EXPECT_EQ(ExpBlankGetDescForExport(master.get(), master.get(), QString(), {}), QString());
}

} // namespace LumenoTransferTest
