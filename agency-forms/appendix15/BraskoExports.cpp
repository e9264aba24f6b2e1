// The exports: thin shims over the library's classes; nothing thrown leaves them.
#include "BraskoExports.h"

#include "GlobalUMessages.h"
#include "Pril15Record.h"
#include "Prilojenie15Form.h"

int PrintPrilojenie15(const QString& baseXml, QString& xml)
{
  try {
    return ShowPrilojenie15(baseXml, xml);
  } catch (const std::exception& e) {
    // Showing the message can itself throw, so it has its own catch-all; either way control
    // reaches the final return of 0.
    try {
      ShowExceptionMsg(e);
    } catch (...) {
    }
  } catch (...) {
  }
  return 0;
}

bool Pril15ToDravo(const QString& xml, QString& line)
{
  try {
    QString record;
    // The record is built in a local, so line is assigned only once Pril15RecordOf has returned.
    const bool ok = Pril15RecordOf(xml, record);
    line = record;
    return ok;
  } catch (...) {
    // A failed call must not leave the caller's previous text in line.
    line.clear();
    return false;
  }
}

bool DravoToPril15(const QString& line, QString& xml)
{
  try {
    xml = Pril15DocumentOfLine(line);
    return true;
  } catch (...) {
    return false;
  }
}
