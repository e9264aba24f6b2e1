#pragma once
// Reads and closes every page preview shown while it lives: the texts of
// each preview's first page and whether that page is landscape.

#include "QorPagePreview.h"

#include <QApplication>
#include <QList>
#include <QStringList>
#include <QTimer>

class PreviewGrabber {
public:
  PreviewGrabber()
  {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* preview = qobject_cast<TQorPagePreview*>(w);
        if (!preview || !preview->isVisible())
          continue;
        QStringList texts;
        for (const QorPageOp& op : preview->document().pages.first().texts())
          texts << op.text;
        shown << texts;
        landscape << (preview->document().pages.first().size.width() > preview->document().pages.first().size.height());
        preview->close();
      }
    });
    timer_.start(50);
  }
  QList<QStringList> shown;
  QList<bool> landscape;

private:
  QTimer timer_;
};
