#pragma once
// A test host for the tool bars and the desktop: a main window whose actions
// (object names as their names, categories in the property "category") record
// each run, with the tool-bar panel and the desktop on it, over the host
// tables on SQLite and PostgreSQL. Documents are written with doc() and bar().

#include "HostDbFixture.h"

#include "GlobalUMessages.h"
#include "QorDesktopU.h"
#include "QorToolBarDocU.h"
#include "QorToolBarU.h"
#include "QorXmlNode.h"
#include "ToolBarHostLayer.h"

#include <QAction>
#include <QMainWindow>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

class ToolBarHostBase : public HostDb {
protected:
  void SetUp() override
  {
    HostDb::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    OperatorID = 5;
    PacketID = 1;
    window = std::make_unique<QMainWindow>();
    auto* central = new QWidget(window.get());
    auto* layout = new QVBoxLayout(central);
    panel = new TQorToolBar(central);
    desktop = new TQorDesktop(central);
    layout->addWidget(panel);
    layout->addWidget(desktop, 1);
    window->setCentralWidget(central);
    const std::pair<const char*, const char*> actions[] = {
        {"ActA", "Файл"}, {"ActB", "Файл"}, {"ActC", "Справки"}, {"ActD", "Справки"}, {"ActClose", "Файл"}};
    for (const auto& [name, category] : actions) {
      QPixmap pm(16, 16);
      pm.fill(Qt::darkCyan);
      auto* a = new QAction(QIcon(pm), QStringLiteral(" Действие %1 ").arg(QString::fromLatin1(name).mid(3)),
                            window.get());
      a->setObjectName(QString::fromLatin1(name));
      a->setProperty("category", QString::fromUtf8(category));
      QObject::connect(a, &QAction::triggered, a, [this, a] { ran << a->objectName(); });
    }
    panel->ActionManager = window.get();
    panel->QorDesktop = desktop;
  }
  void TearDown() override
  {
    ScriptedAnswers::clear();
    window.reset();
    HostDb::TearDown();
  }

  QAction* action(const char* name) const { return window->findChild<QAction*>(QString::fromLatin1(name)); }
  QString stored(int key) const
  {
    return scalar(pack(), QStringLiteral("SELECT Description FROM OpSet_ToolBar WHERE ID__Operator = ?"), {key})
        .toString();
  }
  bool hasRow(int key) const
  {
    return scalar(pack(), QStringLiteral("SELECT COUNT(*) FROM OpSet_ToolBar WHERE ID__Operator = ?"), {key})
               .toInt() == 1;
  }
  // An element: name, its items ("-" a separator) and further attributes.
  static QString bar(const QString& name, const QStringList& items, const QString& attributes = QString())
  {
    QString children;
    for (const QString& item : items)
      children += item == QLatin1String("-") ? QStringLiteral("<Separator/>") : QStringLiteral("<%1/>").arg(item);
    return QStringLiteral("<ToolBar Name=\"%1\" %2>%3</ToolBar>").arg(name, attributes, children);
  }
  static QString page(const QString& name, const QStringList& items, const QString& attributes = QString())
  {
    return bar(name, items, QStringLiteral("ShowBand=\"False\" ShowDesk=\"True\" ") + attributes);
  }
  static QString doc(const QStringList& elements)
  {
    return QStringLiteral("<QorToolBar>") + elements.join(QString()) + QStringLiteral("</QorToolBar>");
  }
  // The items of the named element of a stored text.
  static QStringList itemsOf(const QString& text, const QString& name)
  {
    const auto root = QorToolBarDoc::Parse(text);
    const QorXmlNode* e = QorToolBarDoc::FindElement(*root, name);
    return e ? QorToolBarDoc::Items(*e) : QStringList{QStringLiteral("<missing>")};
  }
  QStringList barCaptions() const
  {
    QStringList names;
    for (QToolBar* b : panel->bars())
      names << b->windowTitle();
    return names;
  }
  QStringList tabCaptions() const
  {
    QStringList names;
    if (QTabWidget* t = desktop->PageControl())
      for (int i = 0; i < t->count(); ++i)
        names << t->tabText(i);
    return names;
  }

  std::unique_ptr<QMainWindow> window;
  TQorToolBar* panel = nullptr;
  TQorDesktop* desktop = nullptr;
  QStringList ran;
};

// The cases run on SQLite and PostgreSQL.
using ToolBarHost = OnBothDrivers<ToolBarHostBase>;
