#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "PrintObj.h"
#include "QStringPrint.h"
#include "TemplateFunctionCalls.h"
#include "TestSupport.h"
#include "XslTransform.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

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
  WebService(int status, const QByteArray& body)
  {
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [this, status, body] {
      QTcpSocket* socket = server.nextPendingConnection();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, status, body] {
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
          return;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") +
                      "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
      });
    });
  }
  QString address() const { return S("http://127.0.0.1:%1/service").arg(server.serverPort()); }
  QTcpServer server;
  QByteArray request;
};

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
  if (ApplyXslTransform(entity, QByteArray(kXsl), result))
    EXPECT_FALSE(QString::fromUtf8(result).contains(S("ТАЙНА")));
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

} // namespace XslTransformTest
