// The main program Harvane.
#include "HarvaneApplication.h"
#include "StartUp.h"

int main(int argc, char** argv)
{
  HarvaneApplication app(argc, argv);
  return RunHarvane(app, QApplication::arguments());
}
