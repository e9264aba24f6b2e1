/*
 * Shows a report's result in a dialog, a grid between two editable texts, and delivers it in the
 * kind picked from a list. Prepare fills the texts, applies the row and column Tunes and binds the
 * grid; ButtonClick passes the picked kind to deliver, which gathers a ResultDelivery and sends it
 * to the matching output. With direct output Prepare itself starts the delivery and the window
 * closes after its first paint. The same class, opened from the grid, is also the view of one
 * record. Deliveries may switch off HasTotals in the shared description; a guard in deliver puts
 * it back.
 */
#include "Tsprrez.h"

#include "DataSet.h"
#include "DataSource.h"
#include "FindFirstNextAdv.h"
#include "GlobalUClock.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "MemDataSet.h"
#include "ModelledExcel.h"
#include "ObjRefU.h"
#include "PagedText.h"
#include "QorDBNavigator.h"
#include "QorException.h"
#include "ReportCallContext.h"
#include "ReportProgressWindows.h"
#include "ReportTextHelpers.h"
#include "ReportTextTable.h"
#include "ResultKindHooks.h"
#include "TExcelExp.h"
#include "TextFileLines.h"
#include "TextReportHost.h"
#include "TunesKeys.h"
#include "UStatusBarSec.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace Internal::TsprrezImpl {

// The order is part of the logic: the position in this list is the number deliver compares with
// its Kind constants, and StartDirectOutput selects a position from the call's OutputKind.
const char* const KindItems[] = {"Справка",           "Редактор",          "MS EXCEL",
                                 "Бланка",            "Макетиран EXCEL ",  "Текстов файл",
                                 "Макетирана бланка", "Непрекъснат печат", "OpenOffice Calc"};

// The number counts days from 30.12.1899 and the cast drops the time of day, so 2.75 gives
// 01.01.1900.
QString dateText(double dayNumber) { return FormatDateTime(QStringLiteral("dd.mm.yyyy"), QDate(1899, 12, 30).addDays(qint64(dayNumber))); }

QStringList splitLines(const QString& text)
{
  // Splitting an empty text would give one empty line; here it gives no lines at all.
  if (text.isEmpty())
    return {};
  QString t = text;
  // CR LF is replaced before the single CR, otherwise one line end would become two: "a\r\nb\rc"
  // gives the three lines a, b and c.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t.split(QLatin1Char('\n'));
}

bool isTextType(FieldType t)
{
  return t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo || t == FieldType::WideMemo;
}

bool isFloatType(FieldType t) { return t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD; }

// The window is disabled and the cursor an hourglass while a kind is delivered.
class Busy {
public:
  explicit Busy(QWidget* w) : w_(w)
  {
    w_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~Busy()
  {
    QApplication::restoreOverrideCursor();
    // After a direct output the window stays disabled, since it is about to close by itself; the
    // cursor is restored in both cases.
    if (!CallContext().IsDirectOutput())
      w_->setEnabled(true);
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

private:
  QWidget* w_;
};

// The records of a result without its totals row (the last record), for the
// kinds that make one blank per record: the totals row is no record of its
// own. The copy keeps the fields' names, types, labels, formats and order.
void copyWithoutTotalsRow(DataSet& source, MemDataSet& copy)
{
  for (int i = 0; i < source.fieldCount(); ++i) {
    Field* f = CopyFieldDefinition(copy, *source.field(i), source.field(i)->fieldName());
    CopyFieldProperties(*f, *source.field(i));
    // The values are stored straight into the copy below, so its fields are plain data fields
    // whatever kind the source fields have.
    f->kind = FieldKind::Data;
  }
  copy.open();
  // The last record is left out by count alone, so the caller must know that it is the totals row.
  // Five records give a copy of four, and a result holding just the totals row gives an empty
  // copy.
  const int records = source.recordCount() - 1;
  for (int rec = 0; rec < records; ++rec) {
    copy.append();
    for (int i = 0; i < source.fieldCount(); ++i)
      copy.field(i)->setValue(source.valueAt(rec, source.field(i)));
    copy.post();
  }
  copy.first();
}

} // namespace Internal::TsprrezImpl

using namespace Internal::TsprrezImpl;

void ReplaceTextCodes(QStringList& lines, const QStringList& values)
{
  // In each line the first occurrence of a code is replaced, the codes being tried in rising
  // order. With the values A and B, "@0@ / @1@ / @2@" becomes "A / B / @2@": a code that has no
  // value stays as it is.
  for (QString& line : lines)
    for (int d = 0; d < 7 && d < values.size(); ++d) {
      const QString code = QStringLiteral("@%1@").arg(d);
      const qsizetype at = line.indexOf(code);
      if (at >= 0)
        line.replace(at, code.size(), values[d]);
    }
}

void DeleteNullRows(DataSet& table)
{
  // Hidden numeric fields do not count, so a row can go even though a hidden number in it is not
  // zero. Without a visible numeric field there is nothing to judge by, and the table is left
  // untouched; otherwise every row would pass as zero.
  std::vector<Field*> numbers;
  for (int i = 0; i < table.fieldCount(); ++i)
    if (table.field(i)->visible && isNumericType(table.field(i)->dataType()))
      numbers.push_back(table.field(i));
  if (numbers.empty())
    return;
  table.disableControls();
  try {
    table.first();
    while (!table.eof()) {
      bool zero = true;
      for (Field* f : numbers) {
        // Floating values are rounded as they are displayed before the test: 0.004 in a format
        // with two decimals is shown as 0.00 and counts as zero.
        const double v = isFloatType(f->dataType()) ? RoundByDisplayFormat(f->displayFormat, f->asFloat()) : f->asFloat();
        zero = zero && v == 0;
      }
      // There is no next after a deletion, because the record that follows is expected to become
      // the current one; moving on as well would skip it.
      if (zero)
        table.deleteRecord();
      else
        table.next();
    }
  } catch (...) {
    table.enableControls();
    throw;
  }
  table.enableControls();
}

void HideNullColumns(DataSet& table)
{
  // Reads by record number and stops at the first filled value of a column. Blank text and a zero
  // number count as nothing, while a value of another type counts as soon as it is not null.
  // Unlike in DeleteNullRows, numbers are not rounded here, so a single 0.004 keeps its column
  // visible.
  const int n = table.recordCount();
  for (int i = 0; i < table.fieldCount(); ++i) {
    Field* f = table.field(i);
    if (!f->visible)
      continue;
    const FieldType t = f->dataType();
    bool any = false;
    for (int rec = 0; rec < n && !any; ++rec) {
      const QVariant v = table.valueAt(rec, f);
      if (!v.isValid() || v.isNull())
        continue;
      if (isTextType(t))
        any = !v.toString().trimmed().isEmpty();
      else if (isNumericType(t))
        any = v.toDouble() != 0;
      else
        any = true;
    }
    if (!any)
      f->visible = false;
  }
}

void FillOneRecordTable(DataSet& source, MemDataSet& out)
{
  // The fields are made once, on the first call; a later call with the open table just refills it.
  // Their order is fixed, as the widths and the hidden columns are set by position: 0 is the type,
  // 1 the label, 2 the value and 3 the display format.
  if (!out.active()) {
    out.addField(QStringLiteral("type"), FieldType::String, 1);
    Field* name = out.addField(QStringLiteral("name"), FieldType::String, 100);
    name->setDisplayLabel(QStringLiteral("Поле"));
    name->setSizeLimited(false); // a field's label is shown whole, however long
    Field* value = out.addField(QStringLiteral("value"), FieldType::String, 1000);
    value->setDisplayLabel(QStringLiteral("Стойност"));
    value->setSizeLimited(false); // and a value of any length
    out.addField(QStringLiteral("dformat"), FieldType::String, 60);
    out.field(0)->visible = false;
    out.field(3)->visible = false;
    out.field(1)->setDisplayWidth(30);
    out.field(2)->setDisplayWidth(50);
    out.open();
  }
  out.emptyTable();
  // Turns the current record on its side: every visible field of the source becomes one row, in
  // field order, so a record with three visible fields gives three rows.
  for (int i = 0; i < source.fieldCount(); ++i) {
    const Field* f = source.field(i);
    if (!f->visible)
      continue;
    const FieldType t = f->dataType();
    // Stays empty for a field type that none of the branches below matches. The display format is
    // stored for "F" rows alone.
    QString type;
    if (isFloatType(t))
      type = QStringLiteral("F");
    else if (t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::Word || t == FieldType::LargeInt ||
             t == FieldType::AutoInc)
      type = QStringLiteral("I");
    else if (t == FieldType::String || t == FieldType::WideString)
      type = QStringLiteral("S");
    else if (isDateTimeType(t))
      type = QStringLiteral("D");
    out.append();
    out.fieldByName(QStringLiteral("type"))->setAsString(type);
    out.fieldByName(QStringLiteral("name"))->setAsString(f->displayLabel());
    out.fieldByName(QStringLiteral("value"))->setAsString(f->editText());
    if (type == QLatin1String("F"))
      out.fieldByName(QStringLiteral("dformat"))->setAsString(f->displayFormat);
    out.post();
  }
  out.first();
}

Tsprrez::Tsprrez(TSprDescription* description, QWidget* owner, bool oneRecordView)
    : QDialog(owner), description_(description), oneRecordView_(oneRecordView)
{
  setObjectName(QStringLiteral("sprrez"));
  buildWindow();
  // A direct output and the one-record view neither load nor save positions, so they cannot
  // disturb those the user has for the normal window.
  if (!CallContext().IsDirectOutput() && !oneRecordView_) {
    const ReportCallContext& call = CallContext();
    StoreForm1->LoadByName(call.OperatorNumber,
                           call.FormPositionsName.isEmpty() ? DefaultFormPositionsName() : call.FormPositionsName);
  }
  // The stored positions include the kind list. When they brought no choice, or were not loaded,
  // the first kind is taken.
  if (ComboBox->currentIndex() < 0)
    ComboBox->setCurrentIndex(0);
}

// The widgets let go of the data here, while it still exists: source_ is destroyed right after
// this body, but the child widgets are deleted later, by the base class. The saveState call does
// nothing if closing the window has already saved.
Tsprrez::~Tsprrez()
{
  saveState();
  StatusBar->SetDataSource(nullptr);
  Navigator->SetDataSource(nullptr);
  DBGrid1->SetDataSet(nullptr);
}

void Tsprrez::buildWindow()
{
  setMinimumWidth(473);
  TopStrip = new QWidget(this);
  TopStrip->setObjectName(QStringLiteral("Panel1"));
  FindBar = new Legacy::TFindFirstNextAdv(TopStrip);
  FindBar->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  Navigator = new TQorDBNavigator(TopStrip);
  Navigator->setObjectName(QStringLiteral("DBNavigator1"));
  Navigator->SetVisibleButtons(TQorDBNavigator::BrowseButtons);
  Navigator->SetHints({QStringLiteral("Първи запис"), QStringLiteral("Предишен запис"), QStringLiteral("Следващ запис"),
                       QStringLiteral("Последен запис")});
  Button1 = new QPushButton(QStringLiteral("Справка"), TopStrip);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setToolTip(QStringLiteral("Визуализация на справката"));
  ComboBox = new QComboBox(TopStrip);
  ComboBox->setObjectName(QStringLiteral("ComboBox"));
  for (const char* item : KindItems)
    ComboBox->addItem(QString::fromUtf8(item));
  // Adding items makes the combo box select the first one. Clearing that lets the constructor tell
  // whether the stored positions have set a choice.
  ComboBox->setCurrentIndex(-1);
  auto* strip = new QHBoxLayout(TopStrip);
  strip->setContentsMargins(2, 2, 2, 2);
  strip->addWidget(FindBar, 1);
  strip->addWidget(Navigator);
  strip->addWidget(Button1);
  strip->addWidget(ComboBox);
  // Keeps the right end free for the picture panel: it is 40 wide and rests 2 from the edge, which
  // fits in these 44 and the margin of 2.
  strip->addSpacing(44);
  // The picture button lies over the strip's right end, outside the layout,
  // so it can bounce.
  PicturePanel = new QWidget(TopStrip);
  PicturePanel->setObjectName(QStringLiteral("Panel3"));
  SpeedButton1 = new QToolButton(PicturePanel);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setFixedSize(36, 28);
  PicturePanel->setFixedSize(40, 30);
  PictureMenu = new QMenu(this);
  movmant = PictureMenu->addAction(QStringLiteral("Раздвижи се  !"));
  Fast = PictureMenu->addAction(QStringLiteral("По бързо !"));
  slow = PictureMenu->addAction(QStringLiteral("По бавно !"));
  Fast->setVisible(false);
  slow->setVisible(false);
  connect(movmant, &QAction::triggered, this, &Tsprrez::movmantClick);
  connect(Fast, &QAction::triggered, this, &Tsprrez::FastClick);
  connect(slow, &QAction::triggered, this, &Tsprrez::slowClick);
  SpeedButton1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SpeedButton1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PictureMenu->popup(SpeedButton1->mapToGlobal(at)); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });

  TopText = new QTextEdit(this);
  TopText->setObjectName(QStringLiteral("RichEdit1"));
  TopText->setLineWrapMode(QTextEdit::NoWrap);
  TopText->setAcceptRichText(false);
  DBGrid1 = new Legacy::TQorDBGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->SetNewMultiSelect(true);
  using namespace Legacy;
  DBGrid1->KeyOptions = (1u << dgkF5) | (1u << dgkF6) | (1u << dgkF7) | (1u << dgkF8) | (1u << dgkF9) |
                        (1u << dgkF10) | (1u << dgkCtrl1) | (1u << dgkCtrlF3) | (1u << dgkCtrlF4) | (1u << dgkCtrlF5) |
                        (1u << dgkCtrlF6) | (1u << dgkCtrlF10) | (1u << dgkCtrC) | (1u << dgkCtrV) | (1u << dgkAltF4) |
                        (1u << dgkAltF5);
  // The filter sees Enter and Escape before the grid does; see eventFilter.
  DBGrid1->installEventFilter(this);
  FindBar->SetDbGrid(DBGrid1);
  BottomText = new QTextEdit(this);
  BottomText->setObjectName(QStringLiteral("RichEdit2"));
  BottomText->setLineWrapMode(QTextEdit::NoWrap);
  BottomText->setAcceptRichText(false);
  Splitter = new QSplitter(Qt::Vertical, this);
  Splitter->setObjectName(QStringLiteral("Splitter1"));
  Splitter->addWidget(TopText);
  Splitter->addWidget(DBGrid1);
  Splitter->addWidget(BottomText);
  Splitter->setStretchFactor(1, 1);
  // Starts with room for about three lines of text above the grid and two below it. The stretch
  // factor set before this gives the grid the height gained when the window grows.
  Splitter->setSizes({3 * fontMetrics().lineSpacing() + 8, 300, 2 * fontMetrics().lineSpacing() + 8});
  StatusBar = new TUStatusBarSec(this);
  StatusBar->setObjectName(QStringLiteral("UStatusBarSec1"));
  StatusBar->setSizeGripEnabled(false);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addWidget(TopStrip);
  main->addWidget(Splitter, 1);
  main->addWidget(StatusBar);
  StoreForm1 = new Legacy::TStoreForm(this);
  StoreForm1->TableNames = QStringLiteral("FormPos1");
  StoreForm1->IniName = QStringLiteral("FormPos");
  // The window, its splitters, the kind list and the find bar; a report's
  // columns are its own.
  StoreForm1->SaveOptions = (1u << Legacy::soForm) | (1u << Legacy::soSplitters) | (1u << Legacy::soComboBox) |
                            (1u << Legacy::soFindFirstNextAdv);
  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &Tsprrez::Timer1Timer);
  connect(Button1, &QPushButton::clicked, this, &Tsprrez::ButtonClick);
  resize(760, 520);
}

// Read from the edit field at the moment of delivery, so what the user has changed there goes into
// the output. BottomLines does the same.
QStringList Tsprrez::TopLines() const { return splitLines(TopText->toPlainText()); }
QStringList Tsprrez::BottomLines() const { return splitLines(BottomText->toPlainText()); }

// With direct output Prepare has already delivered the result and shown the window without a modal
// loop, so Rejected is returned at once.
int Tsprrez::ShowModal()
{
  Prepare();
  if (!CallContext().IsDirectOutput())
    return exec();
  return QDialog::Rejected;
}

void Tsprrez::Prepare()
{
  const ReportCallContext& call = CallContext();
  // Set before the texts are made, because the title is also the value of the code @0@.
  setWindowTitle(description_->Name + QStringLiteral(", ") + call.ReportTitle);
  TDoublememTable* result = description_->ResultTable();
  if (!oneRecordView_) {
    middleResults_ = description_->MiddleResults.Count() > 0 && description_->HasTotals;
    // A text given by the call wins over the one in the Tunes, separately for the top and the
    // bottom.
    QStringList top = call.TopText.isEmpty() ? description_->Tunes.TopText : splitLines(call.TopText);
    QStringList bottom = call.DownText.isEmpty() ? description_->Tunes.BottomText : splitLines(call.DownText);
    // The position is the code number: @0@ the title, @1@ the firm, @2@ today, @3@ the operator,
    // @4@ and @5@ the two dates of the period, @6@ the chosen parameters. A new value belongs at
    // the end, and the limit of 7 in ReplaceTextCodes has to grow with it.
    const QStringList values = {windowTitle(),
                                call.FirmName,
                                FormatDateTime(QStringLiteral("dd.mm.yyyy"), QorToday()),
                                call.OperatorText,
                                dateText(call.FromDate),
                                dateText(call.ToDate),
                                description_->ParamsChoiceText};
    ReplaceTextCodes(top, values);
    ReplaceTextCodes(bottom, values);
    TopText->setPlainText(top.join(QLatin1Char('\n')));
    BottomText->setPlainText(bottom.join(QLatin1Char('\n')));
    if (result && result->active()) {
      const TSprTunes& tunes = description_->Tunes;
      // Rows are removed only when the Tune is present and false; a missing Tune keeps them, and
      // the same goes for columns. The rows go first, so that a column is judged by the rows that
      // remain.
      if (tunes.HasValue(QStringLiteral("NullRow")) && !tunes.GetBool(QStringLiteral("NullRow")))
        DeleteNullRows(*result);
      if (tunes.HasValue(QStringLiteral("NullColumn")) && !tunes.GetBool(QStringLiteral("NullColumn")))
        HideNullColumns(*result);
    }
    if (result) {
      DBGrid1->SetDataSet(result);
      source_ = std::make_unique<DataSource>(result);
    }
  } else if (isVisible()) {
    DBGrid1->setFocus();
  }
  DataSet* shown = DBGrid1->GetDataSet();
  if (shown && source_) {
    Navigator->SetDataSource(source_.get());
    StatusBar->SetDataSource(source_.get());
  }
  if (shown && shown->fieldCount() > 0 && !oneRecordView_) {
    // Done after HideNullColumns, so the first field ends up hidden whatever it holds. The data
    // set is then given to the grid again with the changed field.
    shown->field(0)->visible = false;
    shown->field(0)->setDisplayLabel(QStringLiteral("N"));
    DBGrid1->SetDataSet(shown);
  }
  StartDirectOutput();
  try {
    if (shown && shown->active() && !shown->isEmpty())
      shown->first();
  } catch (...) {
  }
}

void Tsprrez::StartDirectOutput()
{
  if (!directPending_)
    return;
  // Cleared before the delivery starts, so another call of Prepare cannot deliver the result a
  // second time.
  directPending_ = false;
  if (!CallContext().IsDirectOutput() || oneRecordView_)
    return;
  // OutputKind counts from 1 and the list from 0, so the value 1 selects the first item,
  // "Справка".
  ComboBox->setCurrentIndex(int(CallContext().OutputKind) - 1);
  ButtonClick();
  show();
}

void Tsprrez::ButtonClick()
{
  const int kind = ComboBox->currentIndex();
  if (kind < 0) {
    MessageDlgQor(QStringLiteral("Изберете вид на справката!"), mtInformation, mbOK, 0);
    return;
  }
  if (TopStrip->isVisible())
    Button1->setFocus();
  try {
    // Lives inside the try block, so when deliver throws, the cursor is restored before a handler
    // shows its message. EAbortQor ends the delivery without any message.
    Busy busy(this);
    deliver(kind);
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
  if (!CallContext().IsDirectOutput()) {
    activateWindow();
    DBGrid1->setFocus();
  }
}

void Tsprrez::MakeFormattedText(QStringList& lines, DataSet& dataSet, const QStringList& topLines,
                                const QStringList& bottomLines)
{
  // The Tunes are read first and the state of this window is set over them. The call below needs
  // its leading "::", because this method hides the global function of the same name.
  PagedTextSettings s;
  s.readTunes(description_->Tunes);
  s.totals = description_->HasTotals;
  s.middleResults = middleResults_;
  s.oneRecordView = oneRecordView_;
  s.quiet = CallContext().IsDirectOutput();
  Tind progress(this);
  ::MakeFormattedText(lines, dataSet, topLines, bottomLines, s, &progress);
}

void Tsprrez::deliver(int kind)
{
  DataSet* table = DBGrid1->GetDataSet();
  if (!table)
    return;
  // Gathers what an output needs in one place, so that a hook gets the window, the texts and the
  // data together. The texts are the edited ones, and the source may still be changed below.
  ResultDelivery d;
  d.description = description_;
  d.window = this;
  d.caption = windowTitle();
  d.topLines = TopLines();
  d.bottomLines = BottomLines();
  d.direct = CallContext().IsDirectOutput();
  d.source = table;
  // Marked rows or a block go alone, without the totals row.
  const bool totals = description_->HasTotals;
  // Puts HasTotals back on every way out, exceptions included. The description outlives this call,
  // and both the selection below and deliverPerRecord may switch the flag off.
  struct RestoreTotals {
    TSprDescription* description;
    bool totals;
    ~RestoreTotals() { description->HasTotals = totals; }
  } restoreTotals{description_, totals};
  // The row buffer is filled only if something is marked, and it replaces the table only if the
  // filling succeeds. With three of ten rows marked, those three are delivered and HasTotals is
  // false meanwhile, as the last of them is an ordinary row. Continuous printing and the
  // one-record view take the whole table.
  if (kind != KindContinuous && !oneRecordView_ &&
      (DBGrid1->SelectedRows().count() > 0 || DBGrid1->GetBlock().Active) && DBGrid1->FillRowBuffer(false) &&
      DBGrid1->RowBuffer()) {
    d.source = DBGrid1->RowBuffer();
    d.selection = true;
    description_->HasTotals = false;
  }
  DataSet& source = *d.source;
  const ResultKindHooks& hooks = ResultOutputHooks();
  switch (kind) {
  case KindReport: {
    Tps1t host;
    host.Caption = windowTitle();
    host.SetupReportPage(description_->Tunes);
    // HasTotals is read here after the selection may have cleared it, so a table of marked rows
    // gets no totals handling and no frames for middle results.
    TextTableOptions options;
    options.totals = description_->HasTotals;
    options.frameMiddleResults = middleResults_ && !d.selection;
    options.oneRecordView = oneRecordView_;
    options.quiet = d.direct;
    RenderTextTable(host.Lines, source, &d.topLines, &d.bottomLines, options, true);
    host.ShowPreview(this);
    break;
  }
  case KindEditor: {
    QStringList lines;
    MakeFormattedText(lines, source, d.topLines, d.bottomLines);
    IndentLines(lines, description_->Tunes.GetInt(QStringLiteral("LeftBorder")));
    InsertBlankLines(lines, description_->Tunes.GetInt(QStringLiteral("OverRows")));
    if (hooks.textEditor)
      hooks.textEditor(d, lines);
    break;
  }
  case KindExcel:
  case KindCalc: {
    // Keeps the bound controls from following the export through the records. The guard switches
    // them on again even when Execute throws, and it is declared before the exporter so that it
    // runs after the exporter is gone.
    source.disableControls();
    struct Enable {
      DataSet& s;
      ~Enable() { s.enableControls(); }
    } enable{source};
    TExcelExp exp(&source, &d.topLines, &d.bottomLines, kind == KindExcel ? TExcelExp::Excel : TExcelExp::Calc);
    exp.Execute();
    break;
  }
  case KindPayslips:
    // Three cases in order: no hook for this kind, no blank described in the Tunes, and the
    // delivery itself. A true Fish Tune needs no description; otherwise the joined BlancStr must
    // hold more than blanks.
    if (!hooks.payslips)
      MessageDlgQor(QStringLiteral("Няма описание за тази бланка!"), mtError, mbOK, 0);
    else if (!description_->Tunes.GetBool(QLatin1String(TunesKey::Fish)) &&
             description_->Tunes.BlancStr.join(QString()).trimmed().isEmpty())
      MessageDlgQor(QStringLiteral("Няма описание за тази бланка!\rЗадава се в \"Настройки\", страница \"Други\", "
                                   "бутон \"Описание на бланка\"."),
                    mtError, mbOK, 0);
    else
      deliverPerRecord(d, hooks.payslips);
    break;
  case KindModelledExcel:
    DeliverModelledExcel(source, *description_);
    break;
  case KindTextFile:
    DeliverTextFile(source, *description_, this);
    break;
  case KindModelledBlank:
    // The same three cases as for the payslips, except that an empty RTFs Tune is accepted when
    // the call itself asks for the modelled blank.
    if (!hooks.rtfBlank)
      MessageDlgQor(QStringLiteral("Няма описание за тази бланка!"), mtError, mbOK, 0);
    else if (description_->Tunes.GetValue(QStringLiteral("RTFs")).trimmed().isEmpty() &&
             CallContext().OutputKind != ReportOutputKind::ModelledBlank)
      MessageDlgQor(QStringLiteral("Няма описание за тази бланка!\rЗадава се в \"Настройки\", страница \"Файлове\", "
                                   "поле \"Име и път до входния файл\"."),
                    mtError, mbOK, 0);
    else
      deliverPerRecord(d, hooks.rtfBlank);
    break;
  case KindContinuous:
    d.source = table;
    if (hooks.continuousPrint)
      hooks.continuousPrint(d);
    else
      MessageDlgQor(QStringLiteral("Необходимо е да въведете настройки за непрекъснатия печат!"), mtError, mbOK, 0);
    break;
  default:
    break;
  }
}

// The delivery is taken by value, so pointing it at the local copy leaves the caller's untouched.
// That copy ends with this method, so a hook must not keep d.source after it returns. For marked
// rows HasTotals is already false and no row is dropped.
void Tsprrez::deliverPerRecord(ResultDelivery d, const ResultKindHook& hook)
{
  // One blank per record: a result with a totals row goes without it.
  MemDataSet records;
  if (description_->HasTotals && d.source->active() && d.source->recordCount() > 0) {
    copyWithoutTotalsRow(*d.source, records);
    d.source = &records;
    description_->HasTotals = false;
  }
  hook(d);
}

void Tsprrez::OpenOneRecordView()
{
  DataSet* table = DBGrid1->GetDataSet();
  // Returning when this already is the one-record view keeps such views from being opened inside
  // each other.
  if (oneRecordView_ || !table || !table->active() || table->isEmpty())
    return;
  // Declared before the view so that it is destroyed after it: the view's destructor still
  // detaches its widgets from this table.
  MemDataSet one;
  FillOneRecordTable(*table, one);
  Tsprrez view(description_, this, true);
  view.setWindowTitle(windowTitle());
  view.TopText->setPlainText(TopText->toPlainText());
  view.BottomText->setPlainText(BottomText->toPlainText());
  view.DBGrid1->SetDataSet(&one);
  // Prepare is not called for this window, so the title, texts, grid, navigator and status bar are
  // all set up here by hand.
  view.source_ = std::make_unique<DataSource>(&one);
  view.Navigator->SetDataSource(view.source_.get());
  view.StatusBar->SetDataSource(view.source_.get());
  view.directPending_ = false;
  view.exec();
}

void Tsprrez::keyPressEvent(QKeyEvent* event)
{
  // QDialog would close on Escape. Here the key is swallowed in the main window, so a result is
  // not lost by accident, and it closes just the one-record view.
  if (event->key() == Qt::Key_Escape) {
    if (oneRecordView_)
      reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool Tsprrez::eventFilter(QObject* watched, QEvent* event)
{
  // Returning true keeps Enter from the grid, and from the dialog, which would press its default
  // button. Inside the one-record view Enter does nothing, as OpenOneRecordView returns at once.
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      OpenOneRecordView();
      return true;
    }
    if (key->key() == Qt::Key_Escape && oneRecordView_) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void Tsprrez::paintEvent(QPaintEvent* event)
{
  QDialog::paintEvent(event);
  // A direct output is seen only for a moment.
  if (CallContext().IsDirectOutput() && !oneRecordView_ && !closedOnPaint_) {
    // Painting can happen more than once, so the flag lets the close be queued a single time. The
    // zero timer runs it from the event loop, after this paint event is finished.
    closedOnPaint_ = true;
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

void Tsprrez::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  // A resting panel is pinned 2 pixels from the right edge and centred in height. A moving one is
  // left where it is, unless the narrower strip would leave it beyond that edge.
  const int right = TopStrip->width() - PicturePanel->width() - 2;
  if (!Timer1->isActive())
    PicturePanel->move(right, (TopStrip->height() - PicturePanel->height()) / 2);
  else if (PicturePanel->x() > right)
    PicturePanel->move(right, PicturePanel->y());
}

void Tsprrez::closeEvent(QCloseEvent* event)
{
  saveState();
  QDialog::closeEvent(event);
}

void Tsprrez::saveState()
{
  // Called from both closeEvent and the destructor, but it saves once. The flag is set before the
  // attempt, so a failed save is not tried again.
  if (stateSaved_ || oneRecordView_ || CallContext().IsDirectOutput())
    return;
  stateSaved_ = true;
  const ReportCallContext& call = CallContext();
  // Nothing may escape from here: an exception leaving the destructor would end the program.
  try {
    StoreForm1->SaveByName(call.OperatorNumber,
                           call.FormPositionsName.isEmpty() ? DefaultFormPositionsName() : call.FormPositionsName);
  } catch (...) {
  }
}

void Tsprrez::movmantClick()
{
  // The same menu item starts and stops the movement. Stopping restores the interval of 100 and
  // the resting place, but step_ keeps its size and direction for the next start.
  if (Timer1->isActive()) {
    Timer1->stop();
    Timer1->setInterval(100);
    movmant->setText(QStringLiteral("Раздвижи се  !"));
    Fast->setVisible(false);
    slow->setVisible(false);
    PicturePanel->move(TopStrip->width() - PicturePanel->width() - 2, PicturePanel->y());
    return;
  }
  movmant->setText(QStringLiteral("Спри се !"));
  Fast->setVisible(true);
  slow->setVisible(true);
  Timer1->start();
}

void Tsprrez::FastClick()
{
  // The interval falls by 20 per click, 100, 80, 60, 40, 20; the next click then makes the step
  // one pixel longer and goes back to 100. The sign of step_ is the direction, so -3 becomes -4
  // and 3 becomes 4.
  if (Timer1->interval() <= 20) {
    step_ += step_ < 0 ? -1 : 1;
    Timer1->setInterval(100);
  } else {
    Timer1->setInterval(Timer1->interval() - 20);
  }
}

void Tsprrez::slowClick() { Timer1->setInterval(Timer1->interval() + 20); }

void Tsprrez::Timer1Timer()
{
  // The panel moves between the end of the kind list and its resting place, turning round at
  // either limit. With the right limit at 700, x at 698 and a step of 5, 703 is past it: the step
  // becomes -5 and x is set to 700.
  const int left = ComboBox->geometry().right() + 2;
  const int right = TopStrip->width() - PicturePanel->width() - 2;
  int x = PicturePanel->x() + step_;
  if (x <= left || x >= right) {
    step_ = -step_;
    // In a very narrow strip the right limit can lie left of the left one. The max keeps the
    // bounds in order, which std::clamp requires, and the panel then stays at the left limit.
    x = std::clamp(x, left, std::max(left, right));
  }
  PicturePanel->move(x, PicturePanel->y());
}
