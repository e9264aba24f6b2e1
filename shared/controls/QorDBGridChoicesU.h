#pragma once
// Column choices of TQorDBGrid. Each grid gets a TQorDBGridChoices (a child
// object, made when the grid is made) holding its column choices
// (TQorChoiceItem: a list of records of another data set shown in the choice
// pop-up, found by the column's field name), its date-time choices
// (TDateTimeChoiceItem: the time picker) and the join display values (field
// name=text lines a host fills to show texts for key fields while a row is
// edited). It answers the grid's in-place editor through the grid's
// StateHooks: which buttons the editor shows, what its drop-down and push
// buttons do (a date field without a choice opens the calendar), and that
// typing, Backspace, Delete, paste, Alt+Down and Ctrl+Enter in a choice
// column go to the choice instead of the cell. A join choice (uckJoinFd)
// writes only the key and keeps the text the cell shows while the row is
// edited; the texts are dropped when the data set returns to browsing.

#include "corvex_global.h"

#include "DateChoiceU.h"
#include "QorChoiceBaseU.h"
#include "QorDBEditU.h"
#include "TimeChoiceU.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class DataSet;
class DataSource;
class QLineEdit;
class TQorDBGrid;
class TQorDBGridChoices;

class CORVEX_EXPORT TQorChoiceItem : public TQorChoiceBase {
public:
  explicit TQorChoiceItem(TQorDBGridChoices* owner);

  QString KeyField;     // key field of the grid's data set
  QString DisplayField; // the field whose column this choice serves
  TQorChoiceKind Kind = uckLookupFd;
  bool SupportsMultiEditInGrid = false;

  TQorDBGrid* Grid() const;
  DataSet* GetDataSet() const; // the grid's data set
  // DisplayField, or "QorChoice %d" with the index when it is blank.
  QString GetDisplayName(int index) const;

  // Events (Sender = this item).
  std::function<void(TQorChoiceItem&, const QVariant& key, const QVariant& display)> OnManualUpdate;
  std::function<void(TQorChoiceItem&)> OnManualClear;
  std::function<void(const QString& filterText, QVariant& key, QVariant& display, bool& doUpdate)> OnNoRecords;
  std::function<void(TQorChoiceItem&)> BeforeChoice, AfterChoice, BeforeClear, AfterClear;
  std::function<void(TQorChoiceItem&)> OnCtrlBtnClick; // its presence shows the push button
  std::function<void(TQorChoiceItem&)> ForFillChDataSet;
  std::function<void(TQorChoiceItem&, bool& stayActive)> ForFillInactiveChDataSet;
  // The grid's Ctrl+V hands each piece meant for this choice's column to it
  // instead of writing the field (the handler writes what it wants; a
  // failure it throws counts as the piece's field error).
  std::function<void(TQorChoiceItem&, const QString& pasteText)> OnPasteFromClipBoard;

  // The join display text and whether it was set (the cell then shows it).
  QString JoinDisplayValue;
  bool JoinValueSet = false;
  // A choice took a record.
  bool Chosen = false;

  // Opens the pop-up at the current cell (the filter edit gets text, caret
  // and selection).
  void Execute();
  void ExecuteWithFilter(const QString& text, int caret, int selLength = 0);
  void Return(TReturnProcFlag flag);
  void MakeChoice(const QString& filterText, TReturnProcFlag flag);
  void Clear();
  // The push button and Ctrl+Enter; false without OnCtrlBtnClick.
  bool DoCtrlBtnClick();
  // Sets the join text of a key the choice data set holds (after a form
  // made the record); nothing for a key it does not hold.
  void SetJoinDisplayValueByKey(const QVariant& key);

private:
  void prepare();
  void ensureEdit();
  TQorDBGridChoices* owner_;
};

enum TDateTimeChoiceKind { dtckDateTime, dtckDate, dtckTime };

class CORVEX_EXPORT TDateTimeChoiceItem {
public:
  explicit TDateTimeChoiceItem(TQorDBGridChoices* owner);
  ~TDateTimeChoiceItem();
  TDateTimeChoiceItem(const TDateTimeChoiceItem&) = delete;
  TDateTimeChoiceItem& operator=(const TDateTimeChoiceItem&) = delete;

  QString Field;
  TDateTimeChoiceKind Kind = dtckDateTime;
  int TimeHourInc = 1;
  int TimeMinuteInc = 1;
  DataSet* GetDataSet() const;
  QString GetDisplayName(int index) const;

  // dtckTime: the time picker at the current cell; the other kinds say that
  // the function is being developed.
  void Execute();
  void Return(TReturnProcFlag flag);
  TTimeChoice* OpenPicker() const { return picker_; }

private:
  TQorDBGridChoices* owner_;
  QPointer<TTimeChoice> picker_;
};

class CORVEX_EXPORT TQorDBGridChoices : public QObject {
  Q_OBJECT
public:
  explicit TQorDBGridChoices(TQorDBGrid* grid);
  ~TQorDBGridChoices() override;
  TQorDBGrid* Grid() const { return grid_; }

  TQorChoiceItem* AddChoice();
  int ChoiceCount() const { return int(choices_.size()); }
  TQorChoiceItem* Choice(int index) const { return choices_.at(std::size_t(index)).get(); }
  // The first item whose DisplayField equals the name exactly; nullptr when none.
  TQorChoiceItem* GetItemByDisplayField(const QString& fieldName) const;
  TDateTimeChoiceItem* AddDateTimeChoice();
  TDateTimeChoiceItem* GetItemByField(const QString& fieldName) const;
  // Drops the join texts of the join and manual choices and empties the list.
  void ClearJoinDisplayData();
  QStringList& GetJoinDisplayValuesSL() { return joinValues_; }

  // The choices of the selected column.
  TQorChoiceItem* ColumnChoice() const;
  TDateTimeChoiceItem* ColumnDateTimeChoice() const;

  bool DoAltArrowDownIfQorChoice();
  bool DoCtrlEnterIfQorChoice();
  bool ClearIfQorChoice();
  // The calendar for the selected date field.
  void ExecuteDateChoice();
  void ReturnDateChoice(TReturnProcFlag flag);
  TDateChoice* OpenCalendar() const { return calendar_; }

  // The text a cell shows while its row is edited; false when none.
  bool CellText(int row, const QString& fieldName, QString& text);

private:
  void installHooks();
  void watchDataSource();
  bool dateFieldSelected() const;

  TQorDBGrid* grid_;
  std::vector<std::unique_ptr<TQorChoiceItem>> choices_;
  std::vector<std::unique_ptr<TDateTimeChoiceItem>> dateTimeChoices_;
  QStringList joinValues_;
  QPointer<TDateChoice> calendar_;
  QPointer<DataSource> watched_;
  QMetaObject::Connection watchConnection_;
};

// The column choices of a grid (every grid has them).
CORVEX_EXPORT TQorDBGridChoices* QorDBGridChoices(const TQorDBGrid* grid);
