#pragma once
// Another running copy of the program that sends a company's rows (the send
// helper, send_helper.cpp): Declaration 1 - 2015 rows, or with the folder of
// the appendix 15 library its benefit rows; milliseconds per row of its file
// and those it holds the company's data after a file took its name (-N: it
// is killed as the N-th file takes its name). The milliseconds per row end
// when the test releases the copy.

#include "TestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

class SlowSendingCopy {
public:
  SlowSendingCopy(const QString& companyFolder, const QString& exportFolder, int stepMs, int holdMs,
                  const QString& benefitLibraries = QString())
  {
    p_.setProgram(QStringLiteral(HARVANE_SEND_HELPER));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p_.setProcessEnvironment(env);
    QStringList args{TestSupport::newTempFolder(QStringLiteral("program")), companyFolder, exportFolder,
                     QStringLiteral("S"), QStringLiteral("1"), QString::number(stepMs), QString::number(holdMs)};
    if (!benefitLibraries.isEmpty()) {
      args << benefitLibraries;
    }
    p_.setArguments(args);
    p_.start();
  }
  // Waits until the copy says the line; false when it ended first.
  bool waitFor(const QString& line)
  {
    while (!output_.split(QLatin1Char('\n')).contains(line)) {
      if (!p_.waitForReadyRead(60000))
        return false;
      output_ += QString::fromUtf8(p_.readAllStandardOutput());
    }
    return true;
  }
  // What the copy said so far.
  QString said()
  {
    output_ += QString::fromUtf8(p_.readAllStandardOutput());
    return output_;
  }
  // Tells the copy that the test is done with its slow file: its rows from
  // now on are written without their milliseconds.
  void release()
  {
    p_.write("go\n");
    p_.waitForBytesWritten(10000);
  }
  QString finish()
  {
    p_.waitForFinished(120000);
    return said();
  }

private:
  QProcess p_;
  QString output_;
};
