/*
 * Fills in the steps of the shared batch frame for Declaration 3 and leaves their order and
 * running to SendDeclrBatch.
 */
#include "Declr3Batches.h"

#include "Declr3Record.h"
#include "Declr3Writer.h"
#include "ProtocolBinding.h"

DeclrSendResult SendDeclr3(const Declr3SendSteps& steps)
{
  const DeclrBatchKind& kind = Declr3::Record().batch;
  DeclrSendSteps frame;
  frame.sendDate = steps.sendDate;
  frame.progress = steps.progress;
  frame.successNamesFile = true;
  // Holding kind by reference works because it belongs to the static record, which outlives the
  // send.
  frame.prepareFile = [&kind](const QSqlDatabase& db, AgencyProgress* progress, int pending) {
    return PrepareDeclr3File(db, DeclrCurrentCondition(kind), {}, progress, pending);
  };
  if (steps.printProtocol) {
    frame.afterSent = [](int batchNo, const QDate&) { PrintDeclr3Protocol(batchNo); };
  }
  return SendDeclrBatch(kind, frame);
}
