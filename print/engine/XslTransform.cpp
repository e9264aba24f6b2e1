#include "XslTransform.h"

#include "DataSet.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "TemplateFunctionCalls.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <libxml/parser.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>

namespace Internal::XslTransformImpl {

constexpr int kHttpTimeoutMs = 30000;
// No network, no external entities and DTDs, no error output on stderr.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

bool IsUtf8(const QByteArray& bytes)
{
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(bytes);
  return !decoder.hasError();
}

// Bytes of a text as the DOM loads them: UTF-8 as it is, other text UTF-8 encoded.
QByteArray AsUtf8(const QByteArray& bytes)
{
  return IsUtf8(bytes) ? bytes : QString::fromLatin1(bytes).toUtf8();
}

QString DecodeBlanks(const QString& text)
{
  return QString(text).replace(QLatin1String("#lsp"), QLatin1String(" "), Qt::CaseInsensitive);
}

bool FieldBytes(DataSet* dataSet, const QString& name, QByteArray& bytes)
{
  Field* field = dataSet ? dataSet->findField(name) : nullptr;
  if (!field)
    return false;
  bytes = isBlobType(field->dataType()) ? AsUtf8(field->asBytes()) : field->asString().toUtf8();
  return true;
}

bool StoredFile(const QString& source, QByteArray& bytes)
{
  bool ok = false;
  const int id = source.trimmed().toInt(&ok);
  if (!ok || id <= 0)
    return false;
  QString fileName;
  if (!ExpGetZorvFileContent(id, bytes, fileName))
    return false;
  // The content is used in memory: no temporary file is written for it.
  bytes = AsUtf8(bytes);
  return true;
}

bool HttpGet(const TTransXMLwithXSLCall& call, const QString& address, QByteArray& bytes)
{
  QNetworkRequest request{QUrl(address)};
  request.setTransferTimeout(kHttpTimeoutMs);
  if (!(call.user.trimmed().isEmpty() && !call.password.isEmpty()))
    request.setRawHeader("Authorization",
                         "Basic " + (call.user + QLatin1Char(':') + call.password).toUtf8().toBase64());
  for (const QString& pair : call.headers.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    if (eq > 0)
      request.setRawHeader(pair.left(eq).trimmed().toUtf8(), pair.mid(eq + 1).toUtf8());
  }
  QNetworkAccessManager manager;
  std::unique_ptr<QNetworkReply> reply(manager.get(request));
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kHttpTimeoutMs + 1000, &loop, [&reply] { reply->abort(); });
  if (!reply->isFinished())
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status != 200) {
    if (call.showError) {
      const QString statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
      ShowErrorMsg(QStringLiteral("Възникнала е грешка при извикване на Уеб услуга! (%1 - %2)")
                       .arg(status)
                       .arg(statusText.isEmpty() ? reply->errorString() : statusText));
    }
    return false;
  }
  bytes = AsUtf8(reply->readAll());
  return true;
}

// The bytes of a source by its kind; false when it cannot be loaded.
bool LoadSource(const TTransXMLwithXSLCall& call, bool xsl, const TPrintContext& context, QByteArray& bytes)
{
  const int kind = xsl ? call.xslKind : call.xmlKind;
  const QString source = DecodeBlanks(xsl ? call.xslSource : call.xmlSource);
  switch (kind) {
  case 0: {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
      return false;
    bytes = file.readAll();
    return true;
  }
  case 2:
    return FieldBytes(context.master, source, bytes);
  case 3:
    return FieldBytes(context.params, source, bytes);
  case 4:
    return xsl ? StoredFile(source, bytes) : HttpGet(call, source, bytes);
  case 5:
    return !xsl && StoredFile(source, bytes);
  default:
    // Kind 1 chooses the file in a dialog at run time, which a print run
    // without a window cannot show: nothing is loaded.
    return false;
  }
}

// The parser's and the processor's messages: the caller sees only the outcome.
void Silent(void*, const char*, ...) {}

void SilenceMessages()
{
  xmlSetGenericErrorFunc(nullptr, Silent);
  xsltSetGenericErrorFunc(nullptr, Silent);
}

bool Parses(const QByteArray& xml)
{
  SilenceMessages();
  xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "source.xml", nullptr, kParseOptions);
  if (!doc)
    return false;
  xmlFreeDoc(doc);
  return true;
}

} // namespace Internal::XslTransformImpl

using namespace Internal::XslTransformImpl;

bool ApplyXslTransform(const QByteArray& xml, const QByteArray& xsl, QByteArray& result)
{
  SilenceMessages();
  xmlDocPtr source = xmlReadMemory(xml.constData(), int(xml.size()), "source.xml", nullptr, kParseOptions);
  if (!source)
    return false;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> sourceOwner(source, xmlFreeDoc);
  xmlDocPtr styleDoc = xmlReadMemory(xsl.constData(), int(xsl.size()), "style.xsl", nullptr, kParseOptions);
  if (!styleDoc)
    return false;
  xsltStylesheetPtr style = xsltParseStylesheetDoc(styleDoc); // owns styleDoc from here on
  if (!style) {
    xmlFreeDoc(styleDoc);
    return false;
  }
  std::unique_ptr<xsltStylesheet, void (*)(xsltStylesheetPtr)> styleOwner(style, xsltFreeStylesheet);
  xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
  std::unique_ptr<xsltSecurityPrefs, void (*)(xsltSecurityPrefsPtr)> prefsOwner(prefs, xsltFreeSecurityPrefs);
  for (xsltSecurityOption option :
       {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
    xsltSetSecurityPrefs(prefs, option, xsltSecurityForbid);
  xsltTransformContextPtr context = xsltNewTransformContext(style, source);
  if (!context)
    return false;
  std::unique_ptr<xsltTransformContext, void (*)(xsltTransformContextPtr)> contextOwner(context,
                                                                                        xsltFreeTransformContext);
  xsltSetTransformErrorFunc(context, nullptr, Silent);
  if (xsltSetCtxtSecurityPrefs(prefs, context) != 0)
    return false;
  xmlDocPtr output = xsltApplyStylesheetUser(style, source, nullptr, nullptr, nullptr, context);
  if (!output || context->state != XSLT_STATE_OK) {
    if (output)
      xmlFreeDoc(output);
    return false;
  }
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> outputOwner(output, xmlFreeDoc);
  xmlChar* text = nullptr;
  int length = 0;
  if (xsltSaveResultToString(&text, &length, output, style) != 0)
    return false;
  result = QByteArray(reinterpret_cast<const char*>(text), length);
  xmlFree(text);
  return true;
}

QString TransXMLwithXSL(const TTransXMLwithXSLCall& call, const TPrintContext& context)
{
  QByteArray xml;
  if (!LoadSource(call, false, context, xml) || !Parses(xml))
    return QString();
  const QString xmlText = QString::fromUtf8(xml);
  QByteArray xsl;
  QByteArray result;
  if (!LoadSource(call, true, context, xsl) || !ApplyXslTransform(xml, xsl, result))
    return xmlText;
  return IsUtf8(result) ? QString::fromUtf8(result) : QString::fromLatin1(result);
}
