#pragma once
// Reads a written file with LibreOffice (headless; the test command installs
// Debian's word processor and spreadsheet without their windows), so tests
// check what an office program makes of it: the text of an RTF file, the
// cells of an .xlsx or .ods file as comma-separated values.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace LibreOfficeRead {

// A user profile as LibreOffice sets it up at its first start (which takes
// it seconds), made once per run in the run's shared folder: each conversion
// starts from a copy of its own. Empty when none could be made (the
// conversion then sets up its profile itself).
inline QString preparedProfile(const QString& program)
{
  const QString prepared = TestSupport::runSharedFolder() + QStringLiteral("/libreoffice-profile");
  if (QFileInfo::exists(prepared + QStringLiteral("/user")))
    return prepared;
  QTemporaryDir work;
  if (!work.isValid())
    return QString();
  const QString profile = work.filePath(QStringLiteral("profile"));
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, {QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                          QStringLiteral("--headless"), QStringLiteral("--norestore"),
                          QStringLiteral("--terminate_after_init")});
  if (!process.waitForFinished(240000) || process.exitCode() != 0 || !QFileInfo::exists(profile + QStringLiteral("/user")))
    return QString();
  // Renamed into place whole; when another case put one there meanwhile,
  // the rename fails and that one is used.
  QDir().rename(profile, prepared);
  return QFileInfo::exists(prepared + QStringLiteral("/user")) ? prepared : QString();
}

// The files LibreOffice makes of files in format ("txt", "pdf", or a filter
// with its options, "csv:Text - txt - csv (StarCalc):44,34,76"), in one start
// of it (each start costs it seconds): each put in outFolder under its
// file's name with the format's extension, in the order of files (so no two
// files may differ in their extensions alone). Empty, with a failure, when
// LibreOffice is missing or a conversion fails.
// Every call has a profile of its own, a copy of the prepared one, so
// conversions that run at the same time (parallel tests) never share one.
inline QStringList convertAll(const QStringList& files, const QString& format, const QString& outFolder)
{
  const QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (program.isEmpty()) {
    ADD_FAILURE() << "LibreOffice (soffice) is not installed; scripts/install-deps.sh installs it";
    return {};
  }
  QTemporaryDir work;
  if (!work.isValid()) {
    ADD_FAILURE() << "no folder for LibreOffice: " << work.errorString().toStdString();
    return {};
  }
  // The inputs under plain names, so no path or name of the test reaches
  // LibreOffice's own reading of its arguments.
  const QString out = work.filePath(QStringLiteral("out"));
  if (!QDir().mkpath(out)) {
    ADD_FAILURE() << "no folder for LibreOffice's output";
    return {};
  }
  QStringList inputs;
  for (const QString& file : files) {
    inputs << work.filePath(QStringLiteral("in%1.").arg(inputs.size()) + QFileInfo(file).suffix());
    if (!QFile::copy(file, inputs.last())) {
      ADD_FAILURE() << "cannot copy " << file.toStdString() << " for LibreOffice";
      return {};
    }
  }
  const QString prepared = preparedProfile(program);
  if (!prepared.isEmpty() && !TestSupport::copyFolder(prepared, work.filePath(QStringLiteral("profile")))) {
    ADD_FAILURE() << "cannot copy the prepared LibreOffice profile " << prepared.toStdString();
    return {};
  }
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, QStringList{QStringLiteral("-env:UserInstallation=") +
                                         QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded),
                                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                                     format, QStringLiteral("--outdir"), out} +
                             inputs);
  const bool finished = process.waitForFinished(240000);
  const QString extension = format.section(QLatin1Char(':'), 0, 0);
  const QByteArray output = process.readAll();
  QStringList targets;
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString made = out + QStringLiteral("/in%1.").arg(i) + extension;
    if (!finished || process.exitCode() != 0 || !QFileInfo::exists(made)) {
      ADD_FAILURE() << "LibreOffice did not convert " << files[i].toStdString() << " to " << format.toStdString() << ": "
                    << output.toStdString();
      return {};
    }
    const QString target = QDir(outFolder).filePath(QFileInfo(files[i]).completeBaseName() + QLatin1Char('.') + extension);
    if (targets.contains(target)) {
      ADD_FAILURE() << "two files convert to " << target.toStdString();
      return {};
    }
    QFile::remove(target);
    if (!QFile::rename(made, target) && !QFile::copy(made, target)) {
      ADD_FAILURE() << "cannot put the converted file at " << target.toStdString();
      return {};
    }
    targets << target;
  }
  return targets;
}

// The file LibreOffice makes of file in format, as convertAll does.
inline QString convert(const QString& file, const QString& format, const QString& outFolder)
{
  return convertAll({file}, format, outFolder).value(0);
}

// The text of a UTF-8 file LibreOffice made of file (an empty text when it
// made none).
inline QString convertedText(const QString& file, const QString& format, const QString& outFolder)
{
  QFile converted(convert(file, format, outFolder));
  return converted.open(QIODevice::ReadOnly) ? QString::fromUtf8(converted.readAll()) : QString();
}

// The first sheet of each spreadsheet as LibreOffice reads and computes it
// (formulas give their values, numbers as their formats show them): one
// line a row, the cells parted by ",", texts in double quotes; all read in
// one start of LibreOffice (convertAll), in the order of files.
inline QList<QStringList> sheetLinesOfAll(const QStringList& files, const QString& outFolder)
{
  const QStringList converted = convertAll(files, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), outFolder); // UTF-8
  QList<QStringList> sheets;
  for (qsizetype i = 0; i < files.size(); ++i) {
    QFile file(converted.value(i));
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines)
      if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    sheets << lines;
  }
  return sheets;
}

// The first sheet of a spreadsheet as sheetLinesOfAll reads it.
inline QStringList sheetLines(const QString& file, const QString& outFolder) { return sheetLinesOfAll({file}, outFolder).value(0); }

} // namespace LibreOfficeRead
