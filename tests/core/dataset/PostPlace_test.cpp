// Where a posted row goes in a sorted data set: a row whose sort keys did
// not change keeps its place; one whose keys changed goes where a fresh
// stable sort of the rows would put it (among equal keys it keeps its place
// relative to them; a new row among equals stays where it was put); the
// cursor stays on it. For every sort a data set carries (DataSet::sortBy
// reads "Name;Date:D" and "Name,Date DESC", ":A" and " ASC"): the memory
// kind, the SQL kind (on both databases), the visible rows apart from the
// order (under a filter, under a master link), and the host-sorted kind,
// whose owner orders the rows. DataSet::post is the one place a posted row
// is put.
#include "DataSource.h"
#include "MemDataSet.h"
#include "SqlDataSet.h"

#include "TestSupport.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

namespace PostPlaceTest {

// The rows every case starts from, in the order they were stored. Sorted by
// Name;Date:D (Null first, descending dates) they stand 6 1 2 3 4 5: 1 and 2
// share both keys, 4 and 5 too; every row shares Kind.
struct Seed {
  int id;
  const char* name; // nullptr: Null
  QDate date;
};
const Seed kSeeds[] = {
    {1, "Ана", QDate(2020, 1, 1)},   {2, "ана", QDate(2020, 1, 1)},   {3, "Ана", QDate(2019, 1, 1)},
    {4, "Борис", QDate(2021, 1, 1)}, {5, "Борис", QDate(2021, 1, 1)}, {6, nullptr, QDate(2018, 1, 1)},
};

enum class Step { Edit, Append, Insert };

// A value a case writes: unchanged, Null, or a value.
struct Write {
  bool change = false;
  const char* name = nullptr; // with change: nullptr writes Null
};

struct PlaceCase {
  const char* label;
  bool byKind;  // sorted by Kind, which every row shares (else by Name and Date descending)
  Step step;
  int on;       // the row edited, or the row the cursor is on for Insert (0: none)
  Write name;
  std::optional<QDate> date; // a new date (an edit), the date of a new row
  bool note;                 // the edit writes Note only
  std::vector<int> want;     // the ids in order afterwards
  int cursor;                // the id under the cursor afterwards
};

// The sort of a case in the spelling of the memory kinds or of the SQL kind.
QString sortText(const PlaceCase& c, bool sqlSpelling)
{
  if (c.byKind)
    return QStringLiteral("Kind");
  return sqlSpelling ? QStringLiteral("Name,Date DESC") : QStringLiteral("Name;Date:D");
}

const PlaceCase kPlaceCases[] = {
    {"NoteOfAFirstAmongEqualsKeepsItsPlace", false, Step::Edit, 1, {}, {}, true, {6, 1, 2, 3, 4, 5}, 1},
    {"NoteOfAMiddleRowKeepsItsPlace", false, Step::Edit, 4, {}, {}, true, {6, 1, 2, 3, 4, 5}, 4},
    {"NoteOfTheFirstRowKeepsItsPlace", false, Step::Edit, 6, {}, {}, true, {6, 1, 2, 3, 4, 5}, 6},
    {"NoteOfTheLastRowKeepsItsPlace", false, Step::Edit, 5, {}, {}, true, {6, 1, 2, 3, 4, 5}, 5},
    {"SameKeysWrittenAgainKeepItsPlace", false, Step::Edit, 1, {true, "Ана"}, QDate(2020, 1, 1), false,
     {6, 1, 2, 3, 4, 5}, 1},
    {"KeyInAnotherCaseKeepsItsPlace", false, Step::Edit, 1, {true, "АНА"}, {}, false, {6, 1, 2, 3, 4, 5}, 1},
    {"EveryRowSharesTheKeyEditKeepsItsPlace", true, Step::Edit, 2, {true, "Петров"}, {}, false,
     {1, 2, 3, 4, 5, 6}, 2},
    {"EveryRowSharesTheKeyFirstRowKeepsItsPlace", true, Step::Edit, 1, {true, "Петров"}, QDate(2000, 1, 1), false,
     {1, 2, 3, 4, 5, 6}, 1},
    {"KeyMovesTheRowBackAmongEqualsAfterThem", false, Step::Edit, 5, {true, "Ана"}, QDate(2020, 1, 1), false,
     {6, 1, 2, 5, 3, 4}, 5},
    {"KeyMovesTheRowForwardAmongEqualsBeforeThem", false, Step::Edit, 1, {true, "Борис"}, QDate(2021, 1, 1), false,
     {6, 2, 3, 1, 4, 5}, 1},
    {"KeyMovesTheRowPastTheEnd", false, Step::Edit, 3, {true, "Яна"}, {}, false, {6, 1, 2, 4, 5, 3}, 3},
    {"NullKeyGoesFirst", false, Step::Edit, 4, {true, nullptr}, {}, false, {4, 6, 1, 2, 3, 5}, 4},
    {"DescendingKeyChanged", false, Step::Edit, 3, {}, QDate(2022, 1, 1), false, {6, 3, 1, 2, 4, 5}, 3},
    {"FirstRowTakesTheKeysOfTheNextItStaysFirst", false, Step::Edit, 6, {true, "Ана"}, QDate(2020, 1, 1), false,
     {6, 1, 2, 3, 4, 5}, 6},
    {"AppendedAmongEqualsGoesAfterThem", false, Step::Append, 0, {true, "Ана"}, QDate(2020, 1, 1), false,
     {6, 1, 2, 7, 3, 4, 5}, 7},
    {"AppendedWithNullKeysGoesBeforeTheValues", false, Step::Append, 0, {true, nullptr}, std::nullopt, false,
     {6, 7, 1, 2, 3, 4, 5}, 7},
    {"AppendedWhereEveryRowSharesTheKeyGoesLast", true, Step::Append, 0, {true, "Петров"}, {}, false,
     {1, 2, 3, 4, 5, 6, 7}, 7},
    {"InsertedAmongEqualsStaysWhereItWasPut", false, Step::Insert, 2, {true, "Ана"}, QDate(2020, 1, 1), false,
     {6, 1, 7, 2, 3, 4, 5}, 7},
    {"InsertedInTheMiddleWithOtherKeysGoesToThem", false, Step::Insert, 2, {true, "Борис"}, QDate(2021, 1, 1),
     false, {6, 1, 2, 3, 7, 4, 5}, 7},
    {"InsertedWhereEveryRowSharesTheKeyStaysWhereItWasPut", true, Step::Insert, 3, {true, "Петров"}, {}, false,
     {1, 2, 7, 3, 4, 5, 6}, 7},
};

// The case's name in a failure message.
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.label; }

enum class Kind { Memory, MemoryFiltered, MemoryDetail, Sql };

void addFields(DataSet& ds)
{
  ds.addField(QStringLiteral("ID"), FieldType::Integer);
  ds.addField(QStringLiteral("Name"), FieldType::WideString, 40);
  ds.addField(QStringLiteral("Date"), FieldType::Date);
  ds.addField(QStringLiteral("Kind"), FieldType::Integer);
  ds.addField(QStringLiteral("Note"), FieldType::WideString, 20);
}

// The table of a case: a memory table or an SQL data set over a stored table.
class PlaceTable {
public:
  PlaceTable(Kind kind, const char* driver) : kind_(kind)
  {
    if (kind == Kind::Sql) {
      databases_ = std::make_unique<TestSupport::TestDatabases>(driver);
      db_ = databases_->open(QStringLiteral("postplace"));
      if (!db_.isOpen())
        return;
      QSqlQuery q(db_);
      // The names quoted, as the data set writes them.
      if (!q.exec(QStringLiteral("CREATE TABLE \"Places\" (\"ID\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(40), "
                                 "\"Date\" DATE, \"Kind\" INTEGER, \"Note\" VARCHAR(20))")))
        return;
      q.prepare(QStringLiteral("INSERT INTO \"Places\" (\"ID\", \"Name\", \"Date\", \"Kind\") VALUES (?, ?, ?, 0)"));
      for (const Seed& s : kSeeds) {
        q.addBindValue(s.id);
        q.addBindValue(s.name ? QVariant(QString::fromUtf8(s.name)) : QVariant(QMetaType(QMetaType::QString)));
        q.addBindValue(s.date);
        if (!q.exec())
          return;
      }
      auto sql = std::make_unique<SqlDataSet>(db_);
      sql->commandText = QStringLiteral("SELECT * FROM \"Places\" ORDER BY \"ID\"");
      sql->updateTable = QStringLiteral("Places");
      sql->keyFields = QStringLiteral("ID");
      addFields(*sql);
      sql->open();
      ds_ = std::move(sql);
    } else {
      auto mem = std::make_unique<MemDataSet>();
      addFields(*mem);
      mem->open();
      for (const Seed& s : kSeeds) {
        mem->append();
        mem->fieldByName(QStringLiteral("ID"))->setAsInteger(s.id);
        mem->fieldByName(QStringLiteral("Name"))->setValue(s.name ? QVariant(QString::fromUtf8(s.name)) : QVariant());
        mem->fieldByName(QStringLiteral("Date"))->setValue(s.date);
        mem->fieldByName(QStringLiteral("Kind"))->setAsInteger(0);
        mem->post();
      }
      if (kind == Kind::MemoryDetail) {
        // The detail rows of the one master row (Kind 0): every row.
        master_.addField(QStringLiteral("K"), FieldType::Integer);
        master_.open();
        master_.append();
        master_.fieldByName(QStringLiteral("K"))->setAsInteger(0);
        master_.post();
        mem->setMaster(&master_, QStringLiteral("K"), QStringLiteral("Kind"));
      }
      if (kind == Kind::MemoryFiltered) {
        // Hides a row that is not among the ids of any case's order.
        mem->events.onFilterRecord = [](DataSet& ds) { return ds.fieldByName(QStringLiteral("Note"))->asString() != u"x"; };
        mem->setFiltered(true);
      }
      ds_ = std::move(mem);
    }
  }
  ~PlaceTable()
  {
    ds_.reset();
    if (db_.isValid())
      db_.close();
    db_ = QSqlDatabase();
    if (databases_)
      QSqlDatabase::removeDatabase(QStringLiteral("postplace"));
  }
  PlaceTable(const PlaceTable&) = delete;
  PlaceTable& operator=(const PlaceTable&) = delete;
  bool ready() const { return ds_ && ds_->active(); }
  QString lastError() const { return db_.lastError().text(); }
  DataSet& ds() { return *ds_; }
  bool sqlSpelling() const { return kind_ == Kind::Sql; }
  std::vector<int> ids() const
  {
    std::vector<int> out;
    const Field* id = ds_->fieldByName(QStringLiteral("ID"));
    for (int r = 0; r < ds_->recordCount(); ++r)
      out.push_back(ds_->valueAt(r, id).toInt());
    return out;
  }

private:
  Kind kind_;
  MemDataSet master_;
  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
  std::unique_ptr<DataSet> ds_;
};

// Runs the case's step on the table: the edit, the new row, and the post.
void runStep(DataSet& ds, const PlaceCase& c)
{
  Field* id = ds.fieldByName(QStringLiteral("ID"));
  if (c.step == Step::Edit || c.step == Step::Insert) {
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), c.on));
  }
  if (c.step == Step::Edit) {
    ds.edit();
  } else {
    if (c.step == Step::Append)
      ds.append();
    else
      ds.insert();
    id->setAsInteger(7);
    ds.fieldByName(QStringLiteral("Kind"))->setAsInteger(0);
  }
  if (c.note)
    ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("бележка"));
  if (c.name.change)
    ds.fieldByName(QStringLiteral("Name"))
        ->setValue(c.name.name ? QVariant(QString::fromUtf8(c.name.name)) : QVariant());
  if (c.date || c.step != Step::Edit)
    ds.fieldByName(QStringLiteral("Date"))->setValue(c.date ? QVariant(*c.date) : QVariant());
  ds.post();
}

class PostPlace : public ::testing::TestWithParam<std::tuple<const char*, PlaceCase>> {};

TEST_P(PostPlace, TheRowGoesWhereAFreshStableSortPutsItAndTheCursorFollows)
{
  const auto& [kindName, c] = GetParam();
  const QString kindText = QString::fromLatin1(kindName);
  const Kind kind = kindText.startsWith(u"Sql")       ? Kind::Sql
                    : kindText == u"MemoryFiltered" ? Kind::MemoryFiltered
                    : kindText == u"MemoryDetail"   ? Kind::MemoryDetail
                                                    : Kind::Memory;
  const char* driver = kindText == u"SqlPostgreSQL" ? TestSupport::kPostgres : TestSupport::kSqlite;
  if (kind == Kind::Sql)
    HARVANE_SKIP_WITHOUT_POSTGRES(driver);
  PlaceTable table(kind, driver);
  ASSERT_TRUE(table.ready()) << table.lastError().toStdString();
  DataSet& ds = table.ds();
  ASSERT_TRUE(ds.sortBy(sortText(c, table.sqlSpelling())));
  const std::vector<int> seeded =
      c.byKind ? std::vector<int>{1, 2, 3, 4, 5, 6} : std::vector<int>{6, 1, 2, 3, 4, 5};
  ASSERT_EQ(table.ids(), seeded);
  runStep(ds, c);
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_EQ(table.ids(), c.want);
  EXPECT_EQ(ds.fieldByName(QStringLiteral("ID"))->asInteger(), c.cursor) << "the cursor stays on the posted row";
  // A fresh sort of the rows as they now stand changes nothing.
  ASSERT_TRUE(ds.sortBy(sortText(c, table.sqlSpelling())));
  EXPECT_EQ(table.ids(), c.want) << "a fresh sort";
  EXPECT_EQ(ds.fieldByName(QStringLiteral("ID"))->asInteger(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PostPlace,
                         ::testing::Combine(::testing::Values("Memory", "MemoryFiltered", "MemoryDetail", "SqlSQLite",
                                                                              "SqlPostgreSQL"),
                                            ::testing::ValuesIn(kPlaceCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).label;
                         });

// A row that a filter hides after its post leaves the view; the rows around
// it keep their order and the cursor stays on a visible row.
TEST(PostPlaceFiltered, ARowTheFilterHidesLeavesAndTheOthersKeepTheirOrder)
{
  PlaceTable table(Kind::MemoryFiltered, nullptr);
  ASSERT_TRUE(table.ready());
  DataSet& ds = table.ds();
  ASSERT_TRUE(ds.sortBy(QStringLiteral("Name;Date:D")));
  ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 2));
  ds.edit();
  ds.fieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("x"));
  ds.post();
  EXPECT_EQ(table.ids(), (std::vector<int>{6, 1, 3, 4, 5}));
  EXPECT_GE(ds.recNo(), 1);
  // Shown again, it stands where it stood.
  ds.setFiltered(false);
  EXPECT_EQ(table.ids(), (std::vector<int>{6, 1, 2, 3, 4, 5}));
}

// The host-sorted kind leaves the order to its owner: a post keeps the row
// where the owner put it, whatever its values.
TEST(PostPlaceHostSorted, APostLeavesTheRowWhereTheOwnerPutIt)
{
  HostSortedDataSet t;
  Field* id = t.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* name = t.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  t.open();
  for (int i = 1; i <= 4; ++i) {
    t.append();
    id->setAsInteger(i);
    name->setAsString(QStringLiteral("Име %1").arg(5 - i));
    t.post();
  }
  t.onSort = [](HostSortedDataSet&, const QString&) {};
  ASSERT_TRUE(t.sortBy(QStringLiteral("Name")));
  ASSERT_TRUE(t.locate(QStringLiteral("ID"), 2));
  t.edit();
  name->setAsString(QStringLiteral("А"));
  t.post();
  std::vector<int> ids;
  for (int r = 0; r < t.recordCount(); ++r)
    ids.push_back(t.valueAt(r, id).toInt());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(id->asInteger(), 2);
}

// Random rows, random sorts and random edits, new rows and inserts, with and
// without a filter: after every post the rows stand in the order a stable
// sort by the one comparator gives the rows as they stood before the post
// (the posted row where it was), and the cursor is on the posted row.
TEST(PostPlaceRandom, EveryPostLeavesTheOrderOfAStableSortOfThePreviousOrder)
{
  MemDataSet t;
  Field* id = t.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* name = t.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  Field* date = t.addField(QStringLiteral("Date"), FieldType::Date);
  Field* amount = t.addField(QStringLiteral("Amount"), FieldType::Float);
  Field* note = t.addField(QStringLiteral("Note"), FieldType::WideString, 10);
  t.open();
  const QStringList names{QStringLiteral("ана"), QStringLiteral("Ана"), QStringLiteral("Борис"),
                          QStringLiteral(""), QStringLiteral("Петров")};
  const QStringList notes{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")};
  std::uint32_t seed = 4711;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  // A random value of one of the fields (Null one time in five).
  auto fill = [&](Field* f) {
    if (next(5) == 0) {
      f->clear();
      return;
    }
    if (f == name)
      f->setAsString(names[qsizetype(next(std::uint32_t(names.size())))]);
    else if (f == date)
      f->setValue(QDate(2020, 1, 1).addDays(qint64(next(4))));
    else if (f == amount)
      f->setAsFloat(double(next(4)) - 1.5);
    else
      f->setAsString(notes[qsizetype(next(std::uint32_t(notes.size())))]);
  };
  // The note of every physical row, which the filter reads.
  std::unordered_map<std::size_t, QString> notesOf;
  auto keepNote = [&](std::size_t row) { notesOf[row] = note->isNull() ? QString() : note->asString(); };
  int nextId = 1;
  for (int i = 0; i < 40; ++i) {
    t.append();
    id->setAsInteger(nextId++);
    for (Field* f : {name, date, amount, note})
      fill(f);
    t.post();
    keepNote(t.rowAt(t.recNo() - 1));
  }
  // Every live physical row in the data set's own order (filter off).
  std::vector<std::size_t> order;
  for (int r = 0; r < t.recordCount(); ++r)
    order.push_back(t.rowAt(r));
  const QStringList sorts{QStringLiteral("Name;Date:D"),       QStringLiteral("Name,Date DESC"),
                          QStringLiteral("Amount:D"),          QStringLiteral("Date;Amount;Name:D"),
                          QStringLiteral("Note"),              QStringLiteral("Amount:A;Name"),
                          QStringLiteral("Date ASC,Note DESC")};
  std::vector<std::pair<const Field*, bool>> keys;
  auto stableSort = [&](std::vector<std::size_t> rows) {
    std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
      for (const auto& [f, desc] : keys) {
        const int c = DataSet::compareValues(*f, a, b);
        if (c != 0)
          return desc ? c > 0 : c < 0;
      }
      return false;
    });
    return rows;
  };
  auto shown = [&](std::size_t row) { return !t.filtered() || notesOf[row] != u"x"; };
  t.events.onFilterRecord = [note](DataSet&) { return note->isNull() || note->asString() != u"x"; };
  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE(round);
    if (round % 100 == 0) {
      const QString text = sorts[qsizetype(next(std::uint32_t(sorts.size())))];
      keys.clear();
      for (const QString& k : text.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const bool desc = k.endsWith(QLatin1String(":D")) || k.endsWith(QLatin1String(" DESC"));
        keys.emplace_back(t.fieldByName(k.section(u':', 0, 0).section(u' ', 0, 0)), desc);
      }
      t.setFiltered(false);
      ASSERT_TRUE(t.sortBy(text));
      order = stableSort(order);
      t.setFiltered(next(2) == 1);
    }
    if (t.recordCount() == 0)
      continue;
    t.setRecNo(int(next(std::uint32_t(t.recordCount()))) + 1);
    const std::size_t at = t.rowAt(t.recNo() - 1);
    const std::uint32_t what = next(10);
    std::size_t row = 0;
    if (what < 7) {
      t.edit();
      row = at;
      for (Field* f : {name, date, amount, note})
        if (next(3) == 0)
          fill(f);
    } else {
      if (what == 7)
        t.append();
      else
        t.insert();
      row = t.rowAt(t.recNo() - 1);
      const auto before = std::find(order.begin(), order.end(), at);
      order.insert(what == 7 ? order.end() : before, row);
      id->setAsInteger(nextId++);
      for (Field* f : {name, date, amount, note})
        fill(f);
    }
    keepNote(row);
    t.post();
    order = stableSort(order);
    std::vector<std::size_t> want;
    for (const std::size_t r : order)
      if (shown(r))
        want.push_back(r);
    std::vector<std::size_t> got;
    for (int r = 0; r < t.recordCount(); ++r)
      got.push_back(t.rowAt(r));
    ASSERT_EQ(got, want) << "sort " << t.sortText().toStdString() << (t.filtered() ? ", filtered" : "");
    if (shown(row)) {
      ASSERT_EQ(t.rowAt(t.recNo() - 1), row) << "the cursor is on the posted row";
    }
  }
}

} // namespace PostPlaceTest
