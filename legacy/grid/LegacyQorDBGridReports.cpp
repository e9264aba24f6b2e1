// Reports and spreadsheet exports of the legacy grid through the user-reports
// library Vaziruv, bound by name when used.
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "QorException.h"
#include "VaziruvExports.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Internal::LegacyQorDBGridReports {

// Binds a Vaziruv export without the binder's own messages; null when missing.
void* bindVaziruv(const char* procedure, bool& libraryMissing)
{
  void* handle = nullptr;
  void* proc = nullptr;
  bool loadedHere = false;
  const QString name = QString::fromLatin1(Legacy::VaziruvLibrary);
  FindDllFunction(name, procedure, handle, proc, loadedHere, false);
  const QString path = LibraryFilePath(name);
  // The flag is set only when binding failed and no file lies at the library's path. With the file
  // present but the export absent it stays false, so callers can word the two failures
  // differently.
  libraryMissing = !proc && (path.isEmpty() || !QFileInfo(path).isFile());
  return proc;
}

} // namespace Internal::LegacyQorDBGridReports

namespace Legacy {

// Gives the rows a report or export works on, or null when no data set is active or the row buffer
// cannot be filled; both callers then return without a message of their own. Marked rows or an
// active block select the row buffer, otherwise fillAllRows fills a fresh set.
std::unique_ptr<MemDataSet> TQorDBGrid::reportSource()
{
  if (!ds_ || !ds_->active()) {
    return nullptr;
  }
  if (marks_->count() > 0 || block_.Active) {
    if (!FillRowBuffer(false)) {
      return nullptr;
    }
    // Ownership moves to the caller and rowBuffer_ is left null, so it has to be filled again
    // before its next use.
    return std::move(rowBuffer_);
  }
  auto buffer = std::make_unique<MemDataSet>();
  fillAllRows(*buffer);
  return buffer;
}

void TQorDBGrid::SendToReports(bool editor)
{
  using Internal::LegacyQorDBGridReports::bindVaziruv;
  std::unique_ptr<MemDataSet> source = reportSource();
  if (!source) {
    return;
  }
  // The source is already built here, but TopText and DownText are read later, so this hook can
  // still change them.
  if (BeforeSendToSpr) {
    BeforeSendToSpr(*this);
  }
  try {
    DataSetWalk walk(*ds_);
    // A private temporary folder per call: its files go with it.
    QTemporaryDir temp;
    if (!temp.isValid() || !QDir(temp.path()).mkpath(QStringLiteral("tempdata"))) {
      throw EQorException(QStringLiteral("Не може да бъде създадена временна папка!"));
    }
    bool libraryMissing = false;
    auto* proc = reinterpret_cast<PotrebitelskiVaziruvProc*>(bindVaziruv("Potrebitelski_vaziruv", libraryMissing));
    if (!proc) {
      throw EQorException(libraryMissing ? QStringLiteral("Библиотеката \"Vaziruv.dll\" не е намерена!")
                                         : QStringLiteral("DLL Функцията \"Potrebitelski_vaziruv\" не е намерена!"));
    }
    // The export takes plain char pointers, so the encoded paths need named variables that live
    // until proc returns.
    const QByteArray definitions = QFile::encodeName(QDir(temp.path()).filePath(QStringLiteral("tempdata")));
    const QByteArray tempFolder = QFile::encodeName(temp.path());
    const QString txt = QStringLiteral("Tesmar");
    // The records hold addresses, so txt, TopText and DownText must outlive the call. A null value
    // makes a record that counts by its name alone, such as the one chosen by editor.
    const TMasVar options = {TVar{QStringLiteral("txt"), &txt}, TVar{QStringLiteral("emptyspr"), nullptr},
                             TVar{editor ? QStringLiteral("directredactor") : QStringLiteral("directspravka"), nullptr},
                             TVar{QStringLiteral("TopText"), &TopText}, TVar{QStringLiteral("DownText"), &DownText}};
    int reportNo = 1;
    proc(0, definitions.constData(), tempFolder.constData(), ".", 0, source.get(), 1, &reportNo, "TESMAR", "Operator",
         36535.0, 36666.0, 0, &options);
  } catch (const EQorException& e) {
    ShowExceptionMsg(e);
  }
  // Also runs after a caught EQorException, which keeps the two hooks paired in that case.
  if (AfterSendToSpr) {
    AfterSendToSpr(*this);
  }
}

void TQorDBGrid::ExportRows(bool openOffice)
{
  using Internal::LegacyQorDBGridReports::bindVaziruv;
  std::unique_ptr<MemDataSet> source = reportSource();
  if (!source) {
    return;
  }
  const char* procedure = openOffice ? "ExportInOpenOffice" : "ExportInExcel";
  bool libraryMissing = false;
  auto* proc = reinterpret_cast<ExportInSpreadsheetProc*>(bindVaziruv(procedure, libraryMissing));
  if (!proc) {
    MessageDlgQor(libraryMissing ? QStringLiteral("Не е открит модулът \"Vaziruv.dll\"!")
                                 : QStringLiteral("Не е открита процедурата \"") + QString::fromLatin1(procedure)
                                       + QStringLiteral("\" в модулът \"Vaziruv.dll\"!"),
                  mtError, mbOK, 0);
    return;
  }
  // Passes no header or footer lines; the source stays owned here and is freed on return.
  proc(source.get(), nullptr, nullptr);
}

} // namespace Legacy
