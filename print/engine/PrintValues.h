#pragma once
// Values and tables a print description computes itself.
//
// TNewValue (NewValue element): one assignment a line, a name, "=" and an
// expression expanded like a text box's words; each result is stored as a
// variable before the next line is expanded. The run's own variables are
// never overwritten (names compared without regard to letter case).
//
// ReplaceCodes: the plain replacement of F., FN., P., PN. and V. codes by
// values and labels, names matched with their exact letter case, without
// formats and template functions.
//
// TUserTable (UserTable element): a further named table made by running a
// dataset report over a named table, with the description's parameters and
// the current master row as the report's parameters.

#include "ExportSignatures.h"
#include "PrintObj.h"

class MemDataSet;

class LUMENO_EXPORT TNewValue : public TPrintObj {
public:
  explicit TNewValue(const TPrintContext& context) : TPrintObj(context) {}
  QStringList lines;
  void Evaluate();
  void PrintToReport() override { Evaluate(); }
  void PrintToText(TTextTarget) override { Evaluate(); }
};

LUMENO_EXPORT QString ReplaceCodes(const QString& text, DataSet* master, DataSet* params,
                                   const TPrintVariables* variables);
// The same codes, found from left to right, with their values held apart
// from the written text (ValueText.h): a value is never read again for codes,
// and the additional parameters' values (chosen by the person running the
// print) and the program's own variables (TPrintVariables::isOwn) are marked
// as chosen. For paths (PathWithValues).
LUMENO_EXPORT TValueText HeldCodes(const QString& text, DataSet* master, DataSet* params,
                                   const TPrintVariables* variables);

// An element that fills a named table the run made for it.
class LUMENO_EXPORT TAddTable {
public:
  virtual ~TAddTable() = default;
  // The name the run registers the table under.
  virtual QString Name() const = 0;
  // Fills the table again from the current master row.
  virtual void Refresh(DataSet* master, DataSet* params, const TNamedTables& tables) = 0;
  MemDataSet* dataSet = nullptr;
};

class LUMENO_EXPORT TUserTable : public TAddTable {
public:
  QString tableName;
  QString modelTable;
  QString report; // the Spravka element's text; empty: the empty report
  QString objectName = DefaultObjectName();
  static QString DefaultObjectName() { return QStringLiteral("Дефиниция на таблица"); }

  // The element text: attributes ObjectTypeIdx, ObjectName, TableName and
  // ModelTable, the report as the one child. A missing TableName or
  // ModelTable raises EConvertError.
  void LoadFromXML(const QString& text);
  QString SaveToXML() const;

  // One row: a P<name> field per parameter field and an F<name> field per
  // master field, holding their current values. The caller owns it.
  std::unique_ptr<MemDataSet> BuildSourceTable(DataSet* master, DataSet* params) const;
  // The report's result over model, into dataSet.
  void Fill(DataSet* master, DataSet* model, DataSet* params);
  // The designer's edit of the report over model.
  void DescribeReport(DataSet* master, DataSet* model, DataSet* params);
  // The report editor's save: keeps the text; an error is shown and gives false.
  bool StoreReport(const QString& reportXML);

  QString Name() const override { return tableName; }
  void Refresh(DataSet* master, DataSet* params, const TNamedTables& tables) override;
  // The named table of the model; "Не е намерена таблица "<name>"!" when
  // there is none.
  DataSet* FindModel(const TNamedTables& tables) const;

private:
  QString ReportOrEmpty() const;
};
