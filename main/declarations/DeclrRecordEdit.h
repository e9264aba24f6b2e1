#pragma once
// TDeclrRecordEdit: the record editor of a declaration kind (dialog box,
// centred): one row per field in the kind's order (on the tab the field
// names, when the kind groups its fields into tabs; the editor opens on the
// first tab), a text edit for texts,
// numbers and dates (dd.MM.yyyy), the code-list combo for coded fields (a
// stored code its list lacks is shown and kept), buttons "Запис" (OK) and
// "Отказ". OK checks every value first (a wrong number or date keeps the
// record as it was and focuses its edit), then writes them into the current
// record; the form posts or cancels.

#include "ReferenceData.h"

#include <QDialog>
#include <QList>

class DataSet;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;
class TCodeListCombo;

struct DeclrEditField {
  const char* fieldName;
  const char* caption;
  void (*filler)(CodeList&) = nullptr; // coded field: its code list
  const char* tab = nullptr;           // the tab of the field (none: no tabs)
};

class TDeclrRecordEdit : public QDialog {
  Q_OBJECT
public:
  TDeclrRecordEdit(DataSet& record, const QString& objectName, const QString& caption,
                   const QList<DeclrEditField>& fields, QWidget* parent = nullptr);
  // The edit or combo of a field (nullptr when it has the other kind).
  QLineEdit* edit(const QString& fieldName) const;
  TCodeListCombo* combo(const QString& fieldName) const;
  // The tabs (nullptr when the fields name none) and the layout of a tab's
  // page, below its fields, for the kind's own buttons (nullptr when none).
  QTabWidget* tabs() const { return tabs_; }
  QVBoxLayout* tabLayout(const QString& tab) const;
  void accept() override;

private:
  DataSet& record_;
  QList<DeclrEditField> fields_;
  QTabWidget* tabs_ = nullptr;
};
