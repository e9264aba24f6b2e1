/*
 * Builds and runs a modal dialog that edits a TFieldsSettingsModel on two tabs: a grid bound to
 * the model's Fields and a list that mirrors its AutoItems. ShowSetDataSetFields reads the
 * parameters, hands them to the model and the form store, loads the fields and runs the dialog,
 * with StoreForm1 loaded before it and saved after it. Edits go into the model, whose OnModify
 * callback refreshes the save button. The list has no binding to the model, so code that changes
 * AutoItems has to call refreshList afterwards.
 */
#include "SetDataSetFieldsU.h"

#include "DataSource.h"
#include "GlobalVariablesU.h"
#include "QorDBGrid.h"
#include "QorListView.h"
#include "StoreForm.h"
#include "UStatusBarSec.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Internal::SetDataSetFieldsUImpl {

// The value of name in name=value lines (the first match, any case of the name).
QString parameterValue(const QString& parameters, const QString& name)
{
  for (const QString& line : parameters.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A position of 0 means an empty name and -1 no '=' at all; such lines are skipped. The name
    // is trimmed but the value is kept as written, further '=' signs included: " Caption =a=b"
    // yields "a=b".
    if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(eq + 1);
  }
  // Callers test with isEmpty, so a missing name and a name with an empty value count as the same.
  return QString();
}

} // namespace Internal::SetDataSetFieldsUImpl

using namespace Internal::SetDataSetFieldsUImpl;

TSetDataSetFields::TSetDataSetFields(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("SetDataSetFields"));
  setWindowTitle(QStringLiteral("Настройка на полета"));
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  layout->addWidget(Pages, 1);

  auto* manual = new QWidget(Pages);
  manual->setObjectName(QStringLiteral("ManualPage"));
  auto* manualLayout = new QVBoxLayout(manual);
  // The source points at a member of Model, which is declared before source_ and so is destroyed
  // after it.
  source_ = std::make_unique<DataSource>(&Model.Fields);
  Grid = new TQorDBGrid(manual);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->BooleanCheckBoxes = true;
  // Rows are the data set's fields: none is added or removed here.
  Grid->SetKeyOptions(Grid->KeyOptions() & ~(KeyOpt(dgkInsert) | KeyOpt(dgkCtrlDel)));
  Grid->SetDataSource(source_.get());
  manualLayout->addWidget(Grid, 1);
  auto* bar = new TUStatusBarSec(manual, TUStatusBarSec::GridMode);
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->SetQorDBGrid(Grid);
  manualLayout->addWidget(bar);
  Pages->addTab(manual, QStringLiteral("Ръчни настройки"));

  AutoList = new TQorListView(Pages);
  AutoList->setObjectName(QStringLiteral("AutoList"));
  AutoList->AddColumn(QStringLiteral("Поле"), 300);
  AutoList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  AutoList->setContextMenuPolicy(Qt::CustomContextMenu);
  Pages->addTab(AutoList, QStringLiteral("Автоматични настройки"));

  AutoMenu = new QMenu(this);
  AutoMenu->setObjectName(QStringLiteral("AutoMenu"));
  AddMenu = AutoMenu->addMenu(QStringLiteral("Добави"));
  AddMenu->setObjectName(QStringLiteral("AddMenu"));
  // One submenu for each distinct group name; kinds without a group go straight into AddMenu.
  QHash<QString, QMenu*> groups;
  for (const TFieldsSettingsKind& kind : FieldsSettingsKinds()) {
    QMenu* target = AddMenu;
    if (kind.Group) {
      const QString group = QString::fromUtf8(kind.Group);
      if (!groups.contains(group))
        groups.insert(group, AddMenu->addMenu(group));
      target = groups.value(group);
    }
    QAction* a = target->addAction(QString::fromUtf8(kind.Caption));
    a->setObjectName(QStringLiteral("Kind%1").arg(kind.Kind));
    a->setProperty("Tag", kind.Kind);
    // The lambda holds its own copy of kind, because the loop's reference is gone by the time the
    // item is clicked.
    connect(a, &QAction::triggered, this, [this, kind] {
      if (Model.AddAutoOfKind(kind))
        refreshList();
    });
  }
  RemoveItem = AutoMenu->addAction(QStringLiteral("Премахни"));
  RemoveItem->setObjectName(QStringLiteral("RemoveItem"));
  connect(RemoveItem, &QAction::triggered, this, &TSetDataSetFields::RemoveSelected);
  connect(AutoList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    RemoveItem->setEnabled(!AutoList->selectedItems().isEmpty());
    AutoMenu->popup(AutoList->viewport()->mapToGlobal(at));
  });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnSave = new QPushButton(QStringLiteral("Съхрани"), this);
  BtnSave->setObjectName(QStringLiteral("BtnSave"));
  // In a QDialog push buttons are auto-default, so Enter pressed elsewhere could trigger one; this
  // turns that off for both buttons.
  BtnSave->setAutoDefault(false);
  BtnExit = new QPushButton(QStringLiteral("Изход"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  BtnExit->setAutoDefault(false);
  buttons->addWidget(BtnSave);
  buttons->addWidget(BtnExit);
  layout->addLayout(buttons);
  connect(BtnSave, &QPushButton::clicked, this, &TSetDataSetFields::Save);
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);

  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  // The flag passed in is ignored; updateButtons asks the model again, so the button follows the
  // model's own state.
  Model.OnModify = [this](bool) { updateButtons(); };
  updateButtons();
  resize(700, 500);
}

TSetDataSetFields::~TSetDataSetFields()
{
  // The members go before QDialog deletes the child widgets. Detaching the callback and the grid
  // here keeps both from reaching a half-destroyed dialog or a deleted source_.
  Model.OnModify = nullptr;
  Grid->SetDataSource(nullptr);
}

void TSetDataSetFields::updateButtons() { BtnSave->setEnabled(Model.Modified()); }

void TSetDataSetFields::refreshList()
{
  // The list is rebuilt in full, which keeps row numbers equal to indexes in AutoItems;
  // RemoveSelected depends on that.
  AutoList->clear();
  for (const TAutoSetFieldsItem& item : Model.AutoItems)
    AutoList->addTopLevelItem(new QTreeWidgetItem(QStringList{item.Caption}));
}

void TSetDataSetFields::LoadFields(DataSet& dataSet, const QString& xml)
{
  Model.LoadFields(dataSet, xml);
  refreshList();
  Pages->setCurrentIndex(0);
  // Comes last, so that changes made by loading do not count as the user's edits.
  Model.SetModified(false);
}

void TSetDataSetFields::Save()
{
  // Comes before PrepareXML so the document is built from Fields in browse mode, not in the middle
  // of a row edit.
  Model.Fields.checkBrowseMode();
  const QString xml = Model.PrepareXML();
  if (OnSave)
    OnSave(xml);
  // Reached after OnSave returns: if it throws, the model stays modified and the button stays
  // enabled.
  Model.SetModified(false);
}

void TSetDataSetFields::RemoveSelected()
{
  // The row numbers are gathered first and removed in one call, since removing one by one would
  // shift the later ones.
  std::vector<int> indexes;
  for (QTreeWidgetItem* item : AutoList->selectedItems())
    indexes.push_back(AutoList->indexOfTopLevelItem(item));
  if (indexes.empty())
    return;
  Model.RemoveAutos(indexes);
  refreshList();
}

void ShowSetDataSetFields(DataSet* dataSet, const QString& xml, const TOnSaveFieldsSettings& onSave,
                          const QString& parameters)
{
  if (!dataSet || dataSet->fieldCount() == 0)
    return;
  // Stays 0 when the parameter is absent or blank. Text such as " 1 " is trimmed and accepted,
  // while "1.5" raises.
  int characteristics = 0;
  const QString type = parameterValue(parameters, QStringLiteral("FieldsAddCharacteristicsType")).trimmed();
  if (!type.isEmpty()) {
    bool ok = false;
    characteristics = type.toInt(&ok);
    if (!ok)
      throw EConvertError(QStringLiteral("\"%1\" не е цяло число.").arg(type));
  }
  TSetDataSetFields dialog(QApplication::activeWindow());
  const QString caption = parameterValue(parameters, QStringLiteral("Caption"));
  if (!caption.isEmpty())
    dialog.setWindowTitle(caption);
  // The model and the form store both get the number before their loading calls below.
  dialog.Model.FieldsAddCharacteristicsType = characteristics;
  dialog.StoreForm1->AddTag1 = characteristics;
  dialog.OnSave = onSave;
  dialog.LoadFields(*dataSet, xml);
  dialog.StoreForm1->Load(OperatorID);
  dialog.exec();
  // Runs however the dialog was closed; the result of exec is not needed, as the field settings go
  // out through OnSave.
  dialog.StoreForm1->Save(OperatorID);
}
