/*
 * Checks how a printed table's settings travel between TPrintTableAttributes and its XML, and how
 * its sort lines act on a data set. The tests build the small town table, fill or load an
 * attributes object bound to it, and compare the settings read back, the error text or the cursor
 * position. Columns point at fields of the data set, which therefore has to outlive the attributes
 * object.
 */
#include "MemDataSet.h"
#include "PrintTableAttributes.h"
#include "QStringPrint.h"
#include "QorXmlNode.h"

#include <gtest/gtest.h>

namespace PrintTableAttributesTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Only Town is filled, and the names are appended in alphabetical order, so a descending sort has
// to change which row comes first. The label and display width of Town differ from its name and
// size, which shows which of them a column took over.
std::unique_ptr<MemDataSet> towns()
{
  auto ds = std::make_unique<MemDataSet>();
  Field* town = ds->addField(QStringLiteral("Town"), FieldType::WideString, 30);
  town->setDisplayLabel(S("Град"));
  town->setDisplayWidth(12);
  ds->addField(QStringLiteral("Income"), FieldType::Float)->setDisplayWidth(10);
  ds->addField(QStringLiteral("ID"), FieldType::Integer)->visible = false;
  ds->open();
  for (const char* name : {"Бургас", "Варна", "Плевен"}) {
    ds->append();
    ds->fieldByName(QStringLiteral("Town"))->setAsString(S(name));
    ds->post();
  }
  return ds;
}

// A "Table" element with the required attributes and the given children.
QString table(const QString& children, const QString& extra = QString())
{
  // The four font flags spell false in four ways, and the element still has to load. Both texts go
  // in with one arg call, so a percent sign in the children is not taken for a place marker.
  return QStringLiteral("<Table BeginX=\"10\" TableName=\"T\" Shade=\"0\" FontName=\"Arial\" FontSize=\"9\" "
                        "FontBold=\"false\" FontItalic=\"0\" FontUnderline=\"FALSE\" FontStrikeOut=\"False\" "
                        "FontColor=\"-16777208\"%1>%2</Table>")
      .arg(extra, children);
}

// Gives just enough attributes for the column to load; the others take their defaults unless extra
// sets them. Width 19 is neither 12 nor 10, the display widths set in towns, so a default taken
// from it can be recognised.
QString field(const char* name, const QString& extra = QString())
{
  return QStringLiteral("<Field FieldName=\"%1\" Width=\"19\" HorAlign=\"3\" VertAlign=\"1\" WordWrap=\"True\" "
                        "ParentFont=\"False\" AgregatFunction=\"1\"%2/>")
      .arg(S(name), extra);
}

// One object writes the settings and another on the same data set reads them, so columns can be
// compared by field pointer. Saving the second object must then give the identical text, which
// also covers settings not compared one by one.
TEST(PrintTableAttributes, WrittenElementReadsBackEqual)
{
  auto ds = towns();
  TPrintTableAttributes a(ds.get());
  TPrintField* town = a.AddField(ds->fieldByName(QStringLiteral("Town")));
  town->HorAlign = 4;
  town->Borders.PenStyle = 2;
  town->BordersAntetka.DrawBorder = false;
  // A null field makes the row-number column; added second, it is child 1 of the Fields element
  // below.
  a.AddField(nullptr)->WordWrap = false;
  TPrintField* income = a.AddField(ds->fieldByName(QStringLiteral("Income")));
  income->AgregatFunction = 1;
  income->CountSymbol = 10;
  income->DisplayLabel = S("Облагаем доход");
  a.SortFields = QStringList{QStringLiteral("Town desc"), QStringLiteral("Income")};
  a.Header.Print_Prenos = true;
  a.TableName = S("Данни");
  a.BeginX = 12;
  a.EndX = 190;
  a.Align = QStringLiteral("Center");
  a.ShowInCopies = QStringLiteral("1,3");
  a.PrintKind = 4;
  a.TextTransformType = 1;
  a.Shade = 15;
  a.Font = TPrintTableFont{QStringLiteral("Arial"), 10, true, false, true, false, -16777208};
  a.Rows.Row2Shade = 10;
  a.Rows.MinLinesInRow = true;
  a.Rows.MinLinesInRowCount = 3;
  a.Footer.Print_SumRow_PageFooter = true;
  a.Editor.StyleFrame = 3;
  a.Editor.SetLinesOnPage(60);
  a.Editor.PrintColumnLines = false;
  a.Editor.SepText = QStringLiteral(";");
  a.Editor.TextBefore = S("> ");
  const QString xml = a.SaveToXML();

  TPrintTableAttributes b(ds.get());
  b.LoadFromXML(xml);
  ASSERT_EQ(b.Fields.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const TPrintField& x = *a.Fields[i];
    const TPrintField& y = *b.Fields[i];
    EXPECT_EQ(x.field, y.field) << i;
    EXPECT_EQ(x.IsRowNumber, y.IsRowNumber) << i;
    EXPECT_EQ(std::tie(x.Width, x.HorAlign, x.VertAlign, x.AgregatFunction, x.ParentFont, x.WordWrap, x.CountSymbol),
              std::tie(y.Width, y.HorAlign, y.VertAlign, y.AgregatFunction, y.ParentFont, y.WordWrap, y.CountSymbol))
        << i;
    EXPECT_EQ(x.DisplayLabel, y.DisplayLabel) << i;
    EXPECT_TRUE(x.Borders == y.Borders && x.BordersAntetka == y.BordersAntetka) << i;
  }
  EXPECT_EQ(b.SortFields, a.SortFields);
  EXPECT_TRUE(b.Header == a.Header && b.Rows == a.Rows && b.Footer == a.Footer && b.Editor == a.Editor &&
              b.Font == a.Font);
  EXPECT_EQ(std::tie(b.TableName, b.BeginX, b.EndX, b.Align, b.ShowInCopies, b.PrintKind, b.TextTransformType, b.Shade),
            std::tie(a.TableName, a.BeginX, a.EndX, a.Align, a.ShowInCopies, a.PrintKind, a.TextTransformType, a.Shade));
  EXPECT_EQ(b.SaveToXML(), xml);
  // The row-number column is written with one blank and attributes in order.
  const auto root = QorXmlNode::parse(xml);
  const QorXmlNode* number = root->firstChildElement(QStringLiteral("Fields"))->child(1);
  EXPECT_EQ(number->attribute(QStringLiteral("FieldName")), QStringLiteral(" "));
  QStringList names;
  for (const auto& [name, value] : root->attributes())
    names << name;
  // The order is part of the written form, so an attribute that is moved, added or dropped fails
  // here.
  EXPECT_EQ(names.join(QLatin1Char(',')),
            QStringLiteral("ObjectTypeIdx,BeginX,EndX,Align,TableName,Shade,ObjectName,ShowInCopies,PrintKind,"
                           "TextTransformType,FontName,FontSize,FontBold,FontItalic,FontUnderline,FontStrikeOut,"
                           "FontColor"));
  // PrintKind is 4 in memory but a word in the XML, and reads back as 4.
  EXPECT_EQ(root->attribute(QStringLiteral("PrintKind")), QStringLiteral("PageHeader"));
}

TEST(PrintTableAttributes, DefaultsOfAbsentAttributesAndElements)
{
  auto ds = towns();
  TPrintTableAttributes a(ds.get());
  // Five columns go in and three stay: the blank name gives the row numbers, income finds Income
  // despite its case, and Town matches as written, while the hidden ID and the unknown Missing go
  // without an error.
  a.LoadFromXML(table(QStringLiteral("<Fields>") + field(" ") + field("income") + field("Town") +
                      field("ID") + field("Missing") + QStringLiteral("</Fields>")));
  ASSERT_EQ(a.Fields.size(), 3u) << "the hidden and the unknown field drop their columns";
  EXPECT_TRUE(a.Fields[0]->IsRowNumber);
  EXPECT_EQ(a.Fields[0]->field, nullptr);
  EXPECT_EQ(a.Fields[0]->DisplayLabel, QString()) << "a read row-number column has no heading";
  EXPECT_EQ(a.Fields[1]->field, ds->fieldByName(QStringLiteral("Income")));
  EXPECT_EQ(a.Fields[1]->CountSymbol, 19) << "CountSymbol takes Width, not the display width";
  EXPECT_EQ(a.Fields[2]->DisplayLabel, S("Град"));
  EXPECT_TRUE(a.Fields[2]->Borders.DrawBorder);
  EXPECT_EQ(a.Fields[2]->Borders.PenMode, 4);
  EXPECT_EQ(a.Rows.MinLinesInRowCount, 0) << "no Rows element";
  EXPECT_TRUE(a.Editor.PrintColumnLines) << "no Editor element";
  EXPECT_EQ(a.Editor.StyleFrame, 2);
  EXPECT_EQ(a.Align, QStringLiteral("Left"));
  EXPECT_EQ(a.PrintKind, 2);
  EXPECT_EQ(a.Font.Color, -16777208);
  EXPECT_EQ(TPrintTableAttributes(ds.get()).AddField(nullptr)->DisplayLabel, S("Пореден номер"));

  TPrintTableAttributes b(ds.get());
  // An element that lacks an attribute has other defaults than an absent element:
  // MinLinesInRowCount is 1 instead of 0, and PrintColumnLines false instead of true. Values out
  // of range fall back too, StyleFrame 9 to 2 and LinesOnPage -3 to 0, and the shade x reads as 0.
  b.LoadFromXML(table(QStringLiteral("<Rows Row1Shade=\"x\" Row2Shade=\"5\"/><Editor StyleFrame=\"9\" "
                                     "LinesOnPage=\"-3\"/><SortFields/>")));
  EXPECT_EQ(b.Rows.MinLinesInRowCount, 1);
  EXPECT_EQ(b.Rows.Row1Shade, 0);
  EXPECT_EQ(b.Rows.Row2Shade, 5);
  EXPECT_EQ(b.Editor.StyleFrame, 2);
  EXPECT_EQ(b.Editor.LinesOnPage(), 0);
  EXPECT_FALSE(b.Editor.PrintColumnLines) << "an Editor element without the attribute";
  EXPECT_TRUE(b.SortFields.isEmpty());
  b.Editor.SetLinesOnPage(-5);
  EXPECT_EQ(b.Editor.LinesOnPage(), 0);

  TPrintTableAttributes c(ds.get());
  // A root of another name and an empty text are both passed over without an error, and the object
  // keeps its initial values.
  c.LoadFromXML(QStringLiteral("<Other BeginX=\"1\"/>"));
  c.LoadFromXML(QString());
  EXPECT_TRUE(c.Fields.empty());
  EXPECT_EQ(c.BeginX, 0);
  EXPECT_EQ(c.Editor.StyleFrame, 2);
}

TEST(PrintTableAttributes, MissingRequiredAttributesNameThemselves)
{
  auto ds = towns();
  // The message must name both the attribute and its element. In the last case the Field itself is
  // complete, so the complaint comes from the Borders inside it.
  const std::pair<QString, const char*> cases[] = {
      {QStringLiteral("<Table BeginX=\"1\" TableName=\"T\"/>"), "Липсва задължителен атрибут \"Shade\" в \"Table\"!"},
      {table(QStringLiteral("<Header Print_Antetka=\"True\"/>")),
       "Липсва задължителен атрибут \"Print_Antetka_Number\" в \"Header\"!"},
      {table(QStringLiteral("<Fields><Field FieldName=\"Town\" Width=\"3\"/></Fields>")),
       "Липсва задължителен атрибут \"HorAlign\" в \"Field\"!"},
      {table(QStringLiteral("<Fields><Field FieldName=\"Town\" Width=\"3\" HorAlign=\"0\" VertAlign=\"0\" "
                            "WordWrap=\"1\" ParentFont=\"0\" AgregatFunction=\"0\"><Borders Pen_Color=\"0\"/>"
                            "</Field></Fields>")),
       "Липсва задължителен атрибут \"Pen_Mode\" в \"Borders\"!"},
  };
  for (const auto& [xml, message] : cases) {
    TPrintTableAttributes a(ds.get());
    try {
      a.LoadFromXML(xml);
      ADD_FAILURE() << xml.toStdString();
    } catch (const EConvertError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), S(message));
    }
  }
  TPrintTableAttributes bad(ds.get());
  // TextTransformType may be absent, but a value that is no number is an error. XML that cannot be
  // parsed is one too, thrown as EQorException.
  EXPECT_THROW(bad.LoadFromXML(table(QString(), QStringLiteral(" TextTransformType=\"x\""))), EConvertError);
  EXPECT_THROW(bad.LoadFromXML(QStringLiteral("<Table")), EQorException);
}

TEST(PrintTableAttributes, SortLinesSortAMemoryTableOnly)
{
  auto ds = towns();
  TPrintTableAttributes a(ds.get());
  // A closing desc becomes :D. In the third line x follows it, so the line is only upper-cased,
  // and the empty line leaves no gap in the list.
  a.SortFields = QStringList{QStringLiteral("Town desc"), QString(), QStringLiteral("Income DESC x")};
  EXPECT_EQ(a.MemSortText(), QStringLiteral("TOWN:D;INCOME DESC X"));
  a.SortFields = QStringList{QStringLiteral("Town desc")};
  ds->last();
  a.SortDataSet(ds.get());
  EXPECT_EQ(ds->recNo(), 1);
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Town"))->asString(), S("Плевен"));
  a.ResetSort(ds.get());
  ds->first();
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Town"))->asString(), S("Бургас"));

  // Another kind of data set with sort lines is neither sorted nor moved.
  DataSet other;
  other.addField(QStringLiteral("Town"), FieldType::WideString, 30);
  other.open();
  for (const char* name : {"Бургас", "Варна"}) {
    other.append();
    other.field(0)->setAsString(S(name));
    other.post();
  }
  // The cursor is on row 2 after the two appends, so recNo 2 shows that the call did not go to the
  // first row.
  a.SortDataSet(&other);
  EXPECT_EQ(other.recNo(), 2);
  EXPECT_EQ(other.sortText(), QString());
  // Without sort lines it goes to its first row.
  TPrintTableAttributes plain(&other);
  plain.SortDataSet(&other);
  EXPECT_EQ(other.recNo(), 1);
}

} // namespace PrintTableAttributesTest
