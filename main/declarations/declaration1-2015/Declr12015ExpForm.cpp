/*
 * Sets up the shared sent-data form for this declaration: its batch kind, field definitions,
 * repeated write, reports and protocol printing.
 */
#include "Declr12015ExpForm.h"

#include "DataModules.h"
#include "Declr12015Batches.h"
#include "DeclrReports.h"

TDeclr12015Exp::TDeclr12015Exp(QWidget* parent)
    : TDeclrExp(
          Declr12015BatchKind(), QStringLiteral("Declr12015Exp"),
          QStringLiteral("Информация за изпратени данни по Декларация 1 - 2015"),
          [this](DataSet& ds) { Declr12015::DefineFields(ds, &lists); }, parent)
{
  writeAgain = [](int batchNo) { WriteDeclr12015BatchAgain(batchNo); };
  reports = [](DataSet& rows) { CallShowVaziruvFor(6, rows); };
  actProtocol = addPrintItem(QStringLiteral("Печат на протокол"),
                             [](int batchNo) { PrintDeclr12015BatchProtocol(CompanyDatabase(), batchNo); });
  lists.open();
}

TDeclr12015Exp::~TDeclr12015Exp()
{
  // The data sets' look-up fields use the code lists, so the form is torn down before the lists
  // close.
  teardown();
  lists.close();
}

void TDeclr12015Exp::PrintBatchProtocol()
{
  // Batch number 0 means no selection, and nothing is printed.
  if (selectedBatch() != 0) {
    PrintDeclr12015BatchProtocol(CompanyDatabase(), selectedBatch());
  }
}

void ShowDeclr12015Exp()
{
  TDeclr12015Exp form;
  form.LoadTree();
  form.LoadLayout();
  form.exec();
}
