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

#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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

// Nothing outside the two documents is ever loaded: every external entity
// and DTD is refused, and so is every document a stylesheet asks for
// (xsl:include, xsl:import, document()).
xmlParserInputPtr RefuseEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

xmlDocPtr RefuseDocument(const xmlChar*, xmlDictPtr, int, void*, xsltLoadType) { return nullptr; }

// A read is allowed only for the stylesheet's own name while it runs, so that
// document('') still selects the stylesheet (the refusing loader above then
// hands back the parsed stylesheet, no file is read); anything else is an
// error of the transformation.
int OnlyTheStylesheetItself(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char* value)
{
  const xmlDocPtr own = context && context->style ? context->style->doc : nullptr;
  return own && own->URL && value && xmlStrEqual(own->URL, reinterpret_cast<const xmlChar*>(value)) ? 1 : 0;
}

// For its lifetime the process's XML and XSLT loaders refuse everything and
// the default security preferences (those a stylesheet is compiled under)
// forbid every file and network access; the previous ones come back at the end.
class NoOutsideAccess {
public:
  NoOutsideAccess()
      : entityLoader_(xmlGetExternalEntityLoader()), docLoader_(xsltDocDefaultLoader),
        defaultPrefs_(xsltGetDefaultSecurityPrefs()), prefs_(xsltNewSecurityPrefs())
  {
    xmlSetExternalEntityLoader(RefuseEntity);
    xsltSetLoaderFunc(RefuseDocument);
    if (prefs_) {
      for (xsltSecurityOption option :
           {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs_, option, xsltSecurityForbid);
      for (xsltSecurityOption option : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_READ_NETWORK})
        xsltSetSecurityPrefs(prefs_, option, OnlyTheStylesheetItself);
      xsltSetDefaultSecurityPrefs(prefs_);
    }
  }
  ~NoOutsideAccess()
  {
    xsltSetDefaultSecurityPrefs(defaultPrefs_);
    if (prefs_)
      xsltFreeSecurityPrefs(prefs_);
    xsltSetLoaderFunc(docLoader_);
    xmlSetExternalEntityLoader(entityLoader_);
  }
  NoOutsideAccess(const NoOutsideAccess&) = delete;
  NoOutsideAccess& operator=(const NoOutsideAccess&) = delete;
  xsltSecurityPrefsPtr prefs() const { return prefs_; }

private:
  xmlExternalEntityLoader entityLoader_;
  xsltDocLoaderFunc docLoader_;
  xsltSecurityPrefsPtr defaultPrefs_;
  xsltSecurityPrefsPtr prefs_;
};

void NoteExternalEntity(void* payload, void* found, const xmlChar*)
{
  const auto* entity = static_cast<const xmlEntity*>(payload);
  if (entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY || entity->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY ||
      entity->etype == XML_EXTERNAL_PARAMETER_ENTITY)
    *static_cast<bool*>(found) = true;
}

// True when the document declares an external entity (general or parameter)
// in its DOCTYPE. Such a document is refused rather than transformed with the
// references left unread. An external DTD named by the DOCTYPE is simply
// never loaded.
bool NamesOutsideEntities(xmlDocPtr doc)
{
  const xmlDtdPtr dtd = doc->intSubset;
  bool found = false;
  if (dtd && dtd->entities)
    xmlHashScan(static_cast<xmlHashTablePtr>(dtd->entities), NoteExternalEntity, &found);
  if (dtd && dtd->pentities)
    xmlHashScan(static_cast<xmlHashTablePtr>(dtd->pentities), NoteExternalEntity, &found);
  return found;
}

// Stops the transformation when it runs longer than the limit: the context's
// state, which the processor looks at between instructions, is set to
// stopped from a watching thread (a single write of an int that the
// processor only ever compares).
class TransformDeadline {
public:
  TransformDeadline(xsltTransformContextPtr context, int limitMs)
  {
    watcher_ = std::thread([this, context, limitMs] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!ended_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return done_; })) {
        context->state = XSLT_STATE_STOPPED;
      }
    });
  }
  ~TransformDeadline()
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    watcher_.join();
  }
  TransformDeadline(const TransformDeadline&) = delete;
  TransformDeadline& operator=(const TransformDeadline&) = delete;

private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watcher_;
};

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

bool ApplyXslTransform(const QByteArray& xml, const QByteArray& xsl, QByteArray& result, int timeLimitMs)
{
  SilenceMessages();
  // Installed before either document is parsed: the stylesheet's includes
  // and imports are loaded while it is compiled.
  NoOutsideAccess guard;
  if (!guard.prefs())
    return false;
  xmlDocPtr source = xmlReadMemory(xml.constData(), int(xml.size()), "source.xml", nullptr, kParseOptions);
  if (!source)
    return false;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> sourceOwner(source, xmlFreeDoc);
  if (NamesOutsideEntities(source))
    return false;
  xmlDocPtr styleDoc = xmlReadMemory(xsl.constData(), int(xsl.size()), "style.xsl", nullptr, kParseOptions);
  if (!styleDoc)
    return false;
  if (NamesOutsideEntities(styleDoc)) {
    xmlFreeDoc(styleDoc);
    return false;
  }
  xsltStylesheetPtr style = xsltParseStylesheetDoc(styleDoc); // owns styleDoc from here on
  if (!style) {
    xmlFreeDoc(styleDoc);
    return false;
  }
  std::unique_ptr<xsltStylesheet, void (*)(xsltStylesheetPtr)> styleOwner(style, xsltFreeStylesheet);
  xsltTransformContextPtr context = xsltNewTransformContext(style, source);
  if (!context)
    return false;
  std::unique_ptr<xsltTransformContext, void (*)(xsltTransformContextPtr)> contextOwner(context,
                                                                                        xsltFreeTransformContext);
  xsltSetTransformErrorFunc(context, nullptr, Silent);
  if (xsltSetCtxtSecurityPrefs(guard.prefs(), context) != 0)
    return false;
  xmlDocPtr output = nullptr;
  {
    TransformDeadline deadline(context, timeLimitMs);
    output = xsltApplyStylesheetUser(style, source, nullptr, nullptr, nullptr, context);
  }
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
