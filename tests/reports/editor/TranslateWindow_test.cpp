/*
 * Works the TTranslate window and its TSaveChar dialog through their buttons, with a two-word
 * dictionary on disk and a QTextEdit as the source text. RunPass translates until a word is
 * missing and then shows a prompt; B2 stores the answer and runs the pass again, and BBok puts the
 * result into the editor.
 */
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "TestSupport.h"
#include "TranslateU.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace TranslateWindowTest {

class TranslateWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder_ = TestSupport::newTempFolder(QStringLiteral("dictwin"));
    // The window gets just the folder and finds the dictionary under this name.
    QFile f(folder_ + QStringLiteral("/rech.rec"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xea\xee\xf2\xea\xe0@cat\r\n\xea\xf3\xf7\xe5@dog\r\n"); // котка@cat, куче@dog
    f.close();
    editor_.setPlainText(QStringLiteral("Котка и куче"));
    ScriptedAnswers::clear();
  }
  void TearDown() override
  {
    ScriptedAnswers::clear();
  }
  QString folder_;
  QTextEdit editor_;
};

TEST_F(TranslateWindow, MissingWordPromptThenTranslationIntoTheEditor)
{
  TTranslate t(nullptr, &editor_, folder_);
  EXPECT_EQ(t.windowTitle(), QStringLiteral("Превод"));
  EXPECT_TRUE(t.CBK->isChecked());
  // With CBK off, "and" can replace the one-letter "и" uncut.
  t.CBK->setChecked(false);
  EXPECT_TRUE(t.SBK->isHidden());
  EXPECT_FALSE(t.RunPass());
  EXPECT_FALSE(t.NewWordPrompt->isHidden());
  EXPECT_EQ(t.E1->text(), QStringLiteral("и"));
  t.NextWord1->click();
  EXPECT_EQ(t.E1->text(), QStringLiteral("и куче"));
  // NextWord1 had offered the longer phrase; setting the word back stores "и" alone.
  t.E1->setText(QStringLiteral("и"));
  t.E2->setText(QStringLiteral("and"));
  t.B2->click();
  EXPECT_EQ(t.RE2->toPlainText(), QStringLiteral("Cat and dog"));
  EXPECT_FALSE(t.CorrectionPrompt->isHidden());
  // A correction replaces the entry and the pass runs again.
  t.E3->setText(QStringLiteral("Куче"));
  // The field lowers what is typed, in line with the lower-case entries on disk.
  EXPECT_EQ(t.E3->text(), QStringLiteral("куче"));
  t.E4->setText(QStringLiteral("hound"));
  t.B2->click();
  EXPECT_EQ(t.RE2->toPlainText(), QStringLiteral("Cat and hound"));
  t.BBok->click();
  EXPECT_EQ(editor_.toPlainText(), QStringLiteral("Cat and hound"));
}

TEST_F(TranslateWindow, ConfirmingNothingAsksBeforeLeaving)
{
  TTranslate t(nullptr, &editor_, folder_);
  t.CBK->setChecked(false);
  ASSERT_FALSE(t.RunPass());
  // E2 is still empty, so B2 asks: No stays at the prompt, Yes stores the word and closes the
  // window as accepted.
  ScriptedAnswers::push(mrNo);
  t.B2->click();
  EXPECT_FALSE(t.NewWordPrompt->isHidden());
  ScriptedAnswers::push(mrYes);
  t.B2->click();
  EXPECT_EQ(t.result(), int(QDialog::Accepted));
  // The word is stored with no translation.
  QFile f(folder_ + QStringLiteral("/rech.rec"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().endsWith("\xe8@\r\n"));
}

TEST_F(TranslateWindow, StaticSymbolsDialog)
{
  TTranslate t(nullptr, &editor_, folder_);
  {
    TSaveChar s(&t, t.engine());
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Избор на символи, запазващи местата си"));
    s.NewChars->setText(QStringLiteral("|-"));
    s.OkButton->click();
  }
  TSaveChar s(&t, t.engine());
  // A new dialog shows what the first one stored. The separator follows the last symbol too.
  EXPECT_EQ(s.Known->toPlainText(), QStringLiteral("|, -, "));
  s.NewChars->setText(QStringLiteral("|"));
  ScriptedAnswers::push(mrNo);
  s.RemoveButton->click();
  EXPECT_EQ(s.Known->toPlainText(), QStringLiteral("|, -, "));
  // Typed again, so the second try does not depend on what No left in the field.
  s.NewChars->setText(QStringLiteral("|"));
  ScriptedAnswers::push(mrYes);
  s.RemoveButton->click();
  EXPECT_EQ(s.Known->toPlainText(), QStringLiteral("-, "));
  EXPECT_TRUE(s.NewChars->text().isEmpty());
}

} // namespace TranslateWindowTest
