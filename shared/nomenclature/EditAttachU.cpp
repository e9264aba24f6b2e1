#include "EditAttachU.h"

#include "DataSet.h"
#include "DriftPanesHostLayer.h"
#include "GlobalDBUXml.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "HostLayerU.h"
#include "QorCommonU.h"
#include "QorException.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace Internal::EditAttachUImpl {

// Openers that hand the file to the desktop and return at once.
bool isLauncher(const QString& program)
{
  static const QStringList launchers{QStringLiteral("xdg-open"),   QStringLiteral("gio"),
                                     QStringLiteral("kde-open"),   QStringLiteral("kde-open5"),
                                     QStringLiteral("gnome-open"), QStringLiteral("exo-open")};
  return launchers.contains(QFileInfo(program).fileName());
}

QDateTime modifiedTime(const QString& fileName)
{
  const QFileInfo info(fileName);
  return info.exists() ? info.fileTime(QFileDevice::FileModificationTime) : QDateTime();
}

// The file's content as a digest: a save within the file system's clock tick
// of the last write (or by a program that keeps the time) leaves the
// modification time as it was.
QByteArray contentDigest(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result();
}

std::unique_ptr<TQorStoredProcDataSet> contentRow(const QSqlDatabase& db, const QString& proc, const QString& table,
                                                  int attachID)
{
  auto ds = NewDriftPaneDataSet(db, proc, table);
  ds->parameters.front().value = attachID;
  ds->open();
  return ds;
}

} // namespace Internal::EditAttachUImpl

using namespace Internal::EditAttachUImpl;

TEditAttachThread::TEditAttachThread(const QSqlDatabase& db, int attachID, const QString& contentProc,
                                     const QString& updateTable, const QString& folder, QObject* parent)
    : QThread(parent), db_(db), attachID_(attachID), contentProc_(contentProc), updateTable_(updateTable),
      folder_(folder)
{
}

TEditAttachThread::~TEditAttachThread()
{
  StopEdit();
  // A file whose content could not be stored is the only copy of the
  // user's work: it stays where the error said it is.
  if (!fileName_.isEmpty() && !unsaved_)
    RemoveKeptFile(fileName_);
}

QString TEditAttachThread::OpenerCommand()
{
  const QSettings ini(GetWinDir() + QStringLiteral("/Harvane.ini"), QSettings::IniFormat);
  const QString command = ini.value(QStringLiteral("attachopen")).toString().trimmed();
  return command.isEmpty() ? QStringLiteral("xdg-open") : command;
}

QString TEditAttachThread::TemporaryName(const QString& folder, const QString& fileName, const QDateTime& now)
{
  // Only the base name of a stored name is used: no folders, no "..".
  QString base = QFileInfo(QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
  if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
    base = QStringLiteral("file");
  const QString stem = now.toString(QStringLiteral("yyyyMMdd_hhmmss_")) + base;
  const QDir dir(folder);
  QString candidate = dir.filePath(stem);
  const QFileInfo info(stem);
  const QString suffix = info.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + info.completeSuffix();
  const QString front = suffix.isEmpty() ? stem : stem.left(stem.size() - suffix.size());
  for (int n = 2; QFileInfo::exists(candidate); ++n)
    candidate = dir.filePath(QStringLiteral("%1_%2%3").arg(front).arg(n).arg(suffix));
  return candidate;
}

bool TEditAttachThread::PrepareFile()
{
  auto ds = contentRow(db_, contentProc_, updateTable_, attachID_);
  if (ds->recordCount() != 1) {
    MessageDlgQor(QStringLiteral("Не е открит записът за модификация!"), mtError, mbOK, 0);
    return false;
  }
  fileName_ =
      TemporaryName(folder_, ds->fieldByName(QStringLiteral("FileName"))->asString(), QDateTime::currentDateTime());
  SaveBlobFieldToFile(*ds->fieldByName(QStringLiteral("FileContent")), fileName_, FileBound);
  written_ = modifiedTime(fileName_);
  handled_ = written_;
  handledDigest_ = contentDigest(fileName_);
  Modified = false;
  return true;
}

bool TEditAttachThread::StartEdit()
{
  QStringList words = CommandWordsWithValues(OpenerCommand(), nullptr).value_or(QStringList());
  const QString program = words.isEmpty() ? QStringLiteral("xdg-open") : words.takeFirst();
  qint64 pid = 0;
  if (!StartCommand(program, words << fileName_, folder_, &pid)) {
    ShowErrorMsg(QStringLiteral("Файлът не може да бъде отворен с \"%1\".").arg(program), fileName_);
    RemoveKeptFile(fileName_);
    fileName_.clear();
    return false;
  }
  editorPid_ = isLauncher(program) ? 0 : pid;
  stop_ = false;
  start();
  return true;
}

void TEditAttachThread::StopEdit()
{
  // Once: the destructor stops an edit its owner stopped already, and a
  // store that failed at the end is not tried (and reported) twice.
  if (stopped_)
    return;
  stopped_ = true;
  stop_ = true;
  wait();
  // The worker's last "changed on disk" is a queued call that never arrives
  // once this object goes: a change not stored yet is stored now, before the
  // file is deleted.
  if (!fileName_.isEmpty() && handled_.isValid())
    changedOnDisk();
}

void TEditAttachThread::run()
{
  QDateTime seen = written_;
  QDateTime changedAt;
  QDateTime stableSince;
  for (;;) {
    const bool ending = stop_ || (editorPid_ > 0 && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(editorPid_)));
    const QDateTime now = modifiedTime(fileName_);
    if (now.isValid() && now != seen) {
      seen = now;
      stableSince = QDateTime::currentDateTime();
      changedAt = now;
    }
    // A change that rests for StableMs (or the end of the editor) is stored back.
    if (changedAt.isValid() && (ending || stableSince.msecsTo(QDateTime::currentDateTime()) >= StableMs)) {
      changedAt = QDateTime();
      // Once the edit is stopped, StopEdit has taken the last state itself.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (!stopped_)
              changedOnDisk();
          },
          Qt::QueuedConnection);
    }
    if (ending)
      return;
    msleep(PollMs);
  }
}

void TEditAttachThread::changedOnDisk()
{
  // Each state of the file is stored once, whether the worker's call or the
  // last check at the end comes first.
  const QDateTime now = modifiedTime(fileName_);
  if (!now.isValid())
    return;
  QByteArray digest = contentDigest(fileName_);
  if (now == handled_ && digest == handledDigest_)
    return;
  try {
    const bool stored = LoadFile();
    // Stored, or refused for a row that is gone: this state is done with.
    handled_ = now;
    handledDigest_ = std::move(digest);
    unsaved_ = false;
    if (stored) {
      Modified = true;
      if (OnModify)
        OnModify();
    }
  } catch (const std::exception& e) {
    // Not stored: the state stays unhandled, so the next change or the end
    // of the edit tries again, and the file is kept.
    unsaved_ = true;
    ShowErrorMsg(QStringLiteral("Промените във файла не бяха записани. Файлът е запазен в \"%1\".")
                     .arg(QDir::toNativeSeparators(fileName_)),
                 QString::fromUtf8(e.what()));
  }
}

bool TEditAttachThread::LoadFile()
{
  auto ds = contentRow(db_, contentProc_, updateTable_, attachID_);
  if (ds->recordCount() != 1) {
    MessageDlgQor(QStringLiteral("Не е открит записът за модификация!"), mtError, mbOK, 0);
    return false;
  }
  ds->edit();
  LoadBlobFieldFromFile(*ds->fieldByName(QStringLiteral("FileContent")), fileName_, FileBound);
  ds->post();
  written_ = modifiedTime(fileName_);
  return true;
}
