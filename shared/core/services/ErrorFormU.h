#pragma once
// The error box (TErrorForm) and the layout it shares with the warning box
// (TMessageDetailsForm, see WarningFormU.h): the message with a picture, a
// link that shows or hides the details memo, OK and a flat copy button.
//
// The form sizes itself when shown: as wide as the message needs within 55 %
// of the screen, never narrower than its minimum; the details panel and its
// link only when there are details. Enter or Escape closes it.

#include "corvex_global.h"

#include <QDialog>
#include <QString>

#include <exception>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TQorLinkLabel;

// The text the copy button puts on the clipboard: prefix + caption + ":" CR LF
// CR LF + message + CR LF CR LF + "Детайли:" CR LF + details.
CORVEX_EXPORT QString DetailsBoxClipboardText(const QString& prefix, const QString& caption, const QString& message,
                                              const QString& details);

class CORVEX_EXPORT TMessageDetailsForm : public QDialog {
  Q_OBJECT
public:
  enum Kind { ErrorKind, WarningKind };
  TMessageDetailsForm(Kind kind, QWidget* owner, const QString& message, const QString& details);

  QString message() const;
  QString details() const;
  bool detailsShown() const;
  // The text the copy button writes.
  QString clipboardText() const;

  // Shows or hides the details and fixes the heights (also on a link click).
  void ApplyDetailsVisualChanges();
  void QorLinkLabel1Click();
  void TntSpeedButton4Click();

  static constexpr int TopMinHeight = 65;
  static constexpr int BottomHeight = 37;
  static constexpr int MemoHeight = 63;
  static constexpr int LinkStripHeight = 20;
  static constexpr int LabelLeft = 47;
  static constexpr int LabelTop = 16;
  static constexpr int MinWidth = 442;
  static constexpr int MinHeight = 130;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormShow();
  void layoutPanels();

  Kind kind_;
  QFrame* pnlTop_;
  QLabel* image_;
  QLabel* label_;
  QFrame* pnlLinkLabel_;
  TQorLinkLabel* link_;
  QFrame* pnlMemo_;
  QPlainTextEdit* memo_;
  QFrame* pnlBottom_;
  QPushButton* btnOK_;
  QToolButton* copyButton_;
  bool detailsShown_ = false;
};

class CORVEX_EXPORT TErrorForm : public TMessageDetailsForm {
  Q_OBJECT
public:
  TErrorForm(QWidget* owner, const QString& message, const QString& details);

  // The error box without a log entry (the free functions ShowErrorMsg and
  // ShowExceptionMsg log first): caption = the application's title, shown
  // modally, freed.
  static void ShowErrorMsg(const QString& message, const QString& details);
  static void ShowExceptionMsg(const QString& text, const std::exception& e);
};
