// TQorDBGrid: the memory tables of the print and export commands, F9 (rows
// duplicated as new rows), Ctrl+V (rows pasted from tab-separated text) and
// the table exports of the print-description library Lumeno.

#include "DataSource.h"
#include "ExportFuncU.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "QorDBGrid.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetrics>

namespace Internal::QorDBGridOutputImpl {

// The field type of a copy: an auto-increment value is an integer there.
FieldType copyType(const Field& f) { return f.dataType() == FieldType::AutoInc ? FieldType::Integer : f.dataType(); }

// A field definition of table for source: the source's type and size (a
// field with a text handler holds its edit text in a wide string of size 20).
Field* defineField(MemDataSet& table, const Field& source, const QString& name)
{
  if (source.onGetText) {
    Field* f = table.addField(name, FieldType::WideString, 20);
    // The handler's text is kept whole: no value is cut.
    f->setSizeLimited(false);
    return f;
  }
  Field* f = table.addField(name, copyType(source), source.size());
  // The size limit goes over with the size, so that a field whose source takes longer text than
  // its size does not cut it in the copy.
  f->setSizeLimited(source.sizeLimited());
  return f;
}

// A display format goes over for Float, Currency and date-time sources; a source of another type,
// an integer for instance, leaves the copy's format unset. The test is on the source's type, since
// the copy may hold text instead.
void takeLabelAndFormat(Field& dest, const Field& source)
{
  dest.setDisplayLabel(source.displayLabel());
  dest.setDisplayWidth(source.displayWidth());
  dest.visible = source.visible;
  const FieldType t = source.dataType();
  if (t == FieldType::Float || t == FieldType::Currency || isDateTimeType(t))
    dest.displayFormat = source.displayFormat;
}

// The value a copy takes from source: its edit text when it has a text handler.
QVariant copyValue(const Field& source)
{
  if (source.onGetText) {
    // The null test comes before editText(), so a null source gives a null copy, whatever text the
    // field would show for it.
    if (source.isNull())
      return QVariant();
    return source.editText();
  }
  return source.value();
}

} // namespace Internal::QorDBGridOutputImpl

using namespace Internal::QorDBGridOutputImpl;

// ---- memory tables -------------------------------------------------------------

void TQorDBGrid::EmptyMemTable() { memTable_.reset(); }
void TQorDBGrid::EmptyMemTableAllFields() { memTableAllFields_.reset(); }

// Fills memTable_ for the print and export commands. Without a marked block it takes every column
// over the marked rows, or over the whole data set when no row is marked; with a block it takes
// the block's visible columns and rows. The table is built in a local pointer and moved into
// memTable_ when complete, so true means a finished table standing on its first row. The result
// must be tested before memTable_ is used.
bool TQorDBGrid::FillMemTable()
{
  DataSet* ds = GetDataSet();
  // The old table goes first, so a false result cannot leave the rows of an earlier command
  // behind.
  EmptyMemTable();
  if (!ds || !ds->active() || !model_)
    return false;
  // Refreshed before MarkedCount() chooses the rows and before the bookmarks are used.
  if (marks_)
    marks_->refresh();
  const QFontMetrics fm(font());
  // The width of a zero is the unit of widthOf below; at least 1 keeps its division valid. With a
  // zero of 8 pixels a column of 85 pixels gives (85 + 4 - 3) / 8 = 10 characters.
  const int zero = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
  // Display width in characters of a column's pixel width.
  const auto widthOf = [&](int column) { return (columnWidth(column) + zero / 2 - 3) / zero; };
  const std::vector<GridColumn>& cols = model_->columns();

  if (!block_.Marked) {
    auto table = std::make_unique<MemDataSet>();
    std::vector<std::pair<Field*, Field*>> pairs; // table field, source field
    for (int c = 0; c < int(cols.size()); ++c) {
      Field* src = ds->findField(cols[std::size_t(c)].fieldName);
      if (!src)
        continue;
      // Two columns may show the same field, but names in the table must differ: for a field NAME
      // the second column becomes NAME_2 and the third NAME_3.
      QString name = src->fieldName();
      for (int n = 2; table->findField(name); ++n)
        name = src->fieldName() + QLatin1Char('_') + QString::number(n);
      Field* f = defineField(*table, *src, name);
      takeLabelAndFormat(*f, *src);
      // A column that is not shown has a negative index here. It still gets its field and its
      // values, but the field is marked invisible and keeps the source's display width.
      const int shown = model_->shownColumn(c);
      f->visible = src->visible && shown >= 0 && !isColumnHidden(shown);
      if (shown >= 0)
        f->setDisplayWidth(widthOf(shown));
      pairs.emplace_back(f, src);
    }
    // Declared ahead of the copying, so that it spans every move of the data set's cursor below.
    DataSetWalk walk(*ds);
    table->open();
    // Copies the row the data set stands on; the loops below must position it first.
    const auto copyRow = [&] {
      table->append();
      for (const auto& [f, src] : pairs)
        f->setValue(copyValue(*src));
      table->post();
    };
    if (MarkedCount() > 0) {
      // Marked rows are copied in the order of the marks, and a bookmark that can no longer be
      // reached is skipped without an error.
      for (int i = 0; i < marks_->count(); ++i)
        if (ds->gotoBookmark(marks_->at(i)))
          copyRow();
    } else {
      for (ds->first(); !ds->eof(); ds->next())
        copyRow();
    }
    table->first();
    memTable_ = std::move(table);
    return true;
  }

  // A block: its visible columns over its rows.
  const int off = IndicatorOffset();
  // The block counts the indicator column, the model does not. With an offset of 1, block columns
  // 2 to 4 are grid columns 1 to 3.
  const int fromCol = block_.LeftCol - off, toCol = block_.RightCol - off;
  try {
    auto table = std::make_unique<MemDataSet>();
    {
      // The inner scope ends this walk before AfterFillMemTable is called further down.
      DataSetWalk walk(*ds);
      QString addFields;
      // The hook may name extra fields, separated by commas and without blanks, as the names are
      // not trimmed. They join the table as invisible fields, for an export that needs their
      // values.
      if (BeforeFillMemTable)
        BeforeFillMemTable(fromCol, toCol, addFields);
      // Table field -> source field whose value it takes.
      std::vector<std::pair<QString, Field*>> sources;
      // Gives the table field for a source and defines it on first use. A field already there is
      // returned as it is, so two columns on one field, or a look-up and its own key column, share
      // one table field and one entry in sources.
      const auto define = [&](Field* src) -> Field* {
        Field* valueSource = src;
        if (!ExportMode && src->kind == FieldKind::Lookup) {
          // Outside export mode a look-up column stands for its key field.
          const QStringList keys = splitFieldNames(src->keyFields);
          // A look-up over several key fields has no single field to stand for it, so it keeps its
          // own value.
          if (keys.size() == 1)
            if (Field* key = ds->findField(keys.first()))
              valueSource = key;
        }
        if (Field* existing = table->findField(valueSource->fieldName()))
          return existing;
        Field* f = defineField(*table, *valueSource, valueSource->fieldName());
        sources.emplace_back(f->fieldName(), valueSource);
        return f;
      };
      std::vector<std::pair<Field*, int>> blockFields; // table field, column
      for (int c = fromCol; c <= toCol && c < ColumnCount(); ++c) {
        if (c < 0 || isColumnHidden(c))
          continue;
        Field* src = model_->fieldAt(c);
        if (!src)
          continue;
        blockFields.emplace_back(define(src), c);
      }
      std::vector<Field*> hidden;
      for (const QString& n : addFields.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!table->findField(n))
          if (Field* src = ds->fieldByName(n))
            hidden.push_back(define(src));
      // Hiding must come before the loop that shows the block's columns: an extra look-up field
      // may resolve to a key field the block already has, and that one has to end up visible.
      for (Field* f : hidden)
        f->visible = false;
      // Label, format and width come from the column the user sees, even where the table field
      // holds a look-up's key. When two columns share a table field, the later one's settings
      // stay.
      for (const auto& [f, c] : blockFields) {
        Field* src = model_->fieldAt(c);
        takeLabelAndFormat(*f, *src);
        f->visible = true;
        f->setDisplayWidth(widthOf(c));
      }
      table->open();
      std::vector<std::pair<Field*, Field*>> pairs;
      for (const auto& [name, src] : sources)
        pairs.emplace_back(table->fieldByName(name), src);
      ds->first();
      // Record numbers count from 1: for a block starting at row 5 the cursor goes to the first
      // record and 4 further. The test against TopRow in the loop skips rows if the move stopped
      // short.
      ds->moveBy(block_.TopRow - 1);
      while (!ds->eof() && ds->recNo() <= block_.BottomRow) {
        if (ds->recNo() >= block_.TopRow) {
          table->append();
          for (const auto& [f, src] : pairs)
            f->setValue(copyValue(*src));
          table->post();
        }
        ds->next();
      }
    }
    table->first();
    // Stored before the hook runs, so that AfterFillMemTable finds the finished table in the grid.
    // If the hook throws, the handler below drops the table again.
    memTable_ = std::move(table);
    if (AfterFillMemTable)
      AfterFillMemTable(fromCol, toCol);
    return true;
  } catch (const std::exception& e) {
    // A half-built or rejected table is not kept. The error is shown here, so the caller has just
    // to stop on false.
    EmptyMemTable();
    MessageDlgQor(QString::fromUtf8(e.what()), mtError, mbOK, 0);
    return false;
  }
}

// Fills memTableAllFields_ with every field of the data set, whether a column shows it or not.
// Marked rows come before onlyCurrent, which in turn limits the copy to the current row. The
// result is true even without an active data set, when there is no table at all, so the result
// alone does not tell that a table exists.
bool TQorDBGrid::FillMemTableAllFields(bool onlyCurrent)
{
  DataSet* ds = GetDataSet();
  EmptyMemTableAllFields();
  if (!ds || !ds->active())
    return true;
  if (marks_)
    marks_->refresh();
  auto table = std::make_unique<MemDataSet>();
  std::vector<std::pair<Field*, Field*>> pairs;
  for (int i = 0; i < ds->fieldCount(); ++i) {
    Field* src = ds->field(i);
    Field* f = defineField(*table, *src, src->fieldName());
    takeLabelAndFormat(*f, *src);
    pairs.emplace_back(f, src);
  }
  table->open();
  {
    DataSetWalk walk(*ds);
    const auto copyRow = [&] {
      table->append();
      for (const auto& [f, src] : pairs)
        f->setValue(copyValue(*src));
      table->post();
    };
    if (MarkedCount() > 0) {
      for (int i = 0; i < marks_->count(); ++i)
        if (ds->gotoBookmark(marks_->at(i)))
          copyRow();
    } else if (onlyCurrent) {
      // With an empty data set the table still comes out, with its fields and no rows.
      if (!ds->isEmpty())
        copyRow();
    } else {
      for (ds->first(); !ds->eof(); ds->next())
        copyRow();
    }
  }
  table->first();
  memTableAllFields_ = std::move(table);
  return true;
}

// ---- F9 ----------------------------------------------------------------------------

void TQorDBGrid::FillMemTableForCopyBlock(MemDataSet& table)
{
  // Collects the rows that CopyBlock adds again. The tag of each table field is the message
  // between the two: 0 when defined, 1 once a row has given it a value. A field left at 0 is not
  // written to the new rows.
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active())
    return;
  // The caller's table may have been used before; its old fields have to go before new ones are
  // defined under the same names.
  table.close();
  table.clearFields();
  for (int i = 0; i < ds->fieldCount(); ++i) {
    const Field* src = ds->field(i);
    Field* f = CopyFieldDefinition(table, *src, src->fieldName());
    f->setSizeLimited(src->sizeLimited());
    f->displayFormat = src->displayFormat;
    f->tag = 0;
  }
  table.open();
  if (marks_)
    marks_->refresh();
  // The fields a row gives: the block's columns, otherwise every field.
  std::vector<Field*> from;
  // Marked rows take precedence: with marks set the block's columns are ignored and every field is
  // copied.
  if (block_.Marked && MarkedCount() == 0 && model_) {
    const int off = IndicatorOffset();
    for (int c = block_.LeftCol - off; c <= block_.RightCol - off; ++c)
      if (Field* f = model_->fieldAt(c))
        from.push_back(f);
  } else {
    for (int i = 0; i < ds->fieldCount(); ++i)
      from.push_back(ds->field(i));
  }
  const auto copyRow = [&] {
    table.append();
    for (Field* src : from) {
      // Calculated, look-up and read-only fields could not be written to the new row. They stay
      // null and untagged in the table.
      if (src->kind != FieldKind::Data || src->readOnly)
        continue;
      Field* f = table.fieldByName(src->fieldName());
      f->setValue(src->value());
      f->tag = 1;
    }
    table.post();
  };
  if (MarkedCount() > 0) {
    for (int i = 0; i < marks_->count(); ++i)
      if (ds->gotoBookmark(marks_->at(i)))
        copyRow();
  } else if (block_.Marked) {
    ds->first();
    ds->moveBy(block_.TopRow - 1);
    while (!ds->eof() && ds->recNo() <= block_.BottomRow) {
      if (ds->recNo() >= block_.TopRow)
        copyRow();
      ds->next();
    }
  } else if (!ds->isEmpty()) {
    // Neither marks nor a block: the current row alone is duplicated.
    copyRow();
  }
}

// Appends each row of the table to the data set, writing the fields tagged by
// FillMemTableForCopyBlock. The first row that fails is cancelled, OnCopyError is told and the
// exception goes on to the caller; rows posted before it stay.
void TQorDBGrid::CopyBlock(MemDataSet& table)
{
  DataSet* ds = GetDataSet();
  if (!ds || !table.active() || table.isEmpty())
    return;
  if (BeforeCopyBlock)
    BeforeCopyBlock(block_.LeftCol, block_.TopRow, block_.RightCol, block_.BottomRow, marks_.get());
  try {
    std::vector<std::pair<Field*, Field*>> pairs; // table field, data-set field
    for (int i = 0; i < table.fieldCount(); ++i) {
      Field* t = table.field(i);
      if (t->tag != 1)
        continue;
      // The target is checked again by name. A field called RightEdit in any case is left out even
      // when it could be written.
      Field* d = ds->findField(t->fieldName());
      if (!d || d->kind != FieldKind::Data || d->readOnly ||
          d->fieldName().compare(QLatin1String("RightEdit"), Qt::CaseInsensitive) == 0)
        continue;
      pairs.emplace_back(t, d);
    }
    for (table.first(); !table.eof(); table.next()) {
      ds->append();
      try {
        for (const auto& [t, d] : pairs)
          d->setValue(t->value());
        ds->post();
      } catch (...) {
        // A failed setValue or post leaves the new row pending. It is cancelled before the hook
        // and the caller get control, so neither meets a half-filled record.
        if (ds->state() == DataSetState::Insert || ds->state() == DataSetState::Edit)
          ds->cancel();
        if (OnCopyError)
          OnCopyError();
        throw;
      }
    }
  } catch (...) {
    // The closing hook runs on failure as well, so whatever BeforeCopyBlock prepared can be ended
    // there on both ways out.
    if (AfterCopyBlock)
      AfterCopyBlock(block_.LeftCol, block_.TopRow, block_.RightCol, block_.BottomRow, marks_.get());
    throw;
  }
  if (AfterCopyBlock)
    AfterCopyBlock(block_.LeftCol, block_.TopRow, block_.RightCol, block_.BottomRow, marks_.get());
}

// The rows pass through a memory table because append() moves the cursor of the very data set they
// are read from.
void TQorDBGrid::copyRowsAsNewOwn()
{
  MemDataSet table;
  FillMemTableForCopyBlock(table);
  CopyBlock(table);
}

// ---- Ctrl+V ------------------------------------------------------------------------

void TQorDBGrid::PasteClipBoardToGrid()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active() || !model_)
    return;
  QString text = QGuiApplication::clipboard()->text();
  // Without this a carriage return would stay at the end of the last piece of each line and reach
  // the field.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  if (text.isEmpty())
    return;
  // Text that ends in a line break splits into one empty part too many: two lines with a final
  // break give three parts, and dropping the last makes the question below say 2. Empty lines in
  // between still count as records.
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте, че желаете да вмъкнете от клипборда ") +
                        QString::number(lines.size()) + QStringLiteral(" записа?"),
                    mtConfirmation, mbYes | mbNo, 0, mrYes) != mrYes)
    return;
  int rowErrors = 0, fieldErrors = 0;
  const Bookmark mark = ds->bookmark();
  // The pieces of a line go onto the columns the user sees, in the order
  // shown, from the selected one on; hidden columns take nothing.
  std::vector<int> targets;
  {
    const QHeaderView* header = horizontalHeader();
    for (int v = header->visualIndex(std::max(0, SelectedColumn())); v >= 0 && v < header->count(); ++v)
      if (!isColumnHidden(header->logicalIndex(v)))
        targets.push_back(header->logicalIndex(v));
  }
  ds->disableControls();
  try {
    for (const QString& line : lines) {
      // Field errors are counted per line and added when the row is posted. A row with two bad
      // fields that posts adds 2 to fieldErrors; if its post fails, it adds 1 to rowErrors and
      // nothing to fieldErrors.
      int lineErrors = 0;
      ds->insert();
      std::size_t target = 0;
      QString rest = line;
      // Each piece uses up one target, even an empty one, so later pieces keep their columns: A,
      // tab, tab, B puts B in the third. Tabs count as white space in trimmed(), so empty cells at
      // the end of a line are not visited. Pieces beyond the last visible column are dropped.
      while (!rest.trimmed().isEmpty() && target < targets.size()) {
        const int tab = rest.indexOf(QLatin1Char('\t'));
        const QString piece = tab < 0 ? rest : rest.left(tab);
        rest = tab < 0 ? QString() : rest.mid(tab + 1);
        Field* f = model_->fieldAt(targets[target++]);
        if (!f)
          continue;
        try {
          if (StateHooks.pasteToColumnChoice && StateHooks.pasteToColumnChoice(f->fieldName(), piece)) {
            // The column's choice wrote what it wanted.
          } else if (f->kind == FieldKind::Data) {
            // An empty piece leaves a number or date field of the new row as it is; a string field
            // takes the empty text.
            if (piece.isEmpty() && !isStringType(f->dataType()))
              continue;
            // A number as a spreadsheet copies it ("1 234,50").
            f->setAsString(isNumericType(f->dataType()) ? TypedNumberText(piece) : piece);
          } else if (f->kind == FieldKind::Lookup) {
            // Located by the list's result field; its key goes to the key field.
            DataSet* list = f->lookupDataSet;
            // Thrown to the handler just below, which counts it as a field error. A text not found
            // in the list goes the same way.
            if (!list || !list->active())
              throw EConvertError(piece);
            const QVariant key = list->lookup(f->lookupResultField, {piece}, f->lookupKeyFields);
            if (!key.isValid())
              throw EConvertError(piece);
            ds->fieldByName(f->keyFields)->setValue(key);
          }
        } catch (const std::exception&) {
          // A piece that cannot be converted costs its own field; the rest of the line is still
          // written.
          ++lineErrors;
        }
      }
      try {
        ds->post();
        fieldErrors += lineErrors;
      } catch (const std::exception&) {
        if (ds->state() == DataSetState::Insert || ds->state() == DataSetState::Edit)
          ds->cancel();
        ++rowErrors;
      }
    }
  } catch (...) {
    // Reached when something outside the inner handlers fails, such as insert(). The pending row
    // is cancelled before the cursor moves, and the controls are enabled again, since otherwise
    // the grid would stay cut off from its data.
    if (ds->state() == DataSetState::Insert || ds->state() == DataSetState::Edit)
      ds->cancel();
    if (ds->bookmarkValid(mark))
      ds->gotoBookmark(mark);
    ds->enableControls();
    throw;
  }
  // Back to the row the user was on, while the controls are still disabled, so the grid does not
  // show the moves in between.
  if (ds->bookmarkValid(mark))
    ds->gotoBookmark(mark);
  ds->enableControls();
  if (rowErrors > 0 || fieldErrors > 0)
    MessageDlgQor(QStringLiteral("Възникват грешки при копиране в ") + QString::number(rowErrors) +
                      QStringLiteral(" реда и ") + QString::number(fieldErrors) + QStringLiteral(" полета!"),
                  mtError, mbOK, 0);
}

// ---- exports -----------------------------------------------------------------------

void TQorDBGrid::PrepareExportAddSettings(QString& text) const
{
  // Just the switched-off sum row is spelt out; otherwise the export gets an empty settings text.
  text = SumRowOnExport ? QString() : QStringLiteral("SumRowOnExport=0");
}

// Finds an export function and reports a failure to the user itself, so callers simply return on
// false. On true proc can be called, and the caller must not free handle: the reference has been
// either kept for good or given back here.
bool TQorDBGrid::FindDllFunction(const QString& libName, const char* procName, void*& handle, void*& proc,
                                 bool& loaded)
{
  handle = nullptr;
  proc = nullptr;
  loaded = false;
  const bool found = ::FindDllFunction(libName, procName, handle, proc, loaded, false);
  // The binder tells a missing export from a missing library only by its
  // messages: a library file that is there lacks the export.
  if (!found && !QFileInfo(LibraryFilePath(libName)).isFile()) {
    MessageDlgQor(QStringLiteral("Не е открит \"") + libName + QStringLiteral("\"!"), mtError, mbOK, 0);
    return false;
  }
  if (!found || !proc) {
    // The binder has freed a library it loaded for the missing export.
    loaded = false;
    MessageDlgQor(QStringLiteral("Функцията \"") + QString::fromLatin1(procName) + QStringLiteral("\" от \"") +
                      libName + QStringLiteral("\" не е открита!"),
                  mtError, mbOK, 0);
    return false;
  }
  // The library stays loaded for later exports: the reference this call
  // loaded it with is kept; a further reference to a library already held is
  // given back.
  if (!loaded)
    FreeDllHandle(handle);
  return true;
}

namespace Internal::QorDBGridOutputImpl {

// Export mode on around one export command, off again also on failure.
struct ExportModeOn {
  explicit ExportModeOn(bool& flag) : flag_(flag) { flag_ = true; }
  // Sets false, not the earlier value, so uses must not be nested: the inner one would end export
  // mode for the outer.
  ~ExportModeOn() { flag_ = false; }
  bool& flag_;
};

const QString kLumeno = QStringLiteral("Lumeno.dll");

// The common path of the library exports: fill the table, find the function, call it. Export mode
// is on before FillMemTable, which then keeps look-up columns as they are instead of replacing
// them by their keys. F must be the declared type of the function called name, because the cast
// below cannot check that the two match.
template <typename F, typename Call> void runLumenoExport(TQorDBGrid& grid, const char* name, Call call)
{
  ExportModeOn on(grid.ExportMode);
  if (!grid.FillMemTable())
    return;
  void* handle = nullptr;
  void* proc = nullptr;
  bool loaded = false;
  if (!grid.FindDllFunction(kLumeno, name, handle, proc, loaded))
    return;
  QString settings;
  grid.PrepareExportAddSettings(settings);
  call(reinterpret_cast<F*>(proc), grid.MemTable(), settings);
}

} // namespace Internal::QorDBGridOutputImpl

void TQorDBGrid::MemToBlanka()
{
  runLumenoExport<decltype(CorvexExports::PrintTableToBlanka)>(
      *this, "PrintTableToBlanka", [](auto* f, DataSet* t, const QString& s) { f(t, QString(), s); });
}

// This function takes no settings text, so SumRowOnExport has no influence on the clipboard copy.
void TQorDBGrid::MemToClipBoard()
{
  runLumenoExport<decltype(CorvexExports::CopyDataSetToClipBoard)>(
      *this, "CopyDataSetToClipBoard", [](auto* f, DataSet* t, const QString&) { f(t, false); });
}

void TQorDBGrid::MemToEditor()
{
  runLumenoExport<decltype(CorvexExports::PrintTableToEditor2)>(
      *this, "PrintTableToEditor2", [](auto* f, DataSet* t, const QString& s) { f(t, QString(), s); });
}

void TQorDBGrid::MemToExcel()
{
  runLumenoExport<decltype(CorvexExports::ExportInExcel)>(
      *this, "ExportInExcel", [](auto* f, DataSet* t, const QString& s) { f(t, QStringList(), QStringList(), s); });
}

void TQorDBGrid::MemToHtml()
{
  runLumenoExport<decltype(CorvexExports::PrintTableToHTML)>(
      *this, "PrintTableToHTML", [](auto* f, DataSet* t, const QString& s) { f(t, QString(), s); });
}

// The export is called directly and not bound by name, so the steps of runLumenoExport are
// repeated without the library search. The grid stays the owner of the table it passes.
void TQorDBGrid::MemToOpenOffice()
{
  ExportModeOn on(ExportMode);
  if (!FillMemTable())
    return;
  QString settings;
  PrepareExportAddSettings(settings);
  ExpExportInOpenOffice(memTable_.get(), QStringList(), QStringList(), settings);
}

// ---- the commands ----------------------------------------------------------------

namespace Internal::QorDBGridOutputImpl {

// One maker serves all grids. As a local static it exists from the first call on, even if
// SetPanelEditFormMaker runs during static initialisation. Until a maker is set, ShowPanelForm
// does nothing.
TQorDBGrid::TPanelEditFormMaker& panelEditFormMaker()
{
  static TQorDBGrid::TPanelEditFormMaker maker;
  return maker;
}

} // namespace Internal::QorDBGridOutputImpl

void TQorDBGrid::SetPanelEditFormMaker(TPanelEditFormMaker maker)
{
  Internal::QorDBGridOutputImpl::panelEditFormMaker() = std::move(maker);
}

void TQorDBGrid::ShowPanelForm(bool insert)
{
  DataSet* ds = GetDataSet();
  const TPanelEditFormMaker& maker = Internal::QorDBGridOutputImpl::panelEditFormMaker();
  if (!ds || !ds->active() || !maker)
    return;
  // The row is inserted before the form is made, so the form opens on the new row.
  if (insert)
    ds->insert();
  const std::unique_ptr<QDialog> form(maker(*this));
  if (!form)
    return;
  // A width of -1 means that no placement has been kept yet.
  if (PanelEditPlace.Width != -1 || PanelEditPlace.wsMax) {
    // Where the user left it last time.
    if (PanelEditPlace.wsMax) {
      form->setWindowState(form->windowState() | Qt::WindowMaximized);
    } else {
      form->resize(PanelEditPlace.Width, PanelEditPlace.Height);
      form->move(PanelEditPlace.Left, PanelEditPlace.Top);
    }
  } else {
    // The first time: 810 x 600, centred in the screen's work area.
    form->resize(810, 600);
    if (const QScreen* s = screen()) {
      QRect r(QPoint(0, 0), form->size());
      r.moveCenter(s->availableGeometry().center());
      form->move(r.topLeft());
    }
  }
  form->exec();
  // The placement is kept (and stored with the grid's settings).
  PanelEditPlace.wsMax = form->isMaximized();
  // For a maximised form the normal geometry is kept, so that the stored size is not that of the
  // screen. Otherwise pos() is used because, like move(), it includes the window frame; the client
  // geometry would shift the form at each opening.
  const QRect normal = PanelEditPlace.wsMax ? form->normalGeometry() : QRect(form->pos(), form->size());
  PanelEditPlace.Width = normal.width();
  PanelEditPlace.Height = normal.height();
  PanelEditPlace.Left = normal.x();
  PanelEditPlace.Top = normal.y();
  SettingsModified();
}

// True means that the command belongs to this group, not that it succeeded: a paste the user
// declined also gives true. False leaves the command to the caller.
bool TQorDBGrid::RunOutputCommand(TQorDBGridCommand command)
{
  switch (command) {
  case gcCtrlC: MemToClipBoard(); return true;
  case gcCtrlV: PasteClipBoardToGrid(); return true;
  case gcCtrlF2: MemToEditor(); return true;
  case gcCtrlF3: MemToBlanka(); return true;
  case gcCtrlF4: MemToHtml(); return true;
  case gcCtrlF7: MemToExcel(); return true;
  case gcShiftCtrlF7: MemToOpenOffice(); return true;
  case gcCtrl1: Sum(); return true;
  case gcCtrl2: SumMultipleFields(); return true;
  case gcShiftF2: ShowPanelForm(false); return true;
  case gcShiftInsert: ShowPanelForm(true); return true;
  case gcCtrlF8: MultiEdit(); return true;
  default: return false;
  }
}
