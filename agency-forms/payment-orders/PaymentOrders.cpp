// Payment orders: the file, the four blank layouts and the printing.
#include "PaymentOrders.h"

#include "GlobalUNumbers.h"
#include "GlobalUText.h"
#include "QorException.h"
#include "QorPagePreview.h"
#include "SystemErrorText.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>

namespace Internal::PaymentOrdersImpl {

// The layouts of the four blanks: field, label, top, left, boxes, spacing, tunes.
const TLayoutRow kModel1[] = {
    {"f0", "До", 2.3, 12, 17, 3, 0},
    {"f1", "Клон", 6.3, 12, 17, 3, 0},
    {"f2", "Адрес", 10.3, 12, 17, 3, 0},
    {"f3", "Дата", 6.3, 92, 17, 3, 0},
    {"f4", "Получател", 21.8, 2.4, 35, 3.94, 0},
    {"f5", "IBAN получател", 30, 2.4, 22, 3.94, 0},
    {"f6", "BIC получател", 30, 96.7, 8, 3.94, 0},
    {"f7", "Банка получател", 38.2, 2.4, 35, 3.94, 0},
    {"f8", "Вид валута", 46.6, 81.2, 3, 3.94, 0},
    {"f9", "Сума", 46.6, 92.8, 12, 3.94, 3},
    {"f10", "Основание за превод", 54.7, 2.4, 35, 3.94, 0},
    {"f11", "Още пояснения", 63.1, 2.4, 35, 3.94, 0},
    {"f12", "Наредител", 71.3, 2.4, 35, 3.94, 0},
    {"f13", "IBAN наредител", 79.5, 2.4, 22, 3.94, 0},
    {"f14", "BIC наредител", 79.5, 108.5, 8, 3.94, 0},
    {"f15", "Платежна система", 87.7, 2.4, 17, 3.94, 0},
    {"f16", "Такси", 87.7, 69.2, 3, 3.94, 0},
    {"f17", "Дата на изпълнение", 87.7, 116.4, 6, 3.94, 0},
};
const TLayoutRow kModel2[] = {
    {"f0", "До", 2.2, 10, 17, 3, 0},
    {"f1", "Клон", 6.5, 10, 17, 3, 0},
    {"f2", "Адрес", 10.5, 10, 17, 3, 0},
    {"f3", "Дата", 6.5, 90, 17, 3, 0},
    {"f4", "Получател", 22, 2, 30, 3.94, 0},
    {"f5", "IBAN получател", 30.2, 2, 22, 3.94, 0},
    {"f6", "BIC получател", 30.2, 108.5, 8, 3.85, 0},
    {"f7", "Банка получател", 38.8, 2, 29, 3.94, 0},
    {"f8", "Вид плащане", 38.8, 116.3, 6, 3.94, 0},
    {"f9", "Вид валута", 46.8, 80.7, 3, 3.85, 0},
    {"f10", "Сума", 46.8, 92.6, 12, 3.94, 3},
    {"f10", "Сума с думи", 55.3, 2, 35, 3.94, 16},
    {"f11", "Основание за плащане", 63.5, 2, 35, 3.94, 0},
    {"f12", "Още пояснения", 71.7, 2, 35, 3.94, 0},
    {"f13", "Вид и номер на документа", 80, 2, 18, 3.94, 0},
    {"f14", "Дата на документа", 80, 108.2, 8, 3.94, 0},
    {"f15", "Период от", 88.3, 29.5, 8, 3.94, 0},
    {"f16", "Период до", 88.3, 108.2, 8, 3.94, 0},
    {"f17", "Задължено лице", 96.5, 2, 30, 3.94, 0},
    {"f18", "Булстат", 104.9, 2, 13, 3.94, 0},
    {"f19", "ЕГН задълж.лице", 104.6, 61.1, 10, 3.94, 0},
    {"f20", "ЛНЧ задълж. лице", 104.6, 100.5, 10, 3.94, 0},
    {"f21", "Наредител", 112.8, 2, 35, 3.94, 0},
    {"f22", "IBAN наредител", 121.3, 2, 22, 3.94, 0},
    {"f23", "BIC наредител.", 121.3, 108.5, 8, 3.85, 0},
    {"f24", "Платежна система", 129.5, 2, 15, 3.94, 0},
    {"f25", "Такси", 129.5, 61.1, 3, 3.94, 0},
    {"f26", "Дата на изпълнение", 129.5, 73.1, 6, 3.94, 0},
    {"f27", "Вид плащане", 129.5, 116.3, 6, 3.94, 0},
};
// Same field count and box counts as kModel1, but the parties change places: f4 to f7 hold the
// payer here and the payee there, while f12 to f14 hold the payee here. A data file written for
// one model therefore prints the wrong way round on the other.
const TLayoutRow kModel3[] = {
    {"f0", "До", 2.1, 10.8, 17, 3, 0},
    {"f1", "Клон", 6.1, 10.8, 17, 3, 0},
    {"f2", "Адрес", 10.1, 10.8, 17, 3, 0},
    {"f3", "Дата", 6.1, 90.8, 17, 3, 0},
    {"f4", "Платец", 21.6, 2.3, 35, 3.94, 0},
    {"f5", "IBAN платец", 29.8, 2.3, 22, 3.94, 0},
    {"f6", "BIC платец", 29.8, 96.5, 8, 3.94, 0},
    {"f7", "Банка платец", 38, 2.3, 35, 3.94, 0},
    {"f8", "Вид валута", 46.4, 81.1, 3, 3.94, 0},
    {"f9", "Сума", 46.4, 92.7, 12, 3.94, 3},
    {"f10", "Основание за превод", 54.8, 2.3, 35, 3.94, 0},
    {"f11", "Още пояснения", 62.9, 2.3, 35, 3.94, 0},
    {"f12", "Получател", 71.1, 2.3, 35, 3.94, 0},
    {"f13", "IBAN получател", 79.3, 2.3, 22, 3.94, 0},
    {"f14", "BIC получател", 79.3, 108.3, 8, 3.94, 0},
    {"f15", "Платежна система", 87.5, 2.3, 17, 3.94, 0},
    {"f16", "Такси", 87.5, 69.1, 3, 3.94, 0},
    {"f17", "Дата на изпълнение", 87.5, 116.3, 6, 3.94, 0},
};
// Four payments repeat the same eight fields: f11 to f18, f19 to f26, f27 to f34 and f35 to f42. A
// field of the next payment is eight numbers higher, so the amounts are f12, f20, f28 and f36. The
// total f10 comes from the record like the others, as figures and in words; it is not added up
// from the four amounts.
const TLayoutRow kModel4[] = {
    {"f0", "До", 4.7, 11, 17, 3, 0},
    {"f1", "Клон", 9, 11, 17, 3, 0},
    {"f2", "Адрес", 13, 11, 17, 3, 0},
    {"f3", "Дата", 9, 91, 17, 3, 0},
    {"f4", "Получател", 24.7, 2.5, 30, 3.92, 0},
    {"f5", "IBAN получател", 32.9, 2.5, 22, 3.92, 0},
    {"f6", "BIC получател", 32.9, 108.4, 8, 3.92, 0},
    {"f7", "Банка получател", 41.4, 2.5, 29, 3.92, 0},
    {"f8", "Вид плащане", 41.4, 116.9, 6, 3.92, 0},
    {"f9", "Вид валута", 49.5, 81, 3, 3.92, 0},
    {"f10", "Обща сума", 49.5, 93.1, 12, 3.92, 3},
    {"f10", "Сума с думи", 57.8, 2.5, 35, 3.93, 16},
    {"f11", "Вид плащане", 66.3, 73, 6, 3.92, 0},
    {"f12", "Сума", 66.3, 96.6, 11, 3.92, 3},
    {"f13", "Основание за плащане", 74.7, 2.5, 35, 3.92, 0},
    {"f14", "Още пояснения", 82.9, 2.5, 35, 3.92, 0},
    {"f15", "Вид и номер на документа", 91.4, 2.5, 18, 3.92, 0},
    {"f16", "Дата на документа", 91.4, 53.3, 8, 3.92, 0},
    {"f17", "Период от", 91.4, 77, 8, 3.92, 0},
    {"f18", "Период до", 91.4, 108.5, 8, 3.92, 0},
    {"f19", "Вид плащане", 99.4, 73, 6, 3.92, 0},
    {"f20", "Сума", 99.4, 96.6, 11, 3.92, 3},
    {"f21", "Основание за плащане", 107.7, 2.5, 35, 3.92, 0},
    {"f22", "Още пояснения", 116.3, 2.5, 35, 3.92, 0},
    {"f23", "Вид и номер на документа", 124.5, 2.5, 18, 3.92, 0},
    {"f24", "Дата на документа", 124.5, 53.3, 8, 3.92, 0},
    {"f25", "Период от", 124.5, 77, 8, 3.92, 0},
    {"f26", "Период до", 124.5, 108.5, 8, 3.92, 0},
    {"f27", "Вид плащане", 133, 73, 6, 3.92, 0},
    {"f28", "Сума", 133, 96.6, 11, 3.92, 3},
    {"f29", "Основание за плащане", 141.1, 2.5, 35, 3.92, 0},
    {"f30", "Още пояснения", 149.5, 2.5, 35, 3.92, 0},
    {"f31", "Вид и номер на документа", 157.8, 2.5, 18, 3.92, 0},
    {"f32", "Дата на документа", 157.8, 53.3, 8, 3.92, 0},
    {"f33", "Период от", 157.8, 77, 8, 3.92, 0},
    {"f34", "Период до", 157.8, 108.5, 8, 3.92, 0},
    {"f35", "Вид плащане", 166.3, 73, 6, 3.92, 0},
    {"f36", "Сума", 166.3, 96.6, 11, 3.92, 3},
    {"f37", "Основание за плащане", 174.5, 2.5, 35, 3.92, 0},
    {"f38", "Още пояснения", 182.8, 2.5, 35, 3.92, 0},
    {"f39", "Вид и номер на документа", 191.1, 2.5, 18, 3.92, 0},
    {"f40", "Дата на документа", 191.1, 53.3, 8, 3.92, 0},
    {"f41", "Период от", 191.1, 77, 8, 3.92, 0},
    {"f42", "Период до", 191.1, 108.5, 8, 3.92, 0},
    {"f43", "Задължено лице", 199.4, 2.5, 30, 3.92, 0},
    {"f44", "Булстат", 207.8, 2.5, 13, 3.92, 0},
    {"f45", "ЕГН задълж.лице", 207.8, 61.3, 10, 3.92, 0},
    {"f46", "ЛНЧ задълж. лице", 207.8, 100.6, 10, 3.92, 0},
    {"f47", "Наредител", 216, 2.5, 35, 3.92, 0},
    {"f48", "IBAN наредител", 224.2, 2.5, 22, 3.92, 0},
    {"f49", "BIC наредител.", 224.2, 108.6, 8, 3.92, 0},
    {"f50", "Платежна система", 232.6, 2.5, 15, 3.92, 0},
    {"f51", "Такси", 232.6, 61.3, 3, 3.92, 0},
    {"f52", "Дата на изпълнение", 232.6, 73.2, 6, 3.92, 0},
    {"f53", "Вид плащане", 232.6, 116.4, 6, 3.92, 0},
};

// N is deduced from the array, so a row added to a table needs no count changed elsewhere.
template <std::size_t N> QList<TLayoutRow> rowsOf(const TLayoutRow (&rows)[N]) { return QList<TLayoutRow>(rows, rows + N); }

// A real number written with "." or ","; nullopt otherwise.
std::optional<double> realNumber(const QString& text)
{
  // Works on a copy, since the caller may still print the text as it was given.
  QString t = text.trimmed();
  // Both separators become ".", so a text that uses both is refused: "1.234,50" turns into
  // "1.234.50", which is no number.
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = t.toDouble(&ok);
  return ok && !t.isEmpty() ? std::optional<double>(value) : std::nullopt;
}

// Blanks around the number are allowed; an empty text, a fraction such as "2.0" or a value outside
// the range of int gives nullopt. The callers decide what that means: a fall-back in
// ReadPageSettings, an exception in ReadFieldDefs.
std::optional<int> wholeNumber(const QString& text)
{
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

const QString kFontName = QStringLiteral("Courier New Cyr");
constexpr double kFontSize = 10;

} // namespace Internal::PaymentOrdersImpl

// The model number is one-based and the table zero-based, so model 4 is models[3]. An unreadable
// number reaches this as 0 from ReadPageSettings and gives nullptr, which DrawPaymentOrders
// reports as an unknown model.
const TBlankModel* BlankModel(int model)
{
  using namespace Internal::PaymentOrdersImpl;
  // Built once, on the first call, and kept until the program ends, so the returned pointer stays
  // valid while the orders are drawn.
  static const TBlankModel models[4] = {
      {rowsOf(kModel1), 140.37, 158.15, QStringLiteral(":/pelrin/Model1.jpg")},
      {rowsOf(kModel2), 140.03, 153.58, QStringLiteral(":/pelrin/Model2.jpg")},
      {rowsOf(kModel3), 140.2, 159, QStringLiteral(":/pelrin/Model3.jpg")},
      {rowsOf(kModel4), 141.05, 257.72, QStringLiteral(":/pelrin/Model4.jpg")},
  };
  return model >= 1 && model <= 4 ? &models[model - 1] : nullptr;
}

// Reads the line from left to right: model, left, top, x scale, y scale, copies, orders per page.
// For "2;5;x;90;90;3;2;" the model is 2 and left is 5; "x" stops the reading, so top stays 0, both
// scales stay 100 and both counts stay 1.
TPageSettings ReadPageSettings(const QString& line)
{
  using namespace Internal::PaymentOrdersImpl;
  TPageSettings s;
  qsizetype pos = line.indexOf(QLatin1Char(';'));
  // Without any ";" the whole line is taken as the model number and the other settings keep their
  // defaults.
  s.model = wholeNumber(line.left(pos < 0 ? line.size() : pos)).value_or(0);
  if (pos < 0)
    return s;
  QString rest = line.mid(pos + 1);
  // Each value is the text before the next ";"; a value that cannot be read
  // stays in place, so every later value reads it again and falls back too.
  const auto next = [&rest]() -> std::optional<QString> {
    // A value counts only when a ";" follows it, so a last number without one leaves its setting
    // at the default.
    const qsizetype semi = rest.indexOf(QLatin1Char(';'));
    if (semi < 0)
      return std::nullopt;
    return rest.left(semi);
  };
  // Drops the value just read together with its ";". It is called after a successful read only,
  // which is what makes later values stop at the same bad text.
  const auto take = [&rest]() { rest = rest.mid(rest.indexOf(QLatin1Char(';')) + 1); };
  // The order of the pointers is the order of the values in the file.
  double* reals[4] = {&s.left, &s.top, &s.scaleX, &s.scaleY};
  for (double* value : reals) {
    const auto text = next();
    const auto number = text ? realNumber(*text) : std::nullopt;
    if (!number)
      continue;
    *value = *number;
    take();
  }
  // Raised to at least 1 because DrawPaymentOrders counts copies and positions from 1 and compares
  // for equality: with 0 copies the comparison would not succeed and the loop would stay on the
  // first record.
  int* ints[2] = {&s.copies, &s.ordersPerPage};
  for (int* value : ints) {
    const auto text = next();
    const auto number = text ? wholeNumber(*text) : std::nullopt;
    if (!number)
      continue;
    *value = std::max(1, *number);
    take();
  }
  return s;
}

// For "f0(1,20);f1(21,10);" it returns f0 with start 1 and length 20, then f1 with start 21 and
// length 10. Text after the last ";" is ignored, while an empty piece between two ";" raises the
// exception. The numbers are not checked for range here; ReadRecord gives an empty text for a
// start below 1 or a length below 1.
QList<TFieldDef> ReadFieldDefs(const QString& line)
{
  using namespace Internal::PaymentOrdersImpl;
  QList<TFieldDef> defs;
  QString rest = line;
  for (qsizetype semi = rest.indexOf(QLatin1Char(';')); semi >= 0; semi = rest.indexOf(QLatin1Char(';'))) {
    const QString def = rest.left(semi);
    // Cut off before parsing, so each round shortens the rest and the loop ends.
    rest = rest.mid(semi + 1);
    // Each search starts behind the mark found before it, so the marks count only in the order
    // "(", ",", ")". In "f1(21,10)" they stand at 2, 5 and 8, and the numbers are the two
    // characters from 3 and the two from 6.
    const qsizetype open = def.indexOf(QLatin1Char('('));
    const qsizetype comma = def.indexOf(QLatin1Char(','), open + 1);
    const qsizetype close = def.indexOf(QLatin1Char(')'), comma + 1);
    const auto start = open >= 0 && comma > open ? wholeNumber(def.mid(open + 1, comma - open - 1)) : std::nullopt;
    const auto length = comma >= 0 && close > comma ? wholeNumber(def.mid(comma + 1, close - comma - 1)) : std::nullopt;
    if (!start || !length)
      throw EQorException(QStringLiteral("Невалидна дефиниция на поле: „") + def + QStringLiteral("“!"));
    defs << TFieldDef{def.left(open).trimmed(), *start, *length};
  }
  return defs;
}

// Every definition gets an entry, also when the line is too short to reach it, which then holds an
// empty text. When a name is defined twice the later definition wins. Starts are one-based: start
// 21 with length 10 takes the characters at indexes 20 to 29.
QMap<QString, QString> ReadRecord(const QString& line, const QList<TFieldDef>& defs)
{
  QMap<QString, QString> record;
  for (const TFieldDef& def : defs)
    record.insert(def.name, def.start >= 1 && def.length > 0 ? line.mid(def.start - 1, def.length).trimmed() : QString());
  return record;
}

// Rounds instead of cutting, because a decimal fraction is rarely exact in binary: 0.29 * 100 is
// slightly below 29 and would be cut to 28. "12,5" gives "1250" and "0.05" gives "005".
QString FormatHundredths(const QString& text)
{
  const auto value = Internal::PaymentOrdersImpl::realNumber(text);
  if (!value)
    return text;
  return QStringLiteral("%1").arg(static_cast<qlonglong>(std::llround(*value * 100)), 3, 10, QLatin1Char('0'));
}

// The length is measured without the outer blanks, but the text is returned with them. A text that
// already fills the boxes comes back unchanged, never shortened.
QString FillLeft(const QString& text, int length)
{
  const qsizetype size = text.trimmed().size();
  return size >= length ? text : QString(length - size, QLatin1Char('<')) + text;
}

// The bits are applied in a fixed order, each to the result of the one before. Hundredths come
// before the filling, since a text with "<" in front is no longer a number: with Tunes 3 and 12
// boxes, "1234,5" becomes "123450" and then "<<<<<<123450". Bit 8 is not handled here but in
// DrawPaymentOrders, where the source text is chosen.
QString TunedText(const TLayoutRow& row, const QString& text)
{
  // Keeps the boxes of a missing amount blank; otherwise bit 2 would fill them with "<".
  if (text.isEmpty())
    return text;
  QString out = text;
  if (row.Tunes & 1)
    out = FormatHundredths(out);
  if (row.Tunes & 2)
    out = FillLeft(out, row.MaxLength);
  if (row.Tunes & 4)
    out = out.toUpper();
  // Comes last, so the upper-casing of bit 4 acts on the input and not on the words. The decimal
  // comma is turned into a point before the amount goes to InWords.
  if (row.Tunes & 16) {
    QString amount = out;
    amount.replace(QLatin1Char(','), QLatin1Char('.'));
    out = InWords(amount.trimmed(), QStringLiteral("лв. и "), QStringLiteral(" ст."), 2, false);
  }
  return out;
}

// The result keeps the file's line order: index 0 holds the settings, index 1 the field
// definitions and the orders start at index 2. An empty file gives an empty list, which
// DrawPaymentOrders then refuses as an unknown model.
QStringList SplitOrderLines(const QByteArray& bytes)
{
  QStringDecoder decoder("windows-1251");
  QString text = decoder.decode(bytes);
  // Must come before the single CR is replaced, otherwise a CR LF would become two line ends with
  // an empty line between them.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  // Removes the empty piece that split leaves after a final line end. One piece goes; further
  // empty lines at the end stay and count as orders with empty fields.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// Checks the model, the copies and the field definitions first, then walks the records. Three
// counters steer the walk: r is the record, copy its current copy and position the place on the
// page.
void DrawPaymentOrders(QorPageCanvas& canvas, const QStringList& lines)
{
  using namespace Internal::PaymentOrdersImpl;
  // value(0) gives an empty text when the line is missing, so a short file ends in one of the
  // exceptions below and not in an index out of range.
  const TPageSettings s = ReadPageSettings(lines.value(0));
  const TBlankModel* model = BlankModel(s.model);
  if (!model)
    throw EQorException(QStringLiteral("Непознат модел на бланката: ") + lines.value(0).section(QLatin1Char(';'), 0, 0));
  if (s.copies > kMaxPaymentOrderCopies)
    throw EQorException(QStringLiteral("Броят на копията (%1) е по-голям от допустимия (%2)!")
                            .arg(s.copies)
                            .arg(kMaxPaymentOrderCopies));
  const QList<TFieldDef> defs = ReadFieldDefs(lines.value(1));
  QStringList names;
  for (const TFieldDef& def : defs)
    names << def.name;
  // Rows with bit 8 print their label and need no record field, so they are left out of the check.
  for (const TLayoutRow& row : model->rows)
    if (!(row.Tunes & 8) && !names.contains(QString::fromLatin1(row.FldName)))
      throw EQorException(QStringLiteral("Липсва дефиниция на поле ") + QString::fromLatin1(row.FldName));
  QFile picture(model->picture);
  // Decoded once: every order shares the one picture.
  const QImage blank = QorDecodeJpeg(picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray());

  canvas.setScale(s.scaleX, s.scaleY);
  canvas.setFont(kFontName, kFontSize);
  canvas.setBold(true);
  canvas.setFontColor(Qt::black);
  double y0 = s.top;
  int copy = 1;
  int position = 1;
  // There is no step in the loop head: r moves on below, after the last copy of a record, so
  // copies of one order follow each other as A, A, B, B.
  for (qsizetype r = 2; r < lines.size();) {
    const QMap<QString, QString> record = ReadRecord(lines.at(r), defs);
    canvas.stretchDraw(blank, QRectF(s.left, y0, model->width, model->height));
    for (const TLayoutRow& row : model->rows) {
      const QString source = (row.Tunes & 8) ? QString::fromUtf8(row.FldDisplayLabel)
                                             : record.value(QString::fromLatin1(row.FldName));
      const QString text = TunedText(row, source);
      const qsizetype n = text.size();
      canvas.setY(y0 + row.Top);
      // A text longer than its boxes is printed whole, squeezed into them.
      const double step = n <= row.MaxLength ? row.LetterSpace : row.LetterSpace * row.MaxLength / double(n + 1);
      // Characters are placed one by one to land in the printed boxes. A text of 40 characters in
      // 35 boxes of 3.94 mm gets a step of 3.94 * 35 / 41 = 3.36 mm, so it ends within the width
      // of the boxes.
      for (qsizetype i = 0; i < n; ++i)
        canvas.printLeft(text.at(i), s.left + row.Left + step * static_cast<double>(i));
    }
    if (copy == s.copies) {
      ++r;
      copy = 1;
    } else {
      ++copy;
    }
    // Left before the page change, so no empty page follows the last order.
    if (r >= lines.size())
      break;
    if (position == s.ordersPerPage) {
      canvas.newPage();
      y0 = s.top;
      position = 1;
    } else {
      // The top margin also serves as the gap between blanks: with a margin of 5 and a height of
      // 158.15 the second blank starts at 5 + 158.15 + 5 = 168.15 mm.
      y0 += model->height + s.top;
      ++position;
    }
  }
}

// The preview opens after the drawing has finished, so a file that DrawPaymentOrders refuses shows
// no window; the exception goes on to the caller.
void RunPaymentOrders(const QString& fileName)
{
  QFile file(fileName);
  // Cleared so that the error text below cannot pick up a value left by an earlier call.
  errno = 0;
  if (!file.open(QIODevice::ReadOnly))
    throw EQorException(QStringLiteral("Файлът „") + fileName + QStringLiteral("“ не може да бъде отворен: ") +
                        FileErrorText(file, errno));
  const QStringList lines = SplitOrderLines(file.readAll());
  QorPageCanvas canvas;
  DrawPaymentOrders(canvas, lines);
  QorPreviewOptions options;
  options.maximised = true;
  options.modal = true;
  ShowQorPagePreview(canvas.document(), options);
}
