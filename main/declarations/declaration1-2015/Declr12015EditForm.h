#pragma once
// TDeclr12015Edit: the modal record editor of Declaration 1 - 2015
// ("Редакция"). It edits the current record of the caller's data set, which
// the caller has put in insert or edit mode: the edits show the record's
// values when the editor opens and "Запис" writes them into the record's
// fields before it closes with OK; "Отказ" closes with Cancel and changes
// nothing. The caller posts on OK and cancels otherwise. Three tabs
// ("Общи данни", "Дни и часове", "Суми и проценти"); it opens on
// "Дни и часове". Each edit's objectName is "ed" + the field name; the two
// drop-down lists are "cbF5L" and "cbF56L". Numbers take a decimal comma or
// point; a wrong number is named with what is expected and changes nothing.

#include <QDialog>

class DataSet;
class QLineEdit;
class TCodeListCombo;
class QTabWidget;

class TDeclr12015Edit : public QDialog {
  Q_OBJECT
public:
  TDeclr12015Edit(DataSet& record, QWidget* parent = nullptr);
  QTabWidget* PageControl1;
  QLineEdit* edit(const QString& fieldName) const;
  // The code lists; a stored code a list lacks is shown and kept.
  TCodeListCombo* cbF5L;
  TCodeListCombo* cbF56L;

  void accept() override;

private:
  QWidget* page(const QStringList& fields, bool withLists);
  QWidget* pageOf(QWidget* w) const;
  DataSet& record_;
};
