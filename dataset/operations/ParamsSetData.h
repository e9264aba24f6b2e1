#pragma once
// The Params operation: parameters of a dataset report of its own. Each
// parameter becomes a typed field of the destination D, after copies of the
// parameter data set P's fields; its value is an aggregate of a field of the
// source S or is asked in the value form (SetParamsValue.h).
//
// A parameter: a template field of the type's class (owned by the object),
// the property rows in the form the settings dialog shows them (Bulgarian
// label, value), the information rows "Физическо име" and "Тип", and the
// initialisation field of S (or none).
//
// Types (code = position in ParamsTypeNames()): 0 integer, 1 float, 2 date,
// 3 time, 4 date and time, 5 text. A stored type outside 0-5 is read as text.
// Rows: "Поле", "Агрегатна функция", then for text "Множествен избор",
// "Потребителско име", "Размер"; for integer "Потребителско име"; for the
// others "Потребителско име", "Формат".
//
// Element Params (OperationIdx 3): Version 3 written (one child per
// parameter named by its physical name, Type, DisplayLabel, child Propertys
// with one attribute per row: InitializeField and AggregateFunc only when
// set, MultiSelect "True"/"False" for text, DisplayLabel and Size or
// DisplayFormat always); Version 2 read (each child of Propertys holds
// "key=value" in Text); Version 1 read (Propertys' text holds the lines).
// Only children with a Propertys child are parameters.
//
// Names: a physical name is taken when P has a field of that name or an
// earlier parameter has it (any case): the error "Съшествува параметър с
// физическо име "<name>"!" is shown and the parameter skipped. A name that
// is no element name (CalculatedNameIsValid) is refused the same way with
// its own message, so the element always reads back.

#include "SettingsDocument.h"
#include "gravik_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class DataSet;
class Field;
class QorXmlNode;
class TQorInd;

namespace ParamsCaptions {
using namespace SettingsCaptions; // Label, Size, Format, PhysicalName, Type
inline const QString InitField = QStringLiteral("Поле");
inline const QString Aggregate = QStringLiteral("Агрегатна функция");
inline const QString MultiSelect = QStringLiteral("Множествен избор");
inline const QString Yes = QStringLiteral("ДА");
inline const QString No = QStringLiteral("НЕ");
} // namespace ParamsCaptions

enum TParamType { ptInteger, ptFloat, ptDate, ptTime, ptDateTime, ptText };
// "Цяло число" ... "Текст" (code order).
GRAVIK_EXPORT QStringList ParamsTypeNames();
// The aggregate keys Sum Min Max Avg Count Top Bottom and their names
// "Сума" ... "Последен", in the same order.
GRAVIK_EXPORT const QStringList& ParamsAggregateKeys();
GRAVIK_EXPORT const QStringList& ParamsAggregateNames();
// The type code of a field's data type (text for the rest).
GRAVIK_EXPORT int ParamTypeOfField(const Field& field);

using TParamsRows = TSettingsRows; // (label, value)

// field: the template field (owned by TParamsSetData); properties: the rows.
class GRAVIK_EXPORT TParamsAttributes : public TSettingsEntry {
public:
  TParamsAttributes(Field* field, int type);
  int type;
  Field* initField = nullptr; // a field of S

  TParamsRows informationRows() const;
  // "label=value" per property row, then the information rows.
  QStringList rowsText() const;
  // "key=value" per property row (the stored form of Versions 1 and 2).
  QStringList storedLines() const;
  // Versions 1 and 2: a key without a line gives an empty value.
  void applyLines(const QStringList& lines, DataSet* source);
  // Version 3: rows change only where the attribute is present.
  void applyAttributes(const QorXmlNode& propertys, DataSet* source);
  void writeAttributes(QorXmlNode& propertys) const;
  bool multiSelect() const;
  QString aggregateKey() const; // empty when the row names no known aggregate
};

// Stored properties of a parameter: version 0 none, 1 and 2 lines, 3 the Propertys node.
struct TParamsStored {
  int version = 0;
  QStringList lines;
  const QorXmlNode* propertys = nullptr;
};

class GRAVIK_EXPORT TParamsSetData : public TSettingsDocument<TParamsAttributes> {
public:
  // destination may be nullptr (the dialog); params and source may be nullptr.
  TParamsSetData(DataSet* params, DataSet* destination, DataSet* source);

  void LoadFromXML(const QString& settings);
  QString SaveToXML() const;

  using Stored = TParamsStored;
  // Shows the clash or name message and returns nullptr when the name is refused.
  TParamsAttributes* AddParam(const QString& name, const QString& label, int type, const Stored& stored = {});
  // True when P has a field of that name or a parameter other than except has it (any case).
  bool ParamExists(const QString& name, const TParamsAttributes* except = nullptr) const;
  static QString ClashMessage(const QString& name);
  // The message for a name that cannot be an element name.
  static QString NameRefusedMessage(const QString& name);

  TParamsAttributes* param(int index) const { return entry(index); }
  void RemoveParam(int index) { remove(index, true); }

  void CreateFields();
  // Copies P's current values into D's one row, computes the aggregates and
  // asks the others in the value form; cancel there sets the indicator's stop flag.
  void AskValues(TQorInd* indicator);
  void ComputeByAggregate(const TParamsAttributes& param);
  // The number of parameters the last AskValues asked in the form.
  int FramesAsked = 0;

  DataSet* paramData() const { return paramsData_; }
  DataSet* source() const { return source_; }

private:
  DataSet* paramsData_;
  DataSet* destination_;
  DataSet* source_;
};
