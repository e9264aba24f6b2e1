/*
 * Prints columns of values row by row, either at tab stops on the page canvas or as text padded
 * with blanks. LoadTabs turns the element's XML into the ordered tabs list; both print methods
 * then walk it row by row, taking the row count from the longest tab and the expanded text from
 * CellText. FitText serves the text output alone, since the canvas gets the alignment with its tab
 * stops. CellText overwrites the element's textTransformType, so the root value must be set again
 * before another load.
 */
#include "PrintTabs.h"

#include "PrintData.h"
#include "QorException.h"
#include "QorXmlNode.h"

namespace Internal::PrintTabsImpl {

// Puts the canvas's line height back when the element ends, also after an error.
struct LineHeightBack {
  QorPageCanvas* canvas;
  double kept;
  ~LineHeightBack() { canvas->setFixedLineHeight(kept); }
};

QorTextAlign CanvasAlign(int align)
{
  switch (align) {
  case taCenter:
    return QorTextAlign::Center;
  case taLeft:
    return QorTextAlign::Left;
  case taRight:
    return QorTextAlign::Right;
  default:
    return QorTextAlign::Block;
  }
}

} // namespace Internal::PrintTabsImpl

using namespace Internal::PrintTabsImpl;

TPrintTabs::TPrintTabs(const TPrintContext& context) : TPrintObj(context) {}

int TPrintTabs::TabAlign(const QString& text)
{
  if (text.compare(QLatin1String("LEFT"), Qt::CaseInsensitive) == 0)
    return taLeft;
  if (text.compare(QLatin1String("RIGHT"), Qt::CaseInsensitive) == 0)
    return taRight;
  if (text.compare(QLatin1String("CENTER"), Qt::CaseInsensitive) == 0)
    return taCenter;
  return taBlock;
}

// Tabs are added to those already in the list; nothing is cleared first.
void TPrintTabs::LoadTabs(const QString& elementText, int margin)
{
  QString error;
  const auto root = QorXmlNode::parse(elementText, &error);
  if (!root)
    throw EQorException(error);
  const int rootTransform = textTransformType;
  for (QorXmlNode* node : root->childElements()) {
    TTabInfo tab;
    tab.pos = TPrintData::AttrAsInteger(*node, QStringLiteral("Pos")) + margin;
    tab.width = TPrintData::AttrAsInteger(*node, QStringLiteral("Width"));
    tab.posEditor = TPrintData::AttrAsInteger(*node, QStringLiteral("PosEditor"));
    tab.widthEditor = TPrintData::AttrAsInteger(*node, QStringLiteral("WidthEditor"));
    tab.align = TabAlign(node->attribute(QStringLiteral("Align")));
    // A root value above 0 overrides the tabs' own attribute and is shifted down by one: a root of
    // 3 gives 2 for the tabs of this element.
    tab.textTransformType =
        rootTransform <= 0 ? TPrintData::AttrAsInteger(*node, QStringLiteral("TextTransformType")) : rootTransform - 1;
    for (QorXmlNode* valueNode : node->childElements()) {
      TTabValuesInfo value;
      value.text = valueNode->text();
      value.font = TPrintData::ReadElementFont(*valueNode, font);
      // Values spell the attribute with a lower-case o.
      value.font.strikeOut = TPrintData::AttrAsBool(*valueNode, QStringLiteral("Strikeout"), font.strikeOut);
      tab.values.append(value);
    }
    // PrintToText compares neighbours, so the order must hold: with tabs at columns 1 and 20, one
    // at 10 goes between them.
    const auto before =
        std::find_if(tabs.begin(), tabs.end(), [&](const TTabInfo& other) { return other.posEditor >= tab.posEditor; });
    tabs.insert(before, tab);
  }
}

int TPrintTabs::RowCount() const
{
  qsizetype rows = 0;
  for (const TTabInfo& tab : tabs)
    rows = qMax(rows, tab.values.size());
  return static_cast<int>(rows);
}

QString TPrintTabs::CellText(const TTabInfo& tab, int row)
{
  textTransformType = tab.textTransformType;
  if (row >= tab.values.size())
    return QString();
  QString text = tab.values.at(row).text;
  ExpandText(text, false);
  return text;
}

QString TPrintTabs::FitText(const QString& text, int width, int align)
{
  // A width of 0 or less gives an empty text.
  if (text.size() >= width)
    return text.left(qMax(0, width));
  const int missing = width - static_cast<int>(text.size());
  switch (align) {
  case taRight:
    return QString(missing, QLatin1Char(' ')) + text;
  case taCenter: {
    // "abc" centred in 10 characters has 7 missing: 3 blanks in front, 4 behind.
    const int front = missing / 2;
    return QString(front, QLatin1Char(' ')) + text + QString(missing - front, QLatin1Char(' '));
  }
  default:
    return text + QString(missing, QLatin1Char(' '));
  }
}

void TPrintTabs::PrintToReport()
{
  QorPageCanvas* canvas = context_.canvas;
  if (!canvas)
    return;
  // The height is read before the element's own one is set, so the destructor has the old value to
  // put back.
  LineHeightBack back{canvas, canvas->fixedLineHeight()};
  if (userLineHeight)
    canvas->setFixedLineHeight(userLineHeightValue);
  canvas->clearTabs();
  for (const TTabInfo& tab : tabs)
    canvas->addTab({double(tab.pos), false, CanvasAlign(tab.align), double(tab.width), 0, QorPageTab::NoSides, 0});
  const int rows = RowCount();
  for (int row = 0; row < rows; ++row) {
    for (const TTabInfo& tab : tabs) {
      const QString text = CellText(tab, row);
      if (row < tab.values.size())
        canvas->setFont(tab.values.at(row).font);
      // Called for an empty cell too, so that the next value still lands at its own tab stop.
      canvas->printNextTab(text);
    }
    NewLine();
  }
}

void TPrintTabs::PrintToText(TTextTarget target)
{
  // A column gives way to the one after it: column 1 with width 20 before column 15 overlaps by 6
  // and keeps 14 characters. A second call finds no overlap left.
  for (qsizetype i = 0; i + 1 < tabs.size(); ++i) {
    TTabInfo& tab = tabs[i];
    const int overlap = tab.posEditor + tab.widthEditor - tabs.at(i + 1).posEditor;
    if (overlap > 0)
      tab.widthEditor -= overlap;
  }
  const int rows = RowCount();
  // The font of the last value written (an empty cell keeps it); the
  // element font before the first.
  QorPageFont valueFont = font;
  for (int row = 0; row < rows; ++row) {
    QString line;
    for (const TTabInfo& tab : tabs) {
      const QString cell = TrimText(CellText(tab, row), false, 2);
      QString padding;
      // posEditor counts from 1, so a value for column 15 needs 14 characters before it. The
      // blanks are also gathered in padding, because a rich target writes them in the element's
      // font and not in the value's.
      while (line.size() < tab.posEditor - 1) {
        line += QLatin1Char(' ');
        padding += QLatin1Char(' ');
      }
      const QString fitted = FitText(cell, tab.widthEditor, tab.align);
      if (row < tab.values.size())
        valueFont = tab.values.at(row).font;
      if (target.IsRich()) {
        target.SetFont(font);
        target.Write(padding);
        target.SetFont(valueFont);
        target.Write(fitted);
      } else {
        AppendToLastLine(*target.Lines(), padding + fitted);
      }
      line += fitted;
    }
    target.NewLine();
  }
}
