#pragma once
// TPrintTableOuterData: the dialog of a table read from an outer source
// ("Добавяне на Таблица (външен източник)", edit "Редакция на Таблица
// (външен източник)"): the name, the source kind ("Справка" 1 or "Импорт"
// 2), the source chosen by its push button, the dates (shown for a stored
// report only) and on the page "Полета за връзка" the pairs of a master
// field ("Главна таблица") and a field of the source ("Детайлна таблица"),
// each chosen with its ellipsis button.

#include "lumeno_global.h"

#include "DataElements.h"

#include <QDialog>

class DataSet;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;
class TDesignerContext;

class LUMENO_EXPORT TPrintTableOuterData : public QDialog {
  Q_OBJECT
public:
  TPrintTableOuterData(TDesignerContext& designer, bool editing = false);

  QLineEdit *editObjectName = nullptr, *eSourceID = nullptr, *eFromDate = nullptr, *eToDate = nullptr;
  QComboBox* eType = nullptr;
  QToolButton* btnSourceID = nullptr;
  QWidget* pnlDates = nullptr;
  QTableWidget* QorDBGrid2 = nullptr;
  QToolButton *btnMasterField = nullptr, *btnDetailField = nullptr, *btnAddPair = nullptr, *btnDeletePair = nullptr;
  QPushButton *btnAdd = nullptr, *btnCancel = nullptr;

  // The source kind's key (0 when none) and the source's ID (0 when none).
  int SourceKind() const;
  int SourceID() const { return sourceID_; }
  // Changing the kind clears the source and shows the dates for kind 1.
  void SourceKindChanged();
  // The push button of the source.
  void ChooseSource();
  // The ellipsis buttons: a field of the master data set or of the source
  // into the current pair.
  void ChooseMasterField();
  void ChooseDetailField();
  // A pair row after the last; the current row removed.
  void AddPair();
  void DeletePair();

  void LoadFromXML(const QString& text);
  QString SaveToXML() const;

private:
  void setPairCell(int column, const QString& fieldName);
  TDesignerContext& designer_;
  int sourceID_ = 0;
  QString categories_;
};

// A field of dataSet chosen in the common chooser "Избор на поле" (number
// 194): ID the field's position, "Физическо име" its name, "Потребителско
// име" its label. Empty when the data set has no fields or nothing was chosen.
LUMENO_EXPORT QString ChooseFieldOfDataSet(DataSet* dataSet);
