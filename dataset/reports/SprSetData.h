#pragma once
// A dataset report: an ordered list of operation elements kept as one XML
// document with root Spravka, and the definition TSprSetData that loads,
// saves and runs it.
//
// Elements: each child of the root is one operation; its OperationIdx (1 to
// 17) decides its kind, its DisplayName is its caption. An element is kept
// as the whole XML text of its own (Settings) and written back unchanged;
// one whose OperationIdx is absent, 0, negative or above 17 is dropped when
// the report is loaded; one that is no integer raises EConvertError.
// OperationIdx 8 is a blank result like 7 and keeps its 8.
//
// Run: the steps work on copies of the source and the parameter table (the
// work tables) in list order, under a progress window with one task per
// element and the stop button "Прекъсване". Most steps call an apply export
// of Gravik, bound by name when the step runs (a missing library or export
// is an error of that step). The first error of a step ends the run; its
// text names the step's caption and is shown once the progress window is
// closed (collected in quiet processing). The stop button ends the run after
// the current step without a message. After an error or a stop the output
// table is still filled and the tables of a menu step still get their
// results back.
//
// Parameter table: none gives a table with one integer field "N"; a table
// with both fields SprMenuFullPathName and SprMenuName is used itself (only
// a run whose parameter table has tag 1 writes into it, and into the
// source: the results of a report started from a menu step); any other is
// copied with those two fields added and is never changed.
//
// Ownership: the caller keeps the source, the parameter table and the
// output; the definition owns its element records and any parameter copy;
// the work tables live for one run.

#include "wenlo_global.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DataSet;
class MemDataSet;
class QorXmlNode;
class TQorInd;
class TSaveBMObj;

// The element kinds held in memory (0 to 15), in OperationIdx order.
enum class TSprElementKind : quint8 {
  Fields = 0,
  GroupBy = 1,
  Params = 2,
  Filter = 3,
  Divide = 4,
  TableResult = 5,
  BlankResult = 6,
  UnRoll = 7,
  Menu = 8,
  SaveBM = 9,
  GoToBM = 10,
  GroupWithRollUp = 11,
  PrivateProc = 12,
  Sort = 13,
  FieldCharacteristics = 14,
  PivotTable = 15
};

// The kind of an OperationIdx; false for one outside 1..17.
WENLO_EXPORT bool SprElementKindOf(int operationIdx, TSprElementKind& kind);
// The kind name shown beside an element's caption ("Групиране", ...).
WENLO_EXPORT QString SprKindName(TSprElementKind kind);

// The root of an XML text given as UTF-8 to the parser; a text that is no
// well-formed XML raises EQorException.
WENLO_EXPORT std::unique_ptr<QorXmlNode> ParseSprXML(const QString& xml);

// An export of Gravik ("Gravik.dll"), bound by name when it is needed; the
// library stays loaded. A missing library or export raises EQorException.
WENLO_EXPORT void* BindGravikExport(const char* name);
template <typename F> F* GravikExport(const char* name)
{
  return reinterpret_cast<F*>(BindGravikExport(name));
}

// The module flag: a host has announced a database connection.
WENLO_EXPORT bool WenloHaveConnection();
WENLO_EXPORT void SetWenloHaveConnection();

// One element of a report.
class WENLO_EXPORT TSprDescrData {
public:
  explicit TSprDescrData(TSprElementKind kind) : Kind(kind) {}

  TSprElementKind Kind;
  QString Caption;  // DisplayName
  QString KindName; // shown beside the caption
  QString Settings; // the element as an XML text of its own
  // Initial export choices of a new Divide element.
  bool ExpBlank = true, ExpEditor = true, ExpExcel = true, ExpOpenOffice = true, ExpHTML = true;
};

using TSprElements = std::vector<std::unique_ptr<TSprDescrData>>;
using TSprSavedPositions = std::vector<std::unique_ptr<TSaveBMObj>>;

class WENLO_EXPORT TSprSetData {
public:
  // addParams: name=value lines; FieldsAddCharacteristicsType is read (a
  // value that is no integer raises EConvertError).
  TSprSetData(DataSet* source, DataSet* params, const QString& addParams);
  ~TSprSetData();
  TSprSetData(const TSprSetData&) = delete;
  TSprSetData& operator=(const TSprSetData&) = delete;

  // Appends the elements of a report text (any root name) and takes its Name
  // when present; recomputes SprMaxTableResultID and SprMaxDivideID over
  // every element at any depth unless the root says DetailSprFromMenu. A
  // text that is no well-formed XML raises EQorException.
  void LoadFromXML(const QString& xml);
  // Appends one operation element (nothing for a kind outside 1..17).
  void AddElement(const QorXmlNode& element);
  // The report as "<Spravka Name=...>" with the elements in list order.
  QString SaveToXML() const;
  // Runs the steps: modal under the progress window, or directly; with out
  // the divide, table-result, blank-result and menu steps are skipped and
  // out receives the final work table (within its own fields when it has any).
  void Run(bool modal, MemDataSet* out);
  // "FieldsAddCharacteristicsType=<n>".
  QString GetAddParamsText() const;

  // The editor's work copies: the source, and the parameter table in use,
  // each with its structure, field properties and rows.
  std::unique_ptr<MemDataSet> CopyOfSource() const;
  std::unique_ptr<MemDataSet> CopyOfParams() const;
  // The editor's preview: runs the elements 0 .. count - 1 over the two
  // copies so that a dialog offers the fields and parameters its element
  // meets at run time. Only the steps that shape the tables run: Fields,
  // GroupBy (2), Params, UnRoll, PrivateProc, Sort, FieldCharacteristics and
  // PivotTable; Filter, Divide, the results, Menu, the positions and the
  // grouping with subtotals are passed over. Params always gives the
  // structure only; Fields, UnRoll and PivotTable give the structure only
  // unless withData. A table may be replaced by a step's result. Errors
  // (a missing export, a failing step) reach the caller.
  void RunStepsAbove(int count, std::unique_ptr<MemDataSet>& source, std::unique_ptr<MemDataSet>& params,
                     bool withData) const;

  TSprElements& Elements() { return elements_; }
  const TSprElements& Elements() const { return elements_; }
  DataSet* Source() const { return source_; }
  // The parameter table in use (the caller's or the definition's own).
  DataSet* ParamData() const { return paramData_; }

  QString ReportName;
  bool DetailSprFromMenu = false;
  int FieldsAddCharacteristicsType = 0;

private:
  bool RunSteps();
  void RunStep(int index, int& nextIndex, bool returning);
  void RecomputeLargestIDs(const QorXmlNode& root);
  void FillOut();
  void CopyBackToCaller();

  DataSet* source_;
  DataSet* paramData_ = nullptr;
  std::unique_ptr<MemDataSet> ownParams_;
  TSprElements elements_;

  // During a run only.
  std::unique_ptr<TQorInd> indicator_;
  std::unique_ptr<MemDataSet> workSource_;
  std::unique_ptr<MemDataSet> workParams_;
  std::unique_ptr<TSprSavedPositions> savedPositions_;
  MemDataSet* out_ = nullptr;
  int sourceTag_ = 0;
  bool error_ = false;
  QString errorText_;
};
