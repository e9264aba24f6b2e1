#pragma once
// One HTTP/1.1 call on a connection of its own, its answer read as it arrives.
//
// The request goes to its address straight (the own machine) or through the
// first proxy the application's proxy settings give that can carry it (an
// HTTP tunnel, SOCKS5 or none; for plain http an HTTP proxy forwards it), as
// the rest of the program's network access chooses it. https is checked against the system's CA
// certificates and those the request adds; errors are never ignored. The
// connection is closed after the answer, which is asked not compressed, so
// what arrives is what is counted: a body larger than its limit is refused as
// soon as it is announced or has arrived beyond it, holding no more than the
// limit, and the rest is never read. A body may go to a sink as it arrives
// instead of being held (a download written to its file).
//
// Redirects are followed at most fifty times, never to a less safe address
// (https to plain http), or only within the origin (scheme, host and port),
// and only to an address the caller accepts; 307 and 308 repeat the call,
// the others fetch the new address. The caller's Authorization and Cookie
// go with a redirect only within the origin. One not followed is the answer.
// The exchange ends at its deadline however the server trickles its bytes
// (or, with a silence limit, when the server is silent that long), or when
// the caller's stop says so; meanwhile a local event loop runs.

#include "HttpAnswerReader.h"
#include "corvex_global.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

// How long the program's calls wait for a server: a whole answer (a page, a
// web service's) within it, a download silent no longer.
inline constexpr int HttpAnswerTimeoutMs = 30000;

struct THttpRequest {
  QUrl url;
  QByteArray method = "GET";
  // Sent as given, apart from Host, Connection and Content-Length, which the
  // exchange sets; User-Agent and Accept-Encoding are set when not given.
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // Trusted beside the system's CA certificates.
  QList<QSslCertificate> caCertificates;
};

struct THttpOptions {
  // The largest body taken, held or passed to the sink.
  qint64 bodyLimit = 0;
  QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
  // When above 0, in place of the deadline: the exchange ends when the server
  // sends nothing for that long (a download that keeps coming goes on).
  int silenceLimitMs = 0;
  enum class Redirects { NoLessSafe, SameOrigin };
  Redirects redirects = Redirects::NoLessSafe;
  // A redirect's address the caller accepts (every one when empty).
  std::function<bool(const QUrl&)> redirectAllowed;
  // Asked while the exchange waits; true ends it.
  std::function<bool()> stop;
  QEventLoop::ProcessEventsFlags loopFlags = QEventLoop::ExcludeUserInputEvents;
  // Takes the final answer's body in place of holding it; false ends the
  // exchange as failed (the sink knows why).
  THttpAnswerReader::TBodySink sink;
  // The body bytes of the final answer taken so far, and its announced
  // length (-1 while not announced; its size once it is whole).
  std::function<void(qint64 received, qint64 total)> progress;
};

struct THttpResult {
  enum class End { Answered, TooLarge, Stopped, TimedOut, Failed };
  End end = End::Failed;
  // Of a failed exchange: the connection's error (UnknownSocketError for a
  // broken answer or a sink that refused) and the detail for the log.
  QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
  QString errorDetails;
  // Of an answered one.
  int status = 0;
  QString reason;
  QByteArray body;
};

// An address that is not http or https, or a header that would break its
// line, fails before anything is sent.
CORVEX_EXPORT THttpResult HttpExchange(THttpRequest request, const THttpOptions& options);

// The TLS set-up of an exchange: the peer always verified, against the
// system's certificate authorities and the given ones besides them.
CORVEX_EXPORT QSslConfiguration HttpTlsConfiguration(const QList<QSslCertificate>& extraAuthorities);

// The cause of a failed exchange for the user (Bulgarian, ending with a full stop).
CORVEX_EXPORT QString HttpFailureText(QAbstractSocket::SocketError error);
// "сървърът върна HTTP <status>[ <reason>]."
CORVEX_EXPORT QString HttpStatusText(int status, const QString& reason);
// True for 127.0.0.1, ::1 and the like, and localhost.
CORVEX_EXPORT bool IsLoopbackHost(const QString& host);
