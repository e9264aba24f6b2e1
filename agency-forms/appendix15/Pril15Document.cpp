/*
 * Moves the values of the appendix 15 window between TPril15Data and XML text. ReadPril15Xml
 * parses the text, picks a reader by the root's Version and lets it fill the members directly,
 * section by section. Versions 2 and 3 share one reader and differ in how the certificate number
 * is stored; version 1 has its own, with number codes for the radio pairs and other section names.
 * All of them go through the Pril15Values helpers for conversion and through readRows for the
 * work-day table. WritePril15Xml is the counterpart of the version 3 reader, so an attribute
 * renamed in one must be renamed in the other.
 */
#include "Pril15Document.h"

#include "GlobalUClock.h"
#include "GlobalUXml.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <cmath>

namespace Internal::Pril15DocumentImpl {

// Serial 0 is this day, so 1.1.1900 is 2 and 1.1.2011 is 40544.
const QDate kDayZero(1899, 12, 30);

// Two radio buttons of one pair set one after the other: checking one
// unchecks the other, unchecking one leaves the other as it is.
void setPair(bool& first, bool& second, bool firstValue, bool secondValue)
{
  // The second value is applied last and wins: (true, true) ends with only second set, (true,
  // false) with only first, and (false, false) clears both. The two can therefore never end up set
  // together.
  if (firstValue) {
    first = true;
    second = false;
  } else {
    first = false;
  }
  if (secondValue) {
    second = true;
    first = false;
  } else {
    second = false;
  }
}

// The date is read before the flag. If the date raises, the picker is untouched; if the flag
// raises, the new date is already in place. An absent date becomes today, whatever the picker held
// before.
void readPicker(TPril15Date& picker, const QorXmlNode* node, const QString& dateName, const QString& checkedName)
{
  picker.date = Pril15Values::ReadDate(node, dateName, QorToday());
  picker.checked = Pril15Values::ReadFlag(node, checkedName, false);
}

int readCode(const QorXmlNode* node, const QString& name)
{
  // An absent code reads as 0, which is neither 1 nor 2, so ReadVersion1 clears both buttons of
  // the pair. A text that is blank after trimming fails toInt and raises.
  const QString text = Pril15Values::ReadText(node, name, QStringLiteral("0")).trimmed();
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) {
    throw EQorException(QStringLiteral("\"") + text + QStringLiteral("\" не е цяло число (") + name +
                        QStringLiteral(")"));
  }
  return value;
}

} // namespace Internal::Pril15DocumentImpl

// This list ties the table, the reader and the writer together: the same strings are the field
// names of memWorkDayHours and the attribute names of a row in T4. The print code also looks
// fields up by these names.
const QStringList& Pril15RowFields()
{
  static const QStringList names{QStringLiteral("Mesec"),  QStringLiteral("Godina"),   QStringLiteral("OtDen"),
                                 QStringLiteral("DoDen"),  QStringLiteral("WorkDay"),  QStringLiteral("WorkHour"),
                                 QStringLiteral("DnRabVr")};
  return names;
}

// daysTo gives 0 for an invalid date, so such a date is written as serial 0 and reads back as
// 30.12.1899.
qint64 Pril15Values::DateToSerial(const QDate& date) { return Internal::Pril15DocumentImpl::kDayZero.daysTo(date); }

QDate Pril15Values::SerialToDate(qint64 serial) { return Internal::Pril15DocumentImpl::kDayZero.addDays(serial); }

QDate Pril15Values::ReadDate(const QorXmlNode* node, const QString& name, const QDate& fallback)
{
  const QVariant value = GetValueByXML(node, name);
  if (value.isNull()) {
    return fallback;
  }
  const QString text = value.toString().trimmed();
  bool ok = false;
  const double serial = text.toDouble(&ok);
  const QDate date = ok && std::isfinite(serial) && std::fabs(serial) < 3.0e6
                         ? SerialToDate(static_cast<qint64>(std::floor(serial)))
                         : QDate();
  if (!date.isValid()) {
    throw EQorException(QStringLiteral("\"") + text + QStringLiteral("\" не е дата (") + name + QStringLiteral(")"));
  }
  return date;
}

bool Pril15Values::ReadFlag(const QorXmlNode* node, const QString& name, bool fallback)
{
  const QVariant value = GetValueByXML(node, name);
  if (value.isNull()) {
    return fallback;
  }
  // An empty optional means that the text could not be read as a flag. The text is passed on as it
  // stands, without the trimming that ReadDate does.
  const std::optional<bool> flag = VariantTextToBool(value.toString());
  if (!flag) {
    throw EQorException(QStringLiteral("\"") + value.toString() + QStringLiteral("\" не е логическа стойност (") +
                        name + QStringLiteral(")"));
  }
  return *flag;
}

QString Pril15Values::ReadText(const QorXmlNode* node, const QString& name, const QString& fallback)
{
  const QVariant value = GetValueByXML(node, name);
  return value.isNull() ? fallback : value.toString();
}

// The caller owns the returned tree. The section pointers that the readers take from it are valid
// only while the root lives, so the root must be held until reading is over.
std::unique_ptr<QorXmlNode> Pril15Values::ParseDocument(const QString& xml)
{
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml.toUtf8(), &error);
  if (!root) {
    throw EQorException(QStringLiteral("Невалиден XML документ: ") + error);
  }
  return root;
}

TPril15Data::TPril15Data()
{
  // The day is taken once, so all eight pickers agree even if midnight passes during construction.
  const QDate today = QorToday();
  for (TPril15Date* d : {&dtpFromDate, &dtpVhDate, &dtp1b, &dtp1v, &dtp2, &dtp3, &dtp51, &dtp52}) {
    d->date = today;
    d->checked = false;
  }
  // Matched to Pril15RowFields by position, so a field added or moved there needs the same change
  // here.
  static const QStringList labels{QStringLiteral("За месец"), QStringLiteral("Година"),
                                  QStringLiteral("От ден"),   QStringLiteral("До ден включително"),
                                  QStringLiteral("Раб. дни"), QStringLiteral("Раб. часове"),
                                  QStringLiteral("Дн.раб.вр.")};
  memWorkDayHours.name = QStringLiteral("memWorkDayHours");
  for (int i = 0; i < Pril15RowFields().size(); ++i) {
    Field* f = memWorkDayHours.addField(Pril15RowFields()[i], FieldType::Integer);
    f->setDisplayLabel(labels[i]);
  }
  // The table is opened once its fields are defined. readRows, copyRowsFrom and WritePril15Xml
  // work on an open table and do not open it themselves.
  memWorkDayHours.open();
}

// The members are listed by hand, so a new one must be added here too or copies will silently lack
// it. Synchronizing is not copied: the target keeps its own mode.
void TPril15Data::copyValuesFrom(const TPril15Data& o)
{
  editNo = o.editNo;
  dtpFromDate = o.dtpFromDate;
  editVhNo = o.editVhNo;
  dtpVhDate = o.dtpVhDate;
  editBrPril = o.editBrPril;
  editPorNomer = o.editPorNomer;
  rbEGN = o.rbEGN;
  rbLN4 = o.rbLN4;
  editEGN = o.editEGN;
  editKodVO = o.editKodVO;
  editEIK = o.editEIK;
  rb1a_yes = o.rb1a_yes;
  rb1a_no = o.rb1a_no;
  rb1b_yes = o.rb1b_yes;
  rb1b_no = o.rb1b_no;
  dtp1b = o.dtp1b;
  rb1v_yes = o.rb1v_yes;
  rb1v_no = o.rb1v_no;
  dtp1v = o.dtp1v;
  dtp2 = o.dtp2;
  dtp3 = o.dtp3;
  dtp51 = o.dtp51;
  edit51 = o.edit51;
  dtp52 = o.dtp52;
  rb51 = o.rb51;
  rb52 = o.rb52;
  edit52 = o.edit52;
  editDlLiceFirstName = o.editDlLiceFirstName;
  editDlLiceLastName = o.editDlLiceLastName;
  editDlLicePosition = o.editDlLicePosition;
}

// The other object must not be this one, because the target is emptied before the source is read.
// Both tables settle a row still being edited first, which is why the source is not const.
// Afterwards the target stands on its first row.
void TPril15Data::copyRowsFrom(TPril15Data& other)
{
  memWorkDayHours.checkBrowseMode();
  memWorkDayHours.emptyTable();
  other.memWorkDayHours.checkBrowseMode();
  memWorkDayHours.loadFromDataSet(other.memWorkDayHours, MemDataSet::LoadRecords);
  memWorkDayHours.first();
}

void TPril15Data::ReadPril15Xml(const QString& xml)
{
  // Malformed text, or a Version that is not a whole number, raises before any member has changed.
  // That no longer holds once one of the readers has started.
  const std::unique_ptr<QorXmlNode> root = Pril15Values::ParseDocument(xml);
  const QString versionText = Pril15Values::ReadText(root.get(), QStringLiteral("Version"), QStringLiteral("1"));
  bool ok = false;
  const int version = versionText.trimmed().toInt(&ok);
  if (!ok) {
    throw EQorException(QStringLiteral("\"") + versionText + QStringLiteral("\" не е цяло число (Version)"));
  }
  switch (version) {
  case 1:
    ReadVersion1(*root);
    break;
  case 2:
    ReadVersion2(*root);
    break;
  case 3:
    ReadVersion3(*root);
    break;
  default:
    break; // an unknown version reads nothing
  }
}

void TPril15Data::ReadVersion2(const QorXmlNode& root) { readVersion23(root, true); }

void TPril15Data::ReadVersion3(const QorXmlNode& root) { readVersion23(root, false); }

void TPril15Data::readVersion23(const QorXmlNode& root, bool splitNumber)
{
  using namespace Internal::Pril15DocumentImpl;
  using namespace Pril15Values;
  const QDate today = QorToday();

  const QorXmlNode* bl = root.firstChildElement(QStringLiteral("BL"));
  // Version 2 keeps the number in three attributes, joined without a separator: Seria "A", no
  // Godina and No "1234567" give "A20111234567". Because of the default year, a BL element with
  // none of the three gives "2011" and not an empty text. Version 3 stores the whole number in No.
  if (splitNumber) {
    editNo = ReadText(bl, QStringLiteral("Seria")) + ReadText(bl, QStringLiteral("Godina"), QStringLiteral("2011")) +
             ReadText(bl, QStringLiteral("No"));
  } else {
    editNo = ReadText(bl, QStringLiteral("No"));
  }
  // Only the date is set, as this picker has no check box; its checked member keeps its value, and
  // the print code ignores it.
  dtpFromDate.date = ReadDate(bl, QStringLiteral("FromDate"), today);
  editVhNo = ReadText(bl, QStringLiteral("VhNo"));
  readPicker(dtpVhDate, bl, QStringLiteral("VhDate"), QStringLiteral("VhDateChecked"));
  // The defaults of "1" are skipped as well, so a document without these attributes does not reset
  // the counters during synchronizing.
  if (!Synchronizing) {
    editBrPril = ReadText(bl, QStringLiteral("BrPril"), QStringLiteral("1"));
    editPorNomer = ReadText(bl, QStringLiteral("PorNomer"), QStringLiteral("1"));
  }
  {
    // Both flags are read before either button changes, so an unreadable second flag leaves the
    // pair as it was. The other pairs are read the same way.
    const bool egn = ReadFlag(bl, QStringLiteral("rbEGN"), false);
    const bool ln4 = ReadFlag(bl, QStringLiteral("rbLN4"), false);
    setPair(rbEGN, rbLN4, egn, ln4);
  }
  editEGN = ReadText(bl, QStringLiteral("EGN"));
  editKodVO = ReadText(bl, QStringLiteral("KodVO"));

  const QorXmlNode* danni = root.firstChildElement(QStringLiteral("DanniOt"));
  editEIK = ReadText(danni, QStringLiteral("EIK"));

  const QorXmlNode* t1 = root.firstChildElement(QStringLiteral("T1"));
  {
    const bool yes = ReadFlag(t1, QStringLiteral("rb1a_yes"), false);
    const bool no = ReadFlag(t1, QStringLiteral("rb1a_no"), false);
    setPair(rb1a_yes, rb1a_no, yes, no);
  }
  {
    const bool yes = ReadFlag(t1, QStringLiteral("rb1b_yes"), false);
    const bool no = ReadFlag(t1, QStringLiteral("rb1b_no"), false);
    setPair(rb1b_yes, rb1b_no, yes, no);
  }
  readPicker(dtp1b, t1, QStringLiteral("bDate"), QStringLiteral("bDateChecked"));
  {
    const bool yes = ReadFlag(t1, QStringLiteral("rb1v_yes"), false);
    const bool no = ReadFlag(t1, QStringLiteral("rb1v_no"), false);
    setPair(rb1v_yes, rb1v_no, yes, no);
  }
  readPicker(dtp1v, t1, QStringLiteral("vDate"), QStringLiteral("vDateChecked"));

  if (!Synchronizing) {
    readPicker(dtp2, root.firstChildElement(QStringLiteral("T2")), QStringLiteral("Date"),
               QStringLiteral("DateChecked"));
    readPicker(dtp3, root.firstChildElement(QStringLiteral("T3")), QStringLiteral("Date"),
               QStringLiteral("DateChecked"));
  }

  // This stands outside the Synchronizing checks: the work-day rows are replaced in both modes,
  // and a document without T4 leaves the table empty.
  readRows(root.firstChildElement(QStringLiteral("T4")));

  if (!Synchronizing) {
    const QorXmlNode* t5 = root.firstChildElement(QStringLiteral("T5"));
    readPicker(dtp51, t5, QStringLiteral("Date"), QStringLiteral("DateChecked"));
    edit51 = ReadText(t5, QStringLiteral("ZapNo"));
    readPicker(dtp52, t5, QStringLiteral("DateZap"), QStringLiteral("DateZapChecked"));
    const bool daily = ReadFlag(t5, QStringLiteral("Srednodnevno"), false);
    const bool hourly = ReadFlag(t5, QStringLiteral("Srednochasovo"), false);
    // rb51 stands for the daily average and rb52 for the hourly one; the printed page labels them
    // in the same order.
    setPair(rb51, rb52, daily, hourly);
    edit52 = ReadText(t5, QStringLiteral("Vuzn"));
  }

  const QorXmlNode* dl = root.firstChildElement(QStringLiteral("DlLice"));
  editDlLiceFirstName = ReadText(dl, QStringLiteral("FirstName"));
  editDlLiceLastName = ReadText(dl, QStringLiteral("LastName"));
  editDlLicePosition = ReadText(dl, QStringLiteral("Position"));
}

// This reader does not look at Synchronizing, so items 2, 3 and 5 are replaced in either mode. It
// does not set the appendix counters, the rbEGN/rbLN4 pair, editEGN, editKodVO, or the official's
// last name and position; these keep what the object held before the call.
void TPril15Data::ReadVersion1(const QorXmlNode& root)
{
  using namespace Internal::Pril15DocumentImpl;
  using namespace Pril15Values;
  const QDate today = QorToday();

  const QorXmlNode* bl = root.firstChildElement(QStringLiteral("BL"));
  editNo = ReadText(bl, QStringLiteral("Seria")) + ReadText(bl, QStringLiteral("Godina"), QStringLiteral("2011")) +
           ReadText(bl, QStringLiteral("No"));
  dtpFromDate.date = ReadDate(bl, QStringLiteral("FromDate"), today);

  editEIK = ReadText(root.firstChildElement(QStringLiteral("DanniOt")), QStringLiteral("EIK"));

  const QorXmlNode* t1 = root.firstChildElement(QStringLiteral("T1"));
  {
    // Code 1 checks the yes button and 2 the no button; any other whole number, such as 3, clears
    // both.
    const int a = readCode(t1, QStringLiteral("a"));
    setPair(rb1a_yes, rb1a_no, a == 1, a == 2);
  }
  {
    const int b = readCode(t1, QStringLiteral("b"));
    setPair(rb1b_yes, rb1b_no, b == 1, b == 2);
  }
  readPicker(dtp1b, t1, QStringLiteral("bDate"), QStringLiteral("bDateChecked"));
  {
    const int v = readCode(t1, QStringLiteral("v"));
    setPair(rb1v_yes, rb1v_no, v == 1, v == 2);
  }
  readPicker(dtp1v, t1, QStringLiteral("vDate"), QStringLiteral("vDateChecked"));

  readPicker(dtp2, root.firstChildElement(QStringLiteral("T2")), QStringLiteral("Date"), QStringLiteral("DateChecked"));
  readPicker(dtp3, root.firstChildElement(QStringLiteral("T3")), QStringLiteral("Date"), QStringLiteral("DateChecked"));

  readRows(root.firstChildElement(QStringLiteral("T4")));

  // Item 5 sits in T6 here, while versions 2 and 3 keep it in T5. The kind of amount is one code
  // instead of two flags: 1 sets rb51 and 2 sets rb52.
  const QorXmlNode* t6 = root.firstChildElement(QStringLiteral("T6"));
  readPicker(dtp51, t6, QStringLiteral("Date"), QStringLiteral("DateChecked"));
  edit51 = ReadText(t6, QStringLiteral("ZapNo"));
  readPicker(dtp52, t6, QStringLiteral("DateZap"), QStringLiteral("DateZapChecked"));
  {
    const int kind = readCode(t6, QStringLiteral("VuznType"));
    setPair(rb51, rb52, kind == 1, kind == 2);
  }
  edit52 = ReadText(t6, QStringLiteral("Vuzn"));

  // T9 holds the incoming number and date that versions 2 and 3 keep in BL as VhNo and VhDate.
  const QorXmlNode* t9 = root.firstChildElement(QStringLiteral("T9"));
  editVhNo = ReadText(t9, QStringLiteral("No"));
  readPicker(dtpVhDate, t9, QStringLiteral("Date"), QStringLiteral("DateChecked"));

  // Version 1 has a single Name attribute, which goes whole into the first name.
  editDlLiceFirstName = ReadText(root.firstChildElement(QStringLiteral("DlLice")), QStringLiteral("Name"));
}

void TPril15Data::readRows(const QorXmlNode* t4)
{
  // The old rows go before the new ones are read, so an error part way leaves the rows read so
  // far, not the previous table.
  memWorkDayHours.checkBrowseMode();
  memWorkDayHours.emptyTable();
  if (t4) {
    // Every child element of T4 counts as a row; its element name is not checked.
    for (const QorXmlNode* row : t4->childElements()) {
      memWorkDayHours.append();
      try {
        for (const QString& name : Pril15RowFields()) {
          const QVariant value = GetValueByXML(row, name);
          // A missing or blank attribute leaves the field unset rather than 0, and the rest of the
          // row is still read.
          if (value.isNull() || value.toString().trimmed().isEmpty()) {
            continue;
          }
          bool ok = false;
          const int number = value.toString().trimmed().toInt(&ok);
          if (!ok) {
            throw EQorException(QStringLiteral("\"") + value.toString() + QStringLiteral("\" не е цяло число (") +
                                name + QStringLiteral(")"));
          }
          memWorkDayHours.fieldByName(name)->setAsInteger(number);
        }
        memWorkDayHours.post();
      } catch (...) {
        // The unfinished row has to be cancelled before the exception goes on, or the table would
        // be left in the middle of an append. Rows posted earlier stay.
        memWorkDayHours.cancel();
        memWorkDayHours.first();
        throw;
      }
    }
  }
  memWorkDayHours.first();
}

// Not const, because walking the table moves its cursor and may settle a pending edit.
QString TPril15Data::WritePril15Xml()
{
  using Pril15Values::DateToSerial;
  QorXmlNode root(QStringLiteral("Prilojenie15"));
  root.setAttribute(QStringLiteral("Version"), QStringLiteral("3"));
  // Dates are written whether or not their box is checked, so an unchecked date survives saving
  // and reading. The check mark travels in its own attribute.
  const auto date = [](QorXmlNode* n, const QString& name, const TPril15Date& d) {
    n->setAttribute(name, QString::number(DateToSerial(d.date)));
  };
  QorXmlNode* bl = root.appendElement(QStringLiteral("BL"));
  bl->setAttribute(QStringLiteral("No"), editNo);
  date(bl, QStringLiteral("FromDate"), dtpFromDate);
  bl->setAttribute(QStringLiteral("VhNo"), editVhNo);
  bl->setAttribute(QStringLiteral("VhDateChecked"), dtpVhDate.checked);
  date(bl, QStringLiteral("VhDate"), dtpVhDate);
  bl->setAttribute(QStringLiteral("BrPril"), editBrPril);
  bl->setAttribute(QStringLiteral("PorNomer"), editPorNomer);
  bl->setAttribute(QStringLiteral("rbEGN"), rbEGN);
  bl->setAttribute(QStringLiteral("rbLN4"), rbLN4);
  bl->setAttribute(QStringLiteral("EGN"), editEGN);
  bl->setAttribute(QStringLiteral("KodVO"), editKodVO);

  root.appendElement(QStringLiteral("DanniOt"))->setAttribute(QStringLiteral("EIK"), editEIK);

  QorXmlNode* t1 = root.appendElement(QStringLiteral("T1"));
  t1->setAttribute(QStringLiteral("rb1a_yes"), rb1a_yes);
  t1->setAttribute(QStringLiteral("rb1a_no"), rb1a_no);
  t1->setAttribute(QStringLiteral("bDateChecked"), dtp1b.checked);
  date(t1, QStringLiteral("bDate"), dtp1b);
  t1->setAttribute(QStringLiteral("rb1b_yes"), rb1b_yes);
  t1->setAttribute(QStringLiteral("rb1b_no"), rb1b_no);
  t1->setAttribute(QStringLiteral("vDateChecked"), dtp1v.checked);
  date(t1, QStringLiteral("vDate"), dtp1v);
  t1->setAttribute(QStringLiteral("rb1v_yes"), rb1v_yes);
  t1->setAttribute(QStringLiteral("rb1v_no"), rb1v_no);

  QorXmlNode* t2 = root.appendElement(QStringLiteral("T2"));
  t2->setAttribute(QStringLiteral("DateChecked"), dtp2.checked);
  date(t2, QStringLiteral("Date"), dtp2);
  QorXmlNode* t3 = root.appendElement(QStringLiteral("T3"));
  t3->setAttribute(QStringLiteral("DateChecked"), dtp3.checked);
  date(t3, QStringLiteral("Date"), dtp3);

  QorXmlNode* t4 = root.appendElement(QStringLiteral("T4"));
  {
    // The table's rows first to last; the cursor goes back where it was.
    MemDataSet& rows = memWorkDayHours;
    // A row still being edited is settled before the bookmark is taken and the cursor moves, so
    // the loop sees the table in its final state.
    rows.checkBrowseMode();
    const Bookmark here = rows.bookmark();
    for (rows.first(); !rows.eof(); rows.next()) {
      QorXmlNode* row = t4->appendElement(QStringLiteral("Row"));
      for (const QString& name : Pril15RowFields()) {
        const Field* f = rows.fieldByName(name);
        // Unset fields get no attribute, so readRows leaves them unset again instead of turning
        // them into 0.
        if (!f->isNull()) {
          row->setAttribute(name, QString::number(f->asLargeInt()));
        }
      }
    }
    // A null bookmark names no row to return to.
    if (!here.isNull()) {
      rows.gotoBookmark(here);
    }
  }

  QorXmlNode* t5 = root.appendElement(QStringLiteral("T5"));
  t5->setAttribute(QStringLiteral("DateChecked"), dtp51.checked);
  date(t5, QStringLiteral("Date"), dtp51);
  t5->setAttribute(QStringLiteral("ZapNo"), edit51);
  t5->setAttribute(QStringLiteral("DateZapChecked"), dtp52.checked);
  date(t5, QStringLiteral("DateZap"), dtp52);
  t5->setAttribute(QStringLiteral("Srednodnevno"), rb51);
  t5->setAttribute(QStringLiteral("Srednochasovo"), rb52);
  t5->setAttribute(QStringLiteral("Vuzn"), edit52);

  QorXmlNode* dl = root.appendElement(QStringLiteral("DlLice"));
  dl->setAttribute(QStringLiteral("FirstName"), editDlLiceFirstName);
  dl->setAttribute(QStringLiteral("LastName"), editDlLiceLastName);
  dl->setAttribute(QStringLiteral("Position"), editDlLicePosition);

  return root.toString();
}
