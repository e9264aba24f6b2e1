/*
 * Checks how a print description moves between different data sets: export wraps it together with
 * the fields, parameters and tables it uses, and import matches those to the local ones and
 * renames the codes in the text. The helper transfer() builds the export text over "remote" data
 * sets; import() feeds it to a second object over local ones and answers the askMissing callback
 * in place of a dialog. What the entries hold when that callback returns true decides the renames.
 * The fixture at the end drives the real dialog over the same kind of entries, with scripted
 * answers that are shared between tests and cleared afterwards.
 */
#include "DescImportAndExport.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorXmlNode.h"
#include "SetMissingFieldsU.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace DescImportAndExportTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// A table with string fields given as name=label pairs.
std::unique_ptr<MemDataSet> table(const QList<std::pair<const char*, const char*>>& fields)
{
  // The caller owns the result and hands out raw pointers from get(), so it has to outlive the
  // export or import using it. An empty field list gives an open table without fields, which is
  // not the same as a null data set: null makes the export return nothing.
  auto t = std::make_unique<MemDataSet>();
  for (const auto& [name, label] : fields)
    t->addField(S(name), FieldType::WideString, 50)->setDisplayLabel(S(label));
  t->open();
  return t;
}

QString print(const char* inner)
{
  // The root attribute matters to tests that compare the whole text: an import that lost it would
  // no longer equal print(...).
  return S("<Print FontName=\"Courier New\">") + S(inner) + S("</Print>");
}

// The transfer text of a description over the "remote" data sets.
QString transfer(const QString& description, DataSet* master, DataSet* params, const TNamedTables& tables = {})
{
  // The third constructor argument is the plain description here, while import() passes the
  // transfer text in the same place.
  return TDescImportAndExport(master, params, description, tables).GetDescForExport();
}

// The outcome of one import: shown is what the matching found by itself, before a test altered it,
// and asked stays false if the callback was never reached.
struct ImportResult {
  QString text;
  std::vector<TTransferEntry> shown;
  bool asked = false;
};

ImportResult import(const QString& transferText, DataSet* master, DataSet* params, const TNamedTables& tables,
                    bool confirm = true,
                    const std::function<void(std::vector<TTransferEntry>&)>& complete = {})
{
  ImportResult result;
  TDescImportAndExport transfer(master, params, transferText, tables);
  // The callback refers to locals of this function, which is fine because GetDescForImport runs it
  // before the function returns.
  transfer.askMissing = [&](std::vector<TTransferEntry>& entries, const std::vector<TTransferChoice>&) {
    result.asked = true;
    // Copied before complete() runs, so tests can check the automatic matching apart from the
    // choices made in the user's place.
    result.shown = entries;
    if (complete)
      complete(entries);
    // Returning false stands for a cancelled dialog: the description comes back with its codes
    // unchanged.
    return confirm;
  };
  result.text = transfer.GetDescForImport();
  return result;
}

// The pointer leads into the given vector and is valid only as long as that lives; null means the
// field was not listed.
const TTransferEntry* entryNamed(const std::vector<TTransferEntry>& entries, const char* name)
{
  for (const TTransferEntry& e : entries)
    if (e.fieldName == S(name))
      return &e;
  return nullptr;
}

TEST(DescImportAndExport, ExportListsTheUsedFieldsParametersAndTablesInTheirOrder)
{
  auto master = table({{"EMPCODE", "Код"}, {"DEPT", "Отдел"}, {"UNUSED", "Друго"}});
  auto params = table({{"YEAR", "Година"}, {"MONTH", "Месец"}});
  auto rows = table({{"AMOUNT", "Сума"}, {"NOTE", "Бележка"}});
  auto other = table({{"X", "Икс"}});
  // Covers the ways a name can be used: F. and FN. codes for master fields, P. for parameters and
  // a plain attribute value for a detail field. The lower-case empcode must still be listed as
  // EMPCODE. UNUSED, MONTH, NOTE and the table Other do not occur and must stay out of the lists.
  const QString description =
      print("<TextBox ObjectTypeIdx=\"1\">F.empcode.F FN.DEPT.FN P.YEAR.P</TextBox>"
            "<Table ObjectTypeIdx=\"3\" TableName=\"Rows\" Column=\"AMOUNT\"/>");
  const QString text = transfer(description, master.get(), params.get(),
                                {{S("Rows"), rows.get()}, {S("Other"), other.get()}});
  ASSERT_TRUE(text.endsWith(S("\r\n")));
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(text, &error);
  ASSERT_TRUE(root) << error.toStdString();
  EXPECT_EQ(root->localName(), S("BlankDescription"));
  ASSERT_EQ(root->childElements().size(), 2);
  EXPECT_EQ(root->childElements().at(0)->localName(), S("RecognitionInfo"));
  EXPECT_EQ(root->childElements().at(1)->localName(), S("Print"));
  const QorXmlNode* info = root->firstChildElement(S("RecognitionInfo"));
  // Joins name and label as "EMPCODE=Код", so one list comparison checks names, labels and order
  // together.
  const auto names = [](const QorXmlNode* parent) {
    QStringList list;
    for (const QorXmlNode* c : parent->childElements())
      list << c->attribute(S("FieldName")) + S("=") + c->attribute(S("DisplayLabel"));
    return list;
  };
  EXPECT_EQ(names(info->firstChildElement(S("MasterFields"))), (QStringList{S("EMPCODE=Код"), S("DEPT=Отдел")}));
  EXPECT_EQ(names(info->firstChildElement(S("Parameters"))), (QStringList{S("YEAR=Година")}));
  const QList<QorXmlNode*> details = info->firstChildElement(S("DetailDSets"))->childElements();
  ASSERT_EQ(details.size(), 1);
  EXPECT_EQ(details.first()->attribute(S("DetailName")), S("Rows"));
  EXPECT_EQ(names(details.first()), (QStringList{S("AMOUNT=Сума")}));
}

TEST(DescImportAndExport, EmptyDescriptionOrMissingDataSetExportsNothing)
{
  auto master = table({{"A", "a"}});
  // The same table serves as master and parameters, since here it only matters that neither is
  // null. The two lines below take one of them away in turn.
  EXPECT_EQ(transfer(QString(), master.get(), master.get()), QString());
  EXPECT_EQ(transfer(print(""), master.get(), nullptr), QString());
  EXPECT_EQ(transfer(print(""), nullptr, master.get()), QString());
}

TEST(DescImportAndExport, ImportMatchesByLabelAndRenamesTheCodes)
{
  auto remoteMaster = table({{"EMPCODE", "Служебен номер"}, {"DEPT", "Отдел"}});
  auto params = table({});
  const QString text =
      transfer(print("<TextBox ObjectTypeIdx=\"1\">F.EMPCODE.F FN.DEPT.FN</TextBox>"), remoteMaster.get(), params.get());
  // EMPCODE does not exist locally, but TABNO carries its label, so F.EMPCODE.F has to become
  // F.TABNO.F. DEPT agrees in both name and label and keeps its code.
  auto localMaster = table({{"NAME", "Име"}, {"TABNO", "Служебен номер"}, {"DEPT", "Отдел"}});
  const ImportResult result = import(text, localMaster.get(), params.get(), {});
  // The user is asked even though both fields found a match.
  ASSERT_TRUE(result.asked);
  EXPECT_TRUE(result.text.contains(S(">F.TABNO.F FN.DEPT.FN<"))) << result.text.toStdString();
  const TTransferEntry* empcode = entryNamed(result.shown, "EMPCODE");
  const TTransferEntry* dept = entryNamed(result.shown, "DEPT");
  ASSERT_TRUE(empcode && dept);
  EXPECT_EQ(empcode->TypeName(), S("Поле от основна таблица"));
  EXPECT_EQ(empcode->newFieldName, S("TABNO"));
  // Yellow marks a match under a different name; an invalid colour means the name is unchanged and
  // the row needs no attention.
  EXPECT_EQ(TransferEntryColour(*empcode), QColor(Qt::yellow));
  EXPECT_EQ(dept->newFieldName, S("DEPT"));
  EXPECT_FALSE(TransferEntryColour(*dept).isValid());
}

TEST(DescImportAndExport, MatchingRulesTakeNameAndLabelThenFirstLabelThenName)
{
  auto params = table({});
  // One remote label, the local fields in their order and the name that must win; an empty
  // expected name means no match.
  struct Case {
    const char* label;
    QList<std::pair<const char*, const char*>> local;
    const char* expected;
  };
  // The remote field is SUMA in all cases. In a, B comes first with the right label, yet SUMA wins
  // as it has the name too. In c no label fits, so the name decides, ignoring case, and the local
  // spelling "suma" is taken over.
  const QList<Case> cases{
      {"Сума", {{"B", "Сума"}, {"SUMA", "Сума"}}, "SUMA"},   // a: name and label
      {"Сума", {{"B", "Сума"}, {"C", "Сума"}}, "B"},         // b: the first with the label
      {"Сума", {{"suma", "Друго"}, {"C", "Трето"}}, "suma"}, // c: the name (any case), its own label
      {"Сума", {{"B", "Друго"}}, ""},                        // d: unmatched
  };
  for (const Case& c : cases) {
    auto remote = table({{"SUMA", c.label}});
    const QString text = transfer(print("<TextBox ObjectTypeIdx=\"1\">F.SUMA.F</TextBox>"), remote.get(), params.get());
    auto local = table(c.local);
    const ImportResult result = import(text, local.get(), params.get(), {});
    ASSERT_EQ(result.shown.size(), 1u) << c.expected;
    EXPECT_EQ(result.shown.front().newFieldName, S(c.expected));
    // The comparison is exact, so case a alone stays without a colour: B, "suma" and the empty
    // name all differ from SUMA.
    EXPECT_EQ(TransferEntryColour(result.shown.front()).isValid(), S(c.expected) != S("SUMA")) << c.expected;
  }
}

TEST(DescImportAndExport, OneLetterFieldRenamesOnlyWhereItStandsAlone)
{
  auto remote = table({{"A", "Сума"}});
  auto params = table({});
  // The letter A also begins Align and occurs in lower case in Data. A plain text replacement
  // would turn Align into SUMAlign, so the whole result is compared, not just the code.
  const QString text = transfer(print("<TextBox ObjectTypeIdx=\"1\" Align=\"Left\" PrintKind=\"Data\">F.A.F</TextBox>"),
                                remote.get(), params.get());
  auto local = table({{"SUMA", "Сума"}});
  const ImportResult result = import(text, local.get(), params.get(), {});
  EXPECT_EQ(result.text, print("<TextBox ObjectTypeIdx=\"1\" Align=\"Left\" PrintKind=\"Data\">F.SUMA.F</TextBox>"));
}

TEST(DescImportAndExport, LongerNamesFirstAndNoReplacementIsReplacedAgain)
{
  // NAME is part of FIRSTNAME and ID is part of PERSONID. Renaming NAME first would turn FIRSTNAME
  // into FIRSTTITLE, and a second pass over GIVENNAME, itself a replacement, would give
  // GIVENTITLE.
  auto remote = table({{"NAME", "Име"}, {"FIRSTNAME", "Собствено име"}, {"ID", "Номер"}, {"PERSONID", "Лице"}});
  auto params = table({});
  const QString text =
      transfer(print("<TextBox ObjectTypeIdx=\"1\">F.FIRSTNAME.F F.NAME.F F.ID.F F.PERSONID.F</TextBox>"),
               remote.get(), params.get());
  auto local = table({{"TITLE", "Име"}, {"GIVENNAME", "Собствено име"}, {"ID", "Номер"}, {"EMPID", "Лице"}});
  const ImportResult result = import(text, local.get(), params.get(), {});
  EXPECT_EQ(entryNamed(result.shown, "ID"), nullptr); // ID is never listed
  EXPECT_TRUE(result.text.contains(S(">F.GIVENNAME.F F.TITLE.F F.ID.F F.EMPID.F<"))) << result.text.toStdString();
}

TEST(DescImportAndExport, TableRenamesItsQuotedNameOnlyAndItsFieldsFollowIt)
{
  auto master = table({});
  auto params = table({});
  auto rows = table({{"AMOUNT", "Сума"}});
  // Rows stands once as the quoted table name and once inside a field code; only the first is a
  // reference to the table.
  const QString text = transfer(
      print("<Table ObjectTypeIdx=\"3\" TableName=\"Rows\">F.Rows.F AMOUNT</Table>"), master.get(), params.get(),
      {{S("Rows"), rows.get()}});
  auto lines = table({{"VALUE", "Сума"}});
  const ImportResult result = import(text, master.get(), params.get(), {{S("Lines"), lines.get()}}, true,
                                     [](std::vector<TTransferEntry>& entries) {
                                       // The user chooses Lines for the unmatched table Rows.
                                       std::vector<TTransferChoice> choices{{tetDetailTable, QString(), S("Lines"), S("Lines")},
                                                                            {tetDetailField, S("Lines"), S("AMOUNT"), S("Сума")}};
                                       // Goes by index because ApplyTransferTableChoice takes the
                                       // row number and works on the whole vector, including the
                                       // fields that belong to the table.
                                       for (std::size_t i = 0; i < entries.size(); ++i)
                                         if (entries[i].typeId == tetDetailTable) {
                                           EXPECT_FALSE(entries[i].Matched());
                                           entries[i].newFieldName = entries[i].newDisplayLabel = S("Lines");
                                           // The new table name has to be in the entry before this
                                           // call, which gets just the row number and looks up the
                                           // fields of that table in the choices.
                                           ApplyTransferTableChoice(entries, static_cast<int>(i), choices);
                                         }
                                     });
  ASSERT_TRUE(result.asked);
  EXPECT_TRUE(result.text.contains(S("TableName=\"Lines\""))) << result.text.toStdString();
  EXPECT_TRUE(result.text.contains(S("F.Rows.F"))) << result.text.toStdString();
  EXPECT_FALSE(result.text.contains(S("F.Lines.F")));
}

TEST(DescImportAndExport, CancelOrNoRecognitionInfoImportsUnchanged)
{
  auto remote = table({{"EMPCODE", "Код"}});
  auto params = table({});
  const QString description = print("<TextBox ObjectTypeIdx=\"1\">F.EMPCODE.F</TextBox>");
  const QString text = transfer(description, remote.get(), params.get());
  auto local = table({{"TABNO", "Код"}});
  // The result is the bare description without the BlankDescription wrapper, and EMPCODE stays
  // although TABNO would have matched by label.
  const ImportResult cancelled = import(text, local.get(), params.get(), {}, false);
  EXPECT_TRUE(cancelled.asked);
  EXPECT_EQ(cancelled.text, description);

  const QString bare = S("<BlankDescription>") + description + S("</BlankDescription>");
  const ImportResult plain = import(bare, local.get(), params.get(), {});
  EXPECT_FALSE(plain.asked);
  EXPECT_EQ(plain.text, description);

  // Text whose root is not BlankDescription, or that has no Print inside, gives an empty result.
  // The unclosed tag further down is no XML at all and throws instead, so callers have to handle
  // both outcomes.
  EXPECT_EQ(import(description, local.get(), params.get(), {}).text, QString());
  EXPECT_EQ(import(S("<BlankDescription><RecognitionInfo/></BlankDescription>"), local.get(), params.get(), {}).text,
            QString());
  EXPECT_THROW(import(S("<BlankDescription>"), local.get(), params.get(), {}), std::exception);
}

TEST(DescImportAndExport, ReportNamesAndDetailPrefixesAreRenamedToo)
{
  std::vector<TTransferEntry> entries(2);
  entries[0].typeId = tetDetailField;
  entries[0].fieldName = S("AMOUNT");
  entries[0].newFieldName = S("VALUE");
  entries[1].typeId = tetMasterField;
  entries[1].fieldName = S("CODE");
  entries[1].newFieldName = S("TABNO");
  // AMOUNT occurs as an element name, as an attribute value and behind the prefix DT; CODE occurs
  // as an attribute name. DTAMOUNT becomes DTVALUE because the detail blank declares that prefix,
  // while X is declared nowhere and XAMOUNT has to stay.
  const QString text = print(
      "<UserTable ObjectTypeIdx=\"11\" TableName=\"T\"><Spravka><Fields><AMOUNT Caption=\"AMOUNT\" CODE=\"1\"/>"
      "</Fields></Spravka></UserTable>"
      "<DetailBlank ObjectTypeIdx=\"12\" Prefix=\"DT\"><Print><TextBox ObjectTypeIdx=\"1\">F.DTAMOUNT.F XAMOUNT"
      "</TextBox></Print></DetailBlank>");
  const QString renamed = TDescImportAndExport::Rename(text, entries);
  EXPECT_TRUE(renamed.contains(S("<VALUE Caption=\"VALUE\" TABNO=\"1\"/>"))) << renamed.toStdString();
  EXPECT_TRUE(renamed.contains(S("F.DTVALUE.F XAMOUNT"))) << renamed.toStdString();
}

class SetMissingFieldsTest : public ::testing::Test {
protected:
  void TearDown() override { ScriptedAnswers::clear(); }
};

TEST_F(SetMissingFieldsTest, ChoosingATableRematchesItsFieldsAndOkAsksWhileRowsAreUnmatched)
{
  std::vector<TTransferEntry> entries(3);
  entries[0] = {tetMasterField, S("CODE"), S("Код"), QString(), QString(), QString(), QString()};
  entries[1] = {tetDetailTable, S("Rows"), S("Rows"), QString(), QString(), QString(), QString()};
  // The sixth value ties this field to the table in row 1, so choosing a local table there has to
  // rematch this row.
  entries[2] = {tetDetailField, S("AMOUNT"), S("Сума"), QString(), QString(), S("Rows"), QString()};
  // AMOUNT is offered in both Lines and Other. Once Lines is chosen, row 2 may list only the one
  // from Lines, hence the expected size of 1.
  std::vector<TTransferChoice> choices{{tetMasterField, QString(), S("TABNO"), S("Номер")},
                                       {tetDetailTable, QString(), S("Lines"), S("Lines")},
                                       {tetDetailField, S("Lines"), S("AMOUNT"), S("Сума")},
                                       {tetDetailField, S("Other"), S("AMOUNT"), S("Сума")}};
  // The dialog changes the caller's entries in place: the checks below read them directly, before
  // the dialog is accepted.
  TSetMissingFields dialog(entries, choices);
  EXPECT_EQ(dialog.windowTitle(), S("Асоцииране на липсващи стойности"));
  EXPECT_EQ(dialog.btnOk->text(), S("Потвърди"));
  EXPECT_EQ(dialog.Grid->horizontalHeaderItem(3)->text(), S("Асоциираща стойност"));
  EXPECT_EQ(dialog.RowColour(0), QColor(Qt::red));
  EXPECT_TRUE(dialog.RowChoices(2).empty()); // no local table yet

  dialog.ChooseRow(1, S("Lines"));
  EXPECT_EQ(entries[2].newDetailName, S("Lines"));
  EXPECT_EQ(entries[2].newFieldName, S("AMOUNT"));
  EXPECT_FALSE(dialog.RowColour(2).isValid());
  ASSERT_EQ(dialog.RowChoices(2).size(), 1u);

  // The answer is queued before accept(), which asks because row 0 is still unmatched. No keeps
  // the dialog from being accepted, so result() is still Rejected.
  ScriptedAnswers::push(mrNo);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  ASSERT_EQ(ScriptedAnswers::answered().size(), 1);
  EXPECT_TRUE(ScriptedAnswers::answered().first().startsWith(S("Има непопълнени стойности!")));

  auto* combo = qobject_cast<QComboBox*>(dialog.Grid->cellWidget(0, 3));
  ASSERT_NE(combo, nullptr);
  combo->setCurrentIndex(combo->findData(S("TABNO")));
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the signal
  // is emitted by hand.
  emit combo->activated(combo->currentIndex());
  EXPECT_EQ(entries[0].newFieldName, S("TABNO"));
  EXPECT_EQ(dialog.RowColour(0), QColor(Qt::yellow));
  // No answer is queued this time: with all rows matched, accept() must close without a question.
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ScriptedAnswers::answered().size(), 1); // no second question
}

} // namespace DescImportAndExportTest
