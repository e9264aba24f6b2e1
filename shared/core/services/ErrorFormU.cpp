/*
 * Builds a modal message box from stacked panels that are placed by hand, without layouts. The
 * constructor creates the widgets; the final size is worked out when the box is shown: first the
 * width the message needs, then the height of the top panel, then the total with or without the
 * details. The link flips one flag and repeats the height step, and a resize places the panels
 * again. The texts live in the label and the memo, and the copy button reads them back from there.
 */
#include "ErrorFormU.h"

#include "GlobalUMessages.h"
#include "QorLinkLabel.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace Internal::ErrorFormU {
QFrame* panel(QWidget* parent, const char* name)
{
  auto* p = new QFrame(parent);
  p->setObjectName(QString::fromLatin1(name));
  return p;
}

// Falls back to the primary screen and then to a fixed area, so the size computation has a
// rectangle to work with even when no screen is known.
QRect screenGeometry(const QWidget* w)
{
  const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
} // namespace Internal::ErrorFormU

QString DetailsBoxClipboardText(const QString& prefix, const QString& caption, const QString& message,
                                const QString& details)
{
  const QString crlf = QStringLiteral("\r\n");
  return prefix + caption + QLatin1Char(':') + crlf + crlf + message + crlf + crlf + QStringLiteral("Детайли:") + crlf
         + details;
}

TMessageDetailsForm::TMessageDetailsForm(Kind kind, QWidget* owner, const QString& message, const QString& details)
    : QDialog(owner), kind_(kind)
{
  using Internal::ErrorFormU::panel;
  const bool error = kind == ErrorKind;
  setObjectName(error ? QStringLiteral("ErrorForm") : QStringLiteral("WarningForm"));
  setWindowTitle(QApplication::applicationDisplayName());
  setProperty("helpContext", 20209);
  MarkMessageWindow(this);
  QFont f(QStringLiteral("Microsoft Sans Serif"));
  f.setPointSize(8);
  setFont(f);
  setMinimumSize(MinWidth, MinHeight);
  resize(MinWidth, 165);

  pnlTop_ = panel(this, "pnlTop");
  image_ = new QLabel(pnlTop_);
  image_->setObjectName(QStringLiteral("Image2"));
  image_->setGeometry(9, 5, 32, 32);
  image_->setPixmap(style()
                        ->standardIcon(error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning)
                        .pixmap(32, 32));
  label_ = new QLabel(message, pnlTop_);
  // The message may hold outside text (a server's answer, a file name):
  // never read as markup.
  label_->setTextFormat(Qt::PlainText);
  label_->setObjectName(error ? QStringLiteral("LabelError") : QStringLiteral("LabelWarning"));
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label_->move(LabelLeft, LabelTop);
  pnlLinkLabel_ = panel(pnlTop_, "pnlLinkLabel");
  link_ = new TQorLinkLabel(pnlLinkLabel_);
  link_->setObjectName(QStringLiteral("QorLinkLabel1"));
  link_->setGoToWebPage(false);
  link_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPointSize(8);
  link_->setFont(tahoma);
  connect(link_, &TQorLinkLabel::clicked, this, &TMessageDetailsForm::QorLinkLabel1Click);

  pnlMemo_ = panel(this, "PnlMemo");
  memo_ = new QPlainTextEdit(details, pnlMemo_);
  memo_->setObjectName(QStringLiteral("MemoDetails"));
  memo_->setReadOnly(true);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setBackgroundRole(QPalette::Button);
  // Keys pressed while the memo has the focus reach the memo and not the form; the filter lets the
  // form see them first.
  memo_->installEventFilter(this);

  pnlBottom_ = panel(this, "pnlBottom");
  btnOK_ = new QPushButton(QStringLiteral("OK"), pnlBottom_);
  btnOK_->setObjectName(error ? QStringLiteral("btnOK") : QStringLiteral("TntSpeedButton1"));
  btnOK_->resize(75, 25);
  btnOK_->setDefault(true);
  connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
  copyButton_ = new QToolButton(pnlBottom_);
  copyButton_->setObjectName(QStringLiteral("TntSpeedButton4"));
  copyButton_->setAutoRaise(true);
  copyButton_->resize(25, 25);
  copyButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  copyButton_->setToolTip(error ? QStringLiteral("Копирай съобщението за грешка в клипборда")
                                : QStringLiteral("Копирай съобщението за предупреждение в клипборда"));
  connect(copyButton_, &QToolButton::clicked, this, &TMessageDetailsForm::TntSpeedButton4Click);
}

QString TMessageDetailsForm::message() const { return label_->text(); }
QString TMessageDetailsForm::details() const { return memo_->toPlainText(); }
bool TMessageDetailsForm::detailsShown() const { return detailsShown_; }

// Takes the details from the memo whether or not it is visible, so hiding them does not shorten
// the copied text.
QString TMessageDetailsForm::clipboardText() const
{
  const QString prefix = kind_ == ErrorKind ? QStringLiteral("Грешка в ") : QStringLiteral("Предупреждение в ");
  return DetailsBoxClipboardText(prefix, windowTitle(), message(), details());
}

void TMessageDetailsForm::showEvent(QShowEvent* event)
{
  // Sizing runs before the base class handles the event. It runs on each show event, so details
  // hidden through the link are open again after the form is shown anew.
  FormShow();
  QDialog::showEvent(event);
}

void TMessageDetailsForm::FormShow()
{
  // Width: what the message needs, within 55 % of the screen, at least the minimum.
  const QRect screen = Internal::ErrorFormU::screenGeometry(this);
  // Without wrapping, the label's size hint is the width of its longest line, which is what the
  // message would like to have.
  label_->setWordWrap(false);
  label_->adjustSize();
  // On a screen 1920 wide the cap is 1056. A label of 600 asks for 600 + 47 + 10 = 657 and gets
  // it, one of 2000 gets 1056, and one of 200 asks for 257 and is raised to the minimum of 442.
  const int wanted = std::min(screen.width() * 55 / 100, label_->width() + LabelLeft + 10);
  const int clientWidth = std::max(minimumWidth(), wanted);
  setMinimumWidth(clientWidth);
  resize(clientWidth, height());
  // The message wraps within the width left of the picture.
  const int labelWidth = clientWidth - LabelLeft - 10;
  label_->setWordWrap(true);
  label_->setMaximumWidth(labelWidth);
  // The label takes the whole width it wraps in, so the height computed for
  // that width holds every line (a narrower word-wrap hint cut the text).
  label_->resize(labelWidth, label_->heightForWidth(labelWidth));
  // Text 13 high needs 16 + 13 + 20 = 49 and gets the least height of 65; text 60 high makes the
  // panel 96.
  pnlTop_->setFixedHeight(std::max(TopMinHeight, LabelTop + label_->height() + LinkStripHeight));
  detailsShown_ = !details().isEmpty();
  link_->setVisible(detailsShown_);
  pnlLinkLabel_->setVisible(detailsShown_);
  // Adds up the form's height from the top panel's height and detailsShown_, so both must be set
  // by now.
  ApplyDetailsVisualChanges();
  // Centred last, because the frame's size is not settled before the height is.
  const QRect frame = frameGeometry();
  move(screen.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

// Makes the height the sum of the visible panels and fixes that sum as the minimum. With a top
// panel of 65 this gives 65 + 37 = 102 without details and 165 with them.
void TMessageDetailsForm::ApplyDetailsVisualChanges()
{
  // The old minimum has to go first, or resize could not make the form lower when the details are
  // hidden.
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  pnlMemo_->setVisible(detailsShown_);
  int h = pnlTop_->height() + BottomHeight;
  if (detailsShown_) {
    h += MemoHeight;
    link_->setText(QStringLiteral("Скрий детайли <<"));
  } else {
    link_->setText(QStringLiteral("Покажи детайли >>"));
  }
  resize(width(), h);
  setMinimumHeight(h);
  // A resize to the same size sends no resize event, so the panels are placed here too.
  layoutPanels();
}

void TMessageDetailsForm::QorLinkLabel1Click()
{
  detailsShown_ = !detailsShown_;
  ApplyDetailsVisualChanges();
}

void TMessageDetailsForm::TntSpeedButton4Click() { CopyWideStringToClipBoard(clipboardText()); }

void TMessageDetailsForm::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  layoutPanels();
}

// The top panel keeps its height and the bottom one sticks to the lower edge; the memo takes what
// lies between, so height added by the user goes to the details.
void TMessageDetailsForm::layoutPanels()
{
  const int w = width();
  const int h = height();
  pnlTop_->setGeometry(0, 0, w, pnlTop_->height());
  pnlLinkLabel_->setGeometry(0, pnlTop_->height() - LinkStripHeight, w, LinkStripHeight);
  link_->setGeometry(0, 0, w - 10, LinkStripHeight);
  pnlBottom_->setGeometry(0, h - BottomHeight, w, BottomHeight);
  // The clamp keeps the memo's height from going negative while the form is lower than the other
  // two panels together.
  pnlMemo_->setGeometry(0, pnlTop_->height(), w, std::max(0, h - pnlTop_->height() - BottomHeight));
  memo_->setGeometry(pnlMemo_->rect().adjusted(4, 0, -4, 0));
  btnOK_->move((w - btnOK_->width()) / 2, 6);
  copyButton_->move(w - copyButton_->width() - 4, 6);
}

// QDialog would answer Escape with reject; here it accepts as Enter does, so these keys give the
// same dialog result as the OK button.
void TMessageDetailsForm::keyPressEvent(QKeyEvent* event)
{
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Escape: accept(); return;
  default: QDialog::keyPressEvent(event);
  }
}

bool TMessageDetailsForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == memo_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      accept();
      // Returning true stops the key here, so the memo does not handle it after the form has
      // closed.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

TErrorForm::TErrorForm(QWidget* owner, const QString& message, const QString& details)
    : TMessageDetailsForm(ErrorKind, owner, message, details)
{
}

void TErrorForm::ShowErrorMsg(const QString& message, const QString& details)
{
  // The form lives on the stack: exec returns when the box is closed, and the form is destroyed
  // right after. Without an active window it has no owner.
  TErrorForm form(QApplication::activeWindow(), message, details);
  form.exec();
}

void TErrorForm::ShowExceptionMsg(const QString& text, const std::exception& e)
{
  ShowErrorMsg(text, QString::fromUtf8(e.what()));
}
