/*
 * Gives tests a fixed "today" and one reference XML text. The fixture class replaces the clock
 * before each test and clears it afterwards, so dates that default to today can be compared with a
 * constant. The document text takes its dates from serial(), which turns a calendar date into a
 * day count.
 */
#pragma once
// Shared by the appendix 15 tests: the clock pinned at 14.06.2024 and a
// complete version 3 document.

#include "GlobalUClock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QString>

class Pril15Test : public ::testing::Test {
protected:
  void SetUp() override { SetQorNow(QDateTime(QDate(2024, 6, 14), QTime(9, 30))); }
  // Puts a null QDateTime in place of the pinned moment, so the 2024 time does not stay set for a
  // test that runs later in the same process.
  void TearDown() override { SetQorNow(QDateTime()); }
};

// Serial day numbers of the dates the fixtures use.
inline QString serial(int y, int m, int d) { return QString::number(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

// A version 3 document with every value filled in and three work-day rows
// (the second without work hours).
inline QString fullVersion3()
{
  // Attribute order and spelling matter, because the round-trip test compares written output with
  // this text character by character. The placeholders become day counts, for example 28.10.2019
  // becomes 43766.
  return QStringLiteral("<Prilojenie15 Version=\"3\">"
                        "<BL No=\"Ж20190000123\" FromDate=\"%1\" VhNo=\"ВХ-77\" VhDateChecked=\"True\" VhDate=\"%2\" "
                        "BrPril=\"2\" PorNomer=\"1\" rbEGN=\"True\" rbLN4=\"False\" EGN=\"8001011234\" KodVO=\"01\"/>"
                        "<DanniOt EIK=\"121000015\"/>"
                        "<T1 rb1a_yes=\"True\" rb1a_no=\"False\" bDateChecked=\"True\" bDate=\"%3\" rb1b_yes=\"False\" "
                        "rb1b_no=\"True\" vDateChecked=\"False\" vDate=\"%4\" rb1v_yes=\"False\" rb1v_no=\"False\"/>"
                        "<T2 DateChecked=\"True\" Date=\"%5\"/>"
                        "<T3 DateChecked=\"False\" Date=\"%6\"/>"
                        "<T4><Row Mesec=\"10\" Godina=\"2019\" OtDen=\"28\" DoDen=\"31\" WorkDay=\"4\" WorkHour=\"32\" "
                        "DnRabVr=\"8\"/><Row Mesec=\"11\" Godina=\"2019\" OtDen=\"1\" DoDen=\"7\" WorkDay=\"5\" "
                        "DnRabVr=\"8\"/><Row Mesec=\"12\" Godina=\"2019\" OtDen=\"2\" DoDen=\"3\" WorkDay=\"2\" "
                        "WorkHour=\"16\" DnRabVr=\"8\"/></T4>"
                        "<T5 DateChecked=\"True\" Date=\"%7\" ZapNo=\"З-15\" DateZapChecked=\"True\" DateZap=\"%8\" "
                        "Srednodnevno=\"True\" Srednochasovo=\"False\" Vuzn=\"45.50\"/>"
                        "<DlLice FirstName=\"Мария\" LastName=\"Петрова\" Position=\"Главен счетоводител\"/>"
                        "</Prilojenie15>")
      .arg(serial(2019, 10, 28), serial(2019, 11, 7), serial(2019, 5, 1), serial(2020, 1, 1), serial(2019, 12, 31),
           serial(2019, 12, 1), serial(2019, 11, 20), serial(2019, 11, 18));
}
