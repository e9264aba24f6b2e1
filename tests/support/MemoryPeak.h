#pragma once
// How far the process's resident memory rises while some work runs: what a
// test of a bounded reader measures the bound by.

#include <QByteArray>
#include <QFile>

#include <functional>

#include <malloc.h>

namespace MemoryPeak {

// AddressSanitizer holds freed memory back and shadows what is used, so
// resident memory there says nothing about what the code holds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedAllocator = true;
#else
inline constexpr bool kSanitizedAllocator = false;
#endif
#else
inline constexpr bool kSanitizedAllocator = false;
#endif

// A value of /proc/self/status in KB.
inline qint64 statusKb(const char* name)
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(name))
      return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
  }
  return -1;
}

// How far the process's resident memory rose above where it stood while work
// ran, in KB. Free memory the allocator still holds is given back first, so
// work cannot reuse it unseen, and the kernel's peak mark is reset
// (clear_refs 5), so what earlier work took does not hide what this takes.
inline qint64 peakGrowthKb(const std::function<void()>& work)
{
  ::malloc_trim(0);
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
    return -1;
  clear.close();
  const qint64 before = statusKb("VmRSS:");
  work();
  return statusKb("VmHWM:") - before;
}

} // namespace MemoryPeak
