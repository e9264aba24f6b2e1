#pragma once
// Field settings of a data set: how its fields are shown (captions,
// visibility, display formats and widths), kept as a "FieldsSettings"
// document:
//
//   <FieldsSettings>
//     <Manual>  one element per field, named by the field, with DisplayLabel
//               (absent when none), Visible ("True"/"False"), DisplayFormat
//               (absent when none) and DisplayWidth
//     <Auto>    one element per automatic setting ("Auto1", ...; the names
//               are not read) with Kind (1-23), SubKind (the document view
//               of kind 20), SubKindString (the procedure of kind 23) and
//               Name (the caption in the dialog's list)
//
// SetDataSetFields applies a document: the automatic settings in order, then
// the manual ones, so a manual setting beats every automatic one and a later
// automatic setting beats an earlier one. Kinds 1-22 are the presets of the
// nomenclature framework, called through one table (FieldsSettingsKinds);
// a kind whose preset is not there applies nothing. Kind 23 applies the rows
// of a registered host procedure returning rows (HostLayerU.h); its name must
// be a plain identifier and is never put into SQL text.
//
// TFieldsSettingsModel is what the dialog "Настройка на полета" edits
// (SetDataSetFieldsU.h shows it): one grid row per field and the list of
// automatic settings; LoadFields reads a document, PrepareXML writes it.

#include "MemDataSet.h"
#include "corvex_global.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A preset of the automatic settings: the data set and the setting's SubKind.
using TFieldsSettingsPreset = std::function<void(DataSet& dataSet, int subKind)>;

struct TFieldsSettingsKind {
  int Kind;
  const char* Caption; // the menu item
  const char* Group;   // the submenu; nullptr for a top-level item
  TFieldsSettingsPreset Preset;
};

inline constexpr int FieldsSettingsDocViewKind = 20;
inline constexpr int FieldsSettingsProcedureKind = 23;

// The 23 kinds in menu order.
CORVEX_EXPORT const std::vector<TFieldsSettingsKind>& FieldsSettingsKinds();
// Puts the preset of a kind 1-22 into the table (an empty function removes it).
CORVEX_EXPORT void SetFieldsSettingsPreset(int kind, TFieldsSettingsPreset preset);

// Applies the document to the data set; nothing for a null data set or an
// empty text. Any error ends the applying and shows the warning "Възникнала е
// грешка при настройка на полета!" with the error as details; the settings
// applied before it stay, nothing reaches the caller.
CORVEX_EXPORT void SetDataSetFields(DataSet* dataSet, const QString& xml);

// One item of the automatic list.
struct TAutoSetFieldsObj {
  int Kind = 0;
  int SubKind = 0;
  QString SubKindString;
};
struct TAutoSetFieldsItem {
  QString Caption;
  TAutoSetFieldsObj Settings;
};

class CORVEX_EXPORT TFieldsSettingsModel {
public:
  static constexpr const char* AddCharPrefix = "AddChar_";

  TFieldsSettingsModel();
  ~TFieldsSettingsModel();
  TFieldsSettingsModel(const TFieldsSettingsModel&) = delete;
  TFieldsSettingsModel& operator=(const TFieldsSettingsModel&) = delete;

  // The grid's table: ID, Name, DisplayLabel, Visible, DisplayFormat,
  // DisplayWidth and the "AddChar_" columns. Rows are neither inserted nor
  // deleted once loaded; Name is read-only.
  MemDataSet Fields;
  std::vector<TAutoSetFieldsItem> AutoItems;

  // 1 adds the payroll characteristics of the fields as "AddChar_" columns.
  int FieldsAddCharacteristicsType = 0;

  bool Modified() const { return modified_; }
  void SetModified(bool modified);
  std::function<void(bool modified)> OnModify;

  // Reads the data set's fields and the document (see above).
  void LoadFields(DataSet& dataSet, const QString& xml);
  // The document: Manual in grid order (the grid's filter off meanwhile, its
  // position kept), then Auto in list order; no "AddChar_" columns.
  QString PrepareXML();

  // Appends an automatic setting (the dialog becomes modified).
  void AddAuto(const QString& caption, const TAutoSetFieldsObj& settings);
  // Adds the setting of a kind's menu item: kind 20 asks the document-view
  // chooser and names the view from N_DocView, kind 23 asks the procedure's
  // name; a cancel adds nothing (false).
  bool AddAutoOfKind(const TFieldsSettingsKind& kind);
  // Removes the items at the indexes (the dialog becomes modified).
  void RemoveAutos(std::vector<int> indexes);

private:
  void addCharacteristicColumns(DataSet& characteristics);
  bool modified_ = false;
  bool loading_ = false;
};

