/*
 * Opens the report definitions as one header data set with detail views that follow it, and keeps
 * their rows consistent through event handlers. The definitions folder has to be set before the
 * tables are opened; opening builds the views, attaches the handlers, loads the data and only then
 * links the details to the header. Some handlers write with direct SQL, which the open views do
 * not notice, so they are read again afterwards. The Tunes are a cached copy of the current header
 * row's Tools text, reloaded on each scroll and written back through an edit and post.
 */
#include "UdmM.h"

#include "DefinitionCodes.h"
#include "DefinitionTables.h"
#include "GlobalDBU.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "QorException.h"
#include "ReportCallContext.h"
#include "SqlDataSet.h"
#include "SqlErrors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace Internal::UdmMImpl {

// The views of the detail tables, in the order the module opens them: name,
// table, read order and whether the view follows spr's current report (the
// others hold the whole table, for lookups by key).
struct Detail {
  const char* name;
  const char* table;
  const char* order;
  bool bound;
};
// OpenTables builds details_ from this array in the same order and later pairs the two by index,
// so entry i here has to describe details_[i].
const Detail details[] = {{"sprf1", "sprf", "Sprf", false},        {"sprf2", "sprf", "Spr;New;Np", true},
                          {"sprgf2", "sprgf", "Spr;Tip;Np", true}, {"sprg1", "sprg", "Spr", true},
                          {"sprgf1", "sprgf", "Sprgf", false},     {"sprf", "sprf", "Spr;Np", true},
                          {"sprg", "sprg", "Spr", true},           {"sprgf", "sprgf", "Spr;Np", true},
                          {"sprp", "sprp", "Spr", true},           {"spro", "spro", "Spr", true},
                          {"spru", "spru", "Spr;Np", true},        {"sprgo", "sprgo", "Spr", true},
                          {"sprgro", "sprgro", "Spr", true},       {"sprxls", "sprxls", "Spr", true}};

QString newConnectionName(const char* kind)
{
  // The counter keeps names apart when several modules live at once ("vaziruv_temp_1",
  // "vaziruv_temp_2"); Qt would replace a connection added again under a name in use.
  static int made = 0;
  return QStringLiteral("vaziruv_%1_%2").arg(QLatin1String(kind)).arg(++made);
}

// Closes the connection and forgets it (no copy of it may remain).
void dropConnection(QSqlDatabase& db, const QString& name)
{
  if (db.isValid()) {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
  }
}

QString tuneText(const QVariant& value)
{
  // A Boolean needs its own branch because QVariant would turn it into "true" or "false", which
  // the integer reads of the Tunes do not understand.
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
  }
  return value.toString();
}

} // namespace Internal::UdmMImpl

TDmM::TDmM() = default;

TDmM::~TDmM()
{
  // The data sets go before the connections they were built on. The temporary folder is removed
  // after this body, when the members are destroyed, so its database file is closed by then.
  CloseTables();
  spr_.reset();
  details_.clear();
  Internal::UdmMImpl::dropConnection(sprdll_, sprdllName_);
  Internal::UdmMImpl::dropConnection(temp_, tempName_);
}

void TDmM::setDefinitionsFolder(const QString& folder)
{
  // The old data sets were built on the connection about to be removed, so they are closed and
  // destroyed first. The tables stay closed until OpenTables is called again.
  CloseTables();
  spr_.reset();
  details_.clear();
  Internal::UdmMImpl::dropConnection(sprdll_, sprdllName_);
  sprdllName_ = Internal::UdmMImpl::newConnectionName("sprdll");
  sprdll_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), sprdllName_);
  sprdll_.setDatabaseName(QDir(folder).filePath(QStringLiteral("data.sqlite")));
  // A locked database is waited for up to 5000 ms before a statement fails.
  sprdll_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  if (!sprdll_.open()) {
    throw SqlFailure(sprdll_.lastError(), QStringLiteral("Грешка при работа с базата данни."));
  }
}

void TDmM::setTempFolder(const QString& folder)
{
  // The connection is dropped before its folder is deleted, since the database file lies in it.
  // Work tables made so far are lost; the next call of temp() starts an empty database in the new
  // place.
  Internal::UdmMImpl::dropConnection(temp_, tempName_);
  tempDir_.reset();
  tempFolder_ = folder.isEmpty() ? QDir::tempPath() : folder;
}

QSqlDatabase TDmM::temp()
{
  // The folder and database are made on the first request only, so a call that needs no work table
  // leaves nothing on disk.
  if (!temp_.isValid()) {
    const QString folder = tempFolder_.isEmpty() ? QDir::tempPath() : tempFolder_;
    tempDir_ = std::make_unique<QTemporaryDir>(QDir(folder).filePath(QStringLiteral("vaziruv-XXXXXX")));
    if (!tempDir_->isValid()) {
      throw EQorException(QStringLiteral("Не може да бъде създадена работна папка в \"%1\"!").arg(folder));
    }
    tempName_ = Internal::UdmMImpl::newConnectionName("temp");
    temp_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), tempName_);
    temp_.setDatabaseName(tempDir_->filePath(QStringLiteral("data.sqlite")));
    if (!temp_.open()) {
      throw SqlFailure(temp_.lastError(), QStringLiteral("Грешка при работа с базата данни."));
    }
  }
  return temp_;
}

bool TDmM::CreateOrUpgradeTables() { return CreateOrUpgradeDefinitionTables(sprdll_); }

bool TDmM::OpenTables(bool all)
{
  using namespace Internal::UdmMImpl;
  const ReportCallContext& context = CallContext();
  // This test comes before anything is closed, so a refused call leaves tables that are already
  // open as they were.
  if (!all && (context.ReportGroup == 0 || !context.SourceDataSet
               || context.SourceDataSet->state() != DataSetState::Browse)) {
    return false;
  }
  CloseTables();
  spr_ = std::make_unique<SqlTableDataSet>(sprdll_);
  spr_->name = QStringLiteral("spr");
  spr_->tableName = QStringLiteral("spr");
  spr_->updateTable = QStringLiteral("spr");
  spr_->keyFields = QStringLiteral("Spr");
  spr_->indexFieldNames = QStringLiteral("N;Name");
  if (!all) {
    // The range applies to N, the first index field; equal lower and upper bounds keep just the
    // reports of the call's group.
    spr_->setRange({context.ReportGroup}, {context.ReportGroup});
  }
  details_.clear();
  for (const Detail& d : details) {
    auto t = std::make_unique<SqlTableDataSet>(sprdll_);
    t->name = QLatin1String(d.name);
    t->tableName = QLatin1String(d.table);
    t->updateTable = QLatin1String(d.table);
    t->keyFields = QLatin1String(DefinitionTableNamed(t->tableName).key());
    t->indexFieldNames = QLatin1String(d.order);
    details_.push_back(std::move(t));
  }
  // The handlers are attached once all views exist, because they are looked up by name through
  // table(), and before opening, so that they are in force from the first row on.
  wireRules();
  for (auto& t : details_) {
    t->open();
  }
  spr_->open();
  // Linking waits until spr_ is open and has a current row to follow. The unbound views, sprf1 and
  // sprgf1, are skipped and keep showing all reports.
  for (std::size_t i = 0; i < details_.size(); ++i) {
    if (details[i].bound) {
      details_[i]->setMaster(spr_.get(), QStringLiteral("Spr"), QStringLiteral("Spr"));
    }
  }
  reloadTunes();
  return true;
}

void TDmM::CloseTables()
{
  for (auto& t : details_) {
    // The link to spr_ is cut first, so no detail still refers to the header when it closes or is
    // replaced by OpenTables.
    t->setMaster(nullptr, QString(), QString());
    t->close();
  }
  if (spr_) {
    spr_->close();
  }
  tunes_.clear();
}

bool TDmM::tablesOpen() const { return spr_ && spr_->active(); }

SqlTableDataSet* TDmM::table(const QString& name) const
{
  // CloseTables closes the views but keeps the objects, so a name is still found after it; the
  // exception comes when details_ holds no view of that name.
  for (const auto& t : details_) {
    if (t->name.compare(name, Qt::CaseInsensitive) == 0) {
      return t.get();
    }
  }
  throw EQorException(QStringLiteral("Таблицата \"%1\" не е отворена!").arg(name));
}

void TDmM::DropWorkTable(int report)
{
  // Tests the member instead of calling temp(), which would create a folder and database just to
  // find nothing to drop.
  if (!temp_.isValid()) {
    return; // no work table was made in this call
  }
  const QString name = QStringLiteral("spr%1").arg(report);
  if (DefinitionTableExists(temp_, name)) {
    RunSql(temp_, QStringLiteral("DROP TABLE \"%1\"").arg(name));
  }
}

void TDmM::wireRules()
{
  using namespace Internal::UdmMImpl;
  spr_->events.beforePost = [](DataSet& ds) {
    if (ds.state() == DataSetState::Insert) {
      ds.fieldByName(QStringLiteral("N"))->setAsInteger(CallContext().ReportGroup);
    }
  };
  spr_->events.afterPost = [this](DataSet& ds) {
    const int report = ds.fieldByName(QStringLiteral("Spr"))->asInteger();
    // Counts in the table itself, for the report just posted, so a report that already has field
    // rows keeps them and later posts add nothing.
    QSqlQuery q = RunSql(sprdll_, QStringLiteral("SELECT COUNT(*) FROM \"sprf\" WHERE \"Spr\" = ?"), {report});
    if (q.next() && q.value(0).toInt() == 0) {
      addSourceFields(report);
      for (auto& view : details_) {
        if (view->tableName == QLatin1String("sprf") && view->active()) {
          view->requery();
        }
      }
    }
  };
  // The report's rows, file and work table go once its header row is gone:
  // a deletion that fails leaves the report whole.
  spr_->events.beforeDelete = [this](DataSet& ds) {
    deleting_ = true;
    // The key is noted now because the row can no longer be read in afterDelete.
    deletedReport_ = ds.fieldByName(QStringLiteral("Spr"))->asInteger();
  };
  spr_->events.afterDelete = [this](DataSet&) {
    struct Done {
      TDmM* dm;
      ~Done() { dm->deleting_ = false; }
    } done{this};
    deleteReportRows(deletedReport_);
    // The detail rows were deleted by direct SQL, so every view, bound or not, is read again.
    for (auto& t : details_) {
      t->requery();
    }
  };
  spr_->events.afterScroll = [this](DataSet&) { reloadTunes(); };

  SqlTableDataSet* sprf = table(QStringLiteral("sprf"));
  // These rules sit on the view named "sprf" alone; rows added or deleted through sprf1 or sprf2
  // do not pass them.
  sprf->events.onNewRecord = [this](DataSet& ds) {
    ds.fieldByName(QStringLiteral("New"))->setAsInteger(2);
    ds.fieldByName(QStringLiteral("Ft"))->setAsInteger(10);
    ds.fieldByName(QStringLiteral("V"))->setAsInteger(1);
    if (spr_->active() && !spr_->isEmpty()) {
      DropWorkTable(spr_->fieldByName(QStringLiteral("Spr"))->asInteger());
    }
  };
  auto nameWhenEmpty = [](const char* prefix, const char* key) {
    return [prefix, key](DataSet& ds) {
      Field* fn = ds.fieldByName(QStringLiteral("Fn"));
      // Runs after the post and posts once more: key 41 with an empty Fn becomes "pf41". Fn is
      // then filled, so a repeated run of the rule stops here.
      if (fn->asString().trimmed().isEmpty()) {
        ds.edit();
        fn->setAsString(QLatin1String(prefix) + ds.fieldByName(QLatin1String(key))->asString());
        ds.post();
      }
    };
  };
  sprf->events.afterPost = nameWhenEmpty("pf", "Sprf");
  sprf->events.beforeDelete = [this](DataSet& ds) {
    // The exception cancels the deletion before the row or the work table is touched.
    if (ds.fieldByName(QStringLiteral("New"))->asInteger() != 2) {
      throw EAbortQor();
    }
    DropWorkTable(ds.fieldByName(QStringLiteral("Spr"))->asInteger());
  };
  table(QStringLiteral("sprgf"))->events.afterPost = nameWhenEmpty("pg", "Sprgf");
  table(QStringLiteral("sprp"))->events.onNewRecord = [](DataSet& ds) {
    ds.fieldByName(QStringLiteral("Usl"))->setAsInteger(1);
  };
  // A change made through one view of a table shows in its other views.
  for (auto& view : details_) {
    SqlTableDataSet* changed = view.get();
    // Wraps a rule that is already set, holding a copy of it because the event is then
    // overwritten. The rule runs first, so the other views already read a name it has filled in.
    auto refresh = [this, changed](const DataSetNotify& rule) {
      return [this, changed, rule](DataSet& ds) {
        if (rule) {
          rule(ds);
        }
        for (auto& other : details_) {
          if (other.get() != changed && other->active()
              && other->tableName.compare(changed->tableName, Qt::CaseInsensitive) == 0) {
            other->requery();
          }
        }
      };
    };
    // The wrapping has to stay after all the assignments above; a rule assigned later would
    // replace the wrapper and the other views would go stale.
    view->events.afterPost = refresh(view->events.afterPost);
    view->events.afterDelete = refresh(view->events.afterDelete);
  }
}

void TDmM::addSourceFields(int report)
{
  DataSet* source = CallContext().SourceDataSet;
  if (!source) {
    return;
  }
  int np = 0;
  for (int i = 0; i < source->fieldCount(); ++i) {
    const Field* f = source->field(i);
    if (!f->visible) {
      continue;
    }
    // Counted before the type is checked, so numbers may have gaps: visible date, unsupported and
    // text fields give rows with Np 1 and 3.
    ++np;
    const int ft = ReportFieldTypeCode(f->dataType());
    if (ft == 0) {
      continue;
    }
    // A text field (7) stores its data size, the others their display width; a format is kept for
    // dates (5) and floats (10) and is null otherwise.
    const QVariant width = ft == 7 ? f->size() : f->displayWidth();
    const QVariant format = ft == 5 || ft == 10 ? QVariant(f->displayFormat) : QVariant();
    RunSql(sprdll_,
           QStringLiteral("INSERT INTO \"sprf\" (\"Spr\", \"Np\", \"V\", \"Fn\", \"Ft\", \"Dl\", \"Dw\", \"Df\", \"New\") "
                          "VALUES (?, ?, 1, ?, ?, ?, ?, ?, 1)"),
           {report, np, f->fieldName(), ft, f->displayLabel(), width, format});
  }
}

void TDmM::deleteReportRows(int report)
{
  // The nine deletions are committed together. The file and the work table follow the commit, so
  // they remain if a deletion throws.
  SqlTransaction transaction(sprdll_);
  for (const char* t : {"sprf", "sprg", "sprgf", "spru", "sprp", "spro", "sprgo", "sprgro", "sprxls"}) {
    RunSql(sprdll_, QStringLiteral("DELETE FROM \"%1\" WHERE \"Spr\" = ?").arg(QLatin1String(t)), {report});
  }
  transaction.commit();
  const QString ini = QDir(CallContext().DefinitionsFolder).filePath(QStringLiteral("Spravka%1.ini").arg(report));
  if (QFile::exists(ini)) {
    RemoveKeptFile(ini, TKeptFileOwner::AnyUser);
  }
  DropWorkTable(report);
}

// ---- Tunes: spr.Tools of the current report, one name=value line per key.

void TDmM::reloadTunes()
{
  tunes_.clear();
  if (!spr_ || !spr_->active() || spr_->isEmpty()) {
    return;
  }
  const QString text = spr_->fieldByName(QStringLiteral("Tools"))->asString();
  // Accepts all three line endings and drops blank lines; storeTunes writes the lines back joined
  // by CR LF.
  tunes_ = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
}

void TDmM::storeTunes()
{
  if (!spr_ || !spr_->active() || spr_->isEmpty()) {
    throw EQorException(QStringLiteral("Няма избрана справка!"));
  }
  // A row already being edited or inserted is not put into edit again; the post then also saves
  // its other pending changes.
  if (spr_->state() == DataSetState::Browse) {
    spr_->edit();
  }
  spr_->fieldByName(QStringLiteral("Tools"))->setAsString(tunes_.join(QStringLiteral("\r\n")));
  spr_->post();
}

int TDmM::tuneLine(const QString& name) const
{
  for (int i = 0; i < tunes_.size(); ++i) {
    if (tunes_.at(i).section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  return -1;
}

QVariant TDmM::GetTune(const QString& name) const
{
  const int line = tuneLine(name);
  if (line < 0) {
    return QVariant();
  }
  const QString value = tunes_.at(line).section(QLatin1Char('='), 1);
  // An empty value reads like a missing key, and no defaults apply here: without a RowCount line
  // the result is null, not 80. Digits come back as an integer, so "007" gives 7.
  if (value.isEmpty()) {
    return QVariant();
  }
  bool ok = false;
  const int number = value.toInt(&ok);
  return ok ? QVariant(number) : QVariant(value);
}

void TDmM::SetTune(const QString& name, const QVariant& value)
{
  // Starts from the stored text, so the change is made to the current row's lines and not to an
  // older cached copy.
  reloadTunes();
  if (tuneLine(name) < 0) {
    // A new key is first stored with an empty value, so setting it posts the row twice.
    AddTune(name);
  }
  const int line = tuneLine(name);
  if (line < 0) {
    return;
  }
  // A null value removes the line. Otherwise the key keeps its stored spelling: setting
  // "uppercase" to true turns "UpperCase=0" into "UpperCase=-1".
  if (value.isNull() || !value.isValid()) {
    tunes_.removeAt(line);
  } else {
    tunes_[line] = tunes_.at(line).section(QLatin1Char('='), 0, 0) + QLatin1Char('=')
                   + Internal::UdmMImpl::tuneText(value);
  }
  storeTunes();
}

void TDmM::AddTune(const QString& name)
{
  // An existing key is reported to the user and its value stays unchanged, with nothing posted.
  if (tuneLine(name) >= 0) {
    MessageDlgQor(QStringLiteral("Key \"%1\" alredy exists!").arg(name), mtError, mbOK, 0);
    return;
  }
  tunes_ << name + QLatin1Char('=');
  storeTunes();
}

void TDmM::DeleteTune(const QString& name)
{
  const int line = tuneLine(name);
  // Deleting a key that has no line posts nothing and raises no error.
  if (line >= 0) {
    tunes_.removeAt(line);
    storeTunes();
  }
}

bool TDmM::HasTune(const QString& name) { return tuneLine(name) >= 0; }
