#pragma once
// The two pages of the protocol exports, drawn through the page layer: the
// protocol with its power of attorney, and the declaration 6 sheet over the
// picture of its blank.

#include "meridel_global.h"

#include "QorPage.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

// One person's identity data (a frame of the person data dialog).
struct MERIDEL_EXPORT TPersonData {
  QString Name;
  QString EGN;
  QString Citizen;
  QString Address;
  QString LKNomer;
  QDate LKDate; // invalid: no date entered (nothing printed)
  QString LKpublished;
  bool operator==(const TPersonData&) const = default;
};

// What the protocol page prints.
struct MERIDEL_EXPORT TProtocolData {
  // The two authorising persons and the authorised one.
  std::array<TPersonData, 3> persons;
  // The Declaration 1, 3 and 6 counts as the dialog's edits hold them.
  std::array<QString, 3> counts;
  // The parameter list of the call (items 1, 2, 3 and 7 are printed).
  QStringList params;
  // The employer row's Upravitel, SOsigEGN and Bulstat.
  QString upravitel;
  QString sosigEGN;
  QString bulstat;
};

// Item i of a list; empty when the list is shorter.
MERIDEL_EXPORT QString ParamAt(const QStringList& list, int i);

// The message for a year of the data that is not a whole number.
MERIDEL_EXPORT QString InvalidYearMessage(const QString& year);

// The year of the data (item 1) as a number; EQorException with
// InvalidYearMessage when it is not a whole number.
MERIDEL_EXPORT int ProtocolYear(const QStringList& params);

// Draws the protocol page on the canvas's current page.
MERIDEL_EXPORT void DrawProtocolPage(QorPageCanvas& canvas, const TProtocolData& data);

// The fields of a sheet line: count fields split at ",", the last one all
// that remains; missing ones empty. Index 0 is unused (fields count from 1).
MERIDEL_EXPORT QStringList SheetFields(const QString& line, int count);

// The picture of the appendix 4 blank (JPEG bytes, 806 x 471 pixels).
MERIDEL_EXPORT QByteArray Declr6BlankJpeg();

// Draws the declaration 6 sheet on the canvas's current page: line 0 the
// employer, every further line one payment group.
MERIDEL_EXPORT void DrawDeclr6Sheet(QorPageCanvas& canvas, const QStringList& lines);
