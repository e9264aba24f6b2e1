#pragma once
// The TransXMLwithXSL template function: an XML document loaded from a
// file, a field, a parameter, a web service or the common files store,
// transformed by an XSL document loaded the same way.
//
// The stylesheet is compiled and run with no access to anything outside the
// two documents: no file or address is read or written (xsl:include,
// xsl:import and document() of another document are errors), no external
// entity or DTD is loaded, and a transformation is bounded in time, memory
// and output (XslTransformLimits). A web-service source is fetched with an
// HTTP GET that waits at most 30 seconds and takes at most
// XslWebServiceAnswerLimit bytes (so much is taken from a file, too); its
// user and password go into the Authorization header only and are never
// logged.

#include "PrintObj.h"
#include "XslRun.h"

#include <QByteArray>
#include <QString>

struct TTransXMLwithXSLCall;

// The function's result: the transformation's text; the XML text when the
// XSL cannot be loaded or used (a transformation past its output or memory
// bound, or whose worker ends by a signal, also shows its message when the
// call asks for messages); empty when
// the XML cannot be loaded.
LUMENO_EXPORT QString TransXMLwithXSL(const TTransXMLwithXSLCall& call, const TPrintContext& context);

// The bounds of one transformation. It runs in the transformation worker, a
// process of its own (XslWorker.h), so that it can be ended whatever it is
// evaluating: past the time limit the worker is ended and the call fails as
// any other failure; a result larger than outputBytes, or a run that needs
// more than memoryBytes, fails with a message (XslOutputTooLargeMessage,
// XslOutOfMemoryMessage); so does one whose worker is ended by a signal
// during it, from outside or by its own crash (XslWorkerEndedMessage).
inline constexpr int XslTransformTimeLimitMs = 30000;
inline constexpr qint64 XslTransformMemoryLimit = 512LL * 1024 * 1024;
struct XslTransformLimits {
  int timeLimitMs = XslTransformTimeLimitMs;
  qint64 outputBytes = XslTransformOutputLimit;
  qint64 memoryBytes = XslTransformMemoryLimit;
};

// The largest answer of a web-service source taken, in bytes; a larger one is
// refused as soon as it is announced or has arrived beyond it, as a failed call.
// A file source or a stored-file source is taken up to the same size, a
// larger one refused as a source that cannot be loaded (a file before it is
// read, a stored file as the store hands it over); the message says why.
inline constexpr qint64 XslWebServiceAnswerLimit = 8LL * 1024 * 1024;

LUMENO_EXPORT QString XslOutputTooLargeMessage(qint64 outputBytes);
LUMENO_EXPORT QString XslOutOfMemoryMessage(qint64 memoryBytes);
// A transformation whose worker ended by a signal during it: crashed, or
// stopped by the system or another program, with the signal's number.
LUMENO_EXPORT QString XslWorkerEndedMessage(int signal);

// xml transformed by xsl, the result as UTF-8 whatever encoding the
// stylesheet's xsl:output declares; false when either cannot be parsed or the
// transformation fails, is ended at its time limit, passes its output or
// memory bound or its worker ends by a signal (error then holds the
// message), or tries to read or write
// anything outside the two documents (a file, an address, an included or
// imported stylesheet, an external entity or DTD).
LUMENO_EXPORT bool ApplyXslTransform(const QByteArray& xml, const QByteArray& xsl, QByteArray& result,
                                     const XslTransformLimits& limits, QString* error = nullptr);
LUMENO_EXPORT bool ApplyXslTransform(const QByteArray& xml, const QByteArray& xsl, QByteArray& result,
                                     int timeLimitMs = XslTransformTimeLimitMs);
