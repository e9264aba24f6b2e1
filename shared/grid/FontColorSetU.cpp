/*
 * Keeps the edited font, its colour and the background on the sample label itself: the getters
 * read the label's font and palette and the setters write them back, so there is no second copy to
 * hold in step. The button handlers load a dialog from the sample, or take the stored defaults,
 * write the result to the sample and then run OnFontColorChange. Calling the setters from code
 * changes the sample without that callback. The default button becomes usable once SetDefaultFont
 * and SetDefaultColor have both been called, in either order.
 */
#include "FontColorSetU.h"

#include "FlatBtn.h"
#include "GlobalUMessages.h"
#include "QorDialogs.h"
#include "QorFontColorDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace Internal::FontColorSetUImpl {

QFont frameFont(const char* family)
{
  QFont f(QString::fromLatin1(family));
  f.setPointSize(8);
  return f;
}

} // namespace Internal::FontColorSetUImpl

using namespace Internal::FontColorSetUImpl;

TFrFontColorSet::TFrFontColorSet(QWidget* owner) : QFrame(owner)
{
  setObjectName(QStringLiteral("FrFontColorSet"));
  resize(181, 148);
  setFocusPolicy(Qt::TabFocus);
  // Child widgets inherit this navy text; the sample below gets a palette of its own, because its
  // text colour is part of the edited value.
  QPalette navy = palette();
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
  navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
  setPalette(navy);
  setFont(frameFont("Microsoft Sans Serif"));
  GroupBox1 = new QGroupBox(QStringLiteral(" Настройки на шрифт и цветове "), this);
  // Positions are fixed, with no layout: a 148 wide control at x 17 ends at 165 and leaves 16 of
  // the 181 to its right.
  GroupBox1->setGeometry(0, 0, 181, 148);
  btnFont = new TFlatBtn(GroupBox1);
  btnFont->setObjectName(QStringLiteral("btnFont"));
  btnFont->SetCaption(QStringLiteral("Шрифт"));
  btnFont->setGeometry(17, 20, 148, 21);
  btnColor = new TFlatBtn(GroupBox1);
  btnColor->setObjectName(QStringLiteral("btnColor"));
  btnColor->SetCaption(QStringLiteral("Цвят"));
  btnColor->setGeometry(17, 45, 148, 21);
  pnlExample = new QLabel(QStringLiteral("Пример"), GroupBox1);
  pnlExample->setObjectName(QStringLiteral("pnlExample"));
  pnlExample->setGeometry(17, 74, 148, 33);
  pnlExample->setAlignment(Qt::AlignCenter);
  pnlExample->setFrameShape(QFrame::Panel);
  pnlExample->setFrameShadow(QFrame::Sunken);
  // Without this the label would not paint its Window colour, and the background set by SetColorA
  // would not show.
  pnlExample->setAutoFillBackground(true);
  QPalette sample = pnlExample->palette();
  sample.setColor(QPalette::Window, Qt::white);
  sample.setColor(QPalette::WindowText, QColor(0, 0, 128));
  pnlExample->setPalette(sample);
  pnlExample->setFont(frameFont("MS Sans Serif"));
  btnDefault = new TFlatBtn(GroupBox1);
  btnDefault->setObjectName(QStringLiteral("btnDefault"));
  btnDefault->SetCaption(QStringLiteral("Стандартни настройки"));
  btnDefault->setGeometry(17, 114, 148, 21);
  btnDefault->setEnabled(false);
  // The default text colour starts as the sample's navy, so a restore has a valid colour even when
  // SetDefaultFontColor is never called.
  defaultFontColor_ = sample.color(QPalette::WindowText);
  FontDialog1 = new TQorFontColorDialog(this);
  FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
  // Only an alias: the button belongs to FontDialog1 and lives as long as that dialog.
  btnFontDialogColor = FontDialog1->btnFontColor;
  ColorDialog1 = new TQorColorDialog(this);
  ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
  connect(btnFont, &TFlatBtn::clicked, this, &TFrFontColorSet::btnFontClick);
  connect(btnColor, &TFlatBtn::clicked, this, &TFrFontColorSet::btnColorClick);
  connect(btnDefault, &TFlatBtn::clicked, this, &TFrFontColorSet::btnDefaultClick);
}

TFrFontColorSet::~TFrFontColorSet() = default;

QFont TFrFontColorSet::GetFontA() const
{
  return pnlExample->font();
}

void TFrFontColorSet::SetFontA(const QFont& font)
{
  // Every property of the given font counts, also those it took from its
  // widget's parents (else the sample would keep its own family or size).
  QFont f = font;
  f.setResolveMask(QFont::AllPropertiesResolved);
  pnlExample->setFont(f);
}

QColor TFrFontColorSet::GetColorA() const
{
  return pnlExample->palette().color(QPalette::Window);
}

void TFrFontColorSet::SetColorA(const QColor& color)
{
  // Changing one role in a copy of the palette keeps the text colour; SetFontColorA does the same
  // the other way round.
  QPalette p = pnlExample->palette();
  p.setColor(QPalette::Window, color);
  pnlExample->setPalette(p);
}

QColor TFrFontColorSet::GetFontColorA() const
{
  return pnlExample->palette().color(QPalette::WindowText);
}

void TFrFontColorSet::SetFontColorA(const QColor& color)
{
  QPalette p = pnlExample->palette();
  p.setColor(QPalette::WindowText, color);
  pnlExample->setPalette(p);
}

void TFrFontColorSet::SetDefaultFont(const QFont& font)
{
  defaultFont_ = font;
  defaultFontGiven_ = true;
  refreshDefault();
}

void TFrFontColorSet::SetDefaultColor(const QColor& color)
{
  defaultColor_ = color;
  defaultColorGiven_ = true;
  refreshDefault();
}

void TFrFontColorSet::refreshDefault()
{
  // The default font colour is not asked for here, since the constructor already gave it a value.
  btnDefault->setEnabled(defaultFontGiven_ && defaultColorGiven_);
}

void TFrFontColorSet::btnFontClick()
{
  // The dialog has to be loaded before exec so that it opens on the sample's present font and
  // colour. Cancelling returns early: the sample stays as it was and no callback runs.
  FontDialog1->setCurrentFont(GetFontA());
  FontDialog1->SetFontColor(GetFontColorA());
  if (FontDialog1->exec() != QDialog::Accepted)
    return;
  SetFontA(FontDialog1->selectedFont());
  SetFontColorA(FontDialog1->FontColor());
  if (OnFontColorChange)
    OnFontColorChange(nullptr);
}

void TFrFontColorSet::btnColorClick()
{
  ColorDialog1->setCurrentColor(GetColorA());
  if (ColorDialog1->exec() != QDialog::Accepted)
    return;
  SetColorA(ColorDialog1->selectedColor());
  if (OnFontColorChange)
    OnFontColorChange(nullptr);
}

void TFrFontColorSet::btnDefaultClick()
{
  if (MessageDlgQor(QStringLiteral("Желаете ли да възстановите стандартни настройки на шрифт и цвят?"), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  SetColorA(defaultColor_);
  SetFontA(defaultFont_);
  SetFontColorA(defaultFontColor_);
  // Runs after all three values are back, so the callback never sees a half restored sample. Its
  // sender argument is null here, as in the other two handlers.
  if (OnFontColorChange)
    OnFontColorChange(nullptr);
}
