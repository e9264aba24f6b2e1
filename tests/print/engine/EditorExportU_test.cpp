/*
 * Checks that a data set's visible fields become tab-separated lines, with or without a line of
 * captions, and that this text reaches the system clipboard.
 */
#include "EditorExportU.h"
#include "MemDataSet.h"
#include "QStringPrint.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace EditorExportUTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

std::unique_ptr<MemDataSet> amounts(const std::vector<std::pair<const char*, int>>& rows)
{
  auto ds = std::make_unique<MemDataSet>();
  // The hidden ID is filled in each row, so a copy that ignored visibility would put 1 and 2 in
  // front of the codes.
  ds->addField(QStringLiteral("ID"), FieldType::Integer)->visible = false;
  ds->addField(QStringLiteral("Code"), FieldType::String, 10)->setDisplayLabel(S("Код"));
  ds->addField(QStringLiteral("Amount"), FieldType::Integer)->setDisplayLabel(S("Сума"));
  ds->open();
  int id = 0;
  for (const auto& [code, amount] : rows) {
    ds->append();
    ds->field(0)->setAsInteger(++id);
    ds->field(1)->setAsString(S(code));
    ds->field(2)->setAsInteger(amount);
    ds->post();
  }
  return ds;
}

TEST(ClipboardCopy, TabSeparatedDisplayTextsOfTheVisibleFields)
{
  auto ds = amounts({{"A1", 5}, {"B2", 7}});
  // Moves to record 2, so that the checks below notice a copy that leaves the cursor elsewhere or
  // the controls disabled.
  ds->last();
  EXPECT_EQ(DataSetClipboardText(ds.get(), true), S("Код\tСума\r\nA1\t5\r\nB2\t7\r\n"));
  EXPECT_EQ(DataSetClipboardText(ds.get(), false), S("A1\t5\r\nB2\t7\r\n"));
  EXPECT_EQ(ds->recNo(), 2);
  EXPECT_FALSE(ds->controlsDisabled());
  auto empty = amounts({});
  EXPECT_EQ(DataSetClipboardText(empty.get(), true), S("Код\tСума\r\n"));
  EXPECT_EQ(DataSetClipboardText(empty.get(), false), QString());
  // A tab inside a value is copied as it is.
  auto tabbed = amounts({{"a\tb", 1}});
  EXPECT_EQ(DataSetClipboardText(tabbed.get(), false), S("a\tb\t1\r\n"));
}

TEST(ClipboardCopy, TheTextReachesTheClipboard)
{
  auto ds = amounts({{"A1", 5}});
  // Known text is put there first, so that a copy that does nothing can't pass on what the
  // clipboard held before.
  QGuiApplication::clipboard()->setText(QStringLiteral("old"));
  CopyDataSetTextToClipboard(ds.get(), true);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), S("Код\tСума\r\nA1\t5\r\n"));
}

} // namespace EditorExportUTest
