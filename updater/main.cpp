// The updater Update: replaces the installed program by the update delivered
// beside the updater. It takes no command-line arguments.
//
// A test hook: with HARVANE_UPDATE_TEST_STOP set to a number the update runs
// at once without the window, the messages go to the error output (questions
// get their quiet answer, No), and the process kills itself before the file
// step of that number (from 0; -1: none). Exit code 0 after a whole update.
#include "GlobalURegionalSettings.h"
#include "GlobalVariablesU.h"
#include "UpdateForm.h"
#include "VersionMarker.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

HARVANE_VERSION_MARKER();

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  LoadQtBulgarianTranslation();
  const QString folder = QCoreApplication::applicationDirPath();
  QDir::setCurrent(folder);
  const QByteArray stop = qgetenv("HARVANE_UPDATE_TEST_STOP");
  if (!stop.isNull()) {
    QuietProcessing = true;
    TStoppingFileOps ops(stop.toInt());
    TUpdater updater(folder, &ops);
    const bool done = updater.Start() && updater.RunUpdate();
    std::fprintf(stderr, "%s\n", QuietProcessingMessage.toUtf8().constData());
    return done ? 0 : 1;
  }
  TForm1 form(folder);
  if (!form.Activate()) {
    return 1;
  }
  form.show();
  return app.exec();
}
