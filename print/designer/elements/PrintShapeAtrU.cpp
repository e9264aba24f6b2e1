/*
 * A form for editing a shape element, with a live sample of its pen and brush. Shape1 is more than
 * a picture: it holds the pen and brush values, the controls write into it through signals, and
 * State reads them back from it. Names, coordinates and rounding stay in their edits as text. XML
 * passes through a TShapeElement in both directions, by way of State and SetState. RefreshKind
 * follows the chosen kind and decides which settings are enabled and how the sample is drawn.
 */
#include "PrintShapeAtrU.h"

#include "DesignerContext.h"
#include "ElementTexts.h"
#include "PrintDocFuncs.h"
#include "PrintPositionArtU.h"
#include "QorDialogs.h"
#include "TemplateDialogParts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

TShapePreview::TShapePreview(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("Shape1"));
  setMinimumWidth(120);
  // Gives the widget its fixed height from the initial values, before anyone changes a setting.
  Refresh();
}

int TShapePreview::PreviewHeight() const
{
  // A line sample is as high as its pen is wide, so a width of 3 gives 3 pixels; the other kinds
  // get 60.
  return Style == TShapeStyle::Line ? PenWidth : 60;
}

QPen TShapePreview::Pen() const
{
  // The place in the table is the index of the pen style list. Index 6 draws solid like 0, as does
  // an index outside the table; a longer table also needs a higher bound below.
  static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                        Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
  QPen pen(TColorToQColor(PenColor));
  pen.setWidth(PenWidth);
  pen.setStyle(PenStyle >= 0 && PenStyle <= 6 ? styles[PenStyle] : Qt::SolidLine);
  return pen;
}

QBrush TShapePreview::Brush() const
{
  // Indexed by the brush style list: 0 fills solidly, 1 leaves the inside empty and 2 to 7 are
  // hatches. Other values fill solidly.
  static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,       Qt::HorPattern,   Qt::VerPattern,
                                          Qt::FDiagPattern, Qt::BDiagPattern,  Qt::CrossPattern, Qt::DiagCrossPattern};
  return QBrush(TColorToQColor(BrushColor), BrushStyle >= 0 && BrushStyle <= 7 ? styles[BrushStyle] : Qt::SolidPattern);
}

QPainter::CompositionMode TShapePreview::CompositionOfPenMode(int mode)
{
  // The order must follow the pen mode list, whose index arrives here as mode: 4 is plain painting
  // and 14 is exclusive or. A mode outside 0 to 15 paints plainly too.
  static const QPainter::CompositionMode modes[] = {
      QPainter::RasterOp_ClearDestination,          // Black
      QPainter::RasterOp_SetDestination,            // White
      QPainter::CompositionMode_Destination,        // Nop
      QPainter::RasterOp_NotDestination,            // Not
      QPainter::CompositionMode_SourceOver,         // Copy
      QPainter::RasterOp_NotSource,                 // NotCopy
      QPainter::RasterOp_SourceOrNotDestination,    // MergePenNot
      QPainter::RasterOp_SourceAndNotDestination,   // MaskPenNot
      QPainter::RasterOp_NotSourceOrDestination,    // MergeNotPen
      QPainter::RasterOp_NotSourceAndDestination,   // MaskNotPen
      QPainter::RasterOp_SourceOrDestination,       // Merge
      QPainter::RasterOp_NotSourceAndNotDestination, // NotMerge
      QPainter::RasterOp_SourceAndDestination,      // Mask
      QPainter::RasterOp_NotSourceOrNotDestination, // NotMask
      QPainter::RasterOp_SourceXorDestination,      // Xor
      QPainter::RasterOp_NotSourceXorDestination};  // NotXor
  return mode >= 0 && mode <= 15 ? modes[mode] : QPainter::CompositionMode_SourceOver;
}

void TShapePreview::Refresh()
{
  // A line with pen width 0 would have no height at all, so at least one pixel is kept. Whoever
  // changes a public field must call this, since the fields themselves trigger nothing.
  setFixedHeight(std::max(1, PreviewHeight()));
  update();
}

void TShapePreview::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  // Set before the switch so that it applies to the filled bar of a line as well as to the
  // outlined shapes.
  painter.setCompositionMode(CompositionOfPenMode(PenMode));
  painter.setPen(Pen());
  painter.setBrush(Brush());
  // Half the pen falls outside the outline, so the area shrinks by that much, and by one more
  // pixel at right and bottom where Qt draws the far edges. In a 120 by 60 widget with pen 5 the
  // inset is 2 and the area is 115 by 55, starting at 2,2.
  const int inset = PenWidth / 2;
  const QRect area = rect().adjusted(inset, inset, -inset - 1, -inset - 1);
  switch (Style) {
  case TShapeStyle::Line:
    // The line is a bar as high as the pen is wide, filled with its colour.
    painter.fillRect(rect(), PenStyle == 5 ? QBrush(Qt::NoBrush) : QBrush(TColorToQColor(PenColor)));
    break;
  case TShapeStyle::Rect:
    painter.drawRect(area);
    break;
  case TShapeStyle::RoundRect:
    painter.drawRoundedRect(area, 10, 10);
    break;
  case TShapeStyle::Ellipse:
    painter.drawEllipse(area);
    break;
  }
}

namespace Internal::PrintShapeAtrUImpl {

// The order of items matters to callers, which store the chosen index and not the words.
QComboBox* newList(QWidget* parent, const char* name, const QStringList& items)
{
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->addItems(items);
  return list;
}

} // namespace Internal::PrintShapeAtrUImpl

TPrintShapeAtr::TPrintShapeAtr(TDesignerContext& designer)
    : TElementDialog(designer, QStringLiteral("PrintShapeAtr"), QStringLiteral("Форма"))
{
  using namespace Internal::PrintShapeAtrUImpl;
  using TemplateDialogParts::NewEdit;
  TntEdit1 = NewEdit(this, "TntEdit1");
  ComboBox2 = newList(this, "ComboBox2", PrintKindWords());
  EditCopies = NewEdit(this, "EditCopies");
  EditCopies->setToolTip(QStringLiteral("Пример: 1,3,5  При празно участва във всяко копие"));

  RadioGroup1 = new QGroupBox(QStringLiteral(" Вид форма за печат "), this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  ShapeKinds = new QButtonGroup(RadioGroup1);
  auto* kinds = new QVBoxLayout(RadioGroup1);
  const QStringList kindCaptions = TShapeElement::StyleCaptions();
  for (int i = 0; i < kindCaptions.size(); ++i) {
    auto* radio = new QRadioButton(kindCaptions.at(i), RadioGroup1);
    // The id doubles as the numeric value of TShapeStyle, which State and RefreshKind cast back,
    // so the captions must stand in the order of that enum.
    ShapeKinds->addButton(radio, i);
    kinds->addWidget(radio);
  }

  auto* position = new QGroupBox(QStringLiteral(" Позиция "), this);
  // These edits are created on the dialog; the layout moves them into the group box when they are
  // added.
  S_X = NewEdit(this, "S_X");
  E_X = NewEdit(this, "E_X");
  S_Y = NewEdit(this, "S_Y");
  E_Y = NewEdit(this, "E_Y");
  SpeedButton1 = TemplateDialogParts::NewEllipsisButton(position, "SpeedButton1");
  SpeedButton2 = TemplateDialogParts::NewEllipsisButton(position, "SpeedButton2");
  rbBottom = new QRadioButton(QStringLiteral("Долу"), position);
  rbBottom->setObjectName(QStringLiteral("rbBottom"));
  rbHeight = new QRadioButton(QStringLiteral("Височина"), position);
  rbHeight->setObjectName(QStringLiteral("rbHeight"));
  R_X = NewEdit(this, "R_X");
  R_Y = NewEdit(this, "R_Y");
  lblRoundX = new QLabel(QStringLiteral("Закръгляне-Х"), position);
  lblRoundY = new QLabel(QStringLiteral("Закръгляне-Y"), position);
  auto* positionGrid = new QGridLayout(position);
  positionGrid->addWidget(new QLabel(QStringLiteral("Ляво"), position), 0, 0);
  positionGrid->addWidget(S_X, 0, 1);
  positionGrid->addWidget(new QLabel(QStringLiteral("Дясно"), position), 0, 2);
  positionGrid->addWidget(E_X, 0, 3);
  positionGrid->addWidget(new QLabel(QStringLiteral("Горе"), position), 1, 0);
  auto* top = new QHBoxLayout;
  top->addWidget(S_Y, 1);
  top->addWidget(SpeedButton1);
  positionGrid->addLayout(top, 1, 1);
  // Both radio buttons end up with this widget as parent, and Qt makes radio buttons with the same
  // parent exclude each other.
  auto* bottomKind = new QWidget(position);
  auto* bottomKindRow = new QHBoxLayout(bottomKind);
  bottomKindRow->addWidget(rbBottom);
  bottomKindRow->addWidget(rbHeight);
  positionGrid->addWidget(bottomKind, 1, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(E_Y, 1);
  bottom->addWidget(SpeedButton2);
  positionGrid->addLayout(bottom, 1, 3);
  positionGrid->addWidget(lblRoundX, 2, 0);
  positionGrid->addWidget(R_X, 2, 1);
  positionGrid->addWidget(lblRoundY, 2, 2);
  positionGrid->addWidget(R_Y, 2, 3);

  auto* line = new QGroupBox(QStringLiteral(" Настройки на линия "), this);
  Edit4 = NewEdit(this, "Edit4");
  // The validator also covers pasted text, which does not pass through the key filter. An empty
  // edit is allowed.
  Edit4->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit4));
  Edit4->installEventFilter(this);
  BitBtn3 = new QPushButton(QStringLiteral("Цвят на линия"), line);
  BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
  ComboBox1 = newList(line, "ComboBox1", TShapeElement::PenStyleCaptions());
  ComboBox3 = newList(line, "ComboBox3", TShapeElement::PenModeWords());
  auto* lineForm = new QFormLayout(line);
  lineForm->addRow(QStringLiteral("Дебелина"), Edit4);
  lineForm->addRow(BitBtn3);
  lineForm->addRow(QStringLiteral("Стил"), ComboBox1);
  lineForm->addRow(QStringLiteral("Метод"), ComboBox3);

  gbBrush = new QGroupBox(QStringLiteral(" Настройки на фон "), this);
  gbBrush->setObjectName(QStringLiteral("gbBrush"));
  BitBtn4 = new QPushButton(QStringLiteral("Цвят на фон"), gbBrush);
  BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
  ComboBox4 = newList(gbBrush, "ComboBox4", TShapeElement::BrushStyleCaptions());
  lblBrushStyle = new QLabel(QStringLiteral("Стил"), gbBrush);
  auto* brushForm = new QFormLayout(gbBrush);
  brushForm->addRow(BitBtn4);
  brushForm->addRow(lblBrushStyle, ComboBox4);

  auto* sample = new QGroupBox(QStringLiteral("Пример"), this);
  Shape1 = new TShapePreview(sample);
  auto* sampleLayout = new QVBoxLayout(sample);
  sampleLayout->addWidget(Shape1);
  sampleLayout->addStretch();

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), TntEdit1);
  form->addRow(QStringLiteral("Вид отпечатване"), ComboBox2);
  form->addRow(QStringLiteral("Участва при печат в копия"), EditCopies);
  auto* head = new QHBoxLayout;
  head->addLayout(form, 1);
  head->addWidget(RadioGroup1);
  auto* settings = new QHBoxLayout;
  settings->addWidget(line);
  settings->addWidget(gbBrush);
  settings->addWidget(sample, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(position);
  layout->addLayout(settings);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));

  // The default colour question, kept in a function so that it can be replaced. It writes color
  // only when the dialog is accepted and tells the caller so by its result.
  AskColor = [](QWidget* parent, TColor& color) {
    TQorColorDialog dialog(TColorToQColor(color), parent);
    if (dialog.exec() != QDialog::Accepted)
      return false;
    color = QColorToTColor(dialog.selectedColor());
    return true;
  };
  // idClicked reports clicks by the user, not setChecked calls, which is why SetState calls
  // RefreshKind itself.
  connect(ShapeKinds, &QButtonGroup::idClicked, this, [this](int) { RefreshKind(); });
  connect(Edit4, &QLineEdit::textChanged, this, [this](const QString& text) {
    bool ok = false;
    const int width = text.toInt(&ok);
    // Empty text, "0" and a number too large for int all give width 1, so typing never leaves the
    // sample without a usable width.
    Shape1->PenWidth = ok && width > 0 ? width : 1;
    Shape1->Refresh();
  });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
    Shape1->PenStyle = index;
    Shape1->Refresh();
  });
  connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this](int index) {
    Shape1->PenMode = index;
    Shape1->Refresh();
  });
  connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this](int index) {
    Shape1->BrushStyle = index;
    Shape1->Refresh();
  });
  connect(BitBtn3, &QPushButton::clicked, this, &TPrintShapeAtr::ChoosePenColor);
  connect(BitBtn4, &QPushButton::clicked, this, &TPrintShapeAtr::ChooseBrushColor);
  connect(SpeedButton1, &QToolButton::clicked, this, &TPrintShapeAtr::ChooseTop);
  connect(SpeedButton2, &QToolButton::clicked, this, &TPrintShapeAtr::ChooseBottom);

  // The names are read once, here, and both position buttons offer this same list.
  PositionNames = GetBookMarkNames(designer.DescriptionText());
  // The defaults are set after the signals are connected and the controls exist, as SetState
  // relies on both.
  SetState(TShapeElement());
  TemplateDialogParts::KeepFormState(this);
}

TShapeElement TPrintShapeAtr::State() const
{
  TShapeElement s;
  s.objectName = TntEdit1->text();
  s.printKind = ComboBox2->currentIndex();
  s.showInCopies = EditCopies->text();
  s.beginX = S_X->text();
  s.endX = E_X->text();
  s.beginY = S_Y->text();
  s.endY = E_Y->text();
  // Tip 0 means that the fourth coordinate is a height, 1 that it is the bottom position.
  s.tip = rbHeight->isChecked() ? 0 : 1;
  s.roundX = R_X->text();
  s.roundY = R_Y->text();
  // checkedId is -1 when no kind is chosen; max turns that into 0, the first kind.
  s.shapeStyle = static_cast<TShapeStyle>(std::max(0, ShapeKinds->checkedId()));
  s.penColor = Shape1->PenColor;
  // The width comes from the sample, not from Edit4, so an emptied edit is saved as 1.
  s.penWidth = Shape1->PenWidth;
  s.penStyle = Shape1->PenStyle;
  s.penMode = Shape1->PenMode;
  s.brushColor = Shape1->BrushColor;
  s.brushStyle = Shape1->BrushStyle;
  return s;
}

void TPrintShapeAtr::SetState(const TShapeElement& s)
{
  TntEdit1->setText(s.objectName);
  ComboBox2->setCurrentIndex(s.printKind);
  EditCopies->setText(s.showInCopies);
  S_X->setText(s.beginX);
  E_X->setText(s.endX);
  S_Y->setText(s.beginY);
  E_Y->setText(s.endY);
  (s.tip == 0 ? rbHeight : rbBottom)->setChecked(true);
  R_X->setText(s.roundX);
  R_Y->setText(s.roundY);
  // The style must be one of the ids made from StyleCaptions, since button gives null for another
  // id.
  ShapeKinds->button(static_cast<int>(s.shapeStyle))->setChecked(true);
  Shape1->PenColor = s.penColor;
  Shape1->BrushColor = s.brushColor;
  Edit4->setText(QString::number(s.penWidth));
  // Setting Edit4 has already run its handler, which turns a width of 0 into 1. Assigning
  // afterwards restores the element's own value, so State returns 0 again until the user edits the
  // width.
  Shape1->PenWidth = s.penWidth;
  ComboBox1->setCurrentIndex(s.penStyle);
  // The same order protects an index the list does not have: the handler would store the list's
  // -1, and this puts the element's value back.
  Shape1->PenStyle = s.penStyle;
  ComboBox3->setCurrentIndex(s.penMode);
  Shape1->PenMode = s.penMode;
  ComboBox4->setCurrentIndex(s.brushStyle);
  Shape1->BrushStyle = s.brushStyle;
  // Nothing above sets the sample's Style, so this call brings it in line with the checked kind
  // and redraws with the new colours.
  RefreshKind();
}

void TPrintShapeAtr::LoadFromXML(const QString& text)
{
  // The present values are the base, so what the text leaves out stays as it is in the dialog.
  TShapeElement s = State();
  if (s.LoadFromXML(text))
    SetState(s);
  RefreshKind();
}

QString TPrintShapeAtr::SaveToXML()
{
  ElementXML = State().ToXML();
  return ElementXML;
}

void TPrintShapeAtr::RefreshKind()
{
  // The kind is taken from the checked button each time, so this can be called at any moment and
  // repeated without harm.
  const auto style = static_cast<TShapeStyle>(std::max(0, ShapeKinds->checkedId()));
  const bool rounding = style == TShapeStyle::RoundRect;
  const bool background = style != TShapeStyle::Line;
  // Disabling does not clear: rounding typed for a rounded rectangle survives a switch to another
  // kind, and State still reads it.
  for (QWidget* w : {static_cast<QWidget*>(R_X), static_cast<QWidget*>(R_Y), static_cast<QWidget*>(lblRoundX),
                     static_cast<QWidget*>(lblRoundY)})
    w->setEnabled(rounding);
  // A child disabled by its own call stays disabled when its group box is enabled again, so the
  // box and its children must be switched together.
  for (QWidget* w : {static_cast<QWidget*>(gbBrush), static_cast<QWidget*>(BitBtn4),
                     static_cast<QWidget*>(lblBrushStyle), static_cast<QWidget*>(ComboBox4)})
    w->setEnabled(background);
  // Style goes first because Refresh works out the height from it: going from a line of width 3 to
  // a rectangle grows the sample from 3 to 60 pixels.
  Shape1->Style = style;
  Shape1->Refresh();
}

void TPrintShapeAtr::ChoosePenColor()
{
  // The question works on a copy, so a refusal leaves the sample's colour alone; with no AskColor
  // set, nothing happens.
  TColor color = Shape1->PenColor;
  if (AskColor && AskColor(this, color)) {
    Shape1->PenColor = color;
    Shape1->Refresh();
  }
}

void TPrintShapeAtr::ChooseBrushColor()
{
  TColor color = Shape1->BrushColor;
  if (AskColor && AskColor(this, color)) {
    Shape1->BrushColor = color;
    Shape1->Refresh();
  }
}

void TPrintShapeAtr::ChooseTop()
{
  const QString expression = ChoosePositionExpression(S_Y->text(), PositionNames, this);
  // An empty result stands for a cancelled dialog, so the old coordinate stays. Confirming an
  // emptied expression has the same effect, and the edit itself is the place to clear it.
  if (!expression.isEmpty())
    S_Y->setText(expression);
}

void TPrintShapeAtr::ChooseBottom()
{
  // E_Y is handled the same way whether it is read as a bottom or as a height; the radio buttons
  // are not consulted or changed.
  const QString expression = ChoosePositionExpression(E_Y->text(), PositionNames, this);
  if (!expression.isEmpty())
    E_Y->setText(expression);
}

bool TPrintShapeAtr::eventFilter(QObject* watched, QEvent* event)
{
  // The width takes only typed digits; every other character (Backspace
  // among them) is dropped.
  if (watched == Edit4 && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Returning true ends the key press here, so "a" never reaches the edit, while "7" and keys
    // that carry no text go on to it.
    if (!text.isEmpty() && !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
      return true;
  }
  return TElementDialog::eventFilter(watched, event);
}
