/*
 * Keeps the list of companies, opens or creates the database of one of them, and stores the
 * working folders and operator settings. The list is edited in memory under rules attached to the
 * data set's events, and it replaces the stored table in one transaction only when it is marked as
 * changed. Choosing a company points the shared company database at its folder, upgrades the
 * schema and only then announces the company as open. Deleting an entry is the exception to the
 * deferred saving: it removes the folder first and writes the list at once.
 */
#include "Configuration.h"

#include "QorIniFile.h"

#include "CompanySchema.h"
#include "CompanyUpgrade.h"
#include "DataModules.h"
#include "GlobalUMessages.h"
#include "MainServices.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "SqlHelpers.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Internal::Configuration {

QString subdirOf(const DataSet& ds) { return ds.fieldByName(QStringLiteral("Subdir"))->asString(); }

// Whether another visible row than the current one has the subfolder (letter case ignored).
bool subdirTaken(DataSet& ds, const QString& subdir, int fir)
{
  // The caller passes subdir already trimmed; stored values are trimmed here. With "d3" being
  // posted, another row holding "D3 " counts as taken. The row being posted is recognised by its
  // Fir, so two rows must not share a number.
  const QString key = subdir.toCaseFolded();
  const Field* firField = ds.fieldByName(QStringLiteral("Fir"));
  const Field* subField = ds.fieldByName(QStringLiteral("Subdir"));
  for (int i = 0; i < ds.recordCount(); ++i) {
    if (ds.valueAt(i, firField).toInt() != fir && ds.valueAt(i, subField).toString().trimmed().toCaseFolded() == key) {
      return true;
    }
  }
  return false;
}

} // namespace Internal::Configuration

void DeleteCompanyFolder(const QString& folder)
{
  const QByteArray path = QFile::encodeName(folder);
  struct stat st {};
  if (folder.isEmpty() || ::lstat(path.constData(), &st) != 0) {
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    // A link (or anything but a folder) in the company's place: only the
    // entry itself goes, never what it points to.
    ::unlink(path.constData());
    return;
  }
  // The folder is opened without following a link and its entries are
  // removed through that handle, so a link swapped in meanwhile is not
  // followed either; links inside are removed as links.
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  // A successful fdopendir takes over fd: fd stays usable for the calls in the loop and closedir
  // closes it. Only when fdopendir fails must fd be closed by hand.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
      continue;
    }
    struct stat inner {};
    if (::fstatat(fd, name, &inner, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(inner.st_mode)) {
      ::unlinkat(fd, name, 0);
    }
  }
  ::closedir(dir);
  ::rmdir(path.constData());
}

CompanyList::CompanyList() : copy_(std::make_unique<MemDataSet>())
{
  copy_->name = QStringLiteral("MemFirmi");
  copy_->addField(QStringLiteral("Fir"), FieldType::Integer)->visible = false;
  copy_->addField(QStringLiteral("Name"), FieldType::String, 50)->setDisplayLabel(QStringLiteral("Данни"));
  copy_->addField(QStringLiteral("Subdir"), FieldType::String, 20)->setDisplayLabel(QStringLiteral("Поддиректория"));
  // The list is a copy of the stored entries: a stored name or sub-folder is
  // kept whole (and checked by the rules), never refused for its length.
  copy_->fieldByName(QStringLiteral("Name"))->setSizeLimited(false);
  copy_->fieldByName(QStringLiteral("Subdir"))->setSizeLimited(false);
  attachRules();
}

CompanyList::~CompanyList() = default;

DataSet& CompanyList::copy() const { return *copy_; }

void CompanyList::attachRules()
{
  using namespace Internal::Configuration;
  copy_->events.onNewRecord = [this](DataSet& ds) { ds.fieldByName(QStringLiteral("Fir"))->setAsInteger(nextFir_++); };
  copy_->events.beforePost = [](DataSet& ds) {
    Field* sub = ds.fieldByName(QStringLiteral("Subdir"));
    const int fir = ds.fieldByName(QStringLiteral("Fir"))->asInteger();
    QString subdir = sub->asString().trimmed();
    if (subdir.isEmpty()) {
      // An empty name is built from the number, so Fir 7 gives "d7". It passes through the same
      // checks as a typed one and is refused if another row already holds "D7".
      subdir = QStringLiteral("d%1").arg(fir);
    }
    sub->setAsString(subdir);
    if (!IsPlainFolderName(subdir)) {
      throw EQorException(QStringLiteral("Поддиректорията трябва да е само име на папка!"));
    }
    if (subdirTaken(ds, subdir, fir)) {
      throw EQorException(QStringLiteral("Вече съществува такава поддиректория!"));
    }
  };
  copy_->events.afterPost = [this](DataSet&) { changed_ = true; };
  copy_->events.beforeDelete = [](DataSet& ds) {
    const QString subdir = subdirOf(ds).trimmed();
    if (subdir.isEmpty()) {
      return;
    }
    const QString folder = CompanyFolderOf(subdir);
    if (IsCompanyFolder(folder)) {
      if (MessageDlgQor(QStringLiteral("Данните съществуват. Процеса е невзъвратим!!! Желаете ли да изтриете данните?"), mtWarning,
                        mbYes | mbNo, 0, mbNo, mrNo) != mrYes) {
        throw EAbortQor();
      }
      // If this company is the one now open, its database is closed before the files go, so that
      // no connection is left working on removed files.
      if (CompanyDatabase().databaseName() == DataFileOf(folder)) {
        CloseCompanyDatabase();
        NoCompanyData = true;
      }
      DeleteCompanyFolder(folder);
    } else if (MessageDlgQor(QStringLiteral("Желаете ли да изтриете записа?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNo) != mrYes) {
      throw EAbortQor();
    }
  };
  copy_->events.afterDelete = [this](DataSet& ds) {
    changed_ = true;
    // The folder may already be gone, so the list is written now rather than at the next save;
    // otherwise the table would still name the deleted company. The row the cursor lands on is
    // then opened as the current company.
    saveList();
    if (!ds.isEmpty()) {
      chooseCompany();
    }
  };
}

void CompanyList::load(bool editable)
{
  DataSet& ds = *copy_;
  if (ds.active()) {
    ds.close();
  }
  ds.readOnly = false;
  ds.open();
  nextFir_ = 1;
  // The rules are taken off while stored rows are appended. With them on, an old row that breaks a
  // rule would be refused, onNewRecord would use up numbers and afterPost would mark the list as
  // changed.
  const DataSetEvents saved = ds.events;
  ds.events = DataSetEvents();
  ds.disableControls();
  QSqlQuery q = ExecSql(ProgramDatabase(), QStringLiteral("select \"Fir\", \"Name\", \"Subdir\" from \"firmi\" order by \"Fir\""));
  while (q.next()) {
    ds.append();
    ds.fieldByName(QStringLiteral("Fir"))->setValue(q.value(0));
    ds.fieldByName(QStringLiteral("Name"))->setValue(q.value(1));
    ds.fieldByName(QStringLiteral("Subdir"))->setValue(q.value(2));
    ds.post();
    // The next number is one above the highest stored: rows 1, 2 and 5 give 6, and gaps are not
    // refilled. An empty table leaves it at 1.
    nextFir_ = std::max(nextFir_, q.value(0).toInt() + 1);
  }
  const int sequence = SqlScalar(ProgramDatabase(), QStringLiteral("select max(\"Fir\") from \"firmi\"")).toInt();
  nextFir_ = std::max(nextFir_, sequence + 1);
  ds.enableControls();
  ds.events = saved;
  changed_ = false;
  ds.readOnly = !editable;
  if (!ds.locate(QStringLiteral("Fir"), CompanyNumber)) {
    ds.first();
  }
}

void CompanyList::saveList()
{
  if (!changed_) {
    return;
  }
  DataSet& ds = *copy_;
  ds.checkBrowseMode();
  const Bookmark mark = ds.bookmark();
  {
    const QSqlDatabase exe = ProgramDatabase();
    SqlTransaction tx(exe);
    // The whole table is replaced, so rows deleted from the copy vanish too. Deleting and
    // inserting share one transaction, and changed_ is cleared only after the commit, so a save
    // that throws is tried again by the next call.
    ExecSql(exe, QStringLiteral("delete from \"firmi\""));
    const Field* fir = ds.fieldByName(QStringLiteral("Fir"));
    const Field* name = ds.fieldByName(QStringLiteral("Name"));
    const Field* sub = ds.fieldByName(QStringLiteral("Subdir"));
    for (int i = 0; i < ds.recordCount(); ++i) {
      const QString subdir = ds.valueAt(i, sub).toString();
      ExecSql(exe, QStringLiteral("insert into \"firmi\" (\"Fir\", \"Name\", \"Subdir\", \"SubdirKey\") values (?, ?, ?, ?)"),
              {ds.valueAt(i, fir), ds.valueAt(i, name), subdir, NormalisedKey(subdir)});
    }
    tx.commit();
  }
  changed_ = false;
  if (!mark.isNull()) {
    ds.gotoBookmark(mark);
  }
}

bool CompanyList::chooseCompany()
{
  DataSet& ds = *copy_;
  if (ds.isEmpty()) {
    return false;
  }
  const QString subdir = ds.fieldByName(QStringLiteral("Subdir"))->asString();
  const QString folder = CompanyFolderOf(subdir);
  // This check comes before any shared state is touched: a refused choice leaves the company that
  // was open as it is.
  if (!IsCompanyFolder(folder)) {
    MessageDlgQor(QStringLiteral("Данните не съществуват!"), mtError, mbOK, 0);
    return false;
  }
  CompanyNumber = ds.fieldByName(QStringLiteral("Fir"))->asInteger();
  CompanyName = ds.fieldByName(QStringLiteral("Name"))->asString();
  CompanySubfolder = subdir;
  PointCompanyDatabase(folder);
  ExecSql(ProgramDatabase(), QStringLiteral("update \"dosts\" set \"Firma\" = ? where \"Op\" = ?"), {CompanyNumber, LoggedOperator});
  if (!UpgradeCompanySchema()) {
    // The failure was shown; the company stays closed.
    CloseCompanyDatabase();
    NoCompanyData = true;
    return false;
  }
  ApplySettings();
  NoCompanyData = false;
  // CompanyOpened comes last, when the settings are applied and NoCompanyData is already false.
  CompanyOpened();
  return true;
}

bool CompanyList::newEmptyData()
{
  saveList();
  DataSet& ds = *copy_;
  if (ds.isEmpty()) {
    return false;
  }
  if (MessageDlgQor(QStringLiteral("Сигурни ли сте?"), mtWarning, mbYes | mbNo, 0, mbNo, mrNo) != mrYes) {
    return false;
  }
  const QString subdir = ds.fieldByName(QStringLiteral("Subdir"))->asString();
  const QString folder = CompanyFolderOf(subdir);
  if (folder.isEmpty() || FolderUnusable(folder)) {
    MessageDlgQor(QStringLiteral("Директорията не може да се създаде!"), mtError, mbOK, 0);
    return false;
  }
  if (IsCompanyFolder(folder)) {
    return false;
  }
  {
    // The inner block ends the life of this connection object before the control table is copied.
    // A folder that already holds company data never gets here.
    ScopedSqlite company(DataFileOf(folder));
    CreateCompanyTables(company.db());
  }
  CopyStandardControlTable(subdir);
  return true;
}

void CompanyList::sortByColumn(const QString& field)
{
  // Successive clicks on Name, Name and Subdir give "Name:A", "Name:D" and "Subdir:A". Tkonf reads
  // the suffix back to tell the direction.
  descending_ = field == sortField_ ? !descending_ : false;
  sortField_ = field;
  copy_->sortBy(field + (descending_ ? QStringLiteral(":D") : QStringLiteral(":A")));
}

bool CompanyList::choose(const QStringList* workFolders)
{
  saveList();
  const bool chosen = chooseCompany();
  // The folders are saved even when the company was refused; the result speaks only of the
  // company.
  if (workFolders) {
    SaveWorkFolders(*workFolders);
  }
  return chosen;
}

void CompanyList::store(const QStringList* workFolders)
{
  // The result is ignored on purpose of order: the list is saved last, also when the current entry
  // has no data folder yet.
  chooseCompany();
  if (workFolders) {
    SaveWorkFolders(*workFolders);
  }
  saveList();
}

QStringList LoadWorkFolders()
{
  QStringList list;
  for (int i = 0; i < 5; ++i) {
    list << ReadIniString(HarvaneIniPath(), QStringLiteral("dirs"), QStringLiteral("temp%1").arg(i));
  }
  return list;
}

void WriteWorkFolders(const QStringList& folders)
{
  const bool saved = UpdateIniFile(HarvaneIniPath(), [&](TQorIniFile& ini) {
    for (int i = 0; i < 5; ++i) {
      const QString key = QStringLiteral("temp%1").arg(i);
      // value(i) gives an empty text past the end of the list, so a list of three folders also
      // deletes the keys temp3 and temp4.
      const QString folder = folders.value(i).trimmed();
      if (folder.isEmpty()) {
        ini.DeleteKey(QStringLiteral("dirs"), key);
      } else {
        ini.WriteString(QStringLiteral("dirs"), key, folder);
      }
    }
  });
  if (!saved) {
    throw EQorException(QStringLiteral("Работните папки не са записани: файлът \"%1\" не може да бъде записан "
                                       "(дискът е пълен или папката му е само за четене).")
                            .arg(QDir::toNativeSeparators(HarvaneIniPath())));
  }
}

void SaveWorkFolders(const QStringList& folders)
{
  WriteWorkFolders(folders);
  if (NoWorkFolder) {
    ChooseWorkFolder();
  }
}

QStringList StandardWorkFolders()
{
  QStringList list;
  for (int i = 1; i <= 5; ++i) {
    // Folder names count from 1 while the ini keys count from 0: ".../temp1" is the first entry,
    // fills the first edit and is written under the key temp0.
    list << QDir::toNativeSeparators(ProgramFolder + QStringLiteral("/temp%1").arg(i));
  }
  return list;
}

void StoreOperatorSettings(const QString& exportFolder, bool useControlTables)
{
  TDM::SetSetting(0, QStringLiteral("path"), exportFolder);
  TDM::SetSettingInt(LoggedOperator, QStringLiteral("CtrlCheck"), useControlTables ? 1 : 0);
}
