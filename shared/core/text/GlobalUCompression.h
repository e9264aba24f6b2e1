#pragma once
// zlib compression of streams (part of unit GlobalU; the class is the
// compression stream of unit QorCompressionStreamU).
//
// CompressStream / CompressStreamExt compress Source from its current
// position to its end into Dest as one zlib stream (RFC 1950, default level)
// and return the compression rate (percent saved). The output is built in
// memory and written to Dest only when the whole compression succeeded: a
// stopped run raises EAbortQor and leaves Dest untouched.
// DecompressStream inflates the zlib stream read from Source's current
// position into Dest in blocks of 4096 bytes; a corrupt stream raises
// EQorException and what was inflated so far stays in Dest. A stream that
// would inflate to more than its bound (MaxInflatedSize bytes unless a
// caller sets less) raises EInflatedTooLarge (InflatedTooLargeMessage) before
// the block past the bound is written: what is stored compressed never
// expands beyond it, whatever its ratio.
//
// Progress: from ProgressMinSize bytes of input (3 MB) and with ShowProgress,
// the run reports its percent to the stream's progress handler, whose false
// answer stops the run. The handler starts as CompressionProgressHandler,
// the process-wide one the host sets to its progress window; without one no
// progress is shown.

#include "QorException.h"
#include "corvex_global.h"

#include <QIODevice>

#include <functional>

// Process-wide progress of long compressions: called with 0..100, returns false to stop.
CORVEX_EXPORT extern std::function<bool(int percent)> CompressionProgressHandler;
// The progress window the user interface layer installs when the library
// loads (a plain pointer, so it is set before any dynamic initialisation);
// used when CompressionProgressHandler is empty.
CORVEX_EXPORT extern bool (*DefaultCompressionProgress)(int percent);

class CORVEX_EXPORT TQorCompressionStream {
public:
  TQorCompressionStream();
  bool ShowProgress = true;
  qint64 ProgressMinSize = 3145728;
  std::function<bool(int percent)> progressHandler;
  float CompressStream(QIODevice& source, QIODevice& dest);
  // True when the last run reported progress (its window would have been shown).
  bool progressShown() const { return progressShown_; }

private:
  bool progressShown_ = false;
};

CORVEX_EXPORT float CompressStream(QIODevice& source, QIODevice& dest);
CORVEX_EXPORT float CompressStreamExt(QIODevice& source, QIODevice& dest, bool showProgress);
// The most bytes one compressed stream or part is inflated to: the bound of
// the stored blobs, the attachments and the workbooks' zip parts alike.
inline constexpr qint64 MaxInflatedSize = 512LL * 1024 * 1024;
// The refusal of data past that bound, naming the bound in megabytes.
CORVEX_EXPORT QString InflatedTooLargeMessage(qint64 bound = MaxInflatedSize);
class CORVEX_EXPORT EInflatedTooLarge : public EQorException {
public:
  explicit EInflatedTooLarge(qint64 bound = MaxInflatedSize);
};

CORVEX_EXPORT void DecompressStream(QIODevice& source, QIODevice& dest, qint64 bound = MaxInflatedSize);
// In-memory forms of the same.
CORVEX_EXPORT QByteArray CompressBytes(const QByteArray& data);
CORVEX_EXPORT QByteArray DecompressBytes(const QByteArray& data, qint64 bound = MaxInflatedSize);
