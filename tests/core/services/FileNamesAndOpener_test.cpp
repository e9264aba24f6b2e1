// Names of whole files and paths made with values, and the desktop opener:
// a value never cuts or chooses a name, every legal name can be written, and
// the opener starts like every other program, without this process's
// passwords.

#include "GlobalUFiles.h"
#include "QorLinkLabel.h"
#include "TestSupport.h"
#include "ValueText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <optional>

#include <gtest/gtest.h>

namespace FileNamesAndOpenerTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// The folder's entries, hidden ones (temporary files) included.
QStringList Entries(const QString& folder)
{
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A name of 236 to 255 bytes is a legal name: it is written, and no
// temporary file stays. One byte more is refused for that reason.
TEST(WholeFileNames, EveryLegalLengthIsWrittenAndALongerOneNamesItsCause)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("lengths"));
  struct Case {
    QString name;
    bool written;
  };
  const QList<Case> cases = {
      {QString(232, QLatin1Char('a')) + S(".txt"), true},
      {QString(246, QLatin1Char('b')) + S(".txt"), true},
      {QString(251, QLatin1Char('c')) + S(".txt"), true},
      {QString(125, QChar(u'ж')) + S(".txt"), true}, // 254 bytes in UTF-8
      {QString(252, QLatin1Char('d')) + S(".txt"), false},
  };
  for (const Case& c : cases) {
    const QString path = folder + QLatin1Char('/') + c.name;
    const QString error = WriteFileReplacing(path, QByteArray("съдържание"));
    if (c.written) {
      EXPECT_TRUE(error.isEmpty()) << QFile::encodeName(c.name).size() << ": " << error.toStdString();
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), QByteArray("съдържание"));
    } else {
      EXPECT_TRUE(error.contains(S("името е по-дълго от 255 байта"))) << error.toStdString();
    }
  }
  EXPECT_EQ(Entries(folder).size(), 4) << Entries(folder).join(S(", ")).toStdString();
}

// A NUL would end the name where it stands: such a name is refused, nothing
// is written under the shorter name.
TEST(WholeFileNames, ANameWithNulIsRefused)
{
  const QString folder = TestSupport::newTempFolder(QStringLiteral("nul"));
  const QString error = WriteFileReplacing(folder + S("/отчет") + QChar(u'\0') + S("1.txt"), QByteArray("x"));
  EXPECT_TRUE(error.contains(S("NUL"))) << error.toStdString();
  EXPECT_TRUE(Entries(folder).isEmpty()) << Entries(folder).join(S(", ")).toStdString();
}

// Written text and values in turn, starting with written text; the values
// chosen by the person running the print when chosen, data otherwise.
TValueText Held(const QStringList& parts, bool chosen = false)
{
  TValueText held;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i % 2 == 0)
      held.appendWritten(parts.at(i));
    else
      held.appendValue(parts.at(i), chosen);
  }
  return held;
}

// A path made from a text and values: each value stays one plain name inside
// the folder the text writes; a value that would name the folder is refused.
// A value the person running the print chose stands as they gave it.
TEST(PathsWithValues, ValuesStayPlainNamesInsideTheWrittenFolder)
{
  struct Case {
    QStringList parts; // written text and values in turn, starting with written text
    std::optional<QString> path;
    bool chosen = false;
  };
  const QString firm = S("\"Агро\" ООД\" \"--x");
  const QList<Case> cases = {
      {{S("/d/out/"), S("../victim.txt")}, S("/d/out/.._victim.txt")},
      {{S("/d/out/"), S(".."), S("/x.txt")}, S("/d/out/__/x.txt")},
      {{S("/d/out/"), QString()}, S("/d/out/_")},
      {{S("/d/out/"), S("a") + QChar(u'\0') + S("b"), S(".pdf")}, S("/d/out/a_b.pdf")},
      {{S("/d/out/"), S("/etc/passwd")}, S("/d/out/_etc_passwd")},
      {{S("/d/"), S("a\\b"), S("/"), S("c"), S(".txt")}, S("/d/a_b/c.txt")},
      {{S(""), S("отчет"), S(".txt")}, S("отчет.txt")},
      {{S(""), S("/etc/passwd")}, std::nullopt},
      {{S(""), S("../x"), S("/y")}, std::nullopt},
      {{S(""), S("~"), S("/y")}, std::nullopt},
      {{S("/d/out/"), firm, S(".txt")}, S("/d/out/") + firm + S(".txt")},
      {{S(""), firm, S("/y.txt")}, firm + S("/y.txt")},
      {{S("/d/out/"), S("../../x"), S(".txt")}, S("/d/out/.._.._x.txt")},
      {{S("/d/out/"), S("../../x"), S("/y.txt")}, S("/d/out/.._.._x/y.txt")},
      {{S(""), S("../../x"), S("/y.txt")}, std::nullopt},
      {{S(""), S("../../x"), S("/y.txt")}, S("../../x/y.txt"), true},
      {{S("/d/out/"), S("../../x"), S("/y.txt")}, S("/d/out/../../x/y.txt"), true},
  };
  for (const Case& c : cases) {
    const TValueText held = Held(c.parts, c.chosen);
    QString error;
    const std::optional<QString> path = PathWithValues(held, held.written(), &error);
    EXPECT_EQ(path, c.path) << c.parts.join(S("|")).toStdString();
    EXPECT_EQ(error.isEmpty(), c.path.has_value()) << error.toStdString();
  }
}

TEST(PathsWithValues, AValueInAnAddressIsOneEncodedPieceAfterTheHost)
{
  struct Case {
    QStringList parts;
    std::optional<QString> address;
  };
  const QList<Case> cases = {
      {{S("https://srv.example/api/"), S("a/../b?x=1#f")}, S("https://srv.example/api/a%2F..%2Fb%3Fx%3D1%23f")},
      {{S("https://srv.example/q?id="), S("7&admin=1")}, S("https://srv.example/q?id=7%26admin%3D1")},
      {{S(""), S("https://other.example/")}, std::nullopt},
      {{S("https://"), S("other.example"), S("/x")}, std::nullopt},
      {{S("https://srv.example")}, S("https://srv.example")},
      // A value never makes a path segment "." or "..": the request would go
      // up the written path.
      {{S("https://srv.example/api/v1/"), S(".."), S("/admin")}, std::nullopt},
      {{S("https://srv.example/api/v1/"), S("..")}, std::nullopt},
      {{S("https://srv.example/api/"), S("."), S("/x")}, std::nullopt},
      {{S("https://srv.example/api/."), S("."), S("?q=1")}, std::nullopt},
      {{S("https://srv.example/api/%2E"), S("."), S("#f")}, std::nullopt},
      {{S("https://srv.example/api/"), S("..."), S("/x")}, S("https://srv.example/api/.../x")},
      {{S("https://srv.example/api/"), S("..x")}, S("https://srv.example/api/..x")},
      {{S("https://srv.example/api/x"), S(".."), S("/y")}, S("https://srv.example/api/x../y")},
      {{S("https://srv.example/q?p="), S("..")}, S("https://srv.example/q?p=..")},
      {{S("https://srv.example/q?p=x/"), S("..")}, S("https://srv.example/q?p=x/..")},
      {{S("https://srv.example/#a/"), S("..")}, S("https://srv.example/#a/..")},
      {{S("https://srv.example/api/../"), S("v2")}, S("https://srv.example/api/../v2")},
  };
  for (const Case& c : cases) {
    const TValueText held = Held(c.parts);
    EXPECT_EQ(AddressWithValues(held, held.written()), c.address) << c.parts.join(S("|")).toStdString();
  }
}

// The desktop opener (a recording script named xdg-open first on the search
// path) gets the file or the address as its one argument and an environment
// without PGPASSWORD, from ExecuteFile and from the link label alike.
TEST(DesktopOpener, StartsWithoutThePasswordsOfThisProcess)
{
  const QString bin = TestSupport::newTempFolder(QStringLiteral("opener"));
  const TestSupport::StartRecorder recorder(bin, QStringLiteral("xdg-open"));
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin) + ':' + path);
  qputenv("PGPASSWORD", "s3cret");
  qputenv("HARVANE_TEST_PLAIN", "plain");
  const QString file = TestSupport::newTempFolder(QStringLiteral("doc")) + S("/док.pdf");
  QFile made(file);
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.close();

  const int result = ExecuteFile(file, QString(), QString(), 1);
  const bool recorded = recorder.waitForRecord();
  const QStringList fromFile = recorder.arguments();
  const QStringList fileEnvironment = recorder.environment();
  QFile::remove(recorder.record);

  TQorLinkLabel label;
  label.setWebPage(S("https://srv.example/страница"));
  label.Click();
  const bool recordedLink = recorder.waitForRecord();
  const QStringList fromLink = recorder.arguments();
  const QStringList linkEnvironment = recorder.environment();

  qputenv("PATH", path);
  qunsetenv("PGPASSWORD");
  qunsetenv("HARVANE_TEST_PLAIN");
  EXPECT_EQ(result, 33);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(fromFile, QStringList{file});
  ASSERT_TRUE(recordedLink);
  EXPECT_EQ(fromLink, QStringList{QUrl(S("https://srv.example/страница")).toString(QUrl::FullyEncoded)});
  for (const QStringList& environment : {fileEnvironment, linkEnvironment}) {
    EXPECT_TRUE(environment.contains(S("HARVANE_TEST_PLAIN=plain"))) << environment.join(S(" ")).toStdString();
    EXPECT_FALSE(environment.filter(S("PGPASSWORD")).size()) << environment.join(S(" ")).toStdString();
  }
}

} // namespace FileNamesAndOpenerTest
