#pragma once
// Named tables a print description makes itself, printed by Table elements
// like the caller's tables:
//
// TransposeRow (ObjectTypeIdx 14): the current master row turned into a table
//   of one row per field: Code (only for a category other than "Всички"),
//   Field (the display label) and Value; TypeFields chooses the fields
//   (0 all, as text; 1 integers; 2 floats; 3 texts; 4 dates and times).
// FixTable (15): a small table typed into the description (the FixTable
//   document of FixTableU.h); the codes in its cells follow the master row.
// TableOuterData (16): a table filled by a stored report (SourceType 1, with
//   the period FromDate/ToDate as day numbers) or an import definition (2),
//   optionally a detail of the master through its Pair links.
//
// TPrintObjPom is the element that prints nothing; the fixed and outer-data
// tables use one to expand codes in their texts.

#include "PrintObj.h"
#include "PrintValues.h"
#include "lumeno_global.h"

#include <QString>
#include <QVariant>

#include <memory>

class Field;
class MemDataSet;

class LUMENO_EXPORT TPrintObjPom : public TPrintObj {
public:
  explicit TPrintObjPom(const TPrintContext& context) : TPrintObj(context) {}
  void PrintToReport() override {}
  void PrintToText(TTextTarget) override {}
};

class LUMENO_EXPORT TTransposeRow : public TAddTable {
public:
  static QString AllCategories() { return QStringLiteral("Всички"); }
  static QString DefaultObjectName() { return QStringLiteral("Транспониране на реда"); }

  // Nothing for a root other than TransposeRow; TableName, Category and
  // TypeFields are required (EConvertError naming the one missing).
  void LoadFromXML(const QString& text);
  QString SaveToXML() const;
  bool IsAllCategories() const { return Category == AllCategories(); }

  // Makes the table's fields for the master and the categories document (a
  // document that cannot be parsed raises).
  void PrepareFields(DataSet* master, const QString& fieldCategories);
  // The rows of the master's current record.
  void Fill(DataSet* master, const QString& fieldCategories);

  QString Name() const override { return TableName; }
  void Refresh(DataSet* master, DataSet* params, const TNamedTables& tables) override;

  QString ObjectName = DefaultObjectName();
  QString TableName;
  QString Category;
  int TypeFields = 0;
  // The categories document the run hands over.
  QString fieldCategories;
};

class LUMENO_EXPORT TFixTable : public TAddTable {
public:
  static QString DefaultObjectName() { return QStringLiteral("Фиксирана таблица"); }
  explicit TFixTable(const TPrintContext& context);
  ~TFixTable() override;

  // Keeps the element text (the fixed-table document) and reads ObjectName.
  void LoadFromXML(const QString& text);
  // The fields of the document, no rows.
  void PrepareStructure();
  // The rows, each non-empty cell expanded over the current master row.
  void Fill();
  // A cell's text expanded and trimmed; Null when empty.
  QVariant ConvertValue(const QString& value) const;

  QString Name() const override { return ObjectName; }
  void Refresh(DataSet*, DataSet*, const TNamedTables&) override { Fill(); }

  QString ObjectName = DefaultObjectName();
  QString elementText;

private:
  std::unique_ptr<TPrintObjPom> expander_;
};

class LUMENO_EXPORT TTableOuterData : public TAddTable {
public:
  static QString DefaultObjectName() { return QStringLiteral("Таблица (външен източник)"); }
  explicit TTableOuterData(const TPrintContext& context);
  ~TTableOuterData() override;

  void LoadFromXML(const QString& text);
  // Fills the table from its source; false when the source gave nothing
  // (no source, a missing module, a failed report).
  bool Fill();
  // The period text handed to a stored report: "FromDate=<day>" CR LF
  // "ToDate=<day>"; empty without both dates or when one is no date.
  QString PeriodParameters() const;

  QString Name() const override { return ObjectName; }
  // Filled once per run; the master link follows the master's row.
  void Refresh(DataSet*, DataSet*, const TNamedTables&) override {}

  QString ObjectName = DefaultObjectName();
  QString elementText;
  int SourceType = 0;
  int SourceID = 0;

private:
  std::unique_ptr<TPrintObjPom> expander_;
  DataSet* master_ = nullptr;
};
