/*
 * Wraps Qt's event delivery so that an exception thrown by a handler does not leave notify. An
 * abort is dropped silently, other exceptions are shown, and each caught one makes the event
 * report false.
 */
#include "HarvaneApplication.h"

#include "LegacyQorDBGrid.h"
#include "QorException.h"

#include <stdexcept>

bool DeliverWithErrorBox(const std::function<bool()>& deliver)
{
  try {
    return deliver();
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    Legacy::ShowErrorBox(e);
  } catch (...) {
    Legacy::ShowErrorBox(std::runtime_error("Възникнала е непредвидена грешка!"));
  }
  return false;
}

HarvaneApplication::HarvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool HarvaneApplication::notify(QObject* receiver, QEvent* event)
{
  return DeliverWithErrorBox([&] { return QApplication::notify(receiver, event); });
}
