// The dialogs of the data elements and the stored blank templates.
#include "DataElements.h"
#include "FakeDesignerContext.h"
#include "ModalDriver.h"
#include "PrintBlankTemplateU.h"
#include "PrintTableOuterDataU.h"
#include "PrintTransposeRowU.h"
#include "QorXmlNode.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace DataElementDialogsTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Runs one dialog through two source kinds, saves it and feeds the saved text to a second dialog
// whose own save must be identical, so a dropped or reordered value shows up here.
TEST(DataElementDialogs, OuterDataImportHidesTheDatesClearsTheSourceAndWritesPairsInGridOrder)
{
  // Without a connection the source names cannot be read (the reader warns).
  TestSupport::QtWarningsAllowed allowed;
  FakeDesignerContext designer;
  TPrintTableOuterData dialog(designer);
  EXPECT_EQ(dialog.windowTitle(), S("Добавяне на Таблица (външен източник)"));
  dialog.show();
  EXPECT_EQ(dialog.eType->itemText(1), S("Справка"));
  EXPECT_EQ(dialog.eType->itemText(2), S("Импорт"));
  dialog.eType->setCurrentIndex(1);
  EXPECT_TRUE(dialog.pnlDates->isVisible());
  // Gives the later switch to kind 2 something to clear; without it the check for an empty source
  // would pass by itself.
  dialog.eSourceID->setText(S("Справка за заплати"));
  dialog.eType->setCurrentIndex(2);
  EXPECT_FALSE(dialog.pnlDates->isVisible());
  EXPECT_EQ(dialog.eSourceID->text(), QString());
  EXPECT_EQ(dialog.SourceID(), 0);

  dialog.AddPair();
  // AddPair has to come first: QTableWidget returns null for a cell that has no item, so writing
  // to row 0 relies on the new row having its cells filled.
  dialog.QorDBGrid2->item(0, 0)->setText(S("EMPCODE"));
  dialog.QorDBGrid2->item(0, 1)->setText(S("CODE"));
  dialog.AddPair();
  dialog.QorDBGrid2->item(1, 0)->setText(S("DEPT"));
  dialog.QorDBGrid2->item(1, 1)->setText(S("DEPARTMENT"));
  // The dates carry the codes menu with the string functions.
  QStringList dateMenu;
  // The search stops at menus owned directly by the edit, so the three titles have to be entries
  // of such a menu, not of one nested deeper.
  for (QMenu* menu : dialog.eFromDate->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
    for (QAction* action : menu->actions())
      dateMenu << action->text();
  EXPECT_TRUE(dateMenu.contains(S("Полета")));
  EXPECT_TRUE(dateMenu.contains(S("Параметри")));
  EXPECT_TRUE(dateMenu.contains(S("Обработка на низове")));
  // The panel is hidden while kind 2 is set, yet the expected text carries this date: hiding the
  // dates does not drop them from the saved element.
  dialog.eFromDate->setText(S("P.FROM.P"));
  const QString text = dialog.SaveToXML();
  EXPECT_EQ(text, S("<TableOuterData ObjectTypeIdx=\"16\" ObjectName=\"Таблица (външен източник)\" SourceType=\"2\" "
                    "SourceID=\"0\" SourceName=\"\" FromDate=\"P.FROM.P\" ToDate=\"\"><Fields>"
                    "<Pair MasterField=\"EMPCODE\" DetailField=\"CODE\"/><Pair MasterField=\"DEPT\" "
                    "DetailField=\"DEPARTMENT\"/></Fields></TableOuterData>"));

  // Loaded again: the kind, the dates and the pairs in their order.
  TPrintTableOuterData edit(designer, true);
  EXPECT_EQ(edit.windowTitle(), S("Редакция на Таблица (външен източник)"));
  EXPECT_EQ(edit.btnAdd->text(), S("Промени"));
  edit.LoadFromXML(text);
  EXPECT_EQ(edit.SourceKind(), 2);
  ASSERT_EQ(edit.QorDBGrid2->rowCount(), 2);
  EXPECT_EQ(edit.QorDBGrid2->item(1, 0)->text(), S("DEPT"));
  EXPECT_EQ(edit.SaveToXML(), text);

  // A source whose name cannot be read keeps its ID and stored name.
  TPrintTableOuterData unread(designer);
  // With no connection the name for ID 12 can only come from the SourceName attribute, so it has
  // to survive both load and save.
  unread.LoadFromXML(S("<TableOuterData ObjectTypeIdx=\"16\" SourceType=\"1\" SourceID=\"12\" SourceName=\"Заплати\"/>"));
  EXPECT_EQ(unread.SourceID(), 12);
  EXPECT_TRUE(unread.SaveToXML().contains(S("SourceType=\"1\" SourceID=\"12\" SourceName=\"Заплати\"")));

  // An unknown kind loads without kind, source and dates.
  TPrintTableOuterData unknown(designer);
  // Kind 7 falls back to 0 and takes the values that depend on it along: SourceID 3 becomes 0 and
  // the date "x" becomes empty.
  unknown.LoadFromXML(S("<TableOuterData ObjectTypeIdx=\"16\" SourceType=\"7\" SourceID=\"3\" FromDate=\"x\"/>"));
  EXPECT_EQ(unknown.SourceKind(), 0);
  EXPECT_TRUE(unknown.SaveToXML().contains(S("SourceType=\"0\" SourceID=\"0\" SourceName=\"\" FromDate=\"\"")));
}

TEST(DataElementDialogs, TransposeRowOffersTheCategoriesAndLosesOneThatIsGone)
{
  TPrintTransposeRow dialog;
  dialog.FillTransposeCategories(
      S("<FieldCategories><Category Name=\"Заплата\"/><Category Name=\"Отпуск\"/></FieldCategories>"));
  ASSERT_EQ(dialog.cbCategory->count(), 3);
  EXPECT_EQ(dialog.cbCategory->itemText(0), S("Всички"));
  EXPECT_EQ(dialog.cbCategory->itemText(2), S("Отпуск"));
  TTransposeRowElement element;
  ASSERT_TRUE(element.LoadFromXML(S("<TransposeRow ObjectTypeIdx=\"14\" ObjectName=\"Ред\" TableName=\"T\" "
                                    "Category=\"Отпуск\" TypeFields=\"3\"/>")));
  dialog.LoadFrom(element);
  EXPECT_EQ(dialog.cbCategory->currentText(), S("Отпуск"));
  EXPECT_EQ(dialog.cbTypeFields->currentText(), S("Текст"));
  EXPECT_EQ(dialog.Element().ToXML(), S("<TransposeRow ObjectTypeIdx=\"14\" ObjectName=\"Ред\" TableName=\"T\" "
                                        "Category=\"Отпуск\" TypeFields=\"3\"/>"));
  // A category that is not in the list leaves the box without a choice (-1). Index 0 would be
  // misleading, as it stands for all categories.
  element.category = S("Болничен");
  dialog.LoadFrom(element);
  EXPECT_EQ(dialog.cbCategory->currentIndex(), -1);
  // An empty name is replaced by the default one when the element is built.
  dialog.editObjectName->clear();
  EXPECT_EQ(dialog.Element().objectName, S("Транспониране на реда"));
}

// Works on a real database, once per driver in HARVANE_HOST_DRIVERS; the test parameter is the
// driver's name.
class BlankTemplateTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(GetParam());
    databases_ = std::make_unique<TestSupport::TestDatabases>(GetParam());
    db_ = databases_->open(QStringLiteral("blanktemplates"));
    ASSERT_TRUE(db_.isOpen()) << db_.lastError().text().toStdString();
    // Rows left by an earlier run would spoil the expected list size of 2, so the test starts
    // without the table.
    QSqlQuery(db_).exec(QStringLiteral("DROP TABLE IF EXISTS Zorv_Blanks"));
  }
  void TearDown() override
  {
    // GoogleTest calls TearDown even when SetUp stopped at a failed assertion, so the connection
    // may not be valid here.
    if (db_.isValid())
      db_.close();
    // Qt warns that a connection is still in use if it is removed while a QSqlDatabase copy refers
    // to it, so db_ is emptied first. databases_ goes last because the connection was opened
    // through it.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("blanktemplates"));
    databases_.reset();
  }
  void addBlank(const QString& name, int kind, const QString& description)
  {
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("INSERT INTO Zorv_Blanks (Name, NomKind, Description) VALUES (?, ?, ?)"));
    query.addBindValue(name);
    query.addBindValue(kind);
    query.addBindValue(description);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
  }
  std::unique_ptr<TestSupport::TestDatabases> databases_;
  QSqlDatabase db_;
};

TEST_P(BlankTemplateTest, TemplatesOfKind20AreOfferedAndNoChoiceSavesZero)
{
  EnsureBlanksTable(db_);
  EnsureBlanksTable(db_); // a second call keeps the table
  // Kind 1 is the odd one out: three rows are stored and the list must return just the two of kind
  // 20.
  addBlank(S("Бланка"), 1, S("<Print/>"));
  addBlank(S("Макет А"), 20, S("<Print><NewPage ObjectTypeIdx=\"5\"/></Print>"));
  addBlank(S("Макет Б"), 20, QString());
  const QList<std::pair<int, QString>> list = BlankTemplateList(db_);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list.at(0).second, S("Макет А"));
  EXPECT_EQ(list.at(1).second, S("Макет Б"));
  EXPECT_EQ(BlankTemplateDescription(db_, list.at(0).first), S("<Print><NewPage ObjectTypeIdx=\"5\"/></Print>"));
  EXPECT_EQ(BlankTemplateDescription(db_, 0), QString());

  TPrintBlankTemplate dialog(nullptr, db_);
  EXPECT_EQ(dialog.windowTitle(), S("Макет"));
  TBlankTemplateElement element;
  element.blankTemplateID = list.at(1).first;
  dialog.LoadFromElement(element);
  EXPECT_EQ(dialog.editName->text(), S("Макет"));
  EXPECT_EQ(dialog.cbTemplate->currentText(), S("Макет Б"));
  // A template added after the list was read shows once the list is read again.
  addBlank(S("Макет В"), 20, QString());
  // The new row comes last whether the list is ordered by name or by insertion, so last() gives
  // its ID.
  const int added = BlankTemplateList(db_).last().first;
  dialog.ReopenTemplates(added);
  EXPECT_EQ(dialog.cbTemplate->currentText(), S("Макет В"));

  // Index 0 is the entry for no template. The element still holds the ID it was loaded with, so
  // saving has to overwrite it with 0.
  dialog.cbTemplate->setCurrentIndex(0);
  dialog.editName->setText(S("Заглавна част"));
  dialog.SaveToElement(element);
  EXPECT_EQ(element.blankTemplateID, 0);
  EXPECT_EQ(element.ToXML(), S("<BlankTemplate ObjectTypeIdx=\"17\" ObjectName=\"Заглавна част\" BlankTemplateID=\"0\"/>"));
  TBlankTemplateElement loaded;
  ASSERT_TRUE(loaded.LoadFromXML(element.ToXML()));
  EXPECT_EQ(loaded.objectName, S("Заглавна част"));
  EXPECT_FALSE(loaded.LoadFromXML(S("<NewPage/>")));
}

// The driver name becomes the suffix of the test name, where GoogleTest accepts letters, digits
// and underscores and needs unique values.
INSTANTIATE_TEST_SUITE_P(Drivers, BlankTemplateTest, HARVANE_HOST_DRIVERS,
                         [](const auto& info) { return std::string(info.param); });

} // namespace DataElementDialogsTest
