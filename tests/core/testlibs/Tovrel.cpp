#include "TestLibRecord.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariant>

TESTLIB_RECORDER

TESTLIB_EXPORT double GetStaj(int personID, const QDate& date, int kind, QStringList* list)
{
  // An invalid date leaves its place in the line empty, since toString then gives an empty text.
  testLibCalls() << QStringLiteral("GetStaj %1 %2 %3").arg(personID).arg(date.toString(Qt::ISODate)).arg(kind);
  // The list is optional; entries it already holds stay, as the text is appended.
  if (list) {
    list->append(QStringLiteral("staj"));
  }
  return 12.5;
}

TESTLIB_EXPORT bool PrintPrilojenie15(const QString& text, QString& result)
{
  testLibCalls() << QStringLiteral("PrintPrilojenie15 ") + text;
  result = QStringLiteral("отпечатано");
  return true;
}

TESTLIB_EXPORT bool OneChoiceDogs(int& contractID, QString& text)
{
  // Logged before both arguments are overwritten, so a call with 5 is recorded as 5 although the
  // caller gets back 77.
  testLibCalls() << QStringLiteral("OneChoiceDogs %1 ").arg(contractID) + text;
  contractID = 77;
  text = QStringLiteral("Договор 77");
  return true;
}

TESTLIB_EXPORT void ViewOtp(int id) { testLibCalls() << QStringLiteral("ViewOtp %1").arg(id); }

TESTLIB_EXPORT void ViewPrilojenie15(const QString& text) { testLibCalls() << QStringLiteral("ViewPrilojenie15 ") + text; }

TESTLIB_EXPORT void ShowStajInfo(int personID, const QDate& date)
{
  testLibCalls() << QStringLiteral("ShowStajInfo %1 %2").arg(personID).arg(date.toString(Qt::ISODate));
}
// The people reference book (a nomenclature module by role).
TESTLIB_EXPORT void ShowPeople(const QString& text) { testLibCalls() << QStringLiteral("ShowPeople ") + text; }

// The personnel history window stays open after the call: an object of the
// application named by a text of the library's own.
TESTLIB_EXPORT void ShowHRHron()
{
  testLibCalls() << QStringLiteral("ShowHRHron");
  // The application becomes the parent and owner, so it must exist before the call.
  auto* window = new QObject(QCoreApplication::instance());
  window->setObjectName(QStringLiteral("Кадрова история"));
  window->setProperty("madeBy", QStringLiteral("Tovrel"));
}
