/*
 * Sends one batch document to a check operation over SOAP and returns the text of the answer, or
 * raises EQorException. CheckXmlOut tests the kind and the settings before anything is sent,
 * builds the request from the static helpers and waits in HttpExchange under a deadline, a size
 * limit and a stop test. Each way the exchange can end becomes an error text, except a complete
 * answer, which passes through answerOf to AnswerFromEnvelope. Settings and limits belong to the
 * object, so the setters must be called before CheckXmlOut.
 */
#include "AgencyCheckClient.h"

#include "BusyCursor.h"
#include "GlobalVariablesU.h"
#include "HttpExchange.h"
#include "IndFormU.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace Internal::AgencyCheckClientImpl {

// Must not return: the switch in CheckXmlOut has no break after its calls, and AnswerFromEnvelope
// uses its pointers after the check without testing them again.
[[noreturn]] void fail(const QString& detail, const QString& details = QString())
{
  throw EQorException(TAgencyCheckClient::ErrorPrefix() + QLatin1Char(' ') + detail, details);
}

// Compares names without their prefix, since a server may choose another one than "soap" for the
// envelope. Looks at direct children only, and takes a null node so that the result of a failed
// parse can be passed straight in.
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
    // Widgets can exist only under a QApplication; with a core application the window is left out
    // and shown_ stays false, which later keeps user input out of the waiting loop.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QuietProcessing)
      return;
    ind_.Start(QStringLiteral("Проверка на приложенията в услугата"), QStringLiteral("Прекъсни"), 0, 0, false);
    if (QWidget* window = ind_.window()) {
      // The modality has to be set before the window is shown: Qt ignores a change on a visible
      // window.
      window->setWindowModality(Qt::ApplicationModal);
      ind_.Show();
      shown_ = true;
    }
  }
  // Runs also when CheckXmlOut leaves by an exception, so the progress window does not outlive the
  // call.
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

// The answer text of a final answer, or the error of its status.
QString answerOf(int status, const QString& reason, const QByteArray& body)
{
  if (status != 200) {
    // A SOAP Fault comes with status 500; its own text is the detail.
    if (!body.isEmpty()) {
      const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(body);
      const QorXmlNode* soapBody = childByLocalName(root.get(), QStringLiteral("Body"));
      const QorXmlNode* first = soapBody ? soapBody->firstChildElement() : nullptr;
      // For a Fault the call below does not return, as it raises the error with the fault's own
      // text. Any other body, such as an HTML error page, falls through to the text of the HTTP
      // status with the body as details.
      if (first && first->localName() == QLatin1String("Fault"))
        TAgencyCheckClient::AnswerFromEnvelope(body);
    }
    fail(HttpStatusText(status, reason), QString::fromUtf8(body));
  }
  return TAgencyCheckClient::AnswerFromEnvelope(body);
}

} // namespace Internal::AgencyCheckClientImpl

// A timeout of zero or less in the settings becomes one second, so that a call is not over before
// it begins.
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
  // As the default namespace it covers the <input> element inside as well, so neither needs a
  // prefix.
  operation->setAttribute(QStringLiteral("xmlns"), serviceNamespace);
  // The batch goes in as text, not as child elements: its own markup is escaped and the service
  // receives it as one string.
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
  // Tested here whatever the HTTP status was, so a Fault sent with status 200 is an error too.
  if (first && first->localName() == QLatin1String("Fault")) {
    const QorXmlNode* text = childByLocalName(first, QStringLiteral("faultstring"));
    fail(text && !text->text().isEmpty() ? text->text() : QStringLiteral("услугата върна грешка без описание."),
         QString::fromUtf8(body));
  }
  // The element names are not checked, only their places: the Body's first element and that one's
  // first child. An answer element that is there but empty gives an empty text, not an error.
  const QorXmlNode* answer = first ? first->firstChildElement() : nullptr;
  if (!answer)
    fail(QStringLiteral("отговорът на услугата не съдържа резултат."), QString::fromUtf8(body));
  return answer->text();
}

QString TAgencyCheckClient::CheckXmlOut(int kind, const QString& batch)
{
  using namespace Internal::AgencyCheckClientImpl;
  // The operation name and the path are made from this number, so a value outside the range would
  // address a service that the client does not know.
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
  // ServicePath begins with "/", so slashes at the end of the setting would be doubled in the
  // address.
  while (base.endsWith(QLatin1Char('/')))
    base.chop(1);
  const QUrl url(base + ServicePath(kind), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool loopback = IsLoopbackHost(url.host());
  if (!url.isValid() || url.host().isEmpty() ||
      !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopback && allowPlainLoopback_)))
    throw EQorException(
        QStringLiteral("Адресът на услугата за проверка „%1“ не е защитен адрес (https://...).").arg(base));

  THttpRequest request{url, "POST", {}, SoapEnvelope(kind, settings_.checkServiceNamespace, batch), {}};
  // The namespace is the same untrimmed setting that SoapEnvelope writes into xmlns, so header and
  // body name the same operation.
  request.headers = {
      {"Content-Type", "text/xml; charset=\"utf-8\""},
      {"SOAPAction", '"' + (settings_.checkServiceNamespace + QLatin1Char('/') + OperationName(kind)).toUtf8() + '"'}};
  if (scheme == QLatin1String("https") && !settings_.checkServiceCACertificates.isEmpty()) {
    QFile pem(settings_.checkServiceCACertificates);
    request.caCertificates =
        pem.open(QIODevice::ReadOnly) ? QSslCertificate::fromData(pem.readAll(), QSsl::Pem) : QList<QSslCertificate>();
    // A file that cannot be opened and one without a PEM certificate both end here. The call stops
    // instead of going on without the certificates that the settings ask for.
    if (request.caCertificates.isEmpty())
      throw EQorException(QStringLiteral("Файлът с удостоверения „%1“ не може да бъде прочетен.")
                              .arg(settings_.checkServiceCACertificates));
  }

  BusyCursor wait;
  StopWindow stopWindow;
  THttpOptions options;
  options.bodyLimit = answerLimit_;
  // The time starts here, after the certificates are read and the window is built, so neither uses
  // up the allowance.
  options.deadline = QDeadlineTimer(timeoutMs_);
  // Holds references to stopWindow and this object, which is sound because HttpExchange returns
  // before either goes away.
  options.stop = [&] { return stopWindow.stopped() || (stopRequest_ && stopRequest_()); };
  // With the modal window up, all events may run, since it blocks input to the other windows and
  // its button must work. Without it, user input is held back so that no other command starts
  // during the wait.
  options.loopFlags = stopWindow.shown() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
  // Plain http only where the call itself may go.
  options.redirectAllowed = [this](const QUrl& next) {
    return next.scheme().toLower() == QLatin1String("https") || (allowPlainLoopback_ && IsLoopbackHost(next.host()));
  };
  const THttpResult result = HttpExchange(request, options);
  switch (result.end) {
  case THttpResult::End::Stopped:
    throw EQorException(QStringLiteral("Проверката е прекъсната от потребителя."));
  case THttpResult::End::TooLarge:
    // Whole megabytes from 1 MB up, otherwise kilobytes: the default limit reads "8 MB", one of
    // 524288 bytes "512 KB".
    fail(QStringLiteral("отговорът на услугата е по-голям от %1 и не е приет.")
             .arg(answerLimit_ >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(answerLimit_ / (1024 * 1024))
                                              : QStringLiteral("%1 KB").arg(answerLimit_ / 1024)));
  case THttpResult::End::TimedOut:
    // Rounded up to whole seconds, so 1500 ms is reported as 2 and a short limit never as 0.
    fail(QStringLiteral("услугата не отговори в рамките на %1 с.").arg((timeoutMs_ + 999) / 1000));
  case THttpResult::End::Failed:
    fail(HttpFailureText(result.error), result.errorDetails);
  case THttpResult::End::Answered:
    break;
  }
  return answerOf(result.status, result.reason, result.body);
}
