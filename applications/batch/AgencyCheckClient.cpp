#include "AgencyCheckClient.h"

#include "BusyCursor.h"
#include "GlobalVariablesU.h"
#include "HttpAnswerReader.h"
#include "IndFormU.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

namespace Internal::AgencyCheckClientImpl {

[[noreturn]] void fail(const QString& detail, const QString& details = QString())
{
  throw EQorException(TAgencyCheckClient::ErrorPrefix() + QLatin1Char(' ') + detail, details);
}

bool isLoopback(const QString& host)
{
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
    return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

const QorXmlNode* childByLocalName(const QorXmlNode* node, const QString& localName)
{
  if (!node)
    return nullptr;
  for (const QorXmlNode* child : node->childElements()) {
    if (child->localName() == localName)
      return child;
  }
  return nullptr;
}

// The progress window of the call; its stop button is the only input the
// program takes meanwhile. None without a user interface or in quiet processing.
class StopWindow {
public:
  StopWindow()
  {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QuietProcessing)
      return;
    ind_.Start(QStringLiteral("Проверка на приложенията в услугата"), QStringLiteral("Прекъсни"), 0, 0, false);
    if (QWidget* window = ind_.window()) {
      window->setWindowModality(Qt::ApplicationModal);
      ind_.Show();
      shown_ = true;
    }
  }
  ~StopWindow()
  {
    if (ind_.window())
      ind_.Stop();
  }
  StopWindow(const StopWindow&) = delete;
  StopWindow& operator=(const StopWindow&) = delete;
  bool shown() const { return shown_; }
  bool stopped() const { return ind_.Stopped; }

private:
  TQorInd ind_;
  bool shown_ = false;
};

QString networkDetail(QAbstractSocket::SocketError error)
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

// The bytes read from the connection at a time, and the most the socket
// holds before they are taken: the answer is counted as it arrives.
constexpr qint64 kReadBlock = 64 * 1024;
// Redirects followed for one call.
constexpr int kRedirectLimit = 50;

// One request to be sent on a connection of its own.
struct Request {
  QUrl url;
  QByteArray method;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  QSslConfiguration tls;
};

// How one exchange ended.
struct Exchange {
  enum class End { None, Answered, TooLarge, Stopped, TimedOut, Failed };
  End end = End::None;
  QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
  QString errorDetails;
};

QByteArray requestBytes(const Request& r)
{
  // A name in its ACE form, an address as it is (toAce gives nothing for an IPv6 one).
  QByteArray host = r.url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':'))
    host = '[' + host + ']';
  if (r.url.port() != -1)
    host += ':' + QByteArray::number(r.url.port());
  QByteArray target = r.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  if (target.isEmpty())
    target = "/";
  QByteArray out = r.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  for (const auto& [name, value] : r.headers)
    out += name + ": " + value + "\r\n";
  if (r.method == "POST")
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
  // One answer per connection, not compressed: what arrives is what is counted.
  out += "Accept-Encoding: identity\r\nUser-Agent: Mozilla/5.0\r\nConnection: close\r\n\r\n";
  return out + r.body;
}

// The proxy the connection to the address goes through, as the network
// access of the rest of the program chooses it: none for the own machine,
// else the first the application's proxy settings give that can carry a
// connection (an HTTP tunnel, SOCKS5 or none).
std::optional<QNetworkProxy> proxyFor(const QUrl& url)
{
  if (isLoopback(url.host()))
    return QNetworkProxy(QNetworkProxy::NoProxy);
  for (const QNetworkProxy& proxy : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))) {
    if (proxy.type() == QNetworkProxy::NoProxy || proxy.type() == QNetworkProxy::HttpProxy ||
        proxy.type() == QNetworkProxy::Socks5Proxy)
      return proxy;
  }
  return std::nullopt;
}

// Sends the request on a connection of its own and reads the answer into the
// reader, waiting in a local event loop until the answer is complete, too
// large or broken, the connection fails, the deadline passes or stop says so.
Exchange exchange(const Request& request, THttpAnswerReader& reader, const QDeadlineTimer& deadline,
                  const std::function<bool()>& stop, QEventLoop::ProcessEventsFlags flags)
{
  Exchange result;
  const std::optional<QNetworkProxy> proxy = proxyFor(request.url);
  if (!proxy) {
    result.end = Exchange::End::Failed;
    result.error = QAbstractSocket::ProxyNotFoundError;
    result.errorDetails = QStringLiteral("Няма подходящ прокси сървър за %1.").arg(request.url.host());
    return result;
  }
  const bool https = request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
  std::unique_ptr<QTcpSocket> socket = https ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
  socket->setProxy(*proxy);
  socket->setReadBufferSize(kReadBlock);
  QStringList tlsErrors;
  QEventLoop loop;
  const auto finish = [&](Exchange::End end) {
    if (result.end == Exchange::End::None) {
      result.end = end;
      loop.quit();
    }
  };
  QByteArray block(kReadBlock, Qt::Uninitialized);
  const auto readSome = [&] {
    while (result.end == Exchange::End::None && socket->bytesAvailable() > 0) {
      const qint64 n = socket->read(block.data(), block.size());
      if (n <= 0)
        break;
      reader.take(block.constData(), n);
      if (reader.tooLarge()) {
        finish(Exchange::End::TooLarge);
      } else if (reader.broken()) {
        result.errorDetails = reader.fault();
        finish(Exchange::End::Failed);
      } else if (reader.done()) {
        finish(Exchange::End::Answered);
      }
    }
  };
  // The server closed the connection: the answer is complete or was cut short.
  const auto ended = [&] {
    readSome();
    if (result.end != Exchange::End::None)
      return;
    reader.closed();
    if (reader.done())
      return finish(Exchange::End::Answered);
    result.error = QAbstractSocket::RemoteHostClosedError;
    finish(Exchange::End::Failed);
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
    finish(Exchange::End::Failed);
  });
  const QByteArray bytes = requestBytes(request);
  const auto send = [&] { socket->write(bytes); };
  if (https) {
    auto* ssl = static_cast<QSslSocket*>(socket.get());
    ssl->setSslConfiguration(request.tls);
    QObject::connect(ssl, &QSslSocket::sslErrors, &loop, [&tlsErrors](const QList<QSslError>& errors) {
      for (const QSslError& e : errors)
        tlsErrors << e.errorString();
    });
    QObject::connect(ssl, &QSslSocket::encrypted, &loop, send);
    ssl->connectToHostEncrypted(request.url.host(), quint16(request.url.port(443)));
  } else {
    QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, send);
    socket->connectToHost(request.url.host(), quint16(request.url.port(80)));
  }
  // The deadline holds for the whole exchange: bytes that keep coming do not extend it.
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &loop, [&] { finish(Exchange::End::TimedOut); });
  QTimer stopPoll;
  QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
    if (stop())
      finish(Exchange::End::Stopped);
  });
  timeout.start(std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime())));
  stopPoll.start(100);
  if (result.end == Exchange::End::None)
    loop.exec(flags);
  // Whatever is left of the answer is not read.
  socket->abort();
  return result;
}

// The answer text of a final answer, or the error of its status.
QString answerOf(int status, const QString& reason, const QByteArray& body)
{
  if (status != 200) {
    // A SOAP Fault comes with status 500; its own text is the detail.
    if (!body.isEmpty()) {
      const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(body);
      const QorXmlNode* soapBody = childByLocalName(root.get(), QStringLiteral("Body"));
      const QorXmlNode* first = soapBody ? soapBody->firstChildElement() : nullptr;
      if (first && first->localName() == QLatin1String("Fault"))
        TAgencyCheckClient::AnswerFromEnvelope(body);
    }
    fail(QStringLiteral("сървърът върна HTTP %1%2.")
             .arg(status)
             .arg(reason.isEmpty() ? QString() : QLatin1Char(' ') + reason),
         QString::fromUtf8(body));
  }
  return TAgencyCheckClient::AnswerFromEnvelope(body);
}

} // namespace Internal::AgencyCheckClientImpl

TAgencyCheckClient::TAgencyCheckClient(const TApplicationsSettings& settings)
    : settings_(settings), timeoutMs_(qMax(1, settings.checkServiceTimeout) * 1000)
{
}

QString TAgencyCheckClient::ErrorPrefix()
{
  return QStringLiteral("Грешка при връзка с услугата за проверка:");
}

QString TAgencyCheckClient::OperationName(int kind)
{
  return QStringLiteral("CheckPril%1_XML_Out").arg(kind);
}

QString TAgencyCheckClient::ServicePath(int kind)
{
  return QStringLiteral("/iseodd_ws_docs/services/pril%1.asmx").arg(kind);
}

QByteArray TAgencyCheckClient::SoapEnvelope(int kind, const QString& serviceNamespace, const QString& batch)
{
  QorXmlNode envelope(QStringLiteral("soap:Envelope"));
  envelope.setAttribute(QStringLiteral("xmlns:xsi"), "http://www.w3.org/2001/XMLSchema-instance");
  envelope.setAttribute(QStringLiteral("xmlns:xsd"), "http://www.w3.org/2001/XMLSchema");
  envelope.setAttribute(QStringLiteral("xmlns:soap"), "http://schemas.xmlsoap.org/soap/envelope/");
  QorXmlNode* operation = envelope.appendElement(QStringLiteral("soap:Body"))->appendElement(OperationName(kind));
  operation->setAttribute(QStringLiteral("xmlns"), serviceNamespace);
  operation->appendElement(QStringLiteral("input"))->setText(batch);
  QByteArray document = envelope.toDocument(false);
  // The declaration as the services' own clients write it.
  const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  if (document.startsWith(declaration))
    document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + document.mid(declaration.size());
  return document;
}

QString TAgencyCheckClient::AnswerFromEnvelope(const QByteArray& body)
{
  using namespace Internal::AgencyCheckClientImpl;
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(body, &error);
  if (!root)
    fail(QStringLiteral("отговорът на услугата не е XML документ."), error);
  const QorXmlNode* soapBody = childByLocalName(root.get(), QStringLiteral("Body"));
  const QorXmlNode* first = soapBody ? soapBody->firstChildElement() : nullptr;
  if (first && first->localName() == QLatin1String("Fault")) {
    const QorXmlNode* text = childByLocalName(first, QStringLiteral("faultstring"));
    fail(text && !text->text().isEmpty() ? text->text() : QStringLiteral("услугата върна грешка без описание."),
         QString::fromUtf8(body));
  }
  const QorXmlNode* answer = first ? first->firstChildElement() : nullptr;
  if (!answer)
    fail(QStringLiteral("отговорът на услугата не съдържа резултат."), QString::fromUtf8(body));
  return answer->text();
}

QString TAgencyCheckClient::CheckXmlOut(int kind, const QString& batch)
{
  using namespace Internal::AgencyCheckClientImpl;
  if (kind < 9 || kind > 11)
    throw EQorException(QStringLiteral("Неизвестен вид приложение: %1.").arg(kind));
  QString base = settings_.checkServiceUrl.trimmed();
  if (base.isEmpty())
    throw EQorException(QStringLiteral("Не е зададен адрес на услугата за проверка."));
  if (settings_.checkServiceNamespace.trimmed().isEmpty())
    throw EQorException(QStringLiteral("Не е зададено пространството от имена на услугата за проверка."));
  // The namespace is written into the SOAPAction header: a control character
  // (a line break above all) would end the header and start another.
  if (std::any_of(settings_.checkServiceNamespace.cbegin(), settings_.checkServiceNamespace.cend(),
                  [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
    throw EQorException(QStringLiteral("Пространството от имена на услугата за проверка съдържа управляващ символ."));
  while (base.endsWith(QLatin1Char('/')))
    base.chop(1);
  const QUrl url(base + ServicePath(kind), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool loopback = isLoopback(url.host());
  if (!url.isValid() || url.host().isEmpty() ||
      !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopback && allowPlainLoopback_)))
    throw EQorException(
        QStringLiteral("Адресът на услугата за проверка „%1“ не е защитен адрес (https://...).").arg(base));

  Request request{url, "POST", {}, SoapEnvelope(kind, settings_.checkServiceNamespace, batch), {}};
  request.headers = {
      {"Content-Type", "text/xml; charset=\"utf-8\""},
      {"SOAPAction", '"' + (settings_.checkServiceNamespace + QLatin1Char('/') + OperationName(kind)).toUtf8() + '"'}};
  request.tls = QSslConfiguration::defaultConfiguration();
  request.tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (scheme == QLatin1String("https") && !settings_.checkServiceCACertificates.isEmpty()) {
    QFile pem(settings_.checkServiceCACertificates);
    const QList<QSslCertificate> extra =
        pem.open(QIODevice::ReadOnly) ? QSslCertificate::fromData(pem.readAll(), QSsl::Pem) : QList<QSslCertificate>();
    if (extra.isEmpty())
      throw EQorException(QStringLiteral("Файлът с удостоверения „%1“ не може да бъде прочетен.")
                              .arg(settings_.checkServiceCACertificates));
    request.tls.addCaCertificates(extra);
  }

  BusyCursor wait;
  StopWindow stopWindow;
  const QDeadlineTimer deadline(timeoutMs_);
  const auto stop = [&] { return stopWindow.stopped() || (stopRequest_ && stopRequest_()); };
  const QEventLoop::ProcessEventsFlags flags =
      stopWindow.shown() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
  for (int redirects = 0;; ++redirects) {
    THttpAnswerReader reader(answerLimit_);
    const Exchange result = exchange(request, reader, deadline, stop, flags);
    switch (result.end) {
    case Exchange::End::Stopped:
      throw EQorException(QStringLiteral("Проверката е прекъсната от потребителя."));
    case Exchange::End::TooLarge:
      fail(QStringLiteral("отговорът на услугата е по-голям от %1 и не е приет.")
               .arg(answerLimit_ >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(answerLimit_ / (1024 * 1024))
                                                : QStringLiteral("%1 KB").arg(answerLimit_ / 1024)));
    case Exchange::End::TimedOut:
      fail(QStringLiteral("услугата не отговори в рамките на %1 с.").arg((timeoutMs_ + 999) / 1000));
    case Exchange::End::Failed:
      fail(networkDetail(result.error), result.errorDetails);
    case Exchange::End::None:
    case Exchange::End::Answered:
      break;
    }
    const int status = reader.status();
    const QByteArray location = reader.header("location");
    const QUrl next = request.url.resolved(QUrl::fromEncoded(location));
    const QString nextScheme = next.scheme().toLower();
    // A redirect is followed as the rest of the program's network access
    // follows it: never to a less safe address, at most kRedirectLimit times;
    // 307 and 308 repeat the call, the others fetch the new address. One not
    // followed is the answer.
    const bool follow =
        (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && !location.isEmpty() &&
        redirects < kRedirectLimit && next.isValid() && !next.host().isEmpty() &&
        (nextScheme == QLatin1String("https") ||
         (nextScheme == QLatin1String("http") && request.url.scheme().toLower() == QLatin1String("http") &&
          isLoopback(next.host()) && allowPlainLoopback_));
    if (follow) {
      request.url = next;
      if (status != 307 && status != 308) {
        request.method = "GET";
        request.body.clear();
      }
      continue;
    }
    return answerOf(status, reader.reason(), reader.body());
  }
}
