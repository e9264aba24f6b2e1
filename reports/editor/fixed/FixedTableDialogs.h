#pragma once
// The small dialogs of the fixed-table tab:
//   TNewTable  "Нова таблица": column and row counts of a new table (4 × 4).
//   TPosChoose "Избор на позиция": where a new row or column goes (index 0
//              before, 1 after, 2 at the end; the third preselected).
//   TColumnProp "Характериски на колона": type, label, width, format and
//              visibility of one column ("Запази" writes, "Отказ" does not).
// A column's properties are read and written without a window through
// TColumnProperties.

#include "vaziruv_global.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class Field;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class VAZIRUV_EXPORT TNewTable : public QDialog {
  Q_OBJECT
public:
  explicit TNewTable(QWidget* owner = nullptr);
  QSpinBox* ColumnCount; // "Брой на колоните"
  QSpinBox* RowCount;    // "Брой на редовете"
  QPushButton* OkButton;
  QPushButton* CancelButton;
};

class VAZIRUV_EXPORT TPosChoose : public QDialog {
  Q_OBJECT
public:
  explicit TPosChoose(QWidget* owner = nullptr);
  // Replaces the three items; the third becomes chosen.
  void SetItems(const QStringList& items);
  QStringList Items() const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;
  QPushButton* OkButton;
  QPushButton* CancelButton;

private:
  QButtonGroup* group_;
};

// The column types of a fixed table (Tag 1 .. 5).
VAZIRUV_EXPORT const QStringList& FixedColumnTypeNames();

struct VAZIRUV_EXPORT TColumnProperties {
  QString name;
  QString label;
  int type = 1; // 1 text, 2 integer, 3 float, 4 date, 5 row number
  QString width;
  QString format;
  bool visible = true;

  // Name, trimmed label, type from the absolute Tag, width (line 1 of the
  // carrier, "10" without one), format (line 2), visible unless the Tag is negative.
  static TColumnProperties Read(const Field& field);
  // Tag = type, negated when hidden; the label or one blank; carrier = width CR format.
  void Write(Field& field) const;
  // The format applies to integer, float and date columns.
  static bool FormatApplies(int type) { return type >= 2 && type <= 4; }
};

class VAZIRUV_EXPORT TColumnProp : public QDialog {
  Q_OBJECT
public:
  TColumnProp(QWidget* owner, Field* field);
  QLineEdit* RealName;  // "Истинско име", read-only
  QLineEdit* UserName;  // "Потребителско име"
  QComboBox* Kind;      // "Тип"
  QLineEdit* Width;     // "Ширина"
  QLineEdit* Format;    // "Формат"
  QComboBox* Visible;   // "Видимо": "Да" / "Не"
  QPushButton* SaveButton;   // "Запази"
  QPushButton* CancelButton; // "Отказ"

private:
  void save();
  Field* field_;
};
