// The legacy grid's buffers: the row buffer (a memory table filled from the
// marked rows, the block or the current row, appended again by paste) and
// the cell buffer (one field's value, or a calculated cell's fields).
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "LegacyQorDBGridGuards.h"

#include <QApplication>

namespace Internal::LegacyQorDBGridBuffers {

bool isFloatLike(FieldType t) { return t == FieldType::Float || t == FieldType::Currency; }

// Restores the row and enables controls also after an error.
class Position {
public:
  // The bookmark is taken in the initializer list, while the data set still stands on the caller's
  // row; the controls go off only after that.
  explicit Position(DataSet& ds) : ds_(ds), mark_(ds.bookmark()) { ds_.disableControls(); }
  ~Position()
  {
    // An exception must not leave a destructor, least of all while another one unwinds the stack.
    // A failed return to the row is therefore dropped, and enableControls still runs to pair with
    // the constructor.
    try {
      ds_.gotoBookmark(mark_);
    } catch (...) {
    }
    ds_.enableControls();
  }
  Position(const Position&) = delete;
  Position& operator=(const Position&) = delete;

private:
  DataSet& ds_;
  Bookmark mark_;
};

// Copies by field name, led by the target's fields: a target field with no namesake in the source
// keeps no value, and so does one whose source is AutoInc. Both data sets must already stand on
// the right record, the target one open for writing.
void copyValues(DataSet& from, MemDataSet& to)
{
  for (int i = 0; i < to.fieldCount(); ++i) {
    Field* dest = to.field(i);
    Field* src = from.findField(dest->fieldName());
    if (src && src->dataType() != FieldType::AutoInc) {
      dest->setValue(src->value());
    }
  }
}

} // namespace Internal::LegacyQorDBGridBuffers

namespace Legacy {

// Gives the buffer one field per source field and opens it. The definitions have to come first,
// since the rows are appended to the open buffer.
void TQorDBGrid::fillBufferStructure(MemDataSet& buffer)
{
  for (int i = 0; i < ds_->fieldCount(); ++i) {
    const Field* src = ds_->field(i);
    Field* f = CopyFieldDefinition(buffer, *src, src->fieldName());
    // Lookup and calculated fields become plain data here, so that the buffer stores the values
    // copied from the grid instead of working them out.
    f->kind = FieldKind::Data;
  }
  buffer.open();
}

// Takes the row the data set stands on, so callers move it first. The buffer must be open with its
// fields defined.
void TQorDBGrid::appendCurrentRow(MemDataSet& buffer)
{
  buffer.append();
  Internal::LegacyQorDBGridBuffers::copyValues(*ds_, buffer);
  buffer.post();
}

// Position puts the user back on the starting row after the walk, also when an append throws.
void TQorDBGrid::fillAllRows(MemDataSet& buffer)
{
  fillBufferStructure(buffer);
  Internal::LegacyQorDBGridBuffers::Position keep(*ds_);
  for (ds_->first(); !ds_->eof(); ds_->next()) {
    appendCurrentRow(buffer);
  }
}

// Builds the buffer from the block's columns and rows, plus hidden fields named by
// BeforeFillMemTable. Block columns count from 1 and model columns from 0: a block with TopX 2 and
// DownX 4 gives the hooks 1 and 3 and reads fieldAt(1) to fieldAt(3). A standard exception drops
// the row buffer, shows its text and returns false.
bool TQorDBGrid::fillFromBlock(bool forCopy)
{
  QString addFields;
  if (BeforeFillMemTable) {
    BeforeFillMemTable(block_.TopX - 1, block_.DownX - 1, addFields);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto buffer = std::make_unique<MemDataSet>();
  // buffer field name -> source field name
  QList<QPair<QString, QString>> sources;
  auto has = [&buffer](const QString& name) { return buffer->findField(name) != nullptr; };
  try {
    {
      // The inner scope ends before the buffer is handed over, so AfterFillMemTable runs with the
      // row restored and the controls enabled.
      Internal::LegacyQorDBGridBuffers::Position keep(*ds_);
      QStringList blockFields;
      for (int c = block_.TopX; c <= block_.DownX; ++c) {
        Field* f = model_->fieldAt(c - 1);
        if (!f) {
          continue;
        }
        Field* src = f;
        // For a copy the lookup's key field goes into the buffer instead of the shown text,
        // because PasteRows writes to Data fields only and would skip the lookup itself. Without
        // forCopy the shown value is kept.
        if (forCopy && f->kind == FieldKind::Lookup) {
          src = ds_->findField(f->keyFields);
        }
        // Two columns can lead to the same source, such as a key column and the lookup built on
        // it. The first one defines the buffer field and later ones are skipped.
        if (src && !has(src->fieldName())) {
          Field* nf = CopyFieldDefinition(*buffer, *src, src->fieldName());
          nf->kind = FieldKind::Data;
          // Label, width and format come from the column the user sees, not from the key that may
          // replace it, so a key value still stands under the lookup's title.
          nf->setDisplayLabel(f->displayLabel());
          nf->setDisplayWidth(f->displayWidth());
          nf->visible = true;
          if (Internal::LegacyQorDBGridBuffers::isFloatLike(f->dataType())) {
            nf->displayFormat = f->displayFormat;
          }
          blockFields.append(src->fieldName());
        }
      }
      // Extra fields come as a comma-separated list, with spaces around names allowed. Lookups are
      // replaced by their keys here whatever forCopy says, and the fields stay invisible, so they
      // carry data without showing as columns.
      for (const QString& name : addFields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        Field* f = ds_->findField(name.trimmed());
        if (f && f->kind == FieldKind::Lookup) {
          f = ds_->findField(f->keyFields);
        }
        if (f && !has(f->fieldName())) {
          Field* nf = CopyFieldDefinition(*buffer, *f, f->fieldName());
          nf->kind = FieldKind::Data;
          nf->visible = false;
        }
      }
      buffer->open();
      // The block may reach below the last record: rows 3 to 9 with 6 records copy rows 3 to 6.
      for (int r = block_.TopY; r <= block_.DownY && r <= ds_->recordCount(); ++r) {
        ds_->setRecNo(r);
        appendCurrentRow(*buffer);
      }
    }
    // The member is replaced only once the new buffer is complete. An exception from
    // AfterFillMemTable still reaches the handler below and drops it again.
    rowBuffer_ = std::move(buffer);
    if (AfterFillMemTable) {
      AfterFillMemTable(block_.TopX - 1, block_.DownX - 1);
    }
    QApplication::restoreOverrideCursor();
    return true;
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    rowBuffer_.reset();
    MessageDlgQor(QString::fromUtf8(e.what()), mtError, mbOK, 0);
    return false;
  }
}

// Picks one source in a fixed order: marked rows, then the block, then the current row. With both
// marks and a block the block is ignored. True means that rowBuffer_ holds a new buffer, possibly
// without rows.
bool TQorDBGrid::FillRowBuffer(bool forCopy)
{
  if (!ds_ || !ds_->active()) {
    return false;
  }
  if (marks_->count() > 0) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto buffer = std::make_unique<MemDataSet>();
    try {
      fillBufferStructure(*buffer);
      Internal::LegacyQorDBGridBuffers::Position keep(*ds_);
      for (int i = 0; i < marks_->count(); ++i) {
        // A mark whose row can no longer be found is skipped; the others are still copied.
        if (ds_->gotoBookmark(marks_->at(i))) {
          appendCurrentRow(*buffer);
        }
      }
    } catch (const std::exception& e) {
      QApplication::restoreOverrideCursor();
      MessageDlgQor(QString::fromUtf8(e.what()), mtError, mbOK, 0);
      return false;
    }
    QApplication::restoreOverrideCursor();
    // Reached only after a full walk, so an error among the marked rows leaves the earlier row
    // buffer in place.
    rowBuffer_ = std::move(buffer);
    return true;
  }
  if (block_.Active) {
    return fillFromBlock(forCopy);
  }
  auto buffer = std::make_unique<MemDataSet>();
  fillBufferStructure(*buffer);
  // An empty data set gives a buffer with fields and no rows, and the call still succeeds.
  if (!ds_->isEmpty()) {
    appendCurrentRow(*buffer);
  }
  rowBuffer_ = std::move(buffer);
  return true;
}

// Appends the buffered rows to the data set, each in its own append and post. A block or marks
// must exist although the rows come from rowBuffer_, because the two hooks are told about that
// selection. With no buffer yet the hooks still run and nothing is appended.
void TQorDBGrid::PasteRows()
{
  using namespace Internal::LegacyQorDBGridGuards;
  if (!ds_ || !ds_->active() || readOnly_ || !(block_.Active || marks_->count() > 0)) {
    return;
  }
  {
    Hourglass busy;
    if (BeforeCopyBlock) {
      BeforeCopyBlock(block_.TopX, block_.TopY, block_.DownX, block_.DownY, *marks_);
    }
    // Both guards end with this scope, so the marks are refreshed and AfterCopyBlock runs with
    // controls and cursor restored.
    ControlsOff off(*ds_);
    if (rowBuffer_) {
      MemDataSet& buffer = *rowBuffer_;
      for (int r = 1; r <= buffer.recordCount(); ++r) {
        buffer.setRecNo(r);
        try {
          ds_->append();
          for (int i = 0; i < buffer.fieldCount(); ++i) {
            Field* dest = ds_->findField(buffer.field(i)->fieldName());
            // AutoInc fields are left for the data set to number, and lookup or calculated fields
            // are not written.
            if (dest && dest->dataType() != FieldType::AutoInc && dest->kind == FieldKind::Data) {
              dest->setValue(buffer.field(i)->value());
            }
          }
          ds_->post();
        } catch (...) {
          // A refused row leaves its insert open; it has to be cancelled before the next append.
          // The loop then goes on, so one bad row among ten costs that row alone.
          cancelPending(*ds_);
          if (OnCopyError) {
            OnCopyError();
          }
        }
      }
    }
  }
  marks_->refresh();
  refreshMarkCache();
  if (AfterCopyBlock) {
    AfterCopyBlock(block_.TopX, block_.TopY, block_.DownX, block_.DownY, *marks_);
  }
}

// Duplicates the selection in one step. The check keeps FillRowBuffer from falling back to the
// current row when nothing is selected.
void TQorDBGrid::CopyAndPasteRows()
{
  if (!ds_ || !ds_->active() || !(block_.Active || marks_->count() > 0)) {
    return;
  }
  if (FillRowBuffer()) {
    PasteRows();
  }
}

// ---- cell buffer ----

void TQorDBGrid::CopyCell()
{
  Field* f = SelectedField();
  if (!f || !ds_->active() || ds_->isEmpty()) {
    return;
  }
  // Starts from an empty buffer, so that a lookup flag or field list from the last copy cannot mix
  // with this cell.
  cellBuffer_ = CellBuffer();
  cellBuffer_.fieldName = f->fieldName();
  if (f->kind == FieldKind::Lookup) {
    cellBuffer_.fromLookup = true;
    cellBuffer_.keyFields = f->keyFields;
    cellBuffer_.lookupKeyFields = f->lookupKeyFields;
    cellBuffer_.lookupResultField = f->lookupResultField;
    cellBuffer_.lookupDataSet = f->lookupDataSet;
    if (Field* key = ds_->findField(f->keyFields)) {
      cellBuffer_.value = key->value();
    }
  } else if (f->kind == FieldKind::Calculated) {
    QString addFields;
    if (BeforeCopyInBuffCalc) {
      BeforeCopyInBuffCalc(*model_->columnAt(currentIndex().column()), addFields);
    }
    if (addFields.isEmpty()) {
      cellBuffer_ = CellBuffer();
      return;
    }
    for (const QString& name : addFields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      Field* listed = ds_->findField(name);
      if (listed && listed->kind == FieldKind::Lookup) {
        listed = ds_->findField(listed->keyFields);
      }
      // Names and values are parallel lists read by the same index on paste. An unknown field
      // therefore still adds an invalid value, which keeps later pairs in step.
      cellBuffer_.fields.append(name);
      cellBuffer_.values.append(listed ? listed->value() : QVariant());
    }
  } else {
    cellBuffer_.value = f->value();
  }
}

// Pastes only into the field the cell was copied from, compared without case. A calculated cell
// has no value of its own, so the first part is passed over and the list loop at the end does the
// work; for other cells that list is empty.
void TQorDBGrid::PasteCell()
{
  Field* f = SelectedField();
  if (!f || !ds_->active() || ds_->isEmpty() || readOnly_ || f->fieldName().compare(cellBuffer_.fieldName, Qt::CaseInsensitive) != 0) {
    return;
  }
  const QString cannot = QStringLiteral("Маркираната клетка не може да се копира в тази клетка!");
  // A null or blank value is not pasted, so this path never empties a cell; ClearCell does that.
  if (cellBuffer_.value.isValid() && !cellBuffer_.value.isNull() && !cellBuffer_.value.toString().isEmpty()) {
    const bool sameLookup = f->kind == FieldKind::Lookup && cellBuffer_.fromLookup
                            && f->lookupKeyFields == cellBuffer_.lookupKeyFields
                            && f->lookupResultField == cellBuffer_.lookupResultField;
    if (f->kind != FieldKind::Lookup && !cellBuffer_.fromLookup) {
      ds_->edit();
      try {
        f->setValue(cellBuffer_.value);
      } catch (const EQorException&) {
        MessageDlgQor(cannot, mtInformation, mbOK, 0);
      }
      ds_->post();
    } else if (sameLookup) {
      ds_->edit();
      // The stored value is the key, so it goes into the key field and not into the lookup.
      ds_->fieldByName(f->keyFields)->setValue(cellBuffer_.value);
      ds_->post();
    } else if (ShowErrorMessages) {
      MessageDlgQor(cannot, mtInformation, mbOK, 0);
    }
  }
  for (int i = 0; i < cellBuffer_.fields.size(); ++i) {
    Field* listed = ds_->findField(cellBuffer_.fields[i]);
    if (listed && listed->kind == FieldKind::Lookup) {
      listed = ds_->findField(listed->keyFields);
    }
    if (listed) {
      ds_->edit();
      listed->setValue(cellBuffer_.values[i]);
      ds_->post();
    }
  }
}

// Clears the cell through the field that stores it: the key for a lookup, the fields named by
// BeforeDeleteCell for a calculated one. If that hook names none, nothing changes.
void TQorDBGrid::ClearCell()
{
  Field* f = SelectedField();
  if (!f || !ds_->active() || ds_->isEmpty() || readOnly_) {
    return;
  }
  QStringList names;
  if (f->kind == FieldKind::Calculated) {
    QString addFields;
    if (BeforeDeleteCell) {
      BeforeDeleteCell(*model_->columnAt(currentIndex().column()), addFields);
    }
    names = addFields.split(QLatin1Char(','), Qt::SkipEmptyParts);
  } else {
    names = {f->fieldName()};
  }
  for (const QString& name : names) {
    Field* target = ds_->findField(name);
    if (target && target->kind == FieldKind::Lookup) {
      target = ds_->findField(target->keyFields);
    }
    if (target) {
      ds_->edit();
      target->clear();
      ds_->post();
    }
  }
}

// Writes the copied cell into its own column on each row of the block. The current column must lie
// inside the block. The data set is left on the last row visited, not on the starting one.
void TQorDBGrid::FillBlockFromCell()
{
  using namespace Internal::LegacyQorDBGridGuards;
  Field* f = SelectedField();
  const int column = CurrentColumnNumber();
  if (!f || !ds_ || !ds_->active() || !block_.Active || column < block_.TopX || column > block_.DownX) {
    return;
  }
  const bool sameField = f->fieldName().compare(cellBuffer_.fieldName, Qt::CaseInsensitive) == 0;
  // A copied calculated cell: its listed fields are written together, with one edit and one post
  // per row.
  if (sameField && !cellBuffer_.fields.isEmpty()) {
    ControlsOff off(*ds_);
    try {
      for (int r = block_.TopY; r <= block_.DownY && r <= ds_->recordCount(); ++r) {
        ds_->setRecNo(r);
        ds_->edit();
        for (int i = 0; i < cellBuffer_.fields.size(); ++i) {
          Field* listed = ds_->findField(cellBuffer_.fields[i]);
          if (listed && listed->kind == FieldKind::Lookup) {
            listed = ds_->findField(listed->keyFields);
          }
          if (listed) {
            listed->setValue(cellBuffer_.values[i]);
          }
        }
        ds_->post();
      }
    } catch (...) {
      // The open edit is cancelled before the exception goes on; rows posted earlier keep their
      // new values.
      cancelPending(*ds_);
      throw;
    }
    return;
  }
  if (!sameField || !cellBuffer_.value.isValid() || cellBuffer_.value.isNull() || cellBuffer_.value.toString().isEmpty()) {
    return;
  }
  Hourglass busy;
  bool failed = false;
  const bool lookup = f->kind == FieldKind::Lookup;
  {
    ControlsOff off(*ds_);
    for (int r = block_.TopY; r <= block_.DownY && r <= ds_->recordCount() && !failed; ++r) {
      ds_->setRecNo(r);
      // Copied definition and target field do not change during the walk, so a mismatch shows on
      // the first row, before anything is written.
      if (lookup && !(cellBuffer_.fromLookup && f->lookupKeyFields == cellBuffer_.lookupKeyFields
                      && f->lookupResultField == cellBuffer_.lookupResultField)) {
        failed = true;
        break;
      }
      // Any refusal (a check of the data set, a write that fails) ends the
      // walk; the rows after it stay as they were.
      try {
        ds_->edit();
        (lookup ? ds_->fieldByName(f->keyFields) : f)->setValue(cellBuffer_.value);
        ds_->post();
      } catch (...) {
        cancelPending(*ds_);
        failed = true;
      }
    }
  }
  // The message waits until ControlsOff has ended, so the grid is live again behind the dialog.
  if (failed && ShowErrorMessages) {
    MessageDlgQor(lookup ? QStringLiteral("Маркираната клетка не може да се копира в това поле")
                         : QStringLiteral("Маркираната клетка не може да се копира в това поле."),
                  mtInformation, mbOK, 0);
  }
  cancelPending(*ds_);
}

} // namespace Legacy
