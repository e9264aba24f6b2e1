#pragma once
// The person data dialog of the protocol ("Обща информация"): the two
// authorising persons and the authorised one in three frames, the three
// declaration counts; "Печат" accepts, "Отказ" rejects. And the run of the
// protocol exports: the dialog, ProtData.xml, the pages and their preview.

#include "meridel_global.h"

#include "ProtData.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QTabWidget;
class TQorDateTimePicker;

// One person's identity data; Changed is set by any change of its controls.
class MERIDEL_EXPORT TPplDataFr : public QWidget {
  Q_OBJECT
public:
  explicit TPplDataFr(QWidget* parent = nullptr);
  TPersonData data() const;
  void setData(const TPersonData& data);
  bool Changed = false;

private:
  void CompChange() { Changed = true; }
  QLineEdit* TntEdit1;
  QLineEdit* TntEdit2;
  QLineEdit* TntEdit3;
  QLineEdit* TntEdit4;
  QLineEdit* TntEdit13;
  TQorDateTimePicker* TntDateTimePicker1;
  QLineEdit* TntEdit14;
};

class MERIDEL_EXPORT TPplData : public QDialog {
  Q_OBJECT
public:
  explicit TPplData(QWidget* parent = nullptr);
  TPersonTriple persons() const;
  // Loads the frames and clears their Changed flags.
  void setPersons(const TPersonTriple& persons);
  bool anyChanged() const;
  std::array<QString, 3> counts() const;
  void setCounts(const std::array<QString, 3>& counts);

private:
  QTabWidget* TntPageControl1;
  std::array<TPplDataFr*, 3> frames_{};
  std::array<QLineEdit*, 3> countEdits_{};
};

// The pages of a protocol call without dialogs: the protocol page when
// protocol is given, the sheet (on a page of its own after it) when sheet is.
MERIDEL_EXPORT QorPageDocument ProtocolPages(const TProtocolData* protocol, const QStringList* sheet);

// The whole call: with params the employer row, the dialog over ProtData.xml
// (or the employer's data), the file written after "Печат" when a frame
// changed, then the pages; without params the sheet alone. The pages go to
// the modal preview. Errors leave as exceptions, before any page is shown.
MERIDEL_EXPORT void RunProtocolExport(const QStringList* params, const QStringList* sheet);
