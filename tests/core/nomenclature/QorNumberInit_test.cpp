/*
 * Checks the numbering of documents in three parts: the settings and their XML, the object that
 * takes a number and gives it back, and the panel that edits the settings. The fixture scripts the
 * numbering side under the name Lindorm and logs the calls made to it, so a test acts on the
 * object and then compares the logged calls, the Num field and the state of the edit's button.
 * Settings reach both the object and the panel as XML text, the form the first test checks by
 * itself.
 */
#include "DriftTreeFixture.h"
#include "QorNumberInitFrU.h"
#include "QorNumberInitU.h"

#include "DataSource.h"
#include "MemDataSet.h"
#include "QorDBEditU.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace QorNumberInitTest {

using DriftTreeFixture::HostTest;

TEST(NumberInitSettings, RoundTripKeepsTheAttributeOrderAndDefaultsForMissingOnes)
{
  TQorNumberInitSettingsObj settings;
  settings.InitKind = ikOnSave;
  settings.ReadOnly = true;
  settings.CanRequest = true;
  settings.AutoNomID = 7;
  settings.AutoNomName = QStringLiteral("Фактури \"А\"");
  const QString xml = settings.PrepareXML(QStringLiteral("NumberInit"));
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml.toUtf8());
  ASSERT_TRUE(root);
  QStringList names;
  for (const auto& [name, value] : root->attributes())
    names << name + QLatin1Char('=') + value;
  // The list fixes the order as well as the values. CanOver was never set and is still written, as
  // False, and the quotes inside the name survive writing and parsing.
  EXPECT_EQ(names, (QStringList{QStringLiteral("InitKind=2"), QStringLiteral("ReadOnly=True"),
                                QStringLiteral("CanRequest=True"), QStringLiteral("CanOver=False"),
                                QStringLiteral("AutoNomID=7"), QStringLiteral("AutoNomName=Фактури \"А\"")}));
  TQorNumberInitSettingsObj back;
  back.LoadByXML(xml, QStringLiteral("NumberInit"));
  EXPECT_EQ(back.PrepareXML(QStringLiteral("NumberInit")), xml);

  // A missing attribute keeps the value; another root and an empty text change nothing.
  TQorNumberInitSettingsObj partial;
  // CanOver is False by default, so True here tells a kept value from one reset to its default.
  partial.CanOver = true;
  partial.LoadByXML(QStringLiteral("<NumberInit InitKind=\"1\"/>"), QStringLiteral("NumberInit"));
  EXPECT_EQ(partial.InitKind, ikOnNew);
  EXPECT_TRUE(partial.CanOver);
  // If the root name were not checked, this 2 would turn InitKind into ikOnSave and the check
  // below would fail.
  partial.LoadByXML(QStringLiteral("<Other InitKind=\"2\"/>"), QStringLiteral("NumberInit"));
  partial.LoadByXML(QString(), QStringLiteral("NumberInit"));
  EXPECT_EQ(partial.InitKind, ikOnNew);
  // Empty text is ignored, but text cut off inside a tag raises an exception.
  EXPECT_THROW(partial.LoadByXML(QStringLiteral("<NumberInit"), QStringLiteral("NumberInit")), EQorException);
}

class NumberInit : public HostTest {
protected:
  void SetUp() override
  {
    HostTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be tested again here
    // before anything is set up.
    if (IsSkipped())
      return;
    answerBoxesFromScript();
    data_.addField(QStringLiteral("Num"), FieldType::String, 40);
    data_.open();
    // The appended record gives the number a Num field to be written to.
    data_.append();
    source_.setDataSet(&data_);
    edit_.SetDataSource(&source_, QStringLiteral("Num"));
    // With a start of 100 and a step of 1, the first number taken in a test is 100 and the second
    // 101.
    script("Lindorm", "ScriptNextNumber", 100);
    script("Lindorm", "ScriptNumberStep", 1);
  }
  void TearDown() override
  {
    // Tests change the init type, so it is put back before the base teardown and does not carry
    // over to the next test.
    if (!IsSkipped())
      scriptInt("Lindorm", "ScriptInitType", -1);
    HostTest::TearDown();
  }
  // The numbering ID is fixed at 4, which is the 4 in the expected call texts.
  static QString settings(TInitKind kind, bool canRequest = true, bool canOver = false)
  {
    TQorNumberInitSettingsObj s;
    s.InitKind = kind;
    s.CanRequest = canRequest;
    s.CanOver = canOver;
    s.AutoNomID = 4;
    return s.PrepareXML(QStringLiteral("NumberInit"));
  }
  // Keeps the calls that take or cancel a number, in the order made, so other calls in the log do
  // not disturb the exact comparisons.
  QStringList numberCalls()
  {
    QStringList out;
    for (const QString& c : calls(QStringLiteral("Lindorm")))
      if (c.startsWith(QLatin1String("GetNextNomByDate")) || c.startsWith(QLatin1String("CancelNomByDate")))
        out << c;
    return out;
  }
  QString number() const { return data_.fieldByName(QStringLiteral("Num"))->asString(); }

  // Members are destroyed in reverse order: the edit goes before the source it is bound to, and
  // the source before its data set.
  MemDataSet data_;
  DataSource source_;
  TQorDBEdit edit_;
};

TEST_P(NumberInit, OnSaveTakesOneNumberAndAnExistingDocumentNone)
{
  TQorNumberInitUsable usable(settings(ikOnSave), &edit_, dokNew, QDate(2026, 3, 5), true);
  EXPECT_TRUE(edit_.ShowPushBtnAlways());
  EXPECT_FALSE(usable.Requested);
  usable.OnSave();
  // The second save finds the number already held and must not take another.
  usable.OnSave();
  EXPECT_EQ(numberCalls(), QStringList{QStringLiteral("GetNextNomByDate 4 2026-03-05 0")});
  EXPECT_EQ(number(), QStringLiteral("N-100/2026-03-05"));
  EXPECT_EQ(usable.ReceivedNum, 100);
  EXPECT_FALSE(edit_.ShowPushBtnAlways());

  // A fresh edit is used, so the button state left by the first half cannot affect the result. The
  // log is not cleared, so the count of 1 below is still the call made above.
  for (TInitKind kind : {ikOnNew, ikOnSave}) {
    TQorDBEdit other;
    other.SetDataSource(&source_, QStringLiteral("Num"));
    TQorNumberInitUsable existing(settings(kind), &other, dokEdit, QDate(2026, 3, 5), true);
    existing.OnNew();
    existing.OnSave();
    EXPECT_FALSE(existing.Requested);
    EXPECT_FALSE(other.ShowPushBtnAlways());
  }
  EXPECT_EQ(numberCalls().size(), 1);
}

TEST_P(NumberInit, ADateChangeMattersOnlyAcrossThePeriodOfTheNumbering)
{
  // Starting from 5 March 2026, type 3 keeps the number on 30 November and exchanges it on 2
  // January 2027; type 2 keeps it on 31 March and exchanges it on 1 April. Types 0 and 1 keep it
  // even across the year. An exchange cancels under the old date first, then asks under the new
  // one. When the number is kept, DocDate stays at 5 March too.
  struct Case {
    int initType;
    QDate newDate;
    QStringList calls;
    QDate docDate;
  } cases[] = {
      {3, QDate(2026, 11, 30), {}, QDate(2026, 3, 5)},
      {3, QDate(2027, 1, 2),
       {QStringLiteral("CancelNomByDate 4 2026-03-05 100"), QStringLiteral("GetNextNomByDate 4 2027-01-02 0")},
       QDate(2027, 1, 2)},
      {2, QDate(2026, 3, 31), {}, QDate(2026, 3, 5)},
      {2, QDate(2026, 4, 1),
       {QStringLiteral("CancelNomByDate 4 2026-03-05 100"), QStringLiteral("GetNextNomByDate 4 2026-04-01 0")},
       QDate(2026, 4, 1)},
      {0, QDate(2027, 1, 2), {}, QDate(2026, 3, 5)},
      {1, QDate(2027, 1, 2), {}, QDate(2026, 3, 5)},
  };
  for (const Case& c : cases) {
    scriptInt("Lindorm", "ScriptInitType", c.initType);
    // The round before has used up numbers, and the expected cancel names 100, so the count starts
    // again.
    script("Lindorm", "ScriptNextNumber", 100);
    TQorNumberInitUsable usable(settings(ikOnNew), &edit_, dokNew, QDate(2026, 3, 5), true);
    // With ikOnNew the constructor has already taken number 100; clearing the log leaves just what
    // the date change does.
    clearCalls(QStringLiteral("Lindorm"));
    usable.OnDateChange(c.newDate);
    EXPECT_EQ(numberCalls(), c.calls) << c.initType << " " << c.newDate.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(usable.DocDate, c.docDate) << c.initType;
    EXPECT_TRUE(usable.Requested);
  }
  // Without a number the date just moves.
  scriptInt("Lindorm", "ScriptInitType", 3);
  TQorNumberInitUsable manual(settings(ikManual), &edit_, dokNew, QDate(2026, 3, 5), true);
  // The same step across the year that exchanges a held number of type 3 above.
  manual.OnDateChange(QDate(2027, 2, 1));
  EXPECT_EQ(manual.DocDate, QDate(2027, 2, 1));
  EXPECT_FALSE(manual.Requested);
}

TEST_P(NumberInit, ANullDateIsTheServersDate)
{
  // Read before the object is made, so the check also holds when midnight passes in between.
  const QDate before = QDate::currentDate();
  TQorNumberInitUsable usable(settings(ikManual), &edit_, dokNew, QVariant(), false);
  EXPECT_TRUE(usable.DocDate == before || usable.DocDate == QDate::currentDate());
  EXPECT_EQ(TQorNumberInitUsable::FixInDate(QDateTime(QDate(2026, 2, 3), QTime(13, 5))), QDate(2026, 2, 3));
}

TEST_P(NumberInit, TheOperatorIsAskedOncePerNumberWhetherToGiveItBack)
{
  TQorNumberInitUsable usable(settings(ikOnNew), &edit_, dokNew, QDate(2026, 3, 5), true);
  // One answer for two changes: after No the number stays held and the second change must not ask
  // again.
  ScriptedAnswers::push(mrNo);
  usable.OnChange();
  usable.OnChange();
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Желаете ли да откажете заявеният номер?")});
  EXPECT_TRUE(usable.Requested);
  // The next number asks again; Yes gives it back and offers the button again.
  usable.OnPushBtnClick();
  EXPECT_EQ(usable.ReceivedNum, 101);
  EXPECT_FALSE(edit_.ShowPushBtnAlways());
  ScriptedAnswers::push(mrYes);
  usable.OnChange();
  EXPECT_EQ(ScriptedAnswers::answered().size(), 2);
  EXPECT_FALSE(usable.Requested);
  EXPECT_TRUE(edit_.ShowPushBtnAlways());
  // The number given back is the current one, 101, not the earlier 100.
  EXPECT_EQ(numberCalls().last(), QStringLiteral("CancelNomByDate 4 2026-03-05 101"));
  // Abandoning gives back a held number only.
  clearCalls(QStringLiteral("Lindorm"));
  // The Yes above has already given the number back, so nothing is left to cancel.
  usable.CancelAutoNumber();
  EXPECT_TRUE(numberCalls().isEmpty());
}

TEST_P(NumberInit, LoadingThePanelFiresNothingAndEveryLaterChangeFires)
{
  RunSql(db_, QStringLiteral("INSERT INTO N_AutoNom (ID, Name) VALUES (8, ?)"), {QStringLiteral("Поръчки")});
  TQorNumberInit panel;
  QStringList fired;
  panel.AfterModify = [&fired](QObject* sender) { fired << sender->objectName(); };
  // The handler records senders by object name, so the controls need names before anything can
  // fire.
  panel.Frame->cbInitType->setObjectName(QStringLiteral("cbInitType"));
  panel.Frame->chbReadOnly->setObjectName(QStringLiteral("chbReadOnly"));
  panel.Frame->chbCanRequest->setObjectName(QStringLiteral("chbCanRequest"));
  panel.Frame->chbCanOver->setObjectName(QStringLiteral("chbCanOver"));
  panel.LoadByXML(settings(ikOnSave, true, true));
  EXPECT_TRUE(fired.isEmpty()) << fired.join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(panel.Frame->cbInitType->currentIndex(), 2);
  EXPECT_TRUE(panel.Frame->chbCanOver->isEnabled());
  EXPECT_TRUE(panel.Frame->chbCanOver->isChecked());
  EXPECT_FALSE(panel.Loading);

  panel.Frame->cbInitType->setCurrentIndex(1);
  panel.Frame->chbReadOnly->setChecked(true);
  QTest::mouseClick(panel.Frame->chbCanRequest, Qt::LeftButton);
  // Switching CanRequest off also clears and disables CanOver. That follow-on change is not
  // reported: the list below has chbCanRequest but no chbCanOver.
  EXPECT_FALSE(panel.Frame->chbCanOver->isEnabled());
  EXPECT_FALSE(panel.Frame->chbCanOver->isChecked());
  scriptInt("Lindorm", "ScriptAutoNomChoice", 8);
  panel.btnAutoNomClick();
  EXPECT_EQ(panel.Frame->EditAutoNom->text(), QStringLiteral("Поръчки"));
  // No row 99 was inserted, so the choice ends with tag 0 and an empty text, yet it still counts
  // as a modification.
  scriptInt("Lindorm", "ScriptAutoNomChoice", 99);
  panel.btnAutoNomClick();
  EXPECT_EQ(panel.Frame->AutoNomTag(), 0);
  EXPECT_TRUE(panel.Frame->EditAutoNom->text().isEmpty());
  // Row 8 is chosen again so that the Delete key has something to clear.
  scriptInt("Lindorm", "ScriptAutoNomChoice", 8);
  panel.btnAutoNomClick();
  QTest::keyClick(panel.Frame->EditAutoNom, Qt::Key_Delete);
  // The three btnAutoNom entries are the choices 8, 99 and 8.
  EXPECT_EQ(fired, (QStringList{QStringLiteral("cbInitType"), QStringLiteral("chbReadOnly"),
                                QStringLiteral("chbCanRequest"), QStringLiteral("btnAutoNom"),
                                QStringLiteral("btnAutoNom"), QStringLiteral("btnAutoNom"),
                                QStringLiteral("EditAutoNom")}));
  // The XML reflects the edits, not what was loaded: kind 1 from the combo box index, and ID 0
  // because Delete cleared the choice.
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(panel.PrepareXML().toUtf8());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), QStringLiteral("NumberInit"));
  EXPECT_EQ(root->attribute(QStringLiteral("InitKind")), QStringLiteral("1"));
  EXPECT_EQ(root->attribute(QStringLiteral("CanRequest")), QStringLiteral("False"));
  EXPECT_EQ(root->attribute(QStringLiteral("AutoNomID")), QStringLiteral("0"));
}

// Runs each TEST_P above once per backend; the plain TEST at the top runs once.
INSTANTIATE_TEST_SUITE_P(Backends, NumberInit, ::testing::Values("SQLite", "PostgreSQL"));

} // namespace QorNumberInitTest
