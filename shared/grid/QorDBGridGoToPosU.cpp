/*
 * Asks for a row number and a grid column, passing the column through two in-memory data sets. The
 * rows of memChoiceField fill the combo box and memBaseFielld gives the preselected code; both are
 * read at each showing, so they must be open and filled before it. The chosen code is written back
 * only on acceptance, so a cancelled dialog leaves the base row as it was. The form's stored state
 * is loaded at the first showing and saved whenever the dialog finishes after that.
 */
#include "QorDBGridGoToPosU.h"

#include "CodeListCombo.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorDialogs.h"
#include "StoreForm.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

TQorDBGridGoToPos::TQorDBGridGoToPos(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("QorDBGridGoToPos"));
  setWindowTitle(QStringLiteral("Преход към позиция"));
  memChoiceField = std::make_unique<MemDataSet>();
  memChoiceField->addField(QStringLiteral("FdName"), FieldType::WideString, 100)->visible = false;
  memChoiceField->addField(QStringLiteral("FdLabel"), FieldType::WideString, 50);
  memBaseFielld = std::make_unique<MemDataSet>();
  memBaseFielld->addField(QStringLiteral("FdName"), FieldType::WideString, 100);
  Field* label = memBaseFielld->addField(QStringLiteral("FdLabel"), FieldType::WideString, 50, FieldKind::Lookup);
  label->lookupDataSet = memChoiceField.get();
  label->keyFields = QStringLiteral("FdName");
  label->lookupKeyFields = QStringLiteral("FdName");
  label->lookupResultField = QStringLiteral("FdLabel");

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Ред"), this), 0, 0);
  SEditRow = new QSpinBox(this);
  SEditRow->setObjectName(QStringLiteral("SEditRow"));
  SEditRow->setMinimum(1);
  grid->addWidget(SEditRow, 0, 1);
  LabelRowCount = new QLabel(this);
  LabelRowCount->setObjectName(QStringLiteral("LabelRowCount"));
  grid->addWidget(LabelRowCount, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Колона"), this), 2, 0);
  EditColumn = new TCodeListCombo(this);
  EditColumn->setObjectName(QStringLiteral("EditColumn"));
  grid->addWidget(EditColumn, 2, 1);
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(QStringLiteral("Добре"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  grid->addLayout(buttons, 3, 0, 1, 2);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(btnOK);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  SetRowCount(0);
  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  StoreForm1->SaveOptions = TSaveOptions{soForm};
}

TQorDBGridGoToPos::~TQorDBGridGoToPos() = default;

void TQorDBGridGoToPos::SetRowCount(int count)
{
  LabelRowCount->setText(QStringLiteral("Броят на редовете е: ") + QString::number(count));
  // An empty grid gives the range 1 to 1 instead of an inverted one. The spin box clamps its
  // value, so the count must be set before the row: with a count of 0, SetRowNo(7) leaves 1.
  SEditRow->setRange(1, std::max(1, count));
}

void TQorDBGridGoToPos::SetRowNo(int row) { SEditRow->setValue(row); }

int TQorDBGridGoToPos::GetRowNo() const { return SEditRow->value(); }

void TQorDBGridGoToPos::RefreshColumnChoice()
{
  if (memChoiceField->active())
    EditColumn->setItemsFrom(*memChoiceField, QStringLiteral("FdName"), QStringLiteral("FdLabel"), false);
  // With no base row there is no code to preselect.
  if (memBaseFielld->active() && memBaseFielld->recordCount() > 0)
    EditColumn->setCode(memBaseFielld->fieldByName(QStringLiteral("FdName"))->asString());
}

void TQorDBGridGoToPos::keyPressEvent(QKeyEvent* e)
{
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Takes digits still being typed into the value before the click accepts the dialog.
    SEditRow->interpretText();
    btnOK->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TQorDBGridGoToPos::showEvent(QShowEvent* e)
{
  RefreshColumnChoice();
  // Loading and centring happen once, so a later showing keeps the place the user gave the form.
  // The move follows Load and therefore decides the position: a 300 by 160 form on a 1920 by 1040
  // area at the origin goes to (810, 440).
  if (!loaded_) {
    loaded_ = true;
    StoreForm1->Load(OperatorID);
    if (QScreen* s = screen())
      move(s->availableGeometry().center() - rect().center());
  }
  QDialog::showEvent(e);
}

void TQorDBGridGoToPos::done(int result)
{
  if (result == QDialog::Accepted && memBaseFielld->active()) {
    // The chosen column goes back into the base row.
    if (memBaseFielld->recordCount() == 0)
      memBaseFielld->append();
    else
      memBaseFielld->edit();
    memBaseFielld->fieldByName(QStringLiteral("FdName"))->setAsString(EditColumn->code().toString());
    memBaseFielld->post();
  }
  // A dialog finished without ever being shown has loaded no state, so it saves none.
  if (loaded_)
    StoreForm1->Save(OperatorID);
  // Called last, so the base row is already posted when the caller learns the result.
  QDialog::done(result);
}
