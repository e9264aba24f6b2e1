/*
 * Exercises text search in a grid from the bottom up: first the matching rule, the not-found
 * messages and the number formatting as plain functions, then the find panel over a small dataset,
 * then the form that F3 opens around that panel. A search takes the panel's edit text and a
 * direction, moves the dataset's record or the grid's selected column, and reports a miss through
 * QuietProcessingMessage, a shared string the tests read and clear between searches. The later
 * tests follow the search settings through the popup, the options dialog, the store and the grid's
 * own memory of the last text.
 */
#include "../qordbgrid/GridFixture.h"
#include "FindFirstNext.h"
#include "QorDBGridFindU.h"

#include "GlobalUFormat.h"
#include "HostDbFixture.h"
#include "ModalDriver.h"
#include "StoreFormDB.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

using namespace GridTest;

// The rows pass a search text that is already upper-case, as FindPrepareText gives it when case is
// ignored, and a lower-case candidate must still match it.
TEST(FindMatch, RulesMessagesAndFloatText)
{
  struct Case {
    QString candidate, text;
    TStringKindFind kind;
    TFinishRule finish;
    bool match;
  };
  // In "abab" the first "AB" is at index 0, not at the end, so FirstOccurrenceAtEnd refuses it,
  // while EndsWith looks at the last two characters and accepts it.
  const TFinishRule first = TFinishRule::FirstOccurrenceAtEnd, ends = TFinishRule::EndsWith;
  const Case cases[] = {
      {QStringLiteral("xab"), QStringLiteral("AB"), skfFinish, first, true},
      {QStringLiteral("abab"), QStringLiteral("AB"), skfFinish, first, false}, // found earlier as well
      {QStringLiteral("abab"), QStringLiteral("AB"), skfFinish, ends, true},   // the older bar's rule
      {QStringLiteral("abab"), QStringLiteral("AB"), skfBegin, first, true},
      {QStringLiteral(" ab "), QStringLiteral("AB"), skfWhole, first, true},
      {QStringLiteral("abc"), QStringLiteral("AB"), skfWhole, first, false},
      {QStringLiteral("Щъркел"), QStringLiteral("ЪРК"), skfContain, first, true},
      {QStringLiteral("ǅemal"), QStringLiteral("ǄEMAL"), skfWhole, first, true}, // outside the Cyrillic code page
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindMatches(c.candidate, c.text, c.kind, false, c.finish), c.match)
        << c.candidate.toStdString() << " / " << c.text.toStdString();
  // With the case-sensitive flag on, "abc" no longer equals "ABC".
  EXPECT_FALSE(FindMatches(QStringLiteral("abc"), QStringLiteral("abc").toUpper(), skfWhole, true));
  EXPECT_EQ(FindPrepareText(QStringLiteral("  ab "), false), QStringLiteral("AB"));

  // The direction supplies the "from the current ..." ending. fnFirst has no starting point to
  // name, so its message stops earlier, and kfField counts from the current column instead of the
  // current record.
  EXPECT_EQ(FindNotFoundMessage(kfInCol, fnPrev, QStringLiteral("Име")),
            QStringLiteral("Търсеният низ не бе открит в колоната [Име] от текущия запис назад."));
  EXPECT_EQ(FindNotFoundMessage(kfAll, fnFirst, QString()), QStringLiteral("Търсеният низ не бе открит."));
  EXPECT_EQ(FindNotFoundMessage(kfField, fnNext, QString()),
            QStringLiteral("Търсеният низ не бе открит в заглавията на колоните от текущата колона напред."));

  struct FloatCase {
    QString format;
    double value;
    QString text;
  };
  // The decimals of "#,##0.000" are applied but its grouping is not: 1234.5678 becomes 1234.568. A
  // format without decimals does not round the value away, so 0.1 under "0" stays 0.1.
  const FloatCase floats[] = {{QStringLiteral("0.00"), 2.5, QStringLiteral("2.50")},
                              {QString(), 2.5, QStringLiteral("2.5")},
                              {QStringLiteral("#,##0.000"), 1234.5678, QStringLiteral("1234.568")},
                              {QStringLiteral("0"), 0.1, QStringLiteral("0.1")}};
  for (const FloatCase& c : floats)
    EXPECT_EQ(LDisplayFormat(c.format, c.value), c.text) << c.format.toStdString();
}

namespace {

// The panel is created as a child of the grid's window, so Qt deletes it together with that
// window. The dataset stays the caller's and has to outlive this object.
struct FindWindow {
  explicit FindWindow(DataSet* ds) : w(ds)
  {
    panel = new TFindFirstNext(w.window.get());
    panel->SetDbGrid(w.grid);
  }
  void find(const QString& text, TFirstNextBtn dir)
  {
    // The text must be in the edit before the click, because the panel reads it from there. The
    // search is over when FindBtnClick returns, so the tests can check the record at once.
    panel->Edit->setText(text);
    panel->FindBtnClick(dir);
  }
  int recNo() const { return w.grid->GetDataSet()->recNo(); }
  GridWindow w;
  TFindFirstNext* panel;
};

} // namespace

TEST(FindFirstNextPanel, InColumnWalksAndReportsWithTheStartRecordKept)
{
  auto ds = memTable(20);
  FindWindow f(ds.get());
  Quiet quiet;
  int afterScroll = 0;
  ds->events.afterScroll = [&](DataSet&) { ++afterScroll; };
  f.w.grid->SetSelectedColumn(f.w.grid->FindColumnByName(QStringLiteral("C")));
  f.find(QStringLiteral("05"), fnFirst);
  EXPECT_EQ(f.recNo(), 5);
  EXPECT_EQ(afterScroll, 1); // detached for the walk, called once after it
  // C carries the record number in two digits, and each search goes on from where the last one
  // stopped: after 05 the next value with a "1" is 10. The backward search for "0" then gives 09,
  // not 10, because the current record is not tested again.
  f.find(QStringLiteral("1"), fnNext);
  EXPECT_EQ(f.recNo(), 10);
  f.find(QStringLiteral("0"), fnPrev);
  EXPECT_EQ(f.recNo(), 9);
  f.find(QStringLiteral("0"), fnLast);
  EXPECT_EQ(f.recNo(), 20);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());

  // "02" is in record 2, ahead of the start, so a backward search from record 1 finds nothing and
  // must leave the cursor where it was.
  ds->first();
  f.find(QStringLiteral("02"), fnPrev);
  EXPECT_EQ(f.recNo(), 1);
  EXPECT_TRUE(QuietProcessingMessage.contains(
      QStringLiteral("Търсеният низ не бе открит в колоната [C] от текущия запис назад.")))
      << QuietProcessingMessage.toStdString();
  // The string keeps the last message, so without this the blank search below could not be shown
  // to report nothing.
  QuietProcessingMessage.clear();
  ds->setRecNo(7);
  f.find(QStringLiteral("   "), fnNext); // blank: nothing at all
  EXPECT_EQ(f.recNo(), 7);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

TEST(FindFirstNextPanel, AllColumnsTestTheRestOfTheRowFirstAndTitles)
{
  auto ds = memTable(20);
  FindWindow f(ds.get());
  Quiet quiet;
  f.panel->KindFind = kfAll;
  // Whole-value matching keeps "1" from stopping at longer values such as 10.
  f.panel->StringKindFind = skfWhole;
  const int colA = f.w.grid->FindColumnByName(QStringLiteral("A"));
  const int colB = f.w.grid->FindColumnByName(QStringLiteral("B"));
  f.w.grid->SetSelectedColumn(colA);
  f.find(QStringLiteral("1"), fnNext); // B of row 1 lies right of A
  EXPECT_EQ(f.recNo(), 1);
  EXPECT_EQ(f.w.grid->SelectedColumn(), colB);
  // The selected column is part of the starting point. From B of record 1 the walk continues to
  // the right and then down, so the same text now leads to record 4 instead of the cell just
  // found.
  f.find(QStringLiteral("1"), fnNext);
  EXPECT_EQ(f.recNo(), 4);
  f.find(QStringLiteral("zz"), fnNext);
  EXPECT_EQ(f.recNo(), 4);
  EXPECT_EQ(f.w.grid->SelectedColumn(), colB);
  EXPECT_TRUE(QuietProcessingMessage.contains(QStringLiteral("Търсеният низ не бе открит от текущия запис напред.")));

  // A title search moves the selected column and leaves the record alone, hence record 4 again at
  // the end.
  f.panel->KindFind = kfField;
  f.panel->StringKindFind = skfContain;
  f.find(QStringLiteral("c"), fnFirst);
  EXPECT_EQ(f.w.grid->SelectedColumn(), f.w.grid->FindColumnByName(QStringLiteral("C")));
  EXPECT_EQ(f.recNo(), 4);
}

TEST(FindFirstNextPanel, FloatUnderFormatAndEditKeys)
{
  MemDataSet ds;
  ds.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* amount = ds.addField(QStringLiteral("Amount"), FieldType::Float);
  // The search sees the formatted text, so the records read 1.00, 2.50 and 3.25. Without the
  // format, the whole-value search for "2.50" below would meet 2.5 and miss.
  amount->displayFormat = QStringLiteral("0.00");
  ds.open();
  for (double v : {1.0, 2.5, 3.25}) {
    ds.append();
    ds.fieldByName(QStringLiteral("ID"))->setAsInteger(int(v * 100));
    amount->setAsFloat(v);
    ds.post();
  }
  // Appending leaves the cursor on the last record, while the checks below start from record 1.
  ds.first();
  FindWindow f(&ds);
  Quiet quiet;
  f.w.grid->SetSelectedColumn(f.w.grid->FindColumnByName(QStringLiteral("Amount")));
  f.panel->StringKindFind = skfWhole;
  EXPECT_EQ(f.panel->FindValue(QStringLiteral("Amount")), QStringLiteral("1.00"));
  std::vector<int> keys;
  f.panel->OnEditKeyDown = [&](TFindFirstNext&, int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Control) // the modifier's own press
      keys.push_back(key);
  };
  f.panel->Edit->setText(QStringLiteral("2.50"));
  QTest::keyClick(f.panel->Edit, Qt::Key_Return);
  EXPECT_EQ(f.recNo(), 2);
  f.panel->StringKindFind = skfContain;
  // "5" occurs in 2.50 and 3.25 but not in 1.00, so Ctrl+End (last) gives record 3, Ctrl+Home
  // (first) gives record 2 and Page Down (next) gives record 3 again.
  f.panel->Edit->setText(QStringLiteral("5"));
  QTest::keyClick(f.panel->Edit, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(f.recNo(), 3);
  QTest::keyClick(f.panel->Edit, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(f.recNo(), 2);
  QTest::keyClick(f.panel->Edit, Qt::Key_PageDown);
  EXPECT_EQ(f.recNo(), 3);
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Return, Qt::Key_PageDown})); // Ctrl+Home / Ctrl+End swallowed
}

// Closing destroys the form, so the text and rule shown by the second F3 must come from what was
// kept outside it.
TEST(QorDBGridFindForm, F3OpensPlacedFormThatKeepsTheTextForTheNextOpening)
{
  // The offscreen platform refuses a tool window's size hints and raising.
  TestSupport::QtWarningsAllowed offscreenToolWindow;
  auto ds = memTable(20);
  GridWindow w(ds.get());
  Quiet quiet;
  w.grid->SetSelectedColumn(w.grid->FindColumnByName(QStringLiteral("C")));
  w.key(Qt::Key_F3);
  auto* form = w.grid->findChild<TQorDBGridFind*>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(w.grid->FindWindowOpen);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Търсене"));
  EXPECT_EQ(form->FindFirstNext1->DbGrid(), w.grid);
  // Placement over a fixed screen area: inside the grid's corner, pulled inside the area.
  const QRect area(0, 0, 2000, 2000);
  form->SetPlace(area);
  const int bar = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QPoint corner = w.grid->mapToGlobal(QPoint(w.grid->width(), w.grid->height()));
  // The form's last pixel lies 10 pixels plus the scroll bar's thickness inside the grid's corner
  // on both axes. With a 16-pixel bar and a corner at (900, 700) that is (874, 674).
  EXPECT_EQ(form->pos() + QPoint(form->width() - 1, form->height() - 1), corner - QPoint(10 + bar, 10 + bar));
  // This area is narrower than the form, so its two side edges cannot both fit, and it ends 201
  // pixels above the grid's corner, which forces the form upwards.
  const QRect small(corner.x() - 100, 0, 50, corner.y() - 200);
  form->SetPlace(small);
  EXPECT_EQ(form->pos().x(), small.left()); // right edge pulled in, then the left edge back inside
  EXPECT_LE(form->pos().y() + form->height() - 1, small.bottom());

  form->FindFirstNext1->Edit->setText(QStringLiteral("07"));
  QTest::keyClick(form->FindFirstNext1->Edit, Qt::Key_Return);
  EXPECT_EQ(ds->recNo(), 7);
  form->FindFirstNext1->StringKindFind = skfBegin;
  // The QPointer turns null when the form is destroyed. That may come only after the key press has
  // returned, so the test lets events run for up to two seconds, and the plain pointer must be
  // fetched again after the next F3.
  QPointer<TQorDBGridFind> watch(form);
  QTest::keyClick(form->FindFirstNext1->Edit, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 2000));
  EXPECT_FALSE(w.grid->FindWindowOpen);
  w.key(Qt::Key_F3);
  form = w.grid->findChild<TQorDBGridFind*>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->FindFirstNext1->GetEditText(), QStringLiteral("07"));
  EXPECT_EQ(form->FindFirstNext1->StringKindFind, skfBegin);
  form->close();
}

TEST(FindFirstNextPanel, PlacePopupChecksTheCurrentPlaceAndSetsIt)
{
  ModalDriver::PlatformLimitWarningsAllowed platform; // the popup's raise and keyboard grab
  TFindFirstNext panel;
  const std::pair<QAction*, TKindFind> items[] = {{panel.N1, kfInCol}, {panel.N2, kfAll}, {panel.N3, kfField}};
  EXPECT_EQ(panel.N1->text(), QStringLiteral("Търсене в колона"));
  EXPECT_EQ(panel.N2->text(), QStringLiteral("Глобално търсене"));
  EXPECT_EQ(panel.N3->text(), QStringLiteral("Търсене на поле"));
  // Going through the items in turn also proves that each trigger clears the check mark left by
  // the one before.
  for (const auto& [item, kind] : items) {
    item->trigger();
    EXPECT_EQ(panel.KindFind, kind);
    for (const auto& [other, otherKind] : items)
      EXPECT_EQ(other->isChecked(), other == item) << int(kind);
  }
  // Set from elsewhere (options dialog, store): the popup checks it when it opens.
  panel.KindFind = kfAll;
  // Assigning KindFind does not move the check mark; that happens on aboutToShow, and emitting the
  // signal runs the step without opening the menu. The loop left the kfField item checked, so the
  // old mark must go as well.
  emit panel.PopupMenu1->aboutToShow();
  EXPECT_TRUE(panel.N2->isChecked());
  EXPECT_FALSE(panel.N3->isChecked());

  // The four buttons carry the popup unless ShowPopup is off.
  for (QToolButton* b : {panel.FindFirstBtn, panel.FindPrevBtn, panel.FindNextBtn, panel.FindLastBtn})
    EXPECT_EQ(b->contextMenuPolicy(), Qt::CustomContextMenu);
  // The signal stands for a right click. The menu opens without blocking, so the next lines can
  // look at it and close it.
  emit panel.FindLastBtn->customContextMenuRequested(QPoint(2, 2));
  EXPECT_TRUE(panel.PopupMenu1->isVisible());
  panel.PopupMenu1->close();
  panel.SetShowPopup(false);
  for (QToolButton* b : {panel.FindFirstBtn, panel.FindPrevBtn, panel.FindNextBtn, panel.FindLastBtn})
    EXPECT_EQ(b->contextMenuPolicy(), Qt::NoContextMenu);
  panel.SetFlatButtons(false);
  EXPECT_FALSE(panel.FindNextBtn->autoRaise());
  EXPECT_FALSE(panel.FlatButtons());
}

class FindPanelStore : public HostDb {};

TEST_F(FindPanelStore, PlaceRuleCaseAndTextComeBackThroughTheStore)
{
  ASSERT_TRUE(CreateStoreFormTables(PackAdoConnection));
  // Both forms get the same class name property and panel name, so the second can be matched with
  // what the first one saved.
  const auto makeForm = [](QWidget& form) {
    form.setProperty("FormClassName", QStringLiteral("FindPanelForm"));
    auto* panel = new TFindFirstNext(&form);
    panel->setObjectName(QStringLiteral("ffnMain"));
    return panel;
  };
  {
    // The inner block destroys the first form before the second is built, leaving the store as the
    // way for the values to get across.
    QWidget form;
    TFindFirstNext* panel = makeForm(form);
    panel->N3->trigger(); // the place chosen from the popup
    panel->StringKindFind = skfFinish;
    panel->CaseSensitive = true;
    panel->SetEditText(QStringLiteral("Иванов"));
    TStoreForm store(&form);
    ASSERT_TRUE(store.Save(3));
  }
  QWidget form;
  TFindFirstNext* panel = makeForm(form);
  // Checked before loading, so that kfField afterwards is known to come from the store and not
  // from a default.
  EXPECT_EQ(panel->KindFind, kfInCol);
  TStoreForm store(&form);
  ASSERT_TRUE(store.Load(3));
  EXPECT_EQ(panel->KindFind, kfField);
  EXPECT_EQ(panel->StringKindFind, skfFinish);
  EXPECT_TRUE(panel->CaseSensitive);
  EXPECT_EQ(panel->GetEditText(), QStringLiteral("Иванов"));

  // Values outside the enumerations leave the panel's own.
  static_cast<TStoreFormFindClient*>(panel)->SetFindOptions(false, 7, -1);
  // The three options are taken separately: 7 and -1 are dropped, yet the valid false for case
  // sensitivity still applies.
  EXPECT_EQ(panel->KindFind, kfField);
  EXPECT_EQ(panel->StringKindFind, skfFinish);
  EXPECT_FALSE(panel->CaseSensitive);
}

TEST(QorDBGridFindForm, SettingsProgressWindowAndSearchEventsOfTheGrid)
{
  ModalDriver::PlatformLimitWarningsAllowed platform;
  auto ds = memTable(30);
  GridWindow w(ds.get());
  Quiet quiet;
  std::vector<std::pair<QString, QObject*>> events;
  w.grid->BeforeStartSearch = [&](QObject& sender) { events.emplace_back(QStringLiteral("before"), &sender); };
  w.grid->AfterEndSearch = [&](QObject& sender) { events.emplace_back(QStringLiteral("after"), &sender); };
  w.grid->SetSelectedColumn(w.grid->FindColumnByName(QStringLiteral("C")));
  w.key(Qt::Key_F3);
  auto* form = w.grid->findChild<TQorDBGridFind*>();
  ASSERT_NE(form, nullptr);
  TFindFirstNext* panel = form->FindFirstNext1;
  EXPECT_FALSE(panel->ShowPopup());
  EXPECT_FALSE(panel->FlatButtons());
  EXPECT_TRUE(panel->StayOnFocus);

  panel->Edit->setText(QStringLiteral("12"));
  QTest::keyClick(panel->Edit, Qt::Key_Return);
  EXPECT_EQ(ds->recNo(), 12);
  // The sender of both events is the panel, not the form or the grid.
  const std::vector<std::pair<QString, QObject*>> expected = {{QStringLiteral("before"), panel},
                                                              {QStringLiteral("after"), panel}};
  EXPECT_EQ(events, expected);

  // "Настройки (F12)" and F12 in the edit open the options dialog.
  ModalDriver::onNextModal([](QWidget* d) {
    auto* options = qobject_cast<TFNOptions*>(d);
    ASSERT_NE(options, nullptr);
    options->RBAll->setChecked(true);
    options->accept();
  });
  // The dialog is modal, so the handler has to be registered before the click, which does not
  // return until the dialog has been accepted.
  form->btnSettings->click();
  EXPECT_EQ(panel->KindFind, kfAll);
  ModalDriver::onNextModal([](QWidget* d) {
    auto* options = qobject_cast<TFNOptions*>(d);
    ASSERT_NE(options, nullptr);
    options->RBWhole->setChecked(true);
    options->accept();
  });
  QTest::keyClick(panel->Edit, Qt::Key_F12);
  EXPECT_EQ(panel->StringKindFind, skfWhole);

  // The progress window shows during a search; "Прекъсни" stops it silently where it started.
  panel->SetShowFindForm(true);
  ASSERT_NE(panel->FindForm(), nullptr);
  bool shownWhenCancelled = false;
  // The zero timer is started just before the walk and fires once the search lets events run, so
  // the click arrives in the middle of it. This handler also replaces the recording one set above.
  w.grid->BeforeStartSearch = [&](QObject&) {
    QTimer::singleShot(0, panel, [&] {
      shownWhenCancelled = panel->FindForm()->isVisible();
      panel->FindForm()->CancelButton()->click();
    });
  };
  ds->setRecNo(5);
  panel->Edit->setText(QStringLiteral("нищо"));
  QTest::keyClick(panel->Edit, Qt::Key_Return);
  EXPECT_TRUE(shownWhenCancelled);
  EXPECT_TRUE(panel->Cancelled());
  EXPECT_FALSE(panel->FindForm()->isVisible());
  EXPECT_EQ(ds->recNo(), 5);
  EXPECT_TRUE(QuietProcessingMessage.isEmpty()) << QuietProcessingMessage.toStdString();

  // Another window taking the activation closes the form; the text waits for the next F3.
  QPointer<TQorDBGridFind> watch(form);
  // The form must hold the activation first, or the other window would have nothing to take from
  // it.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QWidget other;
  other.show();
  other.activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 2000));
  EXPECT_FALSE(w.grid->FindWindowOpen);
  // The text outlives the form in the TQorFind object reached through the grid.
  EXPECT_EQ(TQorFind::Of(w.grid)->Text, QStringLiteral("нищо"));
}
