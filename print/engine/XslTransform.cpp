#include "XslTransform.h"

#include "DataSet.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "HttpExchange.h"
#include "TemplateFunctionCalls.h"
#include "XslWorker.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iterator>
#include <memory>

namespace Internal::XslTransformImpl {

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

// A size as the messages give it: whole megabytes, or kilobytes below one.
QString SizeText(qint64 bytes)
{
  return bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(bytes / (1024 * 1024))
                              : QStringLiteral("%1 KB").arg(bytes / 1024);
}

// A file source past the source limit: refused, and said so when asked (what:
// which file, "файлът" or "съхраненият файл").
bool FileTooLarge(const TTransXMLwithXSLCall& call, const QString& what, QByteArray& bytes)
{
  bytes.clear();
  if (call.showError)
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при зареждане на файл! (%1 е по-голям от %2 и не е приет.)")
                     .arg(what, SizeText(XslWebServiceAnswerLimit)));
  return false;
}

bool StoredFile(const TTransXMLwithXSLCall& call, const QString& source, QByteArray& bytes)
{
  bool ok = false;
  const int id = source.trimmed().toInt(&ok);
  if (!ok || id <= 0)
    return false;
  QString fileName;
  if (!ExpGetZorvFileContent(id, bytes, fileName))
    return false;
  // The store hands the content over whole; past the limit it goes no further.
  if (bytes.size() > XslWebServiceAnswerLimit)
    return FileTooLarge(call, QStringLiteral("съхраненият файл"), bytes);
  // The content is used in memory: no temporary file is written for it.
  bytes = AsUtf8(bytes);
  return true;
}

bool HttpGet(const TTransXMLwithXSLCall& call, const QString& address, QByteArray& bytes)
{
  THttpRequest request{QUrl(address), "GET", {}, {}, {}};
  if (!(call.user.trimmed().isEmpty() && !call.password.isEmpty()))
    request.headers.append(
        {"Authorization", "Basic " + (call.user + QLatin1Char(':') + call.password).toUtf8().toBase64()});
  for (const QString& pair : call.headers.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    if (eq > 0)
      request.headers.append({pair.left(eq).trimmed().toUtf8(), pair.mid(eq + 1).toUtf8()});
  }
  THttpOptions options;
  // An answer beyond the limit is refused as soon as it is announced or has
  // arrived beyond it, before it is held whole.
  options.bodyLimit = XslWebServiceAnswerLimit;
  options.deadline = QDeadlineTimer(HttpAnswerTimeoutMs);
  // The user, password and headers are the service's own: a redirect is
  // followed only within its origin (scheme, host and port), never to another.
  options.redirects = THttpOptions::Redirects::SameOrigin;
  const THttpResult answer = HttpExchange(request, options);
  if (answer.end == THttpResult::End::TooLarge) {
    if (call.showError)
      ShowErrorMsg(QStringLiteral("Възникнала е грешка при извикване на Уеб услуга! (отговорът на услугата е по-голям "
                                  "от %1 и не е приет.)")
                       .arg(SizeText(XslWebServiceAnswerLimit)));
    return false;
  }
  if (answer.status != 200) {
    if (call.showError) {
      const QString cause = answer.end == THttpResult::End::TimedOut
                                ? QStringLiteral("услугата не отговори в рамките на %1 с.").arg(HttpAnswerTimeoutMs / 1000)
                            : answer.end == THttpResult::End::Answered ? answer.reason
                                                                        : HttpFailureText(answer.error);
      ShowErrorMsg(QStringLiteral("Възникнала е грешка при извикване на Уеб услуга! (%1 - %2)")
                       .arg(answer.status)
                       .arg(cause.isEmpty() ? HttpStatusText(answer.status, QString()) : cause));
    }
    return false;
  }
  bytes = AsUtf8(answer.body);
  return true;
}

// The bytes of a source by its kind; false when it cannot be loaded.
bool LoadSource(const TTransXMLwithXSLCall& call, bool xsl, const TPrintContext& context, QByteArray& bytes)
{
  const int kind = xsl ? call.xslKind : call.xmlKind;
  const QString source = DecodeBlanks(xsl ? call.xslSource : call.xmlSource);
  switch (kind) {
  case 0: {
    // A file past the limit is refused before it is read; one that gives no
    // size (a device, a pipe) is read up to a byte past the limit.
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
      return false;
    if (file.size() <= XslWebServiceAnswerLimit)
      bytes = file.read(XslWebServiceAnswerLimit + 1);
    if (file.size() > XslWebServiceAnswerLimit || bytes.size() > XslWebServiceAnswerLimit)
      return FileTooLarge(call, QStringLiteral("файлът"), bytes);
    return true;
  }
  case 2:
    return FieldBytes(context.master, source, bytes);
  case 3:
    return FieldBytes(context.params, source, bytes);
  case 4:
    return xsl ? StoredFile(call, source, bytes) : HttpGet(call, source, bytes);
  case 5:
    return !xsl && StoredFile(call, source, bytes);
  default:
    // Kind 1 chooses the file in a dialog at run time, which a print run
    // without a window cannot show: nothing is loaded.
    return false;
  }
}

} // namespace Internal::XslTransformImpl

using namespace Internal::XslTransformImpl;

QString XslOutputTooLargeMessage(qint64 outputBytes)
{
  return QStringLiteral("Резултатът от XSL трансформацията е по-голям от %1 и не е приет.").arg(SizeText(outputBytes));
}

QString XslOutOfMemoryMessage(qint64 memoryBytes)
{
  return QStringLiteral("XSL трансформацията се нуждае от повече от %1 памет и е прекъсната.").arg(SizeText(memoryBytes));
}

QString XslWorkerEndedMessage(int signal)
{
  // The signals a process raises against itself when it fails.
  static constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
  const char* abbreviation = ::sigabbrev_np(signal);
  const QString name = abbreviation ? QStringLiteral(" (SIG%1)").arg(QString::fromLatin1(abbreviation)) : QString();
  const bool crashed = std::find(std::begin(kCrashes), std::end(kCrashes), signal) != std::end(kCrashes);
  return (crashed ? QStringLiteral("XSL трансформацията е прекъсната: процесът ѝ завърши аварийно със сигнал %1%2.")
                  : QStringLiteral("XSL трансформацията е прекъсната: процесът ѝ е спрян от системата или от друга "
                                   "програма със сигнал %1%2."))
      .arg(signal)
      .arg(name);
}

bool ApplyXslTransform(const QByteArray& xml, const QByteArray& xsl, QByteArray& result,
                       const XslTransformLimits& limits, QString* error)
{
  int signal = 0;
  const XslRunOutcome outcome = RunInXslWorker(xml, xsl, limits, result, &signal);
  if (outcome == XslRunOutcome::Done)
    return true;
  result.clear();
  if (error && outcome == XslRunOutcome::OutputTooLarge)
    *error = XslOutputTooLargeMessage(limits.outputBytes);
  else if (error && outcome == XslRunOutcome::OutOfMemory)
    *error = XslOutOfMemoryMessage(limits.memoryBytes);
  else if (error && outcome == XslRunOutcome::Ended)
    *error = XslWorkerEndedMessage(signal);
  return false;
}

bool ApplyXslTransform(const QByteArray& xml, const QByteArray& xsl, QByteArray& result, int timeLimitMs)
{
  XslTransformLimits limits;
  limits.timeLimitMs = timeLimitMs;
  return ApplyXslTransform(xml, xsl, result, limits);
}

QString TransXMLwithXSL(const TTransXMLwithXSLCall& call, const TPrintContext& context)
{
  QByteArray xml;
  if (!LoadSource(call, false, context, xml) || !XslSourceParses(xml))
    return QString();
  const QString xmlText = QString::fromUtf8(xml);
  QByteArray xsl;
  QByteArray result;
  QString error;
  if (!LoadSource(call, true, context, xsl) || !ApplyXslTransform(xml, xsl, result, XslTransformLimits(), &error)) {
    if (!error.isEmpty() && call.showError)
      ShowErrorMsg(error);
    return xmlText;
  }
  return QString::fromUtf8(result);
}
