#pragma once
// The client of the agency's check services for applications 9, 10 and 11.
//
// One operation per kind is used, the one that takes the batch document as
// text and gives the answer as text: CheckPril9_XML_Out, CheckPril10_XML_Out,
// CheckPril11_XML_Out. It is a SOAP 1.1 document/literal call: POST to
// <CheckServiceUrl>/iseodd_ws_docs/services/pril<kind>.asmx with
// Content-Type text/xml; charset="utf-8", SOAPAction "<namespace>/<operation>"
// (quoted) and the body element <operation xmlns="<namespace>"> holding the
// batch as the escaped text of <input>. The answer is the text of the first
// child element of the Body's first element.
//
// The call is synchronous (a local event loop with the wait cursor and a
// progress window whose stop button is the only input taken) and gives up
// when the whole exchange has not ended CheckServiceTimeout seconds after it
// began, however the server trickles its bytes. It is one HTTP/1.1 request on
// a connection of its own, made by the core HTTP exchange (HttpExchange.h:
// closed after the answer; through the proxy the application's proxy
// settings give, none for the own machine; redirects followed, never to a
// less safe address), and the answer is read as it
// arrives, so that one larger than the answer limit (kAnswerLimit unless a
// test sets another) is refused as soon as it is announced or has arrived
// beyond it, holding no more than the limit. HTTPS only, with the certificate
// checked against the system's CA certificates and those of
// CheckServiceCACertificates; errors are never ignored. Plain http is refused
// unless a test allows it for a loopback address (AllowPlainHttpToLoopback).
//
// Every failure (no address, refused, dropped, timed out, TLS, an HTTP
// status other than 200, a SOAP Fault, an answer that is not XML) raises
// EQorException "Грешка при връзка с услугата за проверка: <detail>" (a
// Fault's detail is its faultstring), apart from the settings' own messages;
// the stop button raises "Проверката е прекъсната от потребителя.".

#include "ApplicationSettings.h"
#include "quillon_global.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QUILLON_EXPORT TAgencyCheckClient {
public:
  explicit TAgencyCheckClient(const TApplicationsSettings& settings);

  // Test seam: plain http to 127.0.0.1, ::1 or localhost. Off by default.
  void AllowPlainHttpToLoopback(bool allow) { allowPlainLoopback_ = allow; }
  // The time the whole exchange may take in milliseconds (by default the
  // setting's seconds).
  void SetTimeoutMs(int ms) { timeoutMs_ = ms; }
  // The largest answer taken in bytes.
  static constexpr qint64 kAnswerLimit = 8 * 1024 * 1024;
  void SetAnswerLimit(qint64 bytes) { answerLimit_ = bytes; }
  // Test seam: asked while the call waits; true stops it as the stop button does.
  void SetStopRequest(std::function<bool()> stop) { stopRequest_ = std::move(stop); }

  // Sends the batch document of the kind (9, 10 or 11) to its check
  // operation and returns the agency's answer text.
  QString CheckXmlOut(int kind, const QString& batch);

  // The operation, the service path and the SOAP envelope of a kind.
  static QString OperationName(int kind);
  static QString ServicePath(int kind);
  static QByteArray SoapEnvelope(int kind, const QString& serviceNamespace, const QString& batch);
  // The answer text of a SOAP answer; raises EQorException for a Fault or
  // an answer that is not XML or has no answer element.
  static QString AnswerFromEnvelope(const QByteArray& body);
  // The beginning of every connection error.
  static QString ErrorPrefix();

private:
  TApplicationsSettings settings_;
  int timeoutMs_;
  qint64 answerLimit_ = kAnswerLimit;
  std::function<bool()> stopRequest_;
  bool allowPlainLoopback_ = false;
};
