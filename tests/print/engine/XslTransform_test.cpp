#include "../../core/TestLibBinding.h"
#include "CheckServer.h"
#include "FileFlock.h"
#include "GlobalVariablesU.h"
#include "MemoryPeak.h"
#include "MemDataSet.h"
#include "PrintObj.h"
#include "QStringPrint.h"
#include "TemplateFunctionCalls.h"
#include "TestSupport.h"
#include "XslTransform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <QDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace XslTransformTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

const char* const kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Лице><Име>Иван</Име></Лице>";
const char* const kXsl = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                         "<xsl:output method=\"text\" encoding=\"UTF-8\"/>"
                         "<xsl:template match=\"/\">Име: <xsl:value-of select=\"Лице/Име\"/></xsl:template>"
                         "</xsl:stylesheet>";

class Element : public TPrintObj {
public:
  using TPrintObj::TPrintObj;
  void PrintToReport() override {}
  void PrintToText(TTextTarget) override {}
};

// A web service on 127.0.0.1 that answers every GET with one status and
// body, keeping the request it read.
class WebService {
public:
  WebService(int status, const QByteArray& body, const QByteArray& headers = QByteArray())
  {
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [this, status, body, headers] {
      QTcpSocket* socket = server.nextPendingConnection();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, status, body, headers] {
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
          return;
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      (status == 200 ? " OK" : status == 302 ? " Found" : " Not Found") + "\r\n" + headers +
                      "Content-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
      });
    });
  }
  QString address() const { return S("http://127.0.0.1:%1/service").arg(server.serverPort()); }
  QTcpServer server;
  QByteArray request;
};

// A listening TCP socket on 127.0.0.1 at a free port (port stays 0 when
// none could be had).
int ListenOnLoopback(int& port)
{
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(socket, 8) == 0 &&
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  return socket;
}

// An HTTP server on 127.0.0.1 in a thread of its own (so that a blocking
// fetch of the library gets its answer) that answers every GET with one body
// and records the request lines.
class RecordingServer {
public:
  explicit RecordingServer(const QByteArray& body)
  {
    socket_ = ListenOnLoopback(port_);
    if (port_ == 0)
      return;
    thread_ = std::thread([this, body] {
      for (;;) {
        const int client = ::accept(socket_, nullptr, nullptr);
        if (client < 0)
          return;
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
          const ssize_t n = ::read(client, buffer, sizeof buffer);
          if (n <= 0)
            break;
          request.append(buffer, n);
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          requests_ << QString::fromUtf8(request.left(request.indexOf("\r\n")));
        }
        const QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        (void)!::write(client, answer.constData(), answer.size());
        ::close(client);
      }
    });
  }
  ~RecordingServer()
  {
    ::shutdown(socket_, SHUT_RDWR);
    ::close(socket_);
    if (thread_.joinable())
      thread_.join();
  }
  QString address(const char* path) const { return S("http://127.0.0.1:%1/%2").arg(port_).arg(S(path)); }
  QStringList requests()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  int port() const { return port_; }

private:
  int socket_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  QStringList requests_;
  std::thread thread_;
};

QByteArray Stylesheet(const QByteArray& doctype, const QByteArray& top, const QByteArray& body)
{
  return doctype + "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                   "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">" +
         top + "<xsl:output method=\"text\" encoding=\"UTF-8\"/><xsl:template match=\"/\">" + body +
         "</xsl:template></xsl:stylesheet>";
}

// A stylesheet whose work grows exponentially: it runs for ages.
QByteArray Runaway()
{
  return Stylesheet(
      "",
      "<xsl:template name=\"t\"><xsl:param name=\"n\"/><xsl:if test=\"$n &gt; 0\">"
      "<xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"$n - 1\"/></xsl:call-template>"
      "<xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"$n - 1\"/></xsl:call-template>"
      "</xsl:if></xsl:template>",
      "<xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"60\"/></xsl:call-template>край");
}

// The transformation workers the process parent started (their command
// line names the worker program and the parent), by process id.
QList<pid_t> Workers(pid_t parent)
{
  QList<pid_t> found;
  const QStringList entries = QDir(S("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool number = false;
    const pid_t pid = pid_t(entry.toInt(&number));
    QFile file(S("/proc/%1/cmdline").arg(entry));
    if (!number || !file.open(QIODevice::ReadOnly))
      continue;
    const QList<QByteArray> words = file.readAll().split('\0');
    if (words.size() >= 3 && words[0].endsWith("/HarvaneXsl") && words[1] == "--parent" &&
        words[2] == QByteArray::number(parent))
      found << pid;
  }
  return found;
}

class XslTransform : public ::testing::Test {
protected:
  void SetUp() override
  {
    master.addField(QStringLiteral("Xml"), FieldType::WideMemo);
    master.addField(QStringLiteral("Xsl"), FieldType::WideMemo);
    master.open();
    master.append();
    master.field(0)->setAsString(S(kXml));
    master.field(1)->setAsString(S(kXsl));
    master.post();
    context.master = &master;
    QuietProcessing = true;
  }
  void TearDown() override
  {
    QuietProcessing = false;
    QuietProcessingMessage.clear();
  }
  QString expand(const TTransXMLwithXSLCall& call)
  {
    Element element(context);
    QString text = BuildTransXMLwithXSLCall(call);
    element.ExpandText(text, false);
    return text;
  }
  static TTransXMLwithXSLCall call(int xmlKind, const QString& xmlSource, int xslKind, const QString& xslSource)
  {
    TTransXMLwithXSLCall c;
    c.xmlKind = xmlKind;
    c.xmlSource = xmlSource;
    c.xslKind = xslKind;
    c.xslSource = xslSource;
    return c;
  }
  QString writeFile(const QString& name, const QByteArray& bytes)
  {
    if (folder.isEmpty())
      folder = TestSupport::newTempFolder();
    QFile file(folder + QLatin1Char('/') + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  MemDataSet master;
  TPrintContext context;
  QString folder;
};

TEST_F(XslTransform, FieldsAndFilesAreTransformed)
{
  EXPECT_EQ(expand(call(2, S("Xml"), 2, S("Xsl"))), S("Име: Иван"));
  const QString xml = writeFile(S("лице с интервал.xml"), QByteArray(kXml));
  const QString xsl = writeFile(S("style.xsl"), QByteArray(kXsl));
  EXPECT_EQ(expand(call(0, xml, 0, xsl)), S("Име: Иван"));
}

TEST_F(XslTransform, AnXslThatCannotBeUsedGivesTheXmlAndNoXmlGivesNothing)
{
  EXPECT_EQ(expand(call(2, S("Xml"), 0, folder + S("/няма.xsl"))), S(kXml));
  EXPECT_EQ(expand(call(2, S("Xml"), 2, S("Xml"))), S(kXml)) << "a document that is no stylesheet";
  EXPECT_EQ(expand(call(2, S("Липсва"), 2, S("Xsl"))), QString());
  EXPECT_EQ(expand(call(1, S("избор"), 2, S("Xsl"))), QString()) << "no dialog in a print run";
}

TEST_F(XslTransform, TheStylesheetCannotWriteFilesNorTheXmlReadThem)
{
  const QString target = writeFile(S("probe.txt"), QByteArray()) + S(".out");
  const QByteArray writer = "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                            "<xsl:template match=\"/\"><xsl:document href=\"" +
                            target.toUtf8() +
                            "\" method=\"text\">опит</xsl:document>готово</xsl:template>"
                            "</xsl:stylesheet>";
  QByteArray result;
  EXPECT_FALSE(ApplyXslTransform(QByteArray(kXml), writer, result));
  EXPECT_FALSE(QFile::exists(target));
  const QString secret = writeFile(S("secret.txt"), "ТАЙНА");
  const QByteArray entity =
      "<!DOCTYPE Лице [<!ENTITY x SYSTEM \"file://" + secret.toUtf8() + "\">]><Лице><Име>&x;</Име></Лице>";
  if (ApplyXslTransform(entity, QByteArray(kXsl), result)) {
    EXPECT_FALSE(QString::fromUtf8(result).contains(S("ТАЙНА")));
  }
}

// A stylesheet reaches nothing outside the two documents, neither while it is
// compiled nor while it runs: each way of reading a local file or an address
// is an error of the transformation, with no file content in any result and
// no request sent.
TEST_F(XslTransform, AStylesheetReadsNoFileAndSendsNoRequest)
{
  const QByteArray included = Stylesheet("", "", "ВКЛЮЧЕН");
  RecordingServer server(included);
  ASSERT_NE(server.port(), 0);
  const QString secret = writeFile(S("secret.xml"), "<Тайна>ТАЙНА</Тайна>");
  const QString include = writeFile(S("inc.xsl"), Stylesheet("", "", "ВКЛЮЧЕН"));
  const QString dtd = writeFile(S("leak.dtd"), "<!ENTITY % file SYSTEM \"file://" + secret.toUtf8() +
                                                  "\"><!ENTITY % all \"<!ENTITY &#x25; send SYSTEM '" +
                                                  server.address("leak?%file;").toUtf8() + "'>\">%all;%send;");
  const QByteArray file = "file://" + secret.toUtf8();
  struct Case {
    const char* what;
    QByteArray xsl;
    QByteArray xml;
  };
  const QList<Case> cases = {
      {"document() of a local file", Stylesheet("", "", "<xsl:value-of select=\"document('" + file + "')\"/>"),
       QByteArray(kXml)},
      {"document() of a plain path",
       Stylesheet("", "", "<xsl:value-of select=\"document('" + secret.toUtf8() + "')\"/>"), QByteArray(kXml)},
      {"document() of an address",
       Stylesheet("", "", "<xsl:value-of select=\"document('" + server.address("d.xml").toUtf8() + "')\"/>"),
       QByteArray(kXml)},
      {"xsl:include of a local file", Stylesheet("", "<xsl:include href=\"file://" + include.toUtf8() + "\"/>", "x"),
       QByteArray(kXml)},
      {"xsl:import of a local file", Stylesheet("", "<xsl:import href=\"" + include.toUtf8() + "\"/>", "x"),
       QByteArray(kXml)},
      {"xsl:include over http",
       Stylesheet("", "<xsl:include href=\"" + server.address("inc.xsl").toUtf8() + "\"/>", "x"), QByteArray(kXml)},
      {"xsl:import over http",
       Stylesheet("", "<xsl:import href=\"" + server.address("imp.xsl").toUtf8() + "\"/>", "x"), QByteArray(kXml)},
      {"exsl:document", Stylesheet("", "", "<exsl:document href=\"" + secret.toUtf8() + ".out\">x</exsl:document>y"),
       QByteArray(kXml)},
      {"an external entity in the stylesheet",
       Stylesheet("<!DOCTYPE xsl:stylesheet [<!ENTITY s SYSTEM \"" + file + "\">]>", "", "&s;"), QByteArray(kXml)},
      {"a parameter entity in the stylesheet",
       Stylesheet("<!DOCTYPE xsl:stylesheet [<!ENTITY % d SYSTEM \"file://" + dtd.toUtf8() + "\">%d;]>", "", "x"),
       QByteArray(kXml)},
      {"a parameter entity over http in the stylesheet",
       Stylesheet("<!DOCTYPE xsl:stylesheet [<!ENTITY % d SYSTEM \"" + server.address("p.dtd").toUtf8() + "\">%d;]>",
                  "", "x"),
       QByteArray(kXml)},
  };
  for (const Case& c : cases) {
    QByteArray result;
    EXPECT_FALSE(ApplyXslTransform(c.xml, c.xsl, result)) << c.what << ": " << result.toStdString();
    EXPECT_FALSE(result.contains("ТАЙНА") || result.contains("ВКЛЮЧЕН")) << c.what;
    EXPECT_EQ(server.requests(), QStringList()) << c.what;
  }
  EXPECT_FALSE(QFile::exists(secret + S(".out")));
  // A local document named by the XML with an external entity of its own.
  QByteArray result;
  const QString outer = writeFile(S("outer.xml"), "<!DOCTYPE a [<!ENTITY s SYSTEM \"" + file + "\">]><a>&s;</a>");
  EXPECT_FALSE(ApplyXslTransform(
      QByteArray(kXml), Stylesheet("", "", "<xsl:value-of select=\"document('" + outer.toUtf8() + "')\"/>"), result));
  EXPECT_FALSE(result.contains("ТАЙНА"));
  // The stylesheet itself stays readable as document(''), without a file.
  ASSERT_TRUE(ApplyXslTransform(QByteArray(kXml),
                                Stylesheet("", "<t:k xmlns:t=\"urn:t\">таблица</t:k>",
                                           "<xsl:value-of select=\"document('')/*/*[local-name()='k']\"/>"),
                                result));
  EXPECT_EQ(QString::fromUtf8(result), S("таблица"));
}

// A stylesheet whose work grows exponentially is stopped at the time limit
// and fails; a normal one is unaffected by the limit.
TEST_F(XslTransform, ARunawayStylesheetIsStoppedAtTheTimeLimit)
{
  const QByteArray runaway = Runaway();
  QElapsedTimer timer;
  timer.start();
  QByteArray result;
  EXPECT_FALSE(ApplyXslTransform(QByteArray(kXml), runaway, result, 300));
  EXPECT_LT(timer.elapsed(), 20000) << "hang guard";
  EXPECT_TRUE(ApplyXslTransform(QByteArray(kXml), QByteArray(kXsl), result, 300));
  EXPECT_EQ(QString::fromUtf8(result), S("Име: Иван"));
}

// A transformation is ended at its time limit whatever it is evaluating:
// one XPath expression that alone runs for minutes fails as any failed
// transformation does. Each run is in a child with a memory and processor
// limit, so that a regression ends there.
TEST_F(XslTransform, AnExpensiveXPathIsEndedAtTheTimeLimit)
{
  const QByteArray source = "<r>" + QByteArray("<a/>").repeated(6000) + "</r>";
  const QList<QPair<const char*, QByteArray>> expressions = {
      {"the preceding of every following element", "count(//a/following::a/preceding::a)"},
      {"counts nested in predicates", "count(//a[count(//a[count(//a) &gt; 0]) &gt; 0])"},
  };
  for (const auto& [what, expression] : expressions) {
    const QByteArray xsl = Stylesheet("", "", "<xsl:value-of select=\"" + expression + "\"/>");
    const TestSupport::LimitedRun run = TestSupport::runLimited(256 << 20, 20, [&] {
      QByteArray result;
      return QByteArray(ApplyXslTransform(source, xsl, result, 300) ? "done: " + result : "failed");
    });
    EXPECT_TRUE(run.finished) << what;
    EXPECT_EQ(run.output.toStdString(), "failed") << what;
  }
}

// The stylesheet's own text and what the transformation gave, after a
// TransXMLwithXSL call over the master's fields run in a limited child.
QStringList ExpandLimited(const std::function<QString()>& expand)
{
  const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 30, 20, [&] {
    const QString text = expand();
    return (text + QChar(0x1f) + QuietProcessingMessage).toUtf8();
  });
  return run.finished ? QString::fromUtf8(run.output).split(QChar(0x1f)) : QStringList{S("(ended)")};
}

// Four nested for-each over thirty elements: a stylesheet of some hundred
// bytes that writes 810 000 times its text.
QByteArray NestedLoops(int depth, const QByteArray& text)
{
  QByteArray body = text;
  for (int i = 0; i < depth; ++i)
    body = "<xsl:for-each select=\"$a\">" + body + "</xsl:for-each>";
  return Stylesheet("", "", "<xsl:variable name=\"a\" select=\"//a\"/>" + body);
}

const QByteArray kThirty = "<r>" + QByteArray("<a/>").repeated(30) + "</r>";

// A result beyond the output bound is not taken: the call gives the XML text
// and says why; it never gives an empty or partial result as a success.
TEST_F(XslTransform, AResultBeyondTheOutputBoundFailsWithAMessage)
{
  master.edit();
  master.field(0)->setAsString(QString::fromUtf8(kThirty));
  master.field(1)->setAsString(QString::fromUtf8(NestedLoops(4, QByteArray(24, 'x'))));
  master.post();
  // The message is shown when the call asks for messages, and only then.
  for (const bool showError : {false, true}) {
    auto c = call(2, S("Xml"), 2, S("Xsl"));
    c.showError = showError;
    const QStringList ended = ExpandLimited([&] { return expand(c); });
    ASSERT_EQ(ended.size(), 2) << ended.join(S(" / ")).left(200).toStdString();
    EXPECT_TRUE(ended[0] == QString::fromUtf8(kThirty))
        << ended[0].left(80).toStdString() << "... (" << ended[0].size() << " characters)";
    EXPECT_EQ(ended[1].trimmed(),
              showError ? S("Резултатът от XSL трансформацията е по-голям от 16 MB и не е приет.") : QString())
        << showError;
  }
}

// The bounds at their edges: a result of exactly the bound is taken whole,
// one byte more is refused, and a run that needs more memory than its bound
// is ended with its own message.
TEST_F(XslTransform, TheOutputAndMemoryBoundsAtTheirEdges)
{
  struct Case {
    const char* what;
    QByteArray xsl;
    XslTransformLimits limits;
    QString error; // empty: the result is taken
  };
  const QByteArray exact = NestedLoops(3, "xxxx"); // 27 000 times four bytes
  const QList<Case> cases = {
      {"exactly the bound", exact, {.outputBytes = 108000}, QString()},
      {"a byte past the bound", exact, {.outputBytes = 107999}, XslOutputTooLargeMessage(107999)},
      {"memory past its bound", NestedLoops(4, QByteArray(24, 'x')), {.memoryBytes = 16 << 20},
       XslOutOfMemoryMessage(16 << 20)},
  };
  for (const Case& c : cases) {
    const TestSupport::LimitedRun run = TestSupport::runLimited(1LL << 30, 20, [&] {
      QByteArray result;
      QString error;
      const bool ok = ApplyXslTransform(kThirty, c.xsl, result, c.limits, &error);
      return ok ? "taken " + QByteArray::number(result.count('x')) + " " + QByteArray::number(result.size())
                : error.toUtf8();
    });
    EXPECT_TRUE(run.finished) << c.what;
    EXPECT_EQ(QString::fromUtf8(run.output), c.error.isEmpty() ? S("taken 108000 108000") : c.error) << c.what;
  }
}

// Every transformation of the process runs in one worker, started on the
// first and reused: a thousand calls, each with a result of its own, are
// served by the same process.
TEST_F(XslTransform, OneWorkerServesAThousandCalls)
{
  QByteArray result;
  ASSERT_TRUE(ApplyXslTransform(QByteArray(kXml), QByteArray(kXsl), result));
  const QList<pid_t> first = Workers(::getpid());
  ASSERT_EQ(first.size(), 1);
  int right = 0;
  for (int i = 0; i < 1000; ++i) {
    const QByteArray xml = S("<Лице><Име>Иван %1</Име></Лице>").arg(i).toUtf8();
    if (ApplyXslTransform(xml, QByteArray(kXsl), result) && QString::fromUtf8(result) == S("Име: Иван %1").arg(i))
      ++right;
  }
  EXPECT_EQ(right, 1000);
  EXPECT_EQ(Workers(::getpid()), first);
}

// A transformation past each of its limits fails as such (the time limit
// without a message, the output and memory bounds with theirs), and the next
// call is served again: by the same worker after a refused output, by a fresh
// one after a worker ended at its time or memory limit.
TEST_F(XslTransform, PastEachLimitTheNextCallIsServed)
{
  struct Case {
    const char* what;
    QByteArray xml;
    QByteArray xsl;
    XslTransformLimits limits;
    QString error;
    bool sameWorker;
  };
  const QList<Case> cases = {
      {"time", QByteArray(kXml), Runaway(), {.timeLimitMs = 300}, QString(), false},
      {"output", kThirty, NestedLoops(3, "xxxx"), {.outputBytes = 107999}, XslOutputTooLargeMessage(107999), true},
      {"memory", kThirty, NestedLoops(4, QByteArray(24, 'x')), {.memoryBytes = 16 << 20},
       XslOutOfMemoryMessage(16 << 20), false},
  };
  for (const Case& c : cases) {
    QByteArray result;
    ASSERT_TRUE(ApplyXslTransform(QByteArray(kXml), QByteArray(kXsl), result)) << c.what;
    const QList<pid_t> before = Workers(::getpid());
    QString error;
    EXPECT_FALSE(ApplyXslTransform(c.xml, c.xsl, result, c.limits, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_TRUE(result.isEmpty()) << c.what;
    ASSERT_TRUE(ApplyXslTransform(QByteArray(kXml), QByteArray(kXsl), result)) << c.what;
    EXPECT_EQ(QString::fromUtf8(result), S("Име: Иван")) << c.what;
    const QList<pid_t> after = Workers(::getpid());
    ASSERT_EQ(after.size(), 1) << c.what;
    EXPECT_EQ(before == after, c.sameWorker) << c.what;
  }
}

// A worker ended by a signal during a call, from outside (killed,
// terminated) or by its own crash, is named by how it ended, never as a run
// out of memory (this one takes a few megabytes); the next call is served by
// a fresh worker.
TEST_F(XslTransform, AWorkerEndedDuringACallIsNamedByHowItEnded)
{
  const QString outside = S("XSL трансформацията е прекъсната: процесът ѝ е спрян от системата или от друга програма "
                            "със сигнал %1 (SIG%2).");
  const QString crashed = S("XSL трансформацията е прекъсната: процесът ѝ завърши аварийно със сигнал %1 (SIG%2).");
  struct Case {
    int signal;
    const char* name;
    QString message;
  };
  const QList<Case> cases = {{SIGKILL, "KILL", outside},
                             {SIGTERM, "TERM", outside},
                             {SIGSEGV, "SEGV", crashed},
                             {SIGABRT, "ABRT", crashed}};
  for (const Case& c : cases) {
    QByteArray result;
    ASSERT_TRUE(ApplyXslTransform(QByteArray(kXml), QByteArray(kXsl), result)) << c.name;
    const QList<pid_t> workers = Workers(::getpid());
    ASSERT_EQ(workers.size(), 1) << c.name;
    std::thread ender([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::kill(workers[0], c.signal);
    });
    QString error;
    const bool done = ApplyXslTransform(QByteArray(kXml), Runaway(), result, {.timeLimitMs = 20000}, &error);
    ender.join();
    EXPECT_FALSE(done) << c.name;
    EXPECT_EQ(error, c.message.arg(c.signal).arg(S(c.name))) << c.name;
    ASSERT_TRUE(ApplyXslTransform(QByteArray(kXml), QByteArray(kXsl), result)) << c.name;
    EXPECT_EQ(QString::fromUtf8(result), S("Име: Иван")) << c.name;
    EXPECT_NE(Workers(::getpid()), workers) << c.name;
  }
}

// The worker holds no descriptor of the program (not even one opened without
// close-on-exec that holds a lock) and gets no password from its environment.
TEST_F(XslTransform, TheWorkerHoldsNoDescriptorOfTheProgramNorItsPasswords)
{
  const QString lockFile = writeFile(S("l.db"), QByteArray());
  const int held = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_SH | LOCK_NB), 0);
  qputenv("HARVANE_PASSWORD", "таен");
  QByteArray result;
  // A worker started before the descriptor was opened is ended first.
  EXPECT_FALSE(ApplyXslTransform(QByteArray(kXml), Runaway(), result, 200));
  ASSERT_TRUE(ApplyXslTransform(QByteArray(kXml), QByteArray(kXsl), result));
  qunsetenv("HARVANE_PASSWORD");
  const QList<pid_t> workers = Workers(::getpid());
  ASSERT_EQ(workers.size(), 1);
  const QStringList descriptors =
      QDir(S("/proc/%1/fd").arg(workers[0])).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  EXPECT_EQ(descriptors, QStringList({S("0"), S("1"), S("2")}));
  QFile environment(S("/proc/%1/environ").arg(workers[0]));
  ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
  const QByteArray variables = environment.readAll();
  EXPECT_FALSE(variables.isEmpty());
  EXPECT_FALSE(variables.contains("HARVANE_PASSWORD"));
  ::close(held);
  TFileFlock updater(lockFile);
  EXPECT_EQ(updater.hold(TFileFlock::Mode::Exclusive), TFileFlock::Result::Held);
}

// A program killed during a long transformation leaves no worker behind:
// within five seconds it is gone, and the installation and program-folder
// locks the program held are free for the updater and the administration.
TEST_F(XslTransform, AKilledProgramLeavesNoWorkerAndItsLocksAreFree)
{
  folder = TestSupport::newTempFolder();
  const QString programLock = folder + S("/harvane-program.lock");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    ::close(ready[0]);
    TInstallationLock installation(folder);
    TFileFlock programFolder(programLock);
    if (installation.hold(TFileFlock::Mode::Shared) != TFileFlock::Result::Held ||
        programFolder.hold(TFileFlock::Mode::Shared) != TFileFlock::Result::Held)
      ::_exit(2);
    (void)!::write(ready[1], "1", 1);
    QByteArray result;
    ApplyXslTransform(QByteArray(kXml), Runaway(), result, 30000);
    ::_exit(0);
  }
  ::close(ready[1]);
  char started = 0;
  EXPECT_EQ(::read(ready[0], &started, 1), 1);
  ::close(ready[0]);
  QList<pid_t> workers;
  QElapsedTimer timer;
  timer.start();
  while ((workers = Workers(program)).isEmpty() && timer.elapsed() < 5000)
    ::usleep(20000);
  ::kill(program, SIGKILL);
  ::waitpid(program, nullptr, 0);
  ASSERT_EQ(workers.size(), 1) << "the long transformation runs in a worker";
  timer.restart();
  while (!Workers(program).isEmpty() && timer.elapsed() < 5000)
    ::usleep(20000);
  EXPECT_EQ(Workers(program), QList<pid_t>()) << "no worker 5 s after the program was killed";
  TInstallationLock updater(folder);
  EXPECT_EQ(updater.hold(TFileFlock::Mode::Exclusive), TFileFlock::Result::Held);
  TFileFlock administration(programLock);
  EXPECT_EQ(administration.hold(TFileFlock::Mode::Exclusive), TFileFlock::Result::Held);
}

// A result in the encoding the stylesheet declares comes back as the text
// the transformation produced, for text and XML output alike.
TEST_F(XslTransform, AResultInTheDeclaredEncodingIsTheProducedText)
{
  for (const char* method : {"text", "xml"}) {
    master.edit();
    master.field(1)->setAsString(
        S("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
          "<xsl:output method=\"%1\" encoding=\"windows-1251\"/>"
          "<xsl:template match=\"/\"><Име><xsl:value-of select=\"Лице/Име\"/></Име></xsl:template>"
          "</xsl:stylesheet>")
            .arg(S(method)));
    master.post();
    const QString text = expand(call(2, S("Xml"), 2, S("Xsl")));
    EXPECT_TRUE(text.contains(S("Иван"))) << method << ": " << text.toStdString();
    if (QByteArray(method) == "xml") {
      EXPECT_TRUE(text.contains(S("<Име>Иван</Име>"))) << text.toStdString();
    }
  }
}

// The author's user, password and headers go to the service's own origin
// only: a redirect to another host or port never carries them.
TEST_F(XslTransform, ARedirectToAnotherOriginCarriesNoCredentials)
{
  WebService other(200, QByteArray(kXml));
  WebService service(302, QByteArray(), "Location: " + other.address().toUtf8() + "\r\n");
  auto c = call(4, service.address(), 2, S("Xsl"));
  c.user = S("потребител");
  c.password = S("таен");
  c.headers = S("X-Kind=1");
  expand(c);
  EXPECT_TRUE(service.request.contains("Authorization: Basic ")) << service.request.toStdString();
  EXPECT_FALSE(other.request.contains("Authorization")) << other.request.toStdString();
  EXPECT_FALSE(other.request.contains("X-Kind")) << other.request.toStdString();
}

TEST_F(XslTransform, WebServiceWithBasicAuthorizationAndHeaders)
{
  WebService service(200, QByteArray(kXml));
  auto c = call(4, service.address(), 2, S("Xsl"));
  c.user = S("потребител");
  c.password = S("таен");
  c.headers = S("X-Kind=1;X-Other=да");
  EXPECT_EQ(expand(c), S("Име: Иван"));
  EXPECT_TRUE(service.request.startsWith("GET /service "));
  EXPECT_TRUE(service.request.contains("Authorization: Basic " + S("потребител:таен").toUtf8().toBase64()));
  EXPECT_TRUE(service.request.contains("X-Kind: 1"));
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
}

TEST_F(XslTransform, AFailingWebServiceGivesNothingAndSaysSoWhenAsked)
{
  WebService service(404, "не");
  auto c = call(4, service.address(), 2, S("Xsl"));
  EXPECT_EQ(expand(c), QString());
  EXPECT_TRUE(QuietProcessingMessage.isEmpty());
  c.showError = true;
  EXPECT_EQ(expand(c), QString());
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Възникнала е грешка при извикване на Уеб услуга! (404 - Not Found)")))
      << QuietProcessingMessage.toStdString();
}

// A web service that answers 200 and then sends bytes without end (until the
// client goes, or a gigabyte has gone).
class EndlessService {
public:
  EndlessService()
  {
    socket_ = ListenOnLoopback(port_);
    if (port_ == 0)
      return;
    thread_ = std::thread([this] {
      const int client = ::accept(socket_, nullptr, nullptr);
      if (client < 0)
        return;
      char buffer[4096];
      (void)!::read(client, buffer, sizeof buffer);
      QByteArray chunk = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n<a>";
      (void)!::send(client, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
      chunk = QByteArray(65536, 'x');
      for (qint64 sent = 0; sent < (1LL << 30); sent += chunk.size())
        if (::send(client, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL) <= 0)
          break;
      ::close(client);
    });
  }
  ~EndlessService()
  {
    ::shutdown(socket_, SHUT_RDWR);
    ::close(socket_);
    if (thread_.joinable())
      thread_.join();
  }
  QString address() const { return S("http://127.0.0.1:%1/service").arg(port_); }
  int port() const { return port_; }

private:
  int socket_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A web-service answer past its limit is refused while it arrives, not held
// whole: the call gives nothing and, when asked, says why.
TEST_F(XslTransform, AWebServiceAnswerPastItsLimitIsRefused)
{
  EndlessService service;
  ASSERT_NE(service.port(), 0);
  auto c = call(4, service.address(), 2, S("Xsl"));
  c.showError = true;
  const QStringList ended = ExpandLimited([&] { return expand(c); });
  ASSERT_EQ(ended.size(), 2) << ended.join(S(" / ")).left(200).toStdString();
  EXPECT_EQ(ended[0], QString());
  EXPECT_TRUE(ended[1].contains(S("Възникнала е грешка при извикване на Уеб услуга! (отговорът на услугата е по-голям "
                                  "от 8 MB и не е приет.)")))
      << ended[1].toStdString();
}

// A web-service answer body of any size from 64 bytes: the XML with filler
// text in its root element, so that it is transformed as the XML itself.
const QByteArray kAnswerHead = QByteArray(kXml).chopped(int(qstrlen("</Лице>")));
const QByteArray kAnswerTail = "</Лице>";

// Answers of every framing are taken up to the limit; a byte more is
// refused as it arrives, and said so when asked.
TEST_F(XslTransform, WebServiceAnswersOfEveryFramingAreTakenUpToTheLimit)
{
  using Framing = CheckServer::Framing;
  for (const Framing framing : {Framing::Length, Framing::Chunked, Framing::Close}) {
    for (const qint64 size : {qint64(1000), XslWebServiceAnswerLimit, XslWebServiceAnswerLimit + 1}) {
      SCOPED_TRACE(testing::Message() << "framing " << int(framing) << ", " << size << " bytes");
      FloodServer service(kAnswerHead, kAnswerTail, size, framing);
      auto c = call(4, service.url() + S("/service"), 2, S("Xsl"));
      c.showError = true;
      QuietProcessingMessage.clear();
      const bool taken = size <= XslWebServiceAnswerLimit;
      EXPECT_EQ(expand(c), taken ? S("Име: Иван") : QString());
      EXPECT_EQ(QuietProcessingMessage.contains(S("по-голям от 8 MB и не е приет.")), !taken)
          << QuietProcessingMessage.toStdString();
    }
  }
}

// A huge answer, chunked or until the connection closes, is refused without
// being held: the memory the call takes stays far below the answer.
TEST_F(XslTransform, AHugeWebServiceAnswerIsRefusedWithoutBeingHeld)
{
  using Framing = CheckServer::Framing;
  const qint64 huge = 160LL * 1024 * 1024;
  for (const Framing framing : {Framing::Length, Framing::Chunked, Framing::Close}) {
    SCOPED_TRACE(testing::Message() << "framing " << int(framing));
    const auto fetch = [&](qint64 size) {
      FloodServer service(kAnswerHead, kAnswerTail, size, framing);
      auto c = call(4, service.url() + S("/service"), 2, S("Xsl"));
      c.showError = true;
      QuietProcessingMessage.clear();
      return std::make_pair(expand(c), service.sent());
    };
    // A first call sets up what every call shares, which is not counted.
    EXPECT_EQ(fetch(1000).first, S("Име: Иван"));
    std::pair<QString, qint64> result;
    const qint64 growthKb = MemoryPeak::peakGrowthKb([&] { result = fetch(huge); });
    ASSERT_GE(growthKb, 0) << "the peak resident memory cannot be measured";
    EXPECT_EQ(result.first, QString());
    EXPECT_TRUE(QuietProcessingMessage.contains(S("Възникнала е грешка при извикване на Уеб услуга! (отговорът на "
                                                  "услугата е по-голям от 8 MB и не е приет.)")))
        << QuietProcessingMessage.toStdString();
    if (!MemoryPeak::kSanitizedAllocator) {
      EXPECT_LE(growthKb, 16 * 1024);
    }
    EXPECT_LT(result.second, huge);
  }
}

// The text followed by spaces up to size bytes.
QByteArray Padded(const char* text, qint64 size)
{
  return QByteArray(text) + QByteArray(size - qint64(qstrlen(text)), ' ');
}

// The show-error switch takes its value like every other argument of the call.
TEST_F(XslTransform, TheShowErrorSwitchTakesAValue)
{
  master.edit();
  master.field(0)->setAsString(S("1"));
  master.post();
  const QString past = writeFile(S("past.xml"), Padded(kXml, XslWebServiceAnswerLimit + 1));
  QString text = BuildTransXMLwithXSLCall(call(0, past, 2, S("Xsl")));
  ASSERT_TRUE(text.endsWith(S("'0')"))) << text.toStdString();
  text.replace(text.size() - 4, 4, S("'F.Xml.F')"));
  Element element(context);
  element.ExpandText(text, false);
  EXPECT_EQ(text, QString());
  EXPECT_TRUE(QuietProcessingMessage.contains(S("Възникнала е грешка при зареждане на файл!")))
      << QuietProcessingMessage.toStdString();
}

// A file source is taken up to the same limit as a web-service answer: a file
// of exactly the limit is transformed, a byte more is refused before it is
// read (the call gives nothing for the XML, the XML for the stylesheet, and
// says why when asked), and so is a sparse file of gigabytes that reading
// whole would not survive.
TEST_F(XslTransform, AFileSourcePastTheLimitIsRefusedBeforeItIsRead)
{
  const QString refused = S("Възникнала е грешка при зареждане на файл! (файлът е по-голям от 8 MB и не е приет.)");
  const QString sparse = writeFile(S("sparse.xml"), QByteArray());
  ASSERT_TRUE(QFile::resize(sparse, 2LL << 30));
  struct Case {
    const char* what;
    bool xmlFromFile; // else the stylesheet comes from the file
    QString path;
    QString result;
    bool refusedWithMessage;
  };
  const QList<Case> cases = {
      {"XML of the limit", true, writeFile(S("exact.xml"), Padded(kXml, XslWebServiceAnswerLimit)), S("Име: Иван"),
       false},
      {"XML a byte past", true, writeFile(S("past.xml"), Padded(kXml, XslWebServiceAnswerLimit + 1)), {}, true},
      {"sparse XML", true, sparse, {}, true},
      {"stylesheet of the limit", false, writeFile(S("exact.xsl"), Padded(kXsl, XslWebServiceAnswerLimit)),
       S("Име: Иван"), false},
      {"stylesheet a byte past", false, writeFile(S("past.xsl"), Padded(kXsl, XslWebServiceAnswerLimit + 1)), S(kXml),
       true},
  };
  for (const Case& k : cases) {
    auto c = k.xmlFromFile ? call(0, k.path, 2, S("Xsl")) : call(2, S("Xml"), 0, k.path);
    c.showError = true;
    const QStringList ended = ExpandLimited([&] { return expand(c); });
    ASSERT_EQ(ended.size(), 2) << k.what << ": " << ended.join(S(" / ")).left(200).toStdString();
    EXPECT_EQ(ended[0], k.result) << k.what;
    EXPECT_EQ(ended[1].contains(refused), k.refusedWithMessage) << k.what << ": " << ended[1].toStdString();
  }
}

// A stored-file source is taken up to the same limit: a stored file of
// exactly the limit is transformed, a byte more is refused (the call gives
// nothing for the XML, the XML for the stylesheet, and says why when asked).
class XslStoredFile : public TestLibBinding {
protected:
  void SetUp() override
  {
    TestLibBinding::SetUp();
    hold(QStringLiteral("Lindorm"));
    script = reinterpret_cast<void (*)(const QByteArray&, const QString&)>(
        FindLoadedDllFunction(QStringLiteral("Lindorm"), "ScriptZorvFile"));
    folder = TestSupport::newTempFolder();
  }
  void TearDown() override
  {
    if (script)
      script(QByteArray(), QString());
    QuietProcessingMessage.clear();
    TestLibBinding::TearDown();
  }
  QString writeFile(const QString& name, const QByteArray& bytes)
  {
    QFile file(folder + QLatin1Char('/') + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  void (*script)(const QByteArray&, const QString&) = nullptr;
  QString folder;
};

TEST_F(XslStoredFile, AStoredFilePastTheLimitIsRefused)
{
  ASSERT_TRUE(script);
  const QString refused =
      S("Възникнала е грешка при зареждане на файл! (съхраненият файл е по-голям от 8 MB и не е приет.)");
  const QString xmlFile = writeFile(S("source.xml"), QByteArray(kXml));
  const QString xslFile = writeFile(S("style.xsl"), QByteArray(kXsl));
  struct Case {
    const char* what;
    bool storedXml; // else the stored file is the stylesheet
    QByteArray stored;
    QString result;
    bool refusedWithMessage;
  };
  const QList<Case> cases = {
      {"XML of the limit", true, Padded(kXml, XslWebServiceAnswerLimit), S("Име: Иван"), false},
      {"XML a byte past", true, Padded(kXml, XslWebServiceAnswerLimit + 1), QString(), true},
      {"stylesheet of the limit", false, Padded(kXsl, XslWebServiceAnswerLimit), S("Име: Иван"), false},
      {"stylesheet a byte past", false, Padded(kXsl, XslWebServiceAnswerLimit + 1), S(kXml), true},
  };
  TPrintContext context;
  for (const Case& k : cases) {
    script(k.stored, S("stored.xml"));
    TTransXMLwithXSLCall c;
    c.xmlKind = k.storedXml ? 5 : 0;
    c.xmlSource = k.storedXml ? S("7") : xmlFile;
    c.xslKind = k.storedXml ? 0 : 4;
    c.xslSource = k.storedXml ? xslFile : S("7");
    c.showError = true;
    const QStringList ended = ExpandLimited([&] {
      Element element(context);
      QString text = BuildTransXMLwithXSLCall(c);
      element.ExpandText(text, false);
      return text;
    });
    ASSERT_EQ(ended.size(), 2) << k.what << ": " << ended.join(S(" / ")).left(200).toStdString();
    EXPECT_EQ(ended[0], k.result) << k.what;
    EXPECT_EQ(ended[1].contains(refused), k.refusedWithMessage) << k.what << ": " << ended[1].toStdString();
  }
}

} // namespace XslTransformTest
