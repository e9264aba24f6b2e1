/*
 * Checks how an application file is named, written and read back. Documents are compared through
 * canonical on both sides rather than as raw text, and the tests that touch the disk work in a
 * folder from newTempFolder.
 */
#include "ApplicationFiles.h"
#include "ApplicationsTestSupport.h"
#include "GlobalUXml.h"
#include "QorException.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

TEST(ApplicationFiles, ProposedNameCarriesKindDateAndTime)
{
  // Month 3 and second 7 are padded to 03 and 07, but kind 9 stays one digit.
  EXPECT_EQ(ApplicationFileProposedName(9, QDateTime(QDate(2021, 3, 15), QTime(14, 25, 7))),
            QStringLiteral("Pril9_20210315_142507"));
  EXPECT_EQ(ApplicationFileProposedName(11, QDateTime(QDate(2025, 9, 9), QTime(0, 0, 0))),
            QStringLiteral("Pril11_20250909_000000"));
}

TEST(ApplicationFiles, WrittenFileIsUtf8AndReadsBack)
{
  const QString path = TestSupport::newTempFolder() + QStringLiteral("/Pril10.xml");
  const QString xml = QStringLiteral("<Pril10><Cert CertFlag=\"1\" Note=\"„Алфа“ &amp; &lt;Бета&gt;\"/></Pril10>");
  // The second pass overwrites the first pass's file, and both texts must read back as the same
  // document.
  for (const QString& text : {xml, PrepareTextForXML(xml)}) {
    WriteApplicationFile(path, text);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Looks at the raw bytes because a writer and reader sharing another encoding would still
    // agree with each other.
    EXPECT_TRUE(bytes.contains(QStringLiteral("Алфа").toUtf8()));
    EXPECT_EQ(canonical(ReadApplicationFile(path)), canonical(xml));
  }
}

TEST(ApplicationFiles, TextThatIsNotXmlWritesNothingAndKeepsTheOldFile)
{
  const QString folder = TestSupport::newTempFolder();
  EXPECT_THROW(WriteApplicationFile(folder + QStringLiteral("/new.xml"), QStringLiteral("<Pril9>")), EQorException);
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/new.xml")));
  const QString old = folder + QStringLiteral("/old.xml");
  WriteApplicationFile(old, QStringLiteral("<Pril9 A=\"1\"/>"));
  // A valid file must already be there, so that truncating it before the text is checked would
  // show.
  EXPECT_THROW(WriteApplicationFile(old, QStringLiteral("not xml")), EQorException);
  EXPECT_EQ(canonical(ReadApplicationFile(old)), canonical(QStringLiteral("<Pril9 A=\"1\"/>")));
}

TEST(ApplicationFiles, ReadingAFileThatIsNotXmlFails)
{
  const QString path = TestSupport::newTempFolder() + QStringLiteral("/bad.xml");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<Pril9><Cert>");
  // Flushes the buffered text; otherwise the read could fail on an empty file instead of on the
  // unclosed elements.
  file.close();
  EXPECT_THROW(ReadApplicationFile(path), EQorException);
  // A missing file raises the same exception type as malformed content.
  EXPECT_THROW(ReadApplicationFile(path + QStringLiteral(".none")), EQorException);
}

} // namespace
