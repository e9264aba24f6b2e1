/*
 * Shows the IDKontrl table in an editable grid and moves its rows to and from text files. One
 * column table drives the setup of the data set's fields; the grid, navigator, search box and
 * status bar then all work on that one data set, so they share its current record and edit state.
 * Export and import hang on the grid's context menu, pick a path through chooseFile and leave the
 * file format to the functions of ControlRowsFile.h. The grid layout is loaded before the dialog
 * runs and saved when it closes.
 */
#include "ControlRowsForm.h"
#include "QorWindowFit.h"

#include "AgencyFileWriter.h"
#include "ControlRowsFile.h"
#include "DataModules.h"
#include "DataSetTableModel.h"
#include "DeclrFormFrame.h"
#include "FindFirstNextAdv.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "QorDBNavigator.h"
#include "QorException.h"
#include "UStatusBarSec.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace Internal::ControlRowsFormImpl {

// An empty label hides the column and an empty format sets none. The size matters for the texts
// and is 0 elsewhere. The format is for display only: export reads the number itself, so 2.5 shown
// as 2.500 is still written as 2.5.
struct Column {
  const char* name;
  FieldType type;
  int size;
  const char* label;
  const char* format;
};

// The order here is the order in which the fields are added, and export and import go through the
// fields by position. Moving, inserting or removing an entry therefore changes the text file's
// layout, and files written earlier would load their values into the wrong columns.
const Column kColumns[] = {
    {"IDKontrol", FieldType::AutoInc, 0, "", ""},
    {"Year", FieldType::Integer, 0, "Година", ""},
    {"EGN", FieldType::String, 2, "ЕГН", ""},
    {"VOsiguren", FieldType::String, 2, "ВОсигурен", ""},
    {"Q__BOLN__R", FieldType::Float, 0, "% БОЛН Р", "0.00"},
    {"Q__BOLN__RS", FieldType::Float, 0, "% БОЛН РС", "0.00"},
    {"Q__SC__R", FieldType::Float, 0, "% СЦ Р", "0.00"},
    {"Q__SC__RS", FieldType::Float, 0, "% СЦ РС", "0.00"},
    {"Q__DOO__R", FieldType::Float, 0, "% ДОО Р", "0.000"},
    {"Q__DOO__RS", FieldType::Float, 0, "% ДОО РС", "0.000"},
    {"Q__U__R", FieldType::Float, 0, "% У Р", "0.00"},
    {"Q__PKB__R", FieldType::Float, 0, "% ПКБ Р", "0.00"},
    {"Q__PKB__RS", FieldType::Float, 0, "% ПКБ РС", "0.00"},
    {"Q__DZPO__R", FieldType::Float, 0, "% ДЗПО Р", "0.00"},
    {"Q__PDZPO__R", FieldType::Float, 0, "% ПДЗПО Р", "0.00"},
    {"Q__PDZPO__RS", FieldType::Float, 0, "% ПДЗПО РС", "0.00"},
    {"VZOsiguren", FieldType::String, 2, "ВЗОсигурен", ""},
    {"ZOV__R", FieldType::Float, 0, "ЗОВ Р", "0.00"},
    {"ZOV__RS", FieldType::Float, 0, "ЗОВ РС", "0.00"},
    {"ZOVB__R", FieldType::Float, 0, "ЗОВБ Р", "0.00"},
    {"Q__NO__R", FieldType::Float, 0, "% НО Р", "0.00"},
    {"Mod", FieldType::Float, 0, "Максимален осигурителен доход", "0.00"},
};

const char kFilter[] = "Текстов файл (*.txt);;Всички (*.*)";

} // namespace Internal::ControlRowsFormImpl

// The fields are defined before the grid and the other controls are attached, and the table is
// opened last, when everything that displays it is in place.
TControlsData::TControlsData(QWidget* parent) : QDialog(parent), tblKontrl(CompanyDatabase())
{
  using namespace Internal::ControlRowsFormImpl;
  setObjectName(QStringLiteral("ControlsData"));
  setWindowTitle(QStringLiteral("Контролни редове"));
  resize(900, 500);
  tblKontrl.name = QStringLiteral("tblKontrl");
  tblKontrl.tableName = QStringLiteral("IDKontrl");
  for (const Column& c : kColumns) {
    Field* f = tblKontrl.addField(QString::fromLatin1(c.name), c.type, c.size);
    if (*c.label) {
      f->setDisplayLabel(QString::fromUtf8(c.label));
    } else {
      f->visible = false;
    }
    if (*c.format) {
      f->displayFormat = QString::fromLatin1(c.format);
    }
  }

  QorDBGrid1 = new Legacy::TQorDBGrid(this);
  QorDBGrid1->setObjectName(QStringLiteral("QorDBGrid1"));
  QorDBGrid1->SetDataSet(&tblKontrl);
  QorDBGrid1->SetNewMultiSelect(true);
  model = QorDBGrid1->Model();
  QorDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  DBNavigator1 = new TQorDBNavigator(&tblKontrl, TQorDBNavigator::AllButtons, this);
  DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
  FindFirstNextAdv1 = new Legacy::TFindFirstNextAdv(this);
  FindFirstNextAdv1->setObjectName(QStringLiteral("FindFirstNextAdv1"));
  FindFirstNextAdv1->SetDbGrid(QorDBGrid1);
  FindFirstNextAdv1->setMinimumWidth(260);
  UStatusBarSec1 = new TUStatusBarSec(this);
  UStatusBarSec1->setObjectName(QStringLiteral("UStatusBarSec1"));
  UStatusBarSec1->SetDataSource(model->dataSource());
  btnExit = new QPushButton(QStringLiteral("Изход"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(DBNavigator1);
  top->addWidget(FindFirstNextAdv1);
  top->addStretch();
  top->addWidget(btnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(QorDBGrid1);
  layout->addWidget(UStatusBarSec1);
  // Enter belongs to the grid: it ends a cell's edit, no button takes it.
  ButtonsTakeNoEnter(this);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  actExport = PopupMenu1->addAction(QStringLiteral("Експорт във файл"), this,
                                    [this] { RunFormCommand([this] { ExportToFile(); }); });
  actImport = PopupMenu1->addAction(QStringLiteral("Импорт от файл"), this,
                                    [this] { RunFormCommand([this] { ImportFromFile(); }); });
  // For a scroll area Qt reports this position in viewport coordinates, so it is mapped through
  // viewport(); mapping it through the grid itself would shift the menu by the headers.
  connect(QorDBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(QorDBGrid1->viewport()->mapToGlobal(pos)); });

  chooseFile = [this](bool save) {
    const QString filter = QString::fromUtf8(kFilter);
    if (save) {
      QFileDialog dialog(this, QString(), SaveDialogPath(), filter);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      // The suffix is added inside the dialog: "rows" comes back as "rows.txt", so the later
      // checks see the name that will really be written.
      dialog.setDefaultSuffix(QStringLiteral("txt"));
      // The overwrite question is the form's own.
      dialog.setOption(QFileDialog::DontConfirmOverwrite);
      return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
  };

  StoreForm1 = new Legacy::TStoreForm(this);
  tblKontrl.open();
  // The texts are as long as the table's columns (VARCHAR(2)): a longer one,
  // typed or imported, is refused with the column named instead of being
  // stored as a birth group or kind that no check ever matches.
  for (const Column& c : kColumns) {
    if (c.type == FieldType::String) {
      tblKontrl.fieldByName(QString::fromLatin1(c.name))->setSizeLimited(true);
    }
  }
}

TControlsData::~TControlsData()
{
  // The data set is a member and is destroyed before QWidget would delete its children, so the
  // controls that point to it must go first. The status bar and the search box go before the grid
  // because they were set up from it.
  delete UStatusBarSec1;
  delete DBNavigator1;
  delete FindFirstNextAdv1;
  delete QorDBGrid1;
  tblKontrl.close();
}

void TControlsData::LoadLayout() { StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kFormStoreName)); }

// QDialog's accept and reject both end here, so the layout is saved and a pending edit posted
// however the dialog is closed.
void TControlsData::done(int result)
{
  StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kFormStoreName));
  if (tblKontrl.active() && tblKontrl.state() != DataSetState::Browse) {
    RunFormCommand([this] { tblKontrl.post(); });
  }
  QDialog::done(result);
}

// Gives the marked rows in table order, whatever order they were marked in, or the current row
// when none is marked. With rows 5 and 2 marked the result is 2, 5; with no marks and the cursor
// on 3 it is 3; an empty table gives an empty list.
QList<int> TControlsData::exportedRows() const
{
  QList<int> rows;
  for (int recNo = 1; recNo <= tblKontrl.recordCount(); ++recNo) {
    if (QorDBGrid1->RowMarked(recNo)) {
      rows << recNo;
    }
  }
  if (rows.isEmpty() && !tblKontrl.isEmpty()) {
    rows << tblKontrl.recNo();
  }
  return rows;
}

void TControlsData::ExportToFile()
{
  tblKontrl.checkBrowseMode();
  const QString path = chooseFile(true);
  if (path.isEmpty()) {
    return;
  }
  // A link planted at the name is neither taken for an existing file nor followed.
  if (IsSymLinkAt(path)) {
    MessageDlgQor(SymLinkRefusedMessage(path), mtError, mbOK, 0, mrOk);
    return;
  }
  // QFile::exists follows links and reports a dangling one as missing, which is why the link test
  // comes before this. Any answer but Yes ends the export with the file untouched.
  if (QFile::exists(path) &&
      AskAgencyQuestion(QStringLiteral("Файлът съществува! Да се пише ли върху него?"), mtWarning, mbYes | mbNo, mbNo,
                        mrNo) != mrYes) {
    return;
  }
  const QList<int> rows = exportedRows();
  // Writing moves the data set's current record from row to row, so the grid takes no input
  // meanwhile. After a refused value it is enabled again with the offending row current, ready for
  // correction.
  QorDBGrid1->setEnabled(false);
  bool written = false;
  try {
    written = WriteControlRowsFile(tblKontrl, rows, path);
  } catch (const AgencyValueRefused& refused) {
    QorDBGrid1->setEnabled(true);
    MessageDlgQor(refused.message, mtError, mbOK, 0, mrOk);
    return;
  }
  QorDBGrid1->setEnabled(true);
  if (!written) {
    MessageDlgQor(QStringLiteral("Възникнала е грешка при опит за писане!"), mtError, mbOK, 0, mrOk);
    return;
  }
  MessageDlgQor(QStringLiteral("Операцията завърши успешно!"), mtInformation, mbOK, 0, mrOk);
}

void TControlsData::ImportFromFile()
{
  tblKontrl.checkBrowseMode();
  const QString path = chooseFile(false);
  if (path.isEmpty()) {
    return;
  }
  try {
    ImportControlRowsFile(tblKontrl, path);
  } catch (const EQorException& e) {
    // The line and what was wrong with it, as the other imports say it.
    MessageDlgQor(e.message(), mtError, mbOK, 0, mrOk);
    return;
  }
  MessageDlgQor(QStringLiteral("Операцията завърши успешно!"), mtInformation, mbOK, 0, mrOk);
}

void ShowControlsData()
{
  // The layout is loaded between construction and exec() because it needs the finished grid;
  // done() stores it under the same operator and name.
  TControlsData form;
  form.LoadLayout();
  form.exec();
}
