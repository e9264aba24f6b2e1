/*
 * Checks a combo box that maps stored codes to texts and must not lose a code its list does not
 * contain. Such a code is added as an extra entry showing the bare value, and it comes back from
 * code() unchanged. The list is filled either from pairs or from a data set, with an empty entry
 * in front.
 */
#include "CodeListCombo.h"
#include "MemDataSet.h"

#include <gtest/gtest.h>

namespace {

QList<TCodeListCombo::Item> kinds()
{
  // Code 1 is left out between 0 and 2, which gives the tests a value the list lacks.
  return {{0, QStringLiteral("ЕГН")}, {2, QStringLiteral("ЛНЧ")}};
}

TEST(CodeListCombo, AStoredCodeTheListLacksIsShownAndKept)
{
  struct Case {
    QVariant stored;
    QString shown;
    QVariant back;
    bool kept;
  };
  const Case cases[] = {
      {0, QStringLiteral("ЕГН"), 0, false},
      {2, QStringLiteral("ЛНЧ"), 2, false},
      {1, QStringLiteral("1"), 1, true},
      {QStringLiteral("2"), QStringLiteral("ЛНЧ"), 2, false}, // a code read as text is the same code
      {QVariant(), QString(), QVariant(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toString().toStdString());
    TCodeListCombo combo;
    combo.setItems(kinds());
    combo.setCode(c.stored);
    EXPECT_EQ(combo.currentText(), c.shown);
    EXPECT_EQ(combo.code(), c.back);
    EXPECT_EQ(combo.code().isNull(), c.back.isNull());
    EXPECT_EQ(combo.showsKeptCode(), c.kept);
  }
}

TEST(CodeListCombo, PickingAnotherItemReplacesAKeptCodeAndItGoesAway)
{
  TCodeListCombo combo;
  combo.setItems(kinds());
  combo.setCode(7);
  EXPECT_EQ(combo.count(), 4); // empty, two codes, the kept 7
  combo.setCurrentIndex(combo.indexOfCode(2));
  EXPECT_EQ(combo.code(), QVariant(2));
  // The kept 7 stays in the list while another item is picked; setting a code the list has removes
  // it, so the count falls from 4 to 3.
  combo.setCode(0);
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.indexOfCode(7), -1);
  // New items keep the current code, shown as it is when they lack it.
  combo.setCode(2);
  combo.setItems({{0, QStringLiteral("ЕГН")}, {1, QStringLiteral("ЛНЧ/ЛН")}});
  EXPECT_EQ(combo.code(), QVariant(2));
  EXPECT_TRUE(combo.showsKeptCode());
}

TEST(CodeListCombo, ItemsFromADataSet)
{
  MemDataSet list;
  Field* id = list.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* name = list.addField(QStringLiteral("Name"), FieldType::WideString, 30);
  list.open();
  for (const auto& [i, n] : {std::pair{1, QStringLiteral("едно")}, std::pair{2, QStringLiteral("две")}}) {
    list.append();
    id->setAsInteger(i);
    name->setAsString(n);
    list.post();
  }
  TCodeListCombo combo;
  combo.setItemsFrom(list, QStringLiteral("ID"), QStringLiteral("Name"));
  // The empty entry takes index 0, so two records make three entries and the second record sits at
  // index 2.
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(2), QStringLiteral("две"));
  combo.setCode(2);
  EXPECT_EQ(combo.currentText(), QStringLiteral("две"));
}

} // namespace
