/*
 * Loads libraries by name and calls their exports, with two lifetimes. ScopedLibrary treats a
 * missing file or export as an error and unloads at the end of its scope, while HeldLibrary
 * tolerates a missing file and registers itself in a shared list for find().
 */
#include "LibraryBindings.h"

#include "DataModules.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "QorException.h"

#include <QFileInfo>

ScopedLibrary::ScopedLibrary(const QString& fileName)
{
  const QString path = LibraryFilePath(fileName);
  // A missing file skips the load, so both failures end in the one exception below.
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    lib_.setFileName(path);
    lib_.load();
  }
  if (!lib_.isLoaded()) {
    throw EQorException(QStringLiteral("DLL Библиотеката ") + fileName + QStringLiteral(" не е намерена!"));
  }
}

ScopedLibrary::~ScopedLibrary() { lib_.unload(); }

void* ScopedLibrary::procedure(const char* name)
{
  void* p = reinterpret_cast<void*>(lib_.resolve(name));
  if (!p) {
    throw EQorException(QStringLiteral("DLL Функцията ") + QString::fromLatin1(name) + QStringLiteral(" не е намерена!"));
  }
  return p;
}

namespace Internal::LibraryBindingsImpl {
QList<HeldLibrary*>& held()
{
  static QList<HeldLibrary*> libraries;
  return libraries;
}
} // namespace Internal::LibraryBindingsImpl

HeldLibrary::HeldLibrary(const QString& fileName) : fileName_(fileName)
{
  // Registration comes before loading, so find() can return an entry whose library is absent;
  // resolve() then gives nullptr.
  Internal::LibraryBindingsImpl::held().append(this);
  const QString path = LibraryFilePath(fileName);
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    lib_ = std::make_unique<QLibrary>(path);
    if (!lib_->load()) {
      lib_.reset();
    }
  }
}

HeldLibrary::~HeldLibrary()
{
  Internal::LibraryBindingsImpl::held().removeAll(this);
  if (lib_) {
    lib_->unload();
  }
}

void* HeldLibrary::resolve(const char* procedure) const
{
  return loaded() ? reinterpret_cast<void*>(lib_->resolve(procedure)) : nullptr;
}

HeldLibrary* HeldLibrary::find(const QString& fileName)
{
  const QList<HeldLibrary*>& libraries = Internal::LibraryBindingsImpl::held();
  // Searching backwards makes the newest entry win when a name is held twice.
  for (auto it = libraries.crbegin(); it != libraries.crend(); ++it) {
    if ((*it)->fileName_.compare(fileName, Qt::CaseInsensitive) == 0) {
      return *it;
    }
  }
  return nullptr;
}

void RunExternalCommands()
{
  if (!AccessFlags[26]) {
    MessageDlgQor(QStringLiteral("Нямате достъп до функцията!"), mtWarning, mbOK, 0);
    return;
  }
  // The function pointer is valid while this object lives, so the call must stay inside its scope.
  ScopedLibrary zastra(QStringLiteral("Zastra.dll"));
  auto* show = zastra.procedure<ShowZastraInitSFProc>("Show_Zastra_InitSF");
  const bool admin = LoggedOperator == 1 || LoggedOperator == kServiceOperator;
  show(QString(ProgramFolder), admin, LoggedOperator, QStringLiteral("FormPos"), QStringLiteral("FormPos1"));
}
