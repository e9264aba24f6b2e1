#pragma once
// The text file of a report: one line per report row, the visible fields
// written one after another in the form the report's Tunes set (Kind,
// BeginRow, EndRow, TextSeparator, WithSeparators, FixedLength, ZeroFill,
// NoDecimalSeparator, ReplaceDotWithComma, UpperCase), with an optional
// begin row and end row that may hold the row functions
//   COUNT(<ignored>,<length>,<alignment>)   the number of report rows
//   SUM(<field>,<length>,<alignment>)       the sum of a numeric field
//   DATE(<format>,<length>,<alignment>)     today in the format
//   CHR(<code>)                             the character of that code
// (alignment 0 left, 1 centred, 2 right; length 0 no fill; a value longer
// than its length is never cut).
//
// The lines are kept as text; the DOS letters of Kind are applied when they
// are turned into bytes (TextFileLineBytes), so no letter is lost on the way.
// The file is written whole (a temporary file renamed over the target) or
// not at all.
#include "vaziruv_global.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

class DataSet;
class QWidget;
class TSprDescription;
class TSprTunes;

class VAZIRUV_EXPORT TParamAnalyze {
public:
  enum Function { Count = 0, Sum = 1, Date = 2, Chr = 3 };
  struct Arguments {
    QString first;
    int length = 0;
    int alignment = 2;
  };

  QChar PadChar = QLatin1Char(' ');
  bool NoDecimalSeparator = false;
  bool ZeroFill = false;
  bool ReplaceDotWithComma = false;

  // The arguments of COUNT, SUM and DATE: the alignment after the last ",",
  // the length after the one before (or the whole rest), the rest the first
  // argument. A bad alignment shows "Подадения параметър за подравняване не
  // е коректен!" and counts as 2, a bad length "Подадения параметър за
  // държина на низа не е коректен!" and counts as 0.
  static Arguments ParseArguments(const QString& text);
  // The text filled with the pad character up to length as the alignment
  // says; a negative alignment leaves it as it is.
  QString FitText(const QString& text, int length, int alignment) const;
  QString PadText(const QString& text, int count, int alignment) const;
  // The value of one call; dataSet may be null ("Необходимо е да съществува
  // DataSet!" for COUNT and SUM). CHR of no integer raises EQorException.
  QString Evaluate(const QString& arguments, Function function, DataSet* dataSet);
  QString CountText(const Arguments& a, DataSet* dataSet) const;
  QString SumText(const Arguments& a, DataSet* dataSet);
  QString DateText(const Arguments& a) const;
};

// The row text with every row function replaced (COUNT first, then SUM,
// DATE and CHR); empty when the data set has no rows. The data set ends on
// its first row.
VAZIRUV_EXPORT QString ExpandRowFunctions(const QString& rowText, DataSet& dataSet, const TSprDescription& description);
// Appends the text-file lines of the report's rows to lines. The data set's
// controls are off meanwhile and it is back on its row afterwards.
VAZIRUV_EXPORT void BuildTextFileLines(DataSet& dataSet, const TSprDescription& description, QStringList& lines);
// The bytes of a line: the DOS letters (WinToDosLetters) when the Tunes have
// Kind, else Windows-1251.
VAZIRUV_EXPORT QByteArray TextFileLineBytes(const QString& line, const TSprTunes& tunes);
// The file's bytes: each line followed by CR LF, or with RemoveAutoNewLine
// the lines one after another.
VAZIRUV_EXPORT QByteArray TextFileBytes(const QStringList& lines, const TSprTunes& tunes);
// Writes the bytes whole into path (a temporary file renamed over it); false
// with the reason when it could not be written (the old file stays).
VAZIRUV_EXPORT bool WriteTextFileWhole(const QString& path, const QByteArray& bytes, QString* error);

// The file the text file goes to when the Tunes have no StoredPath: the save
// dialog ("Text Files(*.txt)|*.txt|All Files(*.*)|*.*") preset with the
// given path; empty when cancelled. Tests and walks put their own chooser.
using TextFileNameChooser = std::function<QString(QWidget* parent, const QString& preset)>;
VAZIRUV_EXPORT void SetTextFileNameChooser(TextFileNameChooser chooser);

// The text-file output of the result window: builds the lines, picks the
// file (StoredPath: TextFilePath itself, else the chooser), asks "Файлът
// \"<path>\" съществува! Да бъде ли презаписан?" before replacing a file and
// writes it; a write error shows "Възникнала грешка при запис на фаил
// :\r\"<message>\"". The path written, or empty.
VAZIRUV_EXPORT QString DeliverTextFile(DataSet& dataSet, const TSprDescription& description, QWidget* parent);
