// Another running copy of the program for the start-up tests: runs the whole
// start with quiet processing and prints its exit code and the messages it
// collected. The program and configuration folders come from the environment.
#include "GlobalVariablesU.h"
#include "StartUp.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QuietProcessing = true;
  const int code = RunHarvane(app, QApplication::arguments());
  std::printf("exit %d\n%s\n", code, QuietProcessingMessage.toUtf8().constData());
  std::fflush(stdout);
  return code;
}
