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

#include "DataElements.h"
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

// Runs the element the designer edits (TTransposeRowElement, read the
// engine's way).
class LUMENO_EXPORT TTransposeRow : public TAddTable {
public:
  static QString AllCategories() { return QStringLiteral("Всички"); }
  static QString DefaultObjectName() { return TTransposeRowElement::DefaultName(); }

  // Nothing for a root other than TransposeRow; TableName, Category and
  // TypeFields are required (EConvertError naming the one missing).
  void LoadFromXML(const QString& text);
  // The element's text as the designer writes it.
  QString SaveToXML() const { return element.ToXML(); }
  bool IsAllCategories() const { return element.category == AllCategories(); }

  // Makes the table's fields for the master and the categories document (a
  // document that cannot be parsed raises).
  void PrepareFields(DataSet* master, const QString& fieldCategories);
  // The rows of the master's current record.
  void Fill(DataSet* master, const QString& fieldCategories);

  QString Name() const override { return element.tableName; }
  void Refresh(DataSet* master, DataSet* params, const TNamedTables& tables) override;

  TTransposeRowElement element = TTransposeRowElement::RunDefaults();
  // The categories document the run hands over.
  QString fieldCategories;
};

class LUMENO_EXPORT TFixTable : public TAddTable {
public:
  static QString DefaultObjectName() { return FixTableDefaultName(); }
  explicit TFixTable(const TPrintContext& context);
  ~TFixTable() override;

  // Keeps the element text (the fixed-table document) and reads ObjectName
  // as the designer names it (FixTableElementName); a text that is not XML
  // raises.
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

// Runs the element the designer edits (TTableOuterDataElement, read the
// engine's way).
class LUMENO_EXPORT TTableOuterData : public TAddTable {
public:
  static QString DefaultObjectName() { return TTableOuterDataElement::DefaultName(); }
  explicit TTableOuterData(const TPrintContext& context);
  ~TTableOuterData() override;

  // Raises for a text that is not XML; the root's name is not looked at.
  void LoadFromXML(const QString& text);
  // Fills the table from its source; false when the source gave nothing
  // (no source, a missing module, a failed report).
  bool Fill();
  // The period text handed to a stored report: "FromDate=<day>" CR LF
  // "ToDate=<day>"; empty without both dates or when one is no date.
  QString PeriodParameters() const;

  QString Name() const override { return element.objectName; }
  // Filled once per run; the master link follows the master's row.
  void Refresh(DataSet*, DataSet*, const TNamedTables&) override {}

  TTableOuterDataElement element;

private:
  std::unique_ptr<TPrintObjPom> expander_;
  DataSet* master_ = nullptr;
};
