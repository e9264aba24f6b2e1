#pragma once
// The TransXMLwithXSL template function: an XML document loaded from a
// file, a field, a parameter, a web service or the common files store,
// transformed by an XSL document loaded the same way.
//
// The transformation runs under security preferences that forbid the
// stylesheet to write files, create folders and reach the network; the XML
// is read without loading external entities or DTDs. A web-service source
// is fetched with an HTTP GET that waits at most 30 seconds; its user and
// password go into the Authorization header only and are never logged.

#include "PrintObj.h"

#include <QByteArray>
#include <QString>

struct TTransXMLwithXSLCall;

// The function's result: the transformation's text; the XML text when the
// XSL cannot be loaded or used; empty when the XML cannot be loaded.
LUMENO_EXPORT QString TransXMLwithXSL(const TTransXMLwithXSLCall& call, const TPrintContext& context);

// xml transformed by xsl; false when either cannot be parsed or the
// transformation fails.
LUMENO_EXPORT bool ApplyXslTransform(const QByteArray& xml, const QByteArray& xsl, QByteArray& result);
