#pragma once
// The elements that move the canvas's current position or remember it: a
// new line, a new page (only when too little of the page remains, never on
// the listed pages, optionally restarting the page counter), a page mark
// of the current line under a name, and a move to a position computed from
// the page's marks. Only the new line writes to a text output.

#include "PrintObj.h"

class LUMENO_EXPORT TPrintNewLine : public TPrintObj {
public:
  using TPrintObj::TPrintObj;
  void PrintToReport() override;
  void PrintToText(TTextTarget target) override;
};

class LUMENO_EXPORT TPrintNewPage : public TPrintObj {
public:
  using TPrintObj::TPrintObj;
  void PrintToReport() override;
  void PrintToText(TTextTarget) override {}
  // The integers among the pieces of text separated by ",".
  void SetIgnoredPages(const QString& text);

  double remainderMM = 0;
  QList<int> ignoredPages;
  bool initCurrPage = false;
  int initCurrPageValue = 1;
};

class LUMENO_EXPORT TPrintSetPosition : public TPrintObj {
public:
  using TPrintObj::TPrintObj;
  void PrintToReport() override;
  void PrintToText(TTextTarget) override {}
  QString newPosition;
};

class LUMENO_EXPORT TPrintSetBookMark : public TPrintObj {
public:
  using TPrintObj::TPrintObj;
  void PrintToReport() override;
  void PrintToText(TTextTarget) override {}
  QString nameBookMark;
};
