// The control-rows file read into the window's own table: any bytes, every
// row it takes posted or refused with a message, never a fault.
#include "CompanySchema.h"
#include "ControlRowsFile.h"
#include "ControlRowsForm.h"
#include "DataModules.h"
#include "FuzzSupport.h"
#include "SqlHelpers.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  static QTemporaryDir dir;
  // Kept to the end of the process, like the application: a window
  // destroyed by the exit handlers would outlive Qt's own state.
  static TControlsData* form = nullptr;
  if (!form) {
    PointCompanyDatabase(dir.path());
    CreateCompanyTables(CompanyDatabase());
    form = new TControlsData();
  }
  const QString path = FuzzSupport::inputFile(FuzzSupport::bytes(data, size), QStringLiteral("controls.txt"));
  if (path.isEmpty())
    return 0;
  try {
    ImportControlRowsFile(form->tblKontrl, path);
  } catch (const std::exception&) {
    // A refused value is shown to the user; the read only must not fault.
  }
  // Each input starts from an empty table.
  ExecSql(CompanyDatabase(), QStringLiteral("delete from \"IDKontrl\""));
  form->tblKontrl.requery();
  return 0;
}
