// PHPCall and DownloadURLToFile: answers of every framing taken, failures
// refused as before, and a huge answer refused (PHPCall) or written to its
// file as it arrives (DownloadURLToFile) without being held.
#include "CheckServer.h"
#include "GlobalUFiles.h"
#include "HttpExchange.h"
#include "MemoryPeak.h"
#include "QorException.h"
#include "TestSupport.h"

#include <QNetworkProxy>
#include <QSslConfiguration>

#include <gtest/gtest.h>

namespace {

using Framing = CheckServer::Framing;
constexpr Framing kFramings[] = {Framing::Length, Framing::Chunked, Framing::Close};
// Four times the growth of memory a call may show (16 MB): an answer held
// whole, or even a quarter of it, would pass that.
constexpr qint64 kHuge = 64LL * 1024 * 1024;

// The test CA trusted as the system's CA certificates are, while it lives.
class TrustedTestCa {
public:
  TrustedTestCa() : before_(QSslConfiguration::defaultConfiguration())
  {
    QSslConfiguration conf = before_;
    conf.addCaCertificates(QSslCertificate::fromData(CheckServer::read(QStringLiteral(":/tls/TestCA.pem")), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(conf);
  }
  ~TrustedTestCa() { QSslConfiguration::setDefaultConfiguration(before_); }
  TrustedTestCa(const TrustedTestCa&) = delete;
  TrustedTestCa& operator=(const TrustedTestCa&) = delete;

private:
  QSslConfiguration before_;
};

// The message PHPCall raises ("<no error>" when none).
QString phpError(const QString& url)
{
  try {
    PHPCall(url);
  } catch (const EQorException& e) {
    return e.message();
  }
  return QStringLiteral("<no error>");
}

QByteArray contentOf(const QString& fileName)
{
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QString framingName(Framing framing)
{
  return framing == Framing::Length    ? QStringLiteral("length")
         : framing == Framing::Chunked ? QStringLiteral("chunked")
                                       : QStringLiteral("until close");
}

TEST(PHPCall, AnswersOfEveryFramingAreTakenUpToTheLimit)
{
  const QString tooLarge =
      QStringLiteral("Грешка при връзка с 127.0.0.1: отговорът на сървъра е по-голям от 8 MB и не е приет.");
  for (const Framing framing : kFramings) {
    for (const qint64 size : {qint64(2), PHPCallAnswerLimit, PHPCallAnswerLimit + 1}) {
      SCOPED_TRACE(testing::Message() << framingName(framing).toStdString() << ", " << size << " bytes");
      FloodServer server("<", ">", size, framing);
      const QString url = server.url() + QStringLiteral("/a.php?x=1");
      if (size > PHPCallAnswerLimit) {
        EXPECT_EQ(phpError(url), tooLarge);
        continue;
      }
      const QString text = PHPCall(url);
      EXPECT_EQ(text.size(), size);
      EXPECT_TRUE(text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>')));
    }
  }
}

TEST(PHPCall, FailuresRaiseTheirCause)
{
  const QString prefix = QStringLiteral("Грешка при връзка с 127.0.0.1: ");
  struct Case {
    const char* name;
    QByteArray raw; // the server's answer; empty: the connection is refused
    QString cause;
  };
  const Case cases[] = {
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nне",
       QStringLiteral("сървърът върна HTTP 404 Not Found.")},
      {"server error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n",
       QStringLiteral("сървърът върна HTTP 500 Internal Server Error.")},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nok", QStringLiteral("сървърът прекъсна връзката.")},
      {"not HTTP", "<html/>\r\n\r\n", QStringLiteral("неуспешна връзка.")},
      {"refused", QByteArray(), QStringLiteral("сървърът отказа връзката.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quint16 port = 0;
    std::unique_ptr<CheckServer> server;
    if (c.raw.isEmpty()) {
      port = CheckServer().port();
    } else {
      server = std::make_unique<CheckServer>();
      server->answerRaw(c.raw);
      port = server->port();
    }
    EXPECT_EQ(phpError(QStringLiteral("http://127.0.0.1:%1/a.php").arg(port)), prefix + c.cause);
  }
}

// A plain http call goes to the application's HTTP proxy as a request it
// forwards, with the proxy's credentials; the own machine is reached directly.
TEST(PHPCall, AnHttpProxyForwardsTheCall)
{
  CheckServer proxy;
  proxy.answer(200, "forwarded");
  CheckServer local;
  local.answer(200, "ok");
  const QNetworkProxy before = QNetworkProxy::applicationProxy();
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port(),
                                                   QStringLiteral("user"), QStringLiteral("secret")));
  const QString remote = PHPCall(QStringLiteral("http://php.example.test/a.php?x=1"));
  const QString own = PHPCall(local.url() + QStringLiteral("/b.php"));
  QNetworkProxy::setApplicationProxy(before);
  EXPECT_EQ(remote, QStringLiteral("forwarded"));
  EXPECT_EQ(own, QStringLiteral("ok"));
  ASSERT_EQ(proxy.requests().size(), 1);
  const CheckServer::Request& r = proxy.requests().first();
  EXPECT_EQ(r.method, QByteArray("GET"));
  EXPECT_EQ(r.path, QByteArray("http://php.example.test/a.php?x=1"));
  EXPECT_EQ(r.headers.value("host"), QByteArray("php.example.test"));
  EXPECT_EQ(r.headers.value("proxy-authorization"), "Basic " + QByteArray("user:secret").toBase64());
  ASSERT_EQ(local.requests().size(), 1);
  EXPECT_EQ(local.requests().first().path, QByteArray("/b.php"));
}

TEST(PHPCall, AHugeAnswerIsRefusedWithoutBeingHeld)
{
  for (const Framing framing : kFramings) {
    SCOPED_TRACE(framingName(framing).toStdString());
    const auto call = [framing](qint64 size) {
      FloodServer server("<", ">", size, framing);
      return std::make_pair(phpError(server.url() + QStringLiteral("/a.php")), server.sent());
    };
    // A first call sets up what every call shares, which is not counted.
    EXPECT_EQ(call(1000).first, QStringLiteral("<no error>"));
    std::pair<QString, qint64> result;
    const qint64 growthKb = MemoryPeak::peakGrowthKb([&] { result = call(kHuge); });
    ASSERT_GE(growthKb, 0) << "the peak resident memory cannot be measured";
    EXPECT_EQ(result.first,
              QStringLiteral("Грешка при връзка с 127.0.0.1: отговорът на сървъра е по-голям от 8 MB и не е приет."));
    if (!MemoryPeak::kSanitizedAllocator) {
      EXPECT_LE(growthKb, 16 * 1024);
    }
    // The refusal ends the exchange: the rest of the answer is not taken.
    EXPECT_LT(result.second, kHuge);
  }
}

TEST(DownloadURLToFile, AnswersOfEveryFramingAreWrittenWithTheirProgress)
{
  TestSupport::QtWarningsAllowed warnings; // the server side may log a closed handshake
  TrustedTestCa ca;
  const QString target = TestSupport::newTempFolder() + QStringLiteral("/d.bin");
  for (const Framing framing : kFramings) {
    SCOPED_TRACE(framingName(framing).toStdString());
    FloodServer server("<", ">", 300000, framing, true);
    qint64 received = -1;
    qint64 total = -2;
    ASSERT_TRUE(DownloadURLToFile(server.url(true) + QStringLiteral("/f.bin"), target, [&](qint64 r, qint64 t) {
      EXPECT_GE(r, received);
      // The size while it is not known, then known.
      EXPECT_TRUE(t == (framing == Framing::Length ? 300000 : -1) || (t == r && r == 300000)) << r << " " << t;
      received = r;
      total = t;
    }));
    const QByteArray content = contentOf(target);
    EXPECT_EQ(content.size(), 300000);
    EXPECT_TRUE(content.startsWith('<') && content.endsWith('>'));
    EXPECT_EQ(received, 300000);
    EXPECT_EQ(total, 300000);
  }
}

TEST(DownloadURLToFile, AFailedDownloadLeavesTheOldFile)
{
  TestSupport::QtWarningsAllowed warnings;
  TrustedTestCa ca;
  const QString target = TestSupport::newTempFolder() + QStringLiteral("/d.bin");
  struct Case {
    const char* name;
    QByteArray raw;
    bool ok;
  };
  const Case cases[] = {
      {"taken", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nnew", true},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnew", false},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nnew", false},
      {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nnew", false},
      {"to plain http", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/f\r\nContent-Length: 3\r\n\r\nnew", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileReplacing(target, QByteArray("old")).isEmpty());
    CheckServer server(true);
    server.answerRaw(c.raw);
    EXPECT_EQ(DownloadURLToFile(server.url(true) + QStringLiteral("/f.bin"), target), c.ok);
    EXPECT_EQ(contentOf(target), c.ok ? QByteArray("new") : QByteArray("old"));
  }
  // A redirect to another https address is followed.
  CheckServer moved(true);
  moved.answer(200, "moved");
  CheckServer first(true);
  first.answerRaw("HTTP/1.1 301 Moved Permanently\r\nLocation: " + (moved.url(true) + QStringLiteral("/g")).toLatin1() +
                  "\r\nContent-Length: 4\r\n\r\nhere");
  EXPECT_TRUE(DownloadURLToFile(first.url(true) + QStringLiteral("/f.bin"), target));
  EXPECT_EQ(contentOf(target), QByteArray("moved"));
  ASSERT_EQ(moved.requests().size(), 1);
  EXPECT_EQ(moved.requests().first().path, QByteArray("/g"));
  EXPECT_EQ(moved.requests().first().headers.value("cache-control"), QByteArray("no-cache"));
}

TEST(DownloadURLToFile, AHugeDownloadGoesToItsFileAsItArrives)
{
  TestSupport::QtWarningsAllowed warnings;
  TrustedTestCa ca;
  const QString target = TestSupport::newTempFolder() + QStringLiteral("/huge.bin");
  for (const Framing framing : kFramings) {
    SCOPED_TRACE(framingName(framing).toStdString());
    const auto download = [&](qint64 size) {
      FloodServer server("<head>", "<tail>", size, framing, true);
      return DownloadURLToFile(server.url(true) + QStringLiteral("/f.bin"), target);
    };
    // A first download sets up what every one shares, which is not counted.
    EXPECT_TRUE(download(1000));
    bool ok = false;
    const qint64 growthKb = MemoryPeak::peakGrowthKb([&] { ok = download(kHuge); });
    ASSERT_GE(growthKb, 0) << "the peak resident memory cannot be measured";
    EXPECT_TRUE(ok);
    if (!MemoryPeak::kSanitizedAllocator) {
      EXPECT_LE(growthKb, 16 * 1024);
    }
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), kHuge);
    EXPECT_EQ(file.read(6), QByteArray("<head>"));
    file.seek(kHuge - 6);
    EXPECT_EQ(file.read(6), QByteArray("<tail>"));
    file.close();
    QFile::remove(target);
  }
}

// A server that sends an answer's head (and part of its body) and then
// nothing, the connection held open: the call ends at its deadline as the
// callers expect, PHPCall raising and DownloadURLToFile giving false and
// leaving the old file; the deadline is the parameter's, short here.
TEST(HttpCalls, ASilentServerEndsTheCallAtItsDeadline)
{
  TestSupport::QtWarningsAllowed warnings;
  TrustedTestCa ca;
  const QByteArray heads[] = {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc",
                              "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
                              "HTTP/1.1 200 OK\r\n\r\nabc", "HTTP/1.1 200 OK\r\nContent-Le"};
  for (const QByteArray& head : heads) {
    SCOPED_TRACE(head.toStdString());
    CheckServer plain;
    plain.answerRawAndHold(head);
    QString error = QStringLiteral("<no error>");
    try {
      PHPCall(plain.url() + QStringLiteral("/a.php"), 300);
    } catch (const EQorException& e) {
      error = e.message();
    }
    EXPECT_EQ(error, QStringLiteral("Грешка при връзка с 127.0.0.1: сървърът не отговори в рамките на 1 с."));
    const QString target = TestSupport::newTempFolder() + QStringLiteral("/d.bin");
    ASSERT_TRUE(WriteFileReplacing(target, QByteArray("old")).isEmpty());
    CheckServer tls(true);
    tls.answerRawAndHold(head);
    EXPECT_FALSE(DownloadURLToFile(tls.url(true) + QStringLiteral("/f.bin"), target, nullptr, 300));
    EXPECT_EQ(contentOf(target), QByteArray("old"));
  }
}

// A download that keeps coming goes on however long it takes: the silence
// limit (short here) is counted from the last byte, not from the start.
TEST(HttpCalls, ADownloadThatKeepsComingOutlastsItsSilenceLimit)
{
  TestSupport::QtWarningsAllowed warnings;
  TrustedTestCa ca;
  const QByteArray body = "slow but alive, all of it";
  CheckServer tls(true);
  tls.answerTrickling(body);
  const QString target = TestSupport::newTempFolder() + QStringLiteral("/d.bin");
  EXPECT_TRUE(DownloadURLToFile(tls.url(true) + QStringLiteral("/f.bin"), target, nullptr, 1000));
  EXPECT_EQ(contentOf(target), body);
}

// The request's target is the address's path and query; an address with a
// query and no path asks for the root with that query, straight to the
// server and through a forwarding proxy alike.
TEST(HttpCalls, TheTargetIsThePathWithItsQuery)
{
  const struct {
    const char* address; // after http://127.0.0.1:<port>
    const char* target;
  } cases[] = {
      {"", "/"},
      {"/", "/"},
      {"?m=ok", "/?m=ok"},
      {"?m=ok#part", "/?m=ok"},
      {"/?m=ok", "/?m=ok"},
      {"/a/b.php?m=ok&n=%D0%B6", "/a/b.php?m=ok&n=%D0%B6"},
      {"#part", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    CheckServer server;
    server.answer(200, "ok");
    EXPECT_EQ(PHPCall(server.url() + QString::fromLatin1(c.address)), QStringLiteral("ok"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, QByteArray(c.target));
    // Through a proxy the target is the whole address, the same path and query.
    CheckServer proxy;
    proxy.answer(200, "ok");
    const QNetworkProxy before = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    const QString answer = PHPCall(QStringLiteral("http://php.example.test:8080") + QString::fromLatin1(c.address));
    QNetworkProxy::setApplicationProxy(before);
    EXPECT_EQ(answer, QStringLiteral("ok"));
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().first().path, QByteArray("http://php.example.test:8080") + c.target);
  }
}

// The caller's Authorization and Cookie go with a redirect only within the
// origin (scheme, host and port); to another host, port or scheme they are
// left out, the call's other headers kept.
TEST(HttpCalls, CredentialsFollowARedirectOnlyWithinTheOrigin)
{
  TestSupport::QtWarningsAllowed warnings;
  TrustedTestCa ca;
  const struct {
    const char* name;
    bool tls;           // the next address is https
    const char* host;   // of the next address; empty: the same server
    bool credentials;   // sent again
  } cases[] = {
      {"same origin", false, "", true},
      {"another port", false, "127.0.0.1", false},
      {"another host", false, "127.0.0.2", false},
      {"another scheme", true, "127.0.0.1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckServer first;
    CheckServer next(c.tls, QHostAddress(QString::fromLatin1(*c.host ? c.host : "127.0.0.1")));
    const QString nextUrl = *c.host ? QStringLiteral("%1://%2:%3/next")
                                          .arg(c.tls ? QStringLiteral("https") : QStringLiteral("http"),
                                               QString::fromLatin1(c.host))
                                          .arg(next.port())
                                    : first.url() + QStringLiteral("/next");
    CheckServer& target = *c.host ? next : first;
    first.answerRaw("HTTP/1.1 302 Found\r\nLocation: " + nextUrl.toLatin1() + "\r\nContent-Length: 0\r\n\r\n");
    next.answer(200, "moved");
    THttpRequest request{QUrl(first.url() + QStringLiteral("/start")),
                         "GET",
                         {{"Authorization", "Basic dTpw"}, {"cookie", "s=1"}, {"X-Kept", "1"}},
                         {},
                         {}};
    THttpOptions options;
    options.bodyLimit = 1024;
    options.deadline = QDeadlineTimer(20000);
    if (!*c.host) {
      // The same server answers the second request too.
      options.redirectAllowed = [&](const QUrl&) {
        first.answer(200, "moved");
        return true;
      };
    }
    const THttpResult answer = HttpExchange(request, options);
    ASSERT_EQ(answer.end, THttpResult::End::Answered);
    EXPECT_EQ(answer.body, QByteArray("moved"));
    ASSERT_FALSE(target.requests().isEmpty());
    const CheckServer::Request& second = target.requests().last();
    EXPECT_EQ(second.path, QByteArray("/next"));
    EXPECT_EQ(second.headers.value("authorization"), c.credentials ? QByteArray("Basic dTpw") : QByteArray());
    EXPECT_EQ(second.headers.value("cookie"), c.credentials ? QByteArray("s=1") : QByteArray());
    EXPECT_EQ(second.headers.value("x-kept"), QByteArray("1"));
  }
}

// An origin is the scheme, the host name in any case and the port, the
// scheme's own port whether the address spells it out or not: a redirect
// within it keeps the caller's Authorization and Cookie and is followed
// under the same-origin rule; one out of it drops them and, under that rule,
// is the answer. Through a forwarding proxy, which sees every address whole.
TEST(HttpCalls, AnOriginIsTheSameWithItsDefaultPortSpelledOutOrNot)
{
  const struct {
    const char* from;
    const char* to;
    bool sameOrigin;
  } cases[] = {
      {"http://svc.example.test/start", "http://svc.example.test/next", true},
      {"http://svc.example.test/start", "http://svc.example.test:80/next", true},
      {"http://svc.example.test:80/start", "http://svc.example.test/next", true},
      {"http://svc.example.test/start", "http://SVC.Example.Test/next", true},
      {"http://svc.example.test:8080/start", "http://svc.example.test:8080/next", true},
      {"http://svc.example.test/start", "http://svc.example.test:8080/next", false},
      {"http://svc.example.test:8080/start", "http://svc.example.test/next", false},
      {"http://svc.example.test/start", "http://svc.example.test:443/next", false},
      {"http://svc.example.test/start", "http://other.example.test/next", false},
  };
  for (const auto& c : cases) {
    for (const auto rule : {THttpOptions::Redirects::NoLessSafe, THttpOptions::Redirects::SameOrigin}) {
      SCOPED_TRACE(std::string(c.from) + " -> " + c.to +
                   (rule == THttpOptions::Redirects::SameOrigin ? " (same-origin rule)" : ""));
      CheckServer proxy;
      proxy.answerRaw("HTTP/1.1 302 Found\r\nLocation: " + QByteArray(c.to) + "\r\nContent-Length: 0\r\n\r\n");
      const QNetworkProxy before = QNetworkProxy::applicationProxy();
      QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
      THttpRequest request{QUrl(QString::fromLatin1(c.from)), "GET", {{"Authorization", "Basic dTpw"}, {"Cookie", "s=1"}}, {}, {}};
      THttpOptions options;
      options.bodyLimit = 1024;
      options.deadline = QDeadlineTimer(20000);
      options.redirects = rule;
      options.redirectAllowed = [&](const QUrl&) {
        proxy.answer(200, "moved");
        return true;
      };
      const THttpResult answer = HttpExchange(request, options);
      QNetworkProxy::setApplicationProxy(before);
      ASSERT_EQ(answer.end, THttpResult::End::Answered);
      if (rule == THttpOptions::Redirects::SameOrigin && !c.sameOrigin) {
        EXPECT_EQ(answer.status, 302);
        EXPECT_EQ(proxy.requests().size(), 1);
        continue;
      }
      EXPECT_EQ(answer.body, QByteArray("moved"));
      ASSERT_EQ(proxy.requests().size(), 2);
      const CheckServer::Request& second = proxy.requests().last();
      EXPECT_EQ(second.headers.value("authorization"), c.sameOrigin ? QByteArray("Basic dTpw") : QByteArray());
      EXPECT_EQ(second.headers.value("cookie"), c.sameOrigin ? QByteArray("s=1") : QByteArray());
    }
  }
}

} // namespace

// An authority the settings name is trusted beside the system's, never
// instead of them: a service whose certificate a public authority signed
// stays reachable once a file of further authorities is set.
TEST(HttpTls, FurtherAuthoritiesAreTrustedBesideTheSystems)
{
  const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
  if (system.isEmpty())
    GTEST_SKIP() << "this machine has no system certificate authorities";
  const QList<QSslCertificate> extra =
      QSslCertificate::fromData(CheckServer::read(QStringLiteral(":/tls/TestCA.pem")), QSsl::Pem);
  ASSERT_FALSE(extra.isEmpty());
  const struct {
    const char* what;
    QList<QSslCertificate> given;
  } cases[] = {{"none given", {}}, {"a further authority", extra}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QSslConfiguration tls = HttpTlsConfiguration(c.given);
    EXPECT_EQ(tls.peerVerifyMode(), QSslSocket::VerifyPeer);
    if (c.given.isEmpty())
      continue; // the default set-up, which loads the system's when a handshake needs them
    const QList<QSslCertificate> trusted = tls.caCertificates();
    for (const QSslCertificate& cert : system)
      ASSERT_TRUE(trusted.contains(cert)) << cert.subjectDisplayName().toStdString();
    for (const QSslCertificate& cert : c.given)
      EXPECT_TRUE(trusted.contains(cert));
  }
}
