/*
 * Tests the text filter of the grid, from splitting and comparing words up to the filter frame
 * with its keys and options dialog. The filter text is split into words, the words are compared
 * with the cells of the searched columns, and the data set then shows the accepted rows. Most of
 * the filtering tests run twice, over a memory table and over SQLite, with the same thirty people,
 * so both kinds of data set have to give the same IDs. The filter's plain settings take effect
 * with the next application, which is why tests set them before the text or apply the filter
 * themselves. The number of applications is checked too, since needless refiltering would go
 * unseen in the rows.
 */
#include "../qordbgrid/GridFixture.h"
#include "QorDBGridFilterU.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QToolButton>

using namespace GridTest;

namespace {

// The pointers refer to string literals, which live as long as the program, so rows can be copied
// freely.
struct Person {
  int id;
  const char16_t* name;
  const char16_t* city;
};

// Five rows that matter and filler rows up to 30.
std::vector<Person> people()
{
  // The names overlap on purpose: "иванов" is found in rows 2 and 4 but not in row 1, and "софия"
  // in rows 1 and 4. The filler rows match none of the searched words, so they show up as soon as
  // a filter lets too much through.
  std::vector<Person> rows = {{1, u"Иван Петров", u"София"},
                              {2, u"Мария Иванова", u"Пловдив"},
                              {3, u"Петър Стоянов", u"Варна"},
                              {4, u"Георги Иванов", u"София"},
                              {5, u"Ана", u"Бургас"}};
  for (int i = 6; i <= 30; ++i)
    rows.push_back({i, u"Ред", u"Русе"});
  return rows;
}

void addPeopleFields(DataSet& ds)
{
  ds.addField(QStringLiteral("ID"), FieldType::Integer);
  ds.addField(QStringLiteral("Name"), FieldType::String, 40);
  ds.addField(QStringLiteral("City"), FieldType::String, 40);
}

// The same rows in a memory table or in SQLite.
class PeopleData {
public:
  // Builds the table in one of two ways and leaves the result in ds. For the memory table db stays
  // invalid, and the destructor uses that to tell the two apart. The SQL connection has a fixed
  // name, so one SQL instance may exist at a time.
  explicit PeopleData(bool sql)
  {
    if (!sql) {
      auto mem = std::make_unique<MemDataSet>();
      addPeopleFields(*mem);
      mem->open();
      for (const Person& p : people()) {
        mem->append();
        mem->fieldByName(QStringLiteral("ID"))->setAsInteger(p.id);
        mem->fieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf16(p.name));
        mem->fieldByName(QStringLiteral("City"))->setAsString(QString::fromUtf16(p.city));
        mem->post();
      }
      mem->first();
      ds = std::move(mem);
      return;
    }
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gridfilter"));
    // The database lives in memory and vanishes with its connection, so the next test starts from
    // an empty one.
    db.setDatabaseName(QStringLiteral(":memory:"));
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE People (ID INTEGER PRIMARY KEY, Name VARCHAR(40), City VARCHAR(40))")));
    for (const Person& p : people()) {
      q.prepare(QStringLiteral("INSERT INTO People VALUES (?, ?, ?)"));
      q.addBindValue(p.id);
      q.addBindValue(QString::fromUtf16(p.name));
      q.addBindValue(QString::fromUtf16(p.city));
      EXPECT_TRUE(q.exec());
    }
    auto sqlDs = std::make_unique<SqlDataSet>(db);
    addPeopleFields(*sqlDs);
    sqlDs->commandText = QStringLiteral("SELECT ID, Name, City FROM People ORDER BY ID");
    sqlDs->open();
    ds = std::move(sqlDs);
  }
  ~PeopleData()
  {
    // The order matters. The data set goes first because it works on the connection, and the last
    // handle in db is then cleared, since Qt warns when a connection is removed while still in
    // use. Left to the members alone, db would be destroyed before ds.
    ds.reset();
    if (db.isValid()) {
      db.close();
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(QStringLiteral("gridfilter"));
    }
  }
  std::unique_ptr<DataSet> ds;
  QSqlDatabase db;
};

// Reads by row index instead of stepping through the records. The record count follows the filter,
// so hidden rows are left out.
std::vector<int> visibleIds(DataSet& ds)
{
  std::vector<int> ids;
  const Field* id = ds.fieldByName(QStringLiteral("ID"));
  for (int i = 0; i < ds.recordCount(); ++i)
    ids.push_back(ds.valueAt(i, id).toInt());
  return ids;
}

// The names go through Latin-1, so this suits field names in plain ASCII.
std::vector<GridColumn> columnsOf(std::initializer_list<const char*> names)
{
  std::vector<GridColumn> cols;
  for (const char* n : names) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(n);
    cols.push_back(c);
  }
  return cols;
}

} // namespace

TEST(GridFilterWords, SearchListAndCompare)
{
  // With lcAnd and lcOr the text is cut at spaces and empty pieces are dropped. With lcAll it
  // stays one phrase: the ends are trimmed, but the double space inside "иван  петров" is kept.
  struct WordsCase {
    QString text;
    TLogicalCondition logic;
    QStringList words;
  };
  const WordsCase words[] = {
      {QStringLiteral("иван  софия"), lcAnd, {QStringLiteral("иван"), QStringLiteral("софия")}},
      {QStringLiteral("  a   b c  "), lcOr, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {QStringLiteral("  иван  петров "), lcAll, {QStringLiteral("иван  петров")}},
      {QStringLiteral("   "), lcAnd, {}},
      {QStringLiteral("a\tb"), lcAnd, {QStringLiteral("a\tb")}}, // only the space separates
  };
  for (const WordsCase& c : words)
    EXPECT_EQ(TQorFilter::RefreshSearchList(c.text, c.logic), c.words) << c.text.toStdString();

  // The ending cases include words longer than the text, such as "хИван" against "Иван". They must
  // fail even though the text is itself the ending of the word.
  struct CompareCase {
    const char16_t* word;
    const char16_t* text;
    TStringKindCoincide kind;
    bool caseSensitive;
    bool match;
  };
  const CompareCase cmp[] = {
      {u"ван", u"Иван", skcContain, false, true},     {u"ИВАН", u"иван", skcContain, false, true},
      {u"ИВАН", u"иван", skcContain, true, false},    {u"ив", u"Иван", skcBegin, false, true},
      {u"ван", u"Иван", skcBegin, false, false},      {u"ан", u"Иван", skcFinish, false, true},
      {u"хИван", u"Иван", skcFinish, false, false},   {u"ИванИван", u"Иван", skcFinish, false, false},
      {u"Ив", u"Иван", skcFinish, false, false},
  };
  for (const CompareCase& c : cmp)
    EXPECT_EQ(TQorFilter::Compare(QString::fromUtf16(c.word), QString::fromUtf16(c.text), c.kind, c.caseSensitive),
              c.match)
        << QString::fromUtf16(c.word).toStdString() << " / " << QString::fromUtf16(c.text).toStdString();
}

// The parameter chooses the data: false for the memory table, true for SQLite.
class GridFilter : public ::testing::TestWithParam<bool> {};

TEST_P(GridFilter, WordsAcrossColumnsPhraseEndingAndCurrentColumn)
{
  PeopleData data(GetParam());
  GridWindow w(data.ds.get());
  TQorDBGridFilters* f = QorDBGridFilters(w.grid);
  ASSERT_NE(f, nullptr);
  TQorFilter& q = f->QorFilter;
  q.FilterOn = true;

  struct Case {
    const char16_t* text;
    TLogicalCondition logic;
    TStringKindCoincide kind;
    bool currentCol;
    std::vector<int> ids;
  };
  // In the first case row 1 has "иван" in the name and "софия" in the city, and so has row 4
  // through "Иванов". Row 2 has the first word but lives in "Пловдив", so lcAnd drops it. With
  // lcOr one word is enough: "петров" brings row 1 and "варна" row 3.
  const Case cases[] = {
      {u"иван  софия", lcAnd, skcContain, false, {1, 4}}, // one word per column, any case
      {u"петров варна", lcOr, skcContain, false, {1, 3}},
      {u"иван петров", lcAll, skcContain, false, {1}},    // the phrase in one column
      {u"иван софия", lcAll, skcContain, false, {}},      // not in one column
      {u"ова", lcAnd, skcFinish, false, {2}},
      {u"гаАна", lcAnd, skcFinish, false, {}},            // longer than the cell
      {u"иван", lcAnd, skcContain, true, {}},             // only in another column
      {u"софия", lcAnd, skcContain, true, {1, 4}},
  };
  for (const Case& c : cases) {
    q.SetFilterLogicalCondition(c.logic);
    q.KindCoincide = c.kind;
    q.CurrentCol = c.currentCol;
    q.CurrentColField = QStringLiteral("City");
    // Emptying the text first keeps a case from depending on the text of the one before it.
    q.SetFilter(QString());
    q.SetFilter(QString::fromUtf16(c.text));
    EXPECT_TRUE(data.ds->filtered());
    EXPECT_EQ(visibleIds(*data.ds), c.ids) << QString::fromUtf16(c.text).toStdString();
    EXPECT_TRUE(f->FilteredByGrid());
  }
  q.SetFilter(QString());
  EXPECT_EQ(data.ds->recordCount(), 30);
  EXPECT_FALSE(data.ds->filtered());
  EXPECT_FALSE(f->FilteredByGrid());
}

TEST_P(GridFilter, LeftGridIsSearchedUnlessCurrentColumn)
{
  PeopleData data(GetParam());
  GridWindow w(data.ds.get());
  // The window is the parent of the second grid and deletes it. Name stands only in the left grid
  // and City only in the right one, so a match on a name proves that the left grid was searched.
  auto* left = new TQorDBGrid(w.window.get());
  left->SetDataSource(w.source.get());
  left->SetColumns(columnsOf({"Name"}));
  w.grid->SetColumns(columnsOf({"ID", "City"}));
  w.grid->SetLeftQorDBGrid(left);
  TQorFilter& q = QorDBGridFilters(w.grid)->QorFilter;
  q.FilterOn = true;
  q.SetFilter(QStringLiteral("иванов"));
  EXPECT_EQ(visibleIds(*data.ds), (std::vector<int>{2, 4}));
  q.CurrentCol = true;
  q.CurrentColField = QStringLiteral("Name"); // the left grid's column: still only this grid
  // Changing the fields does not filter by itself, so the filter is applied by hand. The right
  // grid has no Name column, which leaves nothing to search and no rows.
  QorDBGridFilters(w.grid)->ApplyFilter();
  EXPECT_EQ(visibleIds(*data.ds), std::vector<int>{});
}

TEST_P(GridFilter, AdditionalIdStaysVisibleAndCurrentAndRowsAreUnmarked)
{
  PeopleData data(GetParam());
  GridWindow w(data.ds.get());
  TQorDBGridFilters* f = QorDBGridFilters(w.grid);
  w.clickRow(2, Qt::ControlModifier);
  EXPECT_EQ(w.grid->MarkedCount(), 1);
  f->QorFilter.FilterOn = true;
  f->QorFilter.SetFilter(QStringLiteral("софия"));
  EXPECT_EQ(w.grid->MarkedCount(), 0); // filtering clears the marks
  // Row 3 is in "Варна" and fails the text filter, yet it is added to rows 1 and 4 and becomes the
  // current record.
  f->SetAdditionalFilterByID(3);
  EXPECT_EQ(visibleIds(*data.ds), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(data.ds->fieldByName(QStringLiteral("ID"))->asInteger(), 3);
  // The host's accept function refuses everything: the ID still passes.
  f->GridFilterAccept = [] { return false; };
  f->SetGridFiltered(true);
  EXPECT_EQ(visibleIds(*data.ds), std::vector<int>{3});
  f->SetGridFiltered(false);
  // An ID of 0 takes the exception away, so the text filter alone decides again.
  f->SetAdditionalFilterByID(0);
  EXPECT_EQ(visibleIds(*data.ds), (std::vector<int>{1, 4}));
  QStringList lines;
  f->GetFiltersList(lines);
  EXPECT_EQ(lines, QStringList{QStringLiteral("Основен филтър: \"софия\"")});
}

TEST_P(GridFilter, TurnOffFiltersWithoutAFilterBoxDoesNotRefilter)
{
  PeopleData data(GetParam());
  GridWindow w(data.ds.get());
  TQorDBGridFilters* f = QorDBGridFilters(w.grid);
  int filterCalls = 0;
  data.ds->events.onFilterRecord = [&](DataSet&) {
    ++filterCalls;
    return true;
  };
  data.ds->setFiltered(true);
  // Turning the filter on runs the handler for the rows, so the counter starts again from zero
  // before the call under test.
  filterCalls = 0;
  f->TurnOffFilters();
  EXPECT_EQ(f->ApplyCount(), 0);
  EXPECT_EQ(filterCalls, 0);
  EXPECT_TRUE(data.ds->filtered());
  // With the frame shown the text filter is switched off with one application.
  w.key(Qt::Key_F5);
  ASSERT_NE(f->FilterFrame(), nullptr);
  f->FilterFrame()->CBFilter->click();
  f->FilterFrame()->EditFilter->setText(QStringLiteral("варна"));
  EXPECT_EQ(visibleIds(*data.ds), std::vector<int>{3});
  // The count is compared before and after because clicking the box and setting the text have
  // already applied the filter.
  const int before = f->ApplyCount();
  f->TurnOffFilters();
  EXPECT_EQ(f->ApplyCount(), before + 1);
  EXPECT_FALSE(f->FilterFrame()->CBFilter->isChecked());
  EXPECT_FALSE(f->FilterChecked);
  EXPECT_EQ(data.ds->recordCount(), 30);
}

INSTANTIATE_TEST_SUITE_P(MemAndSql, GridFilter, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

TEST(GridFilterFrame, F5OpensEnterTogglesDelayedTypingAndCloseButton)
{
  PeopleData data(false);
  GridWindow w(data.ds.get());
  TQorDBGridFilters* f = QorDBGridFilters(w.grid);
  // The grid's top edge is kept to show that the filter box takes its place and that the grid
  // moves back once the box is gone.
  const int gridTop = w.grid->geometry().top();
  w.key(Qt::Key_F5);
  TQorDBGridFilter* frame = f->FilterFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->objectName(), QStringLiteral("QorDBGridFilter"));
  ASSERT_NE(f->FilterBox(), nullptr);
  EXPECT_EQ(f->FilterBox()->geometry().top(), gridTop);
  EXPECT_GE(w.grid->geometry().top(), f->FilterBox()->geometry().bottom()); // the box stands above the grid
  EXPECT_EQ(frame->CBFilter->text(), QStringLiteral("&Филтър"));
  EXPECT_FALSE(frame->btnRefresh->isVisible());
  EXPECT_GE(frame->minimumWidth(), 225);

  // Enter switches the filter on and off.
  QTest::keyClick(frame->EditFilter, Qt::Key_Return);
  EXPECT_TRUE(f->QorFilter.FilterOn);
  EXPECT_TRUE(f->FilterChecked);

  // With a delay, five quick keystrokes apply once, after the last one.
  f->QorFilter.RefreshDelay = 300;
  const int before = f->ApplyCount();
  for (QChar ch : QStringLiteral("софия"))
    frame->EditFilter->insert(QString(ch)); // typed one letter at a time
  // The keystrokes have only started the timer. Five letters without a delay would have applied
  // the filter five times.
  EXPECT_EQ(f->ApplyCount(), before);
  EXPECT_TRUE(frame->TimerPending());
  // No wall-clock check in between: on a busy machine any pause may outlast
  // the delay. Nothing applied before the timer and exactly once after it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return f->ApplyCount() > before; }, 3000));
  // Waits longer than the 300 ms delay, so a second timer left running by the keystrokes would
  // fire and raise the count.
  QTest::qWait(400);
  EXPECT_EQ(f->ApplyCount(), before + 1);
  EXPECT_FALSE(frame->TimerPending());
  EXPECT_EQ(visibleIds(*data.ds), (std::vector<int>{1, 4}));

  QTest::keyClick(frame->EditFilter, Qt::Key_Return);
  EXPECT_FALSE(f->QorFilter.FilterOn);
  EXPECT_FALSE(f->FilterChecked);
  EXPECT_EQ(data.ds->recordCount(), 30);

  // The close button removes the frame after its own handler has returned.
  QTest::keyClick(frame->EditFilter, Qt::Key_Return);
  EXPECT_EQ(data.ds->recordCount(), 2);
  // A guarded pointer, because frame itself dangles once the deferred delete has run. Right after
  // the click the object must still exist, since the button's handler belongs to it.
  QPointer<TQorDBGridFilter> watch(frame);
  frame->btnClose->click();
  EXPECT_FALSE(watch.isNull());
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 2000));
  EXPECT_EQ(f->FilterBox(), nullptr);
  EXPECT_EQ(w.grid->geometry().top(), gridTop);
  // The rows come back although FilterChecked stays true: without a frame the text filter does not
  // hide anything.
  EXPECT_EQ(data.ds->recordCount(), 30);
  EXPECT_TRUE(f->FilterChecked); // kept for the next frame

  // Shown again: text and check box come back, and filtering follows them.
  w.key(Qt::Key_F5);
  ASSERT_NE(f->FilterFrame(), nullptr);
  EXPECT_EQ(f->FilterFrame()->EditFilter->text(), QStringLiteral("софия"));
  EXPECT_TRUE(f->FilterFrame()->CBFilter->isChecked());
  EXPECT_EQ(data.ds->recordCount(), 2);
  // Alt+F5 removes it.
  w.grid->setFocus();
  w.key(Qt::Key_F5, Qt::AltModifier);
  EXPECT_EQ(f->FilterFrame(), nullptr);
  EXPECT_EQ(data.ds->recordCount(), 30);
}

TEST(GridFilterFrame, F12OptionsAreSavedAndCancelled)
{
  PeopleData data(false);
  GridWindow w(data.ds.get());
  TQorDBGridFilters* f = QorDBGridFilters(w.grid);
  // The selected column is the one the options dialog stores as the current column, so it is
  // chosen before the frame opens.
  w.grid->SetSelectedColumn(w.grid->FindColumnByName(QStringLiteral("City")));
  w.key(Qt::Key_F5);
  TQorDBGridFilter* frame = f->FilterFrame();
  ASSERT_NE(frame, nullptr);
  int runs = 0;
  const auto saved = TQorDBGridFilter::RunSettingsDialog;
  TQorDBGridFilter::RunSettingsDialog = [&](QDialog& d) {
    auto& opt = static_cast<TQorDBGridFilterOpt&>(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройки на филтър"));
    EXPECT_TRUE(opt.RBContain->isChecked());
    // The first run finds lcAnd. By the second one lcAll has been saved, so RBAnd must be off.
    EXPECT_EQ(opt.RBAnd->isChecked(), runs == 0); // preset from the filter
    EXPECT_EQ(opt.EditDelay->maximum(), 5000);
    opt.RBBegin->setChecked(true);
    opt.RBAll->setChecked(true);
    opt.CBCurrentCol->setChecked(true);
    opt.EditDelay->setValue(200);
    (++runs == 1 ? opt.btnSave : opt.btnCancel)->click();
    return d.result();
  };
  QTest::keyClick(frame->EditFilter, Qt::Key_F12);
  EXPECT_EQ(f->QorFilter.KindCoincide, skcBegin);
  EXPECT_EQ(f->QorFilter.FilterLogicalCondition(), lcAll);
  EXPECT_TRUE(f->QorFilter.CurrentCol);
  EXPECT_EQ(f->QorFilter.CurrentColField, QStringLiteral("City"));
  EXPECT_EQ(f->QorFilter.RefreshDelay, 200);
  EXPECT_TRUE(frame->btnRefresh->isVisible());
  // Set back so that the cancelled run has something to spoil: the dialog chooses RBBegin again,
  // and skcContain survives only if nothing is stored.
  f->QorFilter.KindCoincide = skcContain;
  QTest::keyClick(frame->EditFilter, Qt::Key_F12); // cancelled: nothing stored
  EXPECT_EQ(f->QorFilter.KindCoincide, skcContain);
  EXPECT_EQ(runs, 2);
  // The function is shared by all frames, so the former one is put back for the tests that follow.
  TQorDBGridFilter::RunSettingsDialog = saved;
}
