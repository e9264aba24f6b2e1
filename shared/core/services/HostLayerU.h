#pragma once
// The host layer: what the host program (not built here) provides to the
// library, and the host's database.
//
// IQorHost: the interface a host implements so that the session set-up
// (PrepareGlobalVariablesToModules, GlobalVariablesUSetUp.h) can fill the
// session values. A host registers itself with SetQorHost; without one the
// session values keep their defaults.
//
// The host's database lives on a Qt SQL connection (SQLite by default,
// PostgreSQL as the server option). CreateHostTables makes the tables the
// library reads and writes; each stored procedure the library calls is a C++
// function registered by name and run through ExecuteStoredProcedure
// (GlobalDBU.h), with the procedure's parameter order: the result list holds
// the return value at index 0 and parameters 1..n after it (outputs filled).

#include "corvex_global.h"
#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "SqlDataSet.h"

#include <QDateTime>
#include <QFont>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class CORVEX_EXPORT IQorHost {
public:
  virtual ~IQorHost();
  virtual QSqlDatabase GetMainAdoConnection() = 0;
  virtual QSqlDatabase GetPackAdoConnection() = 0;
  virtual QString GetSQLServerAddress() = 0;
  virtual int GetOperatorID() = 0;
  virtual QString GetOperatorName() = 0;
  virtual QString GetPacketName() = 0;
  virtual int GetPacketID() = 0;
  virtual QDateTime GetPacketDateLastModified() = 0;
  virtual QString GetPacketPath() = 0;
  virtual int GetOperatorPacketAccessLevel() = 0;
  virtual bool GetOperatorIsSysAdmin() = 0;
  virtual bool GetMultiTaskbarButtons() = 0;
  // Owned by the host; may be null.
  virtual QFont* GetDefaultFont() = 0;
  virtual bool GetDoRefreshDynamicActions() = 0;
  virtual bool GetMultiLineTitleInGrids() = 0;
  // The host's log command; an empty function when it has none.
  virtual TQorLogCommand GetLogAddCmd() = 0;
};

// The registered host (not owned); nullptr when none.
CORVEX_EXPORT IQorHost* QorHost();
CORVEX_EXPORT void SetQorHost(IQorHost* host);

// A stored procedure of the host's database.
using TStoredProcedure = std::function<QVariantList(const QSqlDatabase& db, const QVariantList& params)>;
// The procedure registered under the name (case-insensitive); empty when none.
CORVEX_EXPORT TStoredProcedure FindStoredProcedure(const QString& name);
CORVEX_EXPORT void RegisterStoredProcedure(const QString& name, TStoredProcedure procedure);

// A procedure that adds rows would add them twice when a call whose answer
// was lost is run again after the reconnection (RunHostOperation). Such a
// procedure is registered keyed: ExecuteStoredProcedure gives each call a
// key of its own (NewCallKey), the same in the call's repeat, after the
// first parameterCount parameters (missing ones Null), and the procedure
// keeps the key with its work, so that the repeat finds it and adds nothing.
// Registering a keyed name again with RegisterStoredProcedure replaces the
// procedure and keeps it keyed.
CORVEX_EXPORT void RegisterKeyedStoredProcedure(const QString& name, int parameterCount, TStoredProcedure procedure);
// Where a keyed procedure takes its call's key (its parameter count); -1 for
// a procedure that is not keyed.
CORVEX_EXPORT int StoredProcedureKeyPosition(const QString& name);
CORVEX_EXPORT QString NewCallKey();
// A keyed procedure made of work that takes parameterCount parameters: the
// work and the call's key with its result are committed together (in the
// caller's transaction when one is open); a call whose key is stored already
// gives back the stored result and does nothing, when it is that call's
// repeat (the same parameters): another call given the key raises
// EQorDatabaseError. Without a key the work runs as it is.
CORVEX_EXPORT TStoredProcedure DoneOnceByCallKey(int parameterCount, TStoredProcedure work);
// True when the key of a call is stored with its work: a keyed procedure's
// (DoneOnceByCallKey), a log entry's, a host transaction's (RunHostTransaction).
CORVEX_EXPORT bool CallKeyStored(const QSqlDatabase& db, const QString& key);

// A stored procedure that returns rows: the SELECT it runs, portable SQL with
// "?" marks, and the values bound to them, made from the procedure's
// parameters in their order. The text never takes a value; names of tables
// a procedure derives from its parameters are checked and quoted by it.
struct TRowsProcedureQuery {
  QString sql;
  QVariantList values;
};
using TRowsProcedure = std::function<TRowsProcedureQuery(const QSqlDatabase& db, const QVariantList& params)>;
// The procedure returning rows registered under the name (case-insensitive);
// empty when none.
CORVEX_EXPORT TRowsProcedure FindRowsProcedure(const QString& name);
CORVEX_EXPORT void RegisterRowsProcedure(const QString& name, TRowsProcedure procedure);

// A data set over a registered procedure returning rows. The values of its
// parameters (a return-value parameter skipped) go to the procedure in list
// order; open() and requery() run it with their current values. Opening an
// unknown procedure raises EQorDatabaseError naming it; nothing else runs.
class CORVEX_EXPORT TQorStoredProcDataSet : public SqlDataSet {
public:
  explicit TQorStoredProcDataSet(const QSqlDatabase& connection = QSqlDatabase()) : SqlDataSet(connection) {}
  QString procedureName;
  TQorParameters parameters;

protected:
  void doOpen() override;
  QString selectText() const override { return query_.sql; }
  void bindSelect(QSqlQuery& query) const override;

private:
  TRowsProcedureQuery query_;
};

// True for a PostgreSQL connection (otherwise SQLite SQL is used).
CORVEX_EXPORT bool IsPostgres(const QSqlDatabase& db);
// The key column of a host table that gives its own IDs: ID an integer
// primary key numbered by the database on either backend, for tables whose
// names and columns are written unquoted.
CORVEX_EXPORT QString HostIdColumn(const QSqlDatabase& db);
// The same column "ID", quoted, for tables whose names and columns are
// written quoted exactly as spelled.
CORVEX_EXPORT QString HostQuotedIdColumn(const QSqlDatabase& db);
// Switches on what the helpers rely on (foreign keys on SQLite) and, on SQLite,
// registers QorLower(text): small letters by Unicode rules, Cyrillic included.
// On PostgreSQL the session is named by the connection's key
// (HostSessionName, its application_name): a function lock held by a
// session of the connection that outlived a lost connection is still the
// connection's, taken on by its present session
// (ZorvCheckAndLockFunctionality) and given up by its unlock of its own
// locks.
CORVEX_EXPORT void ConfigureConnection(const QSqlDatabase& db);
// "Harvane <key>", the key made once for each connection name of this
// process (the same after a reconnection).
CORVEX_EXPORT QString HostSessionName(const QSqlDatabase& db);
// Creates the host tables that do not exist yet (raises EQorSqlError), then
// runs the table creators that the library's upper layers registered.
CORVEX_EXPORT void CreateHostTables(const QSqlDatabase& db);
// One step of the set-up or upgrade of the host's tables: "CREATE [UNIQUE]
// TABLE|INDEX IF NOT EXISTS <name> ..." or "ALTER TABLE <table> ...". A table
// or index that is there already is looked up (no right needed) and nothing
// runs, so that a user who is not the owner of the tables starts. A step
// that must run and that the user has no right for (PostgreSQL's 42501, a
// read-only SQLite file) raises EQorDatabaseError naming the table and what
// its owner must run once; any other failure raises as RunSql does.
CORVEX_EXPORT void RunHostSchemaStep(const QSqlDatabase& db, const QString& sql);
// True when the database has a table or index of that name, as a statement
// would write it (a name in double quotes exactly, another in any case).
CORVEX_EXPORT bool HostSchemaObjectExists(const QSqlDatabase& db, const QString& name);

// A creator of further host tables (the nomenclatures' tables), run by
// CreateHostTables in the order of registration; registering a name again
// replaces its creator.
using THostTablesCreator = std::function<void(const QSqlDatabase& db)>;
CORVEX_EXPORT void RegisterHostTablesCreator(const QString& name, THostTablesCreator creator);

// The tables the print designer reads, created empty: N_UserNom and
// N_UserStr (ID, Name: user nomenclatures and structures), N_StandartNom
// (ID, Name, TableName) when not made yet, Operators (ID, Name, Picture) and
// Zorv_Variables (ID, Name, Value: the nomenclature variables).
CORVEX_EXPORT void CreatePrintDesignerHostTables(const QSqlDatabase& db);

// The host's stored procedures.
// "ZorvLogAdd": positions 1..9 of a log entry; "ZorvLogAddMain": 1..10.
// A further position (10, or 11 for the second) may give the entry a key of
// its own: an entry whose key is stored already is not written again. Both
// are keyed procedures (RegisterKeyedStoredProcedure): the key is the call's.
CORVEX_EXPORT int ZorvLogAdd(const QSqlDatabase& db, const QVariantList& positions);
CORVEX_EXPORT int ZorvLogAddMain(const QSqlDatabase& db, const QVariantList& positions);
// Returns 1 locked for the caller (also a lock of an earlier session of the
// same connection that the server still keeps, which the caller's session
// takes on), 2 held by another (holder's session, operator and locking time
// in the outputs), 3 error. onlyOwn: the unlock removes the caller's lock,
// also one of an earlier session of the same connection.
CORVEX_EXPORT int ZorvCheckAndLockFunctionality(const QSqlDatabase& db, const QString& identifier, int secondKey,
                                                QVariant& holderSession, QVariant& holderOperator,
                                                QVariant& lockTime);
CORVEX_EXPORT int ZorvUnLockFunctionality(const QSqlDatabase& db, const QString& identifier, int secondKey,
                                          bool onlyOwn);
CORVEX_EXPORT QString ZorvGetTableDisplayName(const QSqlDatabase& db, const QString& tableName);
// "ZorvGetLastTableID": the last ID given in the table (its largest ID, 0
// when empty); the table name is checked and quoted, never pasted.
CORVEX_EXPORT int ZorvGetLastTableID(const QSqlDatabase& db, const QString& tableName);
// The earliest allowed document date (output parameter 1).
CORVEX_EXPORT QVariant ZorvGetMinDPDate(const QSqlDatabase& db);

// A log command that runs the named procedure on the connection (each call
// with a key of its own).
CORVEX_EXPORT TQorLogCommand MakeLogCommand(const QSqlDatabase& db, const QString& procedureName);

// ---- grids: identity and add-ins ----
// The grids' tables: Zorv_Grids (ID, UniqueKey, HasBlanks), Zorv_GridAddInTypes
// (ID, Name) and Zorv_GridAddIns (ID, AddInProcedure, Name,
// ID__Zorv_GridAddInTypes, ID__Zorv_Grids, AddInTag, ShowInGridMenu).
CORVEX_EXPORT void CreateGridHostTables(const QSqlDatabase& db);
// "ZorvGetGridID": the ID of the grid with this unique key; a missing grid is
// added when addIfNotFound, else the result is 0. hasBlanks / hasAddIns tell
// whether blanks and add-ins are defined for the grid.
CORVEX_EXPORT int ZorvGetGridID(const QSqlDatabase& db, const QString& uniqueKey, bool addIfNotFound,
                                bool& hasBlanks, bool& hasAddIns);
// The select of "ZorvSelGridAddins" with the parameters :AddInID and :GridID
// (Null: any), in ID order; TypeName joined from Zorv_GridAddInTypes.
CORVEX_EXPORT QString ZorvSelGridAddinsSql();

// --- Rights of operators, additional-field metadata and user-structure
// descriptions (read by the action access, the metadata cache and the
// action lists). Their tables:
//   Zorv_SecureRights (OperatorID, ObjKind, ObjectID, RightValue): the right
//     of an operator on one object of a kind (701 menu groups, 702 actions);
//     RightValue Null or below 2 allows, 2 and above denies.
//   Zorv_SNAddFields (ID, ID__N_StandartNom, Name, FieldName, FieldType,
//     Length), Zorv_SNStandardFields (ID, ID__N_StandartNom, FieldName,
//     Caption, Visible), Zorv_TableAddFields (ID, ID__Zorv_Tables, Name,
//     FieldName, FieldType, Length), Zorv_DocCompAddFields (ID, CompKind,
//     Name, FieldName, FieldType, Length): the additional fields of standard
//     nomenclatures, of tables and of document components, each with the
//     field name the host gives its column.
//   D_US_Desc (ID, Period, NalType, Type, Length): the descriptions of the
//     user structures' keys.
// Each query below returns an open data set owned by the caller, rows in ID
// order; its values are bound. Errors raise EQorDatabaseError.
CORVEX_EXPORT void CreateHostRightsAndMetadataTables(const QSqlDatabase& db);
// ObjectID and RightValue of the operator's rights on objects of the kind.
// The second and fourth parameters of the host's procedure (1 and 0 in every
// call of this system) are kept in the signature and select nothing here.
CORVEX_EXPORT std::unique_ptr<SqlDataSet> SecureSelRightByObjKind(const QSqlDatabase& db, int objKind, int second,
                                                                  int operatorID, int fourth);
// ObjKind, ObjectID and RightValue of every right of the operator. The flag
// of the host's procedure (false in every call of this system) selects nothing.
CORVEX_EXPORT std::unique_ptr<SqlDataSet> SecureSelRightsByOperator(const QSqlDatabase& db, int operatorID,
                                                                    bool flag);
// The additional fields of one standard nomenclature; its standard fields;
// the additional fields of one table.
CORVEX_EXPORT std::unique_ptr<SqlDataSet> SelStandartNomAddFields(const QSqlDatabase& db, int nomID);
CORVEX_EXPORT std::unique_ptr<SqlDataSet> SelStandartNomSNFields(const QSqlDatabase& db, int nomID);
CORVEX_EXPORT std::unique_ptr<SqlDataSet> SelTableAddFields(const QSqlDatabase& db, int tableID);
// The additional fields of document components of one kind (3 goods, 9
// vector values, 10 currencies).
CORVEX_EXPORT std::unique_ptr<SqlDataSet> DocSelCompAddFd(const QSqlDatabase& db, int compKind);
// ID, Type and Length of the key descriptions of period 2 and kind 3.
CORVEX_EXPORT std::unique_ptr<SqlDataSet> SelUserStructureKeyDescriptions(const QSqlDatabase& db);
