// A second running copy for the working-folder tests: claims a working folder
// from the Harvane.ini of $HARVANE_CONFIG_DIR, prints the claimed folder (or
// "none") and holds it until its standard input closes.
#include "DataModules.h"
#include "GlobalVariablesU.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QuietProcessing = true;
  InitProgramFolder();
  ChooseWorkFolder();
  std::printf("%s\n", NoWorkFolder ? "none" : WorkFolder.toLocal8Bit().constData());
  std::fflush(stdout);
  while (std::fgetc(stdin) != EOF) {
  }
  ReleaseWorkFolder();
  return 0;
}
