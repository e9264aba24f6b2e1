#pragma once
// The grid's floating find form "Търсене" (F3): one find panel bound to the
// grid, "Настройки (F12)" and "Изход (Esc)". The grid keeps the last search
// text and options in its TQorFind (a child object made on first use); the
// form takes them when it opens and gives them back when it closes.

#include "FindFirstNext.h"

#include <QWidget>

class QPushButton;

class CORVEX_EXPORT TQorFind : public QObject {
  Q_OBJECT
public:
  explicit TQorFind(TQorDBGrid* grid);
  QString Text;
  TFindOptions Options;
  // The find settings of a grid, made on first use.
  static TQorFind* Of(TQorDBGrid* grid);
};

class CORVEX_EXPORT TQorDBGridFind : public QWidget {
  Q_OBJECT
public:
  explicit TQorDBGridFind(QWidget* parent = nullptr);
  ~TQorDBGridFind() override;
  void SetGrid(TQorDBGrid* grid);
  TQorDBGrid* GetGrid() const { return grid_; }
  // Bottom-right corner 10 pixels plus a scroll bar's width inside the grid's,
  // then pulled inside the available screen area.
  void SetPlace(const QRect& availableArea);
  void InitializeFN();
  TFindFirstNext* FindFirstNext1;
  QPushButton *btnSettings, *btnExit;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

private:
  void closeToGrid();
  // Closes the form unless it, or a window of its own (the options dialog,
  // the progress window), is active; during a search the close waits for its end.
  void deactivated();
  bool ownsActiveWindow() const;
  QPointer<TQorDBGrid> grid_;
  QPoint grab_;
  bool stored_ = false;
  bool searching_ = false;
  bool closeAfterSearch_ = false;
};

// Binds F3 of a grid to its find form.
CORVEX_EXPORT void InstallQorDBGridFind(TQorDBGrid* grid);
