/*
 * Changes a report's fixed table in a private description and writes it back to that report's
 * file. Inserting a column, or deleting one of several, copies columns and rows out, clears the
 * table, builds it anew, saves and reloads; single cells, appended rows and new tables stay in
 * memory until a later Save. Reload must first set the report number, because Save does nothing
 * without one. It also replaces the whole description, so references to the table, its cells or
 * fields taken earlier are no longer valid.
 */
#include "FixedTableEditing.h"

#include "DoublememTable.h"
#include "FixedTable.h"
#include "ObjRefU.h"
#include "QorException.h"
#include "QorIniFile.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace Internal::FixedTableEditingImpl {

// Held by value so that a column's settings survive ClearColumns.
struct ColumnCopy {
  QString name;
  QString label;
  int tag = 1;
  QString carrier;
  int displayWidth = 10;
};

ColumnCopy copyOf(const Field& f)
{
  return {f.fieldName(), f.displayLabel(), f.tag, f.constraintMessage, f.displayWidth()};
}

ColumnCopy newColumn(const QString& name)
{
  // Tag 1 is a visible text column; the carrier "10\r" is width 10 with an empty format behind the
  // CR.
  return {name, QString(), 1, QStringLiteral("10\r"), 10};
}

void addColumn(TFixedTable& table, const ColumnCopy& c)
{
  // AddColumn takes type and visibility apart: tag -3 becomes type 3 and hidden, tag 0 type 1 and
  // visible.
  table.AddColumn(c.name, c.label, std::max(1, std::abs(c.tag)), c.tag >= 0, 10, QString(), c.displayWidth);
  Field* f = table.Cells().field(table.Cells().fieldCount() - 1);
  // The new column is the last field; its carrier and signed tag are set afterwards, so the copied
  // values stand whatever AddColumn put there.
  f->constraintMessage = c.carrier;
  f->tag = c.tag == 0 ? 1 : c.tag;
}

using Rows = std::vector<std::vector<QVariant>>;

// The rows appended in order; a Null value stays Null.
void appendRows(DataSet& cells, const Rows& rows)
{
  for (const auto& row : rows) {
    cells.append();
    for (std::size_t c = 0; c < row.size(); ++c)
      if (row[c].isValid())
        cells.field(int(c))->setValue(row[c]);
    cells.post();
  }
}

} // namespace Internal::FixedTableEditingImpl

using namespace Internal::FixedTableEditingImpl;

// Lifts the cell table's protection for one command.
struct TFixedTableEditing::Unprotect {
  // The destructor asks for the cell table anew, so after the description was replaced it protects
  // the new table. Protection comes from modify_, not from a remembered state: in rebuild the
  // guard inside Save already restores it, so cells must be written before that call.
  explicit Unprotect(TFixedTableEditing& e) : e_(e) { e_.Cells().readOnly = false; }
  ~Unprotect() { e_.applyProtection(); }
  Unprotect(const Unprotect&) = delete;
  Unprotect& operator=(const Unprotect&) = delete;
  TFixedTableEditing& e_;
};

TFixedTableEditing::TFixedTableEditing() : copy_(std::make_unique<TSprDescription>()) {}
TFixedTableEditing::~TFixedTableEditing() = default;

TFixedTable& TFixedTableEditing::Table() const { return copy_->FixedTable; }
TDoublememTable& TFixedTableEditing::Cells() const { return copy_->FixedTable.Cells(); }
bool TFixedTableEditing::HasColumns() const { return Cells().fieldCount() > 0; }
int TFixedTableEditing::RowCount() const { return Cells().active() ? Cells().recordCount() : 0; }
bool TFixedTableEditing::Active() const { return Table().Active; }
void TFixedTableEditing::SetActive(bool on) { Table().Active = on; }

void TFixedTableEditing::applyProtection() { Cells().readOnly = !modify_; }

void TFixedTableEditing::SetModify(bool on)
{
  modify_ = on;
  applyProtection();
}

void TFixedTableEditing::Reload(int reportNumber)
{
  number_ = reportNumber;
  copy_ = std::make_unique<TSprDescription>();
  if (number_ > 0)
    copy_->LoadFixedTable(number_);
  applyProtection();
}

void TFixedTableEditing::Save()
{
  if (number_ <= 0)
    return;
  // Lifted before checkBrowseMode, which may have to finish a row edit on a table that is
  // otherwise read-only.
  Unprotect unprotect(*this);
  if (Cells().active())
    Cells().checkBrowseMode();
  copy_->SaveFixedTable(number_);
}

void TFixedTableEditing::SaveIfAny()
{
  if (HasColumns())
    Save();
}

void TFixedTableEditing::NewTable(int columns, int rows)
{
  CheckSize(columns, rows);
  Unprotect unprotect(*this);
  TFixedTable& table = Table();
  table.ClearColumns();
  for (int i = 0; i < columns; ++i)
    addColumn(table, newColumn(QStringLiteral("f%1").arg(Cells().fieldCount())));
  if (columns <= 0)
    return;
  for (int i = 0; i < Cells().fieldCount(); ++i)
    Cells().field(i)->setSizeLimited(false);
  Cells().open();
  for (int r = 0; r < rows; ++r) {
    Cells().append();
    Cells().post();
  }
  Cells().first();
}

void TFixedTableEditing::CheckSize(int columns, int rows)
{
  // Counts equal to the limits pass, and so do zero and negative ones.
  if (columns > TFixedTable::MaxColumns || rows > TFixedTable::MaxRows)
    throw EQorException(QStringLiteral("Фиксираната таблица може да има до %1 колони и до %2 реда!")
                            .arg(TFixedTable::MaxColumns)
                            .arg(TFixedTable::MaxRows));
}

QString TFixedTableEditing::NewColumnName() const
{
  // With f0, f1 and f3 the count is 3, f3 is taken and f4 is returned.
  for (int n = Cells().fieldCount();; ++n) {
    const QString name = QStringLiteral("f%1").arg(n);
    if (!Cells().findField(name))
      return name;
  }
}

// insertAt is the index the new column gets, dropAt the old index left out; -1 means none. With
// columns A, B, C and insertAt 1 the sources are 0, -1, 1, 2: the new column's cells stay unset,
// the others are copied from their old index.
void TFixedTableEditing::rebuild(int insertAt, int dropAt)
{
  TDoublememTable& cells = Cells();
  if (cells.active())
    cells.checkBrowseMode();
  std::vector<ColumnCopy> columns;
  std::vector<int> sources; // for each new column its old index, -1 for the new one
  for (int i = 0; i < cells.fieldCount(); ++i) {
    if (i == insertAt) {
      // The name is sought while the old columns still exist, as it must differ from all of them.
      columns.push_back(newColumn(NewColumnName()));
      sources.push_back(-1);
    }
    if (i != dropAt) {
      columns.push_back(copyOf(*cells.field(i)));
      sources.push_back(i);
    }
  }
  // The loop stops before fieldCount(), so a column appended at the end is added here.
  if (insertAt >= cells.fieldCount()) {
    columns.push_back(newColumn(NewColumnName()));
    sources.push_back(-1);
  }
  Rows rows;
  if (cells.active())
    for (int r = 0; r < cells.recordCount(); ++r) {
      std::vector<QVariant> row;
      for (int source : sources)
        row.push_back(source < 0 ? QVariant() : cells.valueAt(r, cells.field(source)));
      rows.push_back(std::move(row));
    }
  Unprotect unprotect(*this);
  TFixedTable& table = Table();
  table.ClearColumns();
  for (const ColumnCopy& c : columns)
    addColumn(table, c);
  if (!columns.empty()) {
    for (int i = 0; i < cells.fieldCount(); ++i)
      cells.field(i)->setSizeLimited(false);
    cells.open();
    appendRows(cells, rows);
  }
  // Reload destroys the objects that cells and table refer to, so neither may be used after it.
  Save();
  Reload(number_);
}

void TFixedTableEditing::InsertColumn(int current, bool before)
{
  CheckSize(Cells().fieldCount() + 1, RowCount());
  // current counts from 1: at column 2, before gives index 1 and after gives index 2. A current of
  // 0 counts as 1.
  const int p = std::max(1, current);
  if (!before && p >= Cells().fieldCount()) {
    AppendColumn();
    return;
  }
  rebuild(before ? p - 1 : p, -1);
}

void TFixedTableEditing::AppendColumn()
{
  CheckSize(Cells().fieldCount() + 1, RowCount());
  rebuild(Cells().fieldCount(), -1);
}

void TFixedTableEditing::AppendRow()
{
  if (!HasColumns())
    return;
  CheckSize(Cells().fieldCount(), RowCount() + 1);
  Unprotect unprotect(*this);
  if (!Cells().active())
    Cells().open();
  Cells().checkBrowseMode();
  Cells().append();
  Cells().post();
}

void TFixedTableEditing::InsertRow(bool before)
{
  if (!HasColumns())
    return;
  CheckSize(Cells().fieldCount(), RowCount() + 1);
  TDoublememTable& cells = Cells();
  if (!cells.active() || cells.isEmpty()) {
    AppendRow();
    return;
  }
  cells.checkBrowseMode();
  if (before) {
    Unprotect unprotect(*this);
    cells.insert();
    cells.post();
    return;
  }
  const int p = std::max(1, cells.recNo());
  if (p >= cells.recordCount()) {
    AppendRow();
    return;
  }
  // Rows in their order with an empty one after row p.
  Rows rows;
  for (int r = 0; r < cells.recordCount(); ++r) {
    std::vector<QVariant> row;
    for (int c = 0; c < cells.fieldCount(); ++c)
      row.push_back(cells.valueAt(r, cells.field(c)));
    rows.push_back(std::move(row));
    // p counts from 1 and r from 0. With four rows and p = 2 the order is 1, 2, empty, 3, 4; the
    // empty row holds invalid values, which appendRows leaves unset.
    if (r + 1 == p)
      rows.emplace_back(std::size_t(cells.fieldCount()));
  }
  {
    Unprotect unprotect(*this);
    cells.emptyTable();
    appendRows(cells, rows);
  }
  Save();
  Reload(number_);
  // Reload replaced the table, so cells no longer applies and the position is set anew: p + 1 is
  // the added row.
  Cells().setRecNo(p + 1);
}

void TFixedTableEditing::DeleteColumn(int index)
{
  if (index < 0 || index >= Cells().fieldCount())
    return;
  if (Cells().fieldCount() == 1) {
    DeleteAll();
    return;
  }
  rebuild(-1, index);
}

bool TFixedTableEditing::DeleteRow()
{
  if (RowCount() == 0)
    return false;
  {
    Unprotect unprotect(*this);
    Cells().deleteRecord();
  }
  Save();
  Reload(number_);
  return true;
}

void TFixedTableEditing::DeleteAll()
{
  {
    Unprotect unprotect(*this);
    Table().ClearColumns();
  }
  Save();
  Reload(number_);
}

void TFixedTableEditing::ClearCell(int index)
{
  if (index < 0 || index >= Cells().fieldCount() || RowCount() == 0)
    return;
  Unprotect unprotect(*this);
  Cells().edit();
  Cells().field(index)->clear();
  Cells().post();
}

void TFixedTableEditing::SetCell(int index, const QString& text)
{
  if (index < 0 || index >= Cells().fieldCount() || RowCount() == 0)
    return;
  // Lifting the protection lets the cell be changed while Modify is off; the change waits for a
  // later Save.
  Unprotect unprotect(*this);
  Cells().edit();
  Cells().field(index)->setAsString(text);
  Cells().post();
}

bool TFixedTableEditing::LoadFromFile(const QString& fileName)
{
  TQorIniFile ini;
  if (!QFileInfo(fileName).isFile() || !ini.Load(fileName) || !ini.SectionExists(QStringLiteral("SprNumber")))
    return false;
  // The number inside the file tells under which report its table stands; Save then writes it
  // under this report's own number.
  const int number = ini.ReadInteger(QStringLiteral("SprNumber"), QStringLiteral("Number"), 0);
  // Loaded into a separate description, so an exception while reading leaves the present table
  // untouched.
  auto loaded = std::make_unique<TSprDescription>();
  loaded->LoadFixedTable(number, &ini);
  {
    Unprotect unprotect(*this);
    copy_ = std::move(loaded);
  }
  Save();
  Reload(number_);
  return true;
}

void TFixedTableEditing::SaveToFile(const QString& fileName) const
{
  TQorIniFile ini;
  ini.SetEncoding(TQorIniFile::Encoding::Windows1251);
  copy_->SaveFixedTable(1, &ini);
  if (!ini.SaveAs(fileName))
    throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(fileName));
}
