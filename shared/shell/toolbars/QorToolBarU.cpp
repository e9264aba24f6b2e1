/*
 * Builds an operator's tool bars from the stored XML document and lets the operator change them in
 * place. Most changes run as one transaction: GetSettingsXMLObject locks whatever is unlocked and
 * parses the stored text, the method edits the tree, and SaveSettingsByXMLObject stores it and
 * rebuilds the bars. A rebuild deletes the old QToolBar objects, so bars are found again by
 * caption, and remembered_ carries the caption of the one to unlock again. While a bar is
 * unlocked, the event filter turns mouse input into dragging of items; locking it writes the
 * resulting order back.
 */
#include "QorToolBarU.h"

#include "BandSetU.h"
#include "BusyCursor.h"
#include "GlobalUFiles.h"
#include "GlobalUInterface.h"
#include "GlobalULog.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorDesktopU.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QorToolBarDocU.h"
#include "QorXmlNode.h"
#include "ShellPicturesU.h"
#include "StoreForm.h"
#include "ToolBarBandSetU.h"
#include "ToolBarHostLayer.h"
#include "ToolBarSetU.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Internal::QorToolBarUImpl {

// Dynamic properties that tie widgets to the document: the first two sit on a bar's actions and
// say which item each one is, the third sits on the bar itself.
const char* const kHostName = "hostActionName";
const char* const kSeparatorNo = "separatorNo";
const char* const kUnlocked = "qorUnlocked";
const char* const kItemMime = "application/x-harvane-bar-item";

QString fileFilter()
{
  return QStringLiteral("XML files (*.xml);;All files (*)");
}

// The index of the bar's action at the point, -1 when none.
int itemIndexAt(QToolBar* bar, const QPoint& at)
{
  QAction* a = bar->actionAt(at);
  return a ? static_cast<int>(bar->actions().indexOf(a)) : -1;
}

} // namespace Internal::QorToolBarUImpl

using namespace Internal::QorToolBarUImpl;

TQorToolBar::TQorToolBar(QWidget* parent) : QWidget(parent)
{
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // The vertical maximum keeps the widget from growing beyond the height its bars ask for.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  buildPopupMenu();
}

TQorToolBar::~TQorToolBar() = default;

// The menu is built once and shared by the bars. The handlers read menuBar_ when they run, so
// preparePopupMenu has to set it before each popup.
void TQorToolBar::buildPopupMenu()
{
  menu_ = new QMenu(this);
  removeItem_ = menu_->addAction(ShellPicture(QStringLiteral("DELETE")), QStringLiteral("Премахни"), this, [this] {
    // The tooltip of the remove entry is not just text: preparePopupMenu puts the key of the
    // clicked item there, in the form RemoveItem understands.
    if (menuBar_)
      RemoveActionFromPageOrToolBar(menuBar_->windowTitle(), removeItem_->toolTip());
  });
  menu_->addSeparator();
  menu_->addAction(ShellPicture(QStringLiteral("SEPARATOR")), QStringLiteral("Добави сепаратор"), this, [this] {
    if (menuBar_)
      AddSeparator(menuBar_->windowTitle());
  });
  menu_->addSeparator();
  menu_->addAction(ShellPicture(QStringLiteral("INSERT")), QStringLiteral("Нова лента"), this,
                   [this] { AddPageOrToolBar(1); });
  menu_->addSeparator();
  menu_->addAction(ShellPicture(QStringLiteral("DELETE")), QStringLiteral("Премахни лентата"), this, [this] {
    if (menuBar_)
      RemovePageOrToolBar(menuBar_->windowTitle());
  });
  menu_->addAction(ShellPicture(QStringLiteral("COLORSETTINGS")), QStringLiteral("Настройки на лентата"), this,
                   [this] {
                     if (menuBar_)
                       ConfigurePageOrToolBar(menuBar_->windowTitle());
                   });
  menu_->addSeparator();
  menu_->addAction(ShellPicture(QStringLiteral("SAVE")), QStringLiteral("Запис на лентата във файл"), this, [this] {
    if (menuBar_)
      SavePageOrToolBarToFile(menuBar_->windowTitle());
  });
  menu_->addAction(ShellPicture(QStringLiteral("OPEN")), QStringLiteral("Зареждане на лента/страница от файл"), this,
                   [this] { LoadPageOrToolBarFromFile(); });
  menu_->addSeparator();
  lockItem_ = menu_->addAction(QStringLiteral("Отключи лентата"), this, [this] {
    // The second argument is the present state, so this call toggles it.
    if (menuBar_)
      LockOrUnLockToolBar(menuBar_, isUnlocked(menuBar_), true);
  });
}

// Fits the shared menu to the bar and the point clicked, given in the bar's coordinates. With no
// bar the remove and lock entries stay hidden, and the handlers that need a bar do nothing.
QMenu* TQorToolBar::preparePopupMenu(QToolBar* bar, const QPoint& at)
{
  menuBar_ = bar;
  removeItem_->setVisible(false);
  lockItem_->setVisible(false);
  if (!bar)
    return menu_;
  const bool unlocked = isUnlocked(bar);
  lockItem_->setVisible(true);
  lockItem_->setText(unlocked ? QStringLiteral("Заключи лентата") : QStringLiteral("Отключи лентата"));
  lockItem_->setIcon(ShellPicture(unlocked ? QStringLiteral("LOCK") : QStringLiteral("UNLOCK")));
  if (QAction* a = bar->actionAt(at)) {
    removeItem_->setVisible(true);
    if (a->isSeparator()) {
      removeItem_->setText(QStringLiteral("Премахни \"Сепаратор\""));
      // The key of the second separator is "-2"; an action's key is its host object name.
      removeItem_->setToolTip(QStringLiteral("-%1").arg(a->property(kSeparatorNo).toInt()));
    } else {
      removeItem_->setText(QStringLiteral("Премахни \"%1\"").arg(a->text()));
      removeItem_->setToolTip(a->property(kHostName).toString());
    }
  }
  return menu_;
}

QList<QAction*> TQorToolBar::HostActions() const
{
  return ActionManager ? ActionManager->findChildren<QAction*>() : QList<QAction*>();
}

// Gives the first host action with that object name, or null. Documents may name actions the host
// does not have, so callers check the result.
QAction* TQorToolBar::FindAction(const QString& name) const
{
  for (QAction* a : HostActions())
    if (a->objectName() == name)
      return a;
  return nullptr;
}

// Loading and saving both go through this key, so they address the same stored description.
int TQorToolBar::GetOperatorID() const
{
  return VisualSettingsOperatorKey(operatorID_);
}

bool TQorToolBar::LoadFromDataSet(QString& text) const
{
  return LoadToolBarDescription(GetOperatorID(), text);
}

void TQorToolBar::SaveToDataSet(const QString& text) const
{
  SaveToolBarDescription(GetOperatorID(), text);
}

// The default text is stored at once as well as handed back in text.
void TQorToolBar::SetDefaultSettings(QString& text)
{
  text = DefaultDescription.join(QLatin1Char('\n'));
  SaveToDataSet(text);
}

QList<QToolBar*> TQorToolBar::bars() const
{
  return bars_;
}

QToolBar* TQorToolBar::findBar(const QString& caption) const
{
  for (QToolBar* b : bars_)
    if (b->windowTitle() == caption)
      return b;
  return nullptr;
}

// A new bar does not have the property yet, which reads as false: every rebuild therefore starts
// with locked bars. A null bar counts as locked.
bool TQorToolBar::isUnlocked(const QToolBar* bar) const
{
  return bar && bar->property(Internal::QorToolBarUImpl::kUnlocked).toBool();
}

// Makes one bar from its element; RefreshBars puts it into the layout and decides whether it
// shows. The window title takes the element's `Name`, and the other methods use that title to get
// from the bar back to its element.
QToolBar* TQorToolBar::buildBar(const QorXmlNode& element)
{
  auto* bar = new QToolBar(this);
  const QString name = element.attribute(QStringLiteral("Name"));
  bar->setWindowTitle(name);
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setAcceptDrops(true);
  bar->installEventFilter(this);
  bar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(bar, &QWidget::customContextMenuRequested, this,
          [this, bar](const QPoint& at) { preparePopupMenu(bar, at)->popup(bar->mapToGlobal(at)); });
  if (element.hasAttribute(QStringLiteral("ColorPanel"))) {
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, TColorToQColor(element.attribute(QStringLiteral("ColorPanel")).toInt()));
    bar->setPalette(pal);
    // Without this the palette's window colour need not be painted.
    bar->setAutoFillBackground(true);
  }
  TBandFont font;
  if (ReadBandFont(element, QString(), font))
    bar->setFont(font.font);
  const TColor textColor = element.hasAttribute(QStringLiteral("ColorFont"))
                               ? element.attribute(QStringLiteral("ColorFont")).toInt()
                               : clNavy;
  // The button text gets its colour from a style sheet, navy when the element gives none.
  bar->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(TColorToQColor(textColor).name()));
  if (QorToolBarDoc::BoolAttribute(element, QStringLiteral("ShowCaptions"), false))
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  int separators = 0;
  for (const QorXmlNode* child : element.childElements()) {
    if (child->name() == QorToolBarDoc::SeparatorName()) {
      // Numbered from 1 in document order, the count RemoveItem uses for its "-n" keys.
      bar->addSeparator()->setProperty(kSeparatorNo, ++separators);
      continue;
    }
    // An item whose action the host does not have gets no button.
    QAction* host = FindAction(child->name());
    if (!host)
      continue;
    // Each button has an action of its own, so an action may stand twice on a bar.
    auto* item = new QAction(host->icon(), host->text(), bar);
    item->setToolTip(host->toolTip());
    item->setEnabled(host->isEnabled());
    item->setVisible(host->isVisible());
    item->setProperty(kHostName, host->objectName());
    // The receiver object of each connection ends it: this one goes when the host action is
    // deleted, the next one when the bar and its item are.
    connect(item, &QAction::triggered, host, [host] { host->trigger(); });
    // Only the enabled and visible states follow the host action later; icon, text and tooltip are
    // copied once.
    connect(host, &QAction::changed, item, [item, host] {
      item->setEnabled(host->isEnabled());
      item->setVisible(host->isVisible());
    });
    bar->addAction(item);
    // Mouse events over an item reach its button and not the bar, so the filter has to be on both
    // for dragging to work.
    if (QWidget* button = bar->widgetForAction(item))
      button->installEventFilter(this);
  }
  return bar;
}

// Replaces all bars by those of the operator's stored document, writing the default description
// first when none can be loaded. Pointers to the former bars are invalid afterwards.
void TQorToolBar::RefreshBars(int operatorID, int packetID)
{
  operatorID_ = operatorID;
  packetID_ = packetID;
  for (QToolBar* b : bars_)
    delete b;
  bars_.clear();
  QString text;
  if (!LoadFromDataSet(text))
    SetDefaultSettings(text);
  if (!text.isEmpty()) {
    const auto root = QorToolBarDoc::Parse(text);
    for (const QorXmlNode* element : root->childElements()) {
      if (!QorToolBarDoc::BoolAttribute(*element, QStringLiteral("ShowBand"), true))
        continue;
      QToolBar* bar = buildBar(*element);
      bars_ << bar;
      layout_->addWidget(bar);
      const bool startUp = element->attribute(QStringLiteral("Name")) == QorToolBarDoc::StartUpBarName();
      // The start-up bar is built but hidden; it stays in bars_ because ExecuteStartUp reads its
      // actions from there.
      bar->setVisible(!startUp);
      if (startUp) {
        // Without the attribute StartUpAtAll keeps its present value.
        if (element->hasAttribute(QStringLiteral("StartUp")))
          StartUpAtAll = QorToolBarDoc::BoolAttribute(*element, QStringLiteral("StartUp"), true);
      }
    }
    if (QorDesktop)
      QorDesktop->RefreshDesks(operatorID, packetID, text, this);
  }
  adjustSize();
}

// Triggers the host actions of the hidden start-up bar in their order on the bar. It needs the
// bars built by RefreshBars.
void TQorToolBar::ExecuteStartUp()
{
  if (!StartUp || !StartUpAtAll)
    return;
  // Cleared before the first action runs, so a second call, even one made from such an action,
  // does nothing.
  StartUp = false;
  for (QToolBar* bar : bars_) {
    if (bar->windowTitle() != QorToolBarDoc::StartUpBarName())
      continue;
    for (QAction* item : bar->actions()) {
      const QString name = item->property(kHostName).toString();
      // An item's visibility mirrors that of its host action, so actions hidden by the host are
      // skipped.
      if (item->isSeparator() || !item->isVisible() || QorToolBarDoc::NeverAtStartUp().contains(name))
        continue;
      if (QAction* host = FindAction(name))
        host->trigger();
    }
  }
}

// Opens a change of the document. Null means that nothing is stored or the text is empty; a text
// that is not valid XML raises EQorException.
std::unique_ptr<QorXmlNode> TQorToolBar::GetSettingsXMLObject(bool lockFirst, bool busyCursor)
{
  // Locking comes before loading because it stores the item order of the unlocked bar; a document
  // read earlier would overwrite that order when saved.
  if (lockFirst)
    LockUnlockedToolBarsOrPages(busyCursor);
  QString text;
  if (!LoadFromDataSet(text))
    return nullptr;
  return QorToolBarDoc::Parse(text);
}

// Closes a change. A null or unmodified document is simply dropped, with nothing stored or
// rebuilt. Otherwise the text is stored, the bars are built anew, and the bar or page named in
// remembered_ is unlocked again when restoreUnlock is set.
void TQorToolBar::SaveSettingsByXMLObject(std::unique_ptr<QorXmlNode> document, bool modified, bool busyCursor,
                                          bool restoreUnlock)
{
  if (!document || !modified)
    return;
  const QString text = QorToolBarDoc::Text(*document);
  // From here on pointers to elements of the document are invalid; the text has already been
  // taken.
  document.reset();
  BusyCursor busy(busyCursor);
  QWidget* owner = window();
  const bool updates = owner->updatesEnabled();
  // Painting is off while the old bars go and the new ones come. The former state is put back,
  // also when an exception passes through, or the window would stay frozen.
  owner->setUpdatesEnabled(false);
  try {
    SaveToDataSet(text);
    // Save has to run while the old bars still exist, Load once the new ones do.
    if (MainFormStoreForm)
      MainFormStoreForm->Save(OperatorID);
    RefreshBars(OperatorID, PacketID);
    if (MainFormStoreForm)
      MainFormStoreForm->Load(OperatorID);
    if (restoreUnlock)
      RestoreUnLockStatusForToolBarOrPage();
    else
      remembered_.clear();
  } catch (...) {
    owner->setUpdatesEnabled(updates);
    throw;
  }
  owner->setUpdatesEnabled(updates);
  if (QorDesktop)
    QorDesktop->RePaintListView();
}

// The signal goes out from the event loop, after the current change has finished. If the target is
// deleted by then, the QPointer is null and listeners get a null object.
void TQorToolBar::postUnlocked(QObject* target)
{
  QPointer<QObject> t = target;
  QMetaObject::invokeMethod(this, [this, t] { emit barOrPageUnlocked(t.data()); }, Qt::QueuedConnection);
}

void TQorToolBar::postLocked(QObject* target)
{
  QPointer<QObject> t = target;
  QMetaObject::invokeMethod(this, [this, t] { emit barOrPageLocked(t.data()); }, Qt::QueuedConnection);
}

void TQorToolBar::setUnlocked(QToolBar* bar, bool unlocked)
{
  bar->setProperty(Internal::QorToolBarUImpl::kUnlocked, unlocked);
  bar->setCursor(unlocked ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// The argument unlocked is the bar's present state, not the wanted one: false unlocks the bar,
// true locks it and stores its items.
void TQorToolBar::LockOrUnLockToolBar(QToolBar* bar, bool unlocked, bool busyCursor)
{
  if (!bar)
    return;
  if (!unlocked) {
    LockUnlockedToolBarsOrPages(true);
    remembered_.clear();
    setUnlocked(bar, true);
    postUnlocked(bar);
    return;
  }
  // No locking first here, since this call is itself the locking.
  auto doc = GetSettingsXMLObject(false, true);
  QorXmlNode* element = doc ? QorToolBarDoc::FindElement(*doc, bar->windowTitle()) : nullptr;
  if (element) {
    QStringList items;
    // The order of the bar's actions is the only record of what was dragged or removed while it
    // was unlocked; the element's items are replaced by it.
    for (QAction* a : bar->actions()) {
      if (a->isSeparator())
        items << QorToolBarDoc::SeparatorName();
      else if (!a->property(kHostName).toString().isEmpty())
        items << a->property(kHostName).toString();
    }
    QorToolBarDoc::SetItems(*element, items);
    setUnlocked(bar, false);
  }
  // Noted before the document is handed over, because the element belongs to it.
  const bool found = element != nullptr;
  // The rebuild after storing frees the bar.
  QPointer<QToolBar> target = bar;
  SaveSettingsByXMLObject(std::move(doc), found, busyCursor, false);
  postLocked(target.data());
}

// Locks the one bar or page found unlocked, bars before pages, and leaves its caption in
// remembered_ so that the change in progress can unlock it again. With nothing unlocked
// remembered_ ends up empty.
void TQorToolBar::LockUnlockedToolBarsOrPages(bool busyCursor)
{
  // A nested call during the locking returns at once and leaves remembered_ alone.
  if (locking_)
    return;
  locking_ = true;
  try {
    remembered_.clear();
    QToolBar* unlocked = nullptr;
    for (auto it = bars_.crbegin(); it != bars_.crend() && !unlocked; ++it)
      if (isUnlocked(*it))
        unlocked = *it;
    if (unlocked) {
      // The caption is copied first because locking rebuilds the bars. It goes into remembered_
      // only afterwards, as the save made by the locking clears that field.
      const QString caption = unlocked->windowTitle();
      LockOrUnLockToolBar(unlocked, true, busyCursor);
      remembered_ = caption;
    } else if (QorDesktop) {
      QString caption;
      if (QWidget* list = QorDesktop->unlockedPage(&caption)) {
        QorDesktop->LockOrUnLockPage(list, true, busyCursor);
        remembered_ = caption;
      }
    }
  } catch (const std::exception& e) {
    // A failed locking is logged and not passed on, so the caller's change continues.
    LogAdd(53, 40, QString::fromUtf8(e.what()),
           QStringLiteral("Автоматично заключване на отключена лента или страница с инструменти"));
  }
  locking_ = false;
}

void TQorToolBar::RestoreUnLockStatusForToolBarOrPage()
{
  // Taken into a local and cleared first, because unlocking runs the locking code, which resets
  // remembered_ itself.
  const QString name = remembered_;
  remembered_.clear();
  if (name.isEmpty())
    return;
  if (QToolBar* bar = findBar(name)) {
    LockOrUnLockToolBar(bar, false, true);
  } else if (QorDesktop) {
    if (QWidget* list = QorDesktop->pageList(name))
      QorDesktop->LockOrUnLockPage(list, false, true);
  }
  remembered_.clear();
}

// Asks for a name and then for the look of a new bar or page. The element is added to the document
// before the look dialog opens; if the operator cancels, modified stays false and the document is
// dropped with the element in it.
void TQorToolBar::addElementAsked(const QString& caption, const QString& start, bool unique,
                                  const QString& actionName, int kind, bool busyCursor)
{
  auto doc = GetSettingsXMLObject(true, busyCursor);
  if (!doc)
    return;
  bool modified = false;
  QString name = start;
  if (InputQueryQor(caption, QStringLiteral("Въведете име"), name) && !name.isEmpty()) {
    if (unique)
      name = QorToolBarDoc::FirstFreeName(name, *doc);
    QorXmlNode* element = QorToolBarDoc::AppendElement(*doc, name);
    TBandSet band;
    // The new element has no band attributes yet, so this leaves the defaults.
    band.LoadByXMLNode(*element);
    // Kind 1 makes a bar and 0 a desktop page. A negative kind keeps the defaults, a shown bar and
    // no page, for the operator to change in the dialog.
    if (kind >= 0) {
      band.ShowBand = kind == 1;
      band.ShowDesk = kind == 0;
    }
    if (EditToolBarBandSet(band)) {
      band.PrepareXMLNode(*element);
      if (!actionName.isEmpty())
        element->appendElement(actionName);
      modified = true;
    }
  }
  SaveSettingsByXMLObject(std::move(doc), modified, busyCursor, true);
}

void TQorToolBar::AddPageOrToolBar(int kind)
{
  const QString word = kind == 0 ? QStringLiteral("Страница") : QStringLiteral("Лента");
  addElementAsked(QStringLiteral("Добавяне на ") + word, word, true, QString(), kind, true);
}

void TQorToolBar::AddActionToNewPageOrToolBar(const QString& actionName)
{
  addElementAsked(QStringLiteral("Добавяне на лента/страница"), QStringLiteral("Лента"), false, actionName, -1,
                  false);
}

// The item goes to the end of the element. If no element has this name, nothing is stored.
void TQorToolBar::AddActionToPageOrToolBar(const QString& name, const QString& actionName)
{
  auto doc = GetSettingsXMLObject(true, false);
  QorXmlNode* element = doc ? QorToolBarDoc::FindElement(*doc, name) : nullptr;
  if (element)
    element->appendElement(actionName);
  SaveSettingsByXMLObject(std::move(doc), element != nullptr, false, true);
}

void TQorToolBar::AddSeparator(const QString& name)
{
  AddActionToPageOrToolBar(name, QorToolBarDoc::SeparatorName());
}

void TQorToolBar::ConfigurePageOrToolBar(const QString& name)
{
  auto doc = GetSettingsXMLObject(true, true);
  QorXmlNode* element = doc ? QorToolBarDoc::FindElement(*doc, name) : nullptr;
  bool modified = false;
  if (element) {
    TBandSet band;
    band.LoadByXMLNode(*element);
    if (EditToolBarBandSet(band)) {
      band.PrepareXMLNode(*element);
      modified = true;
    }
  }
  SaveSettingsByXMLObject(std::move(doc), modified, true, true);
}

void TQorToolBar::RemovePageOrToolBar(const QString& name)
{
  auto doc = GetSettingsXMLObject(true, true);
  QorXmlNode* element = doc ? QorToolBarDoc::FindElement(*doc, name) : nullptr;
  bool modified = false;
  if (element && MessageDlgQor(QStringLiteral("Сигурни ли сте, че желаете да премахнете \"%1\"?").arg(name),
                               mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) == mrYes) {
    // The returned owner is discarded, which frees the element; it must not be used after this.
    doc->takeChild(element);
    modified = true;
  }
  SaveSettingsByXMLObject(std::move(doc), modified, true, true);
}

void TQorToolBar::RemoveActionFromPageOrToolBar(const QString& name, const QString& item)
{
  auto doc = GetSettingsXMLObject(true, true);
  QorXmlNode* element = doc ? QorToolBarDoc::FindElement(*doc, name) : nullptr;
  bool modified = false;
  if (element && MessageDlgQor(QStringLiteral("Сигурни ли сте, че желаете да премахнете елемента?"), mtConfirmation,
                               mbYes | mbNo, 0, mbNo, mrNone) == mrYes)
    modified = QorToolBarDoc::RemoveItem(*element, item);
  SaveSettingsByXMLObject(std::move(doc), modified, true, true);
}

void TQorToolBar::RenamePage(const QString& name)
{
  auto doc = GetSettingsXMLObject(true, true);
  QorXmlNode* element = doc ? QorToolBarDoc::FindElement(*doc, name) : nullptr;
  bool modified = false;
  QString answer = name;
  if (element && InputQueryQor(QStringLiteral("Преименуване"), QStringLiteral("Въведете име"), answer) &&
      answer != name) {
    // The old name is still in the document during the search. Renaming "A" to "B" while another
    // "B" exists gives "B (2)".
    const QString unique = QorToolBarDoc::FirstFreeName(answer, *doc);
    element->setAttribute(QStringLiteral("Name"), unique);
    // The rebuild looks for the page to unlock by name, so a remembered old name has to follow the
    // renaming.
    if (remembered_ == name)
      remembered_ = unique;
    modified = true;
  }
  SaveSettingsByXMLObject(std::move(doc), modified, true, true);
}

bool TQorToolBar::MovePage(const QString& name, int position)
{
  auto doc = GetSettingsXMLObject(true, true);
  const bool moved = doc && QorToolBarDoc::MovePage(*doc, name, position);
  SaveSettingsByXMLObject(std::move(doc), moved, true, true);
  return moved;
}

// Gives the chosen path, or an empty string when the choice is cancelled. A waiting scripted
// answer replaces the dialog and may change the suggested name.
QString TQorToolBar::chooseFile(bool save, const QString& suggested)
{
  const QString title = save ? QStringLiteral("Запис на лента или страница") : QStringLiteral("Зареждане на лента или страница");
  if (ScriptedAnswers::hasAnswer()) {
    QString chosen = suggested;
    return ScriptedAnswers::takeFor(title, &chosen) == mrOk ? chosen : QString();
  }
  if (save) {
    TQorSaveDialog dlg(this);
    dlg.setWindowTitle(title);
    dlg.setNameFilter(fileFilter());
    dlg.setDefaultSuffix(QStringLiteral("xml"));
    dlg.selectFile(suggested);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
  }
  TQorOpenDialog dlg(this);
  dlg.setWindowTitle(title);
  dlg.setNameFilter(fileFilter());
  dlg.setFileMode(QFileDialog::ExistingFile);
  return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

void TQorToolBar::SavePageOrToolBarToFile(const QString& name)
{
  auto doc = GetSettingsXMLObject(true, true);
  QorXmlNode* element = doc ? QorToolBarDoc::FindElement(*doc, name) : nullptr;
  if (element) {
    const QString file = chooseFile(true, QStringLiteral("Лента или страница - %1.xml").arg(name));
    if (!file.isEmpty()) {
      // Only this element is written, not the whole document. Because of the locking above, it
      // includes the item order just stored.
      const QString error = WriteFileReplacing(file, element->clone()->toDocument(true));
      if (!error.isEmpty())
        throw EQorException(error);
    }
  }
  // Passed as unmodified, so nothing is stored or rebuilt.
  SaveSettingsByXMLObject(std::move(doc), false, true, true);
}

void TQorToolBar::LoadPageOrToolBarFromFile()
{
  auto doc = GetSettingsXMLObject(true, true);
  bool modified = false;
  if (doc) {
    const QString file = chooseFile(false, QString());
    if (!file.isEmpty()) {
      QFile f(file);
      if (!f.open(QIODevice::ReadOnly))
        throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде отворен!").arg(file));
      QString error;
      auto loaded = QorXmlNode::parse(f.readAll(), &error);
      if (!loaded)
        throw EQorException(error);
      // The root element of the file becomes one more child of the document. It gets a free name
      // first, as the name is the key of the other operations.
      loaded->setAttribute(QStringLiteral("Name"),
                           QorToolBarDoc::FirstFreeName(loaded->attribute(QStringLiteral("Name")), *doc));
      doc->appendChild(std::move(loaded));
      modified = true;
    }
  }
  SaveSettingsByXMLObject(std::move(doc), modified, true, true);
}

// Moves an item so that it ends up at index to. With A, B, C, D, moving 0 to 2 inserts before D
// and gives B, C, A, D; moving 3 to 1 inserts before B and gives A, D, B, C.
void TQorToolBar::moveBarItem(QToolBar* bar, int from, int to)
{
  QList<QAction*> items = bar->actions();
  if (from < 0 || from >= items.size() || to < 0 || to == from)
    return;
  QAction* moved = items.at(from);
  QAction* before = to < items.size() ? items.at(to) : nullptr;
  if (before == moved)
    return;
  // Dropped on an item after it: it takes that item's place.
  if (to > from)
    before = to + 1 < items.size() ? items.at(to + 1) : nullptr;
  bar->removeAction(moved);
  bar->insertAction(before, moved);
  // The bar makes a new button when the action is inserted again, and that button needs the event
  // filter too.
  if (QWidget* button = bar->widgetForAction(moved))
    button->installEventFilter(this);
}

// Takes the action off the bar only; the document follows when the bar is locked. An index out of
// range is ignored.
void TQorToolBar::removeBarItem(QToolBar* bar, int index)
{
  const QList<QAction*> items = bar->actions();
  if (index >= 0 && index < items.size())
    bar->removeAction(items.at(index));
}

// Acts only on unlocked bars; events of locked ones pass through. A press notes the item, a move
// beyond the drag distance starts the drag, and the drop reorders the actions.
bool TQorToolBar::eventFilter(QObject* watched, QEvent* event)
{
  QToolBar* bar = qobject_cast<QToolBar*>(watched);
  QWidget* button = nullptr;
  // A watched widget that is not a bar is taken as a button of the bar that is its parent.
  if (!bar && watched->isWidgetType()) {
    button = static_cast<QWidget*>(watched);
    bar = qobject_cast<QToolBar*>(button->parentWidget());
  }
  if (!bar || !isUnlocked(bar))
    return QWidget::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
    if (button) {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::LeftButton)
        return false;
      dragStart_ = me->position().toPoint();
      dragBar_ = bar;
      // The press point is relative to the button and has to be mapped to the bar, where the item
      // is looked up.
      dragIndex_ = itemIndexAt(bar, button->mapTo(bar, dragStart_));
      return true; // an unlocked bar runs nothing
    }
    break;
  case QEvent::MouseButtonRelease:
    return button != nullptr;
  case QEvent::MouseMove:
    if (button && dragBar_ == bar && dragIndex_ >= 0) {
      auto* me = static_cast<QMouseEvent*>(event);
      // The distance is the sum of both axes: with a limit of 10, a move of 6 right and 5 down
      // counts 11 and starts the drag.
      if ((me->position().toPoint() - dragStart_).manhattanLength() < QApplication::startDragDistance())
        return true;
      auto* drag = new QDrag(bar);
      auto* mime = new QMimeData;
      mime->setData(QString::fromLatin1(kItemMime), QByteArray::number(dragIndex_));
      drag->setMimeData(mime);
      drag->setPixmap(button->grab());
      // The index is kept in a local because the member is reset, so that further moves do not
      // start a second drag while exec runs.
      const int index = dragIndex_;
      dragIndex_ = -1;
      // A drop that nothing accepts, such as one outside the bar, takes the item off the bar.
      if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction)
        removeBarItem(bar, index);
      return true;
    }
    break;
  case QEvent::DragEnter:
  case QEvent::DragMove: {
    auto* de = static_cast<QDropEvent*>(event);
    // Only items of this same bar are accepted; they do not move between bars.
    if (!button && de->source() == bar && de->mimeData()->hasFormat(QString::fromLatin1(kItemMime))) {
      de->acceptProposedAction();
      return true;
    }
    break;
  }
  case QEvent::Drop: {
    auto* de = static_cast<QDropEvent*>(event);
    if (!button && de->source() == bar) {
      const int from = de->mimeData()->data(QString::fromLatin1(kItemMime)).toInt();
      int to = itemIndexAt(bar, de->position().toPoint());
      // A drop on the free part of the bar means the last place: with four items it is index 3.
      if (to < 0)
        to = static_cast<int>(bar->actions().size()) - 1;
      moveBarItem(bar, from, to);
      de->acceptProposedAction();
      return true;
    }
    break;
  }
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}

// Opens the editor on the stored document and gives true when the operator saved it. The new text
// is only stored here; the bars on screen are not rebuilt by this method.
bool TQorToolBar::EditQorToolBar(int operatorID, int packetID)
{
  operatorID_ = operatorID;
  packetID_ = packetID;
  // Locking first stores an order still being changed, so the editor loads it. Clearing
  // remembered_ afterwards means that nothing is unlocked again later.
  LockUnlockedToolBarsOrPages(true);
  remembered_.clear();
  TToolBarSet editor(HostActions(), QApplication::activeWindow());
  QString text;
  if (LoadFromDataSet(text))
    editor.LoadByXML(text);
  editor.setStartUp(StartUpAtAll);
  // The stored state of the window may change the check boxes and the category.
  editor.StoreForm1->Load(operatorID);
  if (editor.Tree->topLevelItemCount() > 0)
    editor.Tree->setCurrentItem(editor.Tree->topLevelItem(0));
  const bool saved = editor.exec() == QDialog::Accepted;
  // The start-up choice and the window's state are taken over even when the dialog is cancelled;
  // only the document depends on saving.
  StartUpAtAll = editor.startUp();
  editor.StoreForm1->Save(OperatorID);
  if (saved)
    SaveToDataSet(editor.PrepareXML());
  return saved;
}
