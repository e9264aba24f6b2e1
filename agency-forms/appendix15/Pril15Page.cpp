/*
 * Draws an appendix 15 declaration from the values of a TPril15Data onto a QorPageCanvas.
 * DrawPril15Page checks the amount, then works down the page: each step moves y relative to the
 * last one, and much of the text and many of the boxes are placed from the x where the previous
 * output stopped. The order of the calls is therefore part of the layout, and a changed step
 * shifts everything below it. The padding helpers bring values up to the number of boxes on the
 * form, while PrintDateBoxes and PrintWorkDayTable draw the parts that need more than one call.
 */
#include "Pril15Page.h"

#include "QorException.h"

const QString kPril15AmountNotANumber =
    QStringLiteral("Полученото брутно трудово възнаграждение (т. 5) не е число!");

namespace Internal::Pril15PageImpl {

const QString kFont = QStringLiteral("Times New Roman");

// A date box row steps 10.1 mm from pair to pair.
constexpr double kDateStep = 10.1;

void at(QorPageCanvas& c, const QString& text, double x) { c.printLeft(text, x); }

void down(QorPageCanvas& c, double dy) { c.setY(c.y() + dy); }

} // namespace Internal::Pril15PageImpl

// A text of n or more characters comes back whole and is never cut, so n is a minimum length.
QString PadWithSpaces(const QString& text, int n)
{
  return text.size() >= n ? text : text + QString(n - text.size(), QLatin1Char(' '));
}

// Pads on the left: "7" with n = 2 gives "07". Longer texts come back whole here too.
QString PadWithZeros(const QString& text, int n)
{
  return text.size() >= n ? text : QString(n - text.size(), QLatin1Char('0')) + text;
}

// The zeros go in after the fifth character, not at the front. In a number made of a one-character
// series, a four-digit year and a serial part, this pads only the serial part: "A2011123" with n =
// 12 gives "A20110000123".
QString PadBLNumber(const QString& text, int n)
{
  if (text.size() >= n) {
    return text;
  }
  QString out = text;
  // For a text shorter than five characters the position is capped at its length, so the zeros
  // follow it: "A20" is followed by nine zeros, and an empty text gives twelve.
  out.insert(qMin(5, int(out.size())), QString(n - text.size(), QLatin1Char('0')));
  return out;
}

// Returns the six characters for the amount boxes, or nullopt when the text is not a number, which
// DrawPril15Page turns into an exception. "12,5" becomes "12.50" and one space; "1234,5" becomes
// "1234.50", which is longer than six and is not cut.
std::optional<QString> Pril15AmountText(const QString& text)
{
  // An empty amount is allowed and prints just the point between blank boxes. The test comes
  // before trimming, so a text of spaces only is not empty in this sense and ends as nullopt.
  if (text.isEmpty()) {
    return QStringLiteral("   .  ");
  }
  QString normal = text.trimmed();
  // Comma and point both serve as the decimal sign, but grouping is not understood: "1,234.50"
  // turns into "1.234.50" and is refused.
  normal.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = normal.toDouble(&ok);
  if (!ok || normal.isEmpty()) {
    return std::nullopt;
  }
  return PadWithSpaces(QString::number(value, 'f', 2), 6);
}

// Prints day, month and the last two digits of the year as three pairs. For 5.3.2011 at x = 20
// these are "05" at 20, "03" at 30.1 and "11" at 40.2. With hasCheckBox false the checked member
// is ignored, as the issue date of the certificate needs.
void PrintDateBoxes(QorPageCanvas& canvas, const TPril15Date& picker, double x, bool hasCheckBox)
{
  using Internal::Pril15PageImpl::kDateStep;
  if (!hasCheckBox || picker.checked) {
    const QDate& d = picker.date;
    canvas.printCharBoxes(PadWithZeros(QString::number(d.day()), 2), x);
    canvas.printCharBoxes(PadWithZeros(QString::number(d.month()), 2), x + kDateStep);
    canvas.printCharBoxes(QString::number(d.year()).mid(2, 2), x + 2 * kDateStep);
  } else {
    // An unchecked date still prints its pairs, with blanks, so the form shows empty boxes in the
    // same places.
    canvas.printCharBoxes(QStringLiteral("  "), x);
    canvas.printCharBoxes(QStringLiteral("  "), x + kDateStep);
    canvas.printCharBoxes(QStringLiteral("  "), x + 2 * kDateStep);
  }
}

// Prints a three-line header and always eight rows: missing rows come out as blank boxes, and rows
// after the eighth are not printed. The cursor of the table is moved and then put back.
void PrintWorkDayTable(QorPageCanvas& canvas, MemDataSet& rows, double x)
{
  // These widths must match the cells of the rows below: four boxes of 5 make the 20 of Godina,
  // three make the 15 of WorkHour, and 15 + 5 + 15 make the last 35. Otherwise the header no
  // longer lines up with its columns.
  const double widths[7] = {10, 20, 10, 10, 10, 15, 35};
  const QString header[3][7] = {
      {{}, {}, {}, QStringLiteral("До ден"), {}, {}, QStringLiteral("Дневно раб. вр. по")},
      {QStringLiteral("За месец"), QStringLiteral("Година"), QStringLiteral("От ден"), QStringLiteral("вклю-"),
       QStringLiteral("Работни"), QStringLiteral("Работни"), QStringLiteral("правоотношението на лицето за")},
      {{}, {}, {}, QStringLiteral("чително"), QStringLiteral("дни"), QStringLiteral("часове"),
       QStringLiteral("месеца в часове")}};

  canvas.setFontSize(7);
  for (int line = 0; line < 3; ++line) {
    if (line > 0) {
      canvas.lineDown();
    }
    canvas.clearTabs();
    for (int c = 0; c < 7; ++c) {
      canvas.addTab({x, c > 0, QorTextAlign::Center, widths[c], 0, QorPageTab::AllSides, 0});
    }
    for (int c = 0; c < 7; ++c) {
      // The three text lines form one tall header cell, so the third argument differs from 0 only
      // on the first line and the fourth only on the last.
      canvas.tab(10, 10, line == 0 ? 10 : 0, line == 2 ? -1 : 0);
      canvas.printTab(header[line][c]);
    }
  }

  canvas.setFontSize(10);
  canvas.lineDown();
  canvas.setY(canvas.y() - 0.2);

  // Cells of a row: each value's group of 5 mm boxes, then the last column's
  // shaded cell, box and shaded cell.
  struct Group {
    const char* field;
    int boxes;
  };
  const Group groups[] = {{"Mesec", 2}, {"Godina", 4}, {"OtDen", 2}, {"DoDen", 2}, {"WorkDay", 2}, {"WorkHour", 3}};
  rows.checkBrowseMode();
  const Bookmark here = rows.bookmark();
  rows.first();
  for (int r = 0; r < 8; ++r) {
    const bool hasRow = !rows.eof() && !rows.isEmpty();
    const int bottom = r == 7 ? 10 : -1;
    canvas.clearTabs();
    bool firstTab = true;
    const auto addCell = [&](double width, int shade) {
      canvas.addTab({x, !firstTab, QorTextAlign::Center, width, 0, QorPageTab::AllSides, shade});
      firstTab = false;
    };
    // A row has 18 cells: 15 boxes from the groups and three for the last column. The drawing
    // below must step through the same number in the same order, since each tab call moves on to
    // the next cell.
    for (const Group& g : groups) {
      for (int i = 0; i < g.boxes; ++i) {
        addCell(5, 0);
      }
    }
    addCell(15, 10);
    addCell(5, 0);
    addCell(15, 10);

    // Values are filled with zeros to the number of their boxes, so a WorkHour of 8 prints as
    // "008". A missing row or an unset field gives an empty text and thus blank boxes.
    const auto valueOf = [&](const char* field, int length) {
      if (!hasRow) {
        return QString();
      }
      const Field* f = rows.fieldByName(QString::fromLatin1(field));
      return f->isNull() ? QString() : PadWithZeros(QString::number(f->asLargeInt()), length);
    };
    for (const Group& g : groups) {
      const QString value = valueOf(g.field, g.boxes);
      for (int i = 0; i < g.boxes; ++i) {
        // The first and last box of a group get a different value on their outer sides than
        // between boxes, which sets the groups apart.
        canvas.tab(i == 0 ? 10 : -1, i == g.boxes - 1 ? 10 : -1, -1, bottom);
        canvas.printTab(i < value.size() ? value.mid(i, 1).trimmed() : QString());
      }
    }
    const QString daily = valueOf("DnRabVr", 1);
    // The shaded cells on both sides of the single box are stepped over without printing anything
    // in them.
    canvas.tab(10, -1, -1, bottom);
    canvas.tab(-1, -1, -1, bottom);
    canvas.printTab(daily.left(1));
    canvas.tab(-1, 10, -1, bottom);
    canvas.lineDown();
    if (hasRow) {
      rows.next();
    }
  }
  canvas.clearTabs();
  if (!here.isNull()) {
    rows.gotoBookmark(here);
  }
}

void DrawPril15Page(QorPageCanvas& c, TPril15Data& d)
{
  using namespace Internal::Pril15PageImpl;
  // The amount is checked before the first drawing call, so a bad one raises while the page is
  // still untouched, although it is printed only near the bottom.
  const std::optional<QString> amount = Pril15AmountText(d.edit52);
  if (!amount) {
    throw EQorException(kPril15AmountNotANumber);
  }

  // 1-4: the title block.
  c.setFont(kFont, 12);
  c.setY(10);
  c.printRight(QStringLiteral("Приложение № 15"), 195);
  down(c, 5);
  c.printRight(QStringLiteral("към чл. 3, ал. 2"), 195);
  down(c, 7);
  c.setBold(true);
  c.setFontSize(14);
  c.printCenter(QStringLiteral("ДЕКЛАРАЦИЯ"), 105);
  down(c, 5);
  c.setFontSize(12);
  c.printCenter(QStringLiteral("от осигурителя/ самоосигуряващия се относно правото на парично обезщетение"), 105);

  // 5-13: the certificate.
  down(c, 7);
  c.setFontSize(10);
  at(c, QStringLiteral("Приложение за болничен лист № "), 15);
  c.setBold(false);
  c.setPen(Qt::black, Qt::SolidLine, 1);
  c.printCharBoxes(PadBLNumber(d.editNo, 12), c.x() + 1);
  // Kept because printing the date moves x on, and the small caption below has to start under the
  // first date box.
  const double x1 = c.x() + 6;
  PrintDateBoxes(c, d.dtpFromDate, x1, false);
  down(c, 4.3);
  c.setFontSize(8);
  at(c, QStringLiteral("Дата на издаване на БЛ"), x1 + 1);
  c.setFontSize(10);
  down(c, 6);
  at(c, QStringLiteral("Входящ номер и дата на представяне на болничния лист на осигурителя/дружеството"), 15);
  down(c, 5);
  at(c, QStringLiteral("Вх. №"), 15);
  c.printCharBoxes(PadWithSpaces(d.editVhNo, 15), c.x() + 4);
  at(c, QStringLiteral("от дата"), c.x() + 4);
  PrintDateBoxes(c, d.dtpVhDate, c.x() + 4);
  down(c, 6);
  at(c, QStringLiteral("Брой приложения № 15 за болничния лист"), 15);
  // The fixed 96 puts the boxes of both counters and of the insurance code in one column, however
  // long their labels are.
  c.printCharBoxes(PadWithSpaces(d.editBrPril, 2), 96);
  down(c, 6);
  at(c, QStringLiteral("Пореден номер на приложение № 15"), 15);
  c.printCharBoxes(PadWithSpaces(d.editPorNomer, 2), 96);
  down(c, 6);
  at(c, QStringLiteral("За"), 15);
  c.printTickBox(d.rbEGN, c.x() + 4);
  at(c, QStringLiteral("ЕГН"), c.x() + 3);
  c.printTickBox(d.rbLN4, c.x() + 4);
  at(c, QStringLiteral("ЛНЧ"), c.x() + 3);
  // One value serves both kinds of personal number; the tick box checked before it tells which
  // kind it is.
  c.printCharBoxes(PadWithSpaces(d.editEGN, 10), c.x() + 3.9);
  down(c, 6);
  at(c, QStringLiteral("Код за вид осигурен, съгласно декларация обр. № 1"), 15);
  c.printCharBoxes(PadWithSpaces(d.editKodVO, 2), 96);
  down(c, 6);
  c.setBold(true);
  at(c, QStringLiteral("ЕИК на осигурителя/самоосигуряващия се"), 15);
  c.setBold(false);
  c.printCharBoxes(PadWithSpaces(d.editEIK, 13), c.x() + 4);
  c.line(15, c.y() + 3, 198, c.y() + 3);

  // 14-24: item 1.
  down(c, 9);
  at(c,
     QStringLiteral("1. Към деня на настъпване на временната неработоспособност, трудоустрояването или бременността и "
                    "раждането лицето:"),
     15);
  down(c, 6);
  at(c, QStringLiteral("а)"), 20);
  // Throughout item 1 the tick boxes stand at 25 and their texts at 31, so the lines align without
  // depending on the previous output.
  c.printTickBox(d.rb1a_yes, 25);
  at(c, QStringLiteral("е осигурено за съответния риск"), 31);
  down(c, 6);
  c.printTickBox(d.rb1a_no, 25);
  at(c, QStringLiteral("не е осигурено за съответния риск"), 31);
  down(c, 6);
  at(c, QStringLiteral("б) при временна неработоспособност и трудоустрояване"), 20);
  down(c, 6);
  c.printTickBox(d.rb1b_yes, 25);
  at(c, QStringLiteral("има 6 месеца осигурителен стаж като осигурено за общо заболяване и майчинство"), 31);
  down(c, 6);
  c.printTickBox(d.rb1b_no, 25);
  at(c, QStringLiteral("няма 6 месеца осигурителен стаж като осигурено за общо заболяване и майчинство"), 31);
  down(c, 6);
  at(c, QStringLiteral("- на дата"), 25);
  PrintDateBoxes(c, d.dtp1b, c.x() + 4);
  at(c, QStringLiteral("лицето придобива изискуемия се осигурителен стаж по буква “б”."), c.x() + 5);
  down(c, 6);
  at(c, QStringLiteral("в) при бременност и раждане"), 20);
  down(c, 6);
  c.printTickBox(d.rb1v_yes, 25);
  at(c, QStringLiteral("има 12 месеца осигурителен стаж като осигурено за общо заболяване и майчинство"), 31);
  down(c, 6);
  c.printTickBox(d.rb1v_no, 25);
  at(c, QStringLiteral("няма 12 месеца осигурителен стаж като осигурено за общо заболяване и майчинство"), 31);
  down(c, 6);
  at(c, QStringLiteral("- на дата"), 25);
  PrintDateBoxes(c, d.dtp1v, c.x() + 4);
  at(c, QStringLiteral("лицето придобива изискуемия се осигурителен стаж по буква “в”."), c.x() + 5);

  // 25-29: items 2 to 4.
  down(c, 6);
  at(c, QStringLiteral("2. Дата на прекратяване на правоотношението или осигуряването:"), 15);
  PrintDateBoxes(c, d.dtp2, 120);
  down(c, 6);
  at(c, QStringLiteral("3. Дата на прекъсване на осигуряването:"), 15);
  PrintDateBoxes(c, d.dtp3, 120);
  down(c, 6);
  at(c,
     QStringLiteral("4. Работни дни или работни часове през периода по болничния лист с право на парично "
                    "обезщетение"),
     15);
  down(c, 5);
  at(c, QStringLiteral("и работни дни/работни часове, за които осигурителят изплаща възнаграждение:"), 18.6);
  c.lineDown();
  down(c, 2);
  // The table ends each row with a line step, so y is below its last row on return and item 5
  // continues from there.
  PrintWorkDayTable(c, d.memWorkDayHours, c.leftMargin() + 45);

  // 30-33: item 5.
  down(c, 4);
  at(c, QStringLiteral("5. Лицето е трудоустроено, считано от дата"), 15);
  PrintDateBoxes(c, d.dtp51, c.x() + 4);
  down(c, 6);
  at(c, QStringLiteral("със заповед №"), 19);
  c.printCharBoxes(PadWithSpaces(d.edit51, 15), c.x() + 4);
  at(c, QStringLiteral("от дата"), c.x() + 4);
  PrintDateBoxes(c, d.dtp52, c.x() + 4);
  down(c, 6);
  at(c, QStringLiteral("Получено"), 19);
  c.printTickBox(d.rb51, c.x() + 4);
  at(c, QStringLiteral("среднодневно"), c.x() + 4);
  c.printTickBox(d.rb52, c.x() + 4);
  at(c, QStringLiteral("средночасово"), c.x() + 4);
  at(c, QStringLiteral("брутно трудово възнаграждение от лицето като"), c.x() + 2);
  down(c, 6);
  at(c, QStringLiteral("трудоустроено за месеца, през който започва трудоустрояването"), 19);
  // The decimal point takes a box of its own, so the usual six characters leave room for three
  // digits before it and two after.
  c.printCharBoxes(*amount, c.x() + 4);
  at(c, QStringLiteral("лв"), c.x() + 4);

  // 34-35: the official.
  down(c, 12);
  c.setFontSize(10);
  c.printCenter(d.editDlLiceFirstName + QLatin1Char(' ') + d.editDlLiceLastName + QLatin1Char(' ') +
                    d.editDlLicePosition,
                105);
  down(c, 4);
  c.setFontSize(8);
  c.printCenter(QStringLiteral("(име, фамилия, длъжност, подпис и печат)"), 105);
}
