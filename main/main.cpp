// The main program Harvane.
#include "StartUp.h"

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  return RunHarvane(app, QApplication::arguments());
}
