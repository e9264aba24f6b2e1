/*
 * Serves the word lists and the formula translator behind the report editor's formula windows. The
 * chooser's list is put together from shared blocks of rows, so both variants give the common
 * operators the same explanations. The translator keeps one dictionary, keywords first and field
 * references after them; the Bulgarian reading and both test runs look names up in it, so it has
 * to be filled before any of them. The reading splits the text into words and separators. A test
 * run swaps each reference for a value asked from the user, then either runs the interpreter or
 * returns the filled-in text.
 */
#include "FormulaWords.h"

#include "ExpressionCalc.h"
#include "GlobalDBU.h"
#include "GlobalUMessages.h"
#include "ObjListU.h"
#include "ReportCallContext.h"
#include "ReportTextHelpers.h"
#include "dxfExplorer.h"

#include <QSqlQuery>

#include <cmath>

namespace Internal::FormulaWordsImpl {

const ReservedWord formulaHead[] = {
    {QStringLiteral("Result"), QStringLiteral("Резултат")},
    {QStringLiteral("For  to  do"), QStringLiteral("За  до  прави")},
    {QStringLiteral("Repeat  until"), QStringLiteral("Повтаряй   докато стане истина")},
    {QStringLiteral("While  do"), QStringLiteral("Докато е истина  прави")},
    {QStringLiteral("If  then  else"), QStringLiteral("Ако  тогава  иначе")},
    {QStringLiteral("Round( )"), QStringLiteral("Закръгляне")},
    {QStringLiteral("Abs( )"), QStringLiteral("Абсолютната стойност")},
    {QStringLiteral("Begin  End"), QStringLiteral("Начало  Край")},
    {QStringLiteral("DD( )"), QStringLiteral("Ден от датата")},
    {QStringLiteral("MM( )"), QStringLiteral("Месец от датата")},
    {QStringLiteral("YY( )"), QStringLiteral("Година от датата")},
    {QStringLiteral("NOW"), QStringLiteral("Текуща дата")},
    {QStringLiteral("FromDate"), QStringLiteral("От дата")},
    {QStringLiteral("ToDate"), QStringLiteral("До дата")},
    {QStringLiteral(":="), QStringLiteral("Приема стойност")},
};
const ReservedWord arithmetic[] = {
    {QStringLiteral("*"), QStringLiteral("Умножение")},
    {QStringLiteral("/"), QStringLiteral("Деление")},
    {QStringLiteral("+"), QStringLiteral("Събиране")},
    {QStringLiteral("-"), QStringLiteral("Изваждане")},
};
const ReservedWord integerDivision[] = {
    {QStringLiteral("DIV"), QStringLiteral("Целочиллено делене")},
    {QStringLiteral("MOD"), QStringLiteral("Остатък при целочислено делене")},
};
const ReservedWord comparisons[] = {
    {QStringLiteral(">"), QStringLiteral("По-голямо")},
    {QStringLiteral("<"), QStringLiteral("По-малко")},
    {QStringLiteral(">="), QStringLiteral("По-голямо или равно")},
    {QStringLiteral("<="), QStringLiteral("По-малко или равно")},
    {QStringLiteral("<>"), QStringLiteral("Различно")},
    {QStringLiteral("("), QStringLiteral("Отваряща скоба")},
    {QStringLiteral(")"), QStringLiteral("Затваряща скоба")},
    {QStringLiteral("AND"), QStringLiteral("и")},
    {QStringLiteral("OR"), QStringLiteral("или")},
};
const ReservedWord conditionTail[] = {
    {QStringLiteral("NOT"), QStringLiteral("не")},
    {QStringLiteral("LIKE"), QStringLiteral("като")},
    {QStringLiteral("IN"), QStringLiteral("във")},
    {QStringLiteral("IS NULL"), QStringLiteral("Няма стойност")},
    {QStringLiteral("IS NOT NULL"), QStringLiteral("Има сойност")},
    {QStringLiteral("YEAR"), QStringLiteral("Година")},
    {QStringLiteral("MONTH"), QStringLiteral("Месец")},
    {QStringLiteral("DAY"), QStringLiteral("Ден")},
    {QStringLiteral("HOUR"), QStringLiteral("Час")},
    {QStringLiteral("MINUTE"), QStringLiteral("Минута")},
    {QStringLiteral("SECOND"), QStringLiteral("Саекунда")},
    {QStringLiteral("GETDATE"), QStringLiteral("Вземи дата")},
    {QStringLiteral("DATE( , )"), QStringLiteral("Дата ('Датов низ','Низ за форматиране')")},
    {QStringLiteral("DATE( )"), QStringLiteral("Дата (число)")},
    {QStringLiteral("TIME( , )"), QStringLiteral("Време ('Времеви низ','Низ за форматиране')")},
    {QStringLiteral("TIME( )"), QStringLiteral("Време (дробно число)")},
    {QStringLiteral("UPPER( )"), QStringLiteral("Главни букви")},
    {QStringLiteral("LOWER( )"), QStringLiteral("Малки букви")},
    {QStringLiteral("SUBSTRING ( , , )"), QStringLiteral("Подниз (поле,ОТПОЗИЦИЯ[,ДОПОЗИЦИЯ]")},
    {QStringLiteral("TRIM( )"), QStringLiteral("Низ без интервали от 2-те страни")},
    {QStringLiteral("TRIMLEFT( )"), QStringLiteral("Низ без интервали от ляво")},
    {QStringLiteral("TRIMRIGHT( )"), QStringLiteral("Низ без интервали от дясно")},
};

// The keyword pairs of the translator, in their order.
const char* const keywords[][2] = {
    {"FOR", "За"},          {"TO", "До"},
    {"REPEAT", "Повтаряй"}, {"UNTIL", "докато стане истина"},
    {"IF", "Ако"},          {"THEN", "Тогава"},
    {"ROUND", "Закръгляне"}, {"ABS", "Абсолютната стойност"},
    {"WHILE", "Докато е истина"}, {"DO", "прави"},
    {"BEGIN", "Начало"},    {"END", "Край"},
    {"ELSE", "иначе"},      {"AND", "и"},
    {"OR", "или"},          {":=", "="},
    {"RESULT", "Резултат"}, {"NOW", "Текуща дата"},
    {"FromDate", "От дата"}, {"ToDate", "До дата"},
    {"DD", "Ден от датата"}, {"MM", "Месец от датата"},
    {"YY", "Година от датата"},
};

// N is deduced from the array, so a row added to a block is picked up without a count to maintain.
template <std::size_t N> void append(QList<ReservedWord>& list, const ReservedWord (&rows)[N])
{
  for (const ReservedWord& r : rows)
    list << r;
}

bool isSeparator(QChar c)
{
  // The dot and the comma are not separators, so 3.14 stays one word and the dots of a reference
  // do not split it.
  static const QString separators = QStringLiteral("\n\r ()*+-/:<=>");
  return separators.contains(c);
}

// A field reference ("F." or "FB.") begins at i: the length of its prefix, else 0.
int referencePrefixAt(const QString& text, qsizetype i)
{
  // Only capital letters count here. The bounds are tested before each look ahead, so a text
  // ending in "F" or "FB" gives 0 instead of reading past its end.
  if (text.at(i) != QLatin1Char('F') || i + 1 >= text.size())
    return 0;
  if (text.at(i + 1) == QLatin1Char('.'))
    return 2;
  if (text.at(i + 1) == QLatin1Char('B') && i + 2 < text.size() && text.at(i + 2) == QLatin1Char('.'))
    return 3;
  return 0;
}

} // namespace Internal::FormulaWordsImpl

// The order of the appends is the order of the rows shown. Formula list: 15 + 4 + 9 = 28 rows;
// condition list: 1 + 4 + 2 + 9 + 22 = 38. Any tag other than ConditionWordsTag gives the formula
// list.
QList<ReservedWord> ReservedWords(int tag)
{
  using namespace Internal::FormulaWordsImpl;
  QList<ReservedWord> list;
  const bool conditions = tag == ConditionWordsTag;
  if (conditions)
    list << ReservedWord{QStringLiteral("="), QStringLiteral("Е равно на")};
  else
    append(list, formulaHead);
  append(list, arithmetic);
  if (conditions)
    append(list, integerDivision);
  append(list, comparisons);
  if (conditions)
    append(list, conditionTail);
  return list;
}

// Starts from an empty dictionary each time, so a second call replaces the fields of the previous
// report instead of adding to them. The pairs are kept as given, duplicates included; find then
// takes the first.
void TFormulaTranslator::FillDictionary(const QList<QPair<QString, QString>>& references)
{
  using namespace Internal::FormulaWordsImpl;
  dict_.clear();
  for (const auto& k : keywords)
    dict_ << qMakePair(QString::fromUtf8(k[0]), QString::fromUtf8(k[1]));
  dict_ << references;
}

// Tag picks the tables, so it must be set before this call. For a table column the group-by fields
// are read first, and with equal names their label wins in find.
void TFormulaTranslator::FillDictionary(const QSqlDatabase& definitions, int report)
{
  QList<QPair<QString, QString>> refs;
  // The names are trimmed because they become part of the lookup key: "QTY  " is stored as
  // "F.QTY.F". A label is stored as it is read, and TranslateWord trims it on use.
  auto add = [&refs](QSqlQuery q) {
    while (q.next())
      refs << qMakePair(QStringLiteral("F.") + q.value(0).toString().trimmed() + QStringLiteral(".F"),
                        q.value(1).toString());
  };
  if (Tag == 4) {
    add(RunSql(definitions,
               QStringLiteral("SELECT \"Fn\", \"Dl\" FROM \"sprf\" WHERE \"Spr\" = ? ORDER BY \"Np\", \"Sprf\""),
               {report}));
  } else {
    add(RunSql(definitions,
               QStringLiteral("SELECT f.\"Fn\", f.\"Dl\" FROM \"sprg\" g JOIN \"sprf\" f ON f.\"Sprf\" = g.\"Sprf\" "
                              "WHERE g.\"Spr\" = ? ORDER BY g.\"Sprg\""),
               {report}));
    add(RunSql(definitions,
               QStringLiteral("SELECT \"Fn\", \"Dl\" FROM \"sprgf\" WHERE \"Spr\" = ? ORDER BY \"Np\", \"Sprgf\""),
               {report}));
  }
  FillDictionary(refs);
}

// A linear search where the first match wins. On a miss bul is left untouched, so callers must go
// by the return value.
bool TFormulaTranslator::find(const QString& eng, QString& bul) const
{
  for (const auto& [e, b] : dict_) {
    if (e.compare(eng, Qt::CaseInsensitive) == 0) {
      bul = b;
      return true;
    }
  }
  return false;
}

// A previous-row reference has no entry of its own: "FB.QTY" loses its B, is looked up as "F.QTY"
// and then as "F.QTY.F", and its label gets the previous-row phrase in front. A word that is not
// found comes back as written, except that an unknown "FB." word still gets the phrase and loses
// its B.
QString TFormulaTranslator::TranslateWord(QString word) const
{
  QString prefix;
  if (word.size() > 2 && word.startsWith(QLatin1String("FB."))) {
    word.remove(1, 1);
    prefix = QStringLiteral("Стойноста от предишния ред на ");
  }
  QString bul;
  if (find(word, bul) || find(word + QStringLiteral(".F"), bul))
    word = bul.trimmed();
  return prefix + word;
}

// Each pass of the outer loop takes one word, or one reference, and the separator that ended a
// plain word. In number mode "F.QTY*2" gives the label of QTY, then "*" copied as it is, then "2".
// Each pass consumes at least one character, which is what ends the loop.
QString TFormulaTranslator::TranslateText(const QString& text) const
{
  using namespace Internal::FormulaWordsImpl;
  QString result;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    QString word;
    bool inReference = false;
    bool atSeparator = false;
    qsizetype j = i;
    while (j < n) {
      const QChar c = text.at(j);
      if (!inReference) {
        if (const int prefix = referencePrefixAt(text, j)) {
          // A reference starting in the middle of a word closes that word first; j stays on the F,
          // so the next pass begins with the reference.
          if (!word.isEmpty())
            break;
          inReference = true;
          word = text.mid(j, prefix);
          j += prefix;
          continue;
        }
        if (isSeparator(c)) {
          atSeparator = true;
          break;
        }
        word += c;
        ++j;
        continue;
      }
      // In text mode a name may hold spaces or operators, so only ".F" or the end of the text
      // closes the reference. In number mode a separator closes it too and is left for the next
      // pass to copy.
      if (!TextMode && isSeparator(c))
        break;
      if (c == QLatin1Char('.') && j + 1 < n && text.at(j + 1) == QLatin1Char('F')) {
        word += QStringLiteral(".F");
        j += 2;
        break;
      }
      word += c;
      ++j;
    }
    result += TranslateWord(word);
    if (atSeparator) {
      result += text.at(j);
      i = j + 1;
    } else {
      i = j;
    }
  }
  return result;
}

QString TFormulaTranslator::TestText(const QStringList& formula) const
{
  // A text formula is a single line: later lines are ignored, and an empty list is tested as an
  // empty string.
  if (TextMode)
    return testText(formula.value(0));
  return testNumber(formula);
}

// Runs the program in the interpreter. Errors are not caught here, so they reach the caller of
// TestText. The callbacks and the function names are set before Execute, since the run depends on
// them.
QString TFormulaTranslator::testNumber(const QStringList& program) const
{
  QStringList lines;
  for (const QString& line : program)
    lines << TExpressionCalc::RemoveReferenceEnds(line);
  TdxfExpressionExplorer exp(TExpressionScanner::ReportsLibrary);
  QStringList functions = ReportFunctionNames();
  // Makes "Err" the third name and moves the later ones up by one. ReportFunctionNames must give
  // at least two names, as a list cannot be inserted into beyond its end.
  functions.insert(2, QStringLiteral("Err"));
  exp.SetFunctionNameList(functions);
  exp.SetDecimalSeparator(QLatin1Char('.'));
  exp.OnFunctionPerforming = [](TdxfExpressionExplorer*, const QString& name, double& x) {
    PerformReportFunction(name, x);
  };
  // Replaces a word of the program by a number in text form. Case is ignored here, unlike in
  // TranslateText: "fb.qty" becomes "f.qty" and is found as "f.qty.F". An unknown field or a
  // cancelled prompt counts as 0, so the run can go on.
  exp.OnConvertWord = [this](TdxfExpressionExplorer*, QString& word) {
    const QString upper = word.toUpper();
    if (upper.startsWith(QLatin1String("F.")) || upper.startsWith(QLatin1String("FB."))) {
      QString ref = word;
      if (upper.startsWith(QLatin1String("FB.")))
        ref.remove(1, 1);
      QString label;
      QVariant value = 0.0;
      if (find(ref + QStringLiteral(".F"), label)
          && InputValue(QStringLiteral("Въведете стойност за ") + label, value, 1)) {
        // Fixed notation with a dot matches the decimal separator set above and avoids an
        // exponent: 2.5 is written as 2.5000000000, padded on the left to 30 characters.
        word = QStringLiteral("%1").arg(value.toDouble(), 30, 'f', 10);
      } else {
        word = QStringLiteral("0");
      }
    } else if (upper == QLatin1String("NOW")) {
      word = QString::number(qint64(TodayDayNumber()));
    } else if (upper == QLatin1String("FROMDATE")) {
      // Only the whole part is used: 45000.75 becomes 45000.
      word = QString::number(qint64(std::floor(CallContext().FromDate)));
    } else if (upper == QLatin1String("TODATE")) {
      word = QString::number(qint64(std::floor(CallContext().ToDate)));
    }
  };
  exp.SetExpressions(lines);
  exp.Execute();
  // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as 0.3.
  return QStringLiteral("Резултатът е: ") + QString::number(exp.GetResult(), 'g', 15);
}

// Moves the text from line to result piece by piece. With "Sum F.QTY.F kg", "Sum " goes over
// first, then the value entered for QTY, and " kg" is added after the loop. Each occurrence asks
// again, even for a field already entered.
QString TFormulaTranslator::testText(const QString& source) const
{
  QString line = source;
  QString result;
  // A name not found (or whose prompt was cancelled) stays as written,
  // without its prefix and its ".F".
  for (;;) {
    const qsizetype f = line.indexOf(QLatin1String("F."));
    const qsizetype fb = line.indexOf(QLatin1String("FB."));
    if (f < 0 && fb < 0)
      break;
    // Takes whichever reference comes first. Both kinds are looked up under "F.", so a
    // previous-row reference asks with the same label as the current one.
    const bool previous = fb >= 0 && (f < 0 || fb < f);
    const qsizetype at = previous ? fb : f;
    result += line.left(at);
    line.remove(0, at + (previous ? 3 : 2));
    // The ".F" is searched for before the space, so a name containing spaces stays whole. When a
    // space or the end of the line closes the name, drop is 0 and the space stays in the text.
    qsizetype end = line.indexOf(QLatin1String(".F"));
    qsizetype drop = 2;
    if (end < 0) {
      end = line.indexOf(QLatin1Char(' '));
      drop = 0;
    }
    if (end < 0) {
      end = line.size();
      drop = 0;
    }
    const QString name = line.left(end);
    line.remove(0, end + drop);
    QString label;
    QVariant value = QString();
    if (find(QStringLiteral("F.") + name + QStringLiteral(".F"), label)
        && InputValue(QStringLiteral("Въведете стойност за ") + label, value, 2))
      result += value.toString();
    else
      result += name;
  }
  return QStringLiteral("Резултатът е: \"") + result + line + QStringLiteral("\"");
}

QString FieldReferenceText(const QString& name, bool previousRow, bool textMode, int tag)
{
  // The condition tag outranks the other two flags. Otherwise QTY of the previous row in text mode
  // gives "FB.QTY.F".
  if (tag == ConditionWordsTag)
    return name;
  return (previousRow ? QStringLiteral("FB.") : QStringLiteral("F.")) + name + (textMode ? QStringLiteral(".F") : QString());
}

QString VisualizationSuffix(int length, int alignment)
{
  return QStringLiteral(",%1,%2").arg(length).arg(alignment);
}

void SplitVisualizationSuffix(const QString& suffix, QString& length, int& alignment)
{
  // For ",10,2" the commas are at 0 and 3, giving length "10" and alignment 2. With a single comma
  // the length is empty and the number after it is the alignment; with none the result is empty
  // and 0. An alignment that is not a number also reads as 0.
  const qsizetype first = suffix.indexOf(QLatin1Char(','));
  const qsizetype last = suffix.lastIndexOf(QLatin1Char(','));
  length = first >= 0 && last > first ? suffix.mid(first + 1, last - first - 1) : QString();
  alignment = last >= 0 ? suffix.mid(last + 1).toInt() : 0;
}
