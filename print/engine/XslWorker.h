#pragma once
// The transformation worker: one process of its own (the program
// HarvaneXsl beside the libraries) that runs every stylesheet transformation
// of this process, started by exec on the first one and reused for each later
// one. It gets the environment a started program gets (CommandEnvironment),
// none of this process's descriptors (so no lock this process holds), ends
// when this process ends (a parent-death signal, and it refuses to run when
// its parent is already gone), and runs each transformation under processor,
// memory and output limits of its own. A transformation past its time is
// ended with the worker, and the next call starts a fresh one.
//
// A started worker first sends the byte 'R' when it is ready (its start is
// never counted in a transformation's time). A request on the worker's
// standard input: the magic "HXSL", the output
// bound, the memory bound and the time limit, the sizes of the source and
// the stylesheet, then their bytes (integers little-endian). The answer on
// its standard output: the outcome and the size of the result, then its
// bytes.

#include "lumeno_global.h"

#include <QByteArray>

#include <functional>

enum class XslRunOutcome;
struct XslTransformLimits;

struct XslWorkerRequest {
  qint64 outputBytes = 0;
  qint64 memoryBytes = 0;
  qint32 timeLimitMs = 0;
  QByteArray xml;
  QByteArray xsl;
};

// The byte a started worker sends once it is ready, and the exit status of a
// worker whose transformation ran out of its memory.
inline constexpr char XslWorkerReady = 'R';
inline constexpr int XslWorkerOutOfMemoryStatus = 3;

// An unsigned integer of size bytes, little-endian, as requests and answers
// carry them.
inline quint64 XslWorkerInteger(const char* bytes, int size)
{
  quint64 value = 0;
  for (int i = 0; i < size; ++i)
    value |= quint64(quint8(bytes[i])) << (8 * i);
  return value;
}

// The largest source or stylesheet a request may carry, and the largest
// bounds it may ask for: a request beyond them is not read further.
inline constexpr qint64 XslWorkerInputLimit = 256LL * 1024 * 1024;
inline constexpr qint64 XslWorkerBoundLimit = 4LL * 1024 * 1024 * 1024;

// Reads exactly size bytes into buffer; false when the input ended first.
using XslWorkerRead = std::function<bool(char* buffer, qint64 size)>;

enum class XslRequestRead { Read, End, Invalid };
// One request from read: End when the input ends before a request begins,
// Invalid when it breaks off, its magic is wrong, or a size or bound is
// negative or past its limit (nothing is allocated for such a size).
LUMENO_EXPORT XslRequestRead ReadXslWorkerRequest(const XslWorkerRead& read, XslWorkerRequest& request);
// The bytes of a request as the worker reads them.
LUMENO_EXPORT QByteArray XslWorkerRequestBytes(const XslWorkerRequest& request);

// The worker program's main: arguments "--parent <pid>"; requests on
// descriptor 0, answers on descriptor 1, until the input ends.
LUMENO_EXPORT int RunXslWorker(int argc, char** argv);

// The transformation run by this process's worker: the outcome, the result
// when Done. Failed also when no worker can be started or it is ended at
// its time limit; OutOfMemory when the worker said so; Ended, with the
// signal in *endSignal, when it ended by any other signal during the call
// (the system's or another program's, or its own crash).
LUMENO_EXPORT XslRunOutcome RunInXslWorker(const QByteArray& xml, const QByteArray& xsl,
                                           const XslTransformLimits& limits, QByteArray& result,
                                           int* endSignal = nullptr);

// The worker program's file name (beside this library).
LUMENO_EXPORT QString XslWorkerProgram();
