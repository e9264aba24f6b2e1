#pragma once
// The search-progress window "Търсене": a stay-on-top tool window centred on
// the screen with a running busy animation while shown and the button
// "Прекъсни". Pressing the button or closing the window emits cancelRequested;
// the search that showed it reads its own cancel flag between records.

#include "corvex_global.h"

#include <QWidget>

class QProgressBar;
class QPushButton;

class CORVEX_EXPORT TFNAnimate : public QWidget {
  Q_OBJECT
public:
  explicit TFNAnimate(QWidget* owner = nullptr);

  QPushButton* CancelButton() const { return cancelButton_; }
  // Whether the animation runs (it runs exactly while the window is shown).
  bool Animating() const;

signals:
  void cancelRequested();

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  QProgressBar* animation_;
  QPushButton* cancelButton_;
};
