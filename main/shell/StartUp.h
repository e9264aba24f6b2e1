#pragma once
// The start of the program Harvane, from the splash window to the event
// loop: program folder and its database (set up on first start), login (the
// first command-line argument is tried as a password first), working folder
// and company, main window.

#include <QStringList>

class QApplication;

// Courier New, Times New Roman and Arial drawn with the metric-compatible
// Liberation Mono, Serif and Sans.
void SetUpFontSubstitutions();

// Runs the program; Arguments as QCoreApplication::arguments(). Returns the
// exit code (0 also when the login is cancelled).
int RunHarvane(QApplication& app, const QStringList& arguments);
