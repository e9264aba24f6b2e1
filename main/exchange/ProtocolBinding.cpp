#include "ProtocolBinding.h"

#include "DataModules.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"

#include <QFileInfo>
#include <QLibrary>

namespace Internal::ProtocolBinding {
constexpr const char* kLibrary = "Meridel.dll";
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

BoundProcedure::BoundProcedure(const QString& library, const char* procedure)
    : library_(library), procedure_(QString::fromLatin1(procedure))
{
  const QString path = LibraryFilePath(library);
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    return;
  }
  const bool loadedBefore = LibraryIsLoaded(library);
  lib_.setFileName(path);
  if (!lib_.load()) {
    return;
  }
  // A library loaded before stays for its other holders.
  loadedHere_ = !loadedBefore;
  address_ = reinterpret_cast<void*>(lib_.resolve(procedure));
  status_ = address_ ? Status::Bound : Status::ProcedureMissing;
  if (!address_ && loadedHere_) {
    lib_.unload();
    loadedHere_ = false;
  }
}

BoundProcedure::~BoundProcedure()
{
  if (loadedHere_) {
    lib_.unload();
  }
}

QString BoundProcedure::failureMessage() const
{
  switch (status_) {
  case Status::LibraryMissing:
    return QStringLiteral("Не е открит модулът \"") + library_ + QStringLiteral("\"!");
  case Status::ProcedureMissing:
    return QStringLiteral("Не е открита функцията \"") + procedure_ + QStringLiteral("\" в модулът \"") + library_ +
           QStringLiteral("\"!");
  default:
    return QString();
  }
}

void BoundProcedure::reportFailure(const QString& libraryMissingText) const
{
  if (bound()) {
    return;
  }
  const QString text =
      status_ == Status::LibraryMissing && !libraryMissingText.isEmpty() ? libraryMissingText : failureMessage();
  MessageDlgQor(text, mtError, mbOK, 0, mrOk);
}

bool CallPrintProtocol(const QStringList& lines)
{
  const BoundProcedure print(QString::fromLatin1(Internal::ProtocolBinding::kLibrary), Internal::ProtocolBinding::kProcedure);
  if (!print.bound()) {
    print.reportFailure();
    return false;
  }
  print.get<PrintProtocolProc>()(lines);
  return true;
}
