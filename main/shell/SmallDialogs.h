#pragma once
// The small windows the main program's forms share: the splash window
// TForm3, the about box TAboutBox (both on the painted blue background), the
// consistency dialog TConsist, the date picker PickDate and the send-date
// dialogs EnterSendDate and TDateSend.

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QRect>

#include <functional>

class QCalendarWidget;
class QCheckBox;
class TQorDateTimePicker;
class QLabel;
class QProgressBar;
class QPushButton;
class TQorLinkLabel;
namespace Legacy {
class TStoreForm;
}

// The name under which the main program's windows keep their layouts
// (tables Dravo_SF and Dravo_SFDet, Dravo_SF.ini).
inline constexpr const char* kMainStoreName = "Dravo_SF";

// The web page of the maker, opened by the main window's link and the about box.
inline constexpr const char* kMakerWebPage = "https://tesmar.example/";

struct Stripe {
  QRect rect; // as filled: the right and bottom edges given are not painted
  QColor color;
};
// The background that darkens from top to bottom: pure blue, each full stripe
// 4 steps of blue darker, then one partial stripe for the rest.
QList<Stripe> BackgroundStripes(const QSize& client, int stripeHeight);

// A window painted with BackgroundStripes.
class TStripedForm : public QDialog {
  Q_OBJECT
public:
  TStripedForm(QWidget* parent, int stripeHeight, Qt::WindowFlags flags = {});

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int stripeHeight_;
};

// The splash window: borderless, 592 by 378, centred.
class TForm3 : public TStripedForm {
  Q_OBJECT
public:
  explicit TForm3(QWidget* parent = nullptr);
  QLabel* ProductLabel;
  QLabel* VersionLabel;
  QLabel* CompanyLabel;
  QProgressBar* Gauge;
  void SetGauge(int percent);
  void SetOrganisation(const QString& name);
};

// "Относно".
class TAboutBox : public TStripedForm {
  Q_OBJECT
public:
  explicit TAboutBox(QWidget* parent = nullptr);
  QLabel* ProductName;
  QLabel* Version;
  QLabel* DateUpdate;
  QLabel* Organisation;
  TQorLinkLabel* Picture;
  QPushButton* OkButton;
};

// "Консистентност": "Старт" clears the stored window layouts of every
// operator (through the function set with SetClearStoredLayouts) when the box
// is checked.
class TConsist : public QDialog {
  Q_OBJECT
public:
  explicit TConsist(QWidget* parent = nullptr);
  QCheckBox* ClearBox;
  QPushButton* StartButton;
  QPushButton* ExitButton;
  // Keeps the check box (with the window) per operator.
  Legacy::TStoreForm* StoreForm1;
  // With the box checked: clears the stored layouts of all windows for all operators.
  void Start();
  void done(int result) override;
};
// The function that clears every stored window layout (by default the
// store's tables and ini file); returns the previous one.
std::function<void()> SetClearStoredLayouts(std::function<void()> clear);

// "Избор на дата": true and Date (without time) on "Избор"; Date unchanged otherwise.
bool PickDate(QDate& date);

// Esc, "Отказ" or closing a form: with changed values asks "Да се запишат ли
// промените?" (Yes runs save, the form's "Запис", which may keep it open; No
// runs close; Cancel or closing the question keeps the form open); unchanged
// values run close at once.
void CloseAskingToSave(bool changed, const std::function<void()>& save, const std::function<void()>& close);

// "Дата на изпращане": a date picker preset to today and "OK".
class TDateSend : public QDialog {
  Q_OBJECT
public:
  explicit TDateSend(QWidget* parent = nullptr);
  TQorDateTimePicker* DatePicker;
  QPushButton* OkButton;
};
// Shows TDateSend and returns the date shown, however it was closed.
QDate EnterSendDate();
