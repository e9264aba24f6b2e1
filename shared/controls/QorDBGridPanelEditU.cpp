/*
 * Shows the current row of a grid as labelled edits on tabbed pages, for viewing, changing and
 * moving between rows. A page is built when it is first shown, and the grid's column choice
 * decides which edit a field gets. Plain and key edits write to the data set through commitEdits,
 * while join and manual edits note the picked key and text in pendingKeys_ and pendingTexts_, so
 * other pages show the same pick. The navigator, its shortcut keys, saving and closing all commit
 * first; a failure there shows a message and leaves the form open with the typed text.
 */
#include "QorDBGridPanelEditU.h"

#include "DataSet.h"
#include "GlobalUMessages.h"
#include "QorDBEditU.h"
#include "QorDBGrid.h"
#include "QorDBGridChoicesU.h"
#include "QorDialogs.h"
#include "QorEditU.h"
#include "QorScrollBox.h"
#include "QorXmlNode.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace Internal::QorDBGridPanelEditUImpl {

// Three columns, 260 pixels apart: a label of 250 starting at 9 ends at 259, ten pixels before the
// next one.
constexpr int kLeft[3] = {9, 269, 529};
constexpr int kLabelWidth = 250;
constexpr int kMinEdit = 65, kMaxEdit = 250;
// A label of 15 and an edit of 21 take 36 pixels, which leaves 6 before the next row.
constexpr int kRowStep = 42;
constexpr int kFirstTop = 5;
const char* const kTagProperty = "PageTag";

// The grid makes its panel-edit form through this maker.
[[maybe_unused]] const bool kMakerRegistered = [] {
  TQorDBGrid::SetPanelEditFormMaker([](TQorDBGrid& grid) { return new TQorDBGridPanelEdit(&grid, &grid); });
  return true;
}();

} // namespace Internal::QorDBGridPanelEditUImpl

using namespace Internal::QorDBGridPanelEditUImpl;

// ---- TQorPanelNavigator -----------------------------------------------------------------

TQorPanelNavigator::TQorPanelNavigator(QWidget* parent) : QWidget(parent)
{
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // Both tables must keep the order of TNavigateBtn, because the loop below turns the index into
  // the button's value.
  static const char* const glyphs[10] = {"|<", "<", ">", ">|", "+", "-", "^", "\u2713", "x", "\u21bb"};
  static const char* const hints[10] = {"Запис и позициониране на първа позиция (Ctrl+PageUp)",
                                        "Запис и позициониране на предходна позиция (PageUp)",
                                        "Запис и позициониране на следваща позиция (PageDown)",
                                        "Запис и позициониране на последна позиция (Ctrl+PageDown)",
                                        "Запис и вмъкване на нов (Insert)",
                                        "Изтриване",
                                        "Редакция",
                                        "Запис (Ctrl+S)",
                                        "Отказ на промяна (Esc)",
                                        "Опресни"};
  for (int i = 0; i < 10; ++i) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromUtf8(glyphs[i]));
    b->setToolTip(QString::fromUtf8(hints[i]));
    // A click must not take the focus from the edit being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    buttons_[std::size_t(i)] = b;
    const auto which = TNavigateBtn(i);
    connect(b, &QToolButton::clicked, this, [this, which] {
      if (OnClick)
        OnClick(which);
    });
  }
  SetVisibleButtons(true);
}

// The moves stay visible in both modes, and insert, post and cancel appear for editing; the
// remaining three buttons are hidden either way. The form's eventFilter reads this state too, so
// hiding a button also disables its key.
void TQorPanelNavigator::SetVisibleButtons(bool editing)
{
  for (int i = 0; i < 10; ++i) {
    const bool move = i <= nbLast;
    const bool edit = i == nbInsert || i == nbPost || i == nbCancel;
    buttons_[std::size_t(i)]->setVisible(move || (editing && edit));
  }
  // These counts must match the condition in the loop: seven buttons make 175 pixels, four make
  // 100.
  const int shown = editing ? 7 : 4;
  setFixedSize(shown * 25, 25);
}

// ---- TQorDBGridPanelEdit ---------------------------------------------------------------

TQorDBGridPanelEdit::TQorDBGridPanelEdit(QWidget* owner, TQorDBGrid* grid) : QDialog(owner), grid_(grid)
{
  setWindowTitle(QStringLiteral("Редакция в панел"));
  setFont(QFont(QStringLiteral("Microsoft Sans Serif"), 8));
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
  setPalette(pal);
  resize(751, 435);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  TopPanel = new QFrame(this);
  TopPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  TopPanel->setFixedHeight(43);
  TopPanel->setFocusPolicy(Qt::ClickFocus);
  DBNavigator1 = new TQorPanelNavigator(TopPanel);
  DBNavigator1->move(16, 9);
  DBNavigator1->OnClick = [this](TQorPanelNavigator::TNavigateBtn b) { DBNavigator1Click(b); };
  auto* right = new QWidget(TopPanel);
  right->setFixedWidth(180);
  auto* rightRow = new QHBoxLayout(right);
  btnSave = new QPushButton(QStringLiteral("Запис"), right);
  btnSave->setFocusPolicy(Qt::ClickFocus);
  btnClose = new QPushButton(QStringLiteral("Изход"), right);
  rightRow->addWidget(btnSave);
  rightRow->addWidget(btnClose);
  auto* topRow = new QHBoxLayout(TopPanel);
  topRow->setContentsMargins(0, 0, 0, 0);
  topRow->addStretch();
  topRow->addWidget(right);
  layout->addWidget(TopPanel);
  PageControl1 = new QTabWidget(this);
  layout->addWidget(PageControl1);
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  SetDialogAcceptButton(btnSave);
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  CreatePages();
  // Connected after CreatePages, because adding the first tab already emits currentChanged;
  // CreatePages fills the starting page itself.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

TQorDBGridPanelEdit::~TQorDBGridPanelEdit() = default;

void TQorDBGridPanelEdit::CreatePages()
{
  // The tag tells PageControl1Change what to put on the page: -1 for the grid's present columns,
  // -2 for all visible fields, and 0 upwards for the position of a stored view.
  const auto addPage = [this](const QString& caption, int tag) {
    auto* page = new QWidget;
    page->setProperty(kTagProperty, tag);
    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    PageControl1->addTab(page, caption);
  };
  addPage(QStringLiteral("Активен изглед"), -1);
  if (grid_)
    if (const QorXmlNode* views = grid_->GridViews()) {
      // Counts in the order of childElements, the same list that PageControl1Change later indexes
      // with the tag.
      int n = 0;
      for (const QorXmlNode* v : views->childElements())
        addPage(v->attribute(QStringLiteral("Caption")), n++);
    }
  addPage(QStringLiteral("Всички полета"), -2);
  PageControl1->setCurrentIndex(0);
  PageControl1Change();
}

// A page that does not exist gives 0, which is also the tag of the first stored view, so callers
// must know that the page exists.
int TQorDBGridPanelEdit::PageTag(int page) const
{
  QWidget* w = PageControl1->widget(page);
  return w ? w->property(kTagProperty).toInt() : 0;
}

// Returns nullptr for a page not shown yet, since its box is made on the first visit. The
// functions below turn that into an empty list, so loops over all pages can pass such pages by.
TQorScrollBox* TQorDBGridPanelEdit::PageBox(int page) const
{
  QWidget* w = PageControl1->widget(page);
  return w ? w->findChild<TQorScrollBox*>() : nullptr;
}

// Takes direct children of the box alone, which are the edits AddFieldInPage placed there and not
// widgets nested inside them.
QList<TQorDBEdit*> TQorDBGridPanelEdit::PageEdits(int page) const
{
  TQorScrollBox* box = PageBox(page);
  QWidget* content = box ? box->widget() : nullptr;
  return content ? content->findChildren<TQorDBEdit*>(Qt::FindDirectChildrenOnly) : QList<TQorDBEdit*>();
}

QList<TQorEdit*> TQorDBGridPanelEdit::PageQorEdits(int page) const
{
  TQorScrollBox* box = PageBox(page);
  QWidget* content = box ? box->widget() : nullptr;
  return content ? content->findChildren<TQorEdit*>(Qt::FindDirectChildrenOnly) : QList<TQorEdit*>();
}

// Goes through the children once for both edit types, so they come in child order and are not
// grouped by type.
QList<QWidget*> TQorDBGridPanelEdit::PageControls(int page) const
{
  QList<QWidget*> controls;
  TQorScrollBox* box = PageBox(page);
  if (QWidget* content = box ? box->widget() : nullptr)
    for (QWidget* w : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (qobject_cast<TQorDBEdit*>(w) || qobject_cast<TQorEdit*>(w))
        controls << w;
  return controls;
}

QList<QLabel*> TQorDBGridPanelEdit::PageLabels(int page) const
{
  TQorScrollBox* box = PageBox(page);
  QWidget* content = box ? box->widget() : nullptr;
  return content ? content->findChildren<QLabel*>(Qt::FindDirectChildrenOnly) : QList<QLabel*>();
}

// Adds one label with its edit at the next grid position. The caller starts top and count once per
// page and passes them through all calls. With count 4 the field goes to the second column, at
// 269; widths of 40 and 400 become 65 and 250.
void TQorDBGridPanelEdit::AddFieldInPage(QWidget* box, Field* field, int width, int& top, int& count)
{
  const int left = kLeft[count % 3];
  const int editWidth = std::clamp(width, kMinEdit, kMaxEdit);
  auto* label = new QLabel(field->displayLabel(), box);
  label->setGeometry(left, top, kLabelWidth, 15);
  TQorDBGridChoices* choices = QorDBGridChoices(grid_);
  TQorChoiceItem* choice = choices ? choices->GetItemByDisplayField(field->fieldName()) : nullptr;
  // A choice of one field is in neither group, so it gets a plain edit below, unless its field is
  // a date.
  const bool keyChoice = choice && (choice->Kind == uckLookupFd || choice->Kind == uckTwoDataFd);
  const bool joinChoice = choice && (choice->Kind == uckJoinFd || choice->Kind == uckManual);
  QWidget* editor = nullptr;
  if (keyChoice || isDateTimeType(field->dataType())) {
    // The data-aware choice edit; a date-time field without a choice drops
    // down the calendar.
    auto* edit = new TQorDBEdit(box);
    edit->SetDataSource(grid_->GetDataSource(), field->fieldName());
    edit->SetShowDropDownBtn(true);
    if (choice) {
      TQorChoiceObj& obj = edit->QorChoiceObj();
      // The edit shares the grid choice's data set and does not copy it. The lambdas below hold a
      // raw pointer to that choice, so the choice has to outlive the edit.
      obj.ChoiceDataSet = choice->ChoiceDataSet;
      obj.ChoiceDisplayField = choice->ChoiceDisplayField;
      obj.ChoiceKeyField = choice->ChoiceKeyField;
      obj.KeyField = choice->KeyField;
      obj.Kind = choice->Kind;
      obj.SimpleView = choice->SimpleView;
      // The grid's handlers get the grid's choice, whose choice data set the edit uses.
      if (auto fill = choice->ForFillChDataSet)
        obj.ForFillChDataSet = [fill, choice](TQorChoiceObj&) { fill(*choice); };
      if (auto fill = choice->ForFillInactiveChDataSet)
        obj.ForFillInactiveChDataSet = [fill, choice](TQorChoiceObj&, bool& stay) { fill(*choice, stay); };
      if (auto push = choice->OnCtrlBtnClick)
        edit->OnPushBtnClick = [push, choice](TQorDBEdit&) { push(*choice); };
      edit->SetShowPushBtn(bool(edit->OnPushBtnClick));
    }
    editor = edit;
  } else if (joinChoice) {
    // Holds the key of the choice's key field and shows the field's text.
    auto* edit = new TQorEdit(box);
    // Bound to the key field, while PanelEditFieldName names the field whose text is shown. Code
    // that deals with the text must use the second name, and code that deals with the key the
    // first.
    edit->SetDataSource(grid_->GetDataSource(), choice->KeyField);
    edit->PanelEditFieldName = field->fieldName();
    edit->SetShowDropDownBtn(true);
    // The two callbacks record a pick or a clearing as pending, which keeps edits of the same key
    // on other pages in step.
    edit->SetPanelEditUEChObAfterChoice([this](TQorEdit& e) { QorEditAfterChoice(e); });
    edit->SetPanelEditUEChObAfterClear([this](TQorEdit& e) { QorEditAfterClear(e); });
    TQorEditChoiceObj& obj = edit->QorEditChoiceObj();
    obj.ChoiceDataSet = choice->ChoiceDataSet;
    obj.ChoiceDisplayField = choice->ChoiceDisplayField;
    obj.ChoiceKeyField = choice->ChoiceKeyField;
    obj.SimpleView = choice->SimpleView;
    if (auto fill = choice->ForFillChDataSet)
      obj.ForFillChDataSet = [fill, choice](TQorEditChoiceObj*, TQorEdit*) { fill(*choice); };
    if (auto fill = choice->ForFillInactiveChDataSet)
      obj.ForFillInactiveChDataSet = [fill, choice](TQorEditChoiceObj*, TQorEdit*, bool& stay) {
        fill(*choice, stay);
      };
    if (choice->Kind == uckManual) {
      if (auto update = choice->OnManualUpdate)
        obj.OnManualUpdate = [update, choice](TQorEditChoiceObj&, const QVariant& key, const QVariant& display) {
          update(*choice, key, display);
        };
      if (auto clear = choice->OnManualClear)
        obj.OnManualClear = [clear, choice](TQorEditChoiceObj&) { clear(*choice); };
      edit->PanelEditManualMode = true;
    }
    if (auto push = choice->OnCtrlBtnClick)
      edit->OnPushBtnClick = [push, choice](TQorEdit&) { push(*choice); };
    edit->SetShowPushBtn(bool(edit->OnPushBtnClick));
    editor = edit;
  } else {
    // A plain data-aware edit (no choice, or a choice of one field).
    auto* edit = new TQorDBEdit(box);
    edit->SetDataSource(grid_->GetDataSource(), field->fieldName());
    edit->SetShowDropDownBtn(false);
    editor = edit;
  }
  editor->setGeometry(left, top + 15, editWidth, 21);
  // Lets eventFilter see the edit's key presses before the edit does, for the navigator shortcuts.
  editor->installEventFilter(this);
  // The row is full after its third field: fields 0 to 2 sit at top 5, fields 3 to 5 at 47.
  if (count % 3 == 2)
    top += kRowStep;
  ++count;
  // The width is fixed at 529 + 250 + 9 = 788. The height reaches 57 pixels below top, enough for
  // the 36 of a row begun there; after three fields top is 47 and the height 104.
  box->setMinimumSize(kLeft[2] + kLabelWidth + 9, top + kRowStep + 15);
}

// Builds the page on its first visit and refreshes its edits on each one. The last three calls
// depend on their order: LoadQorEditData puts in what the data set holds, then ApplyQorEditValues
// lays the pending picks over it.
void TQorDBGridPanelEdit::PageControl1Change()
{
  const int page = PageControl1->currentIndex();
  QWidget* w = PageControl1->currentWidget();
  if (!w || !grid_)
    return;
  if (!w->findChild<TQorScrollBox*>()) {
    // A scroll box filling the page, without border, on the page's background.
    auto* area = new TQorScrollBox(w);
    area->setFrameShape(QFrame::NoFrame);
    area->setBackgroundRole(QPalette::Window);
    auto* box = new QWidget;
    area->setWidget(box);
    // The box keeps its own size, so the area scrolls when the window is smaller instead of
    // squeezing the edits.
    area->setWidgetResizable(false);
    w->layout()->addWidget(area);
    int top = kFirstTop, count = 0;
    DataSet* ds = grid_->GetDataSet();
    const int tag = PageTag(page);
    if (ds && tag == -2) {
      for (int i = 0; i < ds->fieldCount(); ++i)
        if (ds->field(i)->visible)
          AddFieldInPage(box, ds->field(i), 250, top, count);
    } else if (ds && tag == -1) {
      // A column for which the model gives no field is left out and takes up no position.
      for (int c = 0; c < grid_->ColumnCount(); ++c)
        if (Field* f = grid_->Model()->fieldAt(c))
          AddFieldInPage(box, f, grid_->columnWidth(c), top, count);
    } else if (ds) {
      const QorXmlNode* views = grid_->GridViews();
      const QList<QorXmlNode*> list = views ? views->childElements() : QList<QorXmlNode*>();
      // The range test covers a list of views that has become shorter since the tabs were made. A
      // view column is used when the data set has a field of exactly that name, letter case
      // included; a Width that is not a number reads as 0 and ends up as 65.
      if (tag >= 0 && tag < list.size())
        if (const QorXmlNode* cols = list[tag]->firstChildElement(QStringLiteral("Columns")))
          for (const QorXmlNode* c : cols->childElements())
            if (Field* f = ds->findField(c->name()); f && f->fieldName() == c->name())
              AddFieldInPage(box, f, c->attribute(QStringLiteral("Width")).toInt(), top, count);
    }
    box->resize(box->minimumSize());
  }
  SetReadOnlyControls();
  LoadQorEditData();
  ApplyQorEditValues();
}

// Touches the edits of the current page alone, so it has to run again on a page change.
void TQorDBGridPanelEdit::SetReadOnlyControls()
{
  if (!grid_)
    return;
  const bool ro = grid_->ReadOnly();
  DBNavigator1->SetVisibleButtons(!ro);
  btnSave->setVisible(!ro);
  setWindowTitle(ro ? QStringLiteral("Визуализация в панел") : QStringLiteral("Редакция в панел"));
  // A read-only grid locks every field; otherwise the grid's optional callback decides field by
  // field, and without one the field can be edited.
  const auto readOnly = [this, ro](const QString& fieldName) {
    return ro || (grid_->PanelEditReadOnlyField && grid_->PanelEditReadOnlyField(fieldName));
  };
  const int page = PageControl1->currentIndex();
  for (TQorDBEdit* e : PageEdits(page))
    e->SetReadOnly(readOnly(e->DataField()));
  // The callback is asked about the shown field, not about the key field this edit is bound to.
  for (TQorEdit* e : PageQorEdits(page))
    e->SetReadOnly(readOnly(e->PanelEditFieldName));
}

// Overwrites key and text of the current page's join edits from the data set, pending picks
// included, so ApplyQorEditValues must follow where those are to stay visible. A null key becomes
// an invalid QVariant.
void TQorDBGridPanelEdit::LoadQorEditData()
{
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  if (!ds || !ds->active())
    return;
  for (TQorEdit* e : PageQorEdits(PageControl1->currentIndex())) {
    Field* key = ds->findField(e->DataField());
    Field* text = ds->findField(e->PanelEditFieldName);
    e->KeyValue = key && !key->isNull() ? key->value() : QVariant();
    e->setText(text ? text->asString() : QString());
  }
}

// A field with no line and a field with an empty text both give an empty string, so an edit whose
// pending text was removed is shown blank.
QString TQorDBGridPanelEdit::pendingText(const QString& fieldName) const
{
  const QString prefix = fieldName + QLatin1Char('=');
  for (const QString& line : pendingTexts_)
    if (line.startsWith(prefix))
      return line.mid(prefix.size());
  return QString();
}

void TQorDBGridPanelEdit::removePendingText(const QString& fieldName)
{
  const QString prefix = fieldName + QLatin1Char('=');
  pendingTexts_.removeIf([&prefix](const QString& line) { return line.startsWith(prefix); });
}

// The old line goes first, which keeps one line per field; pendingText stops at the first match
// and would otherwise return the outdated text.
void TQorDBGridPanelEdit::setPendingText(const QString& fieldName, const QString& text)
{
  removePendingText(fieldName);
  pendingTexts_ << fieldName + QLatin1Char('=') + text;
}

// Calls fn for each join or manual choice with the edit's key field and choice data set. Several
// columns can hang on one key: with CityID behind both a name and a code column, one pick has to
// renew both texts.
template <typename Fn> void TQorDBGridPanelEdit::forJoinChoicesOf(TQorEdit& edit, Fn&& fn)
{
  TQorDBGridChoices* choices = QorDBGridChoices(grid_);
  if (!choices)
    return;
  for (int i = 0; i < choices->ChoiceCount(); ++i) {
    TQorChoiceItem* c = choices->Choice(i);
    if ((c->Kind == uckJoinFd || c->Kind == uckManual) && c->KeyField == edit.DataField() &&
        c->ChoiceDataSet == edit.QorEditChoiceObj().ChoiceDataSet)
      fn(*c);
  }
}

// Must run while the list still stands on the picked record, because the texts of join choices are
// read from there.
void TQorDBGridPanelEdit::QorEditAfterChoice(TQorEdit& edit)
{
  pendingKeys_.SetValue(edit.DataField(), edit.KeyValue);
  forJoinChoicesOf(edit, [this, &edit](TQorChoiceItem& c) {
    QString text;
    // A manual choice takes the text now in the edit. For a join choice each column reads its own
    // display field, and a closed list or a missing field gives an empty text.
    if (c.Kind == uckManual) {
      text = edit.text();
    } else if (DataSet* list = c.ChoiceDataSet; list && list->active()) {
      if (Field* f = list->findField(c.ChoiceDisplayField))
        text = f->asString();
    }
    setPendingText(c.DisplayField, text);
  });
  ApplyQorEditValues();
}

void TQorDBGridPanelEdit::QorEditAfterClear(TQorEdit& edit)
{
  // The key is stored as an empty value, not removed: ApplyQorEditValues skips keys it does not
  // find, and the old value from the data set would come back on a page change.
  pendingKeys_.SetValue(edit.DataField(), QVariant());
  forJoinChoicesOf(edit, [this](TQorChoiceItem& c) { removePendingText(c.DisplayField); });
  ApplyQorEditValues();
}

void TQorDBGridPanelEdit::ApplyQorEditValues()
{
  for (TQorEdit* e : PageQorEdits(PageControl1->currentIndex())) {
    const int at = pendingKeys_.IndexOfKey(e->DataField());
    // Nothing is pending for this key, so the edit keeps what LoadQorEditData gave it.
    if (at < 0)
      continue;
    const QVariant key = pendingKeys_.GetItem(at).value;
    // Key and text are compared first, so an edit that already agrees is not set again.
    if (e->KeyValue != key)
      e->KeyValue = key;
    const QString text = pendingText(e->PanelEditFieldName);
    if (e->text() != text)
      e->setText(text);
  }
}

void TQorDBGridPanelEdit::commitEdits()
{
  // A changed edit writes its text (the one in use, and any other left
  // changed); a conversion error propagates and the text stays.
  for (int p = 0; p < PageControl1->count(); ++p)
    for (TQorDBEdit* e : PageEdits(p))
      if (e->isModified() && !e->isReadOnly()) {
        // A text that does not convert stays in the edit, still changed.
        const QString typed = e->text();
        // The exception is passed on so that the caller neither posts nor moves to another row.
        try {
          e->UpdateData();
        } catch (...) {
          // Setting the text of a line edit clears its changed mark, so the mark is set again
          // afterwards; without it the next commitEdits would skip this edit and the typed text
          // would be lost.
          e->setText(typed);
          e->setModified(true);
          throw;
        }
      }
}

// Works in the order commit, act, refresh, forget pending picks. An exception in the first steps
// leaves through the catch block, before the pending picks are cleared.
void TQorDBGridPanelEdit::DBNavigator1Click(TQorPanelNavigator::TNavigateBtn button)
{
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  if (!ds || !ds->active())
    return;
  using B = TQorPanelNavigator;
  try {
    commitEdits();
    switch (button) {
    // checkBrowseMode comes before each move and before the insert, so the row under edit is
    // settled while the data set still stands on it.
    case B::nbFirst: ds->checkBrowseMode(); ds->first(); break;
    case B::nbPrior: ds->checkBrowseMode(); ds->prior(); break;
    case B::nbNext: ds->checkBrowseMode(); ds->next(); break;
    case B::nbLast: ds->checkBrowseMode(); ds->last(); break;
    case B::nbInsert: ds->checkBrowseMode(); ds->insert(); break;
    case B::nbPost:
      if (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)
        ds->post();
      break;
    case B::nbCancel: ds->cancel(); break;
    default: break;
    }
    // The edits show the row they now stand on (a cancel restores the old values).
    for (int p = 0; p < PageControl1->count(); ++p)
      for (TQorDBEdit* e : PageEdits(p)) {
        // Clearing the mark after the refresh keeps the next commitEdits from writing back a text
        // the user did not type. Pages not built yet have no edits and are passed over.
        e->ShowFieldText();
        e->setModified(false);
      }
  } catch (const std::exception& e) {
    // The texts stay as typed; the row stays where it was, and so do the
    // join edits with their pending choices.
    ShowExceptionMsg(e);
    return;
  }
  // Asked again after a move, since the callback's answer may depend on the row.
  if (button <= B::nbLast)
    SetReadOnlyControls();
  // Not needed after a post, where the join edits already show what was picked.
  if (button <= B::nbInsert || button == B::nbCancel)
    LoadQorEditData();
  // The picks belong to the row just saved, cancelled or left; if kept, ApplyQorEditValues would
  // show them on the next row.
  pendingKeys_.Clear();
  pendingTexts_.clear();
}

bool TQorDBGridPanelEdit::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && (qobject_cast<TQorDBEdit*>(watched) || qobject_cast<TQorEdit*>(watched))) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Other modifier bits, such as the keypad's, are masked out so that they do not spoil the
    // comparison. Ctrl+Shift+PageUp does not count as Ctrl alone and moves to the previous row.
    const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = m == Qt::ControlModifier; // the Ctrl key alone
    using B = TQorPanelNavigator;
    int button = -1;
    switch (k->key()) {
    case Qt::Key_PageUp: button = ctrl ? B::nbFirst : B::nbPrior; break;
    case Qt::Key_PageDown: button = ctrl ? B::nbLast : B::nbNext; break;
    case Qt::Key_Insert: button = B::nbInsert; break;
    case Qt::Key_S:
      // A plain S leaves button at -1 and reaches the edit as typed text.
      if (ctrl)
        button = B::nbPost;
      break;
    case Qt::Key_Escape: button = B::nbCancel; break;
    default: break;
    }
    if (button >= 0) {
      // Each key acts as a click of its navigator button (a viewer has only the moves).
      QToolButton* b = DBNavigator1->Button(B::TNavigateBtn(button));
      // isHidden reports the button's own state, as set by SetVisibleButtons, whereas isVisible
      // would also depend on its parents.
      if (!b->isHidden())
        DBNavigator1Click(B::TNavigateBtn(button));
      // The key is consumed even when its button is hidden, so Escape in an edit does not reach
      // the dialog and close it.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TQorDBGridPanelEdit::btnSaveClick()
{
  // Takes the focus out of the edit in use before its text is committed.
  TopPanel->setFocus();
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  try {
    commitEdits();
    if (ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert))
      ds->post();
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return;
  }
  // close() comes back through closeQuery, which has nothing to ask once the post has taken the
  // data set out of its edit state.
  close();
}

// Returns true when the form may close. A text that cannot be converted, the Cancel answer and a
// failed post or cancel each keep it open.
bool TQorDBGridPanelEdit::closeQuery()
{
  DataSet* ds = grid_ ? grid_->GetDataSet() : nullptr;
  try {
    commitEdits();
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return false;
  }
  // Tested after commitEdits, so that a text typed just before closing counts as a change the user
  // is asked about.
  if (!ds || (ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert))
    return true;
  const int answer = MessageDlgQor(QStringLiteral("Да се запишат ли направените промените?"), mtConfirmation,
                                   mbYes | mbNo | mbCancel, 0);
  if (answer == mrCancel)
    return false;
  try {
    if (answer == mrYes) {
      TopPanel->setFocus();
      ds->post();
    } else {
      ds->cancel();
    }
  } catch (const std::exception& e) {
    // The row stays in edit state and the form open.
    ShowExceptionMsg(e);
    return false;
  }
  return true;
}

// The base handler goes on to reject() and so to done(), which calls closeQuery a second time. By
// then the row has been posted or cancelled, so the question does not appear twice.
void TQorDBGridPanelEdit::closeEvent(QCloseEvent* event)
{
  if (closeQuery())
    QDialog::closeEvent(event);
  else
    event->ignore();
}

// accept() and reject() end here without a close event, so the same question is asked; returning
// before the base call keeps the dialog open.
void TQorDBGridPanelEdit::done(int result)
{
  if (!closeQuery())
    return;
  QDialog::done(result);
}
