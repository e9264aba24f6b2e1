#pragma once
// A small HTTP(S) server on 127.0.0.1 for the check client's tests: it
// records each request (method, path, headers, body) and answers it as the
// test says: a status with a body, a dropped connection, no answer, an answer
// that comes one byte every tenth of a second, or a large answer (Answer with
// a big body; with announced false it comes without its length, until the
// connection closes).

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

class CheckServer {
public:
  enum class Behaviour { Answer, Drop, Stall, Trickle };
  struct Request {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
  };

  // Plain HTTP, or HTTPS with the test server certificate (signed by the test CA).
  explicit CheckServer(bool tls = false)
  {
    if (tls) {
      auto* ssl = new QSslServer;
      QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
      conf.setLocalCertificate(QSslCertificate(read(QStringLiteral(":/batch/TestServer.pem")), QSsl::Pem));
      conf.setPrivateKey(QSslKey(read(QStringLiteral(":/batch/TestServer.key")), QSsl::Rsa, QSsl::Pem));
      conf.setPeerVerifyMode(QSslSocket::VerifyNone);
      ssl->setSslConfiguration(conf);
      server_.reset(ssl);
    } else {
      server_ = std::make_unique<QTcpServer>();
    }
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, [this] { accept(); });
    server_->listen(QHostAddress::LocalHost, 0);
  }

  quint16 port() const { return server_->serverPort(); }
  QString url(bool tls = false) const
  {
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
  }

  void answer(int status, const QByteArray& body, const QByteArray& reason = "OK")
  {
    behaviour_ = Behaviour::Answer;
    status_ = status;
    reason_ = reason;
    body_ = body;
  }
  void setBehaviour(Behaviour b) { behaviour_ = b; }
  void announceLength(bool announced) { announced_ = announced; }

  const QList<Request>& requests() const { return requests_; }

  static QByteArray read(const QString& path)
  {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }

private:
  void accept()
  {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
      QPointer<QTcpSocket> s = socket;
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, s, buffer] {
        if (!s)
          return;
        buffer->append(s->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
          return;
        Request r;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
          const qsizetype colon = lines[i].indexOf(':');
          if (colon > 0)
            r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = r.headers.value("content-length").toLongLong();
        if (buffer->size() < end + 4 + length)
          return;
        r.body = buffer->mid(end + 4, length);
        buffer->clear();
        requests_ << r;
        respond(s);
      });
      socket->setParent(server_.get());
    }
  }

  void respond(QTcpSocket* s)
  {
    switch (behaviour_) {
    case Behaviour::Stall:
      return;
    case Behaviour::Drop:
      s->abort();
      return;
    case Behaviour::Trickle: {
      s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100000\r\n\r\n");
      auto* timer = new QTimer(s);
      QObject::connect(timer, &QTimer::timeout, s, [s] { s->write("<"); });
      timer->start(100);
      return;
    }
    case Behaviour::Answer:
      break;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status_) + ' ' + reason_ + "\r\n";
    reply += "Content-Type: text/xml; charset=utf-8\r\n";
    if (announced_)
      reply += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    reply += body_;
    s->write(reply);
    s->disconnectFromHost();
  }

  std::unique_ptr<QTcpServer> server_;
  Behaviour behaviour_ = Behaviour::Answer;
  bool announced_ = true;
  int status_ = 200;
  QByteArray reason_ = "OK";
  QByteArray body_;
  QList<Request> requests_;
};
