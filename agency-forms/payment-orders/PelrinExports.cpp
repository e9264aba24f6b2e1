// The export: a thin shim; nothing thrown leaves it.
#include "PelrinExports.h"

#include "GlobalUMessages.h"
#include "PaymentOrders.h"
#include "QorException.h"

// Runs the whole job with a null name taken as empty; EQorException is caught before
// std::exception, and the inner try blocks swallow failures of the message itself.
void PrintStandartPelrin(const char* fileName)
{
  try {
    RunPaymentOrders(fileName ? QString::fromLocal8Bit(fileName) : QString());
  } catch (const EQorException& e) {
    try {
      MessageDlgQor(e.message(), mtError, mbOK, 0);
    } catch (...) {
    }
  } catch (const std::exception& e) {
    try {
      ShowExceptionMsg(e);
    } catch (...) {
    }
  } catch (...) {
  }
}
