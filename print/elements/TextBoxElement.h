#pragma once
// The TextBox element (ObjectTypeIdx 1) as plain values: what the text box
// dialog shows, read from and written to the element's XML text.
//
// Written as three lines each ended by CR LF: the start tag with the
// attributes in fixed order (styles only when set, ShowInCopies only when
// not empty, every value escaped), the content (see EncodeTextBoxContent)
// and "</TextBox>". Loading keeps a value whose attribute is missing unless
// a default for the missing case is fixed (ObjectName, PrintKind,
// TextTransformType and the three check boxes); a root of another name
// leaves everything as it was.

#include "lumeno_global.h"

#include "RGBUtils.h"

#include <QFont>
#include <QString>

struct LUMENO_EXPORT TTextBoxElement {
  QString objectName = QStringLiteral("Блоков текст");
  QString beginX;
  QString endX;
  QString firstRowDisplaceX = QStringLiteral("0");
  QString maxHeight = QStringLiteral("0");
  int align = 0;     // AlignWords
  int printKind = 2; // PrintKindWords
  QFont font = QFont(QStringLiteral("Courier New"), 10);
  TColor fontColor = clWindowText;
  QString showInCopies;
  int textTransformType = 0;
  // Spacing of characters; the block is then printed left-aligned.
  bool charSpacing = false;
  QString charSpacingValue;
  bool newLineInTheEnd = true;
  bool removeSpecChars = true;
  // The editor's text, lines joined with "\n".
  QString text;

  QString ToXML() const;
  // Raises for a text that is not XML and for a FontSize or FontColor that
  // is not a whole number. False (nothing changed) when the text holds no
  // TextBox element.
  bool LoadFromXML(const QString& xml);
};
