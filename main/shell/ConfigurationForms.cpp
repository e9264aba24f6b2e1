/*
 * Lets the user pick, edit and create companies, set the working folders and change two operator
 * settings. In Tkonf a click goes through run(), which calls the company list and turns exceptions
 * into messages, so a failed action leaves the window open. Each show reloads the list from the
 * database, and editing it, like the folders page, is open to administrators only. Tnast is
 * simpler: it refills its fields at each show and writes both settings together. Nothing typed on
 * the folders page or in Tnast is stored until a choose or store button is pressed.
 */
#include "ConfigurationForms.h"

#include "DataModules.h"
#include "DataSet.h"
#include "DataSetTableModel.h"
#include "FlatBtn.h"
#include "FindFirstNextAdv.h"
#include "FormGrid.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "SmallDialogs.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorException.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::ConfigurationForms {

TFlatBtn* button(QWidget* parent, const QString& caption, const QString& hint, const char* name)
{
  auto* b = new TFlatBtn(parent, TFlatBtn::Older);
  b->SetCaption(caption);
  if (!hint.isEmpty()) {
    b->setToolTip(hint);
  }
  b->setObjectName(QLatin1String(name));
  b->setFixedSize(110, 26);
  return b;
}

QToolButton* nav(QWidget* parent, const QString& text, const QString& hint, const std::function<void()>& go)
{
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  // The parent is the context of the connection, so Qt drops the connection when the parent is
  // destroyed.
  QObject::connect(b, &QToolButton::clicked, parent, go);
  return b;
}

} // namespace Internal::ConfigurationForms

Tkonf::Tkonf(QWidget* parent) : QDialog(parent)
{
  using namespace Internal::ConfigurationForms;
  setObjectName(QStringLiteral("konf"));
  setWindowTitle(QStringLiteral("Конфигурация"));
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));

  DataPage = new QWidget;
  DataPage->setObjectName(QStringLiteral("TabSheet1"));
  // The grid and the navigation buttons keep this pointer. That works across reloads because
  // load() closes and reopens the same data set instead of making a new one.
  DataSet* ds = &list_.copy();
  QorDBGrid1 = new Legacy::TQorDBGrid(DataPage);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->SetDataSet(ds);
  QorDBGrid1->SetColumns({FormGridColumn(QStringLiteral("Name"), QStringLiteral("Данни")),
                          FormGridColumn(QStringLiteral("Subdir"), QStringLiteral("Поддиректория"))});
  // The list's own rules ask before a delete.
  QorDBGrid1->ConfirmDelete = false;
  // A title click sorts the copy: ascending on a new column, toggling on the sorted one.
  QorDBGrid1->OnSort = [this](int column, int, Legacy::TQorDBSortDest& dest) {
    if (const Field* f = QorDBGrid1->Model()->fieldAt(column)) {
      const QString name = f->fieldName();
      run([this, name] { list_.sortByColumn(name); });
      // The direction is read back from the data set after the sort. A second click on Name leaves
      // the sort text "Name:D", which gives 2; a click on a new column ends in ":A" and gives 1. A
      // column without a field is not sorted.
      dest = list_.copy().sortText().endsWith(QStringLiteral(":D")) ? 2 : 1;
    }
  };
  connect(QorDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Choose(); });
  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(DataPage);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(QorDBGrid1);
  EmptyDataButton = button(DataPage, QStringLiteral("Празни данни"), QString(), "EmptyDataBtn");
  connect(EmptyDataButton, &TFlatBtn::clicked, this, [this] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // run() catches what the action throws as a std::exception, so the wait cursor set above is
    // taken off after a failure too.
    run([this] { list_.newEmptyData(); });
    QApplication::restoreOverrideCursor();
  });
  auto* navBar = new QHBoxLayout;
  navBar->addWidget(nav(DataPage, QStringLiteral("|<"), QStringLiteral("Първи запис"), [ds] { ds->first(); }));
  navBar->addWidget(nav(DataPage, QStringLiteral("<"), QStringLiteral("Предишен запис"), [ds] { ds->prior(); }));
  navBar->addWidget(nav(DataPage, QStringLiteral(">"), QStringLiteral("Следващ запис"), [ds] { ds->next(); }));
  navBar->addWidget(nav(DataPage, QStringLiteral(">|"), QStringLiteral("Последен запис"), [ds] { ds->last(); }));
  navBar->addStretch();
  navBar->addWidget(EmptyDataButton);
  auto* dataLayout = new QVBoxLayout(DataPage);
  dataLayout->addLayout(navBar);
  dataLayout->addWidget(FindFirstNextAdv1);
  dataLayout->addWidget(QorDBGrid1, 1);
  PageControl1->addTab(DataPage, QStringLiteral("Данни"));

  FoldersPage = new QWidget;
  FoldersPage->setObjectName(QStringLiteral("TabSheet2"));
  auto* form = new QFormLayout;
  const QStringList labels = {QStringLiteral("Първа:"), QStringLiteral("Втора:"), QStringLiteral("Трета:"),
                              QStringLiteral("Четвърта:"), QStringLiteral("Пета:")};
  for (int i = 0; i < 5; ++i) {
    FolderEdits[i] = new QLineEdit(FoldersPage);
    FolderEdits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
    // An edit holds the whole path: a cut path would name another folder.
    FolderEdits[i]->setMaxLength(32767);
    FolderEdits[i]->setMinimumWidth(360);
    form->addRow(labels[i], FolderEdits[i]);
  }
  StandardFoldersButton = button(FoldersPage, QStringLiteral("Стандартни папки"), QString(), "StandardBtn");
  ClearFoldersButton = button(FoldersPage, QStringLiteral("Изчисти"), QString(), "ClearBtn");
  connect(StandardFoldersButton, &TFlatBtn::clicked, this, [this] {
    const QStringList standard = StandardWorkFolders();
    for (int i = 0; i < 5; ++i) {
      // This only fills the edits. The ini file changes when the folders are saved by Choose() or
      // Store().
      FolderEdits[i]->setText(standard[i]);
    }
  });
  connect(ClearFoldersButton, &TFlatBtn::clicked, this, [this] {
    for (QLineEdit* e : FolderEdits) {
      // An edit left empty deletes its key in the ini file at the next save.
      e->clear();
    }
  });
  auto* folderButtons = new QHBoxLayout;
  folderButtons->addWidget(StandardFoldersButton);
  folderButtons->addWidget(ClearFoldersButton);
  folderButtons->addStretch();
  auto* foldersLayout = new QVBoxLayout(FoldersPage);
  foldersLayout->addLayout(form);
  foldersLayout->addLayout(folderButtons);
  foldersLayout->addStretch();
  PageControl1->addTab(FoldersPage, QStringLiteral("Временни папки"));

  ChooseButton = button(this, QStringLiteral("Избор"), QStringLiteral("Избор на фирма"), "ChooseBtn");
  CancelButton = button(this, QStringLiteral("Отказ"), QStringLiteral("Изход без избор"), "CancelBtn");
  StoreButton = button(this, QStringLiteral("Съхрани"), QString(), "StoreBtn");
  connect(ChooseButton, &TFlatBtn::clicked, this, [this] { Choose(); });
  connect(CancelButton, &TFlatBtn::clicked, this, [this] { reject(); });
  connect(StoreButton, &TFlatBtn::clicked, this, [this] { Store(); });
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ChooseButton);
  bottom->addWidget(CancelButton);
  bottom->addWidget(StoreButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(bottom);
  resize(560, 420);
  StoreForm1 = new Legacy::TStoreForm(this);
}

Tkonf::~Tkonf() = default;

void Tkonf::done(int result)
{
  if (layoutLoaded_) {
    StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  }
  QDialog::done(result);
}

void Tkonf::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  QorDBGrid1->setFocus();
  // Index 1 is the folders page, added after the data page at index 0.
  PageControl1->setTabVisible(1, IsAdministrator);
  EmptyDataButton->setVisible(IsAdministrator);
  if (IsAdministrator) {
    // For other operators the edits are not filled. Choose() and Store() therefore pass no folders
    // for them; passing the blank texts would delete the stored paths.
    const QStringList folders = LoadWorkFolders();
    for (int i = 0; i < 5; ++i) {
      FolderEdits[i]->setText(folders[i]);
    }
  }
  // Each show starts from the stored table, so changes to the copy that were not saved before the
  // window closed are dropped here.
  run([this] { list_.load(IsAdministrator); });
  // Taken from the copy after the load, which sets readOnly by the administrator flag, so the grid
  // and the data set agree.
  QorDBGrid1->SetReadOnly(list_.copy().readOnly);
  if (!layoutLoaded_) {
    layoutLoaded_ = true;
    StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  }
}

QStringList Tkonf::folderTexts() const
{
  QStringList list;
  for (const QLineEdit* e : FolderEdits) {
    // The order of the edits is the order of the keys: the first text belongs to temp0, the fifth
    // to temp4.
    list << e->text();
  }
  return list;
}

// Runs one action on behalf of a click. EAbortQor, thrown when a question is answered with No,
// ends the action without a message, and its handler stands first so that the general one does not
// show it. An action stops where it threw, and steps already done are not undone here.
void Tkonf::run(const std::function<void()>& action)
{
  try {
    action();
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

void Tkonf::Choose()
{
  bool chosen = false;
  const QStringList folders = folderTexts();
  // chosen is set only if the whole call returns. When saving the folders throws after the company
  // was opened, it stays false, and the window remains open behind the message with the new
  // company already current.
  run([&] { chosen = list_.choose(IsAdministrator ? &folders : nullptr); });
  if (chosen) {
    accept();
  }
}

void Tkonf::Store()
{
  const QStringList folders = folderTexts();
  // Storing also opens the company of the current row, and the window stays open whatever the
  // outcome.
  run([&] { list_.store(IsAdministrator ? &folders : nullptr); });
}

Tnast::Tnast(QWidget* parent) : QDialog(parent)
{
  using namespace Internal::ConfigurationForms;
  setObjectName(QStringLiteral("nast"));
  setWindowTitle(QStringLiteral("Настройки"));
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget;
  PathEdit = new QLineEdit(page);
  PathEdit->setObjectName(QStringLiteral("PathEdit"));
  BrowseButton = button(page, QStringLiteral("..."), QStringLiteral("Избор на папка"), "BrowseBtn");
  BrowseButton->setFixedSize(30, 24);
  ControlTablesBox = new QCheckBox(QStringLiteral("Ползване на контролни таблици"), page);
  ControlTablesBox->setObjectName(QStringLiteral("CtrlCheckBox"));
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(PathEdit, 1);
  pathRow->addWidget(BrowseButton);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addWidget(new QLabel(QStringLiteral("Път за запис на файловете"), page));
  pageLayout->addLayout(pathRow);
  pageLayout->addWidget(ControlTablesBox);
  pageLayout->addStretch();
  tabs->addTab(page, QStringLiteral("Общи"));
  connect(BrowseButton, &TFlatBtn::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Път за запис на файловете"), PathEdit->text());
    // The folder dialog returns an empty text when it is cancelled; the path already in the edit
    // is then kept.
    if (!folder.isEmpty()) {
      PathEdit->setText(folder);
    }
  });
  StoreButton = button(this, QStringLiteral("Съхрани"), QString(), "StoreBtn");
  ChooseButton = button(this, QStringLiteral("Избор"), QStringLiteral("Избор на фирма"), "ChooseBtn");
  CancelButton = button(this, QStringLiteral("Отказ"), QStringLiteral("Изход без избор"), "CancelBtn");
  connect(StoreButton, &TFlatBtn::clicked, this, [this] { Store(); });
  connect(ChooseButton, &TFlatBtn::clicked, this, [this] {
    // Store() shows a std::exception itself and returns normally, so the window is accepted after
    // the message as well.
    Store();
    accept();
  });
  connect(CancelButton, &TFlatBtn::clicked, this, [this] { reject(); });
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(StoreButton);
  bottom->addWidget(ChooseButton);
  bottom->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs, 1);
  layout->addLayout(bottom);
  resize(460, 200);
}

void Tnast::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // The fields are refilled at each show, so texts left over from a cancelled visit do not come
  // back.
  PathEdit->setText(GetExportFolder(false));
  ControlTablesBox->setChecked(UseControlTables);
  PathEdit->setFocus();
}

void Tnast::Store()
{
  try {
    // The folder is written before the control table switch. If the first write throws, the second
    // is not attempted and the message covers both.
    StoreOperatorSettings(PathEdit->text(), ControlTablesBox->isChecked());
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}
