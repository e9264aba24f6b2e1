/*
 * Reaches Quillon's certificate procedures by name at run time and wraps the file export in its
 * user dialogue. The export settles the folder, the link check and the overwrite question before
 * the library is bound, so a refusal leaves any existing file untouched.
 */
#include "IncomeCertificateBindings.h"

#include "AgencyFileWriter.h"
#include "DataModules.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "IncomeCertificateFile.h"
#include "IncomeCertificatePrint.h"
#include "ProtocolBinding.h"

#include <QFileInfo>

namespace Internal::IncomeCertificateBindingsImpl {
const QString kQuillon = QStringLiteral("Quillon.dll");
} // namespace Internal::IncomeCertificateBindingsImpl

bool CallSaveSpr73_6DataToFile(const QString& fileName, const QString& databaseName, int periodId)
{
  using SaveProc = decltype(SaveSpr73_6DataToFile);
  // The binding must stay in scope until the call returns, since a library loaded for it is freed
  // afterwards.
  const BoundProcedure quillon(Internal::IncomeCertificateBindingsImpl::kQuillon, "SaveSpr73_6DataToFile");
  if (!quillon.bound()) {
    quillon.reportFailure();
    return false;
  }
  return quillon.get<SaveProc>()(fileName, databaseName, periodId);
}

bool WriteSpr73_6File(int periodId)
{
  QString folder;
  if (!ResolveExportFolder(folder)) {
    return false;
  }
  // The name is appended without a separator, so the resolved folder has to end in one.
  const QString name = folder + QStringLiteral("Spr73_6.xml");
  // Tested before existence because QFileInfo::exists follows links and reports false for a
  // dangling one.
  if (IsSymLinkAt(name)) {
    MessageDlgQor(SymLinkRefusedMessage(name), mtError, mbOK, 0, mrOk);
    return false;
  }
  if (QFileInfo::exists(name)) {
    const int answer = AskAgencyQuestion(QStringLiteral("Файлът ") + name +
                                             QStringLiteral(" съществува! Да се пише ли върху него?"),
                                         mtWarning, mbYes | mbNo, mbNo, mrNo);
    if (answer != mrYes) {
      return false;
    }
  }
  // No message is added here: a failed binding has already been reported.
  if (!CallSaveSpr73_6DataToFile(name, CompanyDatabase().connectionName(), periodId)) {
    return false;
  }
  MessageDlgQor(AgencyWrittenMessage(name), mtInformation, mbOK, 0, mrOk);
  return true;
}

bool CallPrintSpr73_6Blank(const QString& idList)
{
  using PrintProc = decltype(PrintSpr73_6Blank);
  const BoundProcedure quillon(Internal::IncomeCertificateBindingsImpl::kQuillon, "PrintSpr73_6Blank");
  if (!quillon.bound()) {
    quillon.reportFailure();
    return false;
  }
  // True means the call was made; it says nothing about the printing.
  quillon.get<PrintProc>()(CompanyDatabase().connectionName(), idList);
  return true;
}
