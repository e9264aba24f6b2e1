#include "XslWorker.h"

#include "XslRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <libxml/xmlmemory.h>

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Internal::XslWorkerImpl {

constexpr char kMagic[4] = {'H', 'X', 'S', 'L'};

void PutInteger(QByteArray& bytes, quint64 value, int size)
{
  for (int i = 0; i < size; ++i)
    bytes.append(char((value >> (8 * i)) & 0xff));
}


// ---- the worker's side ------------------------------------------------

// The transformation's allocations of the XML and XSLT libraries, counted
// against the memory bound of the request: an allocation past it, or one the
// system refuses, ends the worker at once as out of memory (the libraries
// would otherwise carry on with a part of the result). The address-space
// limit stands behind it for everything else.
qint64 gHeapUsed = 0;
qint64 gHeapLimit = 0;

[[noreturn]] void EndOutOfMemory() { _exit(XslWorkerOutOfMemoryStatus); }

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
  const quint64 outputBytes = XslWorkerInteger(head + 4, 8);
  const quint64 memoryBytes = XslWorkerInteger(head + 12, 8);
  const quint64 timeLimitMs = XslWorkerInteger(head + 20, 4);
  const quint64 xmlSize = XslWorkerInteger(head + 24, 4);
  const quint64 xslSize = XslWorkerInteger(head + 28, 4);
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
  if (!WriteAll(1, &XslWorkerReady, 1))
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
