#include "HttpExchange.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

namespace Internal::HttpExchangeImpl {

// The bytes read from the connection at a time, and the most the socket
// holds before they are taken: the answer is counted as it arrives.
constexpr qint64 kReadBlock = 64 * 1024;
// Redirects followed for one call.
constexpr int kRedirectLimit = 50;

enum class End { None, Answered, Redirected, TooLarge, Stopped, TimedOut, Failed };

// How one exchange on one connection ended.
struct Exchange {
  End end = End::None;
  QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
  QString errorDetails;
};

bool ownHeader(const QByteArray& name)
{
  const QByteArray lower = name.trimmed().toLower();
  return lower == "host" || lower == "connection" || lower == "content-length";
}

bool given(const THttpRequest& r, const QByteArray& lowerName)
{
  for (const auto& header : r.headers) {
    if (header.first.trimmed().toLower() == lowerName)
      return true;
  }
  return false;
}

// A header name or value that would end its line or the request.
bool breaksLine(const QByteArray& text)
{
  return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

// The request as it is sent: to the server (or through a tunnel) with the
// path as its target, or to a forwarding proxy with the whole address.
QByteArray requestBytes(const THttpRequest& r, const QNetworkProxy& forwarder)
{
  // A name in its ACE form, an address as it is (toAce gives nothing for an IPv6 one).
  QByteArray host = r.url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':'))
    host = '[' + host + ']';
  if (r.url.port() != -1)
    host += ':' + QByteArray::number(r.url.port());
  // The path with its query; an address with none asks for the root (a
  // query without a path included).
  QByteArray target = r.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  if (!target.startsWith('/'))
    target.prepend('/');
  if (forwarder.type() != QNetworkProxy::NoProxy)
    target =
        r.url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment | QUrl::RemovePath | QUrl::RemoveQuery) + target;
  QByteArray out = r.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  if (!forwarder.user().isEmpty())
    out += "Proxy-Authorization: Basic " +
           (forwarder.user() + QLatin1Char(':') + forwarder.password()).toUtf8().toBase64() + "\r\n";
  for (const auto& [name, value] : r.headers) {
    if (!ownHeader(name))
      out += name + ": " + value + "\r\n";
  }
  if (r.method == "POST" || !r.body.isEmpty())
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
  // One answer per connection, not compressed: what arrives is what is counted.
  if (!given(r, "accept-encoding"))
    out += "Accept-Encoding: identity\r\n";
  if (!given(r, "user-agent"))
    out += "User-Agent: Mozilla/5.0\r\n";
  out += "Connection: close\r\n\r\n";
  return out + r.body;
}

// The proxy the connection to the address goes through: none for the own
// machine, else the first the application's proxy settings give that can
// carry the call (a tunnel, or for plain http a forwarding proxy too).
std::optional<QNetworkProxy> proxyFor(const QUrl& url, bool https)
{
  if (IsLoopbackHost(url.host()))
    return QNetworkProxy(QNetworkProxy::NoProxy);
  for (const QNetworkProxy& proxy : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
    if (proxy.type() == QNetworkProxy::NoProxy || proxy.type() == QNetworkProxy::HttpProxy ||
        proxy.type() == QNetworkProxy::Socks5Proxy || (!https && proxy.type() == QNetworkProxy::HttpCachingProxy))
      return proxy;
  }
  return std::nullopt;
}

// Sends the request on a connection of its own and reads the answer into the
// reader, waiting in a local event loop until the answer is complete, a
// redirect to follow (known by its head), too large or broken, the connection
// fails, the deadline passes or stop says so.
Exchange exchange(const THttpRequest& request, const QSslConfiguration& tls, THttpAnswerReader& reader,
                  const THttpOptions& options, const std::function<bool()>& redirected)
{
  Exchange result;
  const bool https = request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
  const std::optional<QNetworkProxy> proxy = proxyFor(request.url, https);
  if (!proxy) {
    result.end = End::Failed;
    result.error = QAbstractSocket::ProxyNotFoundError;
    result.errorDetails = QStringLiteral("Няма подходящ прокси сървър за %1.").arg(request.url.host());
    return result;
  }
  // Plain http goes to an HTTP proxy as a request it forwards; all else
  // through a tunnel of the proxy.
  const bool forwarded =
      !https && (proxy->type() == QNetworkProxy::HttpProxy || proxy->type() == QNetworkProxy::HttpCachingProxy);
  const QNetworkProxy forwarder = forwarded ? *proxy : QNetworkProxy(QNetworkProxy::NoProxy);
  std::unique_ptr<QTcpSocket> socket = https ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
  socket->setProxy(forwarded ? QNetworkProxy(QNetworkProxy::NoProxy) : *proxy);
  socket->setReadBufferSize(kReadBlock);
  QStringList tlsErrors;
  QEventLoop loop;
  const auto finish = [&](End end) {
    if (result.end == End::None) {
      result.end = end;
      loop.quit();
    }
  };
  // The deadline holds for the whole exchange: bytes that keep coming do not
  // extend it. A silence limit is started again by every byte that comes.
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &loop, [&] { finish(End::TimedOut); });
  QByteArray block(kReadBlock, Qt::Uninitialized);
  qint64 reported = -1;
  // A body whose size was not announced has its size once it is whole.
  const auto answered = [&] {
    if (options.progress && !redirected() &&
        (reader.header("content-length").isEmpty() || !reader.header("transfer-encoding").isEmpty()))
      options.progress(reader.bodySize(), reader.bodySize());
    finish(End::Answered);
  };
  const auto readSome = [&] {
    while (result.end == End::None && socket->bytesAvailable() > 0) {
      const qint64 n = socket->read(block.data(), block.size());
      if (n <= 0)
        break;
      if (options.silenceLimitMs > 0)
        timeout.start(options.silenceLimitMs);
      reader.take(block.constData(), n);
      if (reader.headRead() && redirected()) {
        finish(End::Redirected);
      } else if (reader.tooLarge()) {
        finish(End::TooLarge);
      } else if (reader.broken()) {
        result.errorDetails = reader.fault();
        finish(End::Failed);
      } else {
        if (options.progress && reader.headRead() && reader.bodySize() != reported) {
          reported = reader.bodySize();
          bool known = false;
          const qint64 total = reader.header("content-length").toLongLong(&known);
          options.progress(reported, known && reader.header("transfer-encoding").isEmpty() ? total : -1);
        }
        if (reader.done())
          answered();
      }
    }
  };
  // The server closed the connection: the answer is complete or was cut short.
  const auto ended = [&] {
    readSome();
    if (result.end != End::None)
      return;
    reader.closed();
    if (reader.done())
      return answered();
    result.error = QAbstractSocket::RemoteHostClosedError;
    finish(End::Failed);
  };
  QObject::connect(socket.get(), &QIODevice::readyRead, &loop, readSome);
  QObject::connect(socket.get(), &QAbstractSocket::disconnected, &loop, ended);
  QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError)
      return ended();
    result.error = error;
    result.errorDetails = socket->errorString();
    if (!tlsErrors.isEmpty())
      result.errorDetails += QLatin1Char('\n') + tlsErrors.join(QLatin1Char('\n'));
    finish(End::Failed);
  });
  const QByteArray bytes = requestBytes(request, forwarder);
  const auto send = [&] { socket->write(bytes); };
  if (https) {
    auto* ssl = static_cast<QSslSocket*>(socket.get());
    ssl->setSslConfiguration(tls);
    QObject::connect(ssl, &QSslSocket::sslErrors, &loop, [&tlsErrors](const QList<QSslError>& errors) {
      for (const QSslError& e : errors)
        tlsErrors << e.errorString();
    });
    QObject::connect(ssl, &QSslSocket::encrypted, &loop, send);
    ssl->connectToHostEncrypted(request.url.host(), quint16(request.url.port(443)));
  } else {
    QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, send);
    if (forwarded)
      socket->connectToHost(forwarder.hostName(), forwarder.port());
    else
      socket->connectToHost(request.url.host(), quint16(request.url.port(80)));
  }
  QTimer stopPoll;
  QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
    if (options.stop && options.stop())
      finish(End::Stopped);
  });
  if (options.silenceLimitMs > 0)
    timeout.start(options.silenceLimitMs);
  else if (!options.deadline.isForever())
    timeout.start(std::chrono::milliseconds(qMax<qint64>(0, options.deadline.remainingTime())));
  if (options.stop)
    stopPoll.start(100);
  if (result.end == End::None)
    loop.exec(options.loopFlags);
  // Whatever is left of the answer is not read.
  socket->abort();
  return result;
}

// The port an address goes to: its own, else its scheme's (http or https).
int effectivePort(const QUrl& url)
{
  return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// The same scheme, host and port, the scheme's own port spelled out or not.
bool sameOrigin(const QUrl& a, const QUrl& b)
{
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

} // namespace Internal::HttpExchangeImpl

THttpResult HttpExchange(THttpRequest request, const THttpOptions& options)
{
  using namespace Internal::HttpExchangeImpl;
  THttpResult out;
  const QString scheme = request.url.scheme().toLower();
  if (!request.url.isValid() || request.url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    out.errorDetails = QStringLiteral("Невалиден адрес: %1").arg(request.url.toDisplayString());
    return out;
  }
  for (const auto& [name, value] : request.headers) {
    if (breaksLine(name) || breaksLine(value) || name.trimmed().isEmpty()) {
      out.errorDetails = QStringLiteral("Невалидно заглавие на заявката: %1").arg(QString::fromLatin1(name));
      return out;
    }
  }
  const QSslConfiguration tls = HttpTlsConfiguration(request.caCertificates);
  for (int redirects = 0;; ++redirects) {
    std::optional<QUrl> next;
    // Whether the answer whose head has been read is a redirect to follow;
    // its body is then neither taken nor read.
    THttpAnswerReader* current = nullptr;
    const auto redirected = [&]() -> bool {
      if (next)
        return true;
      const int status = current->status();
      const QByteArray location = current->header("location");
      if (!(status == 301 || status == 302 || status == 303 || status == 307 || status == 308) || location.isEmpty() ||
          redirects >= kRedirectLimit)
        return false;
      const QUrl target = request.url.resolved(QUrl::fromEncoded(location));
      const QString scheme = target.scheme().toLower();
      const QString from = request.url.scheme().toLower();
      const bool safe =
          options.redirects == THttpOptions::Redirects::SameOrigin
              ? sameOrigin(request.url, target)
              : scheme == QLatin1String("https") || (scheme == QLatin1String("http") && from == QLatin1String("http"));
      if (!target.isValid() || target.host().isEmpty() || !safe ||
          (options.redirectAllowed && !options.redirectAllowed(target)))
        return false;
      next = target;
      return true;
    };
    THttpAnswerReader::TBodySink sink;
    if (options.sink) {
      // A redirect's body never reaches the sink.
      sink = [&](const char* data, qint64 size) { return redirected() || options.sink(data, size); };
    }
    THttpAnswerReader reader(options.bodyLimit, sink);
    current = &reader;
    const Exchange result = exchange(request, tls, reader, options, redirected);
    switch (result.end) {
    case End::Redirected:
      // The caller's credentials are for the origin they were given for.
      if (!sameOrigin(request.url, *next))
        request.headers.removeIf([](const std::pair<QByteArray, QByteArray>& header) {
          const QByteArray name = header.first.trimmed().toLower();
          return name == "authorization" || name == "cookie";
        });
      request.url = *next;
      if (reader.status() != 307 && reader.status() != 308) {
        request.method = "GET";
        request.body.clear();
      }
      continue;
    case End::Stopped:
      out.end = THttpResult::End::Stopped;
      return out;
    case End::TooLarge:
      out.end = THttpResult::End::TooLarge;
      return out;
    case End::TimedOut:
      out.end = THttpResult::End::TimedOut;
      return out;
    case End::Failed:
      out.end = THttpResult::End::Failed;
      out.error = result.error;
      out.errorDetails = result.errorDetails;
      return out;
    case End::None:
    case End::Answered:
      break;
    }
    out.end = THttpResult::End::Answered;
    out.status = reader.status();
    out.reason = reader.reason();
    out.body = reader.body();
    return out;
  }
}

QSslConfiguration HttpTlsConfiguration(const QList<QSslCertificate>& extraAuthorities)
{
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  // Adding authorities to the default set-up would stop the system's from
  // being loaded when a handshake needs them: the list is given whole.
  if (!extraAuthorities.isEmpty())
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraAuthorities);
  return tls;
}

QString HttpFailureText(QAbstractSocket::SocketError error)
{
  switch (error) {
  case QAbstractSocket::ConnectionRefusedError:
    return QStringLiteral("сървърът отказа връзката.");
  case QAbstractSocket::RemoteHostClosedError:
    return QStringLiteral("сървърът прекъсна връзката.");
  case QAbstractSocket::HostNotFoundError:
    return QStringLiteral("сървърът не е намерен.");
  case QAbstractSocket::SslHandshakeFailedError:
    return QStringLiteral("неуспешна защитена връзка (сертификатът на сървъра не е доверен).");
  default:
    return QStringLiteral("неуспешна връзка.");
  }
}

QString HttpStatusText(int status, const QString& reason)
{
  return QStringLiteral("сървърът върна HTTP %1%2.")
      .arg(status)
      .arg(reason.isEmpty() ? QString() : QLatin1Char(' ') + reason);
}

bool IsLoopbackHost(const QString& host)
{
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
    return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}
