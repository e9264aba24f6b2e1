#pragma once
// TQorLinkLabel: a label that looks and acts like a web link. Blue; under the
// mouse underlined and in LinkColor (the two colours swap while hovering);
// a click opens WebPage (or the caption when WebPage is blank) through the
// open-URL function, then emits clicked().
//
// Opening goes through a replaceable function (SetLinkLabelOpenUrlFunction)
// so tests never reach the desktop. The main program's older build of the
// label behaves the same, so there is one build.

#include "corvex_global.h"

#include <QColor>
#include <QLabel>

#include <functional>

// Opens an address with the desktop; returns false on failure (ignored by the label).
using TOpenUrlFunction = std::function<bool(const QString& address)>;
// Replaces the open-URL function; an empty function restores the desktop's.
// Returns the previous one.
CORVEX_EXPORT TOpenUrlFunction SetLinkLabelOpenUrlFunction(TOpenUrlFunction function);

class CORVEX_EXPORT TQorLinkLabel : public QLabel {
  Q_OBJECT
public:
  explicit TQorLinkLabel(QWidget* parent = nullptr);

  QColor GetLinkColor() const { return linkColor_; }
  void SetLinkColor(const QColor& color) { linkColor_ = color; }
  QString WebPage() const { return webPage_; }
  void setWebPage(const QString& address) { webPage_ = address; }
  bool GoToWebPage() const { return goToWebPage_; }
  void setGoToWebPage(bool on) { goToWebPage_ = on; }
  bool hovering() const { return hovering_; }
  QColor fontColor() const;

  // The address a click opens.
  QString address() const;

  void CMMouseEnter();
  void CMMouseLeave();
  void Click();

signals:
  void clicked();

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void setFontColor(const QColor& color);

  QColor linkColor_;
  QString webPage_;
  bool goToWebPage_ = true;
  bool hovering_ = false;
  bool wasUnderlined_ = false;
};
