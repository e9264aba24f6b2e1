/*
 * Checks how a grid colours its cells from row rules, condition rules and column settings, and how
 * the dialogs that edit them write their results back. Row and condition rules are stored in
 * tables of the grid with their settings as XML; condition expressions must be compiled by
 * ReFillExpressionListForConditionVisualSettings before cells are read. Most results are seen
 * through cellColor, which takes a record number counted from 1. Dialogs are either replaced by a
 * function or run for real, with a handler that is set before the command because the command does
 * not return until the dialog closes.
 */
#include "DSetChFieldsU.h"
#include "DriftCtrlSetU.h"
#include "FontColorSetU.h"
#include "ModalDriver.h"
#include "QorListView.h"
#include "QorDBGridConditionSettingsU.h"
#include "QorTranslatePanel.h"
#include "StoreFixture.h"
#include "TextMemoFormsU.h"
#include "UStatusBarSec.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <ctime>

using namespace GridTest;
using namespace StoreTest;

namespace {

// A grid window over three rows. The data set is declared before the window, so it is built first
// and destroyed last, and the grid never outlives its data.
struct RulesGrid {
  RulesGrid() : ds(threeRows()), w(ds.get())
  {
    w.grid->SetNewRowSelect(TNewRowSelect::nrsNone);
    // The chosen column is 0, while the colours are read in Name, Sum and Note.
    w.grid->SetSelectedColumn(0);
  }
  std::unique_ptr<MemDataSet> ds;
  GridWindow w;
  TQorDBGrid& grid() { return *w.grid; }
};

// Replaces the font-and-colour sets dialog for a test.
struct SetsDialog {
  // Keeps the current function before replacing it, and the destructor puts it back, also when a
  // failed ASSERT leaves the test early. The function given may capture locals of the test by
  // reference, so those are declared before this object. It edits the sets in place and returns
  // true to have them applied.
  explicit SetsDialog(std::function<bool(const QString&, std::vector<TGridFontColorSet>&)> f)
      : saved(RunGridFontColorSets())
  {
    RunGridFontColorSets() = [f](QWidget*, const QString& caption, std::vector<TGridFontColorSet>& sets) {
      return f(caption, sets);
    };
  }
  ~SetsDialog() { RunGridFontColorSets() = saved; }
  TRunGridFontColorSets saved;
};

} // namespace

TEST(GridColourRules, RowRuleColoursItsFieldByItsElementAndTheOtherCellsByAllCells)
{
  RulesGrid g;
  // The rule holds red for all cells and lime for Name. The field's own element wins for Name, and
  // the other cells fall back to red.
  addRowRule(g.grid(), 2, visual(Red, QStringLiteral("Name"), Lime));
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Name")), lime);
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Sum")), red);
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Note")), red);
  EXPECT_EQ(cellColor(g.grid(), 1, QStringLiteral("Name")), g.grid().GridColor()) << "row 1 has no rule";
  // Switching the row rules off ignores the stored rule without deleting it.
  g.grid().UseRowSettings = false;
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Name")), g.grid().GridColor());
}

// Each case gives a list of rules, a record and the colours expected in Name and Sum. Name and Sum
// differ in the first case alone, where two matching rules are merged cell by cell.
TEST(GridColourRules, ConditionRulesInTableOrderTurnedOnAndFieldValues)
{
  struct Case {
    const char* what;
    QList<std::tuple<QString, int, QString>> rules; // expression, TurnedOn, settings
    int rec;
    // An invalid colour stands for the grid's own colour, which is not known until the grid of the
    // case exists.
    QColor name, sum;
  };
  const QColor none; // the grid's colour
  // In the first case the second rule has -1 for all cells, so it defines Name alone: Name turns
  // blue and Sum keeps the red of the first rule. The last case tells how a half is rounded:
  // Round(0.5) must give 1, so that 1 + 1 - 1 is 1 and the rule applies; rounding to 0 would give
  // 0 and no colour. A missing word counts as 0, so Missing + 1 is 1.
  const Case cases[] = {
      {"both match: the second wins where both define the cell",
       {{"Result := 1", 1, visual(Red)}, {"Result := 1", 1, visual(-1, "Name", Blue)}},
       1,
       blue,
       red},
      {"TurnedOn 0 never colours", {{"Result := 1", 0, visual(Red)}}, 1, none, none},
      {"a text field holding да counts as 1", {{"Result := Note", 1, visual(Red)}}, 1, red, red},
      {"a text field holding не counts as 0", {{"Result := Note", 1, visual(Red)}}, 2, none, none},
      {"a boolean field true gives 1", {{"Result := Flag", 1, visual(Lime)}}, 1, lime, lime},
      {"a boolean field false gives 0", {{"Result := Flag", 1, visual(Lime)}}, 3, none, none},
      {"an expression that cannot be evaluated never applies",
       {{"Result := 1 / (ID - ID)", 1, visual(Red)}},
       1,
       none,
       none},
      {"a word that is no field counts as 0", {{"Result := Missing + 1", 1, visual(Red)}}, 2, red, red},
      {"Round and Abs of the grid", {{"Result := Round(0.5) + Abs(0 - 1) - 1", 1, visual(Red)}}, 3, red, red},
  };
  for (const Case& c : cases) {
    // A new grid for each case, so that no rule or compiled expression is left from the one
    // before.
    RulesGrid g;
    int n = 0;
    for (const auto& [expr, on, settings] : c.rules)
      addConditionRule(g.grid(), QStringLiteral("R%1").arg(++n), expr, on, settings);
    // The rules were written straight into the table, so the expressions have to be compiled
    // before a cell asks for its colour.
    g.grid().ReFillExpressionListForConditionVisualSettings();
    const QColor grid = g.grid().GridColor();
    EXPECT_EQ(cellColor(g.grid(), c.rec, QStringLiteral("Name")), c.name.isValid() ? c.name : grid) << c.what;
    EXPECT_EQ(cellColor(g.grid(), c.rec, QStringLiteral("Sum")), c.sum.isValid() ? c.sum : grid) << c.what;
  }
}

// A date and time field takes its stored value in a rule, also a wall-clock
// time the local clock skips (29.03.2026 03:30 in Sofia), not an hour later.
TEST(GridColourRules, ADateTimeFieldIsItsStoredValue)
{
  // The time zone belongs to the whole process, so its former value, or its absence, is remembered
  // and restored; tzset makes the C library read the variable again after each change.
  const bool had = qEnvironmentVariableIsSet("TZ");
  const QByteArray saved = qgetenv("TZ");
  qputenv("TZ", "Europe/Sofia");
  tzset();
  MemDataSet ds;
  ds.addField(QStringLiteral("Seen"), FieldType::DateTime);
  ds.open();
  ds.append();
  // The day number counts from 30.12.1899: 29.03.2026 is day 46110, and 03:30 adds 3.5 / 24,
  // giving about 46110.1458.
  const double stored = double(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 29))) + 3.5 / 24;
  ds.field(0)->setAsString(QStringLiteral("29.03.2026 03:30"));
  ds.post();
  ASSERT_EQ(ds.field(0)->asDayNumber(), stored);
  // -1 is neither of the results expected from a rule, so a rule that was not evaluated cannot
  // pass.
  int before = -1;
  int after = -1;
  {
    // The grid is built, asked and destroyed inside this block, while the Sofia time zone is still
    // set.
    GridWindow w(&ds);
    // The two rules close in on the value from both sides, half an hour away: it must be below
    // 46110.166667 and above 46110.125. A value moved one hour on, about 46110.1875, would fail
    // the first.
    addConditionRule(*w.grid, QStringLiteral("Преди"), QStringLiteral("IF Seen < %1 THEN Result := 1").arg(stored + 0.5 / 24, 0, 'f', 6), 1,
                     visual(Red));
    addConditionRule(*w.grid, QStringLiteral("След"), QStringLiteral("IF Seen > %1 THEN Result := 1").arg(stored - 0.5 / 24, 0, 'f', 6), 1,
                     visual(Red));
    w.grid->ReFillExpressionListForConditionVisualSettings();
    before = w.grid->EvaluateConditionRule(0, 0);
    after = w.grid->EvaluateConditionRule(1, 0);
  }
  if (had)
    qputenv("TZ", saved);
  else
    qunsetenv("TZ");
  tzset();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
}

// The interpreter keeps its variables between runs: without a clean start per
// row, the row after one that set Result would be coloured too.
TEST(GridColourRules, EachRowIsEvaluatedFromACleanStart)
{
  RulesGrid g;
  addConditionRule(g.grid(), QStringLiteral("Голяма сума"), QStringLiteral("IF Sum > 100 THEN Result := 1"), 1,
                   visual(Red));
  g.grid().ReFillExpressionListForConditionVisualSettings();
  EXPECT_EQ(cellColor(g.grid(), 1, QStringLiteral("Name")), red);
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Name")), g.grid().GridColor()) << "Sum 50";
  EXPECT_EQ(cellColor(g.grid(), 3, QStringLiteral("Name")), red);
  // EvaluateConditionRule takes the rule and the row counted from 0, so row 1 here is record 2 of
  // cellColor. Row 1 is asked before and after row 0, because a Result left over from row 0 would
  // show in the second answer alone.
  EXPECT_EQ(g.grid().EvaluateConditionRule(0, 1), 0);
  EXPECT_EQ(g.grid().EvaluateConditionRule(0, 0), 1);
  EXPECT_EQ(g.grid().EvaluateConditionRule(0, 1), 0) << "right after a row that set Result";
}

TEST(GridColourRules, RulesAreCompiledOnceAndABadExpressionIsSkipped)
{
  RulesGrid g;
  addConditionRule(g.grid(), QStringLiteral("A"), QStringLiteral("Result := ((1"), 1, visual(Red));
  addConditionRule(g.grid(), QStringLiteral("B"), QStringLiteral("Result := 1"), 1, visual(Lime));
  g.grid().ReFillExpressionListForConditionVisualSettings();
  // Two rules but one interpreter: the expression with unclosed brackets gets none.
  EXPECT_EQ(g.grid().ConditionInterpreterCount(), 1);
  MemDataSet* t = g.grid().ConditionSettingsTable();
  const Field* porN = t->fieldByName(QStringLiteral("PorN"));
  // PorN links a rule to its interpreter. The rule that did not compile has -1, and the next one
  // gets 0, so the number counts compiled expressions and not table rows.
  EXPECT_EQ(t->valueAt(0, porN).toInt(), -1);
  EXPECT_EQ(t->valueAt(1, porN).toInt(), 0);
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Name")), lime);
}

// All three rules match. The first colours the cell red, the second has settings that cannot be
// parsed and stops the walk, so the lime of the third, which would otherwise win as the later
// rule, is not reached.
TEST(GridColourRules, ConditionRuleWithSettingsThatAreNotXmlEndsTheLaterRules)
{
  RulesGrid g;
  addConditionRule(g.grid(), QStringLiteral("A"), QStringLiteral("Result := 1"), 1, visual(Red));
  addConditionRule(g.grid(), QStringLiteral("B"), QStringLiteral("Result := 1"), 1, QStringLiteral("<VisualSettings"));
  addConditionRule(g.grid(), QStringLiteral("C"), QStringLiteral("Result := 1"), 1, visual(Lime));
  g.grid().ReFillExpressionListForConditionVisualSettings();
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Name")), red);
}

TEST(GridColourRules, RowDialogWritesTheCurrentRowOrEveryMarkedRow)
{
  RulesGrid g;
  int shown = 0;
  SetsDialog sets([&](const QString& caption, std::vector<TGridFontColorSet>& s) {
    ++shown;
    EXPECT_EQ(caption, QStringLiteral("Настройки на цветове и шрифтове по редове"));
    EXPECT_EQ(s.front().Name, QStringLiteral("FrSetAll"));
    EXPECT_EQ(s.front().Caption, QStringLiteral("Всички полета"));
    // The set for all cells comes first and one set for each visible field follows, so a field's
    // set is one place further on than in the column dialog.
    EXPECT_EQ(s.size(), 6u) << "all cells and five visible fields";
    s.front().Color = QColor(0, 0, 255);
    return true;
  });
  // No row is marked yet, so the command works on the current record, 2.
  g.ds->setRecNo(2);
  g.grid().ExecuteCommand(gcColorRow);
  ASSERT_EQ(shown, 1);
  MemDataSet* t = g.grid().RowSettingsTable();
  ASSERT_EQ(t->recordCount(), 1);
  EXPECT_EQ(t->valueAt(0, t->fieldByName(QStringLiteral("ID"))).toInt(), 2);
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Note")), blue);
  // Three marked rows: the existing rule is edited, two are added.
  for (int rec : {1, 2, 3}) {
    g.ds->setRecNo(rec);
    g.grid().ChangeRowSelStatus();
  }
  g.grid().ExecuteCommand(gcColorRow);
  // Record 2 already has a rule, which is changed in place; records 1 and 3 get new ones, so there
  // are three rules and not four.
  EXPECT_EQ(t->recordCount(), 3);
}

// A rule written while row rules are off would not be seen, so the grid asks whether to switch
// them on; the answer Yes sets UseRowSettings.
TEST(GridColourRules, RowDialogAsksToSwitchRowRulesOnWhenTheyAreOff)
{
  RulesGrid g;
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  SetsDialog sets([](const QString&, std::vector<TGridFontColorSet>& s) {
    s.front().Color = QColor(255, 0, 0);
    return true;
  });
  g.grid().UseRowSettings = false;
  QString question;
  // The answer is prepared first, since the question box is modal and opens inside
  // SetRowVisualSettings.
  answerNextBox(QStringLiteral("Yes"), &question);
  g.grid().SetRowVisualSettings();
  EXPECT_TRUE(g.grid().UseRowSettings);
  EXPECT_EQ(question, QStringLiteral("Използването на \"Настройки на цветове и шрифтове по редове\" е изключено!\n"
                                     "Желаете ли да го включите?"));
}

TEST(GridColourRules, ColumnDialogGivesEachColumnItsSet)
{
  RulesGrid g;
  SetsDialog sets([](const QString& caption, std::vector<TGridFontColorSet>& s) {
    EXPECT_EQ(caption, QStringLiteral("Настройки на цветове и шрифтове по колони"));
    // The column dialog has no set for all cells, so the index of a set is the index of its
    // column, and FrSet1 is Name.
    EXPECT_EQ(s.at(1).Caption, QStringLiteral("Име"));
    EXPECT_EQ(s.at(1).Name, QStringLiteral("FrSet1"));
    s.at(1).Color = QColor(0, 255, 0);
    s.at(1).Font.setBold(true);
    return true;
  });
  // The bold font makes the text wider, but the width of the column must stay as the user had it.
  const int width = g.grid().columnWidth(1);
  g.grid().ExecuteCommand(gcColorCol);
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Name")), lime);
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Sum")), g.grid().GridColor());
  EXPECT_TRUE(g.grid().Columns().at(1).font.bold());
  EXPECT_EQ(g.grid().columnWidth(1), width);
}

// Past a column that is not shown each set is captioned by its own column,
// and the column chosen takes the colour.
TEST(GridColourRules, ColumnDialogCaptionsEachSetByItsOwnColumnPastAHiddenOne)
{
  RulesGrid g;
  std::vector<GridColumn> cols;
  for (const char* f : {"ID", "Name", "Sum"}) {
    GridColumn c;
    c.fieldName = QString::fromLatin1(f);
    // ID is hidden but still keeps its place in the list of sets. If hidden columns were left out,
    // index 1 would be Sum and the colour would go to the wrong column.
    c.visible = c.fieldName != QLatin1String("ID");
    cols.push_back(c);
  }
  g.grid().SetColumns(cols);
  QStringList captions;
  SetsDialog sets([&](const QString&, std::vector<TGridFontColorSet>& s) {
    for (const TGridFontColorSet& e : s)
      captions << e.Caption;
    s.at(1).Color = QColor(0, 255, 0);
    return true;
  });
  g.grid().ExecuteCommand(gcColorCol);
  EXPECT_EQ(captions, (QStringList{"ID", "Име", "Сума"}));
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Name")), lime);
}

TEST(GridColourRules, ClearDialogRemovesRowRulesOfRowsNoLongerFound)
{
  RulesGrid g;
  addRowRule(g.grid(), 2, visual(Red));
  // The data has no row with ID 77, so this rule is the one to be removed, while the rule for 2
  // must stay.
  addRowRule(g.grid(), 77, visual(Red));
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  QString question;
  ModalDriver::onNextModal([&question](QWidget* w) {
    auto* dlg = qobject_cast<TQorDBGridColorAndFontClear*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->CBRowsNotFound->setChecked(true);
    // The question is asked from within the click on btnClear, so its answer is set up before the
    // click.
    answerNextBox(QStringLiteral("Yes"), &question);
    dlg->btnClear->click();
  });
  g.grid().ExecuteCommand(gcColorClear);
  MemDataSet* t = g.grid().RowSettingsTable();
  ASSERT_EQ(t->recordCount(), 1);
  EXPECT_EQ(t->valueAt(0, t->fieldByName(QStringLiteral("ID"))).toInt(), 2);
  EXPECT_EQ(question, QStringLiteral("Сигурни ли сте, че желаете да зачистите настройките за цветове и шрифтове\n"
                                     "\"По редове - неоткрити редове\""));
}

// Items 30.1 to 30.5 open their dialogs.
TEST(GridColourRules, EveryColourItemOpensItsDialog)
{
  RulesGrid g;
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  SetsDialog sets([](const QString&, std::vector<TGridFontColorSet>&) { return false; });
  struct Case {
    TQorDBGridCommand command;
    const char* dialog; // objectName; empty: the sets dialog (replaced here)
  };
  const Case cases[] = {{gcColorRow, ""},
                        {gcColorCond, "QorDBGridConditionSettings"},
                        {gcColorSettings, "QorDBGridColorAndFontSettings"},
                        {gcColorClear, "QorDBGridColorAndFontClear"}};
  for (const Case& c : cases) {
    if (!*c.dialog)
      continue;
    QString seen;
    // The handler notes which dialog opened and rejects it, so that ExecuteCommand returns and the
    // next command can run.
    ModalDriver::onNextModal([&](QWidget* w) {
      seen = w->objectName();
      static_cast<QDialog*>(w)->reject();
    });
    g.grid().ExecuteCommand(c.command);
    EXPECT_EQ(seen, QString::fromLatin1(c.dialog));
  }
  // The usage dialog stores both switches on OK.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dlg = qobject_cast<TQorDBGridColorAndFontSettings*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->CBRowSettings->isChecked());
    // Just the condition switch is changed; the row switch must come back as it was.
    dlg->CBConditionSettings->setChecked(false);
    dlg->btnOK->click();
  });
  int modified = 0;
  g.grid().OnSettingsModified = [&](TQorDBGrid&) { ++modified; };
  g.grid().ExecuteCommand(gcColorSettings);
  EXPECT_TRUE(g.grid().UseRowSettings);
  EXPECT_FALSE(g.grid().UseConditionSettings);
  // One OK reports one modification, although the dialog stores two switches.
  EXPECT_EQ(modified, 1);
}

// Follows a rule through the form: the editor menu builds its expression, the panel translates it,
// and OK writes the edited rule and a new one back to the grid's table and compiles them again.
TEST(GridColourRules, ConditionFormEditsTheRulesWithItsEditorAids)
{
  RulesGrid g;
  // TurnedOn is 5 on purpose: a value other than 1 is shown as "НЕ" (no).
  addConditionRule(g.grid(), QStringLiteral("Първо"), QStringLiteral("Result := 0"), 5, QString());
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // The field chooser is a replaceable function shared by the whole program, so it is kept here
  // and put back after the command.
  const TChooseOneGridField savedChoose = ChooseOneGridField();
  ChooseOneGridField() = [](QWidget*, DataSet*) { return QStringLiteral("Sum"); };
  ModalDriver::onNextModal([](QWidget* w) {
    auto* form = qobject_cast<TQorDBGridConditionSettings*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Настройки на условия"));
    EXPECT_NE(form->statusBar->QorDBGrid(), nullptr);
    EXPECT_EQ(form->translatePanel->Caption(), QStringLiteral("превод"));
    EXPECT_EQ(form->gridRules->ColumnTitle(1), QStringLiteral("Активно"));
    EXPECT_EQ(form->mdRules.fieldByName(QStringLiteral("ActiveName"))->asString(), QStringLiteral("НЕ"))
        << "TurnedOn 5 counts as 0";
    QStringList captions;
    for (QAction* a : form->editorMenu->actions())
      captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Полета"), QStringLiteral("-"), QStringLiteral("Result:="),
                                     QStringLiteral("If then else"), QStringLiteral("Round"), QStringLiteral("Abs")}));
    // The memo is emptied, then gets "Result:=" from the menu, "Sum" from the replaced chooser and
    // " + 100" typed at the cursor. The translation shows the same text with the display label
    // Сума for Sum, and "=" for ":=".
    form->memoExpression->setPlainText(QString());
    form->editorMenu->actions().at(2)->trigger(); // Result:=
    form->InsertField();
    form->memoExpression->insertPlainText(QStringLiteral(" + 100"));
    EXPECT_EQ(form->TranslatedExpression(), QStringLiteral("Резултат=Сума + 100"));
    // Writing "ДА" (yes) in the displayed field has to turn the stored TurnedOn into 1, which is
    // checked after OK.
    form->mdRules.fieldByName(QStringLiteral("ActiveName"))->setAsString(QStringLiteral("ДА"));
    form->mdRules.post();
    // A rule added in the form starts active.
    form->mdRules.append();
    form->mdRules.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Второ"));
    form->mdRules.fieldByName(QStringLiteral("Expression"))->setAsString(QStringLiteral("Result := 0"));
    form->mdRules.post();
    form->btnOK->click();
  });
  g.grid().ExecuteCommand(gcColorCond);
  ChooseOneGridField() = savedChoose;
  MemDataSet* t = g.grid().ConditionSettingsTable();
  ASSERT_EQ(t->recordCount(), 2);
  EXPECT_EQ(t->valueAt(0, t->fieldByName(QStringLiteral("Expression"))).toString(),
            QStringLiteral("Result:=Sum + 100"));
  EXPECT_EQ(t->valueAt(0, t->fieldByName(QStringLiteral("TurnedOn"))).toInt(), 1);
  // The new rule never had its switch set in the form, so this 1 is the form's default for added
  // rules.
  EXPECT_EQ(t->valueAt(1, t->fieldByName(QStringLiteral("TurnedOn"))).toInt(), 1);
  EXPECT_EQ(g.grid().ConditionInterpreterCount(), 2)
      << "rebuilt after OK: " << t->valueAt(1, t->fieldByName(QStringLiteral("Expression"))).toString().toStdString();
}

// The panel gives its translation in two ways, through OnGetTranslatedText and in the window
// opened by a click, and both must give the same text: the key words are translated, Sum becomes
// Сума and ":=" becomes "=".
TEST(GridColourRules, TranslationPanelOfTheConditionFormOpensTheFormulaWindow)
{
  RulesGrid g;
  addConditionRule(g.grid(), QStringLiteral("Голяма"), QStringLiteral("if Sum > 100 then Result := 1"), 1, QString());
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  QString shown;
  QString hint;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* form = qobject_cast<TQorDBGridConditionSettings*>(w);
    ASSERT_NE(form, nullptr);
    QString text;
    form->translatePanel->OnGetTranslatedText(form->translatePanel, text);
    hint = text;
    // The handler for the second window is set inside the first one, before the click, because the
    // text window opens modally on top of the condition form.
    ModalDriver::onNextModal(
        [&](QWidget* window) {
          auto* textForm = qobject_cast<TTextForm*>(window);
          ASSERT_NE(textForm, nullptr);
          shown = textForm->Text->toPlainText();
          textForm->reject();
        },
        form);
    form->translatePanel->Click();
    form->btnCancel->click();
  });
  g.grid().ExecuteCommand(gcColorCond);
  EXPECT_EQ(hint, QStringLiteral("ако Сума > 100 тогава Резултат = 1"));
  EXPECT_EQ(shown, hint);
}

// The column and row items run the drift control set itself: one frame per
// set, named by the set, preset from the grid; OK writes the frames back.
TEST(GridColourRules, TheColourItemsRunTheDriftControlSet)
{
  RulesGrid g;
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  // The colour is taken before the dialog opens, to compare it with what the frame was preset
  // with.
  const QColor gridFontColor = g.grid().palette().color(QPalette::Text);
  QStringList captions;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* dlg = qobject_cast<TDriftCtrlSet*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Настройки на цветове и шрифтове по колони"));
    for (int r = 0; r < dlg->TntListView1->count(); ++r)
      captions << dlg->TntListView1->item(r)->text();
    TFrFontColorSet* name = dlg->GetFontColorSetByName(QStringLiteral("FrSet1"));
    ASSERT_NE(name, nullptr);
    // The column has no colours of its own yet, so the frame must show those of the grid.
    EXPECT_EQ(name->GetColorA(), g.grid().GridColor());
    EXPECT_EQ(name->GetDefaultColor(), g.grid().GridColor());
    EXPECT_EQ(name->GetFontColorA(), gridFontColor);
    EXPECT_EQ(name->GetFontA().family(), g.grid().font().family());
    name->SetColorA(lime);
    name->SetFontColorA(QColor(200, 0, 0));
    QFont bold = name->GetFontA();
    bold.setBold(true);
    name->SetFontA(bold);
    dlg->btnOK->click();
  });
  g.grid().ExecuteCommand(gcColorCol);
  // One list entry for each column, with none for all cells.
  EXPECT_EQ(captions.size(), g.grid().ColumnCount());
  EXPECT_EQ(captions.value(1), QStringLiteral("Име"));
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Name")), lime);
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Sum")), g.grid().GridColor());
  EXPECT_TRUE(g.grid().Columns().at(1).font.bold());
  EXPECT_EQ(g.grid().Columns().at(1).fontColor, QColor(200, 0, 0));
  // Cancel changes nothing.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dlg = qobject_cast<TDriftCtrlSet*>(w);
    ASSERT_NE(dlg, nullptr);
    // Red is set in the frame and then cancelled; the cell must still be lime from the earlier OK.
    dlg->GetFontColorSetByName(QStringLiteral("FrSet1"))->SetColorA(red);
    dlg->btnCancel->click();
  });
  g.grid().ExecuteCommand(gcColorCol);
  EXPECT_EQ(cellColor(g.grid(), 2, QStringLiteral("Name")), lime);
  // The row item: "Всички полета" then the fields, the font colour kept in the rule.
  ModalDriver::onNextModal([](QWidget* w) {
    auto* dlg = qobject_cast<TDriftCtrlSet*>(w);
    ASSERT_NE(dlg, nullptr);
    // Here entry 0 is the set for all cells, FrSetAll, which the column dialog does not have.
    EXPECT_EQ(dlg->TntListView1->item(0)->text(), QStringLiteral("Всички полета"));
    TFrFontColorSet* all = dlg->GetFontColorSetByName(QStringLiteral("FrSetAll"));
    ASSERT_NE(all, nullptr);
    all->SetColorA(blue);
    all->SetFontColorA(QColor(0, 128, 0));
    dlg->btnOK->click();
  });
  // The row command writes to the current record, so record 3 is chosen before it runs.
  g.ds->setRecNo(3);
  g.grid().ExecuteCommand(gcColorRow);
  EXPECT_EQ(cellColor(g.grid(), 3, QStringLiteral("Note")), blue);
  MemDataSet* t = g.grid().RowSettingsTable();
  ASSERT_EQ(t->recordCount(), 1);
  // The font colour is checked in the stored XML, as cellColor tells nothing about it. It is kept
  // as a decimal number: a green part of 128 is 0x008000, written as "32768".
  const auto doc = QorXmlNode::parse(t->valueAt(0, t->fieldByName(QStringLiteral("Settings"))).toString());
  ASSERT_NE(doc, nullptr);
  const QorXmlNode* allCells = doc->firstChildElement(QStringLiteral("AllCells"));
  ASSERT_NE(allCells, nullptr);
  EXPECT_EQ(allCells->attribute(QStringLiteral("FontColor")), QString::number(0x008000));
}

// "Полета" of the condition form picks one field in the field chooser, listed by display label.
TEST(GridColourRules, TheFieldsItemOfTheConditionEditorRunsTheFieldChooser)
{
  RulesGrid g;
  addConditionRule(g.grid(), QStringLiteral("Първо"), QString(), 1, QString());
  ModalDriver::PlatformLimitWarningsAllowed allowed;
  QStringList listed;
  bool single = false;
  QString memo;
  ModalDriver::onNextModal([&](QWidget* w) {
    auto* form = qobject_cast<TQorDBGridConditionSettings*>(w);
    ASSERT_NE(form, nullptr);
    form->memoExpression->setPlainText(QString());
    ModalDriver::onNextModal(
        [&](QWidget* chooser) {
          auto* dlg = qobject_cast<TDSetChFields*>(chooser);
          ASSERT_NE(dlg, nullptr);
          // One rule position takes one field, so the chooser must not allow several rows to be
          // selected.
          single = dlg->ListViewCh->selectionMode() == QAbstractItemView::SingleSelection;
          QTreeWidgetItem* sum = nullptr;
          for (int i = 0; i < dlg->ListViewCh->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = dlg->ListViewCh->topLevelItem(i);
            listed << item->text(0);
            if (item->text(0) == QStringLiteral("Сума"))
              sum = item;
          }
          ASSERT_NE(sum, nullptr);
          // Any selection the chooser starts with is dropped, so that Сума is the one field added.
          dlg->ListViewCh->clearSelection();
          sum->setSelected(true);
          dlg->btnAdd->click();
        },
        form);
    form->editorMenu->actions().at(0)->trigger(); // Полета
    // The text is read while the form is still open; the form is then cancelled, since this test
    // is about the editor and not about saving.
    memo = form->memoExpression->toPlainText();
    form->btnCancel->click();
  });
  g.grid().ExecuteCommand(gcColorCond);
  EXPECT_TRUE(single);
  EXPECT_TRUE(listed.contains(QStringLiteral("Сума")));
  EXPECT_FALSE(listed.contains(QStringLiteral("Sum"))) << "listed by display label";
  // The chooser lists the label Сума, but the expression must receive the field name Sum, the name
  // the rules are written with.
  EXPECT_EQ(memo, QStringLiteral("Sum"));
}
