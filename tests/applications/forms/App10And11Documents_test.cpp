/*
 * Checks with GoogleTest how the documents and forms of applications 10 and 11 read, write, merge
 * and show their XML. The document tests set or load values and table rows, save them, parse the
 * text again and compare, which pins the stored format, the defaults and what Synchronise may
 * overwrite. The form tests build a window through CreateApplicationForm, act on its widgets and
 * then look at the document behind it or at the XML it saves. Several tests loop over both kinds,
 * with branches for the SickLeaveMonths table of kind 10. The global QuietProcessing is switched
 * off again by the tests that switch it on.
 */
#include "App10And11Documents.h"
#include "ApplicationForm.h"
#include "ApplicationsTestSupport.h"
#include "DocumentFixture.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "ModalDriver.h"
#include "QorDBGrid.h"
#include "QorDateTimePicker.h"
#include "UStatusBarSec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

// Returns the common base type so that one test body can run for both kinds. Any number other than
// 10 gives an application 11 document, so a caller has to pass 10 or 11.
std::unique_ptr<TApp10And11Document> newDocument(int kind)
{
  if (kind == 10)
    return std::make_unique<TApp10Document>();
  return std::make_unique<TApp11Document>();
}

// Every value and attachment set apart from its default, two children.
void fillEverything(TApplicationDocument& doc)
{
  fillValues(doc);
  appendRow(doc.Table(QStringLiteral("Children")), {{"FirstName", QStringLiteral("Ана")},
                                                    {"BirthDate", QDateTime(QDate(2025, 2, 3), QTime())},
                                                    {"ChildNumber", 2},
                                                    {"FlagEGN", 0}});
  // This child has only a first name. Its BirthDate stays empty, and the save test below depends
  // on that to see an empty date written as 0.
  appendRow(doc.Table(QStringLiteral("Children")), {{"FirstName", QStringLiteral("Иво")}});
}

// Wraps a body in the root element of the kind: 10 and "<BaseData/>" give
// "<Pril10><BaseData/></Pril10>". Both %1 markers take the kind and %2 takes the body, so a body
// with its own markers must have them filled before it is passed in.
QString minimal(int kind, const QString& body)
{
  return QStringLiteral("<Pril%1>%2</Pril%1>").arg(kind).arg(body);
}

} // namespace

// Saves a full document, loads the text into a second one and saves that without a stamp. Equal
// texts show that no value was lost or changed on the way. SaveToXML(true) writes the save date
// and time from the clock, while SaveToXML(false) repeats the loaded ones; stamping the second
// save as well would let the texts differ for a reason unrelated to the data.
TEST(App10And11Document, SaveLoadAndUnstampedSaveGiveTheSameText)
{
  for (int kind : {10, 11}) {
    auto doc = newDocument(kind);
    fillEverything(*doc);
    if (kind == 10)
      appendRow(doc->Table(QStringLiteral("SickLeaveMonths")),
                {{"Ord", 1}, {"Mesec", 3}, {"Godina", 2025}, {"OtDen", 2}, {"DoDen", 31}, {"DnRabVr", 8}});
    // The clock must be replaced before the stamped save, because that is when it is read. A fixed
    // time keeps the saved text the same from run to run.
    doc->clock = fixedNow;
    const QString saved = doc->SaveToXML(true);
    auto again = newDocument(kind);
    ASSERT_EQ(again->LoadFromXML(saved), TLoadOutcome::Loaded) << kind;
    EXPECT_EQ(again->SaveToXML(false), saved) << kind;
    EXPECT_EQ(again->RequestKind(), 9);
    EXPECT_EQ(again->Table(QStringLiteral("Children"))->recordCount(), 2);

    const auto root = parsed(saved);
    // The order of the elements is part of the format, so the lists are compared in sequence and
    // not as sets.
    EXPECT_EQ(childNames(root.get()), (QStringList{"Cert", "BaseData", "Declaration", "DeclarationChanges"}));
    EXPECT_EQ(childNames(at(root.get(), QStringLiteral("BaseData"))),
              (QStringList{"InsuredInfo", "RepresentativeInfo", "Children"}));
    // The requester kind 9 is written one lower; an empty child date as 0.
    EXPECT_EQ(at(root.get(), QStringLiteral("BaseData/InsuredInfo"))->attribute(QStringLiteral("RequestEGNType")),
              QStringLiteral("8"));
    // The children come back in the order they were appended: kids[0] is the full row and kids[1]
    // the one with only a first name.
    const QList<QorXmlNode*> kids = at(root.get(), QStringLiteral("BaseData/Children"))->childElements();
    ASSERT_EQ(kids.size(), 2);
    EXPECT_EQ(kids[1]->attribute(QStringLiteral("BirthDate")), QStringLiteral("0"));
    EXPECT_EQ(kids[0]->attribute(QStringLiteral("ChildNumber")), QStringLiteral("2"));
    EXPECT_EQ(textAt(root.get(), QStringLiteral("DeclarationChanges/Bank")), QStringLiteral("REVG"));
    if (kind == 10) {
      const QorXmlNode* months = at(root.get(), QStringLiteral("Declaration/SickLeaveMonths"));
      ASSERT_TRUE(months);
      // Month rows are stored as numbered elements, so the single row appended above becomes Row1.
      EXPECT_EQ(childNames(months), QStringList{QStringLiteral("Row1")});
      EXPECT_EQ(months->childElements()[0]->attribute(QStringLiteral("DnRabVr")), QStringLiteral("8"));
      EXPECT_EQ(childNames(at(root.get(), QStringLiteral("Declaration"))), (QStringList{"SickLeaveMonths", "Bank"}));
    }
  }
}

// Covers the outcomes of a load: a root of the right kind, a root of another kind, no text at all,
// and a document that breaks off halfway. The last part repeats the refusal and the failure
// through the form, which turns them into messages for the user.
TEST(App10And11Document, RootsAndFailures)
{
  // While this global is on, the message texts of the form can be read from
  // QuietProcessingMessage, which the checks below do. It outlives the test, so it is switched off
  // and the text cleared at the end.
  QuietProcessing = true;
  {
    TApp10Document doc;
    // The root name is matched without regard to case, so PRIL10 is accepted as well as Pril10.
    EXPECT_EQ(doc.LoadFromXML(QStringLiteral("<PRIL10><BaseData TypeOfBenefit=\"5\"/></PRIL10>")),
              TLoadOutcome::Loaded);
    EXPECT_EQ(doc.Value(QStringLiteral("BaseData"), QStringLiteral("TypeOfBenefit")), QStringLiteral("5"));
    EXPECT_EQ(doc.LoadFromXML(QStringLiteral("<Pril11><BaseData/></Pril11>")), TLoadOutcome::WrongFormat);
    EXPECT_EQ(doc.LoadFromXML(QString()), TLoadOutcome::Empty);
  }
  for (int kind : {10, 11}) {
    // Without BaseData the load stops after the certificate.
    auto doc = newDocument(kind);
    QString error;
    // Cert comes before the missing BaseData and Declaration after it. The load therefore keeps
    // CodeOperation 2 but never reaches TypeOfIsured, which stays empty. A failed load is not
    // rolled back, so a caller must expect a partly filled document.
    EXPECT_EQ(doc->LoadFromXML(minimal(kind, QStringLiteral("<Cert CodeOperation=\"2\"/><Declaration "
                                                            "TypeOfIsured=\"01\"/>")),
                               &error),
              TLoadOutcome::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("BaseData"))) << error.toStdString();
    EXPECT_EQ(doc->Value(QStringLiteral("Cert"), QStringLiteral("CodeOperation")), 2);
    EXPECT_EQ(doc->Value(QStringLiteral("Declaration"), QStringLiteral("TypeOfIsured")), QString());
  }
  // The form shows the refusal and the failure.
  {
    auto form = CreateApplicationForm(10, QString(), QString(), QString());
    // Cleared before each load, so that a text found afterwards can only come from that load.
    QuietProcessingMessage.clear();
    form->LoadFromXML(QStringLiteral("<Pril11><BaseData/></Pril11>"));
    EXPECT_EQ(QuietProcessingMessage, QStringLiteral("Форматът на XML данните е неподходящ!"));
    QuietProcessingMessage.clear();
    form->LoadFromXML(QStringLiteral("<Pril10><Cert CertFlag=\"1\"/></Pril10>"));
    EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Възникнала е грешка при зареждане на данни!")))
        << QuietProcessingMessage.toStdString();
    // What was read before the failure also reaches the screen: CertFlag 1 is in the document and
    // the combo box stands on index 1.
    EXPECT_EQ(form->Document()->Value(QStringLiteral("Cert"), QStringLiteral("CertFlag")), 1);
    EXPECT_EQ(qobject_cast<QComboBox*>(form->Edit(QStringLiteral("Cert"), QStringLiteral("CertFlag")))->currentIndex(),
              1);
  }
  QuietProcessing = false;
  QuietProcessingMessage.clear();
}

// Checks the values a document takes when attributes are absent, and the translation of requester
// kinds and identifier kinds between the stored text and the value in memory.
TEST(App10And11Document, MissingAndOddValues)
{
  // Each row names an attribute and the value expected once its element is present without it. The
  // defaults differ from field to field: -1, 0, 2 or the text "0". A new field should therefore
  // get its own row, not an assumed zero.
  const struct {
    int kind;
    const char* path;
    const char* attr;
    QVariant value;
  } cases[] = {
      {10, "BaseData/InsuredInfo", "FlagEGN", 0},
      {10, "Declaration", "LeavePermissionReason", QStringLiteral("0")},
      {10, "Declaration", "EmploymentType", 2},
      {10, "Declaration/Bank", "BankDeclared", -1},
      {10, "Declaration/Bank", "BankCountryCode", QStringLiteral("0")},
      {10, "DeclarationChanges", "A2LeavePermissionReasonWork", QStringLiteral("0")},
      {11, "BaseData/InsuredInfo", "SelfEmplActivity", -1},
      {11, "Declaration", "InsuranceTermination", 2},
      {11, "Declaration", "SelfEmploymentType", 2},
      {11, "Declaration", "ChildFlagStepFamily", 0},
      {11, "DeclarationChanges", "FlagEmployedDuringLeaveEnd", 0},
      {11, "BaseData/InsuredInfo", "RequestEGNType", 0},
  };
  for (const auto& c : cases) {
    // The document is filled first so that the expected default can only come from the load. In a
    // fresh document it might simply have been there from the start.
    auto doc = newDocument(c.kind);
    // Every value set apart, then a document with the elements but no attributes.
    fillEverything(*doc);
    ASSERT_EQ(doc->LoadFromXML(minimal(c.kind, QStringLiteral("<Cert/><BaseData><InsuredInfo/><Children/></BaseData>"
                                                              "<Declaration><Bank/></Declaration>"
                                                              "<DeclarationChanges><Bank/></DeclarationChanges>"))),
              TLoadOutcome::Loaded);
    EXPECT_EQ(doc->Value(QString::fromLatin1(c.path), QString::fromLatin1(c.attr)), c.value)
        << c.kind << " " << c.path << "@" << c.attr;
  }
  // Requester kinds: old numbers mapped, ones the code list lacks kept; written one lower.
  const struct {
    const char* stored;
    int kind;
    const char* written;
  } kinds[] = {{"4", 9, "8"},  {"5", 10, "9"}, {"12", 9, "8"},  {"-1", 0, "-1"},
               {"1", 2, "1"},  {"40", 41, "40"}, {"-7", -6, "-7"}};
  // Worked through: a stored 1 is read as 2 and written as 1 again, and 40 becomes 41 and then 40.
  // The stored 4 and 12 are both read as 9 and written as 8, so these older numbers do not return
  // to the file, and 5 comes back as 9.
  for (const auto& k : kinds) {
    TApp10Document doc;
    ASSERT_EQ(doc.LoadFromXML(minimal(10, QStringLiteral("<BaseData><InsuredInfo RequestEGNType=\"%1\" FlagEGN=\"1\"/>"
                                                         "</BaseData>")
                                              .arg(QString::fromLatin1(k.stored)))),
              TLoadOutcome::Loaded);
    EXPECT_EQ(doc.RequestKind(), k.kind) << k.stored;
    const auto saved = parsed(doc.SaveToXML(false));
    const QorXmlNode* insured = at(saved.get(), QStringLiteral("BaseData/InsuredInfo"));
    EXPECT_EQ(insured->attribute(QStringLiteral("RequestEGNType")), QString::fromLatin1(k.written)) << k.stored;
    // A kind other than 0 and 2 checks neither option and is written 2.
    EXPECT_EQ(doc.Value(TApp10And11Document::InsuredPath(), QStringLiteral("FlagEGN")), -1);
    EXPECT_EQ(insured->attribute(QStringLiteral("FlagEGN")), QStringLiteral("2"));
  }
  // The two ChildFlagAlive boxes are independent.
  TApp11Document doc;
  // Both elements carry an attribute of the same name. Opposite values are loaded to show that the
  // path, and not the attribute name alone, decides which value is meant.
  ASSERT_EQ(doc.LoadFromXML(minimal(11, QStringLiteral("<BaseData/><Declaration ChildFlagAlive=\"True\"/>"
                                                       "<DeclarationChanges ChildFlagAlive=\"False\"/>"))),
            TLoadOutcome::Loaded);
  EXPECT_EQ(doc.Value(QStringLiteral("Declaration"), QStringLiteral("ChildFlagAlive")), true);
  EXPECT_EQ(doc.Value(QStringLiteral("DeclarationChanges"), QStringLiteral("ChildFlagAlive")), false);
}

// A new row in Children copies the person from InsuredInfo into the mother's fields (prefix M) for
// request kind 1 and into the father's (prefix F) for kind 2. With the other kinds tried here, 3
// and 0, both parents stay empty.
TEST(App10And11Document, ANewChildTakesThePersonAsTheRequestKindSays)
{
  const struct {
    int kind;
    const char* prefix; // the parent filled; empty: none
  } cases[] = {{1, "M"}, {2, "F"}, {3, ""}, {0, ""}};
  for (int app : {10, 11}) {
    for (const auto& c : cases) {
      auto doc = newDocument(app);
      const QString insured = TApp10And11Document::InsuredPath();
      doc->SetValue(insured, QStringLiteral("FirstName"), QStringLiteral("Петър"));
      doc->SetValue(insured, QStringLiteral("LastName"), QStringLiteral("Петров"));
      doc->SetValue(insured, QStringLiteral("EGN"), QStringLiteral("8001011234"));
      doc->SetValue(insured, QStringLiteral("FlagEGN"), 2);
      doc->SetValue(insured, QStringLiteral("RequestEGNType"), c.kind);
      MemDataSet* t = doc->Table(QStringLiteral("Children"));
      // The row is appended with no cells of its own, after the person and the kind are set, so
      // whatever it holds was put there by the document when the row was created.
      appendRow(t, {});
      for (const char* parent : {"M", "F"}) {
        // An empty prefix equals neither "M" nor "F", so for kinds 3 and 0 both parents are
        // expected to be empty.
        const bool filled = qstrcmp(parent, c.prefix) == 0;
        const QString p = QString::fromLatin1(parent);
        EXPECT_EQ(t->fieldByName(p + QStringLiteral("FirstName"))->asString(),
                  filled ? QStringLiteral("Петър") : QString())
            << app << " " << c.kind << " " << parent;
        EXPECT_EQ(t->fieldByName(p + QStringLiteral("EGN"))->asString(),
                  filled ? QStringLiteral("8001011234") : QString());
        EXPECT_EQ(t->fieldByName(p + QStringLiteral("FlagEGNName"))->asString(),
                  filled ? QStringLiteral("ЛНЧ или СлН") : QString());
      }
      EXPECT_EQ(t->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
    }
  }
}

// Synchronise brings newer base data into a document the user has already worked on. Here the base
// wins for Address, TypeOfBenefit, LeaveStartDate and IBAN. It does not win where its text is
// empty, where its flag is False against a stored True, or for the save stamp, the operation code
// and the attachment.
TEST(App10And11Document, SynchronisingKeepsWhatTheUserAdded)
{
  const QString stored = QStringLiteral(
      "<Pril10><Cert CodeOperation=\"1\" DateSaved=\"45000\"/><BaseData TypeOfBenefit=\"1\">"
      "<InsuredInfo Address=\"стар\" Phone=\"\" RequestEGNType=\"1\"/><Children FlagTwins=\"True\"><Child ID=\"1\"/>"
      "</Children></BaseData><Declaration OrderNumber=\"З-1\" LeaveStartDate=\"45000\"><SickLeaveMonths>"
      "<Row1 Ord=\"1\"/><Row2 Ord=\"2\"/></SickLeaveMonths><Bank IBAN=\"BG0\" BankDocFileName=\"a.pdf\" "
      "FlagForeignBank=\"True\">QQ==</Bank></Declaration><DeclarationChanges ChildFlagAlive=\"True\"/></Pril10>");
  TApp10Document doc;
  ASSERT_EQ(doc.LoadFromXML(stored), TLoadOutcome::Loaded);
  const QString insured = TApp10And11Document::InsuredPath();
  // Phone was loaded empty and is filled in by hand here. The base offers 02, yet 0888 has to
  // survive.
  doc.SetValue(insured, QStringLiteral("Phone"), QStringLiteral("0888"));
  ASSERT_EQ(doc.Synchronise(QStringLiteral(
                "<Pril10><Cert CodeOperation=\"0\" DateSaved=\"1\"/><BaseData TypeOfBenefit=\"7\"><InsuredInfo "
                "Address=\"нов\" Phone=\"02\" RequestEGNType=\"2\"/><Children FlagTwins=\"False\"/></BaseData>"
                "<Declaration OrderNumber=\"\" LeaveStartDate=\"45100\"><Bank IBAN=\"BG1\" FlagForeignBank=\"False\""
                " BankDocFileName=\"\"/></Declaration><DeclarationChanges ChildFlagAlive=\"False\"/></Pril10>")),
            TLoadOutcome::Loaded);
  // Two rows need working out. The stored requester kind 1 reads as 2, by the same step as in the
  // test of missing and odd values. LeaveStartDate 45100 lies 100 days after 45000, which is 15
  // March 2023.
  const TExpectedValue expected[] = {
      {"BaseData/InsuredInfo", "Phone", QStringLiteral("0888")},
      {"BaseData/InsuredInfo", "Address", QStringLiteral("нов")},
      {"BaseData/InsuredInfo", "RequestEGNType", 2},
      {"BaseData", "TypeOfBenefit", QStringLiteral("7")},
      {"BaseData/Children", "FlagTwins", true},
      {"Cert", "CodeOperation", 1},
      {"Declaration", "OrderNumber", QStringLiteral("З-1")},
      {"Declaration", "LeaveStartDate", QDate(2023, 3, 15).addDays(100)},
      {"Declaration/Bank", "IBAN", QStringLiteral("BG1")},
      {"Declaration/Bank", "FlagForeignBank", true},
      {"Declaration/Bank", "BankDocFileName", QStringLiteral("a.pdf")},
      {"DeclarationChanges", "ChildFlagAlive", true},
  };
  expectValues(doc, expected);
  EXPECT_EQ(doc.DateSaved(), 45000);
  EXPECT_EQ(doc.Attachment(QStringLiteral("DeclarationBank")), QStringLiteral("QQ=="));
  // The base has a Children element without a child in it, and the loaded child is kept, unlike
  // the months checked next.
  EXPECT_EQ(doc.Table(QStringLiteral("Children"))->recordCount(), 1);
  // A Declaration without months empties them; a base without Declaration keeps them.
  EXPECT_EQ(doc.Table(QStringLiteral("SickLeaveMonths"))->recordCount(), 0);
  // Loading again restores the two month rows that the first Synchronise removed, so the second
  // case starts from the same state.
  ASSERT_EQ(doc.LoadFromXML(stored), TLoadOutcome::Loaded);
  ASSERT_EQ(doc.Synchronise(minimal(10, QStringLiteral("<BaseData/>"))), TLoadOutcome::Loaded);
  EXPECT_EQ(doc.Table(QStringLiteral("SickLeaveMonths"))->recordCount(), 2);
}

// Opens both forms empty and checks that each table of the document has its grid, each grid its
// commands and count bar, and that the settings menu holds the expected actions.
TEST(App10And11Form, OpensWithItsGridsAndCommands)
{
  for (int kind : {10, 11}) {
    auto form = CreateApplicationForm(kind, QString(), QString(), QString());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->objectName(), QStringLiteral("TApp%1").arg(kind));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Приложение %1").arg(kind));
    QStringList tables{QStringLiteral("Children")};
    if (kind == 10)
      tables << QStringLiteral("SickLeaveMonths");
    for (const QString& table : tables) {
      TQorDBGrid* grid = form->Grid(table);
      ASSERT_TRUE(grid) << table.toStdString();
      // The grid must show the document's own table object and not a copy, otherwise rows edited
      // on screen would be missing from the saved XML.
      EXPECT_EQ(grid->GetDataSet(), form->Document()->Table(table));
      // The grid's find form and field commands, and its record-count bar.
      EXPECT_TRUE(grid->HasCommandHook(gcF3));
      auto* bar = grid->parentWidget()->findChild<TUStatusBarSec*>();
      ASSERT_TRUE(bar);
      EXPECT_EQ(bar->QorDBGrid(), grid);
    }
    // Grid gives null for a table the form does not have, which is the case for the months in
    // application 11.
    EXPECT_EQ(form->Grid(QStringLiteral("SickLeaveMonths")) != nullptr, kind == 10);
    // The agency commands are N4 and N5 here.
    auto* settings = form->findChild<QToolButton*>(QStringLiteral("sbSettings"));
    ASSERT_TRUE(settings && settings->menu());
    QStringList names;
    for (QAction* a : settings->menu()->actions())
      if (!a->isSeparator())
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{"N1", "N2", "N4", "N5"}));
    // The choice edits of the code lists.
    auto* benefit = qobject_cast<QLineEdit*>(form->Edit(QStringLiteral("BaseData"), QStringLiteral("TypeOfBenefit")));
    ASSERT_TRUE(benefit);
    EXPECT_EQ(benefit->property("tag").toInt(), 4);
  }
}

// Goes the way a user does: pick the requester in the combo box, press the add button, look at the
// new row. "баща" (father) fills the father's fields, while "баба" (grandmother) fills neither
// parent.
TEST(App10And11Form, TheRequestKindChoosesTheParentOfANewChild)
{
  QuietProcessing = true;
  // This text is passed as the third argument, the base data. The name checked in the child row
  // below therefore comes from the base and not from a stored application.
  const QString base = QStringLiteral(
      "<Pril10><BaseData><InsuredInfo FirstName=\"Петър\" EGN=\"8001011234\" FlagEGN=\"0\"/></BaseData></Pril10>");
  for (const auto& [name, fatherName] : {std::pair{"баща", "Петър"}, std::pair{"баба", ""}}) {
    auto form = CreateApplicationForm(10, QString(), base, QString());
    auto* kind =
        qobject_cast<QComboBox*>(form->Edit(TApp10And11Document::InsuredPath(), QStringLiteral("RequestEGNType")));
    ASSERT_TRUE(kind);
    const int index = kind->findText(QString::fromUtf8(name));
    ASSERT_GE(index, 0) << name;
    kind->setCurrentIndex(index);
    auto* add = form->findChild<QPushButton*>(QStringLiteral("ChildrenAdd"));
    ASSERT_TRUE(add);
    add->click();
    MemDataSet* kids = form->Document()->Table(QStringLiteral("Children"));
    ASSERT_EQ(kids->recordCount(), 1);
    EXPECT_EQ(kids->fieldByName(QStringLiteral("FFirstName"))->asString(), QString::fromUtf8(fatherName)) << name;
    EXPECT_EQ(kids->fieldByName(QStringLiteral("MFirstName"))->asString(), QString()) << name;
    // The choice is stored one lower.
    const auto saved = parsed(form->SaveToXML(false));
    EXPECT_EQ(at(saved.get(), QStringLiteral("BaseData/InsuredInfo"))->attribute(QStringLiteral("RequestEGNType")),
              QString::number(kind->currentData().toInt() - 1));
  }
  QuietProcessing = false;
}

// Application 9 is included here too, since the three forms share the action name and differ only
// in the number in its caption.
TEST(App10And11Form, ThePrintButtonShowsTheApplicationInThePreview)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (int kind : {9, 10, 11}) {
    auto form = CreateApplicationForm(kind, QStringLiteral("<HeadInfo CompCity=\"Русе\"/>"), QString(),
                                      QStringLiteral("<Pril%1><BaseData/></Pril%1>").arg(kind));
    QAction* print = form->findChild<QAction*>(QStringLiteral("btnPrint"));
    ASSERT_TRUE(print) << kind;
    EXPECT_EQ(print->text(), QStringLiteral("Печат на Приложение %1").arg(kind));
    QString title;
    // The handler has to be in place before the trigger, because a modal window holds up the call
    // until it is closed. It notes the title and closes the window; if none opened, the title
    // would stay empty and the check would fail.
    ModalDriver::onNextModal([&title](QWidget* w) {
      title = w->windowTitle();
      w->close();
    });
    print->trigger();
    EXPECT_EQ(title, QStringLiteral("Печат на приложения")) << kind;
  }
}

// The same attribute name stands for opposite statements: alive in Declaration, deceased in
// DeclarationChanges. Ticking the first must leave the second at False, and the unticked box is
// still written out.
TEST(App10And11Form, TheTwoChildFlagAliveBoxesHaveTheirOwnCaptions)
{
  auto form = CreateApplicationForm(11, QString(), QString(), QString());
  auto* alive = qobject_cast<QCheckBox*>(form->Edit(QStringLiteral("Declaration"), QStringLiteral("ChildFlagAlive")));
  auto* dead =
      qobject_cast<QCheckBox*>(form->Edit(QStringLiteral("DeclarationChanges"), QStringLiteral("ChildFlagAlive")));
  ASSERT_TRUE(alive && dead);
  // A box's caption stands in the wrapped label beside it, which names it.
  EXPECT_EQ(alive->accessibleName(), QStringLiteral("Детето е живо"));
  EXPECT_EQ(dead->accessibleName(), QStringLiteral("Детето е починало"));
  alive->setChecked(true);
  const auto saved = parsed(form->SaveToXML(false));
  EXPECT_EQ(at(saved.get(), QStringLiteral("Declaration"))->attribute(QStringLiteral("ChildFlagAlive")),
            QStringLiteral("True"));
  EXPECT_EQ(at(saved.get(), QStringLiteral("DeclarationChanges"))->attribute(QStringLiteral("ChildFlagAlive")),
            QStringLiteral("False"));
}

TEST(App10And11Form, EditingShowsSaveAndCancelViewingOnlyExit)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (bool readOnly : {false, true}) {
    auto form = CreateApplicationForm(10, QString(), QString(), QString());
    form->SetReadOnlyMode(readOnly);
    // isVisible is true only when the parent windows are shown as well, so the form has to be
    // shown and its events handled before the buttons are asked.
    form->show();
    QApplication::processEvents();
    const auto shown = [&](const char* name) {
      auto* b = form->findChild<QPushButton*>(QString::fromLatin1(name));
      return b && b->isVisible();
    };
    EXPECT_EQ(shown("btnSave"), !readOnly) << readOnly;
    EXPECT_EQ(shown("btnCancel"), !readOnly) << readOnly;
    EXPECT_EQ(shown("btnSynch"), !readOnly) << readOnly;
    EXPECT_EQ(shown("btnExit"), readOnly) << readOnly;
    form->hide();
  }
}

// Follows dates from stored day numbers to the editors and back. Day 0 is 30 December 1899, so
// 45000 is shown as 15.03.2023 and 1 February 2025 is saved as 45689.
TEST(App10And11Form, DatesGoThroughTheDateEditors)
{
  auto form = CreateApplicationForm(10, QString(), QString(),
                                    QStringLiteral("<Pril10><BaseData DateFromRequest=\"45000\"/></Pril10>"));
  auto* from = qobject_cast<TQorDateTimePicker*>(form->Edit(QStringLiteral("BaseData"), QStringLiteral("DateFromRequest")));
  auto* order = qobject_cast<TQorDateTimePicker*>(form->Edit(QStringLiteral("Declaration"), QStringLiteral("OrderDate")));
  ASSERT_TRUE(from && order);
  EXPECT_EQ(from->text(), QStringLiteral("15.03.2023"));
  EXPECT_TRUE(order->text().trimmed().isEmpty());
  // A date set is stored; an emptied one leaves its attribute out.
  order->SetDate(QDate(2025, 2, 1));
  // A null QDate empties the editor. The saved BaseData then has no DateFromRequest at all,
  // whereas an empty child date is written as 0.
  from->SetDate(QDate());
  const auto saved = parsed(form->SaveToXML(false));
  EXPECT_EQ(at(saved.get(), QStringLiteral("Declaration"))->attribute(QStringLiteral("OrderDate")),
            QString::number(QDate(1899, 12, 30).daysTo(QDate(2025, 2, 1))));
  EXPECT_FALSE(at(saved.get(), QStringLiteral("BaseData"))->hasAttribute(QStringLiteral("DateFromRequest")));
  // Viewing only, a date field takes no typing.
  form->SetReadOnlyMode(true);
  EXPECT_TRUE(order->isReadOnly());
}
