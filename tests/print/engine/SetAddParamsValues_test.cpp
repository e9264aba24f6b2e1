/*
 * Tests the dialog that asks for a print template's extra parameter values, first on its own and
 * then inside a print run. The first three tests build an AddParams XML text, let
 * PrepareAddParamFields set up the data set, and only then construct the form on both, calling
 * FormCloseQuery directly where closing matters. The last two go through StartPrintRun and
 * TPrintStart, so they also cover what a refusal does to the output. Message boxes take their
 * replies from the ScriptedAnswers queue, which must be filled before the call that asks, while
 * modal windows are driven by a ModalDriver callback registered beforehand.
 */
#include "../../core/ModalDriver.h"

#include "AddParams.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintEngineFixture.h"
#include "PrintStart.h"
#include "QStringPrint.h"
#include "SetAddParamsValues.h"
#include "TestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace SetAddParamsValuesTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Builds count parameters with IDs from 1, so Params(2) gives "Параметър 1" and "Параметър 2". The
// first arg() fills both %1 places with the number, which leaves %2 for the extra attributes.
QString Params(int count, const char* extra = "")
{
  QString text = QStringLiteral("<AddParams>");
  for (int i = 1; i <= count; ++i)
    text += S("<Param ID=\"%1\" Name=\"Параметър %1\" Type=\"6\" Length=\"20\" %2/>").arg(i).arg(S(extra));
  return text + QStringLiteral("</AddParams>");
}

class SetAddParamsValues : public ::testing::Test {
protected:
  void SetUp() override
  {
    QuietProcessing = false; // the questions take the scripted answers
    // The script is static state shared between tests, so it is cleared on both sides: a leftover
    // answer would be taken by the next test's question.
    ScriptedAnswers::clear();
  }
  void TearDown() override { ScriptedAnswers::clear(); }
  MemDataSet params;
};

TEST_F(SetAddParamsValues, MissingRequiredValuesAreListedAndTheFormStays)
{
  const QString addParams = Params(3, "Req=\"True\"");
  PrepareAddParamFields(&params, addParams);
  TSetAddParamsValues form(nullptr, addParams, &params);
  ASSERT_EQ(form.FrameCount(), 3);
  // Frames are numbered from 1. Filling only the second of three required ones means the message
  // must name 1 and 3 and skip 2.
  form.Frame(2)->Edit->setText(S("стойност"));
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(form.FormCloseQuery(QDialog::Accepted));
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{S("Моля попълнете задължителните полета:\t\r\nПараметър 1\t\r\nПараметър 3")});
  // Values are stored in the field "AP_" plus the parameter's ID, even when the close is refused.
  EXPECT_EQ(params.fieldByName(S("AP_2"))->asString(), S("стойност")) << "the typed value reached its field";
  form.Frame(1)->Edit->setText(S("а"));
  form.Frame(3)->Edit->setText(S("б"));
  EXPECT_TRUE(form.FormCloseQuery(QDialog::Accepted));
  EXPECT_EQ(params.fieldByName(S("AP_3"))->asString(), S("б"));
}

TEST_F(SetAddParamsValues, CancelAsksAndNoKeepsTheValues)
{
  const QString addParams = Params(1);
  PrepareAddParamFields(&params, addParams);
  TSetAddParamsValues form(nullptr, addParams, &params);
  form.Frame(1)->Edit->setText(S("въведено"));
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(form.FormCloseQuery(QDialog::Rejected));
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList{S("Сигурни ли сте, че желаете да прекратите изпълнението на бланката?")});
  EXPECT_EQ(form.Frame(1)->Edit->text(), S("въведено"));
  // The mrNo reply has been used up, so the second attempt to cancel needs its own answer.
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(form.FormCloseQuery(QDialog::Rejected));
}

TEST_F(SetAddParamsValues, TheFormGrowsWithItsFramesUpTo640AndTypedTypesHaveNoChooser)
{
  const QString one = S("<AddParams><Param ID=\"1\" Type=\"3\"/><Param ID=\"2\" Type=\"6\"/></AddParams>");
  PrepareAddParamFields(&params, one);
  TSetAddParamsValues small(nullptr, one, &params);
  EXPECT_LT(small.height(), 640);
  // isHidden() is used because the form is never shown: isVisible() would be false for both
  // buttons, whereas isHidden() is true only for the one hidden explicitly.
  EXPECT_FALSE(small.Frame(1)->SpeedButton1->isHidden()) << "a date has its chooser";
  EXPECT_TRUE(small.Frame(2)->SpeedButton1->isHidden()) << "a text is typed";

  MemDataSet many;
  const QString ten = Params(10);
  PrepareAddParamFields(&many, ten);
  TSetAddParamsValues form(nullptr, ten, &many);
  EXPECT_EQ(form.height(), 640);
  EXPECT_EQ(form.width(), 514);
  // No modal callback or answer is prepared here, as an empty parameter list must return true
  // without opening a dialog.
  EXPECT_TRUE(AskAddParamValues(&many, QStringLiteral("<AddParams/>"))) << "nothing to ask";
}

TEST_F(SetAddParamsValues, CancellingTheValuesEndsTheRunWithNothingWritten)
{
  ModalDriver::PlatformLimitWarningsAllowed warnings;
  const QString folder = TestSupport::newTempFolder(QStringLiteral("add-params"));
  const QString fileName = folder + QStringLiteral("/out.txt");
  auto master = PrintEngineFixture::MakeMaster();
  // The two-argument arg() substitutes both texts in one pass, so a percent sign in the path or
  // the parameters is not taken for a placeholder.
  const QString description =
      S("<Print ActionType=\"2\" BlankSaveFileType=\"1\" FixedPath=\"True\" Path=\"%1\">%2"
        "<TextBox ObjectTypeIdx=\"1\" BeginX=\"0\" EndX=\"100\">P.AP_1.P</TextBox></Print>")
          .arg(fileName, Params(1, "Req=\"True\""));
  // Clicking Cancel raises the confirmation question from inside the modal dialog, so the reply
  // has to be queued before the run starts.
  ScriptedAnswers::push(mrYes);
  ModalDriver::onNextModal([](QWidget* w) {
    if (auto* cancel = w->findChild<QPushButton*>(QStringLiteral("btnCancel")))
      cancel->click();
  });
  // A cancelled run still returns true; the missing file is what shows that it stopped.
  EXPECT_TRUE(StartPrintRun(master.get(), &params, description, {}, QString()));
  EXPECT_FALSE(QFile::exists(fileName));

  ModalDriver::onNextModal([](QWidget* w) {
    w->findChild<QLineEdit*>(QStringLiteral("DBEdit1"))->setText(S("дадено"));
    w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
  });
  EXPECT_TRUE(StartPrintRun(master.get(), &params, description, {}, QString()));
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The bytes are "дадено" in Windows-1251, one byte per letter, followed by CRLF. The file is
  // opened without text mode so the line ending is compared as written.
  EXPECT_EQ(file.readAll(), QByteArray("\xE4\xE0\xE4\xE5\xED\xEE\r\n"));
}

TEST_F(SetAddParamsValues, ASecondPassDoesNotAskAgainOnceConfirmed)
{
  auto master = PrintEngineFixture::MakeMaster();
  const QString description = S("<Print>%1<TextBox ObjectTypeIdx=\"1\" BeginX=\"0\" EndX=\"100\">"
                                "V.PageCount.V</TextBox></Print>")
                                  .arg(Params(1));
  QList<bool> answers;
  int asked = 0;
  // Stands in for the dialog and counts its calls. Past the end of the list it answers true, so an
  // unexpected extra call shows up as a wrong count and not as an out-of-range read.
  const auto ask = [&](DataSet*, const QString&) { return answers.value(asked++, true); };
  struct Case {
    QList<bool> answers;
    int asked;
  };
  // Confirmed in the counting pass: asked once. Cancelled there: the final
  // pass asks again; cancelled twice: nothing is shown.
  for (const Case& c : {Case{{true}, 1}, Case{{false, false}, 2}}) {
    answers = c.answers;
    asked = 0;
    // A new object per case keeps a confirmation given in one case from carrying over to the next.
    TPrintStart start(master.get(), &params, {}, description, QString());
    start.askAddParamValues = ask;
    // The page count variable in the text box is what forces a counting pass before the final one;
    // without two passes the expected counts would prove nothing.
    ASSERT_TRUE(start.NeedsPageCount());
    if (c.answers.value(0)) {
      ModalDriver::PlatformLimitWarningsAllowed warnings;
      // A confirmed run opens a modal window that must be closed for RunReport to return. The
      // cancelled case registers no callback because no window is expected.
      ModalDriver::onNextModal([](QWidget* w) { w->close(); });
      EXPECT_TRUE(start.RunReport(false, false));
    } else {
      EXPECT_TRUE(start.RunReport(false, false));
      EXPECT_EQ(start.pages.pageCount(), 0) << "nothing made, nothing shown";
    }
    EXPECT_EQ(asked, c.asked);
  }
}

} // namespace SetAddParamsValuesTest
