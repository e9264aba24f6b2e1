/*
 * Parses an HTTP/1.x answer from bytes that arrive in pieces of any size, as a state machine kept
 * in step_. take() cuts the head and chunk lines and hands them to takeLine(), which picks the
 * handler for the step; body bytes go straight to append(), which gives them to the sink or keeps
 * them in pieces. headersEnded() decides how the body is delimited, and remaining_ carries that:
 * the bytes still due, or -1 for until the close. Call closed() when the connection ends, since
 * some bodies end only there.
 */
#include "HttpAnswerReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// State lives in members, so a call may stop mid-line or mid-chunk and the next one resumes there.
// Bytes after the end of the answer are ignored.
void THttpAnswerReader::take(const char* data, qint64 size)
{
  qint64 at = 0;
  while (at < size && !done() && !tooLarge_ && !broken()) {
    if (step_ == Step::Body || step_ == Step::ChunkData) {
      const qint64 n = remaining_ < 0 ? size - at : qMin(size - at, remaining_);
      if (bodySize_ + n > limit_) {
        tooLarge_ = true;
        return;
      }
      append(data + at, n);
      if (broken())
        return;
      at += n;
      // A remaining_ of -1 is never counted down, so such a body ends only in closed().
      if (remaining_ > 0 && (remaining_ -= n) == 0)
        step_ = step_ == Step::Body ? Step::Done : Step::ChunkEnd;
      continue;
    }
    const char* end = static_cast<const char*>(std::memchr(data + at, '\n', size_t(size - at)));
    const qint64 n = end ? end - (data + at) + 1 : size - at;
    const bool head = step_ == Step::StatusLine || step_ == Step::Headers || step_ == Step::Trailers;
    // headBytes_ adds up over status line, headers and trailers, interim answers included, and
    // unfinished lines count too, so an endless line also meets the limit.
    if (head && (headBytes_ += n) > kHeadLimit)
      return fail(QStringLiteral("заглавната част на отговора е по-голяма от %1 KB.").arg(kHeadLimit / 1024));
    if (!head && line_.size() + n > kChunkLineLimit)
      return fail(QStringLiteral("отговорът съдържа невалидна част."));
    line_.append(data + at, n);
    at += n;
    if (!end)
      return;
    line_.chop(line_.endsWith("\r\n") ? 2 : 1);
    const QByteArray line = line_;
    line_.clear();
    takeLine(line);
  }
}

// A body with an announced length, or a chunked one, is not completed by the close: a cut answer
// stays unfinished.
void THttpAnswerReader::closed()
{
  if (step_ == Step::Body && remaining_ < 0)
    step_ = Step::Done;
}

void THttpAnswerReader::append(const char* data, qint64 size)
{
  // A sink that returns false breaks the reading with an empty fault text.
  if (sink_) {
    bodySize_ += size;
    if (!sink_(data, size))
      fail(QString());
    return;
  }
  // Full pieces are never enlarged, so a growing body does not copy what is already held.
  for (qint64 at = 0; at < size;) {
    if (pieces_.isEmpty() || pieces_.last().size() == kPiece) {
      pieces_.append(QByteArray());
      pieces_.last().reserve(kPiece);
    }
    const qint64 n = qMin(size - at, kPiece - pieces_.last().size());
    pieces_.last().append(data + at, n);
    at += n;
  }
  bodySize_ += size;
}

void THttpAnswerReader::fail(const QString& fault)
{
  step_ = Step::Broken;
  fault_ = fault;
}

void THttpAnswerReader::takeLine(const QByteArray& line)
{
  switch (step_) {
  case Step::StatusLine:
    return takeStatusLine(line);
  case Step::Headers:
    return line.isEmpty() ? headersEnded() : takeHeader(line);
  case Step::ChunkSize:
    return takeChunkSize(line);
  case Step::ChunkEnd:
    if (!line.isEmpty())
      return fail(QStringLiteral("част от отговора не завършва, както е обявено."));
    step_ = Step::ChunkSize;
    return;
  case Step::Trailers:
    if (line.isEmpty())
      step_ = Step::Done;
    return;
  default:
    return;
  }
}

void THttpAnswerReader::takeStatusLine(const QByteArray& line)
{
  // HTTP/1.x SP three digits [SP reason]
  const bool shaped = line.size() >= 12 && line.startsWith("HTTP/1.") && line[8] == ' ' &&
                      std::all_of(line.begin() + 9, line.begin() + 12, [](char c) { return c >= '0' && c <= '9'; }) &&
                      (line.size() == 12 || line[12] == ' ');
  if (!shaped)
    return fail(QStringLiteral("отговорът на сървъра не е HTTP отговор."));
  status_ = line.mid(9, 3).toInt();
  reason_ = QString::fromLatin1(line.mid(13)).trimmed();
  // Drops the headers of an interim answer, so they cannot mix with those of the final one.
  headers_.clear();
  lastHeader_.clear();
  step_ = Step::Headers;
}

void THttpAnswerReader::takeHeader(const QByteArray& line)
{
  if ((line.startsWith(' ') || line.startsWith('\t')) && !lastHeader_.isEmpty()) {
    // A value folded onto the next line.
    headers_[lastHeader_] += ' ' + line.trimmed();
    return;
  }
  const qsizetype colon = line.indexOf(':');
  if (colon <= 0)
    return fail(QStringLiteral("заглавен ред на отговора без име."));
  lastHeader_ = line.left(colon).trimmed().toLower();
  const QByteArray value = line.mid(colon + 1).trimmed();
  // Repeated headers are joined: two Content-Length lines of 5 become "5, 5", which headersEnded()
  // accepts as one length.
  QByteArray& held = headers_[lastHeader_];
  held = held.isEmpty() ? value : held + ", " + value;
}

void THttpAnswerReader::headersEnded()
{
  if (status_ >= 100 && status_ < 200) {
    // An interim answer (100 Continue): the final one follows.
    if (status_ == 101)
      return fail(QStringLiteral("сървърът смени протокола."));
    step_ = Step::StatusLine;
    return;
  }
  headRead_ = true;
  if (status_ == 204 || status_ == 304) {
    step_ = Step::Done;
    return;
  }
  const QByteArray coding = headers_.value("transfer-encoding").toLower();
  // Transfer-Encoding is looked at before Content-Length, which is then ignored. "gzip, chunked"
  // is read as chunks, "gzip" until the close.
  if (!coding.isEmpty()) {
    // Chunks when chunked is the last coding; any other coding runs until the close.
    step_ = coding.split(',').last().trimmed() == "chunked" ? Step::ChunkSize : Step::Body;
    remaining_ = -1;
    return;
  }
  if (!headers_.contains("content-length")) {
    step_ = Step::Body;
    remaining_ = -1;
    return;
  }
  // One length, however many times it is given.
  const QList<QByteArray> lengths = headers_.value("content-length").split(',');
  bool ok = !lengths.isEmpty();
  const qint64 length = lengths.first().trimmed().toLongLong(&ok);
  // "5, 5" passes and "5, 6" fails; the plus sign is refused here because toLongLong would accept
  // it.
  for (const QByteArray& other : lengths)
    ok = ok && other.trimmed() == lengths.first().trimmed() && !other.trimmed().startsWith('+');
  if (!ok || length < 0)
    return fail(QStringLiteral("отговорът обявява невалидна дължина."));
  if (length > limit_) {
    tooLarge_ = true;
    return;
  }
  remaining_ = length;
  // Zero must not enter Body: take() would then move on by 0 bytes and loop forever.
  step_ = length == 0 ? Step::Done : Step::Body;
}

void THttpAnswerReader::takeChunkSize(const QByteArray& line)
{
  const qsizetype extension = line.indexOf(';');
  const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
  // Fifteen hex digits are at most 60 bits, so the size fits a qint64. "1A;x=y" gives 26.
  bool ok = !digits.isEmpty() && digits.size() <= 15 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)); });
  const qint64 size = ok ? digits.toLongLong(&ok, 16) : 0;
  if (!ok)
    return fail(QStringLiteral("отговорът съдържа невалидна част."));
  if (size == 0) {
    step_ = Step::Trailers;
    return;
  }
  if (bodySize_ + size > limit_) {
    tooLarge_ = true;
    return;
  }
  remaining_ = size;
  step_ = Step::ChunkData;
}
