#pragma once
// The filling of an RTF blank: one filled copy of the blank per record.
//
// A blank is a rich-text document whose plain text holds placeholders in
// braces; TRepDogBlank fills a work copy of it for the current record of the
// record data set:
//   "{FirmaName}", "{$y$temDate}", "{Period_Date_From}", "{Period_Date_To}",
//   "{Parameters}"            the fixed values of the run
//   {F} {F[args]}             the value of the visible field F
//   {WRD.F[args]}             small-integer, integer and float fields in words
//   {DD.F} {DM.F} {DY.F} {DML.F} {DF.F[..;..;pattern]}
//                             date and date-time fields: day, month, year,
//                             the long month name, the date by a pattern
//   {T.name} {T.name[file]}   a named table as a text table; with a
//                             description file the result of that report over
//                             the table ("FORACC" in the placeholder: its
//                             text-file lines)
//   {RowsInPage.n}            a line break, and empty lines appended so the
//                             copy fills its page of n lines (none for n
//                             below 1 or above kBlankLimit)
//   {E}                       the visible field E of the employer data set
// A name matches only followed by "}" or "["; letter case counts. [args] is
// width;alignment;text1;text2 (text after a fourth ";" is dropped).
//
// Every placeholder is found in the plain text of the work copy and replaced
// through a selection, so the value takes the placeholder's character format.
// Text inserted by a replacement is never searched again, so a value that
// holds a placeholder cannot make a run loop.

#include "ReportRun.h"
#include "vaziruv_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class DataSet;
class Field;
class QTextDocument;
class TSprDescription;

// Named tables of a blank, in order (name, data set; not owned).
using BlankTables = QList<std::pair<QString, DataSet*>>;

// The six fixed values of a run, in this order.
enum BlankFixedValue { bfFirmName = 0, bfToday, bfFromDate, bfToDate, bfUnused, bfParameters, bfCount };

// The kinds of a field placeholder.
enum class BlankValueKind { Plain = 0, Words, Day, Month, Year, MonthName, FormattedDate };

// The arguments of a placeholder: width;alignment;text1;text2.
struct BlankPlaceholderArgs {
  QString width;
  QString alignment;
  QString text1;
  QString text2;
};
// Splits the text between the brackets at ";" into at most four parts.
VAZIRUV_EXPORT BlankPlaceholderArgs SplitPlaceholderArgs(const QString& args);

// The widest value and the longest page a placeholder can ask for: the
// library's text outputs cut their filling from 2047 blanks, and a larger
// number in a blank is a slip that must not fill the memory.
inline constexpr int kBlankLimit = 2047;

// Width and alignment of a value: width a whole number of characters
// (missing, 0 or not a number: the value's length); alignment "0" left, "1"
// centre, "2" right by its first character, the value trimmed first; any
// other alignment pads on the right untrimmed. A longer value is cut to the
// width; centring puts (width - length) div 2 blanks on each side. A width
// above kBlankLimit counts as kBlankLimit.
VAZIRUV_EXPORT QString AlignToWidth(const QString& value, const QString& width, const QString& alignment);

// The text padded on the left with blanks to displayWidth - 1 characters.
VAZIRUV_EXPORT QString PadToDisplayWidth(const QString& text, int displayWidth);

// The text of a field for a placeholder kind (text1, text2: the amount's
// texts in words, text1 the date pattern).
VAZIRUV_EXPORT QString BlankValueText(const Field& field, BlankValueKind kind, const QString& text1 = QString(),
                                      const QString& text2 = QString());

// The text-file lines of a report description's result (the "FORACC" table
// placeholders); an empty function leaves such placeholders unfilled.
using BlankTextFileLines = std::function<QStringList(TSprDescription& description)>;
VAZIRUV_EXPORT void SetBlankTextFileLines(BlankTextFileLines lines);

// Fills copies of a blank; a TRepDog, so a table placeholder with a
// description file runs that report over its table.
class VAZIRUV_EXPORT TRepDogBlank : public TRepDog {
public:
  // source: the blank; records: the record data set; tables may be null;
  // fixed: the six fixed values (missing ones are empty). None is owned.
  TRepDogBlank(const QTextDocument& source, DataSet& records, const BlankTables* tables, QStringList fixed);
  ~TRepDogBlank();
  TRepDogBlank(const TRepDogBlank&) = delete;
  TRepDogBlank& operator=(const TRepDogBlank&) = delete;

  // The employer data set whose visible fields fill "{E}" (may be null).
  void SetEmployer(DataSet* employer) { employer_ = employer; }

  // A fresh copy of the blank filled from the current record: the work copy.
  void FillCurrentRecord();
  QTextDocument& WorkCopy() { return *work_; }

  // The replacements of one copy, in the blank's order.
  void FillRecord();
  // Every occurrence of text by newText; only the first occurrence, one
  // trailing line break of newText dropped.
  void ReplaceAll(const QString& text, const QString& newText);
  void ReplaceFirst(const QString& text, const QString& newText);
  void ReplaceFieldPlaceholders(const QString& prefix, const Field& field, BlankValueKind kind);
  void FillTablePlaceholders(const QString& prefix, DataSet& table);
  // Raises EConvertError for a marker whose number is not a whole number.
  void FillRowsInPage();

private:
  QString plain() const;
  // Replaces [from, to) of the work copy by text in the format of the
  // character at formatAt (at from when negative).
  void replaceRange(int from, int to, const QString& text, int formatAt = -1);
  // The line holding position at: its start and end in the plain text.
  std::pair<int, int> lineAround(const QString& text, int at) const;
  QStringList renderTable(DataSet& table, const QString& file, bool forAccount, bool* handled);

  const QTextDocument& source_;
  DataSet& records_;
  const BlankTables* tables_;
  QStringList fixed_;
  QString sourcePlain_;
  DataSet* employer_ = nullptr;
  std::unique_ptr<QTextDocument> work_;
  // The work copy's plain text while it is unchanged.
  mutable QString plain_;
  mutable bool plainValid_ = false;
};
