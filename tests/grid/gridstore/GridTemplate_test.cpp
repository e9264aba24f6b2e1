/*
 * Fills a popup menu with string function templates, ties it to a grid and triggers one. With an
 * in-cell editor open the template goes in at the caret; without one it replaces the field's
 * value. Both ways put the data set into edit state.
 */
#include "QorStringFuncU.h"
#include "StoreFixture.h"

#include <QLineEdit>
#include <QMenu>

using namespace GridTest;
using namespace StoreTest;

namespace {

// Searches submenus too and skips the actions that open them. An action without data counts as tag
// 0.
QAction* itemOfTag(QMenu* menu, int tag)
{
  for (QAction* a : menu->findChildren<QAction*>())
    if (a->data().toInt() == tag && !a->menu())
      return a;
  return nullptr;
}

} // namespace

TEST(GridTemplate, TemplateChosenOnAGridWithItsEditorOpenLandsAtTheCaretAndReachesTheField)
{
  auto ds = threeRows();
  GridWindow w(ds.get());
  QMenu menu(w.grid);
  SetPopupComponent(&menu, w.grid);
  ASSERT_NE(FillStringFuncInPopUp(&menu, false), nullptr);
  QAction* length = itemOfTag(&menu, 34);
  ASSERT_NE(length, nullptr);
  ds->setRecNo(2);
  w.grid->SetSelectedColumn(w.grid->FindColumnByName(QStringLiteral("Name")));
  w.grid->setFocus();
  w.grid->EditInCell();
  auto* editor = qobject_cast<QLineEdit*>(w.grid->indexWidget(w.grid->currentIndex()));
  if (!editor)
    editor = w.grid->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->text(), QStringLiteral("Петър"));
  // The caret splits "Петър" into "Пе" and "тър". The template has 22 characters, so the caret
  // must end at 24.
  editor->setCursorPosition(2);
  length->trigger();
  const QString expected = QStringLiteral("ПеStrFunc_Length(Низ^|^)тър");
  EXPECT_EQ(editor->text(), expected);
  EXPECT_EQ(editor->cursorPosition(), 2 + QStringLiteral("StrFunc_Length(Низ^|^)").size());
  EXPECT_EQ(ds->state(), DataSetState::Edit);
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Name"))->asString(), expected);
}

TEST(GridTemplate, TemplateWithoutAnEditorBecomesTheFieldsValue)
{
  auto ds = threeRows();
  GridWindow w(ds.get());
  QMenu menu(w.grid);
  SetPopupComponent(&menu, w.grid);
  FillStringFuncInPopUp(&menu, true);
  // Record 1 holds "да" in Note, and none of it may remain.
  w.grid->SetSelectedColumn(w.grid->FindColumnByName(QStringLiteral("Note")));
  itemOfTag(&menu, 34)->trigger();
  EXPECT_EQ(ds->state(), DataSetState::Edit);
  EXPECT_EQ(ds->fieldByName(QStringLiteral("Note"))->asString(), QStringLiteral("StrFunc_Length(Низ^|^)"));
}
