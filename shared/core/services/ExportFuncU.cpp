#include "ExportFuncU.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorException.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibrary>
#include <QPixmap>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <dlfcn.h>

#include <memory>

IFiscalDevice::~IFiscalDevice() = default;

namespace Internal::ExportFuncU {

QString& libraryFolderOverride()
{
  static QString folder;
  return folder;
}

QString dq(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

void showMissingModule(const QString& libraryName)
{
  MessageDlgQor(QStringLiteral("Не е открит модулът ") + dq(libraryName) + QLatin1Char('!'), mtError, mbOK, 0);
}

void showMissingProcedure(const QString& libraryName, const char* procedureName)
{
  MessageDlgQor(QStringLiteral("Не е открита процедурата ") + dq(QString::fromLatin1(procedureName)) +
                    QStringLiteral(" в модул ") + dq(libraryName) + QLatin1Char('!'),
                mtError, mbOK, 0);
}

// Runs a bound procedure inside the guard of the reference-data wrappers:
// an exception is shown with the caption and the wrapper's missing value
// returned. A silent abort passes on.
template <typename R, typename Call>
R guarded(const char* caption, Call call)
{
  try {
    return call();
  } catch (const EAbortQor&) {
    throw;
  } catch (const std::exception& e) {
    const auto* qe = dynamic_cast<const EQorException*>(&e);
    ShowErrorMsg(QString::fromUtf8(caption), qe ? qe->message() : QString::fromUtf8(e.what()));
    return R{};
  }
}

} // namespace Internal::ExportFuncU

QString LibraryFolder()
{
  const QString& o = Internal::ExportFuncU::libraryFolderOverride();
  return o.isEmpty() ? QCoreApplication::applicationDirPath() : o;
}

void SetLibraryFolder(const QString& folder) { Internal::ExportFuncU::libraryFolderOverride() = folder; }

QString LibraryFilePath(const QString& libraryName)
{
  // A base name, optionally with the ".dll" of the logical names, optionally
  // in the add-in subfolder; nothing else.
  static const QRegularExpression re(QStringLiteral("^(?:(AddIns)[\\\\/])?([A-Za-z0-9_]+)(?:\\.dll)?$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(libraryName);
  if (!m.hasMatch()) {
    return QString();
  }
  QString folder = LibraryFolder();
  if (!m.captured(1).isEmpty()) {
    folder += QStringLiteral("/AddIns");
  }
  return QDir(folder).absoluteFilePath(QStringLiteral("lib") + m.captured(2) + QStringLiteral(".so"));
}

bool LibraryIsLoaded(const QString& libraryName)
{
  const QString path = LibraryFilePath(libraryName);
  if (path.isEmpty()) {
    return false;
  }
  void* h = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
  if (h) {
    dlclose(h);
  }
  return h != nullptr;
}

void* FindLoadedDllFunction(const QString& libraryName, const char* procedureName)
{
  if (!LibraryIsLoaded(libraryName)) {
    return nullptr;
  }
  QLibrary lib(LibraryFilePath(libraryName));
  return reinterpret_cast<void*>(lib.resolve(procedureName));
}

bool FindDllFunction(const QString& libraryName, const char* procedureName, void*& handle, void*& procedure,
                     bool& loadedHere, bool showMessages)
{
  handle = nullptr;
  procedure = nullptr;
  loadedHere = false;
  const QString path = LibraryFilePath(libraryName);
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    const bool already = LibraryIsLoaded(libraryName);
    auto lib = std::make_unique<QLibrary>(path);
    if (lib->load()) {
      loadedHere = !already;
      procedure = reinterpret_cast<void*>(lib->resolve(procedureName));
      if (procedure) {
        handle = lib.release(); // stays loaded for the life of the process
        return true;
      }
      if (loadedHere) {
        lib->unload();
      }
      loadedHere = false;
      handle = nullptr;
      if (showMessages) {
        Internal::ExportFuncU::showMissingProcedure(libraryName, procedureName);
      }
      return false;
    }
  }
  if (showMessages) {
    Internal::ExportFuncU::showMissingModule(libraryName);
  }
  return false;
}

bool FindDllFunction(const QString& libraryName, const char* procedureName, void*& procedure)
{
  void* handle = nullptr;
  bool loadedHere = false;
  return FindDllFunction(libraryName, procedureName, handle, procedure, loadedHere, true);
}

// The table's wrappers.
#define QOR_EXP_RESULT(R, missing, name, lib, proc, params, args)                                                     \
  R name params                                                                                                        \
  {                                                                                                                    \
    R(*p) params = nullptr;                                                                                            \
    if (!FindDllFunction(QStringLiteral(lib), proc, p)) {                                                              \
      return missing;                                                                                                  \
    }                                                                                                                  \
    return p args;                                                                                                     \
  }
#define QOR_EXP_BOUND(name, lib, proc, params, args)                                                                   \
  bool name params                                                                                                     \
  {                                                                                                                    \
    void(*p) params = nullptr;                                                                                         \
    if (!FindDllFunction(QStringLiteral(lib), proc, p)) {                                                              \
      return false;                                                                                                    \
    }                                                                                                                  \
    p args;                                                                                                            \
    return true;                                                                                                       \
  }
#define QOR_EXP_VOID(name, lib, proc, params, args)                                                                    \
  void name params                                                                                                     \
  {                                                                                                                    \
    void(*p) params = nullptr;                                                                                         \
    if (FindDllFunction(QStringLiteral(lib), proc, p)) {                                                               \
      p args;                                                                                                          \
    }                                                                                                                  \
  }
#define QOR_EXP_GUARD(R, name, lib, proc, params, args, caption)                                                       \
  R name params                                                                                                        \
  {                                                                                                                    \
    R(*p) params = nullptr;                                                                                            \
    if (!FindDllFunction(QStringLiteral(lib), proc, p)) {                                                              \
      return R{};                                                                                                      \
    }                                                                                                                  \
    return Internal::ExportFuncU::guarded<R>(caption, [&] { return p args; });                                         \
  }
#define QOR_EXP_GUARD_BOUND(name, lib, proc, params, args, caption)                                                    \
  bool name params                                                                                                     \
  {                                                                                                                    \
    void(*p) params = nullptr;                                                                                         \
    if (!FindDllFunction(QStringLiteral(lib), proc, p)) {                                                              \
      return false;                                                                                                    \
    }                                                                                                                  \
    return Internal::ExportFuncU::guarded<bool>(caption, [&] {                                                         \
      p args;                                                                                                          \
      return true;                                                                                                     \
    });                                                                                                                \
  }
#include "ExportFuncTable.h"
#undef QOR_EXP_RESULT
#undef QOR_EXP_BOUND
#undef QOR_EXP_VOID
#undef QOR_EXP_GUARD
#undef QOR_EXP_GUARD_BOUND

int ExpShowApplication(const QString& headInfo, const QString& baseXML, const QString& params, QString& xml)
{
  int (*p)(const QString&, const QString&, const QString&, QString&, QIcon*) = nullptr;
  if (!FindDllFunction(QStringLiteral("Quillon.dll"), "ShowApplication", p)) {
    return 0;
  }
  QIcon icon = QApplication::windowIcon();
  return p(headInfo, baseXML, params, xml, &icon);
}

int ExpSendApplications(const QString& params, QList<QStringList>* applications)
{
  bool (*p)(const QString&, QList<QStringList>*, QIcon*) = nullptr;
  if (!FindDllFunction(QStringLiteral("Quillon.dll"), "SendApplications", p)) {
    return 0;
  }
  QIcon icon = QApplication::windowIcon();
  return p(params, applications, &icon) ? 1 : 0;
}

bool ExpShowNom(const QString& libraryName, const QString& procedureName, const QString& text)
{
  void (*p)(const QString&) = nullptr;
  const QByteArray proc = procedureName.toLatin1();
  if (!FindDllFunction(libraryName, proc.constData(), p)) {
    return false;
  }
  p(text);
  return true;
}

bool ExpAddInPrepareIcon(const QString& baseName, int addInNo, QList<QPixmap>* images, int& imageIndex)
{
  if (addInNo <= 0) {
    return false;
  }
  void* handle = nullptr;
  void* proc = nullptr;
  bool loadedHere = false;
  const QString lib = baseName + QLatin1Char('_') + QString::number(PacketID) + QStringLiteral(".dll");
  if (!FindDllFunction(lib, "PrepareIcon", handle, proc, loadedHere, false)) {
    return false;
  }
  imageIndex = reinterpret_cast<int (*)(int, QList<QPixmap>*)>(proc)(addInNo, images);
  return imageIndex >= 0;
}

bool ExpRegisterPrintBlankErr(const QString& text1, const QString& text2)
{
  void* handle = nullptr;
  void* proc = nullptr;
  bool loadedHere = false;
  if (!FindDllFunction(QStringLiteral("QorRestaurant.dll"), "RegisterPrintBlankErr", handle, proc, loadedHere,
                       false)) {
    return false;
  }
  reinterpret_cast<void (*)(const QString&, const QString&)>(proc)(text1, text2);
  return true;
}

IFiscalDevicePtr ExpCreateFiscalDeviceObject(int int1, int int2, const QByteArray& text1, const QByteArray& text2,
                                             const QByteArray& text3, const QString& text4, const QString& text5,
                                             bool flag)
{
  IFiscalDevicePtr result;
  void (*p)(int, int, const QByteArray&, const QByteArray&, const QByteArray&, const QString&, const QString&, bool,
            IFiscalDevicePtr&) = nullptr;
  if (FindDllFunction(QStringLiteral("QorFPrint.dll"), "CreateFiscalDeviceObject", p)) {
    p(int1, int2, text1, text2, text3, text4, text5, flag, result);
  }
  return result;
}

IFiscalDevicePtr CreateFiscalDeviceObject(int int1, int int2, const QByteArray& text1, const QByteArray& text2,
                                          const QByteArray& text3, const QString& text4, const QString& text5,
                                          bool flag)
{
  return ExpCreateFiscalDeviceObject(int1, int2, text1, text2, text3, text4, text5, flag);
}

bool ExpShowRights(int a, int b) { return ExpShowRights(a, b, 0, 0, 0); }
bool ExpHaveRight(int a, int b, int c, int d, int e) { return ExpHaveRight(a, b, 0, 0, 0, c, d, e); }
int ExpGetRightValue(int a, int b, int c, int d, int e) { return ExpGetRightValue(a, b, 0, 0, 0, c, d, e); }
bool ExpDescOrPrintBlank(QObject* owner, DataSet* dataSet, QStringList* strings, TQorDBGrid* grid, int i1, int i2,
                         int i3, const QString& t1, const QString& t2, bool flag, const QString& t3)
{
  return ExpDescOrPrintBlank2(owner, dataSet, nullptr, strings, grid, i1, i2, i3, t1, t2, flag, t3);
}
bool ExpDescOrPrintBlank2(QObject* owner, DataSet* dataSet, DataSet* dataSet2, QStringList* strings, TQorDBGrid* grid,
                          int i1, int i2, int i3, const QString& t1, const QString& t2, bool flag, const QString& t3)
{
  return ExpDescOrPrintBlank3(owner, dataSet, dataSet2, strings, grid, i1, i2, i3, t1, t2, flag, t3, QString());
}
bool ExpPrepareStandartNomAddFields(DataSet* dataSet, int kind, TQorDBGrid* grid, const QString& text)
{
  return ExpPrepareStandartNomAddFields2(dataSet, kind, grid, text, false, false);
}
bool ExpPrepareTableAddFields(DataSet* dataSet, int tableID, TQorDBGrid* grid, const QString& text)
{
  return ExpPrepareTableAddFields2(dataSet, tableID, grid, text, false, false);
}
bool ExpSetDocumentByOutData(int i1, int i2, int i3, const QString& t1, const QString& t2, bool flag, int& result)
{
  return ExpSetDocumentByOutData2(i1, i2, i3, t1, t2, flag, result, 1);
}
