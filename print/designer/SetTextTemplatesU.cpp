/*
 * Edits text templates as two in-memory tables, templates and their keys, tied to grids, status
 * bars and three text boxes. FillFromTable splits the flat rows of memAll into the two tables, the
 * user changes them through the widgets, and SaveToXML walks the templates to gather everything
 * again. The checks hang on the tables' events, so a bad row is stopped by an exception wherever
 * the post came from. Closing goes through done, which posts what is pending before it looks at
 * Modified. Fill the tables before the first show: that show clears the Modified flag the filling
 * has set.
 */
#include "SetTextTemplatesU.h"
#include "TemplateDialogParts.h"

#include "DataFieldLink.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorDBGrid.h"
#include "QorException.h"
#include "StoreForm.h"
#include "TextTemplates.h"
#include "UStatusBarSec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace Internal::SetTextTemplatesUImpl {

// A text box bound to a memo field of the source: shows the current row's
// text and writes what is typed into it (the row goes into edit mode).
void bindMemo(QPlainTextEdit* memo, DataSource* source, const QString& fieldName)
{
  // Binds both ways: the link's three signals run show, and typing goes back to the field through
  // writeText.
  auto* link = new DataFieldLink(source, fieldName, memo);
  auto show = [memo, link] {
    QString text = link->field() ? link->editText() : QString();
    // The editor returns line ends as a single LF, so a stored "a\r\nb" would never equal
    // toPlainText() and each refresh would set the text anew.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // setPlainText moves the caret to the start and drops the undo history, so equal text is left
    // alone. This matters when the user's own typing comes back as a signal of the link.
    if (memo->toPlainText() != text) {
      // Without the blocker setPlainText would emit textChanged, and merely showing a row would
      // write to its field.
      const QSignalBlocker quiet(memo);
      memo->setPlainText(text);
    }
    const Field* f = link->field();
    const DataSet* ds = f ? f->dataSet() : nullptr;
    // An empty table in browse state has no row to take the text. The state test keeps the box
    // open for a first row that is being entered but not yet posted.
    memo->setReadOnly(!link->canModify() || (ds->isEmpty() && ds->state() == DataSetState::Browse));
  };
  QObject::connect(link, &DataFieldLink::changed, memo, show);
  QObject::connect(link, &DataFieldLink::recordChanged, memo, show);
  QObject::connect(link, &DataFieldLink::stateChanged, memo, show);
  QObject::connect(memo, &QPlainTextEdit::textChanged, link,
                   [memo, link] { link->writeText(memo->toPlainText()); });
  // The signals report later changes only, so the present row is shown here.
  show();
}

// Stacks a caption, the content and an optional bar; only the content stretches. The layout makes
// box the parent of content and below, and box itself has no parent until a splitter or layout
// takes it.
QWidget* titled(const QString& title, QWidget* content, QWidget* below = nullptr)
{
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(new QLabel(title, box));
  layout->addWidget(content, 1);
  if (below)
    layout->addWidget(below);
  return box;
}

GridColumn column(const QString& field, const QString& title)
{
  GridColumn c;
  c.fieldName = field;
  c.title = title;
  return c;
}

// Leaves by exception, so nothing after a call runs. Thrown from a table event it stops the post
// or insert under way, and postPending knows EAbortQor as a refusal the user has already been told
// about.
void refuse(const QString& message)
{
  MessageDlgQor(message, mtWarning, mbOK, 0);
  throw EAbortQor();
}

} // namespace Internal::SetTextTemplatesUImpl

using namespace Internal::SetTextTemplatesUImpl;

// The data sources take the addresses of tables declared before them in the class, so the tables
// already exist at this point; keep that order of declaration.
TSetTextTemplates::TSetTextTemplates(QWidget* owner) : QDialog(owner), dsMaster(&memMaster), dsTextTemplates(&memTextTemplates)
{
  setObjectName(QStringLiteral("SetTextTemplates"));
  setWindowTitle(QStringLiteral("Текстови шаблони"));

  memMaster.name = QStringLiteral("memMaster");
  memMaster.addField(QStringLiteral("ID"), FieldType::AutoInc);
  memMaster.addField(QStringLiteral("Name"), FieldType::WideString, 50)->setDisplayLabel(QStringLiteral("Наименование"));
  memMaster.fieldByName(QStringLiteral("Name"))->required = true;
  memMaster.addField(QStringLiteral("DefValue"), FieldType::WideMemo);
  memMaster.addField(QStringLiteral("EmptyValue"), FieldType::WideMemo);
  memTextTemplates.name = QStringLiteral("memTextTemplates");
  memTextTemplates.addField(QStringLiteral("IDMaster"), FieldType::Integer);
  memTextTemplates.addField(QStringLiteral("Key"), FieldType::WideString, 50)->setDisplayLabel(QStringLiteral("Ключ"));
  memTextTemplates.fieldByName(QStringLiteral("Key"))->required = true;
  memTextTemplates.addField(QStringLiteral("Value"), FieldType::WideMemo);
  memAll.name = QStringLiteral("memAll");
  AddTextTemplateFields(memAll);
  memMaster.open();
  memTextTemplates.open();
  memAll.open();
  // From here on memTextTemplates shows only the keys whose IDMaster equals the ID of the current
  // template. FillFromTable relies on the link for the IDMaster of new keys, SaveToXML for reading
  // one template's keys at a time.
  memTextTemplates.setMaster(&memMaster, QStringLiteral("ID"), QStringLiteral("IDMaster"));

  // IDs run 1, 2, 3 and on for the life of the dialog. A number is not used again after a delete,
  // so a new template cannot pick up the keys of an old one.
  memMaster.events.onNewRecord = [this](DataSet& ds) { ds.fieldByName(QStringLiteral("ID"))->setAsInteger(nextID_++); };
  memMaster.events.beforePost = [this](DataSet& ds) { checkTemplate(ds); };
  memTextTemplates.events.beforePost = [this](DataSet& ds) { checkKey(ds); };
  // A key belongs to a stored template: the template's pending edit is posted first.
  memTextTemplates.events.beforeInsert = [this](DataSet&) {
    // With no template there is no ID for the key to belong to. A first template still being
    // entered passes this test and is posted by the next step.
    if (memMaster.isEmpty() && memMaster.state() == DataSetState::Browse)
      refuse(QStringLiteral("Първо добавете текстов шаблон!"));
    // If checkTemplate refuses the template, its exception passes through here and the key is not
    // inserted either.
    memMaster.checkBrowseMode();
  };
  for (MemDataSet* ds : {&memMaster, &memTextTemplates}) {
    ds->events.afterPost = [this](DataSet&) { Modified = true; };
    ds->events.afterDelete = [this](DataSet&) { Modified = true; };
  }

  grdMaster = new TQorDBGrid(this);
  grdMaster->setObjectName(QStringLiteral("grdMaster"));
  grdMaster->SetDataSource(&dsMaster);
  grdMaster->SetColumns({column(QStringLiteral("Name"), QStringLiteral("Наименование"))});
  sbMaster = new TUStatusBarSec(this);
  sbMaster->setObjectName(QStringLiteral("sbMaster"));
  sbMaster->SetDataSource(&dsMaster);
  grdTextTemplates = new TQorDBGrid(this);
  grdTextTemplates->setObjectName(QStringLiteral("grdTextTemplates"));
  grdTextTemplates->SetDataSource(&dsTextTemplates);
  grdTextTemplates->SetColumns({column(QStringLiteral("Key"), QStringLiteral("Ключ"))});
  sbTextTemplates = new TUStatusBarSec(this, TUStatusBarSec::GridMode);
  sbTextTemplates->setObjectName(QStringLiteral("sbTextTemplates"));
  sbTextTemplates->SetQorDBGrid(grdTextTemplates);
  sbTextTemplates->SetShowDBNavigator(true);

  // The three boxes share one menu, so menuTarget_ notes which box it was opened over. PopupMenu1
  // is created further down; the handler reads the member only when a menu is asked for.
  auto memo = [this](const char* name) {
    auto* m = new QPlainTextEdit(this);
    m->setObjectName(QString::fromLatin1(name));
    m->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m, &QWidget::customContextMenuRequested, this, [this, m](const QPoint& at) {
      menuTarget_ = m;
      PopupMenu1->popup(m->mapToGlobal(at));
    });
    return m;
  };
  memEmptyValue = memo("memEmptyValue");
  memDefValue = memo("memDefValue");
  memValue = memo("memValue");
  bindMemo(memEmptyValue, &dsMaster, QStringLiteral("EmptyValue"));
  bindMemo(memDefValue, &dsMaster, QStringLiteral("DefValue"));
  bindMemo(memValue, &dsTextTemplates, QStringLiteral("Value"));
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  NAddParam = PopupMenu1->addAction(QStringLiteral("Добавяне на параметър"));
  NAddParam->setObjectName(QStringLiteral("NAddParam"));
  connect(NAddParam, &QAction::triggered, this, [this] {
    if (menuTarget_)
      AddParameter(menuTarget_);
  });

  // Top: the templates, beside them the two texts (the empty-key one above,
  // always half of the column). Below: the keys and the key's text.
  auto* texts = new QWidget(this);
  auto* textsLayout = new QVBoxLayout(texts);
  textsLayout->setContentsMargins(0, 0, 0, 0);
  textsLayout->addWidget(titled(QStringLiteral("Стойност на шаблона при празен ключ"), memEmptyValue), 1);
  textsLayout->addWidget(titled(QStringLiteral("Стойност на шаблона при неоткрит ключ"), memDefValue), 1);
  splTop = new QSplitter(Qt::Horizontal, this);
  splTop->setObjectName(QStringLiteral("splTop"));
  splTop->addWidget(titled(QStringLiteral("Списък текстови шаблони"), grdMaster, sbMaster));
  splTop->addWidget(texts);
  splBottom = new QSplitter(Qt::Horizontal, this);
  splBottom->setObjectName(QStringLiteral("splBottom"));
  splBottom->addWidget(titled(QStringLiteral("Ключове"), grdTextTemplates, sbTextTemplates));
  splBottom->addWidget(titled(QStringLiteral("Стойност по ключ"), memValue));
  splMain = new QSplitter(Qt::Vertical, this);
  splMain->setObjectName(QStringLiteral("splMain"));
  splMain->addWidget(splTop);
  splMain->addWidget(splBottom);

  TemplateDialogParts::NewOkCancelButtons(this, btnOK, btnCancel, QStringLiteral("Промени"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splMain, 1);
  layout->addLayout(buttons);
  resize(760, 560);

  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  StoreForm1->SaveOptions = TSaveOptions{soForm, soSplitters, soQorDBGrids};
}

// Members are destroyed after this body, and child widgets still alive go only later, in the
// QWidget base. Widgets left to the base would therefore outlive the tables they show.
TSetTextTemplates::~TSetTextTemplates()
{
  // The grids and bars listen to the tables: they go first.
  delete sbTextTemplates;
  delete sbMaster;
  grdMaster->SetDataSource(nullptr);
  grdTextTemplates->SetDataSource(nullptr);
  delete grdTextTemplates;
  delete grdMaster;
  // Takes the three text boxes with it, since the layouts have moved them into its panels.
  delete splMain;
}

// Names are compared exactly: "A" and "a" may stand side by side, while a name made of blanks
// counts as empty.
void TSetTextTemplates::checkTemplate(DataSet& ds)
{
  const Field* nameField = ds.fieldByName(QStringLiteral("Name"));
  const QString name = nameField->asString();
  if (name.trimmed().isEmpty())
    refuse(QStringLiteral("Полето \"Наименование\" трябва да има стойност!"));
  // recNo counts from 1 and valueAt from 0: for the third row current is 2, and the row is not
  // compared with itself.
  const int current = ds.recNo() - 1;
  for (int i = 0; i < ds.recordCount(); ++i) {
    if (i != current && ds.valueAt(i, nameField).toString() == name)
      refuse(QStringLiteral("Вече има текстов шаблон с наименование \"%1\"!").arg(name));
  }
}

void TSetTextTemplates::checkKey(DataSet& ds)
{
  if (ds.fieldByName(QStringLiteral("Key"))->asString().trimmed().isEmpty())
    refuse(QStringLiteral("Полето \"Ключ\" трябва да има стойност!"));
}

// Expects one row per template and key. Rows (A, k1), (A, k2), (B, no key) give the templates A
// and B, with k1 and k2 under A. Rows already in the two tables stay.
void TSetTextTemplates::FillFromTable()
{
  memMaster.setFiltered(false);
  memMaster.disableControls();
  memTextTemplates.disableControls();
  const Field* name = memAll.fieldByName(QStringLiteral("TemplateName"));
  const Field* key = memAll.fieldByName(QStringLiteral("Key"));
  const Field* value = memAll.fieldByName(QStringLiteral("Value"));
  const Field* notFound = memAll.fieldByName(QStringLiteral("KeyNotFoundValue"));
  const Field* emptyKey = memAll.fieldByName(QStringLiteral("EmptyKeyValue"));
  try {
    for (int i = 0; i < memAll.recordCount(); ++i) {
      const QString templateName = memAll.valueAt(i, name).toString();
      // A successful locate also makes the template current, so the key below is appended to it.
      // The not-found and empty-key texts come from the template's first row; those of its later
      // rows are not read.
      if (!memMaster.locate(QStringLiteral("Name"), templateName)) {
        memMaster.append();
        memMaster.fieldByName(QStringLiteral("Name"))->setAsString(templateName);
        memMaster.fieldByName(QStringLiteral("DefValue"))->setAsString(memAll.valueAt(i, notFound).toString());
        memMaster.fieldByName(QStringLiteral("EmptyValue"))->setAsString(memAll.valueAt(i, emptyKey).toString());
        memMaster.post();
      }
      const QString keyText = memAll.valueAt(i, key).toString();
      // A row without a key only brings in its template; posted as a key it would be refused by
      // checkKey.
      if (!keyText.isEmpty()) {
        memTextTemplates.append();
        memTextTemplates.fieldByName(QStringLiteral("Key"))->setAsString(keyText);
        memTextTemplates.fieldByName(QStringLiteral("Value"))->setAsString(memAll.valueAt(i, value).toString());
        memTextTemplates.post();
      }
    }
  } catch (...) {
    // A refused post, such as that of a template without a name, ends here. The controls must be
    // enabled again before the exception goes on, or the widgets would no longer follow the
    // tables.
    memTextTemplates.enableControls();
    memMaster.enableControls();
    throw;
  }
  memMaster.first();
  memTextTemplates.enableControls();
  memMaster.enableControls();
}

QString TSetTextTemplates::SaveToXML()
{
  // The loops below see only the rows a filter lets through, so hidden templates or keys would be
  // missing from the result.
  memMaster.setFiltered(false);
  memTextTemplates.setFiltered(false);
  QList<TTextTemplate> templates;
  // An empty table has no row to return to; the null bookmark then skips the return.
  const Bookmark position = memMaster.isEmpty() ? Bookmark() : memMaster.bookmark();
  memMaster.disableControls();
  memTextTemplates.disableControls();
  for (memMaster.first(); !memMaster.eof(); memMaster.next()) {
    TTextTemplate t;
    t.name = memMaster.fieldByName(QStringLiteral("Name"))->asString();
    t.notFoundValue = memMaster.fieldByName(QStringLiteral("DefValue"))->asString();
    t.emptyKeyValue = memMaster.fieldByName(QStringLiteral("EmptyValue"))->asString();
    const Field* key = memTextTemplates.fieldByName(QStringLiteral("Key"));
    const Field* value = memTextTemplates.fieldByName(QStringLiteral("Value"));
    // The master link has narrowed this table to the current template, so counting from 0 covers
    // just its keys.
    for (int i = 0; i < memTextTemplates.recordCount(); ++i)
      t.keys.append({memTextTemplates.valueAt(i, key).toString(), memTextTemplates.valueAt(i, value).toString()});
    templates.append(t);
  }
  if (!position.isNull())
    memMaster.gotoBookmark(position);
  memTextTemplates.enableControls();
  memMaster.enableControls();
  return TextTemplatesToXML(templates);
}

// Entering 3 inserts TP3TP. Cancelling the question, or having no row to hold the text, leaves
// everything as it was.
void TSetTextTemplates::AddParameter(QPlainTextEdit* target)
{
  QString number;
  if (!InputQueryQor(QStringLiteral("Въведете номер на параметър"), QStringLiteral("Въведете номер на параметър"),
                     number))
    return;
  DataSet& ds = target == memValue ? static_cast<DataSet&>(memTextTemplates) : memMaster;
  if (ds.isEmpty() && ds.state() == DataSetState::Browse)
    return;
  // Must come before the insertion: that emits textChanged, and the handler from bindMemo then
  // writes the new text to the field.
  if (ds.state() == DataSetState::Browse)
    ds.edit();
  target->insertPlainText(QStringLiteral("TP") + number + QStringLiteral("TP"));
}

// Returns false if a row could not be posted. The key can go first because its template was stored
// before the key was begun.
bool TSetTextTemplates::postPending()
{
  try {
    memTextTemplates.checkBrowseMode();
    memMaster.checkBrowseMode();
    return true;
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
  return false;
}

// Accepting, rejecting and the window's close button all arrive here. Returning without
// QDialog::done keeps the window open, so the user can correct a refused row.
void TSetTextTemplates::done(int result)
{
  if (!postPending())
    return;
  if (result != QDialog::Accepted && Modified) {
    switch (MessageDlgQor(QStringLiteral("Желаете ли да запишете направените промени?"), mtConfirmation,
                          mbYes | mbNo | mbCancel, 0)) {
    case mrYes:
      // The caller sees the same result as after the OK button.
      result = QDialog::Accepted;
      break;
    case mrNo:
      break;
    default:
      return;
    }
  }
  // The stored layout is loaded at the first show; saving without it would overwrite the user's
  // layout with the default sizes.
  if (shownOnce_)
    StoreForm1->Save(OperatorID);
  QDialog::done(result);
}

void TSetTextTemplates::showEvent(QShowEvent* e)
{
  // Once only: showing the window again after a hide must not clear Modified or undo the user's
  // layout.
  if (!shownOnce_) {
    shownOnce_ = true;
    StoreForm1->Load(OperatorID);
    Modified = false;
  }
  QDialog::showEvent(e);
}
