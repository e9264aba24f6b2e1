/*
 * Copies a field's distinct values into a memory table and lets the user search and pick one. The
 * constructor does the copying before it binds the grid and status bar to the table through
 * dsConst, and the find panel to the grid. Both ways to choose accept only while HasValue holds,
 * so an empty table can only be cancelled.
 */
#include "FilterConstChU.h"

#include "FilterChU.h"
#include "FindFirstNext.h"
#include "QorDBGrid.h"
#include "UStatusBarSec.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <unordered_set>

TFilterConstCh::TFilterConstCh(DataSet* dataSet, const Field* field, QWidget* parent)
    : QDialog(parent), dsConst(&memConst)
{
  setObjectName(QStringLiteral("FilterConstCh"));
  setWindowTitle(QStringLiteral("Избор"));
  resize(360, 420);
  if (field) {
    // The copied field has to exist before the table opens; a null field leaves an open table
    // without columns.
    Field* copy = CopyFieldDefinition(memConst, *field, field->fieldName());
    copy->visible = true;
    memConst.open();
    if (dataSet && dataSet->active()) {
      // Each value once: its type and exact text make the key.
      std::unordered_set<QString> seen;
      memConst.disableControls();
      for (int r = 0; r < dataSet->recordCount(); ++r) {
        const QVariant v = dataSet->valueAt(r, field);
        if (!v.isValid() || v.isNull())
          continue;
        // The type prefix keeps a number 5 and a text "5" apart, and "a" and "A" also stay two
        // rows.
        const QString key = QString::number(v.typeId()) + QLatin1Char(':') + v.toString();
        if (!seen.insert(key).second)
          continue;
        memConst.append();
        copy->setValue(v);
        memConst.post();
      }
      memConst.first();
      memConst.enableControls();
    }
  } else {
    memConst.open();
  }

  auto* main = new QVBoxLayout(this);
  FindFirstNext1 = new TFindFirstNext(this);
  FindFirstNext1->setObjectName(QStringLiteral("FindFirstNext1"));
  grdConst = new TQorDBGrid(this);
  grdConst->setObjectName(QStringLiteral("grdConst"));
  grdConst->SetDataSource(&dsConst);
  grdConst->SetReadOnly(true);
  FindFirstNext1->SetDbGrid(grdConst);
  StatusBar = new TUStatusBarSec(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->SetDataSource(&dsConst);
  main->addWidget(FindFirstNext1);
  main->addWidget(grdConst, 1);
  main->addWidget(StatusBar);
  auto* buttons = new QHBoxLayout;
  btnChoose = new QPushButton(QStringLiteral("Избор"), this);
  btnChoose->setObjectName(QStringLiteral("btnChoose"));
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // Keeps Enter from pressing a button, since in the find panel's edit it means the next match.
  for (QPushButton* b : {btnChoose, btnCancel})
    b->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(btnChoose);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  connect(btnChoose, &QPushButton::clicked, this, [this] {
    if (HasValue())
      accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(grdConst, &QAbstractItemView::doubleClicked, this, [this] {
    if (HasValue())
      accept();
  });
}

// Members are destroyed before the base class deletes child widgets, so without these deletes the
// grid and status bar would outlive dsConst and memConst.
TFilterConstCh::~TFilterConstCh()
{
  // The grid and the status bar let the source go before it does.
  delete StatusBar;
  delete grdConst;
}

QString TFilterConstCh::ValueText() const
{
  return HasValue() && memConst.fieldCount() > 0 ? FilterValueText(*memConst.field(0)) : QString();
}
