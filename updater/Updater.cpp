#include "Updater.h"

#include "FileFlock.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "QorIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <sys/stat.h>

namespace Internal::UpdaterImpl {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

void plainMessage(const QString& text) { MessageDlgQor(text, mtCustom, mbOK, 0); }
void errorMessage(const QString& text) { MessageDlgQor(text, mtError, mbOK, 0); }
void informationMessage(const QString& text) { MessageDlgQor(text, mtInformation, mbOK, 0); }

// A name of a file directly in a folder: no folder part, not "." or "..".
bool plainFileName(const QString& name)
{
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The permission bits of a file (following a link); 0755 when unknown.
uint permissionsOf(const QString& path)
{
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? uint(st.st_mode & 0777) : 0755u;
}

// The temporary name of a file being put in place in a folder: hidden, and
// never taken for a delivered "$@" file.
QString temporaryName(const QString& name) { return QLatin1Char('.') + name + QStringLiteral(".updtmp"); }

bool sameFolder(const QString& a, const QString& b)
{
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace Internal::UpdaterImpl

TUpdater::TUpdater(const QString& updaterFolder, TUpdateFileOps* ops)
    : updaterFolder_(QDir::cleanPath(updaterFolder)), installationFolder_(updaterFolder_),
      ops_(ops ? ops : &defaultOps_)
{
}

TUpdater::~TUpdater() = default;

QString TUpdater::DateText(int pdt)
{
  const QString digits = QString::number(pdt).rightJustified(8, QLatin1Char('0'));
  return digits.left(2) + QLatin1Char('.') + digits.mid(2, 2) + QLatin1Char('.') + digits.mid(4);
}

bool TUpdater::LocalFolder(const QString& chosen, QString& folder)
{
  static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
  const QRegularExpressionMatch m = scheme.match(chosen);
  if (!m.hasMatch()) {
    folder = chosen;
    return true;
  }
  if (m.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) {
    return false;
  }
  const QUrl url(chosen);
  // A host other than this computer is a network share.
  const QString host = url.host();
  if (!url.isValid() || !url.isLocalFile() || (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)) {
    return false;
  }
  folder = url.toLocalFile();
  return true;
}

QString TUpdater::installed(const QString& name) const { return QDir(installationFolder_).filePath(name); }

bool TUpdater::readSettings()
{
  using namespace Internal::UpdaterImpl;
  const TQorIniFile ini(QDir(updaterFolder_).filePath(QLatin1String(UpdateFormat::kSettingsFile)));
  const QString options = QLatin1String(UpdateFormat::kSettingsSection);
  TUpdateSettings& s = settings_;
  s.programName = ini.ReadString(options, QStringLiteral("ProgramName")).trimmed();
  s.programCaption = ini.ReadString(options, QStringLiteral("ProgramCaption")).trimmed();
  s.pdt = ini.ReadInteger(options, QStringLiteral("PDT"), 0);
  s.masterVersion = ini.ReadInteger(options, QStringLiteral("MasterVersion"), 1);
  s.detailVersion = ini.ReadInteger(options, QStringLiteral("DetailVersion"), 1);
  bool sizeOk = false;
  s.ps = ini.ReadString(options, QStringLiteral("PS")).trimmed().toLongLong(&sizeOk);
  s.sha256 = ini.ReadString(options, QStringLiteral("SHA256")).trimmed().toLower();
  const QString checksums = QLatin1String(UpdateFormat::kChecksumSection);
  for (const QString& key : ini.Keys(checksums)) {
    s.extras.insert(key, ini.ReadString(checksums, key).trimmed().toLower());
  }
  // The name becomes file names in two folders: a plain name only.
  if (!plainFileName(s.programName)) {
    plainMessage(QStringLiteral("Program Name is not Valid"));
  } else if (s.programCaption.isEmpty()) {
    plainMessage(QStringLiteral("Program Caption is not Valid"));
  } else if (s.pdt <= 0) {
    plainMessage(QStringLiteral("Program Date is not Valid"));
  } else if (!sizeOk || s.ps <= 0) {
    plainMessage(QStringLiteral("Program Size is not Valid"));
  } else {
    return true;
  }
  return false;
}

bool TUpdater::findInstallation()
{
  using namespace Internal::UpdaterImpl;
  const QString name = settings_.programName;
  if (QFileInfo::exists(installed(name))) {
    return true;
  }
  const QString lineBreak = QStringLiteral("\n\r");
  informationMessage(QStringLiteral("В активната директория липсва програмата ") + quoted(settings_.programCaption) +
                     QLatin1Char('!') + lineBreak + QStringLiteral("Трябва да изберете пътя до директоията с програмата!"));
  QString chosen = installationFolder_;
  QString folder;
  if (SelectDirectoryEx(nullptr, chosen, QStringLiteral("Път до ") + name, QString())) {
    if (!LocalFolder(chosen, folder)) {
      errorMessage(QStringLiteral("Актуализация е възможна само от локална папка!"));
      return false;
    }
    if (!folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(name))) {
      installationFolder_ = QDir::cleanPath(folder);
      return true;
    }
  }
  errorMessage(QStringLiteral("Не сте избрали инсталационната директория на продукта ") + quoted(settings_.programCaption) +
               QLatin1Char('!') + lineBreak + quoted(name) + QStringLiteral(" не съществува!"));
  return false;
}

bool TUpdater::Start()
{
  valid_ = readSettings() && findInstallation();
  return valid_;
}

bool TUpdater::Activate()
{
  if (!valid_) {
    Internal::UpdaterImpl::errorMessage(QStringLiteral("Настройката на програмата за \"UPDATE\" е невалидна!"));
  }
  return valid_;
}

QString TUpdater::Caption() const
{
  return QStringLiteral("Актуализация на ") + Internal::UpdaterImpl::quoted(settings_.programCaption) +
         QStringLiteral(" (Update)");
}

QString TUpdater::Label() const
{
  return QStringLiteral("Актуализация на ") + Internal::UpdaterImpl::quoted(settings_.programCaption) +
         QStringLiteral(" с версия ") + QString::number(settings_.masterVersion) + QLatin1Char('.') +
         QString::number(settings_.detailVersion) + QStringLiteral(" от ") + DateText(settings_.pdt);
}

void TUpdater::removeLeftovers()
{
  using namespace Internal::UpdaterImpl;
  ops_->remove(installed(settings_.programName + QStringLiteral(".upd")));
  const QStringList left = QDir(installationFolder_).entryList({QStringLiteral(".*.updtmp")},
                                                               QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : left) {
    ops_->remove(installed(name));
  }
}

bool TUpdater::verify(QByteArray& program)
{
  using namespace Internal::UpdaterImpl;
  const QString name = settings_.programName;
  const QString deliveredName = name + QLatin1String(UpdateFormat::kDeliveredSuffix);
  const QFileInfo delivered(QDir(updaterFolder_).filePath(deliveredName));
  if (!delivered.exists() && !delivered.isSymLink()) {
    errorMessage(QStringLiteral("Липсва файл ") + deliveredName + QLatin1Char('!'));
    return false;
  }
  if (!QFileInfo::exists(installed(name))) {
    errorMessage(QStringLiteral("Липсва ") + name + QLatin1Char('!'));
    return false;
  }
  const QString wrongFile = QStringLiteral("Некоректен файл ") + deliveredName + QLatin1Char('!');
  if (delivered.isSymLink() || !delivered.isFile() || delivered.size() < UpdateFormat::kMaskedBytes ||
      delivered.size() != settings_.ps) {
    errorMessage(wrongFile);
    return false;
  }
  QFile f(delivered.filePath());
  if (!f.open(QIODevice::ReadOnly)) {
    errorMessage(wrongFile);
    return false;
  }
  program = UpdateFormat::MaskHead(f.read(settings_.ps + 1));
  if (program.size() != settings_.ps ||
      (!settings_.sha256.isEmpty() && UpdateFormat::Sha256Hex(program) != settings_.sha256) ||
      !program.startsWith("\x7F" "ELF")) {
    errorMessage(wrongFile);
    return false;
  }
  const TExeVersion have = GetExeVersion(installed(name));
  const auto master = quint16(settings_.masterVersion);
  const auto detail = quint16(settings_.detailVersion);
  if (have.major == master && have.minor == detail) {
    return MessageDlgQor(QStringLiteral("Имате същата версия на ") + quoted(settings_.programCaption) +
                             QStringLiteral(". Искате ли да продължите с актуализацията?"),
                         mtConfirmation, mbYes | mbNo, 0) == mrYes;
  }
  if (have.major > master || (have.major == master && have.minor > detail)) {
    errorMessage(QStringLiteral("Имате по-нова версия на ") + name + QLatin1Char('!'));
    return false;
  }
  return true;
}

bool TUpdater::keepBackup(const QString& name, const QString& backupName)
{
  using namespace Internal::UpdaterImpl;
  const QString from = installed(name);
  const QString temporary = installed(temporaryName(backupName));
  ops_->remove(temporary);
  ops_->step(QStringLiteral("link ") + name);
  if (!ops_->link(from, temporary)) {
    ops_->step(QStringLiteral("copy ") + name);
    if (!ops_->copyFile(from, temporary, nullptr)) {
      ops_->remove(temporary);
      return false;
    }
  }
  ops_->step(QStringLiteral("backup ") + backupName);
  const bool ok = ops_->rename(temporary, installed(backupName));
  // Also after success: a rename between two names of one file (a backup
  // left by an interrupted run) leaves both names.
  ops_->remove(temporary);
  return ok;
}

bool TUpdater::replaceProgram(const QByteArray& program)
{
  const QString name = settings_.programName;
  const QString exe = installed(name);
  const QString work = installed(name + QStringLiteral(".upd"));
  ops_->step(QStringLiteral("write ") + name + QStringLiteral(".upd"));
  bool ok = ops_->writeFile(work, program, Internal::UpdaterImpl::permissionsOf(exe)) &&
            keepBackup(name, name + QStringLiteral(".bak"));
  if (ok) {
    ops_->step(QStringLiteral("replace ") + name);
    ok = ops_->rename(work, exe);
  }
  if (!ok) {
    ops_->remove(work);
    Internal::UpdaterImpl::errorMessage(QStringLiteral("Грешка в актуализацията."));
    return false;
  }
  ops_->step(QStringLiteral("sync"));
  ops_->syncFolder(installationFolder_);
  return true;
}

bool TUpdater::installExtra(const QString& deliveredName)
{
  using namespace Internal::UpdaterImpl;
  const QString name = deliveredName.mid(int(qstrlen(UpdateFormat::kExtraPrefix)));
  const QFileInfo source(QDir(updaterFolder_).filePath(deliveredName));
  // Never the program itself (it is replaced only after its checks) nor the lock file.
  if (!plainFileName(name) || name == settings_.programName || name == QLatin1String("l.db") || source.isSymLink() ||
      !source.isFile()) {
    return false;
  }
  const QString expected = settings_.extras.value(deliveredName);
  const QString target = installed(name);
  const bool inPlace = sameFolder(updaterFolder_, installationFolder_);
  QString ready = source.filePath();
  if (!inPlace) {
    ready = installed(temporaryName(name));
    QString sha;
    ops_->step(QStringLiteral("copy ") + deliveredName);
    if (!ops_->copyFile(source.filePath(), ready, &sha) || (!expected.isEmpty() && sha != expected)) {
      ops_->remove(ready);
      return false;
    }
  } else if (!expected.isEmpty()) {
    QFile f(ready);
    if (!f.open(QIODevice::ReadOnly) || UpdateFormat::Sha256Hex(f.readAll()) != expected) {
      return false;
    }
  }
  const QFileInfo old(target);
  if ((old.exists() || old.isSymLink()) && !keepBackup(name, name + QStringLiteral("bak"))) {
    if (!inPlace) {
      ops_->remove(ready);
    }
    return false;
  }
  ops_->step(QStringLiteral("install ") + name);
  if (!ops_->rename(ready, target)) {
    if (!inPlace) {
      ops_->remove(ready);
    }
    return false;
  }
  return true;
}

bool TUpdater::RunUpdate()
{
  using namespace Internal::UpdaterImpl;
  if (!valid_) {
    return false;
  }
  // Held to the end of the run: a running program holds it shared.
  TFileFlock lock(installed(QStringLiteral("l.db")));
  ops_->step(QStringLiteral("lock"));
  if (lock.hold(TFileFlock::Mode::Exclusive) == TFileFlock::Result::Busy) {
    errorMessage(QStringLiteral("Всички потребители да излязат от ") + quoted(settings_.programCaption) +
                 QLatin1Char('.'));
    return false;
  }
  removeLeftovers();
  QByteArray program;
  if (!verify(program) || !replaceProgram(program)) {
    return false;
  }
  QStringList notInstalled;
  const QStringList extras =
      QDir(updaterFolder_).entryList({QLatin1String(UpdateFormat::kExtraPrefix) + QLatin1Char('*')},
                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& extra : extras) {
    if (!installExtra(extra)) {
      notInstalled << extra.mid(int(qstrlen(UpdateFormat::kExtraPrefix)));
    }
  }
  ops_->step(QStringLiteral("sync"));
  ops_->syncFolder(installationFolder_);
  // The delivered program is removed from the installation only: an update
  // folder elsewhere may serve further installations.
  if (sameFolder(updaterFolder_, installationFolder_)) {
    ops_->step(QStringLiteral("remove delivered"));
    ops_->remove(QDir(updaterFolder_).filePath(settings_.programName + QLatin1String(UpdateFormat::kDeliveredSuffix)));
  }
  if (!notInstalled.isEmpty()) {
    MessageDlgQor(QStringLiteral("Неинсталирани файлове:\n") + notInstalled.join(QLatin1Char('\n')), mtWarning, mbOK, 0);
  }
  informationMessage(QStringLiteral("Актуализацията е извършена."));
  return true;
}
