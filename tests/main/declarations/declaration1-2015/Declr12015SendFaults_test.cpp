// A send of one file whose export folder turns read-only right after the
// file took its name: the batch is sent, and what the folder would not let
// go (the hidden copy of the file from before) is named and left to the
// send's journal, which the company's next opening finishes; a file written
// again names it.
#include "Declr12015Batches.h"

#include "AgencyFileWriter.h"
#include "DataModules.h"
#include "Declr12015Writer.h"
#include "FolderTurningReadOnly.h"
#include "Declr12015Fixture.h"
#include "GlobalUFiles.h"
#include "SqlHelpers.h"

#include <QDir>
#include <QFileInfo>


namespace Declr12015SendFaultsTest {

class Declr12015SendFaults : public Declr12015Company {
protected:
  void SetUp() override
  {
    Declr12015Company::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    if (!folder.mount(exportFolder)) {
      GTEST_SKIP() << "no mount namespace here for a folder that turns read-only";
    }
  }
  void TearDown() override
  {
    SetAgencyInstallObserver({});
    folder.unmount();
    Declr12015Company::TearDown();
  }
  void readOnly(bool on) const { folder.readOnly(on); }
  // A case of its own: a fresh company and folder with one row to send, and
  // with OldFile an older batch's file at the name, given up with Yes.
  void startCase(bool oldFile)
  {
    TearDown();
    SetUp();
    ASSERT_TRUE(folder.mounted());
    addRow(richRow(2019));
    if (oldFile) {
      QFile old(target());
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("batch 0\r\n");
      old.close();
      ScriptedAnswers::push(mrYes);
    }
  }
  Declr12015SendSteps steps()
  {
    Declr12015SendSteps s;
    s.checkRows = [] { return true; };
    s.sendDate = [] { return QDate(2020, 2, 5); };
    return s;
  }
  QString target() const { return exportFile(QStringLiteral("EMPL2019.TXT")); }
  static QString companyFolder() { return QFileInfo(db().databaseName()).absolutePath(); }
  QStringList hiddenFiles() const
  {
    QStringList hidden;
    for (const QString& folder : {exportFolder, companyFolder()})
      for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(QLatin1Char('.')))
          hidden << name;
    return hidden;
  }
  FolderTurningReadOnly folder;
};

TEST_F(Declr12015SendFaults, AFolderThatTurnsReadOnlyAfterTheFileTookItsNameIsPutInOrderAtTheNextOpening)
{
  struct Case {
    const char* what;
    bool oldFile; // the name holds an older batch's file, given up with Yes
  };
  const Case cases[] = {{"an old file at the name", true}, {"a free name", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(startCase(c.oldFile));
    SetAgencyInstallObserver([this](const QString&) { readOnly(true); });
    QuietProcessingMessage.clear();
    const DeclrSendResult r = SendDeclr12015(steps());
    SetAgencyInstallObserver({});
    const QString said = QuietProcessingMessage;
    EXPECT_EQ(r.outcome, SendOutcome::Sent) << said.toStdString();
    EXPECT_NE(readFile(target()), QByteArray("batch 0\r\n"));
    const QString left = DeclrLeftForLaterMessage({AgencyKeptCopyName(target(), ProcessFileTag(), 0)}, true);
    EXPECT_EQ(said.contains(left), c.oldFile) << said.toStdString();

    readOnly(false);
    QuietProcessingMessage.clear();
    CompanyOpened();
    EXPECT_TRUE(hiddenFiles().isEmpty()) << hiddenFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_NE(readFile(target()), QByteArray("batch 0\r\n"));
    EXPECT_EQ(QuietProcessingMessage.contains(QStringLiteral("Довършено е")), c.oldFile)
        << QuietProcessingMessage.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"Declr1_2015\" where \"Status\" = 1")).toInt(), 1);
  }
}

// A file written again (no send, no journal) through a folder that turns
// read-only right after the file took its name: the file is written, and
// the hidden copy of the file from before, which the folder would not let
// go, is named. Each road a file is written again by: the writers of a
// fixed name (InstallPreparedFileAndReport) and the declaration's own.
TEST_F(Declr12015SendFaults, AFileWrittenAgainNamesTheOldFileThatStayed)
{
  enum class Road { Prepared, Declr12015 };
  struct Case {
    const char* what;
    Road road;
    bool oldFile;
  };
  const Case cases[] = {
      {"a prepared file over an old one", Road::Prepared, true},
      {"a prepared file at a free name", Road::Prepared, false},
      {"the declaration's file over an old one", Road::Declr12015, true},
      {"the declaration's file at a free name", Road::Declr12015, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(startCase(c.oldFile));
    QuietProcessingMessage.clear();
    AgencyWriteResult r = AgencyWriteResult::Stopped;
    if (c.road == Road::Prepared) {
      AgencyPreparedFile prepared;
      ASSERT_TRUE(StartExportFile(prepared, QStringLiteral("EMPL2019.TXT")));
      prepared.result = prepared.file->write(1, [](int) { return QByteArray("batch 1"); });
      SetAgencyInstallObserver([this](const QString&) { readOnly(true); });
      r = InstallPreparedFileAndReport(prepared);
    } else {
      SetAgencyInstallObserver([this](const QString&) { readOnly(true); });
      r = WriteDeclr12015File(0);
    }
    SetAgencyInstallObserver({});
    const QString said = QuietProcessingMessage;
    EXPECT_EQ(r, AgencyWriteResult::Written) << said.toStdString();
    EXPECT_NE(readFile(target()), QByteArray("batch 0\r\n"));
    const QString kept = QDir::toNativeSeparators(AgencyKeptCopyName(target(), ProcessFileTag(), 0));
    EXPECT_EQ(QFileInfo::exists(kept), c.oldFile);
    EXPECT_EQ(said.contains(kept), c.oldFile) << said.toStdString();
    readOnly(false);
  }
}

} // namespace Declr12015SendFaultsTest
