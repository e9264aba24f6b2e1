/*
 * Builds the windows of the Intrastat declarations and stores the row of ISHeadData. The
 * current-data form loads the nomenclature files into memory lists in the order of
 * IntraStatCodeListDefs, and OpenPicker finds the list of the focused column through the index
 * kept in the description's pickerList. Its send callback hands the header-dialog hook and the
 * workbook box to SendIntraStat. The sent-data form gets its rewrite and print actions as lambdas
 * over the file kind. TISHeadData fills its controls from the stored row when built, and Save
 * passes the edited values to SaveIntraStatHeadData, which updates or inserts inside one
 * transaction.
 */
#include "IntraStatForms.h"

#include "ChFromNom.h"
#include "CodeListCombo.h"
#include "DataModules.h"
#include "IntraStatWorkbook.h"
#include "LegacyQorDBGrid.h"
#include "MemDataSet.h"
#include "ReferenceData.h"
#include "SqlHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The form keeps a reference to the description, not a copy, so the description has to outlive it;
// the Show functions below pass function-local statics. The nomenclatures are read once here, so a
// change of their files shows in the next form opened.
TIntraStatData::TIntraStatData(const IntraStatDescription& k, QWidget* parent)
    : TDeclrKindData(IntraStatDataConfig(k), parent), kind(k)
{
  // The position in nomenclatures is what pickerList refers to, so one list is added per
  // definition, in the same order, even when its file gave no rows.
  for (const IntraStatCodeListDef& def : IntraStatCodeListDefs()) {
    auto list = std::make_unique<MemDataSet>();
    list->addField(QStringLiteral("Kod"), FieldType::String, def.kodWidth)->setDisplayLabel(QStringLiteral("Код"));
    list->addField(QStringLiteral("Name"), FieldType::String, def.nameWidth)
        ->setDisplayLabel(QStringLiteral("Наименование"));
    list->open();
    CodeList rows;
    LoadCodeListFromFile(rows, QDir(IntraStatDataFolder()).filePath(QString::fromLatin1(def.fileName)));
    for (const CodeListRow& row : rows) {
      list->append();
      // Fields 0 and 1 are Kod and Name, in the order of the addField calls above.
      list->field(0)->setAsString(row.code.toString());
      list->field(1)->setAsString(row.text);
      list->post();
    }
    // Appending leaves the cursor on the last row added; the list is handed over standing on its
    // first.
    list->first();
    nomenclatures.push_back(std::move(list));
  }
  // The button goes on text columns without a nomenclature too, such as DocVid; OpenPicker returns
  // null for those.
  for (const DeclrColumn& c : kind.columns) {
    if (c.type == FieldType::String) {
      QorDBGrid1->SetEllipsisButton(QString::fromLatin1(c.name));
    }
  }
  connect(QorDBGrid1, &Legacy::TQorDBGrid::EditButtonClick, this, [this] { RunFormCommand([this] { OpenPicker(); }); });
  // The callback captures nothing and works on the form it is given. The cast holds because it is
  // set on a TIntraStatData only. runHead and the check box are read when the send starts, so
  // their latest state counts.
  send = [](TDeclrKindData& form) {
    auto& f = static_cast<TIntraStatData&>(form);
    IntraStatSendSteps steps;
    steps.runHead = f.runHead;
    steps.fillWorkbook = f.printBox(0);
    return SendIntraStat(f.kind, steps);
  };
}

TIntraStatData::~TIntraStatData()
{
  // An open picker works on the grid's row and a nomenclature: it goes first.
  for (TChFromNom* picker : findChildren<TChFromNom*>(Qt::FindDirectChildrenOnly)) {
    // Left to the QObject base, the children would be deleted after the nomenclatures member is
    // already gone. findChildren returns its own list, so deleting a child does not disturb the
    // loop.
    delete picker;
  }
  for (auto& list : nomenclatures) {
    list->close();
  }
}

// Looks the focused field up in pickerList and opens the picker over the nomenclature with that
// index. Returns null without a focused field or for a column that has no entry. An unedited row
// is rechecked first and EQorException is thrown when it is no longer current; an empty table or a
// row in edit skips that check.
TChFromNom* TIntraStatData::OpenPicker()
{
  const Field* field = QorDBGrid1->SelectedField();
  if (!field) {
    return nullptr;
  }
  const auto it = kind.pickerList.constFind(field->fieldName());
  if (it == kind.pickerList.constEnd()) {
    return nullptr;
  }
  // A row sent meanwhile is not changed from this window.
  if (!table.isEmpty() && table.state() == DataSetState::Browse && !table.recheckCurrentRow()) {
    throw EQorException(QString::fromUtf8(kDeclrRowNotCurrent));
  }
  // The stored number indexes nomenclatures directly: for RegionPotr it is 7, the last of the
  // eight lists.
  return ChooseFromNom(QorDBGrid1, field->fieldName(), nomenclatures[size_t(*it)].get(), QString(), QChar(),
                       QStringLiteral("Kod"));
}

DeclrKindDataConfig IntraStatDataConfig(const IntraStatDescription& kind)
{
  DeclrKindDataConfig c;
  c.kind = &kind.batch;
  c.objectName = kind.dataObject;
  c.caption = kind.dataCaption;
  c.columns = kind.columns;
  // The position in this list is the number given to printBox: the send callback reads this box as
  // printBox(0).
  c.printBoxes = {QStringLiteral("Придружително писмо")};
  c.editInGrid = true;
  c.rowItems = false;
  return c;
}

TIntraStatData* MakeIntraStatData(const IntraStatDescription& kind, QWidget* parent)
{
  return new TIntraStatData(kind, parent);
}

TDeclrKindData* ShowIntraStatRData()
{
  const IntraStatDescription& kind = IntraStatArrivalsDescription();
  // The lambda refers to a static description, so the reference stays valid for as long as the
  // form lives.
  return ShowDeclrKindData(kind.dataObject, [&kind] { return MakeIntraStatData(kind); }, true);
}

TDeclrKindData* ShowIntraStatSData()
{
  const IntraStatDescription& kind = IntraStatDispatchesDescription();
  return ShowDeclrKindData(kind.dataObject, [&kind] { return MakeIntraStatData(kind); }, true);
}

// Assembles the frame's sent-data form with no code lists and no lookups, then attaches the
// Intrastat actions. The caller owns the result; with a Qt parent given as well, the form must be
// destroyed before that parent, or both would delete it.
std::unique_ptr<TDeclrKindExp> MakeIntraStatExp(const IntraStatDescription& kind, QWidget* parent)
{
  auto form = std::make_unique<TDeclrKindExp>(kind.batch, kind.expObject, kind.expCaption, QList<DeclrCodeListDef>{},
                                              kind.columns, QList<DeclrLookup>{}, parent);
  // The lambdas below hold this reference beyond the return of the function, so the kind must
  // outlive the form.
  const IntraStatKind& file = *kind.file;
  form->writeAgain = [&file](int batchNo) { WriteIntraStatFile(file, batchNo); };
  form->addPrintItem(QStringLiteral("Печат на придружително писмо"), [&file](int batchNo) {
    IntraStatDeclaration declaration;
    // The header is read again for the chosen batch; when it cannot be read, no workbook is
    // written.
    if (ReadIntraStatDeclaration(CompanyDatabase(), file, batchNo, declaration)) {
      WriteIntraStatWorkbook(file, declaration, batchNo);
    }
  });
  form->actReports->setVisible(false);
  form->LoadLayout();
  form->LoadTree();
  return form;
}

void ShowIntraStatRExp()
{
  std::unique_ptr<TDeclrKindExp> form = MakeIntraStatExp(IntraStatArrivalsDescription());
  form->exec();
}

void ShowIntraStatSExp()
{
  std::unique_ptr<TDeclrKindExp> form = MakeIntraStatExp(IntraStatDispatchesDescription());
  form->exec();
}

// The number is the code stored in the KindIdent columns; the text is for display. Rows are
// appended, so a list that already has rows keeps them.
void FillIntraStatIdentKinds(CodeList& list)
{
  list << CodeListRow{0, QStringLiteral("0 - БУЛСТАТ")} << CodeListRow{1, QStringLiteral("1 - ЕГН")}
       << CodeListRow{2, QStringLiteral("2 - ЛНЧ")} << CodeListRow{3, QStringLiteral("3 - Служебен номер на НАП")};
}

// Finds the row with the lowest rowid and updates it, or inserts one when the table is empty. The
// lookup and the write share a transaction, so the choice between update and insert rests on the
// same state that is then changed.
void SaveIntraStatHeadData(const QSqlDatabase& db, const IntraStatHeadData& head)
{
  // An empty text becomes an invalid QVariant, which Qt binds as NULL, so a blank field is not
  // stored as an empty string.
  const auto text = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
  // The order is that of the placeholders in both statements below; a new column has to take the
  // same position in all three.
  const QVariantList values{text(head.identNoOp), head.kindIdentNoOp, text(head.nameOp), text(head.identNo3),
                            head.kindIdentNo3,    text(head.name3),    text(head.pplName), text(head.pplTel)};
  SqlTransaction transaction(db);
  const QVariant row = SqlScalar(db, QStringLiteral("select rowid from \"ISHeadData\" order by rowid limit 1"));
  if (row.isValid() && !row.isNull()) {
    // The update needs a ninth value, the rowid of its where clause, after the eight shared ones.
    QVariantList bound = values;
    bound << row;
    ExecSql(db,
            QStringLiteral("update \"ISHeadData\" set \"IdentNoOp\" = ?, \"KindIdentNoOp\" = ?, \"NameOp\" = ?, "
                           "\"IdentNo3\" = ?, \"KindIdentNo3\" = ?, \"Name3\" = ?, \"PplName\" = ?, \"PplTel\" = ? "
                           "where rowid = ?"),
            bound);
  } else {
    ExecSql(db,
            QStringLiteral("insert into \"ISHeadData\" (\"IdentNoOp\", \"KindIdentNoOp\", \"NameOp\", \"IdentNo3\", "
                           "\"KindIdentNo3\", \"Name3\", \"PplName\", \"PplTel\") values (?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
  }
  transaction.commit();
}

// Creates the controls, lays them out and only then loads the stored values. The edits are
// children of the dialog and are deleted with it.
TISHeadData::TISHeadData(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("ISHeadData"));
  setWindowTitle(QStringLiteral("Данни за ИНТРАСТАТ"));
  // The length limits what can be typed, for example 13 characters for an identifier and 60 for a
  // name.
  const auto line = [this](const char* name, int length) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    return e;
  };
  const auto kinds = [this](const char* name) {
    auto* c = new TCodeListCombo(this);
    c->setObjectName(QLatin1String(name));
    CodeList list;
    FillIntraStatIdentKinds(list);
    QList<TCodeListCombo::Item> items;
    for (const CodeListRow& r : list) {
      items.append({r.code, r.text});
    }
    c->setItems(items);
    return c;
  };
  edIdentNoOp = line("edIdentNoOp", 13);
  cbKindIdentNoOp = kinds("cbKindIdentNoOp");
  edNameOp = line("edNameOp", 60);
  edIdentNo3 = line("edIdentNo3", 13);
  cbKindIdentNo3 = kinds("cbKindIdentNo3");
  edName3 = line("edName3", 60);
  edPplName = line("edPplName", 60);
  edPplTel = line("edPplTel", 15);
  // Watches the third party's combo alone; the operator's identifier kind has no such way to be
  // cleared.
  cbKindIdentNo3->installEventFilter(this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("ИД на ИС оп."), edIdentNoOp);
  form->addRow(QStringLiteral("Вид ИД"), cbKindIdentNoOp);
  form->addRow(QStringLiteral("Наименование (фирма) на ИС оператор"), edNameOp);
  form->addRow(QStringLiteral("ИД на 3-та стр."), edIdentNo3);
  form->addRow(QStringLiteral("Вид ИД"), cbKindIdentNo3);
  form->addRow(QStringLiteral("Наименование (фирма) на 3-та декларираща страна"), edName3);
  form->addRow(QStringLiteral("Трите имена на лицето изготвило декларацията"), edPplName);
  form->addRow(QStringLiteral("Телефон на лицето"), edPplTel);
  auto* save = new QPushButton(QStringLiteral("Запис"), this);
  save->setObjectName(QStringLiteral("btnSave"));
  // Enter in an edit triggers this button and so saves.
  save->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(save, &QPushButton::clicked, this, [this] { RunFormCommand([this] { Save(); }); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  const IntraStatHeadData head = ReadIntraStatHeadData(CompanyDatabase());
  edIdentNoOp->setText(head.identNoOp);
  cbKindIdentNoOp->setCode(head.kindIdentNoOp);
  edNameOp->setText(head.nameOp);
  edIdentNo3->setText(head.identNo3);
  cbKindIdentNo3->setCode(head.kindIdentNo3);
  edName3->setText(head.name3);
  edPplName->setText(head.pplName);
  edPplTel->setText(head.pplTel);
}

// The dialog is accepted after the row is stored. An exception from the save skips accept(), so
// the dialog stays open with the values typed.
void TISHeadData::Save()
{
  IntraStatHeadData head;
  head.identNoOp = edIdentNoOp->text();
  head.kindIdentNoOp = cbKindIdentNoOp->code();
  head.nameOp = edNameOp->text();
  head.identNo3 = edIdentNo3->text();
  head.kindIdentNo3 = cbKindIdentNo3->code();
  head.name3 = edName3->text();
  head.pplName = edPplName->text();
  head.pplTel = edPplTel->text();
  SaveIntraStatHeadData(CompanyDatabase(), head);
  accept();
}

// Delete on the third party's combo sets an empty code, which Save then stores as NULL. Returning
// true ends the event here, so the combo does not handle the key as well; other events go to
// QDialog.
bool TISHeadData::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
      watched == cbKindIdentNo3) {
    cbKindIdentNo3->setCode(QVariant());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowISHeadData()
{
  TISHeadData dialog;
  dialog.exec();
}
