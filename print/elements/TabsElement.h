#pragma once
// The Tabs element (ObjectTypeIdx 2, text laid out in tab columns) as plain
// values, read from and written to its XML text.
//
// Written as one XML document without declaration or line breaks: Tabs
// (name, print section, general font with all four styles, copies list only
// when not empty, line height), one Tab per tab (position and width in mm,
// start column and width in characters, alignment, text transformation) and
// one values child per value; a value with a font of its own carries it
// (its strike-out spelled "Strikeout"). Loading appends one tab per Tab;
// the tab numbers are clamped to their ranges.

#include "lumeno_global.h"

#include "RGBUtils.h"

#include <QFont>
#include <QList>
#include <QString>

struct LUMENO_EXPORT TTabValue {
  QString text;
  // Empty: the value uses the element's general font and the other font
  // values do not count.
  QString fontName;
  int fontSize = 0;
  QString fontColor; // signed decimal colour value
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
};

struct LUMENO_EXPORT TTabData {
  static constexpr int MaxValue = 1000;
  int pos = 0;         // 0 .. MaxValue
  int width = 0;       // 0 .. MaxValue
  int posEditor = 1;   // 1 .. MaxValue
  int widthEditor = 1; // 1 .. MaxValue
  int align = 0;       // AlignWords
  int textTransformType = 0;
  QList<TTabValue> values;
  // Brings the four numbers into their ranges.
  void Clamp();
};

struct LUMENO_EXPORT TTabsElement {
  QString objectName = QStringLiteral("Табулиран текст");
  // PrintKindWords; -1 when a loaded word is none of them (written empty).
  int printKind = 2;
  QString showInCopies;
  QFont font = QFont(QStringLiteral("Courier New"), 10);
  TColor fontColor = clBlack;
  bool userLineHeight = false;
  QString userLineHeightValue;
  QList<TTabData> tabs;
  // What a tab added by loading starts from.
  TTabData newTab;

  // An empty name is written "Табулиран текст".
  QString ToXML() const;
  // Raises for a text that is not XML and for a FontSize or FontColor of
  // the element, or a Pos, Width, PosEditor, WidthEditor, TextTransformType
  // or value FontSize that is not a whole number; the tabs appended up to
  // that point stay. False (nothing changed) when the text holds no Tabs.
  bool LoadFromXML(const QString& xml);
};
