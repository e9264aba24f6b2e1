/*
 * Edits a logo and a background colour in memory, with a live preview, and stores neither. The
 * buttons ask the user and then call LoadLogo, RemoveLogo or DefaultColor, which pass through
 * setPicture or setColor; both of these end in show_, which redraws the preview. The caller sets
 * the two values before exec and reads them back if the dialog was accepted.
 */
#include "QorDesktopSetU.h"

#include "GlobalUMessages.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "ShellDialogButtonsU.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TQorDesktopSet::TQorDesktopSet(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Настройки на десктоп"));
  auto* layout = new QVBoxLayout(this);
  panel_ = new QLabel(this);
  panel_->setAlignment(Qt::AlignCenter);
  panel_->setAutoFillBackground(true);
  panel_->setMinimumSize(360, 240);
  layout->addWidget(panel_, 1);
  auto* row = new QHBoxLayout;
  auto* load = new QPushButton(QStringLiteral("Закачи лого"), this);
  load->setToolTip(QStringLiteral("Избор на снимка"));
  auto* remove = new QPushButton(QStringLiteral("Премахни лого"), this);
  remove->setToolTip(QStringLiteral("Изтриване на снимка"));
  auto* colour = new QPushButton(QStringLiteral("Избор на цвят"), this);
  auto* standard = new QPushButton(QStringLiteral("Цвят по подразбиране"), this);
  for (QPushButton* b : {load, remove, colour, standard})
    row->addWidget(b);
  layout->addLayout(row);
  QToolButton* ok = nullptr;
  QToolButton* cancel = nullptr;
  AddDialogButtons(this, layout, this, QStringLiteral("Запис"), QStringLiteral("Отказ"), ok, cancel);
  connect(load, &QPushButton::clicked, this, [this] {
    TQorOpenPictureDialog dlg(this);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      LoadLogo(dlg.selectedFiles().first());
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    // Any answer other than mrYes keeps the logo.
    if (MessageDlgQor(QStringLiteral("Желаете ли да премахнете логото?"), mtConfirmation, mbYes | mbNo, 0, mbNo, mrNone) == mrYes)
      RemoveLogo();
  });
  connect(colour, &QPushButton::clicked, this, [this] {
    // The palette is passed because color_ may be a system colour such as clBtnFace instead of a
    // fixed RGB value.
    TQorColorDialog dlg(TColorToQColor(color_, palette()), this);
    if (dlg.exec() == QDialog::Accepted)
      setColor(QColorToTColor(dlg.selectedColor()));
  });
  connect(standard, &QPushButton::clicked, this, [this] {
    if (MessageDlgQor(QStringLiteral("Желаете ли да възстановите цвета по подразбиране?"), mtConfirmation,
                      mbYes | mbNo, 0, mbNo, mrNone) == mrYes)
      DefaultColor();
  });
  show_();
}

void TQorDesktopSet::setPicture(const QImage& picture)
{
  picture_ = picture;
  show_();
}

void TQorDesktopSet::setColor(TColor color)
{
  color_ = color;
  show_();
}

void TQorDesktopSet::LoadLogo(const QString& fileName)
{
  QImage image(fileName);
  // Checked before setPicture, so a file that cannot be read leaves the current logo in place.
  if (image.isNull())
    throw EQorException(QStringLiteral("Файлът \"%1\" не е картина!").arg(fileName));
  setPicture(image);
}

void TQorDesktopSet::RemoveLogo()
{
  // A null image stands for "no logo", both in show_ and for the caller of picture().
  setPicture(QImage());
}

void TQorDesktopSet::DefaultColor()
{
  setColor(clBtnFace);
}

void TQorDesktopSet::show_()
{
  QPalette pal = panel_->palette();
  pal.setColor(QPalette::Window, TColorToQColor(color_, palette()));
  panel_->setPalette(pal);
  // Just the preview is scaled; picture_ keeps its full size for the caller. The target is the
  // panel's minimum size of 360 by 240, so a 720 by 240 picture is shown as 360 by 120, and
  // smaller pictures are enlarged.
  if (picture_.isNull())
    panel_->clear();
  else
    panel_->setPixmap(QPixmap::fromImage(picture_).scaled(panel_->minimumSize(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
}
