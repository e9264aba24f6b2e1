/*
 * Drives the text template editor through its data sets and widgets. memMaster holds the
 * templates, memTextTemplates the keys of the current template, and the text boxes the texts that
 * belong to the current rows. XML is loaded into memAll, FillFromTable spreads it over the data
 * sets, and SaveToXML collects it again. Questions are answered by ScriptedAnswers, which must be
 * filled before the action that asks; with QuietProcessing on, the text of a refusal lands in
 * QuietProcessingMessage.
 */
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "ModalDriver.h"
#include "QStringPrint.h"
#include "QorDBGrid.h"
#include "QorException.h"
#include "SetTextTemplatesU.h"
#include "TextTemplates.h"
#include "UStatusBarSec.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace SetTextTemplatesTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// The first template has a text for an unknown key and two keys, one of them with two rows; the
// second has only a text for the empty key. Moving between them therefore both fills and clears
// the boxes. The string has exactly the form SaveToXML writes, down to the closing line break, so
// it can be compared whole.
const QString kTwoTemplates =
    S("<TextTemplates Version=\"2\"><TextTemplate Name=\"Пол\"><NoKey><Row Text=\"лице\"/></NoKey><EmptyKey/>"
      "<Key Name=\"М\"><Row Text=\"мъж\"/></Key><Key Name=\"Ж\"><Row Text=\"жена\"/><Row Text=\"и майка\"/></Key>"
      "</TextTemplate><TextTemplate Name=\"Подпис\"><NoKey/><EmptyKey><Row Text=\"празен\"/></EmptyKey>"
      "</TextTemplate></TextTemplates>\r\n");

// The editor as the designer opens it: the templates loaded, shown.
class Editor : public ::testing::Test {
protected:
  void open(const QString& xml)
  {
    // The order matters: FillFromTable works from what has been loaded into memAll.
    LoadTextTemplates(editor.memAll, xml);
    editor.FillFromTable();
    editor.show();
  }
  void TearDown() override
  {
    // Answers and quiet mode are global, so whatever a failed test left behind would otherwise
    // reach the next one.
    ScriptedAnswers::clear();
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  // Declared before the editor, so it is constructed first and destroyed last.
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  TSetTextTemplates editor{nullptr};
};

TEST_F(Editor, ShowsTheTemplatesAndWritesThemBackAsVersionTwo)
{
  open(kTwoTemplates);
  EXPECT_EQ(editor.windowTitle(), S("Текстови шаблони"));
  EXPECT_EQ(editor.btnOK->text(), S("Промени"));
  EXPECT_EQ(editor.btnCancel->text(), S("Отказ"));
  QStringList labels;
  for (QLabel* l : editor.findChildren<QLabel*>())
    labels << l->text();
  for (const char* caption : {"Списък текстови шаблони", "Стойност на шаблона при празен ключ",
                              "Стойност на шаблона при неоткрит ключ", "Ключове", "Стойност по ключ"})
    EXPECT_TRUE(labels.contains(S(caption))) << caption;
  EXPECT_EQ(editor.sbMaster->RecordCountText, S("Брой записи:"));
  EXPECT_EQ(editor.sbMaster->RecordCurrentText, S("Текущ запис:"));

  EXPECT_EQ(editor.memMaster.recordCount(), 2);
  EXPECT_EQ(editor.grdMaster->model()->rowCount(), 2);
  EXPECT_EQ(editor.memMaster.recNo(), 1);
  EXPECT_EQ(editor.memTextTemplates.recordCount(), 2);
  EXPECT_EQ(editor.memDefValue->toPlainText(), S("лице"));
  EXPECT_EQ(editor.memValue->toPlainText(), S("мъж"));
  editor.memTextTemplates.next();
  // The rows of a value are joined by line breaks. QPlainTextEdit returns them as a single \n, so
  // the expected text is brought to that form.
  EXPECT_EQ(editor.memValue->toPlainText(), S("жена\r\nи майка").replace(S("\r\n"), S("\n")));
  // Moving to another template must replace the list of keys; this one has none.
  editor.memMaster.next();
  EXPECT_EQ(editor.memTextTemplates.recordCount(), 0);
  EXPECT_EQ(editor.memEmptyValue->toPlainText(), S("празен"));
  // Walking through rows also changes the text boxes, but that must not count as an edit.
  EXPECT_FALSE(editor.Modified);

  EXPECT_EQ(editor.SaveToXML(), kTwoTemplates);
  // Both templates were written, yet the current row is still the second, so saving does not move
  // the user's place.
  EXPECT_EQ(editor.memMaster.recNo(), 2);
}

TEST_F(Editor, NewTemplateWithKeysAndAParameterPlaceholder)
{
  open(QString());
  editor.memMaster.append();
  editor.memMaster.fieldByName(S("Name"))->setAsString(S("Обръщение"));
  editor.memDefValue->setPlainText(S("Уважаеми "));
  editor.memMaster.post();
  for (const char* key : {"г-н", "г-жа"}) {
    editor.memTextTemplates.append();
    editor.memTextTemplates.fieldByName(S("Key"))->setAsString(S(key));
    editor.memTextTemplates.post();
  }
  // The second key was appended last and is current, so this text belongs to "г-жа". "г-н" stays
  // without one and is written as an empty element.
  editor.memValue->setPlainText(S("Уважаема  г-жо"));
  QTextCursor caret = editor.memValue->textCursor();
  // "Уважаема" has 8 letters and a space follows, so position 9 lies between the two spaces. The
  // placeholder put there gives "Уважаема TP2TP г-жо".
  caret.setPosition(9);
  editor.memValue->setTextCursor(caret);
  // The number that the action will ask for; 2 becomes TP2TP. It must be queued before the
  // trigger.
  ScriptedAnswers::pushText(S("2"));
  // The menu of the text box that opened it.
  emit editor.memValue->customContextMenuRequested(QPoint(2, 2));
  editor.PopupMenu1->hide();
  editor.NAddParam->trigger();
  // The answer has been used up, which proves that the question was really asked.
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  EXPECT_EQ(editor.memValue->toPlainText(), S("Уважаема TP2TP г-жо"));

  editor.btnOK->click();
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(editor.SaveToXML(),
            S("<TextTemplates Version=\"2\"><TextTemplate Name=\"Обръщение\"><NoKey><Row Text=\"Уважаеми \"/></NoKey>"
              "<EmptyKey/><Key Name=\"г-н\"/><Key Name=\"г-жа\"><Row Text=\"Уважаема TP2TP г-жо\"/></Key>"
              "</TextTemplate></TextTemplates>\r\n"));
}

TEST_F(Editor, DuplicateNameAndMissingNameOrKeyAreRefused)
{
  open(kTwoTemplates);
  QuietProcessing = true;
  editor.memMaster.append();
  editor.memMaster.fieldByName(S("Name"))->setAsString(S("Пол"));
  // A refused post throws but keeps the row in Insert state, so the user can correct it and post
  // again without typing it anew.
  EXPECT_THROW(editor.memMaster.post(), EAbortQor);
  EXPECT_EQ(editor.memMaster.state(), DataSetState::Insert);
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Пол"))) << QuietProcessingMessage.toStdString();
  EXPECT_TRUE(QuietProcessingMessage.contains(S("наименование")));
  // A name of spaces only counts as missing.
  editor.memMaster.fieldByName(S("Name"))->setAsString(S("  "));
  // Cleared before each attempt, so the check cannot pass on the message of the previous one.
  QuietProcessingMessage.clear();
  EXPECT_THROW(editor.memMaster.post(), EAbortQor);
  EXPECT_TRUE(QuietProcessingMessage.contains(S("\"Наименование\""))) << QuietProcessingMessage.toStdString();
  editor.memMaster.cancel();
  EXPECT_EQ(editor.memMaster.recordCount(), 2);

  // Back to the template with two keys, so the count after cancelling shows that the refused key
  // is gone.
  editor.memMaster.first();
  editor.memTextTemplates.append();
  QuietProcessingMessage.clear();
  EXPECT_THROW(editor.memTextTemplates.post(), EAbortQor);
  EXPECT_TRUE(QuietProcessingMessage.contains(S("\"Ключ\""))) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(editor.memTextTemplates.state(), DataSetState::Insert);
  editor.memTextTemplates.cancel();
  EXPECT_EQ(editor.memTextTemplates.recordCount(), 2);
  // Rows that were refused and cancelled leave no change to save.
  EXPECT_FALSE(editor.Modified);

  // A close that cannot post the pending row stays open with the message.
  editor.memMaster.append();
  // "Подпис" is the name of the second template, so the post that OK causes must fail.
  editor.memMaster.fieldByName(S("Name"))->setAsString(S("Подпис"));
  QuietProcessingMessage.clear();
  editor.btnOK->click();
  EXPECT_TRUE(editor.isVisible());
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Подпис")));
  editor.memMaster.cancel();
}

TEST_F(Editor, AKeyNeedsATemplate)
{
  open(QString());
  QuietProcessing = true;
  // Without a template the refusal comes already at append, so no row is begun and the state stays
  // Browse. A missing key, in contrast, is refused only at post.
  EXPECT_THROW(editor.memTextTemplates.append(), EAbortQor);
  EXPECT_TRUE(QuietProcessingMessage.contains(S("текстов шаблон"))) << QuietProcessingMessage.toStdString();
  EXPECT_EQ(editor.memTextTemplates.state(), DataSetState::Browse);
  EXPECT_EQ(editor.SaveToXML(), S("<TextTemplates Version=\"2\"/>\r\n"));
}

TEST_F(Editor, CancelAfterAChangeAsksWhetherToSave)
{
  open(kTwoTemplates);
  // Typing in a text box alone, without an explicit edit of the data set, must be enough to mark
  // the editor as modified.
  editor.memEmptyValue->setPlainText(S("нов"));
  // Cancel keeps the window open; No closes without saving.
  ScriptedAnswers::push(mrCancel);
  editor.btnCancel->click();
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  EXPECT_TRUE(editor.isVisible());
  EXPECT_TRUE(editor.Modified);
  ScriptedAnswers::push(mrNo);
  editor.btnCancel->click();
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(editor.result(), QDialog::Rejected);
}

TEST_F(Editor, YesToTheQuestionClosesAsOkAndUnchangedClosesWithoutAsking)
{
  open(kTwoTemplates);
  // The row is deliberately left unposted: closing must post it, or the new key would be missing
  // from the XML checked below.
  editor.memTextTemplates.edit();
  editor.memTextTemplates.fieldByName(S("Key"))->setAsString(S("Мъж"));
  ScriptedAnswers::push(mrYes);
  editor.reject();
  EXPECT_FALSE(ScriptedAnswers::hasAnswer());
  // Answering Yes turns the rejection into an acceptance, so a caller that looks only at the
  // result saves the changes.
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_TRUE(editor.SaveToXML().contains(S("<Key Name=\"Мъж\">")));

  // A second editor with no scripted answer: nothing was changed, so Cancel must close it at once
  // without a question.
  TSetTextTemplates unchanged(nullptr);
  LoadTextTemplates(unchanged.memAll, kTwoTemplates);
  unchanged.FillFromTable();
  unchanged.show();
  unchanged.btnCancel->click();
  EXPECT_FALSE(unchanged.isVisible());
  EXPECT_EQ(unchanged.result(), QDialog::Rejected);
}

} // namespace SetTextTemplatesTest
