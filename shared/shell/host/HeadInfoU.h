#pragma once
// THeadInfo: the header panel of a host's main window with its frame
// THeadInfoFr: the logged-in operator's picture, the operator and the packet,
// and a hidden "Има отключена лента или страница" label that the host shows
// on the tool bars' notifications. A packet administrator switches through
// the operator's popup menu to working as another operator for visual
// settings. beforeOperatorChange is emitted directly (the host handles it
// before the switch, storing its visual state); afterOperatorChange is posted
// (the host rebuilds after the switch has finished).

#include "corvex_global.h"

#include <QFrame>

class QLabel;
class QMenu;
class QAction;

class CORVEX_EXPORT THeadInfoFr : public QFrame {
  Q_OBJECT
public:
  explicit THeadInfoFr(QWidget* parent = nullptr);

  QFrame* PicturePanel = nullptr;
  QLabel* Picture = nullptr;
  QLabel* OperatorLabel = nullptr;
  QLabel* OperatorIcon = nullptr;
  QLabel* PacketLabel = nullptr;
  QLabel* PacketIcon = nullptr;
  QLabel* UnlockedLabel = nullptr;
  QMenu* OperatorMenu = nullptr;
  QAction* SimulateItem = nullptr;
  QAction* EndSimulationItem = nullptr;

  // Fills the operator popup's items before it shows.
  void prepareOperatorMenu();
  // Switches the operator whose visual settings are read and written.
  void ChangeSimulatioveOperator(int operatorID, const QString& name);
  // The popup's commands.
  void SimulateOtherOperator();
  void EndSimulation();

signals:
  void beforeOperatorChange();
  void afterOperatorChange();
  // The hidden label was clicked.
  void unlockedLabelClicked();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class CORVEX_EXPORT THeadInfo : public QWidget {
  Q_OBJECT
public:
  explicit THeadInfo(QWidget* parent = nullptr);
  THeadInfoFr* frame() const { return frame_; }
  // Fills the header from "SelectOperators" and the session values.
  void InitializeHeadInfo();

private:
  THeadInfoFr* frame_ = nullptr;
};
