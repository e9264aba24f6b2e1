#pragma once
// One HTTP/1.1 answer read as its bytes arrive from a connection: the status
// line, the headers and the body, whose end is told by its length, by chunks
// or by the closing connection. The body is refused as soon as it is known to
// exceed the limit (by its announced length, by a chunk's size or by the
// bytes that came), and no more than the limit is ever held. Interim answers
// (100 Continue) are passed over; a value folded onto the next header line is
// joined to it. Status line, headers and trailers together are bounded, and
// so is a chunk's size line. The body is held, or passed on to a sink as it
// arrives (a download written to its file), holding none of it.

#include "corvex_global.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>

#include <functional>

class CORVEX_EXPORT THttpAnswerReader {
public:
  // The most the status line, the headers and the trailers may take together.
  static constexpr qint64 kHeadLimit = 64 * 1024;
  // The most a chunk's size line with its extensions may take.
  static constexpr qint64 kChunkLineLimit = 4 * 1024;

  // Takes the body's bytes in place of holding them; false stops the answer
  // as broken (the sink knows why).
  using TBodySink = std::function<bool(const char* data, qint64 size)>;

  explicit THttpAnswerReader(qint64 bodyLimit, TBodySink sink = {}) : limit_(bodyLimit), sink_(std::move(sink)) {}

  // Takes bytes that arrived; afterwards the answer may be complete, too
  // large or broken, and bytes after that are not taken.
  void take(const char* data, qint64 size);
  // The connection has ended: a body read until then is complete; any other
  // unfinished answer was cut short.
  void closed();

  bool done() const { return step_ == Step::Done; }
  // The final answer's status line and headers have been read.
  bool headRead() const { return headRead_; }
  bool tooLarge() const { return tooLarge_; }
  bool broken() const { return step_ == Step::Broken; }
  // Why the answer is broken (Bulgarian).
  const QString& fault() const { return fault_; }
  int status() const { return status_; }
  const QString& reason() const { return reason_; }
  // A header's value by its name in lower case; one given more than once is
  // joined with ", ".
  QByteArray header(const QByteArray& lowerName) const { return headers_.value(lowerName); }
  // The body whole (empty when it went to the sink).
  QByteArray body() const { return pieces_.join(); }
  qint64 bodySize() const { return bodySize_; }

private:
  enum class Step { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done, Broken };

  void append(const char* data, qint64 size);
  void fail(const QString& fault);
  void takeLine(const QByteArray& line);
  void takeStatusLine(const QByteArray& line);
  void takeHeader(const QByteArray& line);
  void headersEnded();
  void takeChunkSize(const QByteArray& line);

  // The body is kept in pieces of this size: a growing whole would be copied
  // as it grows and hold its old and its new size at once.
  static constexpr qint64 kPiece = 1024 * 1024;

  const qint64 limit_;
  const TBodySink sink_;
  bool headRead_ = false;
  Step step_ = Step::StatusLine;
  bool tooLarge_ = false;
  QString fault_;
  qint64 headBytes_ = 0;
  QByteArray line_;
  int status_ = 0;
  QString reason_;
  QHash<QByteArray, QByteArray> headers_;
  QByteArray lastHeader_;
  qint64 remaining_ = 0; // of the body or the chunk; -1 until the close
  QByteArrayList pieces_;
  qint64 bodySize_ = 0;
};
