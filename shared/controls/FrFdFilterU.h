#pragma once
// The field filter of TQorDBGrid: one small box per chosen field in the
// grid's filter box, each holding one value picked from the field's values
// (or "(Без стойност)" / "(Със стойност)") with its own check box. The
// boxes' values live in the one row of a memory table (FmemFdFilter), one
// wide-string field per box named after the grid field; a field's tag is 1
// while its box is ticked. Posting that row applies the grid's filters, whose
// row acceptance asks FilterAccept. Ctrl+F11 and dragging a column onto the
// grid add the current column's field; a box's close button removes it (a
// queued call: the box is destroyed). The field chooser sets the boxes
// through the grid's FdFilterFieldNames; the grid's store keeps them in its
// "FdFilter" section. A host's OnSpecialFdFilter takes the field filter over.

#include "corvex_global.h"

#include "MemDataSet.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class DataSource;
class Field;
class QCheckBox;
class QToolButton;
class QorXmlNode;
class TFdFilter;
class TQorDBEdit;
class TQorDBGrid;

class CORVEX_EXPORT TFrFdFilter : public QFrame {
  Q_OBJECT
public:
  static constexpr int MinWidth = 100;
  TFrFdFilter(QWidget* parent, TFdFilter* owner, const QString& fieldName);
  ~TFrFdFilter() override;
  QString FieldName() const { return fieldName_; }

  QCheckBox* CBFilter;
  TQorDBEdit* ChoiceEdit;
  QToolButton* CloseButton;
  MemDataSet memChoice; // the box's choice list

  // The check box from the field's tag, without its handler.
  void SetCBFilterCheckedByField();
  void UncheckCBFilter(bool applyNow);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TFdFilter* owner_;
  QString fieldName_;
};

class CORVEX_EXPORT TFdFilter : public QObject {
  Q_OBJECT
public:
  static inline const QString NoValue = QStringLiteral("(Без стойност)");
  static inline const QString AnyValue = QStringLiteral("(Със стойност)");

  explicit TFdFilter(TQorDBGrid* grid);
  ~TFdFilter() override;
  TQorDBGrid* Grid() const { return grid_; }

  // The fields that have a box, in box order.
  QStringList FieldList;
  MemDataSet* FmemFdFilter() const { return table_.get(); }
  DataSource* DsFilter() const { return dsFilter_.get(); }
  // True when no box is both filled and ticked.
  bool FlagAllTurnOff = true;
  // A host's own field filter (special mode): its presence switches the
  // boxes out of the row acceptance; every application of the grid's filters
  // calls it (posting the boxes' values applies them), and it reads the
  // boxes' values itself.
  std::function<void(TQorDBGrid&)> OnSpecialFdFilter;
  // Fills a box's choice list in special mode (flagFill: the table is the list).
  std::function<void(const QString& fieldName, MemDataSet& table, bool& flagFill)> OnSpecialFdFilterFillChTbl;

  // Ctrl+F11 and a dropped column: a field with a box takes the field's
  // current value (and is ticked); another gets a new box.
  void AddFdFilterFromGrid(Field* field);
  // Removes the box at index (a negative index does nothing) and applies.
  void RemoveFieldFromFdFilter(int index);
  // The box's close button: the grid takes the focus, then the box goes.
  Q_INVOKABLE void WMRemoveFieldFromFdFilter(int index);
  // Rebuilds every box from FieldList; with initValues boxes that existed
  // keep their values and ticks and new ones take the grid's current value.
  void RefreshFdFilterInfo(bool initValues);
  void ClearFdFilterInfo() { FieldList.clear(); }
  bool FilterAccept() const;
  bool GetStandartFiltered() const;
  bool GetSpecialFiltered() const { return bool(OnSpecialFdFilter); }
  void SetFlagAllTurnOff();
  void ApplyCheckBoxes();
  void GetFiltersList(QStringList& list) const;
  int GetIndexByFdName(const QString& name) const { return FieldList.indexOf(name); }
  bool FieldExistInList(const QString& name) const { return FieldList.contains(name); }
  // Copies each box's value into the same field of the grid's current row
  // (missing and read-only fields skipped).
  void SetFilterValuesOnNewRecord();
  // The choice list of a box: the two fixed entries, then the field's values.
  void FillChoice(TFrFdFilter& frame);
  const std::vector<QPointer<TFrFdFilter>>& Frames() const { return frames_; }
  TFrFdFilter* Frame(const QString& fieldName) const;
  // The grid's "FdFilter" section.
  void PrepareStore(QorXmlNode& node) const;
  bool LoadStore(const QorXmlNode& node);
  // Posts the row of values (applies the filters).
  void PostValues();

private:
  void finalize();
  void prepareChoice(bool initValues);
  void afterPost();
  void applyFilters();
  void runSpecialFdFilter();

  TQorDBGrid* grid_;
  std::unique_ptr<MemDataSet> table_;
  std::unique_ptr<DataSource> dsFilter_;
  std::vector<QPointer<TFrFdFilter>> frames_;
  bool afterPostOn_ = true;
  bool inSpecialFdFilter_ = false;
};

// The field filter of a grid (every grid has one).
CORVEX_EXPORT TFdFilter* QorDBGridFdFilter(const TQorDBGrid* grid);
