/*
 * Checks a list of key and value pairs that is reached both by key and by index. Each test starts
 * from the same three entries at indexes 0 to 2. Key lookup ignores case in the Latin keys used
 * here but not in the Cyrillic one.
 */
#include "GlobalUVariantList.h"
#include "QStringPrint.h"

#include <gtest/gtest.h>

class VariantList : public ::testing::Test {
protected:
  void SetUp() override
  {
    list.Add(QStringLiteral("Width"), 10);
    list.Add(QStringLiteral("NAME"), QStringLiteral("първо"));
    list.Add(QStringLiteral("Empty"), QVariant());
  }
  TVariantList list;
};

TEST_F(VariantList, SetValueOverwritesInPlaceWithNewKeySpelling)
{
  // "Name" matches "NAME" at index 1, so both value and spelling are replaced there. A key that
  // matches nothing is appended, as Color is at index 3.
  list.SetValue(QStringLiteral("Name"), 650);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.IndexOfKey(QStringLiteral("name")), 1);
  EXPECT_EQ(list.GetKey(1), QStringLiteral("Name"));
  EXPECT_EQ(list.GetValue(QStringLiteral("NAME")), QVariant(650));
  list.SetValue(QStringLiteral("Color"), QStringLiteral("red"));
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetKey(3), QStringLiteral("Color"));
}

TEST_F(VariantList, DefaultsForMissingAndNullValues)
{
  EXPECT_EQ(list.GetValueWithDefault(QStringLiteral("Missing"), 5), QVariant(5));
  // A stored invalid QVariant gets the default just as a missing key does; KeyExist tells the two
  // apart.
  EXPECT_EQ(list.GetValueWithDefault(QStringLiteral("empty"), 5), QVariant(5));
  EXPECT_EQ(list.GetValueWithDefault(QStringLiteral("WIDTH"), 5), QVariant(10));
  EXPECT_FALSE(list.GetValue(QStringLiteral("Missing")).isValid());
  EXPECT_FALSE(list.KeyExist(QStringLiteral("Missing")));
  EXPECT_TRUE(list.KeyExist(QStringLiteral("empty")));
}

TEST_F(VariantList, CyrillicCaseMattersAndFirstDuplicateWins)
{
  TVariantList cyrillic;
  cyrillic.Add(QStringLiteral("Сума"), 1);
  EXPECT_EQ(cyrillic.IndexOfKey(QStringLiteral("СУМА")), -1);
  EXPECT_EQ(cyrillic.IndexOfKey(QStringLiteral("Сума")), 0);
  // Add does not look for an equal key: it appends and returns the new index, 3.
  EXPECT_EQ(list.Add(QStringLiteral("width"), 20), 3);
  EXPECT_EQ(list.GetValue(QStringLiteral("Width")), QVariant(10));
}

TEST_F(VariantList, ItemsPutAndClear)
{
  const TVariantItem item = list.GetItem(1);
  EXPECT_EQ(item.key, QStringLiteral("NAME"));
  EXPECT_EQ(item.value, QVariant(QStringLiteral("първо")));
  list.Put(0, QStringLiteral("Height"), 7);
  EXPECT_EQ(list.GetKey(0), QStringLiteral("Height"));
  EXPECT_EQ(list.IndexOfKey(QStringLiteral("Width")), -1);
  // Index 9 is past the end, so Put leaves the count at 3.
  list.Put(9, QStringLiteral("X"), 1);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetKey(-1), QString());
  EXPECT_EQ(list.GetItem(3).key, QString());
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}
