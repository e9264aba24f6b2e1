/*
 * Converts an appendix 15 between its XML document and the agency's comma-separated record, in
 * both directions. Pril15RecordOf collects the fields in a list and joins them once at the end,
 * while Pril15DocumentOfLine takes a text apart from the front through NextField. In both, a
 * value's position follows only from the order of the calls. A change to one direction therefore
 * needs the same change in the other, and in emptyRecord, which knows the quoted fields by number.
 */
#include "Pril15Record.h"

#include "GlobalUClock.h"
#include "Pril15Document.h"
#include "QorException.h"
#include "QorXmlNode.h"

namespace Internal::Pril15RecordImpl {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Turns two flags into one field. The yes flag is asked first, so it wins when both are set; the
// caller chooses through none what is written when neither is.
QString pairCode(const QorXmlNode* section, const QString& yes, const QString& no, const QString& none)
{
  if (Pril15Values::ReadFlag(section, yes, false)) {
    return QStringLiteral("1");
  }
  if (Pril15Values::ReadFlag(section, no, false)) {
    return QStringLiteral("0");
  }
  return none;
}

// Three fields read as a date: the date attribute and a named checked
// attribute "True", or no date attribute and "False" when they are not a
// valid date. Always takes three fields.
void readDateTriple(QString& line, QorXmlNode* section, const QString& checkedName, const QString& dateName)
{
  bool okDay = false;
  bool okMonth = false;
  bool okYear = false;
  const int day = NextField(line).trimmed().toInt(&okDay);
  const int month = NextField(line).trimmed().toInt(&okMonth);
  const int year = NextField(line).trimmed().toInt(&okYear);
  // A failed toInt() gives 0, and QDate rejects a day or month of 0 just as it rejects 31,2,2024.
  // In all these cases the date attribute is left out.
  const QDate date(year, month, day);
  const bool valid = okDay && okMonth && okYear && date.isValid();
  if (valid) {
    section->setAttribute(dateName, QString::number(Pril15Values::DateToSerial(date)));
  }
  // FromDate has no flag and comes with an empty name; for it the missing date attribute is the
  // only sign of an unusable date.
  if (!checkedName.isEmpty()) {
    section->setAttribute(checkedName, valid);
  }
}

// Takes all eight groups whatever they hold, so that the line stands at item 5 afterwards. A
// wholly empty group makes no Row, which closes gaps: with only groups 1 and 3 filled, group 3
// becomes the second Row.
void readWorkDayRows(QString& line, QorXmlNode* t4)
{
  for (int group = 0; group < 8; ++group) {
    QStringList values;
    bool any = false;
    for (int i = 0; i < Pril15RowFields().size(); ++i) {
      values.append(NextField(line));
      any = any || !values.last().isEmpty();
    }
    if (!any) {
      continue;
    }
    QorXmlNode* row = t4->appendElement(QStringLiteral("Row"));
    for (int i = 0; i < values.size(); ++i) {
      if (!values[i].isEmpty()) {
        row->setAttribute(Pril15RowFields()[i], values[i]);
      }
    }
  }
}

// Builds the record of an empty document: blank fields, with a bare pair of quotes where a quoted
// text stands. Fields 12 and 16 stay blank here, whereas a parsed document with neither flag of
// the pair set writes 99 in them.
QString emptyRecord()
{
  QStringList fields;
  for (int i = 1; i <= kPril15RecordFields; ++i) {
    const bool quotedField = i == 4 || i == 85 || i >= 91;
    fields.append(quotedField ? QStringLiteral("\"\"") : QString());
  }
  return fields.join(QLatin1Char(','));
}

} // namespace Internal::Pril15RecordImpl

// From 5,3,2024 this returns 5 and leaves 3,2024. A used-up line goes on giving empty fields, so a
// line that is too short fills the remaining values with blanks instead of failing.
QString NextField(QString& line)
{
  const int comma = line.indexOf(QLatin1Char(','));
  QString field = comma < 0 ? line : line.left(comma);
  line = comma < 0 ? QString() : line.mid(comma + 1);
  // "15" in quotes gives 15 and a bare pair of quotes gives an empty text. The size test covers a
  // lone quote, which also gives an empty text.
  if (field.startsWith(QLatin1Char('"'))) {
    field = field.size() >= 2 ? field.mid(1, field.size() - 2) : QString();
  }
  return field;
}

// The three fields come back as one text with its two commas inside: a single item in the caller's
// list, but three fields once the list is joined. 5 March 2024 gives 5,3,2024.
QString FormatDateTriple(const QorXmlNode* section, const QString& checkedName, const QString& dateName)
{
  if (!checkedName.isEmpty() && !Pril15Values::ReadFlag(section, checkedName, false)) {
    return QStringLiteral(",,");
  }
  const QDate date = Pril15Values::ReadDate(section, dateName, QorToday());
  return QString::number(date.day()) + QLatin1Char(',') + QString::number(date.month()) + QLatin1Char(',') +
         QString::number(date.year());
}

bool Pril15RecordOf(const QString& xml, QString& line)
{
  using namespace Internal::Pril15RecordImpl;
  using Pril15Values::ReadText;
  // The line is filled only after the last field has been read, so an exception on the way cannot
  // leave part of a record in it.
  line.clear();
  if (xml.isEmpty()) {
    line = emptyRecord();
    return true;
  }
  try {
    const std::unique_ptr<QorXmlNode> root = Pril15Values::ParseDocument(xml);
    QStringList f;
    const QorXmlNode* bl = root->firstChildElement(QStringLiteral("BL"));
    f << FormatDateTriple(bl, QString(), QStringLiteral("FromDate"));
    f << quoted(ReadText(bl, QStringLiteral("VhNo")));
    f << FormatDateTriple(bl, QString(), QStringLiteral("VhDate"));
    f << ReadText(bl, QStringLiteral("BrPril")) << ReadText(bl, QStringLiteral("PorNomer"))
      << ReadText(bl, QStringLiteral("KodVO"));

    const QorXmlNode* t1 = root->firstChildElement(QStringLiteral("T1"));
    f << pairCode(t1, QStringLiteral("rb1a_yes"), QStringLiteral("rb1a_no"), QString());
    // Items 1b and 1v write 99 when neither choice is made; item 1a above leaves its field blank
    // in that case.
    f << pairCode(t1, QStringLiteral("rb1b_yes"), QStringLiteral("rb1b_no"), QStringLiteral("99"));
    f << FormatDateTriple(t1, QStringLiteral("bDateChecked"), QStringLiteral("bDate"));
    f << pairCode(t1, QStringLiteral("rb1v_yes"), QStringLiteral("rb1v_no"), QStringLiteral("99"));
    f << FormatDateTriple(t1, QStringLiteral("vDateChecked"), QStringLiteral("vDate"));

    f << FormatDateTriple(root->firstChildElement(QStringLiteral("T2")), QStringLiteral("DateChecked"),
                          QStringLiteral("Date"));
    f << FormatDateTriple(root->firstChildElement(QStringLiteral("T3")), QStringLiteral("DateChecked"),
                          QStringLiteral("Date"));

    // A document without T4 gives eight blank groups. Rows are taken by position, whatever their
    // element name, and none after the eighth is written. The fixed total needs seven names in
    // Pril15RowFields(): 25 fields before, 8 x 7 = 56 here and 12 after make 93.
    const QorXmlNode* t4 = root->firstChildElement(QStringLiteral("T4"));
    const QList<QorXmlNode*> rows = t4 ? t4->childElements() : QList<QorXmlNode*>();
    for (int group = 0; group < 8; ++group) {
      for (const QString& name : Pril15RowFields()) {
        f << (group < rows.size() ? ReadText(rows[group], name) : QString());
      }
    }

    const QorXmlNode* t5 = root->firstChildElement(QStringLiteral("T5"));
    f << FormatDateTriple(t5, QStringLiteral("DateChecked"), QStringLiteral("Date"));
    f << quoted(ReadText(t5, QStringLiteral("ZapNo")));
    f << FormatDateTriple(t5, QStringLiteral("DateZapChecked"), QStringLiteral("DateZap"));
    // The daily flag writes 0 and the hourly one 1, the daily one winning if both are set;
    // Pril15DocumentOfLine reads the same codes back.
    if (Pril15Values::ReadFlag(t5, QStringLiteral("Srednodnevno"), false)) {
      f << QStringLiteral("0");
    } else if (Pril15Values::ReadFlag(t5, QStringLiteral("Srednochasovo"), false)) {
      f << QStringLiteral("1");
    } else {
      f << QString();
    }
    f << ReadText(t5, QStringLiteral("Vuzn"));

    const QorXmlNode* dl = root->firstChildElement(QStringLiteral("DlLice"));
    f << quoted(ReadText(dl, QStringLiteral("FirstName"))) << quoted(ReadText(dl, QStringLiteral("LastName")))
      << quoted(ReadText(dl, QStringLiteral("Position")));
    line = f.join(QLatin1Char(','));
    return true;
  } catch (const std::exception&) {
    line.clear();
    return false;
  }
}

QString Pril15DocumentOfLine(const QString& text)
{
  using namespace Internal::Pril15RecordImpl;
  // Works on a copy, because NextField shortens the text it is given. Fields without a place in
  // the document are still taken, since one call too few would shift every later value.
  QString line = text;
  QorXmlNode root(QStringLiteral("Prilojenie15"));
  root.setAttribute(QStringLiteral("Version"), QStringLiteral("2"));
  QorXmlNode* bl = root.appendElement(QStringLiteral("BL"));

  const QString eik = NextField(line);
  NextField(line);
  NextField(line);
  bl->setAttribute(QStringLiteral("EGN"), NextField(line));
  const QString kind = NextField(line);
  // A kind other than 0 or 1 sets both flags to False.
  bl->setAttribute(QStringLiteral("rbEGN"), kind == QLatin1String("0"));
  bl->setAttribute(QStringLiteral("rbLN4"), kind == QLatin1String("1"));
  for (int i = 6; i <= 10; ++i) {
    NextField(line);
  }
  // The number is split by position: Е20140000123 gives Seria Е, Godina 2014 and No 0000123. With
  // five characters or fewer, No is empty.
  const QString number = NextField(line);
  bl->setAttribute(QStringLiteral("No"), number.mid(5));
  bl->setAttribute(QStringLiteral("Godina"), number.mid(1, 4));
  bl->setAttribute(QStringLiteral("Seria"), number.left(1));
  // Passes over the last eleven leading fields, so that the next one taken is field 23, the first
  // of the record.
  for (int i = 12; i <= 22; ++i) {
    NextField(line);
  }

  readDateTriple(line, bl, QString(), QStringLiteral("FromDate"));
  bl->setAttribute(QStringLiteral("VhNo"), NextField(line));
  readDateTriple(line, bl, QStringLiteral("VhDateChecked"), QStringLiteral("VhDate"));
  bl->setAttribute(QStringLiteral("BrPril"), NextField(line));
  bl->setAttribute(QStringLiteral("PorNomer"), NextField(line));
  bl->setAttribute(QStringLiteral("KodVO"), NextField(line));

  root.appendElement(QStringLiteral("DanniOt"))->setAttribute(QStringLiteral("EIK"), eik);

  QorXmlNode* t1 = root.appendElement(QStringLiteral("T1"));
  // Each call takes exactly one field, so the calls below have to keep the record's order. A blank
  // or 99 matches neither code and sets both flags to False.
  const auto pair = [&](const QString& yes, const QString& no) {
    const QString code = NextField(line);
    t1->setAttribute(yes, code == QLatin1String("1"));
    t1->setAttribute(no, code == QLatin1String("0"));
  };
  pair(QStringLiteral("rb1a_yes"), QStringLiteral("rb1a_no"));
  pair(QStringLiteral("rb1b_yes"), QStringLiteral("rb1b_no"));
  readDateTriple(line, t1, QStringLiteral("bDateChecked"), QStringLiteral("bDate"));
  pair(QStringLiteral("rb1v_yes"), QStringLiteral("rb1v_no"));
  readDateTriple(line, t1, QStringLiteral("vDateChecked"), QStringLiteral("vDate"));

  readDateTriple(line, root.appendElement(QStringLiteral("T2")), QStringLiteral("DateChecked"),
                 QStringLiteral("Date"));
  readDateTriple(line, root.appendElement(QStringLiteral("T3")), QStringLiteral("DateChecked"),
                 QStringLiteral("Date"));

  readWorkDayRows(line, root.appendElement(QStringLiteral("T4")));

  QorXmlNode* t5 = root.appendElement(QStringLiteral("T5"));
  readDateTriple(line, t5, QStringLiteral("DateChecked"), QStringLiteral("Date"));
  t5->setAttribute(QStringLiteral("ZapNo"), NextField(line));
  readDateTriple(line, t5, QStringLiteral("DateZapChecked"), QStringLiteral("DateZap"));
  const QString payKind = NextField(line);
  t5->setAttribute(QStringLiteral("Srednodnevno"), payKind == QLatin1String("0"));
  t5->setAttribute(QStringLiteral("Srednochasovo"), payKind == QLatin1String("1"));
  t5->setAttribute(QStringLiteral("Vuzn"), NextField(line));

  QorXmlNode* dl = root.appendElement(QStringLiteral("DlLice"));
  dl->setAttribute(QStringLiteral("FirstName"), NextField(line));
  dl->setAttribute(QStringLiteral("LastName"), NextField(line));
  dl->setAttribute(QStringLiteral("Position"), NextField(line));

  return root.toString();
}
