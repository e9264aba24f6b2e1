/*
 * Small helpers for report text: rounding by step or display format, amounts in words, line
 * spacing, portable paths, font flags and a value prompt. Most are independent, but the format
 * functions turn a format into a numeric step with readNumber and pass it to RoundToMultiple, and
 * the two path functions share ProgramFolder and one marker. The state kept between calls is the
 * replaceable prompt function, while IndentLines also reads the call context.
 */
#include "ReportTextHelpers.h"

#include "DataSet.h"
#include "GlobalUMessages.h"
#include "GlobalUNumbers.h"
#include "GlobalUText.h"
#include "ReportCallContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLocale>

#include <cmath>

namespace Internal::ReportTextHelpersImpl {

// A number text with "." as the decimal point; false when it is none.
bool readNumber(const QString& text, double& value)
{
  // Made once per thread, as StrToFloatQor's.
  thread_local const QLocale c = [] {
    QLocale l = QLocale::c();
    // Without this option "1,000" would be read as 1000; now a text with a comma is refused.
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    return l;
  }();
  bool ok = false;
  value = c.toDouble(text, &ok);
  return ok && std::isfinite(value);
}

InputValuePrompt& prompt()
{
  static InputValuePrompt current;
  return current;
}

QString replaceFirst(const QString& text, const QString& what, const QString& by)
{
  const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
  // Searching for an empty text finds position 0, so without the isEmpty test the replacement
  // would be put in front.
  if (what.isEmpty() || at < 0) {
    return text;
  }
  return text.left(at) + by + text.mid(at + what.size());
}

} // namespace Internal::ReportTextHelpersImpl

const QString& FillSpaces()
{
  static const QString spaces(2047, QLatin1Char(' '));
  return spaces;
}

const QString& RuleDashes()
{
  static const QString dashes(2047, QLatin1Char('-'));
  return dashes;
}

double RoundToMultiple(double step, double x)
{
  const double q = x / step;
  // A zero step gives an infinite or NaN quotient, and 9.2e18 lies just below the 64-bit integer
  // limit; in both cases x comes back unchanged. Otherwise a step of 0.05 and x = 1.23 give 24.6,
  // rounded to 25 steps, or 1.25.
  if (!std::isfinite(q) || std::fabs(q) >= 9.2e18) {
    return x;
  }
  return MultipleOfStep(double(RoundHalfAway(q)), step);
}

double RoundToDecimals(int n, double x)
{
  // With n = 2, 1.237 becomes 123.7, then 124, then 1.24. A negative n rounds left of the point: n
  // = -2 turns 1234 into 1200.
  const double m = std::pow(10.0, n);
  return double(RoundHalfAway(x * m)) / m;
}

double RoundByDisplayFormat(const QString& format, double x)
{
  const QString f = format.isEmpty() ? QStringLiteral("0.00") : format;
  const qsizetype point = f.indexOf(QLatin1Char('.'));
  // Only the part after the point shapes the step: "#,##0.00" gives "00", then "01", then "0.01".
  // Without a point "0" gives step 1, while "#,##0" becomes "#,##1", which is no number and falls
  // back to two decimals.
  QString step = point < 0 ? f : f.mid(point + 1);
  if (!step.isEmpty()) {
    step[step.size() - 1] = QLatin1Char('1');
  }
  if (point >= 0) {
    step.prepend(QStringLiteral("0."));
  }
  double value = 0;
  if (!Internal::ReportTextHelpersImpl::readNumber(step, value) || value <= 0) {
    return RoundToDecimals(2, x);
  }
  return RoundToMultiple(value, x);
}

void RoundToFormatStep(double& x, const QString& format)
{
  if (format.isEmpty()) {
    return;
  }
  // Here the whole format must read as a number once its last character is 1: "0.00" gives 0.01,
  // but "#,##0.00" gives "#,##0.01" and leaves x as it was.
  QString step = format;
  step[step.size() - 1] = QLatin1Char('1');
  double value = 0;
  if (Internal::ReportTextHelpersImpl::readNumber(step, value) && value > 0) {
    x = RoundToMultiple(value, x);
  }
}

QString AmountToWords(double amount, const QString& text1, const QString& text2)
{
  // The sign is dropped here and added back as a word later. An amount of 1.5 splits into "1" and
  // "50" and gives "Един" + text1 + "50" + text2.
  QString fixed = QString::number(std::fabs(amount), 'f', 2).trimmed();
  const qsizetype point = fixed.indexOf(QLatin1Char('.'));
  const QString whole = point < 0 ? fixed : fixed.left(point);
  QString digits = point < 0 ? QStringLiteral("00") : fixed.mid(point + 1);
  if (digits.size() == 1) {
    digits += QLatin1Char('0');
  }
  QString words = whole == QLatin1String("0")   ? QStringLiteral("нула")
                  : whole == QLatin1String("1") ? QStringLiteral("един")
                                                : IntegerToWords(whole, 2);
  if (words.isEmpty()) {
    words = QStringLiteral("нула");
  }
  if (digits.isEmpty()) {
    digits = QStringLiteral("00");
  }
  QString result = words + text1 + digits + text2;
  // An amount such as -0.004 shows as 0.00 and so gets no minus.
  if (amount < 0 && std::fabs(amount) >= 0.005) {
    result.prepend(QStringLiteral("минус "));
  }
  if (result.size() < 2) {
    return QStringLiteral("Нула") + text1 + QStringLiteral("00") + text2;
  }
  result[0] = result.at(0).toUpper();
  return result;
}

QByteArray WinToDosLetters(const QString& text)
{
  // The letter mapping works on code page 1251 bytes, so the conversion to that page comes first.
  return WindowsCyrillicLettersToDos(WideStringToString(text, 1251));
}

void IndentLines(QStringList& lines, int n)
{
  // An n below 1 asks for the indent of the current call; if that is below 1 too, the lines stay
  // as they are.
  if (n < 1) {
    n = CallContext().TextIndent;
  }
  if (n < 1) {
    return;
  }
  // The indent is capped at the 2047 blanks FillSpaces holds.
  const QString blanks = FillSpaces().left(n);
  for (QString& line : lines) {
    line.prepend(blanks);
  }
}

void InsertBlankLines(QStringList& lines, int n)
{
  if (n < 1 || lines.size() < 2) {
    return;
  }
  QStringList result;
  result.reserve(lines.size() * (n + 1));
  // Blank lines go between lines only, not before the first or after the last: 3 lines with n = 2
  // become 7.
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      for (int k = 0; k < n; ++k) {
        result << QString();
      }
    }
    result << lines.at(i);
  }
  lines = result;
}

QString ProgramFolder()
{
  const QString folder = QCoreApplication::applicationDirPath();
  // Links are resolved as in PathToAppFolder, so that the two paths can match. canonicalFilePath
  // is empty for a path that does not exist.
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  return canonical.isEmpty() ? folder : canonical;
}

QString PathToAppFolder(const QString& path)
{
  const QString trimmed = path.trimmed();
  if (trimmed.isEmpty()) {
    return trimmed;
  }
  const QFileInfo info(trimmed);
  const QString canonical = info.canonicalFilePath();
  // A file that does not exist yet has no canonical path, so its cleaned absolute path is used.
  // With the program in /opt/app, /opt/app/forms/a.xls becomes $AppFolder$/forms/a.xls.
  const QString full = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
  return Internal::ReportTextHelpersImpl::replaceFirst(full, ProgramFolder(), QStringLiteral("$AppFolder$"));
}

QString PathFromAppFolder(const QString& path)
{
  // A path without the marker comes back trimmed but otherwise unchanged.
  return Internal::ReportTextHelpersImpl::replaceFirst(path.trimmed(), QStringLiteral("$AppFolder$"),
                                                       ProgramFolder());
}

QString GetTempDir()
{
  QString folder = QDir::tempPath();
  if (!folder.endsWith(QLatin1Char('/'))) {
    folder += QLatin1Char('/');
  }
  return folder;
}

QString FontStyleToText(const QFont& font)
{
  auto bit = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
  // Bold and underlined gives "1,0,1,0"; FontStyleFromText depends on this order and on the length
  // of 7.
  return QStringList{bit(font.bold()), bit(font.italic()), bit(font.underline()), bit(font.strikeOut())}.join(
      QLatin1Char(','));
}

void FontStyleFromText(const QString& text, QFont& font)
{
  // The flags stand at 0, 2, 4 and 6, between the commas. A text of another length clears all four
  // styles.
  const bool valid = text.size() == 7;
  auto on = [&](int i) { return valid && text.at(i) == QLatin1Char('1'); };
  font.setBold(on(0));
  font.setItalic(on(2));
  font.setUnderline(on(4));
  font.setStrikeOut(on(6));
}

bool HasSummedFields(const DataSet& dataSet)
{
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    // A negative tag marks a summed field; one is enough.
    if (dataSet.field(i)->tag < 0) {
      return true;
    }
  }
  return false;
}

void SetInputValuePrompt(InputValuePrompt prompt) { Internal::ReportTextHelpersImpl::prompt() = std::move(prompt); }

bool InputValue(const QString& prompt, QVariant& value, int kind)
{
  using namespace Internal::ReportTextHelpersImpl;
  const QString caption = QStringLiteral("Въведете информацията");
  // Kept outside the loop, so a refused entry can be offered again for correction. value itself
  // changes only when an entry is accepted.
  QString text = value.toString();
  for (;;) {
    // The parameter hides the function of the same name, hence the full qualification. Without a
    // function set, the standard input box asks.
    const bool ok = Internal::ReportTextHelpersImpl::prompt()
                        ? Internal::ReportTextHelpersImpl::prompt()(caption, prompt, text)
                        : InputQueryQor(caption, prompt, text);
    if (!ok) {
      return false;
    }
    // Kind 1 stores a double and asks again until the text is a number or the user cancels: "12.5"
    // is taken, "12,5" refused. Other kinds store the text as typed.
    if (kind != 1) {
      value = text;
      return true;
    }
    double number = 0;
    if (readNumber(text.trimmed(), number)) {
      value = number;
      return true;
    }
    MessageDlgQor(QStringLiteral("Въведената информация не е число."), mtError, mbOK, 0);
  }
}
