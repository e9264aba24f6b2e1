#include "ProtocolBinding.h"

#include "DataModules.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"

#include <QFileInfo>
#include <QLibrary>

namespace Internal::ProtocolBinding {
const QString kLibrary = QStringLiteral("Meridel.dll");
constexpr const char* kProcedure = "PrintProtocol";
} // namespace Internal::ProtocolBinding

QStringList MakeProtocolLines(const ProtocolPeriod& period, const QString& declr1Count, const QString& declr3Count,
                              const QString& declr6Count, const QDate& sendDate)
{
  return {CompanyDataFolder(), period.year, period.firstMonth, period.lastMonth,
          declr1Count,         declr3Count, declr6Count,       sendDate.toString(QStringLiteral("dd.MM.yyyy"))};
}

QString CompanyDataFolder()
{
  return ProgramFolder + QLatin1Char('/') + CompanySubfolder;
}

bool CallPrintProtocol(const QStringList& lines)
{
  using namespace Internal::ProtocolBinding;
  const QString path = LibraryFilePath(kLibrary);
  const bool loadedBefore = LibraryIsLoaded(kLibrary);
  QLibrary library(path);
  if (path.isEmpty() || !QFileInfo(path).isFile() || !library.load()) {
    MessageDlgQor(QStringLiteral("Не е открит модулът \"") + kLibrary + QStringLiteral("\"!"), mtError, mbOK, 0, mrOk);
    return false;
  }
  auto* print = reinterpret_cast<PrintProtocolProc*>(library.resolve(kProcedure));
  if (!print) {
    if (!loadedBefore) {
      library.unload();
    }
    MessageDlgQor(QStringLiteral("Не е открита функцията \"") + QString::fromLatin1(kProcedure) +
                      QStringLiteral("\" в модулът \"") + kLibrary + QStringLiteral("\"!"),
                  mtError, mbOK, 0, mrOk);
    return false;
  }
  // A library loaded for this call is freed after it; one that was already
  // loaded stays for its other holders.
  struct Unload {
    QLibrary& lib;
    bool keep;
    ~Unload()
    {
      if (!keep) {
        lib.unload();
      }
    }
  } unload{library, loadedBefore};
  print(lines);
  return true;
}
