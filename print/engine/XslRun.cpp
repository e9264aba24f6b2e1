#include "XslRun.h"

#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxslt/documents.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>

namespace Internal::XslRunImpl {

// No network, no external entities and DTDs, no error output on stderr.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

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


// The result written out as the stylesheet's xsl:output asks (method,
// indentation, declaration), its characters as UTF-8 whatever encoding it
// declares: the text the transformation produced. Into a byte array that may
// not grow beyond the bound: the write past it fails, and so does the save.
struct BoundedSink {
  QByteArray* bytes;
  qint64 limit;
  bool tooLarge = false;
};

int WriteBounded(void* context, const char* buffer, int length)
{
  auto* sink = static_cast<BoundedSink*>(context);
  if (sink->bytes->size() + length > sink->limit) {
    sink->tooLarge = true;
    return -1;
  }
  sink->bytes->append(buffer, length);
  return length;
}

XslRunOutcome SaveResult(xmlDocPtr output, xsltStylesheetPtr style, qint64 limit, QByteArray& result)
{
  result.clear();
  if (!output->children)
    return XslRunOutcome::Done;
  BoundedSink sink{&result, limit};
  xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(WriteBounded, nullptr, &sink, nullptr);
  if (!buffer)
    return XslRunOutcome::Failed;
  const int written = xsltSaveResultTo(buffer, output, style);
  const bool failed = buffer->error != 0;
  const int closed = xmlOutputBufferClose(buffer);
  if (sink.tooLarge)
    return XslRunOutcome::OutputTooLarge;
  return written < 0 || failed || closed < 0 ? XslRunOutcome::Failed : XslRunOutcome::Done;
}

} // namespace Internal::XslRunImpl

using namespace Internal::XslRunImpl;

bool XslSourceParses(const QByteArray& xml)
{
  SilenceMessages();
  xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "source.xml", nullptr, kParseOptions);
  if (!doc)
    return false;
  xmlFreeDoc(doc);
  return true;
}

XslRunOutcome RunXslTransformInThisProcess(const QByteArray& xml, const QByteArray& xsl, const XslWorkBudget& budget,
                                           QByteArray& result)
{
  result.clear();
  SilenceMessages();
  // Installed before either document is parsed: the stylesheet's includes
  // and imports are loaded while it is compiled.
  NoOutsideAccess guard;
  if (!guard.prefs())
    return XslRunOutcome::Failed;
  xmlDocPtr source = xmlReadMemory(xml.constData(), int(xml.size()), "source.xml", nullptr, kParseOptions);
  if (!source)
    return XslRunOutcome::Failed;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> sourceOwner(source, xmlFreeDoc);
  if (NamesOutsideEntities(source))
    return XslRunOutcome::Failed;
  xmlDocPtr styleDoc = xmlReadMemory(xsl.constData(), int(xsl.size()), "style.xsl", nullptr, kParseOptions);
  if (!styleDoc)
    return XslRunOutcome::Failed;
  if (NamesOutsideEntities(styleDoc)) {
    xmlFreeDoc(styleDoc);
    return XslRunOutcome::Failed;
  }
  xsltStylesheetPtr style = xsltParseStylesheetDoc(styleDoc); // owns styleDoc from here on
  if (!style) {
    xmlFreeDoc(styleDoc);
    return XslRunOutcome::Failed;
  }
  std::unique_ptr<xsltStylesheet, void (*)(xsltStylesheetPtr)> styleOwner(style, xsltFreeStylesheet);
  xsltTransformContextPtr context = xsltNewTransformContext(style, source);
  if (!context)
    return XslRunOutcome::Failed;
  std::unique_ptr<xsltTransformContext, void (*)(xsltTransformContextPtr)> contextOwner(context,
                                                                                        xsltFreeTransformContext);
  xsltSetTransformErrorFunc(context, nullptr, Silent);
  if (xsltSetCtxtSecurityPrefs(guard.prefs(), context) != 0)
    return XslRunOutcome::Failed;
  context->opLimit = budget.instructions;
  if (context->xpathCtxt)
    context->xpathCtxt->opLimit = budget.xpathOperations;
  xmlDocPtr output = xsltApplyStylesheetUser(style, source, nullptr, nullptr, nullptr, context);
  if (!output)
    return XslRunOutcome::Failed;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> outputOwner(output, xmlFreeDoc);
  if (context->state != XSLT_STATE_OK)
    return XslRunOutcome::Failed;
  return SaveResult(output, style, budget.outputBytes, result);
}
