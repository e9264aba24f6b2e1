#include "CaseProcesses.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HARVANE_CHILD_EXIT_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HARVANE_CHILD_EXIT_CHECKS 1
#endif
#endif

namespace TestSupport {

namespace {

// How a child (the process of one case) ends, as its exit code.
constexpr int kChildPassed = 0;
constexpr int kChildFailed = 1;
constexpr int kChildSkipped = 77;
// GoogleTest's filter did not choose exactly the one case.
constexpr int kChildNotOneCase = 78;

constexpr const char kShardOption[] = "--harvane_case_shard=";

bool disabledName(const char* name)
{
  return std::strncmp(name, "DISABLED_", 9) == 0 || std::strstr(name, "/DISABLED_") != nullptr;
}

// The full names of the part's cases in the program's order, without the
// disabled ones (GoogleTest does not run those either); disabled counts them.
std::vector<std::string> casesOfShard(const CaseShard& shard, int& disabled)
{
  const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
  std::vector<std::string> names;
  int place = 0;
  for (int s = 0; s < unit->total_test_suite_count(); ++s) {
    const ::testing::TestSuite* suite = unit->GetTestSuite(s);
    for (int t = 0; t < suite->total_test_count(); ++t, ++place) {
      if (place % shard.count != shard.index) {
        continue;
      }
      const ::testing::TestInfo* info = suite->GetTestInfo(t);
      if (disabledName(info->test_suite_name()) || disabledName(info->name())) {
        ++disabled;
        continue;
      }
      names.push_back(std::string(info->test_suite_name()) + '.' + info->name());
    }
  }
  return names;
}

[[noreturn]] void runInChild(const std::string& name, pid_t parent, const std::function<int()>& runProcess)
{
  // A child outlives no parent (CTest kills the parent on its own timeout).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) {
    ::_exit(kChildFailed);
  }
  GTEST_FLAG_SET(filter, name);
  const int result = runProcess();
  const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
  int code = kChildPassed;
  if (unit->test_to_run_count() != 1) {
    code = kChildNotOneCase;
  } else if (result != 0) {
    code = kChildFailed;
  } else if (unit->skipped_test_count() > 0) {
    code = kChildSkipped;
  }
  // runProcess has ended everything of the case (its QApplication, its
  // folders, its database schema); what is left are the libraries' own
  // destructors, which would touch (and so copy) pages of every library the
  // child shares with the parent. The process ends without them, as a
  // process killed after the case would. A sanitizer's exit checks (the
  // leak check) still run.
  std::fflush(nullptr);
#if defined(HARVANE_CHILD_EXIT_CHECKS)
  std::exit(code);
#else
  ::_exit(code);
#endif
}

// Waits for the child to end, at most timeoutSeconds (then kills it);
// false on the timeout. status gets waitpid's status.
bool waitForChild(pid_t pid, int timeoutSeconds, int& status)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) {
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (pidfd >= 0) {
        ::close(pidfd);
      }
      return false;
    }
    if (pidfd >= 0) {
      // Readable when the child has ended.
      pollfd p{pidfd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    } else {
      // A kernel without pidfd_open: look again shortly.
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 2)));
    }
  }
  if (pidfd >= 0) {
    ::close(pidfd);
  }
  return true;
}

} // namespace

std::optional<CaseShard> takeCaseShardOption(int& argc, char** argv)
{
  std::optional<CaseShard> shard;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kShardOption, sizeof kShardOption - 1) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const char* value = argv[i] + sizeof kShardOption - 1;
    CaseShard s;
    char end = 0;
    if (std::sscanf(value, "%d/%d%c", &s.index, &s.count, &end) != 2 || s.count < 1 || s.index < 0 ||
        s.index >= s.count) {
      std::fprintf(stderr, "%s: %s<index>/<count> with 0 <= index < count, not \"%s\"\n", argv[0], kShardOption,
                   value);
      std::exit(2);
    }
    shard = s;
  }
  argc = kept;
  argv[argc] = nullptr;
  return shard;
}

int runCasesInOwnProcesses(const CaseShard& shard, int caseTimeoutSeconds, const std::function<int()>& runProcess)
{
  int disabled = 0;
  const std::vector<std::string> names = casesOfShard(shard, disabled);
  const pid_t parent = ::getpid();
  int passed = 0;
  int skipped = 0;
  std::vector<std::string> failed;
  for (const std::string& name : names) {
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
      std::fprintf(stdout, "[  FAILED  ] %s (fork: %s)\n", name.c_str(), std::strerror(errno));
      failed.push_back(name);
      continue;
    }
    if (pid == 0) {
      runInChild(name, parent, runProcess);
    }
    int status = 0;
    const bool ended = waitForChild(pid, caseTimeoutSeconds, status);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const char* mark = "[  FAILED  ]";
    std::string why;
    if (!ended) {
      why = ", killed after " + std::to_string(caseTimeoutSeconds) + " s";
    } else if (WIFSIGNALED(status)) {
      why = std::string(", ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
            ::strsignal(WTERMSIG(status)) + ")";
    } else if (WEXITSTATUS(status) == kChildPassed) {
      mark = "[       OK ]";
      ++passed;
    } else if (WEXITSTATUS(status) == kChildSkipped) {
      mark = "[  SKIPPED ]";
      ++skipped;
    } else if (WEXITSTATUS(status) == kChildNotOneCase) {
      why = ", GoogleTest's filter did not choose this one case";
    } else if (WEXITSTATUS(status) != kChildFailed) {
      why = ", exit code " + std::to_string(WEXITSTATUS(status));
    }
    std::fprintf(stdout, "%s %s (%.2f s%s)\n", mark, name.c_str(), seconds, why.c_str());
    if (std::strcmp(mark, "[  FAILED  ]") == 0) {
      failed.push_back(name);
    }
  }
  std::fprintf(stdout, "%s, part %d of %d: %zu cases, each in a process of its own: %d passed, %d skipped, %zu failed",
               program_invocation_short_name, shard.index + 1, shard.count, names.size(), passed, skipped,
               failed.size());
  if (disabled > 0) {
    std::fprintf(stdout, ", %d disabled", disabled);
  }
  std::fprintf(stdout, "\n");
  for (const std::string& name : failed) {
    std::fprintf(stdout, "  failed: %s\n", name.c_str());
  }
  std::fflush(stdout);
  return failed.empty() ? 0 : 1;
}

} // namespace TestSupport
