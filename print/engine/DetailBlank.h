#pragma once
// A nested print description printed once for each row of a named table,
// at the element's place in the parent's output: the detail master repeats
// the parent's current master row beside each detail row (detail fields
// under their prefixed names), and the nested run shares the parent's
// canvas, parameters, named tables, variables and text templates. Only the
// copy settings (SinglyPages, CopyType, NumberOfCopies) and the elements
// come from the nested description; every other root setting is the
// parent's.

#include "ExportSignatures.h"
#include "PrintObj.h"

#include <optional>

class MemDataSet;

class LUMENO_EXPORT TDetailBlank : public TPrintObj {
public:
  explicit TDetailBlank(const TPrintContext& context);

  void PrintToReport() override;
  void PrintToText(TTextTarget target) override;

  void LoadFromXML(const QString& text);
  QString SaveToXML() const;

  // Defines the detail master in table and fills it: the master's fields,
  // then the named table's fields prefixed, one row per detail row. Raises
  // "Не е намерена таблица "<name>"!" for a name no named table has, and
  // "Полето "<name>" се среща и в основните данни! Задайте префикс на
  // детайлната бланка." when a prefixed detail field is named like a master
  // field. The detail table ends on the row it stood on.
  void PrepareDetailDataSet(MemDataSet& table, const QString& tableName, const QString& prefix) const;
  // The parent's root with the nested root's copy settings (SinglyPages
  // False, CopyType 0, NumberOfCopies 1 when absent) and the nested root's
  // elements; empty for an empty parent root.
  static QString MergeRootSettings(const QString& parentRoot, const QString& nested);

  QString tableName;
  QString objectName;
  QString prefix;
  QString description; // the nested Print element's text
  QString showInCopies;
  QString parentRoot; // the parent's root element without children
  TNamedTables* tables = nullptr;
  bool fileOperations = true;

private:
  void Run(std::optional<TTextTarget> target);
};
