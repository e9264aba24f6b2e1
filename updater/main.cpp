// The updater Update: replaces the installed program by the update delivered
// beside the updater. It takes no command-line arguments.
#include "GlobalURegionalSettings.h"
#include "UpdateForm.h"
#include "VersionMarker.h"

#include <QApplication>
#include <QDir>

HARVANE_VERSION_MARKER();

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  LoadQtBulgarianTranslation();
  const QString folder = QCoreApplication::applicationDirPath();
  QDir::setCurrent(folder);
  TForm1 form(folder);
  if (!form.Activate()) {
    return 1;
  }
  form.show();
  return app.exec();
}
