#pragma once
// The send of the current contract notifications on the batch frame
// (DeclrBatches.h): the check (its errors asked about, No focused), the send
// date, the file "UTD62_2019.txt" of every current row, the rows marked with
// one batch number and the date, the message naming the file, then, when
// asked, the cover letter of the batch (PrintRegDogCoverLetter).

#include "DeclrBatches.h"

struct RegDogSendSteps {
  std::function<bool()> checkRows;
  std::function<void()> showErrors;
  std::function<void()> hideErrors;
  std::function<QDate()> sendDate;
  // The cover letter of the batch (empty: none).
  std::function<void(int batchNo)> coverLetter;
  AgencyProgress* progress = nullptr;
};

DeclrSendResult SendRegDog(const RegDogSendSteps& steps);
