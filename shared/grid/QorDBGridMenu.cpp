// The grid's popup menu: its items, their visibility (key options) and
// enabling (state), the key dispatch through the items and the small command
// handlers.

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorDBGrid.h"
#include "QorDBGridNewRowSelectSettingsU.h"
#include "SqlDataSet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace Internal::QorDBGridMenuImpl {

// The three submenu values stand for pointers that makeGridPopupMenu fills in when it reaches the
// submenu's own table row, so that row has to come before its children.
enum Parent { Top, InColorMenu, InBlanksMenu, InAddInsMenu };

// One row of the menu table. A row carries a keyOption, a keyOption2 or neither. If it had both,
// keyOption would win, because FGridPopupMenuPopup tests it first. A shortCut of 0 means the item
// has no key.
struct ItemDef {
  TQorDBGridCommand command;
  const char* caption;
  int shortCut;
  const char* picture; // nullptr: none
  int keyOption;       // TDBGridKeyOption, -1 none
  int keyOption2;      // TDBGridKeyOption2, -1 none
  Parent parent;
  bool separatorBefore;
  const char* name;
};

// The codes run without gaps from F1 = 112, so F(2) is 113 and F(11) is 122. QtKeyToShortCut and
// keySequence count from the same 112.
constexpr int F(int n) { return 111 + n; } // virtual-key code of Fn
constexpr int Ins = 45, Del = 46;

// Row order is menu order. A new row needs more than its line here: without an entry in
// FGridPopupMenuPopup its action stays enabled in every state, and without its key in the lists of
// OnKeyDownIn the shortcut is shown but does nothing. Letters are written as capitals because
// QtKeyToShortCut produces capital codes.
const ItemDef items[] = {
    {gcInsert, "Добавяне", Ins, "INSERT", dgkInsert, -1, Top, false, "NInsert"},
    {gcShiftInsert, "Добавяне в панел", scShift + Ins, "PANELINSERT", -1, dgk2ShiftIns, Top, false, "NShiftInsert"},
    {gcF2, "Редакция", F(2), "EDIT", dgkF2, -1, Top, false, "NF2"},
    {gcShiftF2, "Редакция в панел", scShift + F(2), "PANELEDIT", -1, dgk2ShiftF2, Top, false, "NShiftF2"},
    {gcCtrlDel, "Изтриване", scCtrl + Del, "DELETE", dgkCtrlDel, -1, Top, false, "NCtrlDel"},
    {gcF3, "Търсене", F(3), "SEARCH", dgkF3, -1, Top, true, "NF3"},
    {gcF5, "Филтър", F(5), "FILTER", dgkF5, -1, Top, false, "NF5"},
    {gcAltF5, "Премахване на филтър", scAlt + F(5), "REMOVEFILTER", dgkAltF5, -1, Top, false, "NAltF5"},
    {gcF11, "Филтър по полета", F(11), "FIELDSFILTER", dgkF11, -1, Top, false, "NF11"},
    {gcCtrlF11, "Филтър по активното поле", scCtrl + F(11), "AFIELDFILTER", dgkF11, -1, Top, false, "NCtrlF11"},
    {gcF6, "Сортиране", F(6), "SORT", dgkF6, -1, Top, false, "NF6"},
    {gcAltF6, "Премахване на сортиране", scAlt + F(6), "REMOVESORT", dgkAltF6, -1, Top, false, "NAltF6"},
    {gcAltG, "Преход към позиция", scAlt + 'G', "GOTO", -1, dgk2AltG, Top, false, "NAltG"},
    {gcF7, "Блок - горен ляв ъгъл", F(7), nullptr, dgkF7, -1, Top, true, "NF7"},
    {gcF8, "Блок - долен десен ъгъл", F(8), nullptr, dgkF8, -1, Top, false, "NF8"},
    {gcF4, "Избор на ред", F(4), "SELECTROW", dgkF4, -1, Top, false, "NF4"},
    {gcCtrlA, "Избор на всички", scCtrl + 'A', "SELECTALL", dgkCtrlA, -1, Top, false, "NCtrlA"},
    {gcAltF7, "Демаркиране на всички", scAlt + F(7), "SELECTNONE", dgkAltF7, -1, Top, false, "NAltF7"},
    {gcCtrlF8, "Множествена редакция", scCtrl + F(8), "MULTIEDIT", dgkCtrlF8, -1, Top, true, "NCtrlF8"},
    {gcCtrlC, "Копиране в клипборд", scCtrl + 'C', "COPY", dgkCtrlC, -1, Top, true, "NCtrlC"},
    {gcCtrlV, "Вмъкване от клипборд", scCtrl + 'V', "PASTE", dgkCtrlV, -1, Top, false, "NCtrlV"},
    {gcF9, "Копиране на блок", F(9), nullptr, dgkF9, -1, Top, false, "NF9"},
    {gcCtrlF2, "Експорт в редактор", scCtrl + F(2), "EDITOR", dgkCtrlF2, -1, Top, true, "NCtrlF2"},
    {gcCtrlF3, "Експорт в бланка", scCtrl + F(3), "BLANK", dgkCtrlF3, -1, Top, false, "NCtrlF3"},
    {gcCtrlF4, "Експорт в HTML", scCtrl + F(4), "HTML", dgkCtrlF4, -1, Top, false, "NCtrlF4"},
    {gcCtrlF7, "Експорт в Excel", scCtrl + F(7), "EXCEL", dgkCtrlF7, -1, Top, false, "NCtrlF7"},
    {gcShiftCtrlF7, "Експорт в OpenOffice", scShift + scCtrl + F(7), "OPENOFFICE", dgkCtrlF7, -1, Top, false,
     "NShiftCtrlF7"},
    {gcCtrl1, "Сума на поле", scCtrl + '1', "SUM", dgkCtrl1, -1, Top, true, "NCtrl1"},
    {gcCtrl2, "Сума на множество полета", scCtrl + '2', "SUM2", dgkCtrl1, -1, Top, false, "NCtrl2"},
    {gcColorAndFont, "Настройки на цветове и шрифтове", 0, "COLORANDFONT", dgkCF, -1, Top, true, "NColorAndFont"},
    {gcColorCol, "По колони", scShift + scCtrl + 'C', "COLORCOL", dgkCF, -1, InColorMenu, false, "NColorCol"},
    {gcColorRow, "По редове", scShift + scCtrl + 'R', "COLORROW", dgkCF, -1, InColorMenu, false, "NColorRow"},
    {gcColorCond, "По условия", scShift + scCtrl + 'U', "COLORCOND", dgkCF, -1, InColorMenu, false, "NColorCond"},
    {gcColorSettings, "Използване на настройки", scShift + scCtrl + 'S', "COLORSETTINGS", dgkCF, -1, InColorMenu, true,
     "NColorSettings"},
    {gcColorClear, "Зачистване на настройки", scShift + scCtrl + 'D', "COLORCLEAR", dgkCF, -1, InColorMenu, false,
     "NColorClear"},
    {gcNewRowSelect, "Активен ред", scShift + scCtrl + 'A', "COLORSELROW", dgkCF, -1, InColorMenu, true,
     "NNewRowSelect"},
    {gcCtrlF10, "Оразмеряване на полета", scCtrl + F(10), "RESIZECOL", dgkCtrlF10, -1, Top, false, "NCtrlF10"},
    {gcShiftF10, "Изгледи", scShift + F(10), "VIEWS", -1, dgk2ShiftF10, Top, false, "NShiftF10"},
    {gcBlanks, "Бланки", 0, "PRINTBLANK", -1, -1, Top, false, "NBlanks"},
    {gcCtrlB, "Описание на Бланки", scCtrl + 'B', "EDIT", -1, -1, InBlanksMenu, false, "NCtrlB"},
    {gcAddIns, "Допълнителни функционалности", 0, "ADDINS", -1, -1, Top, false, "NAddIns"},
    {gcCtrlI, "Описание на Допълнителни функционалности", scCtrl + 'I', "EDIT", -1, -1, InAddInsMenu, false,
     "NCtrlI"},
    {gcAltF10, "Скрий празните и нулеви полета", scAlt + F(10), "HIDECOLUMNS", -1, dgk2AltF10, Top, false,
     "NAltF10"},
    {gcF10, "Видими полета", F(10), "VISIBLEFIELDS", dgkF10, -1, Top, false, "NF10"},
};

// A name's position is its ImageIndex and also decides its tint. PANELVIEW has to stay first: no
// table row names it, but the read-only state of the panel command uses index 0 directly.
const char* const pictureIds[] = {
    "PANELVIEW", "INSERT", "PANELINSERT", "EDIT", "PANELEDIT", "DELETE", "SEARCH", "FILTER", "REMOVEFILTER",
    "FIELDSFILTER", "AFIELDFILTER", "SORT", "REMOVESORT", "GOTO", "SELECTROW", "SELECTALL", "SELECTNONE",
    "MULTIEDIT", "COPY", "PASTE", "EDITOR", "BLANK", "HTML", "EXCEL", "OPENOFFICE", "SUM", "SUM2", "COLORANDFONT",
    "COLORCOL", "COLORROW", "COLORCOND", "COLORSETTINGS", "COLORCLEAR", "COLORSELROW", "RESIZECOL", "VIEWS",
    "PRINTBLANK", "ADDINS", "HIDECOLUMNS", "VISIBLEFIELDS"};

// The menu pictures: drawn once per process, 16 x 16, a tinted tile with the
// first letters of the picture's identifier.
const std::vector<QIcon>& pictures()
{
  // The static is filled on the first call, which has to come after the QApplication exists, since
  // pixmaps need it. Later calls, from this or other grids, share the same icons.
  static std::vector<QIcon> icons = [] {
    std::vector<QIcon> v;
    int i = 0;
    for (const char* id : pictureIds) {
      QPixmap pm(16, 16);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing);
      // Hue steps by 37 degrees per picture and wraps at 360, so neighbours in the list differ
      // clearly: picture 9 gets 333, picture 10 gets 370 % 360 = 10.
      p.setBrush(QColor::fromHsv((i * 37) % 360, 120, 200));
      p.setPen(QColor(60, 60, 60));
      p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
      QFont f;
      f.setPixelSize(8);
      f.setBold(true);
      p.setFont(f);
      p.setPen(Qt::black);
      p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(id).left(2));
      v.emplace_back(pm);
      ++i;
    }
    return v;
  }();
  return icons;
}

int pictureIndex(const char* id)
{
  if (!id)
    return -1;
  int i = 0;
  for (const char* p : pictureIds) {
    if (qstricmp(p, id) == 0)
      return i;
    ++i;
  }
  return -1;
}

} // namespace Internal::QorDBGridMenuImpl

using namespace Internal::QorDBGridMenuImpl;

// Turns a Qt key into the numeric form used in the table, so that FindItemByShortCut can compare
// plain integers. Ctrl+F7 becomes 112 + 6 = 118 with scCtrl added, the same number as scCtrl +
// F(7).
int QtKeyToShortCut(int key, Qt::KeyboardModifiers modifiers)
{
  int vk = 0;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    vk = 112 + (key - Qt::Key_F1);
  else if (key >= Qt::Key_A && key <= Qt::Key_Z)
    vk = 'A' + (key - Qt::Key_A);
  else if (key >= Qt::Key_0 && key <= Qt::Key_9)
    vk = '0' + (key - Qt::Key_0);
  else if (key == Qt::Key_Insert)
    vk = 45;
  else if (key == Qt::Key_Delete)
    vk = 46;
  else if (key == Qt::Key_Return || key == Qt::Key_Enter)
    vk = 13;
  else if (key == Qt::Key_Space)
    vk = 32;
  else if (key == Qt::Key_Up)
    vk = 38;
  else if (key == Qt::Key_Down)
    vk = 40;
  else if (key == Qt::Key_Left)
    vk = 37;
  else if (key == Qt::Key_Right)
    vk = 39;
  // A key without a code gives 0 before the modifiers are added; otherwise Ctrl with an unmapped
  // key would yield a bare modifier value instead of "no shortcut".
  if (!vk)
    return 0;
  if (modifiers & Qt::ShiftModifier)
    vk |= scShift;
  if (modifiers & Qt::ControlModifier)
    vk |= scCtrl;
  if (modifiers & Qt::AltModifier)
    vk |= scAlt;
  return vk;
}

namespace Internal::QorDBGridMenuImpl {

// The way back from the table's number to a Qt sequence, needed to show the key beside the
// caption. The low byte is the key and the modifier flags lie above it: 118 in the low byte gives
// Key_F1 + 6, which is F7.
QKeySequence keySequence(int shortCut)
{
  if (!shortCut)
    return QKeySequence();
  const int vk = shortCut & 0xFF;
  int key = 0;
  if (vk >= 112 && vk <= 135)
    key = Qt::Key_F1 + (vk - 112);
  else if (vk == 45)
    key = Qt::Key_Insert;
  else if (vk == 46)
    key = Qt::Key_Delete;
  else
    key = vk; // letters and digits share their codes
  int mods = 0;
  if (shortCut & scShift)
    mods |= Qt::SHIFT;
  if (shortCut & scCtrl)
    mods |= Qt::CTRL;
  if (shortCut & scAlt)
    mods |= Qt::ALT;
  return QKeySequence(key | mods);
}

} // namespace Internal::QorDBGridMenuImpl

// Builds the menu from the table in one pass and stores every action in items_ under its command.
// The rest of the grid reaches the items through that array, so this has to run before a command
// is looked up, enabled or executed.
void TQorDBGrid::makeGridPopupMenu()
{
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("GridPopupMenu"));
  const auto& icons = pictures();
  for (const ItemDef& d : items) {
    QMenu* parentMenu = popup_;
    if (d.parent == InColorMenu)
      parentMenu = colorMenu_;
    else if (d.parent == InBlanksMenu)
      parentMenu = blanksMenu_;
    else if (d.parent == InAddInsMenu)
      parentMenu = addInsMenu_;
    if (d.separatorBefore)
      parentMenu->addSeparator();
    QAction* a = nullptr;
    // These three rows become submenus. Their menuAction goes into items_ like a plain action, so
    // showing and enabling work the same way, but it is not connected to runCommand because it
    // merely opens the submenu.
    if (d.command == gcColorAndFont || d.command == gcBlanks || d.command == gcAddIns) {
      QMenu* sub = new QMenu(QString::fromUtf8(d.caption), parentMenu);
      a = sub->menuAction();
      parentMenu->addMenu(sub);
      if (d.command == gcColorAndFont)
        colorMenu_ = sub;
      else if (d.command == gcBlanks)
        blanksMenu_ = sub;
      else
        addInsMenu_ = sub;
    } else {
      a = new QAction(QString::fromUtf8(d.caption), parentMenu);
      parentMenu->addAction(a);
      // Clicks and keys meet here: ExecuteMenuItem triggers the same action, so both end in
      // runCommand with the row's command.
      connect(a, &QAction::triggered, this, [this, c = d.command] { runCommand(c); });
    }
    a->setObjectName(QString::fromLatin1(d.name));
    // FindItemByShortCut compares this number, not the QKeySequence set below, which serves for
    // display.
    a->setProperty("ShortCut", d.shortCut);
    a->setProperty("Tag", 0);
    if (d.shortCut) {
      a->setShortcut(keySequence(d.shortCut));
      a->setShortcutContext(Qt::WidgetShortcut); // shown only; keys run through OnKeyDownIn
    }
    const int pic = pictureIndex(d.picture);
    a->setProperty("ImageIndex", pic);
    if (pic >= 0)
      a->setIcon(icons[std::size_t(pic)]);
    items_[d.command] = a;
    // The fixed first entry is followed by a separator, so an otherwise empty submenu holds
    // exactly two actions. FGridPopupMenuPopup relies on that number when it tests for more than
    // 2.
    if (d.command == gcCtrlB)
      blanksMenu_->addSeparator();
    if (d.command == gcCtrlI)
      addInsMenu_->addSeparator();
  }
  // Item 4 keeps its own picture index, so that leaving read-only mode restores it.
  items_[gcShiftF2]->setProperty("Tag", items_[gcShiftF2]->property("ImageIndex"));
  // The state is worked out again at each opening. The direct call that follows gives the items a
  // valid state before the menu has ever been shown.
  connect(popup_, &QMenu::aboutToShow, this, &TQorDBGrid::FGridPopupMenuPopup);
  FGridPopupMenuPopup();
}

// A shortcut of 0 is refused at once, because the submenu items store 0 and an unmapped key would
// otherwise find the first of them. Slots of items_ without an action are passed over.
QAction* TQorDBGrid::FindItemByShortCut(int shortCut) const
{
  if (!shortCut)
    return nullptr;
  for (QAction* a : items_)
    if (a && a->property("ShortCut").toInt() == shortCut)
      return a;
  return nullptr;
}

// Brings visibility, enabling and the panel command's look in line with the grid as it is now. It
// runs when the menu opens and again before each command started by a key, so both ways obey the
// same conditions.
void TQorDBGrid::FGridPopupMenuPopup()
{
  if (!popup_)
    return;
  // Visibility by the key options.
  for (const ItemDef& d : items) {
    QAction* a = items_[d.command];
    // An option is a bit number, not a mask: option 3 tests 1u << 3 = 8. Rows with neither option
    // are left alone here; of these, the two submenus get their visibility further down.
    if (d.keyOption >= 0)
      a->setVisible((keyOptions_ & (1u << d.keyOption)) != 0);
    else if (d.keyOption2 >= 0)
      a->setVisible((keyOptions2_ & (1u << d.keyOption2)) != 0);
  }
  // Enabling by the state.
  DataSet* ds = GetDataSet();
  const bool open = DataSetOpen();
  const bool rw = open && !readOnly_;
  // A hook that is not set counts as "no". An unset filter hook therefore means "not filtered",
  // and an unset rule-table hook keeps its colour item disabled.
  const auto ask = [](const std::function<bool()>& f) { return f ? f() : false; };
  const int sortKind = GetDataSetSortKind();
  const bool editorShown = state() == QAbstractItemView::EditingState;
  const bool filteredByGrid = ask(StateHooks.lastFilteringFiltered);
  Field* f = SelectedField();
  bool multiEditColumn = false;
  // A column qualifies for multiple editing when neither the field nor its grid column is
  // read-only. If the choice hook is set, it can also forbid the field by name. Without a selected
  // field or a model the answer stays false.
  if (f && model_) {
    const GridColumn* c = model_->columnAt(currentIndex().column());
    if (StateHooks.choiceForbidsMultiEdit)
      multiEditColumn = !StateHooks.choiceForbidsMultiEdit(f->fieldName()) && !f->readOnly && !(c && c->readOnly);
    else
      multiEditColumn = !f->readOnly && !(c && c->readOnly);
  }
  const bool packetAdmin = GridID > 0 && OperatorIsPacketAdmin();
  const auto en = [this](TQorDBGridCommand c, bool on) { items_[c]->setEnabled(on); };
  en(gcInsert, rw);
  en(gcShiftInsert, rw);
  en(gcF2, rw);
  en(gcShiftF2, open);
  en(gcCtrlDel, rw);
  en(gcF3, open);
  en(gcF5, open);
  en(gcAltF5, open && ask(StateHooks.textFilterFiltered));
  en(gcF11, open);
  en(gcCtrlF11, open);
  en(gcF6, open && sortKind != 0);
  en(gcAltF6, open && sortKind != 0 && !sort_.empty() && !SortLocked);
  // Going to a position is offered only while none of the three filter hooks reports a filter.
  en(gcAltG, open && !ask(StateHooks.textFilterFiltered) && !ask(StateHooks.fieldFilterStandardFiltered) &&
                 !ask(StateHooks.gridFiltered));
  en(gcF7, open && !filteredByGrid);
  en(gcF8, open && !filteredByGrid);
  en(gcF4, open && newMultiSelect_);
  en(gcCtrlA, open && newMultiSelect_);
  // Unmarking has something to do if there is either a block or at least one marked row.
  en(gcAltF7, open && (block_.Marked || MarkedCount() > 0));
  // One marked row is not enough here, while a marked block is accepted whatever its height. The
  // field also has to be a plain data field, and the grid open and not read-only.
  en(gcCtrlF8, rw && f && f->kind == FieldKind::Data && (block_.Marked || MarkedCount() >= 2) && multiEditColumn);
  en(gcCtrlC, open && !editorShown);
  en(gcCtrlV, rw && !editorShown);
  en(gcF9, rw);
  for (TQorDBGridCommand c : {gcCtrlF2, gcCtrlF3, gcCtrlF4, gcCtrlF7, gcShiftCtrlF7, gcCtrl1, gcCtrl2, gcColorAndFont,
                              gcNewRowSelect, gcCtrlF10, gcShiftF10, gcBlanks, gcAddIns, gcAltF10, gcF10})
    en(c, open);
  en(gcColorCol, true);
  en(gcColorRow, open && ask(StateHooks.rowRuleTableCanBeMade));
  en(gcColorCond, open && ask(StateHooks.conditionTableCanBeMade));
  en(gcColorSettings, true);
  en(gcColorClear, true);
  en(gcCtrlB, open && packetAdmin);
  en(gcCtrlI, open && packetAdmin);
  // The submenu appears if its fixed entry is usable or if something was added behind the entry
  // and its separator, that is, from the third action on.
  items_[gcBlanks]->setVisible(items_[gcCtrlB]->isEnabled() || blanksMenu_->actions().size() > 2);
  items_[gcAddIns]->setVisible(items_[gcCtrlI]->isEnabled() || addInsMenu_->actions().size() > 2);
  // The panel command's caption and picture follow the read-only state.
  QAction* panel = items_[gcShiftF2];
  // Read-only mode shows picture 0; otherwise the index comes back from Tag, where
  // makeGridPopupMenu saved it. ImageIndex cannot serve as the source, because it is overwritten
  // just below.
  const int pic = readOnly_ ? 0 : panel->property("Tag").toInt();
  panel->setText(readOnly_ ? QStringLiteral("Визуализация в панел") : QStringLiteral("Редакция в панел"));
  panel->setProperty("ImageIndex", pic);
  panel->setIcon(pictures()[std::size_t(pic)]);
  (void)ds;
}

// Refreshes the state first, since the menu may not have been opened since the data changed. A
// hidden or disabled item is ignored silently. The item's own flags are tested, not those of the
// submenu it sits in.
void TQorDBGrid::ExecuteMenuItem(QAction* item)
{
  FGridPopupMenuPopup();
  if (item && item->isVisible() && item->isEnabled())
    item->trigger();
}

// Stores the handler that runCommand calls for commands it does not finish itself. Commands that
// return inside its switch do not consult the hook there; for gcF9 the hook is used within
// CopyRowsAsNew.
void TQorDBGrid::SetCommandHook(TQorDBGridCommand command, TCommandHook hook) { hooks_[command] = std::move(hook); }

// Showing the popup emits aboutToShow, which refreshes the items, so callers need not do it.
void TQorDBGrid::OpenGridMenu(const QPoint& globalPos) { popup_->popup(globalPos); }

void TQorDBGrid::notAvailable(TQorDBGridCommand command)
{
  MessageDlgQor(QStringLiteral("Функцията \"") + items_[command]->text() +
                    QStringLiteral("\" не е налична в тази версия на програмата."),
                mtInformation, mbOK, 0);
}

// Cases that return are carried out by the grid itself. The others leave the switch and try the
// command's hook, then RunOutputCommand, and finally tell the user that the function is not
// available. EAbortQor ends a command without a message; an EQorException is shown.
void TQorDBGrid::runCommand(TQorDBGridCommand command)
{
  try {
    switch (command) {
    case gcInsert: InsertRow(); return;
    case gcF2: EditInCell(); return;
    case gcCtrlDel: Delete(); return;
    // The sort has to be cleared before it is applied, so that the data set takes on the empty
    // order, and the changed settings are reported last.
    case gcAltF6:
      ClearSort();
      ApplySort();
      SettingsModified();
      return;
    case gcF7:
      MarkUPLeft();
      viewport()->update();
      return;
    case gcF8:
      MarkDownRight();
      viewport()->update();
      return;
    case gcF4: ChangeRowSelStatus(); return;
    case gcCtrlA: SelectAllRows(); return;
    case gcAltF7:
      UnSelect();
      UnMark();
      viewport()->update();
      return;
    case gcF9: CopyRowsAsNew(); return;
    case gcNewRowSelect: NewRowSelectSettings(); return;
    case gcF10: FN_F10Click(); return;
    case gcF6: FN_F6Click(); return;
    case gcF11: FN_F11Click(); return;
    case gcCtrlF10: FN_CtrlF10Click(); return;
    case gcAltG: FN_AltGClick(); return;
    case gcAltF10: FN_AltF10Click(); return;
    case gcCtrlC:
    case gcCtrlF2:
    case gcCtrlF3:
    case gcCtrlF4:
    case gcCtrlF7:
    case gcShiftCtrlF7:
      // The row marks are refreshed first: rows deleted meanwhile drop out.
      RefreshMarks();
      break;
    default: break;
    }
    if (hooks_[command])
      hooks_[command](*this);
    else if (!RunOutputCommand(command))
      notAvailable(command);
  } catch (const EAbortQor&) {
  } catch (const EQorException& e) {
    ShowExceptionMsg(e);
  }
}

// Opens the editor on the new row when the grid has a current cell and editing by triggers is
// allowed. The current index is read after the insert, because inserting can change it.
void TQorDBGrid::InsertRow()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active())
    return;
  ds->insert();
  const QModelIndex cur = currentIndex();
  if (cur.isValid() && editTriggers() != QAbstractItemView::NoEditTriggers)
    edit(cur);
}

// Puts the data set into editing and the cursor into the cell's editor. If an editor was already
// open, its selection is carried over; a freshly opened one gets its whole text selected.
void TQorDBGrid::EditInCell()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active())
    return;
  // -1 stands for "no selection to restore". QLineEdit also reports -1 when nothing is selected,
  // so an open editor without a selection ends up with all its text selected too.
  int selStart = -1, selLength = -1;
  const QModelIndex cur = currentIndex();
  if (state() == QAbstractItemView::EditingState) {
    if (auto* le = qobject_cast<QLineEdit*>(indexWidget(cur) ? indexWidget(cur) : QApplication::focusWidget())) {
      selStart = le->selectionStart();
      selLength = le->selectedText().size();
    }
  }
  if (ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert)
    ds->edit();
  if (!cur.isValid())
    return;
  if (state() != QAbstractItemView::EditingState)
    edit(cur);
  if (auto* le = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
    if (selStart < 0)
      le->selectAll();
    else
      le->setSelection(selStart, selLength);
  }
}

// Nothing changes on the grid unless the dialog is accepted. Then the choices are applied, the
// view is redrawn and the settings are reported as modified.
void TQorDBGrid::NewRowSelectSettings()
{
  TQorDBGridNewRowSelectSettings dlg(this);
  if (dlg.exec() == QDialog::Accepted) {
    dlg.ApplyToGrid();
    viewport()->update();
    SettingsModified();
  }
}

// Runs the copy with scroll handlers and bound controls switched off, inside transactions, and
// then returns to the row the user was on. Each step that switches something off has its
// counterpart at the end, so an early return in between would leave the grid mute.
void TQorDBGrid::CopyRowsAsNew()
{
  DataSet* ds = GetDataSet();
  if (!ds || !ds->active())
    return;
  const Bookmark mark = ds->bookmark();
  const DataSetEvents saved = ds->events;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ds->events.beforeScroll = nullptr;
  ds->events.afterScroll = nullptr;
  ds->disableControls();
  try {
    // One transaction around the whole copy on the data set's own
    // connection, where the rows go, and on the packet connection when it
    // is another one (a copy hook may write there): all rows or none.
    std::vector<std::unique_ptr<SqlTransaction>> transactions;
    QStringList connections;
    // Opens a transaction unless the connection is invalid, closed or already covered. The names
    // are compared because the data set may use the packet connection itself, and that one must
    // not be begun twice.
    const auto begin = [&](const QSqlDatabase& db) {
      if (!db.isValid() || !db.isOpen() || connections.contains(db.connectionName()))
        return;
      connections << db.connectionName();
      transactions.push_back(std::make_unique<SqlTransaction>(db));
    };
    try {
      if (const auto* sql = dynamic_cast<const SqlDataSet*>(ds))
        begin(sql->connection());
      begin(PackAdoConnection);
      // A hook replaces the grid's own copying entirely, but still runs under the same
      // transactions.
      if (hooks_[gcF9])
        hooks_[gcF9](*this);
      else
        copyRowsAsNewOwn();
      for (auto& tr : transactions)
        tr->commit();
    } catch (const std::exception&) {
      // The commits run one after another, so a failure can find some transactions already
      // finished. Those are skipped by the active() test, and the exception goes on to the outer
      // handler, which shows it.
      for (auto& tr : transactions)
        if (tr->active())
          tr->rollback();
      throw;
    }
  } catch (const std::exception& e) {
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при копиране на блок!"), QString::fromUtf8(e.what()));
  }
  // Going back to the starting row is an extra. If it fails, the error is dropped so that the
  // handlers, the controls and the cursor are still restored below.
  try {
    if (ds->active() && ds->bookmarkValid(mark))
      ds->gotoBookmark(mark);
  } catch (...) {
  }
  ds->events.beforeScroll = saved.beforeScroll;
  ds->events.afterScroll = saved.afterScroll;
  ds->enableControls();
  QApplication::restoreOverrideCursor();
}

// ---- keys ----

bool TQorDBGrid::OnKeyDownIn(int& key, Qt::KeyboardModifiers shift)
{
  // Decides whether the grid itself uses the key. True means the key is consumed and neither
  // OnKeyDownNew nor QTableView sees it.
  bool handled = false;
  // Other modifier flags, such as the one for the numeric keypad, are masked out, because the
  // comparisons below are for equality.
  const Qt::KeyboardModifiers m = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  DataSet* ds = GetDataSet();
  // The key counts as handled even if its item is missing, hidden or disabled. A command that is
  // not available thus does not fall through to the table's own key handling.
  const auto run = [&] {
    handled = true;
    if (QAction* a = FindItemByShortCut(QtKeyToShortCut(key, m)))
      ExecuteMenuItem(a);
  };
  const auto among = [key](std::initializer_list<int> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  };
  if (m == Qt::NoModifier) {
    // While an arrow is held down the after-scroll handler stays off, so its work is not repeated
    // for each row passed. keyReleaseEvent switches it on again.
    if (FastScroll && (key == Qt::Key_Up || key == Qt::Key_Down) && ds && ds->state() == DataSetState::Browse)
      TurnOffDataSetAfterScrollEvent();
    if (key == Qt::Key_Space) {
      // A plain Space is consumed whether or not it toggles anything, so it does not reach the
      // table's own selection handling.
      handled = true;
      Field* f = SelectedField();
      const GridColumn* c = model_ ? model_->columnAt(currentIndex().column()) : nullptr;
      // The value flips only for a writable Boolean field shown as a check box. In addition,
      // either EditOnKeyPress is set or the data set is already in Edit or Insert.
      if (!readOnly_ && BooleanCheckBoxes && f && f->dataType() == FieldType::Boolean && ds && ds->active() &&
          (EditOnKeyPress || ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert) && c &&
          !c->readOnly && !f->readOnly) {
        if (ds->state() == DataSetState::Browse)
          ds->edit();
        f->setAsBoolean(!f->asBoolean());
      }
    } else if (among({Qt::Key_Insert, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7,
                      Qt::Key_F8, Qt::Key_F9, Qt::Key_F10, Qt::Key_F11})) {
      run();
    }
  } else if (m == Qt::ShiftModifier) {
    if (among({Qt::Key_Insert, Qt::Key_F2, Qt::Key_F10}))
      run();
  } else if (m == Qt::AltModifier) {
    // In a read-only grid Alt+Down is swallowed. Otherwise the hook decides, and without a hook
    // the key goes on to the base class.
    if (key == Qt::Key_Down)
      handled = readOnly_ || (StateHooks.doAltArrowDownIfQorChoice && StateHooks.doAltArrowDownIfQorChoice());
    else if (among({Qt::Key_G, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F10}))
      run();
  } else if (m == Qt::ControlModifier) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
      handled = StateHooks.doCtrlEnterIfQorChoice && StateHooks.doCtrlEnterIfQorChoice();
    else if (among({Qt::Key_Delete, Qt::Key_1, Qt::Key_2, Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_I, Qt::Key_V, Qt::Key_F2,
               Qt::Key_F3, Qt::Key_F4, Qt::Key_F7, Qt::Key_F8, Qt::Key_F10, Qt::Key_F11}))
      run();
  } else if (m == (Qt::ShiftModifier | Qt::ControlModifier)) {
    if (among({Qt::Key_A, Qt::Key_C, Qt::Key_D, Qt::Key_R, Qt::Key_S, Qt::Key_U, Qt::Key_F7}))
      run();
  }
  // Linked grids: Left and Right cross into the partner.
  const bool editing = state() == QAbstractItemView::EditingState;
  // Crossing happens at the outer column and not while a cell editor is open. Left in column 0
  // lands in the last column of the left partner, Right in the last column lands in column 0 of
  // the right one. handled is not set, so the key event still takes its normal course.
  if (key == Qt::Key_Left && left_ && currentIndex().column() == 0 && !editing) {
    left_->setFocus();
    left_->SetSelectedColumn(left_->ColumnCount() - 1);
  } else if (key == Qt::Key_Right && right_ && currentIndex().column() == ColumnCount() - 1 && !editing) {
    right_->setFocus();
    right_->SetSelectedColumn(0);
  }
  return handled;
}

// The key is offered in a fixed order: the grid's own commands, the OnKeyDownNew handler, Escape
// for a row nothing was typed into, and at last QTableView.
void TQorDBGrid::keyPressEvent(QKeyEvent* e)
{
  int key = e->key();
  const bool handled = OnKeyDownIn(key, e->modifiers());
  if (handled) {
    e->accept();
    return;
  }
  // The handler reports a consumed key by setting it to 0. Replacing it with another key affects
  // just the Escape test below, since QTableView receives the original event.
  if (OnKeyDownNew) {
    OnKeyDownNew(*this, key, e->modifiers());
    if (key == 0) {
      e->accept();
      return;
    }
  }
  if (key == Qt::Key_Escape && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
      DataSetTableModel::EndUntypedRow(*this)) {
    e->accept();
    return;
  }
  QTableView::keyPressEvent(e);
}

// Auto-repeat also produces release events while the key is still held. These are ignored, so the
// after-scroll handler comes back once, when the arrow is really let go.
void TQorDBGrid::keyReleaseEvent(QKeyEvent* e)
{
  QTableView::keyReleaseEvent(e);
  if (FastScroll && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && !e->isAutoRepeat())
    TurnOnDataSetAfterScrollEvent();
}
