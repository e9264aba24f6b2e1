/*
 * Builds the sent-data window of the benefit batches from the columns, code lists and batch kind
 * of Compens::Record(). The constructor fills the hooks of the base form and adds the menu
 * commands; each opening of the grid menu then decides from the current row which applications it
 * offers. The chosen command passes the row's stored XML to the application window in read-only
 * mode.
 */
#include "CompensExpForm.h"

#include "BenefitBindings.h"
#include "BenefitHead.h"
#include "CompensBatches.h"
#include "CompensRecord.h"
#include "DataModules.h"
#include "DeclrFormFrame.h"
#include "DeclrReports.h"

#include <QMenu>

TCompensExp::TCompensExp(QWidget* parent)
    : TDeclrKindExp(Compens::Record().batch, QStringLiteral("CompensExp"),
                    QStringLiteral("Информация за изпратени данни по наредбата за обезщетения "),
                    Compens::Record().codeLists, Compens::Record().columns, Compens::Record().lookups, parent)
{
  writeAgain = [](int batchNo) { WriteCompensBatchAgain(batchNo); };
  reports = [](DataSet& rows) { CallShowVaziruvFor(5, rows); };
  letterDate = [] { return AskDeclrSendDate(); };
  // letterDate is read when the command runs, so a caller can replace the function after the form
  // is built.
  actLetter = addPrintItem(QStringLiteral("Печат на придружително писмо"),
                           [this](int batchNo) { PrintCompensBatchLetter(batchNo, letterDate()); });
  actApp9 = new QAction(QStringLiteral("Приложение 9"), this);
  actApp10 = new QAction(QStringLiteral("Приложение 10"), this);
  actApp11 = new QAction(QStringLiteral("Приложение 11"), this);
  PopupMenu2->insertActions(actFields, {actApp9, actApp10, actApp11});
  connect(actApp9, &QAction::triggered, this, [this] { RunFormCommand([this] { ShowApplicationReadOnly(9); }); });
  connect(actApp10, &QAction::triggered, this, [this] { RunFormCommand([this] { ShowApplicationReadOnly(10); }); });
  connect(actApp11, &QAction::triggered, this, [this] { RunFormCommand([this] { ShowApplicationReadOnly(11); }); });
  connect(PopupMenu2, &QMenu::aboutToShow, this, [this] { UpdateCompensActions(); });
}

void TCompensExp::UpdateCompensActions()
{
  const bool rows = qryExpInfo.active() && !qryExpInfo.isEmpty();
  auto integer = [this](const char* name) {
    const Field* f = qryExpInfo.fieldByName(QLatin1String(name));
    return f->isNull() ? 0 : f->asInteger();
  };
  // A null KindDoc counts as 0, so a row of send type 3 without one offers application 9, while
  // KindDoc 2 offers 10 and 11 instead. With no rows the three actions are hidden.
  const int sendType = rows ? integer("SendType") : 0;
  const int kindDoc = rows ? integer("KindDoc") : -1;
  actApp9->setVisible(rows && sendType == 3 && kindDoc == 0);
  actApp10->setVisible(rows && sendType == 3 && kindDoc != 0);
  actApp11->setVisible(rows && sendType == 3 && kindDoc != 0);
}

void TCompensExp::ShowApplicationReadOnly(int appNo)
{
  if (!qryExpInfo.active() || qryExpInfo.isEmpty()) {
    return;
  }
  const Field* stored = qryExpInfo.fieldByName(QStringLiteral("Pril15Info"));
  // A null Pril15Info goes to the window as an empty text.
  const QString base = stored->isNull() ? QString() : stored->asString();
  QString xml = base;
  // Read-only: whatever comes back is not stored.
  CallShowApplication(GetEmployerHeadInfo(CompanyDatabase()), base,
                      QStringLiteral("AppNo=") + QString::number(appNo) + QStringLiteral("\r\nReadOnly=True"), xml);
}

std::unique_ptr<TCompensExp> MakeCompensExp(QWidget* parent)
{
  auto form = std::make_unique<TCompensExp>(parent);
  form->LoadLayout();
  form->LoadTree();
  return form;
}

void ShowCompensExp()
{
  // No parent is given, so the unique_ptr alone owns the form and destroys it after exec returns.
  std::unique_ptr<TCompensExp> form = MakeCompensExp();
  form->exec();
}
