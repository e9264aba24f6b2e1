#pragma once
// The tool-bar document of one operator ("QorToolBar"): its children are the
// bars and desktop pages, each an element "ToolBar<n>" whose `Name` is the
// key of every operation and whose children are its items, an element named
// after a host action's object name or "Separator". Readers never look at
// the elements' names. These functions change a parsed document and need no
// window; TQorToolBar and TQorDesktop run them inside their change
// transaction.

#include "corvex_global.h"

#include <QString>
#include <QStringList>

#include <memory>

class QorXmlNode;

namespace QorToolBarDoc {

// The name of the hidden bar whose actions run once at start-up.
CORVEX_EXPORT QString StartUpBarName();
// Actions that never run at start-up.
CORVEX_EXPORT const QStringList& NeverAtStartUp();
CORVEX_EXPORT QString SeparatorName();

// Parses a stored text (made valid UTF-8 first); raises EQorException with
// the parser's message on an invalid document. An empty text gives null.
CORVEX_EXPORT std::unique_ptr<QorXmlNode> Parse(const QString& text);
// The document's text.
CORVEX_EXPORT QString Text(const QorXmlNode& root);

// The first child of the root whose `Name` equals name exactly; null when none.
CORVEX_EXPORT QorXmlNode* FindElement(const QorXmlNode& root, const QString& name);
// name, "name (2)", "name (3)" ...: the first no child's `Name` equals.
CORVEX_EXPORT QString FirstFreeName(const QString& name, const QorXmlNode& root);
// Appends "ToolBar<children + 1>" with the `Name`.
CORVEX_EXPORT QorXmlNode* AppendElement(QorXmlNode& root, const QString& name);
// Moves the named element to the place of the page at position (pages are the
// elements with ShowDesk "True", counted from 0): before that page when it
// moves back, after it when forward. False (nothing changed) when there is no
// such element or page.
CORVEX_EXPORT bool MovePage(QorXmlNode& root, const QString& name, int position);
// Removes one item: "-n" the n-th separator (from 1), anything else the first
// child of that element name. False when there is none.
CORVEX_EXPORT bool RemoveItem(QorXmlNode& element, const QString& item);
// Replaces the element's items by these names (SeparatorName() for a separator).
CORVEX_EXPORT void SetItems(QorXmlNode& element, const QStringList& items);
// The element names of the element's items in order.
CORVEX_EXPORT QStringList Items(const QorXmlNode& element);
// True when the Boolean attribute is present and "True"; def when absent.
CORVEX_EXPORT bool BoolAttribute(const QorXmlNode& node, const QString& name, bool def);
// The integer attribute; def when absent or not a number.
CORVEX_EXPORT int IntAttribute(const QorXmlNode& node, const QString& name, int def);

} // namespace QorToolBarDoc
