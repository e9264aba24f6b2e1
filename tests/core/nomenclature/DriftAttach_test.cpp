/*
 * Checks attached files on SQLite and PostgreSQL: a file is stored compressed in a table row,
 * saved back out, printed, viewed, or edited in place through a temporary copy. The fixture fills
 * the table with three rows that have no file and swaps the error log, the program launcher and
 * the URL opener for hooks, so no real program starts and each error is recorded. Answers to
 * message boxes are queued before the call that will ask for them. Edits are watched by a worker
 * whose stores arrive as queued calls, so tests either pump events or close the edit to see the
 * result.
 */
#include "DriftAttachU.h"
#include "DriftPanesFixture.h"
#include "EditAttachU.h"
#include "TestSupport.h"

#include "DataSet.h"
#include "GlobalUCompression.h"
#include "GlobalUFiles.h"
#include "QorDBGrid.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

namespace DriftAttachTest {

using DriftPanesFixture::PaneHostTest;

// One report caught by the error hook. The hook receives the details before the text, the reverse
// of the field order here, so a change to either must keep the swap in SetUp.
struct ShownError {
  QString text, details;
};
// The list lives in a static local because the hook that fills it captures nothing. It outlasts
// each test, so SetUp empties it, and tests clear it themselves when they count errors step by
// step.
std::vector<ShownError>& shown()
{
  static std::vector<ShownError> errors;
  return errors;
}

// Runs each case once per backend. The connection db_ comes from the base class; this class adds
// the rows, the hooks and a temporary folder for the files to attach.
class DriftAttach : public PaneHostTest {
protected:
  // A skip inside the base SetUp returns only from that function, so it is tested again here;
  // without the early return the inserts would run with no database behind them.
  void SetUp() override
  {
    PaneHostTest::SetUp();
    if (IsSkipped())
      return;
    shown().clear();
    previousHook_ = SetErrorLogHook([](int, int, const QString& details, const QString& text) {
      shown().push_back({text, details});
    });
    // All three rows belong to NID 5, the key use() loads, and start with neither FileName nor
    // FileContent. "Празен" is never given a file, so it serves as the empty case.
    for (const char* name : {"Договор", "Снимка", "Празен"})
      RunSql(db_, QStringLiteral("INSERT INTO \"Zorv_Attach\" (NID, Name) VALUES (5, ?)"), {QString::fromUtf8(name)});
    folder_ = TestSupport::newTempFolder();
  }
  // The launcher and URL hooks hold references to locals of the test that set them, so they are
  // dropped before the next test. The error hook is put back only when SetUp got far enough to
  // save the previous one.
  void TearDown() override
  {
    SetCommandRunner(nullptr);
    SetOpenUrlHook(nullptr);
    if (!IsSkipped())
      SetErrorLogHook(previousHook_);
    PaneHostTest::TearDown();
  }
  // Names the list procedure, the content procedure and the table first, then loads the rows of
  // NID 5, since the load depends on those names.
  void use(TDriftAttachList& list)
  {
    list.SetProcedures(QStringLiteral("ZorvSelAttach"), QStringLiteral("ZorvSelAttachContent"),
                       QStringLiteral("Zorv_Attach"));
    list.RefreshData(5);
  }
  // The file is closed when f goes out of scope at the return, so the caller gets the path of a
  // fully written file. An existing file of that name is overwritten.
  QString writeFile(const QString& name, const QByteArray& bytes)
  {
    const QString path = QDir(folder_).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // A file that cannot be opened gives "<missing>" rather than an empty array, so a failed
  // comparison tells a lost file from an empty one.
  static QByteArray readFile(const QString& path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QByteArray storedInflated(const QString& name)
  {
    QSqlQuery q = RunSql(db_, QStringLiteral("SELECT FileContent FROM \"Zorv_Attach\" WHERE Name = ?"), {name});
    if (!q.next() || q.value(0).isNull())
      return "<none>";
    QBuffer source;
    source.setData(q.value(0).toByteArray());
    source.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    DecompressStream(source, out);
    return out.data();
  }
  // AttachFile works on the current row, so the row is located first. A failed locate is recorded
  // but does not stop the call, which would then act on whichever row is current.
  bool attach(TDriftAttachList& list, const QString& rowName, const QString& file)
  {
    EXPECT_TRUE(list.dsetAttach->locate(QStringLiteral("Name"), rowName));
    return list.AttachFile(file);
  }
  // Pumps this thread's events while waiting, because a store queued by the worker runs only when
  // they are processed; a plain sleep would never see it. The condition is tried once more after
  // the deadline, so a change made in the last round still counts.
  template <typename Pred> static bool waitFor(Pred pred, int ms)
  {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(10);
    }
    return pred();
  }
  TErrorLogHook previousHook_;
  QString folder_;
};

TEST_P(DriftAttach, AttachingStoresTheFileCompressedUnderItsBaseName)
{
  TDriftAttachList list(db_);
  int modified = 0;
  list.OnModify = [&] { ++modified; };
  use(list);
  ASSERT_EQ(list.dsetAttach->recordCount(), 3);
  // One line is 37 bytes in UTF-8 (17 Cyrillic letters of two bytes, two spaces and a newline), so
  // the text is 7400 bytes and repetitive enough that the stored form must be smaller.
  const QByteArray text = QByteArray("Договор за доставка\n").repeated(200);
  ASSERT_TRUE(attach(list, QStringLiteral("Договор"), writeFile(QStringLiteral("dogovor.txt"), text)));
  // Only a lower bound: attaching has to notify, but how many times is left open here.
  EXPECT_GE(modified, 1);
  EXPECT_EQ(column(QStringLiteral("SELECT FileName FROM \"Zorv_Attach\" WHERE Name = 'Договор'")),
            QStringList{QStringLiteral("dogovor.txt")});
  QSqlQuery raw = RunSql(db_, QStringLiteral("SELECT FileContent FROM \"Zorv_Attach\" WHERE Name = 'Договор'"));
  ASSERT_TRUE(raw.next());
  EXPECT_LT(raw.value(0).toByteArray().size(), text.size()) << "stored compressed";
  EXPECT_EQ(storedInflated(QStringLiteral("Договор")), text);

  // Saved back out as it was.
  const QString out = QDir(folder_).filePath(QStringLiteral("copy.txt"));
  list.FileSave(out);
  EXPECT_EQ(readFile(out), text);
}

TEST_P(DriftAttach, AFailingStoreRollsBackAndReopensTheList)
{
  TDriftAttachList list(db_);
  use(list);
  // Only the content procedure is replaced by a missing one, so the list itself still opens and
  // the failure comes later, in the middle of the attach.
  list.SetProcedures(QStringLiteral("ZorvSelAttach"), QStringLiteral("NoSuchContentProcedure"),
                     QStringLiteral("Zorv_Attach"));
  list.RefreshData(5);
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(attach(list, QStringLiteral("Снимка"), writeFile(QStringLiteral("a.jpg"), "JPEG")));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, QStringLiteral("Възникнала е грешка при закачане на файл."));
  EXPECT_TRUE(shown()[0].details.contains(QStringLiteral("NoSuchContentProcedure")))
      << shown()[0].details.toStdString();
  // COALESCE turns NULL into "-", so the check proves that the file name was not left behind in
  // the row, and does not confuse NULL with an empty name.
  EXPECT_EQ(column(QStringLiteral("SELECT COALESCE(FileName, '-') FROM \"Zorv_Attach\" WHERE Name = 'Снимка'")),
            QStringList{QStringLiteral("-")});
  EXPECT_TRUE(list.dsetAttach->active());
  EXPECT_EQ(list.dsetAttach->recordCount(), 3);
}

TEST_P(DriftAttach, SavingOverAnExistingFileAsksFirst)
{
  TDriftAttachList list(db_);
  use(list);
  ASSERT_TRUE(attach(list, QStringLiteral("Договор"), writeFile(QStringLiteral("d.txt"), "ново съдържание")));
  const QString target = writeFile(QStringLiteral("old.txt"), "старо");
  // Refusing must return false and leave the target byte for byte as it was; the same call
  // answered with yes then replaces it.
  ScriptedAnswers::push(mrNo);
  EXPECT_FALSE(list.SaveAs(target));
  EXPECT_EQ(readFile(target), QByteArray("старо"));
  ScriptedAnswers::push(mrYes);
  EXPECT_TRUE(list.SaveAs(target));
  EXPECT_EQ(readFile(target), QByteArray("ново съдържание"));
  EXPECT_EQ(ScriptedAnswers::answered(),
            QStringList(2, QStringLiteral("Файлът съществува! Да се запише ли върху него?")));
}

// Of the three marked rows one has no file, one prints and one fails, so the message must name
// just bad.txt and not the row that was skipped.
TEST_P(DriftAttach, PrintingMarkedRowsSkipsRowsWithoutAFileAndListsOnlyFailures)
{
  TDriftAttach pane(nullptr, db_);
  use(pane.List);
  ASSERT_TRUE(attach(pane.List, QStringLiteral("Договор"), writeFile(QStringLiteral("ok.txt"), "a")));
  ASSERT_TRUE(attach(pane.List, QStringLiteral("Снимка"), writeFile(QStringLiteral("bad.txt"), "b")));
  QStringList printed;
  SetCommandRunner([&](const QString& program, const QStringList& args) {
    printed << program + QLatin1Char(' ') + QFileInfo(args.last()).fileName();
    EXPECT_TRUE(args.last().startsWith(pane.List.Folder())) << "written into the private folder";
    // The hook's result stands for the program's exit code: 1 makes bad.txt a failed print, 0 a
    // successful one.
    return args.last().endsWith(QLatin1String("bad.txt")) ? 1 : 0;
  });
  BookmarkList* marks = pane.QorDBGrid1->SelectedRows();
  for (const char* name : {"Договор", "Празен", "Снимка"}) {
    ASSERT_TRUE(pane.List.dsetAttach->locate(QStringLiteral("Name"), QString::fromUtf8(name)));
    // The mark is set on the dataset's current row, which is why each row is located before it is
    // marked.
    marks->setCurrentRowSelected(true);
  }
  pane.List.dsetAttach->first();
  // Printing several marked rows has to visit each of them, so the ID of the current row is noted
  // beforehand and compared afterwards.
  const QVariant current = pane.List.dsetAttach->fieldByName(QStringLiteral("ID"))->value();
  ScriptedAnswers::push(mrOk);
  pane.NPrintDefaultClick(pane.NPrintDefault);
  EXPECT_EQ(printed, (QStringList{QStringLiteral("lp ok.txt"), QStringLiteral("lp bad.txt")}));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, QStringLiteral("Някои файлове не бяха отпечатани!"));
  EXPECT_EQ(shown()[0].details, QStringLiteral("bad.txt"));
  EXPECT_EQ(pane.List.dsetAttach->fieldByName(QStringLiteral("ID"))->value(), current) << "position restored";

  // All printed: no message.
  marks->clear();
  ASSERT_TRUE(pane.List.dsetAttach->locate(QStringLiteral("Name"), QStringLiteral("Договор")));
  pane.NPrintDefaultClick(pane.NPrintDefault);
  // The list was not cleared since the first run, so a size still at 1 means that the second run
  // added no error.
  EXPECT_EQ(shown().size(), 1u);
}

TEST_P(DriftAttach, ViewingOpensTheBaseNameInThePrivateFolderAndWarnsOnFailure)
{
  TDriftAttach pane(nullptr, db_);
  use(pane.List);
  ASSERT_TRUE(attach(pane.List, QStringLiteral("Договор"), writeFile(QStringLiteral("v.txt"), "видим")));
  // A stored name with folders is used only by its base name.
  RunSql(db_, QStringLiteral("UPDATE \"Zorv_Attach\" SET FileName = '../../etc/evil.txt' WHERE Name = 'Договор'"));
  // The name was changed by direct SQL, so the pane is reloaded to pick it up, and the row is then
  // located again.
  pane.RefreshData(5);
  ASSERT_TRUE(pane.List.dsetAttach->locate(QStringLiteral("Name"), QStringLiteral("Договор")));
  QString opened;
  bool open = true;
  // The result is read from the captured variable at each call, so setting open to false below
  // turns the same hook into a failing opener.
  SetOpenUrlHook([&](const QString& url) {
    opened = QUrl(url).toLocalFile();
    return open;
  });
  pane.N1Click();
  // From "../../etc/evil.txt" only "evil.txt" is left, joined to the private folder, so a stored
  // path cannot lead the write elsewhere.
  EXPECT_EQ(opened, QDir(pane.List.Folder()).filePath(QStringLiteral("evil.txt")));
  EXPECT_EQ(readFile(opened), QByteArray("видим"));
  open = false;
  ScriptedAnswers::push(mrOk);
  pane.N1Click();
  // Exactly one message was answered over both clicks, so the successful view showed none.
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Файла е недостъпен в момента!")});

  // The handler that enables the menu items is called directly, once on a row with a file and once
  // on a row without, because the items follow the current row.
  pane.TntPopupMenu1Popup();
  EXPECT_TRUE(pane.N1->isEnabled());
  EXPECT_TRUE(pane.N3->isEnabled());
  EXPECT_TRUE(pane.NPrintDefault->text().startsWith(QStringLiteral("Печат (")));
  ASSERT_TRUE(pane.List.dsetAttach->locate(QStringLiteral("Name"), QStringLiteral("Празен")));
  pane.TntPopupMenu1Popup();
  EXPECT_FALSE(pane.N1->isEnabled());
  EXPECT_FALSE(pane.N2->isEnabled());
  EXPECT_FALSE(pane.NPrintChoicePrinter->isEnabled());
}

TEST_P(DriftAttach, InPlaceEditStoresOnlyAChangedFileAndFiresOnce)
{
  TDriftAttachList list(db_);
  use(list);
  ASSERT_TRUE(attach(list, QStringLiteral("Договор"), writeFile(QStringLiteral("e.txt"), "първо")));
  ASSERT_TRUE(attach(list, QStringLiteral("Снимка"), writeFile(QStringLiteral("e.txt"), "снимка")));
  int modified = 0;
  // Set only after both attaches, so the counter covers nothing but the edits.
  list.OnModify = [&] { ++modified; };
  QString editedFile;
  // The opener that edits: writes the file and leaves a later time on it.
  SetCommandRunner([&](const QString& program, const QStringList& args) {
    EXPECT_EQ(program, QStringLiteral("xdg-open"));
    editedFile = args.last();
    QFile f(editedFile);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("второ");
    f.flush();
    // Five seconds ahead is a later time than the one the file was written with, even where the
    // file system keeps times coarsely.
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    return 0;
  });
  ASSERT_TRUE(list.dsetAttach->locate(QStringLiteral("Name"), QStringLiteral("Договор")));
  ASSERT_TRUE(list.EditFile());
  EXPECT_TRUE(QFileInfo(editedFile).fileName().endsWith(QLatin1String("_e.txt")));
  EXPECT_TRUE(waitFor([&] { return modified > 0; }, 8000));
  EXPECT_EQ(storedInflated(QStringLiteral("Договор")), QByteArray("второ"));
  // The opener that only looks.
  SetCommandRunner([&](const QString&, const QStringList& args) {
    // Both rows carry a file named e.txt and the first edit is still open, so its temporary file
    // still occupies its name.
    EXPECT_NE(args.last(), editedFile) << "a second edit of the same name gets a free name";
    return 0;
  });
  ASSERT_TRUE(list.dsetAttach->locate(QStringLiteral("Name"), QStringLiteral("Снимка")));
  ASSERT_TRUE(list.EditFile());
  // Nothing is expected to happen, so there is no condition to wait for: the worker gets a fixed
  // time, then one round of events would run any store it had queued.
  QThread::msleep(1500);
  QCoreApplication::processEvents();
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(storedInflated(QStringLiteral("Снимка")), QByteArray("снимка"));
  list.StopEdits();
  EXPECT_FALSE(QFileInfo::exists(editedFile)) << "the temporary file is deleted";
}

TEST_P(DriftAttach, ASaveJustBeforeThePaneClosesIsStoredBeforeTheFileGoes)
{
  // Closed through StopEdits and through the list's end alike.
  for (const bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "list destroyed" : "StopEdits");
    const QString row = destroyed ? QStringLiteral("Снимка") : QStringLiteral("Договор");
    int modified = 0;
    // Declared outside the inner block because they are checked after the list is gone, and
    // OnModify may still count while it is being destroyed.
    QString file;
    {
      TDriftAttachList list(db_);
      use(list);
      ASSERT_TRUE(attach(list, row, writeFile(QStringLiteral("k.txt"), "старо")));
      list.OnModify = [&] { ++modified; };
      // The opener only looks; the user saves afterwards.
      SetCommandRunner([&](const QString&, const QStringList& args) {
        file = args.last();
        return 0;
      });
      ASSERT_TRUE(list.dsetAttach->locate(QStringLiteral("Name"), row));
      ASSERT_TRUE(list.EditFile());
      ASSERT_EQ(list.Edits().size(), 1u);
      // A minute is far longer than the block lasts, so a store that waits for this time cannot
      // come before the close, and the close itself has to do it.
      list.Edits().front()->StableMs = 60000;
      {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ново");
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
      }
      // Time for the worker to see the change, none for its queued call.
      QThread::msleep(200);
      if (!destroyed)
        list.StopEdits();
    }
    EXPECT_EQ(storedInflated(row), QByteArray("ново"));
    EXPECT_FALSE(QFileInfo::exists(file)) << "the temporary file is deleted";
    QCoreApplication::processEvents();
    // Destroying the list may or may not notify, so that pass only rules out a second store; after
    // StopEdits the count must be exactly one.
    EXPECT_LE(modified, 1) << "stored once";
    if (!destroyed) {
      EXPECT_EQ(modified, 1);
    }
  }
}

TEST_P(DriftAttach, ASaveThatLeavesTheFilesTimeAsWrittenIsStillStored)
{
  // A save within the file system's clock tick of the write (or by a program
  // that keeps the time) leaves the modification time as it was: the content
  // tells. Same length and another length alike.
  for (const QByteArray& saved : {QByteArray("СТАРО"), QByteArray("ново")}) {
    SCOPED_TRACE(saved.toStdString());
    TDriftAttachList list(db_);
    use(list);
    ASSERT_TRUE(attach(list, QStringLiteral("Договор"), writeFile(QStringLiteral("t.txt"), "старо")));
    int modified = 0;
    list.OnModify = [&] { ++modified; };
    QString file;
    SetCommandRunner([&](const QString&, const QStringList& args) {
      file = args.last();
      return 0;
    });
    ASSERT_TRUE(list.dsetAttach->locate(QStringLiteral("Name"), QStringLiteral("Договор")));
    ASSERT_TRUE(list.EditFile());
    // Taken before the file is opened for writing, then put back after the save, so the edit sees
    // the very time it started with. The assertion below confirms that the file system kept it.
    const QDateTime written = QFileInfo(file).fileTime(QFileDevice::FileModificationTime);
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(saved);
      f.flush();
      ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(file).fileTime(QFileDevice::FileModificationTime), written);
    // No events are pumped between the save and this call, so the close has to find the change by
    // itself.
    list.StopEdits();
    EXPECT_EQ(storedInflated(QStringLiteral("Договор")), saved);
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(shown().empty());
  }
}

// The last store of an edit fails (the table out of reach, as with a locked
// database or a dropped connection): the error names the file, and the file,
// the only copy of the user's work, outlives the pane. Once the table is
// back, a store that succeeds lets the file go as usual.
TEST_P(DriftAttach, AnEditWhoseStoreFailsKeepsItsFileAndSaysWhereItIs)
{
  QString file;
  {
    TDriftAttachList list(db_);
    use(list);
    ASSERT_TRUE(attach(list, QStringLiteral("Договор"), writeFile(QStringLiteral("s.txt"), "старо")));
    SetCommandRunner([&](const QString&, const QStringList& args) {
      file = args.last();
      return 0;
    });
    ASSERT_TRUE(list.dsetAttach->locate(QStringLiteral("Name"), QStringLiteral("Договор")));
    ASSERT_TRUE(list.EditFile());
    list.Edits().front()->StableMs = 60000;
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("работа на потребителя");
    }
    // Renaming makes every store fail while the rows survive, so the old content can be checked
    // once the name is restored.
    RunSql(db_, QStringLiteral("ALTER TABLE \"Zorv_Attach\" RENAME TO \"Zorv_Attach_Away\""));
    ScriptedAnswers::push(mrOk);
    list.StopEdits();
    ASSERT_EQ(shown().size(), 1u) << "told once";
    EXPECT_TRUE(shown().front().text.contains(QDir::toNativeSeparators(file))) << shown().front().text.toStdString();
  }
  EXPECT_EQ(readFile(file), QByteArray("работа на потребителя")) << "the file is kept after the pane is gone";
  RunSql(db_, QStringLiteral("ALTER TABLE \"Zorv_Attach_Away\" RENAME TO \"Zorv_Attach\""));
  EXPECT_EQ(storedInflated(QStringLiteral("Договор")), QByteArray("старо"));
  // The list leaves this file behind on purpose, so the test removes it and then its folder; rmdir
  // succeeds only on an empty one.
  QFile::remove(file);
  QDir().rmdir(QFileInfo(file).path());
}

// A stored file is given back only within the bound of its decompression: a
// larger file is refused when it is attached, and an edit that grows the file
// past it is not stored, with the reason; the row keeps what it had, and the
// edited file is kept. The bound is the pane's, set here to kBound so that
// the edit's check of the file reads little; the program's own is
// MaxInflatedSize.
TEST_P(DriftAttach, AFileTooLargeToBeGivenBackIsRefusedWhenItIsStored)
{
  // 8 << 20 is 8388608 bytes, the "8 MB" of the message, and one and a half times that is
  // 12582912, clearly past the bound.
  constexpr qint64 kBound = 8LL << 20;
  constexpr qint64 kLarge = kBound * 3 / 2;
  const QString bound = QStringLiteral("е по-голям от 8 MB и не може да бъде съхранен.");
  const auto makeLarge = [](const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kLarge)); // sparse: nothing is written
  };
  QString edited;
  {
    TDriftAttachList list(db_);
    // The default is checked before it is replaced, so the small bound used below cannot hide a
    // change of the program's own.
    EXPECT_EQ(list.FileBound, MaxInflatedSize);
    list.FileBound = kBound;
    use(list);
    ASSERT_TRUE(attach(list, QStringLiteral("Договор"), writeFile(QStringLiteral("s.txt"), "старо")));
    const QString large = QDir(folder_).filePath(QStringLiteral("голям.bin"));
    makeLarge(large);
    shown().clear();
    ScriptedAnswers::push(mrOk);
    // The row already holds s.txt, so the refusal must keep both the old name and the old content.
    EXPECT_FALSE(attach(list, QStringLiteral("Договор"), large));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown().front().text, QStringLiteral("Възникнала е грешка при закачане на файл."));
    EXPECT_TRUE(shown().front().details.contains(bound)) << shown().front().details.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT FileName FROM \"Zorv_Attach\" WHERE Name = 'Договор'")),
              QStringList{QStringLiteral("s.txt")});
    EXPECT_EQ(storedInflated(QStringLiteral("Договор")), QByteArray("старо"));

    SetCommandRunner([&](const QString&, const QStringList& args) {
      edited = args.last();
      return 0;
    });
    ASSERT_TRUE(list.dsetAttach->locate(QStringLiteral("Name"), QStringLiteral("Договор")));
    ASSERT_TRUE(list.EditFile());
    list.Edits().front()->StableMs = 60000;
    // Opening for writing truncates, so the edited text is replaced by 12 MB of zeros; only the
    // close then finds the file too large.
    makeLarge(edited);
    shown().clear();
    ScriptedAnswers::push(mrOk);
    list.StopEdits();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_TRUE(shown().front().text.contains(QDir::toNativeSeparators(edited))) << shown().front().text.toStdString();
    EXPECT_TRUE(shown().front().details.contains(bound)) << shown().front().details.toStdString();
  }
  EXPECT_EQ(QFileInfo(edited).size(), kLarge) << "the edited file is kept";
  EXPECT_EQ(storedInflated(QStringLiteral("Договор")), QByteArray("старо"));
  QFile::remove(edited);
  QDir().rmdir(QFileInfo(edited).path());
}

TEST_P(DriftAttach, AVanishedRowIsReportedAndAFailingOpenerDeletesTheFile)
{
  TDriftAttachList list(db_);
  use(list);
  ASSERT_TRUE(attach(list, QStringLiteral("Договор"), writeFile(QStringLiteral("x.txt"), "x")));
  int modified = 0;
  list.OnModify = [&] { ++modified; };
  QString file;
  SetCommandRunner([&](const QString&, const QStringList& args) {
    file = args.last();
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::Append));
    f.write("y");
    // Written before the time is set: a write at the close would set the
    // time to the close's, within the file system's clock tick of the first
    // write on a fast file system, and the worker would not see the change.
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    return 0;
  });
  ASSERT_TRUE(list.EditFile());
  // The row goes before any events are processed, so the store queued by the worker finds nothing
  // to update when waitFor lets it run.
  RunSql(db_, QStringLiteral("DELETE FROM \"Zorv_Attach\" WHERE Name = 'Договор'"));
  ScriptedAnswers::push(mrOk);
  EXPECT_TRUE(waitFor([] { return !ScriptedAnswers::answered().isEmpty(); }, 8000));
  EXPECT_EQ(ScriptedAnswers::answered(), QStringList{QStringLiteral("Не е открит записът за модификация!")});
  EXPECT_EQ(modified, 0);
  list.StopEdits();

  // An opener that cannot start: its error, and the file is gone.
  ASSERT_TRUE(list.dsetAttach->locate(QStringLiteral("Name"), QStringLiteral("Снимка")));
  RunSql(db_, QStringLiteral("UPDATE \"Zorv_Attach\" SET FileName = 'z.txt' WHERE Name = 'Снимка'"));
  SetCommandRunner([&](const QString&, const QStringList& args) {
    file = args.last();
    return 1;
  });
  ScriptedAnswers::push(mrOk);
  EXPECT_FALSE(list.EditFile());
  // The only logged error is the opener's: the report of the vanished row was a message box and
  // did not go through the error hook.
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_TRUE(list.Edits().empty());
}

TEST(EditAttachNames, TemporaryNamesAreBaseNamesAndNeverClash)
{
  const QString folder = TestSupport::newTempFolder();
  const QDateTime at(QDate(2026, 3, 9), QTime(8, 5, 7));
  // Backslashes count as folder separators on this platform too, and the fixed time gives the
  // prefix 20260309_080507.
  EXPECT_EQ(QFileInfo(TEditAttachThread::TemporaryName(folder, QStringLiteral("..\\..\\a.docx"), at)).fileName(),
            QStringLiteral("20260309_080507_a.docx"));
  const QString first = TEditAttachThread::TemporaryName(folder, QStringLiteral("a.tar.gz"), at);
  // Creating the file takes the name, so the second call for the same second must choose another.
  // The number goes before the first dot: a.tar.gz becomes a_2.tar.gz, with the whole extension
  // kept.
  QFile(first).open(QIODevice::WriteOnly);
  const QString second = TEditAttachThread::TemporaryName(folder, QStringLiteral("a.tar.gz"), at);
  EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("20260309_080507_a_2.tar.gz"));
  // ".." leaves no usable base name, so "file" takes its place.
  EXPECT_EQ(QFileInfo(TEditAttachThread::TemporaryName(folder, QStringLiteral(".."), at)).fileName(),
            QStringLiteral("20260309_080507_file"));
}

// The backend's name becomes the suffix of each test's name in place of a bare index, so a failure
// shows which database it came from.
INSTANTIATE_TEST_SUITE_P(Backends, DriftAttach, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace DriftAttachTest
