// The objects that cross library boundaries: the data set with description,
// the saved report position, the association settings and the two add-in
// bases with their visual settings.
#include "GlobalObjectsAddInU.h"
#include "GlobalObjectsU.h"
#include "MemDataSet.h"
#include "QorXmlNode.h"
#include "TestLibBinding.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A data set that counts its own destruction.
struct CountedSet : MemDataSet {
  // The counter is held by pointer and written in the destructor, so it must outlive the set. The
  // test below declares it first and therefore destroys it last.
  explicit CountedSet(int* destroyed) : destroyed_(destroyed) {}
  ~CountedSet() override { ++*destroyed_; }
  int* destroyed_;
};

// Both sets report to one counter. The first is handed over with true and dies with the list,
// which makes the count 1. The second is handed over with false and survives, so the test has to
// delete it itself and only then reaches 2. If the flag were ignored, the first check would
// already see 2 and the later delete would free the set twice.
TEST(GlobalObjects, ADataSetWithDescriptionFreesItsDataSetOnlyWhenItOwnsIt)
{
  int destroyed = 0;
  auto* kept = new CountedSet(&destroyed);
  {
    TDSetWithDescriptionList list;
    list.push_back(std::make_unique<TDSetWithDescription>(new CountedSet(&destroyed), QStringLiteral("<Table/>"), true));
    list.push_back(std::make_unique<TDSetWithDescription>(kept, QString(), false));
    EXPECT_EQ(list[0]->description(), QStringLiteral("<Table/>"));
  }
  EXPECT_EQ(destroyed, 1);
  delete kept;
  EXPECT_EQ(destroyed, 2);
}

// The tables are copied when the object is built. The source row is edited and posted afterwards,
// so a copy that shared rows with the source would now give "променен" instead of "първи". The
// display label has to come along with the data.
TEST(GlobalObjects, ASavedPositionHoldsIndependentCopiesOfBothTables)
{
  MemDataSet source, params;
  Field* name = source.addField(QStringLiteral("Name"), FieldType::WideString, 10);
  name->setDisplayLabel(QStringLiteral("Име"));
  params.addField(QStringLiteral("P"), FieldType::Integer);
  source.open();
  params.open();
  source.append();
  name->setAsString(QStringLiteral("първи"));
  source.post();
  TSaveBMObj saved(source, params, QStringLiteral("Стъпка"), 3);
  source.edit();
  name->setAsString(QStringLiteral("променен"));
  source.post();
  ASSERT_EQ(saved.SourceCopy->recordCount(), 1);
  EXPECT_EQ(saved.SourceCopy->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("първи"));
  EXPECT_EQ(saved.SourceCopy->fieldByName(QStringLiteral("Name"))->displayLabel(), QStringLiteral("Име"));
  // params was opened but never got a row, so its copy is checked for being open and for its one
  // field, not for records.
  EXPECT_TRUE(saved.ParamCopy->active());
  EXPECT_EQ(saved.ParamCopy->fieldCount(), 1);
  EXPECT_EQ(saved.Caption, QStringLiteral("Стъпка"));
  EXPECT_EQ(saved.StepIndex, 3);
}

// An empty text makes the getter return a built-in default, and a text that was set comes back
// unchanged. The flags and numbers are read straight from the fields, so their defaults must
// already be there after construction.
TEST(GlobalObjects, AssociationSettingsGiveTheirDefaultsForEmptyFields)
{
  TAssociationElementsSettings s;
  EXPECT_EQ(s.GetCaption(), QStringLiteral("Асоцииране на елементи"));
  EXPECT_EQ(s.GetOldDataIDFieldName(), QStringLiteral("ID"));
  EXPECT_EQ(s.GetOldDataSysNameFieldName(), QStringLiteral("Name"));
  EXPECT_EQ(s.GetOldDataSeparator(), QStringLiteral(" "));
  EXPECT_EQ(s.GetOldDataDisplayLabel(), QStringLiteral("Елемент за асоцииране"));
  EXPECT_EQ(s.GetNewDataDisplayLabel(), QStringLiteral("Асоцииращ елемент"));
  EXPECT_EQ(s.GetAssociationDisplayLabel(), QStringLiteral("Тип асоциация"));
  EXPECT_EQ(s.GetAssociationSysNameFieldName(), QStringLiteral("Name"));
  EXPECT_TRUE(s.Flag1);
  EXPECT_FALSE(s.Flag2);
  EXPECT_EQ(s.Int1, -1);
  EXPECT_EQ(s.Int4, -1);
  EXPECT_TRUE(s.Flag6 && s.Flag7);
  s.Caption = QStringLiteral("Свои");
  s.NewDataSeparator = QStringLiteral(", ");
  EXPECT_EQ(s.GetCaption(), QStringLiteral("Свои"));
  EXPECT_EQ(s.GetNewDataSeparator(), QStringLiteral(", "));
}

// The cases build on each other. A null or closed data set gives an empty text, and an empty list
// of name fields falls back to the sys-name field, here "Name". A filled list is then used instead
// of that fallback. The parts come in the order of the list, with the separator only between texts
// that are not empty.
TEST(GlobalObjects, TheNameTextJoinsTheNonEmptyNameFieldsTheDataSetHas)
{
  MemDataSet ds;
  for (const char* n : {"Name", "First", "Last"})
    ds.addField(QString::fromLatin1(n), FieldType::WideString, 30);
  TAssociationElementsSettings s;
  EXPECT_EQ(s.GetNewDataNameText(nullptr), QString());
  EXPECT_EQ(s.GetNewDataNameText(&ds), QString()) << "a closed data set";
  ds.open();
  ds.append();
  ds.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Системно"));
  ds.post();
  EXPECT_EQ(s.GetOldDataNameText(&ds), QStringLiteral("Системно")) << "the sys-name field without a list";
  // "Missing" is not a field of the data set and is skipped without an error. "Name" still holds
  // "Системно", yet the result is empty, because a list that is present switches the fallback off
  // even when its fields have no text.
  s.NewDataNameFields = {QStringLiteral("First"), QStringLiteral("Missing"), QStringLiteral("Last")};
  EXPECT_EQ(s.GetNewDataNameText(&ds), QString()) << "all name fields empty";
  ds.edit();
  ds.fieldByName(QStringLiteral("First"))->setAsString(QStringLiteral("Иван"));
  ds.fieldByName(QStringLiteral("Last"))->setAsString(QStringLiteral("Петров"));
  ds.post();
  EXPECT_EQ(s.GetNewDataNameText(&ds), QStringLiteral("Иван Петров"));
  s.NewDataSeparator = QStringLiteral("/");
  EXPECT_EQ(s.GetNewDataNameText(&ds), QStringLiteral("Иван/Петров"));
}

// ---- add-ins ----

class TestCompAddIn : public TCompAddIn {
public:
  using TCompAddIn::TCompAddIn;
  // The accessors only store and return values, so whatever the base class reads from or writes to
  // a node can be compared directly in the members.
  QColor GetControlsColor() const override { return controlsColor; }
  TAddInFont GetControlsFont() const override { return controlsFont; }
  QColor GetPanelColor() const override { return panelColor; }
  TAddInFont GetPanelFont() const override { return panelFont; }
  void SetControlsColor(const QColor& c) override { controlsColor = c; }
  void SetPanelColor(const QColor& c) override { panelColor = c; }
  void SetControlsFont(const TAddInFont& f) override { controlsFont = f; }
  void SetPanelFont(const TAddInFont& f) override { panelFont = f; }
  // Counting the calls shows whether a load ran to its end: 1 after a complete read, 0 after a bad
  // attribute or a null node.
  void ApplyVisualSettings() override { ++applied; }
  // The gray panel colour is more than decoration: the test with the bad attribute expects it to
  // be still there after the aborted read.
  QColor controlsColor = Qt::white, panelColor = Qt::gray;
  TAddInFont controlsFont, panelFont;
  int applied = 0;
};

// The second base has a single pane with one colour and one font, where the component add-in has a
// panel and controls.
class TestNomDetail : public TNomDetailAddIn {
public:
  using TNomDetailAddIn::TNomDetailAddIn;
  QColor GetPaneColor() const override { return color; }
  TAddInFont GetPaneFont() const override { return font; }
  void SetPaneColor(const QColor& c) override { color = c; }
  void SetPaneFont(const TAddInFont& f) override { font = f; }
  void ApplyVisualSettings() override { ++applied; }
  QColor color = Qt::white;
  TAddInFont font;
  int applied = 0;
};

// The four flags are positional, in the order bold, italic, underline, strike-out. Colour and
// charset go beside the QFont, because they are separate members of TAddInFont.
TAddInFont font(const char* family, int size, bool bold, bool italic, bool underline, bool strike, QColor color,
                int charset)
{
  TAddInFont f;
  f.font.setFamily(QString::fromLatin1(family));
  f.font.setPointSize(size);
  f.font.setBold(bold);
  f.font.setItalic(italic);
  f.font.setUnderline(underline);
  f.font.setStrikeOut(strike);
  f.color = color;
  f.charset = charset;
  return f;
}

class AddInBases : public TestLibBinding {};

// One add-in writes its settings to a node and a second one with different starting values reads
// them back. The fonts differ in every attribute, so two swapped flags or two swapped sets would
// show up.
TEST_F(AddInBases, AComponentAddInsVisualSettingsReadBackTheSame)
{
  QObject owner;
  TestCompAddIn a(&owner, caiwkEdit);
  a.panelFont = font("Arial", 11, true, false, true, false, QColor(10, 20, 30), 204);
  a.panelColor = QColor(200, 210, 220);
  a.controlsFont = font("Courier", 9, false, true, false, true, QColor(0, 0, 128), 0);
  a.controlsColor = QColor(1, 2, 3);
  QorXmlNode node(QStringLiteral("AddIn"));
  a.PrepareVisualSettings(&node);
  ASSERT_EQ(node.childCount(), 2);
  EXPECT_EQ(node.child(0)->name(), QStringLiteral("PanelSet"));
  EXPECT_EQ(node.child(1)->name(), QStringLiteral("ControlSet"));
  QStringList names;
  for (const auto& at : node.child(0)->attributes())
    names << at.first;
  // The order of the attributes is part of what is tested, since reading stops at the first bad
  // one and what stands before it is kept.
  EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("FontName,FontSize,FontBold,FontItalic,FontUnderline,"
                                                         "FontStrikeOut,FontColor,FontCharset,Color"));
  // Red is in the lowest byte, then green, then blue: 10 + 20 * 256 + 30 * 65536 = 1971210.
  EXPECT_EQ(node.child(0)->attribute(QStringLiteral("FontColor")), QString::number(10 | 20 << 8 | 30 << 16));

  TestCompAddIn b(&owner, caiwkView);
  b.LoadVisualSettings(&node);
  EXPECT_TRUE(b.panelFont == a.panelFont);
  EXPECT_TRUE(b.controlsFont == a.controlsFont);
  EXPECT_EQ(b.panelColor, a.panelColor);
  EXPECT_EQ(b.controlsColor, a.controlsColor);
  EXPECT_EQ(b.applied, 1);
}

// FontItalic is the fourth attribute of the first set. Family, size and bold stand before it and
// are taken over; the panel colour, the whole second set and the final apply come after it and
// must not happen.
TEST_F(AddInBases, ABadAttributeStopsTheReadingKeepingWhatWasRead)
{
  QObject owner;
  TestCompAddIn a(&owner, caiwkEdit);
  a.panelFont = font("Arial", 11, true, false, false, false, Qt::red, 1);
  QorXmlNode node(QStringLiteral("AddIn"));
  a.PrepareVisualSettings(&node);
  node.child(0)->setAttribute(QStringLiteral("FontItalic"), QStringLiteral("може би"));
  TestCompAddIn b(&owner, caiwkEdit);
  const TAddInFont before = b.controlsFont;
  b.LoadVisualSettings(&node);
  EXPECT_EQ(b.panelFont.font.family(), QStringLiteral("Arial"));
  EXPECT_TRUE(b.panelFont.font.bold());
  EXPECT_EQ(b.panelColor, QColor(Qt::gray)) << "the colour comes after the bad attribute";
  EXPECT_TRUE(b.controlsFont == before) << "the controls' set is not read";
  EXPECT_EQ(b.applied, 0);
  b.LoadVisualSettings(nullptr);
  EXPECT_EQ(b.applied, 0);
}

// With one pane there is no need for child nodes: the attributes are on the given node itself, so
// it has to stay without children.
TEST_F(AddInBases, ANomenclatureDetailWritesItsPaneOnTheNodeItself)
{
  TestNomDetail a(nullptr, 4, 7);
  EXPECT_EQ(a.First, 4);
  EXPECT_EQ(a.Second, 7);
  a.font = font("Tahoma", 12, false, false, true, true, QColor(5, 6, 7), 238);
  a.color = QColor(9, 8, 7);
  QorXmlNode node(QStringLiteral("Pane"));
  a.PrepareVisualSettings(&node);
  EXPECT_EQ(node.childCount(), 0);
  TestNomDetail b(nullptr, 0, 0);
  b.LoadVisualSettings(&node);
  EXPECT_TRUE(b.font == a.font);
  EXPECT_EQ(b.color, a.color);
  EXPECT_EQ(b.applied, 1);
  b.SetReadOnlyMaster(true);
  EXPECT_TRUE(b.ReadOnlyMaster);
}

// The stored setting says visible, but the rights module refuses, and the refusal wins. In the
// recorded call, 5 is the argument of LoadSettings and 12 the add-in's ID. An empty LocalTitle
// leaves the form's own title alone, while a filled one replaces it on the form.
TEST_F(AddInBases, LoadSettingsNeedsTheRightAndKeepsTheCaptionWithoutALocalTitle)
{
  hold(QStringLiteral("Zelmora.dll"));
  hold(QStringLiteral("Pemrak.dll"));
  QWidget owner;
  owner.setObjectName(QStringLiteral("DocForm1"));
  TestCompAddIn a(&owner, caiwkEdit);
  EXPECT_NE(a.DocForm, nullptr);
  QWidget form;
  form.setWindowTitle(QStringLiteral("Заглавие"));
  a.Form = &form;
  a.AddInID = 12;
  a.Settings.SetValue(QStringLiteral("Visible"), true);
  a.Settings.SetValue(QStringLiteral("LocalTitle"), QString());
  a.LoadSettings(5);
  EXPECT_FALSE(a.Visible) << "the rights module refuses right 1102";
  EXPECT_TRUE(calls(QStringLiteral("Zelmora.dll")).contains(QStringLiteral("HaveRight 1102 5 12 0 0 1 0 0")));
  EXPECT_EQ(a.GetCaption(), QStringLiteral("Заглавие"));
  a.Settings.SetValue(QStringLiteral("LocalTitle"), QStringLiteral("Местно"));
  a.LoadSettings(5);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Местно"));
  a.SetTag(3);
  EXPECT_EQ(a.GetTag(), 3);
  // form is declared after the add-in and so is destroyed before it. Without this reset the add-in
  // would hold a dangling pointer during its own destruction.
  a.Form = nullptr;
}

// The library folder is an empty one, so the documents module cannot be found. The add-in must
// still be constructed, with a null DocForm, and its settings must still load.
TEST_F(AddInBases, WithoutTheDocumentsModuleTheAddInWorksWithoutItsDocumentForm)
{
  QTemporaryDir empty;
  SetLibraryFolder(empty.path());
  // Cleared first, so that any text found after the construction comes from the construction.
  QuietProcessingMessage.clear();
  QObject owner;
  TestCompAddIn a(&owner, caiwkReview);
  EXPECT_EQ(a.DocForm, nullptr);
  EXPECT_FALSE(QuietProcessingMessage.isEmpty()) << "the binder's missing-module message";
  a.Settings.SetValue(QStringLiteral("Visible"), false);
  a.LoadSettings(0);
  EXPECT_FALSE(a.Visible);
  EXPECT_EQ(a.WorkKind, caiwkReview);
}

} // namespace
