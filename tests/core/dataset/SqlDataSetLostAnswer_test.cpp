/*
 * Cuts a PostgreSQL session at a chosen write and checks what the data set then says, holds and
 * lets the user do. The data set's connection goes through a proxy running on a thread of its own,
 * while a second connection goes straight to the server and reads the true content after the cut.
 * Each case makes one write uncut, lets the other connection insert if asked, opens a transaction
 * if asked, changes the row, arms the proxy and posts. The outcome is one of four: silently done,
 * not done, unknown, or lost with its transaction.
 */
#include "SqlDataSet.h"

#include "QStringPrint.h"
#include "TestSupport.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A PostgreSQL server reached through a Unix socket of our own that passes
// every byte on, until it is told to cut the session at the next write
// (the next run of a prepared statement): before the server sees it
// (the request lost) or after the server answered it in full, ready for
// the next query, the answer dropped (the answer lost, the write done).
class CuttingProxy {
public:
  // None means both that nothing is armed and that the armed cut has been used up.
  enum class Cut { None, Request, Answer };

  // Every step that fails returns before the thread starts, which listening() then reports. The
  // thread comes last because it uses the listening socket and the pipe.
  CuttingProxy(const QString& serverSocket, int port) : server_(serverSocket.toStdString())
  {
    // An array, not a pointer to a literal: mkdtemp writes the folder's real name over the X
    // characters.
    char folder[] = "/tmp/pgcut.XXXXXX";
    if (!mkdtemp(folder))
      return;
    folder_ = QString::fromLatin1(folder);
    // The PostgreSQL client takes a host name that begins with a slash as a folder and looks in it
    // for a socket of this name, so folder() can serve as the host name.
    const std::string path = (folder_ + QStringLiteral("/.s.PGSQL.%1").arg(port)).toStdString();
    listen_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The structure starts zeroed and at most its size less one is copied, so the path stays
    // zero-terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(listen_, 8) != 0) {
      ::close(listen_);
      listen_ = -1;
      return;
    }
    if (pipe(wake_) != 0)
      return;
    thread_ = std::thread([this] { run(); });
  }
  // The thread is joined before the sockets are closed, because until then it uses pairs_ and the
  // descriptors.
  ~CuttingProxy()
  {
    stop_ = true;
    // Wakes the poll, which has no timeout. The byte is never read, so poll returns at once from
    // then on and the loop gets to its check of stop_.
    if (wake_[1] >= 0 && write(wake_[1], "x", 1) < 0) {
    }
    if (thread_.joinable())
      thread_.join();
    for (const auto& [client, pair] : pairs_) {
      ::close(client);
      ::close(pair.server);
    }
    for (int fd : {listen_, wake_[0], wake_[1]})
      if (fd >= 0)
        ::close(fd);
    if (!folder_.isEmpty())
      QDir(folder_).removeRecursively();
  }
  bool listening() const { return thread_.joinable(); }
  QString folder() const { return folder_; }
  // Works once: the proxy's thread sets the value back to None as it meets the write. For Answer
  // that is when the write is passed on, before the session is closed.
  void cutAtNextWrite(Cut cut) { cut_ = cut; }
  // True once the armed cut has happened.
  bool cutDone() const { return cut_ == Cut::None; }

private:
  // One client session and its own connection to the server; pairs_ finds it by the client's
  // descriptor.
  struct Pair {
    int server = -1;
    bool started = false;    // the client's start-up packet has passed
    std::string fromClient;  // bytes not yet a whole message
    // Set as the write is passed on; from then on nothing from the server reaches the client.
    bool droppingAnswer = false;
    // Filled only while an answer is dropped; otherwise the server's bytes go straight through.
    std::string fromServer;
  };

  // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
  // socket into an error, where a SIGPIPE would end the whole test process.
  static bool sendAll(int fd, const char* data, std::size_t n)
  {
    while (n > 0) {
      const ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
      if (k <= 0)
        return false;
      data += k;
      n -= std::size_t(k);
    }
    return true;
  }
  // Reads four bytes, highest first: 00 00 01 04 gives 260. The caller makes sure they are there.
  // The protocol's length counts itself but not the type byte before it.
  static std::uint32_t lengthAt(const std::string& s, std::size_t at)
  {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  }
  // Destroys the Pair, so a caller holding a reference to it must return without touching it
  // again.
  void closePair(int client)
  {
    ::close(client);
    ::close(pairs_[client].server);
    pairs_.erase(client);
  }
  // Whole client messages passed on, the armed cut applied at a write.
  bool fromClient(int client, Pair& p)
  {
    // One read may bring several messages or a part of one. Whole ones are passed on in turn, and
    // a rest stays in the buffer until more bytes come.
    for (;;) {
      std::size_t whole = 0;
      // The start-up packet has no type byte: its length stands at 0 and is the whole size.
      if (!p.started) {
        if (p.fromClient.size() < 4 || p.fromClient.size() < lengthAt(p.fromClient, 0))
          return true;
        whole = lengthAt(p.fromClient, 0);
        p.started = true;
      } else {
        // Later messages have a type byte and then the length, so one of length 20 takes 21 bytes.
        // The test for 5 bytes comes first, so that lengthAt does not read past the end.
        if (p.fromClient.size() < 5 || p.fromClient.size() < 1 + lengthAt(p.fromClient, 1))
          return true;
        whole = 1 + lengthAt(p.fromClient, 1);
        // A prepared statement run: by name in a query, or bound to its
        // parameters (the extended protocol's Bind).
        const bool write =
            (p.fromClient[0] == 'Q' && p.fromClient.compare(5, 7, "EXECUTE") == 0) || p.fromClient[0] == 'B';
        // The message is not sent, so the server never runs this write. False tells run() that the
        // pair is gone.
        if (write && cut_ == Cut::Request) {
          cut_ = Cut::None;
          closePair(client);
          return false;
        }
        // The write still goes to the server below; only what comes back is held.
        if (write && cut_ == Cut::Answer) {
          cut_ = Cut::None;
          p.droppingAnswer = true;
        }
      }
      if (!sendAll(p.server, p.fromClient.data(), whole))
        return false;
      p.fromClient.erase(0, whole);
    }
  }
  // While an answer is dropped: held back until the server is ready for the
  // next query (the write finished), then the session is cut.
  bool fromServer(int client, Pair& p, const char* data, std::size_t n)
  {
    if (!p.droppingAnswer)
      return sendAll(client, data, n);
    // Held bytes are kept and scanned again from the start at each read, so a message split
    // between two reads is found once it is whole. The first held byte is taken as the start of a
    // message.
    p.fromServer.append(data, n);
    std::size_t at = 0;
    while (p.fromServer.size() >= at + 5 && p.fromServer.size() >= at + 1 + lengthAt(p.fromServer, at + 1)) {
      // Z is the server's ReadyForQuery, sent when it has finished the query. Cutting earlier
      // could stop the session with the write still under way, and the case would no longer be one
      // of a stored row.
      if (p.fromServer[at] == 'Z') {
        closePair(client);
        return false;
      }
      at += 1 + lengthAt(p.fromServer, at + 1);
    }
    return true;
  }
  // The proxy's thread: one poll over the pipe, the listening socket and both ends of every
  // session.
  void run()
  {
    while (!stop_) {
      // Built anew each turn, as sessions come and go. Places 0 and 1 are fixed; from 2 on each
      // session takes two, the client at the even place and the server after it.
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
      for (const auto& [client, pair] : pairs_) {
        fds.push_back({client, POLLIN, 0});
        fds.push_back({pair.server, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), -1) < 0)
        continue;
      // Each client gets its own server connection at once; if that fails, the client is closed
      // too. The new pair is polled from the next turn on.
      if (fds[1].revents & POLLIN) {
        const int client = accept(listen_, nullptr, nullptr);
        const int server = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, server_.c_str(), sizeof(addr.sun_path) - 1);
        if (connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
          pairs_[client].server = server;
        } else {
          ::close(client);
          ::close(server);
        }
      }
      for (std::size_t i = 2; i + 1 < fds.size(); i += 2) {
        const int client = fds[i].fd;
        if (!pairs_.count(client))
          continue;
        char buffer[65536];
        // A hang-up or an error is read as well: recv then gives 0 or less, and the pair is
        // closed.
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
          const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
          if (n <= 0) {
            closePair(client);
            continue;
          }
          pairs_[client].fromClient.append(buffer, std::size_t(n));
          // After false the pair may be gone, so the server's descriptor from this turn must not
          // be read.
          if (!fromClient(client, pairs_[client]))
            continue;
        }
        if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
          const ssize_t n = ::recv(fds[i + 1].fd, buffer, sizeof(buffer), 0);
          if (n <= 0 || !fromServer(client, pairs_[client], buffer, std::size_t(n))) {
            // fromServer may have closed the pair itself; a second closePair would make an empty
            // entry and close descriptors no longer its own.
            if (pairs_.count(client))
              closePair(client);
          }
        }
      }
    }
  }

  std::string server_;
  QString folder_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  // Armed by the test's thread and cleared by the proxy's, hence atomic.
  std::atomic<Cut> cut_{Cut::None};
  // Used by the proxy's thread alone until the destructor has joined it.
  std::map<int, Pair> pairs_;
  std::thread thread_;
};

// The three texts are compared letter by letter with the exception's message. This one says that
// the write was not made and the entered data is kept, to be saved again.
const QString kNotDone = QStringLiteral(
    "Връзката със сървъра прекъсна и записът не е направен. Въведените данни са запазени: запишете ги отново.");
// Says that it cannot be established whether the write was made, and that the database's content
// is shown for checking before the row is entered again.
const QString kUnknown =
    QStringLiteral("Връзката със сървъра прекъсна и не може да се установи дали записът е направен. Показано е какво "
                   "съдържа базата данни: проверете реда, преди да го въведете отново.");
// Says that nothing of the transaction was stored and that the operation must be run again.
const QString kInTransaction = QStringLiteral("Връзката със сървъра прекъсна по време на транзакция: нищо от нея не "
                                              "е записано. Операцията трябва да се изпълни отново.");

// A post whose session is cut at its write, on the PostgreSQL test server
// (a local SQLite file has no answer to lose).
struct LostCase {
  const char* name;
  const char* write; // "insert", "update", "delete"
  CuttingProxy::Cut cut;
  bool inTransaction;
  const char* meanwhile; // a name another connection inserts after the session's first write; nullptr: none
  const char* message;   // nullptr: the post is known done; "not done", "unknown", "transaction"
  const char* holds;     // the names the table holds afterwards, in order
  bool nothingTyped = false; // an insert of a new row with only its defaults
};

// GoogleTest finds this by the argument's type and prints the case's name in place of the
// structure's bytes.
void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

// An insert is the hard case, as the database gives the key and the answer carrying it is lost.
// With no rival, a new row with the typed values can only be the session's own. If the rival
// inserted the same name and date, two equal rows stand there and neither can be claimed: unknown.
// Another's differing row also makes the outcome unknown, even where the request never arrived.
const LostCase kLostCases[] = {
    {"InsertAnswerLost", "insert", CuttingProxy::Cut::Answer, false, nullptr, nullptr, "първи,нов"},
    {"InsertRequestLost", "insert", CuttingProxy::Cut::Request, false, nullptr, "not done", "първи"},
    {"InsertAnswerLostBesideTheSameRow", "insert", CuttingProxy::Cut::Answer, false, "нов", "unknown",
     "първи,нов,нов"},
    {"InsertRequestLostBesideAnotherRow", "insert", CuttingProxy::Cut::Request, false, "друг", "unknown",
     "първи,друг"},
    {"InsertInATransaction", "insert", CuttingProxy::Cut::Answer, true, nullptr, "transaction", "първи"},
    {"UpdateAnswerLost", "update", CuttingProxy::Cut::Answer, false, nullptr, nullptr, "нов"},
    {"UpdateRequestLost", "update", CuttingProxy::Cut::Request, false, nullptr, "not done", "първи"},
    {"UpdateInATransaction", "update", CuttingProxy::Cut::Request, true, nullptr, "transaction", "първи"},
    {"DeleteAnswerLost", "delete", CuttingProxy::Cut::Answer, false, nullptr, nullptr, ""},
    {"DeleteRequestLost", "delete", CuttingProxy::Cut::Request, false, nullptr, "not done", "първи"},
    // A row with nothing typed holds nothing that tells it from another's.
    {"InsertOfDefaultsRequestLost", "insert", CuttingProxy::Cut::Request, false, nullptr, "not done", "първи", true},
    {"InsertOfDefaultsAnswerLost", "insert", CuttingProxy::Cut::Answer, false, nullptr, "unknown", "първи,", true},
    {"InsertOfDefaultsRequestLostBesideAnotherRow", "insert", CuttingProxy::Cut::Request, false, "друг", "unknown",
     "първи,друг", true},
};

class SqlDataSetLostAnswer : public ::testing::TestWithParam<LostCase> {
protected:
  // The order matters: the proxy must listen before db_ connects through it. db_ is first opened
  // directly with the test database's settings, then closed and opened again with only the host
  // name changed to the proxy's folder.
  void SetUp() override
  {
    HARVANE_SKIP_WITHOUT_POSTGRES(TestSupport::kPostgres);
    databases_ = std::make_unique<TestSupport::TestDatabases>(TestSupport::kPostgres);
    other_ = databases_->open(QStringLiteral("lostanswer_other"));
    ASSERT_TRUE(other_.isOpen()) << other_.lastError().text().toStdString();
    const QHash<QString, QString> server = TestSupport::postgresServer();
    const int port = server.value(QStringLiteral("port"), QStringLiteral("5432")).toInt();
    proxy_ = std::make_unique<CuttingProxy>(server.value(QStringLiteral("host")) + QStringLiteral("/.s.PGSQL.%1").arg(port),
                                            port);
    ASSERT_TRUE(proxy_->listening());
    db_ = databases_->open(QStringLiteral("lostanswer"));
    db_.close();
    db_.setHostName(proxy_->folder());
    ASSERT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    // SERIAL leaves the ID to the database, so an inserted row's key is not known to the data set
    // beforehand.
    exec(other_, "CREATE TABLE \"People\" (\"ID\" SERIAL PRIMARY KEY, \"Name\" VARCHAR(40), \"Born\" DATE)");
    exec(other_, "INSERT INTO \"People\" (\"Name\", \"Born\") VALUES ('първи', '1980-01-02')");
  }
  // The connections are closed before the proxy they run through, and the databases go last.
  void TearDown() override
  {
    for (QSqlDatabase* db : {&db_, &other_}) {
      if (db->isValid())
        db->close();
      *db = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lostanswer"));
    QSqlDatabase::removeDatabase(QStringLiteral("lostanswer_other"));
    proxy_.reset();
    databases_.reset();
  }
  static void exec(const QSqlDatabase& db, const char* sql)
  {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << ": " << q.lastError().text().toStdString();
  }
  // A Null name gives an empty text, so a stored row of defaults after the first shows as a
  // trailing comma, "първи,".
  QString names()
  {
    QSqlQuery q(other_);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT \"Name\" FROM \"People\" ORDER BY \"ID\"")));
    QStringList out;
    while (q.next())
      out << q.value(0).toString();
    return out.join(QLatin1Char(','));
  }
  std::unique_ptr<TestSupport::TestDatabases> databases_;
  std::unique_ptr<CuttingProxy> proxy_;
  QSqlDatabase db_, other_;
};

// After the cut three things must agree: the message, the table as the other connection sees it,
// and the data set's state with its values.
TEST_P(SqlDataSetLostAnswer, APostIsKnownDoneOrNotDoneOrSaidSoNeverFailedOverAStoredRow)
{
  const LostCase& c = GetParam();
  SqlDataSet ds(db_);
  ds.commandText = QStringLiteral("SELECT * FROM \"People\" ORDER BY \"ID\"");
  ds.updateTable = QStringLiteral("People");
  ds.keyFields = QStringLiteral("ID");
  Field* id = ds.addField(QStringLiteral("ID"), FieldType::Integer);
  Field* name = ds.addField(QStringLiteral("Name"), FieldType::WideString, 40);
  Field* born = ds.addField(QStringLiteral("Born"), FieldType::Date);
  ds.open();
  // A first write of the session, not cut.
  ds.edit();
  // The proxy is not armed yet, so this write passes. The cursor stays on this row, the one a
  // later update or delete takes.
  born->setValue(QDate(1980, 1, 3));
  ASSERT_NO_THROW(ds.post());
  if (c.meanwhile) {
    QSqlQuery q(other_);
    // The date is the one typed below, so a rival named "нов" differs from the data set's row only
    // in its ID.
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO \"People\" (\"Name\", \"Born\") VALUES (?, '1999-09-09')")));
    q.addBindValue(QString::fromUtf8(c.meanwhile));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  // Begun after the first write, so that only the cut write is lost with the transaction.
  if (c.inTransaction) {
    ASSERT_TRUE(db_.transaction());
  }
  const QString write = QString::fromLatin1(c.write);
  const QString typedName = c.nothingTyped ? QString() : QStringLiteral("нов");
  if (write == QLatin1String("insert")) {
    ds.append();
    if (!c.nothingTyped) {
      name->setValue(typedName);
      born->setValue(QDate(1999, 9, 9));
    }
  } else if (write == QLatin1String("update")) {
    ds.edit();
    name->setValue(QStringLiteral("нов"));
  }
  // Armed last, so that no earlier write of the session uses up the cut.
  proxy_->cutAtNextWrite(c.cut);
  // The driver says it could not free the cut session's statement.
  TestSupport::QtWarningsAllowed lostSession;
  QString message;
  try {
    if (write == QLatin1String("delete"))
      ds.deleteRecord();
    else
      ds.post();
  } catch (const EQorException& e) {
    message = e.message();
  }
  // Shows that the proxy recognised the write; without this a case could go through with no cut at
  // all.
  EXPECT_TRUE(proxy_->cutDone());
  if (c.inTransaction && db_.isOpen())
    db_.rollback();
  const QString expected = !c.message                                  ? QString()
                           : QLatin1String(c.message) == "not done"    ? kNotDone
                           : QLatin1String(c.message) == "unknown"     ? kUnknown
                                                                       : kInTransaction;
  EXPECT_EQ(message, expected);
  EXPECT_EQ(names(), QString::fromUtf8(c.holds));
  if (!c.message) {
    // Done: the data set holds the row as stored (a delete: no row).
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    if (write == QLatin1String("delete")) {
      EXPECT_TRUE(ds.isEmpty());
    } else {
      EXPECT_EQ(name->asString(), QStringLiteral("нов"));
      QSqlQuery q(other_);
      ASSERT_TRUE(q.exec(QStringLiteral("SELECT \"ID\" FROM \"People\" WHERE \"Name\" = 'нов'")));
      ASSERT_TRUE(q.next());
      // The database gave this ID and the answer was dropped, so the data set must have found its
      // row again after the cut.
      EXPECT_EQ(id->asInteger(), q.value(0).toInt());
    }
  } else if (QLatin1String(c.message) == "unknown") {
    // What the database holds is shown, nothing typed left to post again.
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    QStringList shown;
    for (ds.first(); !ds.eof(); ds.next())
      shown << name->asString();
    EXPECT_EQ(shown.join(QLatin1Char(',')), QString::fromUtf8(c.holds));
  } else if (write != QLatin1String("delete")) {
    // Not done: the typed values kept, and a post of them writes them once.
    EXPECT_EQ(ds.state(), write == QLatin1String("insert") ? DataSetState::Insert : DataSetState::Edit);
    // For an insert of defaults typedName is empty, and the name must still read as empty.
    EXPECT_EQ(name->asString(), typedName);
    // A session still down is opened again through the same proxy, which no longer has a cut
    // armed.
    if (!db_.isOpen()) {
      db_.close();
      ASSERT_TRUE(db_.open());
    }
    ASSERT_NO_THROW(ds.post());
    // An insert adds exactly one name: "първи" becomes "първи,нов", or "първи," for a row of
    // defaults. A doubled write would show as one more name.
    EXPECT_EQ(names(), write == QLatin1String("insert") ? QString::fromUtf8(c.holds) + QLatin1Char(',') + typedName
                                                         : QStringLiteral("нов"));
  } else {
    // A delete that was not done must leave the row in the data set as well.
    EXPECT_FALSE(ds.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cuts, SqlDataSetLostAnswer, ::testing::ValuesIn(kLostCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
