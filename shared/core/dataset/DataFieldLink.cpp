/*
 * Forwards a source's events to one edit and looks the field up by name on each access, so no
 * Field pointer is kept across a close or a change of the field list. Writes pass through
 * prepareEdit(), which checks that the field may change and puts a browsing data set into edit
 * state.
 */
#include "DataFieldLink.h"

DataFieldLink::DataFieldLink(DataSource* source, const QString& fieldName, QObject* parent)
    : QObject(parent), source_(source), fieldName_(fieldName)
{
  if (!source)
    return;
  // A listener of the source until the link is destroyed.
  source->addListener(this, [this](DataSource&, DataEvent event) {
    if (event == DataEvent::UpdateRecord) {
      if (onUpdateData)
        onUpdateData();
      return;
    }
    if (event == DataEvent::StateChange)
      emit stateChanged();
    else if (event == DataEvent::RecordChange)
      emit recordChanged();
    else
      emit changed();
  });
}

Field* DataFieldLink::field() const
{
  // The QPointer turns null when the source is destroyed, so a link that outlives it yields no
  // field.
  DataSet* ds = source_ ? source_->dataSet() : nullptr;
  return ds && ds->active() ? ds->findField(fieldName_) : nullptr;
}

QVariant DataFieldLink::value() const
{
  const Field* f = field();
  return f ? f->value() : QVariant();
}

QString DataFieldLink::displayText() const
{
  const Field* f = field();
  return f ? f->displayText() : QString();
}

QString DataFieldLink::editText() const
{
  const Field* f = field();
  return f ? f->editText() : QString();
}

bool DataFieldLink::canModify() const
{
  const Field* f = field();
  return f && !f->readOnly && f->kind == FieldKind::Data && !f->dataSet()->readOnly;
}

bool DataFieldLink::prepareEdit()
{
  if (!canModify())
    return false;
  DataSet* ds = field()->dataSet();
  // Edit and Insert accept writes already; on an empty table edit() starts an insert instead.
  if (ds->state() == DataSetState::Browse)
    ds->edit();
  return true;
}

bool DataFieldLink::write(const QVariant& value)
{
  if (!prepareEdit())
    return false;
  field()->setValue(value);
  return true;
}

bool DataFieldLink::writeText(const QString& text)
{
  if (!prepareEdit())
    return false;
  field()->setText(text);
  return true;
}
