/*
 * Builds the head strip of the window: the operator's picture and name, the packet name, a hidden
 * warning label and a context menu for working under another operator's visual settings. The menu
 * handlers pass their choice to one method, which stores it in the global
 * OperatorIDForVisualSettings and OperatorNameForVisualSettings, has the parent THeadInfo refill
 * the labels and emits a signal before and after. The real OperatorID is never changed here; an ID
 * above 0 in the visual settings variable is what marks a simulation.
 */
#include "HeadInfoU.h"

#include "ExportFuncWrappers.h"
#include "GlobalUDataSet.h"
#include "GlobalUInterface.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "MemDataSet.h"
#include "RGBUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace Internal::HeadInfoUImpl {

// Font and palette are read as copies, so each is changed and then set back on the label; changing
// the copy alone would have no effect.
QLabel* boldLabel(const QColor& colour, const QString& hint, QWidget* parent)
{
  auto* l = new QLabel(parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, colour);
  l->setPalette(pal);
  l->setToolTip(hint);
  return l;
}

QLabel* icon(QStyle::StandardPixmap pixmap, const QString& hint, QWidget* parent)
{
  auto* l = new QLabel(parent);
  l->setPixmap(QApplication::style()->standardIcon(pixmap).pixmap(16, 16));
  l->setToolTip(hint);
  return l;
}

} // namespace Internal::HeadInfoUImpl

using namespace Internal::HeadInfoUImpl;

THeadInfoFr::THeadInfoFr(QWidget* parent) : QFrame(parent)
{
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  PicturePanel = new QFrame(this);
  // Without this the child frame would not paint its Window colour, and the palette set below
  // would not show.
  PicturePanel->setAutoFillBackground(true);
  QPalette pal = PicturePanel->palette();
  pal.setColor(QPalette::Window, TColorToQColor(11579568));
  PicturePanel->setPalette(pal);
  PicturePanel->setFixedWidth(90);
  Picture = new QLabel(PicturePanel);
  Picture->setAlignment(Qt::AlignCenter);
  (new QVBoxLayout(PicturePanel))->addWidget(Picture);
  row->addWidget(PicturePanel);
  auto* texts = new QVBoxLayout;
  auto* operatorRow = new QHBoxLayout;
  OperatorIcon = icon(QStyle::SP_DirHomeIcon, QStringLiteral("Оператор"), this);
  // Qt emits customContextMenuRequested, connected below, only under this policy.
  OperatorIcon->setContextMenuPolicy(Qt::CustomContextMenu);
  OperatorLabel = boldLabel(QColor(0, 0, 128), QStringLiteral("Оператор"), this);
  operatorRow->addWidget(OperatorIcon);
  operatorRow->addWidget(OperatorLabel, 1);
  auto* packetRow = new QHBoxLayout;
  PacketIcon = icon(QStyle::SP_DriveHDIcon, QStringLiteral("Пакет"), this);
  PacketLabel = boldLabel(QColor(128, 0, 0), QStringLiteral("Пакет"), this);
  packetRow->addWidget(PacketIcon);
  packetRow->addWidget(PacketLabel, 1);
  texts->addLayout(operatorRow);
  texts->addLayout(packetRow);
  row->addLayout(texts, 1);
  UnlockedLabel = boldLabel(Qt::red, QStringLiteral("Натиснете, за да заключите лентата или страницата"), this);
  UnlockedLabel->setText(QStringLiteral("Има отключена лента или страница"));
  UnlockedLabel->setCursor(Qt::PointingHandCursor);
  UnlockedLabel->hide();
  // QLabel has no clicked signal, so eventFilter watches the label for the mouse release.
  UnlockedLabel->installEventFilter(this);
  row->addWidget(UnlockedLabel);

  OperatorMenu = new QMenu(this);
  SimulateItem = OperatorMenu->addAction(QStringLiteral("Симулативна работа с друг оператор (за визуални настройки)"),
                                         this, &THeadInfoFr::SimulateOtherOperator);
  EndSimulationItem =
      OperatorMenu->addAction(QStringLiteral("Прекрати симулативната работа"), this, &THeadInfoFr::EndSimulation);
  connect(OperatorIcon, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    prepareOperatorMenu();
    OperatorMenu->popup(OperatorIcon->mapToGlobal(at));
  });
}

// Runs before each popup, because both the admin right and the simulation state may have changed
// since the last one. Ending is enabled only while a simulated ID above 0 is set.
void THeadInfoFr::prepareOperatorMenu()
{
  const bool admin = OperatorIsPacketAdmin();
  SimulateItem->setVisible(admin);
  EndSimulationItem->setVisible(admin);
  EndSimulationItem->setEnabled(OperatorIDForVisualSettings > 0);
}

// The release is reported but not consumed: the base class result is returned, so the label still
// handles the event itself.
bool THeadInfoFr::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == UnlockedLabel && event->type() == QEvent::MouseButtonRelease)
    emit unlockedLabelClicked();
  return QFrame::eventFilter(watched, event);
}

// The order matters: listeners of beforeOperatorChange still see the old globals, and the header
// is refilled only after both are set, since it reads them. An ID of 0 with an empty name ends the
// simulation.
void THeadInfoFr::ChangeSimulatioveOperator(int operatorID, const QString& name)
{
  emit beforeOperatorChange();
  OperatorIDForVisualSettings = operatorID;
  OperatorNameForVisualSettings = name;
  // With a parent of another class the header text is not refreshed, but both signals are still
  // emitted.
  if (auto* head = qobject_cast<THeadInfo*>(parentWidget()))
    head->InitializeHeadInfo();
  // Queued, so listeners run from the event loop after the menu handler has returned; if the frame
  // is destroyed first, the call is dropped.
  QMetaObject::invokeMethod(this, [this] { emit afterOperatorChange(); }, Qt::QueuedConnection);
}

void THeadInfoFr::SimulateOtherOperator()
{
  if (CheckForOpenForms())
    return;
  const auto list = GetOperatorListInMemTable(false, OperatorID);
  int id = 0;
  if (!CommonNomOneChoice(id, QStringLiteral("ReadOnly=True"), QStringLiteral("Избор на оператор"), 209, list.get()))
    return;
  // Stays empty when the chosen ID is not found in the list; the simulation then starts without a
  // name.
  QString name;
  if (list->locate(QStringLiteral("ID"), id))
    name = list->fieldByName(QStringLiteral("Name"))->asString();
  ChangeSimulatioveOperator(id, name);
}

void THeadInfoFr::EndSimulation()
{
  if (CheckForOpenForms())
    return;
  ChangeSimulatioveOperator(0, QString());
}

THeadInfo::THeadInfo(QWidget* parent) : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new THeadInfoFr(this);
  layout->addWidget(frame_);
  setFixedHeight(80);
}

// Looks up the real operator, not the simulated one, so the picture stays the user's own. If the
// row is not found, the picture and operator label keep their previous content and only the packet
// label is updated.
void THeadInfo::InitializeHeadInfo()
{
  TQorStoredProcDataSet operators(MainAdoConnection);
  operators.procedureName = QStringLiteral("SelectOperators");
  operators.open();
  if (operators.locate(QStringLiteral("ID"), OperatorID)) {
    const QByteArray picture = operators.fieldByName(QStringLiteral("Picture"))->asBytes();
    const QImage image = picture.isEmpty() ? QImage() : QImage::fromData(picture);
    // True both for an empty field and for bytes that Qt cannot decode as an image; either way the
    // panel is hidden and the strip returns to the height set in the constructor.
    if (image.isNull()) {
      frame_->PicturePanel->hide();
      setFixedHeight(80);
    } else {
      // Fits the picture into 80 x 80 with its proportions kept: 400 x 200 becomes 80 x 40, and a
      // smaller 40 x 40 is enlarged to 80 x 80.
      frame_->Picture->setPixmap(
          QPixmap::fromImage(image).scaled(QSize(80, 80), Qt::KeepAspectRatio, Qt::SmoothTransformation));
      frame_->PicturePanel->show();
      setFixedHeight(90);
    }
    QString text = OperatorName;
    if (OperatorIDForVisualSettings > 0)
      text += QStringLiteral(" (Симулативна работа с %1)").arg(OperatorNameForVisualSettings);
    frame_->OperatorLabel->setText(text);
  }
  frame_->PacketLabel->setText(PacketName);
}
