/*
 * Connects the text controls of the element dialogs with the designer's choosers and
 * template-function dialogs. BuildElementTextMenu creates the menu; its function items read the
 * target's selection with SelectedTextOf, run a modal dialog through RunTemplateFunctionDialog,
 * and insertAnswer writes the resulting call back. A null text means "cancelled" along this whole
 * path and leaves the target untouched. The menu handlers keep pointers to the designer and the
 * target, so the designer must outlive the target.
 */
#include "ElementDialog.h"

#include "DesignerChoosers.h"
#include "DesignerContext.h"
#include "PrintCyrToLatinU.h"
#include "PrintFormatDateU.h"
#include "PrintInWordsU.h"
#include "PrintTextFromTemplateU.h"
#include "QorDBGrid.h"
#include "QorStringFuncU.h"
#include "QorTranslatePanel.h"
#include "SetXMLTransfU.h"
#include "TemplateFunctionCalls.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <memory>

// The designer is kept by reference and must outlive the dialog; its window becomes the Qt parent.
TElementDialog::TElementDialog(TDesignerContext& designer, const QString& objectName, const QString& caption)
    : QDialog(designer.DesignerWindow()), designer_(designer)
{
  setObjectName(objectName);
  setWindowTitle(caption);
}

// Starts at widget itself and climbs through parentWidget(), which also crosses window borders, so
// a widget in a dialog opened over an element dialog still finds the designer. The nearest element
// dialog wins, and a null widget gives nullptr.
TDesignerContext* DesignerOfWidget(QWidget* widget)
{
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* dialog = qobject_cast<TElementDialog*>(w))
      return &dialog->Designer();
  return nullptr;
}

namespace Internal::ElementDialogImpl {

// Shared run of the dialogs that offer FillFromCall and BuildCall: preset, show modally, build. A
// cancelled dialog gives a null text, which insertAnswer takes as "change nothing".
template <class Dialog> QString runSimple(Dialog& dialog, const QString& selection)
{
  try {
    dialog.FillFromCall(selection);
  } catch (...) {
    // A selection that is no well-formed call leaves what was set so far.
  }
  if (dialog.exec() != QDialog::Accepted)
    return QString();
  return dialog.BuildCall();
}

// The one-line editor of target: an edit, or a grid's open cell editor.
QLineEdit* lineEditOf(QWidget* target)
{
  // A memo yields nullptr here: its text cursor keeps the selection when focus moves away, so
  // nothing has to be restored for it.
  if (auto* edit = qobject_cast<QLineEdit*>(target))
    return edit;
  if (auto* grid = qobject_cast<TQorDBGrid*>(target))
    return grid->InplaceEditor();
  return nullptr;
}

// Runs ask (which may show a dialog) and puts a non-null answer in place of
// the selection target had before: a one-line editor loses its selection
// when a dialog takes the focus from it.
void insertAnswer(QWidget* target, const std::function<QString()>& ask)
{
  // A guarded pointer, because a grid may destroy its cell editor while the dialog is open; it
  // then turns null and the restore below is skipped.
  QPointer<QLineEdit> edit = lineEditOf(target);
  // The selection is noted before ask runs. With "def" selected in "abc def", start is 4 and
  // length 3; without a selection start stays -1 and the caret is left alone.
  const int start = edit && edit->hasSelectedText() ? edit->selectionStart() : -1;
  const int length = edit ? static_cast<int>(edit->selectedText().size()) : 0;
  const QString answer = ask();
  // Tests for null, not for empty: an empty but non-null answer still goes on to the insertion.
  if (answer.isNull())
    return;
  // The editor is looked up again, since the grid may have closed it or opened another one
  // meanwhile; the old positions must not be applied to a different editor.
  if (edit && start >= 0 && edit == lineEditOf(target))
    edit->setSelection(start, length);
  InsertTextAtCaret(target, answer);
}

} // namespace Internal::ElementDialogImpl

QString RunTemplateFunctionDialog(TDesignerContext& designer, QWidget* owner, TTemplateFunction function,
                                  const QString& selection, bool decodeSelectionBlanks)
{
  using Internal::ElementDialogImpl::runSimple;
  DataSet* master = designer.MasterDataSet();
  DataSet* params = designer.ParamsDataSet();
  const QString categories = designer.FieldCategoriesXML();
  // Used by all functions except the XML transformation, which gets the selection as it stands.
  const QString preset = decodeSelectionBlanks ? DecodeCallBlanks(selection) : selection;
  switch (function) {
  case TTemplateFunction::InWords: {
    TPrintInWords dialog(owner, master, params, categories);
    return runSimple(dialog, preset);
  }
  case TTemplateFunction::TextTemplate: {
    TPrintTextFromTemplate dialog(owner, master, params, categories);
    return runSimple(dialog, preset);
  }
  case TTemplateFunction::FormatDate: {
    TPrintFormatDate dialog(owner, master, params, categories);
    return runSimple(dialog, preset);
  }
  case TTemplateFunction::CyrToLatin: {
    TPrintCyrToLatin dialog(owner, master, params, categories);
    QString argument;
    // This dialog is preset through a parser that reports failure by its result instead of
    // throwing. Its argument has "#lsp" turned into blanks whatever decodeSelectionBlanks says, in
    // upper or lower case: "Ivan#LSPPetrov" is shown as "Ivan Petrov".
    if (ParseCyrToLatinCall(preset, argument))
      dialog.EditText->setText(argument.replace(QStringLiteral("#lsp"), QStringLiteral(" "), Qt::CaseInsensitive));
    if (dialog.exec() != QDialog::Accepted)
      return QString();
    return dialog.BuildCall();
  }
  case TTemplateFunction::TransXMLwithXSL: {
    // Without an owner the designer window becomes the parent.
    TSetXMLTransf dialog(owner ? owner : designer.DesignerWindow(), master, params);
    try {
      dialog.LoadFromCall(selection);
    } catch (...) {
      // As for the other functions: what was set so far stays.
    }
    if (dialog.exec() != QDialog::Accepted)
      return QString();
    return dialog.BuildCall();
  }
  }
  return QString();
}

QString SelectedTextOf(QWidget* target)
{
  // Qt's text cursor separates paragraphs of a selection with U+2029 instead of a newline. Two
  // selected lines "a" and "b" come as "a", U+2029, "b" and are given back with an ordinary
  // newline between them.
  if (auto* memo = qobject_cast<QPlainTextEdit*>(target))
    return memo->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
  if (auto* memo = qobject_cast<QTextEdit*>(target))
    return memo->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
  if (auto* edit = qobject_cast<QLineEdit*>(target))
    return edit->selectedText();
  // A grid without an open cell editor has no selected text and falls through to the null text.
  if (auto* grid = qobject_cast<TQorDBGrid*>(target))
    if (QLineEdit* editor = grid->InplaceEditor())
      return editor->selectedText();
  return QString();
}

QMenu* BuildElementTextMenu(TDesignerContext& designer, QWidget* target, const TElementMenuOptions& options)
{
  auto* menu = new QMenu(target);
  menu->setObjectName(target->objectName() + QStringLiteral("Menu"));
  SetPopupComponent(menu, target);
  // The handlers copy this pointer and ask the designer for its data sets and categories at each
  // click, so they follow a change of data set after the menu was built.
  TDesignerContext* context = &designer;

  QAction* fields = menu->addAction(QStringLiteral("Полета"));
  fields->setObjectName(QStringLiteral("NFields"));
  QObject::connect(fields, &QAction::triggered, target, [context, target] {
    ChooseFieldsOrParams(context->MasterDataSet(), 0, target, context->FieldCategoriesXML());
  });
  QAction* parameters = menu->addAction(QStringLiteral("Параметри"));
  parameters->setObjectName(QStringLiteral("NParams"));
  QObject::connect(parameters, &QAction::triggered, target, [context, target] {
    ChooseFieldsOrParams(context->ParamsDataSet(), 1, target, context->FieldCategoriesXML());
  });

  QMenu* variables = menu->addMenu(QStringLiteral("Променливи"));
  variables->setObjectName(QStringLiteral("NVariables"));
  // The name is fetched inside ask because finding it may open the user-variable dialog, which
  // takes the focus from a one-line target. An empty name becomes a null text, so nothing is
  // inserted.
  FillVariablesMenu(variables, designer.HaveConnection(), [target](int tag) {
    Internal::ElementDialogImpl::insertAnswer(target, [target, tag] {
      const QString name = GetVariableNameForMenuItem(target, tag);
      return name.isEmpty() ? QString() : QStringLiteral("V.") + name + QStringLiteral(".V");
    });
  });

  QMenu* functions = menu->addMenu(QStringLiteral("Функции"));
  functions->setObjectName(QStringLiteral("NFunctions"));
  // Copied out because the handlers run long after the options reference has ended.
  const bool decode = options.decodeSelectionBlanks;
  // Captures by reference, which holds only while the menu is being built; the handler inside
  // copies all it needs. The selection is read when ask starts, before the dialog appears and
  // takes the focus.
  auto addFunction = [&](const QString& caption, const char* name, TTemplateFunction function) {
    QAction* item = functions->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    QObject::connect(item, &QAction::triggered, target, [context, target, function, decode] {
      Internal::ElementDialogImpl::insertAnswer(target, [context, target, function, decode] {
        return RunTemplateFunctionDialog(*context, target->window(), function, SelectedTextOf(target), decode);
      });
    });
  };
  addFunction(QStringLiteral("Словом"), "NInWords", TTemplateFunction::InWords);
  addFunction(QStringLiteral("Текст по шаблон"), "NTextTemplate", TTemplateFunction::TextTemplate);
  addFunction(QStringLiteral("Форматиране на дата"), "NFormatDate", TTemplateFunction::FormatDate);
  addFunction(QStringLiteral("Трансформация на кирилица в латиница"), "NCyrToLatin", TTemplateFunction::CyrToLatin);
  if (options.withXMLTransformation)
    addFunction(QStringLiteral("Транслиране на XML чрез XSL"), "NTransXML", TTemplateFunction::TransXMLwithXSL);
  QAction* workPlaces = functions->addAction(QStringLiteral("Достъпни работни места"));
  workPlaces->setObjectName(QStringLiteral("NWorkPlaces"));
  QObject::connect(workPlaces, &QAction::triggered, target, [target] { InsertGetWPForBlankCall(target); });

  // The string functions stand right after "Функции".
  if (QAction* strings = FillStringFuncInPopUp(menu, false)) {
    // Taken out and put back to fix its place. The four entries added above have indexes 0 to 3,
    // so the submenu goes before the entry now at index 4; when there is none, value() gives
    // nullptr and insertAction appends it.
    menu->removeAction(strings);
    const QList<QAction*> actions = menu->actions();
    menu->insertAction(actions.value(4, nullptr), strings);
  }

  // A grid opens it on a plain right click and keeps its own commands
  // for Ctrl+right click.
  if (auto* grid = qobject_cast<TQorDBGrid*>(target)) {
    // Returns before the context-menu policy is changed, as the grid opens the menu itself.
    grid->PopupMenu = menu;
    return menu;
  }
  target->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(target, &QWidget::customContextMenuRequested, menu,
                   [target, menu](const QPoint& at) { menu->popup(target->mapToGlobal(at)); });
  return menu;
}

// The text function is stored in the panel and called at each request, so the panel shows the
// current text; whatever the function refers to must live as long as the panel.
TQorTranslatePanel* NewTranslatePanel(QWidget* parent, std::function<QString()> text)
{
  auto* panel = new TQorTranslatePanel(parent);
  panel->setObjectName(QStringLiteral("pnlTranslate"));
  panel->SetCaption(QStringLiteral("превод"));
  panel->setMinimumSize(60, 20);
  panel->OnGetTranslatedText = [text = std::move(text)](QObject*, QString& translated) { translated = text(); };
  return panel;
}
