#pragma once
// DataFieldLink: what a data-aware edit binds to, a (data source, field name)
// pair. It tells its edit when the field's value may have changed (scroll,
// edit, refresh) or the data set's state changed, and writes the edit's value
// back: write() puts the data set into edit state when needed and assigns;
// posting stays with the data set's owner (or checkBrowseMode on the next move).

#include "DataSource.h"
#include "corvex_global.h"

#include <QPointer>

#include <functional>

class CORVEX_EXPORT DataFieldLink : public QObject {
  Q_OBJECT
public:
  DataFieldLink(DataSource* source, const QString& fieldName, QObject* parent = nullptr);
  DataSource* dataSource() const { return source_; }
  const QString& fieldName() const { return fieldName_; }
  // The field, or nullptr while the data set is missing, closed or lacks it.
  Field* field() const;
  QVariant value() const;
  QString displayText() const;
  QString editText() const;
  bool canModify() const;
  // Assigns (through the field's set-text handler for text); false when the
  // field cannot be changed. Conversion errors propagate (EConvertError).
  bool write(const QVariant& value);
  bool writeText(const QString& text);
  // Called before the data set posts or leaves the row: the edit writes the
  // text it still holds. An exception it throws stops the post or the move.
  std::function<void()> onUpdateData;

signals:
  void changed();        // another row or other rows: show value() / displayText() again
  // A field of the current row was written (this one or another): an edit
  // holding typed text keeps it unless its own field's value changed.
  void recordChanged();
  void stateChanged();   // editing state of the data set changed

private:
  bool prepareEdit();
  QPointer<DataSource> source_;
  QString fieldName_;
};
