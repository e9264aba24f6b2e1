/*
 * Carries font-and-colour sets between XML attributes and add-in forms, and gives those forms
 * their window settings. Loading starts from the add-in's current font and colour, lets readSet
 * overwrite them attribute by attribute and hands the pair back through the virtual setters;
 * ApplyVisualSettings follows only when no set was cut short. Saving goes the other way, from the
 * virtual getters through writeSet. Both base classes share these helpers, and readSet and
 * writeSet must agree on attribute names and value formats. Form has to be set by the derived
 * add-in before captions, names, tags or window flags can take effect.
 */
#include "GlobalObjectsAddInU.h"

#include "ExportFuncU.h"
#include "GlobalVariablesU.h"
#include "QorXmlNode.h"

#include <QWidget>

namespace Internal::GlobalObjectsAddInUImpl {

// Thrown by the attribute readers and caught in readSet, so one bad attribute ends the whole
// sequence without a check after each read.
struct BadSetting {};

// Red goes to the low byte: QColor(1, 2, 3) gives 1 + 512 + 196608 = 197121. Alpha is not stored.
int colorToInt(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
// Only the low 24 bits count, so higher bits are dropped and the colour comes back opaque. 197121
// gives red 1, green 2, blue 3 again.
QColor intToColor(qint64 v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

// Throws only when the attribute is absent. An empty one is returned as it is, so an empty
// FontName is accepted while an empty number fails later in readInt.
QString need(const QorXmlNode& node, const char* name)
{
  const QString n = QString::fromLatin1(name);
  if (!node.hasAttribute(n))
    throw BadSetting{};
  return node.attribute(n);
}

// Parses as 64 bits so that callers can check the range before they narrow the value to int.
qint64 readInt(const QorXmlNode& node, const char* name)
{
  bool ok = false;
  const qint64 v = need(node, name).trimmed().toLongLong(&ok);
  if (!ok)
    throw BadSetting{};
  return v;
}

// Accepts True and False in any case, and 1 and 0. Other text, such as "yes" or "2", throws and
// does not count as false.
bool readBool(const QorXmlNode& node, const char* name)
{
  const QString t = need(node, name).trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
    return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
    return false;
  throw BadSetting{};
}

// Reads the nine attributes in their order into font and color; a bad one
// stops the reading with what was read until then kept in font and color.
bool readSet(const QorXmlNode& node, TAddInFont& font, QColor& color)
{
  try {
    font.font.setFamily(need(node, "FontName"));
    const qint64 size = readInt(node, "FontSize");
    // The range is checked before the cast to int. The family is already replaced here, so a bad
    // size leaves the new face with the old size.
    if (size <= 0 || size > 1000)
      throw BadSetting{};
    font.font.setPointSize(int(size));
    // The four styles are cleared before the first is read, so a stop among them leaves the unread
    // ones off and not at their former values. With FontItalic missing, bold comes from the node,
    // while italic, underline and strikeout end up false.
    font.font.setBold(false);
    font.font.setItalic(false);
    font.font.setUnderline(false);
    font.font.setStrikeOut(false);
    font.font.setBold(readBool(node, "FontBold"));
    font.font.setItalic(readBool(node, "FontItalic"));
    font.font.setUnderline(readBool(node, "FontUnderline"));
    font.font.setStrikeOut(readBool(node, "FontStrikeOut"));
    font.color = intToColor(readInt(node, "FontColor"));
    const qint64 charset = readInt(node, "FontCharset");
    if (charset < 0 || charset > 255)
      throw BadSetting{};
    font.charset = int(charset);
    color = intToColor(readInt(node, "Color"));
    return true;
  } catch (const BadSetting&) {
    return false;
  }
}

// Booleans and numbers are passed as typed values, and QorXmlNode turns them into text; readBool
// and readInt must be able to read that text back.
void writeSet(QorXmlNode& node, const TAddInFont& font, const QColor& color)
{
  node.setAttribute(QStringLiteral("FontName"), font.font.family());
  node.setAttribute(QStringLiteral("FontSize"), font.font.pointSize());
  node.setAttribute(QStringLiteral("FontBold"), font.font.bold());
  node.setAttribute(QStringLiteral("FontItalic"), font.font.italic());
  node.setAttribute(QStringLiteral("FontUnderline"), font.font.underline());
  node.setAttribute(QStringLiteral("FontStrikeOut"), font.font.strikeOut());
  node.setAttribute(QStringLiteral("FontColor"), colorToInt(font.color));
  node.setAttribute(QStringLiteral("FontCharset"), font.charset);
  node.setAttribute(QStringLiteral("Color"), colorToInt(color));
}

void makeDockable(QWidget* form)
{
  if (!form)
    return;
  // The flags replace the ones the form had. Qt hides a visible widget when its window flags
  // change, so a form already on screen must be shown again afterwards.
  form->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Kept as text properties on the form; nothing here acts on them, so the docking itself depends
  // on whoever reads them.
  form->setProperty("DragKind", QStringLiteral("dkDock"));
  form->setProperty("DragMode", QStringLiteral("dmAutomatic"));
}

} // namespace Internal::GlobalObjectsAddInUImpl

using namespace Internal::GlobalObjectsAddInUImpl;

bool ReadFontColorSet(const QorXmlNode& node, TAddInFont& font, QColor& color) { return readSet(node, font, color); }
void WriteFontColorSet(QorXmlNode& node, const TAddInFont& font, const QColor& color) { writeSet(node, font, color); }

bool TAddInFont::operator==(const TAddInFont& o) const
{
  // Compares just the parts that the settings store. Fonts that differ in another QFont property,
  // such as letter spacing, still count as equal.
  return font.family() == o.font.family() && font.pointSize() == o.font.pointSize() && font.bold() == o.font.bold() &&
         font.italic() == o.font.italic() && font.underline() == o.font.underline() &&
         font.strikeOut() == o.font.strikeOut() && color == o.color && charset == o.charset;
}

// ---- TCompAddIn --------------------------------------------------------------

TCompAddIn::TCompAddIn(QObject* owner, TCompAddInWorkKind workKind)
    : DocForm(ExpGetDocFormInterface(owner)), WorkKind(workKind)
{
}

TCompAddIn::~TCompAddIn() = default;

void TCompAddIn::LoadSettings(int value)
{
  // Settings and AddInID must be filled before this call. The right is not asked for when the
  // setting is already false.
  Visible = Settings.GetValue(QStringLiteral("Visible")).toBool() &&
            ExpHaveRight(1102, value, AddInID, 0, 0, 1, OperatorID, 0);
  const QString title = Settings.GetValue(QStringLiteral("LocalTitle")).toString();
  // SetCaption does nothing without Form, so a title loaded before the form exists is lost.
  if (!title.isEmpty())
    SetCaption(title);
}

QString TCompAddIn::GetCaption() const { return Form ? Form->windowTitle() : QString(); }
void TCompAddIn::SetCaption(const QString& caption)
{
  if (Form)
    Form->setWindowTitle(caption);
}
QString TCompAddIn::GetName() const { return Form ? Form->objectName() : QString(); }
void TCompAddIn::SetName(const QString& name)
{
  if (Form)
    Form->setObjectName(name);
}
// A form whose Tag was never set gives 0, the same as no form.
int TCompAddIn::GetTag() const { return Form ? Form->property("Tag").toInt() : 0; }
void TCompAddIn::SetTag(int tag)
{
  if (Form)
    Form->setProperty("Tag", tag);
}

void TCompAddIn::ApplyAddInFormNecessarySettings() { makeDockable(Form); }

void TCompAddIn::LoadVisualSettings(const QorXmlNode* node)
{
  if (!node)
    return;
  // A missing PanelSet is skipped and the controls are still read; only one that is present but
  // incomplete ends the loading.
  if (const QorXmlNode* panel = node->firstChildElement(QStringLiteral("PanelSet"))) {
    TAddInFont font = GetPanelFont();
    QColor color = GetPanelColor();
    const bool whole = readSet(*panel, font, color);
    // The setters run even after a cut-short read, so the add-in receives the attributes read so
    // far, with its own former values for the rest.
    SetPanelFont(font);
    SetPanelColor(color);
    // Leaves ControlSet unread and ApplyVisualSettings uncalled.
    if (!whole)
      return;
  }
  if (const QorXmlNode* controls = node->firstChildElement(QStringLiteral("ControlSet"))) {
    TAddInFont font = GetControlsFont();
    QColor color = GetControlsColor();
    const bool whole = readSet(*controls, font, color);
    SetControlsFont(font);
    SetControlsColor(color);
    if (!whole)
      return;
  }
  ApplyVisualSettings();
}

void TCompAddIn::PrepareVisualSettings(QorXmlNode* node) const
{
  if (!node)
    return;
  // Each call appends new elements while loading takes the first of each name, so node should not
  // already hold a PanelSet or ControlSet.
  writeSet(*node->appendElement(QStringLiteral("PanelSet")), GetPanelFont(), GetPanelColor());
  writeSet(*node->appendElement(QStringLiteral("ControlSet")), GetControlsFont(), GetControlsColor());
}

// ---- TNomDetailAddIn -----------------------------------------------------------

TNomDetailAddIn::TNomDetailAddIn(QObject*, int first, int second) : First(first), Second(second) {}

TNomDetailAddIn::~TNomDetailAddIn() = default;

void TNomDetailAddIn::ApplyAddInFormNecessarySettings() { makeDockable(Form); }

void TNomDetailAddIn::LoadVisualSettings(const QorXmlNode* node)
{
  if (!node)
    return;
  // Starting from the current values means that attributes after a bad one keep what the pane had.
  TAddInFont font = GetPaneFont();
  QColor color = GetPaneColor();
  const bool whole = readSet(*node, font, color);
  SetPaneFont(font);
  SetPaneColor(color);
  if (whole)
    ApplyVisualSettings();
}

void TNomDetailAddIn::PrepareVisualSettings(QorXmlNode* node) const
{
  if (node)
    writeSet(*node, GetPaneFont(), GetPaneColor());
}
