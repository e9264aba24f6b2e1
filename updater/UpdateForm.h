#pragma once
// TForm1: the updater's window "Update" (a tool window in the screen
// centre): a bold label naming the program, its new version and date, and the
// button "Актуализация", which runs the update and closes the window after
// success. The work is TUpdater's (Updater.h).

#include "Updater.h"

#include <QWidget>

class QLabel;
class TFlatBtn;

class TForm1 : public QWidget {
  Q_OBJECT
public:
  // The window's creation: reads update.ini of updaterFolder and finds the
  // installation (TUpdater::Start).
  explicit TForm1(const QString& updaterFolder, TUpdateFileOps* ops = nullptr, QWidget* parent = nullptr);

  // The activation: with invalid settings shows the error and returns false
  // (the program ends); otherwise sets the caption and the label.
  bool Activate();
  // The button: runs the update and closes the window after success.
  void RunUpdate();

  TUpdater& updater() { return updater_; }
  QLabel* label() const { return label_; }
  TFlatBtn* button() const { return btnActualize_; }

protected:
  // Centres the window on the screen once it has its final size.
  void showEvent(QShowEvent* event) override;

private:
  TUpdater updater_;
  QLabel* label_ = nullptr;
  TFlatBtn* btnActualize_ = nullptr;
};
