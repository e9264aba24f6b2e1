#include "AgencyCheckClient.h"

#include "BusyCursor.h"
#include "GlobalVariablesU.h"
#include "IndFormU.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <QWidget>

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

QString networkDetail(QNetworkReply::NetworkError error)
{
  switch (error) {
  case QNetworkReply::ConnectionRefusedError:
    return QStringLiteral("сървърът отказа връзката.");
  case QNetworkReply::RemoteHostClosedError:
    return QStringLiteral("сървърът прекъсна връзката.");
  case QNetworkReply::HostNotFoundError:
    return QStringLiteral("сървърът не е намерен.");
  case QNetworkReply::SslHandshakeFailedError:
    return QStringLiteral("неуспешна защитена връзка (сертификатът на сървъра не е доверен).");
  default:
    return QStringLiteral("неуспешна връзка.");
  }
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
  while (base.endsWith(QLatin1Char('/')))
    base.chop(1);
  const QUrl url(base + ServicePath(kind), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool loopback = isLoopback(url.host());
  if (!url.isValid() || url.host().isEmpty() ||
      !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopback && allowPlainLoopback_)))
    throw EQorException(
        QStringLiteral("Адресът на услугата за проверка „%1“ не е защитен адрес (https://...).").arg(base));

  QNetworkAccessManager manager;
  if (loopback)
    manager.setProxy(QNetworkProxy::NoProxy);
  QNetworkRequest request(url);
  request.setRawHeader("Content-Type", "text/xml; charset=\"utf-8\"");
  request.setRawHeader("SOAPAction",
                       '"' + (settings_.checkServiceNamespace + QLatin1Char('/') + OperationName(kind)).toUtf8() + '"');
  if (scheme == QLatin1String("https")) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!settings_.checkServiceCACertificates.isEmpty()) {
      QFile pem(settings_.checkServiceCACertificates);
      const QList<QSslCertificate> extra = pem.open(QIODevice::ReadOnly)
                                               ? QSslCertificate::fromData(pem.readAll(), QSsl::Pem)
                                               : QList<QSslCertificate>();
      if (extra.isEmpty())
        throw EQorException(QStringLiteral("Файлът с удостоверения „%1“ не може да бъде прочетен.")
                                .arg(settings_.checkServiceCACertificates));
      tls.addCaCertificates(extra);
    }
    request.setSslConfiguration(tls);
  }

  BusyCursor wait;
  StopWindow stopWindow;
  QNetworkReply* reply = manager.post(request, SoapEnvelope(kind, settings_.checkServiceNamespace, batch));
  QStringList tlsErrors;
  bool timedOut = false;
  bool tooLarge = false;
  bool stopped = false;
  QEventLoop loop;
  // One deadline for the whole exchange: bytes that keep coming do not extend it.
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    reply->abort();
  });
  QTimer stopPoll;
  QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
    if (stopWindow.stopped() || (stopRequest_ && stopRequest_())) {
      stopped = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
    if (!tooLarge && (received > answerLimit_ || total > answerLimit_)) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::sslErrors, &loop, [&tlsErrors](const QList<QSslError>& errors) {
    for (const QSslError& e : errors)
      tlsErrors << e.errorString();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  deadline.start(timeoutMs_);
  stopPoll.start(100);
  if (!reply->isFinished())
    loop.exec(stopWindow.shown() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  deadline.stop();
  stopPoll.stop();

  const std::unique_ptr<QNetworkReply> owned(reply);
  if (stopped)
    throw EQorException(QStringLiteral("Проверката е прекъсната от потребителя."));
  if (tooLarge)
    fail(QStringLiteral("отговорът на услугата е по-голям от %1 и не е приет.")
             .arg(answerLimit_ >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(answerLimit_ / (1024 * 1024))
                                              : QStringLiteral("%1 KB").arg(answerLimit_ / 1024)));
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
  if (timedOut)
    fail(QStringLiteral("услугата не отговори в рамките на %1 с.").arg((timeoutMs_ + 999) / 1000));
  if (status == 0) {
    QString details = reply->errorString();
    if (!tlsErrors.isEmpty())
      details += QLatin1Char('\n') + tlsErrors.join(QLatin1Char('\n'));
    fail(networkDetail(reply->error()), details);
  }
  if (status != 200) {
    // A SOAP Fault comes with status 500; its own text is the detail.
    if (!body.isEmpty()) {
      const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(body);
      const QorXmlNode* soapBody = childByLocalName(root.get(), QStringLiteral("Body"));
      const QorXmlNode* first = soapBody ? soapBody->firstChildElement() : nullptr;
      if (first && first->localName() == QLatin1String("Fault"))
        AnswerFromEnvelope(body);
    }
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    fail(QStringLiteral("сървърът върна HTTP %1%2.")
             .arg(status)
             .arg(reason.isEmpty() ? QString() : QLatin1Char(' ') + reason),
         QString::fromUtf8(body));
  }
  return AnswerFromEnvelope(body);
}
