#pragma once
// Hides a report run's progress window while a step shows windows of its own
// (a print, a choice) and shows it again when the scope ends, also on an
// error, when it was on screen before.

#include "IndFormU.h"
#include "QorInd.h"

class TIndicatorHidden {
public:
  explicit TIndicatorHidden(TQorInd* ind) : ind_(ind), wasShown_(ind && ind->window() && ind->window()->isVisible())
  {
    if (ind_)
      ind_->Hide();
  }
  ~TIndicatorHidden()
  {
    if (ind_ && wasShown_)
      ind_->Show();
  }
  TIndicatorHidden(const TIndicatorHidden&) = delete;
  TIndicatorHidden& operator=(const TIndicatorHidden&) = delete;

private:
  TQorInd* ind_;
  bool wasShown_;
};
