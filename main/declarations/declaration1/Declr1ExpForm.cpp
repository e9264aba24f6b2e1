/*
 * Builds the sent-data form of this declaration from its record description, attaches the rewrite,
 * report and print actions as callbacks, and shows it modally. MakeDeclr1Exp hands it over already
 * loaded, so ShowExpInfo just has to run it.
 */
#include "Declr1ExpForm.h"

#include "DataModules.h"
#include "Declr1Batches.h"
#include "Declr1Record.h"
#include "Declr1Writer.h"
#include "DeclrReports.h"

std::unique_ptr<TDeclrKindExp> MakeDeclr1Exp(QWidget* parent)
{
  auto form = std::make_unique<TDeclrKindExp>(Declr1::Record().batch, QStringLiteral("ExpInfo"),
                                              QStringLiteral("Информация за изпратени данни по Декларация 1- до 2014"),
                                              Declr1::Record().codeLists, Declr1::Record().columns, Declr1::Record().lookups, parent);
  form->writeAgain = [](int batchNo) { WriteDeclr1BatchFile(batchNo); };
  form->reports = [](DataSet& rows) { CallShowVaziruvFor(1, rows); };
  form->addPrintItem(QStringLiteral("Печат на протокол"),
                     [](int batchNo) { PrintDeclr1BatchProtocol(CompanyDatabase(), batchNo); });
  form->LoadLayout();
  form->LoadTree();
  return form;
}

void ShowExpInfo()
{
  // Without a parent, the unique_ptr alone owns the form and frees it once exec has returned.
  std::unique_ptr<TDeclrKindExp> form = MakeDeclr1Exp();
  form->exec();
}
