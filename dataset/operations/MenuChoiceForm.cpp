/*
 * Offers a list of radio buttons in a dialog and reports which one was confirmed. The caller adds
 * the choices, then calls FitToChoices, runs the form and reads CheckedIndex. That order matters,
 * because the form's size is computed from the buttons added so far. The choices and the two panel
 * buttons stand at computed positions without layouts, so a resize has to place the panel buttons
 * again.
 */
#include "MenuChoiceForm.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

TMenuChoiceForm::TMenuChoiceForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("MenuChoiceForm"));
  setWindowTitle(QStringLiteral("Меню за избор"));
  // A single border with only the system menu.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setWidgetResizable(false);
  Choices = new QWidget;
  Choices->setObjectName(QStringLiteral("Choices"));
  ScrollBox->setWidget(Choices);
  // The filter sits on both widgets because a double click beside the choices lands on Choices or,
  // outside its area, on the viewport.
  ScrollBox->viewport()->installEventFilter(this);
  Choices->installEventFilter(this);

  Panel = new QWidget(this);
  Panel->setObjectName(QStringLiteral("Panel"));
  Panel->setFixedHeight(PanelHeight);
  btnOK = new QPushButton(QStringLiteral("Продължи"), Panel);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), Panel);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ScrollBox, 1);
  layout->addWidget(Panel);
  resize(DesignedWidth, 139);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

QRadioButton* TMenuChoiceForm::AddChoice(const QString& caption, int width)
{
  auto* button = new QRadioButton(caption, Choices);
  button->setObjectName(QStringLiteral("Choice%1").arg(Buttons.size()));
  // A caption 100 wide asks for 120, or for the button's size hint if that is larger.
  if (width < 0)
    width = std::max(QFontMetrics(font()).horizontalAdvance(caption) + 20, button->sizeHint().width());
  // The third button (two already in the list) gets top 10 + 20 * 2 = 50; at 17 high, 3 stay free
  // before the next.
  button->setGeometry(10, 10 + 20 * int(Buttons.size()), width, 17);
  button->installEventFilter(this);
  if (Buttons.isEmpty())
    button->setChecked(true);
  Buttons.append(button);
  // The scroll box does not resize its widget, so Choices must grow with each button or the lower
  // ones could not be scrolled to.
  Choices->resize(std::max(Choices->width(), button->geometry().right() + 10), button->geometry().bottom() + 10);
  return button;
}

int TMenuChoiceForm::PositionChoiceWidth() const { return DesignedWidth - 35; }

void TMenuChoiceForm::FitToChoices(bool widthFromChoices)
{
  // Three choices give 40 + 60 + 50 = 150; past the screen's work area the list scrolls instead.
  int height = PanelHeight + 20 * int(Buttons.size()) + 50;
  if (QScreen* screen = QGuiApplication::primaryScreen())
    height = std::min(height, screen->availableGeometry().height());
  int width = DesignedWidth;
  // A choice 400 wide makes the form 425; choices up to 296 leave it at 321.
  if (widthFromChoices)
    for (const QRadioButton* b : Buttons)
      width = std::max(width, b->width() + 25);
  setFixedSize(width, height);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // a hidden form gets its resize event only when shown
  placeButtons();
}

int TMenuChoiceForm::CheckedIndex() const
{
  for (int i = 0; i < Buttons.size(); ++i)
    if (Buttons.at(i)->isChecked())
      return i;
  return -1;
}

bool TMenuChoiceForm::eventFilter(QObject* watched, QEvent* event)
{
  // On a choice the button is checked first, so the form confirms the one clicked; elsewhere the
  // current choice stands.
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (auto* button = qobject_cast<QRadioButton*>(watched))
      button->setChecked(true);
    accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TMenuChoiceForm::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  placeButtons();
}

void TMenuChoiceForm::placeButtons()
{
  // At width 321 the middle is 160: OK ends 25 before it and Cancel starts at 185.
  const int middle = width() / 2; // the panel spans the form
  const int top = (PanelHeight - btnOK->sizeHint().height()) / 2;
  btnOK->setGeometry(middle - btnOK->sizeHint().width() - 25, top, btnOK->sizeHint().width(),
                     btnOK->sizeHint().height());
  btnCancel->setGeometry(middle + 25, top, btnCancel->sizeHint().width(), btnCancel->sizeHint().height());
}
