#pragma once
// The NewPage element (ObjectTypeIdx 5, a page break) and the NewValue
// element (ObjectTypeIdx 10, the assignment of a user variable) as plain
// values, read from and written to their XML texts.
//
// NewPage is written as two lines ended by CR LF: the start tag, then
// "</NewPage>". NewValue is one line without a line break: the start tag,
// name "=" expression, "</NewValue>". Every value is written with the XML
// reserved characters escaped, so no typed value makes the element
// unreadable. A root of another name leaves everything as it was.

#include "lumeno_global.h"

#include <QString>

struct LUMENO_EXPORT TNewPageElement {
  QString objectName = QStringLiteral("Нова страница");
  // Millimetres: 0 or less a break every time, else only when less remains.
  QString remainderMM = QStringLiteral("0");
  // Page numbers separated by commas on which no break is made.
  QString ignorePagesList;
  bool initCurrPage = false;
  int initCurrPageValue = 1;
  QString showInCopies;
  int printKind = 2;

  QString ToXML() const;
  // Raises for a text that is not XML or an InitCurrPageValue that is not
  // a whole number; false when the text holds no NewPage element.
  bool LoadFromXML(const QString& xml);
};

struct LUMENO_EXPORT TNewValueElement {
  QString objectName = QStringLiteral("Потребителска променлива");
  QString showInCopies;
  int printKind = 2;
  QString variableName;
  QString expression;

  QString ToXML() const;
  // The name is the trimmed text before the first "=", the expression the
  // trimmed rest ("=" signs included); a text without "=" is all
  // expression. False when the text holds no NewValue element.
  bool LoadFromXML(const QString& xml);
};
