/*
 * Replaces an installed program and its further files so that a run killed half-way can be
 * completed or undone by the next one. RunUpdate takes the lock, then either recovers from a
 * journal it finds or checks the pack, stages the new files beside the old ones, writes the
 * journal, swaps and cleans up. The state lives in the folder itself: a staged file still present
 * means not yet swapped, and a file kept aside is the way back. The order matters: the staged
 * files are synced before the journal, the journal before the first swap, and the journal goes
 * last.
 */
#include "Updater.h"

#include "FileFlock.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "QorIniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Internal::UpdaterImpl {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

void plainMessage(const QString& text) { MessageDlgQor(text, mtCustom, mbOK, 0); }
void errorMessage(const QString& text) { MessageDlgQor(text, mtError, mbOK, 0); }
void informationMessage(const QString& text) { MessageDlgQor(text, mtInformation, mbOK, 0); }

// A name of a file directly in a folder: no folder part, not "." or "..".
bool plainFileName(const QString& name)
{
  // A zero character would end the name early in the system calls, which would then work on a
  // different file from the one checked.
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The permission bits of a file (following a link); 0755 when unknown.
uint permissionsOf(const QString& path)
{
  struct stat st {};
  // Only the nine permission bits are taken, without set-user-ID, set-group-ID or sticky.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? uint(st.st_mode & 0777) : 0755u;
}

// The hidden names of a file being put in place: the new file beside its
// target, and the old one kept aside until it becomes the backup. Never taken
// for a delivered "$@" file.
QString newName(const QString& name) { return QLatin1Char('.') + name + QStringLiteral(".updnew"); }
// For "a.txt" the three names are ".a.txt.updnew", ".a.txt.updold" and ".a.txt.updprev".
// removeLeftovers finds them by these endings and ReservedName keeps further files from using
// them, so the three places must change together.
QString oldName(const QString& name) { return QLatin1Char('.') + name + QStringLiteral(".updold"); }
// The older backup kept aside while the old file becomes the backup.
QString previousName(const QString& name) { return QLatin1Char('.') + name + QStringLiteral(".updprev"); }

// A name in the folder that a rename can put another file under: missing,
// or no folder, on the folder's own file system, neither immutable nor
// append-only.
bool replaceableName(const QString& folder, const QString& path)
{
  struct stat st {};
  struct stat dir {};
  // lstat looks at the name itself, since a rename replaces a symbolic link and not the file it
  // points to.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
    return errno == ENOENT;
  }
  // A differing device means something is mounted on the name, and a rename cannot cross file
  // systems.
  if (S_ISDIR(st.st_mode) || ::stat(QFile::encodeName(folder).constData(), &dir) != 0 || dir.st_dev != st.st_dev) {
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    return true;
  }
  // O_NONBLOCK and O_NOFOLLOW cover a name that has become a pipe or a link since lstat. When the
  // file cannot be opened or its file system has no such flags, it counts as replaceable and the
  // rename itself decides later.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  int flags = 0;
  const bool fixed = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
  if (fd >= 0) {
    ::close(fd);
  }
  return !fixed;
}

bool sameFolder(const QString& a, const QString& b)
{
  const QString ca = QFileInfo(a).canonicalFilePath();
  // The canonical path of a missing folder is empty, so two missing folders do not count as the
  // same.
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// A name given to a file (also a dangling link).
bool present(const QString& path)
{
  const QFileInfo f(path);
  return f.exists() || f.isSymLink();
}

// The SHA-256 of a regular file's bytes; empty when it cannot be read.
QString fileSha256(const QString& path)
{
  QFile f(path);
  // A link is refused because its target's bytes say nothing about the name itself. The empty
  // result differs from every real checksum, so callers can compare it without a separate check.
  if (QFileInfo(path).isSymLink() || !f.open(QIODevice::ReadOnly)) {
    return QString();
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  return hash.addData(&f) ? QString::fromLatin1(hash.result().toHex()) : QString();
}

// An ELF executable or shared object whose program headers, segments and
// section headers all lie within the bytes: a file cut short is none.
template <typename Header, typename ProgramHeader>
bool completeElfOf(const QByteArray& bytes)
{
  const auto size = quint64(bytes.size());
  // Compared by subtraction, because offset + length could wrap around in 64 bits. With 100 bytes,
  // offset 90 and length 20 fail, as 20 is more than the 10 left.
  const auto within = [size](quint64 offset, quint64 length) { return offset <= size && length <= size - offset; };
  Header h{};
  if (!within(0, sizeof h)) {
    return false;
  }
  // Copied out because the bytes of the array need not be aligned for the header's type.
  std::memcpy(&h, bytes.constData(), sizeof h);
  // An entry smaller than the structure would let the copy below read past the table. A table of
  // 13 entries of 56 bytes at offset 64 needs the file to reach byte 792.
  if ((h.e_type != ET_EXEC && h.e_type != ET_DYN) || h.e_phnum == 0 || h.e_phentsize < sizeof(ProgramHeader) ||
      !within(h.e_phoff, quint64(h.e_phnum) * h.e_phentsize) ||
      (h.e_shnum != 0 && !within(h.e_shoff, quint64(h.e_shnum) * h.e_shentsize))) {
    return false;
  }
  for (quint64 i = 0; i < h.e_phnum; ++i) {
    ProgramHeader ph{};
    std::memcpy(&ph, bytes.constData() + h.e_phoff + i * h.e_phentsize, sizeof ph);
    // p_filesz counts, not p_memsz: zero-filled memory at a segment's end takes no room in the
    // file. The other fields of a PT_NULL entry have no meaning.
    if (ph.p_type != PT_NULL && !within(ph.p_offset, ph.p_filesz)) {
      return false;
    }
  }
  return true;
}

bool completeExecutable(const QByteArray& bytes)
{
  constexpr unsigned char nativeOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;
  // The length is tested first so that the indexes below exist. The headers are read in this
  // machine's byte order, so a file of the other order is refused.
  if (bytes.size() < EI_NIDENT || !bytes.startsWith(ELFMAG) || uchar(bytes.at(EI_DATA)) != nativeOrder) {
    return false;
  }
  switch (uchar(bytes.at(EI_CLASS))) {
  case ELFCLASS64:
    return completeElfOf<Elf64_Ehdr, Elf64_Phdr>(bytes);
  case ELFCLASS32:
    return completeElfOf<Elf32_Ehdr, Elf32_Phdr>(bytes);
  default:
    return false;
  }
}

const QString kFailed = QStringLiteral("Грешка в актуализацията.");

} // namespace Internal::UpdaterImpl

// The updater's own folder is taken for the installation until findInstallation accepts another.
// Without given operations the object's own defaultOps_ is used; operations passed in are not
// deleted here and must outlive the updater.
TUpdater::TUpdater(const QString& updaterFolder, TUpdateFileOps* ops)
    : updaterFolder_(QDir::cleanPath(updaterFolder)), installationFolder_(updaterFolder_),
      ops_(ops ? ops : &defaultOps_)
{
}

TUpdater::~TUpdater() = default;

QString TUpdater::DateText(int pdt)
{
  // The number lacks the day's leading zero, which padding restores: 1022024 gives "01022024" and
  // then "01.02.2024".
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
  // A pack without version numbers counts as 1.1.
  s.masterVersion = ini.ReadInteger(options, QStringLiteral("MasterVersion"), 1);
  s.detailVersion = ini.ReadInteger(options, QStringLiteral("DetailVersion"), 1);
  bool sizeOk = false;
  // Read as text and converted to 64 bits, so a size above 2147483647 is kept and a text that is
  // no number is noticed.
  s.ps = ini.ReadString(options, QStringLiteral("PS")).trimmed().toLongLong(&sizeOk);
  s.sha256 = ini.ReadString(options, QStringLiteral("SHA256")).trimmed().toLower();
  const QString checksums = QLatin1String(UpdateFormat::kChecksumSection);
  for (const QString& key : ini.Keys(checksums)) {
    // Lower case, because the computed checksums are lower-case hexadecimal and are compared as
    // plain text.
    s.extras.insert(key, ini.ReadString(checksums, key).trimmed().toLower());
  }
  // The section alone is enough to demand checksums. If the program's own is then missing, verify
  // compares with an empty text and refuses the pack.
  s.checksums = !s.sha256.isEmpty() || ini.SectionExists(checksums);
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
    // A folder that is not local ends the search with its own message; a cancelled dialog or a
    // folder without the program falls through to the message at the end.
    if (!LocalFolder(chosen, folder)) {
      errorMessage(QStringLiteral("Актуализация е възможна само от локална папка!"));
      return false;
    }
    if (!folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(name))) {
      // The installation folder changes only once the program was found in the chosen one.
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
  // The search needs the program's name, so the user is not asked for a folder when the settings
  // are invalid.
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

QString TUpdater::journal() const { return installed(UpdateJournalName(settings_.programName)); }

QString TUpdater::stagedName(const QString& name) const
{
  // The program "app" is staged as "app.upd", a further file "a.txt" as ".a.txt.updnew".
  return name == settings_.programName ? name + QStringLiteral(".upd") : Internal::UpdaterImpl::newName(name);
}

QString TUpdater::backupName(const QString& name) const
{
  // "app" is backed up as "app.bak", but "a.txt" as "a.txtbak", without a second dot.
  return name == settings_.programName ? name + QStringLiteral(".bak") : name + QStringLiteral("bak");
}

void TUpdater::removeLeftovers()
{
  // Only without a journal: what a run left before it wrote one changed no
  // installed file.
  ops_->remove(installed(settings_.programName + QStringLiteral(".upd")));
  // The names begin with a dot, so QDir lists them only with the Hidden flag. Failed removals are
  // not reported here.
  const QStringList left = QDir(installationFolder_).entryList(
      {QStringLiteral(".*.updnew"), QStringLiteral(".*.updold"), QStringLiteral(".*.updprev"), QStringLiteral(".*.updtmp")},
      QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : left) {
    ops_->remove(installed(name));
  }
  RemoveStaleTempFiles(installationFolder_);
}

// Checks everything that can be checked before a file is changed, and describes in targets what is
// to be replaced. The program comes first in the list: readJournal insists on it, and rollBack
// goes through the list backwards.
bool TUpdater::verify(QByteArray& program, QList<TTarget>& targets)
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
  // One byte more than expected is asked for, so a file that grew since its size was read is
  // noticed: with ps 100, a file of 101 bytes gives 101 and is refused.
  program = UpdateFormat::MaskHead(f.read(settings_.ps + 1));
  // A pack with checksums has one for the program too.
  if (program.size() != settings_.ps || (settings_.checksums && UpdateFormat::Sha256Hex(program) != settings_.sha256) ||
      !completeExecutable(program)) {
    errorMessage(wrongFile);
    return false;
  }
  targets.clear();
  // The field delivered stays empty for the program; stage takes that as the sign to write the
  // checked bytes from memory.
  TTarget exe;
  exe.name = name;
  exe.sha256 = UpdateFormat::Sha256Hex(program);
  exe.existed = true;
  // When the installed program already equals the new one, a backup of it would push out the older
  // version and leave nothing to go back to.
  exe.backup = fileSha256(installed(name)) != exe.sha256;
  exe.backupExisted = present(installed(backupName(name)));
  targets << exe;
  if (!verifyExtras(targets) || !replaceable(targets)) {
    return false;
  }
  const TExeVersion have = GetExeVersion(installed(name));
  // Cut to 16 bits in the same way as the marker's numbers in GetExeVersion, so that both sides
  // wrap alike: 65537 compares as 1.
  const auto master = quint16(settings_.masterVersion);
  const auto detail = quint16(settings_.detailVersion);
  // The question comes after all other checks, so the user is asked only about a pack that can be
  // installed.
  if (have.major == master && have.minor == detail) {
    return MessageDlgQor(QStringLiteral("Имате същата версия на ") + quoted(settings_.programCaption) +
                             QStringLiteral(". Искате ли да продължите с актуализацията?"),
                         mtConfirmation, mbYes | mbNo, 0) == mrYes;
  }
  // Compared as numbers, not as text: an installed 2.10 is newer than a delivered 2.9.
  if (have.major > master || (have.major == master && have.minor > detail)) {
    errorMessage(QStringLiteral("Имате по-нова версия на ") + name + QLatin1Char('!'));
    return false;
  }
  return true;
}

bool TUpdater::verifyExtras(QList<TTarget>& targets)
{
  using namespace Internal::UpdaterImpl;
  const QString prefix = QLatin1String(UpdateFormat::kExtraPrefix);
  const QDir folder(updaterFolder_);
  const QStringList delivered =
      folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  // Every file the pack lists is delivered...
  for (auto listed = settings_.extras.cbegin(); listed != settings_.extras.cend(); ++listed) {
    if (!delivered.contains(listed.key())) {
      errorMessage(QStringLiteral("Липсва файл ") + listed.key() + QLatin1Char('!'));
      return false;
    }
  }
  // ...and, when the pack carries checksums, every delivered file is listed.
  for (const QString& deliveredName : delivered) {
    // "$@a.txt" is installed as "a.txt". A file named just "$@" leaves an empty name, which
    // plainFileName refuses below.
    const QString name = deliveredName.mid(prefix.size());
    const QString path = folder.filePath(deliveredName);
    // A delivered file the pack does not list gets an empty text here, which no computed checksum
    // equals.
    const QString expected = settings_.extras.value(deliveredName);
    const QString sha = QFileInfo(path).isFile() ? fileSha256(path) : QString();
    if (!plainFileName(name) || UpdateFormat::ReservedName(name, settings_.programName) || sha.isEmpty() ||
        (settings_.checksums && sha != expected)) {
      errorMessage(QStringLiteral("Некоректен файл ") + deliveredName + QLatin1Char('!'));
      return false;
    }
    TTarget t;
    t.name = name;
    t.delivered = path;
    t.sha256 = sha;
    // present also counts a dangling link as existing, as the swap would replace that name too.
    t.existed = present(installed(name));
    // A file equal to the new one needs no backup; one that cannot be read, or is a link, has an
    // empty checksum and does get one.
    t.backup = t.existed && fileSha256(installed(name)) != sha;
    t.backupExisted = present(installed(backupName(name)));
    targets << t;
  }
  return true;
}

bool TUpdater::replaceable(const QList<TTarget>& targets)
{
  using namespace Internal::UpdaterImpl;
  for (const TTarget& t : targets) {
    QStringList names{t.name};
    // The backup's name matters only where a backup will be made, so an obstacle there does not
    // stop an update that leaves it alone.
    if (t.backup) {
      names << backupName(t.name);
    }
    for (const QString& name : names) {
      if (!replaceableName(installationFolder_, installed(name))) {
        errorMessage(QStringLiteral("Файлът ") + name + QStringLiteral(" не може да бъде заменен!"));
        return false;
      }
    }
  }
  return true;
}

bool TUpdater::stage(const QByteArray& program, const QList<TTarget>& targets)
{
  using namespace Internal::UpdaterImpl;
  for (const TTarget& t : targets) {
    const QString staged = installed(stagedName(t.name));
    ops_->step(QStringLiteral("stage ") + t.name);
    QString sha;
    // The program takes the permissions of the installed one, a further file those of the
    // delivered one. Comparing the copy's checksum catches a delivered file that changed after
    // verify.
    const bool ok = t.delivered.isEmpty()
                        ? ops_->writeFile(staged, program, permissionsOf(installed(t.name)))
                        : ops_->copyFile(t.delivered, staged, &sha) && sha == t.sha256;
    if (!ok) {
      // All staged names are removed, including those not reached yet, since removing a missing
      // file counts as success.
      for (const TTarget& w : targets) {
        ops_->remove(installed(stagedName(w.name)));
      }
      return false;
    }
  }
  ops_->step(QStringLiteral("sync staged"));
  // The staged names must be on the disk before the journal is, because recover reads a missing
  // staged file as one already swapped.
  return ops_->syncFolder(installationFolder_);
}

QString TUpdater::versionText() const
{
  return QString::number(settings_.masterVersion) + QLatin1Char('.') + QString::number(settings_.detailVersion);
}

bool TUpdater::writeJournal(const QList<TTarget>& targets, bool rollingBack)
{
  QJsonArray files;
  for (const TTarget& t : targets) {
    // existed, backup and backupExisted are recorded because the folder no longer shows them once
    // the swap has begun. The path of the delivered file is left out: by then the staged copy is
    // all that is needed.
    files.append(QJsonObject{{QStringLiteral("name"), t.name},
                             {QStringLiteral("sha256"), t.sha256},
                             {QStringLiteral("existed"), t.existed},
                             {QStringLiteral("backup"), t.backup},
                             {QStringLiteral("backupExisted"), t.backupExisted}});
  }
  ops_->step(rollingBack ? QStringLiteral("journal of the roll-back") : QStringLiteral("journal"));
  // Written whole or not at all: its presence means every staged file is whole.
  const QJsonObject content{{QStringLiteral("files"), files},
                            {QStringLiteral("rollingBack"), rollingBack},
                            {QStringLiteral("version"), versionText()}};
  // The empty text stands for success. The sync makes the journal's name durable before the caller
  // goes on to the first swap.
  return WriteFileReplacing(journal(), QJsonDocument(content).toJson()).isEmpty() && ops_->syncFolder(installationFolder_);
}

bool TUpdater::readJournal(QList<TTarget>& targets, bool& rollingBack, QString& version) const
{
  using namespace Internal::UpdaterImpl;
  QFile f(journal());
  if (QFileInfo(journal()).isSymLink() || !f.open(QIODevice::ReadOnly)) {
    return false;
  }
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    // An unreadable journal is not taken for a missing one: recover then reports it and touches
    // nothing.
    return false;
  }
  const QJsonArray files = doc.object().value(QStringLiteral("files")).toArray();
  rollingBack = doc.object().value(QStringLiteral("rollingBack")).toBool();
  version = doc.object().value(QStringLiteral("version")).toString();
  targets.clear();
  for (const QJsonValue& v : files) {
    const QJsonObject o = v.toObject();
    TTarget t;
    t.name = o.value(QStringLiteral("name")).toString();
    t.sha256 = o.value(QStringLiteral("sha256")).toString();
    t.existed = o.value(QStringLiteral("existed")).toBool();
    t.backup = o.value(QStringLiteral("backup")).toBool();
    // Unknown: the backup is kept.
    t.backupExisted = o.value(QStringLiteral("backupExisted")).toBool(true);
    // The names are joined to the installation folder, so one with a folder part could lead to a
    // file outside it. A missing value reads as an empty text and is refused here too.
    if (!plainFileName(t.name) || t.sha256.isEmpty()) {
      return false;
    }
    targets << t;
  }
  // A journal of another program in the same place, or one without files, is refused.
  return !targets.isEmpty() && targets.constFirst().name == settings_.programName;
}

// Puts each staged file under its final name, after keeping the old one aside. For "app" with a
// backup, the old version goes from "app" to ".app.updold" and, in renewBackups, on to "app.bak",
// while the former "app.bak" waits as ".app.updprev" until finish removes it.
bool TUpdater::swap(const QList<TTarget>& targets, QStringList& notRenewed)
{
  using namespace Internal::UpdaterImpl;
  for (const TTarget& t : targets) {
    const QString staged = installed(stagedName(t.name));
    if (!present(staged)) {
      continue; // swapped already
    }
    const QString target = installed(t.name);
    const QString old = installed(oldName(t.name));
    if (t.existed && !present(old)) {
      ops_->step(QStringLiteral("keep ") + t.name);
      // The link gives the old file a second name while the first stays in place, so the program's
      // name is not missing at any moment; the rename below then replaces it in one step. The copy
      // serves where hard links do not work.
      if (!ops_->link(target, old)) {
        ops_->step(QStringLiteral("copy ") + t.name);
        if (!ops_->copyFile(target, old, nullptr)) {
          ops_->remove(old);
          return false;
        }
      }
    }
    ops_->step(QStringLiteral("swap ") + t.name);
    if (!ops_->rename(staged, target)) {
      // Files swapped so far stay as they are; the caller rolls them back.
      return false;
    }
  }
  ops_->step(QStringLiteral("sync swapped"));
  // The new names reach the disk before the backups are touched.
  return ops_->syncFolder(installationFolder_) && renewBackups(targets, notRenewed);
}

bool TUpdater::renewBackups(const QList<TTarget>& targets, QStringList& notRenewed)
{
  using namespace Internal::UpdaterImpl;
  for (const TTarget& t : targets) {
    const QString old = installed(oldName(t.name));
    if (!present(old)) {
      // Nothing is aside for a file that was not installed before, or whose backup an interrupted
      // run has already renewed.
      continue;
    }
    if (!t.backup) {
      // Equal to the new file: the backup stays as it was.
      ops_->step(QStringLiteral("drop ") + t.name);
      ops_->remove(old);
      continue;
    }
    // The older backup stays aside until the end: a roll-back puts it back.
    const QString backup = installed(backupName(t.name));
    const QString previous = installed(previousName(t.name));
    bool kept = true;
    if (present(backup) && !present(previous)) {
      ops_->step(QStringLiteral("keep backup ") + t.name);
      // A copy would follow a symbolic link and keep the bytes it points to instead of the link
      // itself, so a backup that is a link can only be kept by linking.
      kept = ops_->link(backup, previous) ||
             (!QFileInfo(backup).isSymLink() && ops_->copyFile(backup, previous, nullptr));
      if (!kept) {
        ops_->remove(previous);
      }
    }
    ops_->step(QStringLiteral("backup ") + t.name);
    // Without the older backup kept aside the rename is not tried, since it would destroy the one
    // a roll-back needs. A failure here is only noted for the final message and does not undo the
    // update.
    if (!kept || !ops_->rename(old, backup)) {
      // The update stands; this backup keeps the older version, and the old
      // file stays aside until the end for a roll-back.
      notRenewed << backupName(t.name);
    }
  }
  ops_->step(QStringLiteral("sync backups"));
  return ops_->syncFolder(installationFolder_);
}

bool TUpdater::rollBack(const QList<TTarget>& targets)
{
  using namespace Internal::UpdaterImpl;
  // From here on a later run goes on rolling back: a file put back no longer
  // counts as swapped.
  if (!writeJournal(targets, true)) {
    // Nothing has been put back yet, so the folder stays as the journal on the disk describes it.
    return false;
  }
  // Each attempt stands to the left of "&& ok", so the remaining files are still put back after
  // one has failed.
  bool ok = true;
  // Backwards, so the program itself, first in the list, is put back last.
  for (auto t = targets.crbegin(); t != targets.crend(); ++t) {
    const QString staged = installed(stagedName(t->name));
    const QString target = installed(t->name);
    const QString old = installed(oldName(t->name));
    const QString backup = installed(backupName(t->name));
    const QString previous = installed(previousName(t->name));
    ops_->step(QStringLiteral("roll back ") + t->name);
    if (present(staged)) {
      // Not swapped: the installed file is the old one.
      ok = ops_->remove(staged) && ops_->remove(old) && ok;
    } else if (!t->existed) {
      // A further file the old version did not have is removed again.
      ok = ops_->remove(target) && ok;
    } else if (present(old)) {
      ok = ops_->rename(old, target) && ok;
    } else if (t->backup && fileSha256(target) == t->sha256) {
      // The old file became the backup already: it is put back.
      const QString copy = installed(newName(t->name));
      ok = (ops_->link(backup, copy) || ops_->copyFile(backup, copy, nullptr)) && ops_->rename(copy, target) && ok;
    }
    // Otherwise the installed file is the old one already: put back by an
    // earlier roll-back, or equal to the new one.
    if (!ok) {
      // After a failure the backups are left alone, as one of them may still hold the only copy of
      // the old file. The journal stays, and the next run tries again.
      continue;
    }
    // The older backup back under its name; a backup this update made goes.
    if (present(previous)) {
      ops_->step(QStringLiteral("roll back backup ") + t->name);
      ok = ops_->rename(previous, backup) && ok;
    } else if (t->backup && !t->backupExisted) {
      ops_->step(QStringLiteral("roll back backup ") + t->name);
      ok = ops_->remove(backup) && ok;
    }
  }
  // The restored names are synced before the journal goes; otherwise a power loss could leave a
  // half restored folder with nothing to say so.
  ok = ops_->syncFolder(installationFolder_) && ok;
  if (ok) {
    ops_->step(QStringLiteral("remove journal"));
    ok = ops_->remove(journal()) && ops_->syncFolder(installationFolder_);
  }
  return ok;
}

// Cleans up after a complete swap and tells whether the files in the update folder are the ones
// just installed. RunUpdate ignores the answer; recover needs it, since the journal may belong to
// an earlier pack than the one now in the folder.
bool TUpdater::finish(const QList<TTarget>& targets)
{
  using namespace Internal::UpdaterImpl;
  // The older backups, and old files whose backup could not be renewed.
  ops_->step(QStringLiteral("remove aside"));
  for (const TTarget& t : targets) {
    ops_->remove(installed(previousName(t.name)));
    ops_->remove(installed(oldName(t.name)));
  }
  // The delivered files go when this update installed every one of them;
  // otherwise (a further update copied in since) they all stay, a pack
  // whole for the next run.
  const QDir updates(updaterFolder_);
  const QString prefix = QLatin1String(UpdateFormat::kExtraPrefix);
  QMap<QString, QString> installedAs; // delivered file -> the checksum it was installed with
  // Keyed by delivered name: "app" is entered as "app.new" and "a.txt" as "$@a.txt".
  for (const TTarget& t : targets) {
    installedAs.insert(t.name == settings_.programName ? t.name + QLatin1String(UpdateFormat::kDeliveredSuffix)
                                                       : prefix + t.name,
                       t.sha256);
  }
  QStringList delivered = updates.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
  const QString program = settings_.programName + QLatin1String(UpdateFormat::kDeliveredSuffix);
  if (present(updates.filePath(program))) {
    delivered.prepend(program);
  }
  bool whole = true;
  for (const QString& name : delivered) {
    const QString path = updates.filePath(name);
    QString sha;
    if (name == program) {
      QFile f(path);
      // The journal holds the checksum of the unmasked program, so the delivered file is unmasked
      // before it is compared.
      sha = !QFileInfo(path).isSymLink() && f.open(QIODevice::ReadOnly)
                ? UpdateFormat::Sha256Hex(UpdateFormat::MaskHead(f.readAll()))
                : QString();
    } else {
      sha = fileSha256(path);
    }
    // A name this update did not install gives an empty text from the map and makes the pack
    // differ. With no delivered files left the result stays true, as after a run killed once they
    // were removed.
    whole = whole && !sha.isEmpty() && installedAs.value(name) == sha;
  }
  // An update folder elsewhere may serve further installations: its files stay.
  if (whole && sameFolder(updaterFolder_, installationFolder_)) {
    ops_->step(QStringLiteral("remove delivered"));
    for (const QString& name : delivered) {
      ops_->remove(updates.filePath(name));
    }
  }
  ops_->step(QStringLiteral("remove journal"));
  // Last of all: a run killed before this point finds the journal again, sees nothing staged and
  // simply repeats the clean-up.
  ops_->remove(journal());
  ops_->syncFolder(installationFolder_);
  return whole;
}

namespace Internal::UpdaterImpl {

// The message of an update in place, with the backups it could not renew.
QString doneText(const QString& done, const QStringList& notRenewed)
{
  // The backup names are added only when some could not be renewed, with separate wording for one
  // and for several.
  if (notRenewed.isEmpty()) {
    return done;
  }
  if (notRenewed.size() == 1) {
    return done + QStringLiteral("\nНе е обновено резервното копие ") + notRenewed.constFirst() +
           QStringLiteral(": в него остава по-старата версия.");
  }
  return done + QStringLiteral("\nНе са обновени резервните копия ") + notRenewed.join(QStringLiteral(", ")) +
         QStringLiteral(": в тях остават по-старите версии.");
}

} // namespace Internal::UpdaterImpl

bool TUpdater::recover()
{
  using namespace Internal::UpdaterImpl;
  QList<TTarget> targets;
  bool rollingBack = false;
  QString version;
  if (!readJournal(targets, rollingBack, version)) {
    errorMessage(QStringLiteral("Файлът ") + journal() +
                 QStringLiteral(" на прекъсната актуализация не може да бъде прочетен!\nИзтрийте го и стартирайте "
                                "актуализацията отново: тя ще инсталира всички файлове на новата версия."));
    return false;
  }
  // Forward when every file not yet swapped is still staged whole.
  bool whole = !rollingBack;
  // A missing staged file counts as swapped already. One that is present must match the journal's
  // checksum, because a damaged file must not be moved into place.
  for (const TTarget& t : targets) {
    const QString staged = installed(stagedName(t.name));
    whole = whole && (!present(staged) || fileSha256(staged) == t.sha256);
  }
  QStringList notRenewed;
  // A journal already marked as rolling back is never taken forward, and a swap that fails here
  // ends in the roll-back below.
  if (whole && swap(targets, notRenewed)) {
    const bool thisUpdate = finish(targets);
    QString text = QStringLiteral("Прекъснатата актуализация") +
                   (version.isEmpty() ? QString() : QStringLiteral(" с версия ") + version) +
                   QStringLiteral(" е завършена.");
    // If the journal was for 3.1 and the folder now holds 3.2, the message says that 3.1 is
    // complete and 3.2 still has to be run. The false returned then keeps the window open for it.
    if (!thisUpdate) {
      text += QStringLiteral("\nАктуализацията с версия ") + versionText() +
              QStringLiteral(" не е извършена: стартирайте я отново.");
    }
    informationMessage(doneText(text, notRenewed));
    return thisUpdate;
  }
  // The result is not needed: the user gets the same message, and a roll-back that failed leaves
  // its journal for the next run.
  rollBack(targets);
  errorMessage(kFailed);
  return false;
}

bool TUpdater::RunUpdate()
{
  using namespace Internal::UpdaterImpl;
  if (!valid_) {
    return false;
  }
  // Held to the end of the run: a running program holds it shared.
  TInstallationLock lock(installationFolder_);
  ops_->step(QStringLiteral("lock"));
  switch (lock.hold(TFileFlock::Mode::Exclusive)) {
  case TFileFlock::Result::Held:
    break;
  case TFileFlock::Result::Busy:
    errorMessage(QStringLiteral("Всички потребители да излязат от ") + quoted(settings_.programCaption) +
                 QLatin1Char('.'));
    return false;
  case TFileFlock::Result::NoFile:
    errorMessage(QStringLiteral("Папката на програмата ") + installationFolder_ +
                 QStringLiteral(" не може да бъде отворена за четене!"));
    return false;
  case TFileFlock::Result::Failed:
    errorMessage(QStringLiteral("Папката на програмата ") + installationFolder_ +
                 QStringLiteral(" не може да бъде заключена: ") + lock.failure());
    return false;
  }
  // An update killed half-way is finished (or rolled back) first.
  if (present(journal())) {
    return recover();
  }
  removeLeftovers();
  QByteArray program;
  QList<TTarget> targets;
  if (!verify(program, targets)) {
    return false;
  }
  // Up to here only staged files and the journal were written and no installed file has changed,
  // so deleting them is enough and no roll-back is needed.
  if (!stage(program, targets) || !writeJournal(targets, false)) {
    removeLeftovers();
    ops_->remove(journal());
    errorMessage(kFailed);
    return false;
  }
  QStringList notRenewed;
  if (!swap(targets, notRenewed)) {
    // When even that fails the journal stays: the next run finishes it.
    rollBack(targets);
    errorMessage(kFailed);
    return false;
  }
  finish(targets);
  // Backups that could not be renewed are named in the message, but the update still counts as
  // done.
  informationMessage(doneText(QStringLiteral("Актуализацията е извършена."), notRenewed));
  return true;
}
