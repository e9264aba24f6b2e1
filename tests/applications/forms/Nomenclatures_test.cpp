/*
 * Checks the code tables behind the application forms and the small converters that turn stored
 * values into output values. A kind number selects a table of ID, Code and Name rows, and the same
 * kind with a code gives a single name. The other tests cover bank names by BIC, flag texts,
 * requester kinds and day numbers. They share no state, and where there are many inputs they run
 * through a list of input and expected result.
 */
#include "ApplicationsTestSupport.h"
#include "MemDataSet.h"
#include "Nomenclatures.h"
#include "QorException.h"

#include <gtest/gtest.h>

namespace {

// Rewinds the table and reads it to the end, so the values come in row order and the caller's
// cursor is left past the last row.
QStringList column(MemDataSet& table, const QString& field)
{
  QStringList values;
  for (table.first(); !table.eof(); table.next())
    values << table.fieldByName(field)->asString();
  return values;
}

TEST(Nomenclatures, EachKindHasItsRowsAndOtherKindsNone)
{
  // Kinds 1 to 7 have rows. 0, 8 and -1 must still return an open table, just an empty one, so a
  // caller can walk it without testing for null.
  const std::pair<int, int> counts[] = {{1, 5}, {2, 40}, {3, 30}, {4, 9}, {5, 23},
                                        {6, 9}, {7, 10}, {0, 0},  {8, 0}, {-1, 0}};
  for (const auto& [kind, count] : counts) {
    const auto table = NomenclatureTable(kind);
    EXPECT_TRUE(table->active()) << kind;
    EXPECT_EQ(table->recordCount(), count) << kind;
  }
}

TEST(Nomenclatures, ColumnsAreIdCodeAndName)
{
  const auto table = NomenclatureTable(2);
  // A fatal check, because the field pointers looked up below are dereferenced straight away.
  ASSERT_EQ(table->fieldNames(), QStringList({"ID", "Code", "Name"}));
  EXPECT_FALSE(table->fieldByName(QStringLiteral("ID"))->visible);
  const Field* code = table->fieldByName(QStringLiteral("Code"));
  EXPECT_EQ(code->displayLabel(), QStringLiteral("Код"));
  EXPECT_EQ(code->size(), 10);
  const Field* name = table->fieldByName(QStringLiteral("Name"));
  EXPECT_EQ(name->displayLabel(), QStringLiteral("Наименование"));
  EXPECT_EQ(name->size(), 400);
  EXPECT_EQ(name->displayWidth(), 200);
}

TEST(Nomenclatures, CodesKeepTheAgencysOrderAndGaps)
{
  auto requesters = NomenclatureTable(7);
  // Row position is not the code: 5 and 6 are missing, so the fifth row holds 7. Renumbering the
  // rows would change what a stored code refers to.
  EXPECT_EQ(column(*requesters, QStringLiteral("ID")),
            QStringList({"1", "2", "3", "4", "7", "8", "9", "10", "11", "12"}));
  EXPECT_EQ(column(*requesters, QStringLiteral("Code")), column(*requesters, QStringLiteral("ID")));
  auto reasons = NomenclatureTable(5);
  const QStringList codes = column(*reasons, QStringLiteral("Code"));
  // With 2 and 15 absent, codes running from 1 to 25 give the 23 rows expected for kind 5.
  EXPECT_FALSE(codes.contains(QStringLiteral("2")));
  EXPECT_FALSE(codes.contains(QStringLiteral("15")));
  EXPECT_EQ(codes.first(), QStringLiteral("1"));
  EXPECT_EQ(codes.last(), QStringLiteral("25"));
  auto countries = NomenclatureTable(2);
  const QStringList countryCodes = column(*countries, QStringLiteral("Code"));
  // Country codes are text with a leading zero, and they have gaps too: "04" is absent, so "05" is
  // the fourth row.
  EXPECT_EQ(countryCodes.mid(0, 4), QStringList({"01", "02", "03", "05"}));
  EXPECT_EQ(countryCodes.last(), QStringLiteral("76"));
}

TEST(Nomenclatures, NamesAreExactIncludingBlanksAndQuotes)
{
  // Names are compared character by character. The blank after "майчинство" and the double blank
  // in "дете  по" belong to the expected text, so trimming or tidying the table would fail here.
  const std::tuple<int, const char*, const char*> cases[] = {
      {2, "16", "Холандия"},
      {2, "05", "Унгария"},
      {7, "12",
       "съпруг на лице, при което е настанено детето по реда на чл. 26 от Закона за закрила на детето "
       "(близки, роднини или приемно семейство)"},
      {3, "12", "за самоосигуряващи се, избрали да се осигуряват за общо заболяване и майчинство "},
      {3, "17",
       "за служители на Националната разузнавателна служба и служба \"Военна информация\" на "
       "Министерството на отбраната"},
      {4, "2",
       "При раждане на дете  по чл. 50, ал. 6 от КСО и при осиновяване на дете до 5-годишна възраст по чл. "
       "53в, ал. 2 от КСО до 15 календарни дни"},
      {1, "1", "умишлено увреждане на здравето с цел получаване на отпуск или обезщетение"},
      {6, "9",
       "Приложение № 2а към чл. 4, т. 1 за изплащане на парично обезщетение при неизползване на отпуска за "
       "бременност и раждане на основание чл. 50а от КСО за остатъка до 410 календарни дни"},
  };
  for (const auto& [kind, code, name] : cases)
    EXPECT_EQ(NomenclatureName(kind, QString::fromUtf8(code)), QString::fromUtf8(name)) << kind << " " << code;
  // The code must match exactly: "16" is found above but " 16" is not. An unknown code gives a
  // null string, not merely an empty one.
  EXPECT_TRUE(NomenclatureName(2, QStringLiteral(" 16")).isNull());
  EXPECT_TRUE(NomenclatureName(2, QStringLiteral("04")).isNull());
  EXPECT_TRUE(NomenclatureName(5, QStringLiteral("12")).startsWith(QStringLiteral(" чл. 167")));
}

TEST(Nomenclatures, BankNameByBic)
{
  // Letter case is ignored, but the whole code must match. An eight-character BIC is found in any
  // of these spellings, while the same BIC with a three-character suffix or a leading blank is
  // not.
  const std::tuple<const char*, bool, const char*> cases[] = {
      {"rzbbbgsf", true, "РАЙФАЙЗЕНБАНК"},
      {"uncrbgsf", true, "УНИКРЕДИТ БУЛБАНК АД"},
      {"BNBGBGSF", true, "БЪЛГАРСКА НАРОДНА БАНКА"},
      {"BNBGBGSD", true, "БЪЛГАРСКА НАРОДНА БАНКА"},
      {"DemiBgsf", true, "ТЪРГОВСКА БАНКА \"Д\""},
      {"RZBBBGSF001", false, "непроменено"},
      {"UNCRBGSF123", false, "непроменено"},
      {" RZBBBGSF", false, "непроменено"},
      {"", false, "непроменено"},
  };
  for (const auto& [bic, found, name] : cases) {
    // Starts from a marker text, so the rows that find nothing also prove that the output argument
    // is left untouched.
    QString out = QStringLiteral("непроменено");
    EXPECT_EQ(BankNameByBIC(QString::fromUtf8(bic), out), found) << bic;
    EXPECT_EQ(out, QString::fromUtf8(name)) << bic;
  }
}

TEST(Nomenclatures, FlagTexts)
{
  // Each function passes its own two values and turns the rest into "9". For example, 2 gives "9"
  // from the first and "2" from the second. Null and unreadable text also give "9", so a missing
  // value is not taken for 0.
  const std::tuple<QVariant, const char*, const char*> cases[] = {
      {QVariant(0), "0", "9"},
      {QVariant(1), "1", "1"},
      {QVariant(2), "9", "2"},
      {QVariant(9), "9", "9"},
      {QVariant(-1), "9", "9"},
      {QVariant(QStringLiteral("1")), "1", "1"},
      {QVariant(QStringLiteral("x")), "9", "9"},
      {QVariant(), "9", "9"},
      {QVariant(1.0), "1", "1"},
  };
  for (const auto& [value, zeroOne, oneTwo] : cases) {
    EXPECT_EQ(ZeroOneFlagText(value), QLatin1String(zeroOne)) << value.toString().toStdString();
    EXPECT_EQ(OneTwoFlagText(value), QLatin1String(oneTwo)) << value.toString().toStdString();
  }
}

TEST(Nomenclatures, RequesterKindFromStored)
{
  // There is no fixed offset between stored and returned numbers: 3 becomes 4 and 6 becomes 7, but
  // 4, 8 and 12 all become 9. Null and -1 give 0, which is not a code in the kind 7 table; the
  // other results are.
  const std::pair<QVariant, int> cases[] = {
      {QVariant(), 0},    {QVariant(QStringLiteral("0")), 1},  {QVariant(QStringLiteral("3")), 4},
      {QVariant(4), 9},   {QVariant(QStringLiteral("5")), 10}, {QVariant(6), 7},
      {QVariant(8), 9},   {QVariant(QStringLiteral("12")), 9}, {QVariant(-1), 0},
      {QVariant(10), 11},
  };
  for (const auto& [value, kind] : cases)
    EXPECT_EQ(RequesterKindFromStored(value), kind) << value.toString().toStdString();
  // Text that is no number raises an error, unlike null, which quietly gives 0.
  EXPECT_THROW(RequesterKindFromStored(QVariant(QStringLiteral("майка"))), EQorException);
}

TEST(Nomenclatures, DateFieldToXmlValue)
{
  MemDataSet table;
  Field* date = table.addField(QStringLiteral("D"), FieldType::DateTime);
  table.open();
  table.append();
  // The appended row has no date yet, and a null field must give a null value, not day 0.
  EXPECT_TRUE(DateFieldToXMLValue(date).isNull());
  date->setAsDateTime(QDateTime(QDate(2020, 1, 1), QTime(18, 0)));
  // The time of day is dropped, not rounded: 18:00 is three quarters of a day, so rounding would
  // give 43832.
  const QVariant value = DateFieldToXMLValue(date);
  EXPECT_EQ(value.typeId(), QMetaType::LongLong);
  EXPECT_EQ(value.toLongLong(), 43831);
  // Days are counted from 30.12.1899, so that date itself is 0.
  date->setAsDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
  EXPECT_EQ(DateFieldToXMLValue(date).toLongLong(), 0);
  EXPECT_TRUE(DateFieldToXMLValue(nullptr).isNull());
}

} // namespace
