#pragma once
// TWait: the borderless "please wait" window: a raised bevel, the bold text
// "Моля изчакайте...", one of four pictures and an optional text line.
// The caller shows it, updates it with SetLabel and frees it.

#include "corvex_global.h"

#include <QWidget>

class QFrame;
class QLabel;

class CORVEX_EXPORT TWait : public QWidget {
  Q_OBJECT
public:
  // pictureNumber 1..4 shows Image<n> at (23, 25); other numbers show none.
  TWait(QWidget* owner, int pictureNumber);
  // Shows text on the second line, centred on the bevel, and repaints at once.
  void SetLabel(const QString& text);

private:
  QFrame* bevel_;
  QLabel* label1_;
  QLabel* label2_;
};
