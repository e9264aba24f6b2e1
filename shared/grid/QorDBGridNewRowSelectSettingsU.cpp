/*
 * A colour picker and a dialog over it that edit how a grid paints its active row and active cell.
 * The constructor loads the grid's present settings into the controls, and from then on edits
 * touch the controls alone. A reset refills them from the reference values held in ref_, again
 * without changing the grid. OK is wired to accept only, so whoever opens the dialog must call
 * ApplyToGrid for the choices to take effect.
 */
#include "QorDBGridNewRowSelectSettingsU.h"

#include "GlobalUMessages.h"
#include "QorDBGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Internal::QorDBGridNewRowSelectSettingsImpl {

// rgb is written as 0xRRGGBB with no alpha; the QColor constructor taking a QRgb ignores alpha, so
// the entries come out opaque.
struct NamedColor {
  const char* name;
  QRgb rgb;
};

const NamedColor standardColors[] = {
    {"Черен", 0x000000}, {"Тъмночервен", 0x800000}, {"Зелен", 0x008000}, {"Маслинен", 0x808000},
    {"Тъмносин", 0x000080}, {"Виолетов", 0x800080}, {"Синьозелен", 0x008080}, {"Сив", 0x808080},
    {"Сребрист", 0xC0C0C0}, {"Червен", 0xFF0000}, {"Светлозелен", 0x00FF00}, {"Жълт", 0xFFFF00},
    {"Син", 0x0000FF}, {"Цикламен", 0xFF00FF}, {"Светлосин", 0x00FFFF}, {"Бял", 0xFFFFFF},
    {"Светлосив", 0xF0F0F0}, {"Небесен", 0xA6CAF0}, {"Кремав", 0xFFFBF0}, {"Морскозелен", 0xC0DCC0},
};

QIcon swatch(const QColor& c)
{
  QPixmap pm(14, 14);
  pm.fill(c);
  QPainter p(&pm);
  p.setPen(Qt::black);
  // A one-pixel pen draws a 13 by 13 rectangle over pixels 0 to 13, which puts the frame exactly
  // on the edge of the 14-pixel swatch and keeps white visible on a light background.
  p.drawRect(0, 0, 13, 13);
  return QIcon(pm);
}

} // namespace Internal::QorDBGridNewRowSelectSettingsImpl

using namespace Internal::QorDBGridNewRowSelectSettingsImpl;

TQorColorBox::TQorColorBox(QWidget* parent) : QComboBox(parent)
{
  // The colour itself goes into the item data; SetColor and Color work from that and never parse
  // the text.
  for (const NamedColor& c : standardColors)
    addItem(swatch(QColor(c.rgb)), QString::fromUtf8(c.name), QColor(c.rgb));
}

// Selects the entry with the same red, green and blue; rgb() leaves alpha out of the comparison. A
// colour outside the list is appended under its hex name, so 0xabcdef appears as "#ABCDEF", and
// setting it again finds that entry instead of adding a duplicate.
void TQorColorBox::SetColor(const QColor& color)
{
  for (int i = 0; i < count(); ++i)
    if (itemData(i).value<QColor>().rgb() == color.rgb()) {
      setCurrentIndex(i);
      return;
    }
  addItem(swatch(color), color.name(QColor::HexRgb).toUpper(), color);
  setCurrentIndex(count() - 1);
}

QColor TQorColorBox::Color() const { return currentData().value<QColor>(); }

TQorDBGridNewRowSelectSettings::TQorDBGridNewRowSelectSettings(TQorDBGrid* grid, QWidget* parent)
    : QDialog(parent), grid_(grid), ref_(grid->RefValues())
{
  setObjectName(QStringLiteral("QorDBGridNewRowSelectSettings"));
  setWindowTitle(QStringLiteral("Настройки на цветове за активния ред"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* main = new QVBoxLayout(this);
  main->addWidget(new QLabel(QStringLiteral("Начин на действие"), this));
  cboxKind = new QComboBox(this);
  cboxKind->setObjectName(QStringLiteral("cboxKind"));
  // The order must follow the values of TNewRowSelect, because the index is cast to and from that
  // enum.
  cboxKind->addItems({QStringLiteral("Константен цвят"), QStringLiteral("Затъмнен цвят"),
                      QStringLiteral("Без оцветяване")});
  main->addWidget(cboxKind);
  auto* group = new QGroupBox(QStringLiteral(" Цветове "), this);
  auto* grid2 = new QGridLayout(group);
  // Passes the label back only where the caller needs it: cboxKindChange switches the first two
  // labels together with their boxes.
  const auto box = [&](const char* name, const QString& caption, int row, QLabel** label) {
    auto* l = new QLabel(caption, group);
    auto* b = new TQorColorBox(group);
    b->setObjectName(QString::fromLatin1(name));
    grid2->addWidget(l, row, 0);
    grid2->addWidget(b, row, 1);
    if (label)
      *label = l;
    return b;
  };
  clbColor = box("clbColor", QStringLiteral("Активен ред"), 0, &lblColor);
  clbFontColor = box("clbFontColor", QStringLiteral("Активен ред шрифт"), 1, &lblFontColor);
  clbHighlightColor = box("clbHighlightColor", QStringLiteral("Активна клетка"), 2, nullptr);
  clbHighlightFontColor = box("clbHighlightFontColor", QStringLiteral("Активна клетка шрифт"), 3, nullptr);
  main->addWidget(group);
  main->addWidget(new QLabel(QStringLiteral("Ниво на затъмнение"), this));
  seDim = new QSpinBox(this);
  seDim->setObjectName(QStringLiteral("seDim"));
  seDim->setRange(0, 255);
  main->addWidget(seDim);
  btnDefault = new QPushButton(QStringLiteral("Стандартни настройки"), this);
  btnDefault->setObjectName(QStringLiteral("btnDefault"));
  // Push buttons in a QDialog are auto-default, so without this Enter would trigger the reset
  // while the button has focus.
  btnDefault->setAutoDefault(false);
  main->addWidget(btnDefault);
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(QStringLiteral("Потвърди"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  resize(326, 300);

  cboxKind->setCurrentIndex(int(grid->NewRowSelect()));
  clbColor->SetColor(grid->NewRowSelectColor());
  clbFontColor->SetColor(grid->NewRowSelectFontColor());
  clbHighlightColor->SetColor(grid->NewRowSelectHighlightColor());
  clbHighlightFontColor->SetColor(grid->NewRowSelectHighlightFontColor());
  seDim->setValue(grid->NewRowSelectDim());
  // Called directly because the signal is not connected yet, and index 0 might already be current.
  cboxKindChange();
  connect(cboxKind, &QComboBox::currentIndexChanged, this, &TQorDBGridNewRowSelectSettings::cboxKindChange);
  connect(btnDefault, &QPushButton::clicked, this, &TQorDBGridNewRowSelectSettings::btnDefaultClick);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Only index 0, the constant colour, uses the row colour and row font; the active cell boxes and
// seDim stay enabled for every kind.
void TQorDBGridNewRowSelectSettings::cboxKindChange()
{
  const bool constant = cboxKind->currentIndex() == 0;
  lblColor->setEnabled(constant);
  clbColor->setEnabled(constant);
  lblFontColor->setEnabled(constant);
  clbFontColor->setEnabled(constant);
}

void TQorDBGridNewRowSelectSettings::btnDefaultClick()
{
  if (MessageDlgQor(QStringLiteral("Желаете ли да възстановите стандартни настройки на шрифт и цвят?"),
                    mtConfirmation, mbYes | mbNo, 0, mbNo, mrNo) != mrYes)
    return;
  cboxKind->setCurrentIndex(ref_.value(QStringLiteral("NewRowSelect")).toInt());
  clbColor->SetColor(ref_.value(QStringLiteral("NewRowSelectColor")).value<QColor>());
  clbFontColor->SetColor(ref_.value(QStringLiteral("NewRowSelectFontColor")).value<QColor>());
  clbHighlightColor->SetColor(ref_.value(QStringLiteral("NewRowSelectHighlightColor")).value<QColor>());
  clbHighlightFontColor->SetColor(ref_.value(QStringLiteral("NewRowSelectHighlightFontColor")).value<QColor>());
  seDim->setValue(ref_.value(QStringLiteral("NewRowSelectDim")).toInt());
  // setCurrentIndex signals only a real change, so this call settles the enabled state either way.
  cboxKindChange();
}

// Passes all six values whatever the kind, so colours in disabled boxes are handed over too.
void TQorDBGridNewRowSelectSettings::ApplyToGrid()
{
  grid_->ApplyNewRowSelectLook(TNewRowSelect(cboxKind->currentIndex()), clbColor->Color(), clbFontColor->Color(),
                               clbHighlightColor->Color(), clbHighlightFontColor->Color(), seDim->value());
}
