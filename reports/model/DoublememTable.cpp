/*
 * Gives each appended row its auto-increment number and keeps a one-row copy of the row the cursor
 * is about to leave. NextKeepingPrevious has to copy first and move second, because SavePrevious
 * reads the current row. One counter serves both single appends and bulk loads.
 */
#include "DoublememTable.h"

#include <algorithm>
TDoublememTable::TDoublememTable()
{
  events.onNewRecord = [this](DataSet&) {
    ++lastAutoInc_;
    // The table numbers its own auto-increment fields, read-only ones too.
    for (int i = 0; i < fieldCount(); ++i)
      if (Field* f = field(i); f->dataType() == FieldType::AutoInc) {
        const bool readOnly = f->readOnly;
        f->readOnly = false;
        f->setAsInteger(lastAutoInc_);
        f->readOnly = readOnly;
      }
  };
}

TDoublememTable::~TDoublememTable() { SetKeepPrevious(false); }

void TDoublememTable::SetKeepPrevious(bool keep)
{
  keep_ = keep;
  if (!keep) {
    previous_.reset();
    return;
  }
  if (!previous_)
    previous_ = std::make_unique<MemDataSet>();
  previous_->copyStructure(*this);
  // The store only receives copies, so read-only marks and size limits taken over with the
  // structure must not stop a write.
  for (int i = 0; i < previous_->fieldCount(); ++i) {
    previous_->field(i)->readOnly = false;
    previous_->field(i)->setSizeLimited(false);
  }
  previous_->open();
}

void TDoublememTable::SavePrevious()
{
  if (!previous_ || !active() || isEmpty())
    return;
  if (previous_->isEmpty())
    previous_->append();
  else
    previous_->edit();
  const int n = std::min(fieldCount(), previous_->fieldCount());
  for (int i = 0; i < n; ++i)
    previous_->field(i)->setValue(field(i)->value());
  previous_->post();
}

void TDoublememTable::NextKeepingPrevious()
{
  if (keep_)
    SavePrevious();
  next();
}

void TDoublememTable::finishRawRows(qint64 lastAutoInc)
{
  finishLoad();
  // The larger number wins, so the counter does not go back and later appends get new numbers.
  lastAutoInc_ = std::max(lastAutoInc_, lastAutoInc);
}
