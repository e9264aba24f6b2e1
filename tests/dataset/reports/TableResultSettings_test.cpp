// The table result's element and its settings dialog, offscreen; the blank
// designer is the stand-in print library.
#include "ReportFixture.h"

#include "GlobalUMessages.h"
#include "ModalDriver.h"
#include "QorException.h"
#include "QStringPrint.h"
#include "QorXmlNode.h"
#include "TableResultSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace TableResultSettingsTest {

using namespace ReportFixtureTest;

// Leaves out FieldsVisibilityGroupRollUp on purpose: its value differs by origin, True when the
// attribute is absent from a loaded element and False for an element newly made in the dialog. The
// tests append the value they expect. The attributes stand in the order in which ToXML writes
// them.
const QString allDefaults = QStringLiteral(
    "NotModal=\"False\" RollUpColors=\"True\" SumRowOnExport=\"True\" ExpBlank=\"True\" ExpEditor=\"True\" "
    "ExpExcel=\"True\" ExpOpenOffice=\"True\" ExpHTML=\"True\" DenySort=\"False\"");

// Reading is lenient and writing is strict. For the flags, "-1" reads as true, "0" as false, and
// an empty ExpHTML falls back to its default of true; all come out as True or False. An empty
// DisplayName likewise becomes the default caption. Text that is not well-formed raises instead of
// giving defaults.
TEST(TableResultElement, AbsentAttributesTakeTheirDefaultsAndEveryOneIsWrittenInOrder)
{
  const TTableResultElement bare = TTableResultElement::FromXML(QStringLiteral("<TableResult OperationIdx=\"6\"/>"));
  EXPECT_EQ(bare.ToXML(), QStringLiteral("<TableResult OperationIdx=\"6\" DisplayName=\"Табличен резултат\" ID=\"1\" ") +
                              allDefaults + QStringLiteral(" FieldsVisibilityGroupRollUp=\"True\"/>"));

  // Each attribute read in either letter case, or as a number; empty counts as absent.
  const TTableResultElement read = TTableResultElement::FromXML(QStringLiteral(
      "<TableResult OperationIdx=\"6\" DisplayName=\"\" ID=\"17\" NotModal=\"true\" RollUpColors=\"FALSE\" "
      "SumRowOnExport=\"0\" ExpBlank=\"False\" ExpEditor=\"-1\" ExpExcel=\"false\" ExpOpenOffice=\"False\" "
      "ExpHTML=\"\" DenySort=\"TRUE\" FieldsVisibilityGroupRollUp=\"False\"/>"));
  EXPECT_EQ(read.DisplayName, QStringLiteral("Табличен резултат"));
  EXPECT_EQ(read.ID, 17);
  EXPECT_EQ(read.ToXML(),
            QStringLiteral("<TableResult OperationIdx=\"6\" DisplayName=\"Табличен резултат\" ID=\"17\" "
                           "NotModal=\"True\" RollUpColors=\"False\" SumRowOnExport=\"False\" ExpBlank=\"False\" "
                           "ExpEditor=\"True\" ExpExcel=\"False\" ExpOpenOffice=\"False\" ExpHTML=\"True\" "
                           "DenySort=\"True\" FieldsVisibilityGroupRollUp=\"False\"/>"));

  EXPECT_THROW(TTableResultElement::FromXML(QStringLiteral("<TableResult ID=\"1\"")), EQorException);
}

// An absent TypeID gives 1, but one that is no number gives 0, so the two cases must not be
// merged. The description is kept as XML text with its escapes intact ("A &amp; B") and written
// back as a child element; escaping it again on the way out would change the blank at each save.
TEST(TableResultElement, BlanksKeepTheirDescriptionAsAChildElement)
{
  const TTableResultElement e = TTableResultElement::FromXML(QStringLiteral(
      "<TableResult><BlankList><Blank Name=\"Фиш\" TypeID=\"2\"><Print Kind=\"A &amp; B\"><Text/></Print></Blank>"
      "<Blank/><Blank Name=\"Празна\" TypeID=\"x\"/></BlankList></TableResult>"));
  ASSERT_EQ(e.Blanks.size(), 3u);
  EXPECT_EQ(e.Blanks[0].Name, QStringLiteral("Фиш"));
  EXPECT_EQ(e.Blanks[0].TypeID, 2);
  EXPECT_EQ(e.Blanks[0].Description, QStringLiteral("<Print Kind=\"A &amp; B\"><Text/></Print>"));
  EXPECT_EQ(e.Blanks[1].Name, QStringLiteral("Бланка"));
  EXPECT_EQ(e.Blanks[1].TypeID, 1);
  EXPECT_EQ(e.Blanks[1].Description, QString());
  EXPECT_EQ(e.Blanks[2].TypeID, 0);
  const QString xml = e.ToXML();
  EXPECT_TRUE(xml.endsWith(QStringLiteral("<BlankList><Blank Name=\"Фиш\" TypeID=\"2\"><Print Kind=\"A &amp; B\"><Text/>"
                                          "</Print></Blank><Blank Name=\"Бланка\" TypeID=\"1\"/>"
                                          "<Blank Name=\"Празна\" TypeID=\"0\"/></BlankList></TableResult>")))
      << xml.toStdString();
  // Without blanks there is no list at all.
  EXPECT_FALSE(TTableResultElement().ToXML().contains(QStringLiteral("BlankList")));
}

// Each test builds its own dialog on the same two data sets. The parameters set has a field but no
// rows, which is enough for a dialog that only describes the result.
class TableResultSettingsDialog : public ReportTest {
protected:
  void SetUp() override
  {
    ReportTest::SetUp();
    makeSource(source_, fourTowns);
    params_.addField(QStringLiteral("Limit"), FieldType::Integer);
    params_.open();
  }
  // The blank rows as "name/type id/type name/description".
  static QStringList blankRows(TTableResultSettings& d)
  {
    // Reads by row index through valueAt(), counted from 0, so the dialog's current row stays
    // where it is. Tests depend on that, since the menu items work on the current row. An empty
    // type shows as nothing between the slashes.
    QStringList out;
    for (int r = 0; r < d.memBlanks.recordCount(); ++r)
      out << QStringLiteral("%1/%2/%3/%4")
                 .arg(d.memBlanks.valueAt(r, d.memBlanks.fieldByName(QStringLiteral("Name"))).toString(),
                      d.memBlanks.valueAt(r, d.memBlanks.fieldByName(QStringLiteral("TypeID"))).toString(),
                      d.memBlanks.valueAt(r, d.memBlanks.fieldByName(QStringLiteral("TypeName"))).toString(),
                      d.memBlanks.valueAt(r, d.memBlanks.fieldByName(QStringLiteral("Description"))).toString());
    return out;
  }
  MemDataSet source_, params_;
};

// A new element gets False for the service-field switch, although reading an element without that
// attribute gives True. The two defaults are separate: changing the dialog's starting value must
// not change how older elements are read.
TEST_F(TableResultSettingsDialog, ANewElementHidesTheServiceFieldsAndShowsEveryButton)
{
  TTableResultSettings dialog(&source_, &params_);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройка на табличен резултат"));
  EXPECT_EQ(dialog.PageControl1->tabText(dialog.PageControl1->currentIndex()), QStringLiteral("Експорт на данни"));
  EXPECT_EQ(dialog.PageControl1->tabText(1), QStringLiteral("Бланки"));
  EXPECT_EQ(dialog.seID->minimum(), 1);
  EXPECT_EQ(dialog.seID->maximum(), 9999);
  EXPECT_EQ(dialog.memDataType.recordCount(), 2);
  dialog.EditName->setText(QStringLiteral("Резултат"));
  EXPECT_EQ(dialog.SaveToXML(), QStringLiteral("<TableResult OperationIdx=\"6\" DisplayName=\"Резултат\" ID=\"1\" ") +
                                    allDefaults + QStringLiteral(" FieldsVisibilityGroupRollUp=\"False\"/>"));
}

TEST_F(TableResultSettingsDialog, LoadsEveryControlAndWritesTheSameElementBack)
{
  const QString cases[] = {
      // written before the service-field switch existed: the box is ticked
      QStringLiteral("<TableResult OperationIdx=\"6\" DisplayName=\"Стар\" ID=\"3\" ") + allDefaults +
          QStringLiteral("/>"),
      QStringLiteral("<TableResult OperationIdx=\"6\" DisplayName=\"Всичко обърнато\" ID=\"9999\" NotModal=\"True\" "
                     "RollUpColors=\"False\" SumRowOnExport=\"False\" ExpBlank=\"False\" ExpEditor=\"False\" "
                     "ExpExcel=\"False\" ExpOpenOffice=\"False\" ExpHTML=\"False\" DenySort=\"True\" "
                     "FieldsVisibilityGroupRollUp=\"False\"/>"),
      QStringLiteral("<TableResult OperationIdx=\"6\" DisplayName=\"С бланки\" ID=\"2\" ") + allDefaults +
          QStringLiteral(" FieldsVisibilityGroupRollUp=\"True\"><BlankList><Blank Name=\"Фиш\" TypeID=\"1\">"
                         "<Print><Text Value=\"F.Town.F\"/></Print></Blank><Blank Name=\"Списък\" TypeID=\"2\"/>"
                         "</BlankList></TableResult>"),
  };
  // Load and save must give back the same text, with one exception: an element lacking the
  // service-field switch gains it as True. The replacement in the expected text hits each "/>",
  // which works because the one case without the switch has no children and so just a single "/>".
  for (const QString& xml : cases) {
    TTableResultSettings dialog(&source_, &params_);
    dialog.LoadFromXML(xml);
    QString expected = xml;
    if (!expected.contains(QStringLiteral("FieldsVisibilityGroupRollUp")))
      expected.replace(QStringLiteral("/>"), QStringLiteral(" FieldsVisibilityGroupRollUp=\"True\"/>"));
    EXPECT_EQ(dialog.SaveToXML(), expected);
  }
  TTableResultSettings dialog(&source_, &params_);
  dialog.LoadFromXML(cases[0]);
  EXPECT_TRUE(dialog.chbFieldsVisibilityGroupRollUp->isChecked());
  EXPECT_EQ(dialog.EditName->text(), QStringLiteral("Стар"));
  EXPECT_EQ(dialog.seID->value(), 3);
  dialog.LoadFromXML(cases[2]);
  EXPECT_EQ(blankRows(dialog), (QStringList{QStringLiteral("Фиш/1/Мастър/<Print><Text Value=\"F.Town.F\"/></Print>"),
                                            QStringLiteral("Списък/2/Детайл/")}));
  // After loading, the first row is current and not the last one appended.
  EXPECT_EQ(dialog.memBlanks.recNo(), 1);
  // A second load replaces the rows.
  dialog.LoadFromXML(cases[0]);
  EXPECT_EQ(dialog.memBlanks.recordCount(), 0);
}

// The type list has just two entries, so type 5 matches none; posting the row empties both the
// number and the name, and saving writes 0. The blank itself survives with its name and
// description. The original 5 is not kept.
TEST_F(TableResultSettingsDialog, AnUnknownTypeIsClearedOnPostAndWrittenAsZero)
{
  TTableResultSettings dialog(&source_, &params_);
  dialog.LoadFromXML(QStringLiteral("<TableResult><BlankList><Blank Name=\"Пети\" TypeID=\"5\"><Print/></Blank>"
                                    "</BlankList></TableResult>"));
  EXPECT_EQ(blankRows(dialog), QStringList{QStringLiteral("Пети///<Print/>")});
  EXPECT_TRUE(dialog.SaveToXML().endsWith(
      QStringLiteral("<BlankList><Blank Name=\"Пети\" TypeID=\"0\"><Print/></Blank></BlankList></TableResult>")));

  // A row the user adds is a master blank.
  dialog.memBlanks.append();
  dialog.memBlanks.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Нова"));
  dialog.memBlanks.post();
  EXPECT_EQ(blankRows(dialog).last(), QStringLiteral("Нова/1/Мастър/"));
}

// The copy is added at the end with "Копие на " before the name, and takes over the type and the
// description of the current row. The second blank stays as it was.
TEST_F(TableResultSettingsDialog, ACopyTakesTheDescriptionAndTypeAndOnlyAStoredRowOffersTheItems)
{
  TTableResultSettings dialog(&source_, &params_);
  dialog.LoadFromXML(QStringLiteral("<TableResult><BlankList><Blank Name=\"Фиш\" TypeID=\"2\"><Print Copies=\"2\"/>"
                                    "</Blank><Blank Name=\"Друга\"/></BlankList></TableResult>"));
  dialog.PopupMenu1Popup();
  EXPECT_TRUE(dialog.NCopy->isEnabled());
  EXPECT_TRUE(dialog.NDescribe->isEnabled());
  dialog.NCopy->trigger();
  EXPECT_EQ(blankRows(dialog), (QStringList{QStringLiteral("Фиш/2/Детайл/<Print Copies=\"2\"/>"),
                                            QStringLiteral("Друга/1/Мастър/"),
                                            QStringLiteral("Копие на Фиш/2/Детайл/<Print Copies=\"2\"/>")}));

  // A row not yet stored has no ID: neither item works on it.
  dialog.memBlanks.append();
  // The popup handler decides anew from the current row whether the items are enabled, so it is
  // called after each change of state and not just once.
  dialog.PopupMenu1Popup();
  EXPECT_FALSE(dialog.NCopy->isEnabled());
  EXPECT_FALSE(dialog.NDescribe->isEnabled());
  // The unfinished row is cancelled before the table is emptied, so the last part tests an empty
  // table and not a pending insert.
  dialog.memBlanks.cancel();
  dialog.memBlanks.emptyTable();
  dialog.PopupMenu1Popup();
  EXPECT_FALSE(dialog.NCopy->isEnabled());
  // Called directly because trigger() does nothing on a disabled action; the handler itself must
  // also cope with an empty table and add no row.
  dialog.NCopyClick();
  EXPECT_EQ(dialog.memBlanks.recordCount(), 0);
}

// For type 1 the designer gets the four source rows as its main data. For type 2 the main data is
// the single value 1 and the rows come as the detail Данни=4. The blank's present description is
// passed in, empty for the first and Old="1" for the second, and what the designer saves replaces
// it in the row and in the element.
TEST_F(TableResultSettingsDialog, TheDesignerSeesTheRowsAsMasterOrAsTheDetailData)
{
  TTableResultSettings dialog(&source_, &params_);
  dialog.LoadFromXML(QStringLiteral("<TableResult><BlankList><Blank Name=\"Фиш\" TypeID=\"1\"/>"
                                    "<Blank Name=\"Списък\" TypeID=\"2\"><Print Old=\"1\"/></Blank></BlankList>"
                                    "</TableResult>"));
  dialog.NDescribe->trigger();
  dialog.memBlanks.setRecNo(2);
  dialog.NDescribe->trigger();
  EXPECT_EQ(*lumeno(), (QStringList{QStringLiteral("PrepareBlankAddParams Фиш  false"),
                                    QStringLiteral("DescribePrint Русе,Варна,Русе,Бургас  [] "
                                                   "<BlankAddParams BlankName=\"Фиш\"/>"),
                                    QStringLiteral("saved"), QStringLiteral("PrepareBlankAddParams Списък  false"),
                                    QStringLiteral("DescribePrint 1 <Print Old=\"1\"/> [Данни=4] "
                                                   "<BlankAddParams BlankName=\"Списък\"/>"),
                                    QStringLiteral("saved")}));
  EXPECT_EQ(blankRows(dialog), (QStringList{QStringLiteral("Фиш/1/Мастър/<Print Described=\"1\"/>"),
                                            QStringLiteral("Списък/2/Детайл/<Print Described=\"1\"/>")}));
  EXPECT_TRUE(dialog.SaveToXML().contains(QStringLiteral("<Blank Name=\"Фиш\" TypeID=\"1\"><Print Described=\"1\"/>")));
}

TEST_F(TableResultSettingsDialog, ADescriptionThatCannotBeStoredIsReportedAndRefused)
{
  TTableResultSettings dialog(&source_, &params_);
  dialog.LoadFromXML(QStringLiteral("<TableResult><BlankList><Blank Name=\"Фиш\"><Print/></Blank></BlankList>"
                                    "</TableResult>"));
  // A read-only set makes the write fail on demand. The answer is queued beforehand because the
  // error message is modal and would otherwise wait for a user. Afterwards the set must be back in
  // browse state with the old description, and the false result tells the caller that nothing was
  // stored.
  dialog.memBlanks.readOnly = true;
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(dialog.DescriptionSaved(QStringLiteral("<Print New=\"1\"/>")));
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{QStringLiteral("Възникнала е грешка при запис на описание на бланка!")});
  EXPECT_EQ(dialog.memBlanks.state(), DataSetState::Browse);
  EXPECT_EQ(blankRows(dialog), QStringList{QStringLiteral("Фиш/1/Мастър/<Print/>")});
}

// The row is appended but not posted when OK is clicked. Confirming has to post it first, or the
// blank just typed would be missing from the saved element. Its type was never set, so the 1 comes
// from the default for new rows.
TEST_F(TableResultSettingsDialog, ConfirmingPostsTheRowStillInEdit)
{
  TTableResultSettings dialog(&source_, &params_);
  dialog.memBlanks.append();
  dialog.memBlanks.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Вписана"));
  dialog.btnOK->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.SaveToXML().contains(QStringLiteral("<Blank Name=\"Вписана\" TypeID=\"1\"/>")));
  // Pictures are written only when the variable names a folder, so an ordinary run leaves no
  // files. Page 1 holds the blanks and is selected before the second picture.
  if (const QByteArray dir = qgetenv("HARVANE_SAMPLE_REPORTS_DIR"); !dir.isEmpty()) {
    ModalDriver::PlatformLimitWarningsAllowed platform;
    dialog.show();
    dialog.grab().save(QString::fromUtf8(dir) + QStringLiteral("/table-result-settings.png"));
    dialog.PageControl1->setCurrentIndex(1);
    dialog.grab().save(QString::fromUtf8(dir) + QStringLiteral("/table-result-blanks.png"));
  }
}

} // namespace TableResultSettingsTest
