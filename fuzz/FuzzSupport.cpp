#include "FuzzSupport.h"

#include "GlobalVariablesU.h"

#include <QApplication>

#include <cstdlib>

namespace FuzzSupport {

void init()
{
  static QApplication* app = nullptr;
  if (app) {
    return;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
  QuietProcessing = true;
}

} // namespace FuzzSupport
