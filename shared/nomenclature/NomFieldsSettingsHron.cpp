// The history members of NomFieldsSettingsU.h.
#include "NomFieldsSettingsU.h"

#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "NomFieldsSettingsTables.h"
#include "SqlDataSet.h"

#include <QHash>

#include <memory>
#include <utility>

using namespace NomFieldTables;

namespace Internal::NomFieldsSettingsHronImpl {

// A nomenclature's history preset: its plain preset, every field shown again,
// then the history columns.
void hron(DataSet* dataSet, void (*plainPreset)(DataSet*), TNomFieldTable table)
{
  if (!dataSet)
    return;
  // Without a plain preset, visibility is left as it was and only the history table runs.
  if (plainPreset) {
    plainPreset(dataSet);
    // Undoes the hiding done by the plain preset but keeps its captions and formats. It has to
    // precede the history table, whose own hide steps would otherwise be lost.
    ShowAllFields(dataSet);
  }
  ApplyNomFieldTable(dataSet, table);
}

// The tables of classes 100 to 116 by class and number (number 0: any number).
const QHash<std::pair<int, int>, TNomFieldTable>& classTables()
{
  // Built once, on first use. The values are spans that point to step arrays without owning them,
  // so those arrays must live as long as the program.
  static const QHash<std::pair<int, int>, TNomFieldTable> tables = {
      {{100, 1}, Hron100_1},   {{100, 2}, Hron100_2},   {{100, 3}, Hron100_3},   {{100, 4}, Hron100_4},
      {{100, 5}, Hron100_5},   {{100, 6}, Hron100_6},   {{100, 7}, Hron100_7},   {{100, 8}, Hron100_8},
      {{100, 9}, Hron100_9},   {{100, 10}, Hron100_10}, {{100, 11}, Hron100_11}, {{100, 12}, Hron100_12},
      {{100, 13}, Hron100_13}, {{100, 14}, Hron100_14}, {{100, 15}, Hron100_15}, {{100, 16}, Hron100_16},
      {{100, 17}, Hron100_17}, {{100, 18}, Hron100_18}, {{100, 19}, Hron100_19}, {{100, 20}, Hron100_20},
      {{100, 21}, Hron100_21}, {{100, 22}, Hron100_22}, {{100, 23}, Hron100_23}, {{101, 1}, Hron101_1},
      {{101, 2}, Hron101_2},   {{101, 3}, Hron101_3},   {{102, 1}, Hron102_1},   {{102, 2}, Hron102_2},
      {{102, 3}, Hron102_3},   {{103, 1}, Hron103_1},   {{108, 1}, Hron108_1},   {{108, 2}, Hron108_2},
      {{104, 0}, Hron104},     {{105, 0}, Hron105},     {{106, 0}, Hron106},     {{107, 0}, Hron107},
      {{109, 0}, Hron109},     {{110, 0}, Hron110},     {{111, 0}, Hron111},     {{112, 0}, Hron112},
      {{113, 0}, Hron113},     {{114, 0}, Hron114},     {{116, 0}, Hron116},     {{115, 1}, Hron115_1},
      {{115, 2}, Hron115_2},   {{115, 3}, Hron115_3},   {{115, 4}, Hron115_4},
  };
  return tables;
}

// The history of class 115: a table common to all numbers, then the number's own table on top if
// there is one.
void sales(DataSet* dataSet, int number)
{
  ApplyNomFieldTable(dataSet, Hron115);
  const auto table = classTables().constFind({115, number});
  if (table != classTables().cend())
    ApplyNomFieldTable(dataSet, *table);
  static const char* const captions[] = {"ID Вид документ в ТО", "ID Търговски обект", "ID Работно място",
                                         "ID Фискално устройство"};
  // The caption of DataID depends on the number: 3 takes captions[2], "ID Работно място". The
  // range test comes before the index, so 0, 5 or a negative number gets the general "ID Елемент".
  ApplyFieldSettings(dataSet, QStringLiteral("DataID"),
                     number >= 1 && number <= 4 ? QString::fromUtf8(captions[number - 1]) : QStringLiteral("ID Елемент"),
                     QString());
}

// The element, group ID and group columns of a user nomenclature's or
// structure's history, each named with the nomenclature's ID.
void userColumns(DataSet* dataSet, int id, const char* element, const char* elementCaption, const char* groupID,
                 const char* group)
{
  // With id 5 and element "ID__N_UserNom" the field is ID__N_UserNom5; the two group columns get
  // the same ending.
  const QString number = QString::number(id);
  ApplyFieldSettings(dataSet, QLatin1String(element) + number, QString::fromUtf8(elementCaption), QString());
  ApplyFieldSettings(dataSet, QLatin1String(groupID) + number, QStringLiteral("ID Група"), QString());
  ApplyFieldSettings(dataSet, QLatin1String(group) + number, QStringLiteral("Група"), QString());
}

} // namespace Internal::NomFieldsSettingsHronImpl

using namespace Internal::NomFieldsSettingsHronImpl;

// Common history columns first, then the preset chosen by class and number, and last the columns
// that are hidden in every history. An unknown class or number is not an error: the common columns
// are still set up.
void ApplyHronFieldSettings(DataSet* dataSet, int hronClass, int number)
{
  if (!dataSet)
    return;
  ApplyFieldSettings(dataSet, QStringLiteral("HronDate"), QStringLiteral("Дата"), QString());
  ApplyFieldSettings(dataSet, QStringLiteral("HronOperator"), QStringLiteral("ID Оператор"), QString());
  ApplyFieldSettings(dataSet, QStringLiteral("HronOperatorName"), QStringLiteral("Оператор"), QString());
  ApplyFieldSettings(dataSet, QStringLiteral("HronOperationName"), QStringLiteral("Операция"), QString());
  MoveField(dataSet, QStringLiteral("HronOperatorName"), 3);
  MoveField(dataSet, QStringLiteral("HronOperationName"), 5);
  // Class 0 covers the standard nomenclatures, with number as the nomenclature: 4 runs
  // ApplyContrHronFieldSettings. A number outside the table gets no preset, only its additional
  // fields.
  if (hronClass == 0) {
    static const QHash<int, void (*)(DataSet*)> presets = {
        {1, &ApplyStokiHronFieldSettings},   {4, &ApplyContrHronFieldSettings},   {6, &ApplyObektiHronFieldSettings},
        {7, &ApplyTemplateHronFieldSettings}, {8, &ApplyPeopleHronFieldSettings},  {24, &ApplyPayKindHronFieldSettings},
        {35, &ApplyAnalitHronFieldSettings}, {36, &ApplySPlanHronFieldSettings},  {50, &ApplyAParkHronFieldSettings},
        {183, &ApplyDAHronFieldSettings},
    };
    const auto preset = presets.constFind(number);
    if (preset != presets.cend())
      (*preset)(dataSet);
    // Runs after the preset because the preset may show every field again, which would override
    // visibility set here.
    ApplySNViewAddFieldsFieldSettings(dataSet, number, false, QString());
  } else if (hronClass == 1) {
    // In classes 1 and 2 the number is the ID of the user nomenclature or structure, and it
    // becomes part of the column names.
    ApplyUNHronFieldSettings(dataSet, number);
  } else if (hronClass == 2) {
    ApplyUSHronFieldSettings(dataSet, number);
  } else if (hronClass == 115) {
    sales(dataSet, number);
  } else {
    // The exact pair wins over the entry with number 0. Class 104 with number 7 finds no {104, 7}
    // and uses {104, 0}; class 101 with number 9 finds neither and gets no table.
    const auto byNumber = classTables().constFind({hronClass, number});
    const auto anyNumber = classTables().constFind({hronClass, 0});
    if (byNumber != classTables().cend())
      ApplyNomFieldTable(dataSet, *byNumber);
    else if (anyNumber != classTables().cend())
      ApplyNomFieldTable(dataSet, *anyNumber);
    // This one pair needs more than its table; the additional fields come after it so that their
    // settings are applied last.
    if (hronClass == 100 && number == 10)
      ApplyTableViewAddFieldsFieldSettings(dataSet, 1, false, QString());
  }
  // These hides must stay at the end, since presets above call ShowAllFields and would bring both
  // columns back. A history preset called directly does not get them.
  HideField(dataSet, QStringLiteral("ID"));
  HideField(dataSet, QStringLiteral("HronOperation"));
}

// The history presets of the standard nomenclatures: the nomenclature's plain
// preset, every field shown again, then the columns only history rows name.
void ApplyStokiHronFieldSettings(DataSet* dataSet) { hron(dataSet, &ApplyStokiFieldSettings, StokiHron); }
void ApplyContrHronFieldSettings(DataSet* dataSet) { hron(dataSet, &ApplyContrFieldSettings, ContrHron); }
void ApplyObektiHronFieldSettings(DataSet* dataSet) { hron(dataSet, &ApplyObektiFieldSettings, ObektiHron); }
void ApplyTemplateHronFieldSettings(DataSet* dataSet) { hron(dataSet, &ApplyTemplateFieldSettings, TemplateHron); }
void ApplyPeopleHronFieldSettings(DataSet* dataSet) { hron(dataSet, &ApplyPeopleFieldSettings, PeopleHron); }
// The only standard nomenclature here with no plain preset to start from: its table alone
// describes the columns.
void ApplyPayKindHronFieldSettings(DataSet* dataSet) { hron(dataSet, nullptr, PayKindHron); }
void ApplyAnalitHronFieldSettings(DataSet* dataSet) { hron(dataSet, &ApplyAnalitFieldSettings, AnalitHron); }
void ApplySPlanHronFieldSettings(DataSet* dataSet) { hron(dataSet, &ApplySPlanFieldSettings, SPlanHron); }
void ApplyAParkHronFieldSettings(DataSet* dataSet) { hron(dataSet, &ApplyAParkFieldSettings, AParkHron); }
void ApplyDAHronFieldSettings(DataSet* dataSet) { hron(dataSet, &ApplyDAFieldSettings, DAHron); }

void ApplyUNHronFieldSettings(DataSet* dataSet, int userNomID)
{
  if (!dataSet)
    return;
  ApplyUNFieldSettings(dataSet);
  // Shows again what the plain preset hid, while its captions stay. The numbered columns are set
  // up afterwards because their names depend on userNomID.
  ShowAllFields(dataSet);
  userColumns(dataSet, userNomID, "ID__N_UserNom", "ID Елемент от номенклатура", "ID__N_GroupUN", "N_GroupUN");
}

// There is no plain preset for a structure. The captions come from its descriptions in D_US_Desc,
// so they follow whatever the user has defined.
void ApplyUSHronFieldSettings(DataSet* dataSet, int userStrID)
{
  if (!dataSet)
    return;
  ShowAllFields(dataSet);
  userColumns(dataSet, userStrID, "ID__N_UserStr", "ID Елемент от структура", "ID__N_GroupUS", "N_GroupUS");
  const std::unique_ptr<SqlDataSet> desc = CreatePackAdoDataSetByCommand(
      QStringLiteral("SELECT \"ID\", \"Type\", \"Name\", \"Accuracy\" FROM \"D_US_Desc\" WHERE \"ID__N_UserStr\" = ? "
                     "ORDER BY \"ID\""),
      {userStrID});
  for (desc->first(); !desc->eof(); desc->next()) {
    // A description with ID 12 belongs to column P12.
    const QString field = QStringLiteral("P") + desc->field(0)->asString();
    const int type = desc->field(1)->asInteger();
    const QString name = desc->field(2)->asString();
    // Types 4, 5 and 9 come as a pair: P12 holds the ID and is captioned "ID " plus the name,
    // P12Name holds the text. Both stay visible in a history.
    if (type == 4 || type == 5 || type == 9) {
      ApplyFieldSettings(dataSet, field, QStringLiteral("ID ") + name, QString());
      ApplyFieldSettings(dataSet, field + QStringLiteral("Name"), name, QString());
    } else {
      // Type 1 uses the Accuracy text itself as the display format, and other types pass none.
      // These type numbers are not those of the payroll definitions, where type 2 is the one with
      // a format.
      ApplyFieldSettings(dataSet, field, name, type == 1 ? desc->field(3)->asString() : QString());
    }
  }
}
