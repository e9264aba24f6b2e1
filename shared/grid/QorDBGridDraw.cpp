// Drawing of the grid: the cell delegate (the drawing steps in order) and the
// title row (cut or wrapped captions, sort marks).

#include "GlobalUXml.h"
#include "QorDBGrid.h"
#include "QorXmlNode.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

// ---- cells ----

TQorDBGridDelegate::TQorDBGridDelegate(TQorDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

// Parses each distinct settings text once and keeps the result under that text. A failed parse is
// cached as null too, so callers must accept a null node. Both table setters empty the cache.
std::shared_ptr<QorXmlNode> TQorDBGrid::parsedRule(const QString& settings) const
{
  auto it = ruleCache_.constFind(settings);
  if (it != ruleCache_.cend())
    return *it;
  std::shared_ptr<QorXmlNode> node(QorXmlNode::parse(settings.toUtf8()).release());
  ruleCache_.insert(settings, node);
  return node;
}

// Applies the rule element for the field (or AllCells) of a rule document.
void TQorDBGrid::applyRule(const QorXmlNode* rules, const QString& fieldName, QColor& brush, QColor& fontColor,
                           QFont& font) const
{
  if (!rules)
    return;
  // The field's own element wins outright: AllCells is read only when the field has none, and the
  // two are not merged.
  const QorXmlNode* e = rules->firstChildElement(fieldName);
  if (!e)
    e = rules->firstChildElement(QStringLiteral("AllCells"));
  if (!e)
    return;
  const QFont gridFont = this->font();
  // The fallbacks passed here are the grid's values, not the incoming ones, so a matching element
  // also replaces a colour set by a column or an earlier rule.
  const QVariant color = GetValueByXML(e, QStringLiteral("Color"), QColorToTColor(GridColor()));
  brush = TColorToQColor(TColor(color.toLongLong()), palette());
  font.setFamily(GetValueByXML(e, QStringLiteral("FontName"), gridFont.family()).toString());
  // QFont reports a point size of -1 when it was sized in pixels, and setPointSize accepts only
  // positive values, hence the test.
  const int size = GetValueByXML(e, QStringLiteral("FontSize"), gridFont.pointSize()).toInt();
  if (size > 0)
    font.setPointSize(size);
  const QVariant fc = GetValueByXML(e, QStringLiteral("FontColor"), QColorToTColor(palette().color(QPalette::Text)));
  fontColor = TColorToQColor(TColor(fc.toLongLong()), palette());
  // Styles are only ever switched on. A rule cannot remove the bold or italic that the column's
  // font already carries.
  if (GetValueByXMLBool(e, QStringLiteral("FontBold"), gridFont.bold()))
    font.setBold(true);
  if (GetValueByXMLBool(e, QStringLiteral("FontItalic"), gridFont.italic()))
    font.setItalic(true);
  if (GetValueByXMLBool(e, QStringLiteral("FontUnderline"), gridFont.underline()))
    font.setUnderline(true);
  if (GetValueByXMLBool(e, QStringLiteral("FontStrikeOut"), gridFont.strikeOut()))
    font.setStrikeOut(true);
}

// Builds the key for a row rule lookup from the RowKeyFields found both in the data set and in the
// rules table. With "A", "" and "B" where both names exist, keyFields becomes "A;B", values holds
// two entries and the result is 2. Zero tells the caller to skip the lookup.
int TQorDBGrid::PrepareForLocateRowKeys(QString& keyFields, QVariantList& values, int recIndex) const
{
  keyFields.clear();
  values.clear();
  const DataSet* ds = GetDataSet();
  if (!rowRules_ || !ds)
    return 0;
  int n = 0;
  for (const QString& name : RowKeyFields) {
    if (name.trimmed().isEmpty())
      continue;
    const Field* f = ds->findField(name);
    if (!f || !rowRules_->findField(name))
      continue;
    if (!keyFields.isEmpty())
      keyFields += QLatin1Char(';');
    keyFields += name;
    values.append(ds->valueAt(recIndex, f));
    ++n;
  }
  return n;
}

void TQorDBGrid::SetRowSettingsTable(std::unique_ptr<MemDataSet> table)
{
  // The grid takes ownership, and the old table is destroyed here. A null table turns the row
  // rules off, as look() tests for it.
  rowRules_ = std::move(table);
  ruleCache_.clear();
  viewport()->update();
}

void TQorDBGrid::SetConditionSettingsTable(std::unique_ptr<MemDataSet> table)
{
  condRules_ = std::move(table);
  // Forces the next painted cell to evaluate again. conditionResults_ is sized for the old table,
  // so reusing it with a longer one would index past its end.
  lastConditionRow_ = -1;
  ruleCache_.clear();
  viewport()->update();
}

// Works out the colours, font and check state of one cell for paint(). The numbered steps share
// brush, fontColor and font, and later steps overwrite earlier ones, so their order is the
// priority: a marked row beats a block, and both beat the rules. The highlighted cell skips both
// kinds of rule.
TQorDBGridDelegate::CellLook TQorDBGridDelegate::look(const QStyleOptionViewItem& option,
                                                      const QModelIndex& index) const
{
  TQorDBGrid* g = grid_;
  CellLook out;
  DataSetTableModel* model = g->Model();
  DataSet* ds = g->GetDataSet();
  const int row = index.row(), col = index.column();
  const GridColumn* gc = model ? model->columnAt(col) : nullptr;
  const Field* f = model ? model->fieldAt(col) : nullptr;
  const QColor gridColor = g->GridColor();
  QColor brush = gc && gc->color.isValid() ? gc->color : gridColor;
  QColor fontColor = gc && gc->fontColor.isValid() ? gc->fontColor : g->palette().color(QPalette::Text);
  QFont font = gc && gc->hasFont ? gc->font : option.font;
  const bool current = g->GetOverActiveRecord(row);
  const bool focused = g->hasFocus() || (g->viewport()->hasFocus());
  // The current cell counts as highlighted while the grid or its viewport has focus, when the
  // option demands it, or when a widget such as an editor sits in the cell.
  const bool highlighted =
      index == g->currentIndex() && (focused || (g->QorOptions() & QorOpt(udgAlwaysShowSelection)) ||
                                     (g->indexWidget(index) != nullptr));
  // 1. The last drawn column.
  g->lastDrawnColumn_ = col;
  // 2. The active row in colour mode.
  if (g->NewRowSelect() == TNewRowSelect::nrsColor && current && brush == gridColor) {
    // Reached only while the brush is still the grid colour. A column with its own colour keeps it
    // here, and step 11 may dim it instead.
    brush = g->NewRowSelectColor();
    fontColor = g->NewRowSelectFontColor();
  }
  // 3. The focused cell.
  if (highlighted) {
    brush = g->NewRowSelectHighlightColor();
    fontColor = g->NewRowSelectHighlightFontColor();
  }
  // 4. Row rules.
  if (g->UseRowSettings && g->rowRules_ && g->rowRules_->active() && g->rowRules_->recordCount() > 0 &&
      !highlighted && ds && f) {
    // An exception from the lookup must not escape into painting. The cell keeps the look it has
    // reached and the later steps still run.
    try {
      QString keys;
      QVariantList values;
      if (g->PrepareForLocateRowKeys(keys, values, row) > 0) {
        const QVariant settings = g->rowRules_->lookup(keys, values, QStringLiteral("Settings"));
        if (settings.isValid() && !settings.toString().isEmpty())
          g->applyRule(g->parsedRule(settings.toString()).get(), f->fieldName(), brush, fontColor, font);
      }
    } catch (...) {
    }
  }
  // 5. Condition rules, evaluated once per row.
  MemDataSet* cond = g->condRules_.get();
  if (g->UseConditionSettings && cond && cond->active() && cond->recordCount() > 0 && !highlighted && ds && f) {
    try {
      const Field* porN = cond->findField(QStringLiteral("PorN"));
      const Field* on = cond->findField(QStringLiteral("TurnedOn"));
      const Field* settings = cond->findField(QStringLiteral("Settings"));
      // Cells of one row share conditionResults_, so the hook runs for the first cell painted and
      // the others reuse its answers. The row is remembered only after the loop, so an exception
      // makes the next cell evaluate again.
      const bool reevaluate = row < 0 || row != g->lastConditionRow_;
      // Zero means "not met", so without an evaluateCondition hook no condition rule applies.
      if (reevaluate)
        g->conditionResults_.assign(std::size_t(cond->recordCount()), 0);
      for (int i = 0; i < cond->recordCount(); ++i) {
        // The hook receives the rule's PorN value, or the record index if the table lacks that
        // field. Results are still stored by record index.
        const int n = porN ? cond->valueAt(i, porN).toInt() : i;
        if (reevaluate && g->StateHooks.evaluateCondition)
          g->conditionResults_[std::size_t(i)] = g->StateHooks.evaluateCondition(n, row);
        if (g->conditionResults_[std::size_t(i)] == 1 && on && cond->valueAt(i, on).toInt() == 1 && settings &&
            !cond->valueAt(i, settings).toString().isEmpty()) {
          // A rule whose settings are not XML ends the condition rules of this cell.
          const std::shared_ptr<QorXmlNode> rule = g->parsedRule(cond->valueAt(i, settings).toString());
          if (!rule)
            break;
          // Matching rules are applied in record order, each over the one before, so the last
          // match with an element for this field or AllCells decides the colours.
          g->applyRule(rule.get(), f->fieldName(), brush, fontColor, font);
        }
      }
      g->lastConditionRow_ = row;
    } catch (...) {
    }
  }
  // 6. The form's last word.
  bool allowDim = true;
  if (g->OnDrawColumnCellEnd) {
    TGridDrawState st;
    st.selected = highlighted;
    st.focused = focused;
    st.row = row;
    // The handler gets pointers to the locals of this call. What it writes feeds the steps below,
    // and the pointers must not be kept after it returns.
    st.brush = &brush;
    st.font = &font;
    g->OnDrawColumnCellEnd(option.rect, col, gc, st, allowDim);
  }
  // 7. The block.
  const TQorDBGrid::TBlock& b = g->Block();
  // Block rows count from 1 and block columns include the indicator. With an IndicatorOffset of 1,
  // LeftCol 2 and RightCol 3 cover model columns 1 and 2.
  if (b.Marked && row + 1 >= b.TopRow && row + 1 <= b.BottomRow && col >= b.LeftCol - g->IndicatorOffset() &&
      col <= b.RightCol - g->IndicatorOffset()) {
    brush = highlighted ? g->SelectedCellColor : g->BlockColor;
    fontColor = highlighted ? g->SelectedCellFontColor : g->BlockFontColor;
  }
  // 8. Marked rows.
  if (g->NewMultiSelect() && g->RowMarked(row + 1)) {
    brush = highlighted ? g->SelectedCellColor : g->NewMultiSelectColor;
    fontColor = highlighted ? g->SelectedCellFontColor : g->NewMultiSelectFontColor;
  }
  // 9. The find window's highlight while the grid is not focused.
  if (!focused && index == g->currentIndex() && g->FindWindowOpen) {
    // The Active palette group is named explicitly so that the found cell looks selected although
    // the focus is elsewhere.
    brush = g->palette().color(QPalette::Active, QPalette::Highlight);
    fontColor = g->palette().color(QPalette::Active, QPalette::HighlightedText);
  }
  // 10. Check box.
  if (f && f->dataType() == FieldType::Boolean && g->BooleanCheckBoxes) {
    if (highlighted)
      brush = gridColor;
    // Text in the background colour stays invisible, leaving only the box that paint() draws.
    fontColor = brush;
    out.checkBox = true;
    out.checked = ds && ds->active() && row < ds->recordCount() && ds->valueAt(row, f).toBool();
  }
  // 11. Dimming.
  if (allowDim && current && !out.checkBox && !highlighted &&
      (g->NewRowSelect() == TNewRowSelect::nrsDimmed ||
       (g->NewRowSelect() == TNewRowSelect::nrsColor && brush != g->NewRowSelectColor())))
    brush = DimColor(brush, std::uint8_t(g->NewRowSelectDim()));
  // In CellLook, font is the text colour and textFont is the actual font.
  out.brush = brush;
  out.font = fontColor;
  out.textFont = font;
  return out;
}

// Lets the style draw the cell with the look() result put into the option, then adds the check box
// on top.
void TQorDBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const CellLook l = look(option, index);
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  if (QString text; grid_->StateHooks.cellText && grid_->StateHooks.cellText(index, text))
    opt.text = text;
  // With these states left on, the style would draw its own selection and focus over the computed
  // colours.
  opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  opt.backgroundBrush = l.brush;
  opt.palette.setColor(QPalette::Text, l.font);
  opt.palette.setColor(QPalette::HighlightedText, l.font);
  opt.font = l.textFont;
  if (l.checkBox) {
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
  }
  painter->fillRect(option.rect, l.brush);
  const QWidget* w = option.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
  if (l.checkBox) {
    // The check picture: an 11 x 11 box, the same square a click toggles.
    const QRect r = option.rect;
    // drawRect with a one-pixel pen covers one pixel more than the given size, so 10 yields 11. A
    // cell at left 100, top 0, 40 wide and 20 high gets its box at 114, 5.
    const QRect box(r.left() + r.width() / 2 - 6, r.top() + r.height() / 2 - 5, 10, 10);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QColor(64, 64, 64));
    painter->setBrush(Qt::white);
    painter->drawRect(box);
    if (l.checked) {
      painter->setPen(QPen(QColor(0, 0, 0), 2));
      painter->drawLine(box.left() + 2, box.top() + 5, box.left() + 4, box.top() + 8);
      painter->drawLine(box.left() + 4, box.top() + 8, box.left() + 8, box.top() + 2);
    }
    painter->restore();
  }
}

// ---- titles ----

QString TQorDBGrid::ColumnTitle(int column) const
{
  return model_ ? model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

// Shortens a caption from the end until it fits with three dots. The room leaves space for the
// sort mark: a 100 pixel column has 96 unsorted, but 75 when Displace is 8. If not even the dots
// fit, a single "." is returned.
QString TQorDBGrid::CheckTitleCol(const QFontMetrics& fm, const QString& text, int column) const
{
  const TSortInfo* e = FindColumnSortInfo(column);
  const int room = columnWidth(column) - (e ? e->Displace + 17 : 4);
  if (fm.horizontalAdvance(text) <= room)
    return text;
  const QString dots = QStringLiteral("...");
  QString base = text.left(text.size() - 1);
  QString candidate = base + dots;
  while (fm.horizontalAdvance(candidate) > room) {
    if (base.isEmpty())
      return QStringLiteral(".");
    base.chop(1);
    candidate = base + dots;
  }
  return candidate;
}

bool TQorDBGrid::CheckForMultiLineTitle() const
{
  // A grid with a right-hand partner follows the partner's settings, so both show their titles the
  // same way.
  const TQorDBGrid* g = right_ ? right_.data() : this;
  return g->MultiLineTitleAllowed && g->MultiLineTitle;
}

int TQorDBGrid::GetMultiLineTitleHeight() const
{
  const int def = verticalHeader()->defaultSectionSize();
  int result = def;
  const QFontMetrics fm(horizontalHeader()->font());
  for (int c = 0; c < ColumnCount(); ++c) {
    const TSortInfo* e = FindColumnSortInfo(c);
    const int s = e ? e->Displace + 15 : 0;
    const QString caption = ColumnTitle(c);
    // The width left for wrapping, without the sort mark: 100 pixels with Displace 8 gives 100 -
    // 23 - 2 = 75. Columns with nothing left are ignored, and the result never drops below the
    // default section height.
    const int w = columnWidth(c) - s - 2;
    if (fm.horizontalAdvance(caption) > w && w > 0) {
      const QRect r = fm.boundingRect(QRect(0, 0, w, def - 2), Qt::TextWordWrap | Qt::AlignHCenter, caption);
      result = std::max(result, r.height() + 2);
    }
  }
  return result;
}

TQorDBGridTitle::TQorDBGridTitle(TQorDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

// Takes the tallest title among this grid and its left and right partners, so that their rows
// start at the same height.
QSize TQorDBGridTitle::sizeHint() const
{
  QSize s = QHeaderView::sizeHint();
  int h = grid_->verticalHeader()->defaultSectionSize();
  if (grid_->CheckForMultiLineTitle()) {
    h = grid_->GetMultiLineTitleHeight();
    if (grid_->LeftQorDBGrid())
      h = std::max(h, grid_->LeftQorDBGrid()->GetMultiLineTitleHeight());
    if (grid_->RightQorDBGrid())
      h = std::max(h, grid_->RightQorDBGrid()->GetMultiLineTitleHeight());
  }
  s.setHeight(h);
  return s;
}

void TQorDBGridTitle::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
  painter->save();
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.rect = rect;
  opt.section = logicalIndex;
  // The style paints only the section frame. The caption is drawn below, where it can be cut or
  // wrapped around the sort mark.
  opt.text.clear();
  style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
  const QString caption = grid_->ColumnTitle(logicalIndex);
  const TSortInfo* e = grid_->FindColumnSortInfo(logicalIndex);
  const QRect inner = rect.adjusted(1, 1, -1, -1);
  painter->setPen(palette().color(QPalette::ButtonText));
  if (grid_->CheckForMultiLineTitle()) {
    QRect r = inner;
    // Reserves the same Displace + 15 as GetMultiLineTitleHeight. If the two differed, captions
    // could wrap into more lines than the height allows.
    r.setRight(r.right() - (e ? e->Displace + 15 : 0));
    painter->drawText(r, Qt::AlignCenter | Qt::TextWordWrap, caption);
  } else {
    painter->drawText(inner.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      grid_->CheckTitleCol(painter->fontMetrics(), caption, logicalIndex));
  }
  if (e && grid_->DataSetOpen()) {
    // The sort mark: the entry's number (several keys only) and a triangle.
    const int R = rect.right(), W = e->Displace, T = rect.top();
    // The mark is left out when the section is too narrow, for example at 22 pixels or less with
    // Displace 8.
    if (rect.width() - W - 14 > 0) {
      if (grid_->SortList().size() > 1)
        painter->drawText(QPoint(R - W, T + 2 + painter->fontMetrics().ascent()), QString::number(e->No));
      painter->setPen(grid_->SortPicColor);
      painter->setBrush(grid_->SortPicColor);
      // Centres the mark in an 18 pixel band. A 30 pixel title gives dy 6, so an ascending
      // triangle has its tip at T + 13 and its base at T + 17; a descending one is the reverse.
      const int dy = std::max(0, (rect.height() - 18) / 2);
      if (!e->Descending) {
        const QPoint tri[3] = {QPoint(R - W - 12, T + dy + 11), QPoint(R - W - 4, T + dy + 11),
                               QPoint(R - W - 8, T + dy + 7)};
        painter->drawPolygon(tri, 3);
      } else {
        const QPoint tri[3] = {QPoint(R - W - 12, T + dy + 7), QPoint(R - W - 4, T + dy + 7),
                               QPoint(R - W - 8, T + dy + 11)};
        painter->drawPolygon(tri, 3);
      }
    }
  }
  painter->restore();
}

void TQorDBGridTitle::mousePressEvent(QMouseEvent* e)
{
  // Stored before the base call, because QHeaderView emits its section signals from inside it and
  // connected slots can then see the current modifiers.
  mods_ = e->modifiers();
  pressed_ = true;
  QHeaderView::mousePressEvent(e);
}

void TQorDBGridTitle::mouseReleaseEvent(QMouseEvent* e)
{
  mods_ = e->modifiers();
  QHeaderView::mouseReleaseEvent(e);
  // Cleared only after the base call, so slots run by the release still find pressed_ set.
  pressed_ = false;
}
