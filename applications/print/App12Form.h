#pragma once
// The cover list 12 dialog: date and, for applications 9, 10 and 11, the
// numbers of certificates on paper and as electronic records. "Печат" builds
// the print document and prints it through the print job.

#include "quillon_global.h"

#include <QDate>
#include <QDialog>
#include <QString>

class TQorDateTimePicker;
class QSpinBox;
class QPushButton;

struct QUILLON_EXPORT TApp12Counts {
  QDate date;
  int paper9 = 0;
  int paper10 = 0;
  int paper11 = 0;
  int file9 = 0;
  int file10 = 0;
  int file11 = 0;
};

// The print document: root PrintApplications with the HeadInfo element and
// AppInfo holding Pril12. A HeadInfo text that does not parse raises
// EQorException with the parser's message.
QUILLON_EXPORT QString BuildApp12PrintDocument(const QString& headInfo, const TApp12Counts& counts);

class QUILLON_EXPORT TApp12 : public QDialog {
  Q_OBJECT
public:
  TApp12(QWidget* owner, const QString& headInfo, int count9, int count10, int count11);

  TApp12Counts counts() const;

  TQorDateTimePicker* dtpDate;
  QSpinBox* seP9;
  QSpinBox* seP10;
  QSpinBox* seP11;
  QSpinBox* seD9;
  QSpinBox* seD10;
  QSpinBox* seD11;
  QPushButton* btnChoice;
  QPushButton* btnCancel;

  void done(int result) override;

private:
  QString headInfo_;
};
