/*
 * Copies the host's session values into the global variables, builds the rights catalogue of the
 * open packet and prepares the operation log. PrepareGlobalVariablesToModules runs the whole
 * chain: host values first, then notice to two libraries, then, with a packet open, the rights
 * from Rights.xml, those of the add-ins and a refresh of the system roles. The steps share
 * globals, so order counts: the default logging set-up reads PackAdoConnection, and the merge of
 * add-in rights needs RightsDescription filled. A failure to read the host values stops the chain,
 * while one in logging or in the merge does not.
 */
#include "GlobalVariablesUSetUp.h"

#include "ExportFuncU.h"
#include "GlobalDBU.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorException.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QSqlQuery>

namespace Internal::GlobalVariablesUSetUp {

void failure(const QString& message)
{
  MessageDlgQor(QStringLiteral("Възникнала е грешка при инициализиране на основна информация!\rТекст на грешката: \"") +
                    message + QStringLiteral("\"\rПрограмата ще бъде прекъсната! Моля рестартирайте!"),
                mtError, mbOK, 0);
  EndProcessInOrder(message);
}

// The pointer type comes from the declaration in CorvexExports, so the library's export must keep
// that signature. When the lookup gives null, nothing is called.
void tellLoaded(const QString& library)
{
  if (auto p = reinterpret_cast<decltype(&CorvexExports::SetHaveConnection)>(
          FindLoadedDllFunction(library, "SetHaveConnection"))) {
    p();
  }
}

} // namespace Internal::GlobalVariablesUSetUp

// Expects a bare file name: "harvane.exe" matches, a name with its folder does not.
bool IsLoggingHostProgram(const QString& programFileName)
{
  const QString n = programFileName.toUpper();
  return n == QLatin1String("HARVANE") || n == QLatin1String("HARVANE.EXE");
}

bool InitializeGlobalVariables()
{
  try {
    IQorHost* host = QorHost();
    if (!host) {
      throw EQorException(QStringLiteral("Не е открит модулът \"QorMain.dll\"!"));
    }
    // The values are assigned one at a time, so a getter that throws leaves the earlier globals
    // new and the later ones as they were.
    MainAdoConnection = host->GetMainAdoConnection();
    PackAdoConnection = host->GetPackAdoConnection();
    SQLServerAddress = host->GetSQLServerAddress();
    OperatorID = host->GetOperatorID();
    OperatorName = host->GetOperatorName();
    PacketName = host->GetPacketName();
    PacketID = host->GetPacketID();
    PacketDateLastModified = host->GetPacketDateLastModified();
    PacketPath = host->GetPacketPath();
    OperatorPacketAccessLevel = host->GetOperatorPacketAccessLevel();
    OperatorIsSysAdmin = host->GetOperatorIsSysAdmin();
    MultiTaskbarButtons = host->GetMultiTaskbarButtons();
    DefaultFont = host->GetDefaultFont();
    DoRefreshDynamicActions = host->GetDoRefreshDynamicActions();
    MultiLineTitleInGrids = host->GetMultiLineTitleInGrids();
    HaveFerrunt = LibraryIsLoaded(QStringLiteral("Ferrunt.dll"));
    // Must follow the assignment of PackAdoConnection, which the call without a connection uses to
    // read the switched-on kinds.
    if (IsLoggingHostProgram(QFileInfo(QCoreApplication::applicationFilePath()).fileName())) {
      InitializeLoggingFunctionality();
    }
    TraceDocOn = false;
    QuietProcessing = false;
    return true;
  } catch (const EAbortQor&) {
    // Caught ahead of the general handlers so that an abort reaches the caller without the error
    // box and the end of the program.
    throw;
  } catch (const EQorException& e) {
    Internal::GlobalVariablesUSetUp::failure(e.message());
  } catch (const std::exception& e) {
    Internal::GlobalVariablesUSetUp::failure(QString::fromUtf8(e.what()));
  }
  return false;
}

void PrepareGlobalVariablesToModules()
{
  if (!InitializeGlobalVariables()) {
    return;
  }
  Internal::GlobalVariablesUSetUp::tellLoaded(QStringLiteral("Lumeno.dll"));
  Internal::GlobalVariablesUSetUp::tellLoaded(QStringLiteral("Wenlo.dll"));
  if (PacketID <= 0) {
    return;
  }
  // Emptied first: if Rights.xml cannot be parsed, the catalogue stays null instead of keeping an
  // earlier packet's rights, and MergeAddInRights then returns at once.
  RightsDescription = QDomDocument();
  QBuffer buffer;
  LoadResourceFile(QStringLiteral("Rights.xml"), &buffer);
  QDomDocument doc;
  if (doc.setContent(buffer.data())) {
    RightsDescription = doc;
  }
  MergeAddInRights();
  ExpRefreshSystemRoles(false);
}

// Does not look for rights already merged, so a second call on the same catalogue would append
// them again; PrepareGlobalVariablesToModules rebuilds it before each merge.
void MergeAddInRights()
{
  if (RightsDescription.isNull()) {
    return;
  }
  try {
    const std::unique_ptr<SqlDataSet> addIns = CreatePackAdoDataSetByCommand(
        QStringLiteral("SELECT \"ID\", \"DLLName\", \"Description\" FROM \"Zorv_AddIns\""));
    QDomElement root = RightsDescription.documentElement();
    for (addIns->first(); !addIns->eof(); addIns->next()) {
      const QString description = addIns->fieldByName(QStringLiteral("Description"))->asString();
      if (description.isEmpty()) {
        continue;
      }
      QDomDocument addIn;
      if (!addIn.setContent(description)) {
        continue;
      }
      const QDomElement rights = addIn.documentElement().firstChildElement(QStringLiteral("Rights"));
      if (rights.isNull()) {
        continue;
      }
      // The add-in's number is the three characters after the first five: "Plug_012.dll" would
      // give "012", thus 12. Text that is not a number gives 0.
      const int number = addIns->fieldByName(QStringLiteral("DLLName"))->asString().mid(5, 3).toInt();
      for (QDomElement child = rights.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // The node belongs to the add-in's own document, so a deep copy is imported before it is
        // appended. N is rewritten on the copy from the add-in's number and its own N, a missing N
        // counting as 0.
        QDomElement copy = RightsDescription.importNode(child, true).toElement();
        copy.setAttribute(QStringLiteral("N"),
                          GetAddInRightObjectKind(number, child.attribute(QStringLiteral("N")).toInt()));
        root.appendChild(copy);
      }
    }
  } catch (const EAbortQor&) {
    throw;
  } catch (const std::exception& e) {
    // Rights appended before the failure stay in the catalogue.
    const auto* qe = dynamic_cast<const EQorException*>(&e);
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при зареждане на списък права за Допълнителни функционалности!"),
                 qe ? qe->message() : QString::fromUtf8(e.what()));
  }
}

void InitializeMultiTaskbarButtonsFlag()
{
  try {
    IQorHost* host = QorHost();
    MultiTaskbarButtons = host ? host->GetMultiTaskbarButtons() : true;
  } catch (...) {
    MultiTaskbarButtons = true;
  }
}

void InitializeLoggingFunctionality(const QSqlDatabase& connection)
{
  try {
    QSqlDatabase db = connection;
    if (db.isValid()) {
      cmdLogAdd = FindStoredProcedure(QStringLiteral("ZorvLogAdd")) ? MakeLogCommand(db, QStringLiteral("ZorvLogAdd"))
                                                                     : TQorLogCommand();
    } else {
      db = PackAdoConnection;
      cmdLogAdd = QorHost() ? QorHost()->GetLogAddCmd() : TQorLogCommand();
    }
    // Cleared before the command is tested, so without a log command no kind stays switched on
    // from an earlier set-up.
    LogStatusSet.reset();
    if (cmdLogAdd) {
      QSqlQuery q =
          RunSql(db, QStringLiteral("SELECT \"ID\" FROM \"Zorv_LogStatus\" WHERE COALESCE(\"Active\", 0) = 1"));
      while (q.next()) {
        const int id = q.value(0).toInt();
        // Ids outside 0 to 255 are skipped; a negative one would turn into a huge index in the
        // cast to size_t.
        if (id >= 0 && id <= 255) {
          LogStatusSet.set(size_t(id));
        }
      }
    }
  } catch (...) {
    // Failures end here without a message, so the caller's set-up goes on.
    if (connection.isValid()) {
      ClearPendingDbErrors(connection);
    }
  }
}
