/*
 * Saves and restores a window's state in two places: geometry through an ini file, control state
 * as texts in a master and a detail table of an SQLite database. Load and Save open a short-lived
 * connection, find the master row by operator and form key, then pass each selected kind through
 * ApplyInfo or BuildInfo in one fixed order. The tables are reached only once a program folder is
 * set; without it just the geometry is handled and the result is false. An event filter meanwhile
 * records the sizes of visible splitter panes, so that a pane hidden later still has a size to
 * store.
 */
#include "LegacyStoreForm.h"

#include "LegacyStoreFormIni.h"
#include "StoreForm.h"

#include "GlobalUFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace Internal::LegacyStoreForm {

const char* const kProgramFolderProperty = "harvaneLegacyStoreProgramFolder";

// A function-local static is built on first use, so the folder can be set from other static
// initialisers too. Each library that links this code has its own instance.
QString& programFolderOverride()
{
  static QString folder;
  return folder;
}

// Table names cannot be bound as SQL parameters, so they are put into the statement text as quoted
// identifiers. An inner quote is doubled: a"b becomes "a""b".
QString quoted(const QString& identifier)
{
  QString q = identifier;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// The kinds kept in the detail table, in the order they are applied and written.
const Legacy::TSaveOption TableKinds[] = {Legacy::soSplitters,    Legacy::soFields,         Legacy::soCheckBoxses,
                                          Legacy::soRadioGroups,  Legacy::soRadioButtons,   Legacy::soPageControls,
                                          Legacy::soDateTime,     Legacy::soComboBox,       Legacy::soFindFirstNextAdv,
                                          Legacy::soDialogs};

// These texts are stored in KindComponent, so changing one cuts existing rows off from their kind.
// Load compares them in lower case, while writeDetail compares them exactly as spelled here.
QString kindName(Legacy::TSaveOption kind)
{
  switch (kind) {
  case Legacy::soForm: return QStringLiteral("Form");
  case Legacy::soSplitters: return QStringLiteral("Splitters");
  case Legacy::soFields: return QStringLiteral("Fields");
  case Legacy::soCheckBoxses: return QStringLiteral("CheckBoxses");
  case Legacy::soRadioGroups: return QStringLiteral("RadioGroups");
  case Legacy::soRadioButtons: return QStringLiteral("RadioButtons");
  case Legacy::soPageControls: return QStringLiteral("PageControls");
  case Legacy::soDateTime: return QStringLiteral("DateTime");
  case Legacy::soComboBox: return QStringLiteral("ComboBox");
  case Legacy::soFindFirstNextAdv: return QStringLiteral("FindFirstNextAdv");
  case Legacy::soDialogs: return QStringLiteral("Dialogs");
  }
  return QString();
}

// The detail row for the OnSave and OnLoad list, which has no TSaveOption bit of its own.
const QString OtherKind = QStringLiteral("Other");

// One connection to the program folder's data.sqlite for the length of a call.
class Database {
public:
  // The random suffix keeps connections apart when calls overlap: addDatabase with a name already
  // in use would replace the existing connection.
  Database() : name_(QStringLiteral("LegacyStoreForm_") + QUuid::createUuid().toString(QUuid::Id128))
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    // Without a program folder nothing is opened (and nothing written):
    // the tables never go next to the executable.
    const QString folder = Legacy::TStoreForm::ProgramFolder();
    // ok_ stays false both when the folder is unset or absent and when opening fails; callers test
    // ok() before they touch the tables.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
      db.setDatabaseName(QDir(folder).filePath(QStringLiteral("data.sqlite")));
      ok_ = db.open();
    }
  }
  ~Database()
  {
    {
      // The inner block ends the life of this handle before removeDatabase, which expects no
      // handle or query on the connection to be left. For the same reason callers declare their
      // queries after the Database object, so that they are destroyed first.
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  // A copy would share the connection name, and the first destructor to run would remove the
  // connection under the other.
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  bool ok() const { return ok_; }
  QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
  // SQLite treats table names without regard to case, so a stored "formpos1" has to count as
  // "FormPos1"; otherwise the create statement would fail on an existing table.
  bool hasTable(const QString& table) const
  {
    const QStringList tables = db().tables();
    for (const QString& t : tables) {
      if (t.compare(table, Qt::CaseInsensitive) == 0) {
        return true;
      }
    }
    return false;
  }
  // Values are bound to the ? marks in list order; false covers a statement that cannot be
  // prepared as well as one that fails to run.
  bool exec(const QString& sql, const QVariantList& values = {}) const
  {
    QSqlQuery q(db());
    if (!q.prepare(sql)) {
      return false;
    }
    for (const QVariant& v : values) {
      q.addBindValue(v);
    }
    return q.exec();
  }

private:
  QString name_;
  bool ok_ = false;
};

// Creates just the tables that are absent and leaves existing ones as they are. The two-column key
// of the detail table allows one Info text per form and kind, the rule writeDetail relies on.
bool createTables(const Database& d, const QString& master, const QString& detail)
{
  if (!d.hasTable(master)
      && !d.exec(QStringLiteral("create table ") + quoted(master)
                 + QStringLiteral(" (IDFormPos integer primary key autoincrement, Operator int, FormName char(50))"))) {
    return false;
  }
  if (!d.hasTable(detail)
      && !d.exec(QStringLiteral("create table ") + quoted(detail)
                 + QStringLiteral(" (IDFormPos int, KindComponent varchar(30), Info text,"
                                  " primary key (IDFormPos, KindComponent))"))) {
    return false;
  }
  return true;
}

// The form key must already be cut to 50 characters, as both callers do, or a long key would not
// match its stored form.
std::optional<qint64> masterId(const Database& d, const QString& master, int operatorId, const QString& formKey)
{
  QSqlQuery q(d.db());
  q.prepare(QStringLiteral("select IDFormPos from ") + quoted(master)
            + QStringLiteral(" where Operator = ? and FormName = ?"));
  q.addBindValue(operatorId);
  q.addBindValue(formKey);
  if (q.exec() && q.next()) {
    return q.value(0).toLongLong();
  }
  return std::nullopt;
}

// Converts the older one-table layout FormPos into the master and detail tables.
bool convertOldLayout(const Database& d, const QString& master, const QString& detail)
{
  QSqlQuery old(d.db());
  if (!old.exec(QStringLiteral("select Operator, FormName, Splitters, FieldPos, CheckBoxses, RadioGroups,"
                               " RadioButtons, PageControls from \"FormPos\""))) {
    return false;
  }
  // The order must follow the select list from its third column on, since the loop below reads
  // column 2 + k for kinds[k]. The old FieldPos column becomes the kind Fields.
  const QString kinds[] = {QStringLiteral("Splitters"),   QStringLiteral("Fields"),       QStringLiteral("CheckBoxses"),
                           QStringLiteral("RadioGroups"), QStringLiteral("RadioButtons"), QStringLiteral("PageControls")};
  while (old.next()) {
    // The old key has no separator, so "@" goes in before its last character: "TOrders3" becomes
    // "TOrders@3", the shape FormKey builds.
    QString key = old.value(1).toString();
    if (!key.isEmpty()) {
      key.insert(key.size() - 1, QLatin1Char('@'));
    }
    QSqlQuery ins(d.db());
    ins.prepare(QStringLiteral("insert into ") + quoted(master) + QStringLiteral(" (Operator, FormName) values (?, ?)"));
    ins.addBindValue(old.value(0));
    ins.addBindValue(key);
    if (!ins.exec()) {
      return false;
    }
    // IDFormPos is an autoincrement integer key, so the last insert id is the new master row's
    // number and links the detail rows to it.
    const qint64 id = ins.lastInsertId().toLongLong();
    for (int k = 0; k < 6; ++k) {
      const QString text = old.value(2 + k).toString();
      // Empty texts get no row, the same rule writeDetail keeps. A failed insert gives false, and
      // Load then rolls the whole conversion back.
      if (!text.isEmpty()
          && !d.exec(QStringLiteral("insert into ") + quoted(detail)
                         + QStringLiteral(" (IDFormPos, KindComponent, Info) values (?, ?, ?)"),
                     {id, kinds[k], text})) {
        return false;
      }
    }
  }
  return true;
}

// Writes one detail row: replaces it, deletes it when the text is empty, appends when missing.
bool writeDetail(const Database& d, const QString& detail, qint64 id, const QString& kind, const QString& info)
{
  QSqlQuery q(d.db());
  q.prepare(QStringLiteral("select count(*) from ") + quoted(detail)
            + QStringLiteral(" where IDFormPos = ? and KindComponent = ?"));
  q.addBindValue(id);
  q.addBindValue(kind);
  if (!q.exec() || !q.next()) {
    return false;
  }
  const bool exists = q.value(0).toInt() > 0;
  if (exists && info.isEmpty()) {
    return d.exec(QStringLiteral("delete from ") + quoted(detail) + QStringLiteral(" where IDFormPos = ? and KindComponent = ?"),
                  {id, kind});
  }
  if (exists) {
    return d.exec(QStringLiteral("update ") + quoted(detail)
                      + QStringLiteral(" set Info = ? where IDFormPos = ? and KindComponent = ?"),
                  {info, id, kind});
  }
  // No row and no text is already the wanted state, so it counts as success.
  if (info.isEmpty()) {
    return true;
  }
  return d.exec(QStringLiteral("insert into ") + quoted(detail)
                    + QStringLiteral(" (IDFormPos, KindComponent, Info) values (?, ?, ?)"),
                {id, kind, info});
}

} // namespace Internal::LegacyStoreForm

namespace Legacy {

// The filter on the owner matters because splitters are often created after this object; the scan
// here finds only those that exist already.
TStoreForm::TStoreForm(QWidget* owner) : QObject(owner)
{
  if (owner) {
    owner->installEventFilter(this);
  }
  watchSplitterPanes();
}

// Can be called repeatedly: the property on each pane marks it as seen, so a later scan handles
// just the new ones. The size is taken at once as well, because a pane already on the screen may
// send no further resize before it is hidden.
void TStoreForm::watchSplitterPanes()
{
  QWidget* f = form();
  if (!f) {
    return;
  }
  for (QSplitter* sp : f->findChildren<QSplitter*>()) {
    for (int i = 0; i < sp->count(); ++i) {
      QWidget* pane = sp->widget(i);
      if (pane && !pane->property(kPaneWatched).toBool()) {
        pane->setProperty(kPaneWatched, true);
        pane->installEventFilter(this);
        rememberPaneSize(pane);
      }
    }
  }
}

void TStoreForm::rememberPaneSize(QWidget* pane)
{
  // Only a pane on the screen has a size worth keeping: a hidden pane is
  // squeezed to nothing by its splitter.
  if (pane->isVisible() && pane->width() > 0 && pane->height() > 0) {
    pane->setProperty(kPaneVisibleSize, pane->size());
  }
}

// Tests isHidden rather than isVisible, so a pane that was not itself hidden gives its current
// size even while the window is not on the screen. A pane last shown at 240 by 300 and then hidden
// still gives 240 by 300.
QSize TStoreForm::PaneSize(const QWidget* pane)
{
  if (!pane->isHidden()) {
    return pane->size();
  }
  const QVariant kept = pane->property(kPaneVisibleSize);
  return kept.isValid() ? kept.toSize() : QSize();
}

// Only observes: the base class result lets the events go on to their widgets. The owner's Show
// and Polish trigger a new scan for panes added since the constructor ran.
bool TStoreForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == parent() && (event->type() == QEvent::Show || event->type() == QEvent::Polish)) {
    watchSplitterPanes();
  } else if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
    // The filter also sits on the owner, whose own resizes arrive here; the property lets only
    // watched panes through.
    if (auto* pane = qobject_cast<QWidget*>(watched); pane && pane->property(kPaneWatched).toBool()) {
      rememberPaneSize(pane);
    }
  }
  return QObject::eventFilter(watched, event);
}

// Null when the parent is not a top-level window, for example when the form is embedded in another
// widget. Load and Save then give false, and FormKey gives an empty text.
QWidget* TStoreForm::form() const
{
  auto* w = qobject_cast<QWidget*>(parent());
  return (w && w->isWindow()) ? w : nullptr;
}

// Every library that shows windows links its own copy of this store: the
// folder is also kept as a property of the application object, which all
// copies share, so a window of a library loaded by name finds the folder the
// main program set at start-up.
void TStoreForm::SetProgramFolder(const QString& folder)
{
  // Before the application object exists only this static takes the folder, and other copies do
  // not see it.
  Internal::LegacyStoreForm::programFolderOverride() = folder;
  if (QCoreApplication* app = QCoreApplication::instance())
    app->setProperty(Internal::LegacyStoreForm::kProgramFolderProperty, folder);
}

QString TStoreForm::ProgramFolder()
{
  // This copy's own folder wins over the shared property. The result is empty when neither is set,
  // which Database takes as no tables.
  const QString& own = Internal::LegacyStoreForm::programFolderOverride();
  if (!own.isEmpty())
    return own;
  const QCoreApplication* app = QCoreApplication::instance();
  return app ? app->property(Internal::LegacyStoreForm::kProgramFolderProperty).toString() : QString();
}

QString TStoreForm::ConfigFolder()
{
  const QString env = qEnvironmentVariable("HARVANE_CONFIG_DIR");
  if (!env.isEmpty()) {
    return env;
  }
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Harvane");
}

QString TStoreForm::FormKey() const
{
  QWidget* f = form();
  if (!f) {
    return QString();
  }
  // With a class name "Orders::TOrderForm" and no Tag property the key is "TOrderForm@0". A name
  // without a colon is kept whole, since lastIndexOf gives -1 and mid then starts at 0.
  QString cls = QString::fromLatin1(f->metaObject()->className());
  cls = cls.mid(cls.lastIndexOf(QLatin1Char(':')) + 1);
  return cls + QLatin1Char('@') + QString::number(f->property("Tag").toInt());
}

QString TStoreForm::IniPath() const
{
  if (IniName.contains(QLatin1Char('/')) || IniName.contains(QLatin1Char('\\'))) {
    return IniName;
  }
  return QDir(ConfigFolder()).filePath(IniName + QStringLiteral(".ini"));
}

// Splits at the first question mark: "Main?Orders" gives IniName "Main" and TableNames "Orders",
// while "Dravo_SF" sets both. The names stay set for later Load, Save and ClearStore calls.
void TStoreForm::setNames(const QString& names)
{
  const qsizetype q = names.indexOf(QLatin1Char('?'));
  IniName = q >= 0 ? names.left(q) : names;
  TableNames = q >= 0 ? names.mid(q + 1) : names;
}

bool TStoreForm::LoadByName(int operatorId, const QString& names)
{
  setNames(names);
  return Load(operatorId);
}

bool TStoreForm::SaveByName(int operatorId, const QString& names)
{
  setNames(names);
  return Save(operatorId);
}

// Requires a non-null form(), which Load checks first. Zero stands for a value not stored, so each
// one falls back by itself: with Width 800 and no Height, the window gets 800 by its present
// height.
void TStoreForm::loadGeometry(int operatorId)
{
  QWidget* f = form();
  const TStoreIniFile ini(IniPath());
  const QString section = QString::number(operatorId);
  const QString key = FormKey();
  const int w = ini.ReadInteger(section, key + QStringLiteral("Width"), 0);
  const int h = ini.ReadInteger(section, key + QStringLiteral("Height"), 0);
  const int left = ini.ReadInteger(section, key + QStringLiteral("Left"), 0);
  const int top = ini.ReadInteger(section, key + QStringLiteral("Top"), 0);
  f->resize(w != 0 ? w : f->width(), h != 0 ? h : f->height());
  // Without a stored place the form opens in the centre of the screen.
  if (left != 0 || top != 0) {
    // A single zero coordinate keeps the present one: Left 120 with Top 0 moves the form to x 120
    // and leaves y alone.
    const QPoint place = StoredFormPlace(*f);
    PlaceForm(*f, QPoint(left != 0 ? left : place.x(), top != 0 ? top : place.y()));
  } else {
    CentreUnplacedForm(*f);
  }
  // Maximising comes after size and place, so the window has a normal geometry to go back to. Any
  // stored state other than 1 clears a minimised, maximised or full-screen state.
  if (ini.ReadInteger(section, key + QStringLiteral("State"), 0) == 1) {
    f->setWindowState(f->windowState() | Qt::WindowMaximized);
  } else if (f->windowState() != Qt::WindowNoState) {
    f->setWindowState(Qt::WindowNoState);
  }
}

void TStoreForm::saveGeometry(int operatorId)
{
  QWidget* f = form();
  TStoreIniFile ini(IniPath());
  const QString section = QString::number(operatorId);
  const QString key = FormKey();
  // A maximised window writes only its state, so the normal size and place from an earlier save
  // remain in the ini.
  if (f->isMaximized()) {
    ini.WriteInteger(section, key + QStringLiteral("State"), 1);
  } else {
    ini.WriteInteger(section, key + QStringLiteral("State"), 0);
    ini.WriteInteger(section, key + QStringLiteral("Width"), f->width());
    ini.WriteInteger(section, key + QStringLiteral("Height"), f->height());
    const QPoint place = StoredFormPlace(*f);
    ini.WriteInteger(section, key + QStringLiteral("Left"), place.x());
    ini.WriteInteger(section, key + QStringLiteral("Top"), place.y());
    ini.DeleteKey(section, key);
  }
  ini.Save();
}

bool TStoreForm::Load(int operatorId)
{
  using namespace Internal::LegacyStoreForm;
  if (!form()) {
    return false;
  }
  // Picks up panes created between the constructor and this call.
  watchSplitterPanes();
  try {
    const Database d;
    if (!d.ok()) {
      if (SaveOptions & (1u << soForm)) {
        loadGeometry(operatorId);
      }
      return false;
    }
    const QString master = TableNames;
    const QString detail = TableNames + QStringLiteral("Det");
    // Conversion runs only while one of the new tables is absent, so finished tables are not
    // filled twice. Creating and filling share a transaction: after a failure both are undone and
    // the table check below gives false.
    if (d.hasTable(QStringLiteral("FormPos")) && !(d.hasTable(master) && d.hasTable(detail))) {
      if (!d.db().transaction()) {
        return false;
      }
      if (createTables(d, master, detail) && convertOldLayout(d, master, detail)) {
        d.db().commit();
      } else {
        d.db().rollback();
      }
    }
    // Geometry comes before the table kinds, so splitter panes are restored in a window that
    // already has its stored size.
    if (SaveOptions & (1u << soForm)) {
      loadGeometry(operatorId);
    }
    if (!d.hasTable(master) || !d.hasTable(detail)) {
      return false;
    }
    // The cut to 50 matches the FormName column and the key Save writes.
    const std::optional<qint64> id = masterId(d, master, operatorId, FormKey().left(50));
    // No row for this operator and form, as on a first run, counts as success; OnLoad is not
    // called then.
    if (!id) {
      return true;
    }
    QSqlQuery q(d.db());
    q.prepare(QStringLiteral("select KindComponent, Info from ") + quoted(detail) + QStringLiteral(" where IDFormPos = ?"));
    q.addBindValue(*id);
    if (!q.exec()) {
      return false;
    }
    // Keys are lower-cased on both sides, so rows match their kind whatever case they were stored
    // in.
    QMap<QString, QString> infos;
    while (q.next()) {
      infos.insert(q.value(0).toString().toLower(), q.value(1).toString());
    }
    // A kind without a stored row or outside SaveOptions is skipped. The first text that cannot be
    // applied ends the load with false, while kinds applied before it stay applied.
    for (TSaveOption kind : TableKinds) {
      const auto it = infos.constFind(kindName(kind).toLower());
      if ((SaveOptions & (1u << kind)) && it != infos.cend() && !ApplyInfo(kind, *it)) {
        return false;
      }
    }
    if (OnLoad) {
      // Without an Other row the hook still runs and gets the list as it stands from before.
      const auto it = infos.constFind(OtherKind.toLower());
      if (it != infos.cend()) {
        // Save ends each line with a line break, so "a\r\nb\r\n" splits into "a", "b" and an empty
        // last part, which is dropped to get the two lines back.
        other_ = it->split(QStringLiteral("\r\n"));
        if (!other_.isEmpty() && other_.last().isEmpty()) {
          other_.removeLast();
        }
      }
      OnLoad(other_);
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TStoreForm::Save(int operatorId)
{
  using namespace Internal::LegacyStoreForm;
  if (!form()) {
    return false;
  }
  try {
    const Database d;
    const QString master = TableNames;
    const QString detail = TableNames + QStringLiteral("Det");
    if (!d.ok()) {
      // Without the tables the window's place still goes to the ini, as Load reads it.
      if (SaveOptions & (1u << soForm)) {
        saveGeometry(operatorId);
      }
      return false;
    }
    if (!createTables(d, master, detail)) {
      return false;
    }
    if (SaveOptions & (1u << soForm)) {
      saveGeometry(operatorId);
    }
    // From here the master row and its details are written together or not at all; the ini file is
    // outside this transaction.
    if (!d.db().transaction()) {
      return false;
    }
    const QString key = FormKey().left(50);
    std::optional<qint64> id = masterId(d, master, operatorId, key);
    bool ok = true;
    // The first save for this operator and form adds the master row. If the insert fails, ok keeps
    // the id from being used below.
    if (!id) {
      QSqlQuery ins(d.db());
      ins.prepare(QStringLiteral("insert into ") + quoted(master) + QStringLiteral(" (Operator, FormName) values (?, ?)"));
      ins.addBindValue(operatorId);
      ins.addBindValue(key);
      ok = ins.exec();
      id = ins.lastInsertId().toLongLong();
    }
    // Kinds outside SaveOptions keep the rows they had, while a selected kind whose text is empty
    // loses its row in writeDetail. After a failure the remaining kinds are passed over.
    for (TSaveOption kind : TableKinds) {
      if (ok && (SaveOptions & (1u << kind))) {
        ok = writeDetail(d, detail, *id, kindName(kind), BuildInfo(kind));
      }
    }
    if (ok && OnSave) {
      OnSave(other_);
      // An empty list gives an empty text, which deletes the Other row; "a" and "b" become
      // "a\r\nb\r\n", the form Load splits.
      const QString text = other_.isEmpty() ? QString() : other_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
      ok = writeDetail(d, detail, *id, OtherKind, text);
    }
    if (!ok) {
      d.db().rollback();
      return false;
    }
    return d.db().commit();
  } catch (...) {
    return false;
  }
}

// Clears the rows of all operators and forms that share these table names, but keeps the tables
// themselves. The ini file is removed even when the database cannot be opened.
void TStoreForm::ClearStore()
{
  using namespace Internal::LegacyStoreForm;
  try {
    const Database d;
    if (d.ok()) {
      d.exec(QStringLiteral("delete from ") + quoted(TableNames));
      d.exec(QStringLiteral("delete from ") + quoted(TableNames + QStringLiteral("Det")));
    }
  } catch (...) {
  }
  RemoveKeptFile(ConfigFolder() + QLatin1Char('/') + IniName + QStringLiteral(".ini"));
}

} // namespace Legacy
