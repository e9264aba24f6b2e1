/*
 * Finds procedures by name in shared objects with dlopen and dlsym and wraps calls to them in
 * typed functions. A logical library name becomes a path first; the full FindDllFunction then
 * loads the library or takes another reference to it. CallBinding does this for one wrapper call
 * and settles what becomes of that reference. Many wrappers come from a table expanded through
 * macros, the others are written out below. Two static settings steer the work: the library
 * folder, and the fallbacks used when Lindorm lacks an export of the common nomenclature.
 */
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
IDocFormInterface::~IDocFormInterface() = default;

namespace Internal::ExportFuncU {

// A static inside the function is built on the first call, so it is ready even for a caller that
// runs during static initialisation. Empty means no override.
QString& libraryFolderOverride()
{
  static QString folder;
  return folder;
}

QString dq(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The message boxes and the exceptions of BindDllFunctionOrRaise both take their wording from this
// and the next function, so a missing module reads the same either way.
QString missingModuleText(const QString& libraryName)
{
  return QStringLiteral("Не е открит модулът ") + dq(libraryName) + QLatin1Char('!');
}

QString missingProcedureText(const QString& libraryName, const char* procedureName)
{
  return QStringLiteral("Не е открита процедурата ") + dq(QString::fromLatin1(procedureName)) +
         QStringLiteral(" в модул ") + dq(libraryName) + QLatin1Char('!');
}

void showMissingModule(const QString& libraryName) { MessageDlgQor(missingModuleText(libraryName), mtError, mbOK, 0); }

void showMissingProcedure(const QString& libraryName, const char* procedureName)
{
  MessageDlgQor(missingProcedureText(libraryName, procedureName), mtError, mbOK, 0);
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
    // The first matching handler wins, so this one has to stand ahead of the std::exception
    // handler, which shows a box.
    throw;
  } catch (const std::exception& e) {
    // An EQorException gives its own message; the text of another exception is read as UTF-8 from
    // what().
    const auto* qe = dynamic_cast<const EQorException*>(&e);
    ShowErrorMsg(QString::fromUtf8(caption), qe ? qe->message() : QString::fromUtf8(e.what()));
    // R{} is the value-initialised result: 0 for a number, false for a bool, an empty text for a
    // QString.
    return R{};
  }
}

// One binding for one call: the procedure typed from its declaration in
// ExportSignatures.h. A library this binding loaded stays loaded until the
// process ends (what the call left behind, a text of the library's own or an
// object it made, may point into it); the further reference taken to a
// library already loaded is given back.
template <typename F>
class CallBinding {
public:
  // On failure proc_ stays null and no reference is left to give back, since FindDllFunction has
  // already closed what it opened. With showMessages false the failure is seen only through
  // operator bool.
  CallBinding(const QString& library, const char* procedure, bool showMessages = true)
  {
    void* handle = nullptr;
    void* p = nullptr;
    bool loadedHere = false;
    if (FindDllFunction(library, procedure, handle, p, loadedHere, showMessages)) {
      proc_ = reinterpret_cast<F*>(p);
      // Example: a library already held once goes to two references in the lookup and back to one
      // here, so its address lasts as long as the earlier holder keeps it. A library loaded by
      // this lookup keeps its one reference, and nobody gives it back.
      if (!loadedHere) {
        FreeDllHandle(handle);
      }
    }
  }
  CallBinding(const CallBinding&) = delete;
  CallBinding& operator=(const CallBinding&) = delete;
  // Has to be tested before call, which goes through the pointer without a check of its own.
  explicit operator bool() const { return proc_ != nullptr; }
  // Forwards the arguments as they are, so an export's reference parameters write straight into
  // the caller's variables.
  template <typename... Args>
  decltype(auto) call(Args&&... args) const
  {
    return proc_(std::forward<Args>(args)...);
  }

private:
  F* proc_ = nullptr;
};

} // namespace Internal::ExportFuncU

QString LibraryFolder()
{
  // Read again on each call, so a changed override applies from the next lookup on; libraries
  // already loaded are not touched.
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
  // Examples: "Quillon.dll" and "Quillon" both give <folder>/libQuillon.so, and
  // "AddIns\Sample.dll" gives <folder>/AddIns/libSample.so. "../Sample" and "Sample.1" do not
  // match and give an empty path, which the lookups treat as not found.
  const QRegularExpressionMatch m = re.match(libraryName);
  if (!m.hasMatch()) {
    return QString();
  }
  QString folder = LibraryFolder();
  // The pattern ignores case, but the subfolder is written in this one spelling. The base name
  // keeps the caller's case, which matters on a case-sensitive file system.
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
  // RTLD_NOLOAD gives a handle only for a library already in the process. That handle counts as a
  // further reference, so it must be closed again or the library could not be unloaded later.
  void* h = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
  if (h) {
    dlclose(h);
  }
  return h != nullptr;
}

// Gives nullptr alike for a refused name, a library that is not loaded and a missing procedure,
// and shows nothing. The address is good only while somebody else keeps the library loaded, as no
// reference is held for the caller.
void* FindLoadedDllFunction(const QString& libraryName, const char* procedureName)
{
  const QString path = LibraryFilePath(libraryName);
  if (path.isEmpty()) {
    return nullptr;
  }
  void* h = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
  if (!h) {
    return nullptr;
  }
  void* p = dlsym(h, procedureName);
  // The library stays loaded by whoever loaded it; this reference is given back.
  dlclose(h);
  return p;
}

// Tries the lookup in two stages, the library and then the procedure, and the stage that fails
// decides the message. The three outputs are reset first, so after a failure the caller finds null
// pointers and false, not values of an earlier call.
bool FindDllFunction(const QString& libraryName, const char* procedureName, void*& handle, void*& procedure,
                     bool& loadedHere, bool showMessages)
{
  handle = nullptr;
  procedure = nullptr;
  loadedHere = false;
  const QString path = LibraryFilePath(libraryName);
  // The path is absolute, so dlopen takes exactly this file and does not search the system's
  // library folders.
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    const QByteArray file = QFile::encodeName(path);
    // A library already in the process is found again (one more reference);
    // otherwise it is loaded here.
    void* h = dlopen(file.constData(), RTLD_LAZY | RTLD_NOLOAD);
    // Has to be noted before the second dlopen, since afterwards both cases hold the same kind of
    // handle.
    const bool already = h != nullptr;
    if (!h) {
      h = dlopen(file.constData(), RTLD_LAZY);
    }
    // A file that exists but cannot be loaded, for example because a library it depends on is
    // absent, falls through to the missing-module message below.
    if (h) {
      // Clears an error left over from an earlier loader call.
      dlerror();
      procedure = dlsym(h, procedureName);
      if (procedure) {
        // The reference goes to the caller together with the handle; from here on nothing in this
        // function closes it.
        handle = h;
        loadedHere = !already;
        return true;
      }
      // Freed again: unloaded when this call loaded it, kept when it was there before.
      dlclose(h);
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

// Closing lowers the count by one, and the library is unloaded when no reference is left. A null
// handle is ignored, so the handle of a failed lookup may be passed too.
void FreeDllHandle(void* handle)
{
  if (handle) {
    dlclose(handle);
  }
}

bool FindDllFunction(const QString& libraryName, const char* procedureName, void*& procedure)
{
  void* handle = nullptr;
  bool loadedHere = false;
  const bool found = FindDllFunction(libraryName, procedureName, handle, procedure, loadedHere, true);
  // A library loaded here stays loaded; the extra reference to one that was
  // already there is given back, so repeated calls hold nothing more.
  if (found && !loadedHere) {
    FreeDllHandle(handle);
  }
  return found;
}

// Does the lookup quietly and, when it fails, finds out afterwards which of the two texts applies.
// It returns a non-null address or throws, so callers need no null check.
void* BindDllFunctionOrRaise(const QString& libraryName, const char* procedureName)
{
  void* handle = nullptr;
  void* procedure = nullptr;
  bool loadedHere = false;
  if (FindDllFunction(libraryName, procedureName, handle, procedure, loadedHere, false)) {
    if (!loadedHere)
      FreeDllHandle(handle);
    return procedure;
  }
  // The failed lookup gave back whatever it had opened and does not say which stage failed. So the
  // library is opened once more: if it opens, the procedure was missing, otherwise the module.
  const QString path = LibraryFilePath(libraryName);
  void* library = path.isEmpty() ? nullptr : dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
  // A library that the lookup itself had loaded is gone again by now, so RTLD_NOLOAD finds nothing
  // and a real load has to decide.
  if (!library && !path.isEmpty() && QFileInfo(path).isFile())
    library = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY);
  if (library) {
    // Closed before the throw, because nothing after it would give this reference back.
    dlclose(library);
    throw EQorException(Internal::ExportFuncU::missingProcedureText(libraryName, procedureName));
  }
  throw EQorException(Internal::ExportFuncU::missingModuleText(libraryName));
}

// The table's wrappers: bound anew for each call (CallBinding).
#define QOR_EXP_LIB(lib) QStringLiteral(#lib ".dll")
// Wrapper that returns the export's own result, or the expression given as missing when the
// binding fails. One word in the table gives both the name to look up (#proc) and the type to call
// it with (decltype), so the two cannot differ. params and args carry their own parentheses: with
// args written as (a, b), "qorBinding_.call args" becomes qorBinding_.call(a, b).
#define QOR_EXP_RESULT(R, missing, name, lib, proc, params, args)                                                     \
  R name params                                                                                                        \
  {                                                                                                                    \
    Internal::ExportFuncU::CallBinding<decltype(CorvexExports::proc)> qorBinding_(QOR_EXP_LIB(lib), #proc);                      \
    if (!qorBinding_) {                                                                                                          \
      return missing;                                                                                                  \
    }                                                                                                                  \
    return qorBinding_.call args;                                                                                      \
  }
// Here the result tells whether the export was found and called. What the export itself returns is
// dropped, so true says nothing about its outcome.
#define QOR_EXP_BOUND(name, lib, proc, params, args)                                                                   \
  bool name params                                                                                                     \
  {                                                                                                                    \
    Internal::ExportFuncU::CallBinding<decltype(CorvexExports::proc)> qorBinding_(QOR_EXP_LIB(lib), #proc);                      \
    if (!qorBinding_) {                                                                                                          \
      return false;                                                                                                    \
    }                                                                                                                  \
    qorBinding_.call args;                                                                                                       \
    return true;                                                                                                       \
  }
// The caller gets no sign of a failed binding; the message box of the lookup is the only trace.
#define QOR_EXP_VOID(name, lib, proc, params, args)                                                                    \
  void name params                                                                                                     \
  {                                                                                                                    \
    Internal::ExportFuncU::CallBinding<decltype(CorvexExports::proc)> qorBinding_(QOR_EXP_LIB(lib), #proc);                      \
    if (qorBinding_) {                                                                                                           \
      qorBinding_.call args;                                                                                                     \
    }                                                                                                                  \
  }
// The binding is made outside the guard, so just the call itself is covered by it. A caller cannot
// tell R{} after a missing export from R{} after an exception, though each shows its own message.
// The lambda may capture by reference because it runs before the wrapper returns.
#define QOR_EXP_GUARD(R, name, lib, proc, params, args, caption)                                                       \
  R name params                                                                                                        \
  {                                                                                                                    \
    Internal::ExportFuncU::CallBinding<decltype(CorvexExports::proc)> qorBinding_(QOR_EXP_LIB(lib), #proc);                      \
    if (!qorBinding_) {                                                                                                          \
      return R{};                                                                                                      \
    }                                                                                                                  \
    return Internal::ExportFuncU::guarded<R>(caption, [&] { return qorBinding_.call args; });                          \
  }
// Combines the two: true only when the export was found and came back without an exception. The
// lambda returns true after the call, and the guard turns an exception other than the silent abort
// into false.
#define QOR_EXP_GUARD_BOUND(name, lib, proc, params, args, caption)                                                    \
  bool name params                                                                                                     \
  {                                                                                                                    \
    Internal::ExportFuncU::CallBinding<decltype(CorvexExports::proc)> qorBinding_(QOR_EXP_LIB(lib), #proc);                      \
    if (!qorBinding_) {                                                                                                          \
      return false;                                                                                                    \
    }                                                                                                                  \
    return Internal::ExportFuncU::guarded<bool>(caption, [&] {                                                         \
      qorBinding_.call args;                                                                                                     \
      return true;                                                                                                     \
    });                                                                                                                 \
  }
#include "ExportFuncTable.h"
#undef QOR_EXP_RESULT
#undef QOR_EXP_BOUND
#undef QOR_EXP_VOID
#undef QOR_EXP_GUARD
#undef QOR_EXP_GUARD_BOUND
#undef QOR_EXP_LIB

// Gives 0 and leaves xml as it was when the module or the procedure is missing.
int ExpShowApplication(const QString& headInfo, const QString& baseXML, const QString& params, QString& xml)
{
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::ShowApplication)> b(QStringLiteral("Quillon.dll"),
                                                                                  "ShowApplication");
  if (!b) {
    return 0;
  }
  // A local copy of the icon, whose address is good for the length of the call and no longer.
  QIcon icon = QApplication::windowIcon();
  return b.call(headInfo, baseXML, params, xml, &icon);
}

int ExpSendApplications(const QString& params, QList<QStringList>* applications)
{
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::SendApplications)> b(QStringLiteral("Quillon.dll"),
                                                                                   "SendApplications");
  if (!b) {
    return 0;
  }
  QIcon icon = QApplication::windowIcon();
  // The export's bool becomes 1 or 0. As a failed binding also gives 0, the caller cannot tell a
  // missing module from a refusal.
  return b.call(params, applications, &icon) ? 1 : 0;
}

bool ExpShowNom(const QString& libraryName, const QString& procedureName, const QString& text)
{
  // Kept in a variable because constData points into it; the bytes must outlive the lookup that
  // reads the name.
  const QByteArray proc = procedureName.toLatin1();
  Internal::ExportFuncU::CallBinding<CorvexExports::ShowNomProc> b(libraryName, proc.constData());
  if (!b) {
    return false;
  }
  b.call(text);
  return true;
}

bool ExpAddInPrepareIcon(const QString& baseName, int addInNo, QList<QPixmap>* images, int& imageIndex)
{
  // Numbers from 1 up are accepted; others are refused before a library is looked for, with
  // imageIndex left as it was.
  if (addInNo <= 0) {
    return false;
  }
  // The module name depends on the running packet: with baseName "Sample" and PacketID 7 it is
  // Sample_7.dll, which is looked up as libSample_7.so.
  const QString lib = baseName + QLatin1Char('_') + QString::number(PacketID) + QStringLiteral(".dll");
  // Asked without messages, so an add-in that has no icon procedure is passed over silently.
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::PrepareIcon)> b(lib, "PrepareIcon", false);
  if (!b) {
    return false;
  }
  imageIndex = b.call(addInNo, images);
  // A negative index from the export counts as no icon. imageIndex has been overwritten by then,
  // so callers should go by the result and not by the index.
  return imageIndex >= 0;
}

// Does nothing visible when the restaurant module is absent: messages are off and the result is
// false.
bool ExpRegisterPrintBlankErr(const QString& text1, const QString& text2)
{
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::RegisterPrintBlankErr)> b(
      QStringLiteral("QorRestaurant.dll"), "RegisterPrintBlankErr", false);
  if (!b) {
    return false;
  }
  b.call(text1, text2);
  return true;
}

// The export fills result through its reference parameter, and result stays as default-constructed
// when the binding fails. The object's code lies in the library, which is one reason why
// CallBinding leaves a library it loaded in the process.
IFiscalDevicePtr ExpCreateFiscalDeviceObject(int int1, int int2, const QByteArray& text1, const QByteArray& text2,
                                             const QByteArray& text3, const QString& text4, const QString& text5,
                                             bool flag)
{
  IFiscalDevicePtr result;
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::CreateFiscalDeviceObject)> b(
      QStringLiteral("QorFPrint.dll"), "CreateFiscalDeviceObject");
  if (b) {
    b.call(int1, int2, text1, text2, text3, text4, text5, flag, result);
  }
  return result;
}

// Works as ExpCreateFiscalDeviceObject does: the interface comes back through a reference
// parameter, and an untouched result means that the module or the export was missing.
IDocFormInterfacePtr ExpGetDocFormInterface(QObject* component)
{
  IDocFormInterfacePtr result;
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::GetDocFormInterface)> b(QStringLiteral("Pemrak.dll"),
                                                                                      "GetDocFormInterface");
  if (b) {
    b.call(component, result);
  }
  return result;
}

// True means that the export was called, not that the user changed or confirmed anything.
bool ExpShowSecurity(TQorActionAccess* actionAccess)
{
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::ShowSecurity)> b(QStringLiteral("Zelmora.dll"),
                                                                               "ShowSecurity");
  if (!b) {
    return false;
  }
  b.call(actionAccess);
  return true;
}

namespace Internal::ExportFuncU {

// Starts with no fallback set, so until SetCommonNomFallback is called the common nomenclature
// goes to Lindorm alone.
TCommonNomFallback& commonNomFallback()
{
  static TCommonNomFallback fallback;
  return fallback;
}

// True when Lindorm is there with the export (asked without messages).
bool lindormHas(const char* procedureName)
{
  void* handle = nullptr;
  void* procedure = nullptr;
  bool loadedHere = false;
  if (!FindDllFunction(QStringLiteral("Lindorm.dll"), procedureName, handle, procedure, loadedHere, false)) {
    return false;
  }
  // Gives back the reference of the lookup. If the question itself loaded Lindorm, it is unloaded
  // here, so asking leaves the process as it was.
  FreeDllHandle(handle);
  return true;
}

// True when the lines name=value of parameters set name to True.
bool lineIsTrue(const QString& parameters, QLatin1StringView name)
{
  // CR LF stands first in the pattern, so it is taken as one break and not as two.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  for (const QString& line : parameters.split(lineBreak)) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Lines without an equals sign, or with nothing before it, are skipped. Name and value are
    // trimmed and compared without case, so " freedataset = TRUE" sets FreeDataSet.
    if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
      // The first line with the name decides: FreeDataSet=False followed by FreeDataSet=True gives
      // false.
      return line.mid(eq + 1).trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    }
  }
  return false;
}

} // namespace Internal::ExportFuncU

// Replaces the whole set at once; a function left empty in the new set is no longer used as a
// fallback.
void SetCommonNomFallback(const TCommonNomFallback& fallback)
{
  Internal::ExportFuncU::commonNomFallback() = fallback;
}

// Returns a copy, so a caller can keep it and hand it back to SetCommonNomFallback later.
TCommonNomFallback CommonNomFallback()
{
  return Internal::ExportFuncU::commonNomFallback();
}

bool ShowCommonNom(const QString& parameters, const QString& caption, int chooserNo, DataSet* dataSet)
{
  const TCommonNomFallback& fallback = Internal::ExportFuncU::commonNomFallback();
  // The fallback needs both conditions: a Show function is set and Lindorm lacks the export. With
  // no Show function the code goes on to the binding, which shows the missing-module or
  // missing-procedure message and gives false.
  if (fallback.Show && !Internal::ExportFuncU::lindormHas("ShowCommonNom")) {
    // The data set handed over is freed also when the view fails.
    const std::unique_ptr<DataSet> handedOver(
        Internal::ExportFuncU::lineIsTrue(parameters, QLatin1StringView("FreeDataSet")) ? dataSet : nullptr);
    // Only the caption and the data set reach the fallback; parameters is read here for
    // FreeDataSet, and chooserNo is not used on this path.
    fallback.Show(caption, dataSet);
    return true;
  }
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::ShowCommonNom)> b(QStringLiteral("Lindorm.dll"),
                                                                                "ShowCommonNom");
  if (!b) {
    return false;
  }
  // On this path the data set is not freed here, whatever parameters says; the export receives
  // both and the line FreeDataSet with them.
  b.call(parameters, caption, chooserNo, dataSet);
  return true;
}

// Module and export are named by the caller, so the type cannot come from a declaration. The
// export must really have the signature NomOneChoiceProc, as nothing checks it before the call.
// The same holds for the other functions below that take moduleName and exportName.
bool NomOneChoice(const QByteArray& moduleName, const QByteArray& exportName, int& id, const QString& parameters)
{
  Internal::ExportFuncU::CallBinding<CorvexExports::NomOneChoiceProc> b(QString::fromLatin1(moduleName),
                                                                        exportName.constData());
  // The && keeps a failed binding from being called. False therefore means either that the export
  // was not found, after a message, or that the export itself returned false; id is changed by the
  // export alone.
  return b && b.call(id, parameters);
}

// The list is passed on as a pointer and this function neither clears nor fills it; its content
// after a false result is up to the export.
bool NomMultiChoice(const QByteArray& moduleName, const QByteArray& exportName, QList<int>* ids,
                    const QString& parameters)
{
  Internal::ExportFuncU::CallBinding<CorvexExports::NomMultiChoiceProc> b(QString::fromLatin1(moduleName),
                                                                          exportName.constData());
  return b && b.call(ids, parameters);
}

// Differs from NomOneChoice in the procedure type it binds; the handling of a missing export and
// of the result is the same.
bool NomGroupChoice(const QByteArray& moduleName, const QByteArray& exportName, int& id, const QString& parameters)
{
  Internal::ExportFuncU::CallBinding<CorvexExports::NomGroupChoiceProc> b(QString::fromLatin1(moduleName),
                                                                          exportName.constData());
  return b && b.call(id, parameters);
}

bool NomGroupMultiChoice(const QByteArray& moduleName, const QByteArray& exportName, QList<int>* ids,
                         const QString& parameters)
{
  // Choosing several groups uses the same procedure type as choosing several elements, so an
  // export made for NomMultiChoice also fits here by its signature.
  Internal::ExportFuncU::CallBinding<CorvexExports::NomMultiChoiceProc> b(QString::fromLatin1(moduleName),
                                                                          exportName.constData());
  return b && b.call(ids, parameters);
}

// Decides between fallback and Lindorm as ShowCommonNom does, but by the OneChoice function, so
// the two can go different ways when just one of them is set.
bool CommonNomOneChoice(int& id, const QString& parameters, const QString& caption, int chooserNo, DataSet* dataSet)
{
  const TCommonNomFallback& fallback = Internal::ExportFuncU::commonNomFallback();
  if (fallback.OneChoice && !Internal::ExportFuncU::lindormHas("OneChoiceCommonNom")) {
    // The fallback's answer is returned as it is. It gets neither parameters nor chooserNo, and no
    // FreeDataSet line is looked at here.
    return fallback.OneChoice(id, caption, dataSet);
  }
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::OneChoiceCommonNom)> b(QStringLiteral("Lindorm.dll"),
                                                                                     "OneChoiceCommonNom");
  return b && b.call(id, parameters, caption, chooserNo, dataSet);
}

// The counterpart of CommonNomOneChoice for a list of IDs, with its own fallback function and its
// own export to ask for.
bool CommonNomMultiChoice(QList<int>* ids, const QString& parameters, const QString& caption, int chooserNo,
                          DataSet* dataSet)
{
  const TCommonNomFallback& fallback = Internal::ExportFuncU::commonNomFallback();
  if (fallback.MultiChoice && !Internal::ExportFuncU::lindormHas("MultiChoiceCommonNom")) {
    return fallback.MultiChoice(ids, caption, dataSet);
  }
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::MultiChoiceCommonNom)> b(QStringLiteral("Lindorm.dll"),
                                                                                       "MultiChoiceCommonNom");
  return b && b.call(ids, parameters, caption, chooserNo, dataSet);
}

// The export takes no arguments and its outcome is not reported: true means that it was called and
// has returned.
bool ShowForm(const QByteArray& moduleName, const QByteArray& exportName)
{
  Internal::ExportFuncU::CallBinding<CorvexExports::ShowFormProc> b(QString::fromLatin1(moduleName),
                                                                    exportName.constData());
  if (!b) {
    return false;
  }
  b.call();
  return true;
}

// Passes masterID on unchecked, so a zero or negative ID reaches the export as well. True means
// that the export was called.
bool ShowDetailNom(const QByteArray& moduleName, const QByteArray& exportName, int masterID, const QString& parameters)
{
  Internal::ExportFuncU::CallBinding<CorvexExports::ShowDetailNomProc> b(QString::fromLatin1(moduleName),
                                                                         exportName.constData());
  if (!b) {
    return false;
  }
  b.call(masterID, parameters);
  return true;
}

// As in NomOneChoice, false covers both a missing export and a false from the export. masterID
// goes by value, while id is a reference that the export can change.
bool DetailNomOneChoice(const QByteArray& moduleName, const QByteArray& exportName, int masterID, int& id,
                        const QString& parameters)
{
  Internal::ExportFuncU::CallBinding<CorvexExports::DetailNomOneChoiceProc> b(QString::fromLatin1(moduleName),
                                                                              exportName.constData());
  return b && b.call(masterID, id, parameters);
}

// The same pattern for a list of IDs: the pointer is handed on as it came, without a null check
// here.
bool DetailNomMultiChoice(const QByteArray& moduleName, const QByteArray& exportName, int masterID, QList<int>* ids,
                          const QString& parameters)
{
  Internal::ExportFuncU::CallBinding<CorvexExports::DetailNomMultiChoiceProc> b(QString::fromLatin1(moduleName),
                                                                                exportName.constData());
  return b && b.call(masterID, ids, parameters);
}

// result is a reference to the caller's pointer and is left alone when the binding fails. Callers
// should set it to nullptr beforehand if they read it without testing the return value.
bool ShowAssociateElements(DataSet* first, DataSet* second, DataSet* third, TAssociationElementsSettings* settings,
                           DataSet*& result)
{
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::ShowAssociateElements)> b(QStringLiteral("Lindorm.dll"),
                                                                                        "ShowAssociateElements");
  if (!b) {
    return false;
  }
  b.call(first, second, third, settings, result);
  return true;
}

bool ExpFillMemFromFile(MemDataSet* table, int id, QString& params)
{
  Internal::ExportFuncU::CallBinding<decltype(CorvexExports::FillMemFromFile)> b(QStringLiteral("Kelmond.dll"),
                                                                                  "FillMemFromFile");
  if (!b) {
    return false;
  }
  // This is the export's own answer, so false may also mean that the module is missing, in which
  // case a message was shown and params is unchanged.
  return b.call(table, id, params);
}

// A second name for ExpCreateFiscalDeviceObject with the same arguments in the same order, so both
// show the same messages and return the same kind of empty result.
IFiscalDevicePtr CreateFiscalDeviceObject(int int1, int int2, const QByteArray& text1, const QByteArray& text2,
                                          const QByteArray& text3, const QString& text4, const QString& text5,
                                          bool flag)
{
  return ExpCreateFiscalDeviceObject(int1, int2, text1, text2, text3, text4, text5, flag);
}

// Calls the overload with five parameters, chosen by the number of arguments: ExpShowRights(3, 4)
// becomes ExpShowRights(3, 4, 0, 0, 0).
bool ExpShowRights(int a, int b) { return ExpShowRights(a, b, 0, 0, 0); }
// The zeros go into the middle and not to the end: ExpHaveRight(1, 2, 3, 4, 5) becomes
// ExpHaveRight(1, 2, 0, 0, 0, 3, 4, 5), so c, d and e land in the last three places.
bool ExpHaveRight(int a, int b, int c, int d, int e) { return ExpHaveRight(a, b, 0, 0, 0, c, d, e); }
// Places its arguments as the short ExpHaveRight does; the two must stay alike if the order ever
// changes.
int ExpGetRightValue(int a, int b, int c, int d, int e) { return ExpGetRightValue(a, b, 0, 0, 0, c, d, e); }
// First link of a chain: it adds a null second data set and calls ExpDescOrPrintBlank2, which adds
// an empty last text and calls ExpDescOrPrintBlank3. A change to the shared arguments has to go
// through all of them.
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
// Short form with both trailing flags off; callers that need one of them call
// ExpPrepareStandartNomAddFields2 directly.
bool ExpPrepareStandartNomAddFields(DataSet* dataSet, int kind, TQorDBGrid* grid, const QString& text)
{
  return ExpPrepareStandartNomAddFields2(dataSet, kind, grid, text, false, false);
}
// The same short form for tables: the second argument is a table ID here, and both flags are off
// again.
bool ExpPrepareTableAddFields(DataSet* dataSet, int tableID, TQorDBGrid* grid, const QString& text)
{
  return ExpPrepareTableAddFields2(dataSet, tableID, grid, text, false, false);
}
// Supplies 1 as the last argument of ExpSetDocumentByOutData2; result is passed through by
// reference, so it is the caller's variable that gets written.
bool ExpSetDocumentByOutData(int i1, int i2, int i3, const QString& t1, const QString& t2, bool flag, int& result)
{
  return ExpSetDocumentByOutData2(i1, i2, i3, t1, t2, flag, result, 1);
}
