/*
 * Checks how TParamObj and ChoiceParamValue handle one parameter: SetValue turns a key and a text
 * into CurrentValue, ChoiceParamValue lets a chooser replace or extend the two, and PrepareXML and
 * LoadByXML carry the settings. ScriptedChoosers answers instead of dialogs, except in the last
 * test, which installs none and clicks through the real date dialog. The choosers and the current
 * time are global state that tests set and the fixture resets.
 */
#include "ParamsU.h"

#include "GlobalUClock.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "QuietTest.h"
#include "ModalDriver.h"
#include "StoredDateTimes.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ParamsTest {

// Puts the global choosers and clock back before the base class does its own cleanup.
class Params : public QuietTest {
protected:
  void TearDown() override
  {
    SetParamChoosers(nullptr);
    // The null date-time replaces the moment a test fixed, so it cannot leak into the next test.
    SetQorNow(QDateTime());
    QuietTest::TearDown();
  }
};

// Choosers that answer from a script and record what they were asked.
class ScriptedChoosers : public TParamChoosers {
public:
  // getElement takes only the first ID and treats an empty list as a cancel; getElements hands
  // over the whole list, and an empty one still counts as accepted.
  QList<int> elements;       // the IDs getElements / getElement choose
  QMap<int, QString> names;  // element names by ID
  bool answer = true;
  QDateTime offered;         // the start value a date chooser got
  QDateTime chosen;          // what a date chooser returns
  // Recorded before the answer is looked at, so cancelled calls are listed too.
  QList<std::pair<int, int>> asked; // (kind, number) of every element chooser

  bool getDate(QDateTime& v) override { return pick(v); }
  bool getTime(QDateTime& v, const QString&) override { return pick(v); }
  bool getDateAndTime(QDateTime& v, const QString&) override { return pick(v); }
  bool getElement(int kind, int nom, int& id) override
  {
    asked.append({kind, nom});
    if (!answer || elements.isEmpty())
      return false;
    id = elements.first();
    return true;
  }
  bool getElements(int kind, int nom, QList<int>* ids) override
  {
    asked.append({kind, nom});
    if (!answer)
      return false;
    *ids = elements;
    return true;
  }
  // An ID that has no entry in names gives an empty string.
  QString elementName(int, int, int id) override { return names.value(id); }
  bool selectDirectory(QString& folder) override
  {
    if (!answer)
      return false;
    folder = QStringLiteral("/srv/отчети");
    return true;
  }

private:
  // Shared by the three date choosers. The incoming value is saved first, since v is then
  // overwritten with the answer, and a cancel leaves v as it was.
  bool pick(QDateTime& v)
  {
    offered = v;
    if (!answer)
      return false;
    v = chosen;
    return true;
  }
};

// Each row gives a type, a key and a text, and states what SetValue returns and what CurrentValue
// becomes.
TEST_F(Params, SetValueConvertsAndChecksEachType)
{
  struct Case {
    const char* what;
    int type;
    QVariant key;
    QString text;
    bool ok;
    QVariant value;
    // Sets the properties a row depends on, such as Accuracy or Length, before SetValue is called.
    std::function<void(TParamObj&)> setUp = nullptr;
  };
  // Reals are rounded to the nearest multiple of Accuracy: 1.3 / 0.25 = 5.2, rounded to 5, gives
  // 1.25, and 1.23 / 0.05 = 24.6, rounded to 25, gives 1.25 too. Refused input returns false but
  // still lands in CurrentValue as text. The leading tab is removed before the cut to 5
  // characters, or it would use up one of them. Blank input gives a null value and is accepted.
  const QList<Case> cases = {
      {"real rounded to the accuracy", 2, {}, "1.3", true, 1.25, [](TParamObj& p) { p.Accuracy = 0.25; }},
      {"real with a comma", 2, {}, " 1,23 ", true, 1.25, [](TParamObj& p) { p.Accuracy = 0.05; }},
      {"real, accuracy 0 keeps the number", 2, {}, "1.2345", true, 1.2345, [](TParamObj& p) { p.Accuracy = 0; }},
      {"real refused keeps the text", 2, {}, "abc", false, "abc"},
      {"text cut to the length", 6, {}, "\tСофия-град\r\n", true, "София", [](TParamObj& p) { p.Length = 5; }},
      {"integer", 1, {}, " 42 ", true, "42"},
      {"integer refused", 1, {}, "12a", false, "12a"},
      {"integer empty", 1, {}, "", true, QVariant()},
      {"date", 3, {}, "08.04.2025", true, "08.04.2025"},
      {"date refused", 3, {}, "12.13.2025", false, "12.13.2025"},
      {"time", 4, {}, "08:30", true, "08:30"},
      {"time refused", 4, {}, "25:00", false, "25:00"},
      {"date and time", 5, {}, "08.04.2025 08:30", true, "08.04.2025 08:30"},
      {"file of blanks only", 12, {}, "  \t ", true, QVariant()},
      {"folder", 11, {}, " /tmp/a ", true, "/tmp/a"},
      {"nomenclature keeps the text", 7, 3, " Пловдив ", true, "Пловдив"},
      {"nomenclature with the key", 8, 3, "Пловдив", true, 3, [](TParamObj& p) { p.IDAsResult = true; }},
      {"operator with the key", 13, 9, "Иванов", true, 9, [](TParamObj& p) { p.IDAsResult = true; }},
      {"yes/no takes the key", 15, 1, "ДА", true, 1},
      {"report element takes the text", 14, 5, "ред", true, "ред"},
      {"no type", 0, 3, "x", true, QVariant()},
      {"unknown type", 16, 3, "x", true, QVariant()},
  };
  for (const Case& c : cases) {
    // A new object for every row, so no property or value carries over from the row before.
    TParamObj p;
    p.Type = c.type;
    if (c.setUp)
      c.setUp(p);
    EXPECT_EQ(p.SetValue(c.key, c.text), c.ok) << c.what;
    EXPECT_EQ(p.CurrentValue, c.value) << c.what;
    // LastText and LastKey hold the input exactly as given, untrimmed and uncut, whether it was
    // accepted or not.
    EXPECT_EQ(p.LastText, c.text) << c.what;
    EXPECT_EQ(p.LastKey, c.key) << c.what;
  }
}

// A multiple choice adds to what is held, while a single choice replaces it. Texts are joined with
// a comma and a blank, keys with a comma alone.
TEST_F(Params, MultiNomenclatureChoiceAppendsToTextAndKey)
{
  ScriptedChoosers choosers;
  choosers.elements = {4, 8};
  choosers.names = {{4, QStringLiteral("Y")}, {8, QStringLiteral("Z")}};
  SetParamChoosers(&choosers);
  TParamObj p;
  p.Type = 9;
  p.NomID = 12;
  p.Multy = true;
  // The held key is a number; after the choice it is the string 3,4,8, because a list of IDs only
  // fits in text.
  QVariant key = 3;
  QString text = QStringLiteral("X");
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(text, QStringLiteral("X, Y, Z"));
  EXPECT_EQ(key, QVariant(QStringLiteral("3,4,8")));
  // One call, carrying the parameter's NomID of 12 as the number; type 9 asks for kind 2.
  EXPECT_EQ(choosers.asked, (QList<std::pair<int, int>>{{2, 12}}));

  // From nothing: no leading separators.
  key = QVariant();
  text.clear();
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(text, QStringLiteral("Y, Z"));
  EXPECT_EQ(key, QVariant(QStringLiteral("4,8")));

  // A single choice replaces both; a cancel changes nothing.
  p.Multy = false;
  // With Multy off the single chooser is asked, which takes 4 as the first of 4 and 8, and the key
  // is a plain number again.
  p.Type = 7;
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(text, QStringLiteral("Y"));
  EXPECT_EQ(key, QVariant(4));
  choosers.answer = false;
  EXPECT_FALSE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(text, QStringLiteral("Y"));
  EXPECT_EQ(key, QVariant(4));
}

// A text that parses is the start value of the date dialog; any other text makes it start from the
// current time, cut to what the type can hold.
TEST_F(Params, DateChoosersStartFromTheTextOrNowAndTypesWithoutChooserRefuse)
{
  // The 45 seconds are there to be lost: the time choosers must be offered 10:17 exactly, and the
  // date chooser midnight.
  SetQorNow(QDateTime(QDate(2025, 4, 8), QTime(10, 17, 45)));
  ScriptedChoosers choosers;
  choosers.chosen = QDateTime(QDate(2025, 5, 1), QTime(7, 5));
  SetParamChoosers(&choosers);
  TParamObj p;
  QVariant key;
  QString text = QStringLiteral("garbage");

  p.Type = 3;
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  // The start value is expected in UTC, where no hour is skipped by a clock change, so midnight
  // exists on every date.
  EXPECT_EQ(choosers.offered, QDateTime(QDate(2025, 4, 8), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(text, QStringLiteral("01.05.2025"));
  // The text now holds the first answer, so this call starts from 1 May and no longer from the
  // fixed now.
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(choosers.offered.date(), QDate(2025, 5, 1));

  p.Type = 4;
  text = QStringLiteral("x");
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(choosers.offered.time(), QTime(10, 17));
  EXPECT_EQ(text, QStringLiteral("07:05:00"));

  p.Type = 5;
  text = QStringLiteral("x");
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(choosers.offered, QDateTime(QDate(2025, 4, 8), QTime(10, 17), Qt::UTC));
  EXPECT_EQ(text, QStringLiteral("01.05.2025 07:05:00"));
  // Date, time and date-time choices write only the text, so the key is still the invalid one it
  // began as.
  EXPECT_FALSE(key.isValid());

  p.Type = 11;
  ASSERT_TRUE(ChoiceParamValue(&p, key, text));
  EXPECT_EQ(text, QStringLiteral("/srv/отчети"));

  // These types refuse even though choosers are installed, and must leave the text alone.
  for (int type : {0, 1, 2, 6, 16}) {
    p.Type = type;
    text = QStringLiteral("same");
    EXPECT_FALSE(ChoiceParamValue(&p, key, text)) << type;
    EXPECT_EQ(text, QStringLiteral("same"));
  }
}

// An attribute that does not belong to the type is left out of the XML, and reading such a
// document gives the property its default.
TEST_F(Params, DocumentHoldsOnlyTheTypesAttributesAndReadsBackDefaults)
{
  const QString common = QStringLiteral("Multy,Required,Visible,StoreValue,InitValueKey,InitValueText");
  // The names are compared as one joined string, so their order in the document counts as well as
  // their presence.
  const QList<std::pair<int, QString>> layouts = {
      {1, "DisplayName,Type," + common},
      {2, "DisplayName,Type,Format,Accuracy," + common},
      {6, "DisplayName,Type,Length," + common},
      {8, "DisplayName,Type,NomID,NomGFID,IDAsResult," + common},
      {10, "DisplayName,Type,IDAsResult," + common},
      {13, "DisplayName,Type,IDAsResult," + common},
      {14, "DisplayName,Type,SprID,SprFieldName," + common},
  };
  for (const auto& [type, names] : layouts) {
    TParamObj p;
    p.Type = type;
    const auto root = QorXmlNode::parse(p.PrepareXML());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), QStringLiteral("ParamSettings"));
    QStringList written;
    for (const auto& a : root->attributes())
      written << a.first;
    EXPECT_EQ(written.join(QLatin1Char(',')), names) << type;
  }

  // Format, Length and Accuracy are set to unusual values that type 1 does not write, so the
  // reader must end up with 0.00, 50 and 0.01.
  TParamObj integer;
  integer.Type = 1;
  integer.Format = QStringLiteral("0.000");
  integer.Length = 7;
  integer.Accuracy = 1;
  integer.DisplayName = QStringLiteral("Брой \"копия\"");
  integer.InitValueKey = 5;
  const QString xml = integer.PrepareXML();
  TParamObj back;
  // The name is not part of the document, so loading has to leave it as it is.
  back.ParamName = QStringLiteral("Copies");
  back.LoadByXML(xml);
  EXPECT_EQ(back.ParamName, QStringLiteral("Copies"));
  EXPECT_EQ(back.Format, QStringLiteral("0.00"));
  EXPECT_EQ(back.Length, 50);
  EXPECT_DOUBLE_EQ(back.Accuracy, 0.01);
  EXPECT_EQ(back.DisplayName, integer.DisplayName);
  // Attributes are text, so the number 5 returns as the string 5.
  EXPECT_EQ(back.InitValueKey, QVariant(QStringLiteral("5")));
  EXPECT_TRUE(back.Visible);

  TParamObj real;
  real.Type = 2;
  real.Format = QStringLiteral("0.000");
  real.Accuracy = 0.005;
  real.Required = true;
  real.InitValueText = QStringLiteral("1.5");
  // Loads over the values of the previous document: this one has no initial key, so the old 5 must
  // be cleared and not kept.
  back.LoadByXML(real.PrepareXML());
  EXPECT_EQ(back.Format, QStringLiteral("0.000"));
  EXPECT_DOUBLE_EQ(back.Accuracy, 0.005);
  EXPECT_TRUE(back.Required);
  EXPECT_FALSE(back.InitValueKey.isValid());
  EXPECT_EQ(back.PrepareXML(), real.PrepareXML());

  // An empty document resets the parameter to type 0, whereas broken XML throws.
  back.LoadByXML(QString());
  EXPECT_EQ(back.Type, 0);
  EXPECT_THROW(back.LoadByXML(QStringLiteral("<ParamSettings Type=")), EQorException);
}

// A date formula takes precedence over InitValueText: one day before the fixed 8 April gives
// 07.04.2025, although the fixed text says 01.01.2000.
TEST_F(Params, DateFormulaTravelsWithDateTypesAndGivesTheInitialText)
{
  SetQorNow(QDateTime(QDate(2025, 4, 8), QTime(10, 0)));
  // Yesterday.
  const QString formula =
      QStringLiteral("<DateByFormula SystemDate=\"True\" DayOperation=\"0\" DayValue=\"-1\"/>");
  TParamObj p;
  p.Type = 3;
  p.DateFormulaXML = formula;
  p.InitValueText = QStringLiteral("01.01.2000");
  const QString xml = p.PrepareXML();
  const auto root = QorXmlNode::parse(xml);
  ASSERT_TRUE(root && root->firstChildElement(QStringLiteral("DateByFormula")));

  TParamObj back;
  back.LoadByXML(xml);
  EXPECT_FALSE(back.DateFormulaXML.isEmpty());
  EXPECT_EQ(back.GetInitValueTextForSet(), QStringLiteral("07.04.2025"));

  // A time parameter never writes the formula, but honours a loaded one.
  p.Type = 4;
  EXPECT_FALSE(QorXmlNode::parse(p.PrepareXML())->firstChildElement(QStringLiteral("DateByFormula")));
  back.Type = 4;
  // The same formula yields midnight for a time parameter; a text parameter ignores it and falls
  // back to InitValueText.
  EXPECT_EQ(back.GetInitValueTextForSet(), QStringLiteral("00:00:00"));
  back.Type = 6;
  EXPECT_EQ(back.GetInitValueTextForSet(), QStringLiteral("01.01.2000"));
}

// A stored date or date-time offered in the date dialog and accepted as it is
// offered stays exactly the stored value in every zone whose local clock
// skips it.
TEST_F(Params, AStoredDateAcceptedAsOfferedStaysInEveryZone)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (const StoredDateTimes::Zone& zone : StoredDateTimes::kZones) {
    SCOPED_TRACE(zone.name);
    // Lives until the end of the iteration, so every dialog opened below runs in this zone.
    StoredDateTimes::ZoneScope scope(zone.tz);
    for (const StoredDateTimes::Stored& v : StoredDateTimes::kValues) {
      for (int type : {3, 5}) {
        TParamObj p;
        p.Type = type;
        QVariant key;
        const QString stored = type == 3 ? v.date.toString(QStringLiteral("dd.MM.yyyy")) : StoredDateTimes::textOf(v);
        QString text = stored;
        // Must be registered before ChoiceParamValue, which does not return until the modal dialog
        // is closed.
        ModalDriver::onNextModal([](QWidget* w) {
          QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        ASSERT_TRUE(ChoiceParamValue(&p, key, text));
        EXPECT_EQ(text, stored) << type;
      }
    }
  }
}

} // namespace ParamsTest
