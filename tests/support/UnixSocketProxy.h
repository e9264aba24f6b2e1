#pragma once
// A forwarder of a PostgreSQL server's Unix socket, for a test to break the
// network between a client and the server the way a broken cable does: the
// client loses its connection (loseClients), while the server, which hears
// nothing, keeps the session. Clients connect to the folder socketFolder()
// (the same port); each connection is forwarded to the server's socket in
// its own folder by a thread of the proxy's.

#include <QByteArray>
#include <QString>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace UnixSocketProxy {

class Proxy {
public:
  ~Proxy()
  {
    if (thread_.joinable()) {
      stop_ = true;
      wake();
      thread_.join();
    }
    for (const Pair& p : pairs_) {
      closeFd(p.client);
      closeFd(p.server);
    }
    for (int fd : kept_)
      closeFd(fd);
    closeFd(listen_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
    if (!folder_.isEmpty()) {
      ::unlink(socketPath(folder_).constData());
      ::rmdir(folder_.toLocal8Bit().constData());
    }
  }
  // Listens in a folder of its own for the server whose socket lies in
  // serverFolder; false with the reason otherwise.
  bool start(const QString& serverFolder, QString* why)
  {
    target_ = socketPath(serverFolder);
    QByteArray name = QByteArrayLiteral("/tmp/harvane-proxy.XXXXXX");
    if (!::mkdtemp(name.data()) || ::pipe(wake_) != 0) {
      *why = QStringLiteral("no folder or pipe for the proxy");
      return false;
    }
    folder_ = QString::fromLocal8Bit(name);
    listen_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(socketPath(folder_));
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_, 16) != 0) {
      *why = QStringLiteral("the proxy's socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
      return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
  }
  const QString& socketFolder() const { return folder_; }
  // Every client connection forwarded now ends on the client's side; the
  // server's side stays open and hears nothing more. Returns once done.
  void loseClients()
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const int asked = ++losses_;
    wake();
    done_.wait(lock, [&] { return lost_ >= asked; });
  }
  // How long a message is held on its way to the server: never reaching it.
  static constexpr int never = -1;
  // The next time a client sends a message holding marker (a statement's
  // text), the client's connection ends as loseClients ends it, and the
  // message reaches the server: at once (holdMs 0: the server does the
  // statement, and its answer is lost), holdMs later (a delayed packet: the
  // client may look on a new session before the server does the statement),
  // or never (the server's session waits on for it).
  void loseClientsAfter(const QByteArray& marker, int holdMs = 0)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    marker_ = marker;
    hold_ = holdMs;
  }
  // Returns once every message held on its way reached the server (at once
  // when none is held, or when it never will).
  void waitForHeld()
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return held_.empty(); });
  }
  // While refusing, a client that connects is cut at once (the server is
  // out of reach).
  void refuseClients(bool refusing) { refusing_ = refusing; }
  // What the clients sent so far, all connections' together.
  QByteArray sentByClients()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }
  // How many connections the proxy forwarded so far.
  int connections() const { return connections_; }

private:
  struct Pair {
    int client;
    int server;
  };
  using Clock = std::chrono::steady_clock;
  // A message held on its way to the server's side of a lost client.
  struct Held {
    int server;
    QByteArray bytes;
    Clock::time_point due;
  };
  static QByteArray socketPath(const QString& folder) { return (folder + QStringLiteral("/.s.PGSQL.5432")).toLocal8Bit(); }
  static sockaddr_un addressOf(const QByteArray& path)
  {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    return address;
  }
  static void closeFd(int fd)
  {
    if (fd >= 0)
      ::close(fd);
  }
  void wake()
  {
    const char c = 0;
    (void)!::write(wake_[1], &c, 1);
  }
  // Passes what one side sent to the other; false when the side ended.
  // marked: set when what passed holds the armed marker (which a hold keeps
  // from the other side for now, or for good).
  bool pass(int from, int to, bool* marked = nullptr)
  {
    char buffer[65536];
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n <= 0)
      return false;
    if (marked) {
      std::lock_guard<std::mutex> lock(mutex_);
      sent_.append(buffer, n);
      if (!marker_.isEmpty() && QByteArray::fromRawData(buffer, n).contains(marker_)) {
        *marked = true;
        marker_.clear();
        if (hold_ > 0)
          held_.push_back({to, QByteArray(buffer, n), Clock::now() + std::chrono::milliseconds(hold_)});
        if (hold_ != 0)
          return true;
      }
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, size_t(n - done));
      if (w <= 0)
        return false;
      done += w;
    }
    return true;
  }
  void run()
  {
    while (!stop_) {
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
      for (const Pair& p : pairs_) {
        fds.push_back({p.client, POLLIN, 0});
        fds.push_back({p.server, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), untilHeldDue()) <= 0) {
        deliverHeld();
        continue;
      }
      deliverHeld();
      if (fds[0].revents) {
        char c[16];
        (void)!::read(wake_[0], c, sizeof c);
        std::lock_guard<std::mutex> lock(mutex_);
        if (lost_ < losses_) {
          for (const Pair& p : pairs_) {
            ::shutdown(p.client, SHUT_RDWR);
            closeFd(p.client);
            kept_.push_back(p.server);
          }
          pairs_.clear();
          lost_ = losses_;
          done_.notify_all();
        }
        continue;
      }
      if (fds[1].revents) {
        const int client = ::accept(listen_, nullptr, nullptr);
        if (refusing_) {
          closeFd(client);
          continue;
        }
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf(target_);
        if (client >= 0 && server >= 0 &&
            ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
          pairs_.push_back({client, server});
          ++connections_;
        } else {
          closeFd(client);
          closeFd(server);
        }
        continue;
      }
      std::vector<Pair> open;
      for (std::size_t i = 0; i < pairs_.size(); ++i) {
        const Pair& p = pairs_[i];
        const pollfd& c = fds[2 + 2 * i];
        const pollfd& s = fds[3 + 2 * i];
        bool marked = false;
        const bool ok = (!c.revents || pass(p.client, p.server, &marked)) && (!s.revents || pass(p.server, p.client));
        if (ok && marked) {
          ::shutdown(p.client, SHUT_RDWR);
          closeFd(p.client);
          kept_.push_back(p.server);
        } else if (ok) {
          open.push_back(p);
        } else {
          closeFd(p.client);
          closeFd(p.server);
        }
      }
      pairs_ = std::move(open);
    }
  }

  // Milliseconds to the next held message's delivery, at most a second.
  int untilHeldDue()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Clock::duration wait = std::chrono::seconds(1);
    for (const Held& h : held_)
      wait = std::min(wait, h.due - Clock::now());
    return int(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
  }
  // Writes the held messages that are due to their servers (a server that
  // ended meanwhile does not get it).
  void deliverHeld()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::time_point now = Clock::now();
    const auto due = [now](const Held& h) { return h.due <= now; };
    for (const Held& h : held_)
      if (due(h))
        for (qsizetype done = 0; done < h.bytes.size();) {
          const ssize_t w = ::send(h.server, h.bytes.constData() + done, size_t(h.bytes.size() - done), MSG_NOSIGNAL);
          if (w <= 0)
            break;
          done += w;
        }
    if (std::erase_if(held_, due) > 0)
      done_.notify_all();
  }

  QString folder_;
  QByteArray target_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  std::vector<Pair> pairs_;
  // Server sides kept open after their clients were lost.
  std::vector<int> kept_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> refusing_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::condition_variable done_;
  int losses_ = 0;
  int lost_ = 0;
  QByteArray marker_;
  int hold_ = 0;
  QByteArray sent_;
  std::vector<Held> held_;
};

} // namespace UnixSocketProxy
