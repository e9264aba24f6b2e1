#include "XslWorker.h"

#include "GlobalUFiles.h"
#include "XslTransform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <libxml/xmlmemory.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace Internal::XslWorkerImpl {

constexpr char kMagic[4] = {'H', 'X', 'S', 'L'};
// Exit status of a worker whose transformation ran out of its memory.
constexpr int kOutOfMemoryStatus = 3;
// The byte a started worker sends when it is ready, and how long it may take.
constexpr char kReady = 'R';
constexpr int kStartLimitMs = 30000;

void PutInteger(QByteArray& bytes, quint64 value, int size)
{
  for (int i = 0; i < size; ++i)
    bytes.append(char((value >> (8 * i)) & 0xff));
}

quint64 GetInteger(const char* bytes, int size)
{
  quint64 value = 0;
  for (int i = 0; i < size; ++i)
    value |= quint64(quint8(bytes[i])) << (8 * i);
  return value;
}

// ---- the worker's side ------------------------------------------------

// The transformation's allocations of the XML and XSLT libraries, counted
// against the memory bound of the request: an allocation past it, or one the
// system refuses, ends the worker at once as out of memory (the libraries
// would otherwise carry on with a part of the result). The address-space
// limit stands behind it for everything else.
qint64 gHeapUsed = 0;
qint64 gHeapLimit = 0;

[[noreturn]] void EndOutOfMemory() { _exit(kOutOfMemoryStatus); }

void* CountedTaken(void* block)
{
  if (!block)
    EndOutOfMemory();
  gHeapUsed += qint64(malloc_usable_size(block));
  if (gHeapLimit > 0 && gHeapUsed > gHeapLimit)
    EndOutOfMemory();
  return block;
}

void* CountedMalloc(size_t size) { return CountedTaken(std::malloc(size)); }

void CountedFree(void* block)
{
  gHeapUsed -= qint64(malloc_usable_size(block));
  std::free(block);
}

void* CountedRealloc(void* block, size_t size)
{
  const qint64 before = qint64(malloc_usable_size(block));
  void* moved = std::realloc(block, size);
  if (!moved && size > 0)
    EndOutOfMemory();
  gHeapUsed -= before;
  return moved ? CountedTaken(moved) : nullptr;
}

char* CountedStrdup(const char* text)
{
  const size_t size = std::strlen(text) + 1;
  return static_cast<char*>(std::memcpy(CountedMalloc(size), text, size));
}

// The process's address space now (its virtual size), in bytes.
qint64 AddressSpaceNow()
{
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly))
    return 0;
  return statm.readLine().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The soft limit of resource set to value, never above its hard limit.
void LimitTo(int resource, rlim_t value)
{
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0)
    return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? value : std::min(value, limit.rlim_max);
  ::setrlimit(resource, &limit);
}

// The limits of one request: the address space now plus its memory bound,
// and the processor time used so far plus its time limit (a second more,
// whole seconds), past which the system ends the worker.
void LimitRequest(const XslWorkerRequest& request)
{
  gHeapLimit = gHeapUsed + request.memoryBytes;
  const qint64 addressSpace = AddressSpaceNow();
  if (addressSpace > 0)
    LimitTo(RLIMIT_AS, rlim_t(addressSpace + request.memoryBytes));
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const qint64 used = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1;
  LimitTo(RLIMIT_CPU, rlim_t(used + request.timeLimitMs / 1000 + 2));
}

// size bytes moved whole by step (a read or a write of the descriptor):
// false when it ends first or fails.
template <typename Step> bool Whole(Step step, char* buffer, qint64 size)
{
  while (size > 0) {
    const ssize_t n = step(buffer, size_t(size));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    buffer += n;
    size -= n;
  }
  return true;
}

bool ReadAll(int fd, char* buffer, qint64 size)
{
  return Whole([fd](char* at, size_t n) { return ::read(fd, at, n); }, buffer, size);
}

bool WriteAll(int fd, const char* buffer, qint64 size)
{
  return Whole([fd](char* at, size_t n) { return ::write(fd, at, n); }, const_cast<char*>(buffer), size);
}

// size bytes from read into bytes, a megabyte at a time: a size announced
// by a request that then breaks off never takes more than it delivered.
bool ReadBytes(const XslWorkerRead& read, qint64 size, QByteArray& bytes)
{
  bytes.clear();
  while (bytes.size() < size) {
    const qsizetype at = bytes.size();
    const qint64 chunk = std::min<qint64>(size - at, 1 << 20);
    bytes.resize(at + qsizetype(chunk));
    if (!read(bytes.data() + at, chunk))
      return false;
  }
  return true;
}

// ---- the program's side -----------------------------------------------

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

  XslRunOutcome run(const XslWorkerRequest& request, QByteArray& result)
  {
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
    return receive(request.outputBytes, deadline, result);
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
    if (take(&ready, 1, Clock::now() + std::chrono::milliseconds(kStartLimitMs)) != 1 || ready != kReady) {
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
  // when it said so or the system killed it, else failed.
  XslRunOutcome ended()
  {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    forget();
    if (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemoryStatus)
      return XslRunOutcome::OutOfMemory;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? XslRunOutcome::OutOfMemory : XslRunOutcome::Failed;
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
    const quint64 outcome = GetInteger(head, 4);
    const quint64 size = GetInteger(head + 4, 8);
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
  pid_t pid_ = -1;
  int fd_ = -1;
  pid_t owner_ = ::getpid();
};

Worker& TheWorker()
{
  static Worker worker;
  return worker;
}

} // namespace Internal::XslWorkerImpl

using namespace Internal::XslWorkerImpl;

XslRequestRead ReadXslWorkerRequest(const XslWorkerRead& read, XslWorkerRequest& request)
{
  request = XslWorkerRequest();
  char head[32];
  if (!read(head, 4))
    return XslRequestRead::End;
  if (std::memcmp(head, kMagic, 4) != 0 || !read(head + 4, sizeof head - 4))
    return XslRequestRead::Invalid;
  const auto within = [](quint64 value, qint64 limit) { return value > 0 && value <= quint64(limit); };
  const quint64 outputBytes = GetInteger(head + 4, 8);
  const quint64 memoryBytes = GetInteger(head + 12, 8);
  const quint64 timeLimitMs = GetInteger(head + 20, 4);
  const quint64 xmlSize = GetInteger(head + 24, 4);
  const quint64 xslSize = GetInteger(head + 28, 4);
  if (!within(outputBytes, XslWorkerBoundLimit) || !within(memoryBytes, XslWorkerBoundLimit) ||
      !within(timeLimitMs, 24 * 3600 * 1000) || xmlSize > quint64(XslWorkerInputLimit) ||
      xslSize > quint64(XslWorkerInputLimit))
    return XslRequestRead::Invalid;
  request.outputBytes = qint64(outputBytes);
  request.memoryBytes = qint64(memoryBytes);
  request.timeLimitMs = qint32(timeLimitMs);
  if (!ReadBytes(read, qint64(xmlSize), request.xml) || !ReadBytes(read, qint64(xslSize), request.xsl)) {
    request = XslWorkerRequest();
    return XslRequestRead::Invalid;
  }
  return XslRequestRead::Read;
}

QByteArray XslWorkerRequestBytes(const XslWorkerRequest& request)
{
  QByteArray bytes(kMagic, 4);
  bytes.reserve(32 + request.xml.size() + request.xsl.size());
  PutInteger(bytes, quint64(request.outputBytes), 8);
  PutInteger(bytes, quint64(request.memoryBytes), 8);
  PutInteger(bytes, quint64(request.timeLimitMs), 4);
  PutInteger(bytes, quint64(request.xml.size()), 4);
  PutInteger(bytes, quint64(request.xsl.size()), 4);
  return bytes + request.xml + request.xsl;
}

int RunXslWorker(int argc, char** argv)
{
  // Ended with the program that started it; refused when that program is
  // gone already (the signal is asked for too late then).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const QByteArray parent = argc == 3 && std::strcmp(argv[1], "--parent") == 0 ? QByteArray(argv[2]) : QByteArray();
  bool ok = false;
  const pid_t parentPid = pid_t(parent.toLongLong(&ok));
  if (!ok || parentPid <= 1 || ::getppid() != parentPid)
    return 1;
  ::close_range(3, ~0U, 0);
  // No file is written, no core is left.
  LimitTo(RLIMIT_FSIZE, 0);
  LimitTo(RLIMIT_CORE, 0);
  xmlMemSetup(CountedFree, CountedMalloc, CountedRealloc, CountedStrdup);
  if (!WriteAll(1, &kReady, 1))
    return 1;
  const XslWorkerRead read = [](char* buffer, qint64 size) { return ReadAll(0, buffer, size); };
  for (;;) {
    XslWorkerRequest request;
    const XslRequestRead got = ReadXslWorkerRequest(read, request);
    if (got != XslRequestRead::Read)
      return got == XslRequestRead::End ? 0 : 1;
    LimitRequest(request);
    QByteArray result;
    XslRunOutcome outcome = XslRunOutcome::Failed;
    try {
      outcome = RunXslTransformInThisProcess(request.xml, request.xsl, {0, 0, request.outputBytes}, result);
    } catch (const std::bad_alloc&) {
      EndOutOfMemory();
    } catch (...) {
      outcome = XslRunOutcome::Failed;
    }
    if (outcome != XslRunOutcome::Done)
      result.clear();
    QByteArray answer;
    PutInteger(answer, quint64(outcome), 4);
    PutInteger(answer, quint64(result.size()), 8);
    if (!WriteAll(1, answer.constData(), answer.size()) || !WriteAll(1, result.constData(), result.size()))
      return 1;
  }
}

XslRunOutcome RunInXslWorker(const QByteArray& xml, const QByteArray& xsl, const XslTransformLimits& limits,
                             QByteArray& result)
{
  result.clear();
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
  const XslRunOutcome outcome = TheWorker().run(request, result);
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
