/*
 * Shows the updater's window and passes its work on to TUpdater. The constructor already reads the
 * settings and looks for the installation, Activate then fills in the texts or reports that the
 * settings are invalid, and the button starts the update.
 */
#include "UpdateForm.h"

#include "FlatBtn.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TForm1::TForm1(const QString& updaterFolder, TUpdateFileOps* ops, QWidget* parent)
    : QWidget(parent, Qt::Tool), updater_(updaterFolder, ops)
{
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Update"));
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("Label1"));
  QFont bold = label_->font();
  bold.setBold(true);
  label_->setFont(bold);
  btnActualize_ = new TFlatBtn(this, TFlatBtn::Older);
  btnActualize_->setObjectName(QStringLiteral("btnActualize"));
  btnActualize_->SetCaption(QStringLiteral("Актуализация"));
  btnActualize_->setMinimumSize(120, 30);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(btnActualize_, 0, Qt::AlignHCenter);
  connect(btnActualize_, &TFlatBtn::clicked, this, [this] { RunUpdate(); });
  // Start may open message boxes and a folder dialog before this window is shown. Its result is
  // kept in updater_, where Activate reads it.
  updater_.Start();
}

bool TForm1::Activate()
{
  if (!updater_.Activate()) {
    return false;
  }
  setWindowTitle(updater_.Caption());
  label_->setText(updater_.Label());
  adjustSize();
  return true;
}

void TForm1::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (s) {
    move(s->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  }
}

void TForm1::RunUpdate()
{
  // After a failure the window stays open, so the user can try again.
  if (updater_.RunUpdate()) {
    close();
  }
}
