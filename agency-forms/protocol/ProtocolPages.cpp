// The protocol page and the declaration 6 sheet.
#include "ProtocolPages.h"

#include "QorException.h"

#include <QFile>

namespace Internal::ProtocolPagesImpl {

// The step in millimetres between lines of the form text; down() uses it where the canvas's own
// lineDown() spacing is not wanted.
constexpr double kStep = 6.5;

void down(QorPageCanvas& canvas, double d) { canvas.setY(canvas.y() + d); }

void linesDown(QorPageCanvas& canvas, int n)
{
  for (int i = 0; i < n; ++i)
    canvas.lineDown();
}

void setFont(QorPageCanvas& canvas, const QString& family, double size, bool bold)
{
  canvas.setFont(family, size);
  canvas.setBold(bold);
}

// A row of count boxes 5 mm wide from x0 around the current line, and the
// characters of text each 1.5 mm into its box (all of them, also past the boxes).
void boxedRow(QorPageCanvas& canvas, double x0, int count, const QString& text)
{
  // Each box reaches from 4.15 above to 0.85 below the current line, so it is 5 high as well as 5
  // wide. The loop runs to count inclusive because 10 boxes need 11 uprights. The third character
  // (i = 2) stands at x0 + 11.5.
  const double y = canvas.y();
  for (int i = 0; i <= count; ++i)
    canvas.line(x0 + 5 * i, y - 4.15, x0 + 5 * i, y + 0.85);
  canvas.line(x0, y - 4.15, x0 + 5 * count, y - 4.15);
  canvas.line(x0, y + 0.85, x0 + 5 * count, y + 0.85);
  for (qsizetype i = 0; i < text.size(); ++i)
    canvas.printLeft(text.at(i), x0 + 5 * static_cast<double>(i) + 1.5);
}

void personLines(QorPageCanvas& canvas, const TPersonData& person, const QString& prefix)
{
  canvas.printLeft(prefix + person.Name + QStringLiteral(", гражданин на ") + person.Citizen + QStringLiteral(","), 20);
  down(canvas, kStep);
  canvas.printLeft(QStringLiteral("с постоянен адрес: ") + person.Address + QStringLiteral(","), 20);
  down(canvas, kStep);
  // A card date never entered is left out, never made up.
  const QString issued = person.LKDate.isValid()
                             ? QStringLiteral(", издадена на ") + person.LKDate.toString(QStringLiteral("dd.MM.yyyy")) +
                                   QStringLiteral("г.")
                             : QStringLiteral(", издадена");
  // The date part brings its own "г.", so both forms join onto " от ": 5 March 2020 gives
  // "издадена на 05.03.2020г. от ...", an invalid date gives "издадена от ...".
  canvas.printLeft(QStringLiteral("притежаващ ЛК № ") + person.LKNomer + issued + QStringLiteral(" от ") +
                       person.LKpublished + QStringLiteral(", ЕГН ") + person.EGN,
                   20);
  down(canvas, kStep);
}

// Works on the text of the edit, not on a number: "0" counts as filled and is printed, and only an
// empty text gives way to the dots the caller chose.
QString count(const QString& edit, const QString& empty) { return edit.isEmpty() ? empty : QStringLiteral(" ") + edit; }

// Each character printed at the current position after a step of 1.1 mm.
void spacedChars(QorPageCanvas& canvas, const QString& text)
{
  // The gap comes before each character, the first included, so the text starts 1.1 mm to the
  // right of the position the caller set.
  for (const QChar ch : text) {
    canvas.setX(canvas.x() + 1.1);
    canvas.print(QString(ch));
  }
}

} // namespace Internal::ProtocolPagesImpl

// A negative index also gives an empty text, so callers can read optional items without checking
// the length of the list.
QString ParamAt(const QStringList& list, int i) { return i >= 0 && i < list.size() ? list.at(i) : QString(); }

QString InvalidYearMessage(const QString& year)
{
  return QStringLiteral("Невалидна година на данните: „") + year + QStringLiteral("“!");
}

int ProtocolYear(const QStringList& params)
{
  const QString text = ParamAt(params, 1);
  bool ok = false;
  // Blanks around the number are accepted. A missing or empty item fails the conversion and raises
  // the same error as a word would, and the message quotes the text untrimmed, as it was passed.
  const int year = text.trimmed().toInt(&ok);
  if (!ok)
    throw EQorException(InvalidYearMessage(text));
  return year;
}

void DrawProtocolPage(QorPageCanvas& canvas, const TProtocolData& data)
{
  using namespace Internal::ProtocolPagesImpl;
  // The year decides two boxes halfway down: read first, so a bad one draws nothing.
  const int year = ProtocolYear(data.params);
  const QString times = QStringLiteral("Times New Roman");
  const TPersonData& person1 = data.persons[0];
  const TPersonData& person2 = data.persons[1];
  // The name alone decides whether there is a second authorising person: other data without a name
  // is left off the page.
  const bool withPerson2 = !person2.Name.isEmpty();

  setFont(canvas, times, 10, false);
  // The only absolute height on this page. Everything below moves down from the line before it, so
  // a second person shifts the rest of the page by 19.5 mm.
  canvas.setY(10);
  canvas.printRight(QStringLiteral("Приложение № 5 към чл. 6, ал. 6"), 190);
  linesDown(canvas, 2);
  setFont(canvas, times, 14, true);
  canvas.printCenter(QStringLiteral("ПРОТОКОЛ"), 105);
  linesDown(canvas, 2);
  setFont(canvas, times, 12, false);
  canvas.printLeft(data.upravitel, 20);
  down(canvas, kStep);
  canvas.printLeft(QStringLiteral("ЕГН / ЛНЧ / Служебен № от регистъра на НАП"), 20);
  // Taken right after the longer label is printed and used again for the BULSTAT row, so that both
  // rows of boxes start at the same x. Reading canvas.x() anew there would make the second row
  // depend on its own label.
  const double x0 = canvas.x() + 10;
  boxedRow(canvas, x0, 10, data.sosigEGN);
  down(canvas, kStep);
  canvas.printLeft(QStringLiteral("ЕИК по БУЛСТАТ"), 20);
  boxedRow(canvas, x0, 13, data.bulstat);
  linesDown(canvas, 2);
  setFont(canvas, times, 14, true);
  canvas.printLeft(QStringLiteral("ПЪЛНОМОЩНО"), 20);
  canvas.lineDown();
  setFont(canvas, times, 12, false);
  canvas.printLeft(QStringLiteral("Подписаните:"), 20);
  down(canvas, kStep);
  personLines(canvas, person1, QStringLiteral("1. "));
  if (withPerson2)
    personLines(canvas, person2, QStringLiteral("2. "));
  canvas.lineDown();
  canvas.setBold(true);
  canvas.printLeft(QStringLiteral("УПЪЛНОМОЩАВАМЕ:"), 20);
  canvas.setBold(false);
  down(canvas, kStep);
  personLines(canvas, data.persons[2], QString());
  canvas.printLeft(QStringLiteral("Да подаде настоящите декларации"), 20);
  linesDown(canvas, 2);
  canvas.printLeft(QStringLiteral("Упълномощители: 1._______________"), 30);
  // The same condition as for the person's lines above, so that a signature place is printed
  // exactly for the persons named.
  if (withPerson2)
    canvas.printLeft(QStringLiteral("2._______________"), 120);
  linesDown(canvas, 2);
  setFont(canvas, times, 12, true);
  canvas.printLeft(QStringLiteral("Предоставяната информацията е за ") + ParamAt(data.params, 1) + QStringLiteral("г."),
                   20);
  canvas.setBold(false);
  linesDown(canvas, 2);
  canvas.printLeft(
      QStringLiteral("За подаване на данни с декларации обр. № 1 и обр. № 6 не се прилага чл. 2, ал. 4 от наредбата,"),
      20);
  canvas.lineDown();
  // printLeft sets the starting x and the print calls go on from where the last piece ended; the
  // sentence is cut in three so that the underline covers only the middle words.
  canvas.printLeft(QStringLiteral("и "), 20);
  canvas.setUnderline(true);
  canvas.print(QStringLiteral("не следва"));
  canvas.setUnderline(false);
  canvas.print(QStringLiteral(" да се подаде:"));
  linesDown(canvas, 2);
  canvas.printLeft(QStringLiteral("декларация обр. № 1 *"), 25);
  canvas.printTickBox(year >= 2013 && data.counts[0].isEmpty(), 70);
  canvas.printLeft(QStringLiteral("декларация обр. № 6 *"), 105);
  // The counts are stored for declarations 1, 3 and 6, so index 2 belongs to declaration 6. The
  // text is tested, not its value: a count of "0" is not empty and does not tick the box.
  canvas.printTickBox(year >= 2013 && data.counts[2].isEmpty(), 150);
  linesDown(canvas, 2);
  canvas.setBold(true);
  canvas.setUnderline(true);
  canvas.printLeft(QStringLiteral("Информацията се подава на:"), 20);
  linesDown(canvas, 2);
  canvas.printLeft(QStringLiteral("електронен носител:"), 20);
  canvas.printLeft(QStringLiteral("хартиен носител:"), 100);
  canvas.lineDown();
  canvas.setBold(false);
  canvas.setUnderline(false);
  const QString period =
      QStringLiteral("от месец ") + ParamAt(data.params, 2) + QStringLiteral(" до месец ") + ParamAt(data.params, 3);
  canvas.printLeft(period, 20);
  // The right column is for the paper carrier, where declaration 6 is the one count filled in by
  // the program; without that count its period stays dotted, to be written by hand.
  canvas.printLeft(data.counts[2].isEmpty() ? QStringLiteral("от месец .......... до месец ..........") : period, 100);
  canvas.lineDown();
  const QString dots13 = QStringLiteral(".............");
  const QString dots25 = QStringLiteral(".........................");
  // Left cell electronic, right cell paper. The declaration 6 count appears in both columns, on
  // the third row at the left and on the fourth at the right, so the fourth row has no left cell.
  const QString rows[4][2] = {
      {QStringLiteral("Брой записи декларации обр. № 1:") + count(data.counts[0], dots13),
       QStringLiteral("Брой записи декларации обр. № 1:.........................")},
      {QStringLiteral("Брой записи декларации обр. № 3:") + count(data.counts[1], dots13),
       QStringLiteral("Брой записи декларации обр. № 4 (обр. 2002г.):...")},
      {QStringLiteral("Брой записи декларации обр. № 6:") + count(data.counts[2], dots13),
       QStringLiteral("Брой записи декларации обр. № 5:.........................")},
      {QString(), QStringLiteral("Брой записи декларации обр. № 6:") + count(data.counts[2], dots25)},
  };
  for (const auto& row : rows) {
    // An empty left cell is skipped, but the row still prints its right cell and takes its line.
    if (!row[0].isEmpty())
      canvas.printLeft(row[0], 20);
    canvas.printLeft(row[1], 100);
    canvas.lineDown();
  }
  canvas.lineDown();
  canvas.printLeft(QStringLiteral("Дата: ") + ParamAt(data.params, 7) + QStringLiteral("г."), 20);
  canvas.printLeft(QStringLiteral("Подпис: .................... "), 130);
  down(canvas, 3);
  canvas.printLeft(QStringLiteral("(печат)"), 150);
  linesDown(canvas, 2);
  canvas.printLeft(
      QStringLiteral("* Полетата се попълват само за данни, които се отнасят за периоди след 31.12.2013г."), 20);
}

QStringList SheetFields(const QString& line, int count)
{
  // One entry more than count, so that the fields can be read by their numbers 1 to count without
  // a range check, however short the line is.
  QStringList fields(count + 1);
  QString rest = line;
  // Cuts off at most count - 1 pieces. With count 3, "a,b,c,d" gives "a", "b" and "c,d". When the
  // commas run out early, the remainder goes to the last field and those between stay empty: "a,b"
  // gives "a", "" and "b".
  for (int i = 1; i < count; ++i) {
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0) {
      fields[count] = rest;
      return fields;
    }
    fields[i] = rest.left(comma);
    rest = rest.mid(comma + 1);
  }
  fields[count] = rest;
  return fields;
}

QByteArray Declr6BlankJpeg()
{
  QFile file(QStringLiteral(":/meridel/Declr6Blank.jpg"));
  // When the resource cannot be opened the result is empty bytes, not an error.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void DrawDeclr6Sheet(QorPageCanvas& canvas, const QStringList& lines)
{
  using namespace Internal::ProtocolPagesImpl;
  const QString courier = QStringLiteral("Courier New Cyr");
  setFont(canvas, QStringLiteral("Times New Roman"), 12, true);
  canvas.setY(15);
  canvas.printRight(QStringLiteral("Приложение  № 4 към чл. 2, ал. 2"), 190);
  // The blank has to be drawn before the fields; drawn later, it would cover them. The positions
  // below are absolute millimetres chosen to fall into the cells of the picture at this place and
  // size, so moving the picture means moving them all.
  canvas.stretchDrawJpeg(Declr6BlankJpeg(), QRectF(QPointF(20, 20), QPointF(190, 118.6)));

  setFont(canvas, courier, 12, true);
  // An empty list gives six empty fields here, so the heading and the blank are still drawn.
  const QStringList employer = SheetFields(ParamAt(lines, 0), 6);
  canvas.gotoXY(142, 25.8);
  spacedChars(canvas, employer[1]);
  canvas.setY(36.5);
  canvas.printLeft(employer[2], 50);
  canvas.printLeft(employer[3], 186.5);
  setFont(canvas, courier, 11, true);
  canvas.setY(42.7);
  canvas.printBlock(employer[4], 35, 46);
  canvas.printBlock(employer[5], 98, 40);
  canvas.printBlock(employer[6], 151, 36);
  // Back to 12 points after the smaller employer blocks; the payment groups below rely on it.
  setFont(canvas, courier, 12, true);

  // The heights of the eight amount lines. They are listed, not computed, because the last step is
  // 5.7 and the others are 6.
  static constexpr double amountY[8] = {60.5, 66.5, 72.5, 78.5, 84.5, 90.5, 96.5, 102.2};
  for (qsizetype k = 1; k < lines.size(); ++k) {
    const double g = static_cast<double>(k - 1) * 32.4;
    const QStringList f = SheetFields(lines.at(k), 13);
    canvas.gotoXY(75 + g, 49);
    canvas.print(f[1]);
    canvas.gotoXY(59.5 + g, 55);
    // A field 2 of one character gets a leading zero, so that field 3 begins at the same place in
    // every group: "3" and "2014" print as "032014".
    spacedChars(canvas, (f[2].size() == 1 ? QStringLiteral("0") : QString()) + f[2] + f[3]);
    canvas.printLeft(f[4], 87 + g);
    // Fields 5 to 12 go to the heights 0 to 7, aligned right on a common edge.
    for (int i = 0; i < 8; ++i) {
      canvas.setY(amountY[i]);
      canvas.printRight(f[5 + i], 91.5 + g);
    }
    canvas.gotoXY(59.5 + g, 108.2);
    spacedChars(canvas, f[13]);
  }
}
