// The field-setting presets over memory data sets (no database).
#include "NomFieldsSettingsSteps.h"
#include "NomFieldsSettingsTables.h"
#include "NomFieldsSettingsU.h"

#include "MemDataSet.h"
#include "NomFieldsSettingsTestData.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace NomFieldsSettingsTest {

// A closed memory data set with these fields (wide strings unless typed).
using namespace NomFieldsSettingsTestData;

// Both helpers look a field up by its exact name and use the result unchecked, so they may only be
// given names that the data set holds.
QString label(const DataSet& ds, const char* name) { return ds.fieldByName(QLatin1String(name))->displayLabel(); }
bool visible(const DataSet& ds, const char* name) { return ds.fieldByName(QLatin1String(name))->visible; }

// Each field starts hidden with format "old" and width 7, so every value checked afterwards tells
// whether a Show step wrote it or left it alone.
TEST(NomFieldSteps, ShowSetsFormatOnlyOnFloatAndDateTimeAndWidthOnlyAboveZero)
{
  auto ds = dataSetOf({QStringLiteral("Text")},
                      {{"Amount", FieldType::Float}, {"When", FieldType::DateTime}, {"Count", FieldType::Integer}});
  for (int i = 0; i < ds->fieldCount(); ++i) {
    ds->field(i)->visible = false;
    ds->field(i)->displayFormat = QStringLiteral("old");
    ds->field(i)->setDisplayWidth(7);
  }
  // Each row tries one rule. Amount takes its format but width 0 keeps 7, When takes width 12 and
  // an empty format that replaces "old", and Count and Text are neither float nor date-time, so
  // their formats are ignored. Text also has width -3, which must not be applied. Missing has no
  // field in the data set, and its step must be skipped without disturbing the others.
  static constexpr TNomFieldStep steps[] = {
      {TNomFieldOp::Show, "Amount", "Сума", "0.000", 0},  {TNomFieldOp::Show, "When", "Кога", "", 12},
      {TNomFieldOp::Show, "Count", "Брой", "0.00", 0},    {TNomFieldOp::Show, "Text", "Текст", "x", -3},
      {TNomFieldOp::Show, "Missing", "Няма", "", 0},
  };
  // The caption prefix is put before each step's own caption, so "П - " and "Сума" give "П -
  // Сума".
  ApplyNomFieldTable(ds.get(), steps, {QStringLiteral("П - ")});
  struct Case {
    const char* name;
    const char* label;
    const char* format;
    int width;
  };
  const Case cases[] = {{"Amount", "П - Сума", "0.000", 7},
                        {"When", "П - Кога", "", 12},
                        {"Count", "П - Брой", "old", 7},
                        {"Text", "П - Текст", "old", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Field* f = ds->fieldByName(QLatin1String(c.name));
    EXPECT_TRUE(f->visible);
    EXPECT_EQ(f->displayLabel(), QString::fromUtf8(c.label));
    EXPECT_EQ(f->displayFormat, QLatin1String(c.format));
    EXPECT_EQ(f->displayWidth(), c.width);
  }
}

// Steps carry bare names and the options supply what surrounds them: with "x" and "_2", step name
// "B" addresses field xB_2. The options are, in order, caption prefix, ID-hiding flag, name prefix
// and name suffix.
TEST(NomFieldSteps, HidesMovesAndNamesByPrefixAndSuffix)
{
  auto ds = dataSetOf({"A", "xB_2", "xC_2", "xD_2", "B"});
  static constexpr TNomFieldStep steps[] = {
      {TNomFieldOp::Show, "B", "Бе", "", 0},
      {TNomFieldOp::HideWithFlag, "C"},
      {TNomFieldOp::Hide, "D"},
      {TNomFieldOp::Move, "B", nullptr, nullptr, 0},
  };
  // The plain B is hidden beforehand, so a Show step that ignored the prefix and suffix would make
  // it visible and fail the check below.
  ds->fieldByName(QStringLiteral("B"))->visible = false;
  ApplyNomFieldTable(ds.get(), steps, {QString(), false, QStringLiteral("x"), QStringLiteral("_2")});
  // Move to index 0 takes xB_2 from second place to the front, and the other fields keep their
  // relative order.
  EXPECT_EQ(ds->fieldNames(), (QStringList{"xB_2", "A", "xC_2", "xD_2", "B"}));
  EXPECT_EQ(label(*ds, "xB_2"), QStringLiteral("Бе"));
  EXPECT_FALSE(visible(*ds, "B")) << "the plain name is not the table's field";
  // The flag is false in this call, so HideWithFlag leaves xC_2 visible while the unconditional
  // Hide removes xD_2.
  EXPECT_EQ(visibleNames(*ds), (QStringList{"xB_2", "A", "xC_2"}));
  // Same table with the flag now true and only the hiding part requested; xC_2 is the field whose
  // state has to change.
  ApplyNomFieldTable(ds.get(), steps, {QString(), true, QStringLiteral("x"), QStringLiteral("_2")},
                     TNomFieldPart::Hides);
  EXPECT_FALSE(visible(*ds, "xC_2"));
  HideAllFields(ds.get());
  EXPECT_TRUE(visibleNames(*ds).isEmpty());
  // Showing all fields overrides earlier hiding of every kind, so B, hidden by hand, and xD_2,
  // hidden by the table, count among the five.
  ShowAllFields(ds.get());
  EXPECT_EQ(visibleNames(*ds).size(), 5);
}

TEST(NomFieldsSettingsPlain, ContractorsShowExactlyTheirColumnsAndCaptionTheHiddenIDs)
{
  const QStringList shown = {"GroupName", "FullGroupName", "Shif",     "Shif2",       "Name",         "Name2",
                             "CityName",  "Address",       "Bulstat",  "DanNo",       "Smetka",       "Partida",
                             "SpecObName", "RegZDDSName",  "IdNoZDDS", "PricesTypeName"};
  // Fields start out visible, so the seven names appended to the shown ones must be hidden by the
  // preset itself. Comparing the whole visible list catches both a missing column and an extra
  // one.
  auto ds = dataSetOf(shown + QStringList{"ID", "ID__N_GroupC", "ID__N_CITY", "ID__N_SpecOb", "ID__Prices_Type",
                                          "RegZDDS", "Info"},
                      {{"Otstupka", FieldType::Float}});
  // A format is planted first so that the empty one expected later proves the preset overwrote it.
  ds->fieldByName(QStringLiteral("Otstupka"))->displayFormat = QStringLiteral("0.0");
  ApplyContrFieldSettings(ds.get());
  // Otstupka comes first because dataSetOf adds typed fields ahead of the strings, and
  // visibleNames reports fields in data set order.
  QStringList expected = QStringList{"Otstupka"} + shown;
  EXPECT_EQ(visibleNames(*ds), expected);
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Otstupka"))->displayFormat, QString()) << "a float shown without a format";
  const std::pair<const char*, const char*> ids[] = {{"ID__N_GroupC", "ID Група"},
                                                     {"ID__N_CITY", "ID Населено място"},
                                                     {"ID__N_SpecOb", "ID Специален контрагент"},
                                                     {"ID__Prices_Type", "ID Тип ценова листа"}};
  // Hidden columns still need their captions, so visibility and label are checked separately for
  // each ID.
  for (const auto& [name, caption] : ids) {
    EXPECT_FALSE(visible(*ds, name)) << name;
    EXPECT_EQ(label(*ds, name), QString::fromUtf8(caption)) << name;
  }
  EXPECT_EQ(label(*ds, "IdNoZDDS"), QStringLiteral("ИН по ЗДДС"));
  EXPECT_EQ(label(*ds, "ID"), QStringLiteral("ID")) << "a column the preset does not name keeps no caption";
}

TEST(NomFieldsSettingsPlain, EveryPresetOverAnEmptyOrForeignDataSetChangesNothingButVisibility)
{
  // Presets that need only the data set share this signature and can be run through one loop; a
  // new preset of that shape belongs in the list.
  void (*const presets[])(DataSet*) = {
      &ApplyStokiFieldSettings,    &ApplyNMesFieldSettings,         &ApplyMeasureFieldSettings,
      &ApplyContrFieldSettings,    &ApplySpecObFieldSettings,       &ApplyObektiFieldSettings,
      &ApplyTemplateFieldSettings, &ApplyPeopleFieldSettings,       &ApplyValutiFieldSettings,
      &ApplyTypeStateFieldSettings, &ApplyMOLFieldSettings,         &ApplyBankaFieldSettings,
      &ApplyPayKindFieldSettings,  &ApplyFactKindFieldSettings,     &ApplyAnalitFieldSettings,
      &ApplySPlanFieldSettings,    &ApplyAParkFieldSettings,        &ApplyTypeAccStateFieldSettings,
      &ApplyDAFieldSettings,       &ApplyDocReviewFieldSettings};
  for (auto preset : presets) {
    // A new data set for every preset keeps one preset's hiding from satisfying the check for the
    // next. A label equal to the field name means that no caption was assigned.
    auto ds = dataSetOf({"Foreign"});
    preset(ds.get());
    EXPECT_FALSE(visible(*ds, "Foreign"));
    EXPECT_EQ(label(*ds, "Foreign"), QStringLiteral("Foreign"));
  }
}

TEST(NomFieldsSettingsPlain, DocumentReviewWidensTheComment)
{
  auto ds = dataSetOf({"Comment", "DocNo"});
  ApplyDocReviewFieldSettings(ds.get());
  // dataSetOf adds its strings with 20, so a width of 50 has to come from the preset.
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Comment"))->displayWidth(), 50);
  EXPECT_EQ(label(*ds, "DocNo"), QStringLiteral("Номер"));
}

// Captions are applied whatever the flag says: ID__N_GroupD reads "Вид - ID Група" in both passes,
// though it is visible only in the first.
TEST(NomFieldsSettingsViews, DocumentKindsHideTheirIDsOnlyWithTheFlagButTheListColumnAlways)
{
  for (const bool hideIDs : {false, true}) {
    SCOPED_TRACE(hideIDs);
    auto ds = dataSetOf({"ID", "ID__N_GroupD", "Name", "ID__N_DocKind_FromList"});
    ApplyDocKindFieldSettings(ds.get(), hideIDs, QStringLiteral("Вид - "));
    EXPECT_EQ(visible(*ds, "ID"), !hideIDs);
    EXPECT_EQ(visible(*ds, "ID__N_GroupD"), !hideIDs);
    EXPECT_EQ(label(*ds, "ID__N_GroupD"), QStringLiteral("Вид - ID Група"));
    EXPECT_TRUE(visible(*ds, "Name"));
    EXPECT_FALSE(visible(*ds, "ID__N_DocKind_FromList"));
  }
}

TEST(NomFieldsSettingsPersonnel, ListingMembersCaptionFormatAndHideTheirColumns)
{
  // Members without database reads: the flag, the "also hidden" columns,
  // formats, widths and an empty caption prefix.
  struct Case {
    const char* trace;
    // The wrapped lambdas fix the flag and caption prefix, which lets members with different
    // parameter lists share one table.
    std::function<void(DataSet*)> apply;
    const char* field;
    const char* label;
    const char* format;
    // Only 30 is significant here; 0 stands for "anything but 30" and is not an expected width.
    int width;
    bool visible;
  };
  const Case cases[] = {
      {"overtime, IDs kept", [](DataSet* d) { ApplyHROvertimeViewFieldSettings(d, false, QStringLiteral("Изв. - ")); },
       "ovtID", "Изв. - ID", "", 0, true},
      {"overtime, IDs hidden", [](DataSet* d) { ApplyHROvertimeViewFieldSettings(d, true, QStringLiteral("Изв. - ")); },
       "ovtID", "Изв. - ID", "", 0, false},
      {"overtime info width", [](DataSet* d) { ApplyHROvertimeViewFieldSettings(d, true, QString()); }, "ovtInfo",
       "Документ", "", 30, true},
      {"overtime hours", [](DataSet* d) { ApplyHROvertimeViewFieldSettings(d, true, QString()); }, "ovtHours1",
       "Отработени часове (делник)", "0.00", 0, true},
      {"sick leave, also hidden", [](DataSet* d) { ApplyHRBLViewFieldSettings(d, QStringLiteral("Болничен - ")); },
       "BLInvalid", "BLInvalid", "", 0, false},
      {"sick leave name", [](DataSet* d) { ApplyHRBLViewFieldSettings(d, QStringLiteral("Болничен - ")); },
       "BLInvalidName", "Болничен - Невалиден", "", 0, true},
      {"compensations percent", [](DataSet* d) { ApplyHROtpCompensViewFieldSettings(d, false, QString()); },
       "OtpCPerc3", "% Осигурител за ДЗПО в ППФ", "0.000", 0, true},
      {"work place salary", [](DataSet* d) { ApplyHRWorkPlaceViewFieldSettings(d, QStringLiteral("Раб.място - ")); },
       "WPPlenvar", "Раб.място - Заплата", "0.00", 0, true},
      {"schedule hidden id", [](DataSet* d) { ApplyHROtpScheduleViewFieldSettings(d, QString()); }, "SchPastYear",
       "Включва неползван отпуск от предходни години(ID)", "", 0, false},
      {"extra payment totals", [](DataSet* d) { ApplyHRDogExtraPaymentViewFieldSettings(d, QStringLiteral("Д - ")); },
       "AllExtraPayment", "Д - всички", "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // The data set holds just the field under test, so each member must also cope with its other
    // columns being absent.
    auto ds = std::make_unique<MemDataSet>();
    Field* f = ds->addField(QLatin1String(c.field), FieldType::Float);
    // Starting from the opposite visibility forces the member to set the state itself; a member
    // that did nothing would fail every case.
    f->visible = !c.visible;
    f->displayFormat = QStringLiteral("old");
    c.apply(ds.get());
    EXPECT_EQ(f->displayLabel(), QString::fromUtf8(c.label));
    // A label equal to the field name marks a column that was hidden without being shown first, as
    // with BLInvalid, so its "old" format must survive. In the other cases the field is a float,
    // so even an empty format replaces "old".
    EXPECT_EQ(f->displayFormat, c.label == QLatin1String(c.field) ? QStringLiteral("old") : QLatin1String(c.format));
    EXPECT_EQ(f->displayWidth() == 30, c.width == 30);
    EXPECT_EQ(f->visible, c.visible);
  }
  // A column another step hid and the member does not name stays hidden.
  auto ds = dataSetOf({"BLNumber", "Other"});
  ds->fieldByName(QStringLiteral("Other"))->visible = false;
  ApplyHRBLViewFieldSettings(ds.get(), QString());
  EXPECT_EQ(visibleNames(*ds), QStringList{"BLNumber"});
  // A null data set must be accepted; there is nothing to compare, and returning normally is the
  // whole check.
  ApplyHRBLViewFieldSettings(nullptr, QString());
}

// The column displays through a get-text handler, while the missing set-text handler means typed
// text is not converted back. The edit mask is still expected to be set.
TEST(NomFieldsSettingsPersonnel, LengthOfServiceColumnsOfTerminationsShowTextButTakeNoEntry)
{
  auto ds = std::make_unique<MemDataSet>();
  Field* osig = ds->addField(QStringLiteral("DogEndStajOsig"), FieldType::Integer);
  ApplyHRDogEndViewFieldSettings(ds.get(), QStringLiteral("Прекратяване - "));
  EXPECT_EQ(osig->displayLabel(), QStringLiteral("Прекратяване - Осигурителен стаж"));
  EXPECT_TRUE(bool(osig->onGetText));
  EXPECT_FALSE(bool(osig->onSetText));
  EXPECT_FALSE(osig->editMask.isEmpty());
}

// The second argument is put before field names and the third before captions, so with "d_" the
// column d_Hon_Zvena is captioned "Договор - Звено". The empty prefix covers plain names. Notes
// gets a caption although it ends up hidden.
TEST(NomFieldsSettingsFees, ContractDataSetNamesItsColumnsAfterTheCallersPrefix)
{
  for (const QString& namePrefix : {QString(), QStringLiteral("d_")}) {
    SCOPED_TRACE(namePrefix.toStdString());
    auto ds = dataSetOf({namePrefix + "ID", namePrefix + "Hon_Zvena", namePrefix + "Zvena", namePrefix + "Notes",
                         namePrefix + "Nomer"});
    ApplyHonDogFieldSettings(ds.get(), namePrefix, QStringLiteral("Договор - "));
    EXPECT_EQ(visibleNames(*ds), (QStringList{namePrefix + "Hon_Zvena", namePrefix + "Zvena", namePrefix + "Nomer"}));
    EXPECT_EQ(ds->fieldByName(namePrefix + "Hon_Zvena")->displayLabel(), QStringLiteral("Договор - Звено"));
    EXPECT_EQ(ds->fieldByName(namePrefix + "Notes")->displayLabel(), QStringLiteral("Договор - Бележки"));
  }
}

TEST(NomFieldsSettingsDocs, StatesAndRestaurantsKeepToTheirOwnColumns)
{
  auto states = dataSetOf({"danID", "danGroup", "Other"}, {{"danOtchSt", FieldType::Float}});
  // Other is hidden by hand and must stay so, whereas Unlisted in the bills below starts visible
  // and must be hidden by the preset.
  states->fieldByName(QStringLiteral("Other"))->visible = false;
  ApplyDANalViewFieldSettings(states.get(), QStringLiteral("Състояние - "));
  EXPECT_EQ(visibleNames(*states), (QStringList{"danOtchSt", "danGroup"}));
  EXPECT_EQ(states->fieldByName(QStringLiteral("danOtchSt"))->displayFormat, QStringLiteral("0.00"));
  EXPECT_EQ(label(*states, "danID"), QStringLiteral("Състояние - ID"));

  auto bills = dataSetOf({"BillNumber", "Unlisted", "ID__Wtr_Bills"});
  ApplyWaiterFieldSettings(bills.get());
  // Unlike danID above, this ID column is expected to stay visible.
  EXPECT_EQ(visibleNames(*bills), (QStringList{"BillNumber", "ID__Wtr_Bills"}));
  EXPECT_EQ(label(*bills, "ID__Wtr_Bills"), QStringLiteral("Сметка - ID"));
}

TEST(NomFieldsSettingsHistory, ClassesWithoutDatabaseReads)
{
  const QStringList common = {"HronDate", "HronOperator", "ID", "HronOperation", "DataID", "Kept",
                              "HronOperatorName", "HronOperationName"};
  struct Case {
    int hronClass;
    int number;
    const char* dataIdLabel;
  };
  // The same class gives DataID a different caption for each number, as 115 with 3 and with 7
  // shows. For 117 and 99 the label stays the bare field name.
  const Case cases[] = {{115, 3, "ID Работно място"}, {115, 7, "ID Елемент"}, {117, 1, "DataID"}, {99, 2, "DataID"}};
  for (const Case& c : cases) {
    // Class and number are folded into one trace value, so 115 and 3 print as 11503.
    SCOPED_TRACE(c.hronClass * 100 + c.number);
    auto ds = dataSetOf(common);
    ds->fieldByName(QStringLiteral("Kept"))->visible = false;
    ApplyHronFieldSettings(ds.get(), c.hronClass, c.number);
    EXPECT_EQ(label(*ds, "DataID"), QString::fromUtf8(c.dataIdLabel));
    // The two name columns start at 6 and 7. Moving the operator name to 3 and then the operation
    // name to 5 satisfies both checks; in the reverse order the second move would push the
    // operation name on to 6.
    EXPECT_EQ(ds->fieldNames().indexOf(QStringLiteral("HronOperatorName")), 3);
    EXPECT_EQ(ds->fieldNames().indexOf(QStringLiteral("HronOperationName")), 5);
    EXPECT_EQ(label(*ds, "HronOperator"), QStringLiteral("ID Оператор"));
    EXPECT_FALSE(visible(*ds, "ID"));
    EXPECT_FALSE(visible(*ds, "HronOperation"));
    EXPECT_FALSE(visible(*ds, "Kept"));
    EXPECT_EQ(label(*ds, "Kept"), QStringLiteral("Kept"));
  }
  auto ds = dataSetOf({"ID__Secure_DomainGroups", "GroupName"});
  // Class 110 with number 4 is run apart from the table because it is checked on columns of its
  // own rather than the common history ones.
  ApplyHronFieldSettings(ds.get(), 110, 4);
  EXPECT_EQ(ds->fieldByName(QStringLiteral("GroupName"))->displayWidth(), 50);
  EXPECT_EQ(label(*ds, "ID__Secure_DomainGroups"), QStringLiteral("ID Група"));
}

} // namespace NomFieldsSettingsTest
