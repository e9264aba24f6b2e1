/*
 * Matches Qt objects to the kinds of state the form store keeps, and converts their values to and
 * from attribute text and XML. The text readers throw StepFailed on anything that does not
 * convert, so a bad stored value ends the step instead of passing as a default. Choice settings go
 * both ways: saving stamps them Version 2, and loading passes a version 2 element on or rebuilds
 * an older one inside the edit's current document. The geometry functions at the end mostly take
 * screen rectangles as arguments; CentreUnplacedForm gets the real ones from machineScreen.
 */
#include "StoreFormParts.h"

#include "GlobalUXml.h"
#include "QorDateTimePicker.h"
#include "QorDockPanel.h"
#include "QorWindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

namespace Internal::StoreFormParts {

StepFailed::StepFailed()
    : std::runtime_error("store step failed")
{
}

// Indexed by the numeric value of TSaveOption, so the order must follow the enum; a kind inserted
// there without a matching entry here makes rootName return another kind's name.
const char* const RootNames[SaveOptionCount] = {
    "FormSet",  "Splitters", "QorDBGrids", "CheckBoxes",     "RadioGroups", "RadioButtons",
    "PageControls", "PageControlsDock", "DateTimes", "ComboBoxes", "FindFirstNexts", "Dialogs",
    "",         "",          "SpeedButtons", "QorDBEdits",   "QorEdits"};

QString rootName(TSaveOption kind)
{
  return QString::fromLatin1(RootNames[kind]);
}

QString boolText(bool value)
{
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool toBool(const QString& text)
{
  const std::optional<bool> value = VariantTextToBool(text);
  if (!value)
    throw StepFailed();
  return *value;
}

int toInt(const QString& text)
{
  bool ok = false;
  // Empty text, trailing letters and values outside the int range all clear ok: " 12 " gives 12,
  // while "12px" throws.
  const int value = text.trimmed().toInt(&ok);
  if (!ok)
    throw StepFailed();
  return value;
}

int intAttribute(const QorXmlNode& node, const QString& name, int def)
{
  // The default stands in only for a missing attribute; one that is present but unreadable still
  // throws.
  return node.hasAttribute(name) ? toInt(node.attribute(name)) : def;
}

bool isStorableName(const QString& name)
{
  // The pattern admits a letter or underscore, then letters, digits, "_", "." and "-": "Grid1"
  // passes, "1Grid" and "my grid" do not. Names starting with "qt_" are refused because Qt gives
  // them to the inner children of its own widgets.
  static const QRegularExpression xmlName(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.\\-]*$"));
  return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && xmlName.match(name).hasMatch();
}

// Whether a descendant belongs to the owner's own controls rather than to a
// dialog placed on it.
bool ownedByForm(const QObject* object, const QObject* owner)
{
  // The walk starts at the parent and stops before the owner. A dialog placed on the form
  // therefore still counts as the form's own while its contents do not, and an owner that is
  // itself a dialog excludes nothing.
  for (const QObject* p = object->parent(); p && p != owner; p = p->parent())
    if (qobject_cast<const QDialog*>(p))
      return false;
  return true;
}

bool isDockPageControl(const QObject* o)
{
  // DockSite is read as a Qt property; where it was never set the variant is invalid and reads as
  // false.
  return qobject_cast<const QTabWidget*>(o) && o->property("DockSite").toBool();
}

const TStoreFormChoiceClient* choiceClient(const QObject* o)
{
  return dynamic_cast<const TStoreFormChoiceClient*>(o);
}

// Whether an object is one the kind handles.
bool ofKind(TSaveOption kind, const QObject* o)
{
  switch (kind) {
  case soSplitters: return qobject_cast<const QSplitter*>(o);
  case soQorDBGrids: return dynamic_cast<const TStoreFormGridClient*>(o);
  case soCheckBoxes: return qobject_cast<const QCheckBox*>(o);
  case soRadioGroups: return qobject_cast<const QButtonGroup*>(o);
  case soRadioButtons: return qobject_cast<const QRadioButton*>(o);
  case soPageControls: return qobject_cast<const QTabWidget*>(o);
  // Kinds may overlap: a tab widget with DockSite set matches here and under soPageControls as
  // well.
  case soPageControlsDock: return isDockPageControl(o);
  case soDateTimes: return qobject_cast<const QDateTimeEdit*>(o);
  case soComboBoxes: return qobject_cast<const QComboBox*>(o);
  case soFindFirstNexts: return dynamic_cast<const TStoreFormFindClient*>(o);
  case soDialogs: return qobject_cast<const QFileDialog*>(o);
  case soQorDockPanels: return qobject_cast<const TQorDockPanel*>(o);
  case soSpeedButtons: {
    const auto* b = qobject_cast<const QToolButton*>(o);
    // A tool button that is not checkable has no down state to store.
    return b && b->isCheckable();
  }
  case soQorDBEdits:
  case soQorEdits: {
    // Both edit kinds share one interface, so the edit's own answer decides, and at most one of
    // the two kinds matches.
    const TStoreFormChoiceClient* c = choiceClient(o);
    return c && c->ChoiceStoreKind() == kind;
  }
  default: return false;
  }
}

// The kind OnlyForComp narrows the options to; soForm stands for "none".
TSaveOption kindOfComponent(const QObject* o)
{
  // The first match wins. The two dock kinds are not tried, so a dock page control comes back as
  // soPageControls.
  for (TSaveOption kind : {soSplitters, soQorDBGrids, soCheckBoxes, soRadioGroups, soRadioButtons, soPageControls,
                           soDateTimes, soComboBoxes, soFindFirstNexts, soDialogs, soSpeedButtons, soQorDBEdits, soQorEdits})
    if (ofKind(kind, o))
      return kind;
  return soForm;
}

QString dateTimeText(const QDateTime& dt)
{
  // Midnight is written as the date alone, and dateTimeFromText reads a missing time as midnight,
  // so the value survives the round trip. Milliseconds are not written.
  if (dt.time() == QTime(0, 0))
    return dt.toString(QStringLiteral("dd.MM.yyyy"));
  return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QDateTime dateTimeFromText(const QString& text)
{
  // The day and the time of day are read apart and joined in UTC, which has
  // every day and every time: read as local time, a day the local zone
  // skipped (or an hour its clocks jumped over) would not be valid at all.
  const QString t = text.trimmed();
  const QDate day = QDate::fromString(t.left(10), QStringLiteral("dd.MM.yyyy"));
  const QString rest = t.mid(10);
  QTime time(0, 0);
  if (!rest.isEmpty()) {
    // Cleared to an invalid time so that text matching neither format is caught below. "05.03.2024
    // 14:30" fails the first format and matches the second; "05.03.2024T14:30" has no space after
    // the date, stays invalid and throws.
    time = QTime();
    if (rest.startsWith(QLatin1Char(' ')))
      for (const char* format : {"HH:mm:ss", "HH:mm"}) {
        time = QTime::fromString(rest.mid(1), QString::fromLatin1(format));
        if (time.isValid())
          break;
      }
  }
  if (!day.isValid() || !time.isValid())
    throw StepFailed();
  return QDateTime(day, time, Qt::UTC);
}

// The size of a splitter's widget along the splitter.
int paneSize(const QSplitter* s, const QWidget* w)
{
  return s->orientation() == Qt::Vertical ? w->height() : w->width();
}

void applySplitterValue(QSplitter* s, QWidget* control, int value)
{
  const bool vertical = s->orientation() == Qt::Vertical;
  const int extent = vertical ? s->height() : s->width();
  const int minimum = vertical ? control->minimumHeight() : control->minimumWidth();
  // A value that reaches the splitter's full extent is ignored unless the control has a minimum
  // size: 450 in a splitter 400 wide changes nothing when the minimum is 0.
  if (!(value < extent || minimum != 0))
    return;
  QList<int> sizes = s->sizes();
  const int i = s->indexOf(control);
  // indexOf gives -1 for a control that is not a direct pane of this splitter.
  if (i < 0 || sizes.size() < 1)
    return;
  // The neighbour absorbs the difference so the total stays the same: with panes 200 and 300,
  // setting the first to 250 leaves 250 for the second.
  const int diff = value - sizes[i];
  sizes[i] = value;
  // The last pane has no next neighbour and trades with the previous one; a lone pane gets j = -1
  // and trades with none.
  const int j = i + 1 < sizes.size() ? i + 1 : i - 1;
  if (j >= 0)
    sizes[j] = qMax(0, sizes[j] - diff);
  s->setSizes(sizes);
}

int buttonGroupIndex(const QButtonGroup* g)
{
  // This is the position in the group's button list, not the button id. With nothing checked the
  // result is -1, which setButtonGroupIndex takes as "uncheck".
  return g->buttons().indexOf(g->checkedButton());
}

void setButtonGroupIndex(QButtonGroup* g, int index)
{
  const QList<QAbstractButton*> buttons = g->buttons();
  if (index >= 0 && index < buttons.size()) {
    buttons[index]->setChecked(true);
  } else if (QAbstractButton* checked = g->checkedButton()) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the change and then restored as it was.
    const bool exclusive = g->exclusive();
    g->setExclusive(false);
    checked->setChecked(false);
    g->setExclusive(exclusive);
  }
}

// Kind 15/16: the edit's choice element with Version 2, from its document.
std::unique_ptr<QorXmlNode> choiceElementForSave(const TStoreFormChoiceClient* c)
{
  std::unique_ptr<QorXmlNode> choice = QorXmlNode::parse(c->ChoiceSettingsXml());
  if (!choice)
    throw StepFailed();
  // The stamp lets loadChoiceElement hand the element back without conversion.
  choice->setAttribute(QStringLiteral("Version"), QStringLiteral("2"));
  return choice;
}

// A new child of target named name, holding copies of the child elements of
// source (the source's own text is not carried over).
QorXmlNode* appendWithChildElementsOf(QorXmlNode& target, const QString& name, const QorXmlNode& source)
{
  QorXmlNode* n = target.appendElement(name);
  // Children are cloned because the source tree keeps its own.
  for (const QorXmlNode* child : source.childElements())
    n->appendChild(child->clone());
  return n;
}

// Appends the renamed sections after whatever the target already holds, so a caller wanting only
// the converted ones empties it first, as loadChoiceElement does. Of the filter only the
// attributes are carried over.
void transferVer1toVer2(const QorXmlNode& old, QorXmlNode& target)
{
  if (const QorXmlNode* columns = old.firstChildElement(QStringLiteral("ChoiceColumns")))
    appendWithChildElementsOf(target, QStringLiteral("Columns"), *columns);
  if (const QorXmlNode* filter = old.firstChildElement(QStringLiteral("ChoiceFilter"))) {
    QorXmlNode* n = target.appendElement(QStringLiteral("Filter"));
    for (const auto& [name, value] : filter->attributes())
      n->setAttribute(name, value);
  }
  if (const QorXmlNode* sort = old.firstChildElement(QStringLiteral("ChoiceSort"))) {
    QorXmlNode* n = appendWithChildElementsOf(target, QStringLiteral("Sort"), *sort);
    if (sort->hasAttribute(QStringLiteral("Lock")))
      n->setAttribute(QStringLiteral("Lock"), sort->attribute(QStringLiteral("Lock")));
  }
}

void loadChoiceElement(TStoreFormChoiceClient* c, const QorXmlNode& element)
{
  const QorXmlNode* choice = element.firstChildElement(QStringLiteral("Choice"));
  if (!choice)
    return;
  const QString version = choice->attribute(QStringLiteral("Version"));
  // The attribute's presence is tested first because toInt throws on empty text. A missing
  // Version, or any number other than 2, goes through the conversion below.
  if (choice->hasAttribute(QStringLiteral("Version")) && toInt(version) == 2) {
    c->SetChoiceSettingsXml(choice->toString());
    return;
  }
  // The edit's current document supplies the root element. Unlike saving, loading tolerates one
  // that does not parse and starts from an empty Choice.
  std::unique_ptr<QorXmlNode> target = QorXmlNode::parse(c->ChoiceSettingsXml());
  if (!target)
    target = std::make_unique<QorXmlNode>(QStringLiteral("Choice"));
  target->removeChildren();
  transferVer1toVer2(*choice, *target);
  c->SetChoiceSettingsXml(target->toString());
}

TStoreFormScreen machineScreen(const QWidget* owner)
{
  TStoreFormScreen screen;
  for (const QScreen* s : QGuiApplication::screens())
    screen.desktop = screen.desktop.united(s->geometry());
  // Without an owner, or a screen for it, the primary screen is used; with no screen at all
  // workArea keeps its initial value.
  const QScreen* own = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (own)
    screen.workArea = own->availableGeometry();
  return screen;
}

} // namespace Internal::StoreFormParts

TSaveOptions::TSaveOptions(std::initializer_list<TSaveOption> options)
{
  for (TSaveOption o : options)
    bits_.set(o);
}

TSaveOptions TSaveOptions::All()
{
  TSaveOptions all;
  all.bits_.set();
  return all;
}

QPoint StoredFormPlace(const QWidget& form) { return form.geometry().topLeft(); }

// Both this and StoredFormPlace use the geometry without the window frame, so saving and restoring
// repeatedly does not shift the form by the frame's thickness.
void PlaceForm(QWidget& form, const QPoint& place) { form.setGeometry(QRect(place, form.size())); }

bool FormTopLeftOutsideDesktop(const QRect& desktop, int left, int top)
{
  return left < desktop.left() || left > desktop.left() + desktop.width() || top < desktop.top() ||
         top > desktop.top() + desktop.height();
}

QRect DefaultFormGeometry(TWhenNotFormData mode, const QRect& current, int defaultWidth, int defaultHeight,
                          const QRect& workArea)
{
  // Otherwise a default size of zero or less keeps the current one, and a larger one is capped by
  // the work area: a height of 1200 on 1040 available pixels becomes 1040.
  if (mode == wnfdDoNone)
    return current;
  QRect r = current;
  if (defaultHeight > 0)
    r.setHeight(qMin(defaultHeight, workArea.height()));
  if (defaultWidth > 0)
    r.setWidth(qMin(defaultWidth, workArea.width()));
  if (mode == wnfdSetInCenter)
    r.moveTo((workArea.width() - r.width()) / 2, (workArea.height() - r.height()) / 2);
  else
    r.moveTo(50, 50);
  return r;
}

QRect CentredFormGeometry(const QSize& size, const QMargins& frame, const QRect& workArea)
{
  // Centring is done on the framed rectangle: a 400x300 form with margins of 8 left, 30 top, 8
  // right and 8 bottom is centred as 416x338, then stripped back to its client area.
  QRect outer(QPoint(), size.grownBy(frame));
  outer.moveCenter(workArea.center());
  return FitWindowIntoScreen(outer.marginsRemoved(frame), frame, workArea);
}

void CentreUnplacedForm(QWidget& form)
{
  // Qt sets WA_Moved once a window has been positioned explicitly, and such a place is kept.
  // Embedded widgets are left to their parent.
  if (!form.isWindow() || form.testAttribute(Qt::WA_Moved))
    return;
  const QRect workArea = Internal::StoreFormParts::machineScreen(&form).workArea;
  // A form not yet shown may report no frame, so the active window's margins serve as an estimate.
  QMargins frame = WindowFrameMargins(&form);
  if (frame.isNull())
    frame = WindowFrameMargins(QApplication::activeWindow());
  const QRect placed = CentredFormGeometry(form.size(), frame, workArea);
  form.resize(placed.size());
  // A window's position is that of its frame.
  form.move(placed.topLeft() - QPoint(frame.left(), frame.top()));
}

TStoreFormGridClient::~TStoreFormGridClient() = default;
TStoreFormChoiceClient::~TStoreFormChoiceClient() = default;
TStoreFormFindClient::~TStoreFormFindClient() = default;

QString TransferQorChoiceSettingsVer1toVer2(const QString& oldXml, const QString& newXml)
{
  const std::unique_ptr<QorXmlNode> old = QorXmlNode::parse(oldXml);
  const std::unique_ptr<QorXmlNode> target = QorXmlNode::parse(newXml);
  // A null string tells the caller that either document failed to parse.
  if (!old || !target)
    return QString();
  Internal::StoreFormParts::transferVer1toVer2(*old, *target);
  return target->toString();
}

