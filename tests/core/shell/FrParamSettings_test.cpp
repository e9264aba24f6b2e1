/*
 * Tests the frame that edits one parameter's settings and turns them to and from XML. Choosing a
 * type decides which sub-frame is present and how the initial value can be entered; the
 * sub-frame's edits then feed PrepareXML. Since a type change or a load can replace the sub-frame,
 * the tests fetch and cast SubFrame again after each such step. TParamObj supplies reference
 * documents for the round trips, while a substitute chooser and a modal handler stand in for the
 * user.
 */
#include "FrParamSettingsU.h"

#include "DataSource.h"
#include "DateByFormulaU.h"
#include "ModalDriver.h"
#include "QorEditU.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "QuietTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace FrParamSettingsTest {

using FrParamSettings = QuietTest;

// Sets the type by its key, and the frame reacts as it does to a choice: it swaps the sub-frame
// and reports a modification.
void chooseType(TFrParamSettings& frame, int type) { frame.ueType->SetKeyAndDisplayValue(type); }

TEST_F(FrParamSettings, EachTypeGetsItsSubFrameAndInitialValueEdit)
{
  TFrParamSettings frame;
  EXPECT_FALSE(frame.Modified());
  // 0 means that no type is chosen yet, and then there is no sub-frame either.
  EXPECT_EQ(frame.GetTypeID(), 0);
  EXPECT_FALSE(frame.SubFrame);
  // One frame walks through the types in order, so the transitions are tested too: going from 10
  // to 11 has to remove a sub-frame and going from 12 to 13 has to create one.
  for (int type = 1; type <= TParamObj::TypeCount; ++type) {
    chooseType(frame, type);
    EXPECT_EQ(frame.GetTypeID(), type);
    EXPECT_EQ(frame.ueType->text(), TParamObj::TypeName(type));
    const char* expected = type == 2                ? "TFrParamSettingsForTypeFloat"
                           : type == 3 || type == 5 ? "TFrParamSettingsForTypeDate"
                           : type == 6              ? "TFrParamSettingsForTypeText"
                           : type >= 7 && type <= 9 ? "TFrParamSettingsForTypeNom"
                           : type == 14             ? "TFrParamSettingsForTypeSpr"
                           : type == 10 || type == 13 ? "TFrParamSettingsForTypeID"
                                                      : nullptr;
    if (expected) {
      ASSERT_TRUE(frame.SubFrame) << type;
      // Compares the characters, since the two class name pointers need not be equal.
      EXPECT_STREQ(frame.SubFrame->metaObject()->className(), expected);
    } else {
      EXPECT_FALSE(frame.SubFrame) << type;
    }
    // The frame is never shown, so isVisible() would be false for every type; isVisibleTo asks
    // whether the panel would appear if the frame did.
    EXPECT_EQ(frame.pnlSubFrame->isVisibleTo(&frame), expected != nullptr) << type;
    // Read-only and button are separate rules. Type 11 has a button but can still be typed into,
    // type 7 can be filled only through its button, and type 2 has no button.
    EXPECT_EQ(frame.ueInitValue->isReadOnly(), (type >= 7 && type <= 10) || type >= 13) << type;
    EXPECT_EQ(frame.ueInitValue->ShowPushBtn(), (type >= 3 && type <= 5) || type >= 7) << type;
  }
}

TEST_F(FrParamSettings, ChangingTypeStartsFromTheSubFrameDefaults)
{
  TFrParamSettings frame;
  int modifications = 0;
  frame.OnModify = [&] { ++modifications; };
  chooseType(frame, 2);
  auto* real = qobject_cast<TFrParamSettingsForTypeFloat*>(frame.SubFrame);
  ASSERT_TRUE(real);
  real->edFormat->setText(QStringLiteral("0.000"));
  real->edAccuracy->setText(QStringLiteral("0.5"));
  frame.ueInitValue->setText(QStringLiteral("7"));
  // Going to type 6 and back replaces the sub-frame, so the values set above must be gone and the
  // defaults must return.
  chooseType(frame, 6);
  EXPECT_TRUE(frame.ueInitValue->text().isEmpty());
  chooseType(frame, 2);
  // The earlier pointer belongs to the replaced sub-frame and must not be used any more.
  real = qobject_cast<TFrParamSettingsForTypeFloat*>(frame.SubFrame);
  ASSERT_TRUE(real);
  EXPECT_EQ(real->edFormat->text(), QStringLiteral("0.00"));
  EXPECT_EQ(real->edAccuracy->text(), QStringLiteral("0.01"));
  EXPECT_TRUE(frame.ueInitValue->text().isEmpty());
  EXPECT_TRUE(frame.Modified());
  // One notification for each type choice (2, 6, 2), which leaves none for the setText calls in
  // between.
  EXPECT_EQ(modifications, 3);
}

TEST_F(FrParamSettings, LoadedDocumentIsShownNotModifiedAndWrittenBackTheSame)
{
  // The values differ from the defaults seen for a new type 2, such as 0.005 against 0.01, so a
  // field that was not loaded would show.
  TParamObj p;
  p.DisplayName = QStringLiteral("Сума");
  p.Type = 2;
  p.Format = QStringLiteral("0.000");
  p.Accuracy = 0.005;
  p.Required = true;
  p.Visible = false;
  p.InitValueText = QStringLiteral("1.5");
  const QString xml = p.PrepareXML();
  TFrParamSettings frame;
  int modifications = 0;
  frame.OnModify = [&] { ++modifications; };
  frame.LoadByXML(xml);
  // Loading fills the same edits a user would change, yet the frame must come out unmodified.
  EXPECT_FALSE(frame.Modified());
  EXPECT_EQ(frame.edName->text(), QStringLiteral("Сума"));
  EXPECT_EQ(frame.GetTypeID(), 2);
  auto* real = qobject_cast<TFrParamSettingsForTypeFloat*>(frame.SubFrame);
  ASSERT_TRUE(real);
  EXPECT_EQ(real->edAccuracy->text(), QStringLiteral("0.005"));
  EXPECT_TRUE(frame.chRequired->isChecked());
  EXPECT_FALSE(frame.chVisible->isChecked());
  EXPECT_EQ(frame.ueInitValue->text(), QStringLiteral("1.5"));
  // The whole text is compared, so attribute order and number formatting have to match as well.
  EXPECT_EQ(frame.PrepareXML(), xml);

  TParamObj text;
  text.Type = 6;
  text.Length = 12;
  // Loads into the frame that still shows type 2, so the load itself has to exchange the
  // sub-frame.
  frame.LoadByXML(text.PrepareXML());
  auto* length = qobject_cast<TFrParamSettingsForTypeText*>(frame.SubFrame);
  ASSERT_TRUE(length);
  EXPECT_EQ(length->edLength->text(), QStringLiteral("12"));
  length->edLength->clear();
  // A text type needs a length; an empty edit stops the document from being built instead of
  // writing a wrong one.
  EXPECT_THROW(frame.PrepareXML(), EQorException);

  TParamObj op;
  op.Type = 13;
  op.IDAsResult = true;
  // The next load works although the frame was just in a state it could not write.
  frame.LoadByXML(op.PrepareXML());
  auto* id = qobject_cast<TFrParamSettingsForTypeID*>(frame.SubFrame);
  ASSERT_TRUE(id);
  EXPECT_TRUE(id->chIDAsResult->isChecked());
  EXPECT_EQ(frame.PrepareXML(), op.PrepareXML());
}

TEST_F(FrParamSettings, KeyFiltersRefuseWhatTheFieldCannotHold)
{
  struct Case {
    // Pointer to the filter under test, so one table serves all three rules. It receives the text
    // before the key and the key itself.
    bool (*rule)(const QString&, QChar);
    const char* text;
    char key;
    bool allowed;
  };
  const QList<Case> cases = {
      {&FormatKeyAllowed, "0", '.', true},       {&FormatKeyAllowed, "0.0", '.', false},
      {&FormatKeyAllowed, "", '.', false},       {&FormatKeyAllowed, "0", '0', false},
      {&FormatKeyAllowed, "", '0', true},        {&FormatKeyAllowed, "0.", '0', true},
      {&FormatKeyAllowed, "0", '#', false},      {&FormatKeyAllowed, "0.00", '\b', true},
      {&AccuracyKeyAllowed, "0", '.', true},     {&AccuracyKeyAllowed, "0.1", '.', false},
      {&AccuracyKeyAllowed, "0.1", '5', true},   {&AccuracyKeyAllowed, "", ',', false},
      {&LengthKeyAllowed, "5", '0', true},       {&LengthKeyAllowed, "5", '-', false},
      {&LengthKeyAllowed, "5", '.', false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.rule(QString::fromLatin1(c.text), QChar::fromLatin1(c.key)), c.allowed)
        << c.text << " + " << c.key;

  // The filters sit on the edits: typed keys reach the text only when allowed.
  TFrParamSettings frame;
  chooseType(frame, 2);
  auto* real = qobject_cast<TFrParamSettingsForTypeFloat*>(frame.SubFrame);
  ASSERT_TRUE(real);
  // A new type 2 sub-frame already holds "0.00", which would make the filter judge the keys
  // against the wrong text.
  real->edFormat->clear();
  // Traced key by key: 0 is taken, the second 0 refused, the point and the 0 after it taken, # and
  // the second point refused, the last 0 taken, which leaves "0.00".
  QTest::keyClicks(real->edFormat, QStringLiteral("00.0#.0"));
  EXPECT_EQ(real->edFormat->text(), QStringLiteral("0.00"));
  real->edAccuracy->clear();
  // The comma, the second point and the letter are refused, so "0", ".", "5" remain.
  QTest::keyClicks(real->edAccuracy, QStringLiteral("0,.5.a"));
  EXPECT_EQ(real->edAccuracy->text(), QStringLiteral("0.5"));
  chooseType(frame, 6);
  auto* text = qobject_cast<TFrParamSettingsForTypeText*>(frame.SubFrame);
  ASSERT_TRUE(text);
  text->edLength->clear();
  QTest::keyClicks(text->edLength, QStringLiteral("1x2-"));
  EXPECT_EQ(text->edLength->text(), QStringLiteral("12"));
  EXPECT_TRUE(frame.PrepareXML().contains(QStringLiteral("Length=\"12\"")));
}

// A folder chooser that appends to the folder it is given.
class FolderChooser : public TParamChoosers {
public:
  // The folder is passed in and out through one reference. Appending to it, not replacing it, lets
  // the test see that the current text was handed over; true means the choice was accepted.
  bool selectDirectory(QString& folder) override
  {
    folder += QStringLiteral("/отчети");
    return true;
  }
};

TEST_F(FrParamSettings, InitialValueButtonRunsTheTypesChooser)
{
  FolderChooser choosers;
  // The chooser is registered globally by pointer while the object lives on this test's stack.
  SetParamChoosers(&choosers);
  // Unregisters the chooser on any way out, including an early return from a failed ASSERT. Being
  // declared after choosers, it is destroyed first, so the global pointer never outlives the
  // object.
  struct Restore {
    ~Restore() { SetParamChoosers(nullptr); }
  } restore;
  TFrParamSettings frame;
  chooseType(frame, 11);
  frame.ueInitValue->setText(QStringLiteral("/srv"));
  // Resets the flag after the setup, so Modified() below reflects the button alone.
  frame.SetModified(false);
  frame.ueInitValue->PushAction();
  EXPECT_EQ(frame.ueInitValue->text(), QStringLiteral("/srv/отчети"));
  EXPECT_TRUE(frame.Modified());
  EXPECT_TRUE(frame.PrepareXML().contains(QStringLiteral("InitValueText=\"/srv/отчети\"")));
  // A type without a chooser leaves the value as typed.
  chooseType(frame, 1);
  frame.ueInitValue->setText(QStringLiteral("5"));
  frame.ueInitValue->PushAction();
  EXPECT_EQ(frame.ueInitValue->text(), QStringLiteral("5"));
}

TEST_F(FrParamSettings, DateSubFrameEditsTheFormulaThatTheDocumentCarries)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  TFrParamSettings frame;
  chooseType(frame, 5);
  auto* date = qobject_cast<TFrParamSettingsForTypeDate*>(frame.SubFrame);
  ASSERT_TRUE(date);
  // Choosing the type marked the frame modified; clearing it makes the later check depend on the
  // formula dialog.
  frame.SetModified(false);
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TDateByFormula*>(w);
    ASSERT_TRUE(dialog);
    // This spin box is the one written as MonthValue, which the attribute check below confirms.
    dialog->SpinEdit4->setValue(-1);
    dialog->accept();
  });
  date->btnFormula->click();
  EXPECT_TRUE(frame.Modified());
  // The formula is a child element of the parameter document, so it is looked up in the parsed
  // tree and not in the text.
  const auto root = QorXmlNode::parse(frame.PrepareXML());
  ASSERT_TRUE(root);
  const QorXmlNode* formula = root->firstChildElement(QStringLiteral("DateByFormula"));
  ASSERT_TRUE(formula);
  EXPECT_EQ(formula->attribute(QStringLiteral("MonthValue")), QStringLiteral("-1"));

  // Loaded again, the formula is there for the next edit; a cancel keeps it.
  TFrParamSettings again;
  again.LoadByXML(frame.PrepareXML());
  date = qobject_cast<TFrParamSettingsForTypeDate*>(again.SubFrame);
  ASSERT_TRUE(date);
  EXPECT_FALSE(date->FormulaXML.isEmpty());
  // The dialog must open with the loaded formula, shown by the -1. Rejecting it may neither mark
  // the frame modified nor change the document.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TDateByFormula*>(w);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->SpinEdit4->value(), -1);
    dialog->reject();
  });
  date->btnFormula->click();
  EXPECT_FALSE(again.Modified());
  EXPECT_EQ(again.PrepareXML(), frame.PrepareXML());
}

} // namespace FrParamSettingsTest
