#pragma once
// Answers the choice form of the Menu and GoToBM steps ("MenuChoiceForm")
// each time it is shown, from a script: a choice's caption checks it and
// confirms with "Продължи"; an empty entry cancels. Every showing is recorded
// as "<title>: <caption> | <caption> ...". A form shown past the script is
// cancelled and fails the test.
//
// The libraries the steps reach: the real libGravik.so of the program folder
// and the runner's stand-in Wenlo, linked into a folder of the test's own
// that becomes the library folder for the test.

#include "ExportFuncU.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

namespace MenuChoiceScriptTest {

class ChoiceScript : public QObject {
public:
  explicit ChoiceScript(QStringList answers = {}) : answers_(std::move(answers)) { qApp->installEventFilter(this); }
  ~ChoiceScript() override
  {
    qApp->removeEventFilter(this);
    EXPECT_TRUE(answers_.isEmpty()) << "unused answers: " << answers_.join(QLatin1Char(',')).toStdString();
  }
  QStringList shown;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("MenuChoiceForm"))
      if (auto* form = qobject_cast<QDialog*>(watched)) {
        QPointer<QDialog> guarded(form);
        QTimer::singleShot(0, this, [this, guarded] {
          if (guarded && guarded->isVisible())
            answer(guarded.data());
        });
      }
    return false;
  }

private:
  void answer(QDialog* form)
  {
    QStringList captions;
    const QList<QRadioButton*> buttons = form->findChildren<QRadioButton*>();
    for (const QRadioButton* b : buttons)
      captions << b->text();
    shown << form->windowTitle() + QStringLiteral(": ") + captions.join(QStringLiteral(" | "));
    if (answers_.isEmpty()) {
      ADD_FAILURE() << "choice form shown past the script";
      form->reject();
      return;
    }
    const QString pick = answers_.takeFirst();
    if (pick.isEmpty()) {
      form->reject();
      return;
    }
    for (QRadioButton* b : buttons)
      if (b->text() == pick) {
        b->setChecked(true);
        form->findChild<QAbstractButton*>(QStringLiteral("btnOK"))->click();
        return;
      }
    ADD_FAILURE() << "no choice " << pick.toStdString();
    form->reject();
  }
  QStringList answers_;
};

class MenuLibraries {
public:
  MenuLibraries()
  {
    const QString folder = TestSupport::newTempFolder(QStringLiteral("libs"));
    EXPECT_TRUE(QFile::link(LibraryFilePath(QStringLiteral("Gravik.dll")), folder + QStringLiteral("/libGravik.so")));
    EXPECT_TRUE(QFile::link(QStringLiteral(HARVANE_TESTLIB_DIR "/libWenlo.so"), folder + QStringLiteral("/libWenlo.so")));
    SetLibraryFolder(folder);
    void* calls = nullptr;
    EXPECT_TRUE(FindDllFunction(QStringLiteral("Wenlo.dll"), "TestLibCalls", calls));
    calls_ = reinterpret_cast<QStringList* (*)()>(calls);
    if (calls_)
      calls_()->clear();
  }
  ~MenuLibraries() { SetLibraryFolder(QString()); }
  MenuLibraries(const MenuLibraries&) = delete;
  MenuLibraries& operator=(const MenuLibraries&) = delete;

  QStringList calls() const { return calls_ ? *calls_() : QStringList{}; }
  template <typename F>
  F* gravik(const char* name) const
  {
    F* proc = nullptr;
    EXPECT_TRUE(FindDllFunction(QStringLiteral("Gravik.dll"), name, proc));
    return proc;
  }

private:
  QStringList* (*calls_)() = nullptr;
};

} // namespace MenuChoiceScriptTest
