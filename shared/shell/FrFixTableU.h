#pragma once
// The fixed-table editor frame TFrFixTable (a tool bar, the grid over the
// table's rows with its status bar and navigator) and its two dialogs:
// TFixTNew ("Нова фиксирана таблица": numbers of columns and rows) and
// TFixTField (one column's settings, for adding or changing it). The table
// itself and every change of it live in TFixTableEditor (FixTableU.h).

#include "FixTableU.h"
#include "corvex_global.h"

#include <QDialog>
#include <QFrame>

#include <functional>
#include <memory>

class DataSource;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolBar;
class TQorDBGrid;
class TUStatusBarSec;

class CORVEX_EXPORT TFixTNew : public QDialog {
  Q_OBJECT
public:
  explicit TFixTNew(QWidget* parent = nullptr);
  QSpinBox* ColumnCount;
  QSpinBox* RowCount;
};

class CORVEX_EXPORT TFixTField : public QDialog {
  Q_OBJECT
public:
  // The place list is shown for adding only.
  enum Place { BeforeCurrent, AfterCurrent, AtStart, AtEnd };
  TFixTField(QWidget* parent, bool adding);
  void SetValues(const TFixTFieldValues& values);
  TFixTFieldValues Values() const;
  Place InsertPlace() const;
  // The format edit's key rule: only backspace, "." and "0"; "." needs a "0"
  // and no "." already; a "0" is refused while the text has no "." and its
  // first "0" is its first character.
  static bool FormatKeyAccepted(const QString& text, QChar key);

  QLineEdit* FieldName;
  QLineEdit* Caption;
  QComboBox* Type;
  QSpinBox* Width;
  QCheckBox* Visible;
  QLineEdit* Format;
  QComboBox* PlaceList;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class CORVEX_EXPORT TFrFixTable : public QFrame {
  Q_OBJECT
public:
  explicit TFrFixTable(QWidget* parent = nullptr);
  ~TFrFixTable() override;

  TFixTableEditor Editor;
  TQorDBGrid* Grid;
  TUStatusBarSec* StatusBar;
  QToolBar* ToolBar;
  QAction* ActNew;
  QAction* ActLoad;
  QAction* ActSave;
  QAction* ActAddField;
  QAction* ActDeleteField;
  QAction* ActFieldSettings;

  bool ColumnEditButtons() const { return Editor.ColumnEditButtons; }
  void SetColumnEditButtons(bool on);
  bool Modified() const { return Editor.Modified(); }
  void SetModify(bool modified) { Editor.SetModify(modified); }
  std::function<void(bool modified)> OnModify;

  // The document of the table, in the grid's column order; saved to the file
  // when a name is given.
  QString PrepareXMLFixTable(const QString& fileName = QString());
  bool LoadByXMLFixTable(const QString& xml, const QString& fileName = QString());

  // The file dialogs (replaceable in tests): an empty name cancels.
  std::function<QString(QWidget* parent, bool save)> AskFileName;

  // The tool bar's commands.
  void NewTable();
  void LoadFromFile();
  void SaveToFile();
  void AddField();
  void DeleteField();
  void FieldSettings();

private:
  void rebuildColumns();
  QString selectedFieldName() const;
  std::unique_ptr<DataSource> source_;
};
