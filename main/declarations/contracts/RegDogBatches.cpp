/*
 * Turns the steps of a contract notification send into those of the common batch frame, adds the
 * file writer for the current rows, and lets the frame run them.
 */
#include "RegDogBatches.h"

#include "RegDogRecord.h"
#include "RegDogWriter.h"

DeclrSendResult SendRegDog(const RegDogSendSteps& steps)
{
  const DeclrBatchKind& kind = RegDog::Record().batch;
  DeclrSendSteps frame;
  frame.checkRows = steps.checkRows;
  frame.showErrors = steps.showErrors;
  frame.hideErrors = steps.hideErrors;
  frame.sendDate = steps.sendDate;
  frame.progress = steps.progress;
  frame.successNamesFile = true;
  frame.prepareFile = [&kind](const QSqlDatabase& db, AgencyProgress* progress, int pending) {
    return PrepareRegDogFile(db, DeclrCurrentCondition(kind), {}, progress, pending);
  };
  // afterSent stays unset without a letter; otherwise the wrapper drops the date.
  if (steps.coverLetter) {
    frame.afterSent = [letter = steps.coverLetter](int batchNo, const QDate&) { letter(batchNo); };
  }
  return SendDeclrBatch(kind, frame);
}
