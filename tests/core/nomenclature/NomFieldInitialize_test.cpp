/*
 * Tests the dialog that assigns automatic numberings to the fields of a nomenclature and stores
 * them as XML under a kind, nomenclature and node. A dialog made by dialog() has already loaded
 * its lines; the tests compare them through lines(), and the table's content through stored().
 * Rows that the dialog would not write itself, such as outdated or duplicate ones, are put in with
 * store().
 */
#include "DriftTreeFixture.h"
#include "NomFieldInitializeU.h"

#include "QorValueListEditor.h"
#include "QorXmlNode.h"

#include <QApplication>

#include <QKeyEvent>

namespace NomFieldInitializeTest {

using DriftTreeFixture::HostTest;
using DriftTreeFixture::shownErrors;

class FieldInitialize : public HostTest {
protected:
  void SetUp() override
  {
    HostTest::SetUp();
    if (IsSkipped())
      return;
    // Numberings 8 and 9 are added here for the tests to refer to; the 77 stored further down
    // matches neither.
    RunSql(db_, QStringLiteral("INSERT INTO N_AutoNom (ID, Name) VALUES (8, ?), (9, ?)"),
           {QStringLiteral("Шифри"), QStringLiteral("Резервни")});
  }
  std::unique_ptr<TNomFieldInitialize> dialog(int kind, int nomID, int node)
  {
    auto d = std::make_unique<TNomFieldInitialize>();
    // FormShow loads the lines by kind, nomenclature and node, so all three must be set before it
    // is called.
    d->NomKind = kind;
    d->NomID = nomID;
    d->NodeID = node;
    d->FormShow();
    return d;
  }
  QStringList lines(const TNomFieldInitialize& d) const
  {
    QStringList out;
    // A numbered line reads Шифър2=Резервни 9 Shif2: caption, value, numbering ID and field name.
    // Without a numbering the value is empty and the ID is 0, as in Шифър= 0 Shif.
    for (int row = 0; row < d.LineCount(); ++row)
      out << QStringLiteral("%1=%2 %3 %4").arg(d.LineCaption(row), d.LineValue(row)).arg(d.LineObject(row).AutoNom).arg(
                 d.LineObject(row).ActFieldName);
    return out;
  }
  QStringList stored()
  {
    QStringList out;
    // Sorting by ID keeps the result independent of the order in which a backend returns rows.
    QSqlQuery q = RunSql(db_, QStringLiteral("SELECT NomKind, NomID, NodeID, Settings FROM \"Zorv_FieldSettings\" ORDER BY ID"));
    while (q.next())
      out << QStringLiteral("%1/%2/%3 %4").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt()).arg(
                 q.value(3).toString());
    return out;
  }
  void store(int kind, int nomID, int node, const QString& settings)
  {
    // A plain insert does not replace an earlier row with the same key, which lets a test create
    // duplicates.
    RunSql(db_, QStringLiteral("INSERT INTO \"Zorv_FieldSettings\" (NomKind, NomID, NodeID, Settings) VALUES (?, ?, ?, ?)"),
           {kind, nomID, node, settings});
  }
};

TEST_P(FieldInitialize, TheNomenclatureDecidesWhichFieldsCanBeNumbered)
{
  // User fields are offered under a column name made of P and the field's ID, so 12 gives P12.
  // Kind and number both filter: field 15 shares number 3 but has kind 2, so it appears only
  // there.
  RunSql(db_, QStringLiteral("INSERT INTO Zorv_UserNomStrFields (ID, NomKind, NomID, Name) VALUES (12, 1, 3, ?), "
                             "(14, 1, 3, ?), (15, 2, 3, ?)"),
         {QStringLiteral("Код"), QStringLiteral("Партида"), QStringLiteral("Друго")});
  struct Case {
    int kind, nomID;
    QStringList lines;
  } cases[] = {
      {0, 4, {QStringLiteral("Шифър= 0 Shif"), QStringLiteral("Шифър2= 0 Shif2")}},
      {0, 35, {QStringLiteral("Номер= 0 Num")}},
      {0, 183, {QStringLiteral("Инвентарен номер= 0 InvNo")}},
      {0, 10, {}},
      {1, 3, {QStringLiteral("Код= 0 P12"), QStringLiteral("Партида= 0 P14")}},
      {2, 3, {QStringLiteral("Друго= 0 P15")}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lines(*dialog(c.kind, c.nomID, 2)), c.lines) << c.kind << "/" << c.nomID;
}

TEST_P(FieldInitialize, OneNumberedLineIsStoredAsOneFieldAndReadBack)
{
  auto d = dialog(0, 4, 2);
  scriptInt("Lindorm", "ScriptAutoNomChoice", 9);
  d->ValueListEditor2EditButtonClick(1);
  EXPECT_EQ(lines(*d), (QStringList{QStringLiteral("Шифър= 0 Shif"), QStringLiteral("Шифър2=Резервни 9 Shif2")}));
  d->SaveSettings();
  const QStringList rows = stored();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_TRUE(rows[0].startsWith(QStringLiteral("0/4/2 ")));
  // mid(6) cuts off the prefix 0/4/2 and its space, six characters. Only the numbered line is
  // expected in the XML that remains.
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(rows[0].mid(6).toUtf8());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->toString(), QStringLiteral("<FieldSettings><AutoNom><Field Name=\"Шифър2\" AutoNom=\"9\" "
                                             "ActFieldName=\"Shif2\"/></AutoNom></FieldSettings>"));
  EXPECT_EQ(lines(*dialog(0, 4, 2)), lines(*d));
  // Settings belong to one node, so node 3 still shows both lines without a numbering.
  EXPECT_EQ(lines(*dialog(0, 4, 3)), (QStringList{QStringLiteral("Шифър= 0 Shif"), QStringLiteral("Шифър2= 0 Shif2")}));
  // Saving again replaces the row; clearing every line removes it.
  d->SaveSettings();
  EXPECT_EQ(stored().size(), 1);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // The key acts on the current cell, so the value column of the numbered line is selected before
  // the event is sent.
  d->ValueListEditor2->setCurrentCell(1, 1);
  QApplication::sendEvent(d->ValueListEditor2, &del);
  EXPECT_EQ(d->LineObject(1).AutoNom, 0);
  d->SaveSettings();
  EXPECT_TRUE(stored().isEmpty());
}

TEST_P(FieldInitialize, AnUnknownNumberingOrFieldIsDroppedAndANomenclatureWithoutLinesRemovesTheRow)
{
  // Numbering 77 does not exist and Стар is not a field of this nomenclature, so just Шифър2 fits
  // on both counts. Loading drops the other two, and saving then removes them from the stored row.
  store(0, 4, 2,
        QStringLiteral("<FieldSettings><AutoNom><Field Name=\"Шифър\" AutoNom=\"77\" ActFieldName=\"Shif\"/>"
                       "<Field Name=\"Стар\" AutoNom=\"8\" ActFieldName=\"Old\"/><Field Name=\"Шифър2\" AutoNom=\"8\" "
                       "ActFieldName=\"Shif2\"/></AutoNom></FieldSettings>"));
  auto d = dialog(0, 4, 2);
  EXPECT_EQ(lines(*d), (QStringList{QStringLiteral("Шифър= 0 Shif"), QStringLiteral("Шифър2=Шифри 8 Shif2")}));
  d->SaveSettings();
  ASSERT_EQ(stored().size(), 1);
  EXPECT_FALSE(stored()[0].contains(QStringLiteral("Стар")));
  EXPECT_FALSE(stored()[0].contains(QStringLiteral("77")));
  // Nomenclature 0/10 has no lines, so saving deletes its row; the one that remains belongs to
  // 0/4.
  store(0, 10, 2, QStringLiteral("<FieldSettings><AutoNom/></FieldSettings>"));
  dialog(0, 10, 2)->SaveSettings();
  EXPECT_EQ(stored().size(), 1);
}

TEST_P(FieldInitialize, DuplicateRowsOfAGroupAreReportedAndLeaveTheLinesEmpty)
{
  const QString settings = QStringLiteral("<FieldSettings><AutoNom><Field Name=\"Шифър\" AutoNom=\"8\" "
                                          "ActFieldName=\"Shif\"/></AutoNom></FieldSettings>");
  // Two rows with the same key make loading fail, and neither is used: numbering 8 does not
  // appear, and the lines look as they would without settings.
  store(0, 4, 2, settings);
  store(0, 4, 2, settings);
  auto d = dialog(0, 4, 2);
  ASSERT_EQ(shownErrors().size(), 1u);
  EXPECT_EQ(shownErrors()[0].text, QStringLiteral("Възникнала е грешка при опит за зареждане на настройки по полета!"));
  EXPECT_EQ(shownErrors()[0].details, QStringLiteral("Намерени са дублиращи се записи за настройка на полета!"));
  EXPECT_EQ(lines(*d), (QStringList{QStringLiteral("Шифър= 0 Shif"), QStringLiteral("Шифър2= 0 Shif2")}));
  // Saving replaces one of the rows.
  d->SaveSettings();
  EXPECT_EQ(stored().size(), 1) << stored().join(QLatin1Char('|')).toStdString();
}

// With no name generator GoogleTest numbers the backends, so SQLite runs as 0 and PostgreSQL as 1.
INSTANTIATE_TEST_SUITE_P(Backends, FieldInitialize, ::testing::Values("SQLite", "PostgreSQL"));

} // namespace NomFieldInitializeTest
