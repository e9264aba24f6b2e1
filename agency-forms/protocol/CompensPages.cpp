// The benefit cover letter and the list of the documents.
#include "CompensPages.h"

#include "ProtocolPages.h"
#include "QorException.h"

#include <QDate>

namespace Internal::CompensPagesImpl {

// Draws a cover letter and, from a new page on, a list of documents, both in one of two kinds.
// LoadCompensLines turns sheet lines into rows, and DrawCompens passes them with the text
// parameters to drawLetter and ListDrawer. Both drawers find their values by fixed parameter
// index, so a shifted parameter changes the letter and the list together. Parameters 0 to 11 are
// counts in pairs, one pair per list section, and CompensCounts must be able to read them all
// before anything is drawn.
const QString kTimes = QStringLiteral("Times New Roman");

// A whole number or, for an empty text, 0; nullopt otherwise.
std::optional<int> wholeNumber(const QString& text)
{
  // A blank count is accepted as 0, so the callers raise their exceptions for text that is present
  // but is no whole number.
  if (text.trimmed().isEmpty())
    return 0;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// A date given as day.month.year, printed back as dd.mm.yyyy; empty stays empty.
std::optional<QString> leaveDate(const QString& text)
{
  // An empty result is a valid answer here; nullopt is kept for a text that cannot be read.
  if (text.trimmed().isEmpty())
    return QString();
  const QStringList parts = text.trimmed().split(QLatin1Char('.'));
  if (parts.size() == 3) {
    bool okD = false, okM = false, okY = false;
    // QDate takes year, month, day, the reverse of the text. "5.3.2024" comes back as
    // "05.03.2024", while "31.2.2024" has three numbers but fails isValid.
    const QDate date(parts.at(2).toInt(&okY), parts.at(1).toInt(&okM), parts.at(0).toInt(&okD));
    if (okD && okM && okY && date.isValid())
      return date.toString(QStringLiteral("dd.MM.yyyy"));
  }
  return std::nullopt;
}

// A cover letter item: its first line, middle lines, last line and count item.
struct Item {
  // Printed behind the running number, which drawLetter adds.
  QString first;
  // Full-width lines between the first and the last; may be empty.
  QStringList middle;
  // When this is empty the item is a single line and its count follows first directly.
  QString last;
  // Holds the index of the parameter to print, not the number itself.
  int count; // -1: the closing item without a count
};

// The order here is the printed order and differs from the parameter order: indexes 8 to 11 come
// before 4 to 7. Two places matter to drawLetter: the first item must stay first, because kind 2
// skips it by position, and the item with -1 must stay last, because the loop stops there.
QList<Item> letterItems()
{
  return {
      {QStringLiteral("Брой болнични листове - "), {}, QString(), 0},
      {QStringLiteral("Общ брой приложения към болнични листове (вкл. допълнително представени) - "), {}, QString(), 1},
      {QStringLiteral("Брой заявления-декларации за изплащане на парично обезщетение при бременност и"),
       {QStringLiteral("раждане за остатъка от 135 до 410 календарни дни и при осиновяване на дете от 2- до 5-годишна")},
       QStringLiteral("възраст - "),
       2},
      {QStringLiteral("Общ брой приложения към заявления-декларации за изплащане на парично обезщетение"),
       {QStringLiteral("при бременност и раждане за остатъка от 135 до 410 календарни дни и при осиновяване на дете")},
       QStringLiteral("от 2- до 5-годишна възраст (вкл. допълнително представени) - "),
       3},
      {QStringLiteral("Брой заявления-декларации за изплащане на парично обезщетение при раждане на дете"),
       {},
       QStringLiteral("до 15 календарни дни - "),
       8},
      {QStringLiteral("Общ брой приложения към заявления-декларации за изплащане на парично обезщетение"),
       {},
       QStringLiteral("при раждане на дете до 15 календарни дни (вкл. допълнително представени) - "),
       9},
      {QStringLiteral("Брой заявления-декларации за изплащане на парично обезщетение при раждане на дете"),
       {QStringLiteral("след навършване на 6-месечна възраст на детето за остатъка до 410 календарни дни и при"),
        QStringLiteral("осиновяване на дете след изтичане на 6 месеца от деня на предаване на детето за осиновяване за")},
       QStringLiteral("остатъка до 365 дни - "),
       10},
      {QStringLiteral("Общ брой приложения към заявления-декларации за изплащане на парично обезщетение"),
       {QStringLiteral("при раждане на дете след навършване на 6-месечна възраст на детето за остатъка"),
        QStringLiteral("до 410 календарни дни и при осиновяване на дете след изтичане на 6 месеца от деня на предаване")},
       QStringLiteral("на детето за осиновяване за остатъка до 365 дни (вкл. допълнително представени) - "),
       11},
      {QStringLiteral("Брой заявления-декларации за изплащане на парично обезщетение за отглеждане на"),
       {},
       QStringLiteral("малко дете - "),
       4},
      {QStringLiteral("Общ брой приложения към заявления-декларации  за изплащане на парично"),
       {},
       QStringLiteral("обезщетение за отглеждане на малко дете (вкл. допълнително представени) - "),
       5},
      {QStringLiteral("Брой декларации за промяна на обстоятелствата за изплащане на парични обезщетения"),
       {},
       QStringLiteral("и/или помощи от ДОО - "),
       6},
      {QStringLiteral("Общ брой приложения към декларации за промяна на обстоятелствата за изплащане на"),
       {},
       QStringLiteral("парични обезщетения и/или помощи от ДОО (вкл. допълнително представени) - "),
       7},
      {QStringLiteral("Опис на хартиен / магнитен носител (ненужното се зачертава) на болничните листове,"), {}, QString(), -1},
  };
}

// Draws from top to bottom with the canvas's own y position as the only cursor, so each step
// relies on the line moves before it. There is no page break check; the letter is laid out for one
// page. The kind changes nothing but the list of items.
void drawLetter(QorPageCanvas& c, const QStringList& p, int kind)
{
  const auto at = [&](int i) { return ParamAt(p, i); };
  // Moves down by a fixed number of millimetres, where lineDown is used for a step of one text
  // line.
  const auto down = [&](double d) { c.setY(c.y() + d); };
  c.setFont(kTimes, 10);
  c.setY(10);
  c.printRight(QStringLiteral("Приложение № 8"), 190);
  c.lineDown();
  c.printRight(QStringLiteral("към чл. 11, ал. 1"), 190);
  c.lineDown();
  c.lineDown();
  c.setFont(kTimes, 12);
  c.printLeft(QStringLiteral("Вх. № в ТП на Dravo  ........................../......................20... г."), 30);
  c.lineDown();
  c.lineDown();
  c.setBold(true);
  for (const QString& line : {QStringLiteral("ДО"), QStringLiteral("ДИРЕКТОРА НА ТЕРИТОРИАЛНОТО ПОДЕЛЕНИЕ"),
                              QStringLiteral("НА Dravo"), QStringLiteral("ГР. ") + at(24).toUpper()}) {
    c.printLeft(line, 90);
    c.lineDown();
  }
  c.lineDown();
  c.printCenter(QStringLiteral("ПРИДРУЖИТЕЛНО ПИСМО"), 105);
  c.lineDown();
  c.lineDown();
  c.setFont(kTimes, 11);
  for (const QString& line :
       {QStringLiteral("От: ") + at(25), QStringLiteral("ЕИК: ") + at(26),
        QStringLiteral("Адрес за кореспонденция: ") + at(27),
        QStringLiteral("Телефон: ") + at(28) + QStringLiteral("   Мобилен телефон: ") + at(41),
        QStringLiteral("Електронен адрес в интернет: ") + at(42),
        QStringLiteral("Представляван от: ") + at(29) + QStringLiteral(" в качеството на ") + at(40)}) {
    c.printLeft(line, 30);
    down(5);
  }
  c.printLeft(QStringLiteral("ЕГН/ЛНЧ ") + at(44) + QStringLiteral(" ЛК № ") + at(45) + QStringLiteral(" издадена на ") +
                  at(46) + QStringLiteral("г., от ") + at(47),
              30);
  c.lineDown();
  c.lineDown();
  // Starts at 40 and is 150 wide, so it ends at 190, the same right edge as the headings above.
  // The sentence goes on in the next printed line at 30.
  c.printBlock(QStringLiteral("На основание чл. 10 от Наредбата за изчисляване и изплащане на паричните обезщетения и"), 40,
               150);
  c.lineDown();
  c.printLeft(QStringLiteral("помощи от държавното обществено осигуряване Ви представям следните документи:"), 30);
  down(5);
  const QList<Item> items = letterItems();
  // Counted apart from the index i, so the printed numbers start at 1 also when the first item is
  // skipped. Kind 1 prints 13 items and kind 2 prints 12.
  int number = 0;
  for (int i = kind == 1 ? 0 : 1; i < items.size(); ++i) {
    const Item& item = items.at(i);
    const QString first = QString::number(++number) + QStringLiteral(". ") + item.first;
    // The closing item is the first half of a sentence; its second half is printed after the loop,
    // so nothing may be drawn between them.
    if (item.count < 0) {
      c.printBlock(first, 40, 150);
      break;
    }
    // A one-line item has its count directly behind the text.
    if (item.last.isEmpty()) {
      c.printLeft(first + at(item.count), 40);
      down(5);
      continue;
    }
    // The first line is indented to 40 and the middle lines start at 30; the widths 150 and 160
    // bring both to the right edge at 190.
    c.printBlock(first, 40, 150);
    c.lineDown();
    for (const QString& middle : item.middle) {
      c.printBlock(middle, 30, 160);
      c.lineDown();
    }
    c.printLeft(item.last + at(item.count), 30);
    down(5);
  }
  c.lineDown();
  c.printLeft(QStringLiteral("заявленията-декларации, декларациите за промяна на обстоятелствата и приложенията към тях."),
              30);
  c.lineDown();
  c.lineDown();
  c.printLeft(QStringLiteral("Упълномощавам настоящите документи да представи: "), 40);
  down(5);
  c.printLeft(at(34), 30);
  down(5);
  c.printLeft(QStringLiteral("ЕГН ") + at(35) + QStringLiteral(", ЛК № ") + at(36) + QStringLiteral(", издадена на ") +
                  at(37) + QStringLiteral("г., от ") + at(38),
              30);
  c.lineDown();
  c.lineDown();
  c.printLeft(QStringLiteral("Дата ") + at(39), 30);
  // Printed on the same line as the date, since y has not moved in between.
  c.printLeft(QStringLiteral("Подпис на представляващия осигурителя: .............................."), 80);
  down(3);
  c.setFont(kTimes, 8);
  c.printLeft(QStringLiteral("(печат на осигурителя)"), 152.5);
}

// The document list, drawn over as many pages as it needs.
class ListDrawer {
public:
  // The canvas, the parameters and the rows are held as references, so they must outlive the
  // drawer. DrawCompens uses it within a single statement.
  ListDrawer(QorPageCanvas& canvas, const QStringList& params, const QList<TCompensRow>& rows, int kind)
      : c(canvas), p(params), rows(rows), kind(kind)
  {
  }

  // Prints the title, the sections in use and the signature lines. The font is left at 14 bold
  // after the title, which the first section relies on, since section() sets the heading font for
  // the later ones only.
  void draw()
  {
    pageHeader();
    c.setFont(kTimes, 14);
    c.setBold(true);
    const QStringList titles =
        kind == 1 ? QStringList{QStringLiteral("ОПИС НА ДОКУМЕНТИТЕ"), QStringLiteral("по чл. 3 – 5 и 14 от Наредбата")}
                  : QStringList{QStringLiteral("ОПИС НА ДОКУМЕНТИТЕ,"),
                                QStringLiteral("ПРЕДСТАВЕНИ ОТ ОСИГУРИТЕЛЯ/САМООСИГУРЯВАЩИЯ СЕ")};
    for (const QString& title : titles) {
      c.printCenter(title, 105);
      c.lineDown();
    }
    // A section uses the pair 2 * pos and 2 * pos + 1, so section 2 looks at parameters 4 and 5.
    // One positive number is enough to print it. The rows are not asked here: with both counts at
    // 0 or below, its rows are left out of the list, and with a positive count but no rows the
    // heading stands alone.
    const QList<int> counts = CompensCounts(p);
    for (int pos = 0; pos < 6; ++pos)
      if (counts.at(2 * pos) > 0 || counts.at(2 * pos + 1) > 0)
        section(pos);
    c.lineDown();
    c.lineDown();
    c.printLeft(QStringLiteral("Подпис: .............................."), 130);
    c.setY(c.y() + 3);
    c.setFont(kTimes, 8);
    c.printLeft(QStringLiteral("(печат на осигурителя)"), 145);
  }

private:
  QString at(int i) const { return ParamAt(p, i); }

  // Sets the small font and moves y to the top of the page, so whoever calls it has to choose the
  // font again afterwards, as draw() and checkPageBreak do.
  void pageHeader()
  {
    c.setFont(kTimes, 10);
    c.setY(10);
    c.printRight(QStringLiteral("Приложение № 9"), 190);
    c.lineDown();
    c.printRight(QStringLiteral("към чл. 11, ал. 1"), 190);
    c.lineDown();
    c.lineDown();
  }

  // Starts a new page when the next piece of the given height would pass 277 mm. At y = 250 a
  // piece of 31.9 would end at 281.9 and moves over, while one of 14 ends at 264 and stays. It
  // must be called before the piece is drawn, because it cannot move what is already on the page.
  void checkPageBreak(double height)
  {
    if (c.y() + height <= 277)
      return;
    // Taken before the page heading is drawn, which changes the font; the text that follows then
    // goes on in the size and weight it had.
    const QorPageFont font = c.font();
    c.newPage();
    pageHeader();
    c.setFont(font.family, font.size);
    c.setBold(font.bold);
  }

  // Sets a heading as a paragraph: the first line indented to 40, the last one plain from 30, the
  // lines between as blocks up to 190. The first line is printed plain when firstLeft is set or
  // when it is the only line, since a block is meant for lines that go on. y ends below the last
  // line.
  void headerLines(const QStringList& lines, bool firstLeft)
  {
    for (int i = 0; i < lines.size(); ++i) {
      if (i == 0 && (firstLeft || lines.size() == 1))
        c.printLeft(lines.at(i), 40);
      else if (i == 0)
        c.printBlock(lines.at(i), 40, 150);
      else if (i + 1 == lines.size())
        c.printLeft(lines.at(i), 30);
      else
        c.printBlock(lines.at(i), 30, 160);
      c.lineDown();
    }
  }

  // The number of documents is parameter 2 * pos and the number of attachments 12 + 2 * pos, so
  // section 4 prints parameters 8 and 20. They are printed as given; CompensCounts has read the
  // first of the two but not the second.
  QStringList header(int pos) const
  {
    switch (pos) {
    case 0:
      // Kind 1 names the documents first and then their attachments; kind 2 names the attachments
      // first, using the same two parameters.
      return {kind == 1 ? QStringLiteral("І. Болнични листове - ") + at(0) + QStringLiteral(" броя; приложения -  ") +
                              at(12) + QStringLiteral(" броя:")
                        : QStringLiteral("І. Общо приложения - ") + at(12) + QStringLiteral(" броя към ") + at(0) +
                              QStringLiteral(" броя болнични листове:")};
    case 1:
      return {QStringLiteral("ІІ. Заявления-декларации за изплащане на парично обезщетение"),
              QStringLiteral("при бременност и раждане за остатъка от 135 до 410 календарни дни"),
              QStringLiteral("и при осиновяване на дете от 2- до 5-годишна възраст - ") + at(2) + QStringLiteral(" броя;"),
              QStringLiteral("приложения -  ") + at(14) + QStringLiteral(" броя:")};
    case 2:
      return {QStringLiteral("ІІІ. Заявления-декларации за изплащане на парично обезщетение "),
              QStringLiteral("отглеждане на малко дете - ") + at(4) + QStringLiteral(" броя; приложения -  ") + at(16) +
                  QStringLiteral(" броя:")};
    case 3:
      return {QStringLiteral("ІV. Декларации за промяна на обстоятелствата за изплащане на"),
              QStringLiteral("парични обезщетения и/или помощи от държавното обществено"),
              QStringLiteral("осигуряване - ") + at(6) + QStringLiteral(" броя; приложения -  ") + at(18) +
                  QStringLiteral(" броя:")};
    case 4:
      return {QStringLiteral("V. Заявления-декларации за изплащане на парично"),
              QStringLiteral("обезщетение при раждане на дете до 15 календарни дни - ") + at(8) + QStringLiteral(" броя;"),
              QStringLiteral("приложения - ") + at(20) + QStringLiteral(" броя:")};
    default:
      return {QStringLiteral("VІ. Заявления-декларации за изплащане на парично обезщетение"),
              QStringLiteral("при раждане на дете след навършване на 6-месечна възраст"),
              QStringLiteral("на детето за остатъка до 410 календарни дни и при осиновяване на дете"),
              QStringLiteral("от 2- до 5-годишна възраст след изтичане на 6 месеца от деня на"),
              QStringLiteral("предаване на детето за осиновяване за остатъка до 365 дни - ") + at(10) +
                  QStringLiteral(" броя;"),
              QStringLiteral("приложения - ") + at(22) + QStringLiteral(" броя:")};
    }
  }

  // The heading of a section's marked rows. It prints one number, parameter 13 + 2 * pos, so
  // section 4 takes parameter 21. Like the attachment counts in header(), it is printed without
  // being read as a number.
  QStringList markerHeader(int pos) const
  {
    switch (pos) {
    case 0:
      return {QStringLiteral("І А. Допълнително представени приложения към болнични"),
              QStringLiteral("листове: - ") + at(13) + QStringLiteral(" броя:")};
    case 1:
      return {QStringLiteral("ІІ А. Допълнително представени приложения към заявления-"),
              QStringLiteral("декларации за изплащане на парично обезщетение при бременност и"),
              QStringLiteral("раждане за остатъка от 135 до 410 календарни дни и при осиновяване"),
              QStringLiteral("на дете от 2- до 5-годишна възраст - ") + at(15) + QStringLiteral(" броя:")};
    case 2:
      return {QStringLiteral("ІІІ А. Допълнително представени приложения към заявления-"),
              QStringLiteral("декларации за изплащане на парично обезщетение за отглеждане на"),
              QStringLiteral("малко дете - ") + at(17) + QStringLiteral(" броя:")};
    case 3:
      return {QStringLiteral("ІV А. Допълнително представени приложения към декларации"),
              QStringLiteral("за промяна на обстоятелствата за изплащане на парични обезщетения"),
              QStringLiteral("и/или помощи от държавното обществено осигуряване - ") + at(19) + QStringLiteral(" броя:")};
    case 4:
      return {QStringLiteral("V А. Допълнително представени приложения към заявления-"),
              QStringLiteral("декларации за изплащане на парично обезщетение при раждане на дете"),
              QStringLiteral("до 15 календарни дни - ") + at(21) + QStringLiteral(" броя:")};
    default:
      return {QStringLiteral("VІ А. Допълнително представени приложения към заявления-"),
              QStringLiteral("декларации за изплащане на парично обезщетение при раждане на дете"),
              QStringLiteral("след навършване на 6-месечна възраст на детето за остатъка до 410"),
              QStringLiteral("календарни дни и при осиновяване на дете от 2- до 5-годишна възраст"),
              QStringLiteral("след изтичане на 6 месеца от деня на предаване на детето за осиновяване"),
              QStringLiteral("за остатъка до 365 дни - ") + at(23) + QStringLiteral(" броя:")};
    }
  }

  // Picks a section's rows in their given order, either those marked "A" or those with no marker.
  // A row with some other marker fits neither choice and is not printed.
  QList<TCompensRow> selected(int pos, bool marker) const
  {
    // Maps the section to KindDoc. The two part ways after section 3: sections 4 and 5 take the
    // kinds 6 and 7, and rows of kind 4 or 5 belong to no section.
    static constexpr int kinds[6] = {0, 1, 2, 3, 6, 7};
    QList<TCompensRow> out;
    for (const TCompensRow& row : rows)
      if (row.KindDoc == kinds[pos] &&
          (marker ? row.MarkerDopPr == QLatin1String("A") : row.MarkerDopPr.isEmpty()))
        out << row;
    return out;
  }

  // Prints one row and leaves y on the line below it. The number of lines differs: three for an
  // unmarked row of section 0, two for the others. The heights that section() asks checkPageBreak
  // for depend on this, so a line added here needs a larger height there.
  void rowLines(int pos, int n, const TCompensRow& row, bool marker)
  {
    const QString attachments = QStringLiteral("приложения ") + QString::number(row.CountPrDoc) +
                                QStringLiteral(" бр. - код ") + row.CodesPrDoc;
    if (pos == 0) {
      // The plain wording is for kind 1 without the marker; in the other cases the row stands for
      // attachments to a sick note.
      const QString prefix = kind == 1 && !marker ? QStringLiteral(". Б. л. № ") : QStringLiteral(". Към б. л. № ");
      c.printBlock(QString::number(n) + prefix + row.NoBL + QStringLiteral(", серия ") + row.SeriaBL +
                       QStringLiteral(" – ") + row.YearBL + QStringLiteral(" година, на "),
                   40, 80);
      // Continues on the same line: the first block covers 40 to 120 and the name 120 to 190.
      c.printBlock(row.PplName, 120, 70);
      c.lineDown();
      // A marked row has no leave dates to print, as LoadCompensLines does not read them for the
      // marker "A".
      if (marker) {
        c.printLeft(QStringLiteral("ЕГН/ЛНЧ ") + row.PplEGN + QStringLiteral(", ") + attachments, 30);
      } else {
        c.printBlock(QStringLiteral("ЕГН/ЛНЧ ") + row.PplEGN + QStringLiteral(", в отпуск от ") + row.BeginBL +
                         QStringLiteral("г., в отпуск до ") + row.ToWork + QStringLiteral("г."),
                     30, 160);
        c.lineDown();
        c.printLeft(attachments, 30);
      }
      c.lineDown();
      return;
    }
    c.printLeft(QString::number(n) + QStringLiteral(". ") + row.PplName, 40);
    c.printLeft(QStringLiteral("ЕГН/ЛНЧ ") + row.PplEGN, 130);
    c.lineDown();
    // Section 3 prints the number of attachments without their codes.
    c.printLeft(pos == 3 ? QStringLiteral("приложения ") + QString::number(row.CountPrDoc) + QStringLiteral(" бр.")
                         : attachments,
                30);
    c.lineDown();
  }

  // Prints the heading and the unmarked rows, then, if there are any, a second heading with the
  // marked rows. Headings are 14 bold and rows 11. The font is set before each page check, so that
  // checkPageBreak saves and restores the right one.
  void section(int pos)
  {
    // Free height in mm asked for before a heading, so that it is not started near the foot of a
    // page. The 0 of the first section is not used, because that section follows the title on the
    // first page and makes no check.
    static constexpr double heights[6] = {0, 31.9, 27.2, 31.9, 31.9, 31.9};
    if (pos > 0) {
      c.setFont(kTimes, 14);
      c.setBold(true);
    }
    c.lineDown();
    if (pos > 0)
      checkPageBreak(heights[pos]);
    headerLines(header(pos), pos == 0);
    c.setFont(kTimes, 11);
    int n = 0;
    for (const TCompensRow& row : selected(pos, false)) {
      // rowLines already ends on a new line, so this leaves an empty line between the rows.
      c.lineDown();
      // About 4.67 mm a line: 14 for the three lines of a section 0 row and 9.35 for the two lines
      // of the others. The check keeps a row from being split between pages.
      checkPageBreak(pos == 0 ? 14 : 9.35);
      rowLines(pos, ++n, row, false);
    }
    // Decided by the rows themselves, so a positive count of additional attachments without marked
    // rows prints no second heading.
    const QList<TCompensRow> marked = selected(pos, true);
    if (marked.isEmpty())
      return;
    c.setFont(kTimes, 14);
    c.setBold(true);
    c.lineDown();
    checkPageBreak(pos == 0 ? 27.2 : 31.9);
    headerLines(markerHeader(pos), false);
    c.setFont(kTimes, 11);
    // The marked rows are numbered from 1 again.
    n = 0;
    for (const TCompensRow& row : marked) {
      c.lineDown();
      // One height serves all sections here, since a marked row takes two lines in section 0 as
      // well.
      checkPageBreak(9.35);
      rowLines(pos, ++n, row, true);
    }
  }

  QorPageCanvas& c;
  const QStringList& p;
  const QList<TCompensRow>& rows;
  int kind;
};

} // namespace Internal::CompensPagesImpl

// Reads the fields 1 to 11 of a line; field 0 is not used. Texts are cut to fixed lengths without
// a message, while a kind, count or date that cannot be read raises an exception naming the text,
// and then no rows are returned at all. An empty kind or count is read as 0.
QList<TCompensRow> LoadCompensLines(const QStringList& lines)
{
  using namespace Internal::CompensPagesImpl;
  QList<TCompensRow> rows;
  for (const QString& line : lines) {
    const QStringList f = SheetFields(line, 11);
    TCompensRow row;
    const auto kind = wholeNumber(f[1]);
    if (!kind)
      throw EQorException(QStringLiteral("Невалиден вид на документа: „") + f[1] + QStringLiteral("“!"));
    row.KindDoc = *kind;
    row.MarkerDopPr = f[2].left(1);
    row.NoBL = f[3].left(7);
    row.SeriaBL = f[4].left(1);
    row.YearBL = f[5].left(4);
    row.PplName = f[6].left(80);
    row.PplEGN = f[7].left(10);
    // The leave dates are read for unmarked rows of kind 0 alone, the ones whose dates rowLines
    // prints. For other rows the two fields are ignored, so unreadable text there is no error.
    if (row.KindDoc == 0 && row.MarkerDopPr != QLatin1String("A")) {
      // Field 8 is the start of the leave and field 9 its end; both go through the same check.
      for (int i : {8, 9}) {
        const auto date = leaveDate(f[i]);
        if (!date)
          throw EQorException(QStringLiteral("Невалидна дата на отпуск: „") + f[i] + QStringLiteral("“!"));
        (i == 8 ? row.BeginBL : row.ToWork) = *date;
      }
    }
    const auto count = wholeNumber(f[10]);
    if (!count)
      throw EQorException(QStringLiteral("Невалиден брой приложени документи: „") + f[10] + QStringLiteral("“!"));
    row.CountPrDoc = *count;
    row.CodesPrDoc = f[11].left(50);
    rows << row;
  }
  return rows;
}

// Returns twelve numbers, the pairs that ListDrawer::draw uses to choose its sections. A missing
// or blank parameter depends on ParamAt and wholeNumber, where an empty text counts as 0; other
// unreadable text raises an exception that names the index, counted from 0.
QList<int> CompensCounts(const QStringList& params)
{
  using namespace Internal::CompensPagesImpl;
  QList<int> counts;
  for (int i = 0; i < 12; ++i) {
    const auto value = wholeNumber(ParamAt(params, i));
    if (!value)
      throw EQorException(QStringLiteral("Невалиден брой в параметър %1: „").arg(i) + ParamAt(params, i) +
                          QStringLiteral("“!"));
    counts << *value;
  }
  return counts;
}

// The letter takes the current page and the list starts on a new one, so the caller supplies a
// canvas that is ready to be drawn on.
void DrawCompens(QorPageCanvas& canvas, const QStringList& params, const QList<TCompensRow>& rows, int kind)
{
  using namespace Internal::CompensPagesImpl;
  // Read first, so a count that cannot be read draws nothing.
  CompensCounts(params);
  // Kinds other than 1 and 2 have no letter and no list; for them the page change below is all
  // that happens.
  if (kind == 1 || kind == 2)
    drawLetter(canvas, params, kind);
  canvas.newPage();
  if (kind == 1 || kind == 2)
    ListDrawer(canvas, params, rows, kind).draw();
}
