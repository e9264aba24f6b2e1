#pragma once
// A stylesheet transformation run in the calling process, with nothing but
// the XML and XSLT libraries and Qt's core: the transformation worker
// (XslWorker.h) runs every transformation of the program this way, and the
// fuzz target does. No file or address is read or written, no external
// entity or DTD is loaded.

#include "lumeno_global.h"

#include <QByteArray>

inline constexpr qint64 XslTransformOutputLimit = 16LL * 1024 * 1024;

// xml transformed by xsl in this process (the result as UTF-8 whatever
// encoding the stylesheet declares), by the worker and by the fuzz target
// (which sees the coverage of this process only): instead of a time limit,
// budgets of XSLT instructions and of XPath operations (0: none), and the
// output bound. The program itself always uses ApplyXslTransform
// (XslTransform.h): only a process of its own can be ended whatever the
// transformation evaluates.
// Ended: the worker process ended by a signal during the call (killed or
// terminated from outside, or crashed); a worker never answers with it.
enum class XslRunOutcome { Done = 0, Failed = 1, OutputTooLarge = 2, OutOfMemory = 3, Ended = 4 };
struct XslWorkBudget {
  unsigned long instructions = 0;
  unsigned long xpathOperations = 0;
  qint64 outputBytes = XslTransformOutputLimit;
};
LUMENO_EXPORT XslRunOutcome RunXslTransformInThisProcess(const QByteArray& xml, const QByteArray& xsl,
                                                         const XslWorkBudget& budget, QByteArray& result);

// True when xml parses as a document (nothing outside it is loaded).
LUMENO_EXPORT bool XslSourceParses(const QByteArray& xml);
