/*
 * Builds the context menu of a line edit: two items pass a data set to a replaceable chooser, and
 * a variables submenu writes the picked name straight into the edit. The chooser is one function
 * object shared by all these menus and looked up when an item is triggered, so replacing it also
 * affects menus built earlier.
 */
#include "TemplateCodesMenu.h"

#include "DesignerChoosers.h"
#include "LumenoModule.h"

#include <QLineEdit>
#include <QMenu>

namespace Internal::TemplateCodesMenuImpl {
// The designer's field and parameter chooser unless replaced.
TTemplateCodesChooser& chooser()
{
  // Constructed on the first call, so a replacement can be installed even while other static
  // objects are still being initialised.
  static TTemplateCodesChooser c = [](DataSet* ds, int kind, const QString& categories, QLineEdit* target) {
    ChooseFieldsOrParams(ds, kind, target, categories);
  };
  return c;
}
} // namespace Internal::TemplateCodesMenuImpl

TTemplateCodesChooser SetTemplateCodesChooser(TTemplateCodesChooser chooser)
{
  // Copied before the assignment, because chooser() gives a reference to the very object that is
  // overwritten next.
  TTemplateCodesChooser previous = Internal::TemplateCodesMenuImpl::chooser();
  Internal::TemplateCodesMenuImpl::chooser() = std::move(chooser);
  return previous;
}

QMenu* AttachTemplateCodesMenu(QLineEdit* edit, DataSet* master, DataSet* params, const QString* fieldCategoriesXML,
                               bool withVariables)
{
  auto* menu = new QMenu(edit);
  menu->setObjectName(edit->objectName() + QStringLiteral("Menu"));
  // Holds the pointer to the categories text and reads it at each click, so a later change of that
  // text is seen; a null pointer passes an empty text.
  auto choose = [edit, fieldCategoriesXML](DataSet* ds, int kind) {
    if (const TTemplateCodesChooser& c = Internal::TemplateCodesMenuImpl::chooser())
      c(ds, kind, fieldCategoriesXML ? *fieldCategoriesXML : QString(), edit);
  };
  QAction* fields = menu->addAction(QStringLiteral("Полета"));
  fields->setObjectName(QStringLiteral("NFields"));
  QObject::connect(fields, &QAction::triggered, edit, [choose, master] { choose(master, 0); });
  QAction* parameters = menu->addAction(QStringLiteral("Параметри"));
  parameters->setObjectName(QStringLiteral("NParams"));
  QObject::connect(parameters, &QAction::triggered, edit, [choose, params] { choose(params, 1); });
  if (withVariables) {
    QMenu* variables = menu->addMenu(QStringLiteral("Променливи"));
    variables->setObjectName(QStringLiteral("NVariables"));
    // The connection state is taken once, while the menu is built. An empty name inserts nothing,
    // so a selection in the edit survives; a name Total gives V.Total.V.
    FillVariablesMenu(variables, LumenoHaveConnection(), [edit](int tag) {
      const QString name = GetVariableNameForMenuItem(edit, tag);
      if (!name.isEmpty())
        InsertTextAtCaret(edit, QStringLiteral("V.") + name + QStringLiteral(".V"));
    });
  }
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(edit, &QWidget::customContextMenuRequested, menu,
                   [edit, menu](const QPoint& at) { menu->popup(edit->mapToGlobal(at)); });
  return menu;
}
