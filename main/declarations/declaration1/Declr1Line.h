#pragma once
// The line of Declaration 1 (up to 2014) in the agency's file "Empl2000.txt",
// in both directions.
//
// MakeDeclr1Line: the comma-separated record of one DravoBasic row, 72
// fields before 2003, 80 from 2003, 95 from 2005 and 97 from 2007 (by the
// row's Gody); amounts with one decimal before 2002 and two from then on
// (the DOO rates with three from 2006); names and places upper-cased; the
// employer's and the fund's BULSTAT from ExportEmployerBulstat and
// ExportFundBulstat; the whole line converted to the agency's DOS page
// (without line end). A VOsiguren of 2003 and later that is not a whole
// number, a text the line cannot carry or an amount wider than its field
// refuses the row (AgencyValueRefused).
//
// ParseDeclr1Line: the import's line parser of kind 1 (already converted to
// Windows-1251): appends and posts one row, restoring the capitals of names
// and places, turning zero amounts and days into empty fields; raises on a
// year, whole number or amount that is not one.

#include "AgencyFileWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

class DataSet;
class ImportTable;

inline constexpr char kDeclr1FileName[] = "Empl2000.txt";

QByteArray MakeDeclr1Line(const DataSet& row);

// The amounts of the line of a row of Year with their widths fixed(Precision,
// Digits), in line order: the line writes each with this width, refusing one
// that does not fit (AgencyAmountFits), and the check lists those
// (Declr1WideAmounts).
struct Declr1AmountField {
  const char* name;
  int precision;
  int digits;
};
QList<Declr1AmountField> Declr1AmountFields(int year);
QList<AgencyWideAmount> Declr1WideAmounts(const DataSet& row);
void ParseDeclr1Line(const QString& line, ImportTable& table);

// The capitals of the parser: every letter after a blank (and after a dash
// when DashStartsWord) or at the start upper, every other letter lower;
// Latin letters and Cyrillic А-я only.
QString CapitaliseDeclr1Words(const QString& text, bool dashStartsWord);
