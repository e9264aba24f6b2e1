/*
 * Provides the small windows of the main program and the helpers behind them: the start-up window
 * with its progress bar, the about box, the box that clears stored layouts, two date dialogs and
 * the question asked before closing with changes. The first two derive from TStripedForm, which
 * paints the stripes that BackgroundStripes computes. The clearing action sits in one shared
 * function object, which TConsist::Start runs and SetClearStoredLayouts can replace. The windows
 * otherwise work independently of each other.
 */
#include "SmallDialogs.h"

#include "DataModules.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "LegacyStoreForm.h"
#include "MainServices.h"
#include "QorDateTimePicker.h"
#include "QorLinkLabel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Internal::SmallDialogs {

// Clears the stored layouts of every window for every operator: the tables
// and the ini file of the main program's store ("Dravo_SF").
void clearStoredLayouts()
{
  // A widget that is never shown serves as the owner the store needs. It is declared first so that
  // the store is destroyed before it.
  QWidget owner;
  Legacy::TStoreForm store(&owner);
  store.TableNames = QString::fromLatin1(kMainStoreName);
  store.IniName = QString::fromLatin1(kMainStoreName);
  store.ClearStore();
}

// Returns a reference to the one shared function, so SetClearStoredLayouts can assign through it.
// It starts as clearStoredLayouts on first use.
std::function<void()>& clearLayouts()
{
  static std::function<void()> f = clearStoredLayouts;
  return f;
}

void centre(QWidget* w)
{
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Subtracts half the window from the middle of the screen, so the size must be final before
    // the call. A 592 x 378 window on a 1920 x 1080 screen at the origin moves to 959 - 295 = 664,
    // 539 - 188 = 351.
    w->move(screen->geometry().center() - w->rect().center());
  }
}

// Sets no colour itself; callers that put the label on the stripes add a white style sheet. A
// pointSize of 0 keeps the default size and weight, while a positive one also makes the text bold.
QLabel* whiteLabel(QWidget* parent, const QString& text, const char* name, int pointSize = 0)
{
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setAlignment(Qt::AlignCenter);
  QFont f = l->font();
  if (pointSize > 0) {
    f.setPointSize(pointSize);
    f.setBold(true);
  }
  l->setFont(f);
  return l;
}

} // namespace Internal::SmallDialogs

QList<Stripe> BackgroundStripes(const QSize& client, int stripeHeight)
{
  QList<Stripe> stripes;
  // A height of zero would divide by zero below, so it gives no stripes at all, as does a negative
  // one.
  if (stripeHeight <= 0) {
    return stripes;
  }
  int blue = 255;
  const int full = client.height() / stripeHeight;
  // Each stripe is 4 darker than the one above, starting at 251. For a height of 264 and stripes
  // of 5 there are 52 full stripes, the last with blue 255 - 208 = 47. From the 64th stripe on the
  // blue is held at 0.
  for (int i = 1; i <= full; ++i) {
    blue -= 4;
    stripes.append({QRect(0, (i - 1) * stripeHeight, client.width() - 1, stripeHeight), QColor(0, 0, qMax(blue, 0))});
  }
  const int rest = client.height() % stripeHeight;
  blue -= 4;
  // The strip left at the bottom is appended even when nothing is left, so the list has one entry
  // more than the full stripes. In the example above it starts at 260, is 3 high and has blue 43;
  // for height 378 and stripes of 9 its height is 0.
  stripes.append({QRect(0, full * stripeHeight, client.width() - 1, qMax(rest - 1, 0)), QColor(0, 0, qMax(blue, 0))});
  return stripes;
}

TStripedForm::TStripedForm(QWidget* parent, int stripeHeight, Qt::WindowFlags flags)
    : QDialog(parent, flags), stripeHeight_(stripeHeight)
{
}

// The stripes are computed anew from the current size at each paint, so they follow a resized
// window.
void TStripedForm::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  for (const Stripe& s : BackgroundStripes(size(), stripeHeight_)) {
    p.fillRect(s.rect, s.color);
  }
}

TForm3::TForm3(QWidget* parent) : TStripedForm(parent, 9, Qt::SplashScreen | Qt::FramelessWindowHint)
{
  using namespace Internal::SmallDialogs;
  setObjectName(QStringLiteral("Form3"));
  // Fixed before centre is called at the end, which reads the size to work out the position.
  setFixedSize(592, 378);
  const VersionInfo info = GetVersionInfo();
  auto* picture = whiteLabel(this, info.productName, "Image1", 36);
  picture->setStyleSheet(QStringLiteral("color: white;"));
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  // Without its own filled background the panel would let the form's stripes show through behind
  // the dark text.
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 192));
  panel->setPalette(pal);
  ProductLabel = whiteLabel(panel, info.productName, "ProductName", 14);
  VersionLabel = whiteLabel(panel, QStringLiteral("ВЕРСИЯ: ") + info.version, "Version");
  // Stays empty until SetOrganisation is called.
  CompanyLabel = whiteLabel(panel, QString(), "Company");
  Gauge = new QProgressBar(panel);
  Gauge->setObjectName(QStringLiteral("Gauge1"));
  Gauge->setRange(0, 100);
  Gauge->setValue(0);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->addWidget(ProductLabel);
  panelLayout->addWidget(VersionLabel);
  panelLayout->addWidget(CompanyLabel);
  panelLayout->addWidget(Gauge);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picture, 1);
  layout->addWidget(panel);
  centre(this);
}

// The bar runs from 0 to 100, and QProgressBar ignores values outside that range.
void TForm3::SetGauge(int percent) { Gauge->setValue(percent); }

void TForm3::SetOrganisation(const QString& name) { CompanyLabel->setText(name); }

TAboutBox::TAboutBox(QWidget* parent) : TStripedForm(parent, 5)
{
  using namespace Internal::SmallDialogs;
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("Относно"));
  const VersionInfo info = GetVersionInfo();
  Picture = new TQorLinkLabel(this);
  Picture->setObjectName(QStringLiteral("ProgramIcon"));
  Picture->setText(info.productName);
  Picture->setWebPage(QString::fromLatin1(kMakerWebPage));
  Picture->setToolTip(QStringLiteral("Посетете нашата страница"));
  Picture->setCursor(Qt::PointingHandCursor);
  QFont f = Picture->font();
  f.setPointSize(20);
  f.setBold(true);
  Picture->setFont(f);
  // White on the blue stripes like the other texts; a light blue under the mouse.
  QPalette heading = Picture->palette();
  heading.setColor(QPalette::WindowText, Qt::white);
  Picture->setPalette(heading);
  Picture->SetLinkColor(QColor(170, 210, 255));
  ProductName = whiteLabel(this, info.productName, "ProductName", 12);
  Version = whiteLabel(this, QStringLiteral("Версия: ") + info.version, "Version");
  DateUpdate = whiteLabel(this, QStringLiteral("От дата: ") + info.dateUpdate, "DateUpdate");
  // Read once while the box is built; a later change of OrganisationName does not reach an open
  // box.
  Organisation = whiteLabel(this, OrganisationName, "Organisation");
  for (QLabel* l : {ProductName, Version, DateUpdate, Organisation}) {
    l->setStyleSheet(QStringLiteral("color: white;"));
  }
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setObjectName(QStringLiteral("OKButton"));
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Picture, 0, Qt::AlignCenter);
  layout->addWidget(ProductName);
  layout->addWidget(Version);
  layout->addWidget(DateUpdate);
  layout->addWidget(Organisation);
  layout->addWidget(OkButton, 0, Qt::AlignCenter);
  resize(320, 264);
}

TConsist::TConsist(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("Consist"));
  setWindowTitle(QStringLiteral("Консистентност"));
  ClearBox = new QCheckBox(QStringLiteral("Зачистване на визуалните настройки"), this);
  ClearBox->setObjectName(QStringLiteral("CheckBox1"));
  StartButton = new QPushButton(QStringLiteral("Старт"), this);
  StartButton->setObjectName(QStringLiteral("StartBtn"));
  ExitButton = new QPushButton(QStringLiteral("Изход"), this);
  ExitButton->setObjectName(QStringLiteral("ExitBtn"));
  connect(StartButton, &QPushButton::clicked, this, &TConsist::Start);
  connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(StartButton);
  buttons->addWidget(ExitButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ClearBox);
  layout->addLayout(buttons);
  StoreForm1 = new Legacy::TStoreForm(this);
  // Loaded during construction, so done can save without checking whether the window was ever
  // shown.
  StoreForm1->LoadByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
}

void TConsist::done(int result)
{
  // Runs on every way of closing. After Start has cleared the stored layouts, closing this box
  // therefore stores its own layout afresh.
  StoreForm1->SaveByName(LoggedOperator, QString::fromLatin1(kMainStoreName));
  QDialog::done(result);
}

void TConsist::Start()
{
  // Nothing happens while the box is unticked. The second test is needed because calling an empty
  // std::function throws. Start does not close the window.
  if (ClearBox->isChecked() && Internal::SmallDialogs::clearLayouts()) {
    Internal::SmallDialogs::clearLayouts()();
  }
}

// Swaps the action and returns the former one, so a caller can put it back later by passing it in
// again. An empty function turns the clearing off.
std::function<void()> SetClearStoredLayouts(std::function<void()> clear)
{
  std::function<void()> previous = std::move(Internal::SmallDialogs::clearLayouts());
  Internal::SmallDialogs::clearLayouts() = std::move(clear);
  return previous;
}

bool PickDate(QDate& date)
{
  QDialog dlg;
  dlg.setObjectName(QStringLiteral("PickDateForm"));
  dlg.setWindowTitle(QStringLiteral("Избор на дата"));
  auto* calendar = new QCalendarWidget(&dlg);
  calendar->setObjectName(QStringLiteral("Calendar1"));
  // An invalid incoming date opens the calendar on today instead.
  calendar->setSelectedDate(date.isValid() ? date : QorToday());
  auto* choose = new QPushButton(QStringLiteral("Избор"), &dlg);
  choose->setObjectName(QStringLiteral("ChooseBtn"));
  choose->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Отказ"), &dlg);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  QObject::connect(choose, &QPushButton::clicked, &dlg, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  // A double click or Enter on a day confirms like "Избор".
  QObject::connect(calendar, &QCalendarWidget::activated, &dlg, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(choose);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(calendar);
  layout->addLayout(buttons);
  if (dlg.exec() != QDialog::Accepted) {
    // The caller's date is left unchanged when the dialog is dismissed.
    return false;
  }
  date = calendar->selectedDate();
  return true;
}

TDateSend::TDateSend(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("DateSend"));
  setWindowTitle(QStringLiteral("Дата на изпращане"));
  DatePicker = new TQorDateTimePicker(QorToday(), this);
  DatePicker->setObjectName(QStringLiteral("DateTimePicker1"));
  DatePicker->SetCaption(QStringLiteral("Дата на изпращане"));
  DatePicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  DatePicker->setCalendarPopup(true);
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setObjectName(QStringLiteral("OKBtn"));
  OkButton->setDefault(true);
  // A typed date the field refuses keeps the box open to be corrected, on
  // OK and on its closing alike.
  connect(OkButton, &QPushButton::clicked, this, [this] {
    // The typed text is taken over before the box closes, so that Date() returns what the user
    // sees in the field.
    if (TakeTypedDates(this))
      accept();
  });
  KeepOpenOverRefusedDates(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Дата"), this));
  row->addWidget(DatePicker, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(OkButton, 0, Qt::AlignCenter);
}

QDate EnterSendDate()
{
  TDateSend dlg;
  // The result of exec is not looked at: the picker's date is returned however the box was closed,
  // which is QorToday() if the user changed nothing.
  dlg.exec();
  return dlg.DatePicker->Date();
}

// Without changes it closes at once and asks nothing. Any answer other than yes or no runs neither
// function, so the window stays as it is.
void CloseAskingToSave(bool changed, const std::function<void()>& save, const std::function<void()>& close)
{
  if (!changed) {
    close();
    return;
  }
  const int answer =
      MessageDlgQor(QStringLiteral("Да се запишат ли промените?"), mtConfirmation, mbYes | mbNo | mbCancel, 0);
  if (answer == mrYes) {
    // Yes runs save alone and close is not called after it; a caller that wants the window gone
    // after saving has to see to that within save.
    save();
  } else if (answer == mrNo) {
    close();
  }
}
