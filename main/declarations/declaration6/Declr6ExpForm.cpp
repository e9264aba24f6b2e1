/*
 * Builds the sent-data form of Declaration 6 from the shared record description and attaches the
 * rewriting of a file, the reports and two print commands before loading the layout and the tree.
 */
#include "Declr6ExpForm.h"

#include "Declr6Record.h"
#include "Declr6Writer.h"
#include "DeclrReports.h"
#include "ProtocolBinding.h"

std::unique_ptr<TDeclrKindExp> MakeDeclr6Exp(QWidget* parent)
{
  auto form = std::make_unique<TDeclrKindExp>(Declr6::Record().batch, QStringLiteral("Declr6Exp"),
                                              QStringLiteral("Информация за изпратени данни по Декларация 6"),
                                              Declr6::Record().codeLists, Declr6::Record().columns, Declr6::Record().lookups, parent);
  // Replaces the label "Данък ЗДДФЛ" from the record, in this form only.
  form->qryExpInfo.fieldByName(QStringLiteral("DanukZODFL"))->setDisplayLabel(QStringLiteral("Данък ЗОДФЛ"));
  form->writeAgain = [](int batchNo) { WriteDeclr6File(batchNo); };
  form->reports = [](DataSet& rows) { CallShowVaziruvFor(3, rows); };
  // Both print items call one function; its two flags choose the protocol or the sheets.
  form->addPrintItem(QStringLiteral("Печат на протокол"),
                     [](int batchNo) { PrintDeclr6ProtocolAndForm(batchNo, true, false); });
  form->addPrintItem(QStringLiteral("Печат на бланка"),
                     [](int batchNo) { PrintDeclr6ProtocolAndForm(batchNo, false, true); });
  form->LoadLayout();
  form->LoadTree();
  return form;
}

void ShowDeclr6Exp()
{
  std::unique_ptr<TDeclrKindExp> form = MakeDeclr6Exp();
  form->exec();
}
