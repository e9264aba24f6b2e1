// The main program Harvane.
#include "GlobalURegionalSettings.h"
#include "StartUp.h"

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  // Qt's own dialogs and buttons in Bulgarian from the start.
  LoadQtBulgarianTranslation();
  return RunHarvane(app, QApplication::arguments());
}
