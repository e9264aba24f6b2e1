// update-pack: prepares an update folder for the updater Update.
//   update-pack --program <executable> --caption <caption> --date <DDMMYYYY>
//               [--name <ProgramName>] [--version <major.minor>] [--extra <file>]...
//               [--updater <Update>] <empty folder>
#include "UpdatePack.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Turns the command line into a TUpdatePackRequest and hands it to MakeUpdatePack, which checks
// the pack's content. The exit code is 0 when the folder was written, 1 with the error's text on
// stderr when MakeUpdatePack refused or failed, and 2 when the command line itself cannot be used.
int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Prepares an update folder for the updater Update."));
  parser.addHelpOption();
  const QCommandLineOption program(QStringLiteral("program"), QStringLiteral("The new executable."), QStringLiteral("file"));
  const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("ProgramName (default: the executable's name)."),
                                QStringLiteral("name"));
  const QCommandLineOption caption(QStringLiteral("caption"), QStringLiteral("ProgramCaption."), QStringLiteral("text"));
  const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("The date as DDMMYYYY."), QStringLiteral("digits"));
  const QCommandLineOption version(QStringLiteral("version"),
                                   QStringLiteral("major.minor (default: the executable's version marker)."),
                                   QStringLiteral("version"));
  const QCommandLineOption extra(QStringLiteral("extra"), QStringLiteral("A further file (repeatable)."),
                                 QStringLiteral("file"));
  const QCommandLineOption updater(QStringLiteral("updater"),
                                   QStringLiteral("The updater to put in the folder, with its shared library."),
                                   QStringLiteral("file"));
  parser.addOptions({program, name, caption, date, version, extra, updater});
  parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The update folder to write (empty or missing)."));
  // process ends the program itself on --help or an unknown option, so the code below runs with a
  // parsed command line.
  parser.process(app);
  TUpdatePackRequest request;
  request.program = parser.value(program);
  request.programName = parser.value(name);
  request.caption = parser.value(caption);
  bool dateOk = false;
  // A leading zero is lost in the number: 01022024 becomes 1022024, and MakeUpdatePack pads it to
  // eight digits again. Without --date the empty text fails the conversion, which leads to the
  // help below.
  request.pdt = parser.value(date).toInt(&dateOk);
  request.extras = parser.values(extra);
  request.updater = parser.value(updater);
  // Without --version both numbers keep the request's default -1, for which MakeUpdatePack takes
  // the executable's marker. A negative number given here is refused, as it would pass for that
  // default.
  if (parser.isSet(version)) {
    const QStringList parts = parser.value(version).split(QLatin1Char('.'));
    bool a = false;
    bool b = parts.size() == 2;
    request.masterVersion = parts.value(0).toInt(&a);
    // value gives an empty text for a missing part, so "3" alone fails this conversion.
    request.detailVersion = parts.value(1).toInt(&b);
    if (!a || !b || request.masterVersion < 0 || request.detailVersion < 0) {
      std::fprintf(stderr, "update-pack: the version must be major.minor\n");
      return 2;
    }
  }
  if (parser.positionalArguments().size() != 1 || request.program.isEmpty() || !dateOk) {
    // showHelp ends the process, so constFirst below has its one folder.
    parser.showHelp(2);
  }
  const QString error = MakeUpdatePack(request, parser.positionalArguments().constFirst());
  if (!error.isEmpty()) {
    std::fprintf(stderr, "update-pack: %s\n", qPrintable(error));
    return 1;
  }
  return 0;
}
