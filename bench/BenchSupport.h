#pragma once
// What the benchmark programs share: the CPU time of the measuring thread,
// the stop on a result that is not what it must be, and the run of the
// benchmarks in an offscreen application with a home of its own.

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

namespace BenchSupport {

// CPU time of this thread (user and system), so the figures hold on a shared machine.
inline double cpuNow()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline void check(bool ok, const char* what)
{
  if (!ok) {
    std::fprintf(stderr, "\nRESULT NOT AS EXPECTED: %s\n", what);
    std::abort();
  }
}

// The process's peak resident set (VmHWM) in kB; resetPeakKb starts it again
// from the current resident set.
inline long peakKb()
{
  std::ifstream f("/proc/self/status");
  std::string key;
  long v = 0;
  while (f >> key)
    if (key == "VmHWM:" && f >> v)
      return v;
  return 0;
}

inline void resetPeakKb()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs the benchmarks offscreen with HOME, the XDG folders and the program's
// configuration in a temporary folder; beforeRun runs once the application exists.
inline int runOffscreen(int argc, char** argv, const std::function<void()>& beforeRun = {})
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
  qputenv("HARVANE_CONFIG_DIR", (home.path() + QStringLiteral("/harvane")).toUtf8());
  QApplication app(argc, argv);
  if (beforeRun)
    beforeRun();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace BenchSupport
