/*
 * Lets the user write a report formula in a memo and build it from picked parts. The memo dialog
 * opens a field chooser or a list of reserved words, takes the chosen text once that window has
 * closed and inserts it at the cursor; it can also show the formula translated and test it. The
 * field chooser can open a further small dialog for length and alignment. Tag and TextMode steer
 * these windows and must be set before one is shown, because lists are filled on showing and the
 * field reference is built on closing.
 */
#include "FormulaDialogs.h"

#include "DataSource.h"
#include "FindFirstNext.h"
#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "QorDBNavigator.h"
#include "QorDialogs.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace Internal::FormulaDialogsImpl {

// The row has no parent yet; it gets one when the caller adds it to the dialog's main layout,
// which then owns it.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel)
{
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

// Ctrl+Enter in the grid confirms the dialog (whether or not the window is
// the active one yet; the grid's find bar keeps the key for itself).
class CtrlEnterConfirms : public QObject {
public:
  // The filter is a child of the widget it watches and goes away with it, so the constructors
  // below create it without keeping a pointer.
  CtrlEnterConfirms(QWidget* grid, QDialog* dialog) : QObject(grid), dialog_(dialog) { grid->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Return and the keypad's Enter are different keys in Qt, so both are tested. Without Ctrl
      // the key passes on, and in a memo it still starts a new line.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
        dialog_->accept();
        // True stops the event here, so the watched widget does not act on the same key after the
        // dialog was accepted.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

private:
  QDialog* dialog_;
};

void confirmOnCtrlEnter(QDialog* dialog)
{
  // These shortcuts work from any control of the active window, not just from the grid or memo
  // that has the event filter.
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    auto* confirm = new QShortcut(QKeySequence(Qt::CTRL | key), dialog);
    confirm->setContext(Qt::WindowShortcut);
    QObject::connect(confirm, &QShortcut::activated, dialog, &QDialog::accept);
  }
}

} // namespace Internal::FormulaDialogsImpl

// ---- TChop

TChop::TChop(QWidget* owner) : QDialog(owner), opp_(std::make_unique<MemDataSet>())
{
  using namespace Internal::FormulaDialogsImpl;
  setObjectName(QStringLiteral("Chop"));
  setWindowTitle(QStringLiteral("Резервирани думи"));
  opp_->addField(QStringLiteral("eng"), FieldType::String, 33)->setDisplayLabel(QStringLiteral("За формулите"));
  opp_->addField(QStringLiteral("bul"), FieldType::String, 50)->setDisplayLabel(QStringLiteral("За превода"));
  // The row set and its source are members, while the widgets made below are children of the
  // dialog. They are destroyed at different times, which the destructor has to allow for.
  source_ = std::make_unique<DataSource>(opp_.get());
  Grid = new TQorDBGrid(this);
  Grid->setObjectName(QStringLiteral("DBGrid1"));
  Grid->SetReadOnly(true);
  Grid->SetDataSource(source_.get());
  Navigator = new TQorDBNavigator(this);
  Navigator->SetVisibleButtons(TQorDBNavigator::BrowseButtons);
  Navigator->SetDataSource(source_.get());
  StatusBar = new TUStatusBarSec(this);
  StatusBar->SetDataSource(source_.get());
  btnOk = new QPushButton(QStringLiteral("Избор"), this);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOk);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
  new CtrlEnterConfirms(Grid, this);
  confirmOnCtrlEnter(this);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Navigator);
  main->addWidget(Grid, 1);
  main->addLayout(buttonRow(btnOk, btnCancel));
  main->addWidget(StatusBar);
  resize(520, 460);
}

TChop::~TChop()
{
  // Members are destroyed before the QDialog base deletes its child widgets. Detaching the widgets
  // first keeps them from reaching a source that no longer exists.
  StatusBar->SetDataSource(nullptr);
  Navigator->SetDataSource(nullptr);
  Grid->SetDataSource(nullptr);
}

void TChop::FillList()
{
  // The list is opened on the first showing and refilled on each later one, so a changed Tag takes
  // effect without a new dialog.
  if (!opp_->active())
    opp_->open();
  // The attached grid, navigator and status bar do not follow each single append while the list is
  // rebuilt.
  DataSetControlsOff off(*opp_);
  opp_->emptyTable();
  for (const ReservedWord& w : ReservedWords(Tag)) {
    opp_->append();
    opp_->fieldByName(QStringLiteral("eng"))->setAsString(w.eng);
    opp_->fieldByName(QStringLiteral("bul"))->setAsString(w.bul);
    opp_->post();
  }
  opp_->first();
}

void TChop::showEvent(QShowEvent* event)
{
  // Filling comes before the base handler, so the window appears with its rows already there.
  FillList();
  QDialog::showEvent(event);
  Grid->setFocus();
}

QString TChop::Chosen() const
{
  // Meant to be asked after exec(). A cancelled dialog and an empty list both give an empty text,
  // which callers take as nothing chosen.
  if (result() != QDialog::Accepted || !opp_->active() || opp_->isEmpty())
    return QString();
  return opp_->fieldByName(QStringLiteral("eng"))->asString();
}

// ---- TTrans

TTrans::TTrans(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("Trans"));
  setWindowTitle(QStringLiteral("Преведеният текст е"));
  Memo = new QPlainTextEdit(this);
  Memo->setReadOnly(true);
  btnTest = new QPushButton(QStringLiteral("Тест"), this);
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  connect(btnTest, &QPushButton::clicked, this, &TTrans::Test);
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Memo, 1);
  main->addLayout(Internal::FormulaDialogsImpl::buttonRow(btnTest, btnExit));
  resize(520, 300);
}

void TTrans::SetFormula(const QStringList& lines)
{
  // The original lines are kept because Test() works on them; the memo holds just the translation
  // for reading. The translation is made at once, so the Translator's mode, Tag and dictionary
  // must be set before this call.
  formula_ = lines;
  Memo->setPlainText(Translator.TranslateText(lines.join(QStringLiteral("\r\n"))));
}

void TTrans::Test()
{
  // The call comes from a Qt signal, and an exception must not pass through Qt's event loop. A
  // failed test is therefore shown as an error message, and the dialog stays open.
  try {
    MessageDlgQorOver(this, Translator.TestText(formula_), mtInformation, mbOK, 0);
  } catch (const std::exception& e) {
    ShowErrorMsg(QString::fromUtf8(e.what()));
  }
}

// ---- TFuncVar

TFuncVar::TFuncVar(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("FuncVar"));
  setWindowTitle(QStringLiteral("Променливи"));
  auto* label = new QLabel(QStringLiteral("Дължина (бр. символи)"), this);
  LengthEdit = new QLineEdit(this);
  // The dialog itself filters the keys of this edit, in eventFilter() below.
  LengthEdit->installEventFilter(this);
  label->setBuddy(LengthEdit);
  auto* group = new QGroupBox(QStringLiteral(" Подравняване "), this);
  auto* radios = new QVBoxLayout(group);
  const char* names[3] = {"Ляво", "Център", "Дясно"};
  // The button's index is the alignment code: 0 left, 1 centre, 2 right. SetAlignment(),
  // AlignmentIndex() and the suffix all rely on this order.
  for (int i = 0; i < 3; ++i) {
    Alignment[i] = new QRadioButton(QString::fromUtf8(names[i]), group);
    radios->addWidget(Alignment[i]);
  }
  Alignment[0]->setChecked(true);
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setToolTip(QStringLiteral("Избор"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOk);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* main = new QVBoxLayout(this);
  main->addWidget(label);
  main->addWidget(LengthEdit);
  main->addWidget(group);
  main->addLayout(Internal::FormulaDialogsImpl::buttonRow(btnOk, btnCancel));
}

void TFuncVar::SetLength(const QString& length) { LengthEdit->setText(length); }
// Codes outside the range are moved to the nearest end: -1 selects left and 7 selects right.
void TFuncVar::SetAlignment(int alignment) { Alignment[qBound(0, alignment, 2)]->setChecked(true); }
QString TFuncVar::Length() const { return LengthEdit->text(); }

int TFuncVar::AlignmentIndex() const
{
  for (int i = 0; i < 3; ++i)
    if (Alignment[i]->isChecked())
      return i;
  return 0;
}

void TFuncVar::done(int result)
{
  if (LengthEdit->text().trimmed().isEmpty()) {
    ShowErrorMsg(QStringLiteral("Необходимо е да въведете дължина"));
    LengthEdit->setFocus();
    return;
  }
  // Only digits are typed; a pasted length that is no whole number, or is
  // below 0, is refused, never taken as 0. The length taken is written back
  // as its digits ("2 200" as 2200), which the callers read.
  if (result == QDialog::Accepted) {
    // A refused number returns without calling QDialog::done(), which keeps the dialog open for
    // another try.
    QVariant length;
    if (!TakeWholeNumber(*LengthEdit, QStringLiteral("Дължина (бр. символи)"), length, 0))
      return;
    LengthEdit->setText(QString::number(length.toInt()));
  }
  QDialog::done(result);
}

bool TFuncVar::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == LengthEdit && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys without printable text, such as Backspace, the arrows or Ctrl+V, pass through. Pasted
    // text therefore does not meet this test and is checked in done() instead.
    if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit())
      return true; // only digits reach the length
  }
  return QDialog::eventFilter(watched, event);
}

// ---- Tchpols

Tchpols::Tchpols(QWidget* owner, int length, int alignment)
    : QDialog(owner), Suffix(VisualizationSuffix(length, alignment))
{
  using namespace Internal::FormulaDialogsImpl;
  setObjectName(QStringLiteral("chpols"));
  setWindowTitle(QStringLiteral("Избор от полета"));
  // The source starts without a data set, so the widgets can be connected now and show rows once
  // SetDataSet() is called.
  source_ = std::make_unique<DataSource>(nullptr);
  Grid = new TQorDBGrid(this);
  Grid->setObjectName(QStringLiteral("DBGrid1"));
  Grid->SetReadOnly(true);
  Grid->SetDataSource(source_.get());
  FindBar = new TFindFirstNext(this);
  FindBar->SetDbGrid(Grid);
  Navigator = new TQorDBNavigator(this);
  Navigator->SetVisibleButtons(TQorDBNavigator::BrowseButtons);
  Navigator->SetDataSource(source_.get());
  StatusBar = new TUStatusBarSec(this);
  StatusBar->SetDataSource(source_.get());
  ChangeParams = new QCheckBox(QStringLiteral("Промяна на параметри за визуализация"), this);
  // Hidden unless the caller asks for it with ShowChangeParams(); done() ignores the box while it
  // is hidden.
  ChangeParams->setVisible(false);
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setToolTip(QStringLiteral("Избор"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOk);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
  new CtrlEnterConfirms(Grid, this);
  confirmOnCtrlEnter(this);
  auto* top = new QHBoxLayout;
  top->addWidget(Navigator);
  top->addWidget(FindBar, 1);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(ChangeParams);
  main->addWidget(Grid, 1);
  main->addLayout(buttonRow(btnOk, btnCancel));
  main->addWidget(StatusBar);
  resize(420, 460);
}

Tchpols::~Tchpols()
{
  // The source is a member and is gone before the child widgets are deleted, so they let go of it
  // here. The rows themselves belong to the caller.
  StatusBar->SetDataSource(nullptr);
  Navigator->SetDataSource(nullptr);
  Grid->SetDataSource(nullptr);
}

void Tchpols::SetDataSet(DataSet* rows, bool fieldList)
{
  // The pointer is borrowed, so the rows must outlive the dialog. With fieldList set, done()
  // expects the columns tn, f and sprf; without it, Tag, ChosenText and ChosenF stay as the caller
  // set them.
  rows_ = rows;
  fieldList_ = fieldList;
  source_->setDataSet(rows);
}

// The grid has the keys (the find bar takes Ctrl+Enter for itself); its
// columns fit their texts, so a long field label is read whole.
void Tchpols::showEvent(QShowEvent* event)
{
  // The base handler runs before the columns are fitted and the grid takes the focus.
  QDialog::showEvent(event);
  Grid->BestFitColumns(2);
  Grid->setFocus();
}

void Tchpols::ShowChangeParams(bool on) { ChangeParams->setVisible(on); }

void Tchpols::done(int result)
{
  // Accepting with no rows, or with a closed set, counts as no choice. The results are then
  // cleared, so the caller cannot take over values from an earlier run, while the dialog still
  // closes with the result it was given.
  const bool chosen = result == QDialog::Accepted && rows_ && rows_->active() && !rows_->isEmpty();
  if (!chosen) {
    Tag = 0;
    ChosenText.clear();
    ChosenF = 0;
    QDialog::done(result);
    return;
  }
  if (fieldList_) {
    const QString name = rows_->fieldByName(QStringLiteral("tn"))->asString().trimmed();
    // Tag has two roles: until here it is the kind set by the caller, and a few lines on it
    // becomes the key of the chosen row. The reference text and the test for ConditionWordsTag
    // need the old meaning, so both must stay ahead of that assignment.
    ChosenText = FieldReferenceText(name, PreviousRow, TextMode, Tag);
    if (Tag != ConditionWordsTag)
      ChosenF = rows_->fieldByName(QStringLiteral("f"))->asInteger();
    Tag = rows_->fieldByName(QStringLiteral("sprf"))->asInteger();
  }
  // This has to run before QDialog::done() hides the window, because isVisible() is false for a
  // child of a hidden window.
  if (ChangeParams->isVisible() && ChangeParams->isChecked()) {
    TFuncVar lengths(this);
    QString length;
    int alignment = 0;
    // The current suffix fills the small dialog and is replaced only when that is confirmed:
    // length 10 with right alignment gives ",10,2". Cancelling it keeps the old suffix, and the
    // field choice still stands.
    SplitVisualizationSuffix(Suffix, length, alignment);
    lengths.SetLength(length);
    lengths.SetAlignment(alignment);
    if (lengths.exec() == QDialog::Accepted)
      Suffix = QLatin1Char(',') + lengths.Length().trimmed() + QLatin1Char(',') + QString::number(lengths.AlignmentIndex());
  }
  QDialog::done(result);
}

// ---- Tmemof

Tmemof::Tmemof(QWidget* owner) : QDialog(owner)
{
  using namespace Internal::FormulaDialogsImpl;
  setObjectName(QStringLiteral("memof"));
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("DBMemo"));
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  PM = new QMenu(this);
  N1 = PM->addAction(QStringLiteral("Полета"));
  N4 = PM->addAction(QStringLiteral("Полета от предишен ред"));
  N2 = PM->addAction(QStringLiteral("Резервирани думи"));
  N3 = PM->addAction(QStringLiteral("Превод"));
  connect(N1, &QAction::triggered, this, [this] { InsertField(false); });
  connect(N4, &QAction::triggered, this, [this] { InsertField(true); });
  connect(N2, &QAction::triggered, this, &Tmemof::InsertReservedWord);
  connect(N3, &QAction::triggered, this, &Tmemof::Translate);
  // The custom policy replaces the memo's standard edit menu with the one built above.
  Memo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // With Tag 0 no menu opens; InsertField() makes the same test for itself.
    if (Tag != 0)
      PM->exec(Memo->viewport()->mapToGlobal(at));
  });
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setToolTip(QStringLiteral("Запис"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOk);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Ctrl+Enter saves from within the text, while Enter alone still breaks the line.
  new CtrlEnterConfirms(Memo, this);
  confirmOnCtrlEnter(this);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Memo, 1);
  main->addLayout(buttonRow(btnOk, btnCancel));
  resize(560, 320);
  // Both choosers are held as function members, so the insert methods need to know only the text
  // that comes back. An empty text means that nothing is to be inserted.
  ChooseField = [this](MemDataSet& list, bool previousRow) {
    Tchpols chooser(this, 0, 0);
    chooser.SetDataSet(&list);
    GridColumn name;
    name.fieldName = QStringLiteral("name");
    GridColumn realName;
    realName.fieldName = QStringLiteral("tn");
    // DefineChooserList() hides the real name, but this chooser shows it as a second column beside
    // the label.
    list.fieldByName(QStringLiteral("tn"))->visible = true;
    chooser.Grid->SetColumns({name, realName});
    chooser.PreviousRow = previousRow;
    chooser.TextMode = TextMode;
    chooser.exec();
    return chooser.ChosenText;
  };
  ChooseWord = [this] {
    TChop chop(this);
    // The Tag must be set before exec(), because the word list is filled from it when the window
    // is shown.
    chop.Tag = 1;
    chop.exec();
    return chop.Chosen();
  };
}

void Tmemof::showEvent(QShowEvent* event)
{
  Memo->setFocus();
  QDialog::showEvent(event);
}

void Tmemof::SetText(const QString& text) { Memo->setPlainText(text); }
QString Tmemof::Text() const { return Memo->toPlainText(); }
// Inserts at the cursor and replaces selected text, if there is any.
void Tmemof::Insert(const QString& text) { Memo->insertPlainText(text); }

void Tmemof::InsertField(bool previousRow)
{
  // Without a kind or without a function to fill the list there is nothing to offer.
  if (Tag == 0 || !ChooserList)
    return;
  // A fresh list is filled for each call, so fields changed in the meantime are seen. It is
  // declared here because it must outlive the chooser that shows it.
  MemDataSet list;
  ChooserList(Tag, list);
  const QString chosen = ChooseField(list, previousRow);
  // After a cancelled choice the memo is not touched, so selected text is not lost.
  if (!chosen.isEmpty())
    Insert(chosen);
}

void Tmemof::InsertReservedWord()
{
  const QString word = ChooseWord();
  if (!word.isEmpty())
    Insert(word);
}

void Tmemof::Translate()
{
  TTrans trans(this);
  // The Translator is set up completely before SetFormula(), which translates straight away.
  // Without FillDictionary it gets an empty dictionary.
  trans.Translator.TextMode = TextMode;
  trans.Translator.Tag = Tag;
  if (FillDictionary)
    FillDictionary(trans.Translator);
  else
    trans.Translator.FillDictionary(QList<QPair<QString, QString>>{});
  // The memo separates its lines with a bare line feed, so splitting there leaves no stray
  // characters; SetFormula() joins them with CR and LF for the translation.
  trans.SetFormula(Text().split(QLatin1Char('\n')));
  trans.exec();
}
