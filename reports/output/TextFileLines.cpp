/*
 * Turns a data set into the lines and bytes of a text file and saves it under a chosen name.
 * DeliverTextFile runs the whole road: BuildTextFileLines makes one line per record between an
 * optional begin and end row, TextFileBytes encodes them, and WriteTextFileWhole stores the
 * result. The two extra rows go through ExpandRowFunctions, which has TParamAnalyze evaluate the
 * calls in them. The settings come from the description's Tunes. Summing and the record walk move
 * the data set's current record, so KeepRow brackets the building of the lines.
 */
#include "TextFileLines.h"

#include "DataSet.h"
#include "DataSetFormat.h"
#include "GlobalUClock.h"
#include "GlobalUFiles.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "ObjRefU.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "ReportTextHelpers.h"
#include "TunesKeys.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Internal::TextFileLinesImpl {

// The program writes numbers with "." as the decimal separator.
constexpr QChar DecimalSeparator = QLatin1Char('.');

bool isFloat(FieldType t) { return t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD; }
bool isIntegral(FieldType t)
{
  return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::Word || t == FieldType::LargeInt ||
         t == FieldType::AutoInc;
}
bool isDateTime(FieldType t) { return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime; }

void removeFirst(QString& text, QChar c)
{
  const qsizetype at = text.indexOf(c);
  if (at >= 0)
    text.remove(at, 1);
}

void replaceFirstDot(QString& text)
{
  const qsizetype at = text.indexOf(QLatin1Char('.'));
  if (at >= 0)
    text[at] = QLatin1Char(',');
}

// "CHR(n)" with an integer n becomes the character of that code; any other
// "CHR(" stays as it is.
QString replaceChr(const QString& text)
{
  // Each round copies the text before the call, then the character or the untouched call, and goes
  // on after its ")", so a produced character is not scanned again. "xCHR(9)y" gives x, a tab and
  // y. Codes stop at 0xFFFF because a QChar is one 16-bit unit.
  QString out;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = text.indexOf(QLatin1String("CHR("), from);
    const qsizetype close = at < 0 ? -1 : text.indexOf(QLatin1Char(')'), at + 4);
    if (at < 0 || close < 0) {
      out += text.mid(from);
      return out;
    }
    bool ok = false;
    const int code = text.mid(at + 4, close - at - 4).trimmed().toInt(&ok);
    out += text.mid(from, at - from);
    if (ok && code >= 0 && code <= 0xFFFF)
      out += QChar(code);
    else
      out += text.mid(at, close - at + 1);
    from = close + 1;
  }
}

// The text of a float under the format: fixed with the format's decimals
// after its first ".", else the general form.
QString floatText(const QString& format, double value) { return LDisplayFormat(format, value); }

QString valueText(const Field& f, const TSprDescription& description)
{
  const FieldType t = f.dataType();
  if (isFloat(t)) {
    // The format of the description's field of that name wins, even an empty one; the data set's
    // own is used only when the description has no such field.
    const TFieldRef* def = description.Fields.FindByFieldName(f.fieldName());
    return floatText(def ? def->Format : f.displayFormat, f.asFloat());
  }
  if (isDateTime(t))
    return f.isNull() ? QString() : FormatDayNumber(f.displayFormat, f.asDayNumber());
  return replaceChr(f.asString());
}

// Keeps the data set's row and controls for the time of a walk.
class KeepRow {
public:
  // The bookmark is taken before anything moves the record. The destructor swallows a failed
  // return to it, so that the controls are enabled again even then.
  explicit KeepRow(DataSet& d) : d_(d), mark_(d.bookmark()) { d_.disableControls(); }
  ~KeepRow()
  {
    try {
      if (!mark_.isNull())
        d_.gotoBookmark(mark_);
    } catch (...) {
    }
    d_.enableControls();
  }
  KeepRow(const KeepRow&) = delete;
  KeepRow& operator=(const KeepRow&) = delete;

private:
  DataSet& d_;
  Bookmark mark_;
};

TextFileNameChooser& chooserSlot()
{
  static TextFileNameChooser chooser;
  return chooser;
}

QString dialogFileName(QWidget* parent, const QString& preset)
{
  TQorSaveDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("Text Files(*.txt)"), QStringLiteral("All Files(*.*)")});
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  // The overwrite question is the output's own.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!preset.isEmpty())
    dialog.selectFile(preset);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().first();
}

} // namespace Internal::TextFileLinesImpl

using namespace Internal::TextFileLinesImpl;

TParamAnalyze::Arguments TParamAnalyze::ParseArguments(const QString& text)
{
  Arguments a;
  // Read from the right, so the first argument may hold commas itself: "dd,mm,10,2" gives
  // alignment 2, length 10 and first "dd,mm".
  QString rest = text;
  qsizetype comma = rest.lastIndexOf(QLatin1Char(','));
  bool ok = false;
  a.alignment = rest.mid(comma + 1).trimmed().toInt(&ok);
  // A bad number is reported but does not stop the call: alignment falls back to 2 (fill on the
  // left) and length, below, to 0 (no padding).
  if (!ok || a.alignment > 2) {
    MessageDlgQor(QStringLiteral("Подадения параметър за подравняване не е коректен!"), mtError, mbOK, 0);
    a.alignment = 2;
  }
  rest = comma < 0 ? QString() : rest.left(comma);
  comma = rest.lastIndexOf(QLatin1Char(','));
  a.length = rest.mid(comma + 1).trimmed().toInt(&ok);
  if (!ok || a.length < 0) {
    MessageDlgQor(QStringLiteral("Подадения параметър за държина на низа не е коректен!"), mtError, mbOK, 0);
    a.length = 0;
  }
  a.first = comma < 0 ? rest : rest.left(comma);
  return a;
}

QString TParamAnalyze::PadText(const QString& text, int count, int alignment) const
{
  // For alignment 1 an odd fill character goes to the right: 5 of them split into 2 and 3. An
  // alignment other than 0, 1 and 2 adds nothing.
  const QString fill(count, PadChar);
  switch (alignment) {
  case 0:
    return text + fill;
  case 1:
    return fill.left(count / 2) + text + fill.mid(count / 2);
  case 2:
    return fill + text;
  default:
    return text;
  }
}

QString TParamAnalyze::FitText(const QString& text, int length, int alignment) const
{
  // A text longer than length is kept whole, not cut.
  if (length > 0 && text.size() < length)
    return PadText(text, length - int(text.size()), alignment);
  return text;
}

QString TParamAnalyze::CountText(const Arguments& a, DataSet* dataSet) const
{
  return FitText(QString::number(dataSet->recordCount()), a.length, a.alignment);
}

QString TParamAnalyze::SumText(const Arguments& a, DataSet* dataSet)
{
  // PadChar is also used by CountText and DateText, so the zero lasts only for this padding and is
  // put back before the return.
  const QChar oldPad = PadChar;
  if (ZeroFill)
    PadChar = QLatin1Char('0');
  QString value;
  Field* f = dataSet->findField(a.first.trimmed());
  // Integer, SmallInt, Word and the float types are summed. For another type or an unknown name
  // value stays empty but is still padded: length 5 and alignment 2 with ZeroFill give "00000".
  if (f && (isFloat(f->dataType()) || (isIntegral(f->dataType()) && f->dataType() != FieldType::LargeInt &&
                                       f->dataType() != FieldType::AutoInc))) {
    double sum = 0;
    for (dataSet->first(); !dataSet->eof(); dataSet->next())
      sum += f->asFloat();
    value = floatText(f->displayFormat, sum);
  }
  value = FitText(value, a.length, a.alignment);
  PadChar = oldPad;
  if (NoDecimalSeparator)
    removeFirst(value, DecimalSeparator);
  if (ReplaceDotWithComma)
    replaceFirstDot(value);
  return value;
}

QString TParamAnalyze::DateText(const Arguments& a) const
{
  return FitText(FormatDateTime(a.first, QorToday()), a.length, a.alignment);
}

QString TParamAnalyze::Evaluate(const QString& arguments, Function function, DataSet* dataSet)
{
  // CHR takes one code and no length or alignment, so it is settled before ParseArguments could
  // complain. A bad code raises an exception, while a bad length or alignment of the other
  // functions shows a message.
  if (function == Chr) {
    bool ok = false;
    const int code = arguments.trimmed().toInt(&ok);
    if (!ok || code < 0 || code > 0xFFFF)
      throw EQorException(QStringLiteral("'%1' is not a valid integer value").arg(arguments));
    return QString(QChar(code));
  }
  if ((function == Count || function == Sum) && !dataSet) {
    MessageDlgQor(QStringLiteral("Необходимо е да съществува DataSet!"), mtError, mbOK, 0);
    return QString();
  }
  const Arguments a = ParseArguments(arguments);
  switch (function) {
  case Count:
    return CountText(a, dataSet);
  case Sum:
    return SumText(a, dataSet);
  default:
    return DateText(a);
  }
}

QString ExpandRowFunctions(const QString& rowText, DataSet& dataSet, const TSprDescription& description)
{
  // Without records the whole row text is dropped, plain words and DATE calls included.
  if (dataSet.isEmpty())
    return QString();
  TParamAnalyze analyze;
  analyze.ZeroFill = description.Tunes.GetBool(QStringLiteral("ZeroFill"));
  analyze.NoDecimalSeparator = description.Tunes.GetBool(QStringLiteral("NoDecimalSeparator"));
  analyze.ReplaceDotWithComma = description.Tunes.GetBool(QStringLiteral("ReplaceDotWithComma"));
  QString text = rowText;
  // One pass over the whole text per function, in this order. CHR comes last, so a character it
  // makes cannot complete another function's call.
  const struct {
    const char* name;
    TParamAnalyze::Function function;
  } calls[] = {{"COUNT(", TParamAnalyze::Count},
               {"SUM(", TParamAnalyze::Sum},
               {"DATE(", TParamAnalyze::Date},
               {"CHR(", TParamAnalyze::Chr}};
  for (const auto& call : calls) {
    const QString name = QLatin1String(call.name);
    qsizetype from = 0;
    for (;;) {
      const qsizetype at = text.indexOf(name, from);
      if (at < 0)
        break;
      // The first ")" ends the arguments, so they cannot hold one; without it they run to the end
      // of the text.
      qsizetype close = text.indexOf(QLatin1Char(')'), at + name.size());
      if (close < 0)
        close = text.size();
      const QString value =
          analyze.Evaluate(text.mid(at + name.size(), close - at - name.size()), call.function, &dataSet);
      // The search goes on behind the inserted value. With 42 records "N=COUNT(0,0);" becomes
      // "N=42;" and from moves from 0 to 4.
      text = text.left(at) + value + text.mid(close + 1);
      from = at + value.size();
    }
  }
  dataSet.first();
  return text;
}

void BuildTextFileLines(DataSet& dataSet, const TSprDescription& description, QStringList& lines)
{
  const TSprTunes& tunes = description.Tunes;
  const bool noDecimal = tunes.GetBool(QStringLiteral("NoDecimalSeparator"));
  const bool dotToComma = tunes.GetBool(QStringLiteral("ReplaceDotWithComma"));
  const bool zeroFill = tunes.GetBool(QStringLiteral("ZeroFill"));
  const bool fixedLength = tunes.GetBool(QStringLiteral("FixedLength"));
  const bool upper = tunes.GetBool(QStringLiteral("UpperCase"));
  const QString separator = tunes.GetValue(QStringLiteral("TextSeparator"));
  const bool withSeparators = tunes.GetBool(QStringLiteral("WithSeparators")) && !separator.isEmpty();
  const QString beginRow = tunes.GetValue(QStringLiteral("BeginRow"));
  const QString endRow = tunes.GetValue(QStringLiteral("EndRow"));

  KeepRow keep(dataSet);
  if (!beginRow.trimmed().isEmpty())
    lines << ExpandRowFunctions(beginRow, dataSet, description);
  std::vector<Field*> fields;
  for (int i = 0; i < dataSet.fieldCount(); ++i)
    if (dataSet.field(i)->visible)
      fields.push_back(dataSet.field(i));
  for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
    QString line;
    for (Field* f : fields) {
      const FieldType t = f->dataType();
      QString text = valueText(*f, description);
      // For a float the point goes first: with both settings on, 12.50 becomes 1250 and no comma
      // is put in.
      if (noDecimal && isFloat(t))
        removeFirst(text, DecimalSeparator);
      if (dotToComma)
        replaceFirstDot(text);
      // Filling follows the removal of the point, so 1250 reaches the full width 8 as 00001250. A
      // text wider than the field is not cut.
      const int width = f->displayWidth();
      if (zeroFill && (isFloat(t) || isIntegral(t)) && text.size() < width)
        text = QString(width - text.size(), QLatin1Char('0')) + text;
      // Numbers already filled with zeros have reached the width and get no blanks. Otherwise
      // floats, Integer, SmallInt and Word are filled in front, and the other types, LargeInt and
      // AutoInc included, behind.
      if (fixedLength && text.size() < width) {
        const QString fill(width - text.size(), QLatin1Char(' '));
        const bool front = isFloat(t) || t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::Word;
        text = front ? fill + text : text + fill;
      }
      if (upper)
        text = text.toUpper();
      line += text;
      // The separator follows the last field too: three fields give "a;b;c;".
      if (withSeparators)
        line += separator;
    }
    lines << line;
  }
  if (!endRow.trimmed().isEmpty())
    lines << ExpandRowFunctions(endRow, dataSet, description);
}

QByteArray TextFileLineBytes(const QString& line, const TSprTunes& tunes)
{
  if (tunes.GetBool(QStringLiteral("Kind")))
    return WinToDosLetters(line);
  QStringEncoder encoder("windows-1251");
  return encoder.encode(line);
}

QByteArray TextFileBytes(const QStringList& lines, const TSprTunes& tunes)
{
  // Lines "A" and "B" become "A" CR LF "B" CR LF, the last line being ended too, or just "AB" with
  // the setting on.
  const bool noBreaks = tunes.GetBool(QStringLiteral("RemoveAutoNewLine"));
  QByteArray out;
  for (const QString& line : lines) {
    out += TextFileLineBytes(line, tunes);
    if (!noBreaks)
      out += "\r\n";
  }
  return out;
}

bool WriteTextFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
  const QString failure = WriteFileReplacing(path, bytes);
  if (!failure.isEmpty() && error)
    *error = failure;
  return failure.isEmpty();
}

void SetTextFileNameChooser(TextFileNameChooser chooser) { chooserSlot() = std::move(chooser); }

QString DeliverTextFile(DataSet& dataSet, const TSprDescription& description, QWidget* parent)
{
  // The lines are made before a name is asked for, so an exception from a begin or end row comes
  // before the save dialog and nothing is written.
  QStringList lines;
  BuildTextFileLines(dataSet, description, lines);
  const TSprTunes& tunes = description.Tunes;
  // A stored name without its folder goes into the export folder, not into
  // the folder the program was started in.
  QString preset = PathFromAppFolder(tunes.GetValue(QStringLiteral("TextFilePath")));
  if (!preset.isEmpty())
    preset = SaveDialogPath(preset);
  QString path;
  // A stored path is used without asking; if it is empty, the delivery ends below without a file.
  if (tunes.GetBool(QStringLiteral("StoredPath"))) {
    path = preset;
  } else {
    path = chooserSlot() ? chooserSlot()(parent, preset) : dialogFileName(parent, preset);
  }
  if (path.isEmpty())
    return QString();
  // An answer other than Yes keeps the existing file and returns an empty path, as a cancelled
  // dialog does.
  if (QFileInfo::exists(path) &&
      MessageDlgQor(QStringLiteral("Файлът \"%1\" съществува! Да бъде ли презаписан?").arg(path), mtConfirmation,
                    mbYes | mbNo, 0, mbNo, mrNone) != mrYes)
    return QString();
  QString reason;
  if (!WriteTextFileWhole(path, TextFileBytes(lines, tunes), &reason)) {
    MessageDlgQor(QStringLiteral("Възникнала грешка при запис на фаил :\r\"%1\"").arg(reason), mtError, mbOK, 0);
    return QString();
  }
  return path;
}
