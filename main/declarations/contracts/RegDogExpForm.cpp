/*
 * Assembles the sent-data form of the contract notifications from RegDog::Record() and callbacks
 * that take a batch number or the rows.
 */
#include "RegDogExpForm.h"

#include "DeclrReports.h"
#include "RegDogCoverLetter.h"
#include "RegDogRecord.h"
#include "RegDogWriter.h"

std::unique_ptr<TDeclrKindExp> MakeRegDogExp(QWidget* parent)
{
  auto form = std::make_unique<TDeclrKindExp>(RegDog::Record().batch, QStringLiteral("RegDogExp"),
                                              QStringLiteral("Информация за изпратени данни"), RegDog::Record().codeLists,
                                              RegDog::Record().columns, RegDog::Record().lookups, parent);
  form->ownStoreNames = true;
  form->writeAgain = [](int batchNo) { WriteRegDogFile(batchNo); };
  form->reports = [](DataSet& rows) { CallShowVaziruvFor(4, rows); };
  form->addPrintItem(QStringLiteral("Печат на придружително писмо"),
                     [](int batchNo) { PrintRegDogCoverLetter(batchNo); });
  // Layout and tree are loaded last, when ownStoreNames and the print item are already set; the
  // layout is kept under names that depend on that flag.
  form->LoadLayout();
  form->LoadTree();
  return form;
}

void ShowRegDogExp()
{
  std::unique_ptr<TDeclrKindExp> form = MakeRegDogExp();
  form->exec();
}
