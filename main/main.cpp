// The main program Harvane.
#include "GlobalURegionalSettings.h"
#include "HarvaneApplication.h"
#include "StartUp.h"
#include "VersionMarker.h"

HARVANE_VERSION_MARKER();

int main(int argc, char** argv)
{
  HarvaneApplication app(argc, argv);
  // Qt's own dialogs and buttons in Bulgarian from the start.
  LoadQtBulgarianTranslation();
  return RunHarvane(app, QApplication::arguments());
}
