#pragma once
// What the declaration benchmarks share: the progress window shown as for
// the user, and a fresh company (offscreen, temporary folders) with its
// employer and export folder.
#include "AgencyFileWriter.h"
#include "CompanySchema.h"
#include "DataModules.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "LegacyStoreForm.h"
#include "SqlHelpers.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace DeclrBenchSupport {

// The progress window shown during the loop (quiet processing is off while
// it runs, so it is made, shown and painted as for the user); the closing
// messages stay quiet.
class ShownProgress : public AgencyProgress {
public:
  void start(const QString& caption, int maximum) override
  {
    QuietProcessing = false;
    inner_->start(caption, maximum);
  }
  bool step(int position) override { return inner_->step(position); }
  void finish() override
  {
    inner_->finish();
    QuietProcessing = true;
  }

private:
  std::unique_ptr<AgencyProgress> inner_ = MakeProgressWindow();
};

// A fresh company database in Dir with the employer's BULSTAT 123456786 and
// the export folder Dir/export (returned).
inline QString OpenBenchCompany(const QTemporaryDir& dir)
{
  ResetSessionVariables();
  QuietProcessing = true;
  InitProgramFolder(dir.filePath(QStringLiteral("program")));
  CompanySubfolder = QStringLiteral("firm1");
  QDir().mkpath(dir.filePath(QStringLiteral("company")));
  PointCompanyDatabase(dir.filePath(QStringLiteral("company")));
  CreateCompanyTables(CompanyDatabase());
  const QString exportFolder = dir.filePath(QStringLiteral("export"));
  QDir().mkpath(exportFolder);
  QDir().mkpath(dir.filePath(QStringLiteral("store")));
  Legacy::TStoreForm::SetProgramFolder(dir.filePath(QStringLiteral("store")));
  TDM::SetSetting(0, QStringLiteral("path"), exportFolder);
  ExecSql(CompanyDatabase(), QStringLiteral("insert into \"Employer\" (\"Bulstat\", \"ChlOsKasa\") values (?, ?)"),
          {QStringLiteral("123456786"), 0});
  return exportFolder;
}

} // namespace DeclrBenchSupport
