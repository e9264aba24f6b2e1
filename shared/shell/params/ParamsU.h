#pragma once
// Report parameters: one typed value a user supplies before a report or a
// document run (TParamObj), its settings document "ParamSettings", and the
// chooser of each type (ChoiceParamValue).
//
// Types: 1 "Цяло число", 2 "Реално число", 3 "Дата", 4 "Час", 5 "Дата и час",
// 6 "Текст", 7 "Стандартна номенклатура", 8 "Потребителска номенклатура",
// 9 "Потребителска структура", 10 "Договор (ЧР)", 11 "Път до директория",
// 12 "Път до файл", 13 "Оператор", 14 "Елемент от справка", 15 "Да/Не".
// Type 0 and types above 15 have no value and no chooser.
//
// Every parameter has a key (an integer ID, a list of IDs as text, or Null)
// and a text; SetValue derives the value from the two. Numbers are written
// and read in the program's own format ("." as decimal separator), dates as
// dd.mm.yyyy, times as hh:mm[:ss].

#include "corvex_global.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class DataSet;
class MemDataSet;

class CORVEX_EXPORT TParamObj {
public:
  TParamObj() { Initialize(); }

  QString ParamName; // set by the host; not touched by Initialize
  QVariant CurrentValue;
  QString DisplayName;
  int Type = 0;
  QString Format;
  double Accuracy = 0.01;
  QString DateFormulaXML;
  int Length = 50;
  int NomID = 0;
  int NomGFID = 0;
  bool IDAsResult = false;
  int SprID = 0;
  QString SprFieldName;
  bool Multy = false;
  bool Required = false;
  bool Visible = true;
  bool StoreValue = false;
  QVariant InitValueKey;
  QString InitValueText;
  bool UseLastValue = false;
  QVariant LastKey;
  QString LastText;

  // The names of the types, index = type (0 unused).
  static QString TypeName(int type);
  static constexpr int TypeCount = 15;

  void Initialize();
  // Initialize, then the document's values (an empty text keeps the
  // defaults). A malformed document raises EQorException.
  void LoadByXML(const QString& xml);
  QString PrepareXML() const;
  // The value from key and text; false when the text does not convert to the
  // type (an empty value is always accepted).
  bool SetValue(const QVariant& key, const QString& text);
  QVariant GetInitValueKeyForSet() const { return InitValueKey; }
  // InitValueText; for types 3-5 with an active date formula the date it
  // gives from today.
  QString GetInitValueTextForSet() const;

  // The text of a key: empty for Null, a list key as its IDs.
  static QString KeyText(const QVariant& key);
  // Types whose value is only chosen, never typed: 7-10 and 13-15.
  static bool IsChosenOnly(int type);
  // Types with a chooser button: 3-5 and 7-15.
  static bool HasChooser(int type);
};

// The outside choosers the parameter types call. The default calls the
// system's dialogs and the nomenclature choosers; a host or a test may put
// another in its place.
class CORVEX_EXPORT TParamChoosers {
public:
  virtual ~TParamChoosers() = default;
  virtual bool getDate(QDateTime& value);
  virtual bool getTime(QDateTime& value, const QString& caption);
  virtual bool getDateAndTime(QDateTime& value, const QString& caption);
  virtual bool getElement(int nomKind, int nomID, int& elementID);
  virtual bool getElements(int nomKind, int nomID, QList<int>* ids);
  virtual QString elementName(int nomKind, int nomID, int elementID);
  virtual bool oneChoiceDogs(int& contractID, QString& text);
  virtual bool selectDirectory(QString& directory);
  virtual bool openFile(QString& fileName);
  // The common chooser over the rows of dataSet (ID and Name), starting at id.
  virtual bool commonOneChoice(int& id, const QString& parameters, const QString& caption, int chooserNo,
                               DataSet* dataSet);
  // The common multiple chooser over the same rows: ids receives the chosen IDs.
  virtual bool commonMultiChoice(QList<int>* ids, const QString& parameters, const QString& caption, int chooserNo,
                                 DataSet* dataSet);
  // The result of report reportID into table (empty parameters); false when
  // the report module is missing.
  virtual bool reportResult(int reportID, MemDataSet* table);
  // The report chooser of the report module, starting at id.
  virtual bool chooseReport(int& id);
};

// The chooser currently used by ChoiceParamValue (never null).
CORVEX_EXPORT TParamChoosers* ParamChoosers();
// Puts another chooser in place (nullptr restores the default); the caller
// keeps ownership.
CORVEX_EXPORT void SetParamChoosers(TParamChoosers* choosers);

// Runs the chooser of the parameter's type over key and text; true with
// both replaced when the user chose something.
CORVEX_EXPORT bool ChoiceParamValue(TParamObj* param, QVariant& key, QString& text);
