/*
 * Logs calls to reference books and history windows as lines in testLibCalls(), without opening a
 * window. The reference books keep just their text. The histories write the date in ISO form, then
 * their numbers, the changed flag as it came in and finally the text; ShowStrAllocHron puts the
 * fields of its data set between flag and text.
 */
#include "TestLibRecord.h"

#include "DataSet.h"

TESTLIB_RECORDER

namespace {
// 5 March 2024 gives "2024-03-05". An invalid date gives an empty string, which leaves two spaces
// in a row in the record.
QString day(const QDate& d) { return d.toString(Qt::ISODate); }
} // namespace

// The reference books by kind of state.
TESTLIB_EXPORT void ShowCurrentNal(const QString& text) { testLibCalls() << QStringLiteral("ShowCurrentNal ") + text; }
TESTLIB_EXPORT void ShowCurrentSNal(const QString& text) { testLibCalls() << QStringLiteral("ShowCurrentSNal ") + text; }
TESTLIB_EXPORT void ShowCurrentAccNal(const QString& text)
{
  testLibCalls() << QStringLiteral("ShowCurrentAccNal ") + text;
}
TESTLIB_EXPORT void ShowCurrentAPNal(const QString& text)
{
  testLibCalls() << QStringLiteral("ShowCurrentAPNal ") + text;
}

// The histories: each records its arguments and clears the refresh flag.
TESTLIB_EXPORT void ShowSHron(const QDate& date, int i1, int i2, int i3, int i4, int i5, bool& changed,
                              const QString& text)
{
  // The text is appended after the formatting, so a percent sign in it is never taken for a
  // marker. The flag shows as 1 or 0.
  testLibCalls() << QStringLiteral("ShowSHron %1 %2 %3 %4 %5 %6 %7 ")
                            .arg(day(date))
                            .arg(i1)
                            .arg(i2)
                            .arg(i3)
                            .arg(i4)
                            .arg(i5)
                            .arg(changed) +
                        text;
  // Cleared after the entry is made, which therefore shows the caller's value.
  changed = false;
}
TESTLIB_EXPORT void ShowVHron(const QDate& date, int i1, int i2, int i3, int i4, bool& changed, const QString& text)
{
  testLibCalls() << QStringLiteral("ShowVHron %1 %2 %3 %4 %5 %6 ").arg(day(date)).arg(i1).arg(i2).arg(i3).arg(i4).arg(
                        changed) +
                        text;
}
TESTLIB_EXPORT void ShowLHron(const QDate& date, int i1, int i2, int i3, bool& changed, const QString& text)
{
  testLibCalls() << QStringLiteral("ShowLHron %1 %2 %3 %4 %5 ").arg(day(date)).arg(i1).arg(i2).arg(i3).arg(changed) +
                        text;
}
TESTLIB_EXPORT void ShowAccHron(const QDate& date, int i1, int i2, int i3, bool& changed, const QString& text)
{
  testLibCalls() << QStringLiteral("ShowAccHron %1 %2 %3 %4 %5 ").arg(day(date)).arg(i1).arg(i2).arg(i3).arg(changed) +
                        text;
}
TESTLIB_EXPORT void ShowAnAllocHron(const QDate& date, int i1, int i2, int i3, int i4, int i5, bool& changed,
                                    const QString& text)
{
  testLibCalls() << QStringLiteral("ShowAnAllocHron %1 %2 %3 %4 %5 %6 %7 ")
                            .arg(day(date))
                            .arg(i1)
                            .arg(i2)
                            .arg(i3)
                            .arg(i4)
                            .arg(i5)
                            .arg(changed) +
                        text;
}
// The key table: each field as name=text (Null as name=~), in field order.
TESTLIB_EXPORT void ShowStrAllocHron(const QDate& date, int i1, int i2, int i3, DataSet* dataSet, bool& changed,
                                     const QString& text)
{
  QStringList keys;
  // A null data set ends the loop at once, and the record then shows "[]", as for one without
  // fields.
  for (int i = 0; dataSet && i < dataSet->fieldCount(); ++i) {
    const Field* f = dataSet->field(i);
    // A field Kind of type T, size 10 and value 5 gives "Kind(T,10)=5". The "~" keeps Null
    // distinct from an empty text, which leaves nothing after the equals sign.
    keys << f->fieldName() + QLatin1Char('(') + f->typeName() + QStringLiteral(",%1)=").arg(f->size()) +
                (f->isNull() ? QStringLiteral("~") : f->asString());
  }
  // The keys are the last argument filled in, so marker-like text inside a value stays as it is.
  testLibCalls() << QStringLiteral("ShowStrAllocHron %1 %2 %3 %4 %5 [%6] ")
                            .arg(day(date))
                            .arg(i1)
                            .arg(i2)
                            .arg(i3)
                            .arg(changed)
                            .arg(keys.join(QLatin1Char(' '))) +
                        text;
}
TESTLIB_EXPORT void ShowAPHron(const QDate& date, int id, bool& changed, const QString& text)
{
  testLibCalls() << QStringLiteral("ShowAPHron %1 %2 %3 ").arg(day(date)).arg(id).arg(changed) + text;
}
