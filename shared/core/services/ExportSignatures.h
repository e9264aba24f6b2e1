#pragma once
// The signature of every export that this library binds by name, as one
// extern "C" declaration each: the lines of ExportFuncTable.h (the same table
// the binder's wrappers are made from) and the exports bound outside it.
//
// The binder types its procedure pointers from these declarations (in
// namespace CorvexExports, where they are never defined). A library that
// exports any of them, test libraries included, defines
// HARVANE_EXPORTING_LIBRARY before including this header: the declarations
// are then global, so a definition whose parameters or result differ from its
// line here fails to compile.
//
// A library the binder loaded stays loaded until the process ends, so what a
// call left behind (a text of the library's own, an object of its class, a
// window, a callback) stays valid. (The main program's own bindings, which
// free a library after the call they loaded it for, are not this binder.)

#include "GlobalObjectsU.h"
#include "corvex_global.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

class DataSet;
class Field;
class MemDataSet;
class TQorDBGrid;
class TQorInd;
class TQorActionAccess;
class TAssociationElementsSettings;
class QAction;
class QorXmlNode;
class QIcon;
class QMenu;
class QObject;
class QPixmap;
class QSqlDatabase;
class QTextEdit;
class QWidget;

// A click handler handed to a module that builds menu items.
using TQorNotifyEvent = std::function<void(QObject* sender)>;
// A callback that keeps a description or report text; true when stored.
using TQorSaveCallback = std::function<bool(const QString& xml)>;

// Named data sets handed to a print description (name, data set), in order.
using TNamedTables = QList<std::pair<QString, DataSet*>>;

// The fiscal-device interface. Its operations belong to the fiscal-device
// module; this library only hands a reference on to its caller.
class CORVEX_EXPORT IFiscalDevice {
public:
  virtual ~IFiscalDevice();
};
using IFiscalDevicePtr = std::shared_ptr<IFiscalDevice>;

// The interface of a document form of the documents module (Pemrak); this
// library only hands a reference on to its caller.
class CORVEX_EXPORT IDocFormInterface {
public:
  virtual ~IDocFormInterface();
};
using IDocFormInterfacePtr = std::shared_ptr<IDocFormInterface>;

#if defined(HARVANE_EXPORTING_LIBRARY)
#define HARVANE_EXPORTS_BEGIN extern "C" {
#define HARVANE_EXPORTS_END }
#define HARVANE_EXPORT_DECL __attribute__((visibility("default")))
#else
#define HARVANE_EXPORTS_BEGIN                                                                                          \
  namespace CorvexExports {                                                                                            \
  extern "C" {
#define HARVANE_EXPORTS_END                                                                                            \
  }                                                                                                                    \
  }
#define HARVANE_EXPORT_DECL
#endif

// The libraries bound by name are all this program's own C++: their exports
// have C names (looked up by name) and C++ parameters and results.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
HARVANE_EXPORTS_BEGIN
#define QOR_EXP_RESULT(R, missing, name, lib, proc, params, args) HARVANE_EXPORT_DECL R proc params;
#define QOR_EXP_BOUND(name, lib, proc, params, args) HARVANE_EXPORT_DECL void proc params;
#define QOR_EXP_VOID(name, lib, proc, params, args) HARVANE_EXPORT_DECL void proc params;
#define QOR_EXP_GUARD(R, name, lib, proc, params, args, caption) HARVANE_EXPORT_DECL R proc params;
#define QOR_EXP_GUARD_BOUND(name, lib, proc, params, args, caption) HARVANE_EXPORT_DECL void proc params;
#include "ExportFuncTable.h"
#undef QOR_EXP_RESULT
#undef QOR_EXP_BOUND
#undef QOR_EXP_VOID
#undef QOR_EXP_GUARD
#undef QOR_EXP_GUARD_BOUND

// Bound outside the table.
// Quillon: the application's icon is added as the last argument.
HARVANE_EXPORT_DECL int ShowApplication(const QString& headInfo, const QString& baseXML, const QString& params,
                                        QString& xml, QIcon* icon);
HARVANE_EXPORT_DECL bool SendApplications(const QString& params, QList<QStringList>* applications, QIcon* icon);
// An add-in's icon library ("AddIns\<base>_<packet>.dll").
HARVANE_EXPORT_DECL int PrepareIcon(int addInNo, QList<QPixmap>* images);
// The restaurant module, bound without messages.
HARVANE_EXPORT_DECL void RegisterPrintBlankErr(const QString& text1, const QString& text2);
// QorFPrint: fills result with a new device object.
HARVANE_EXPORT_DECL void CreateFiscalDeviceObject(int int1, int int2, const QByteArray& text1, const QByteArray& text2,
                                                  const QByteArray& text3, const QString& text4, const QString& text5,
                                                  bool flag, IFiscalDevicePtr& result);
// Pemrak: fills result with the interface of component's document form.
HARVANE_EXPORT_DECL void GetDocFormInterface(QObject* component, IDocFormInterfacePtr& result);
// Zelmora: the rights editor over the host's actions.
HARVANE_EXPORT_DECL void ShowSecurity(TQorActionAccess* actionAccess);
// Lindorm (common nomenclatures).
HARVANE_EXPORT_DECL void ShowCommonNom(const QString& parameters, const QString& caption, int chooserNo,
                                       DataSet* dataSet);
HARVANE_EXPORT_DECL bool OneChoiceCommonNom(int& id, const QString& parameters, const QString& caption, int chooserNo,
                                            DataSet* dataSet);
HARVANE_EXPORT_DECL bool MultiChoiceCommonNom(QList<int>* ids, const QString& parameters, const QString& caption,
                                              int chooserNo, DataSet* dataSet);
HARVANE_EXPORT_DECL void ShowAssociateElements(DataSet* first, DataSet* second, DataSet* third,
                                               TAssociationElementsSettings* settings, DataSet*& result);
// Kelmond: an import definition's rows read from its file into table.
HARVANE_EXPORT_DECL bool FillMemFromFile(MemDataSet* table, int id, QString& params);
// Lumeno: the grid's table exports, bound by the grid itself (its memory
// table, then a table description, lines or flags, then the export settings).
HARVANE_EXPORT_DECL void PrintTableToBlanka(DataSet* table, const QString& description, const QString& exportSettings);
HARVANE_EXPORT_DECL void CopyDataSetToClipBoard(DataSet* table, bool withTitle);
HARVANE_EXPORT_DECL void PrintTableToEditor2(DataSet* table, const QString& description, const QString& exportSettings);
HARVANE_EXPORT_DECL void ExportInExcel(DataSet* table, const QStringList& linesBefore, const QStringList& linesAfter,
                                       const QString& exportSettings);
HARVANE_EXPORT_DECL void PrintTableToHTML(DataSet* table, const QString& description, const QString& exportSettings);
// Lumeno and Wenlo: a database connection exists (bound only when loaded).
HARVANE_EXPORT_DECL void SetHaveConnection();
// The version lines of a library of this system (QorCommonU.h).
HARVANE_EXPORT_DECL const char* QorVersionInfo();
HARVANE_EXPORTS_END
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace CorvexExports {
// The nomenclature screens bound by library and procedure name (ExpShowNom).
using ShowNomProc = void(const QString& text);
// The one-element choosers bound by module and export name (NomOneChoice).
using NomOneChoiceProc = bool(int& id, const QString& parameters);
// The several-element and group choosers (NomMultiChoice, NomGroupChoice,
// NomGroupMultiChoice): the list receives the chosen IDs.
using NomMultiChoiceProc = bool(QList<int>* ids, const QString& parameters);
using NomGroupChoiceProc = bool(int& id, const QString& parameters);
// A module's window without arguments (ShowForm).
using ShowFormProc = void();
// The detail windows and choosers of one master element (ShowDetailNom,
// DetailNomOneChoice, DetailNomMultiChoice).
using ShowDetailNomProc = void(int masterID, const QString& parameters);
using DetailNomOneChoiceProc = bool(int masterID, int& id, const QString& parameters);
using DetailNomMultiChoiceProc = bool(int masterID, QList<int>* ids, const QString& parameters);
} // namespace CorvexExports
