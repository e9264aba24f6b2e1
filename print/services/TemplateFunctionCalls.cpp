/*
 * Converts template function calls between their text form and structures, and replaces InWords
 * calls inside a longer text by the amount in words. Each parser lets callHead check the name and
 * brackets, then eats the text from the left with take, which reads up to a separator, and drop,
 * which removes through it. The order of these pairs is therefore the order of the arguments. The
 * builders quote and join arguments, then encode blanks; the parsers do not decode them, so a
 * caller that needs plain text has to call DecodeCallBlanks.
 */
#include "TemplateFunctionCalls.h"

#include "GlobalUNumbers.h"
#include "QorException.h"

#include <QStringList>

namespace Internal::TemplateFunctionCallsImpl {

const QString kBlankCode = QStringLiteral("#lsp");

// The text without blanks and control characters around it, when it is a
// call of name: long enough, the name (Latin letters in any case) followed
// at once by "(", and ")" at the end.
bool callHead(const QString& text, const QString& name, QString& rest)
{
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && text.at(from).unicode() <= 0x20)
    ++from;
  while (to > from && text.at(to - 1).unicode() <= 0x20)
    --to;
  const QString s = text.mid(from, to - from);
  // The two extra characters are the brackets. This check also keeps the index of the opening
  // bracket below within the text.
  if (s.size() < name.size() + 2)
    return false;
  if (s.left(name.size()).compare(name, Qt::CaseInsensitive) != 0)
    return false;
  if (s.at(name.size()) != QLatin1Char('(') || s.back() != QLatin1Char(')'))
    return false;
  rest = s;
  return true;
}

// The characters before the first occurrence of sequence; empty when the
// sequence is missing.
QString take(const QString& s, const QString& sequence)
{
  const qsizetype at = s.indexOf(sequence);
  return at < 0 ? QString() : s.left(at);
}

// Removes the start of s up to and including the first occurrence of
// sequence and `more` characters after it; only those characters when the
// sequence is missing.
void drop(QString& s, const QString& sequence, int more = 0)
{
  // The extra count skips an opening quote: dropping "'," plus 1 from a','b removes four
  // characters and leaves b.
  const qsizetype at = s.indexOf(sequence);
  s.remove(0, (at < 0 ? 0 : at + sequence.size()) + more);
}

const QString kComma = QStringLiteral(",");
const QString kCommaQuote = QStringLiteral(",'");
const QString kQuoteComma = QStringLiteral("',");
const QString kQuoteClose = QStringLiteral("')");

// Puts the arguments into single quotes with commas between them: a and b become 'a','b'.
QString quoted(const QStringList& arguments)
{
  return QLatin1Char('\'') + arguments.join(QStringLiteral("','")) + QLatin1Char('\'');
}

} // namespace Internal::TemplateFunctionCallsImpl

using namespace Internal::TemplateFunctionCallsImpl;

bool ParseInWordsCall(const QString& text, TInWordsCall& call)
{
  QString s;
  if (!callHead(text, QStringLiteral("InWords"), s))
    return false;
  // Eight characters are the name and its bracket; the value that follows is not quoted.
  // InWords(12,'lv','st',0,1,0) gives value 12, texts lv and st, gender 0, integer-only 1 and
  // language 0.
  s.remove(0, 8);
  call.value = take(s, kComma);
  drop(s, kCommaQuote);
  call.integerText = take(s, kQuoteComma);
  drop(s, kQuoteComma, 1);
  call.fractionText = take(s, kQuoteComma);
  drop(s, kQuoteComma);
  call.gender = take(s, kComma);
  drop(s, kComma);
  // The integer-only argument may be absent. A comma left after the gender shows it is there;
  // without one the remainder is the language, and both integer-only members stay as the caller
  // passed them.
  if (s.contains(kComma)) {
    call.integerOnlyText = take(s, kComma);
    call.integerOnly = call.integerOnlyText == QLatin1String("1");
    drop(s, kComma);
  }
  call.language = take(s, QStringLiteral(")"));
  return true;
}

bool ParseTextTemplateCall(const QString& text, TTextTemplateCall& call)
{
  QString s;
  if (!callHead(text, QStringLiteral("TextTemplate"), s))
    return false;
  // Fourteen characters are the name, the bracket and the first quote.
  s.remove(0, 14);
  call.templateName = QStringLiteral("Шаблон_0");
  call.key = take(s, kQuoteComma);
  drop(s, kCommaQuote);
  call.separator = take(s, kQuoteComma);
  drop(s, kCommaQuote);
  // The first two arguments were read as key and separator, as in the three-argument form. One
  // more separator means a template name came first, so the values move along: for 'T','K','S','P'
  // the name becomes T, the key K, the separator S and the parameters P. With three arguments the
  // default name stays.
  if (s.contains(kQuoteComma)) {
    call.templateName = call.key;
    call.key = call.separator;
    call.separator = take(s, kQuoteComma);
    drop(s, kCommaQuote);
  }
  call.parameters = take(s, kQuoteClose);
  return true;
}

bool ParseFormatDateCall(const QString& text, TFormatDateCall& call)
{
  QString s;
  if (!callHead(text, QStringLiteral("FormatDate"), s))
    return false;
  s.remove(0, 12);
  call.date = take(s, kQuoteComma);
  drop(s, kCommaQuote);
  // These three arguments are each followed by a quote, a comma and the next opening quote, so one
  // step reads them in turn; the last ends at the closing bracket instead.
  for (QString* part : {&call.oldFormat, &call.oldSeparator, &call.newFormat}) {
    *part = take(s, kQuoteComma);
    drop(s, kQuoteComma, 1);
  }
  call.newSeparator = take(s, kQuoteClose);
  return true;
}

bool ParseCyrToLatinCall(const QString& text, QString& argument)
{
  QString s;
  if (!callHead(text, QStringLiteral("CyrToLatin"), s))
    return false;
  s.remove(0, 12);
  argument = take(s, kQuoteClose);
  return true;
}

bool ParseTransXMLwithXSLCall(const QString& text, TTransXMLwithXSLCall& call)
{
  QString s;
  if (!callHead(text, QStringLiteral("TransXMLwithXSL"), s))
    return false;
  s.remove(0, 17);
  // A kind that is not a number raises an exception here instead of returning false, and call may
  // by then be partly filled.
  call.xmlKind = CallArgumentToInt(take(s, kQuoteComma));
  drop(s, kCommaQuote);
  call.xmlSource = take(s, kQuoteComma);
  drop(s, kQuoteComma, 1);
  call.xslKind = CallArgumentToInt(take(s, kQuoteComma));
  drop(s, kQuoteComma, 1);
  // A further separator marks the long form with user, password, headers and the error switch. In
  // the short form the XSL source is the last argument, and the other members are cleared so that
  // a reused structure keeps no old values.
  if (s.contains(kQuoteComma)) {
    for (QString* part : {&call.xslSource, &call.user, &call.password, &call.headers}) {
      *part = take(s, kQuoteComma);
      drop(s, kQuoteComma, 1);
    }
    call.showErrorText = take(s, kQuoteClose);
    call.showError = call.showErrorText == QLatin1String("1");
  } else {
    call.xslSource = take(s, kQuoteClose);
    call.user.clear();
    call.password.clear();
    call.headers.clear();
    call.showError = false;
    call.showErrorText.clear();
  }
  return true;
}

QString BuildInWordsCall(const QString& value, const QString& integerText, const QString& fractionText, int gender,
                         bool integerOnly, int language)
{
  return EncodeCallBlanks(QStringLiteral("InWords(") + value + QLatin1Char(',') +
                          quoted({integerText, fractionText}) + QLatin1Char(',') + QString::number(gender) +
                          QLatin1Char(',') + (integerOnly ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(',') +
                          QString::number(language) + QLatin1Char(')'));
}

QString BuildTextTemplateCall(const TTextTemplateCall& call)
{
  // The template name is always written, so the result has the four-argument form even when the
  // call was read from three.
  return EncodeCallBlanks(QStringLiteral("TextTemplate(") +
                          quoted({call.templateName, call.key, call.separator, call.parameters}) + QLatin1Char(')'));
}

QString BuildFormatDateCall(const TFormatDateCall& call)
{
  return EncodeCallBlanks(
      QStringLiteral("FormatDate(") +
      quoted({call.date, call.oldFormat, call.oldSeparator, call.newFormat, call.newSeparator}) + QLatin1Char(')'));
}

QString BuildCyrToLatinCall(const QString& argument)
{
  return EncodeCallBlanks(QStringLiteral("CyrToLatin(") + quoted({argument}) + QLatin1Char(')'));
}

QString BuildTransXMLwithXSLCall(const TTransXMLwithXSLCall& call)
{
  // Writes the long form with all eight arguments. The error switch comes from showError;
  // showErrorText is not used here.
  return EncodeCallBlanks(QStringLiteral("TransXMLwithXSL(") +
                          quoted({QString::number(call.xmlKind), call.xmlSource, QString::number(call.xslKind),
                                  call.xslSource, call.user, call.password, call.headers,
                                  call.showError ? QStringLiteral("1") : QStringLiteral("0")}) +
                          QLatin1Char(')'));
}

int CallArgumentToInt(const QString& text)
{
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  // Empty text is no number either, so a missing argument ends up here too.
  if (!ok)
    throw EQorException(QStringLiteral("\"%1\" не е валидно цяло число").arg(text));
  return value;
}

QString EncodeCallBlanks(const QString& text)
{
  // Works on the whole call, so "two words" inside an argument becomes "two#lspwords".
  QString s = text;
  return s.replace(QLatin1Char(' '), kBlankCode);
}

QString DecodeCallBlanks(const QString& text)
{
  QString s = text;
  return s.replace(kBlankCode, QStringLiteral(" "), Qt::CaseSensitive);
}

// Finished text moves from work to out, and the search goes on in what is left of work, so
// inserted words are never searched again. The result tells whether a call was parsed, not whether
// it was turned into words.
bool ReplaceInWordsCalls(QString& text)
{
  static const QString head = QStringLiteral("INWORDS(");
  QString work = text;
  QString out;
  bool found = false;
  for (qsizetype at = work.indexOf(head, 0, Qt::CaseInsensitive); at >= 0;
       at = work.indexOf(head, 0, Qt::CaseInsensitive)) {
    out += work.left(at);
    work.remove(0, at);
    const qsizetype close = work.indexOf(QLatin1Char(')'));
    if (close < 0)
      break; // left open: the rest is kept as it is
    const QString callText = work.left(close + 1);
    work.remove(0, close + 1);
    TInWordsCall call;
    if (!ParseInWordsCall(callText, call)) {
      out += callText;
      continue;
    }
    found = true;
    int language = 0;
    int gender = 0;
    try {
      language = CallArgumentToInt(call.language);
      // The gender matters for language 0 alone, so with another language a gender that is no
      // number does not remove the call.
      if (language == 0)
        gender = CallArgumentToInt(call.gender);
    } catch (const EQorException&) {
      continue; // a gender or language that is no number: the call is removed
    }
    // Starting from the call itself means that a language other than 0 or 1 leaves it in the text.
    QString words = callText;
    try {
      if (language == 0)
        words = InWords(call.value, call.integerText, call.fractionText, gender, call.integerOnly);
      else if (language == 1)
        words = InWordsEN(call.value, call.integerText, call.fractionText, call.integerOnly);
    } catch (const EQorException&) {
      words = callText; // an amount beyond what the words hold: the call stays, nothing is lost
    }
    out += DecodeCallBlanks(words);
  }
  // What remains in work is the text after the last call, or everything from a call that was never
  // closed.
  text = out + work;
  return found;
}
