#pragma once
// The steps every field-setting preset is made of, run over a table of steps
// (NomFieldsSettingsTables.h): show a field with a caption, a display format
// and a display width; hide a field; hide it only when the caller asks to
// hide ID columns; move a field; hide or show every field. A field the data
// set lacks is skipped. Showing goes through ApplyFieldSettings2
// (GlobalDBUFields.h): the format reaches float and date-time fields only
// (an empty one clears theirs), the width only when above 0.

#include "DataSet.h"
#include "corvex_global.h"

#include <QString>

#include <span>
#include <utility>

enum class TNomFieldOp { Show, Hide, HideWithFlag, Move, HideAll, ShowAll };

struct TNomFieldStep {
  TNomFieldOp op;
  const char* name = nullptr;
  const char* caption = nullptr;
  const char* format = nullptr;
  int number = 0; // the display width of Show, the index of Move
};

using TNomFieldTable = std::span<const TNomFieldStep>;

// How a table is run: every field name is namePrefix + name + nameSuffix,
// every caption captionPrefix + caption; HideWithFlag hides only with hideIDs.
struct TNomFieldContext {
  TNomFieldContext() = default;
  TNomFieldContext(QString caption, bool hide = true, QString prefix = QString(), QString suffix = QString())
      : captionPrefix(std::move(caption)), hideIDs(hide), namePrefix(std::move(prefix)), nameSuffix(std::move(suffix))
  {
  }
  QString captionPrefix;
  bool hideIDs = true;
  QString namePrefix;
  QString nameSuffix;
};

// Which steps of a table run: all in order, or only its show steps, or only
// its hide steps (members that put their own work between the two).
enum class TNomFieldPart { All, Shows, Hides };

CORVEX_EXPORT void ApplyNomFieldTable(DataSet* dataSet, TNomFieldTable table, const TNomFieldContext& context = {},
                                      TNomFieldPart part = TNomFieldPart::All);
// Visible := False (True) for every field, in field order.
CORVEX_EXPORT void HideAllFields(DataSet* dataSet);
CORVEX_EXPORT void ShowAllFields(DataSet* dataSet);

class SqlDataSet;

// The additional fields read into rows (columns Name, FieldName,
// ID__Zorv_FieldTypes, Format, Invisible), each named namePrefix + FieldName
// + nameSuffix. A reference type (5 up to lastReferenceType) shows its field
// with captionPrefix + Name + " - ID" and no format, hidden with hideIDs,
// and the field named after it with "Name" (before the suffix) with
// captionPrefix + Name and the row's Format; type 2 shows its field with the
// Format, any other type without one. Invisible hides the shown (name) field.
CORVEX_EXPORT void ApplyNomAddFieldRows(DataSet* dataSet, SqlDataSet& rows, const TNomFieldContext& context,
                                        int lastReferenceType);
