#pragma once
// The library folder of the report tests: libWenlo.so and libGravik.so as
// built, beside the stand-in print library, linked into a folder of the case
// so the wrappers bind them by name as the program does. Also the source
// table S (Town text, Qty integer) and helpers that read tables as text.
#include "DataSet.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace ReportFixtureTest {

inline QString programFolder() { return QCoreApplication::applicationDirPath(); }

// The folder of the spy that stands in for Gravik (it records the exports called).
inline QString spyFolder()
{
  return QStringLiteral(HARVANE_TESTLIB_DIR) + QStringLiteral("/spy");
}

// A folder holding the given libraries: name -> the file it points to;
// Gravik from gravikFrom (none when empty).
inline QString libraryFolder(const QString& gravikFrom = programFolder())
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("libs"));
  auto link = [&](const QString& from, const QString& name) {
    EXPECT_TRUE(QFile::link(from + QStringLiteral("/lib") + name + QStringLiteral(".so"),
                            folder + QStringLiteral("/lib") + name + QStringLiteral(".so")))
        << name.toStdString();
  };
  link(programFolder(), QStringLiteral("Wenlo"));
  if (!gravikFrom.isEmpty())
    link(gravikFrom, QStringLiteral("Gravik"));
  link(QStringLiteral(HARVANE_TESTLIB_DIR), QStringLiteral("Lumeno"));
  return folder;
}

class ReportTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetLibraryFolder(libraryFolder(gravikFrom()));
    // The stand-in print library stays loaded, so its record outlives each call.
    ASSERT_TRUE(FindDllFunction(QStringLiteral("Lumeno"), "TestLibCalls", lumenoCalls_));
    lumeno()->clear();
    ScriptedAnswers::clear();
  }
  void TearDown() override
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
    ScriptedAnswers::clear();
    SetLibraryFolder(QString());
  }
  virtual bool withGravik() const { return true; }
  virtual QString gravikFrom() const { return withGravik() ? programFolder() : QString(); }
  QStringList* lumeno() { return lumenoCalls_(); }

private:
  using CallsProc = QStringList*();
  CallsProc* lumenoCalls_ = nullptr;
};

// S: Town (text 20, "Град"), Qty (integer).
inline void makeSource(MemDataSet& s, const QList<std::pair<QString, int>>& rows)
{
  s.addField(QStringLiteral("Town"), FieldType::WideString, 20)->setDisplayLabel(QStringLiteral("Град"));
  s.addField(QStringLiteral("Qty"), FieldType::Integer);
  s.open();
  for (const auto& [town, qty] : rows) {
    s.append();
    s.field(0)->setAsString(town);
    s.field(1)->setAsInteger(qty);
    s.post();
  }
}

inline const QList<std::pair<QString, int>> fourTowns = {{QStringLiteral("Русе"), 4},
                                                          {QStringLiteral("Варна"), 1},
                                                          {QStringLiteral("Русе"), 2},
                                                          {QStringLiteral("Бургас"), 7}};

// Every visible row as "v1|v2|...".
inline QStringList rows(DataSet& d)
{
  QStringList out;
  for (int r = 0; r < d.recordCount(); ++r) {
    QStringList cells;
    for (int f = 0; f < d.fieldCount(); ++f)
      cells << d.valueAt(r, d.field(f)).toString();
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

inline QString report(const QString& elements, const QString& name = QString())
{
  return QStringLiteral("<Spravka Name=\"%1\">%2</Spravka>").arg(name, elements);
}

inline QString groupBy(const QString& caption = QStringLiteral("Групи"))
{
  return QStringLiteral("<GroupBy OperationIdx=\"2\" DisplayName=\"%1\" Version=\"3\">"
                        "<GroupFields Town=\"Group By\" Qty=\"Sum\"/></GroupBy>")
      .arg(caption);
}

inline QString filter(const QString& condition, const QString& caption = QStringLiteral("Условие"))
{
  return QStringLiteral("<Filter OperationIdx=\"4\" DisplayName=\"%1\" Version=\"2\"><Line0 Text=\"%2\"/></Filter>")
      .arg(caption, condition.toHtmlEscaped());
}

inline QString sort(const QString& field, bool descending, const QString& caption = QStringLiteral("Ред"))
{
  return QStringLiteral("<Sort OperationIdx=\"15\" DisplayName=\"%1\"><%2%3/></Sort>")
      .arg(caption, field, descending ? QStringLiteral(" Descending=\"True\"") : QString());
}

} // namespace ReportFixtureTest
