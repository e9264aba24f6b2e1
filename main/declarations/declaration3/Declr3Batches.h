#pragma once
// The send of the current Declaration 3 rows on the batch frame
// (DeclrBatches.h): no check; send date; the file "BUDJ2000.txt" of every
// current row into a temporary file; the rows marked with one batch number
// and the date; the file takes its name; the commit; the message naming the
// file; then, when asked, the batch's protocol (PrintDeclr3Protocol).

#include "DeclrBatches.h"

struct Declr3SendSteps {
  std::function<QDate()> sendDate;
  bool printProtocol = false;
  AgencyProgress* progress = nullptr;
};

DeclrSendResult SendDeclr3(const Declr3SendSteps& steps);
