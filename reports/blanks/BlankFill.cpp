/*
 * Fills a copy of a blank for one record by finding placeholders in its plain text and replacing
 * them through cursors. FillCurrentRecord clones the source and runs FillRecord, which takes fixed
 * texts, named tables, record fields, page rows and employer fields in turn. Positions found in
 * the plain text serve directly as cursor positions, so an edit shifts whatever lies behind it.
 * Hits are therefore replaced from last to first, or the text is read and searched anew after each
 * edit. Moving to the next record is left to the caller.
 */
#include "BlankFill.h"

#include "DataSet.h"
#include "GlobalConstantsU.h"
#include "GlobalUFormat.h"
#include "ObjRefU.h"
#include "QorIniFile.h"
#include "ReportTextHelpers.h"
#include "ReportTextTable.h"

#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace Internal::BlankFillImpl {

// Holds the renderer given to SetBlankTextFileLines, one for the whole process. While it is empty,
// a table placeholder marked FORACC stays in the blank when it names a description file.
BlankTextFileLines& textFileLines()
{
  static BlankTextFileLines lines;
  return lines;
}

// The blank's fixed placeholders and the index of their value.
struct FixedPlaceholder {
  const char* text;
  int index;
};
constexpr FixedPlaceholder kFixed[] = {{"{FirmaName}", bfFirmName},
                                       {"{$y$temDate}", bfToday},
                                       {"{Period_Date_From}", bfFromDate},
                                       {"{Period_Date_To}", bfToDate},
                                       {"{Parameters}", bfParameters}};

bool wordsType(FieldType type)
{
  return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Float;
}
bool dateType(FieldType type)
{
  return type == FieldType::Date || type == FieldType::DateTime;
}

// The text-table options of a table placeholder: quiet, with the totals line
// when the table has one.
TextTableOptions tableOptions(bool totals)
{
  TextTableOptions options;
  options.totals = totals;
  options.quiet = true;
  return options;
}

// Keeps a data set's current record across a rendering that moves it (the
// named table may be the record data set itself).
class KeepRecord {
public:
  explicit KeepRecord(DataSet& d) : d_(d), recNo_(d.active() ? d.recNo() : 0) {}
  ~KeepRecord()
  {
    // Number 0 stands for a set that was closed at the start and has nothing to restore. A set
    // closed in the meantime is left alone.
    if (recNo_ > 0 && d_.active() && d_.recNo() != recNo_)
      d_.setRecNo(recNo_);
  }
  KeepRecord(const KeepRecord&) = delete;
  KeepRecord& operator=(const KeepRecord&) = delete;

private:
  DataSet& d_;
  int recNo_;
};

} // namespace Internal::BlankFillImpl

void SetBlankTextFileLines(BlankTextFileLines lines)
{
  Internal::BlankFillImpl::textFileLines() = std::move(lines);
}

// Takes up to four parts in fixed order: "12;2;a" gives width "12", alignment "2", text1 "a" and
// an empty text2. Parts after the fourth are dropped.
BlankPlaceholderArgs SplitPlaceholderArgs(const QString& args)
{
  const QStringList parts = args.split(QLatin1Char(';'));
  BlankPlaceholderArgs result;
  QString* targets[] = {&result.width, &result.alignment, &result.text1, &result.text2};
  for (int i = 0; i < 4 && i < parts.size(); ++i)
    *targets[i] = parts.at(i);
  return result;
}

// Alignment 0 is left, 1 centred and 2 right, and these three trim the value first; any other
// keeps its blanks and pads on the right. "abc" in width 7 with alignment 1 has room 4 and gets
// two blanks on each side. A text longer than the width loses its end.
QString AlignToWidth(const QString& value, const QString& width, const QString& alignment)
{
  const QChar how = alignment.isEmpty() ? QChar() : alignment.at(0);
  const bool aligned = how == QLatin1Char('0') || how == QLatin1Char('1') || how == QLatin1Char('2');
  const QString text = aligned ? value.trimmed() : value;
  bool ok = false;
  int w = width.trimmed().toInt(&ok);
  // A width that is missing, no number or not positive becomes the text's own length, so nothing
  // is padded, and only kBlankLimit can still cut the text.
  if (!ok || w <= 0)
    w = int(text.size());
  w = std::min(w, kBlankLimit);
  if (text.size() >= w)
    return text.left(w);
  const int room = w - int(text.size());
  if (how == QLatin1Char('2'))
    return QString(room, QLatin1Char(' ')) + text;
  if (how == QLatin1Char('1')) {
    const QString side(room / 2, QLatin1Char(' '));
    return side + text + side;
  }
  return text + QString(room, QLatin1Char(' '));
}

// Right-aligns in one character less than the display width: "12.50" with display width 10 gets
// four blanks in front. A longer text is never cut.
QString PadToDisplayWidth(const QString& text, int displayWidth)
{
  const int width = displayWidth - 1;
  return text.size() >= width ? text : QString(width - int(text.size()), QLatin1Char(' ')) + text;
}

QString BlankValueText(const Field& field, BlankValueKind kind, const QString& text1, const QString& text2)
{
  switch (kind) {
  case BlankValueKind::Plain: {
    // An empty field gives no padding either, unlike a number.
    if (field.isNull())
      return QString();
    const FieldType type = field.dataType();
    if (type == FieldType::Float || type == FieldType::Currency) {
      const qsizetype dot = field.displayFormat.indexOf(QLatin1Char('.'));
      const double value = field.asFloat();
      QString text;
      if (dot < 0) {
        text = FloatToStrQor(value);
      } else {
        // Only the count of characters behind the first dot matters: "#,##0.00" has two, so the
        // value is formatted with "0.00" and the grouping of the display format is dropped.
        const qsizetype decimals = field.displayFormat.size() - dot - 1;
        text = FormatFloat(
            decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0"), value);
      }
      return PadToDisplayWidth(text, field.displayWidth());
    }
    if (type == FieldType::Integer)
      return PadToDisplayWidth(field.asString(), field.displayWidth());
    return field.asString().trimmed();
  }
  case BlankValueKind::Words:
    return AmountToWords(field.asFloat(), text1, text2);
  default:
    break;
  }
  // An empty date counts as day 0, 30.12.1899. The date and time as stored,
  // through no time zone.
  const double dayNumber = field.asDayNumber();
  const QDate date = field.isNull() ? QDate(1899, 12, 30) : field.asDate();
  switch (kind) {
  case BlankValueKind::Day:
    return QString::number(date.day());
  case BlankValueKind::Month:
    return QString::number(date.month());
  case BlankValueKind::Year:
    return QString::number(date.year());
  case BlankValueKind::MonthName:
    return QorLongMonthNames.at(std::size_t(date.month() - 1)).toLower();
  default:
    // For FormattedDate text1 is the date format. It comes from the third bracket argument, behind
    // width and alignment.
    return FormatDayNumber(text1, dayNumber);
  }
}

TRepDogBlank::TRepDogBlank(const QTextDocument& source, DataSet& records, const BlankTables* tables, QStringList fixed)
    : source_(source), records_(records), tables_(tables), fixed_(std::move(fixed))
{
  // A shorter list is filled up with empty texts, so that looking up a placeholder's index in
  // FillRecord finds an entry.
  while (fixed_.size() < bfCount)
    fixed_ << QString();
  // Taken once from the untouched source; FillRecord uses it to pass over tables the blank does
  // not mention.
  sourcePlain_ = source_.toPlainText();
}

TRepDogBlank::~TRepDogBlank() = default;

void TRepDogBlank::FillCurrentRecord()
{
  // Each record needs a fresh clone, because the previous fill has used up the placeholders.
  work_.reset(source_.clone());
  work_->setUndoRedoEnabled(false);
  plainValid_ = false;
  FillRecord();
}

// Reads the working document anew on each call, so a text taken before an edit does not show that
// edit.
QString TRepDogBlank::plain() const
{
  return work_->toPlainText();
}

// Replaces the characters from "from" up to, but not including, "to" and gives the new text the
// format of the character at formatAt, or at "from" when formatAt is negative. A line feed in the
// text starts a new block.
void TRepDogBlank::replaceRange(int from, int to, const QString& text, int formatAt)
{
  QTextCursor cursor(work_.get());
  // The character format of the character at formatAt (the cursor's format
  // is the one of the character before it).
  const int at = formatAt >= 0 ? formatAt : from;
  // The character count includes the closing paragraph separator, so one less is the last position
  // a cursor can take. The format must be read before the selection is replaced.
  cursor.setPosition(std::min(at + 1, work_->characterCount() - 1));
  const QTextCharFormat format = cursor.charFormat();
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  plainValid_ = false;
  if (text.isEmpty())
    cursor.removeSelectedText();
  else
    cursor.insertText(text, format);
}

// Gives the start and the exclusive end of the line holding position at. In "ab\ncd\nef" position
// 4 gives 3 and 5, the range of "cd"; the first line starts at 0 and the last ends with the text.
std::pair<int, int> TRepDogBlank::lineAround(const QString& text, int at) const
{
  const int start = int(text.lastIndexOf(QLatin1Char('\n'), at)) + 1;
  int end = int(text.indexOf(QLatin1Char('\n'), at));
  if (end < 0)
    end = int(text.size());
  return {start, end};
}

void TRepDogBlank::ReplaceAll(const QString& text, const QString& newText)
{
  // An empty text is found at every position, and the search below would step by zero and never
  // end.
  if (text.isEmpty())
    return;
  const QString p = plain();
  QList<int> hits;
  for (qsizetype i = p.indexOf(text); i >= 0; i = p.indexOf(text, i + text.size()))
    hits << int(i);
  // From the last to the first, so the earlier positions stay right and no
  // inserted text is searched.
  for (auto it = hits.crbegin(); it != hits.crend(); ++it)
    replaceRange(*it, *it + int(text.size()), newText);
}

void TRepDogBlank::ReplaceFirst(const QString& text, const QString& newText)
{
  if (text.isEmpty())
    return;
  const int at = int(plain().indexOf(text));
  if (at < 0)
    return;
  QString value = newText;
  // One closing line feed is dropped, as it would open an extra block behind the value.
  if (value.endsWith(QLatin1Char('\n')))
    value.chop(1);
  replaceRange(at, at + int(text.size()), value);
}

// Handles both forms of a field placeholder, the plain {Name} and
// {Name[width;alignment;text1;text2]}. All hits are collected from one reading of the text before
// the first edit, so their positions belong together.
void TRepDogBlank::ReplaceFieldPlaceholders(const QString& prefix, const Field& field, BlankValueKind kind)
{
  const QString head = prefix + field.fieldName();
  const QString p = plain();
  qsizetype at = p.indexOf(head);
  if (at < 0)
    return;
  struct Hit {
    int from;
    int to;
    QString value;
  };
  QList<Hit> hits;
  QString bare;
  bool bareDone = false;
  // Works out the value without arguments on first need and shares it among the hits, so a blank
  // without a complete placeholder costs no formatting.
  const auto bareValue = [&] {
    if (!bareDone) {
      bare = BlankValueText(field, kind);
      bareDone = true;
    }
    return bare;
  };
  while (at >= 0) {
    const qsizetype after = at + head.size();
    if (after < p.size() && p.at(after) == QLatin1Char('}')) {
      hits.push_back({int(at), int(after + 1), bareValue()});
      at = p.indexOf(head, after + 1);
      continue;
    }
    if (after < p.size() && p.at(after) == QLatin1Char('[')) {
      const qsizetype close = p.indexOf(QLatin1Char('}'), after);
      // An unclosed placeholder stays and ends the search, but the hits collected before it are
      // still replaced.
      if (close < 0)
        break;
      // The arguments run to the first "]" (to the "}" when there is none).
      qsizetype end = p.indexOf(QLatin1Char(']'), after);
      if (end < 0 || end > close)
        end = close;
      const QString argText = p.mid(after + 1, end - after - 1);
      QString value;
      if (argText.isEmpty()) {
        value = bareValue();
      } else {
        const BlankPlaceholderArgs args = SplitPlaceholderArgs(argText);
        // Plain values take no texts, so the shared value serves them too. With [10;2] the value's
        // display-width padding is trimmed off again and "12.50" ends up behind five blanks.
        value = kind == BlankValueKind::Plain ? bareValue() : BlankValueText(field, kind, args.text1, args.text2);
        value = AlignToWidth(value, args.width, args.alignment);
      }
      hits.push_back({int(at), int(close + 1), value});
      at = p.indexOf(head, close + 1);
      continue;
    }
    // The head is only the beginning of a longer name, as {Sum is in {SumVat}, so the search goes
    // on behind it.
    at = p.indexOf(head, after);
  }
  for (auto it = hits.crbegin(); it != hits.crend(); ++it)
    replaceRange(it->from, it->to, it->value);
}

// Gives the lines for one table placeholder. Handled tells the caller whether to put them in, even
// when there are none, or to leave the placeholder standing. The guard puts the table back on its
// record on every way out.
QStringList TRepDogBlank::renderTable(DataSet& table, const QString& file, bool forAccount, bool* handled)
{
  *handled = true;
  QStringList lines;
  Internal::BlankFillImpl::KeepRecord keep(table);
  // A null file means the form without brackets and renders the table itself. An empty one means
  // brackets without a file name: it gives no lines but counts as handled, so the placeholder's
  // line is emptied. Callers must keep the two apart.
  if (file.isNull()) {
    RenderTextTable(lines, table, nullptr, nullptr, Internal::BlankFillImpl::tableOptions(HasSummedFields(table)));
    return lines;
  }
  if (file.isEmpty())
    return lines;
  *handled = false;
  if (!QFileInfo(file).isFile())
    return lines;
  const TQorIniFile ini(file);
  // The default -1 marks a file without a description number, which leaves the placeholder
  // standing; number 0 is accepted.
  const int number = ini.ReadInteger(QStringLiteral("SprNumber"), QStringLiteral("Number"), -1);
  if (number < 0)
    return lines;
  // The description runs over the table. When it has no result table the lines stay empty, yet the
  // placeholder counts as handled.
  TSprDescription description;
  description.LoadFromIni(number, &ini);
  RunDescription(description, table);
  if (forAccount) {
    if (!Internal::BlankFillImpl::textFileLines())
      return lines;
    lines = Internal::BlankFillImpl::textFileLines()(description);
  } else if (TDoublememTable* result = description.ResultTable()) {
    RenderTextTable(lines, *result, nullptr, nullptr, Internal::BlankFillImpl::tableOptions(description.HasTotals));
  }
  *handled = true;
  return lines;
}

// Fills the form without brackets in a first pass and the one with brackets in a second. Within a
// pass the search resumes behind the inserted lines, so rendered text that looks like the same
// placeholder cannot keep the loop running.
void TRepDogBlank::FillTablePlaceholders(const QString& prefix, DataSet& table)
{
  // Puts the rendered lines in place of the placeholder's line, each framed
  // by the text before and after the placeholder on that line.
  const auto put = [&](const QString& p, int at, int placeholderEnd, const QStringList& lines) {
    const auto [start, end] = lineAround(p, at);
    const QString before = p.mid(start, at - start);
    const QString after = p.mid(placeholderEnd, end - placeholderEnd);
    QStringList framed;
    framed.reserve(lines.size());
    // The line "No {T.A} end" with the rendered lines "1" and "2" becomes "No 1 end" and "No 2
    // end".
    for (const QString& line : lines)
      framed << before + line + after;
    const QString text = framed.join(QLatin1Char('\n'));
    // The whole line is replaced, but it takes the format of the placeholder's first character,
    // not that of the line's start.
    replaceRange(start, end, text, at);
    // A line feed is one character here and one paragraph separator in the document, so this sum
    // is a valid position after the edit.
    return start + int(text.size());
  };
  const QString closed = prefix + QLatin1Char('}');
  int from = 0;
  for (;;) {
    const QString p = plain();
    const int at = int(p.indexOf(closed, from));
    if (at < 0)
      break;
    bool handled = false;
    const QStringList lines = renderTable(table, QString(), false, &handled);
    from = put(p, at, at + int(closed.size()), lines);
  }
  const QString open = prefix + QLatin1Char('[');
  from = 0;
  for (;;) {
    const QString p = plain();
    const int at = int(p.indexOf(open, from));
    if (at < 0)
      break;
    const int close = int(p.indexOf(QLatin1Char('}'), at));
    if (close < 0)
      break;
    const QString placeholder = p.mid(at, close - at + 1);
    int end = int(placeholder.indexOf(QLatin1Char(']')));
    if (end < 0)
      end = int(placeholder.size()) - 1;
    // In "{T.A[x.ini]FORACC}" the opening part has 5 characters and "]" stands at 10, so the file
    // is "x.ini". FORACC counts anywhere in the placeholder and in any letter case.
    const QString fileText = placeholder.mid(open.size(), end - open.size()).trimmed();
    const QString file = fileText.isEmpty() ? QString(QLatin1String("")) : PathFromAppFolder(fileText);
    bool handled = false;
    const QStringList lines =
        renderTable(table, file, placeholder.contains(QLatin1String("FORACC"), Qt::CaseInsensitive), &handled);
    // Searching on from the same position would find this placeholder again without end, so the
    // pass stops here.
    if (!handled)
      break; // the placeholder stays
    from = put(p, at, close + 1, lines);
  }
}

void TRepDogBlank::FillRowsInPage()
{
  static const QString marker = QStringLiteral("{RowsInPage.");
  int from = 0;
  for (;;) {
    const QString p = plain();
    const int at = int(p.indexOf(marker, from));
    if (at < 0)
      break;
    const int close = int(p.indexOf(QLatin1Char('}'), at + marker.size()));
    const QString numberText =
        close < 0 ? p.mid(at + marker.size()) : p.mid(at + marker.size(), close - at - int(marker.size()));
    bool ok = false;
    const int n = numberText.toInt(&ok);
    if (!ok || close < 0)
      throw EConvertError(QStringLiteral("\"%1\" не е цяло число").arg(numberText));
    // Counted before the marker is replaced, and after tables and fields have put in their lines.
    const int lines = work_->blockCount();
    int added = 0;
    if (n > 0 && n <= kBlankLimit) {
      // Fills up to a multiple of n, less four lines. With n 60 and 50 lines it adds 60 - 50 - 4 =
      // 6; with 58 lines the result is -2, so one more page makes it 58. Below n 4 one page may
      // not be enough, and the value is held at 0.
      added = n * ((lines - 1) / n + 1) - lines - 4;
      if (added < 0)
        added += n;
      added = std::max(added, 0);
    }
    // The marker as written goes, whatever sign or zeros its number has.
    replaceRange(at, close + 1, QStringLiteral("\n"));
    QTextCursor cursor(work_.get());
    cursor.movePosition(QTextCursor::End);
    for (int i = 0; i < added; ++i)
      cursor.insertBlock();
    plainValid_ = false;
    // Goes on behind the line feed that took the marker's place.
    from = at + 1;
  }
}

// The order matters: page rows can only be counted once tables and fields have brought in their
// lines. Employer fields come last, so where a visible record field has the same name, the
// record's value wins.
void TRepDogBlank::FillRecord()
{
  for (const Internal::BlankFillImpl::FixedPlaceholder& fixed : Internal::BlankFillImpl::kFixed)
    ReplaceAll(QLatin1String(fixed.text), fixed_.at(fixed.index));
  if (tables_) {
    for (const auto& [name, table] : *tables_) {
      // The name is matched as a beginning, so table A also passes for "{T.AB}";
      // FillTablePlaceholders then finds nothing, since it wants "}" or "[" right after the name.
      const QString prefix = QStringLiteral("{T.") + name;
      if (table && sourcePlain_.contains(prefix))
        FillTablePlaceholders(prefix, *table);
    }
  }
  // The dot closes each prefix, so "{DM." does not match in "{DML." and the entries may stand in
  // any order.
  static const std::pair<const char*, BlankValueKind> dateKinds[] = {{"{DD.", BlankValueKind::Day},
                                                                     {"{DM.", BlankValueKind::Month},
                                                                     {"{DY.", BlankValueKind::Year},
                                                                     {"{DML.", BlankValueKind::MonthName},
                                                                     {"{DF.", BlankValueKind::FormattedDate}};
  for (int i = 0; i < records_.fieldCount(); ++i) {
    const Field& field = *records_.field(i);
    if (!field.visible)
      continue;
    ReplaceFieldPlaceholders(QStringLiteral("{"), field, BlankValueKind::Plain);
    if (Internal::BlankFillImpl::wordsType(field.dataType()))
      ReplaceFieldPlaceholders(QStringLiteral("{WRD."), field, BlankValueKind::Words);
    if (Internal::BlankFillImpl::dateType(field.dataType()))
      for (const auto& [prefix, kind] : dateKinds)
        ReplaceFieldPlaceholders(QLatin1String(prefix), field, kind);
  }
  FillRowsInPage();
  if (employer_) {
    const bool wasActive = employer_->active();
    if (!wasActive)
      employer_->open();
    // Closes the employer set again on every way out, also when a replacement raises, but only if
    // it was closed before.
    struct CloseAgain {
      DataSet* d;
      bool was;
      ~CloseAgain()
      {
        if (!was)
          d->close();
      }
    } closeAgain{employer_, wasActive};
    for (int i = 0; i < employer_->fieldCount(); ++i) {
      const Field& field = *employer_->field(i);
      // Employer fields know only the plain {Name} form, without arguments, words or date parts,
      // and their text is put in as it is.
      if (field.visible)
        ReplaceAll(QLatin1Char('{') + field.fieldName() + QLatin1Char('}'), field.asString());
    }
  }
}
