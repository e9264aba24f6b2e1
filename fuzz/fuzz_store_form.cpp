// The form-state store: a stored text of any kind loaded onto a form with a
// control of each stored kind. The first byte picks the kind, the rest is
// the stored text.
#include "FuzzSupport.h"
#include "GlobalVariablesU.h"
#include "QorException.h"
#include "StoreForm.h"
#include "StoreFormDB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

struct Form {
  QWidget window;
  TStoreForm* store = nullptr;
  Form()
  {
    window.resize(400, 300);
    auto* layout = new QVBoxLayout(&window);
    // The layout already belongs to window, so addWidget makes window the parent and owner of each
    // control.
    auto add = [&](QWidget* w, const char* name) {
      w->setObjectName(QString::fromLatin1(name));
      layout->addWidget(w);
    };
    add(new QCheckBox(QStringLiteral("A")), "chbA");
    add(new QRadioButton(QStringLiteral("R")), "rbA");
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    add(combo, "cbMonth");
    add(new QLineEdit, "edName");
    auto* splitter = new QSplitter;
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    add(splitter, "spl1");
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("1"));
    tabs->addTab(new QWidget, QStringLiteral("2"));
    add(tabs, "pcPages");
    store = new TStoreForm(&window);
  }
};

} // namespace

// The form and its in-memory database are built once and reused. Each input then overwrites the
// stored text of one kind and loads the form from the store, so the text takes the same path as
// saved state.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  static Form* form = nullptr;
  static QSqlDatabase db;
  if (!form) {
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz-store"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    CreateStoreFormTables(db);
    PackAdoConnection = db;
    form = new Form;
    // The UPDATE below changes only rows that exist, so without this Save no input would reach
    // Load.
    form->store->Save(7); // one row per kind
  }
  // An empty input has no kind byte, and size - 1 would wrap around to a huge length.
  if (size == 0)
    return 0;
  QSqlQuery q(db);
  q.prepare(QStringLiteral("UPDATE \"OpSet_StoreFormDet\" SET \"Info\" = ? WHERE \"Kind\" = ?"));
  q.addBindValue(FuzzSupport::text(data + 1, size - 1));
  // The remainder turns any byte into a number from 0 to SaveOptionCount - 1.
  q.addBindValue(int(data[0] % SaveOptionCount));
  q.exec();
  try {
    form->store->Load(7);
  } catch (const EQorException&) {
  }
  return 0;
}
