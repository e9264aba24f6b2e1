// The panel edit of the current row (Shift+F2, Shift+Insert): its pages,
// the layout of captions and edits, read-only state, keys and closing.
#include "OutputFixture.h"

#include "QorDBEditU.h"
#include "QorDBGridPanelEditU.h"
#include "QorScrollBox.h"
#include "QorXmlNode.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace GridTest;
using namespace OutputTest;

namespace {

// Seven visible fields: ID, Name, Qty, Amount, Price, TownID, Town (the rest hidden).
void sevenVisible(DataSet& ds)
{
  for (const char* hidden : {"Calc", "RightEdit", "Locked"})
    ds.fieldByName(QString::fromLatin1(hidden))->visible = false;
}

int pageOf(TQorDBGridPanelEdit& form, int tag)
{
  for (int p = 0; p < form.PageControl1->count(); ++p)
    if (form.PageTag(p) == tag)
      return p;
  return -1;
}

} // namespace

TEST(GridPanelEdit, AllFieldsAreLaidOutThreeToARow)
{
  Items data(2);
  sevenVisible(data.items);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  TQorDBGridPanelEdit form(w.grid, w.grid);
  ASSERT_EQ(form.PageControl1->count(), 2);
  EXPECT_EQ(form.PageControl1->tabText(0), QStringLiteral("Активен изглед"));
  EXPECT_EQ(form.PageControl1->tabText(1), QStringLiteral("Всички полета"));
  const int all = pageOf(form, -2);
  EXPECT_TRUE(form.PageEdits(all).isEmpty()) << "a page is built when it is first shown";
  form.PageControl1->setCurrentIndex(all);
  const QList<TQorDBEdit*> edits = form.PageEdits(all);
  const QList<QLabel*> labels = form.PageLabels(all);
  ASSERT_EQ(edits.size(), 7);
  ASSERT_EQ(labels.size(), 7);
  const int lefts[7] = {9, 269, 529, 9, 269, 529, 9};
  const int tops[7] = {5, 5, 5, 47, 47, 47, 89};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(labels[i]->geometry().topLeft(), QPoint(lefts[i], tops[i])) << i;
    EXPECT_EQ(labels[i]->width(), 250);
    EXPECT_EQ(edits[i]->geometry().topLeft(), QPoint(lefts[i], tops[i] + 15)) << i;
    EXPECT_EQ(edits[i]->width(), 250);
  }
  EXPECT_EQ(labels[1]->text(), QStringLiteral("Име"));
  EXPECT_EQ(edits[1]->text(), QStringLiteral("item1"));
}

TEST(GridPanelEdit, TheActiveViewTakesTheColumnWidthsWithinTheirLimits)
{
  Items data(1);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.grid->setColumnWidth(0, 30);
  w.grid->setColumnWidth(1, 400);
  w.grid->setColumnWidth(2, 120);
  w.grid->setColumnHidden(3, true);
  TQorDBGridPanelEdit form(w.grid, w.grid);
  const QList<TQorDBEdit*> edits = form.PageEdits(0);
  ASSERT_EQ(edits.size(), 6) << "hidden columns too";
  EXPECT_EQ(edits[0]->width(), 65);
  EXPECT_EQ(edits[1]->width(), 250);
  EXPECT_EQ(edits[2]->width(), 120);
  EXPECT_EQ(edits[5]->DataField(), QStringLiteral("Town"));
}

TEST(GridPanelEdit, OnePagePerNamedViewWithTheFieldsTheDataSetStillHas)
{
  Items data(1);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  QorXmlNode& views = *w.grid->EnsureGridViews();
  const auto addView = [&](const QString& caption, std::initializer_list<std::pair<const char*, int>> cols) {
    QorXmlNode* v = views.appendElement(QStringLiteral("GridView"));
    v->setAttribute(QStringLiteral("Caption"), caption);
    QorXmlNode* c = v->appendElement(QStringLiteral("Columns"));
    for (const auto& [name, width] : cols)
      c->appendElement(QString::fromLatin1(name))->setAttribute(QStringLiteral("Width"), width);
  };
  addView(QStringLiteral("Кратък"), {{"Name", 100}, {"Gone", 80}, {"Amount", 500}});
  addView(QStringLiteral("Втори"), {{"Price", 70}});
  TQorDBGridPanelEdit form(w.grid, w.grid);
  ASSERT_EQ(form.PageControl1->count(), 4);
  EXPECT_EQ(form.PageControl1->tabText(1), QStringLiteral("Кратък"));
  EXPECT_EQ(form.PageControl1->tabText(2), QStringLiteral("Втори"));
  EXPECT_EQ(form.PageTag(1), 0);
  EXPECT_EQ(form.PageTag(2), 1);
  EXPECT_EQ(form.PageTag(3), -2);
  form.PageControl1->setCurrentIndex(1);
  const QList<TQorDBEdit*> edits = form.PageEdits(1);
  ASSERT_EQ(edits.size(), 2);
  EXPECT_EQ(edits[0]->DataField(), QStringLiteral("Name"));
  EXPECT_EQ(edits[0]->width(), 100);
  EXPECT_EQ(edits[1]->DataField(), QStringLiteral("Amount"));
  EXPECT_EQ(edits[1]->width(), 250);
}

TEST(GridPanelEdit, AReadOnlyGridGivesAViewerThatAsksNothing)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.grid->SetReadOnly(true);
  TQorDBGridPanelEdit form(w.grid, w.grid);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Визуализация в панел"));
  EXPECT_TRUE(form.btnSave->isHidden());
  EXPECT_TRUE(form.DBNavigator1->Button(TQorPanelNavigator::nbInsert)->isHidden());
  for (TQorDBEdit* e : form.PageEdits(0))
    EXPECT_TRUE(e->isReadOnly()) << e->DataField().toStdString();
  Quiet quiet;
  form.close();
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  EXPECT_FALSE(form.isVisible());
}

TEST(GridPanelEdit, TheGridsAnswerMakesAFieldReadOnly)
{
  Items data(1);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.grid->PanelEditReadOnlyField = [](const QString& name) { return name == QLatin1String("Qty"); };
  TQorDBGridPanelEdit form(w.grid, w.grid);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Редакция в панел"));
  for (TQorDBEdit* e : form.PageEdits(0))
    EXPECT_EQ(e->isReadOnly(), e->DataField() == QLatin1String("Qty")) << e->DataField().toStdString();
}

TEST(GridPanelEdit, KeysMoveBetweenRowsSavingWhatWasTyped)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(4);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.clickRow(3);
  TQorDBGridPanelEdit form(w.grid, w.grid);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TQorDBEdit* name = form.PageEdits(0)[1];
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("novo"));
  QTest::keyClick(name, Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(data.items.recNo(), 2) << "Ctrl+Shift+PageUp is the prior row, not the first";
  EXPECT_EQ(data.items.state(), DataSetState::Browse);
  EXPECT_EQ(data.items.displayTextAt(2, data.items.fieldByName(QStringLiteral("Name"))), QStringLiteral("novo"));
  EXPECT_EQ(name->text(), QStringLiteral("item2"));
  QTest::keyClick(name, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(data.items.recNo(), 4);
  QTest::keyClick(name, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(data.items.recNo(), 1);
  QTest::keyClick(name, Qt::Key_PageDown);
  EXPECT_EQ(data.items.recNo(), 2);
  QTest::keyClick(name, Qt::Key_Insert);
  EXPECT_EQ(data.items.state(), DataSetState::Insert);
  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_EQ(data.items.state(), DataSetState::Browse);
  EXPECT_EQ(data.items.recordCount(), 4);
  form.hide();
}

TEST(GridPanelEdit, ClosingWithAChangedRowAsksWhetherToSave)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  for (int answer : {mrYes, mrNo, mrCancel}) {
    Items data(1);
    GridWindow w(&data.items);
    w.grid->SetColumns(itemColumns());
    // The grid here still has the focus the form takes in the program; its
    // save on leaving would post the row before the question.
    w.grid->CheckBrowseModeOnExit = false;
    TQorDBGridPanelEdit form(w.grid, w.grid);
    form.show();
    TQorDBEdit* name = form.PageEdits(0)[1];
    name->setText(QStringLiteral("друг"));
    name->setModified(true);
    QStringList seen;
    answerBoxes(&seen, {answer});
    form.close();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], QStringLiteral("Да се запишат ли направените промените?"));
    EXPECT_EQ(form.isVisible(), answer == mrCancel);
    if (answer == mrCancel) {
      EXPECT_EQ(data.items.state(), DataSetState::Edit);
      data.items.cancel();
      form.hide();
    } else {
      EXPECT_EQ(data.items.state(), DataSetState::Browse);
      EXPECT_EQ(data.items.fieldByName(QStringLiteral("Name"))->asString(),
                answer == mrYes ? QStringLiteral("друг") : QStringLiteral("item1"));
    }
  }
}

TEST(GridPanelEdit, ShiftF2AndShiftInsertOpenTheForm)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  QString caption;
  int pages = 0;
  DataSetState state = DataSetState::Inactive;
  const auto look = [&](QWidget* win) {
    auto* form = qobject_cast<TQorDBGridPanelEdit*>(win);
    ASSERT_NE(form, nullptr);
    caption = form->windowTitle();
    pages = form->PageControl1->count();
    state = data.items.state();
    form->DBNavigator1Click(TQorPanelNavigator::nbCancel);
    form->btnClose->click();
  };
  ModalDriver::onNextModal(look);
  w.key(Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_EQ(caption, QStringLiteral("Редакция в панел"));
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(state, DataSetState::Browse);
  caption.clear();
  ModalDriver::onNextModal(look);
  w.key(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(caption, QStringLiteral("Редакция в панел"));
  EXPECT_EQ(state, DataSetState::Insert) << "the row is inserted before the form opens";
  EXPECT_EQ(data.items.recordCount(), 2);
}

TEST(GridPanelEdit, PagesScrollInAScrollBoxAndOnlyDateTimeFieldsDropDown)
{
  MemDataSet days;
  days.addField(QStringLiteral("Name"), FieldType::WideString, 20);
  days.addField(QStringLiteral("Day"), FieldType::Date);
  days.addField(QStringLiteral("Count"), FieldType::Integer);
  days.open();
  days.append();
  days.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("първи"));
  days.fieldByName(QStringLiteral("Day"))->setValue(QDate(2026, 3, 1));
  days.post();
  GridWindow w(&days);
  TQorDBGridPanelEdit form(w.grid, w.grid);
  ASSERT_NE(form.PageBox(0), nullptr);
  EXPECT_EQ(form.PageBox(0)->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(form.PageBox(1), nullptr) << "built when first shown";
  const QList<TQorDBEdit*> edits = form.PageEdits(0);
  ASSERT_EQ(edits.size(), 3);
  for (TQorDBEdit* e : edits) {
    EXPECT_EQ(e->GetDataSource(), w.grid->GetDataSource()) << "bound to the grid's own data source";
    EXPECT_EQ(e->ShowDropDownBtn(), e->DataField() == QLatin1String("Day")) << e->DataField().toStdString();
  }
  w.grid->SetReadOnly(true);
  form.SetReadOnlyControls();
  EXPECT_FALSE(edits[1]->ShowDropDownBtn()) << "a viewer's date edit has no drop-down";
}

TEST(GridPanelEdit, ATextThatDoesNotConvertStaysAndKeepsTheFormOpen)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  w.grid->CheckBrowseModeOnExit = false;
  TQorDBGridPanelEdit form(w.grid, w.grid);
  form.show();
  TQorDBEdit* qty = form.PageEdits(0)[2];
  ASSERT_EQ(qty->DataField(), QStringLiteral("Qty"));
  qty->setText(QStringLiteral("много"));
  qty->setModified(true);
  Quiet quiet;
  form.DBNavigator1Click(TQorPanelNavigator::nbNext);
  EXPECT_FALSE(QuietProcessingMessage.isEmpty()) << "the conversion error is shown";
  EXPECT_EQ(data.items.recNo(), 1) << "the row does not move";
  EXPECT_EQ(qty->text(), QStringLiteral("много"));
  data.items.cancel();
  form.hide();
}

TEST(GridPanelEdit, ThePlacementIsKeptAndStoredWithTheGrid)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  Items data(2);
  GridWindow w(&data.items);
  w.grid->SetColumns(itemColumns());
  int modified = 0;
  w.grid->OnSettingsModified = [&](TQorDBGrid&) { ++modified; };
  QRect seen;
  const auto moveTo = [&](const QRect& r) {
    return [&seen, r](QWidget* win) {
      seen = QRect(win->pos(), win->size());
      win->resize(r.size());
      win->move(r.topLeft());
      static_cast<TQorDBGridPanelEdit*>(win)->btnClose->click();
    };
  };
  ModalDriver::onNextModal(moveTo(QRect(40, 30, 600, 380)));
  w.key(Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_EQ(seen.size(), QSize(810, 600)) << "the first time";
  EXPECT_EQ(seen.center(), w.grid->screen()->availableGeometry().center()) << "centred in the work area";
  EXPECT_FALSE(w.grid->PanelEditPlace.wsMax);
  EXPECT_EQ(QRect(w.grid->PanelEditPlace.Left, w.grid->PanelEditPlace.Top, w.grid->PanelEditPlace.Width,
                  w.grid->PanelEditPlace.Height),
            QRect(40, 30, 600, 380));
  EXPECT_GE(modified, 1) << "the store hears of the change";
  // Written with the grid's settings and read into another grid, it places that grid's form.
  QorXmlNode element(QStringLiteral("Grid"));
  ASSERT_TRUE(w.grid->PrepareDataForStoreForm(element, false));
  Items other(1);
  GridWindow w2(&other.items);
  w2.grid->SetColumns(itemColumns());
  ASSERT_TRUE(w2.grid->LoadDataFromStoreForm(element, false));
  ModalDriver::onNextModal(moveTo(QRect(50, 60, 700, 400)));
  w2.key(Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_EQ(seen, QRect(40, 30, 600, 380));
  EXPECT_EQ(w2.grid->PanelEditPlace.Width, 700);
  EXPECT_EQ(w2.grid->PanelEditPlace.Top, 60);
  // A maximised form opens maximised again.
  bool maximised = false;
  ModalDriver::onNextModal([](QWidget* win) {
    win->setWindowState(Qt::WindowMaximized);
    static_cast<TQorDBGridPanelEdit*>(win)->btnClose->click();
  });
  w2.key(Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_TRUE(w2.grid->PanelEditPlace.wsMax);
  ModalDriver::onNextModal([&maximised](QWidget* win) {
    maximised = win->isMaximized();
    static_cast<TQorDBGridPanelEdit*>(win)->btnClose->click();
  });
  w2.key(Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_TRUE(maximised);
}
