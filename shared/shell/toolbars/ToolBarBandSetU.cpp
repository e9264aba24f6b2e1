/*
 * Edits the look settings of one bar or page in a modal dialog that works on copies. The
 * constructor fills the controls and the two samples, bar_ and desk_, from the band it is given;
 * the colour, font and reset buttons then change only those samples, and showSample repaints them.
 * The caller's object is assigned only when EditToolBarBandSet sees the dialog accepted and takes
 * result(), which lays the controls and samples over the stored copy.
 */
#include "ToolBarBandSetU.h"

#include "GlobalUMessages.h"
#include "QorDialogs.h"
#include "ShellDialogButtonsU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::ToolBarBandSetUImpl {

// Builds a list whose entry index is the stored number, so the order of the items must not change.
// An index out of range is clamped: with four entries, 7 selects entry 3 and -1 selects entry 0.
QComboBox* combo(const QStringList& items, int index)
{
  auto* c = new QComboBox;
  c->addItems(items);
  c->setCurrentIndex(qBound(0, index, int(items.size()) - 1));
  return c;
}

} // namespace Internal::ToolBarBandSetUImpl

using namespace Internal::ToolBarBandSetUImpl;

TToolBarBandSet::TToolBarBandSet(const TBandSet& band, QWidget* parent) : QDialog(parent), band_(band)
{
  setWindowTitle(QStringLiteral("Настройки"));
  // The samples are filled before sampleGroup is called, because it paints them at once.
  bar_.color = band.ColorPanel;
  bar_.font = band.FontA;
  desk_.color = band.ColorPanelDesk;
  desk_.font = band.FontB;
  auto* layout = new QVBoxLayout(this);

  auto* barBox = new QGroupBox(QStringLiteral(" Настройки на лента "));
  auto* barLayout = new QVBoxLayout(barBox);
  auto* barColours = new QGroupBox(QStringLiteral(" Настройки шрифт на цвят "));
  (new QVBoxLayout(barColours))->addWidget(sampleGroup(bar_));
  barLayout->addWidget(barColours);
  ShowCaptions = new QCheckBox(QStringLiteral("Показвай текстовете"));
  ShowCaptions->setChecked(band.ShowCaptions);
  ShowBand = new QCheckBox(QStringLiteral("Показвай лентата"));
  ShowBand->setChecked(band.ShowBand);
  barLayout->addWidget(ShowCaptions);
  barLayout->addWidget(ShowBand);
  layout->addWidget(barBox);

  auto* deskBox = new QGroupBox(QStringLiteral(" Настройки на страница "));
  auto* deskLayout = new QFormLayout(deskBox);
  ShowDesk = new QCheckBox(QStringLiteral("Показвай страницата"));
  ShowDesk->setChecked(band.ShowDesk);
  UseDeskColor = new QCheckBox(QStringLiteral("Ползва цвят от десктоп"));
  UseDeskColor->setChecked(band.UseDeskColor);
  UseDeskPic = new QCheckBox(QStringLiteral("Ползва картина от десктоп"));
  UseDeskPic->setChecked(band.UseDeskPic);
  ShowPicType = combo({QStringLiteral("Разпъната (Пропорционално)"), QStringLiteral("Разпъната"),
                       QStringLiteral("Центрирана"), QStringLiteral("Умножена")},
                      band.ShowPicType);
  picTypeLabel_ = new QLabel(QStringLiteral("Тип позиция на картина"));
  deskLayout->addRow(ShowDesk);
  deskLayout->addRow(UseDeskColor);
  deskLayout->addRow(UseDeskPic);
  deskLayout->addRow(picTypeLabel_, ShowPicType);
  auto* deskColours = new QGroupBox(QStringLiteral(" Настройки на шрифт цвят "));
  (new QVBoxLayout(deskColours))->addWidget(sampleGroup(desk_));
  deskLayout->addRow(deskColours);
  auto* iconBox = new QGroupBox(QStringLiteral(" Настройки на икони "));
  auto* iconLayout = new QFormLayout(iconBox);
  IconType = combo({QStringLiteral("Големи икони"), QStringLiteral("Малки икони"), QStringLiteral("Лист"),
                    QStringLiteral("Детайли")},
                   band.IconType);
  IconPosition = combo({QStringLiteral("Горна част"), QStringLiteral("Лява част")}, band.IconPosition);
  SingleClick = new QCheckBox(QStringLiteral("Бързо стартиране"));
  SingleClick->setChecked(band.SingleClick);
  IconSize = combo({QStringLiteral("16 x 16"), QStringLiteral("24 x 24"), QStringLiteral("32 x 32")}, band.IconSize);
  positionLabel_ = new QLabel(QStringLiteral("Разположение"));
  sizeLabel_ = new QLabel(QStringLiteral("Размер"));
  iconLayout->addRow(QStringLiteral("Изглед"), IconType);
  iconLayout->addRow(positionLabel_, IconPosition);
  iconLayout->addRow(SingleClick);
  iconLayout->addRow(sizeLabel_, IconSize);
  deskLayout->addRow(iconBox);
  layout->addWidget(deskBox);

  QToolButton* ok = nullptr;
  QToolButton* cancel = nullptr;
  AddDialogButtons(this, layout, this, QStringLiteral("Запис"), QStringLiteral("Отказ"), ok, cancel);
  // Connected after the controls have their values, so the starting state needs the explicit call
  // below.
  connect(UseDeskPic, &QCheckBox::toggled, this, &TToolBarBandSet::updateVisibility);
  connect(IconType, &QComboBox::currentIndexChanged, this, &TToolBarBandSet::updateVisibility);
  updateVisibility();
}

// Builds the preview and its three buttons for one sample. The button handlers keep a pointer to
// the sample, so it must live as long as the dialog; bar_ and desk_ do, being its members.
QWidget* TToolBarBandSet::sampleGroup(Sample& sample)
{
  auto* w = new QWidget;
  auto* row = new QHBoxLayout(w);
  sample.panel = new QLabel(QStringLiteral("Пример"));
  sample.panel->setAlignment(Qt::AlignCenter);
  sample.panel->setMinimumSize(120, 36);
  // Without this the label would not paint the Window colour that showSample sets.
  sample.panel->setAutoFillBackground(true);
  sample.panel->setFrameShape(QFrame::StyledPanel);
  row->addWidget(sample.panel, 1);
  auto* colour = new QPushButton(QStringLiteral("Цвят (фон)"));
  auto* font = new QPushButton(QStringLiteral("Шрифт"));
  auto* standard = new QPushButton(QStringLiteral("Стандартни"));
  row->addWidget(colour);
  row->addWidget(font);
  row->addWidget(standard);
  Sample* s = &sample;
  connect(colour, &QPushButton::clicked, this, [this, s] {
    TQorColorDialog dlg(TColorToQColor(s->color, palette()), this);
    if (dlg.exec() == QDialog::Accepted) {
      s->color = QColorToTColor(dlg.selectedColor());
      showSample(*s);
    }
  });
  connect(font, &QPushButton::clicked, this, [this, s] {
    TQorFontDialog dlg(s->font.font, this);
    if (dlg.exec() == QDialog::Accepted) {
      // Only the typeface is replaced; the text colour in font.color stays as it was.
      s->font.font = dlg.selectedFont();
      showSample(*s);
    }
  });
  connect(standard, &QPushButton::clicked, this, [this, s] {
    // The reset covers this one sample, both colours and the font, and happens only on an explicit
    // yes.
    if (MessageDlgQor(QStringLiteral("Желаете ли да възстановите цветове по подразбиране?"), mtConfirmation,
                      mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
      return;
    s->color = clBtnFace;
    s->font.font = TBandSet::defaultFont();
    s->font.color = clWindowText;
    showSample(*s);
  });
  showSample(sample);
  return w;
}

// Changes two roles in the label's own palette and leaves the others alone. The TColor values are
// resolved against the dialog's palette, not the label's, which already carries earlier sample
// colours.
void TToolBarBandSet::showSample(Sample& sample)
{
  QPalette pal = sample.panel->palette();
  pal.setColor(QPalette::Window, TColorToQColor(sample.color, palette()));
  pal.setColor(QPalette::WindowText, TColorToQColor(sample.font.color, palette()));
  sample.panel->setPalette(pal);
  sample.panel->setFont(sample.font.font);
}

// Shows the picture position only while the desktop picture is used, and icon placement and size
// only for large icons, entry 0 of IconType. Hidden lists keep their selection, and result() still
// reads them.
void TToolBarBandSet::updateVisibility()
{
  picTypeLabel_->setVisible(UseDeskPic->isChecked());
  ShowPicType->setVisible(UseDeskPic->isChecked());
  const bool large = IconType->currentIndex() == 0;
  for (QWidget* w : {static_cast<QWidget*>(positionLabel_), static_cast<QWidget*>(IconPosition),
                     static_cast<QWidget*>(sizeLabel_), static_cast<QWidget*>(IconSize)})
    w->setVisible(large);
}

TBandSet TToolBarBandSet::result() const
{
  // Starting from the stored copy keeps the values of fields that have no control here.
  TBandSet b = band_;
  b.ColorPanel = bar_.color;
  b.FontA = bar_.font;
  b.ColorPanelDesk = desk_.color;
  b.FontB = desk_.font;
  b.ShowCaptions = ShowCaptions->isChecked();
  b.ShowBand = ShowBand->isChecked();
  b.ShowDesk = ShowDesk->isChecked();
  b.UseDeskColor = UseDeskColor->isChecked();
  b.UseDeskPic = UseDeskPic->isChecked();
  b.ShowPicType = ShowPicType->currentIndex();
  b.SingleClick = SingleClick->isChecked();
  b.IconPosition = IconPosition->currentIndex();
  b.IconType = IconType->currentIndex();
  b.IconSize = IconSize->currentIndex();
  return b;
}

bool EditToolBarBandSet(TBandSet& band)
{
  // The dialog holds its own copy of band, so a cancelled dialog needs no undoing.
  TToolBarBandSet dialog(band, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  band = dialog.result();
  return true;
}
