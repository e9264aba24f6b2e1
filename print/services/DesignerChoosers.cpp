/*
 * Lets the user pick a code, a work place or a variable name and puts the resulting text where the
 * designer is typing. ChooseFieldsOrParams builds the dialog, fills its in-memory table with one
 * row per field, runs it modally and passes the chosen codes to InsertTextAtCaret, as
 * InsertGetWPForBlankCall does with its call. The menu works in two steps: FillVariablesMenu
 * reports a clicked tag, and GetVariableNameForMenuItem turns a tag into a name. The user-variable
 * dialog behind tag 11 is a callback held in one function-local static, so SetUserVariableDialog
 * must have run before that tag can give a name.
 */
#include "DesignerChoosers.h"

#include "DataSource.h"
#include "DescriptionCodes.h"
#include "DSetChFieldsU.h"
#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "GlobalUFiles.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "QorDBNavigator.h"
#include "QorDialogs.h"
#include "QorListView.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"
#include "StoreForm.h"
#include "UStatusBarSec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace Internal::DesignerChoosersImpl {

void insertIntoEdit(QLineEdit* edit, const QString& text)
{
  // insert() replaces the selection and leaves the caret after the text.
  edit->insert(text);
}

// Gives the word shown in the type column. Integer, date and text types are grouped under one word
// each, so for instance Float and Currency read the same; a type outside these groups shows its
// own type name.
QString typeWord(const Field* f)
{
  const FieldType t = f->dataType();
  if (isIntegerType(t))
    return QStringLiteral("Цяло число");
  if (t == FieldType::Float || t == FieldType::Currency)
    return QStringLiteral("Реално число");
  if (isDateTimeType(t))
    return QStringLiteral("Дата");
  if (t == FieldType::String || t == FieldType::WideString)
    return QStringLiteral("Текст");
  return f->typeName();
}

TUserVariableDialog& userVariableDialog()
{
  // Created on first use and shared by the setter and the menu lookup. It starts empty, which
  // callers must test before calling it.
  static TUserVariableDialog dialog;
  return dialog;
}

} // namespace Internal::DesignerChoosersImpl

bool InsertTextAtCaret(QWidget* target, const QString& text)
{
  using namespace Internal::DesignerChoosersImpl;
  // QPlainTextEdit and QTextEdit are unrelated classes in Qt, so each memo kind needs its own
  // cast.
  if (auto* memo = qobject_cast<QPlainTextEdit*>(target)) {
    memo->textCursor().insertText(text);
    return true;
  }
  if (auto* memo = qobject_cast<QTextEdit*>(target)) {
    memo->textCursor().insertText(text);
    return true;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(target)) {
    insertIntoEdit(edit, text);
    return true;
  }
  if (auto* grid = qobject_cast<TQorDBGrid*>(target)) {
    DataSet* ds = grid->GetDataSet();
    Field* field = grid->SelectedField();
    // Without an open data set and a selected field nothing has been touched yet, and false tells
    // the caller that the text was not inserted.
    if (!ds || !ds->active() || !field)
      return false;
    // A row already being edited or inserted keeps its state, so values typed into it so far stay
    // part of the same change.
    if (ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert)
      ds->edit();
    // With an open cell editor the field takes the editor's whole text, not just the inserted
    // part, so both hold the same value. With the caret in the middle of "abcd", inserting "X"
    // makes the field "abXcd". Without an editor the inserted text replaces the field's value.
    if (QLineEdit* editor = grid->InplaceEditor()) {
      insertIntoEdit(editor, text);
      field->setText(editor->text());
    } else {
      field->setAsString(text);
    }
    return true;
  }
  return false;
}

TChoiceFieldsOrParams::TChoiceFieldsOrParams(int kind, QWidget* parent)
    : QDialog(parent), mem(std::make_unique<MemDataSet>()), kind_(kind)
{
  setObjectName(QStringLiteral("ChoiceFieldsOrParams"));
  setWindowTitle(kind == 0 ? QStringLiteral("Избор на полета") : QStringLiteral("Избор на параметри"));
  resize(870, 496);

  // Adds a column to the row table and returns it, so that the call can go on to set further
  // properties, as the ID column does to hide itself.
  const auto add = [this](const QString& name, FieldType type, int size, const QString& label) {
    Field* f = mem->addField(name, type, size);
    f->setDisplayLabel(label);
    return f;
  };
  add(QStringLiteral("ID"), FieldType::Integer, 0, QString())->visible = false;
  add(QStringLiteral("DisplayLabel"), FieldType::WideString, 200, QStringLiteral("Потребителско име"));
  add(QStringLiteral("SysCode1"), FieldType::WideString, 200, QStringLiteral("Код за стойност"));
  add(QStringLiteral("SysCode2"), FieldType::WideString, 200, QStringLiteral("Код за потребителско име"));
  add(QStringLiteral("Type"), FieldType::WideString, 30, QStringLiteral("Тип"));
  add(QStringLiteral("Category"), FieldType::WideString, 200, QStringLiteral("Категория"));
  add(QStringLiteral("Code"), FieldType::WideString, 20, QStringLiteral("Код"));
  mem->open();
  // The source wraps the raw pointer of mem, so mem has to exist first and the controls below
  // attach to the source.
  source_ = std::make_unique<DataSource>(mem.get());

  auto* top = new QHBoxLayout;
  auto* kindColumn = new QVBoxLayout;
  kindColumn->addWidget(new QLabel(QStringLiteral("Тип"), this));
  cbKind = new QComboBox(this);
  cbKind->setObjectName(QStringLiteral("cbKind"));
  cbKind->addItems({QStringLiteral("Стойност"), QStringLiteral("Име(константно) и стойност"),
                    QStringLiteral("Име(променливо) и стойност")});
  cbKind->setCurrentIndex(0);
  kindColumn->addWidget(cbKind);
  top->addLayout(kindColumn);
  chbInfo = new QCheckBox(QStringLiteral("Подробна информация"), this);
  chbInfo->setObjectName(QStringLiteral("chbInfo"));
  top->addWidget(chbInfo, 0, Qt::AlignBottom);
  top->addStretch();
  btnOK = new QPushButton(QStringLiteral("Избор"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  top->addWidget(btnOK, 0, Qt::AlignBottom);
  top->addWidget(btnCancel, 0, Qt::AlignBottom);

  grid = new TQorDBGrid(this);
  grid->setObjectName(QStringLiteral("grid"));
  grid->SetReadOnly(true);
  grid->SetDataSource(source_.get());
  statusBar = new TUStatusBarSec(this);
  statusBar->setSizeGripEnabled(false);
  statusBar->SetDataSource(source_.get());
  auto* navigator = new TQorDBNavigator(this);
  navigator->SetDataSource(source_.get());
  navigator->SetVisibleButtons(TQorDBNavigator::BrowseButtons);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(statusBar, 1);
  bottom->addWidget(navigator);

  auto* layout = new QVBoxLayout(this);
  // The window keeps the size it is given or restored with.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addLayout(top);
  layout->addWidget(grid, 1);
  layout->addLayout(bottom);

  formStore_ = new TStoreForm(this);
  // Two stores are kept because they are saved at different moments: this one with the window, the
  // grid's on each detail switch as well, under a tag that tells the layouts apart.
  formStore_->SaveOptions = TSaveOptions{soForm, soOther}; // the size and the detail switch
  formStore_->OnSave = [this](QStringList& lines) { lines << (chbInfo->isChecked() ? QStringLiteral("1") : QStringLiteral("0")); };
  formStore_->OnLoad = [this](QStringList& lines) {
    if (!lines.isEmpty())
      chbInfo->setChecked(lines.first() == QLatin1String("1"));
  };
  gridStore_ = new TStoreForm(this);
  gridStore_->SetOnlyForComp(grid);

  connect(chbInfo, &QCheckBox::clicked, this, [this] { chbInfoClick(); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOK);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TChoiceFieldsOrParams::~TChoiceFieldsOrParams()
{
  // The grid and the status bar are child widgets, which Qt deletes in the base class destructor,
  // after the members source_ and mem are already gone. Detaching them here keeps them from
  // reaching a destroyed source.
  grid->SetDataSource(nullptr);
  statusBar->SetDataSource(nullptr);
}

// Appends one row per field and does not empty the table first, so a second call would add its
// rows after the existing ones. A null data set adds nothing.
void TChoiceFieldsOrParams::FillFields(DataSet* dataSet, const QString& categoriesXML)
{
  if (!dataSet)
    return;
  const QString prefix = kind_ == 0 ? QStringLiteral("F") : QStringLiteral("P");
  std::unique_ptr<QorXmlNode> categories;
  if (!categoriesXML.isEmpty())
    categories = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(categoriesXML)));
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const Field* f = dataSet->field(i);
    mem->append();
    mem->fieldByName(QStringLiteral("ID"))->setAsInteger(i);
    mem->fieldByName(QStringLiteral("DisplayLabel"))->setAsString(f->displayLabel());
    // For a field Price the value code is F.Price.F and the label code FN.Price.FN; with kind 1
    // they are P.Price.P and PN.Price.PN.
    mem->fieldByName(QStringLiteral("SysCode1"))->setAsString(prefix + u'.' + f->fieldName() + u'.' + prefix);
    mem->fieldByName(QStringLiteral("SysCode2"))
        ->setAsString(prefix + QStringLiteral("N.") + f->fieldName() + u'.' + prefix + u'N');
    mem->fieldByName(QStringLiteral("Type"))->setAsString(Internal::DesignerChoosersImpl::typeWord(f));
    // The category text holds elements whose children are named after fields. The first category
    // containing the field wins, and a field found in none keeps its Category and Code unset.
    // Without category text the pointer is null and the search is skipped.
    if (categories) {
      for (const QorXmlNode* category : categories->childElements()) {
        if (const QorXmlNode* entry = category->firstChildElement(f->fieldName())) {
          mem->fieldByName(QStringLiteral("Category"))->setAsString(category->attribute(QStringLiteral("Name")));
          mem->fieldByName(QStringLiteral("Code"))->setAsString(entry->attribute(QStringLiteral("Code")));
          break;
        }
      }
    }
    mem->post();
  }
  // Appending leaves the cursor on the last row; the list should open on the first.
  mem->first();
}

void TChoiceFieldsOrParams::chbInfoClick()
{
  // On the first call no layout is in use yet, so there is nothing to save. Later the old layout
  // must be stored before the columns are replaced below, or the user's changes to it would be
  // lost.
  if (layoutCase_ != 0) {
    gridStore_->AddTag1 = layoutCase_;
    gridStore_->Save(OperatorID);
  }
  const bool details = chbInfo->isChecked();
  for (const char* name : {"SysCode1", "SysCode2", "Type"})
    mem->fieldByName(QString::fromLatin1(name))->visible = details;
  // Parameters have no categories, so these two columns stay hidden for kind 1 even with details
  // on.
  for (const char* name : {"Category", "Code"})
    mem->fieldByName(QString::fromLatin1(name))->visible = details && kind_ == 0;
  // The grid's columns are rebuilt from the visibility flags just set, in the table's field order;
  // the stored layout is then applied on top of them.
  std::vector<GridColumn> columns;
  for (int i = 0; i < mem->fieldCount(); ++i) {
    if (mem->field(i)->visible) {
      GridColumn column;
      column.fieldName = mem->field(i)->fieldName();
      columns.push_back(column);
    }
  }
  grid->SetColumns(columns);
  // Fields give 1 with details and 2 without; parameters give 3 and 4. The number goes into
  // AddTag1 so that each case has its own stored layout, and it must be set before Load.
  layoutCase_ = (kind_ == 0 ? 1 : 3) + (details ? 0 : 1);
  gridStore_->AddTag1 = layoutCase_;
  gridStore_->Load(OperatorID);
}

QString TChoiceFieldsOrParams::ChosenCodes(const QString& separator) const
{
  QStringList codes;
  // Builds the code of the row the cursor is on. For a field Price labelled Cost, type 0 gives
  // "F.Price.F", type 1 "Cost F.Price.F" and type 2 "FN.Price.FN F.Price.F".
  const auto code = [this]() {
    const QString value = mem->fieldByName(QStringLiteral("SysCode1"))->asString();
    switch (cbKind->currentIndex()) {
    case 1:
      return mem->fieldByName(QStringLiteral("DisplayLabel"))->asString() + u' ' + value;
    case 2:
      return mem->fieldByName(QStringLiteral("SysCode2"))->asString() + u' ' + value;
    default:
      return value;
    }
  };
  // An empty table has no current row to read a code from.
  if (mem->isEmpty())
    return QString();
  const BookmarkList* marks = grid->SelectedRows();
  if (!marks || marks->count() == 0)
    return code();
  // Collecting walks the cursor through the table even though the method is const, so the current
  // row is remembered here and restored after the loop. Walking the rows, not the marks, is what
  // gives row order whatever order the user marked them in.
  const Bookmark current = mem->bookmark();
  for (mem->first(); !mem->eof(); mem->next()) {
    if (marks->contains(mem->bookmark()))
      codes << code();
  }
  mem->gotoBookmark(current);
  return codes.join(separator);
}

void TChoiceFieldsOrParams::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // A window can be shown more than once; the stored settings are loaded on the first showing
  // alone, so later ones keep what the user has changed.
  if (shown_)
    return;
  shown_ = true;
  // The stored detail switch has to be loaded before the columns are built from it. Setting a
  // check box in code does not emit clicked, so chbInfoClick is called explicitly.
  formStore_->Load(OperatorID);
  chbInfoClick();
  mem->first();
}

void TChoiceFieldsOrParams::done(int result)
{
  // Accepting and rejecting both end here, so size, switch and grid layout are kept even on
  // cancel. A dialog that was never shown has loaded nothing and must not overwrite the stored
  // settings.
  if (shown_) {
    formStore_->Save(OperatorID);
    if (layoutCase_ != 0) {
      gridStore_->AddTag1 = layoutCase_;
      gridStore_->Save(OperatorID);
    }
  }
  QDialog::done(result);
}

void ChooseFieldsOrParams(DataSet* dataSet, int kind, QWidget* target, const QString& categoriesXML)
{
  // The target's top-level window becomes the parent, which keeps the chooser above the dialog
  // being edited; without a target it has no parent.
  TChoiceFieldsOrParams chooser(kind, target ? target->window() : nullptr);
  chooser.FillFields(dataSet, categoriesXML);
  if (chooser.exec() != QDialog::Accepted)
    return;
  const bool memo = qobject_cast<QPlainTextEdit*>(target) || qobject_cast<QTextEdit*>(target);
  const QString text = chooser.ChosenCodes(memo ? QStringLiteral("\r\n") : QStringLiteral(" "));
  if (!text.isEmpty())
    InsertTextAtCaret(target, text);
}

void InsertGetWPForBlankCall(QWidget* target)
{
  // The work places come from the host's registered procedure (its one
  // parameter, the work place, left null for all of them); an unknown
  // procedure raises the host layer's error naming it.
  auto places = std::make_unique<TQorStoredProcDataSet>(PackAdoConnection);
  places->procedureName = QStringLiteral("HRSelWPForBlank");
  AddParameter(places->parameters, QStringLiteral("@ID"), QMetaType::Int, QVariant(), TParameterDirection::Input, 0);
  places->open();
  // The two ID columns are needed for the choice but are of no use to the user, so they are
  // hidden; the name columns get readable captions.
  HideField(places.get(), QStringLiteral("ID"));
  HideField(places.get(), QStringLiteral("ID__HR_WorkPlaces"));
  ApplyFieldSettings(places.get(), QStringLiteral("Name"), QStringLiteral("Наименование"), QString());
  ApplyFieldSettings(places.get(), QStringLiteral("WPName"), QStringLiteral("Работно място"), QString());
  int id = 0;
  // Cancelling leaves before anything is inserted, so the target's text and selection stay as they
  // were.
  if (!CommonNomOneChoice(id, QStringLiteral("ReadOnly=True"), QStringLiteral("Избор на достъпни работни места"), 286,
                          places.get()))
    return;
  InsertTextAtCaret(target, BuildGetWPForBlankCall(id));
}

void FillVariablesMenu(QMenu* menu, bool haveConnection, const std::function<void(int tag)>& handler)
{
  if (!menu)
    return;
  for (const TVariableMenuItem& item : VariableMenuItems(haveConnection)) {
    if (item.tag == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(item.caption);
    action->setData(item.tag);
    // The tag is copied into the handler because item lives only for one pass of the loop. The
    // menu is the connection's context object, so the connection ends with it.
    const int tag = item.tag;
    QObject::connect(action, &QAction::triggered, menu, [handler, tag] {
      if (handler)
        handler(tag);
    });
  }
}

QString GetVariableNameForMenuItem(QWidget* owner, int tag)
{
  switch (tag) {
  case 11: {
    QString name;
    const TUserVariableDialog& dialog = Internal::DesignerChoosersImpl::userVariableDialog();
    // The callback may be unset, cancelled or return an empty name; each of these counts as no
    // choice.
    if (dialog && dialog(owner, name) && !name.isEmpty())
      return name;
    return QString();
  }
  case 13: {
    const QString environment = GetSystemVariables();
    if (environment.isEmpty())
      return QString();
    TDSetChFields chooser(owner);
    // One menu item stands for one variable, so the list allows a single selection.
    chooser.ListViewCh->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const QString& line : environment.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
      // Everything before the first "=" is the name: "TEMP=C:\Work" gives "TEMP". A line that
      // starts with "=" has no name and is left out.
      const QString name = line.section(u'=', 0, 0);
      if (!name.isEmpty())
        chooser.ListViewCh->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    }
    if (chooser.exec() != QDialog::Accepted)
      return QString();
    const QList<QTreeWidgetItem*> chosen = chooser.ListViewCh->SelectedInOrder();
    // Accepting without a selected row gives an empty name. Otherwise the prefix marks the source,
    // so that TEMP becomes SysVarTEMP.
    return chosen.isEmpty() ? QString() : QStringLiteral("SysVar") + chosen.first()->text(0);
  }
  case 16: {
    int id = 0;
    if (!NomOneChoice(QByteArrayLiteral("Lindorm"), QByteArrayLiteral("OneChoiceZorvVariables"), id, QString()))
      return QString();
    // The variable is named by the chosen ID, so ID 7 gives VelmiraVar7.
    return QStringLiteral("VelmiraVar") + QString::number(id);
  }
  default:
    return FixedVariableName(tag);
  }
}

TUserVariableDialog SetUserVariableDialog(TUserVariableDialog dialog)
{
  // The old callback is moved out before the new one takes its place, so the caller can put it
  // back later.
  TUserVariableDialog previous = std::move(Internal::DesignerChoosersImpl::userVariableDialog());
  Internal::DesignerChoosersImpl::userVariableDialog() = std::move(dialog);
  return previous;
}
