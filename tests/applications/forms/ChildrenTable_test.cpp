/*
 * Checks that the Children table holds texts to its column widths in applications of kind 9, 10
 * and 11. The limit is met on three paths: a cell set directly throws, a stored document with a
 * longer name fails to load, and a new row leaves a parent value that is too long empty. Each kind
 * gets a new document, and so does each of the two loads, so nothing carries over between cases.
 */
#include "DocumentFixture.h"

#include <gtest/gtest.h>

namespace ChildrenTableTest {
using namespace AppTest;

// A stored document with one child row whose first name has `length` letters.
QString withChildName(int kind, qsizetype length)
{
  // Widths count letters, not bytes: 21 Cyrillic letters take 42 bytes in UTF-8 and must still fit
  // a column of 21.
  const QString child = QStringLiteral("<Child FirstName=\"%1\" LastName=\"Иванова\"/>").arg(QString(length, u'а'));
  QString body = QStringLiteral("<Cert CodeOperation=\"2\"/>");
  // Kind 9 keeps its children under Declaration, the other two under BaseData.
  if (kind == 9)
    body += QStringLiteral("<BaseData/><Declaration><Children>%1</Children></Declaration>").arg(child);
  else
    body += QStringLiteral("<BaseData><Children>%1</Children></BaseData>").arg(child);
  // The first arg fills both %1 markers, so kind 9 opens and closes with Pril9; the second puts
  // the body in place of %2.
  return QStringLiteral("<Pril%1>%2</Pril%1>").arg(kind).arg(body);
}

TEST(ChildrenTable, TextColumnsHoldTheirWidths)
{
  const struct {
    const char* column;
    int size;
    int shown10And11; // the width the grid of applications 10 and 11 shows
  } cases[] = {
      {"FirstName", 21, 21},   {"SurName", 21, 21},        {"LastName", 42, 21},     {"EGN", 10, 10},
      {"FlagEGNName", 50, 20}, {"BirthDocNumber", 15, 15}, {"MFirstName", 21, 21},   {"MSurName", 21, 21},
      {"MLastName", 42, 42},   {"MEGN", 10, 10},           {"MFlagEGNName", 50, 20}, {"FFirstName", 21, 21},
      {"FSurName", 21, 21},    {"FLastName", 42, 42},      {"FEGN", 10, 10},         {"FFlagEGNName", 50, 20},
  };
  for (int kind : {9, 10, 11}) {
    auto doc = newApplicationDocument(kind);
    MemDataSet* t = doc->Table(QStringLiteral("Children"));
    for (const auto& c : cases) {
      const Field* f = t->fieldByName(QString::fromLatin1(c.column));
      ASSERT_TRUE(f) << kind << " " << c.column;
      EXPECT_EQ(f->size(), c.size) << kind << " " << c.column;
      // Kind 9 shows a column as wide as it stores. The other two narrow some: LastName stores 42
      // letters but shows 21.
      EXPECT_EQ(f->displayWidth(), kind == 9 ? c.size : c.shown10And11) << kind << " " << c.column;
    }
    // The widths are limits: a longer text is refused, the row keeps the old one.
    t->append();
    Field* name = t->fieldByName(QStringLiteral("FirstName"));
    name->setAsString(QString(21, u'а'));
    EXPECT_ANY_THROW(name->setAsString(QString(22, u'б'))) << kind;
    EXPECT_EQ(name->asString(), QString(21, u'а')) << kind;
    t->cancel();
  }
}

TEST(ChildrenTable, AStoredNameLongerThanItsColumnStopsTheLoadKeepingWhatWasRead)
{
  for (int kind : {9, 10, 11}) {
    {
      auto doc = newApplicationDocument(kind);
      ASSERT_EQ(doc->LoadFromXML(withChildName(kind, 21)), TLoadOutcome::Loaded) << kind;
      MemDataSet* t = doc->Table(QStringLiteral("Children"));
      ASSERT_EQ(t->recordCount(), 1);
      EXPECT_EQ(t->fieldByName(QStringLiteral("FirstName"))->asString(), QString(21, u'а'));
    }
    auto doc = newApplicationDocument(kind);
    QString error;
    EXPECT_EQ(doc->LoadFromXML(withChildName(kind, 22), &error), TLoadOutcome::Failed) << kind;
    EXPECT_TRUE(error.contains(QString(22, u'а'))) << error.toStdString();
    // The certificate before the children was read.
    EXPECT_EQ(doc->Value(QStringLiteral("Cert"), QStringLiteral("CodeOperation")), 2) << kind;
  }
}

TEST(ChildrenTable, ANewRowLeavesOutAParentValueLongerThanItsColumn)
{
  // Kind 9 and kind 10 with the request kind "майка" take the person as the mother.
  for (int kind : {9, 10}) {
    auto doc = newApplicationDocument(kind);
    const QString insured = QStringLiteral("BaseData/InsuredInfo");
    doc->SetValue(insured, QStringLiteral("FirstName"), QString(22, u'а'));
    doc->SetValue(insured, QStringLiteral("SurName"), QStringLiteral("Петрова"));
    doc->SetValue(insured, QStringLiteral("LastName"), QString(42, u'в'));
    doc->SetValue(insured, QStringLiteral("EGN"), QStringLiteral("80010112345"));
    // Kind 0 reaches the row as its name, checked below in MFlagEGNName.
    doc->SetValue(insured, QStringLiteral("FlagEGN"), 0);
    if (kind == 10)
      doc->SetValue(insured, QStringLiteral("RequestEGNType"), 1);
    MemDataSet* t = doc->Table(QStringLiteral("Children"));
    // The parent's values must be set before this, since the new row takes them over between
    // append and post.
    t->append();
    t->post();
    // Too long means empty, not cut: 22 letters do not fit 21 and 11 digits do not fit 10, while
    // 42 letters fill MLastName exactly. One value left out does not keep the others from being
    // copied.
    EXPECT_EQ(t->fieldByName(QStringLiteral("MFirstName"))->asString(), QString()) << kind;
    EXPECT_EQ(t->fieldByName(QStringLiteral("MSurName"))->asString(), QStringLiteral("Петрова")) << kind;
    EXPECT_EQ(t->fieldByName(QStringLiteral("MLastName"))->asString(), QString(42, u'в')) << kind;
    EXPECT_EQ(t->fieldByName(QStringLiteral("MEGN"))->asString(), QString()) << kind;
    EXPECT_EQ(t->fieldByName(QStringLiteral("MFlagEGNName"))->asString(), QStringLiteral("ЕГН")) << kind;
    // The person's own values are untouched.
    EXPECT_EQ(doc->Value(insured, QStringLiteral("FirstName")).toString(), QString(22, u'а'));
  }
}

} // namespace ChildrenTableTest
