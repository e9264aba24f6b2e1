#pragma once
// The base of the designer's element dialogs: a dialog owned by the
// designer window that keeps the designer's services (TDesignerContext) for
// its menus, choosers and default positions.
//
// The text menu of the element dialogs (BuildElementTextMenu), in order:
// "Полета", "Параметри", "Променливи", "Функции", the string-function
// submenu "Обработка на низове" at position 4. Every insertion replaces the
// selection of the menu's target (a memo, an edit or a values grid) and
// leaves every other character as it was.

#include "lumeno_global.h"

#include <QDialog>
#include <QString>

#include <functional>

class QMenu;
class TDesignerContext;
class TQorTranslatePanel;

class LUMENO_EXPORT TElementDialog : public QDialog {
  Q_OBJECT
public:
  TElementDialog(TDesignerContext& designer, const QString& objectName, const QString& caption);
  TDesignerContext& Designer() const { return designer_; }

private:
  TDesignerContext& designer_;
};

// The designer of the element dialog that holds widget (widget itself or a
// parent); nullptr when none does.
LUMENO_EXPORT TDesignerContext* DesignerOfWidget(QWidget* widget);

// The template functions of the "Функции" submenu.
enum class TTemplateFunction { InWords, TextTemplate, FormatDate, CyrToLatin, TransXMLwithXSL };

struct TElementMenuOptions {
  // "Транслиране на XML чрез XSL" in the "Функции" submenu.
  bool withXMLTransformation = true;
  // The selected text has its "#lsp" turned into blanks before a function
  // dialog is preset from it (the text box and the new value do; the values
  // grid hands the selection on unchanged).
  bool decodeSelectionBlanks = true;
};

// The template-function dialog of function over the designer's data sets,
// preset from selection when that is a call of it (errors while presetting
// are swallowed). On "Добави" gives the built call (no blanks in it);
// otherwise a null text.
LUMENO_EXPORT QString RunTemplateFunctionDialog(TDesignerContext& designer, QWidget* owner, TTemplateFunction function,
                                                const QString& selection, bool decodeSelectionBlanks);

// The selected text of a memo, an edit or a values grid's open cell editor.
LUMENO_EXPORT QString SelectedTextOf(QWidget* target);

// The text menu over target (a memo, an edit or a values grid), owned by
// target and opened on its context-menu request.
LUMENO_EXPORT QMenu* BuildElementTextMenu(TDesignerContext& designer, QWidget* target,
                                          const TElementMenuOptions& options);

// The panel "превод" that shows the readable form of text() on demand.
LUMENO_EXPORT TQorTranslatePanel* NewTranslatePanel(QWidget* parent, std::function<QString()> text);
