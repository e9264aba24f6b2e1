/*
 * Gathers the shared helpers that forms use for drawing text, comparing fonts, filling popup
 * menus, searching trees, reading typed numbers and ordering windows. ApplicationMainForm is the
 * common lookup behind the open-forms check and the refresh event. The load and save entries live
 * in a helper object owned by the menu, which keeps the handlers and dialogs alive until an entry
 * is clicked. Cursor changes are counted on a private stack, so each CursorChange needs a matching
 * CursorRestore. The forms opened during a modal progress run are collected first and raised
 * later.
 */
#include "GlobalUInterface.h"

#include "DataSetField.h"
#include "GlobalUFormat.h"

#include "GlobalUFiles.h"

#include "GlobalURegionalSettings.h"

#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStyle>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace Internal::GlobalUInterface {
// A QPointer turns null when the form is destroyed, so ApplicationMainForm then falls back to its
// search instead of returning a dangling pointer.
QPointer<QWidget>& registeredMainForm()
{
  static QPointer<QWidget> form;
  return form;
}

// Holds one entry per open CursorChange. Qt keeps its own stack of override cursors and does the
// actual restoring; this one tells CursorRestore whether there is a change of ours to undo.
QList<Qt::CursorShape>& cursorStack()
{
  static QList<Qt::CursorShape> stack;
  return stack;
}

// The order matters: prepareDialog splits this at ";;" and uses kind - 1 as the index, so 1 is
// XML, 2 is TXT and 3 is all files.
QString fileFilter() { return QStringLiteral("XML (*.xml);;TXT (*.txt);;All (*.*)"); }

// Characters a file name may not hold become "_".
QString validFileName(QString name)
{
  for (QChar& c : name) {
    // Control characters below 32 are replaced too. For example "a/b:c" becomes "a_b_c", with the
    // length unchanged.
    if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32) {
      c = QLatin1Char('_');
    }
  }
  return name;
}

// A text file as a Unicode string list writes it: UTF-16LE with its mark.
bool writeUnicodeText(const QString& fileName, const QString& text)
{
  QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  // An empty result from WriteFileReplacing counts as success.
  return WriteFileReplacing(fileName, enc.encode(text)).isEmpty();
}

QString readText(const QString& fileName)
{
  QFile f(fileName);
  // A file that cannot be opened gives an empty text, which both load handlers treat as nothing to
  // load.
  if (!f.open(QIODevice::ReadOnly)) {
    return {};
  }
  const QByteArray bytes = f.readAll();
  // The encoding is detected from a byte order mark, so files from writeUnicodeText are read as
  // UTF-16LE. Without a mark the bytes are taken as UTF-8.
  const auto encoding = QStringConverter::encodingForData(bytes);
  QStringDecoder dec(encoding.value_or(QStringConverter::Utf8));
  return dec.decode(bytes);
}

// Keeps the handlers and dialogs of the standard popup entries; owned by the menu.
class TPomObj : public QObject {
public:
  using QObject::QObject;
  TOnSaveText onSave;
  TOnLoadText onLoadInNew;
  TOnLoadText onLoadInEx;
  TOnCopy onCopy;
  QPointer<QFileDialog> saveDialog;
  QPointer<QFileDialog> openDialog;
  // Filled only when the caller passed no dialog; saveDialog then points to this same object. A
  // dialog passed in stays the caller's property.
  std::unique_ptr<QFileDialog> ownSave;
  std::unique_ptr<QFileDialog> ownOpen;

  void save()
  {
    QString name;
    // The handler runs before the dialog opens because it supplies both the proposed name and the
    // text. An empty text ends the save without showing the dialog.
    const QString text = onSave(name);
    saveDialog->selectFile(validFileName(name));
    if (!text.isEmpty() && saveDialog->exec() == QDialog::Accepted && !saveDialog->selectedFiles().isEmpty()) {
      if (!writeUnicodeText(saveDialog->selectedFiles().constFirst(), text)) {
        ShowErrorMsg(QStringLiteral("Файлът не може да бъде записан!"), saveDialog->selectedFiles().constFirst());
      }
    }
  }
  QString chooseFile()
  {
    if (openDialog->exec() != QDialog::Accepted || openDialog->selectedFiles().isEmpty()) {
      return {};
    }
    return openDialog->selectedFiles().constFirst();
  }
  void loadNew()
  {
    // A cancelled dialog gives an empty file name, hence an empty text, and the handler is not
    // called. The name passed on drops only the last suffix: "a.b.xml" becomes "a.b".
    const QString file = chooseFile();
    const QString text = file.isEmpty() ? QString() : readText(file);
    if (!text.isEmpty()) {
      onLoadInNew(text, QFileInfo(file).completeBaseName(), false);
    }
  }
  void loadReplace()
  {
    const QString file = chooseFile();
    // The file is chosen first and the confirmation comes second, so cancelling the dialog asks
    // nothing. The file is read only after the answer is Yes.
    if (file.isEmpty()
        || MessageDlgQor(QStringLiteral("Замяната е необратима операция!\r\nСигурни ли сте, че желаете да замените "
                                        "текущата информация?"),
                         mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone)
               != mrYes) {
      return;
    }
    const QString text = readText(file);
    if (!text.isEmpty()) {
      // Unlike loadNew, the full file name with its suffix is passed, and replace is true.
      onLoadInEx(text, QFileInfo(file).fileName(), true);
    }
  }
};

// Inserts actions at a running position (or appends when it is negative).
struct MenuInserter {
  QMenu* menu;
  int index;
  QAction* add(QAction* action)
  {
    // Fetched anew on each call because the previous insertion has lengthened the list.
    const QList<QAction*> actions = menu->actions();
    if (index >= 0 && index < actions.size()) {
      menu->insertAction(actions.at(index), action);
    } else {
      menu->addAction(action);
    }
    // Moving on keeps the entries in the order of the calls: starting at 2, the first goes to 2
    // and the next to 3. An index past the end appends, and so do the calls after it, since list
    // and index grow together.
    if (index >= 0) {
      ++index;
    }
    return action;
  }
  QAction* separator()
  {
    // The menu is the parent, so the action is deleted with it.
    auto* a = new QAction(menu);
    a->setSeparator(true);
    return add(a);
  }
  QAction* item(const QString& text, int tag, QStyle::StandardPixmap picture)
  {
    auto* a = new QAction(text, menu);
    a->setData(tag);
    a->setIcon(menu->style()->standardIcon(picture));
    return add(a);
  }
};

void prepareDialog(QFileDialog* d, int kind)
{
  LoadQtBulgarianTranslation();
  // Set before the filters because Qt expects this option ahead of other dialog properties.
  // Dialogs passed in by the caller are changed as well.
  d->setOption(QFileDialog::DontUseNativeDialog);
  // Other kinds leave the filters as they are. Kind 3 selects the last filter but gets no default
  // suffix.
  if (kind >= 1 && kind <= 3) {
    const QStringList filters = fileFilter().split(QStringLiteral(";;"));
    d->setNameFilters(filters);
    d->selectNameFilter(filters.at(kind - 1));
  }
  if (kind == 1) {
    d->setDefaultSuffix(QStringLiteral("xml"));
  } else if (kind == 2) {
    d->setDefaultSuffix(QStringLiteral("txt"));
  }
}
// A failure the user is not told about, written to the operation log as a
// suppressed error (message code 3): what failed, " - " and the reason.
void logSuppressed(const QString& what, const std::exception& e)
{
  LogErrorThroughHook(3, LogKindErrors, what + QStringLiteral(" - ") + QString::fromUtf8(e.what()), QString());
}

} // namespace Internal::GlobalUInterface

QWidget* ApplicationMainForm()
{
  if (QWidget* f = Internal::GlobalUInterface::registeredMainForm()) {
    return f;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(w)) {
      return w;
    }
  }
  return nullptr;
}

void SetApplicationMainForm(QWidget* form) { Internal::GlobalUInterface::registeredMainForm() = form; }

void WriteText(QPainter& painter, const QRect& rect, int x, int y, const QString& text, Qt::Alignment alignment)
{
  // The save and restore pair keeps the clip rectangle from affecting later drawing by the caller.
  painter.save();
  painter.setClipRect(rect);
  const QFontMetrics fm = painter.fontMetrics();
  const int width = fm.horizontalAdvance(text);
  int left = rect.left() + x;
  if (alignment & Qt::AlignRight) {
    // QRect::right() is left + width - 1, hence the + 1. With left 0, width 100 and a text 40
    // wide, the text starts at 57 and ends 3 pixels before the edge. Both this case and centring
    // ignore x.
    left = rect.right() + 1 - 3 - width;
  } else if (alignment & Qt::AlignHCenter) {
    left = rect.left() + (rect.width() - width) / 2;
  }
  // drawText takes the baseline, so the ascent is added to turn the wanted top edge into it.
  painter.drawText(left, rect.top() + y + fm.ascent(), text);
  painter.restore();
}

bool CompareFonts(const QFont& a, const QColor& colorA, const QFont& b, const QColor& colorB)
{
  return CompareFonts(a, b) && colorA == colorB;
}

bool CompareFonts(const QFont& a, const QFont& b)
{
  // Qt reports -1 for the size unit a font was not set in, so both sizes are compared. A font set
  // in points therefore differs from one set in pixels, even if they look alike.
  return a.family() == b.family() && a.pointSizeF() == b.pointSizeF() && a.pixelSize() == b.pixelSize()
         && a.bold() == b.bold() && a.italic() == b.italic() && a.underline() == b.underline()
         && a.strikeOut() == b.strikeOut();
}

void EnableOrDisableChildControls(QWidget* control, bool enable)
{
  if (!control) {
    return;
  }
  // findChildren descends through all levels. Earlier states are not remembered, so enabling also
  // enables children that had been disabled individually.
  for (QWidget* child : control->findChildren<QWidget*>()) {
    child->setEnabled(enable);
  }
}

bool CheckForOpenForms(const QList<QWidget*>& ignore)
{
  const QWidget* mainForm = ApplicationMainForm();
  QStringList captions;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = w->windowType();
    // Only plain windows and dialogs count, which leaves out popups, tool windows and tooltips.
    // Windows without a title are skipped as well, as the list shown to the user consists of
    // titles.
    if ((type != Qt::Window && type != Qt::Dialog) || w == mainForm || ignore.contains(w)
        || w->testAttribute(Qt::WA_DontShowOnScreen) || w->windowTitle().isEmpty()) {
      continue;
    }
    captions << w->windowTitle();
  }
  if (captions.isEmpty()) {
    return false;
  }
  ShowWarningMsg(QStringLiteral("Затворете всички активни форми преди да влезнете в точката!"),
                 captions.join(QStringLiteral("\r\n")));
  return true;
}

void PopUpMenuAddLoadSaveCopy(QMenu* menu, const TOnSaveText& onSave, const TOnLoadText& onLoadInNew,
                              const TOnLoadText& onLoadInEx, const TOnCopy& onCopy, int kind, int index,
                              QFileDialog* saveDialog, QFileDialog* openDialog)
{
  using namespace Internal::GlobalUInterface;
  if (!menu || (!onSave && !onLoadInNew && !onLoadInEx && !onCopy)) {
    return;
  }
  // Being a child of the menu, the object lives as long as the menu. It is also the context of the
  // connections below, so they end with it.
  auto* obj = new TPomObj(menu);
  obj->setObjectName(QStringLiteral("PomObj"));
  obj->onSave = onSave;
  obj->onLoadInNew = onLoadInNew;
  obj->onLoadInEx = onLoadInEx;
  obj->onCopy = onCopy;
  if (!saveDialog) {
    obj->ownSave = std::make_unique<TQorSaveDialog>();
    // Switching this option off makes the dialog ask before an existing file is overwritten.
    obj->ownSave->setOption(QFileDialog::DontConfirmOverwrite, false);
    saveDialog = obj->ownSave.get();
  }
  if (!openDialog) {
    obj->ownOpen = std::make_unique<TQorOpenDialog>();
    openDialog = obj->ownOpen.get();
  }
  prepareDialog(saveDialog, kind);
  prepareDialog(openDialog, kind);
  obj->saveDialog = saveDialog;
  obj->openDialog = openDialog;

  MenuInserter at{menu, index};
  // With all four handlers seven actions are added: separator, copy, separator, save, load new,
  // replace, separator. Starting at index 0 they take positions 0 to 6.
  at.separator();
  if (onCopy) {
    QObject::connect(at.item(QStringLiteral("Създай копие"), -1, QStyle::SP_FileDialogNewFolder),
                     &QAction::triggered, obj, [obj] { obj->onCopy(); });
    at.separator();
  }
  if (onSave) {
    QObject::connect(at.item(QStringLiteral("Запис във файл"), -2, QStyle::SP_DialogSaveButton), &QAction::triggered,
                     obj, [obj] { obj->save(); });
  }
  if (onLoadInNew) {
    QObject::connect(at.item(QStringLiteral("Зареди нов от файл"), -3, QStyle::SP_DialogOpenButton),
                     &QAction::triggered, obj, [obj] { obj->loadNew(); });
  }
  if (onLoadInEx) {
    QObject::connect(at.item(QStringLiteral("Замени текущия от файл"), -4, QStyle::SP_DialogOpenButton),
                     &QAction::triggered, obj, [obj] { obj->loadReplace(); });
  }
  at.separator();
}

void PopUpMenuAddLoadFromQorStore(QMenu* menu, const TOnLoadFromQorStore& onLoad, int index)
{
  if (!menu || !onLoad) {
    return;
  }
  Internal::GlobalUInterface::MenuInserter at{menu, index};
  at.separator();
  // The lambda holds its own copy of the handler, so the caller's function object need not outlive
  // this call.
  QObject::connect(at.item(QStringLiteral("Изтегли от интернет"), -5, QStyle::SP_ArrowDown), &QAction::triggered,
                   menu, [onLoad] { onLoad(); });
  at.separator();
}

void SetSelTextBufInComponent(QWidget* component, const QString& text)
{
  if (auto* line = qobject_cast<QLineEdit*>(component)) {
    line->insert(text);
  } else if (auto* edit = qobject_cast<QTextEdit*>(component)) {
    // textCursor() returns a copy, but inserting through it changes the document and replaces the
    // selected text.
    edit->textCursor().insertText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(component)) {
    plain->textCursor().insertText(text);
  }
}

QTreeWidgetItem* FindInTreeNext(QTreeWidget* tree, QTreeWidgetItem* start, const QString& findText, bool down)
{
  QTreeWidgetItemIterator it(tree);
  if (start) {
    it = QTreeWidgetItemIterator(start);
    // Stepping off the start item first lets a repeated search move on instead of finding the same
    // item again.
    down ? ++it : --it;
  }
  // The walk ends at the first or last item and does not wrap round. Any column may hold the
  // match.
  for (; *it; down ? ++it : --it) {
    QTreeWidgetItem* item = *it;
    for (int c = 0; c < tree->columnCount(); ++c) {
      if (item->text(c).contains(findText, Qt::CaseInsensitive)) {
        return item;
      }
    }
  }
  return nullptr;
}

bool FindInTreeByDialog(QTreeWidget* tree, const QString& findText, bool down)
{
  // The current item is the start, so selecting each hit makes the next call continue from there.
  // Without a hit the selection stays as it was.
  if (QTreeWidgetItem* item = FindInTreeNext(tree, tree->currentItem(), findText, down)) {
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
    tree->setFocus();
    return true;
  }
  MessageDlgQor(down ? QStringLiteral("Не е открит търсения текст от текущия възел надолу!")
                     : QStringLiteral("Не е открит търсения текст от текущия възел нагоре!"),
                mtCustom, mbOK, 0);
  return false;
}

void WMActivateShowCorrectForm(QWidget* form)
{
  // This dialog takes precedence over any modal widget.
  if (GlobalDialogHandle) {
    GlobalDialogHandle->raise();
    return;
  }
  QWidget* active = QApplication::activeModalWidget();
  // When form is itself the active modal widget there is nothing to put in front of it.
  if (active && active != form) {
    if (active->isMinimized()) {
      active->showNormal();
    }
    active->raise();
  }
}

void RefreshMainFormDynamicActions()
{
  if (QWidget* mainForm = ApplicationMainForm()) {
    // Posting returns at once; the form handles the event later from its event loop. Qt takes
    // ownership of the event and deletes it.
    QCoreApplication::postEvent(mainForm, new QEvent(QEvent::Type(RefreshDynamicActionsEvent)));
  }
}

void AddFormToListOfFormsCreatedDuringModalIndProcess(QWidget* form)
{
  try {
    // A failure here is logged and not passed on, so it does not interrupt the code that is
    // opening the form.
    ListOfFormsCreatedDuringModalIndProcess.append(form);
  } catch (const std::exception& e) {
    Internal::GlobalUInterface::logSuppressed(
        QStringLiteral("Грешка при добавяне на форма към списък форми създадени по време на изпълнение на операция "
                       "с модален индикатор"),
        e);
  }
}

void BringToFrontLastFormCreatedDuringModalIndProcess(bool freeList)
{
  try {
    // Forms are raised in the order they were added, so the last one ends on top. The inner try
    // lets the remaining forms be raised when one fails.
    for (const QPointer<QWidget>& form : std::as_const(ListOfFormsCreatedDuringModalIndProcess)) {
      try {
        // The pointer is null for a form destroyed in the meantime.
        if (form && form->isVisible()) {
          form->raise();
        }
      } catch (const std::exception& e) {
        Internal::GlobalUInterface::logSuppressed(
            QStringLiteral("Грешка при опит за показване на последно отворена форма след изпълнение на операция с "
                           "модален индикатор"),
            e);
      }
    }
  } catch (const std::exception& e) {
    Internal::GlobalUInterface::logSuppressed(
        QStringLiteral("Грешка при опит за показване на последно отворени форми след изпълнение на операция с "
                       "модален индикатор"),
        e);
  }
  // Stands outside the try, so the list is emptied even after a logged failure.
  if (freeList) {
    ListOfFormsCreatedDuringModalIndProcess.clear();
  }
}

void CursorChange(Qt::CursorShape cursor)
{
  // CursorRestore makes the same test, so QuietProcessing must have the same value for both calls
  // of a pair, or one of them is skipped.
  if (QuietProcessing) {
    return;
  }
  const QCursor* current = QGuiApplication::overrideCursor();
  Internal::GlobalUInterface::cursorStack().append(current ? current->shape() : Qt::ArrowCursor);
  QGuiApplication::setOverrideCursor(QCursor(cursor));
}

void CursorRestore()
{
  auto& stack = Internal::GlobalUInterface::cursorStack();
  // The empty check keeps an unmatched call from removing an override cursor set elsewhere.
  if (QuietProcessing || stack.isEmpty()) {
    return;
  }
  stack.removeLast();
  QGuiApplication::restoreOverrideCursor();
}

int CursorStackDepth() { return int(Internal::GlobalUInterface::cursorStack().size()); }

bool WholeNumberOfTypedText(const QString& text, QVariant& value)
{
  const QString typed = TypedNumberText(text);
  if (typed.isEmpty()) {
    // A null QVariant means no value, which callers can tell apart from a typed 0.
    value = QVariant();
    return true;
  }
  qint64 whole = 0;
  double real = 0;
  // On failure value keeps what it held before.
  if (!FieldValueOfTypedText(FieldType::Integer, typed, &whole, &real))
    return false;
  value = int(whole);
  return true;
}

bool TakeWholeNumber(QLineEdit& edit, const QString& caption, QVariant& value, int minimum)
{
  // An empty text is accepted whatever the minimum is. A number below the minimum has already been
  // stored: with minimum 1 and "0", value is 0 and the result false, so use value only after true.
  if (WholeNumberOfTypedText(edit.text(), value) && (value.isNull() || value.toInt() >= minimum))
    return true;
  // Both arguments go in one arg call, so a "%2" typed by the user is shown as typed and not
  // replaced by the caption.
  MessageDlgQor(QStringLiteral("\"%1\" не е валидно число за поле \"%2\".").arg(edit.text().trimmed(), caption),
                mtError, mbOK, 0, mrOk);
  edit.setFocus();
  edit.selectAll();
  return false;
}
