#pragma once
// User-interface helpers (part of unit GlobalU): text in a rectangle, font
// comparison, enabling control trees, the open-forms check, standard popup
// entries for copy/save/load/download, edit and tree helpers, keeping modal
// windows in front, the forms opened during a modal progress run and the
// cursor stack.

#include "corvex_global.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <limits>

class QFileDialog;
class QFont;
class QLineEdit;
class QMenu;
class QPainter;
class QRect;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// A whole number as a user types it, read as an integer field of the data
// set reads typed text ("2 200" is 2200): value becomes it, or no value for
// an empty text (true); false for a text that is no whole number.
CORVEX_EXPORT bool WholeNumberOfTypedText(const QString& text, QVariant& value);
// The same for the text of edit. A text that is no whole number, or one
// below minimum, is refused naming caption; the field keeps it and takes the
// focus with it selected (false).
CORVEX_EXPORT bool TakeWholeNumber(QLineEdit& edit, const QString& caption, QVariant& value,
                                   int minimum = std::numeric_limits<int>::min());

// The application's main form: the one a host registers, else the first
// top-level main window. nullptr when there is none.
CORVEX_EXPORT QWidget* ApplicationMainForm();
CORVEX_EXPORT void SetApplicationMainForm(QWidget* form);

// Draws text clipped to rect: left-aligned at rect.left + x, right-aligned 3
// pixels before the right edge, or centred; its top at rect.top + y.
CORVEX_EXPORT void WriteText(QPainter& painter, const QRect& rect, int x, int y, const QString& text,
                             Qt::Alignment alignment);
// True when family (case-sensitive), size, style and colour are equal.
CORVEX_EXPORT bool CompareFonts(const QFont& a, const QColor& colorA, const QFont& b, const QColor& colorB);
CORVEX_EXPORT bool CompareFonts(const QFont& a, const QFont& b);
// Every child and grandchild widget gets enabled := enable; the control itself is untouched.
CORVEX_EXPORT void EnableOrDisableChildControls(QWidget* control, bool enable);
// Warns and returns true when windows other than the main form and those in
// ignore exist (hidden ones too); their captions go into the details.
CORVEX_EXPORT bool CheckForOpenForms(const QList<QWidget*>& ignore = {});

// Handlers of the standard popup entries. OnSave gets the proposed file name
// (which it may change) and returns the text to save.
using TOnSaveText = std::function<QString(QString& fileName)>;
using TOnLoadText = std::function<void(const QString& text, const QString& name, bool replace)>;
using TOnCopy = std::function<void()>;
using TOnLoadFromQorStore = std::function<void()>;

// Adds "Създай копие", "Запис във файл", "Зареди нов от файл", "Замени
// текущия от файл" between separators, each only with its handler; at index
// and onwards, or appended when index < 0. Without dialogs own ones are made
// (filter "XML|*.xml|TXT|*.txt|All (*.*)|*.*"; kind picks filter and extension).
CORVEX_EXPORT void PopUpMenuAddLoadSaveCopy(QMenu* menu, const TOnSaveText& onSave, const TOnLoadText& onLoadInNew,
                                            const TOnLoadText& onLoadInEx, const TOnCopy& onCopy, int kind, int index,
                                            QFileDialog* saveDialog = nullptr, QFileDialog* openDialog = nullptr);
// Adds "-", "Изтегли от интернет", "-".
CORVEX_EXPORT void PopUpMenuAddLoadFromQorStore(QMenu* menu, const TOnLoadFromQorStore& onLoad, int index);

// Replaces the selection of a line edit, text edit or plain text edit.
CORVEX_EXPORT void SetSelTextBufInComponent(QWidget* component, const QString& text);
// Finds the next (down) or previous item whose text contains findText,
// ignoring case, starting after/before the current item (the first item when
// none); selects it. Returns false after telling the user nothing was found.
CORVEX_EXPORT bool FindInTreeByDialog(QTreeWidget* tree, const QString& findText, bool down);
// The walk of FindInTreeByDialog: the next (down) or previous item after or
// before start (from the first item when start is null) with a column text
// that contains findText, ignoring case; nullptr when there is none. Nothing
// is selected or shown.
CORVEX_EXPORT QTreeWidgetItem* FindInTreeNext(QTreeWidget* tree, QTreeWidgetItem* start, const QString& findText,
                                              bool down);
// Keeps the right window in front when form is activated.
CORVEX_EXPORT void WMActivateShowCorrectForm(QWidget* form);
// The event type posted to the main form to refresh its dynamic actions.
constexpr int RefreshDynamicActionsEvent = 1005; // QEvent::User + 5
CORVEX_EXPORT void RefreshMainFormDynamicActions();

// Forms opened during a modal progress run, brought forward afterwards.
CORVEX_EXPORT void AddFormToListOfFormsCreatedDuringModalIndProcess(QWidget* form);
CORVEX_EXPORT void BringToFrontLastFormCreatedDuringModalIndProcess(bool freeList);

// The cursor stack (nothing in quiet processing).
CORVEX_EXPORT void CursorChange(Qt::CursorShape cursor);
CORVEX_EXPORT void CursorRestore();
CORVEX_EXPORT int CursorStackDepth();
