#pragma once
// Each case of a test program in a child process of its own, without
// loading the program again for every case.
//
// Loading a test program (the Qt libraries and the system's own) costs more
// than most cases take; CTest once started the program afresh for every
// case. Here the program is loaded once per part of its cases: for each case
// it forks, and the child does what a fresh process does in main() (its own
// temporary HOME and XDG folders, its QApplication) and runs that one case
// alone. The child starts from the state the program has before any case
// runs (the libraries loaded, GoogleTest's cases registered, and on the
// offscreen platform the QApplication made, see test_main.cpp), so no case
// sees what an earlier case left behind, as before.

#include <functional>
#include <optional>

namespace TestSupport {

// One part of a program's cases: the cases whose place in the program's list
// (counted from 0) leaves the remainder index when divided by count.
struct CaseShard {
  int index = 0;
  int count = 1;
};

// The option that names a part: --harvane_case_shard=<index>/<count>.
// Removes it from argv; nullopt without it. Exits with a message when it is
// malformed.
std::optional<CaseShard> takeCaseShardOption(int& argc, char** argv);

// Runs each case of the part in a child process of its own, one after the
// other; runProcess is the body of main() after GoogleTest is initialised
// (it makes the process's environment and QApplication and returns
// RUN_ALL_TESTS()'s result), run in the child with GoogleTest's filter set
// to the one case. Prints a line per case and a summary; returns 0 when every
// case passed or was skipped, 1 otherwise. A case that runs longer than
// caseTimeoutSeconds is killed and fails.
int runCasesInOwnProcesses(const CaseShard& shard, int caseTimeoutSeconds, const std::function<int()>& runProcess);

} // namespace TestSupport
