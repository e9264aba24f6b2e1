/*
 * Checks how an AddParams XML text becomes AP_ fields in a MemDataSet, and how the same text is
 * read into TAddParam records and written back. The data set tests hand PrepareAddParamFields a
 * filled or bare data set, then look at its fields, its record and its state. The ID of a Param
 * gives the field name, its Type the field type, and Init the value put in the record. The
 * remaining tests cover the defaults for attributes left out, the written form, the type captions
 * and the errors raised for bad input.
 */
#include "AddParams.h"
#include "DataSetField.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QStringPrint.h"

#include <gtest/gtest.h>

namespace AddParamsTest {

// Type 2 gives a Float field and Type 6 a WideString. The second Param leaves out Name and Init on
// purpose, so that the fallback label and a null value can be checked.
const QString kTwoParams = QStringLiteral(
    "<AddParams><Param ID=\"4\" Type=\"2\" Format=\"0.000\" Init=\"12.5\" Name=\"Курс\"/>"
    "<Param ID=\"5\" Type=\"6\" Length=\"30\"/></AddParams>");

// A parameter data set with AP_2 and Code 17 in its one record.
void fillWithCode(MemDataSet& ds)
{
  // Both fields are added before open(), and the record is posted, so a test starts with one
  // stored record and no edit pending.
  ds.addField(QStringLiteral("AP_2"), FieldType::Integer);
  ds.addField(QStringLiteral("Code"), FieldType::Integer);
  ds.open();
  ds.append();
  ds.fieldByName(QStringLiteral("AP_2"))->setAsInteger(3);
  ds.fieldByName(QStringLiteral("Code"))->setAsInteger(17);
  ds.post();
}

// kTwoParams declares the IDs 4 and 5 but not 2, so the existing AP_2 must go while Code keeps its
// 17.
TEST(PrepareAddParamFields, ReplacesParameterFieldsAndKeepsTheOtherValues)
{
  MemDataSet ds;
  fillWithCode(ds);
  PrepareAddParamFields(&ds, kTwoParams);
  EXPECT_EQ(ds.findField(QStringLiteral("AP_2")), nullptr);
  ASSERT_EQ(ds.recordCount(), 1);
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Code"))->asInteger(), 17);
  const Field* rate = ds.fieldByName(QStringLiteral("AP_4"));
  EXPECT_EQ(rate->dataType(), FieldType::Float);
  EXPECT_EQ(rate->displayFormat, QStringLiteral("0.000"));
  EXPECT_EQ(rate->displayLabel(), QStringLiteral("Курс"));
  EXPECT_DOUBLE_EQ(rate->asFloat(), 12.5);
  const Field* text = ds.fieldByName(QStringLiteral("AP_5"));
  EXPECT_EQ(text->dataType(), FieldType::WideString);
  EXPECT_EQ(text->size(), 30);
  // A Param without a Name still gets a label, this fixed text.
  EXPECT_EQ(text->displayLabel(), QStringLiteral("Допълнителен параметър"));
  EXPECT_TRUE(text->isNull());
  // The initial values have been posted by now; a data set left in an edit state would fail here.
  EXPECT_EQ(ds.state(), DataSetState::Browse);
}

TEST(PrepareAddParamFields, EmptyTextOrElementWithoutChildrenChangesNothing)
{
  // A null text, a self-closed element and an element holding only a line break all count as no
  // declaration. AP_2 then stays with its 3, whereas a single declared Param would have removed
  // it.
  for (const QString& text : {QString(), QStringLiteral("<AddParams/>"), QStringLiteral("<AddParams>\r\n</AddParams>")}) {
    MemDataSet ds;
    fillWithCode(ds);
    PrepareAddParamFields(&ds, text);
    EXPECT_EQ(ds.fieldNames(), (QStringList{QStringLiteral("AP_2"), QStringLiteral("Code")})) << text.toStdString();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("AP_2"))->asInteger(), 3) << text.toStdString();
  }
}

TEST(PrepareAddParamFields, EveryTypeMakesItsFieldAndUnknownTypesNone)
{
  struct Case {
    int type;
    FieldType field;
    QString init;
  };
  // Types 2 and 6 are covered by kTwoParams above.
  const Case cases[] = {{1, FieldType::Integer, QStringLiteral("42")},
                        {3, FieldType::Date, QStringLiteral("05.11.2025")},
                        {4, FieldType::Time, QStringLiteral("10:20:30")},
                        {5, FieldType::DateTime, QStringLiteral("05.11.2025 10:20:30")},
                        {7, FieldType::WideString, QStringLiteral("Склад 1")},
                        {13, FieldType::WideString, QStringLiteral("Иван")}};
  for (const Case& c : cases) {
    MemDataSet ds;
    // The data set has no fields and is not opened here, yet the declared field must come back
    // with a value. Type 14 and the Param without a Type must add nothing, which leaves exactly
    // one field.
    PrepareAddParamFields(&ds, QStringLiteral("<AddParams><Param ID=\"1\" Type=\"%1\" Init=\"%2\"/>"
                                              "<Param ID=\"2\" Type=\"14\"/><Param ID=\"3\"/></AddParams>")
                                   .arg(c.type)
                                   .arg(c.init));
    ASSERT_EQ(ds.fieldCount(), 1) << c.type;
    EXPECT_EQ(ds.field(0)->dataType(), c.field) << c.type;
    EXPECT_FALSE(ds.field(0)->isNull()) << c.type;
    // Only text can be compared with Init directly; for the other types the test just requires
    // that a value was set.
    if (c.field == FieldType::WideString) {
      EXPECT_EQ(ds.field(0)->asString(), c.init);
    }
  }
}

TEST(PrepareAddParamFields, KeepsOtherFieldsRemovesOldAndAddsDeclared)
{
  MemDataSet ds;
  ds.addField(QStringLiteral("AP_1"), FieldType::Integer);
  ds.addField(QStringLiteral("X"), FieldType::WideString, 20);
  ds.open();
  for (const char* x : {"първи", "втори"}) {
    ds.append();
    ds.fieldByName(QStringLiteral("X"))->setAsString(QString::fromUtf8(x));
    ds.post();
  }
  // Goes back from the last appended record, since the current one is what survives: of the two
  // records only "първи" is left after the call.
  ds.first();
  PrepareAddParamFields(&ds, QStringLiteral("<AddParams><Param ID=\"3\" Type=\"1\" Name=\"Брой\"/></AddParams>"));
  EXPECT_EQ(ds.fieldNames(), (QStringList{QStringLiteral("X"), QStringLiteral("AP_3")}));
  ASSERT_EQ(ds.recordCount(), 1);
  EXPECT_EQ(ds.fieldByName(QStringLiteral("X"))->asString(), QStringLiteral("първи")) << "the current record is kept";
}

// The Init here is a letter, which an Integer field cannot convert. The exception comes after the
// fields were replaced, so AP_1 exists but is null, Code still holds 17, and the data set is back
// in Browse with its one record.
TEST(PrepareAddParamFields, AnInitialValueTheFieldCannotTakeRaisesAndKeepsTheRest)
{
  MemDataSet ds;
  fillWithCode(ds);
  EXPECT_THROW(PrepareAddParamFields(&ds, QStringLiteral("<AddParams><Param ID=\"1\" Type=\"1\" Init=\"а\"/>"
                                                         "</AddParams>")),
               EConvertError);
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  ASSERT_EQ(ds.recordCount(), 1);
  EXPECT_EQ(ds.fieldByName(QStringLiteral("Code"))->asInteger(), 17);
  EXPECT_TRUE(ds.fieldByName(QStringLiteral("AP_1"))->isNull());
}

TEST(AddParams, ReadGivesDefaultsAndWriteKeepsTheAttributeOrder)
{
  // The second Param has no ID and lists its attributes in another order, so reading must go by
  // name, not by position.
  const QList<TAddParam> read = ReadAddParams(QStringLiteral("<AddParams><Param ID=\"9\" Name=\"Текст\" Type=\"6\"/>"
                                                             "<Param Req=\"True\" Type=\"8\" NomID=\"4\"/></AddParams>"));
  ASSERT_EQ(read.size(), 2);
  EXPECT_EQ(read[0].id, 9);
  EXPECT_EQ(read[0].format, QStringLiteral("0.00"));
  EXPECT_EQ(read[0].length, 100);
  EXPECT_FALSE(read[0].req);
  EXPECT_TRUE(read[0].nomID.isEmpty());
  EXPECT_EQ(read[1].id, 0);
  EXPECT_TRUE(read[1].req);
  EXPECT_EQ(read[1].nomID, QStringLiteral("4"));
  // Every attribute is written, defaults too, in one fixed order whatever the order read. An empty
  // nomID becomes "0" in the text, so writing and reading again does not give back the empty
  // string.
  EXPECT_EQ(WriteAddParams(read),
            QStringLiteral("<AddParams><Param ID=\"9\" Name=\"Текст\" Type=\"6\" NomID=\"0\" NomName=\"\" "
                           "FilterID=\"0\" FilterName=\"\" Format=\"0.00\" Length=\"100\" Req=\"False\" Init=\"\"/>"
                           "<Param ID=\"0\" Name=\"\" Type=\"8\" NomID=\"4\" NomName=\"\" FilterID=\"0\" "
                           "FilterName=\"\" Format=\"0.00\" Length=\"100\" Req=\"True\" Init=\"\"/></AddParams>\r\n"));
  EXPECT_EQ(WriteAddParams({}), QStringLiteral("<AddParams/>\r\n"));
  // A text cut off inside a tag raises instead of returning a partial list.
  EXPECT_THROW(ReadAddParams(QStringLiteral("<AddParams><Param")), EQorException);
}

TEST(AddParams, TypeCaptionsInTheListOrder)
{
  // Captions run from type 1 to 13; the numbers just outside, 0 and 14, give an empty string
  // rather than an error.
  EXPECT_EQ(AddParamTypeCaptions().size(), 13);
  EXPECT_EQ(AddParamTypeCaption(1), QStringLiteral("Цяло число"));
  EXPECT_EQ(AddParamTypeCaption(10), QStringLiteral("Договор (ЧР)"));
  EXPECT_EQ(AddParamTypeCaption(13), QStringLiteral("Оператор"));
  EXPECT_TRUE(AddParamTypeCaption(0).isEmpty());
  EXPECT_TRUE(AddParamTypeCaption(14).isEmpty());
}

} // namespace AddParamsTest
