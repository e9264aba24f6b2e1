#include "GlobalUText.h"

#include <gtest/gtest.h>

#include <QString>

TEST(WideStringToCp1251WithRefs, KeepsEveryCharacterTheCodePageLacksAsAReference)
{
  const struct {
    QString text;
    QByteArray bytes;
  } cases[] = {
      {QString(), QByteArray()},
      {QStringLiteral("Аб№€ x"), QByteArray("\xc0\xe1\xb9\x88 x")},
      // Letters the page lacks: references, never "?" nor the base letter.
      {QStringLiteral("Ǆ"), QByteArray("&#452;")},
      {QStringLiteral("éя中"), QByteArray("&#233;\xff&#20013;")},
      // A character beyond the basic plane: one reference of its code point.
      {QString::fromUcs4(U"a\U0001F600b"), QByteArray("a&#128512;b")},
      // Composed first: и with a combining breve is й of the page.
      {QStringLiteral("и\u0306"), QByteArray("\xe9")},
      // The reference's own characters pass as they are.
      {QStringLiteral("&#1;?"), QByteArray("&#1;?")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WideStringToCp1251WithRefs(c.text), c.bytes) << c.text.toStdString();
}
