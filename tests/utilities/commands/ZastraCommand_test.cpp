#include "ZastraCommand.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "TestSupport.h"

namespace ZastraCommandTest {

// A prompt that answers from a list and keeps the labels it was asked with;
// an answer of nullopt stands for Cancel.
struct ScriptedPrompt {
  QList<std::optional<QString>> answers;
  QStringList labels;
  ZastraPrompt prompt()
  {
    return [this](const QString& label) -> std::optional<QString> {
      labels << label;
      return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    };
  }
};

TEST(ZastraCommand, ExpandsDatesAndAskedPlaceholders)
{
  struct Case {
    const char* line;
    QList<std::optional<QString>> answers;
    const char* expected; // nullptr: nothing is run
    QStringList labels;
  };
  const QList<Case> cases = {
      {"zip arhiv_%D", {}, "zip arhiv_07_04_2025", {}},
      {"copy b%d.txt", {}, "copy b070425.txt", {}},
      {"cp %f dest", {QStringLiteral("x")}, "cp x dest", {QStringLiteral("Въведете стойност за %f:")}},
      {"echo 100%", {QStringLiteral("!")}, "echo 100!", {QStringLiteral("Въведете стойност за %:")}},
      {"cp %f dest", {std::nullopt}, nullptr, {QStringLiteral("Въведете стойност за %f:")}},
      // A typed value holding a placeholder is filled in turn.
      {"tar %a", {QStringLiteral("%D.tar")}, "tar 07_04_2025.tar", {QStringLiteral("Въведете стойност за %a:")}},
      {"ls", {}, "ls", {}},
  };
  for (const Case& c : cases) {
    ScriptedPrompt p{c.answers, {}};
    const std::optional<QString> result = ExpandCommand(QString::fromUtf8(c.line), QDate(2025, 4, 7), p.prompt());
    if (c.expected) {
      ASSERT_TRUE(result.has_value()) << c.line;
      EXPECT_EQ(*result, QString::fromUtf8(c.expected)) << c.line;
    } else {
      EXPECT_FALSE(result.has_value()) << c.line;
    }
    EXPECT_EQ(p.labels, c.labels) << c.line;
  }
}

TEST(ZastraCommand, TypedTextNeverBecomesAnotherCommand)
{
  const ZastraLaunch launch = SplitZastraCommand(QStringLiteral("cp a; rm -rf ~ dest"), QStringLiteral("/f"));
  EXPECT_EQ(launch.program, QStringLiteral("cp"));
  EXPECT_EQ(launch.arguments, (QStringList{"a;", "rm", "-rf", "~", "dest"}));
  EXPECT_EQ(launch.folder, QStringLiteral("/f"));
  EXPECT_EQ(SplitZastraCommand(QStringLiteral("\"my prog\" 'a b' c|d"), QString()).arguments,
            (QStringList{"'a", "b'", "c|d"}));
}

// A script that writes its arguments one per line into args.txt and its
// environment into env.txt, in the folder it runs in.
QString ArgumentPrinter(const QString& folder)
{
  const QString script = QDir(folder).filePath(QStringLiteral("print-args.sh"));
  QFile file(script);
  if (!file.open(QIODevice::WriteOnly))
    return QString();
  file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\nenv > env.txt\n");
  file.close();
  file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  return script;
}

QStringList LinesOf(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return {QStringLiteral("<missing>")};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The stored line is split before the typed values are filled: each value is
// the one argument it was typed for, and the started program gets no
// password of this process's environment.
TEST(ZastraCommand, ATypedValueIsOneArgumentAndNoSecretReachesTheProgram)
{
  const QString folder = TestSupport::newTempFolder();
  const QString script = ArgumentPrinter(folder);
  ASSERT_FALSE(script.isEmpty());
  qputenv("PGPASSWORD", "pg-secret");
  qputenv("HARVANE_HOST_PASSWORD", "host-secret");
  struct Case {
    QString line;
    QString typed;
    QStringList arguments;
  };
  const QList<Case> cases = {
      {script + QStringLiteral(" %f"), QStringLiteral("My File.txt"), {QStringLiteral("My File.txt")}},
      {script + QStringLiteral(" \"%f\" end"), QStringLiteral("a\" --evil \"b"),
       {QStringLiteral("a\" --evil \"b"), QStringLiteral("end")}},
      {script + QStringLiteral(" -cf arhiv_%D.tar %p"), QStringLiteral("x --checkpoint=1 --checkpoint-action=exec=sh"),
       {QStringLiteral("-cf"), QStringLiteral("arhiv_07_04_2025.tar"),
        QStringLiteral("x --checkpoint=1 --checkpoint-action=exec=sh")}},
      // A "-" inside a word, or after the line's own option, is no option.
      {script + QStringLiteral(" out_%N.zip"), QStringLiteral("-2024"), {QStringLiteral("out_-2024.zip")}},
      {script + QStringLiteral(" --offset=%M"), QStringLiteral("-1"), {QStringLiteral("--offset=-1")}},
  };
  for (const Case& c : cases) {
    ScriptedPrompt p{{c.typed}, {}};
    const std::optional<ZastraLaunch> launch = FillZastraCommand(c.line, folder, QDate(2025, 4, 7), p.prompt());
    ASSERT_TRUE(launch.has_value()) << c.line.toStdString();
    ASSERT_TRUE(RunAndWait(*launch)) << c.line.toStdString();
    EXPECT_EQ(LinesOf(QDir(folder).filePath(QStringLiteral("args.txt"))), c.arguments) << c.line.toStdString();
    const QStringList environment = LinesOf(QDir(folder).filePath(QStringLiteral("env.txt")));
    EXPECT_FALSE(environment.join(QLatin1Char('\n')).contains(QStringLiteral("secret")));
    EXPECT_TRUE(environment.contains(QStringLiteral("PATH=") + qEnvironmentVariable("PATH")));
  }
  qunsetenv("PGPASSWORD");
  qunsetenv("HARVANE_HOST_PASSWORD");
  ScriptedPrompt cancelled{{std::nullopt}, {}};
  EXPECT_FALSE(FillZastraCommand(QStringLiteral("cp %f dest"), folder, QDate(2025, 4, 7), cancelled.prompt()));
}

TEST(ZastraCommand, RunsInTheGivenFolderAndLeavesTheOwnFolder)
{
  const QString folder = TestSupport::newTempFolder();
  const QString own = QDir::currentPath();
  ASSERT_TRUE(RunAndWait(SplitZastraCommand(QStringLiteral("touch made-here"), folder)));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("made-here"))));
  EXPECT_EQ(QDir::currentPath(), own);
  // No shell reads the line: "; rm made-here" are more files for touch, not a second command.
  ASSERT_TRUE(RunAndWait(SplitZastraCommand(QStringLiteral("touch a; rm made-here"), folder)));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("a;"))));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("rm"))));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("made-here"))));
  EXPECT_FALSE(RunAndWait(SplitZastraCommand(QStringLiteral("no-such-program-here x"), folder)));
  EXPECT_FALSE(RunAndWait(SplitZastraCommand(QStringLiteral("   "), folder)));
}

} // namespace ZastraCommandTest
