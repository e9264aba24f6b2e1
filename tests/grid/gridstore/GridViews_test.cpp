/*
 * Drives the dialog that manages a grid's named views. The views live in an XML document owned by
 * the grid, and the dialog shows them in a list, so most checks compare the list with the
 * document. Creating, deleting, renaming and loading change both, while moving an item changes the
 * list alone. Questions and messages are answered by ScriptedAnswers or caught in
 * QuietProcessingMessage, which has to be arranged before the call that raises them.
 */
#include "ModalDriver.h"
#include "QorDBGridViewsU.h"
#include "StoreFixture.h"

#include "QorListView.h"

#include <QMenu>
#include <QPushButton>

using namespace GridTest;
using namespace StoreTest;

namespace {

// The members are built in the order declared: the data set, the window on it, then the dialog on
// the window's grid. Reordering them would hand the dialog a grid that does not exist yet.
struct ViewsWindow {
  ViewsWindow() : ds(threeRows()), w(ds.get()), dlg(w.window.get(), w.grid) {}
  std::unique_ptr<MemDataSet> ds;
  GridWindow w;
  TQorDBGridViews dlg;
  QStringList captions() const
  {
    QStringList c;
    for (int i = 0; i < dlg.lvGridViews->topLevelItemCount(); ++i)
      c << dlg.lvGridViews->topLevelItem(i)->text(0);
    return c;
  }
  // Reads the grid's document, not the list, and gives an empty list when the grid has no views
  // yet.
  QStringList documentCaptions() const
  {
    QStringList c;
    if (const QorXmlNode* root = w.grid->GridViews())
      for (const QorXmlNode* v : root->childElements())
        c << v->attribute(QStringLiteral("Caption"));
    return c;
  }
  // Replaces the selection instead of adding to it; the numbers are list rows, not places in the
  // document.
  void select(std::initializer_list<int> rows)
  {
    dlg.lvGridViews->clearSelection();
    for (int r : rows)
      dlg.lvGridViews->topLevelItem(r)->setSelected(true);
  }
};

// A null caption makes a view without the Caption attribute, for the case where a name has to be
// supplied on loading.
QString fileWith(std::initializer_list<const char*> captions)
{
  QString s = QStringLiteral("<QorDBGridViews>");
  for (const char* c : captions)
    s += c ? QStringLiteral("<GridView Caption=\"%1\"><Columns/></GridView>").arg(QString::fromUtf8(c))
           : QStringLiteral("<GridView><Columns/></GridView>");
  return s + QStringLiteral("</QorDBGridViews>");
}

} // namespace

TEST(GridViews, NewViewsTakeTheFirstFreeCaption)
{
  ViewsWindow v;
  for (int i = 0; i < 3; ++i)
    v.dlg.NNewClick();
  EXPECT_EQ(v.captions(), (QStringList{"Нов изглед", "Нов изглед 2", "Нов изглед 3"}));
  EXPECT_EQ(v.documentCaptions(), v.captions());
  const QorXmlNode* view = v.w.grid->FindGridViewByCaption(QStringLiteral("Нов изглед 2"));
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->firstChildElement(QStringLiteral("Columns")), nullptr) << "the grid's look is written into it";
  // A view must not contain the grid's views, or each new one would nest copies of those before
  // it.
  EXPECT_EQ(view->firstChildElement(QStringLiteral("GridViews")), nullptr);
  v.select({1});
  // Queued first, because NDeleteClick asks for confirmation. Deleting frees "Нов изглед 2", and
  // the next new view takes that gap rather than the number 4.
  ScriptedAnswers::push(mrYes);
  v.dlg.NDeleteClick();
  EXPECT_EQ(v.documentCaptions(), (QStringList{"Нов изглед", "Нов изглед 3"}));
  v.dlg.NNewClick();
  EXPECT_EQ(v.captions().last(), QStringLiteral("Нов изглед 2"));
  ScriptedAnswers::clear();
}

TEST(GridViews, LoadingFromAFile)
{
  ViewsWindow v;
  Quiet quiet;
  v.w.grid->EnsureGridViews()
      ->appendElement(QStringLiteral("GridView"))
      ->setAttribute(QStringLiteral("Caption"), QStringLiteral("A"));
  v.dlg.LoadListView();
  // "A" is taken by the existing view, so the two from the file become "A 2" and "A 3", and the
  // one without a caption gets the default name.
  v.dlg.LoadFromFile(fileWith({"A", "A", nullptr}), QString(), false);
  EXPECT_EQ(v.captions(), (QStringList{"A", "A 2", "A 3", "Изглед (зареден от файл)"}));
  EXPECT_EQ(v.documentCaptions(), v.captions());
  // A file of another kind is ignored; text that is not XML changes nothing.
  v.dlg.LoadFromFile(QStringLiteral("<GridViews><GridView Caption=\"B\"/></GridViews>"), QString(), false);
  v.dlg.LoadFromFile(QStringLiteral("not xml"), QString(), false);
  EXPECT_EQ(v.documentCaptions().size(), 4);
  // Replacing with a one-view file keeps the caption and puts the element last.
  v.select({0});
  v.dlg.LoadFromFile(QStringLiteral("<QorDBGridViews><GridView Caption=\"Z\"><Sort Lock=\"True\"/></GridView>"
                                    "</QorDBGridViews>"),
                     QString(), true);
  EXPECT_EQ(v.captions().first(), QStringLiteral("A"));
  EXPECT_EQ(v.documentCaptions(), (QStringList{"A 2", "A 3", "Изглед (зареден от файл)", "A"}));
  EXPECT_NE(v.w.grid->FindGridViewByCaption(QStringLiteral("A"))->firstChildElement(QStringLiteral("Sort")), nullptr);
  // Replacing with several views asks first; No loads nothing.
  QuietProcessing = false;
  ScriptedAnswers::push(mrNo);
  v.dlg.LoadFromFile(fileWith({"X", "Y"}), QString(), true);
  EXPECT_EQ(v.documentCaptions().size(), 4);
  // Drops any answer left unused so that it cannot reach a later test.
  ScriptedAnswers::clear();
}

TEST(GridViews, SavingChosenViewsAndRenaming)
{
  ViewsWindow v;
  Quiet quiet;
  v.dlg.NNewClick();
  v.dlg.NNewClick();
  v.dlg.lvGridViews->clearSelection();
  QString name = QStringLiteral("x");
  // With nothing selected the text comes back empty and a message is recorded.
  EXPECT_TRUE(v.dlg.SaveToFile(name).isEmpty());
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Няма налично описание!")));
  v.select({0, 1});
  const QString text = v.dlg.SaveToFile(name);
  // SaveToFile also rewrites its argument with a suggested name: the count for several views, the
  // caption for a single one.
  EXPECT_EQ(name, QStringLiteral("Изгледи (2)"));
  const auto file = QorXmlNode::parse(text);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->name(), QStringLiteral("QorDBGridViews"));
  EXPECT_EQ(file->childCount(), 2);
  v.select({1});
  v.dlg.SaveToFile(name);
  EXPECT_EQ(name, QStringLiteral("Изглед - Нов изглед 2"));
  // Renaming to a caption another view has: message and the old caption back.
  QTreeWidgetItem* item = v.dlg.lvGridViews->topLevelItem(1);
  QuietProcessingMessage.clear();
  item->setText(0, QStringLiteral("Нов изглед"));
  // Changing the item's text does not commit the rename here, so the test calls the handler
  // itself, as after an edit.
  v.dlg.CaptionEdited(item);
  EXPECT_EQ(item->text(0), QStringLiteral("Нов изглед 2"));
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Вече съществува изглед с такова име!")));
  item->setText(0, QStringLiteral("Отчет"));
  v.dlg.CaptionEdited(item);
  EXPECT_NE(v.w.grid->FindGridViewByCaption(QStringLiteral("Отчет")), nullptr);
}

TEST(GridViews, ShiftF10OpensTheDialogAndTheChosenViewIsApplied)
{
  auto ds = threeRows();
  GridWindow w(ds.get());
  QorXmlNode* view = w.grid->EnsureGridViews()->appendElement(QStringLiteral("GridView"));
  view->setAttribute(QStringLiteral("Caption"), QStringLiteral("Само име"));
  view->appendElement(QStringLiteral("Columns"))->appendElement(QStringLiteral("Name"));
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // Registered before the key press, since the dialog is modal and w.key does not return until it
  // closes.
  ModalDriver::onNextModal([](QWidget* wdg) {
    auto* dlg = qobject_cast<TQorDBGridViews*>(wdg);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Изгледи"));
    ASSERT_EQ(dlg->lvGridViews->topLevelItemCount(), 1);
    EXPECT_FALSE(dlg->btnChoice->isEnabled());
    dlg->lvGridViews->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(dlg->btnChoice->isEnabled());
    dlg->btnChoice->click();
  });
  w.key(Qt::Key_F10, Qt::ShiftModifier);
  // The view lists a single column, so applying it leaves Name alone in the grid.
  ASSERT_EQ(w.grid->Columns().size(), 1u);
  EXPECT_EQ(w.grid->Columns()[0].fieldName, QStringLiteral("Name"));
}

TEST(GridViews, AMovedItemChangesTheListOrderOnlyAndAFileFollowsTheList)
{
  ViewsWindow v;
  Quiet quiet;
  for (int i = 0; i < 3; ++i)
    v.dlg.NNewClick();
  EXPECT_EQ(v.dlg.lvGridViews->PopupMenu.data(), v.dlg.PopupMenu1) << "the dialog's menu is the list's";
  v.select({2});
  // Moves the selected third row to the top of the list.
  v.dlg.lvGridViews->MoveFields(0);
  EXPECT_EQ(v.captions(), (QStringList{"Нов изглед 3", "Нов изглед", "Нов изглед 2"}));
  EXPECT_EQ(v.documentCaptions(), (QStringList{"Нов изглед", "Нов изглед 2", "Нов изглед 3"}));
  v.dlg.lvGridViews->selectAll();
  QString name;
  const auto file = QorXmlNode::parse(v.dlg.SaveToFile(name));
  ASSERT_NE(file, nullptr);
  QStringList written;
  for (const QorXmlNode* e : file->childElements())
    written << e->attribute(QStringLiteral("Caption"));
  // The saved file has the third view first, although the document still has it last.
  EXPECT_EQ(written, v.captions());
  EXPECT_EQ(name, QStringLiteral("Изгледи (3)"));
}
