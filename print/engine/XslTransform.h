#pragma once
// The TransXMLwithXSL template function: an XML document loaded from a
// file, a field, a parameter, a web service or the common files store,
// transformed by an XSL document loaded the same way.
//
// The stylesheet is compiled and run with no access to anything outside the
// two documents: no file or address is read or written (xsl:include,
// xsl:import and document() of another document are errors), no external
// entity or DTD is loaded, and a transformation that runs too long is
// stopped as failed. A web-service source
// is fetched with an HTTP GET that waits at most 30 seconds; its user and
// password go into the Authorization header only and are never logged.

#include "PrintObj.h"

#include <QByteArray>
#include <QString>

struct TTransXMLwithXSLCall;

// The function's result: the transformation's text; the XML text when the
// XSL cannot be loaded or used; empty when the XML cannot be loaded.
LUMENO_EXPORT QString TransXMLwithXSL(const TTransXMLwithXSLCall& call, const TPrintContext& context);

// The longest a transformation may run before it is stopped as failed.
inline constexpr int XslTransformTimeLimitMs = 30000;

// xml transformed by xsl; false when either cannot be parsed or the
// transformation fails, is stopped after timeLimitMs, or tries to read or
// write anything outside the two documents (a file, an address, an included
// or imported stylesheet, an external entity or DTD).
LUMENO_EXPORT bool ApplyXslTransform(const QByteArray& xml, const QByteArray& xsl, QByteArray& result,
                                     int timeLimitMs = XslTransformTimeLimitMs);
