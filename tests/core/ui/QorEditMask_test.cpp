/*
 * Checks how TQorEditMask turns an old-style mask text into a QLineEdit input mask, a
 * save-literals flag and a blank character. The first table reads the three parts back; the second
 * types keys into a real edit and then asks the mask for the text to store.
 */
#include "QorEditMask.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace QorEditMaskTest {

TEST(QorEditMask, OldSyntaxReadsIntoTheEditsMaskFlagAndBlank)
{
  struct Case {
    const char* mask;
    QString inputMask;
    bool saveLiterals;
    QChar blank;
  };
  // The digit codes swap: old 9 becomes Qt's optional digit 0, and old 0 becomes Qt's required
  // digit 9. A missing second field means literals are saved, a missing third gives _ as the
  // blank.
  const Case cases[] = {
      {"!99:99:99;1;0", "00:00:00; ", true, QLatin1Char('0')},
      {"00/00/0000;0;_", "99/99/9999; ", false, QLatin1Char('_')},
      {"LLl-Aa-Cc#", "AAa-Nn-Xx#; ", true, QLatin1Char('_')},
      {">LL<ll<>c", ">AA<aa!x; ", true, QLatin1Char('_')},
      // Literals the edit would read as mask characters stay literals.
      {"\\0N-9;1", "\\0\\N-0; ", true, QLatin1Char('_')},
      {"99-9;0;*", "00-0; ", false, QLatin1Char('*')},
      {"", "", true, QLatin1Char('_')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    const TQorEditMask m{QString::fromLatin1(c.mask)};
    EXPECT_EQ(m.InputMask(), c.inputMask);
    EXPECT_EQ(m.SaveLiterals(), c.saveLiterals);
    EXPECT_EQ(m.Blank(), c.blank);
  }
}

TEST(QorEditMask, TheEditTakesDigitsRefusesLettersAndStoresByTheFlags)
{
  struct Case {
    const char* mask;
    const char* typed;
    QString shown;
    QString stored;
  };
  const Case cases[] = {
      {"!99:99:99;1;0", "010203", "01:02:03", "01:02:03"},
      {"!99:99:99;1;0", "ab0c1", "01:  :  ", "01:00:00"},
      {"!99:99:99;1;0", "xyz", "  :  :  ", ""},
      {"00/00;0;_", "1231", "12/31", "1231"},
      {"00/00;0;_", "12", "12/  ", "12__"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromLatin1(c.mask), QString::fromLatin1(c.typed)).toStdString());
    const TQorEditMask m{QString::fromLatin1(c.mask)};
    QLineEdit e;
    m.Apply(e);
    e.show();
    e.setFocus();
    e.setCursorPosition(0);
    QTest::keyClicks(&e, QString::fromLatin1(c.typed));
    EXPECT_EQ(e.displayText(), c.shown);
    // Unfilled positions are stored as the blank, so a lone 01 gives 01:00:00, but an entry
    // without a single digit is stored as empty text.
    EXPECT_EQ(m.TextToStore(e.displayText()), c.stored);
  }
}

} // namespace QorEditMaskTest
