// The grid's settings in the form-state store: the writer and reader of the
// grid's element (columns, colours, rules, sort, find, filters, column
// choices, field-filter box, panel-edit placement, status-bar buttons and
// views) and the font-and-colour helpers.

#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "QorDBGrid.h"
#include "QorDBGridFilterU.h"
#include "QorDBGridFindU.h"
#include "QorDBGridStoreState.h"
#include "QorXmlNode.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <stdexcept>

namespace Internal::QorDBGridSettingsImpl {

// A section that cannot be written or read ends the steps with a false result.
struct SectionFailed : std::runtime_error {
  SectionFailed() : std::runtime_error("grid settings section") {}
};

QString S(const char* latin)
{
  return QString::fromLatin1(latin);
}

// The rule for all numbers in the settings: a missing attribute gives def, while one that is there
// but is no integer throws SectionFailed. Blanks around the number are accepted.
int attrInt(const QorXmlNode* e, const char* name, int def)
{
  bool ok = false;
  const QVariant v = GetValueByXML(e, S(name));
  const int n = v.isNull() ? def : v.toString().trimmed().toInt(&ok);
  return v.isNull() ? def : (ok ? n : throw SectionFailed());
}

// Follows attrInt: missing gives def, a text that VariantTextToBool does not know throws.
bool attrBool(const QorXmlNode* e, const char* name, bool def)
{
  const QVariant v = GetValueByXML(e, S(name));
  if (v.isNull())
    return def;
  const std::optional<bool> b = VariantTextToBool(v.toString());
  if (!b)
    throw SectionFailed();
  return *b;
}

QString attrText(const QorXmlNode* e, const char* name, const QString& def)
{
  const QVariant v = GetValueByXML(e, S(name));
  return v.isNull() ? def : v.toString();
}

TColor colorValue(const QColor& c)
{
  return QColorToTColor(c);
}

// Text form of a rule's key value, which LoadRowVisualSettingsFromStoreForm hands back to the
// field with setText. Booleans, dates and date-times get a fixed form; other types take QVariant's
// own text.
QString valueText(const QVariant& v)
{
  switch (v.typeId()) {
  case QMetaType::Bool:
    return v.toBool() ? S("True") : S("False");
  case QMetaType::QDateTime:
    return WallClockOfValue(v).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  case QMetaType::QDate:
    return v.toDate().toString(Qt::ISODate);
  default:
    return v.toString();
  }
}

// Settings text of a rule as its document element; failure when it is not XML.
std::unique_ptr<QorXmlNode> ruleDocument(const QString& text)
{
  std::unique_ptr<QorXmlNode> doc = QorXmlNode::parse(text);
  if (!doc)
    throw SectionFailed();
  return doc;
}

} // namespace Internal::QorDBGridSettingsImpl

using namespace Internal::QorDBGridSettingsImpl;

// ---- the store's entry points ----

bool TQorDBGrid::PrepareDataForStoreForm(QXmlStreamWriter& writer, bool withViews)
{
  // Sections are collected in a temporary node first, because a stream writer takes attributes
  // only directly after the start tag, before any child. The caller must have opened the grid's
  // element: neither its start nor its end is written here. On a false result the sections that
  // were finished are still written.
  QorXmlNode node(objectName());
  const bool ok = PrepareDataForStoreForm(node, withViews);
  for (const auto& [name, value] : node.attributes())
    writer.writeAttribute(name, value);
  for (int i = 0; i < node.childCount(); ++i)
    node.child(i)->write(writer);
  return ok;
}

bool TQorDBGrid::LoadDataFromStoreForm(const QString& elementXml, bool withViews)
{
  // Text that is not XML gives false and leaves the grid unchanged.
  const std::unique_ptr<QorXmlNode> node = QorXmlNode::parse(elementXml);
  return node && LoadDataFromStoreForm(*node, withViews);
}

// Adds the sections to node one after another. The first that throws ends the main group, and
// those already added stay in node. Views have a handler of their own, so they are written even if
// the main group failed, and either failure makes the result false.
bool TQorDBGrid::PrepareDataForStoreForm(QorXmlNode& node, bool withViews)
{
  bool ok = true;
  try {
    PrepareColumnsForStoreForm(node);
    PrepareColorAndFontSettingsForStoreForm(node);
    PrepareRowVisualSettingsForStoreForm(node);
    PrepareConditionVisualSettingsForStoreForm(node);
    PrepareSortInfoForStoreForm(node);
    // A grid in choice-list mode leaves out find, column choices, the field-filter box, panel
    // placement and status-bar buttons; the reader skips the same sections.
    if (!ChoiceListMode)
      PrepareFindInfoForStoreForm(node);
    PrepareFilterInfoForStoreForm(node);
    if (!ChoiceListMode) {
      PrepareChoiceInfoForStoreForm(node);
      PrepareFdFilterInfoForStoreForm(node);
      PreparePanelEditForStoreForm(node);
      PrepareStatusBarButtonsForStoreForm(node);
    }
  } catch (...) {
    ok = false;
  }
  if (withViews) {
    try {
      PrepareGridViewsForStoreForm(node);
    } catch (...) {
      ok = false;
    }
  }
  return ok;
}

// Reads the sections that are present; for most of them a missing element leaves the grid's
// present state. Columns must come first, because the sort is resolved against them. A broken
// section ends the main group, what was loaded before it stays, and the views are still tried.
bool TQorDBGrid::LoadDataFromStoreForm(const QorXmlNode& node, bool withViews)
{
  bool ok = true;
  const auto section = [&node](const char* name) { return node.firstChildElement(S(name)); };
  try {
    if (const QorXmlNode* e = section("Columns"))
      LoadColumnsFromStoreForm(*e);
    if (const QorXmlNode* e = section("ColorAndFontSettings"))
      LoadColorAndFontSettingsFromStoreForm(*e);
    if (const QorXmlNode* e = section("RowVisualSetting"))
      LoadRowVisualSettingsFromStoreForm(*e);
    if (const QorXmlNode* e = section("ConditionVisualSettings"))
      LoadConditionVisualSettingsFromStoreForm(*e);
    // Lock is read even without the element; the element is looked up inside.
    LoadSortInfoFromStoreForm(node);
    if (!ChoiceListMode)
      if (const QorXmlNode* e = section("Find"))
        LoadFindInfoFromStoreForm(*e);
    // The two readers report what they restored, so that the filter is applied once for both,
    // after the frame and the box are in place.
    bool frame = false, box = false;
    LoadFilterInfoFromStoreForm(node, frame);
    if (!ChoiceListMode) {
      if (const QorXmlNode* e = section("Choice"))
        LoadChoiceInfoFromStoreForm(*e);
      LoadFdFilterInfoFromStoreForm(node, box);
      TQorDBGridFilters* filters = QorDBGridFilters(this);
      if (filters) {
        if (frame || box) {
          // The filter is switched on for a restored frame whose check was set; a restored box by
          // itself does not switch it on.
          if (frame && filters->FilterChecked)
            filters->QorFilter.FilterOn = true;
          filters->ApplyFilter();
        } else {
          filters->DropFilterBoxIfNecessary();
        }
      }
      if (const QorXmlNode* e = section("PanelEdit"))
        LoadPanelEditFromStoreForm(*e);
      if (const QorXmlNode* e = section("StatusBarButtons"))
        LoadStatusBarButtonsFromStoreForm(*e);
    }
  } catch (...) {
    ok = false;
  }
  if (withViews) {
    try {
      if (const QorXmlNode* e = section("GridViews"))
        LoadGridViewsFromStoreForm(*e);
    } catch (...) {
      ok = false;
    }
  }
  // Repainted after a failure too, as some sections may already have changed the look.
  viewport()->update();
  return ok;
}

// ---- writers ----

void TQorDBGrid::PrepareColumnsForStoreForm(QorXmlNode& node) const
{
  // One element per column, named after its field and in column order, which is how the reader
  // rebuilds the order. Each look value is written beside a LikeGrid flag; when the flag is true
  // the reader ignores the value and the column follows the grid.
  QorXmlNode* e = node.appendElement(S("Columns"));
  e->setAttribute(S("MultiLineTitle"), MultiLineTitle);
  const QFont gf = font();
  const QColor gc = GridColor();
  const QColor gfc = palette().color(QPalette::Text);
  const std::vector<GridColumn> cols = Columns();
  for (int i = 0; i < int(cols.size()); ++i) {
    const GridColumn& c = cols[std::size_t(i)];
    QorXmlNode* col = e->appendElement(c.fieldName);
    const QColor color = c.color.isValid() ? c.color : gc;
    const QColor fontColor = c.fontColor.isValid() ? c.fontColor : gfc;
    const QFont f = c.hasFont ? c.font : gf;
    // A column not shown has no width of its own: it opens at its default.
    if (const int shown = model_->shownColumn(i); shown >= 0)
      col->setAttribute(S("Width"), columnWidth(shown));
    // The flag compares the resulting colours. A column whose own colour equals the grid's is
    // therefore stored as like the grid and follows the grid's colour once it is loaded again.
    col->setAttribute(S("ColorLikeGrid"), color == gc);
    col->setAttribute(S("Color"), int(colorValue(color)));
    col->setAttribute(S("FontColorLikeGrid"), fontColor == gfc);
    col->setAttribute(S("FontColor"), int(colorValue(fontColor)));
    col->setAttribute(S("FontNameLikeGrid"), f.family() == gf.family());
    col->setAttribute(S("FontName"), f.family());
    col->setAttribute(S("FontSizeLikeGrid"), f.pointSize() == gf.pointSize());
    col->setAttribute(S("FontSize"), f.pointSize());
    col->setAttribute(S("FontStyleLikeGrid"), f.bold() == gf.bold() && f.italic() == gf.italic() &&
                                                  f.underline() == gf.underline() && f.strikeOut() == gf.strikeOut());
    col->setAttribute(S("FontBold"), f.bold());
    col->setAttribute(S("FontItalic"), f.italic());
    col->setAttribute(S("FontUnderline"), f.underline());
    col->setAttribute(S("FontStrikeOut"), f.strikeOut());
    // Both charset attributes are fixed values; LoadColumnsFromStoreForm does not read them.
    col->setAttribute(S("FontCharsetLikeGrid"), true);
    col->setAttribute(S("FontCharset"), 204);
  }
}

void TQorDBGrid::PrepareColorAndFontSettingsForStoreForm(QorXmlNode& node) const
{
  QorXmlNode* e = node.appendElement(S("ColorAndFontSettings"));
  e->setAttribute(S("UseRowSettings"), UseRowSettings);
  e->setAttribute(S("UseConditionSettings"), UseConditionSettings);
  // The active-row values are written just where they differ from the grid's reference values. The
  // reader keeps the current value for a missing attribute, so a grid that was never changed keeps
  // following its properties.
  const auto ref = [this](const char* name) { return refValues_.value(S(name)); };
  if (ref("NewRowSelect").toInt() != int(nrs_))
    e->setAttribute(S("NewRowSelect"), int(nrs_));
  const auto color = [&](const char* name, const QColor& value) {
    if (ref(name).value<QColor>() != value)
      e->setAttribute(S(name), int(colorValue(value)));
  };
  color("NewRowSelectColor", nrsColor_);
  color("NewRowSelectFontColor", nrsFontColor_);
  color("NewRowSelectHighlightColor", nrsHighlightColor_);
  color("NewRowSelectHighlightFontColor", nrsHighlightFontColor_);
  if (ref("NewRowSelectDim").toInt() != nrsDim_)
    e->setAttribute(S("NewRowSelectDim"), nrsDim_);
}

void TQorDBGrid::PrepareRowVisualSettingsForStoreForm(QorXmlNode& node) const
{
  const MemDataSet* t = rowRules_.get();
  // Without rules no element is written, and on loading the reader then leaves the grid's present
  // rules alone.
  if (!t || !t->active() || t->recordCount() == 0)
    return;
  QorXmlNode* e = node.appendElement(S("RowVisualSetting"));
  const Field* settings = t->fieldByName(S("Settings"));
  for (int r = 0; r < t->recordCount(); ++r) {
    const QString text = t->valueAt(r, settings).toString();
    // A rule without settings has no effect to store and is dropped.
    if (text.isEmpty())
      continue;
    QorXmlNode* keys = e->appendElement(S("Keys"));
    for (int i = 0; i < t->fieldCount(); ++i) {
      const Field* f = t->field(i);
      if (f == settings)
        continue;
      const QVariant v = t->valueAt(r, f);
      // A null key is left out rather than written as empty text, so it is null again after
      // loading.
      if (v.isValid() && !v.isNull())
        keys->setAttribute(f->fieldName(), valueText(v));
    }
    // The settings text goes in as a child element, not as an attribute. Text that is not XML
    // throws here and ends the main group of sections.
    keys->appendChild(ruleDocument(text));
  }
}

// Unlike row rules, a condition is written even without settings, so its name, state and
// expression are kept.
void TQorDBGrid::PrepareConditionVisualSettingsForStoreForm(QorXmlNode& node) const
{
  const MemDataSet* t = condRules_.get();
  if (!t || !t->active() || t->recordCount() == 0)
    return;
  QorXmlNode* e = node.appendElement(S("ConditionVisualSettings"));
  const Field* name = t->fieldByName(S("Name"));
  const Field* on = t->fieldByName(S("TurnedOn"));
  const Field* expr = t->fieldByName(S("Expression"));
  const Field* settings = t->fieldByName(S("Settings"));
  for (int r = 0; r < t->recordCount(); ++r) {
    QorXmlNode* c = e->appendElement(S("Condition"));
    const QString n = t->valueAt(r, name).toString();
    c->setAttribute(S("Name"), n.isEmpty() ? QStringLiteral("Условие") : n);
    c->setAttribute(S("TurnedOn"), t->valueAt(r, on).toInt());
    QorXmlNode* x = c->appendElement(S("Expression"));
    QString text = t->valueAt(r, expr).toString();
    // All kinds of line break become a single line feed before the split. Two lines with a blank
    // one between them give two ExpressionRow elements; the reader joins them with CR LF, so blank
    // lines do not come back.
    text.replace(S("\r\n"), S("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : text.split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty())
        x->appendElement(S("ExpressionRow"))->setAttribute(S("Text"), line);
    const QString s = t->valueAt(r, settings).toString();
    if (!s.isEmpty())
      c->appendChild(ruleDocument(s));
  }
}

void TQorDBGrid::PrepareSortInfoForStoreForm(QorXmlNode& node) const
{
  // The element is written without any sort too, since it carries the lock. Read back without
  // children it clears the sort.
  QorXmlNode* e = node.appendElement(S("Sort"));
  e->setAttribute(S("Lock"), SortLocked);
  for (const TSortInfo& s : sort_) {
    // The number is part of the element's name, so a sort entry with No 2 is stored as Sort2.
    QorXmlNode* c = e->appendElement(S("Sort") + QString::number(s.No));
    c->setAttribute(S("No"), s.No);
    c->setAttribute(S("Descending"), s.Descending);
    c->setAttribute(S("SortColumnIndex"), FindColumnByName(s.FieldName));
    c->setAttribute(S("Displace"), s.Displace);
    // The field's name finds the column again after columns were dropped or moved.
    c->setAttribute(S("SortFieldName"), s.FieldName);
  }
}

void TQorDBGrid::PrepareFindInfoForStoreForm(QorXmlNode& node) const
{
  QorXmlNode* e = node.appendElement(S("Find"));
  // Saving does not create a find object: without one an empty text and the default options are
  // written.
  const TQorFind* find = findChild<TQorFind*>(QString(), Qt::FindDirectChildrenOnly);
  const TFindOptions options = find ? find->Options : TFindOptions();
  e->setAttribute(S("FindText"), find ? find->Text : QString());
  e->setAttribute(S("KindFind"), int(options.KindFind));
  e->setAttribute(S("StringKindFind"), int(options.StringKindFind));
  e->setAttribute(S("CaseSensitive"), options.CaseSensitive);
}

void TQorDBGrid::PrepareFilterInfoForStoreForm(QorXmlNode& node) const
{
  // Without filter objects the element stays empty, and the reader then falls back to its defaults
  // and shows no frame.
  QorXmlNode* e = node.appendElement(S("Filter"));
  const TQorDBGridFilters* filters = QorDBGridFilters(this);
  if (!filters)
    return;
  const TQorFilter& f = filters->QorFilter;
  // In choice-list mode the filter text, its check and the frame are left out; the way of matching
  // is stored in both modes.
  if (!ChoiceListMode)
    e->setAttribute(S("FilterText"), f.Filter);
  e->setAttribute(S("KindCoincide"), int(f.KindCoincide));
  e->setAttribute(S("LogicalCondition"), int(f.FilterLogicalCondition()));
  e->setAttribute(S("CaseSensitive"), f.CaseSensitive);
  e->setAttribute(S("CurrentCol"), f.CurrentCol);
  e->setAttribute(S("CurrentColField"), f.CurrentColField);
  e->setAttribute(S("RefreshDelay"), f.RefreshDelay);
  if (!ChoiceListMode) {
    e->setAttribute(S("FilterChecked"), filters->FilterChecked);
    const TQorDBGridFilter* frame = filters->FilterFrame();
    // Width 0 goes together with Visible false; the reader uses the width when the frame is to be
    // shown.
    e->setAttribute(S("Width"), frame ? frame->width() : 0);
    e->setAttribute(S("Visible"), frame != nullptr);
  }
}

void TQorDBGrid::PrepareChoiceInfoForStoreForm(QorXmlNode& node) const
{
  QorXmlNode* e = node.appendElement(S("Choice"));
  if (!ColumnChoiceFields || !GetColumnChoiceSettings)
    return;
  for (const QString& field : ColumnChoiceFields()) {
    std::unique_ptr<QorXmlNode> doc = QorXmlNode::parse(GetColumnChoiceSettings(field));
    if (!doc)
      continue;
    // Marks the layout of the document. The reader passes a Choice element with this version on
    // unchanged and converts anything else.
    doc->setAttribute(S("Version"), 2);
    e->appendElement(field)->appendChild(std::move(doc));
  }
}

void TQorDBGrid::PrepareFdFilterInfoForStoreForm(QorXmlNode& node) const
{
  QorXmlNode* e = node.appendElement(S("FdFilter"));
  if (PrepareFdFilterBox)
    PrepareFdFilterBox(*e);
}

void TQorDBGrid::PreparePanelEditForStoreForm(QorXmlNode& node) const
{
  QorXmlNode* e = node.appendElement(S("PanelEdit"));
  e->setAttribute(S("wsMax"), PanelEditPlace.wsMax);
  // A width of -1, meaning not yet placed, is stored like any other, so after loading the panel
  // form still opens at its first-time size.
  e->setAttribute(S("Width"), PanelEditPlace.Width);
  e->setAttribute(S("Height"), PanelEditPlace.Height);
  e->setAttribute(S("Left"), PanelEditPlace.Left);
  e->setAttribute(S("Top"), PanelEditPlace.Top);
}

void TQorDBGrid::PrepareStatusBarButtonsForStoreForm(QorXmlNode& node) const
{
  node.appendElement(S("StatusBarButtons"))->setAttribute(S("Description"), StatusBarButtons);
}

void TQorDBGrid::PrepareGridViewsForStoreForm(QorXmlNode& node) const
{
  // A copy is appended because the node owns its children while the grid keeps its own document.
  // Without views nothing is written.
  if (const QorXmlNode* views = GridViews())
    node.appendChild(views->clone());
}

// ---- readers ----

void TQorDBGrid::LoadColumnsFromStoreForm(const QorXmlNode& e)
{
  // When the attribute is missing, the common setting for grids applies, not the grid's present
  // value.
  MultiLineTitle = attrBool(&e, "MultiLineTitle", MultiLineTitleInGrids);
  DataSet* ds = GetDataSet();
  if (!ds)
    return;
  // Button styles are not stored. They are remembered by field name here, because SetColumns
  // replaces the columns that hold them.
  QHash<QString, GridColumn::ButtonStyle> buttons;
  for (const GridColumn& c : Columns())
    buttons.insert(c.fieldName, c.buttonStyle);
  const QFont gf = font();
  std::vector<GridColumn> cols;
  std::vector<int> widths;
  for (const QorXmlNode* child : e.childElements()) {
    // A stored column is dropped when the data set no longer has its field or the field is
    // invisible.
    const Field* f = ds->findField(child->name());
    if (!f || !f->visible)
      continue;
    GridColumn c;
    c.fieldName = f->fieldName();
    c.buttonStyle = buttons.value(c.fieldName, GridColumn::ButtonStyle::Auto);
    // Pushed after the skip above, so widths and cols stay in step; -1 stands for a column stored
    // without a width.
    widths.push_back(attrInt(child, "Width", -1));
    // Without an own colour c.color stays invalid, which means the grid's colour.
    if (!attrBool(child, "ColorLikeGrid", true))
      c.color = TColorToQColor(TColor(attrInt(child, "Color", colorValue(GridColor()))), palette());
    if (!attrBool(child, "FontColorLikeGrid", true))
      c.fontColor =
          TColorToQColor(TColor(attrInt(child, "FontColor", colorValue(palette().color(QPalette::Text)))), palette());
    QFont f2 = gf;
    // The column gets its own font as soon as family, size or style differs. The parts that do not
    // differ are copied from the grid's font as it is now.
    bool own = false;
    if (!attrBool(child, "FontNameLikeGrid", true)) {
      f2.setFamily(attrText(child, "FontName", gf.family()));
      own = true;
    }
    if (!attrBool(child, "FontSizeLikeGrid", true)) {
      // Qt reports a point size of -1 for a font set in pixels, and setPointSize needs a value
      // above 0. Such a size is passed over and the grid's stays.
      const int size = attrInt(child, "FontSize", gf.pointSize());
      if (size > 0)
        f2.setPointSize(size);
      own = true;
    }
    if (!attrBool(child, "FontStyleLikeGrid", true)) {
      f2.setBold(attrBool(child, "FontBold", false));
      f2.setItalic(attrBool(child, "FontItalic", false));
      f2.setUnderline(attrBool(child, "FontUnderline", false));
      f2.setStrikeOut(attrBool(child, "FontStrikeOut", false));
      own = true;
    }
    if (own) {
      c.font = f2;
      c.hasFont = true;
    }
    cols.push_back(c);
  }
  // The sort is saved across SetColumns, and entries whose field still has a column are put back.
  // This relies on SetColumns emptying sort_; otherwise the entries would double. A bad attribute
  // throws before this point, so the old columns then remain.
  const std::vector<TSortInfo> keepSort = sort_;
  SetColumns(cols);
  for (const TSortInfo& s : keepSort)
    if (FindColumnByName(s.FieldName) >= 0)
      sort_.push_back(s);
  // Widths can be set only after SetColumns has made the columns. An entry of -1 leaves the width
  // the column got there.
  for (int i = 0; i < int(widths.size()); ++i)
    if (widths[std::size_t(i)] >= 0)
      setColumnWidth(i, widths[std::size_t(i)]);
}

void TQorDBGrid::LoadColorAndFontSettingsFromStoreForm(const QorXmlNode& e)
{
  UseRowSettings = attrBool(&e, "UseRowSettings", true);
  UseConditionSettings = attrBool(&e, "UseConditionSettings", true);
  const auto color = [&](const char* name, const QColor& current) {
    // The null test tells a missing colour, which keeps the current one, from a stored 0, which is
    // a colour; the default 0 passed to attrInt is thus not used.
    const QVariant v = GetValueByXML(&e, S(name));
    return v.isNull() ? current : TColorToQColor(TColor(attrInt(&e, name, 0)), palette());
  };
  const int kind = attrInt(&e, "NewRowSelect", int(nrs_));
  // Checked before the cast to the enum and before anything is applied, so a bad kind leaves the
  // active-row look as it was.
  if (kind < 0 || kind > 2)
    throw SectionFailed();
  const int dim = attrInt(&e, "NewRowSelectDim", nrsDim_);
  // The six values are applied in one call. The dimming level is clamped and not refused: 300
  // becomes 255 and -5 becomes 0.
  ApplyNewRowSelectLook(TNewRowSelect(kind), color("NewRowSelectColor", nrsColor_),
                        color("NewRowSelectFontColor", nrsFontColor_),
                        color("NewRowSelectHighlightColor", nrsHighlightColor_),
                        color("NewRowSelectHighlightFontColor", nrsHighlightFontColor_), std::clamp(dim, 0, 255));
}

void TQorDBGrid::LoadRowVisualSettingsFromStoreForm(const QorXmlNode& e)
{
  if (!CreateMemRowVisualSettings())
    return;
  MemDataSet* t = rowRules_.get();
  t->disableControls();
  try {
    // The stored rules replace the present ones; the two sets are not merged.
    t->emptyTable();
    for (const QorXmlNode* child : e.childElements()) {
      t->append();
      bool any = false;
      for (const auto& [name, value] : child->attributes()) {
        Field* f = t->findField(name);
        // Attributes without a matching field are ignored, for instance after a key field was
        // removed. Settings is taken from the child element below, not from an attribute.
        if (!f || f->fieldName() == S("Settings"))
          continue;
        f->setText(value);
        any = true;
      }
      if (const QorXmlNode* vs = child->firstChildElement(S("VisualSettings")))
        t->fieldByName(S("Settings"))->setAsString(vs->toString());
      // A rule for which no key field was recognised is discarded, as nothing would tie it to a
      // row.
      if (any)
        t->post();
      else
        t->cancel();
    }
  } catch (...) {
    // The pending rule is cancelled and the controls come back before the exception goes on. The
    // cache is cleared on this way too, because the table was already emptied and may hold some of
    // the new rules.
    if (t->state() != DataSetState::Browse)
      t->cancel();
    t->enableControls();
    ruleCache_.clear();
    throw;
  }
  t->enableControls();
  ruleCache_.clear();
}

void TQorDBGrid::LoadConditionVisualSettingsFromStoreForm(const QorXmlNode& e)
{
  if (!CreateMemConditionVisualSettings())
    return;
  MemDataSet* t = condRules_.get();
  t->disableControls();
  try {
    t->emptyTable();
    for (const QorXmlNode* child : e.childElements()) {
      t->append();
      t->fieldByName(S("Name"))->setAsString(attrText(child, "Name", QStringLiteral("Условие")));
      // A condition stored without a state counts as switched on.
      t->fieldByName(S("TurnedOn"))->setAsInteger(attrInt(child, "TurnedOn", 1));
      QStringList lines;
      if (const QorXmlNode* x = child->firstChildElement(S("Expression")))
        for (const QorXmlNode* row : x->childElements())
          lines << row->attribute(S("Text"));
      t->fieldByName(S("Expression"))->setAsString(lines.join(S("\r\n")));
      if (const QorXmlNode* vs = child->firstChildElement(S("VisualSettings")))
        t->fieldByName(S("Settings"))->setAsString(vs->toString());
      t->post();
    }
  } catch (...) {
    if (t->state() != DataSetState::Browse)
      t->cancel();
    t->enableControls();
    // The expression list is derived from the rules table, so it is rebuilt on failure as well:
    // the old rules are gone by then.
    ReFillExpressionListForConditionVisualSettings();
    throw;
  }
  t->enableControls();
  ReFillExpressionListForConditionVisualSettings();
}

void TQorDBGrid::LoadSortInfoFromStoreForm(const QorXmlNode& node)
{
  const QorXmlNode* e = node.firstChildElement(S("Sort"));
  // The lock is read before the key option is tested, so it is restored even for a grid where
  // sorting by F6 is off. A bad Lock value throws to the caller, unlike errors in the entries
  // below.
  SortLocked = e ? attrBool(e, "Lock", false) : false;
  if (!e || !(keyOptions_ & KeyOpt(dgkF6)))
    return;
  try {
    ClearSort();
    std::vector<TSortInfo> list;
    for (const QorXmlNode* child : e->childElements()) {
      // By the field's name when it was stored (a name no column has cancels
      // the sort), else by the column's index as older settings give it.
      const QString fieldName = child->attribute(S("SortFieldName"));
      // A stored name has precedence even if the index would fit: a name without a column gives a
      // negative index and so drops the whole sort, rather than sorting by a wrong column.
      const int col = fieldName.isNull() ? attrInt(child, "SortColumnIndex", -1) : FindColumnByName(fieldName);
      if (col < 0 || col >= ColumnCount())
        throw SectionFailed();
      TSortInfo s;
      s.No = std::clamp(attrInt(child, "No", 0), 0, 255);
      s.Descending = attrBool(child, "Descending", false);
      s.FieldName = model_->columnAt(col)->fieldName;
      s.Displace = std::clamp(attrInt(child, "Displace", 0), 0, 255);
      list.push_back(s);
    }
    // The list is taken over once every entry has proved valid, so a sort is never restored in
    // part.
    sort_ = list;
    DataSet* ds = GetDataSet();
    // Without an active data set the sort is just remembered in sort_; nothing is applied here.
    if (!sort_.empty() && ds && ds->active()) {
      ApplySort();
      ds->first();
    }
  } catch (...) {
    // A sort that cannot be restored is not passed on as an error, so the sections after it are
    // still loaded. The header is redrawn because the entries it shows are gone.
    sort_.clear();
    horizontalHeader()->viewport()->update();
  }
}

void TQorDBGrid::LoadFindInfoFromStoreForm(const QorXmlNode& e)
{
  TQorFind* find = TQorFind::Of(this);
  find->Text = attrText(&e, "FindText", find->Text);
  const int kind = attrInt(&e, "KindFind", int(find->Options.KindFind));
  const int stringKind = attrInt(&e, "StringKindFind", int(find->Options.StringKindFind));
  // Both numbers are tested before either is cast to its enum, so a bad one leaves the options as
  // they were; the find text has been set by then.
  if (kind < 0 || kind > 2 || stringKind < 0 || stringKind > 3)
    throw SectionFailed();
  find->Options.KindFind = TKindFind(kind);
  find->Options.StringKindFind = TStringKindFind(stringKind);
  find->Options.CaseSensitive = attrBool(&e, "CaseSensitive", find->Options.CaseSensitive);
}

void TQorDBGrid::LoadFilterInfoFromStoreForm(const QorXmlNode& node, bool& frameRestored)
{
  frameRestored = false;
  TQorDBGridFilters* filters = InstallQorDBGridFilters(this);
  // An open frame is removed even when nothing is stored for the filter, so the frame afterwards
  // reflects the loaded settings alone.
  if (filters->FilterFrame())
    filters->RemoveQorDBGridFilter();
  const QorXmlNode* e = node.firstChildElement(S("Filter"));
  // Filter settings are read when the F5 filter is allowed or the grid is a choice list, which
  // needs the matching options without the frame.
  if (!e || !((keyOptions_ & KeyOpt(dgkF5)) || ChoiceListMode))
    return;
  TQorFilter& f = filters->QorFilter;
  const int kind = attrInt(e, "KindCoincide", int(f.KindCoincide));
  const int logic = attrInt(e, "LogicalCondition", int(f.FilterLogicalCondition()));
  if (kind < 0 || kind > 2 || logic < 0 || logic > 2)
    throw SectionFailed();
  f.KindCoincide = TStringKindCoincide(kind);
  f.SetFilterLogicalCondition(TLogicalCondition(logic));
  f.CaseSensitive = attrBool(e, "CaseSensitive", f.CaseSensitive);
  f.CurrentCol = attrBool(e, "CurrentCol", false);
  f.CurrentColField = attrText(e, "CurrentColField", QString());
  f.RefreshDelay = attrInt(e, "RefreshDelay", 0);
  // The rest is not written in choice-list mode, and frameRestored stays false.
  if (ChoiceListMode)
    return;
  f.SetFilter(attrText(e, "FilterText", f.Filter));
  filters->FilterChecked = attrBool(e, "FilterChecked", filters->FilterChecked);
  // The frame is built after text and check are set. The filter itself is applied later by the
  // caller, told by frameRestored.
  if (attrBool(e, "Visible", false)) {
    filters->InitializeQorDBGridFilter(attrInt(e, "Width", 0), false, false);
    frameRestored = true;
  }
}

void TQorDBGrid::LoadChoiceInfoFromStoreForm(const QorXmlNode& e)
{
  // All three hooks are needed: the getter too, because converting an older document starts from
  // the column's present settings.
  if (!ColumnChoiceFields || !GetColumnChoiceSettings || !SetColumnChoiceSettings)
    return;
  const QStringList fields = ColumnChoiceFields();
  for (const QorXmlNode* child : e.childElements()) {
    if (!fields.contains(child->name()))
      continue;
    const QorXmlNode* choice = child->firstChildElement(S("Choice"));
    // A missing version counts as 1. Such settings are converted from the whole field element, and
    // an empty result leaves the column's choice as it is.
    if (choice && attrInt(choice, "Version", 1) == 2) {
      SetColumnChoiceSettings(child->name(), choice->toString());
    } else {
      const QString converted =
          TransferQorChoiceSettingsVer1toVer2(child->toString(), GetColumnChoiceSettings(child->name()));
      if (!converted.isEmpty())
        SetColumnChoiceSettings(child->name(), converted);
    }
  }
}

void TQorDBGrid::LoadFdFilterInfoFromStoreForm(const QorXmlNode& node, bool& boxRestored)
{
  boxRestored = false;
  const QorXmlNode* e = node.firstChildElement(S("FdFilter"));
  // The box needs its stored element, the F11 option and a loader hook; if one is missing,
  // boxRestored stays false.
  if (!e || !(keyOptions_ & KeyOpt(dgkF11)) || !LoadFdFilterBox)
    return;
  boxRestored = LoadFdFilterBox(*e);
}

void TQorDBGrid::LoadPanelEditFromStoreForm(const QorXmlNode& e)
{
  // Read into a copy, so a bad number leaves the whole placement unchanged instead of mixing old
  // and new values.
  TPanelEditPlace p = PanelEditPlace;
  p.wsMax = attrBool(&e, "wsMax", p.wsMax);
  p.Width = attrInt(&e, "Width", p.Width);
  p.Height = attrInt(&e, "Height", p.Height);
  p.Left = attrInt(&e, "Left", p.Left);
  p.Top = attrInt(&e, "Top", p.Top);
  PanelEditPlace = p;
}

void TQorDBGrid::LoadStatusBarButtonsFromStoreForm(const QorXmlNode& e)
{
  const QString d = attrText(&e, "Description", QString());
  // The change is announced only if the text differs, which spares rebuilding the buttons for
  // equal settings.
  if (d != StatusBarButtons) {
    StatusBarButtons = d;
    StatusBarButtonsChanged();
  }
}

void TQorDBGrid::LoadGridViewsFromStoreForm(const QorXmlNode& e)
{
  // Cloned because e belongs to the caller's document, which may be freed after loading.
  SetGridViews(e.clone());
}

// ---- font and colour helpers ----

void TQorDBGrid::PrepareVisualSettings(QorXmlNode& node) const
{
  // Writes the attribute names that LoadVisualSettings reads; FontCharset is a fixed value that it
  // does not read.
  const QFont f = font();
  node.setAttribute(S("FontName"), f.family());
  node.setAttribute(S("FontSize"), f.pointSize());
  node.setAttribute(S("FontBold"), f.bold());
  node.setAttribute(S("FontItalic"), f.italic());
  node.setAttribute(S("FontUnderline"), f.underline());
  node.setAttribute(S("FontStrikeOut"), f.strikeOut());
  node.setAttribute(S("FontColor"), int(colorValue(palette().color(QPalette::Text))));
  node.setAttribute(S("FontCharset"), 204);
  node.setAttribute(S("Color"), int(colorValue(GridColor())));
}

void TQorDBGrid::LoadVisualSettings(const QorXmlNode* node)
{
  if (!node)
    return;
  try {
    QFont f = font();
    f.setFamily(attrText(node, "FontName", f.family()));
    const int size = attrInt(node, "FontSize", f.pointSize());
    if (size > 0)
      f.setPointSize(size);
    // A missing style attribute switches the style off, while a missing family, size or colour
    // keeps the grid's present one.
    f.setBold(attrBool(node, "FontBold", false));
    f.setItalic(attrBool(node, "FontItalic", false));
    f.setUnderline(attrBool(node, "FontUnderline", false));
    f.setStrikeOut(attrBool(node, "FontStrikeOut", false));
    setFont(f);
    horizontalHeader()->setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Text,
               TColorToQColor(TColor(attrInt(node, "FontColor", colorValue(p.color(QPalette::Text)))), p));
    setPalette(p);
    // Must follow setPalette: SetGridColor starts from the palette in force, so the new text
    // colour is kept. In the opposite order setPalette(p) would put the old background back.
    SetGridColor(TColorToQColor(TColor(attrInt(node, "Color", colorValue(GridColor()))), palette()));
  } catch (...) {
    // What was set stays.
  }
}

void TQorDBGrid::DefaultVisualSettings()
{
  if (DefaultFont) {
    setFont(*DefaultFont);
    horizontalHeader()->setFont(*DefaultFont);
  }
  // The system colour is resolved with a fresh palette, because the grid's own may already carry a
  // changed background.
  SetGridColor(TColorToQColor(clWindow, QPalette()));
}

void TQorDBGrid::SetGridColor(const QColor& color)
{
  QPalette p = palette();
  // Set for all three colour groups, so the background does not change when the window loses focus
  // or the grid is disabled.
  p.setColor(QPalette::Active, QPalette::Base, color);
  p.setColor(QPalette::Inactive, QPalette::Base, color);
  p.setColor(QPalette::Disabled, QPalette::Base, color);
  setPalette(p);
  viewport()->update();
}

// ---- views document ----

QorXmlNode* TQorDBGrid::GridViews() const
{
  // Reading does not create the store state: null means that there is no state yet or no views in
  // it. The grid keeps ownership of the returned node, and the pointer is invalid once
  // SetGridViews replaces the document.
  const TQorDBGridStoreState* st = storeStateIfAny();
  return st ? st->views.get() : nullptr;
}

QorXmlNode* TQorDBGrid::EnsureGridViews()
{
  // Unlike GridViews(), this creates the state and an empty GridViews document when needed, so its
  // result is not null.
  TQorDBGridStoreState& st = storeState();
  if (!st.views)
    st.views = std::make_unique<QorXmlNode>(S("GridViews"));
  return st.views.get();
}

void TQorDBGrid::SetGridViews(std::unique_ptr<QorXmlNode> root)
{
  // Takes ownership and frees the former document, including nodes handed out by
  // FindGridViewByCaption. A null root leaves the grid without views.
  storeState().views = std::move(root);
}

QorXmlNode* TQorDBGrid::FindGridViewByCaption(const QString& caption) const
{
  const QorXmlNode* views = GridViews();
  if (!views)
    return nullptr;
  // The comparison is exact, including case, and the first match wins when captions repeat. The
  // result points into the grid's own document, so changes made through it are changes to the
  // stored view.
  for (QorXmlNode* v : views->childElements())
    if (v->attribute(S("Caption")) == caption)
      return v;
  return nullptr;
}
