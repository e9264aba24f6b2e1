#pragma once
// The wrappers of ExportFuncU: one line per bound export (see
// ExportFuncTable.h). Included by ExportFuncU.h.

#include "ExportSignatures.h"
#include "corvex_global.h"

#define QOR_EXP_RESULT(R, missing, name, lib, proc, params, args) CORVEX_EXPORT R name params;
#define QOR_EXP_BOUND(name, lib, proc, params, args) CORVEX_EXPORT bool name params;
#define QOR_EXP_VOID(name, lib, proc, params, args) CORVEX_EXPORT void name params;
#define QOR_EXP_GUARD(R, name, lib, proc, params, args, caption) CORVEX_EXPORT R name params;
#define QOR_EXP_GUARD_BOUND(name, lib, proc, params, args, caption) CORVEX_EXPORT bool name params;
#include "ExportFuncTable.h"
#undef QOR_EXP_RESULT
#undef QOR_EXP_BOUND
#undef QOR_EXP_VOID
#undef QOR_EXP_GUARD
#undef QOR_EXP_GUARD_BOUND

// Wrappers that do more than bind and call.
CORVEX_EXPORT int ExpShowApplication(const QString& headInfo, const QString& baseXML, const QString& params,
                                     QString& xml);
CORVEX_EXPORT int ExpSendApplications(const QString& params, QList<QStringList>* applications);
CORVEX_EXPORT bool ExpShowNom(const QString& libraryName, const QString& procedureName, const QString& text);
CORVEX_EXPORT bool ExpAddInPrepareIcon(const QString& baseName, int addInNo, QList<QPixmap>* images,
                                       int& imageIndex);
CORVEX_EXPORT bool ExpRegisterPrintBlankErr(const QString& text1, const QString& text2);
CORVEX_EXPORT IFiscalDevicePtr ExpCreateFiscalDeviceObject(int int1, int int2, const QByteArray& text1,
                                                           const QByteArray& text2, const QByteArray& text3,
                                                           const QString& text4, const QString& text5, bool flag);
CORVEX_EXPORT IFiscalDevicePtr CreateFiscalDeviceObject(int int1, int int2, const QByteArray& text1,
                                                        const QByteArray& text2, const QByteArray& text3,
                                                        const QString& text4, const QString& text5, bool flag);
// Pemrak's document-form interface of component; null when the module is missing.
CORVEX_EXPORT IDocFormInterfacePtr ExpGetDocFormInterface(QObject* component);
// Zelmora's rights editor over the host's actions; true when bound.
CORVEX_EXPORT bool ExpShowSecurity(TQorActionAccess* actionAccess);
// Kelmond's import of a definition's file into table; false when missing.
CORVEX_EXPORT bool ExpFillMemFromFile(MemDataSet* table, int id, QString& params);

// The services of the common-nomenclatures framework, bound by name.
// Lindorm's viewer over dataSet (parameters "ReadOnly=True", "FreeDataSet=True"
// as name=value lines); true when bound. Without Lindorm the program's own
// read-only view (SetCommonNomFallback) shows the rows; "FreeDataSet=True"
// then frees the data set after it.
CORVEX_EXPORT bool ShowCommonNom(const QString& parameters, const QString& caption, int chooserNo, DataSet* dataSet);
// The chooser export exportName of module moduleName, starting at id; true
// with the chosen id. False when the module or export is missing.
CORVEX_EXPORT bool NomOneChoice(const QByteArray& moduleName, const QByteArray& exportName, int& id,
                                const QString& parameters);
// The same for several elements, one group and several groups: the export
// fills ids with the chosen IDs. False when the module or export is missing.
CORVEX_EXPORT bool NomMultiChoice(const QByteArray& moduleName, const QByteArray& exportName, QList<int>* ids,
                                  const QString& parameters);
CORVEX_EXPORT bool NomGroupChoice(const QByteArray& moduleName, const QByteArray& exportName, int& id,
                                  const QString& parameters);
CORVEX_EXPORT bool NomGroupMultiChoice(const QByteArray& moduleName, const QByteArray& exportName, QList<int>* ids,
                                       const QString& parameters);
// Lindorm's common chooser (OneChoiceCommonNom) over the rows of dataSet.
// Without Lindorm (or its export) the program's own chooser over dataSet
// takes its place (SetCommonNomFallback), without a message of the binder.
CORVEX_EXPORT bool CommonNomOneChoice(int& id, const QString& parameters, const QString& caption, int chooserNo,
                                      DataSet* dataSet);
// The same for several rows (MultiChoiceCommonNom): ids receives the chosen IDs.
CORVEX_EXPORT bool CommonNomMultiChoice(QList<int>* ids, const QString& parameters, const QString& caption,
                                        int chooserNo, DataSet* dataSet);
// The program's own viewer and choosers over a data set, used when Lindorm is
// not there; installed by the layer that has the grid. Show views the rows
// read-only under the caption; OneChoice starts on the row whose ID is id and
// on OK leaves the data set on the chosen row and sets id from its ID;
// MultiChoice fills ids with the IDs of the marked rows (the current row when
// none is marked). Cancel returns false and changes nothing.
struct TCommonNomFallback {
  std::function<void(const QString& caption, DataSet* dataSet)> Show;
  std::function<bool(int& id, const QString& caption, DataSet* dataSet)> OneChoice;
  std::function<bool(QList<int>* ids, const QString& caption, DataSet* dataSet)> MultiChoice;
};
CORVEX_EXPORT void SetCommonNomFallback(const TCommonNomFallback& fallback);
CORVEX_EXPORT TCommonNomFallback CommonNomFallback();
// A module's window called without arguments; true when bound.
CORVEX_EXPORT bool ShowForm(const QByteArray& moduleName, const QByteArray& exportName);
// The details of the master element masterID in the module's window; true when bound.
CORVEX_EXPORT bool ShowDetailNom(const QByteArray& moduleName, const QByteArray& exportName, int masterID,
                                 const QString& parameters);
// The choosers among the details of masterID: the export's result, false
// when the module or export is missing.
CORVEX_EXPORT bool DetailNomOneChoice(const QByteArray& moduleName, const QByteArray& exportName, int masterID,
                                      int& id, const QString& parameters);
CORVEX_EXPORT bool DetailNomMultiChoice(const QByteArray& moduleName, const QByteArray& exportName, int masterID,
                                        QList<int>* ids, const QString& parameters);
// Lindorm's element-association screen; true when bound.
CORVEX_EXPORT bool ShowAssociateElements(DataSet* first, DataSet* second, DataSet* third,
                                         TAssociationElementsSettings* settings, DataSet*& result);

// Short forms that fill the long form.
CORVEX_EXPORT bool ExpShowRights(int a, int b);
CORVEX_EXPORT bool ExpHaveRight(int a, int b, int c, int d, int e);
CORVEX_EXPORT int ExpGetRightValue(int a, int b, int c, int d, int e);
CORVEX_EXPORT bool ExpSetDocumentByOutData(int i1, int i2, int i3, const QString& t1, const QString& t2, bool flag,
                                           int& result);
CORVEX_EXPORT bool ExpDescOrPrintBlank(QObject* owner, DataSet* dataSet, QStringList* strings, TQorDBGrid* grid, int i1,
                                       int i2, int i3, const QString& t1, const QString& t2, bool flag,
                                       const QString& t3);
CORVEX_EXPORT bool ExpDescOrPrintBlank2(QObject* owner, DataSet* dataSet, DataSet* dataSet2, QStringList* strings,
                                        TQorDBGrid* grid, int i1, int i2, int i3, const QString& t1,
                                        const QString& t2, bool flag, const QString& t3);
CORVEX_EXPORT bool ExpPrepareStandartNomAddFields(DataSet* dataSet, int kind, TQorDBGrid* grid, const QString& text);
CORVEX_EXPORT bool ExpPrepareTableAddFields(DataSet* dataSet, int tableID, TQorDBGrid* grid, const QString& text);
