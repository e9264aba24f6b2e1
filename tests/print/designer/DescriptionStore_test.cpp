// Every description the engine's and the designer's tests run (kept as files
// under descriptions/) and every description shipped with the program,
// opened and stored by the designer without an edit, prints the same pages
// as the description it was given: the same texts at the same places on the
// same number of pages.

#include "DescPrintModel.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintData.h"
#include "QorPage.h"
#include "QorXmlNode.h"
#include "engine/PrintEngineFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace DescriptionStoreTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// The description files under the sample folders: the .xml files whose root
// is Print.
QStringList SampleFiles()
{
  QStringList files;
  for (const QString& folder : QString::fromUtf8(HARVANE_DESCRIPTION_SAMPLES).split(QLatin1Char('|'))) {
    QDirIterator it(folder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      QFile f(file);
      if (!f.open(QIODevice::ReadOnly))
        continue;
      const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(f.readAll());
      if (root && root->localName() == QLatin1String("Print"))
        files << file;
    }
  }
  files.sort();
  return files;
}

QString ReadText(const QString& file)
{
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Name (wide string), Qty (integer) and Amount (float, "0.00"): the table the
// samples' table elements name.
std::unique_ptr<MemDataSet> MakeTable()
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("Name"), FieldType::WideString, 40)->setDisplayLabel(S("Име"));
  ds->addField(QStringLiteral("Qty"), FieldType::Integer)->setDisplayLabel(S("Брой"));
  Field* amount = ds->addField(QStringLiteral("Amount"), FieldType::Float);
  amount->setDisplayLabel(S("Сума"));
  amount->displayFormat = QStringLiteral("0.00");
  ds->open();
  for (int i = 1; i <= 12; ++i) {
    ds->append();
    ds->field(0)->setAsString(S("Ред %1").arg(i));
    ds->field(1)->setAsInteger(i);
    ds->field(2)->setAsFloat(i * 1.25);
    ds->post();
  }
  ds->first();
  return ds;
}

// The pages a description prints over three master rows: one line per page
// (its size) and per text (its place and text); an error ends the list with
// its message.
QStringList PrintedPages(const QString& description)
{
  const auto master = PrintEngineFixture::MakeMaster(
      {{S("Пловдив"), 4, 2.5}, {S("Русе"), 7, 1.25}, {S("Варна"), 2, 10}});
  MemDataSet params;
  std::vector<std::unique_ptr<MemDataSet>> tables;
  TNamedTables named;
  for (const char* name : {"T", "Т", "Редове", "Стоки"}) {
    tables.push_back(MakeTable());
    named.append({S(name), tables.back().get()});
  }
  QStringList out;
  QorPageCanvas canvas;
  try {
    TPrintData document(master.get(), &params, &named, &canvas);
    // The additional parameters' values are not asked: both texts alike.
    document.addParamsAsked = true;
    if (!document.LoadDescription(description))
      return {S("not loaded")};
    canvas.beginPages();
    document.PrintToReport();
    canvas.endPages();
  } catch (const std::exception& e) {
    out << S("error: ") + QString::fromUtf8(e.what());
  }
  const QorPageDocument& pages = canvas.document();
  for (int p = 0; p < pages.pageCount(); ++p) {
    QorPageData buffer;
    const QorPageData* page = pages.pageAt(p, buffer);
    out << QStringLiteral("page %1: %2 x %3").arg(p + 1).arg(page->size.width(), 0, 'f', 2).arg(page->size.height(), 0, 'f', 2);
    for (const QorPageOp& op : page->texts())
      out << QStringLiteral("  %1 %2 %3").arg(op.left(), 0, 'f', 2).arg(op.y, 0, 'f', 2).arg(op.text);
  }
  return out;
}

// The first line where two printouts part, with the page count of each.
std::string FirstDifference(const QStringList& a, const QStringList& b)
{
  const auto pages = [](const QStringList& lines) { return lines.filter(QRegularExpression(S("^page "))).size(); };
  qsizetype i = 0;
  while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
    ++i;
  return QStringLiteral("pages %1 against %2; at line %3: \"%4\" against \"%5\"")
      .arg(pages(a))
      .arg(pages(b))
      .arg(i + 1)
      .arg(i < a.size() ? a.at(i) : S("(end)"), i < b.size() ? b.at(i) : S("(end)"))
      .toStdString();
}

TEST(DescriptionStore, AnOpenedAndStoredDescriptionPrintsTheSamePages)
{
  const QStringList files = SampleFiles();
  ASSERT_GE(files.size(), 100) << "the samples are found";
  // A message the designer or the run shows (a sample made to fail) is kept
  // as a line instead of a window.
  QuietProcessing = true;
  struct Loud {
    ~Loud() { QuietProcessing = false; }
  } loud;
  int printing = 0;
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const QString original = ReadText(file);
    QString stored;
    MemDataSet params;
    const auto master = PrintEngineFixture::MakeMaster();
    TDescPrintModel model(master.get(), &params, {}, [&stored](const QString& text) {
      stored = text;
      return true;
    }, false, QString());
    try {
      model.Open(original);
      ASSERT_TRUE(model.Store());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the designer does not open it: " << e.what();
      continue;
    }
    const QStringList before = PrintedPages(original);
    const QStringList after = PrintedPages(stored);
    if (before.filter(QRegularExpression(S("^  "))).size() > 0)
      ++printing;
    EXPECT_TRUE(before == after) << FirstDifference(before, after) << "\nstored:\n" << stored.toStdString();
  }
  EXPECT_GE(2 * printing, files.size()) << "most samples print texts to compare";
}

} // namespace DescriptionStoreTest
