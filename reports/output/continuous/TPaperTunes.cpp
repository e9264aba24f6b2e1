/*
 * Builds one dialog for both uses: the widgets of both are created and wired, and the page
 * argument decides which of the Flags and Paper groups is visible. The Set methods load values
 * into the widgets and the Get methods read them back, so the widgets are the only store. Edits
 * raise changed through one shared lambda. Values loaded by the Set methods raise it too when they
 * differ from what is shown, so a caller that counts only the user's edits clears the flag after
 * loading.
 */
#include "TPaperTunes.h"

#include "NoEndPrintLayout.h"
#include "QorDialogs.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TPaperTunes::TPaperTunes(QWidget* owner, bool page) : QDialog(owner)
{
  setObjectName(QStringLiteral("PaperTunes"));
  setWindowTitle(QStringLiteral("Настойка на ") + (page ? QStringLiteral("листа") : QStringLiteral("конкретен текст")));
  auto* layout = new QVBoxLayout(this);
  auto* font = new QFormLayout;
  FontName = new QFontComboBox(this);
  FontSize = new QSpinBox(this);
  // The spin box clamps what code sets as well: a size of 80 reads back as 72.
  FontSize->setRange(0, 72);
  font->addRow(QStringLiteral("Шрифт:"), FontName);
  font->addRow(QStringLiteral("Размер:"), FontSize);
  layout->addLayout(font);
  auto* styles = new QHBoxLayout;
  Bold = new QCheckBox(QStringLiteral("Удебелен"), this);
  Italic = new QCheckBox(QStringLiteral("Наклонен"), this);
  Underline = new QCheckBox(QStringLiteral("Подчертан"), this);
  StrikeOut = new QCheckBox(QStringLiteral("Зачертан"), this);
  for (QCheckBox* box : {Bold, Italic, Underline, StrikeOut})
    styles->addWidget(box);
  layout->addLayout(styles);

  Flags = new QGroupBox(this);
  auto* flags = new QVBoxLayout(Flags);
  NoPoint = new QCheckBox(QStringLiteral("Премахване на точката"), Flags);
  Zeros = new QCheckBox(QStringLiteral("Допълване с нули"), Flags);
  Capitals = new QCheckBox(QStringLiteral("Главни букви"), Flags);
  Constant = new QCheckBox(QStringLiteral("Константа"), Flags);
  // This box is a marker, not a choice: it stays ticked and disabled, and being hidden or not is
  // what carries the flag. A row therefore counts as not constant until SetTextFlags shows the
  // box.
  Constant->setChecked(true);
  Constant->setEnabled(false);
  Constant->hide();
  InWords = new QCheckBox(QStringLiteral("Словом"), Flags);
  for (QCheckBox* box : {NoPoint, Zeros, Capitals, Constant, InWords})
    flags->addWidget(box);
  auto* words = new QFormLayout;
  FirstLabel = new QLabel(QStringLiteral("След цялата част:"), Flags);
  FirstText = new QLineEdit(Flags);
  FirstText->setMaxLength(10);
  SecondLabel = new QLabel(QStringLiteral("След дробната част:"), Flags);
  SecondText = new QLineEdit(Flags);
  SecondText->setMaxLength(10);
  words->addRow(FirstLabel, FirstText);
  words->addRow(SecondLabel, SecondText);
  flags->addLayout(words);
  layout->addWidget(Flags);
  Flags->setVisible(!page);

  Paper = new QGroupBox(QStringLiteral(" Размери на листа "), this);
  auto* paper = new QFormLayout(Paper);
  const QStringList captions = {QStringLiteral("Ширина:"),  QStringLiteral("Височина:"), QStringLiteral("Отгоре:"),
                                QStringLiteral("Отдолу:"),  QStringLiteral("Отляво:"),   QStringLiteral("Отдясно:")};
  // The index ties the captions to PaperValues and to the arrays of GetPaper and SetPaper, so a
  // new order must be made in all of them; index 2 is the top margin in each.
  for (int i = 0; i < 6; ++i) {
    PaperValues[std::size_t(i)] = new QSpinBox(Paper);
    PaperValues[std::size_t(i)]->setRange(0, 2000);
    paper->addRow(captions[i], PaperValues[std::size_t(i)]);
  }
  layout->addWidget(Paper);
  Paper->setVisible(page);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* exit = new QPushButton(QStringLiteral("Изход"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(exit);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(ok);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);

  // InWords starts unticked and toggled fires only on a change, so the two texts and their labels
  // are disabled by hand once.
  wordsToggled(false);
  connect(InWords, &QCheckBox::toggled, this, &TPaperTunes::wordsToggled);
  // Connected last, so the ranges and ticks set while building leave changed false.
  const auto touch = [this] { changed = true; };
  connect(FontName, &QFontComboBox::currentFontChanged, this, touch);
  connect(FontSize, &QSpinBox::valueChanged, this, touch);
  for (QCheckBox* box : {Bold, Italic, Underline, StrikeOut, NoPoint, Zeros, Capitals, InWords})
    connect(box, &QCheckBox::toggled, this, touch);
  for (QLineEdit* edit : {FirstText, SecondText})
    connect(edit, &QLineEdit::textChanged, this, touch);
  for (QSpinBox* box : PaperValues)
    connect(box, &QSpinBox::valueChanged, this, touch);
}

void TPaperTunes::wordsToggled(bool on)
{
  const QPalette::ColorRole role = on ? QPalette::Base : QPalette::Midlight;
  for (QWidget* w : {static_cast<QWidget*>(FirstLabel), static_cast<QWidget*>(FirstText),
                     static_cast<QWidget*>(SecondLabel), static_cast<QWidget*>(SecondText)}) {
    w->setEnabled(on);
    QPalette p = w->palette();
    // The colour comes from the dialog's palette, since the widget's own Base was overwritten by
    // the previous call and could not be restored from there.
    p.setColor(QPalette::Base, palette().color(role));
    w->setPalette(p);
  }
}

int TPaperTunes::GetFontStyle() const
{
  return (Bold->isChecked() ? 1 : 0) | (Italic->isChecked() ? 2 : 0) | (Underline->isChecked() ? 4 : 0) |
         (StrikeOut->isChecked() ? 8 : 0);
}

// Bits above 8 are dropped: 21 (16 + 4 + 1) ticks bold and underline, and GetFontStyle then
// returns 5.
void TPaperTunes::SetFontStyle(int style)
{
  Bold->setChecked(style & 1);
  Italic->setChecked(style & 2);
  Underline->setChecked(style & 4);
  StrikeOut->setChecked(style & 8);
}

// Constant is read by isHidden, not by its tick, which is always on. isVisible would not do: it is
// also false while the dialog itself is not on screen, and the flag would be lost.
int TPaperTunes::GetTextFlags() const
{
  return (NoPoint->isChecked() ? NoEndPrintRow::NoPoint : 0) | (Zeros->isChecked() ? NoEndPrintRow::LeadingZeros : 0) |
         (Capitals->isChecked() ? NoEndPrintRow::Capitals : 0) |
         (!Constant->isHidden() ? NoEndPrintRow::Constant : 0) |
         (InWords->isChecked() ? NoEndPrintRow::InWords : 0);
}

void TPaperTunes::SetTextFlags(int flags)
{
  NoPoint->setChecked(flags & NoEndPrintRow::NoPoint);
  Zeros->setChecked(flags & NoEndPrintRow::LeadingZeros);
  Capitals->setChecked(flags & NoEndPrintRow::Capitals);
  Constant->setVisible(flags & NoEndPrintRow::Constant);
  InWords->setChecked(flags & NoEndPrintRow::InWords);
}

std::array<int, 6> TPaperTunes::GetPaper() const
{
  std::array<int, 6> values{};
  for (std::size_t i = 0; i < 6; ++i)
    values[i] = PaperValues[i]->value();
  return values;
}

// Values outside 0 to 2000 are clamped by the spin boxes, so GetPaper can return other numbers
// than were given here.
void TPaperTunes::SetPaper(const std::array<int, 6>& values)
{
  for (std::size_t i = 0; i < 6; ++i)
    PaperValues[i]->setValue(values[i]);
}
