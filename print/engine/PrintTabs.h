#pragma once
// Tabulated text: columns of values printed row by row. Each tab has a
// canvas position and width in millimetres and a text column and width in
// characters, a justification and its own list of values (each with its
// own font); row n prints the n-th value of every tab, an empty cell where
// a tab has fewer values.

#include "PrintObj.h"

// Justification numbers of a tab: 0 centre, 1 left, 2 right, 3 block.
enum TTabAlign : int { taCenter = 0, taLeft = 1, taRight = 2, taBlock = 3 };

struct TTabValuesInfo {
  QString text;
  QorPageFont font;
};

struct TTabInfo {
  int pos = 0;         // mm, with the description's whole left-margin millimetres
  int width = 0;       // mm
  int posEditor = 0;   // 1-based text column
  int widthEditor = 0; // characters
  int align = taBlock;
  int textTransformType = 0;
  QList<TTabValuesInfo> values;
};

class LUMENO_EXPORT TPrintTabs : public TPrintObj {
public:
  explicit TPrintTabs(const TPrintContext& context);

  // Reads the tabs and their values from the element's XML text; margin is
  // added to every canvas position. The element's font and textTransformType
  // (the description's root value) are set before. Tabs are kept ordered by
  // posEditor, a tab going before earlier ones of the same posEditor.
  void LoadTabs(const QString& elementText, int margin);
  // "LEFT" 1, "RIGHT" 2, "CENTER" 0, any other word 3 (letter case ignored).
  static int TabAlign(const QString& text);
  // The text fitted to width characters: cut, or widened with blanks by the
  // justification (right: in front; centre: both sides, the odd one behind).
  static QString FitText(const QString& text, int width, int align);

  void PrintToReport() override;
  void PrintToText(TTextTarget target) override;

  QList<TTabInfo> tabs;
  bool userLineHeight = false;
  double userLineHeightValue = 10;

private:
  int RowCount() const;
  QString CellText(const TTabInfo& tab, int row);
};
