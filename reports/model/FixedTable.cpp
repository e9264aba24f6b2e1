/*
 * Turns a table of cell texts into report rows, and saves and loads that table together with its
 * calculated objects. BuildResult makes one output field for each column of a known type, then
 * walks the cells and converts their texts by that type through CellText, CellNumber or CellDate.
 * These replace "(name)" with the value of an object, which evaluated() computes on first use over
 * objects_.dataSet, so that pointer has to be set before cells are read. A column's type and
 * visibility travel in its field's tag, its size and format in the constraint message.
 */
#include "FixedTable.h"

#include "QorException.h"

#include "GlobalUNumbers.h"
#include "QorIniFile.h"
#include "SprIniValues.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <algorithm>
#include <vector>

namespace Internal::FixedTableImpl {

const QString Inwords = QStringLiteral("INWORDS[");

// The lines of a field's carrier text (a closing line break makes no empty line).
QStringList carrierLines(const Field& f)
{
  // "\r\n" stands first so that it counts as one break; otherwise it would split into two and add
  // an empty line between.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = f.constraintMessage.split(breaks);
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// The carrier's first line as the size (10 when it has none) and its second as the format.
void carrier(const Field& f, int& size, QString& format)
{
  const QStringList lines = carrierLines(f);
  bool ok = false;
  // "25\r0.00" gives size 25 and format "0.00". A first line that is not a whole number leaves ok
  // false and falls back to 10 below.
  size = lines.isEmpty() || lines.first().isEmpty() ? 10 : lines.first().trimmed().toInt(&ok);
  if (!lines.isEmpty() && !lines.first().isEmpty() && !ok)
    size = 10;
  format = lines.size() > 1 ? lines.at(1) : QString();
}

// AddColumn writes "10\r" for a column without a format. carrierLines drops the empty last line,
// so such a column counts as having no format line, and no format is passed on or saved for it.
bool hasFormatLine(const Field& f)
{
  return carrierLines(f).size() > 1;
}

// A number in the locale's format, or with "." as the decimal point.
bool readNumber(const QString& text, double& value)
{
  // The result tells a real 0 from unreadable text, for which value is 0 too. CellText needs the
  // difference to keep bad amounts as written; CellNumber takes the 0.
  bool ok = false;
  value = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok)
    value = text.trimmed().toDouble(&ok);
  if (!ok)
    value = 0;
  return ok;
}

} // namespace Internal::FixedTableImpl

TFixedTable::TFixedTable() = default;

void TFixedTable::ClearColumns()
{
  cells_.close();
  cells_.clearFields();
}

void TFixedTable::AddColumn(const QString& name, const QString& label, int type, bool visible, int size,
                            const QString& format, int displayWidth)
{
  cells_.close();
  Field* f = cells_.addField(name, FieldType::String, 100);
  f->setDisplayLabel(label);
  f->setDisplayWidth(displayWidth);
  f->constraintMessage = QString::number(size) + QLatin1Char('\r') + format;
  // The sign carries the visibility, so type has to be positive here. Readers take the absolute
  // value for the type and test for > 0 to see whether the column shows.
  f->tag = visible ? type : -type;
  // Only the display is shortened to the first line; a caller that asks for the text to edit gets
  // all lines.
  f->onGetText = [](Field& field, QString& text, bool forDisplay) {
    text = forDisplay ? CellDisplayText(field.asString()) : field.asString();
  };
}

QString TFixedTable::CellDisplayText(const QString& text)
{
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  const QStringList lines = text.split(breaks);
  return lines.size() > 1 ? lines.first() + QStringLiteral(" ...") : text;
}

TSingleObject* TFixedTable::evaluated(const QString& name)
{
  // An object that has a value is not computed again, however many cells name it. Before a run
  // over other data the values have to be cleared, or the old ones are used.
  TSingleObject* object = objects_.FindByName(name);
  if (object && !object->HasValue())
    object->Evaluate(objects_.dataSet);
  return object;
}

double TFixedTable::CellNumber(const QString& text)
{
  // The first "(name)" decides the whole cell and the text around it is ignored: "5 (Total)" with
  // Total = 12 gives 12.
  const qsizetype open = text.indexOf(QLatin1Char('('));
  if (open >= 0) {
    const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0)
      return 0;
    TSingleObject* object = evaluated(text.mid(open + 1, close - open - 1));
    return object ? object->AsFloat() : 0;
  }
  double value = 0;
  Internal::FixedTableImpl::readNumber(text, value);
  return value;
}

double TFixedTable::CellDate(const QString& text)
{
  // A number or an object's value is taken as the day number itself. Date texts are tried only
  // after that gives 0: "5.3.2024" is no number, fails the first format and matches the second. A
  // result of 0 means no date.
  const double number = CellNumber(text);
  if (number != 0)
    return number;
  for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy"}) {
    const QDate date = QDate::fromString(text.trimmed(), QLatin1String(format));
    if (date.isValid())
      return DayNumberFromDateTime(WallClockDateTime(date));
  }
  return 0;
}

QString TFixedTable::CellText(const QString& cell)
{
  using namespace Internal::FixedTableImpl;
  // Objects.
  QString text = cell;
  // Finished text moves to out and only the remainder is searched, so brackets inside an inserted
  // value are not taken for another object.
  QString out;
  qsizetype open;
  while ((open = text.indexOf(QLatin1Char('('))) >= 0) {
    out += text.left(open);
    text = text.mid(open + 1);
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    // Without ")" the bracket is put back and the search ends; what followed it is still in text
    // and is joined on after the loop.
    if (close < 0) {
      out += QLatin1Char('(');
      break;
    }
    const QString name = text.left(close);
    text = text.mid(close + 1);
    if (TSingleObject* object = evaluated(name))
      out += object->AsText();
    else
      out += QLatin1Char('(') + name + QLatin1Char(')');
  }
  // Objects are replaced before the amounts are looked for, so in "INWORDS[(Total)]" the amount is
  // already a number when it is read below.
  text = out + text;

  // Amounts in words.
  out.clear();
  qsizetype at;
  while ((at = text.indexOf(Inwords, 0, Qt::CaseInsensitive)) >= 0) {
    out += text.left(at);
    text = text.mid(at + Inwords.size());
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (close < 0) {
      out += Inwords;
      break;
    }
    const QString argument = text.left(close).trimmed();
    text = text.mid(close + 1);
    if (argument.isEmpty()) {
      out += QStringLiteral("INWORDS[]");
      continue;
    }
    const QStringList parts = argument.split(QLatin1Char(';'));
    const QString amount = parts.first();
    const QString text1 = parts.size() > 1 ? parts.at(1) : QString();
    const QString text2 = parts.size() > 2 ? parts.last() : QString();
    double x = 0;
    // An amount that cannot be read, is not finite or reaches 1e17 in size stays in the text as
    // "INWORDS[amount]", without its two texts.
    if (!readNumber(amount, x) || !std::isfinite(x) || std::abs(x) >= 1e17) {
      out += Inwords + amount + QLatin1Char(']');
      continue;
    }
    const double whole = std::trunc(std::abs(x));
    const qint64 cents = std::llround(std::abs(x) * 100);
    // -0.001 has 0 hundredths after rounding and gets no sign.
    if (x < 0 && cents != 0) // a negative amount keeps its sign, as AmountToWords says it
      out += QStringLiteral("минус ");
    out += IntegerToWords(QString::number(qint64(whole)), 2);
    const QString hundredths = QString::number(cents);
    // Amounts below 0.10 have a single digit here: 0.05 gives "5", padded to "05".
    const QString h = hundredths.right(2).rightJustified(2, QLatin1Char('0'));
    // 12.50 without texts ends in " и 50". With 00 hundredths neither the digits nor text2 are
    // written, only text1 when there is one.
    if (h != QLatin1String("00"))
      out += (text1.isEmpty() ? QStringLiteral(" и ") : text1) + h + text2;
    else if (!text1.isEmpty())
      out += text1;
  }
  return out + text;
}

std::unique_ptr<TDoublememTable> TFixedTable::BuildResult(DataSet* reportResult)
{
  using namespace Internal::FixedTableImpl;
  if (cells_.fieldCount() == 0)
    return nullptr;
  auto result = std::make_unique<TDoublememTable>();
  Field* recId = result->addField(QStringLiteral("RecID"), FieldType::AutoInc);
  recId->visible = false;
  // Ties a cell column to its output field. Positions cannot do that, since RecID comes first in
  // the result and columns of an unknown type are left out.
  struct Column {
    Field* cell;
    Field* out;
    int type;
  };
  std::vector<Column> columns;
  for (int i = 0; i < cells_.fieldCount(); ++i) {
    Field* cell = cells_.field(i);
    const int type = std::abs(cell->tag);
    int size = 10;
    QString format;
    carrier(*cell, size, format);
    Field* out = nullptr;
    switch (type) {
    // A stated size of 0 or less still gives a text field of one character.
    case 1: out = result->addField(cell->fieldName(), FieldType::String, std::max(size, 1)); break;
    case 2:
    case 5: out = result->addField(cell->fieldName(), FieldType::Integer); break;
    case 3: out = result->addField(cell->fieldName(), FieldType::Float); break;
    case 4: out = result->addField(cell->fieldName(), FieldType::DateTime); break;
    default: continue;
    }
    if (type != 1 && hasFormatLine(*cell))
      out->displayFormat = format;
    out->setDisplayLabel(cell->displayLabel());
    out->setDisplayWidth(cell->displayWidth());
    out->visible = cell->tag > 0;
    columns.push_back({cell, out, type});
  }
  result->open();
  // Has to come before the rows are built: evaluated() hands this data set to each object it
  // computes.
  objects_.dataSet = reportResult;
  if (!cells_.active())
    return result;
  // The loop moves the cell table's own cursor, so its place is kept here and restored after the
  // last row.
  const Bookmark position = cells_.bookmark();
  int row = 0;
  for (cells_.first(); !cells_.eof(); cells_.next()) {
    ++row;
    result->append();
    for (const Column& c : columns) {
      const QString text = c.cell->asString();
      switch (c.type) {
      case 1: {
        QString value = CellText(text);
        // Longer text is cut to the output size: with size 10, a value of 14 characters loses its
        // last 4.
        if (c.out->size() > 0 && value.size() > c.out->size())
          value.truncate(c.out->size());
        c.out->setAsString(value);
        break;
      }
      case 4: {
        const double day = CellDate(text);
        // With day 0 nothing is stored, so a cell without a date does not turn into a false one.
        if (day != 0)
          c.out->setAsDayNumber(day);
        break;
      }
      // The cell's text plays no part; the rows are numbered from 1.
      case 5: c.out->setAsInteger(row); break;
      case 2: {
        const double x = CellNumber(text);
        // Converting a double outside the range of qint64 is undefined, so infinities, NaN and
        // sizes from 9e15 up are stored as 0.
        c.out->setAsInteger(std::isfinite(x) && std::abs(x) < 9e15 ? qint64(RoundHalfAway(x)) : 0);
        break;
      }
      default: c.out->setAsFloat(CellNumber(text)); break;
      }
    }
    result->post();
  }
  if (!position.isNull())
    cells_.gotoBookmark(position);
  result->first();
  return result;
}

void TFixedTable::SaveToIni(int number, TQorIniFile& ini)
{
  using namespace Internal::FixedTableImpl;
  objects_.SaveToIni(number, ini);
  const QString section = QStringLiteral("TFixedTable%1").arg(number);
  const int width = cells_.fieldCount();
  // A closed table counts as 0 rows, which also keeps the cell loop below from walking it.
  const int height = cells_.active() ? cells_.recordCount() : 0;
  ini.WriteInteger(section, QStringLiteral("Width"), width);
  ini.WriteBool(section, QStringLiteral("Active"), Active);
  ini.WriteInteger(section, QStringLiteral("Height"), height);
  // The names are stored by position, because the property keys below contain the name and a
  // reader has to know it first.
  for (int i = 0; i < width; ++i)
    ini.WriteString(section, QStringLiteral("Fld_%1_Name").arg(i), cells_.field(i)->fieldName());
  for (int i = 0; i < width; ++i) {
    const Field* f = cells_.field(i);
    const QString key = QStringLiteral("Fld_") + f->fieldName() + QLatin1Char('_');
    int size = 10;
    QString format;
    carrier(*f, size, format);
    WriteSprIniText(ini, section, key + QStringLiteral("DisplayLabel"), f->displayLabel());
    ini.WriteInteger(section, key + QStringLiteral("Size"), size);
    ini.WriteInteger(section, key + QStringLiteral("DisplayWidth"), f->displayWidth());
    if (hasFormatLine(*f))
      WriteSprIniText(ini, section, key + QStringLiteral("DisplayFormat"), format);
    // The tag is split into type and visibility here; AddColumn joins them again on loading, so -3
    // is saved as type 3, not visible.
    ini.WriteInteger(section, key + QStringLiteral("Type"), std::abs(f->tag));
    ini.WriteBool(section, key + QStringLiteral("Visible"), f->tag > 0);
  }
  if (height == 0)
    return;
  const Bookmark position = cells_.bookmark();
  int r = 0;
  for (cells_.first(); !cells_.eof(); cells_.next(), ++r)
    for (int c = 0; c < width; ++c)
      WriteSprIniText(ini, section, QStringLiteral("Cells_%1_%2").arg(r).arg(c), cells_.field(c)->asString());
  cells_.gotoBookmark(position);
}

void TFixedTable::LoadFromIni(int number, const TQorIniFile& ini)
{
  objects_.LoadFromIni(number, ini);
  const QString section = QStringLiteral("TFixedTable%1").arg(number);
  const int keys = int(ini.Keys(section).size());
  const int width = ReadSprIniCount(ini, section, QStringLiteral("Width"), 0, keys);
  const int height = ReadSprIniCount(ini, section, QStringLiteral("Height"), 0, keys);
  // Checked before ClearColumns, so a table that is too large raises while the old columns and
  // cells are still in place. The objects have been read by then.
  if (width > MaxColumns || height > MaxRows)
    throw EQorException(
        QStringLiteral("Фиксираната таблица в описанието е с %1 колони и %2 реда, а са допустими до %3 колони и %4 реда!")
            .arg(width)
            .arg(height)
            .arg(MaxColumns)
            .arg(MaxRows));
  Active = ini.ReadBool(section, QStringLiteral("Active"), true);
  QStringList names;
  // A column whose name is not in the section is called by its position: f0, f1 and so on.
  for (int i = 0; i < width; ++i)
    names << ini.ReadString(section, QStringLiteral("Fld_%1_Name").arg(i), QStringLiteral("f%1").arg(i));
  ClearColumns();
  for (const QString& name : names) {
    const QString key = QStringLiteral("Fld_") + name + QLatin1Char('_');
    const int type = ini.ReadInteger(section, key + QStringLiteral("Type"), 1);
    AddColumn(name, ReadSprIniText(ini, section, key + QStringLiteral("DisplayLabel"), QStringLiteral(" ")), type,
              ini.ReadBool(section, key + QStringLiteral("Visible"), true),
              ini.ReadInteger(section, key + QStringLiteral("Size"), 10),
              ReadSprIniText(ini, section, key + QStringLiteral("DisplayFormat")),
              ini.ReadInteger(section, key + QStringLiteral("DisplayWidth"), 10));
  }
  if (names.isEmpty())
    return;
  // The fields are declared with size 100, but a cell may hold longer text, which has to load
  // whole.
  for (int i = 0; i < cells_.fieldCount(); ++i)
    cells_.field(i)->setSizeLimited(false);
  cells_.open();
  for (int r = 0; r < height; ++r) {
    cells_.append();
    for (int c = 0; c < width; ++c) {
      const QString text = ReadSprIniText(ini, section, QStringLiteral("Cells_%1_%2").arg(r).arg(c));
      if (!text.isEmpty())
        cells_.field(c)->setAsString(text);
    }
    cells_.post();
  }
  cells_.first();
}
