/*
 * Checks how an HTTP answer's raw bytes are turned into status, reason, headers and body, and that
 * the outcome never depends on where the bytes are split. The helper feeds one answer to two
 * readers, one keeping the body and one handing it to a sink, requires them to agree, and sums the
 * result up as one string. A table of answers runs through it whole, cut in two and byte by byte.
 * A refusing sink and header lookup are checked on readers of their own.
 */
#include "HttpAnswerReader.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

// What a reader made of an answer once the connection closed, fed in pieces
// that end at the given offsets: "<state> <status> <reason> [<body>]", where
// the state is done, too large, broken or cut short. The body of one too
// large is what came before the refusal, which depends on the pieces: it is
// left out, and only its bound checked.
std::string read(const QByteArray& raw, qint64 limit, const QList<qsizetype>& cuts)
{
  THttpAnswerReader reader(limit);
  // The same answer passed to a sink: the same end, the same body bytes.
  QByteArray sunk;
  // The lambda holds a reference to the byte array, which is declared first and so outlives this
  // reader.
  THttpAnswerReader sinking(limit, [&sunk](const char* data, qint64 size) {
    sunk.append(data, size);
    return true;
  });
  qsizetype from = 0;
  // The raw size is added as the last offset, so no cuts at all means one single piece. Offsets
  // must ascend and stay within the answer, since each piece's length is the difference of two
  // neighbours.
  for (const qsizetype to : cuts + QList<qsizetype>{raw.size()}) {
    reader.take(raw.constData() + from, to - from);
    sinking.take(raw.constData() + from, to - from);
    from = to;
  }
  // An answer with neither a length nor chunks ends only with the connection, so the state is read
  // after this call; before it, such a body could not count as done.
  reader.closed();
  sinking.closed();
  // With a sink the reader keeps no body itself but still counts the bytes, so the sizes must
  // match although one body is empty.
  EXPECT_TRUE(sinking.body().isEmpty());
  EXPECT_EQ(sunk, reader.body());
  EXPECT_EQ(sinking.bodySize(), reader.bodySize());
  EXPECT_EQ(std::make_tuple(sinking.done(), sinking.tooLarge(), sinking.broken(), sinking.status()),
            std::make_tuple(reader.done(), reader.tooLarge(), reader.broken(), reader.status()));
  // Holds for refused answers too: what was kept before the refusal may not pass the limit either.
  EXPECT_LE(reader.body().size(), limit);
  EXPECT_EQ(reader.body().size(), reader.bodySize());
  // An answer with none of the three flags set after the close is the one cut short.
  const std::string state = reader.tooLarge() ? "too large"
                            : reader.broken() ? "broken"
                            : reader.done()   ? "done"
                                              : "cut short";
  return state + ' ' + std::to_string(reader.status()) + ' ' + reader.reason().toStdString() + " [" +
         (reader.tooLarge() ? std::string() : reader.body().toStdString()) + ']';
}

TEST(HttpAnswerReader, EveryFramingAndEveryRefusalAlikeHoweverTheBytesArrive)
{
  struct Case {
    const char* name;
    QByteArray raw;
    qint64 limit;
    // Compared with the helper's string exactly. When no status line was understood the status is
    // 0 and the reason empty, hence the two spaces in "broken 0  []".
    std::string outcome;
  };
  // Ends with the empty line that closes the head, so what a case appends starts at a chunk size
  // line. Sizes are hexadecimal: A announces the ten bytes of "lo, world!". 10000000000000002 is
  // 2^64 + 2, which wrapped to 64 bits would be 2 and fit the "ok" after it, so it must be broken;
  // fffffffffffffff is 2^60 - 1, a valid number, and is therefore too large instead.
  const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Broken means malformed, too large means well formed but above the limit, and the limit itself
  // is still accepted. The decimal length 18446744073709551618 is again 2^64 + 2 and would wrap to
  // the 2 bytes that follow. With "chunked, gzip" the body runs until the close, so all four bytes
  // of "okay" count despite the length of 1. In "chunk longer than told" the two announced bytes
  // are delivered before the c, found where the line end belongs, breaks the answer.
  const Case cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 100, "done 200 OK [hello]"},
      {"chunks, extension, trailer", chunked + "3;x=y\r\nhel\r\nA\r\nlo, world!\r\n0\r\nT: 1\r\n\r\n", 100,
       "done 200 OK [hello, world!]"},
      {"until the close, bare line ends", "HTTP/1.0 500 Internal Server Error\nX: a\n\nbody", 100,
       "done 500 Internal Server Error [body]"},
      {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 100,
       "done 200 OK [ok]"},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", 100, "done 204 No Content []"},
      {"bytes after the answer", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA", 100, "done 200 OK [ok]"},
      {"a length given twice alike", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok", 100,
       "done 200 OK [ok]"},
      {"exactly the limit until the close", "HTTP/1.1 200 OK\r\n\r\nhello", 5, "done 200 OK [hello]"},
      {"exactly the limit in chunks", chunked + "2\r\nhe\r\n3\r\nllo\r\n0\r\n\r\n", 5, "done 200 OK [hello]"},
      {"length above the limit", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nhello!", 5, "too large 200 OK []"},
      {"chunk above the limit", chunked + "6\r\nhello!\r\n0\r\n\r\n", 5, "too large 200 OK []"},
      {"chunks above the limit together", chunked + "3\r\nhel\r\n3\r\nlo!\r\n0\r\n\r\n", 5, "too large 200 OK []"},
      {"bytes above the limit", "HTTP/1.1 200 OK\r\n\r\nhello!", 5, "too large 200 OK []"},
      {"not HTTP", "<html>\r\n\r\n", 100, "broken 0  []"},
      {"bad chunk size", chunked + "zz\r\n", 100, "broken 200 OK []"},
      {"negative chunk size", chunked + "-1\r\nx\r\n0\r\n\r\n", 100, "broken 200 OK []"},
      {"chunk size with a prefix", chunked + "0x2\r\nok\r\n0\r\n\r\n", 100, "broken 200 OK []"},
      {"chunk size past 64 bits", chunked + "10000000000000002\r\nok\r\n0\r\n\r\n", 100, "broken 200 OK []"},
      {"chunk size of 60 bits", chunked + "fffffffffffffff\r\nok\r\n0\r\n\r\n", 100, "too large 200 OK []"},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nok", 100, "broken 200 OK []"},
      {"signed length", "HTTP/1.1 200 OK\r\nContent-Length: +2\r\n\r\nok", 100, "broken 200 OK []"},
      {"length past 64 bits", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551618\r\n\r\nok", 100,
       "broken 200 OK []"},
      {"a coding other than chunks last, with a length", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n"
       "Content-Length: 1\r\n\r\nokay", 100, "done 200 OK [okay]"},
      {"switching protocols", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nok", 100,
       "broken 101 Switching Protocols []"},
      {"chunk longer than told", chunked + "2\r\nabc\r\n0\r\n\r\n", 100, "broken 200 OK [ab]"},
      {"lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok", 100,
       "broken 200 OK []"},
      {"header without a name", "HTTP/1.1 200 OK\r\n: x\r\n\r\n", 100, "broken 200 OK []"},
      {"head beyond its bound", "HTTP/1.1 200 OK\r\nX: " + QByteArray(THttpAnswerReader::kHeadLimit, 'a') + "\r\n\r\n",
       100, "broken 200 OK []"},
      {"chunk size line beyond its bound", chunked + "1;" + QByteArray(THttpAnswerReader::kChunkLineLimit, 'a'), 100,
       "broken 200 OK []"},
      {"length cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", 100, "cut short 200 OK [hello]"},
      {"chunks cut short", chunked + "5\r\nhello\r\n", 100, "cut short 200 OK [hello]"},
      {"head cut short", "HTTP/1.1 200 OK\r\nContent-Le", 100, "cut short 200 OK []"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.raw, c.limit, {}), c.outcome);
    // The same, however the bytes are cut: at every place in two, or one by one.
    QList<qsizetype> each;
    // Starts at 1 because a cut at 0 would only add an empty piece. The list ends one short of the
    // size, which the helper adds, so every piece is one byte.
    for (qsizetype at = 1; at < c.raw.size(); ++at) {
      each << at;
      // Each cut reads the whole answer again, so the work grows with the square of its size;
      // answers of 1000 bytes or more are cut only at multiples of 97.
      if (c.raw.size() < 1000 || at % 97 == 0) {
        EXPECT_EQ(read(c.raw, c.limit, {at}), c.outcome) << "cut at " << at;
      }
    }
    EXPECT_EQ(read(c.raw, c.limit, each), c.outcome);
  }
  // A sink that refuses ends the answer as broken; nothing more reaches it.
  const QByteArray twoChunks = chunked + "5\r\nhello\r\n5\r\nworld\r\n0\r\n\r\n";
  int calls = 0;
  // The first call compares 1 > 1 and refuses; a second would be accepted and counted. One call in
  // the end thus shows that "world", passed in the same piece, was not delivered.
  THttpAnswerReader refusing(100, [&calls](const char*, qint64) { return ++calls > 1; });
  refusing.take(twoChunks.constData(), twoChunks.size());
  EXPECT_TRUE(refusing.broken());
  EXPECT_EQ(calls, 1);
  const QByteArray folded =
      "HTTP/1.1 302 Found\r\nLocation: /a\r\nX-F: a\r\n\tb\r\nX-F: c\r\nContent-Length: 0\r\n\r\n";
  // The close is never reported here: a length of 0 makes the answer done as soon as its head
  // ends.
  THttpAnswerReader reader(10);
  reader.take(folded.constData(), folded.size());
  EXPECT_TRUE(reader.done());
  EXPECT_EQ(reader.reason(), QStringLiteral("Found"));
  EXPECT_EQ(reader.header("location"), QByteArray("/a"));
  // The line starting with a tab continues the value before it, joined by one space to "a b"; the
  // repeated header is then appended after a comma. Lookup by lower-case name finds headers sent
  // in another case.
  EXPECT_EQ(reader.header("x-f"), QByteArray("a b, c"));
}

} // namespace
