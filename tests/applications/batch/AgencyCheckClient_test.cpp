/*
 * Runs the check-service client against local servers that answer with SOAP, raw HTTP bytes,
 * silence or a flood of data, and checks both what was sent and what the caller gets back. A case
 * usually scripts a server, builds the settings with settingsFor(), permits plain HTTP to the own
 * machine and then calls CheckXmlOut(), directly or through errorOf(), which turns the client's
 * exception into text. The server records its requests, so a case can also show that nothing was
 * sent. Timeouts are set per case: short where the wait itself is tested, generous where the
 * answer has to arrive.
 */
#include "AgencyCheckClient.h"
#include "ApplicationsTestSupport.h"
#include "CheckServer.h"
#include "MemoryPeak.h"
#include "QorException.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QNetworkProxy>

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

const QString kNamespace = QStringLiteral("http://agency.test/iseodd");
// Holds escaped markup, Cyrillic quotes, line breaks and indentation, so a lost escape, a wrong
// encoding or trimmed whitespace shows when the batch travels as text inside the envelope.
const QString kBatch = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BPril10_ZD>\n"
                                      "    <FlagDelegated>0</FlagDelegated>\n"
                                      "    <Insurer><BulName>„Алфа &amp; Бета“ &lt;ООД&gt;</BulName></Insurer>\n"
                                      "</BPril10_ZD>");

// Without a certificate file the setting stays empty, which is how the case of the untrusted
// server is made.
TApplicationsSettings settingsFor(const QString& url, const QString& ca = QString())
{
  TApplicationsSettings s;
  s.checkServiceUrl = url;
  s.checkServiceNamespace = kNamespace;
  s.checkServiceCACertificates = ca;
  return s;
}

// The result is set as text, so its markup is escaped in the envelope and the client has to hand
// it back unescaped. Kind 10 gives CheckPril10_XML_OutResponse with CheckPril10_XML_OutResult
// inside it.
QByteArray soapAnswer(int kind, const QString& result)
{
  QorXmlNode envelope(QStringLiteral("s:Envelope"));
  envelope.setAttribute(QStringLiteral("xmlns:s"), "http://schemas.xmlsoap.org/soap/envelope/");
  QorXmlNode* response = envelope.appendElement(QStringLiteral("s:Body"))
                             ->appendElement(QStringLiteral("CheckPril%1_XML_OutResponse").arg(kind));
  response->setAttribute(QStringLiteral("xmlns"), kNamespace);
  response->appendElement(QStringLiteral("CheckPril%1_XML_OutResult").arg(kind))->setText(result);
  return envelope.toDocument();
}

// The text is pasted into the XML as it is, so it must not contain "&" or "<".
QByteArray soapFault(const QString& text)
{
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
                        "<faultcode>soap:Server</faultcode><faultstring>%1</faultstring><detail/></soap:Fault>"
                        "</soap:Body></soap:Envelope>")
      .arg(text)
      .toUtf8();
}

// The message of the error a call raises ("<no error>" when none).
QString errorOf(TAgencyCheckClient& client, int kind = 10)
{
  // The answer itself is dropped, so this serves the cases where only success or the error's
  // wording matters. Only EQorException becomes text; another exception leaves the function and
  // fails the test.
  try {
    client.CheckXmlOut(kind, kBatch);
  } catch (const EQorException& e) {
    return e.message();
  }
  return QStringLiteral("<no error>");
}

// The setting takes the path of a file, so the certificate kept in the resources is written out to
// a new temporary folder first.
QString writeTestCa()
{
  const QString path = TestSupport::newTempFolder() + QStringLiteral("/ca.pem");
  // The local QFile is closed when the function returns, so the content is on disk before a client
  // reads the path.
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(CheckServer::read(QStringLiteral(":/tls/TestCA.pem")));
  return path;
}

TEST(AgencyCheckClient, EachKindPostsItsOperationAndReturnsTheAnswerVerbatim)
{
  for (int kind : {9, 10, 11}) {
    SCOPED_TRACE(kind);
    // A new server for each kind keeps the request count below at exactly one.
    CheckServer server;
    // The first arg() fills both %1 and the second fills %2: kind 10 gives Result10 with
    // TypeOfDocument 1. The Cyrillic text and the dash check that the answer is decoded as UTF-8.
    const QString answer = QStringLiteral("<Result%1><TypeOfDocument>%2</TypeOfDocument><NSSI><RO_Name>ТП на НОИ "
                                          "– Бургас</RO_Name></NSSI></Result%1>")
                               .arg(kind)
                               .arg(kind - 9);
    server.answer(200, soapAnswer(kind, answer));
    // The configured address ends in a slash here, and the path expected below must still begin
    // with a single one.
    TAgencyCheckClient client(settingsFor(server.url() + QStringLiteral("/")));
    // Without this permission an http address is refused even on the own machine, as the case of
    // the addresses that are not allowed shows.
    client.AllowPlainHttpToLoopback(true);
    EXPECT_EQ(client.CheckXmlOut(kind, kBatch), answer);

    ASSERT_EQ(server.requests().size(), 1);
    const CheckServer::Request& r = server.requests().first();
    EXPECT_EQ(r.method, QByteArray("POST"));
    EXPECT_EQ(r.path, QStringLiteral("/iseodd_ws_docs/services/pril%1.asmx").arg(kind).toLatin1());
    EXPECT_EQ(r.headers.value("host"), QStringLiteral("127.0.0.1:%1").arg(server.port()).toLatin1());
    EXPECT_EQ(r.headers.value("content-type"), QByteArray("text/xml; charset=\"utf-8\""));
    // The SOAPAction value includes its double quotes; they are part of the header, not of the
    // test's formatting.
    EXPECT_EQ(r.headers.value("soapaction"),
              QStringLiteral("\"%1/CheckPril%2_XML_Out\"").arg(kNamespace).arg(kind).toLatin1());

    const auto envelope = parsed(QString::fromUtf8(r.body));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->localName(), QStringLiteral("Envelope"));
    // The steps down the envelope are asserted one by one, since a missing element gives a null
    // pointer that the next line would use.
    const QorXmlNode* body = envelope->firstChildElement();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->localName(), QStringLiteral("Body"));
    const QorXmlNode* operation = body->firstChildElement();
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->name(), QStringLiteral("CheckPril%1_XML_Out").arg(kind));
    EXPECT_EQ(operation->attribute(QStringLiteral("xmlns")), kNamespace);
    EXPECT_EQ(childNames(operation), QStringList({"input"}));
    // The input carries the batch as text that parses to the sent document.
    EXPECT_EQ(operation->firstChildElement()->text(), kBatch);
    EXPECT_EQ(canonical(operation->firstChildElement()->text()), canonical(kBatch));
  }
}

TEST(AgencyCheckClient, FailuresGiveTheConnectionErrorWithReadableDetail)
{
  const QString prefix = QStringLiteral("Грешка при връзка с услугата за проверка: ");
  struct Case {
    const char* name;
    // Runs on a fresh server before the client calls it.
    std::function<void(CheckServer&)> arrange;
    // A part of the message that has to appear after the common prefix.
    QString detail;
  };
  // A fault's own text is reported whatever the status, 500 or 200; without a fault, an error
  // status is reported as the HTTP line, and so are a 204 and a redirect that names no address. An
  // answer that ends early counts as a dropped connection: 4 bytes where 1000 were announced, or 4
  // in a chunk of hexadecimal 10, which is 16. Bytes that break the HTTP format, or a header of
  // 70000 characters, give the general connection failure.
  const Case cases[] = {
      {"fault",
       [](CheckServer& s) { s.answer(500, soapFault(QStringLiteral("Невалиден документ")), "Internal Server Error"); },
       QStringLiteral("Невалиден документ")},
      {"fault with 200", [](CheckServer& s) { s.answer(200, soapFault(QStringLiteral("Грешен вход"))); },
       QStringLiteral("Грешен вход")},
      {"503", [](CheckServer& s) { s.answer(503, "busy", "Service Unavailable"); },
       QStringLiteral("HTTP 503 Service Unavailable")},
      {"404 without a fault", [](CheckServer& s) { s.answer(404, "<html/>", "Not Found"); },
       QStringLiteral("HTTP 404")},
      {"not XML", [](CheckServer& s) { s.answer(200, "Здравейте"); }, QStringLiteral("не е XML")},
      {"no answer element", [](CheckServer& s) { s.answer(200, "<a><Body><R/></Body></a>"); },
       QStringLiteral("не съдържа резултат")},
      {"dropped", [](CheckServer& s) { s.setBehaviour(CheckServer::Behaviour::Drop); },
       QStringLiteral("прекъсна връзката")},
      {"stalled", [](CheckServer& s) { s.setBehaviour(CheckServer::Behaviour::Stall); },
       QStringLiteral("не отговори в рамките на 1 с")},
      {"cut short", [](CheckServer& s) { s.answerRaw("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<a/>"); },
       QStringLiteral("прекъсна връзката")},
      {"chunks cut short",
       [](CheckServer& s) { s.answerRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n<a/>"); },
       QStringLiteral("прекъсна връзката")},
      {"no answer at all", [](CheckServer& s) { s.answerRaw(""); }, QStringLiteral("прекъсна връзката")},
      {"bad chunk", [](CheckServer& s) { s.answerRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"); },
       QStringLiteral("неуспешна връзка")},
      {"not HTTP", [](CheckServer& s) { s.answerRaw("<html/>\r\n\r\n"); }, QStringLiteral("неуспешна връзка")},
      {"head beyond its bound",
       [](CheckServer& s) { s.answerRaw("HTTP/1.1 200 OK\r\nX-A: " + QByteArray(70000, 'a') + "\r\n\r\n"); },
       QStringLiteral("неуспешна връзка")},
      {"no content", [](CheckServer& s) { s.answerRaw("HTTP/1.1 204 No Content\r\n\r\n"); },
       QStringLiteral("HTTP 204 No Content")},
      {"redirect without an address",
       [](CheckServer& s) { s.answerRaw("HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"); },
       QStringLiteral("HTTP 302 Found")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckServer server;
    c.arrange(server);
    TAgencyCheckClient client(settingsFor(server.url()));
    client.AllowPlainHttpToLoopback(true);
    // The stalled case expects this value back in its message, as 1 second.
    client.SetTimeoutMs(1000);
    const QString message = errorOf(client);
    EXPECT_TRUE(message.startsWith(prefix)) << message.toStdString();
    EXPECT_TRUE(message.contains(c.detail)) << message.toStdString();
    // Qt's HTTP layer sends once more when a fresh connection closes unanswered.
    EXPECT_GE(server.requests().size(), 1);
    EXPECT_LE(server.requests().size(), 2);
  }
}

TEST(AgencyCheckClient, AnswersInEveryShapeAServerMaySendAreTaken)
{
  const QString result = QStringLiteral("<Result10><DocumentStatus><Code>0</Code></DocumentStatus></Result10>");
  const QByteArray body = soapAnswer(10, result);
  // The body is cut in two so that the chunked answer really consists of more than one data chunk.
  const QByteArray half = body.left(body.size() / 2);
  const QByteArray rest = body.mid(half.size());
  const QByteArray length = QByteArray::number(body.size());
  // The four shapes are an interim 100 before the real answer; HTTP/1.0 with bare line feeds and
  // no length, where closing the connection ends the body; chunks with an extension, upper and
  // lower case sizes and a trailer; and a repeated equal length with a folded header and surplus
  // bytes, which must not reach the result.
  const QByteArray cases[] = {
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n" + body,
      "HTTP/1.0 200 OK\nContent-Type: text/xml\n\n" + body,
      "HTTP/1.1 200\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(half.size(), 16).toUpper() +
          ";name=value\r\n" + half + "\r\n" + QByteArray::number(rest.size(), 16) + "\r\n" + rest +
          "\r\n0\r\nX-Sum: 1\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\nContent-Length: " + length +
          "\r\nX-Folded: a\r\n b\r\n\r\n" + body + "bytes after the answer",
  };
  for (const QByteArray& raw : cases) {
    SCOPED_TRACE(raw.left(60).toStdString());
    CheckServer server;
    server.answerRaw(raw);
    TAgencyCheckClient client(settingsFor(server.url()));
    client.AllowPlainHttpToLoopback(true);
    client.SetTimeoutMs(5000);
    QString answer;
    // If the call throws, the answer stays empty, so the comparison below fails too and the loop
    // goes on to the next shape.
    EXPECT_NO_THROW(answer = client.CheckXmlOut(10, kBatch));
    EXPECT_EQ(answer, result);
  }
}

TEST(AgencyCheckClient, RedirectsAreFollowedNeverToALessSafeAddress)
{
  // One target serves all five redirects, so its requests pile up and the loop looks at the last
  // one.
  CheckServer target;
  target.answer(200, soapAnswer(10, QStringLiteral("<Result10/>")));
  const QByteArray location = (target.url() + QStringLiteral("/moved/pril10.asmx")).toLatin1();
  struct Case {
    QByteArray status;
    QByteArray method; // what the target is asked with
  };
  // 307 and 308 repeat the POST together with its body; 301, 302 and 303 turn it into a GET, whose
  // body must then be empty.
  const Case cases[] = {{"307 Temporary Redirect", "POST"},
                        {"308 Permanent Redirect", "POST"},
                        {"301 Moved Permanently", "GET"},
                        {"302 Found", "GET"},
                        {"303 See Other", "GET"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status.toStdString());
    CheckServer first;
    first.answerRaw("HTTP/1.1 " + c.status + "\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
    TAgencyCheckClient client(settingsFor(first.url()));
    client.AllowPlainHttpToLoopback(true);
    client.SetTimeoutMs(5000);
    EXPECT_EQ(errorOf(client), QStringLiteral("<no error>"));
    ASSERT_EQ(first.requests().size(), 1);
    ASSERT_FALSE(target.requests().isEmpty());
    const CheckServer::Request& moved = target.requests().last();
    EXPECT_EQ(moved.method, c.method);
    EXPECT_EQ(moved.path, QByteArray("/moved/pril10.asmx"));
    EXPECT_EQ(moved.body, c.method == "POST" ? first.requests().first().body : QByteArray());
    // The SOAPAction header goes along to the new address even when the method has become GET.
    EXPECT_EQ(moved.headers.value("soapaction"), first.requests().first().headers.value("soapaction"));
  }
  // Remembered to show further down that the refused redirect did not reach the target.
  const qsizetype asked = target.requests().size();

  // From https to plain http is not followed, nor an endless round: the
  // redirect is then the answer.
  TestSupport::QtWarningsAllowed warnings;
  CheckServer secure(true);
  secure.answerRaw("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
  // The test certificate is trusted here, so the handshake succeeds and the redirect alone is the
  // reason for the error.
  TAgencyCheckClient client(settingsFor(secure.url(true), writeTestCa()));
  // Permitting plain HTTP to the own machine does not extend to a redirect that leaves https: the
  // target is such an address and is still not asked.
  client.AllowPlainHttpToLoopback(true);
  client.SetTimeoutMs(5000);
  EXPECT_EQ(errorOf(client),
            TAgencyCheckClient::ErrorPrefix() + QStringLiteral(" сървърът върна HTTP 307 Temporary Redirect."));
  EXPECT_EQ(target.requests().size(), asked);

  CheckServer round;
  // A relative address leads back to the same server, which answers with the same redirect again.
  round.answerRaw("HTTP/1.1 307 Temporary Redirect\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
  TAgencyCheckClient rounding(settingsFor(round.url()));
  rounding.AllowPlainHttpToLoopback(true);
  // The 51 exchanges of the round share one deadline, so it is longer than in the other cases.
  rounding.SetTimeoutMs(10000);
  EXPECT_EQ(errorOf(rounding),
            TAgencyCheckClient::ErrorPrefix() + QStringLiteral(" сървърът върна HTTP 307 Temporary Redirect."));
  // The first request and 50 followed redirects; the next redirect is then reported as the answer.
  EXPECT_EQ(round.requests().size(), 51);
}

TEST(AgencyCheckClient, TheApplicationsProxyCarriesTheCallAndTheOwnMachineIsReachedDirectly)
{
  CheckServer proxy;
  // Refusing the tunnel is enough: the case needs to see that the proxy was asked, not to reach a
  // host behind it.
  proxy.answerRaw("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
  CheckServer local;
  local.answer(200, soapAnswer(10, QStringLiteral("<Result10/>")));
  // The application proxy belongs to the whole process, so the earlier one is kept and put back.
  const QNetworkProxy before = QNetworkProxy::applicationProxy();
  QNetworkProxy::setApplicationProxy(
      QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
  TAgencyCheckClient remote(settingsFor(QStringLiteral("https://checks.agency.test")));
  remote.SetTimeoutMs(5000);
  const QString message = errorOf(remote);
  TAgencyCheckClient own(settingsFor(local.url()));
  own.AllowPlainHttpToLoopback(true);
  own.SetTimeoutMs(5000);
  const QString ownMessage = errorOf(own);
  // Restored before the checks: a failing ASSERT leaves the test at once and would hand the proxy
  // on to the tests after it.
  QNetworkProxy::setApplicationProxy(before);

  EXPECT_EQ(message, TAgencyCheckClient::ErrorPrefix() + QStringLiteral(" неуспешна връзка."));
  // Exactly one request also shows that the call to the own machine did not pass through the
  // proxy.
  ASSERT_EQ(proxy.requests().size(), 1);
  EXPECT_EQ(proxy.requests().first().method, QByteArray("CONNECT"));
  // The proxy receives the unresolved host name, with the default https port filled in although
  // the address gives none.
  EXPECT_EQ(proxy.requests().first().path, QByteArray("checks.agency.test:443"));
  EXPECT_EQ(ownMessage, QStringLiteral("<no error>"));
  EXPECT_EQ(local.requests().size(), 1);
}

// The Host header names the address as the request line's server: an IPv6
// address in brackets, a port only when the address gives one.
TEST(AgencyCheckClient, TheHostHeaderNamesTheServer)
{
  CheckServer v4;
  // Needs a machine with an IPv6 loopback address.
  CheckServer v6(false, QHostAddress::LocalHostIPv6);
  for (CheckServer* server : {&v4, &v6})
    server->answer(200, soapAnswer(10, QStringLiteral("<Result10/>")));
  struct Case {
    CheckServer* server;
    QString url;
    QByteArray host;
  };
  // The host name is lower-cased, so LocalHost is sent as localhost, and the port stays because it
  // is not the default one for http.
  const Case cases[] = {
      {&v4, QStringLiteral("http://127.0.0.1:%1").arg(v4.port()), "127.0.0.1:" + QByteArray::number(v4.port())},
      {&v4, QStringLiteral("http://LocalHost:%1/").arg(v4.port()), "localhost:" + QByteArray::number(v4.port())},
      {&v6, QStringLiteral("http://[::1]:%1").arg(v6.port()), "[::1]:" + QByteArray::number(v6.port())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    TAgencyCheckClient client(settingsFor(c.url));
    client.AllowPlainHttpToLoopback(true);
    client.SetTimeoutMs(5000);
    EXPECT_EQ(errorOf(client), QStringLiteral("<no error>"));
    ASSERT_FALSE(c.server->requests().isEmpty());
    // The IPv4 server is used by two of the cases, so the last request is the one that belongs to
    // this case.
    EXPECT_EQ(c.server->requests().last().headers.value("host"), c.host);
  }
}

TEST(AgencyCheckClient, RefusedConnectionGivesTheError)
{
  // The server holds a free port inside the block and gives it up at the end, which leaves a port
  // number with no listener behind it.
  quint16 port = 0;
  {
    CheckServer closed;
    port = closed.port();
  }
  TAgencyCheckClient client(settingsFor(QStringLiteral("http://127.0.0.1:%1").arg(port)));
  client.AllowPlainHttpToLoopback(true);
  const QString message = errorOf(client);
  EXPECT_TRUE(message.startsWith(TAgencyCheckClient::ErrorPrefix())) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("отказа връзката"))) << message.toStdString();
}

TEST(AgencyCheckClient, AddressesThatAreNotAllowedSendNothing)
{
  // Kept listening through all cases, so that a request sent by mistake would be recorded and fail
  // the last check.
  CheckServer server;
  server.answer(200, soapAnswer(10, QStringLiteral("<Result10/>")));
  struct Case {
    QString url;
    // Whether plain HTTP to the own machine is permitted. One case turns it off for an address
    // that would work with it; the others leave it on and must be refused all the same.
    bool seam;
    QString message;
  };
  // A blank address counts as none. With the permission given, an http address of another machine
  // and an ftp address on this one are still refused, so the permission covers neither other hosts
  // nor other schemes.
  const Case cases[] = {
      {QString(), true, QStringLiteral("Не е зададен адрес на услугата за проверка.")},
      {QStringLiteral("  "), true, QStringLiteral("Не е зададен адрес на услугата за проверка.")},
      {server.url(), false, QStringLiteral("не е защитен адрес")},
      {QStringLiteral("http://192.0.2.1:%1").arg(server.port()), true, QStringLiteral("не е защитен адрес")},
      {QStringLiteral("ftp://127.0.0.1:%1").arg(server.port()), true, QStringLiteral("не е защитен адрес")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    TAgencyCheckClient client(settingsFor(c.url));
    client.AllowPlainHttpToLoopback(c.seam);
    const QString message = errorOf(client);
    EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
  }
  TApplicationsSettings noNamespace = settingsFor(server.url());
  // The address is a working one here, so the missing namespace is the only thing that can stop
  // the call.
  noNamespace.checkServiceNamespace.clear();
  TAgencyCheckClient client(noNamespace);
  client.AllowPlainHttpToLoopback(true);
  EXPECT_TRUE(errorOf(client).contains(QStringLiteral("пространството от имена")));
  EXPECT_TRUE(server.requests().isEmpty());
}

// The namespace goes into the SOAPAction header and the body only: one with a
// control character (a line break would start a header or a request of its
// own) is refused before anything is sent; the namespaces services use pass.
TEST(AgencyCheckClient, TheNamespaceNeverBreaksTheRequestsHeaders)
{
  struct Case {
    QString ns;
    bool sent;
  };
  // Spaces and Cyrillic letters pass. Line breaks, alone or as a pair, are refused, and so are the
  // zero character, the tab and character 7F, so the rule is wider than line breaks.
  const Case cases[] = {
      {kNamespace, true},
      {QStringLiteral("urn:agency:iseodd"), true},
      {QStringLiteral("http://агенция.test/проверка"), true},
      {QStringLiteral("http://agency.test/a b"), true},
      {QStringLiteral("http://agency.test/x\r\nX-Injected: 1"), false},
      {QStringLiteral("http://agency.test/x\nX-Injected: 1"), false},
      {QStringLiteral("http://agency.test/x\rX-Injected: 1"), false},
      {QStringLiteral("http://agency.test/x") + QChar(0) + QStringLiteral("y"), false},
      {QStringLiteral("http://agency.test/x\ty"), false},
      {QStringLiteral("http://agency.test/x") + QChar(0x7f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ns.toStdString());
    CheckServer server;
    server.answer(200, soapAnswer(10, QStringLiteral("<Result10/>")));
    TApplicationsSettings s = settingsFor(server.url());
    s.checkServiceNamespace = c.ns;
    TAgencyCheckClient client(s);
    client.AllowPlainHttpToLoopback(true);
    client.SetTimeoutMs(5000);
    const QString message = errorOf(client);
    if (c.sent) {
      EXPECT_EQ(message, QStringLiteral("<no error>"));
      ASSERT_EQ(server.requests().size(), 1);
      // The header is read as UTF-8, so the Cyrillic namespace has to arrive in that encoding and
      // not replaced or percent-encoded.
      EXPECT_EQ(QString::fromUtf8(server.requests().first().headers.value("soapaction")),
                QLatin1Char('"') + c.ns + QStringLiteral("/CheckPril10_XML_Out\""));
    } else {
      EXPECT_EQ(message, QStringLiteral("Пространството от имена на услугата за проверка съдържа управляващ символ."));
      EXPECT_TRUE(server.requests().isEmpty());
    }
    for (const CheckServer::Request& r : server.requests())
      EXPECT_FALSE(r.headers.contains("x-injected"));
  }
}

TEST(AgencyCheckClient, UntrustedServerIsRefusedAndTheTestCaMakesItTrusted)
{
  TestSupport::QtWarningsAllowed warnings; // the server side may log the refused handshake
  CheckServer server(true);
  server.answer(200, soapAnswer(11, QStringLiteral("<Result11>приет</Result11>")));

  // No certificate file is given, so the server's test certificate leads to no authority the
  // client knows. Plain HTTP needs no permission here, as both calls use https.
  TAgencyCheckClient untrusting(settingsFor(server.url(true)));
  untrusting.SetTimeoutMs(5000);
  const QString message = errorOf(untrusting, 11);
  EXPECT_TRUE(message.startsWith(TAgencyCheckClient::ErrorPrefix())) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("сертификатът"))) << message.toStdString();
  // The refusal falls in the handshake, before any HTTP request, so the batch does not leave the
  // client.
  EXPECT_TRUE(server.requests().isEmpty());

  TAgencyCheckClient trusting(settingsFor(server.url(true), writeTestCa()));
  trusting.SetTimeoutMs(5000);
  EXPECT_EQ(trusting.CheckXmlOut(11, kBatch), QStringLiteral("<Result11>приет</Result11>"));
  // One request in total: the trusting client's, with none left from the refused attempt.
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests().first().path, QByteArray("/iseodd_ws_docs/services/pril11.asmx"));
}

TEST(AgencyCheckClient, UnreadableCaFileStopsBeforeSending)
{
  CheckServer server(true);
  // The folder exists but the file does not. The error has to name the file and come before the
  // call, instead of going on without the configured certificates.
  TAgencyCheckClient client(settingsFor(server.url(true), TestSupport::newTempFolder() + QStringLiteral("/none.pem")));
  EXPECT_TRUE(errorOf(client).contains(QStringLiteral("none.pem")));
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST(AgencyCheckClient, TimeoutComesFromTheSettingInSeconds)
{
  CheckServer server;
  server.setBehaviour(CheckServer::Behaviour::Stall);
  TApplicationsSettings s = settingsFor(server.url());
  // SetTimeoutMs() is not called in this case, so the one second in the message can come only from
  // the setting.
  s.checkServiceTimeout = 1;
  TAgencyCheckClient client(s);
  client.AllowPlainHttpToLoopback(true);
  // The errorOf() in the streamed text runs only when the check fails, so a passing test waits
  // once.
  EXPECT_TRUE(errorOf(client).contains(QStringLiteral("1 с"))) << errorOf(client).toStdString();
}

TEST(AgencyCheckClient, OneDeadlineForTheWholeExchangeHoweverTheServerTrickles)
{
  CheckServer server;
  // A time limit on silence alone would start again with each piece that arrives; the deadline has
  // to cover the exchange as a whole.
  server.setBehaviour(CheckServer::Behaviour::Trickle);
  TAgencyCheckClient client(settingsFor(server.url()));
  client.AllowPlainHttpToLoopback(true);
  client.SetTimeoutMs(1000);
  QElapsedTimer timer;
  timer.start();
  const QString message = errorOf(client);
  EXPECT_TRUE(message.contains(QStringLiteral("не отговори в рамките на 1 с"))) << message.toStdString();
  // Well above the one second deadline to allow for a slow machine, yet low enough to notice a
  // deadline that keeps moving.
  EXPECT_LT(timer.elapsed(), 5000);
}

TEST(AgencyCheckClient, TheStopEndsTheWaitAtOnce)
{
  CheckServer server;
  server.setBehaviour(CheckServer::Behaviour::Stall);
  TAgencyCheckClient client(settingsFor(server.url()));
  client.AllowPlainHttpToLoopback(true);
  // With a timeout of a minute, only the stop request can end the call within the 5 seconds
  // checked below.
  client.SetTimeoutMs(60000);
  QElapsedTimer timer;
  timer.start();
  // Turns true after 300 ms, when the call is already waiting for the stalled server, so the
  // client has to ask again during the wait and not just at the start.
  client.SetStopRequest([&timer] { return timer.elapsed() > 300; });
  // The whole message is compared: a stop by the user does not carry the prefix of the connection
  // errors.
  EXPECT_EQ(errorOf(client), QStringLiteral("Проверката е прекъсната от потребителя."));
  EXPECT_LT(timer.elapsed(), 5000);
}

TEST(AgencyCheckClient, AnAnswerLargerThanTheLimitIsRefused)
{
  using Framing = CheckServer::Framing;
  // The bytes around the result: an envelope with a one-character result, less that character.
  // Each "x" of a result adds exactly one byte, since it needs no escaping.
  const int envelope = int(soapAnswer(9, QStringLiteral("x")).size()) - 1;
  struct Case {
    Framing framing;
    qint64 limit;
    int resultSize; // the answer's size is the envelope's and this
    bool taken;
  };
  const qint64 kb256 = 256 * 1024;
  // The limit counts the whole body and is inclusive. At 256 KB, 262144 bytes are taken and 262145
  // refused, in each framing. A length tells the size in advance; with chunks or a closing
  // connection it shows only while the bytes arrive, so both ways of noticing it are covered.
  const Case cases[] = {
      {Framing::Length, kb256, 300 * 1024, false},
      {Framing::Close, kb256, 300 * 1024, false},
      {Framing::Chunked, kb256, 300 * 1024, false},
      {Framing::Length, kb256, int(kb256) - envelope, true},
      {Framing::Close, kb256, int(kb256) - envelope, true},
      {Framing::Chunked, kb256, int(kb256) - envelope, true},
      {Framing::Length, kb256, int(kb256) - envelope + 1, false},
      {Framing::Close, kb256, int(kb256) - envelope + 1, false},
      {Framing::Chunked, kb256, int(kb256) - envelope + 1, false},
      // Just under the limit the program works with.
      {Framing::Chunked, TAgencyCheckClient::kAnswerLimit, int(TAgencyCheckClient::kAnswerLimit) - envelope - 10, true},
      {Framing::Length, TAgencyCheckClient::kAnswerLimit, int(TAgencyCheckClient::kAnswerLimit) - envelope, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "framing " << int(c.framing) << ", limit " << c.limit << ", result "
                                    << c.resultSize);
    CheckServer server;
    server.answer(200, soapAnswer(9, QString(c.resultSize, QLatin1Char('x'))));
    server.setFraming(c.framing);
    TAgencyCheckClient client(settingsFor(server.url()));
    client.AllowPlainHttpToLoopback(true);
    client.SetTimeoutMs(20000);
    client.SetAnswerLimit(c.limit);
    QString message;
    // The message stays empty when the answer is taken and is filled by the exception otherwise;
    // the comparison after the block relies on that.
    try {
      EXPECT_EQ(client.CheckXmlOut(9, QStringLiteral("<B/>")).size(), c.resultSize);
    } catch (const EQorException& e) {
      message = e.message();
    }
    EXPECT_EQ(message.isEmpty(), c.taken) << message.toStdString();
    // What follows holds for refused answers, all of which use the 256 KB limit that the expected
    // text names.
    if (c.taken)
      continue;
    EXPECT_TRUE(message.startsWith(TAgencyCheckClient::ErrorPrefix())) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("отговорът на услугата е по-голям от 256 KB и не е приет.")))
        << message.toStdString();
    // Below the limit the same answer is taken.
    client.SetAnswerLimit(TAgencyCheckClient::kAnswerLimit);
    // The same client calls again, so a refused answer must not leave it in a state that spoils
    // the next exchange.
    EXPECT_EQ(client.CheckXmlOut(9, QStringLiteral("<B/>")).size(), c.resultSize);
  }
}

TEST(AgencyCheckClient, AHugeAnswerIsRefusedWithoutBeingHeld)
{
  using Framing = CheckServer::Framing;
  // 160 MB is twenty times the limit of 8 MB, so holding the answer would stand out clearly in the
  // memory measured below.
  const qint64 huge = 160LL * 1024 * 1024;
  // The "@" marks the place of the result; cutting there gives the parts of the envelope before
  // and after the filler. It works because the envelope has no other "@".
  const QByteArray whole = soapAnswer(9, QStringLiteral("@"));
  const qsizetype at = whole.indexOf('@');
  const QString ca = writeTestCa();
  // Both transports are run because TLS adds a layer with buffers of its own, where an unread
  // answer could pile up as well.
  for (const bool tls : {false, true}) {
    for (const Framing framing : {Framing::Length, Framing::Chunked, Framing::Close}) {
      SCOPED_TRACE(testing::Message() << (tls ? "https" : "http") << ", framing " << int(framing));
      // Makes a new server and client for each exchange, so the warm-up and the measured call
      // share nothing but what the process keeps.
      const auto call = [&](qint64 size) {
        FloodServer server(whole.left(at), whole.mid(at + 1), size, framing, tls);
        TAgencyCheckClient client(settingsFor(server.url(tls), ca));
        client.AllowPlainHttpToLoopback(true);
        client.SetTimeoutMs(60000);
        return std::make_pair(errorOf(client, 9), server.sent());
      };
      // A first exchange sets up what every exchange shares (the TLS
      // library, its certificates, the network layer), which is not counted.
      EXPECT_EQ(call(whole.size() + 1000).first, QStringLiteral("<no error>"));
      std::pair<QString, qint64> result;
      if (MemoryPeak::kSanitizedAllocator) {
        // Its allocator gives pages back without the kernel's peak mark
        // seeing them: the mark may even stand below where work began.
        result = call(huge);
      } else {
        // Only the huge exchange runs inside the measurement; the result is passed out by
        // reference for the checks after it.
        const qint64 growthKb = MemoryPeak::peakGrowthKb([&] { result = call(huge); });
        // A negative growth means that no figure could be had, which must fail here and not pass
        // as a small one.
        ASSERT_GE(growthKb, 0) << "the peak resident memory cannot be measured";
        // 16 MB is twice the answer limit, which leaves room for buffers, and a tenth of the
        // answer sent.
        EXPECT_LE(growthKb, 16 * 1024);
      }
      // SetAnswerLimit() is not called here, so the 8 MB in the message is the client's own
      // default.
      EXPECT_EQ(result.first, TAgencyCheckClient::ErrorPrefix() +
                                  QStringLiteral(" отговорът на услугата е по-голям от 8 MB и не е приет."));
      // The refusal ends the exchange: the rest of the answer is not taken.
      EXPECT_LT(result.second, huge);
    }
  }
}

} // namespace
