/*
 * Checks with GoogleTest the application 9 document: its XML format, its defaults, its merge with
 * base data and the rules around closing, attachments and child rows. A test fills or loads a
 * TApp9Document, calls one operation and compares values, table rows or the parsed output. The
 * shared fillEverything sets values apart from their defaults, so that a value lost in saving or
 * reset by a load shows up. No form is created here; the decision on closing is tested as a plain
 * function with a callback in place of the question.
 */
#include "App9Document.h"
#include "ApplicationsTestSupport.h"
#include "DocumentFixture.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace AppTest;

namespace App9DocumentTest {

// Every value and attachment set apart from its default, every table with rows.
void fillEverything(TApp9Document& doc)
{
  fillValues(doc);
  appendRow(doc.Table(QStringLiteral("WorkDayHours")), {{"Mesec", 8},
                                                        {"Godina", 2025},
                                                        {"OtDen", 1},
                                                        {"DoDen", 31},
                                                        {"WorkDay", 21},
                                                        {"WorkHour", 168},
                                                        {"DnRabVr", 8}});
  // The mother's cells after MFirstName are set to null on purpose. A new child row copies them
  // from the insured person, and without the nulls this row would have no empty cells for the save
  // test to find left out.
  appendRow(doc.Table(QStringLiteral("Children")), {{"ID", 1},
                                                    {"FirstName", QStringLiteral("Ана")},
                                                    {"BirthDate", QDateTime(QDate(2025, 2, 3), QTime())},
                                                    {"FlagEGN", 0},
                                                    {"MFirstName", QStringLiteral("Мария")},
                                                    {"MSurName", QVariant()},
                                                    {"MLastName", QVariant()},
                                                    {"MEGN", QVariant()},
                                                    {"MFlagEGN", QVariant()},
                                                    {"MFlagEGNName", QVariant()}});
  appendRow(doc.Table(QStringLiteral("AnketaMonths")),
            {{"Ord", 1}, {"Mesec", 3}, {"Godina", 2025}, {"OtDen", 2}, {"DoDen", 31}, {"WorkHour", 5}});
  appendRow(doc.Table(QStringLiteral("OtpMonths")), {{"Ord", 1}, {"Mesec", 4}, {"Godina", 2025}});
  appendRow(doc.Table(QStringLiteral("ChangesOtpMonths")), {{"Ord", 1}, {"WorkDay", 3}});
}

// Compares a stamped save, a load and an unstamped save in three ways: as whole text, value by
// value and row by row. The checks after that pin the order of elements and attributes, which a
// round trip alone would not notice if reading and writing changed together.
TEST(App9Document, SaveLoadAndUnstampedSaveGiveTheSameText)
{
  TApp9Document doc;
  doc.clock = fixedNow;
  fillEverything(doc);
  const QString saved = doc.SaveToXML(true);

  TApp9Document back;
  ASSERT_EQ(back.LoadFromXML(saved), TLoadOutcome::Loaded);
  EXPECT_EQ(back.SaveToXML(false), saved);
  // The document's own descriptions drive the loop, so an attribute added to them is covered here
  // without a change to the test.
  for (const TElementDescription& description : doc.Descriptions()) {
    for (const TStoredAttrRule& a : description.attrs)
      EXPECT_EQ(back.Value(description.path, a.name), doc.Value(description.path, a.name))
          << description.path.toStdString() << "@" << a.name.toStdString();
  }
  for (const char* table : {"WorkDayHours", "Children", "AnketaMonths", "OtpMonths", "ChangesOtpMonths"})
    EXPECT_EQ(rowsOf(back.Table(QString::fromLatin1(table))), rowsOf(doc.Table(QString::fromLatin1(table)))) << table;

  const auto root = parsed(saved);
  EXPECT_EQ(childNames(root.get()), (QStringList{QStringLiteral("Cert"), QStringLiteral("BaseData"),
                                                 QStringLiteral("Declaration"), QStringLiteral("DeclarationChanges")}));
  const QorXmlNode* cert = at(root.get(), QStringLiteral("Cert"));
  QStringList certAttrs;
  for (const auto& attr : cert->attributes())
    certAttrs << attr.first;
  EXPECT_EQ(certAttrs.join(QLatin1Char(',')), QStringLiteral("CodeOperation,CertFlag,CertDate,DateSaved,TimeSaved"));
  // The stamp is a day number and a fraction of a day: 45909 is 9 September 2025, counted from 30
  // December 1899, and 0.5 is noon. Both come from the fixed clock set above.
  EXPECT_EQ(cert->attribute(QStringLiteral("DateSaved")), QStringLiteral("45909"));
  EXPECT_EQ(cert->attribute(QStringLiteral("TimeSaved")), QStringLiteral("0.5"));
  EXPECT_EQ(childNames(at(root.get(), QStringLiteral("Declaration"))),
            (QStringList{QStringLiteral("Data1"), QStringLiteral("WorkDayHours"), QStringLiteral("Disability"),
                         QStringLiteral("Anketa"), QStringLiteral("Otp"), QStringLiteral("Children"),
                         QStringLiteral("OtherCircumstances"), QStringLiteral("BLInEmplReg"), QStringLiteral("Bank")}));
  EXPECT_EQ(textAt(root.get(), QStringLiteral("Declaration/Bank")), QStringLiteral("QUJD"));
  EXPECT_EQ(textAt(root.get(), QStringLiteral("DeclarationChanges/Bank")), QStringLiteral("REVG"));
  // The identifier kind 2 of the insured and a child row without the empty cells.
  EXPECT_EQ(at(root.get(), QStringLiteral("BaseData/InsuredInfo"))->attribute(QStringLiteral("FlagEGN")),
            QStringLiteral("2"));
  const QorXmlNode* child = at(root.get(), QStringLiteral("Declaration/Children/Child"));
  ASSERT_TRUE(child);
  // Empty cells are left out of the element, but an empty date is written as 0, as BirthDocDate
  // shows. BirthDate 45691 is 3 February 2025.
  EXPECT_EQ(child->toString(), QStringLiteral("<Child ID=\"1\" FirstName=\"Ана\" BirthDate=\"45691\" FlagEGN=\"0\" "
                                              "BirthDocDate=\"0\" MFirstName=\"Мария\"/>"));
  EXPECT_EQ(at(root.get(), QStringLiteral("DeclarationChanges/Otp/MonthList"))->toString(),
            QStringLiteral("<MonthList><Row1 Ord=\"1\" WorkDay=\"3\"/></MonthList>"));
}

// A filter on a table limits what the user sees, not what is stored. The save must write both rows
// and afterwards leave the filter as it was, with one row visible.
TEST(App9Document, AFilteredMonthTableIsWrittenWhole)
{
  TApp9Document doc;
  MemDataSet* t = doc.Table(QStringLiteral("OtpMonths"));
  appendRow(t, {{"Ord", 1}});
  appendRow(t, {{"Ord", 2}});
  t->events.onFilterRecord = [](DataSet& ds) { return ds.fieldByName(QStringLiteral("Ord"))->asInteger() == 2; };
  t->setFiltered(true);
  const auto root = parsed(doc.SaveToXML(false));
  EXPECT_EQ(childNames(at(root.get(), QStringLiteral("Declaration/Otp/MonthList"))),
            (QStringList{QStringLiteral("Row1"), QStringLiteral("Row2")}));
  EXPECT_TRUE(t->filtered());
  EXPECT_EQ(t->recordCount(), 1);
}

// Separates the two ways a load can go wrong. A root of another kind is refused before anything is
// changed, while a bad value further in ends the load with the earlier values already replaced.
TEST(App9Document, RootsAndFailures)
{
  TApp9Document doc;
  EXPECT_EQ(doc.LoadFromXML(QString()), TLoadOutcome::Empty);
  EXPECT_EQ(doc.LoadFromXML(QStringLiteral("<PRIL9><BaseData><BL Number=\"1\"/></BaseData></PRIL9>")),
            TLoadOutcome::Loaded);
  EXPECT_EQ(doc.Value(QStringLiteral("BaseData/BL"), QStringLiteral("Number")), QStringLiteral("1"));

  // Another kind is refused and changes nothing.
  EXPECT_EQ(doc.LoadFromXML(QStringLiteral("<Pril10><BaseData><BL Number=\"2\"/></BaseData></Pril10>")),
            TLoadOutcome::WrongFormat);
  EXPECT_EQ(doc.Value(QStringLiteral("BaseData/BL"), QStringLiteral("Number")), QStringLiteral("1"));

  // An unreadable value stops reading there; what came before stays.
  QString error;
  // EmploymentType takes a number, so "x" stops the load there. BL, read before it, already has
  // its new number 3; OtherCircumstances comes after it and stays empty. The error names the
  // attribute.
  EXPECT_EQ(doc.LoadFromXML(QStringLiteral("<pril9><BaseData><BL Number=\"3\"/></BaseData><Declaration>"
                                           "<Data1 EmploymentType=\"x\"/><OtherCircumstances Description=\"d\"/>"
                                           "</Declaration></pril9>"),
                            &error),
            TLoadOutcome::Failed);
  EXPECT_TRUE(error.contains(QStringLiteral("EmploymentType"))) << error.toStdString();
  EXPECT_EQ(doc.Value(QStringLiteral("BaseData/BL"), QStringLiteral("Number")), QStringLiteral("3"));
  EXPECT_EQ(doc.Value(QStringLiteral("Declaration/OtherCircumstances"), QStringLiteral("Description")), QString());
  // An unclosed root is malformed XML and counts as Failed, not as WrongFormat.
  EXPECT_EQ(doc.LoadFromXML(QStringLiteral("<Pril9>"), &error), TLoadOutcome::Failed);
  EXPECT_EQ(TApplicationDocument::LoadFailedDetails(QStringLiteral("e")),
            QStringLiteral("Грешка в метод LoadFromXML:\ne"));
}

// Shows the difference between a missing attribute and a missing element. An element that is
// present without an attribute resets that field to its default, whereas an absent element leaves
// the fields as they were.
TEST(App9Document, MissingAttributesTakeTheirDefaults)
{
  TApp9Document doc;
  fillEverything(doc);
  // Three odd inputs are mixed in: a decimal comma in TimeSaved, which is read as 0.5, an
  // identifier kind 5, which becomes -1, and a BIC in small letters. The BIC gives the bank its
  // name in Declaration but not in DeclarationChanges.
  ASSERT_EQ(doc.LoadFromXML(QStringLiteral(
                "<Pril9><Cert TimeSaved=\"0,5\"/><BaseData><InsuredInfo FlagEGN=\"5\"/></BaseData><Declaration>"
                "<Data1/><Bank BIC=\"rzbbbgsf\"/></Declaration><DeclarationChanges><Bank BIC=\"rzbbbgsf\"/>"
                "</DeclarationChanges></Pril9>")),
            TLoadOutcome::Loaded);
  const TExpectedValue expected[] = {
      {"Cert", "CodeOperation", 0},
      {"Cert", "CertDate", QDate()},
      {"BaseData/InsuredInfo", "FlagEGN", -1},
      {"BaseData/InsuredInfo", "FirstName", QString()},
      {"Declaration/Data1", "EmploymentType", 2},
      {"Declaration/Data1", "SixMonthsInsurance", 9},
      {"Declaration/Data1", "RiskInsured", false},
      {"Declaration/Bank", "BankDeclared", -1},
      {"Declaration/Bank", "BankCountryCode", QStringLiteral("0")},
      {"Declaration/Bank", "Bank", QStringLiteral("РАЙФАЙЗЕНБАНК")},
      {"DeclarationChanges/Bank", "Bank", QString()},
      // A missing element leaves its fields as they were.
      {"BaseData/BL", "Number", QStringLiteral("т4 <&\"'>")},
  };
  expectValues(doc, expected);
  EXPECT_EQ(doc.TimeSaved(), 0.5);
  // The attachments stay when the element has no text.
  EXPECT_EQ(doc.Attachment(QStringLiteral("DeclarationBank")), QStringLiteral("QUJD"));
  // An identifier kind that is neither 0 nor 2 is written as 2.
  EXPECT_EQ(at(parsed(doc.SaveToXML(false)).get(), QStringLiteral("BaseData/InsuredInfo"))
                ->attribute(QStringLiteral("FlagEGN")),
            QStringLiteral("2"));
}

// Where Anketa has no month list, the rows are built from FromDate and ToDate, one for each month
// touched. From 45005 (20 March 2023) to 45055 (9 May 2023) gives 20 to 31 March, 1 to 30 April
// and 1 to 9 May.
TEST(App9Document, OlderMonthListsAreCompletedFromTheirDates)
{
  const struct {
    const char* attrs;
    QList<QVariantList> rows; // Ord, Mesec, Godina, OtDen, DoDen
  } cases[] = {
      {"FromDate=\"45005\" ToDate=\"45055\"", {{1, 3, 2023, 20, 31}, {2, 4, 2023, 1, 30}, {3, 5, 2023, 1, 9}}},
      {"FromDate=\"44270\" ToDate=\"44326\"", {{1, 3, 2021, 15, 31}, {2, 4, 2021, 1, 30}, {3, 5, 2021, 1, 10}}},
      {"FromDate=\"45005\" ToDate=\"45010\"", {{1, 3, 2023, 20, 25}}},
      {"FromDate=\"45011\" ToDate=\"45010\"", {{7, 7, 2000, 7, 7}}}, // kept
      {"FromDate=\"45005\"", {{7, 7, 2000, 7, 7}}},
  };
  for (const auto& c : cases) {
    TApp9Document doc;
    // A marker row made of sevens shows whether the table was rebuilt. It has to remain when
    // ToDate is missing or lies before FromDate, since no range can be formed then.
    appendRow(doc.Table(QStringLiteral("AnketaMonths")),
              {{"Ord", 7}, {"Mesec", 7}, {"Godina", 2000}, {"OtDen", 7}, {"DoDen", 7}});
    ASSERT_EQ(
        doc.LoadFromXML(
            QStringLiteral("<Pril9><Declaration><Anketa %1/></Declaration></Pril9>").arg(QString::fromLatin1(c.attrs))),
        TLoadOutcome::Loaded);
    QList<QVariantList> rows;
    // Only the first five columns, Ord to DoDen, are compared; the cells after them are no part of
    // the expected rows.
    for (QVariantList row : rowsOf(doc.Table(QStringLiteral("AnketaMonths"))))
      rows << row.mid(0, 5);
    EXPECT_EQ(rows, c.rows) << c.attrs;
  }
}

// The next child number is the highest ID plus one, not the row count plus one: IDs 4 and 2 give
// 5, and an empty table gives 1. This avoids giving a number twice after rows were removed or
// reordered. A stored date of 0 is read back as no date.
TEST(App9Document, ChildIdsAndDatesOfZero)
{
  TApp9Document doc;
  EXPECT_EQ(doc.NextChildId(), 1);
  ASSERT_EQ(doc.LoadFromXML(QStringLiteral("<Pril9><Declaration><Children><Child ID=\"4\" BirthDate=\"0\"/>"
                                           "<Child ID=\"2\" BirthDocDate=\"45000\"/></Children></Declaration>"
                                           "</Pril9>")),
            TLoadOutcome::Loaded);
  MemDataSet* t = doc.Table(QStringLiteral("Children"));
  EXPECT_EQ(doc.NextChildId(), 5);
  t->first();
  EXPECT_TRUE(t->fieldByName(QStringLiteral("BirthDate"))->isNull());
  t->next();
  EXPECT_EQ(t->fieldByName(QStringLiteral("BirthDocDate"))->asDateTime().date(), QDate(2023, 3, 15));
}

// Checks when closing the form asks the user and whether the result is taken. The question is
// asked only if the form can be edited, was not confirmed with OK and its text differs from the
// current one. Yes takes the changes, No drops them and Cancel keeps the form open.
TEST(App9Document, ClosingDecisions)
{
  const QString current = QStringLiteral("<Pril9 a=\"1\"/>");
  const struct {
    bool readOnly;
    bool ok;
    const char* unstamped;
    int answer; // -1: must not be asked
    bool close;
    bool take;
  } cases[] = {
      {false, true, "<Pril9 a=\"2\"/>", -1, true, true},      // "Запис"
      {false, false, " <Pril9 a=\"1\"/>\n", -1, true, false}, // unchanged
      {false, false, "<Pril9 a=\"2\"/>", mrYes, true, true},
      {false, false, "<Pril9 a=\"2\"/>", mrNo, true, false},
      {false, false, "<Pril9 a=\"2\"/>", mrCancel, false, false},
      {true, false, "<Pril9 a=\"2\"/>", -1, true, false}, // viewing
      {true, true, "<Pril9 a=\"2\"/>", -1, true, false},
  };
  for (const auto& c : cases) {
    int asked = 0;
    // The unstamped text is the one to compare, because a fresh save time would make an untouched
    // document look changed. Blanks around the text do not count as a change either, as the second
    // case shows.
    const TCloseDecision d = DecideFormClose(c.readOnly, c.ok, current, QString::fromUtf8(c.unstamped), [&] {
      ++asked;
      return c.answer;
    });
    // A negative answer in the table means that the callback must not run, so the count has to be
    // 0 there and exactly 1 elsewhere.
    EXPECT_EQ(asked, c.answer < 0 ? 0 : 1) << c.unstamped;
    EXPECT_EQ(d.close, c.close) << c.unstamped;
    EXPECT_EQ(d.takeResult, c.take) << c.unstamped;
  }
  // A new application (opened empty) always asks.
  int asked = 0;
  // The current text is empty, while even a blank document saves to some XML, so the two differ
  // and the question is asked.
  DecideFormClose(false, false, QString(), TApp9Document().SaveToXML(false), [&] {
    ++asked;
    return mrNo;
  });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(SaveChangesQuestion(), QStringLiteral("Да се запишат ли промените?"));
}

// The limit is 500 * 1024 = 512000 bytes and includes that size: a file of exactly 512000 is
// attached and one of 512001 raises EQorException. Number 1 stands for the bank in Declaration and
// 2 for the one in DeclarationChanges.
TEST(App9Document, AttachmentsUpTo512000Bytes)
{
  const QString dir = TestSupport::newTempFolder();
  const auto file = [&](const char* name, qint64 size) {
    const QString path = dir + QLatin1Char('/') + QString::fromLatin1(name);
    QFile f(path);
    // EXPECT_TRUE is needed here, as ASSERT_TRUE would return without a value and not compile in a
    // lambda that returns a path. The file is closed when the lambda ends, so its content is
    // complete before it is attached.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'a'));
    return path;
  };
  TApp9Document doc;
  doc.AttachBankDocument(1, file("fits.pdf", 512000));
  EXPECT_EQ(doc.Value(QStringLiteral("Declaration/Bank"), QStringLiteral("BankDocFileName")),
            QStringLiteral("fits.pdf"));
  // The attachment is kept as base64 text, which is longer than the file. It is decoded before the
  // size is compared.
  EXPECT_EQ(QByteArray::fromBase64(doc.Attachment(QStringLiteral("DeclarationBank")).toLatin1()).size(), 512000);
  try {
    doc.AttachBankDocument(1, file("big.pdf", 512001));
    FAIL() << "a larger file was attached";
  } catch (const EQorException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Размерът на Файла е по-голям от максималния допустим размер (500KB)!"));
  }
  // A refused file must leave the earlier attachment's name untouched.
  EXPECT_EQ(doc.Value(QStringLiteral("Declaration/Bank"), QStringLiteral("BankDocFileName")),
            QStringLiteral("fits.pdf"));
  doc.AttachBankDocument(2, file("small.txt", 3));
  EXPECT_EQ(doc.Attachment(QStringLiteral("ChangesBank")), QStringLiteral("YWFh"));
  EXPECT_EQ(doc.Value(QStringLiteral("DeclarationChanges/Bank"), QStringLiteral("BankDocFileName")),
            QStringLiteral("small.txt"));
}

// In application 9 a new child takes the insured person as its mother, with no requester kind set
// in the test. An identifier kind of -1, meaning neither option is chosen, becomes 2 in the row,
// the same replacement that saving makes.
TEST(App9Document, ANewChildTakesThePersonAsMother)
{
  const struct {
    int flag;
    int motherFlag;
    const char* motherFlagName;
  } cases[] = {{0, 0, "ЕГН"}, {2, 2, "ЛНЧ или СлН"}, {-1, 2, "ЛНЧ или СлН"}};
  for (const auto& c : cases) {
    TApp9Document doc;
    const QString insured = QStringLiteral("BaseData/InsuredInfo");
    doc.SetValue(insured, QStringLiteral("FirstName"), QStringLiteral("Мария"));
    doc.SetValue(insured, QStringLiteral("SurName"), QStringLiteral("Петрова"));
    doc.SetValue(insured, QStringLiteral("LastName"), QStringLiteral("Иванова"));
    doc.SetValue(insured, QStringLiteral("EGN"), QStringLiteral("8001011234"));
    doc.SetValue(insured, QStringLiteral("FlagEGN"), c.flag);
    MemDataSet* t = doc.Table(QStringLiteral("Children"));
    appendRow(t, {{"FirstName", QStringLiteral("Ана")}});
    // The second row is added without cells, so its ID of 2 and the mother's fields come from the
    // document. The table then stands on this row, which is the one read below.
    appendRow(t, {});
    QStringList mother;
    for (const char* name : {"ID", "MFirstName", "MSurName", "MLastName", "MEGN", "MFlagEGN", "MFlagEGNName"})
      mother << t->fieldByName(QString::fromLatin1(name))->asString();
    EXPECT_EQ(mother, (QStringList{QStringLiteral("2"), QStringLiteral("Мария"), QStringLiteral("Петрова"),
                                   QStringLiteral("Иванова"), QStringLiteral("8001011234"),
                                   QString::number(c.motherFlag), QString::fromUtf8(c.motherFlagName)}))
        << c.flag;
  }
}

// Synchronise takes over newer base data without undoing the user's work. An empty text, a 0 or
// the default 9 from the base does not replace an entered answer, while Address, IBAN and
// RiskInsured are taken over. The save stamp and the attachment stay.
TEST(App9Document, SynchronisingKeepsWhatTheUserAdded)
{
  TApp9Document doc;
  ASSERT_EQ(doc.LoadFromXML(QStringLiteral(
                "<Pril9><Cert CodeOperation=\"1\" DateSaved=\"45000\"/><BaseData><InsuredInfo Address=\"стар\" "
                "Phone=\"\"/></BaseData><Declaration><Data1 SixMonthsInsurance=\"0\" SelfEmploymentType=\"1\"/>"
                "<WorkDayHours><Row Mesec=\"1\"/><Row Mesec=\"2\"/></WorkDayHours>"
                "<Bank BankDocFileName=\"a.pdf\">QQ==</Bank></Declaration></Pril9>")),
            TLoadOutcome::Loaded);
  const QString insured = QStringLiteral("BaseData/InsuredInfo");
  doc.SetValue(insured, QStringLiteral("Phone"), QStringLiteral("0888"));
  ASSERT_EQ(doc.Synchronise(QStringLiteral(
                "<Pril9><Cert CodeOperation=\"0\" DateSaved=\"1\"/><BaseData><InsuredInfo Address=\"нов\" "
                "Phone=\"02\"/></BaseData><Declaration><Data1 SixMonthsInsurance=\"9\" SelfEmploymentType=\"0\" "
                "RiskInsured=\"True\"/><WorkDayHours><Row Mesec=\"9\"/></WorkDayHours>"
                "<Bank IBAN=\"BG1\" BankDocFileName=\"\"/></Declaration></Pril9>")),
            TLoadOutcome::Loaded);
  const TExpectedValue expected[] = {
      {"BaseData/InsuredInfo", "Phone", QStringLiteral("0888")},
      {"BaseData/InsuredInfo", "Address", QStringLiteral("нов")},
      {"Cert", "CodeOperation", 1},
      {"Declaration/Data1", "SixMonthsInsurance", 0},
      {"Declaration/Data1", "SelfEmploymentType", 1},
      {"Declaration/Data1", "RiskInsured", true},
      {"Declaration/Bank", "IBAN", QStringLiteral("BG1")},
      {"Declaration/Bank", "BankDocFileName", QStringLiteral("a.pdf")},
  };
  expectValues(doc, expected);
  EXPECT_EQ(doc.DateSaved(), 45000);
  EXPECT_EQ(doc.Attachment(QStringLiteral("DeclarationBank")), QStringLiteral("QQ=="));
  // Month rows are replaced and not merged: the two loaded rows give way to the single row of the
  // base.
  EXPECT_EQ(rowsOf(doc.Table(QStringLiteral("WorkDayHours"))).size(), 1);

  // A Yes of the base replaces a No.
  ASSERT_EQ(doc.Synchronise(QStringLiteral("<Pril9><Declaration><Data1 SixMonthsInsurance=\"1\"/></Declaration>"
                                           "</Pril9>")),
            TLoadOutcome::Loaded);
  // SixMonthsInsurance was 0 and had withstood the base's 9 above. A 1 is a definite answer and
  // replaces it.
  EXPECT_EQ(doc.Value(QStringLiteral("Declaration/Data1"), QStringLiteral("SixMonthsInsurance")), 1);
  // Synchronise checks the root in the same way as a load, so base data of another application is
  // refused.
  EXPECT_EQ(doc.Synchronise(QStringLiteral("<Pril10/>")), TLoadOutcome::WrongFormat);
}

} // namespace App9DocumentTest
