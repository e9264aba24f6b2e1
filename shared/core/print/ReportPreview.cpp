/*
 * Shows a report's pages in the preview window and hands the same text to a text file or to the
 * DOS print command. Both ways start from text(), which asks the owner's function or else rebuilds
 * lines from the positioned texts of the pages. The string then becomes Windows-1251 bytes, and
 * for DOS those bytes are converted once more. The first show event sets the title and, in DOS
 * mode, starts the command and the closing timer, so title, text source and mode have to be set
 * before the window is shown.
 */
#include "ReportPreview.h"

#include "DosView.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Internal::ReportPreviewImpl {

// The one chooser shared by all previews. It is returned by reference so that the setter can
// replace it, and as a local static it is created on first use.
std::function<QString(QWidget*, const QString&)>& textChooser()
{
  static std::function<QString(QWidget*, const QString&)> chooser;
  return chooser;
}

} // namespace Internal::ReportPreviewImpl

QString ReportPagesAsText(const QorPageDocument& document)
{
  QStringList pages;
  for (const QorPageData& page : document.pages) {
    QList<QorPageOp> texts = page.texts();
    // One line per baseline (within half a millimetre), left to right.
    std::stable_sort(texts.begin(), texts.end(), [](const QorPageOp& a, const QorPageOp& b) {
      if (std::fabs(a.y - b.y) >= 0.5) {
        return a.y < b.y;
      }
      return a.left() < b.left();
    });
    QStringList lines;
    // Marks that no line has been started. A page without texts keeps this value and adds an empty
    // string, so it still gets its place between form feeds.
    double lineY = -1e9;
    QString line;
    for (const QorPageOp& t : texts) {
      // The distance is measured from the first text of the line, not from the previous one. Texts
      // taken at 10.0, 10.3 and 10.6 give two lines: 10.3 joins 10.0, while 10.6 is 0.6 away and
      // starts a new one.
      if (std::fabs(t.y - lineY) >= 0.5) {
        if (lineY > -1e9) {
          lines << line;
        }
        line.clear();
        lineY = t.y;
      }
      if (!line.isEmpty()) {
        line += QLatin1Char(' ');
      }
      line += t.text;
    }
    // The loop stores a line only when the next one begins, so the last line is added here.
    if (lineY > -1e9) {
      lines << line;
    }
    pages << lines.join(QLatin1Char('\n'));
  }
  return pages.join(QStringLiteral("\n\f"));
}

void SetReportTextNameChooser(std::function<QString(QWidget*, const QString&)> chooser)
{
  Internal::ReportPreviewImpl::textChooser() = std::move(chooser);
}

namespace Internal::ReportPreviewImpl {
// A free function, because the options are needed for the base class constructor, before the
// members of the preview exist.
QorPreviewOptions options()
{
  QorPreviewOptions o;
  o.caption = QStringLiteral("Подготовка на документ за печат");
  o.maximised = true;
  o.zoom = QorPreviewOptions::kZoomPageWidth;
  return o;
}
} // namespace Internal::ReportPreviewImpl

TReportPreview::TReportPreview(const QorPageDocument& document, const QString& title, QWidget* parent)
    : TQorPagePreview(document, Internal::ReportPreviewImpl::options(), parent), title_(title)
{
  setObjectName(QStringLiteral("ReportPreview"));
  SpeedButton1 = new QPushButton(QStringLiteral("Настройка на принтера"), this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setToolTip(QStringLiteral("Настройка на принтера"));
  SpeedButton2 = new QPushButton(QStringLiteral("Запис в текстов файл"), this);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setToolTip(QStringLiteral("Запис в текстов файл"));
  SpeedButton8 = new QPushButton(QStringLiteral("DOS"), this);
  SpeedButton8->setObjectName(QStringLiteral("SpeedButton8"));
  SpeedButton8->setToolTip(QStringLiteral("Визуализация в DOS режим"));
  for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton8}) {
    // Push buttons in a dialog are auto-default, so without this Enter could press one of them.
    b->setAutoDefault(false);
  }
  // The preview's tool bar is the first row of its layout: the items go
  // before its stretch and exit button.
  if (auto* top = qobject_cast<QBoxLayout*>(layout()->itemAt(0)->layout())) {
    const int at = std::max(0, top->count() - 2);
    // Each insertion at the same index pushes the earlier ones right, so the reverse order here
    // shows as 1, 2, 8. With five items at is 3, and the last two end up behind the new buttons.
    top->insertWidget(at, SpeedButton8);
    top->insertWidget(at, SpeedButton2);
    top->insertWidget(at, SpeedButton1);
  }
  FitMinimumToToolBar();
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(3000);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &QDialog::reject);
  connect(SpeedButton1, &QPushButton::clicked, this, [this] {
    QPrinter printer(QPrinter::HighResolution);
    QPageSetupDialog dialog(&printer, this);
    dialog.exec();
  });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SaveAsText(); });
  connect(SpeedButton8, &QPushButton::clicked, this, [this] { DosView(); });
}

void TReportPreview::showEvent(QShowEvent* event)
{
  TQorPagePreview::showEvent(event);
  // Show events come again whenever the window is shown anew; the flag keeps the title change and
  // the DOS start to the first one.
  if (activated_) {
    return;
  }
  activated_ = true;
  if (!title_.isEmpty()) {
    setWindowTitle(title_);
  }
  if (dosMode_) {
    DosView();
    // The window closes itself about three seconds after its first paint
    // (offscreen there may be no paint: then from the showing).
    Timer1->start();
  }
}

void TReportPreview::paintEvent(QPaintEvent* event)
{
  TQorPagePreview::paintEvent(event);
  // Starting a running timer restarts its countdown, so the first paint begins the three seconds
  // again: painted one second after the showing, the window closes at about four. Later paints
  // must not extend it, hence the flag.
  if (dosMode_ && !painted_) {
    painted_ = true;
    Timer1->start();
  }
}

QString TReportPreview::text() const { return text_ ? text_() : ReportPagesAsText(document()); }

// The system's byte strings: Windows-1251 for the text file, the DOS letters
// of the same text for "dos.txt".
QByteArray TReportPreview::fileBytes(const QString& text) { return WideStringToString(text, 1251); }

// Goes through fileBytes because the DOS conversion works on Windows-1251 bytes, not on the
// Unicode string.
QByteArray TReportPreview::dosBytes(const QString& text) { return WindowsCyrillicLettersToDos(fileBytes(text)); }

// False means either a cancelled choice, which is silent, or a failed write, which has already
// been reported to the user here.
bool TReportPreview::SaveAsText()
{
  auto& chooser = Internal::ReportPreviewImpl::textChooser();
  const QString name =
      chooser ? chooser(this, QStringLiteral("Неозаглавен.txt"))
              : QFileDialog::getSaveFileName(this, QStringLiteral("Запис в текстов файл"),
                                             SaveDialogPath(QStringLiteral("Неозаглавен.txt")),
                                             QStringLiteral("Текстов файл (*.txt);;Всички (*.*)"));
  if (name.isEmpty()) {
    return false;
  }
  setEnabled(false);
  const bool ok = WriteWholeFile(name, fileBytes(text()));
  setEnabled(true);
  if (!ok) {
    MessageDlgQor(QStringLiteral("Възникнала е грешка при опит за писане!"), mtError, mbOK, 0, mrOk);
  }
  return ok;
}

// Works for the button and for the automatic start alike, and reports failures itself. The written
// flag picks the message: still false means the file was not written, true means the file exists
// but the command did not start.
bool TReportPreview::DosView()
{
  // The command gets the file's full path and runs in its folder.
  bool written = false;
  setEnabled(false);
  const QByteArray bytes = dosBytes(text());
  const bool started = dosStarter_ ? dosStarter_(bytes, nullptr, &written) : StartDosPrint(bytes, nullptr, &written);
  setEnabled(true);
  if (started) {
    return true;
  }
  if (!written) {
    MessageDlgQor(QStringLiteral("Възникнала е грешка при опит за писане!"), mtError, mbOK, 0, mrOk);
  } else {
    MessageDlgQor(QStringLiteral("Командата за печат в DOS режим \"") + DosPrintCommandSetting() +
                      QStringLiteral("\" не може да бъде стартирана!"),
                  mtError, mbOK, 0, mrOk);
  }
  return false;
}
