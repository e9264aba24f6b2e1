#pragma once
// TProgressBar: the progress window's bar. It leaves its background to the
// window (no own fill), so a frequently updated bar does not flicker.

#include "corvex_global.h"

#include <QProgressBar>

class CORVEX_EXPORT TProgressBar : public QProgressBar {
  Q_OBJECT
public:
  explicit TProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) { setAutoFillBackground(false); }
};
