#include "StartUp.h"

#include "ProgramFolderLock.h"

#include "DataModules.h"
#include "DosPrintSetting.h"
#include "DosView.h"
#include "FileFlock.h"
#include "FirstSetUp.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "HarvaneHost.h"
#include "HostConnection.h"
#include "LegacyStoreForm.h"
#include "Login.h"
#include "MainServices.h"
#include "MainWindow.h"
#include "OperatorPasswords.h"
#include "Operators.h"
#include "QorException.h"
#include "SmallDialogs.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

#include <memory>

void SetUpFontSubstitutions()
{
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
  QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

namespace Internal::StartUp {

// Everything the start-up made, freed in reverse order however it ends.
struct Session {
  std::unique_ptr<TForm3> splash;
  ~Session()
  {
    splash.reset();
    FreePasswordDlg();
    DisconnectSharedLibrarySession();
    CloseAllDatabases();
    CloseHostConnection();
  }
};

} // namespace Internal::StartUp

int RunHarvane(QApplication& app, const QStringList& arguments)
{
  SetUpFontSubstitutions();
  // The name is the messages' title; no display name is set, since the
  // platform would add it to every dialog's title and cut the dialog's own.
  QApplication::setApplicationName(QStringLiteral("Harvane"));
  QLocale::setDefault(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
  ApplyProgramFormats();
  // The installation is held from the start, before any window, to the end:
  // the updater never replaces the files of a running copy. Never on a
  // half-updated installation: not while an interrupted update's journal is
  // there.
  TInstallationLock installationLock(InstallationFolder());
  if (!HoldInstallationShared(installationLock)) {
    return 0;
  }
  Internal::StartUp::Session session;
  session.splash = std::make_unique<TForm3>();
  session.splash->show();
  QApplication::processEvents();
  try {
    InitProgramFolder(DefaultProgramFolder());
    ApplyPrivateFileModes(ProgramFolder);
    if (!ForceFolderPath(ProgramFolder)) {
      MessageDlgQor(QStringLiteral("Директорията не може да се създаде!") + QStringLiteral("\n") + ProgramFolder, mtError, mbOK, 0);
      return 1;
    }
    // The windows keep their layouts in the program folder, never beside the executable.
    Legacy::TStoreForm::SetProgramFolder(ProgramFolder);
    // The host connection first: a server that cannot be reached ends the
    // program before any of its data is touched.
    QString hostError;
    const THostOpen host = OpenHostConnection(
        ReadHostSettings(HarvaneIniPath()), ProgramFolder,
        [](QString& password) {
          return PasswordDlg()->AskText(QStringLiteral("Парола за сървъра на базата данни:"), password);
        },
        hostError);
    if (host == THostOpen::Cancelled) {
      return 0;
    }
    if (host == THostOpen::Failed) {
      MessageDlgQor(hostError, mtError, mbOK, 0);
      return 1;
    }
    session.splash->SetGauge(20);
    OpenProgramDatabase();
    EnsureInstallationSecrets(ProgramDatabase());
    session.splash->SetGauge(40);
    if (!ProgramFolderIsSetUp() && !SetUpProgramFolder()) {
      return 1;
    }
    if (!ServicePasswordIsSet(ProgramDatabase()) && !SetUpServicePassword()) {
      return 1;
    }
    // Set-up passwords handed over to a program set up before leave unread.
    TakeEnvironmentSecret("HARVANE_FIRST_PASSWORD");
    TakeEnvironmentSecret("HARVANE_SERVICE_PASSWORD");
    session.splash->SetGauge(60);
    LoadOrganisationName();
    session.splash->SetOrganisation(OrganisationName);
    session.splash->SetGauge(80);
    QApplication::processEvents();
    // A password handed over in $HARVANE_PASSWORD (the run script's way: an
    // environment is private to its user, a command line is not) is tried
    // first and then removed, so that no program started later sees it; then
    // the first command-line argument; then the dialog asks.
    TPasswordDlg* login = PasswordDlg();
    const QString fromEnvironment = TakeEnvironmentSecret("HARVANE_PASSWORD");
    bool loggedIn = !fromEnvironment.isEmpty() && login->TryPassword(fromEnvironment);
    if (!loggedIn) {
      loggedIn = arguments.size() > 1 && login->TryPassword(arguments.at(1));
    }
    if (!loggedIn && !login->Login()) {
      return 0;
    }
    // The program folder is held before the company is opened, so its
    // schema is never changed while another copy administers the data.
    ProgramFolderLock startLock(ProgramFolder);
    if (!startLock.holdShared()) {
      MessageDlgQor(startLock.refusal(), mtWarning, mbOK, 0);
      return 0;
    }
    OpenWorkAndCompany();
    ConnectSharedLibrarySession();
    // The shared library's text editors print through the operator's own
    // DOS-print command.
    SetDosPrintCommandSetting(DosPrintCommand(LoggedOperator));
    Tmainf window;
    if (!window.Init()) {
      return 0;
    }
    // The window holds the program folder from here on; a second hold of
    // this copy would keep its configuration from holding it exclusively.
    startLock.release();
    session.splash->SetGauge(100);
    session.splash.reset();
    window.show();
    window.CheckDataAvailable();
    if (!window.isVisible()) {
      return 0;
    }
    return app.exec();
  } catch (const EAbortQor&) {
    return 1;
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return 1;
  }
}
