#pragma once
// The application object of the program Harvane: every error that reaches
// the event loop, from any window (modal or not), goes to the error box and
// the window that raised it stays open; the program goes on.

#include <QApplication>

#include <functional>

// Delivers one event through Deliver; an error it raises goes to the error
// box (an abort passes silently) and the answer is false.
bool DeliverWithErrorBox(const std::function<bool()>& deliver);

class HarvaneApplication : public QApplication {
  Q_OBJECT
public:
  HarvaneApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
