#pragma once
// TQorToolBar: the panel of an operator's own tool bars at the top of a host's
// main window. The host's actions are the QActions of the host window given as
// ActionManager (found by object name; their category is the property
// "category"). One tool-bar document per operator (QorToolBarDocU.h), stored
// through ToolBarHostLayer.h, describes the bars and the desktop pages;
// every change reads it, changes it, stores it and rebuilds the bars and the
// pages of QorDesktop from it.
//
// A bar is unlocked while the operator rearranges its buttons: dragging a
// button onto the bar moves it there, dropping it outside the bar removes it,
// and locking the bar writes its items back. At most one bar or page is
// unlocked at a time. barOrPageUnlocked and barOrPageLocked are posted (queued)
// after the change that caused them has finished.

#include "corvex_global.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QToolBar;
class QVBoxLayout;
class QorXmlNode;
class TQorDesktop;
class TStoreForm;

class CORVEX_EXPORT TQorToolBar : public QWidget {
  Q_OBJECT
public:
  explicit TQorToolBar(QWidget* parent = nullptr);
  ~TQorToolBar() override;

  // The host window whose actions the bars show.
  QPointer<QWidget> ActionManager;
  // The document used for an operator without stored settings.
  QStringList DefaultDescription;
  QPointer<TQorDesktop> QorDesktop;
  // Start-up actions are still to run (set by the host) / are enabled at all.
  bool StartUp = false;
  bool StartUpAtAll = true;
  // The host main form's state store, saved before and loaded after a rebuild.
  TStoreForm* MainFormStoreForm = nullptr;

  void RefreshBars(int operatorID, int packetID);
  void ExecuteStartUp();
  // The editor of all bars; true when the operator saved.
  bool EditQorToolBar(int operatorID, int packetID);
  void SetDefaultSettings(QString& text);

  void AddPageOrToolBar(int kind);
  void AddActionToNewPageOrToolBar(const QString& actionName);
  void AddActionToPageOrToolBar(const QString& name, const QString& actionName);
  void AddSeparator(const QString& name);
  void ConfigurePageOrToolBar(const QString& name);
  void RemovePageOrToolBar(const QString& name);
  void RemoveActionFromPageOrToolBar(const QString& name, const QString& item);
  void RenamePage(const QString& name);
  bool MovePage(const QString& name, int position);
  void SavePageOrToolBarToFile(const QString& name);
  void LoadPageOrToolBarFromFile();

  void LockOrUnLockToolBar(QToolBar* bar, bool unlocked, bool busyCursor);
  void LockUnlockedToolBarsOrPages(bool busyCursor);
  void RestoreUnLockStatusForToolBarOrPage();
  // The stored document ready for changes; null without a stored text.
  std::unique_ptr<QorXmlNode> GetSettingsXMLObject(bool lockFirst, bool busyCursor);
  void SaveSettingsByXMLObject(std::unique_ptr<QorXmlNode> document, bool modified, bool busyCursor,
                               bool restoreUnlock);
  bool LoadFromDataSet(QString& text) const;
  void SaveToDataSet(const QString& text) const;
  int GetOperatorID() const;
  // The first action of the host whose object name is name (exact).
  QAction* FindAction(const QString& name) const;
  // Every action of the host, in the host's order.
  QList<QAction*> HostActions() const;

  // The bars in document order, the start-up bar included.
  QList<QToolBar*> bars() const;
  QToolBar* findBar(const QString& caption) const;
  bool isUnlocked(const QToolBar* bar) const;
  const QString& rememberedName() const { return remembered_; }
  void setRememberedName(const QString& name) { remembered_ = name; }
  int packetID() const { return packetID_; }

  // What a drag does on an unlocked bar: move an item to another place, or
  // remove it (dropped outside the bar).
  void moveBarItem(QToolBar* bar, int from, int to);
  void removeBarItem(QToolBar* bar, int index);
  // The bars' popup menu prepared for the bar and the point (bar
  // coordinates) it is opened at.
  QMenu* preparePopupMenu(QToolBar* bar, const QPoint& at);

  // Posts the lock notifications (also used by the desktop for its pages).
  void postUnlocked(QObject* target);
  void postLocked(QObject* target);

signals:
  void barOrPageUnlocked(QObject* target);
  void barOrPageLocked(QObject* target);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QToolBar* buildBar(const QorXmlNode& element);
  void buildPopupMenu();
  void setUnlocked(QToolBar* bar, bool unlocked);
  // Asks a file name (save or open); empty when cancelled.
  QString chooseFile(bool save, const QString& suggested);
  void addElementAsked(const QString& caption, const QString& start, bool unique, const QString& actionName,
                       int kind, bool busyCursor);

  QVBoxLayout* layout_ = nullptr;
  QList<QToolBar*> bars_;
  int operatorID_ = 0;
  int packetID_ = 0;
  QString remembered_;
  bool locking_ = false;
  QMenu* menu_ = nullptr;
  QAction* removeItem_ = nullptr;
  QAction* lockItem_ = nullptr;
  QPointer<QToolBar> menuBar_;
  QPoint dragStart_;
  QPointer<QToolBar> dragBar_;
  int dragIndex_ = -1;
};
