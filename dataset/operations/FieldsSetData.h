#pragma once
// The Fields operation: a destination with a chosen field list built from a
// source data set.
//
// TFieldsSetData holds the ordered entries (TFieldsAttributes), reads and
// writes the `Fields` element, creates the destination's fields and fills
// its rows; the apply export and the settings dialog both work on it.
//
// Entries:
//   kept        a source field, with its label, width, size or format changed
//               at will (property rows, captions below);
//   calculated  a template field of the type's class (owned by the object,
//               never attached to the destination), a label, a type code
//               (0 integer, 1 float, 2 date, 3 time, 4 date and time,
//               5 text, 6 row number) and a formula.
// The destination's fields follow the order of the entries.
//
// Element, Version 2 (written): root `Fields` with OperationIdx="1",
// DisplayName and Version="2"; one child per entry named like its field:
// kept Kind="1", calculated Kind="2" Type=... DisplayLabel=...; each has a
// child `Propertys` with one attribute per property (DisplayLabel,
// DisplayWidth, DisplayFormat, Size) and a calculated one a child `Formula`
// with `Line0`, `Line1` ... holding each line in `Text`. Version 1 (read
// only) keeps attribute=value lines as the text of `Propertys` and the whole
// formula as the text of `Formula`. The names become element names, so the
// writer refuses a name that would not read back (CalculatedNameIsValid).
//
// Formulas: a text formula (type 5) replaces every "F.<name>.F" by the text
// of the source field and every "P.<name>.P" by that of the parameter field,
// then amount-in-words calls (Lumeno) and string-function calls. The other
// types run the formula language (TdxfExpressionExplorer) per row: "F.<name>"
// and "P.<name>" are the source's and the parameter data set's fields
// (missing or Null: 0), functions "Round", "Abs", "DD", "MM", "YY", "Now";
// '.' is the decimal point, dates are day numbers from 30.12.1899. A
// formula's error ends the fill and reaches the caller; rows posted before
// stay. Calculated entries never see each other's values.

#include "SettingsDocument.h"
#include "gravik_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DataSet;
class Field;
class QorXmlNode;
class TQorInd;

// The property captions and the attributes they stand for.
namespace FieldsCaptions {
using namespace SettingsCaptions; // Label, Size, Format, PhysicalName, Type
inline const QString Width = QStringLiteral("Ширина");
inline const QString Formula = QStringLiteral("Формула");
inline const QString Kind = QStringLiteral("Вид");
} // namespace FieldsCaptions

// The calculated field types, in the order of the dialog's list.
enum TFieldsCalcType { fctInteger, fctFloat, fctDate, fctTime, fctDateTime, fctText, fctNumber };
// "Цяло число", "Дробно число", "Дата", "Време", "Дата и време", "Текст", "Номер".
GRAVIK_EXPORT QStringList FieldsCalcTypeNames();

// A name a calculated field may have: Latin letters, digits, "_" and "-",
// not beginning with a digit or "-".
GRAVIK_EXPORT bool CalculatedNameIsValid(const QString& name);
// The message of the name box for a refused character.
GRAVIK_EXPORT QString CalculatedNameCharsMessage();

// How ReplaceCodes searches on after a replacement: after the text put in
// (which is not searched again), or from the beginning; UnclosedIsEmptyName
// searches on like OnAfter and hands an opening without its closing to
// valueOf as the empty name before it ends.
enum class TCodeSearch { OnAfter, FromStart, UnclosedIsEmptyName };
// Replaces every "<prefix>.<name>.<prefix>" of text by valueOf(name); an
// opening without its closing ends the work.
GRAVIK_EXPORT QString ReplaceCodes(QString text, QChar prefix, const std::function<QString(const QString&)>& valueOf,
                                   TCodeSearch search = TCodeSearch::OnAfter);

// A parameter's value as the text put in for a "P.<name>.P" code: the field's
// text; when Null, "0" for numbers, the text of day 0 for dates and dates with
// time, "00:00:00" for times, empty for the rest.
GRAVIK_EXPORT QString ParamValueText(const Field& field);

using TFieldsPropertyList = TSettingsRows; // (caption, value)

// field: kept, the source field; calculated, the template field.
class GRAVIK_EXPORT TFieldsAttributes : public TSettingsEntry {
public:
  bool calculated = false;
  bool number = false;        // a calculated row number (type 6)
  int type = 0;               // calculated: the type code
  QString calcLabel;          // calculated: the label it was added or last edited with
  QStringList formula;        // calculated: the lines of the formula
  int destIndex = -1;         // the destination field, once created

  // "Физическо име", "Тип" (for the types with properties) and "Вид".
  TFieldsPropertyList informationRows() const;
  // The formula as one text (lines joined by CR LF).
  QString formulaText() const;
  bool isTextFormula() const;
};

// The property rows of a field of that data type, with the field's own
// values (a calculated entry adds "Формула" after them).
GRAVIK_EXPORT TFieldsPropertyList DefaultFieldProperties(const Field& field);

class GRAVIK_EXPORT TFieldsSetData : public TSettingsDocument<TFieldsAttributes> {
public:
  // destination may be nullptr (the dialog's object).
  TFieldsSetData(DataSet* source, DataSet* params, DataSet* destination);

  // Reads a settings text (Version 2, else Version 1). A calculated entry
  // whose name is taken shows the clash message and is skipped.
  void LoadFromXML(const QString& settings);
  // The element in Version 2; raises EQorException for a name that cannot
  // be an element name.
  QString SaveToXML() const;

  // A kept entry for a source field with the given property values (its own
  // when empty).
  TFieldsAttributes* AddDataEntry(Field* sourceField, const TFieldsPropertyList& properties = {});
  // A calculated entry; properties start from the template's own values and
  // take the given ones by caption. nullptr when the type has no field class.
  TFieldsAttributes* AddCalculatedEntry(const QString& name, const QString& label, int type,
                                        const QStringList& formula, const TFieldsPropertyList& properties = {});
  // True when a source field or a calculated entry has the name (any case);
  // except is not counted.
  bool NameIsTaken(const QString& name, const TFieldsAttributes* except = nullptr) const;
  // The clash message: Съшествува поле с физическо име "<name>"!
  static QString ClashMessage(const QString& name);
  // Replaces the calculated entry at index by one of the new name, label and
  // type with the old formula; the old property values are taken by
  // attribute (those the new type lacks are dropped, the new type's others
  // are empty) and the label row gets the new label. The caller has checked
  // the name (NameIsTaken with the old entry excepted).
  TFieldsAttributes* ReplaceCalculatedEntry(int index, const QString& name, const QString& label, int type);
  void DeleteEntry(int index);

  // The destination's fields, one per entry in order (also for structure only).
  void CreateFields();
  // One destination row per source row (opens the destination).
  void FillRows(TQorInd* indicator);

  DataSet* source() const { return source_; }
  DataSet* params() const { return params_; }

private:
  class Formula;
  void readEntry(const QorXmlNode& child, bool version2);
  QString textFormulaResult(const TFieldsAttributes& entry) const;
  double serverNow(bool& valid);

  DataSet* source_;
  DataSet* params_;
  DataSet* destination_;
  bool serverDateRead_ = false;
  double serverDate_ = 0;
};
