// The colour dialogs of the grid and the font-and-colour sets.

#include "QorDBGridConditionSettingsU.h"

#include "DSetChFieldsU.h"
#include "DriftCtrlSetU.h"
#include "FontColorSetU.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "QorDialogs.h"
#include "QorListView.h"
#include "QorTranslatePanel.h"
#include "QorXmlNode.h"
#include "StoreForm.h"
#include "UStatusBarSec.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace Internal::QorDBGridConditionSettingsImpl {

// The sets in the drift control set: one frame per set, named by the set,
// preset with the set's font, font colour and colour and with its defaults;
// on OK each set reads its frame back by that name.
bool runSetsDialog(QWidget* parent, const QString& caption, std::vector<TGridFontColorSet>& sets)
{
  // The frames are found again by object name, so the set names must be unique. Cancelling returns
  // false and leaves the caller's sets unchanged.
  TDriftCtrlSet dlg(parent);
  dlg.setWindowTitle(caption);
  for (const TGridFontColorSet& s : sets) {
    TFrFontColorSet* frame = dlg.AddFontColorSet(s.Caption);
    frame->setObjectName(s.Name);
    frame->SetFontA(s.Font);
    frame->SetFontColorA(s.FontColor);
    frame->SetColorA(s.Color);
    frame->SetDefaultFont(s.DefaultFont);
    frame->SetDefaultFontColor(s.DefaultFontColor);
    frame->SetDefaultColor(s.DefaultColor);
  }
  if (dlg.exec() != QDialog::Accepted)
    return false;
  // A set whose frame is not found keeps the values it came with.
  for (TGridFontColorSet& s : sets)
    if (const TFrFontColorSet* frame = dlg.GetFontColorSetByName(s.Name)) {
      s.Font = frame->GetFontA();
      s.FontColor = frame->GetFontColorA();
      s.Color = frame->GetColorA();
    }
  return true;
}

// One field of the data set in the field chooser, listed by display label.
QString chooseField(QWidget* parent, DataSet* ds) { return ChooseDataSetField(parent, ds); }

QFont gridFont(const TQorDBGrid& g)
{
  return g.font();
}
QColor gridFontColor(const TQorDBGrid& g)
{
  return g.palette().color(QPalette::Text);
}

// A target element when the set differs from the grid; nullptr otherwise.
std::unique_ptr<QorXmlNode> targetOf(const TQorDBGrid& g, const TGridFontColorSet& s, const QString& name)
{
  // Colour, font family, size, four style flags and font colour decide whether a set differs, and
  // they are what is stored. A set equal to the grid produces no element, so it goes on following
  // the grid when the grid's own look changes.
  const QFont gf = gridFont(g);
  const bool same = s.Color == g.GridColor() && s.Font.family() == gf.family() &&
                    s.Font.pointSize() == gf.pointSize() && s.Font.bold() == gf.bold() &&
                    s.Font.italic() == gf.italic() && s.Font.underline() == gf.underline() &&
                    s.Font.strikeOut() == gf.strikeOut() && s.FontColor == gridFontColor(g);
  if (same)
    return nullptr;
  auto e = std::make_unique<QorXmlNode>(name);
  // Colours are stored as TColor integers, and presetFrom turns them back with the grid's palette.
  e->setAttribute(QStringLiteral("Color"), int(QColorToTColor(s.Color)));
  e->setAttribute(QStringLiteral("FontName"), s.Font.family());
  e->setAttribute(QStringLiteral("FontSize"), s.Font.pointSize());
  e->setAttribute(QStringLiteral("FontBold"), s.Font.bold());
  e->setAttribute(QStringLiteral("FontItalic"), s.Font.italic());
  e->setAttribute(QStringLiteral("FontUnderline"), s.Font.underline());
  e->setAttribute(QStringLiteral("FontStrikeOut"), s.Font.strikeOut());
  e->setAttribute(QStringLiteral("FontColor"), int(QColorToTColor(s.FontColor)));
  e->setAttribute(QStringLiteral("FontCharset"), 204);
  return e;
}

// A set preset from a target element (absent attributes: the grid's values).
void presetFrom(const TQorDBGrid& g, TGridFontColorSet& s, const QorXmlNode* e)
{
  // Starts from the grid's current look, both as the defaults and as the values, and then lays the
  // element's attributes over the values. Without an element the set therefore shows exactly what
  // the grid shows.
  const QFont gf = gridFont(g);
  s.DefaultFont = gf;
  s.DefaultFontColor = gridFontColor(g);
  s.DefaultColor = g.GridColor();
  s.Font = gf;
  s.FontColor = s.DefaultFontColor;
  s.Color = s.DefaultColor;
  if (!e)
    return;
  s.Color = TColorToQColor(TColor(GetValueByXML(e, QStringLiteral("Color"), QColorToTColor(s.Color)).toLongLong()),
                           g.palette());
  s.Font.setFamily(GetValueByXML(e, QStringLiteral("FontName"), gf.family()).toString());
  // QFont reports a point size of -1 when its size was given in pixels, and setPointSize needs a
  // positive number, so other values leave the grid's size in place.
  const int size = GetValueByXML(e, QStringLiteral("FontSize"), gf.pointSize()).toInt();
  if (size > 0)
    s.Font.setPointSize(size);
  if (GetValueByXMLBool(e, QStringLiteral("FontBold"), gf.bold()))
    s.Font.setBold(true);
  if (GetValueByXMLBool(e, QStringLiteral("FontItalic"), gf.italic()))
    s.Font.setItalic(true);
  if (GetValueByXMLBool(e, QStringLiteral("FontUnderline"), gf.underline()))
    s.Font.setUnderline(true);
  if (GetValueByXMLBool(e, QStringLiteral("FontStrikeOut"), gf.strikeOut()))
    s.Font.setStrikeOut(true);
  s.FontColor = TColorToQColor(
      TColor(GetValueByXML(e, QStringLiteral("FontColor"), QColorToTColor(s.FontColor)).toLongLong()), g.palette());
}

// The object name depends on the caption: "Отказ" gives btnCancel and any other caption gives
// btnOK, including the clear button of the dialog below.
QPushButton* button(const QString& caption, QWidget* parent)
{
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(caption == QStringLiteral("Отказ") ? QStringLiteral("btnCancel") : QStringLiteral("btnOK"));
  return b;
}

} // namespace Internal::QorDBGridConditionSettingsImpl

using namespace Internal::QorDBGridConditionSettingsImpl;

// Returns a reference to the stored function, so a caller can assign another one and replace the
// dialog; SetCurrentRuleVisualSettings goes through it.
TRunGridFontColorSets& RunGridFontColorSets()
{
  static TRunGridFontColorSets run = runSetsDialog;
  return run;
}

// Replaceable in the same way; InsertField calls it to let the user pick a field.
TChooseOneGridField& ChooseOneGridField()
{
  static TChooseOneGridField choose = chooseField;
  return choose;
}

// Writes a VisualSettings element with one child per set that differs from the grid, named
// AllCells or after the field. A set for which fieldOfSet returns an empty name is left out, and
// if no set differs the root has no children.
QString VisualSettingsFromSets(const TQorDBGrid& grid, const std::vector<TGridFontColorSet>& sets,
                               const std::function<QString(const TGridFontColorSet&)>& fieldOfSet)
{
  QorXmlNode root(QStringLiteral("VisualSettings"));
  for (const TGridFontColorSet& s : sets) {
    const QString name = s.Name == QStringLiteral("FrSetAll") ? QStringLiteral("AllCells") : fieldOfSet(s);
    if (name.isEmpty())
      continue;
    if (auto e = targetOf(grid, s, name))
      root.appendChild(std::move(e));
  }
  return root.toString();
}

// Does the reverse of VisualSettingsFromSets: builds the list of sets for the dialog, each preset
// from its element in the settings text. Empty settings are not parsed, and the sets then show the
// grid's own look.
std::vector<TGridFontColorSet> VisualSettingsSets(const TQorDBGrid& grid, const QString& settings)
{
  std::unique_ptr<QorXmlNode> doc;
  if (!settings.isEmpty())
    doc = QorXmlNode::parse(settings);
  std::vector<TGridFontColorSet> sets;
  // The set for all cells comes first and is there even when the grid has no data set.
  TGridFontColorSet all;
  all.Caption = QStringLiteral("Всички полета");
  all.Name = QStringLiteral("FrSetAll");
  presetFrom(grid, all, doc ? doc->firstChildElement(QStringLiteral("AllCells")) : nullptr);
  sets.push_back(all);
  if (DataSet* ds = grid.GetDataSet())
    for (int i = 0; i < ds->fieldCount(); ++i) {
      Field* f = ds->field(i);
      // Hidden fields are skipped but still counted. With fields 0, 1 and 2 and field 1 hidden,
      // the names are FrSet0 and FrSet2, so the number remains the field's index in the data set.
      if (!f->visible)
        continue;
      TGridFontColorSet s;
      s.Caption = f->displayLabel();
      s.Name = QStringLiteral("FrSet") + QString::number(i);
      // The element is looked up by field name, so stored settings still find their field after
      // the fields change order; the index serves only while the sets are in use.
      presetFrom(grid, s, doc ? doc->firstChildElement(f->fieldName()) : nullptr);
      sets.push_back(s);
    }
  return sets;
}

// Turns a set's name back into its field, so the data set must keep its field order between
// VisualSettingsSets and this call.
QString VisualSettingsSetField(const TQorDBGrid& grid, const TGridFontColorSet& set)
{
  DataSet* ds = grid.GetDataSet();
  if (!ds || !set.Name.startsWith(QStringLiteral("FrSet")) || set.Name == QStringLiteral("FrSetAll"))
    return QString();
  bool ok = false;
  // Drops the five letters of "FrSet", so "FrSet12" gives index 12. A rest that is no number, or
  // an index beyond the fields, gives an empty name, and the set is then left out of the settings.
  const int i = set.Name.mid(5).toInt(&ok);
  return ok && i >= 0 && i < ds->fieldCount() ? ds->field(i)->fieldName() : QString();
}

// ---- usage and clear dialogs ----

TQorDBGridColorAndFontSettings::TQorDBGridColorAndFontSettings(QWidget* parent) : QDialog(parent)
{
  // The form just collects two choices; the caller reads the boxes after the dialog is accepted.
  setObjectName(QStringLiteral("QorDBGridColorAndFontSettings"));
  setWindowTitle(QStringLiteral("Използване на настройки за цветове и шрифтове"));
  CBRowSettings = new QCheckBox(QStringLiteral("По редове"), this);
  CBRowSettings->setObjectName(QStringLiteral("CBRowSettings"));
  CBConditionSettings = new QCheckBox(QStringLiteral("По условия"), this);
  CBConditionSettings->setObjectName(QStringLiteral("CBConditionSettings"));
  btnOK = button(QStringLiteral("Потвърди"), this);
  btnCancel = button(QStringLiteral("Отказ"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(CBRowSettings);
  main->addWidget(CBConditionSettings);
  main->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOK);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TQorDBGridColorAndFontClear::TQorDBGridColorAndFontClear(QWidget* parent) : QDialog(parent)
{
  // Clears nothing by itself: the four boxes are independent of each other, and the caller acts on
  // them after the dialog is accepted.
  setObjectName(QStringLiteral("QorDBGridColorAndFontClear"));
  setWindowTitle(QStringLiteral("Зачистване на настройки за цветове и шрифтове"));
  CBColumns = new QCheckBox(QStringLiteral("По колони"), this);
  CBRows = new QCheckBox(QStringLiteral("По редове"), this);
  CBConditions = new QCheckBox(QStringLiteral("По условия"), this);
  CBRowsNotFound = new QCheckBox(QStringLiteral("По редове - неоткрити редове"), this);
  btnClear = button(QStringLiteral("Зачистване"), this);
  btnCancel = button(QStringLiteral("Отказ"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnClear);
  buttons->addWidget(btnCancel);
  auto* main = new QVBoxLayout(this);
  for (QCheckBox* c : {CBColumns, CBRows, CBConditions, CBRowsNotFound})
    main->addWidget(c);
  main->addLayout(buttons);
  connect(btnClear, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnClear);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- condition rules form ----

TQorDBGridConditionSettings::TQorDBGridConditionSettings(TQorDBGrid* owner, QWidget* parent)
    : QDialog(parent), owner_(owner)
{
  setObjectName(QStringLiteral("QorDBGridConditionSettings"));
  setWindowTitle(QStringLiteral("Настройки на условия"));
  resize(560, 460);
  // A two-row table that translates the rule's 0 or 1 into a word. It is filled before mdRules
  // opens, because the ActiveName lookup reads from it.
  mdActive.addField(QStringLiteral("ID"), FieldType::Integer);
  mdActive.addField(QStringLiteral("Name"), FieldType::WideString, 10);
  mdActive.open();
  for (const auto& [id, name] : {std::pair<int, const char*>{0, "НЕ"}, {1, "ДА"}}) {
    mdActive.append();
    mdActive.fieldByName(QStringLiteral("ID"))->setAsInteger(id);
    mdActive.fieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf8(name));
    mdActive.post();
  }
  // The form edits its own copy of the rules in mdRules. ReadFromGrid fills it from the owner's
  // table and WriteToGrid copies it back, so the grid's rules stay unchanged until WriteToGrid is
  // called.
  Field* name = mdRules.addField(QStringLiteral("Name"), FieldType::WideString, 50);
  name->setDisplayLabel(QStringLiteral("Наименование"));
  mdRules.addField(QStringLiteral("Expression"), FieldType::Memo)->visible = false;
  mdRules.addField(QStringLiteral("Settings"), FieldType::Memo)->visible = false;
  mdRules.addField(QStringLiteral("Active"), FieldType::Integer)->visible = false;
  Field* active = mdRules.addField(QStringLiteral("ActiveName"), FieldType::WideString, 10, FieldKind::Lookup);
  active->setDisplayLabel(QStringLiteral("Активно"));
  active->lookupDataSet = &mdActive;
  active->keyFields = QStringLiteral("Active");
  active->lookupKeyFields = QStringLiteral("ID");
  active->lookupResultField = QStringLiteral("Name");
  // A rule added in the form starts active.
  mdRules.events.onNewRecord = [](DataSet& ds) { ds.fieldByName(QStringLiteral("Active"))->setAsInteger(1); };
  mdRules.open();
  dsRules.setDataSet(&mdRules);

  splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  auto* top = new QWidget(splitter);
  gridRules = new TQorDBGrid(top);
  gridRules->setObjectName(QStringLiteral("gridRules"));
  gridRules->SetDataSource(&dsRules);
  statusBar = new TUStatusBarSec(top, TUStatusBarSec::GridMode);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->SetQorDBGrid(gridRules);
  statusBar->SetShowDBNavigator(true);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(gridRules);
  topLayout->addWidget(statusBar);
  auto* rulesMenu = new QMenu(gridRules);
  rulesMenu->addAction(QStringLiteral("Настройки на цветове и шрифтове"), this,
                       &TQorDBGridConditionSettings::SetCurrentRuleVisualSettings);
  gridRules->PopupMenu = rulesMenu;

  auto* bottom = new QWidget(splitter);
  auto* caption = new QLabel(QStringLiteral("Условия"), bottom);
  translatePanel = new TQorTranslatePanel(bottom);
  translatePanel->setObjectName(QStringLiteral("QorTranslatePanel1"));
  // Called when the panel wants its text, so the translation is made from what the memo holds at
  // that moment, including edits not yet posted.
  translatePanel->OnGetTranslatedText = [this](QObject*, QString& text) { text = TranslatedExpression(); };
  memoExpression = new QPlainTextEdit(bottom);
  memoExpression->setObjectName(QStringLiteral("memoExpression"));
  memoExpression->setFont(QFont(QStringLiteral("Courier New"), 10));
  editorMenu = new QMenu(memoExpression);
  editorMenu->setObjectName(QStringLiteral("pmExpression"));
  QAction* fields = editorMenu->addAction(QStringLiteral("Полета"), this, &TQorDBGridConditionSettings::InsertField);
  editorMenu->addSeparator();
  // The menu shows functions without their brackets but inserts them with brackets: "Round()" is
  // listed as "Round". The text is captured by value because the loop variable is gone when the
  // item is clicked.
  for (const char* text : {"Result:=", "If then else", "Round()", "Abs()"}) {
    const QString t = QString::fromUtf8(text);
    QAction* a = editorMenu->addAction(
        t == QStringLiteral("Round()") || t == QStringLiteral("Abs()") ? t.left(t.size() - 2) : t);
    connect(a, &QAction::triggered, this, [this, t] { InsertText(t); });
  }
  // The commands show only while the current rule has a name, so text cannot be inserted from this
  // menu into a nameless or missing rule.
  connect(editorMenu, &QMenu::aboutToShow, this, [this, fields] {
    const bool named =
        mdRules.active() && !mdRules.isEmpty() && !mdRules.fieldByName(QStringLiteral("Name"))->asString().isEmpty();
    for (QAction* a : editorMenu->actions())
      a->setVisible(named || a->isSeparator());
    (void)fields;
  });
  // With this policy the memo emits a signal on a right click in place of opening its standard
  // edit menu.
  memoExpression->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(memoExpression, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { editorMenu->exec(memoExpression->mapToGlobal(p)); });
  auto* captionRow = new QHBoxLayout;
  captionRow->addWidget(caption);
  captionRow->addStretch();
  captionRow->addWidget(translatePanel);
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  bottomLayout->addLayout(captionRow);
  bottomLayout->addWidget(memoExpression);

  btnOK = button(QStringLiteral("Потвърди"), this);
  btnCancel = button(QStringLiteral("Отказ"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(splitter);
  main->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOK);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // A move to another rule, a change of the data and a change of state can each alter the
  // Expression to be shown, so all three reload the memo.
  connect(&dsRules, &DataSource::scrolled, this, &TQorDBGridConditionSettings::loadMemo);
  connect(&dsRules, &DataSource::dataSetChanged, this, &TQorDBGridConditionSettings::loadMemo);
  connect(&dsRules, &DataSource::stateChanged, this, &TQorDBGridConditionSettings::loadMemo);
  connect(memoExpression, &QPlainTextEdit::textChanged, this, &TQorDBGridConditionSettings::memoChanged);
  storeForm = new TStoreForm(this);
  // Comes last, when the memo, the grid and the connections that loading relies on are in place.
  ReadFromGrid();
}

TQorDBGridConditionSettings::~TQorDBGridConditionSettings()
{
  // dsRules is a member and is destroyed before the child grid, which must therefore be detached
  // first.
  gridRules->SetDataSource(nullptr);
}

void TQorDBGridConditionSettings::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // A dialog can be shown several times; the stored layout is loaded on the first showing only, so
  // later ones keep what the user has arranged since.
  if (!stateLoaded_) {
    stateLoaded_ = true;
    storeForm->Load(OperatorID);
  }
}

// Accepting and rejecting both pass through here, so an open edit is completed and the layout
// saved in either case. The rules are not written to the grid here.
void TQorDBGridConditionSettings::done(int r)
{
  if (mdRules.state() == DataSetState::Edit || mdRules.state() == DataSetState::Insert)
    mdRules.checkBrowseMode();
  storeForm->Save(OperatorID);
  QDialog::done(r);
}

// Shows the current rule's expression, or nothing when there is no rule.
void TQorDBGridConditionSettings::loadMemo()
{
  if (loading_)
    return;
  // setPlainText emits textChanged, and without this flag memoChanged would take the loading for
  // typing and put the rule into edit state.
  loading_ = true;
  const QString text = mdRules.active() && !mdRules.isEmpty()
                           ? mdRules.fieldByName(QStringLiteral("Expression"))->asString()
                           : QString();
  // An unchanged text is not set again, because setPlainText would send the cursor to the start
  // and drop the undo history while the user types.
  if (memoExpression->toPlainText() != text)
    memoExpression->setPlainText(text);
  loading_ = false;
}

// Makes the current rule writable: an empty table gets a new rule, an existing rule goes into
// edit, and a row already being edited or inserted is left as it is.
void TQorDBGridConditionSettings::prepareEdit()
{
  if (mdRules.state() == DataSetState::Browse) {
    if (mdRules.isEmpty())
      mdRules.append();
    else
      mdRules.edit();
  }
}

void TQorDBGridConditionSettings::memoChanged()
{
  if (loading_ || !mdRules.active())
    return;
  // Set before prepareEdit, because entering edit state makes dsRules call loadMemo, which would
  // put the old expression back over what was just typed.
  loading_ = true;
  prepareEdit();
  mdRules.fieldByName(QStringLiteral("Expression"))->setAsString(memoExpression->toPlainText());
  loading_ = false;
}

void TQorDBGridConditionSettings::ReadFromGrid()
{
  // Emptied before the owner's table is examined, so a grid without condition rules gives an empty
  // form and no leftovers.
  mdRules.emptyTable();
  MemDataSet* t = owner_->ConditionSettingsTable();
  if (!t || !t->active())
    return;
  const Field* name = t->findField(QStringLiteral("Name"));
  const Field* expr = t->findField(QStringLiteral("Expression"));
  const Field* settings = t->findField(QStringLiteral("Settings"));
  const Field* on = t->findField(QStringLiteral("TurnedOn"));
  mdRules.disableControls();
  for (int i = 0; i < t->recordCount(); ++i) {
    mdRules.append();
    mdRules.fieldByName(QStringLiteral("Name"))->setValue(t->valueAt(i, name));
    mdRules.fieldByName(QStringLiteral("Expression"))->setValue(t->valueAt(i, expr));
    mdRules.fieldByName(QStringLiteral("Settings"))->setValue(t->valueAt(i, settings));
    const QVariant v = t->valueAt(i, on);
    // Just the value 1 means on; null, 0 or 2 becomes 0, so that the lookup finds one of its two
    // rows.
    mdRules.fieldByName(QStringLiteral("Active"))->setAsInteger(v.isValid() && v.toInt() == 1 ? 1 : 0);
    mdRules.post();
  }
  mdRules.first();
  mdRules.enableControls();
  // Called directly, so that the memo shows the first rule whatever was signalled while the
  // controls were disabled.
  loadMemo();
}

// Replaces the owner's rules with the form's, so rules deleted in the form disappear from the grid
// too.
void TQorDBGridConditionSettings::WriteToGrid()
{
  // Finishes an open edit first, because the rows are copied by index below and the last change
  // has to be among them.
  mdRules.checkBrowseMode();
  if (!owner_->CreateMemConditionVisualSettings())
    return;
  // Fetched after CreateMemConditionVisualSettings has succeeded, since the grid may have had no
  // table until then.
  MemDataSet* t = owner_->ConditionSettingsTable();
  t->disableControls();
  t->emptyTable();
  for (int i = 0; i < mdRules.recordCount(); ++i) {
    t->append();
    const auto value = [&](const char* f) { return mdRules.valueAt(i, mdRules.fieldByName(QString::fromLatin1(f))); };
    t->fieldByName(QStringLiteral("Name"))->setValue(value("Name"));
    t->fieldByName(QStringLiteral("Expression"))->setValue(value("Expression"));
    t->fieldByName(QStringLiteral("Settings"))->setValue(value("Settings"));
    // The field is called Active in the form and TurnedOn in the grid's table; ReadFromGrid maps
    // it the other way.
    t->fieldByName(QStringLiteral("TurnedOn"))->setAsInteger(value("Active").toInt());
    t->post();
  }
  t->enableControls();
}

// Carries the rule's Settings text through the dialog: text to sets, sets to the user, sets back
// to text. Without a current rule, with a nameless one or after a cancel, the row is not touched.
void TQorDBGridConditionSettings::SetCurrentRuleVisualSettings()
{
  if (!mdRules.active() || mdRules.isEmpty())
    return;
  const QString name = mdRules.fieldByName(QStringLiteral("Name"))->asString();
  if (name.isEmpty())
    return;
  std::vector<TGridFontColorSet> sets =
      VisualSettingsSets(*owner_, mdRules.fieldByName(QStringLiteral("Settings"))->asString());
  if (!RunGridFontColorSets()(
          this, QStringLiteral("Настройки на цветове и шрифтове по условие \"") + name + QLatin1Char('"'), sets))
    return;
  const QString doc = VisualSettingsFromSets(
      *owner_, sets, [this](const TGridFontColorSet& s) { return VisualSettingsSetField(*owner_, s); });
  // Reached only after the user confirms, so a cancelled dialog does not leave the rule in edit
  // state.
  prepareEdit();
  mdRules.fieldByName(QStringLiteral("Settings"))->setAsString(doc);
  // Posts the whole row at once, which also stores an expression change still pending on the same
  // rule.
  mdRules.post();
}

// Writes to the memo alone: the insertion emits textChanged, and memoChanged copies the result
// into the rule. Text goes in at the cursor and replaces a selection.
void TQorDBGridConditionSettings::InsertText(const QString& text)
{
  // Done before the insertion, so that a reload of the memo set off by the change of state cannot
  // wipe out the new text.
  prepareEdit();
  memoExpression->insertPlainText(text);
}

void TQorDBGridConditionSettings::InsertField()
{
  const QString field = ChooseOneGridField()(this, owner_->GetDataSet());
  // An empty name means that no field was chosen, and the memo stays as it is.
  if (!field.isEmpty())
    InsertText(field);
}

// Hands TranslateFormula the memo's text with one "name=label" entry per field, such as
// "Price=Цена". Without a data set the list is empty.
QString TQorDBGridConditionSettings::TranslatedExpression() const
{
  QStringList names;
  if (DataSet* ds = owner_->GetDataSet())
    for (int i = 0; i < ds->fieldCount(); ++i)
      names << ds->field(i)->fieldName() + QLatin1Char('=') + ds->field(i)->displayLabel();
  return TranslateFormula(memoExpression->toPlainText(), names);
}
