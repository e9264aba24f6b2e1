/*
 * Runs zlib's deflate and inflate over Qt devices, feeding input in pieces and draining a fixed
 * output buffer. Compression collects its whole result before writing, while decompression writes
 * block by block and counts the bytes against a bound. Each loop frees its zlib state before its
 * errors leave the function. The remaining functions are thin layers over these two loops, the
 * byte-array pair going through in-memory buffers.
 */
#include "GlobalUCompression.h"

#include "QorException.h"

#include <QBuffer>

#include <zlib.h>

std::function<bool(int percent)> CompressionProgressHandler;
bool (*DefaultCompressionProgress)(int percent) = nullptr;

// The handler is picked at construction, so changing the globals later does not affect an existing
// object. With both unset it stays empty and no progress is reported.
TQorCompressionStream::TQorCompressionStream()
    : progressHandler(CompressionProgressHandler ? CompressionProgressHandler
                                                  : std::function<bool(int)>(DefaultCompressionProgress))
{
}

float TQorCompressionStream::CompressStream(QIODevice& source, QIODevice& dest)
{
  progressShown_ = false;
  const qint64 size = std::max<qint64>(0, source.size() - source.pos());
  const bool report = ShowProgress && size >= ProgressMinSize && progressHandler;
  z_stream zs{};
  if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EQorException(QStringLiteral("Грешка при компресиране."));
  QByteArray out;
  QByteArray in;
  const qint64 chunk = 256 * 1024;
  qint64 consumed = 0;
  int lastPercent = -1;
  char buf[65536];
  try {
    if (report) {
      progressShown_ = true;
      if (!progressHandler(0))
        throw EAbortQor();
    }
    bool finish = false;
    // Runs at least once, so empty input still yields a complete zlib stream.
    while (!finish) {
      in = source.read(std::min(chunk, size - consumed));
      consumed += in.size();
      // An empty read also finishes, which closes the stream properly when the source delivers
      // less than its size promised.
      finish = consumed >= size || in.isEmpty();
      zs.next_in = reinterpret_cast<Bytef*>(in.data());
      zs.avail_in = uInt(in.size());
      // A completely filled buffer means zlib may hold more output, so it is called again until it
      // leaves room.
      do {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        deflate(&zs, finish ? Z_FINISH : Z_NO_FLUSH);
        out.append(buf, qsizetype(sizeof buf - zs.avail_out));
      } while (zs.avail_out == 0);
      if (report && size > 0) {
        // Multiplied before dividing, in 64 bits: the first 256 KB of 4 MB gives 6. In large
        // sources several chunks share one percent, and repeats are not reported.
        const int percent = int(consumed * 100 / size);
        if (percent != lastPercent) {
          lastPercent = percent;
          if (!progressHandler(percent))
            throw EAbortQor();
        }
      }
    }
  } catch (...) {
    // Reached when the handler stops the run or throws; nothing has been written to dest yet.
    deflateEnd(&zs);
    throw;
  }
  deflateEnd(&zs);
  if (dest.write(out) != out.size())
    throw EQorException(QStringLiteral("Грешка при запис на компресираните данни."));
  if (size == 0)
    return 0;
  // 1000 bytes packed into 250 give 75; output larger than its input gives a negative rate.
  return float((1.0 - double(out.size()) / double(size)) * 100.0);
}

float CompressStreamExt(QIODevice& source, QIODevice& dest, bool showProgress)
{
  TQorCompressionStream s;
  s.ShowProgress = showProgress;
  return s.CompressStream(source, dest);
}

float CompressStream(QIODevice& source, QIODevice& dest) { return CompressStreamExt(source, dest, false); }

QString InflatedTooLargeMessage(qint64 bound)
{
  return QStringLiteral("Грешка при декомпресиране: данните са по-големи от %1 MB и не са приети.")
      .arg(bound / (1024 * 1024));
}

EInflatedTooLarge::EInflatedTooLarge(qint64 bound) : EQorException(InflatedTooLargeMessage(bound)) {}

void DecompressStream(QIODevice& source, QIODevice& dest, qint64 bound)
{
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK)
    throw EQorException(QStringLiteral("Грешка при декомпресиране."));
  char out[4096];
  QByteArray in;
  int rc = Z_OK;
  qint64 inflated = 0;
  while (rc != Z_STREAM_END) {
    // Refilled only once used up, since one input block can expand into many output blocks.
    if (zs.avail_in == 0) {
      in = source.read(4096);
      // The source ended before zlib saw the end of its stream, so the data is truncated.
      if (in.isEmpty()) {
        inflateEnd(&zs);
        throw EQorException(QStringLiteral("Грешка при декомпресиране: данните са непълни."));
      }
      zs.next_in = reinterpret_cast<Bytef*>(in.data());
      zs.avail_in = uInt(in.size());
    }
    zs.next_out = reinterpret_cast<Bytef*>(out);
    zs.avail_out = sizeof out;
    rc = inflate(&zs, Z_NO_FLUSH);
    // Any other code is refused, including a request for a preset dictionary. zlib may leave msg
    // null, hence the fallback text.
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      throw EQorException(QStringLiteral("Грешка при декомпресиране: %1").arg(QString::fromLatin1(zs.msg ? zs.msg : "zlib")));
    }
    const qint64 got = qint64(sizeof out - zs.avail_out);
    inflated += got;
    // Checked before writing; output of exactly bound bytes is still accepted.
    if (inflated > bound) {
      inflateEnd(&zs);
      throw EInflatedTooLarge(bound);
    }
    dest.write(out, got);
  }
  // Give back what was read past the end of the zlib stream.
  if (zs.avail_in > 0 && !source.isSequential())
    source.seek(source.pos() - zs.avail_in);
  inflateEnd(&zs);
}

namespace Internal::GlobalUCompression {

// Runs a stream operation from a buffer over data into a new buffer.
template <typename Operation> QByteArray throughBuffers(const QByteArray& data, Operation operation)
{
  // QBuffer needs a non-const array; implicit sharing keeps this copy cheap.
  QByteArray copy = data;
  QBuffer src(&copy);
  src.open(QIODevice::ReadOnly);
  QByteArray out;
  QBuffer dst(&out);
  dst.open(QIODevice::WriteOnly);
  // If the operation throws, out is discarded, so callers get the full result or an exception, not
  // a partial array.
  operation(src, dst);
  return out;
}

} // namespace Internal::GlobalUCompression

QByteArray CompressBytes(const QByteArray& data)
{
  return Internal::GlobalUCompression::throughBuffers(data,
                                                      [](QIODevice& src, QIODevice& dst) { CompressStream(src, dst); });
}

QByteArray DecompressBytes(const QByteArray& data, qint64 bound)
{
  return Internal::GlobalUCompression::throughBuffers(
      data, [bound](QIODevice& src, QIODevice& dst) { DecompressStream(src, dst, bound); });
}
