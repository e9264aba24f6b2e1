/*
 * Builds the sent-data form of Declaration 3 from the shared record description and adds its own
 * actions: writing a batch's file again, the reports and the protocol. These are attached before
 * the layout and the tree are loaded.
 */
#include "Declr3ExpForm.h"

#include "Declr3Record.h"
#include "Declr3Writer.h"
#include "DeclrReports.h"
#include "ProtocolBinding.h"

std::unique_ptr<TDeclrKindExp> MakeDeclr3Exp(QWidget* parent)
{
  auto form = std::make_unique<TDeclrKindExp>(Declr3::Record().batch, QStringLiteral("Declr3Exp"),
                                              QStringLiteral("Информация за изпратени данни по Декларация 3"),
                                              Declr3::Record().codeLists, Declr3::Record().columns, Declr3::Record().lookups, parent);
  form->writeAgain = [](int batchNo) { WriteDeclr3File(batchNo); };
  // 2 is also the reportsKind in Declr3DataConfig.
  form->reports = [](DataSet& rows) { CallShowVaziruvFor(2, rows); };
  form->addPrintItem(QStringLiteral("Печат на протокол"), [](int batchNo) { PrintDeclr3Protocol(batchNo); });
  form->LoadLayout();
  form->LoadTree();
  return form;
}

void ShowDeclr3Exp()
{
  std::unique_ptr<TDeclrKindExp> form = MakeDeclr3Exp();
  form->exec();
}
