#pragma once
// A small HTTP(S) server on 127.0.0.1 for the tests of HTTP calls: it
// records each request (method, path, headers, body) and answers it as the
// test says: a status with a body, a dropped connection, no answer, an answer
// that comes one byte every tenth of a second (without end, or a given
// body whole), bytes given as they are (the
// connection then closed, or held open without a further byte), or a
// large answer (Answer with a big body). The body comes with its length, in chunks, or without its
// length until the connection closes. FloodServer answers from a thread of its
// own with a body made as it is sent, however large.

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

class CheckServer {
public:
  enum class Behaviour { Answer, Raw, Drop, Stall, Trickle, Hold, TrickleBody };
  // How the end of an answer's body is told.
  enum class Framing { Length, Chunked, Close };
  struct Request {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
  };

  // Plain HTTP, or HTTPS with the test server certificate (signed by the test CA).
  explicit CheckServer(bool tls = false, const QHostAddress& address = QHostAddress::LocalHost)
  {
    if (tls) {
      auto* ssl = new QSslServer;
      QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
      conf.setLocalCertificate(QSslCertificate(read(QStringLiteral(":/tls/TestServer.pem")), QSsl::Pem));
      conf.setPrivateKey(QSslKey(read(QStringLiteral(":/tls/TestServer.key")), QSsl::Rsa, QSsl::Pem));
      conf.setPeerVerifyMode(QSslSocket::VerifyNone);
      ssl->setSslConfiguration(conf);
      server_.reset(ssl);
    } else {
      server_ = std::make_unique<QTcpServer>();
    }
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, [this] { accept(); });
    server_->listen(address, 0);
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
  // Answers with these bytes as they are, then closes.
  void answerRaw(const QByteArray& bytes)
  {
    behaviour_ = Behaviour::Raw;
    body_ = bytes;
  }
  // Answers with these bytes as they are, then keeps the connection open
  // without a further byte.
  void answerRawAndHold(const QByteArray& bytes)
  {
    behaviour_ = Behaviour::Hold;
    body_ = bytes;
  }
  // Answers 200 with the body, its length announced, one byte every tenth
  // of a second.
  void answerTrickling(const QByteArray& body)
  {
    behaviour_ = Behaviour::TrickleBody;
    body_ = body;
  }
  void setBehaviour(Behaviour b) { behaviour_ = b; }
  void setFraming(Framing framing) { framing_ = framing; }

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
    case Behaviour::TrickleBody: {
      s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body_.size()) + "\r\n\r\n");
      auto* timer = new QTimer(s);
      QObject::connect(timer, &QTimer::timeout, s, [s, timer, body = body_, sent = qsizetype(0)]() mutable {
        if (sent < body.size())
          s->write(body.mid(sent++, 1));
        else
          timer->stop();
      });
      timer->start(100);
      return;
    }
    case Behaviour::Raw:
      s->write(body_);
      s->disconnectFromHost();
      return;
    case Behaviour::Hold:
      s->write(body_);
      return;
    case Behaviour::Answer:
      break;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status_) + ' ' + reason_ + "\r\n";
    reply += "Content-Type: text/xml; charset=utf-8\r\n";
    if (framing_ == Framing::Length)
      reply += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
    if (framing_ == Framing::Chunked)
      reply += "Transfer-Encoding: chunked\r\n";
    reply += "Connection: close\r\n\r\n";
    if (framing_ == Framing::Chunked) {
      // Chunks of a few sizes, a chunk extension and a trailer, as servers send them.
      for (qsizetype at = 0, n = 1; at < body_.size(); at += n, n = n * 7 + 3) {
        n = qMin(n, body_.size() - at);
        reply += QByteArray::number(n, 16) + (n % 2 ? ";ext=1" : "") + "\r\n" + body_.mid(at, n) + "\r\n";
      }
      reply += "0\r\nX-Trailer: 1\r\n\r\n";
    } else {
      reply += body_;
    }
    s->write(reply);
    s->disconnectFromHost();
  }

  std::unique_ptr<QTcpServer> server_;
  Behaviour behaviour_ = Behaviour::Answer;
  Framing framing_ = Framing::Length;
  int status_ = 200;
  QByteArray reason_ = "OK";
  QByteArray body_;
  QList<Request> requests_;
};

// Answers each request with 200 and a body of bodySize bytes: head, then
// filler bytes, then tail. It serves from a thread of its own, so it sends as
// fast as the client takes the bytes, and makes the body as it is sent: it
// never holds more than a few blocks of it, however large it is.
class FloodServer {
public:
  using Framing = CheckServer::Framing;

  FloodServer(QByteArray head, QByteArray tail, qint64 bodySize, Framing framing, bool tls = false)
      : head_(std::move(head)), tail_(std::move(tail)), size_(bodySize), framing_(framing)
  {
    thread_.start();
    context_ = new QObject;
    context_->moveToThread(&thread_);
    QMetaObject::invokeMethod(
        context_, [this, tls] { listen(tls); }, Qt::BlockingQueuedConnection);
  }
  ~FloodServer()
  {
    QMetaObject::invokeMethod(
        context_, [this] { delete context_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  FloodServer(const FloodServer&) = delete;
  FloodServer& operator=(const FloodServer&) = delete;

  QString url(bool tls = false) const
  {
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port_);
  }
  // The body bytes handed to the connections so far.
  qint64 sent() const { return sent_; }

private:
  static constexpr qint64 kBlock = 64 * 1024;

  void listen(bool tls)
  {
    QTcpServer* server = nullptr;
    if (tls) {
      auto* ssl = new QSslServer(context_);
      QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
      conf.setLocalCertificate(QSslCertificate(CheckServer::read(QStringLiteral(":/tls/TestServer.pem")), QSsl::Pem));
      conf.setPrivateKey(QSslKey(CheckServer::read(QStringLiteral(":/tls/TestServer.key")), QSsl::Rsa, QSsl::Pem));
      conf.setPeerVerifyMode(QSslSocket::VerifyNone);
      ssl->setSslConfiguration(conf);
      server = ssl;
    } else {
      server = new QTcpServer(context_);
    }
    QObject::connect(server, &QTcpServer::pendingConnectionAvailable, server, [this, server] {
      while (QTcpSocket* socket = server->nextPendingConnection())
        serve(socket);
    });
    server->listen(QHostAddress::LocalHost, 0);
    port_ = server->serverPort();
  }

  void serve(QTcpSocket* socket)
  {
    auto request = std::make_shared<QByteArray>();
    auto at = std::make_shared<qint64>(-1); // body bytes sent; -1 until the request is whole
    auto* ssl = qobject_cast<QSslSocket*>(socket);
    const auto pending = [socket, ssl] { return socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0); };
    // Keeps a few blocks queued until the body is out, then closes.
    const auto topUp = [this, socket, at, pending] {
      while (*at >= 0 && *at < size_ && pending() < 4 * kBlock) {
        const qint64 n = qMin(kBlock, size_ - *at);
        QByteArray block = piece(*at, n);
        if (framing_ == Framing::Chunked)
          block = QByteArray::number(n, 16) + "\r\n" + block + "\r\n";
        socket->write(block);
        *at += n;
        sent_ += n;
      }
      if (*at == size_) {
        if (framing_ == Framing::Chunked)
          socket->write("0\r\n\r\n");
        *at = size_ + 1;
        socket->disconnectFromHost();
      }
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, at, topUp] {
      request->append(socket->readAll());
      const qsizetype end = request->indexOf("\r\n\r\n");
      if (*at >= 0 || end < 0)
        return;
      qint64 length = 0;
      for (const QByteArray& line : request->left(end).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
          length = line.mid(15).trimmed().toLongLong();
      }
      if (request->size() < end + 4 + length)
        return;
      QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n";
      if (framing_ == Framing::Length)
        answer += "Content-Length: " + QByteArray::number(size_) + "\r\n";
      if (framing_ == Framing::Chunked)
        answer += "Transfer-Encoding: chunked\r\n";
      socket->write(answer + "Connection: close\r\n\r\n");
      *at = 0;
      topUp();
    });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    if (ssl)
      QObject::connect(ssl, &QSslSocket::encryptedBytesWritten, socket, topUp);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [at, this] { *at = size_ + 1; });
  }

  // Body bytes [from, from + n).
  QByteArray piece(qint64 from, qint64 n) const
  {
    QByteArray out(n, 'x');
    const auto place = [&](const QByteArray& part, qint64 partAt) {
      const qint64 begin = qMax(from, partAt);
      const qint64 end = qMin(from + n, partAt + part.size());
      if (begin < end)
        std::copy(part.begin() + (begin - partAt), part.begin() + (end - partAt), out.begin() + (begin - from));
    };
    place(head_, 0);
    place(tail_, size_ - tail_.size());
    return out;
  }

  QByteArray head_;
  QByteArray tail_;
  qint64 size_;
  Framing framing_;
  QThread thread_;
  QObject* context_ = nullptr;
  quint16 port_ = 0;
  std::atomic<qint64> sent_ = 0;
};
