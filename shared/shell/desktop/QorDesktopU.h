#pragma once
// TQorDesktop: the panel filling the free area of a host's main window. It
// shows the operator's logo on his colour and, as tabs, the pages of the
// tool-bar document (elements with ShowDesk "True"): each page is a view of
// the page's actions as icons, a list or details ("Име", "Операция"), that
// runs an action on a click or a double click (by the element's
// SingleClick; without it nothing runs). Page commands go through the tool
// bar given to RefreshDesks. A page is unlocked while its items can be
// dragged; locking writes their order back (separators are dropped).
// Logo and colour are stored per operator (ToolBarHostLayer.h).

#include "RGBUtils.h"
#include "corvex_global.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QAbstractItemView;
class QAction;
class QLabel;
class QMenu;
class QStandardItemModel;
class QTabWidget;
class QorXmlNode;
class TQorToolBar;

class CORVEX_EXPORT TQorDesktop : public QWidget {
  Q_OBJECT
public:
  explicit TQorDesktop(QWidget* parent = nullptr);
  ~TQorDesktop() override;

  // The pages; null while no page exists.
  QTabWidget* PageControl() const { return pages_; }
  // The logo.
  const QImage& Image() const { return logo_; }

  void RefreshDesks(int operatorID, int packetID, const QString& text, TQorToolBar* toolBar);
  void RefreshDesktop(int operatorID, int packetID);
  bool EditDesktop(int operatorID, int packetID);
  void LockOrUnLockPage(QWidget* list, bool unlocked, bool busyCursor);
  void RePaintListView();
  bool LoadFromDataSet(QImage& image, TColor& color) const;
  void SaveToDataSet(const QImage& picture, TColor color) const;
  int GetOperatorID() const;

  // The view of the page with the caption; null when none.
  QAbstractItemView* pageList(const QString& caption) const;
  // The first unlocked page's view (and its caption); null when none.
  QAbstractItemView* unlockedPage(QString* caption = nullptr) const;
  static bool isUnlocked(const QWidget* list);
  // The actions' object names of a page in item order.
  static QStringList pageItems(const QAbstractItemView* list);
  // Runs the item at row of the page as a click (true) or a double click would.
  void clickItem(QAbstractItemView* list, int row, bool doubleClick);
  // What a drag inside an unlocked page does: the item at from is put before
  // the first item of the action at to (last when to is -1).
  void moveItem(QAbstractItemView* list, int from, int to);
  // The popup menu prepared for the page's view (null: the desktop itself).
  QMenu* preparePopupMenu(QAbstractItemView* list);

  // Where a picture of that size is drawn over an area in each of the four
  // modes (0 proportional, 1 stretched, 2 centred, 3 tiled: the area); an
  // empty rectangle for another mode.
  static QRect PictureRect(const QSize& area, const QSize& picture, int mode);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QAbstractItemView* buildPage(const QorXmlNode& element);
  void fill(QAbstractItemView* list, const QList<QAction*>& actions);
  void runItem(QAbstractItemView* list, const QModelIndex& index);
  void showLogo();
  void buildPopupMenu();
  QAbstractItemView* activeList() const;

  QTabWidget* pages_ = nullptr;
  QLabel* logoLabel_ = nullptr;
  QImage logo_;
  QPointer<TQorToolBar> toolBar_;
  int operatorID_ = 0;
  int packetID_ = 0;
  QMenu* menu_ = nullptr;
  QAction* removeItem_ = nullptr;
  QAction* lockItem_ = nullptr;
  QList<QAction*> pageOnlyItems_;
  QPointer<QAbstractItemView> menuList_;
};
