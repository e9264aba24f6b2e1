#pragma once
// The desktop look dialog ("Настройки на десктоп"): the logo, centred and
// scaled to fit, on a panel of the desktop colour; the logo is chosen with
// the picture dialog or removed, the colour chosen or put back to the
// default. TQorDesktop::EditDesktop reads picture() and color() after "Запис".

#include "RGBUtils.h"
#include "corvex_global.h"

#include <QDialog>
#include <QImage>

class QLabel;

class CORVEX_EXPORT TQorDesktopSet : public QDialog {
  Q_OBJECT
public:
  explicit TQorDesktopSet(QWidget* parent = nullptr);
  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }
  void setColor(TColor color);
  TColor color() const { return color_; }

  // The buttons' commands (the dialog wires them).
  void LoadLogo(const QString& fileName);
  void RemoveLogo();
  void DefaultColor();

private:
  void show_();
  QLabel* panel_ = nullptr;
  QImage picture_;
  TColor color_ = clBtnFace;
};
