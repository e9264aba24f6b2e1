#pragma once
// The active-row look dialog "Настройки на цветове за активния ред": the
// kind (constant colour, dimmed, none), the four colours and the dimming
// level of a grid. "Стандартни настройки" restores the grid's reference
// values (the last values set through the grid's properties).

#include "corvex_global.h"

#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QVariant>

class QLabel;
class QSpinBox;
class QPushButton;
class TQorDBGrid;

// A colour box: standard colours by name; a colour not in the list is added
// as a custom entry, so a stored colour is shown and kept.
class CORVEX_EXPORT TQorColorBox : public QComboBox {
  Q_OBJECT
public:
  explicit TQorColorBox(QWidget* parent = nullptr);
  void SetColor(const QColor& color);
  QColor Color() const;
};

class CORVEX_EXPORT TQorDBGridNewRowSelectSettings : public QDialog {
  Q_OBJECT
public:
  explicit TQorDBGridNewRowSelectSettings(TQorDBGrid* grid, QWidget* parent = nullptr);
  // The grid's six values from the controls (reference values untouched).
  void ApplyToGrid();
  void cboxKindChange();
  void btnDefaultClick();

  QComboBox* cboxKind;
  QLabel* lblColor;
  QLabel* lblFontColor;
  TQorColorBox* clbColor;
  TQorColorBox* clbFontColor;
  TQorColorBox* clbHighlightColor;
  TQorColorBox* clbHighlightFontColor;
  QSpinBox* seDim;
  QPushButton* btnDefault;
  QPushButton* btnOK;
  QPushButton* btnCancel;

private:
  TQorDBGrid* grid_;
  QHash<QString, QVariant> ref_;
};
