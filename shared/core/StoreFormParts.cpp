/*
 * Helpers that turn the state of a form's controls into text or XML nodes and back, and work out
 * where a form is placed. ofKind sorts an object into a kind by its class, interface or property,
 * and rootName gives the element name for a kind. The readers toBool, toInt and dateTimeFromText
 * throw StepFailed on text they cannot read, so callers must expect it. Choice settings are stored
 * as version 2; loadChoiceElement passes that form straight on and rebuilds other input through
 * transferVer1toVer2.
 */
#include "StoreFormParts.h"

#include "QorDateTimePicker.h"
#include "QorDockPanel.h"

#include <QAbstractButton>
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

// Indexed by the numeric value of TSaveOption, so the entries must keep the order of that enum. A
// kind inserted there without an entry here shifts the names of those after it.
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
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    return true;
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    return false;
  // Numbers are accepted too, and anything but zero is true: "-1" gives true, "0" gives false,
  // while "yes" or an empty text throws.
  bool ok = false;
  const double number = t.toDouble(&ok);
  if (!ok)
    throw StepFailed();
  return number != 0;
}

int toInt(const QString& text)
{
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok)
    throw StepFailed();
  return value;
}

int intAttribute(const Node& node, const QString& name, int def)
{
  // The default covers a missing attribute only; one that is present but not a number throws.
  return node.hasAttribute(name) ? toInt(node.attribute(name)) : def;
}

bool isStorableName(const QString& name)
{
  // The name has to be usable in XML: "Grid1" passes, "1Grid" and "Grid 1" do not. Names starting
  // with "qt_" are those Qt gives to its own inner widgets.
  static const QRegularExpression xmlName(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.\\-]*$"));
  return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && xmlName.match(name).hasMatch();
}

// Whether a descendant belongs to the owner's own controls rather than to a
// dialog placed on it.
bool ownedByForm(const QObject* object, const QObject* owner)
{
  // Walks up from the parent and stops at the owner, so an owner that is itself a dialog does not
  // exclude its controls.
  for (const QObject* p = object->parent(); p && p != owner; p = p->parent())
    if (qobject_cast<const QDialog*>(p))
      return false;
  return true;
}

bool isDockPageControl(const QObject* o)
{
  return qobject_cast<const QTabWidget*>(o) && o->property("DockSite").toBool();
}

const TStoreFormChoiceClient* choiceClient(const QObject* o)
{
  return dynamic_cast<const TStoreFormChoiceClient*>(o);
}

// Whether an object is one the kind handles.
bool ofKind(TSaveOption kind, const QObject* o)
{
  // Kinds can overlap: a tab widget with DockSite set matches both soPageControls and
  // soPageControlsDock.
  switch (kind) {
  case soSplitters: return qobject_cast<const QSplitter*>(o);
  case soQorDBGrids: return dynamic_cast<const TStoreFormGridClient*>(o);
  case soCheckBoxes: return qobject_cast<const QCheckBox*>(o);
  case soRadioGroups: return qobject_cast<const QButtonGroup*>(o);
  case soRadioButtons: return qobject_cast<const QRadioButton*>(o);
  case soPageControls: return qobject_cast<const QTabWidget*>(o);
  case soPageControlsDock: return isDockPageControl(o);
  case soDateTimes: return qobject_cast<const QDateTimeEdit*>(o);
  case soComboBoxes: return qobject_cast<const QComboBox*>(o);
  case soFindFirstNexts: return dynamic_cast<const TStoreFormFindClient*>(o);
  case soDialogs: return qobject_cast<const QFileDialog*>(o);
  case soQorDockPanels: return qobject_cast<const TQorDockPanel*>(o);
  case soSpeedButtons: {
    const auto* b = qobject_cast<const QToolButton*>(o);
    // A tool button that is not checkable has no pressed state to keep.
    return b && b->isCheckable();
  }
  case soQorDBEdits:
  case soQorEdits: {
    // Both edit kinds share one interface, so the client itself tells which of the two it is.
    const TStoreFormChoiceClient* c = choiceClient(o);
    return c && c->ChoiceStoreKind() == kind;
  }
  default: return false;
  }
}

// The kind OnlyForComp narrows the options to; soForm stands for "none".
TSaveOption kindOfComponent(const QObject* o)
{
  // The first match wins, so the order of this list matters. soPageControlsDock is not in it, and
  // a dock tab widget is therefore found as soPageControls.
  for (TSaveOption kind : {soSplitters, soQorDBGrids, soCheckBoxes, soRadioGroups, soRadioButtons, soPageControls,
                           soDateTimes, soComboBoxes, soFindFirstNexts, soDialogs, soSpeedButtons, soQorDBEdits, soQorEdits})
    if (ofKind(kind, o))
      return kind;
  return soForm;
}

QString dateTimeText(const QDateTime& dt)
{
  // Midnight is written as the date alone. dateTimeFromText reads a bare date back as midnight, so
  // the value survives the round trip.
  if (dt.time() == QTime(0, 0))
    return dt.toString(QStringLiteral("dd.MM.yyyy"));
  return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QDateTime dateTimeFromText(const QString& text)
{
  // A format must fit the whole text, so the longer ones are tried first and the shorter ones
  // catch the rest. "05.03.2024 14:30" fails the first and matches the second, with 0 seconds.
  for (const char* format : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy"}) {
    const QDateTime dt = QDateTime::fromString(text.trimmed(), QString::fromLatin1(format));
    if (dt.isValid())
      return dt;
  }
  throw StepFailed();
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
  // A size as large as the splitter or larger is ignored, unless the control has a minimum size:
  // with an extent of 400 and no minimum, 500 changes nothing.
  if (!(value < extent || minimum != 0))
    return;
  QList<int> sizes = s->sizes();
  const int i = s->indexOf(control);
  if (i < 0 || sizes.size() < 1)
    return;
  const int diff = value - sizes[i];
  sizes[i] = value;
  // The next pane, or the previous one for the last pane, absorbs the difference so that the total
  // stays the same unless the neighbour is stopped at 0. Sizes 100 and 300 with the first set to
  // 150 become 150 and 250.
  const int j = i + 1 < sizes.size() ? i + 1 : i - 1;
  if (j >= 0)
    sizes[j] = qMax(0, sizes[j] - diff);
  s->setSizes(sizes);
}

int buttonGroupIndex(const QButtonGroup* g)
{
  // Gives -1 when no button is checked, which setButtonGroupIndex takes as a request to clear the
  // group.
  return g->buttons().indexOf(g->checkedButton());
}

void setButtonGroupIndex(QButtonGroup* g, int index)
{
  const QList<QAbstractButton*> buttons = g->buttons();
  if (index >= 0 && index < buttons.size()) {
    buttons[index]->setChecked(true);
  } else if (QAbstractButton* checked = g->checkedButton()) {
    const bool exclusive = g->exclusive();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the moment and then put back as it was.
    g->setExclusive(false);
    checked->setChecked(false);
    g->setExclusive(exclusive);
  }
}

// Kind 15/16: the edit's choice element with Version 2, from its document.
Node choiceElementForSave(const TStoreFormChoiceClient* c)
{
  std::optional<Node> choice = Internal::StoreFormXml::parseXml(c->ChoiceSettingsXml());
  if (!choice)
    throw StepFailed();
  // The mark is what makes loadChoiceElement hand the element back unconverted.
  choice->setAttribute(QStringLiteral("Version"), QStringLiteral("2"));
  return *choice;
}

void transferVer1toVer2(const Node& old, Node& target)
{
  // Parts are appended to the target without looking at what it already holds, so
  // loadChoiceElement empties the target first. Columns and Sort take over the child elements,
  // Filter only the attributes; a part missing in the old element is skipped.
  if (const Node* columns = old.child(QStringLiteral("ChoiceColumns"))) {
    Node n{QStringLiteral("Columns"), {}, {}, columns->children};
    target.children.append(n);
  }
  if (const Node* filter = old.child(QStringLiteral("ChoiceFilter"))) {
    Node n{QStringLiteral("Filter"), filter->attributes, {}, {}};
    target.children.append(n);
  }
  if (const Node* sort = old.child(QStringLiteral("ChoiceSort"))) {
    Node n{QStringLiteral("Sort"), {}, {}, sort->children};
    if (sort->hasAttribute(QStringLiteral("Lock")))
      n.setAttribute(QStringLiteral("Lock"), sort->attribute(QStringLiteral("Lock")));
    target.children.append(n);
  }
}

void loadChoiceElement(TStoreFormChoiceClient* c, const Node& element)
{
  const Node* choice = element.child(QStringLiteral("Choice"));
  if (!choice)
    return;
  const QString version = choice->attribute(QStringLiteral("Version"));
  // The attribute is tested for first because toInt would throw on the empty text of a missing
  // one.
  if (choice->hasAttribute(QStringLiteral("Version")) && toInt(version) == 2) {
    c->SetChoiceSettingsXml(Internal::StoreFormXml::toXml(*choice));
    return;
  }
  std::optional<Node> current = Internal::StoreFormXml::parseXml(c->ChoiceSettingsXml());
  // The edit's current settings supply the element name and attributes; their content is dropped
  // so that only the converted parts remain.
  Node target = current ? *current : Node{QStringLiteral("Choice"), {}, {}, {}};
  target.children.clear();
  target.text.clear();
  transferVer1toVer2(*choice, target);
  c->SetChoiceSettingsXml(Internal::StoreFormXml::toXml(target));
}

TStoreFormScreen machineScreen(const QWidget* owner)
{
  TStoreFormScreen screen;
  // The desktop is the rectangle around all screens, so with screens of different sizes it can
  // include areas no screen shows.
  for (const QScreen* s : QGuiApplication::screens())
    screen.desktop = screen.desktop.united(s->geometry());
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

bool FormTopLeftOutsideDesktop(const QRect& desktop, int left, int top)
{
  // The limit is left plus width, one more than QRect::right(). On a desktop from 0 with width
  // 1920, left 1920 still counts as inside and 1921 as outside.
  return left < desktop.left() || left > desktop.left() + desktop.width() || top < desktop.top() ||
         top > desktop.top() + desktop.height();
}

QRect DefaultFormGeometry(TWhenNotFormData mode, const QRect& current, int defaultWidth, int defaultHeight,
                          const QRect& workArea)
{
  if (mode == wnfdDoNone)
    return current;
  // A default of 0 or less keeps the current size, and a larger one is cut to the work area. The
  // size is settled before the move because centring uses it.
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

TStoreFormGridClient::~TStoreFormGridClient() = default;
TStoreFormChoiceClient::~TStoreFormChoiceClient() = default;
TStoreFormFindClient::~TStoreFormFindClient() = default;

QString TransferQorChoiceSettingsVer1toVer2(const QString& oldXml, const QString& newXml)
{
  const std::optional<Internal::StoreFormXml::Node> old = Internal::StoreFormXml::parseXml(oldXml);
  std::optional<Internal::StoreFormXml::Node> target = Internal::StoreFormXml::parseXml(newXml);
  // An empty result means that one of the two texts did not parse. Otherwise the converted parts
  // follow the children newXml already had.
  if (!old || !target)
    return QString();
  Internal::StoreFormParts::transferVer1toVer2(*old, *target);
  return Internal::StoreFormXml::toXml(*target);
}

