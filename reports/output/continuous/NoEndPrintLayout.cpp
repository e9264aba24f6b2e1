/*
 * Moves the continuous print's layout between three forms: the struct, a report's Tunes and the
 * lines of a settings file. FromTunes and ToTunes serve the report; FileLines and FromFileLines
 * serve the file, with SaveFile and LoadFile adding encoding and line ends. All four conversions
 * walk the same table of page keys and the same row keys, so a new page setting added to that
 * table is read and written everywhere. The default paper flag is outside the table and is read
 * from the Tunes only.
 */
#include "NoEndPrintLayout.h"

#include "GlobalUFiles.h"
#include "GlobalUFormat.h"
#include "GlobalUText.h"
#include "ObjRefU.h"
#include "QorIniFile.h"
#include "TunesKeys.h"

#include <QFile>
#include <QHash>

namespace Internal::NoEndPrintLayoutImpl {

// The page keys in the settings file's order, with their members.
QList<std::pair<const char*, QString NoEndPrintLayout::*>> pageKeys()
{
  // The order here is the order FileLines writes. Each key is paired with a pointer to a QString
  // member, which is why the bool defaultPaper cannot be listed.
  return {
      {TunesKey::NoEndPrintPageFont, &NoEndPrintLayout::pageFont},
      {TunesKey::NoEndPrintPageFontSize, &NoEndPrintLayout::pageFontSize},
      {TunesKey::NoEndPrintPageFontStyle, &NoEndPrintLayout::pageFontStyle},
      {TunesKey::NoEndPrintPageWidth, &NoEndPrintLayout::pageWidth},
      {TunesKey::NoEndPrintPageHeight, &NoEndPrintLayout::pageHeight},
      {TunesKey::NoEndPrintPageTop, &NoEndPrintLayout::pageTop},
      {TunesKey::NoEndPrintPageBottom, &NoEndPrintLayout::pageBottom},
      {TunesKey::NoEndPrintPageLeft, &NoEndPrintLayout::pageLeft},
      {TunesKey::NoEndPrintPageRight, &NoEndPrintLayout::pageRight},
      {TunesKey::NoEndPrintPicture, &NoEndPrintLayout::picture},
  };
}

// A row key also read in the form without the first underscore
// ("NoEndPrintRow0_5"), which older settings hold.
QString olderRowKey(int row, int column) { return QStringLiteral("NoEndPrintRow%1_%2").arg(row).arg(column); }

// Whole numbers only: " 3 " gives 3, while "", "abc" and "12.5" give 0.
int toInt(const QString& text)
{
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

// The stated row count when the text holding it has room for that many rows:
// every row but an empty one takes at least one of its lines, so a count
// above the number of lines is no layout (0), and no row is made for it.
int rowCountHeld(const QString& stated, qsizetype lines)
{
  // With 40 lines a stated 3 stays 3 and a stated 500 becomes 0, so a damaged count cannot start a
  // huge loop. A negative count passes through, but the caller's loop then runs zero times.
  const int count = toInt(stated);
  return count <= lines ? count : 0;
}

} // namespace Internal::NoEndPrintLayoutImpl

using namespace Internal::NoEndPrintLayoutImpl;

double NoEndPrintRow::number(int column) const
{
  bool ok = false;
  const double v = StrToFloatQor(value(column).trimmed(), &ok);
  return ok ? v : 0;
}

NoEndPrintLayout NoEndPrintLayout::FromTunes(const TSprTunes& tunes, bool* hasRowCount)
{
  NoEndPrintLayout layout;
  const int count = tunes.HasValue(TunesKey::NoEndPrintRowCount)
                        ? rowCountHeld(tunes.GetValue(TunesKey::NoEndPrintRowCount), tunes.Tunes.size())
                        : 0;
  if (hasRowCount)
    *hasRowCount = count > 0;
  for (int i = 0; i < count; ++i) {
    NoEndPrintRow row;
    for (int k = 0; k < NoEndPrintRow::ColumnCount; ++k) {
      const QString key = TunesKey::NoEndPrintRowKey(i, k);
      // The current key wins whenever it is present; the older form is asked only when it is
      // missing, so mixed settings still read correctly.
      row.setValue(k, tunes.HasValue(key) ? tunes.GetValue(key) : tunes.GetValue(olderRowKey(i, k)));
    }
    layout.rows << row;
  }
  for (const auto& [key, member] : pageKeys())
    layout.*member = tunes.GetValue(key);
  layout.defaultPaper = tunes.GetBool(TunesKey::NoEndDefaultPrint);
  return layout;
}

void NoEndPrintLayout::ToTunes(TSprTunes& tunes, int oldRowCount) const
{
  // Runs over the larger of the old and new counts: going from 5 rows to 3 clears rows 0 to 4, so
  // rows 3 and 4 leave no keys behind. The caller must pass the count the Tunes really hold.
  for (int i = 0; i < std::max(oldRowCount, int(rows.size())); ++i)
    for (int k = 0; k < NoEndPrintRow::ColumnCount; ++k) {
      tunes.SetValue(TunesKey::NoEndPrintRowKey(i, k), QVariant());
      // The older form has to go too, since FromTunes falls back to it when the current key is
      // missing and would bring back an old value.
      tunes.SetValue(olderRowKey(i, k), QVariant());
    }
  // Written after the clearing and also when it is 0, which FromTunes reports as no layout.
  tunes.SetValue(TunesKey::NoEndPrintRowCount, int(rows.size()));
  for (int i = 0; i < rows.size(); ++i)
    for (int k = 0; k < NoEndPrintRow::ColumnCount; ++k)
      tunes.SetValue(TunesKey::NoEndPrintRowKey(i, k), rows[i].value(k));
  for (const auto& [key, member] : pageKeys())
    tunes.SetValue(key, (this->*member).isEmpty() ? QVariant() : QVariant(this->*member));
}

QStringList NoEndPrintLayout::FileLines() const
{
  QStringList lines;
  const auto put = [&lines](const QString& key, const QString& value) {
    // Empty values get no line. The count is never empty, so even a layout without rows writes "0"
    // and can be recognised when read back.
    if (!value.isEmpty())
      lines << key + QLatin1Char('=') + value;
  };
  put(TunesKey::NoEndPrintRowCount, QString::number(rows.size()));
  for (int i = 0; i < rows.size(); ++i)
    for (int k = 0; k < NoEndPrintRow::ColumnCount; ++k)
      put(TunesKey::NoEndPrintRowKey(i, k), rows[i].value(k));
  for (const auto& [key, member] : pageKeys())
    put(key, this->*member);
  return lines;
}

bool NoEndPrintLayout::FromFileLines(const QStringList& lines, NoEndPrintLayout& layout)
{
  // Names are trimmed and put in lower case, so the lookup ignores case; values stay exactly as
  // they stand. When a name occurs twice, the later line wins.
  QHash<QString, QString> values;
  for (const QString& line : lines) {
    // Only the first "=" separates, so a value may itself contain one. Lines without "=" or
    // without a name before it are skipped.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0)
      values.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1));
  }
  const QString countKey = QString::fromLatin1(TunesKey::NoEndPrintRowCount).toLower();
  if (!values.contains(countKey))
    return false;
  const int count = toInt(values.value(countKey));
  // Compared with the number of different names found, before any row is made.
  if (count > values.size())
    return false;
  // Read into a local layout, so the caller's one is changed only by the assignment at the end,
  // after the count has been accepted.
  NoEndPrintLayout read;
  for (int i = 0; i < count; ++i) {
    NoEndPrintRow row;
    for (int k = 0; k < NoEndPrintRow::ColumnCount; ++k) {
      const QString key = TunesKey::NoEndPrintRowKey(i, k).toLower();
      row.setValue(k, values.contains(key) ? values.value(key) : values.value(olderRowKey(i, k).toLower()));
    }
    read.rows << row;
  }
  for (const auto& [key, member] : pageKeys())
    read.*member = values.value(QString::fromLatin1(key).toLower());
  // The file does not carry this flag, so the caller's value is kept.
  read.defaultPaper = layout.defaultPaper;
  layout = read;
  return true;
}

bool NoEndPrintLayout::SaveFile(const QString& fileName) const
{
  QByteArray bytes;
  for (const QString& line : FileLines())
    bytes += WideStringToString(line, 1251) + "\r\n";
  // An empty result of the write means success.
  return WriteFileReplacing(fileName, bytes).isEmpty();
}

int NoEndPrintLayout::LoadFile(const QString& fileName, NoEndPrintLayout& layout)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  const QString text = TQorIniFile::DecodeText(file.readAll());
  QStringList lines = text.split(QLatin1Char('\n'));
  // Lines may end in CR LF or in LF alone; a CR left over from the split would otherwise become
  // part of the value.
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
  return FromFileLines(lines, layout) ? 1 : 0;
}
