#pragma once
// Calculated objects of a report's fixed table: named numbers computed over
// the report's result table.
//
// Text of an object: "name := definition". Aggregate form (IsExpression
// false): "name := FUNC[field(condition)]" or "name := FUNC[field]", FUNC one
// of SUM, AVG, COUNT, MIN, MAX, FIRST, LAST; the condition is a filter
// expression of the data set (DataSetFilterExpr.h). Expression form: a
// formula of the reports' interpreter over other objects (by name), NOW,
// FROMDATE and TODATE, with Round, abs, DD, MM and YY.
//
// Evaluation: an aggregate walks the data set's records that pass the
// condition (the data set's own filter text and Filtered state are put back
// afterwards). MIN starts at 2147483647 and MAX at -2147483647; AVG over no
// records is 0. An expression asks for other objects' values and evaluates
// them first when they have none; an object being evaluated reads 0 (so a
// reference cycle ends). Errors of the interpreter go to the caller.
//
// Ini form: section "TListOfObjects"N with "ObjCount", and one section
// "TSingleObject"i per object with "IsExpression" and "Expression".

#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class DataSet;
class TListOfObjects;
class TQorIniFile;

// The host functions of the reports' formulas: "ROUND" (halves away from
// zero), "ABS", "DD", "MM", "YY" (of x as a day number; 0 when x is no
// date); other names leave x unchanged. The name comes upper-cased.
VAZIRUV_EXPORT void PerformReportFunction(const QString& name, double& x);
// The function names the reports' interpreters are given.
VAZIRUV_EXPORT const QStringList& ReportFunctionNames();
// Today's day number (GlobalUClock), whole.
VAZIRUV_EXPORT double TodayDayNumber();

class VAZIRUV_EXPORT TSingleObject {
public:
  explicit TSingleObject(TListOfObjects* owner);

  TListOfObjects* Owner() const { return owner_; }
  const QStringList& Text() const { return text_; }
  QString Name() const { return name_; }
  bool IsExpression = false;
  QString Expression() const { return expression_; }
  QString FieldName() const { return fieldName_; }
  // 1 SUM, 2 AVG, 3 COUNT, 4 MIN, 5 MAX, 10 FIRST, 11 LAST; 9 before parsing.
  int Kind() const { return kind_; }
  bool Busy() const { return busy_; }

  // Stores and parses the text in the form IsExpression selects; raises
  // EQorException: "Липсва \":=\" в израза!", "Името \"<name>\" е
  // недопустимо!", "Function name \"<FUNC>\" is not valid!".
  void SetText(const QStringList& text);
  void SetText(const QString& text) { SetText(text.split(QLatin1Char('\n'))); }

  // Computes the value over the data set (an aggregate) or the formula; an
  // aggregate whose field the data set lacks, or a nameless object, gives
  // false and keeps its value.
  bool Evaluate(DataSet* dataSet);
  bool HasValue() const { return value_.has_value(); }
  double AsFloat() const { return value_.value_or(0); }
  // The value as a general float ("." as decimal point); empty when none.
  QString AsText() const;
  void ClearValue() { value_.reset(); }

  // Owner, IsExpression and text of the source, renamed "CopyOf" + its name.
  void Assign(const TSingleObject& source);
  void Rename(const QString& newName);

  void LoadFromIni(int index, const TQorIniFile& ini);
  void SaveToIni(int index, TQorIniFile& ini) const;

private:
  double aggregate(DataSet& dataSet, const QString& fieldName) const;
  double evaluateExpression();

  TListOfObjects* owner_;
  QStringList text_;
  QString name_;
  QString expression_;
  QString fieldName_;
  int kind_ = 9;
  std::optional<double> value_;
  bool busy_ = false;
};

class VAZIRUV_EXPORT TListOfObjects {
public:
  TListOfObjects() = default;
  TListOfObjects(const TListOfObjects&) = delete;
  TListOfObjects& operator=(const TListOfObjects&) = delete;

  // The data set the aggregates run over (not owned).
  DataSet* dataSet = nullptr;

  int Count() const { return int(items_.size()); }
  TSingleObject* At(int index) const { return items_.at(std::size_t(index)).get(); }
  // The new index, or -1 (the object freed) when its name is taken.
  int AddUnique(std::unique_ptr<TSingleObject> object);
  int IndexOfName(const QString& name) const;
  TSingleObject* FindByName(const QString& name) const;
  void Delete(int index);
  void Clear() { items_.clear(); }
  void ClearValues();

  void LoadFromIni(int number, const TQorIniFile& ini);
  void SaveToIni(int number, TQorIniFile& ini) const;

  // An object is evaluated inside the evaluation of the object that names
  // it; a chain of more than MaxChainDepth objects raises an error naming
  // the chain. EnterEvaluation raises it, LeaveEvaluation ends a link.
  static constexpr int MaxChainDepth = 200;
  void EnterEvaluation(const QString& name);
  void LeaveEvaluation() { chain_.removeLast(); }

private:
  std::vector<std::unique_ptr<TSingleObject>> items_;
  QStringList chain_; // the names of the objects being evaluated, outermost first
};
