// step_helper <updater folder> <installation folder> <stop>: runs the update
// of the updater folder into the installation folder, answering every
// message with OK, and kills itself (SIGKILL, as a power loss would stop it)
// before the file operation numbered <stop> (from 0; -1 runs to the end).
// Prints the names of the steps it passed; exits 0 after a successful update.
#include "GlobalUMessages.h"
#include "Updater.h"

#include <QApplication>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  if (argc != 4) {
    return 2;
  }
  const QStringList args = QApplication::arguments();
  TStoppingFileOps ops(args.at(3).toInt());
  // The notice of a program missing beside the updater, the folder choice,
  // then OK for every message.
  ScriptedAnswers::push(mrOk);
  ScriptedAnswers::pushText(args.at(2));
  for (int i = 0; i < 10; ++i) {
    ScriptedAnswers::push(mrOk);
  }
  TUpdater updater(args.at(1), &ops);
  // The installation folder is asked only when it is not the updater's.
  if (!updater.Start()) {
    return 3;
  }
  return updater.RunUpdate() ? 0 : 1;
}
