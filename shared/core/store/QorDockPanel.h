#pragma once
// TQorDockPanel: a panel other windows dock into. An embedded main window
// with dock widgets is the dock tree; each docked control gets a grabber
// strip DCGrabberSize pixels high above it (drawn by TQorDockManager), with
// an optional close button at its right end. Hit testing, dragging,
// undocking and closing are the dock widgets' own. The layout is saved and
// restored as bytes (the embedded main window's state) by the form-state
// store, one row per panel name.
//
// Ownership: the panel owns its main window, its dock widgets and its
// manager; a docked control is reparented into its dock widget.

#include "corvex_global.h"

#include <QByteArray>
#include <QDockWidget>
#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QWidget>

class TQorDockPanel;

// Where the grabber of one docked control is drawn, for the frame rectangle
// R. All rectangles hold left, top, right, bottom coordinates as computed
// (QRect(QPoint(left, top), QPoint(right, bottom))); R's right and bottom are
// its left plus width and top plus height.
struct CORVEX_EXPORT TQorDockFrameGeometry {
  bool hasCloseButton = false;
  QRect closeButton;  // the close button's square
  bool themed = false;
  QRect gripper;      // themed gripper
  QRect raisedLine1;  // classic: first raised line
  QRect raisedLine2;  // classic: second raised line
};

class CORVEX_EXPORT TQorDockManager {
public:
  explicit TQorDockManager(TQorDockPanel* site);

  TQorDockPanel* GetQorDockSite() const { return site_; }
  // The docked control's rectangle starts DCGrabberSize pixels lower.
  QRect AdjustDockRect(const QRect& rect) const;
  // The grabber's geometry for frame R (themed: visual-style drawing).
  TQorDockFrameGeometry DockFrameGeometry(const QRect& r, bool themed) const;
  // Draws the grabber of one docked control in frame R (themed when IsXPStyle).
  void PaintDockFrame(QPainter& painter, QWidget* control, const QRect& r) const;

  // The layout of the panel's dock tree as bytes, and back.
  QByteArray SaveToStream() const;
  bool LoadFromStream(const QByteArray& stream);
  void ResetBounds();

private:
  TQorDockPanel* site_;
};

class CORVEX_EXPORT TQorDockPanel : public QWidget {
  Q_OBJECT
public:
  explicit TQorDockPanel(QWidget* parent = nullptr);
  ~TQorDockPanel() override;

  bool DCShowCloseBtn = false;
  int DCGrabberSize = 12;
  bool DockSite = true;

  TQorDockManager* DockManager() const { return manager_; }
  QMainWindow* DockTree() const { return tree_; }

  // Docks a named control into the panel in the given area; its dock widget
  // is named after the control with "_Dock" added (the layout is stored by
  // these names). A control docked before, here or in another panel, leaves
  // its dock widget first (that dock widget goes).
  QDockWidget* DockControl(QWidget* control, Qt::DockWidgetArea area = Qt::TopDockWidgetArea);
  // Sets DCGrabberSize for the docked controls too: at 0 they show no
  // grabber and cannot be dragged out or floated.
  void SetGrabberSize(int size);
  QList<QDockWidget*> DockWidgets() const;

private:
  QMainWindow* tree_;
  TQorDockManager* manager_;
};
