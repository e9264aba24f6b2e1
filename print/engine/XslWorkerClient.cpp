#include "XslWorker.h"

#include "GlobalUFiles.h"
#include "XslTransform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <vector>

namespace Internal::XslWorkerClientImpl {

// How long a started worker may take to say it is ready.
constexpr int kStartLimitMs = 30000;

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return int(std::clamp<long long>(left, 0, 1000));
}

// The one worker of this process. Calls are taken one at a time.
class Worker {
public:
  ~Worker()
  {
    // A copy of the process made by fork has no worker of its own.
    if (owner_ == ::getpid())
      stop();
  }

  XslRunOutcome run(const XslWorkerRequest& request, QByteArray& result, int& endSignal)
  {
    endSignal_ = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (owner_ != ::getpid())
      forget();
    const QByteArray bytes = XslWorkerRequestBytes(request);
    const auto limit = std::chrono::milliseconds(request.timeLimitMs);
    // A worker that has gone since its last call is started again once.
    const bool reused = pid_ > 0;
    if (pid_ <= 0 && !start())
      return XslRunOutcome::Failed;
    Clock::time_point deadline = Clock::now() + limit;
    if (!send(bytes, deadline)) {
      const bool gone = Clock::now() < deadline;
      stop();
      if (!reused || !gone || !start() || !send(bytes, deadline = Clock::now() + limit)) {
        stop();
        return XslRunOutcome::Failed;
      }
    }
    const XslRunOutcome outcome = receive(request.outputBytes, deadline, result);
    endSignal = endSignal_;
    return outcome;
  }

private:
  bool start()
  {
    const QByteArray program = QFile::encodeName(XslWorkerProgram());
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
      return false;
    const QByteArray parent = QByteArray::number(::getpid());
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("--parent"),
                    const_cast<char*>(parent.constData()), nullptr};
    std::vector<QByteArray> environment;
    for (const QString& entry : CommandEnvironment().toStringList())
      environment.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The worker's end becomes its input and output; every other descriptor
    // of this process (its locks among them) is closed in the worker, and
    // its signals start at their defaults, none blocked.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigfillset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
      ::close(ends[0]);
      return false;
    }
    pid_ = pid;
    fd_ = ends[0];
    owner_ = ::getpid();
    // The worker says it is ready once its libraries are loaded: the time
    // limit of a transformation never counts the worker's start.
    char ready = 0;
    if (take(&ready, 1, Clock::now() + std::chrono::milliseconds(kStartLimitMs)) != 1 || ready != XslWorkerReady) {
      stop();
      return false;
    }
    return true;
  }

  // Ends the worker (when there is one) and waits for it.
  void stop()
  {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    forget();
  }

  void forget()
  {
    if (fd_ >= 0 && owner_ == ::getpid())
      ::close(fd_);
    pid_ = -1;
    fd_ = -1;
    owner_ = ::getpid();
  }

  bool send(const QByteArray& bytes, Clock::time_point deadline)
  {
    qsizetype done = 0;
    while (done < bytes.size()) {
      if (Clock::now() >= deadline)
        return false;
      pollfd wait{fd_, POLLOUT, 0};
      const int ready = ::poll(&wait, 1, MillisecondsLeft(deadline));
      if (ready < 0 && errno != EINTR)
        return false;
      if (ready <= 0)
        continue;
      const ssize_t n = ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EINTR || errno == EAGAIN))
        continue;
      if (n <= 0)
        return false;
      done += n;
    }
    return true;
  }

  // Reads size bytes of the answer before the deadline: 1 done, 0 the
  // worker closed its end, -1 the deadline passed or reading failed.
  int take(char* buffer, qint64 size, Clock::time_point deadline)
  {
    while (size > 0) {
      if (Clock::now() >= deadline)
        return -1;
      pollfd wait{fd_, POLLIN, 0};
      const int ready = ::poll(&wait, 1, MillisecondsLeft(deadline));
      if (ready < 0 && errno != EINTR)
        return -1;
      if (ready <= 0)
        continue;
      const ssize_t n = ::recv(fd_, buffer, size_t(size), MSG_DONTWAIT);
      if (n < 0 && (errno == EINTR || errno == EAGAIN))
        continue;
      if (n < 0)
        return -1;
      if (n == 0)
        return 0;
      buffer += n;
      size -= n;
    }
    return 1;
  }

  // The outcome of a worker that ended before its answer: out of memory
  // when it said so (every allocation past its bound, or one the system
  // refuses, ends it so); ended by the signal that ended it, but the
  // processor-time limit, which is the time limit's failure; else failed.
  XslRunOutcome ended()
  {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    forget();
    if (WIFEXITED(status) && WEXITSTATUS(status) == XslWorkerOutOfMemoryStatus)
      return XslRunOutcome::OutOfMemory;
    if (WIFSIGNALED(status) && WTERMSIG(status) != SIGXCPU) {
      endSignal_ = WTERMSIG(status);
      return XslRunOutcome::Ended;
    }
    return XslRunOutcome::Failed;
  }

  XslRunOutcome receive(qint64 outputBytes, Clock::time_point deadline, QByteArray& result)
  {
    char head[12];
    int got = take(head, sizeof head, deadline);
    if (got == 0)
      return ended();
    if (got < 0) {
      stop();
      return XslRunOutcome::Failed;
    }
    const quint64 outcome = XslWorkerInteger(head, 4);
    const quint64 size = XslWorkerInteger(head + 4, 8);
    if (outcome > quint64(XslRunOutcome::OutOfMemory) || size > quint64(outputBytes) ||
        (outcome != quint64(XslRunOutcome::Done) && size != 0)) {
      stop();
      return size > quint64(outputBytes) ? XslRunOutcome::OutputTooLarge : XslRunOutcome::Failed;
    }
    result.resize(qsizetype(size));
    got = take(result.data(), qint64(size), deadline);
    if (got <= 0) {
      result.clear();
      if (got == 0)
        return ended();
      stop();
      return XslRunOutcome::Failed;
    }
    return XslRunOutcome(outcome);
  }

  std::mutex mutex_;
  int endSignal_ = 0;
  pid_t pid_ = -1;
  int fd_ = -1;
  pid_t owner_ = ::getpid();
};

Worker& TheWorker()
{
  static Worker worker;
  return worker;
}

} // namespace Internal::XslWorkerClientImpl

using namespace Internal::XslWorkerClientImpl;

XslRunOutcome RunInXslWorker(const QByteArray& xml, const QByteArray& xsl, const XslTransformLimits& limits,
                             QByteArray& result, int* endSignal)
{
  result.clear();
  if (endSignal)
    *endSignal = 0;
  if (xml.size() > XslWorkerInputLimit || xsl.size() > XslWorkerInputLimit || limits.timeLimitMs <= 0 ||
      limits.outputBytes <= 0 || limits.memoryBytes <= 0 || limits.outputBytes > XslWorkerBoundLimit ||
      limits.memoryBytes > XslWorkerBoundLimit)
    return XslRunOutcome::Failed;
  XslWorkerRequest request;
  request.outputBytes = limits.outputBytes;
  request.memoryBytes = limits.memoryBytes;
  request.timeLimitMs = limits.timeLimitMs;
  request.xml = xml;
  request.xsl = xsl;
  int signal = 0;
  const XslRunOutcome outcome = TheWorker().run(request, result, signal);
  if (endSignal)
    *endSignal = signal;
  if (outcome != XslRunOutcome::Done)
    result.clear();
  return outcome;
}

QString XslWorkerProgram()
{
  Dl_info info{};
  const QString library = ::dladdr(reinterpret_cast<void*>(&RunInXslWorker), &info) && info.dli_fname
                              ? QFile::decodeName(info.dli_fname)
                              : QString();
  return QFileInfo(library).absoluteDir().filePath(QStringLiteral("HarvaneXsl"));
}
