#include "ApplicationForm.h"
#include "ApplicationsTestSupport.h"
#include "DataSetTableModel.h"
#include "GridPairChoice.h"
#include "MemDataSet.h"
#include "QorChoiceU.h"
#include "QorDBGrid.h"
#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace AppTest;

namespace GridPairChoiceTest {

// An application 10 with one child whose kinds are the child's "ЕГН" and the
// mother's "ЛНЧ или СлН"; the father's kind is empty.
const QString kWithChild = QStringLiteral(
    "<Pril10><Cert/><BaseData><InsuredInfo FirstName=\"Мария\"/><Children><Child ID=\"1\" FirstName=\"Ана\" "
    "FlagEGN=\"0\" FlagEGNName=\"ЕГН\" MFlagEGN=\"2\" MFlagEGNName=\"ЛНЧ или СлН\"/></Children></BaseData>"
    "</Pril10>");

int columnOf(TQorDBGrid* grid, const QString& fieldName)
{
  for (int c = 0; c < grid->Model()->columnCount(); ++c) {
    const Field* f = grid->Model()->fieldAt(c);
    if (f && f->fieldName() == fieldName)
      return c;
  }
  return -1;
}

// The grid focused on a column of the first row.
void focus(TQorDBGrid* grid, const QString& fieldName)
{
  const int column = columnOf(grid, fieldName);
  ASSERT_GE(column, 0) << fieldName.toStdString();
  grid->setCurrentIndex(grid->Model()->index(0, column));
}

// "key/name" of a kind pair of the first child in the saved document.
QString savedPair(TApplicationForm& form, const QString& prefix)
{
  const auto root = parsed(form.SaveToXML(false));
  const QorXmlNode* child = at(root.get(), QStringLiteral("BaseData/Children"))->childElements().value(0);
  if (!child)
    return QStringLiteral("<no child>");
  return child->attribute(prefix + QStringLiteral("FlagEGN")) + QLatin1Char('/') +
         child->attribute(prefix + QStringLiteral("FlagEGNName"));
}

} // namespace GridPairChoiceTest

using namespace GridPairChoiceTest;

TEST(GridPairChoice, TheChildrensKindsArePickedFromTheKindsList)
{
  // The offscreen platform warns that it cannot shape the pop-up.
  TestSupport::QtWarningsAllowed shapeWarnings;
  auto form = CreateApplicationForm(10, QString(), QString(), kWithChild);
  ASSERT_TRUE(form);
  form->show();
  TQorDBGrid* grid = form->Grid(QStringLiteral("Children"));
  TGridPairChoice* choice = form->ChildrenKindChoice();
  ASSERT_TRUE(grid);
  ASSERT_TRUE(choice);

  // Picking on each of the three name columns writes its own pair only.
  const struct {
    const char* column;
    const char* prefix;
    int kind;
    const char* expected;
  } cases[] = {
      {"FFlagEGNName", "F", 3, "3/Без идентификатор"},
      {"MFlagEGNName", "M", 0, "0/ЕГН"},
      {"FlagEGNName", "", 2, "2/ЛНЧ или СлН"},
  };
  for (const auto& c : cases) {
    focus(grid, QString::fromLatin1(c.column));
    ASSERT_TRUE(choice->Open()) << c.column;
    TQorChoice* popup = choice->Popup();
    ASSERT_TRUE(popup);
    // The list shows the names only.
    ASSERT_EQ(popup->ChoiceGrid()->Columns().size(), 1u);
    EXPECT_EQ(popup->ChoiceGrid()->Columns()[0].fieldName, QStringLiteral("Name"));
    ASSERT_TRUE(popup->DsChoice()->dataSet()->locate(QStringLiteral("ID"), c.kind));
    popup->CloseWith(rpfChoice);
    EXPECT_FALSE(choice->Popup());
    EXPECT_EQ(savedPair(*form, QString::fromLatin1(c.prefix)), QString::fromUtf8(c.expected)) << c.column;
  }
  EXPECT_EQ(savedPair(*form, QStringLiteral("M")), QStringLiteral("0/ЕГН"));
  EXPECT_EQ(savedPair(*form, QStringLiteral("F")), QStringLiteral("3/Без идентификатор"));
  EXPECT_EQ(grid->Model()->dataSet()->state(), DataSetState::Browse);

  // A cancelled pick changes nothing; the grid's Alt+Down opens the choice.
  focus(grid, QStringLiteral("FFlagEGNName"));
  QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(choice->Popup());
  choice->Popup()->DsChoice()->dataSet()->locate(QStringLiteral("ID"), 0);
  choice->Popup()->CloseWith(rpfCancel);
  EXPECT_EQ(savedPair(*form, QStringLiteral("F")), QStringLiteral("3/Без идентификатор"));
}

TEST(GridPairChoice, OnlyTheKindColumnsOfAnEditableGridOfferIt)
{
  auto form = CreateApplicationForm(10, QString(), QString(), kWithChild);
  TQorDBGrid* grid = form->Grid(QStringLiteral("Children"));
  TGridPairChoice* choice = form->ChildrenKindChoice();
  ASSERT_TRUE(choice);
  // Another column has no choice; the name columns are not typed into, and
  // the grid's multi-row edit leaves the kind columns out.
  focus(grid, QStringLiteral("FirstName"));
  EXPECT_FALSE(choice->Open());
  EXPECT_FALSE(choice->Pick(2));
  for (const char* name : {"FlagEGNName", "MFlagEGNName", "FFlagEGNName"}) {
    const QModelIndex cell = grid->Model()->index(0, columnOf(grid, QString::fromLatin1(name)));
    EXPECT_FALSE(grid->Model()->flags(cell) & Qt::ItemIsEditable) << name;
    EXPECT_TRUE(grid->StateHooks.choiceForbidsMultiEdit(QString::fromLatin1(name))) << name;
  }
  EXPECT_TRUE(grid->Model()->flags(grid->Model()->index(0, columnOf(grid, QStringLiteral("FirstName")))) &
              Qt::ItemIsEditable);
  EXPECT_FALSE(grid->StateHooks.choiceForbidsMultiEdit(QStringLiteral("FirstName")));
  // A kind the list lacks is not written.
  focus(grid, QStringLiteral("FlagEGNName"));
  EXPECT_FALSE(choice->Pick(1));
  EXPECT_EQ(savedPair(*form, QString()), QStringLiteral("0/ЕГН"));
  // Viewing offers no choice.
  form->SetReadOnlyMode(true);
  EXPECT_FALSE(choice->Open());
  EXPECT_FALSE(choice->Popup());
  // Without rows there is nothing to choose for.
  form->SetReadOnlyMode(false);
  grid->Model()->dataSet()->deleteRecord();
  EXPECT_FALSE(choice->Open());
}
