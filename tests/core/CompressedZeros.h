#pragma once
// A small zlib stream that inflates to many bytes: size zero bytes
// compressed without ever holding them (about a thousandth of size).

#include "GlobalUCompression.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace TestSupport {

// size zero bytes, read without being held.
class ZeroDevice : public QIODevice {
public:
  explicit ZeroDevice(qint64 size) : size_(size) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return false; }
  qint64 size() const override { return size_; }

protected:
  qint64 readData(char* data, qint64 maxSize) override
  {
    const qint64 n = std::min(maxSize, size_ - pos());
    std::memset(data, 0, size_t(std::max<qint64>(n, 0)));
    return std::max<qint64>(n, 0);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  qint64 size_;
};

// The stream depends on nothing but the size: it is compressed once per run
// and kept for the other cases (TestSupport::sharedFixture).
inline QByteArray CompressedZeros(qint64 size)
{
  return sharedFixture(QStringLiteral("compressed-zeros-%1.z").arg(size), [size] {
    ZeroDevice zeros(size);
    QByteArray compressed;
    QBuffer out(&compressed);
    out.open(QIODevice::WriteOnly);
    TQorCompressionStream stream;
    stream.ShowProgress = false;
    stream.CompressStream(zeros, out);
    return compressed;
  });
}

} // namespace TestSupport
