#include "PrintObj.h"

#include "AddParams.h"
#include "DataSet.h"
#include "DataSetFormat.h"
#include "DescriptionCodes.h"
#include "GlobalDBU.h"
#include "GlobalUFiles.h"
#include "GlobalUFormat.h"
#include "GlobalUMessages.h"
#include "GlobalUNumbers.h"
#include "GlobalUText.h"
#include "LumenoModule.h"
#include "QorException.h"
#include "QorStringFuncU.h"
#include "TemplateFunctionCalls.h"
#include "ValueText.h"
#include "XslTransform.h"

#include <QDate>
#include <QVarLengthArray>

#include <algorithm>

namespace Internal::PrintObjImpl {

const QString kLsp = QStringLiteral("#lsp");
const QString kCrLf = QStringLiteral("\r\n");
const QString kNp = QStringLiteral(" #np ");

// The opener and closer of a code at the start of text; empty when the text
// does not start with one.
struct CodeKind {
  QLatin1StringView opener;
  QLatin1StringView closer;
};

std::optional<CodeKind> CodeAt(QStringView text)
{
  if (text.size() < 2)
    return std::nullopt;
  const char16_t c = text.at(0).unicode();
  if (c != u'F' && c != u'P' && c != u'V')
    return std::nullopt;
  const char16_t d = text.at(1).unicode();
  if (d == u'.') {
    return c == u'F'   ? CodeKind{QLatin1StringView("F."), QLatin1StringView(".F")}
           : c == u'P' ? CodeKind{QLatin1StringView("P."), QLatin1StringView(".P")}
                       : CodeKind{QLatin1StringView("V."), QLatin1StringView(".V")};
  }
  if (d == u'N' && c != u'V' && text.size() >= 3 && text.at(2) == QLatin1Char('.')) {
    return c == u'F' ? CodeKind{QLatin1StringView("FN."), QLatin1StringView(".FN")}
                     : CodeKind{QLatin1StringView("PN."), QLatin1StringView(".PN")};
  }
  return std::nullopt;
}

// The first position at which a code starts, -1 when none does.
qsizetype FirstCode(QStringView text)
{
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (CodeAt(text.mid(i)))
      return i;
  }
  return -1;
}

// True when the text's last character above U+0020 is ")": every
// template-function call ends so.
bool EndsLikeACall(QStringView text)
{
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).unicode() <= 32)
    --end;
  return end > 0 && text.at(end - 1) == QLatin1Char(')');
}

// The expanded text gathered on the stack (a long text moves to the heap),
// made a string once at the end.
struct ExpandBuffer {
  QVarLengthArray<QChar, 256> chars;
  // Where the values put in stand: never read for syntax.
  struct Value {
    qsizetype begin;
    qsizetype length;
    bool chosen; // typed or picked by the person running the print, or the program's own
  };
  QVarLengthArray<Value, 8> values;
  // Appends a value and remembers where it stands.
  template <typename Append>
  void value(Append append, bool chosen = false)
  {
    const qsizetype begin = chars.size();
    append();
    if (chars.size() > begin)
      values.append({begin, chars.size() - begin, chosen});
  }
  ExpandBuffer& operator+=(QStringView text)
  {
    chars.append(text.data(), text.size());
    return *this;
  }
  ExpandBuffer& operator+=(QChar c)
  {
    chars.append(c);
    return *this;
  }
  bool isEmpty() const { return chars.isEmpty(); }
  // The text with its values held apart.
  TValueText held() const
  {
    TValueText out;
    const QStringView all(chars.constData(), chars.size());
    qsizetype from = 0;
    for (const Value& value : values) {
      out.appendWritten(all.mid(from, value.begin - from));
      out.appendValue(all.mid(value.begin, value.length), value.chosen);
      from = value.begin + value.length;
    }
    out.appendWritten(all.mid(from));
    return out;
  }
};

// Appends the printed text of the field (TPrintObj::FieldText) to out; the
// texts and whole numbers printed as they stand are appended without a copy
// of their own.
void AppendFieldText(ExpandBuffer& out, const Field& field)
{
  if (!field.onGetText) {
    const FieldType type = field.dataType();
    if (isStringType(type)) {
      const QStringView text = field.asStringView();
      if (!text.contains(u'\r')) {
        out += text;
        return;
      }
    } else if (isIntegerType(type) && field.displayFormat.isEmpty()) {
      if (field.isNull())
        return;
      const qint64 value = field.asLargeInt();
      char16_t digits[24];
      char16_t* p = std::end(digits);
      quint64 rest = value < 0 ? 0 - quint64(value) : quint64(value);
      do {
        *--p = char16_t(u'0' + rest % 10);
        rest /= 10;
      } while (rest != 0);
      if (value < 0)
        *--p = u'-';
      out += QStringView(p, std::end(digits));
      return;
    }
  }
  out += TPrintObj::FieldText(field);
}

// The piece of source cut from begin with length characters, as a code when
// it is a complete one (its closer at its end).
void MarkCode(QStringView source, qsizetype begin, qsizetype length, char16_t& letter, bool& label,
              qsizetype& nameBegin, qsizetype& nameLength)
{
  letter = 0;
  const QStringView piece = source.mid(begin, length);
  const auto kind = CodeAt(piece);
  if (!kind || piece.size() < kind->opener.size() + kind->closer.size() || !piece.endsWith(kind->closer))
    return;
  letter = kind->opener.front().unicode();
  label = kind->opener.size() == 3;
  nameBegin = begin + kind->opener.size();
  nameLength = piece.size() - kind->opener.size() - kind->closer.size();
}

// Appends the value of a code to out; the code as written when it names
// nothing known.
void AppendReplacement(ExpandBuffer& out, QStringView piece, QStringView nameView, char16_t letter, bool label,
                       const TPrintContext& context, TFieldLookup& lookup)
{
  // The name is only looked up: it borrows the source's characters.
  const QString name = QString::fromRawData(nameView.data(), nameView.size());
  if (letter == u'V') {
    bool assigned = true;
    const QString value = GetVariableValue(name, context.variables, &assigned);
    if (assigned)
      out.value([&] { out += value; }, context.variables && context.variables->isOwn(name));
    else
      out += piece;
    return;
  }
  DataSet* dataSet = letter == u'F' ? context.master : context.params;
  Field* field = nullptr;
  if (dataSet) {
    if (lookup.owner != dataSet || lookup.fieldsVersion != dataSet->fieldsVersion())
      lookup = {dataSet, dataSet->fieldsVersion(), dataSet->findField(name)};
    field = lookup.field;
  }
  if (!field)
    out += piece;
  else if (label)
    out.value([&] { out += field->displayLabel(); });
  else
    out.value([&] { AppendFieldText(out, *field); }, dataSet == context.params && IsAddParamField(field->fieldName()));
}

// True when the text has no blank, "#" marker, "_" (string functions), code
// or call ending: expanding it only trims it.
bool IsPlainText(QStringView text)
{
  for (const QChar c : text) {
    if (c == QLatin1Char(' ') || c == QLatin1Char('#') || c == QLatin1Char('_'))
      return false;
  }
  return !EndsLikeACall(text) && FirstCode(text) < 0;
}

// A date text read with a short date format whose letters give the order of
// day, month and year, and a separator; an invalid date when it is not one.
QDate ReadDate(const QString& text, const QString& format, QChar separator)
{
  const QString lower = format.toLower();
  QList<std::pair<qsizetype, char>> order{{lower.indexOf(QLatin1Char('d')), 'd'},
                                          {lower.indexOf(QLatin1Char('m')), 'm'},
                                          {lower.indexOf(QLatin1Char('y')), 'y'}};
  std::sort(order.begin(), order.end());
  const QStringList parts = text.trimmed().split(separator);
  if (parts.size() != 3 || order.first().first < 0)
    return QDate();
  int values[3] = {0, 0, 0}; // day, month, year
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    const QString part = parts.at(i).trimmed();
    int value = part.toInt(&ok);
    if (!ok)
      return QDate();
    const char which = order.at(i).second;
    if (which == 'y' && part.size() <= 2)
      value += value < 50 ? 2000 : 1900;
    values[which == 'd' ? 0 : which == 'm' ? 1 : 2] = value;
  }
  return QDate(values[2], values[1], values[0]);
}

// The date written with a short date format, its "/" written as separator.
QString WriteDate(const QDate& date, const QString& format, const QString& separator)
{
  QString pattern = format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format;
  const QString sep = separator.isEmpty() ? QStringLiteral(".") : separator.left(1);
  pattern.replace(QLatin1Char('/'), QStringLiteral("\"%1\"").arg(sep));
  return FormatDateTime(pattern, date);
}

// An argument of a call with its values put back; fromValues is set when it
// held one.
QString Fill(const TValueText& held, const QString& argument, bool& fromValues)
{
  if (!TValueText::holdsValue(argument))
    return argument;
  fromValues = true;
  return held.filled(argument);
}

// The result of a call takes the place of the whole text: held as one value
// when values went into it, so that it is never read again.
void PutResult(TValueText& held, const QString& result, bool fromValues)
{
  if (fromValues) {
    held.setWritten(held.hold(result));
  } else {
    held.setWritten(QString());
    held.appendWritten(result);
  }
}

bool TryInWords(TValueText& held)
{
  TInWordsCall call;
  if (!ParseInWordsCall(held.written(), call))
    return false;
  bool fromValues = false;
  for (QString* argument : {&call.value, &call.integerText, &call.fractionText, &call.gender, &call.language})
    *argument = Fill(held, *argument, fromValues);
  if (TValueText::holdsValue(call.integerOnlyText))
    call.integerOnly = Fill(held, call.integerOnlyText, fromValues) == QLatin1String("1");
  QString output;
  try {
    const int gender = CallArgumentToInt(call.gender);
    const int language = CallArgumentToInt(call.language);
    if (language == 0)
      output = InWords(call.value, call.integerText, call.fractionText, gender, call.integerOnly);
    else if (language == 1)
      output = InWordsEN(call.value, call.integerText, call.fractionText, call.integerOnly);
    output.replace(kLsp, QStringLiteral(" "));
  } catch (const std::exception&) {
    output.clear();
  }
  PutResult(held, output, fromValues);
  return true;
}

// The template's own text with the parameters in the places it marks; a
// parameter that is a value stays a value there.
bool TryTextTemplate(TValueText& held, const TPrintContext& context)
{
  TTextTemplateCall call;
  if (!ParseTextTemplateCall(held.written(), call))
    return false;
  bool chosenByValues = false;
  const QString name = Fill(held, call.templateName, chosenByValues);
  const QString key = Fill(held, call.key, chosenByValues);
  bool separatorFromValues = false;
  const QString separator = Fill(held, call.separator, separatorFromValues);
  if (separatorFromValues) {
    // A separator from a value would cut the parameters anew: the text made
    // is then one value.
    held.setWritten(held.hold(GetTemplateText(name, key, separator, held.filled(call.parameters), context.templates)));
    return true;
  }
  QString output = GetTemplateText(name, key, separator, call.parameters, context.templates);
  output.replace(kLsp, QStringLiteral(" "));
  output.replace(kCrLf, kNp);
  held.setWritten(output);
  return true;
}

bool TryFormatDate(TValueText& held)
{
  TFormatDateCall call;
  if (!ParseFormatDateCall(held.written(), call))
    return false;
  bool fromValues = false;
  for (QString* argument : {&call.date, &call.oldFormat, &call.oldSeparator, &call.newFormat, &call.newSeparator})
    *argument = Fill(held, *argument, fromValues);
  QString output;
  if (!call.date.isEmpty()) {
    const QString oldFormat = call.oldFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy") : call.oldFormat;
    const QChar oldSeparator = call.oldSeparator.isEmpty() ? QLatin1Char('.') : call.oldSeparator.at(0);
    const QDate date = ReadDate(call.date, oldFormat, oldSeparator);
    if (date.isValid())
      output = WriteDate(date, call.newFormat, call.newSeparator);
  }
  PutResult(held, output, fromValues);
  return true;
}

// A web-service call refused for a value in it, said as the call's other
// web-service failures are.
QString WebServiceRefusedMessage(const QString& reason)
{
  return QStringLiteral("Възникнала е грешка при извикване на Уеб услуга! (%1 и услугата не е извикана.)").arg(reason);
}

// The headers' pairs cut where the written text cuts them; a name or value
// put in from a value that would cut again or break the line is refused
// (error: the reason, a clause).
std::optional<QString> FilledHeaders(const TValueText& held, const QString& headers, QString& error)
{
  QStringList pairs;
  for (const QString& pair : headers.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? pair : pair.left(eq);
    const QString value = eq < 0 ? QString() : pair.mid(eq + 1);
    bool fromValues = false;
    const QString filledName = Fill(held, name, fromValues);
    const QString filledValue = Fill(held, value, fromValues);
    const auto cuts = [](const QString& text) {
      return text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    };
    if (fromValues && (cuts(filledName) || cuts(filledValue) || filledName.contains(QLatin1Char('=')))) {
      error = QStringLiteral("стойността \"%1\" в заглавките съдържа \";\", \"=\" или нов ред")
                  .arg(cuts(filledName) || filledName.contains(QLatin1Char('=')) ? filledName : filledValue);
      return std::nullopt;
    }
    pairs << (eq < 0 ? filledName : filledName + QLatin1Char('=') + filledValue);
  }
  return pairs.join(QLatin1Char(';'));
}

// A source of the call with its values put back by its kind: a file path
// keeps each value one plain name, an address keeps each value one encoded
// piece after the host; nothing when a value would name the file's folder or
// the address's host; message then holds the refusal as the call says it.
std::optional<QString> FilledSource(const TValueText& held, int kind, bool xsl, const QString& source,
                                    QString& message)
{
  if (!TValueText::holdsValue(source))
    return source;
  std::optional<QString> filled;
  if (kind == 0) {
    filled = PathWithValues(held, source, &message);
  } else if (kind == 4 && !xsl) {
    QString reason;
    filled = AddressWithValues(held, source, &reason);
    if (!filled)
      message = WebServiceRefusedMessage(reason);
  } else {
    filled = held.filled(source);
  }
  return filled;
}

// The call's arguments with their values put back; false when one is refused,
// said when the call asks for messages.
bool FillTransXMLCall(const TValueText& held, TTransXMLwithXSLCall& call)
{
  if (TValueText::holdsValue(call.showErrorText))
    call.showError = held.filled(call.showErrorText) == QLatin1String("1");
  QString message;
  QString headerReason;
  const std::optional<QString> xml = FilledSource(held, call.xmlKind, false, call.xmlSource, message);
  const std::optional<QString> xsl = xml ? FilledSource(held, call.xslKind, true, call.xslSource, message) : std::nullopt;
  const std::optional<QString> headers = xml && xsl ? FilledHeaders(held, call.headers, headerReason) : std::nullopt;
  if (!headerReason.isEmpty())
    message = WebServiceRefusedMessage(headerReason);
  if (!xml || !xsl || !headers) {
    if (call.showError && !message.isEmpty())
      ShowErrorMsg(message);
    return false;
  }
  call.xmlSource = *xml;
  call.xslSource = *xsl;
  call.headers = *headers;
  call.user = held.filled(call.user);
  call.password = held.filled(call.password);
  return true;
}

// The kinds must be written in the call: a kind from a value is no number.
// The result is data (a document from outside): it is held as a value.
bool TryTransXMLwithXSL(TValueText& held, const TPrintContext& context)
{
  TTransXMLwithXSLCall call;
  try {
    if (!ParseTransXMLwithXSLCall(held.written(), call))
      return false;
  } catch (const EQorException&) {
    // A kind that is no number: recognised, and nothing to give.
    held.setWritten(QString());
    return true;
  }
  QString output;
  try {
    if (FillTransXMLCall(held, call))
      output = TransXMLwithXSL(call, context);
  } catch (const std::exception&) {
    output.clear();
  }
  held.setWritten(held.hold(output));
  return true;
}

bool TryCyrToLatin(TValueText& held)
{
  QString argument;
  if (!ParseCyrToLatinCall(held.written(), argument))
    return false;
  argument.replace(kLsp, QStringLiteral(" "), Qt::CaseInsensitive);
  bool fromValues = false;
  argument = Fill(held, argument, fromValues);
  PutResult(held, TransCyrToLatin(argument), fromValues);
  return true;
}

// The person of a work place on a date, from the host's procedure; false
// (text unchanged) without a connection or when the call fails.
bool TryGetWPForBlank(TValueText& held)
{
  QString workPlace;
  QString dateArg;
  QString numberArg;
  if (!LumenoHaveConnection() || !ParseGetWPForBlankCall(held.written(), workPlace, dateArg, numberArg))
    return false;
  try {
    bool fromValues = false;
    const QDate date = ReadDate(Fill(held, dateArg, fromValues), QStringLiteral("dd/mm/yyyy"), QLatin1Char('.'));
    const QVariant name = ExecutePackStoredProcedure(
        QStringLiteral("HRWPForBlankGetPersonName"),
        {CallArgumentToInt(Fill(held, workPlace, fromValues)), date, CallArgumentToInt(Fill(held, numberArg, fromValues)),
         QString()},
        4);
    held.setWritten(held.hold(name.toString()));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace Internal::PrintObjImpl

using namespace Internal::PrintObjImpl;

bool EvaluateTemplateFunction(TValueText& held, const TPrintContext& context)
{
  bool recognised = TryInWords(held) || TryTextTemplate(held, context) || TryFormatDate(held) ||
                    TryTransXMLwithXSL(held, context);
  if (!recognised) {
    recognised = TryCyrToLatin(held);
    recognised = TryGetWPForBlank(held) || recognised;
  }
  return recognised;
}

bool EvaluateTemplateFunction(const QString& text, const TPrintContext& context, QString& output)
{
  TValueText held(text);
  if (!EvaluateTemplateFunction(held, context))
    return false;
  output = held.text();
  return true;
}

TPrintObj::TPrintObj(const TPrintContext& context) : context_(context) {}

TPrintObj::~TPrintObj() = default;

bool TPrintObj::ExpandPieces(QString& text, bool blanksOnly, ExpandBuffer& buffer) const
{
  const bool transformed = textTransformType == 1 || textTransformType == 2;
  // A single word without codes, calls, "#" markers or string functions
  // stands as it is (the words of a text box mostly are such): it is only
  // trimmed, and not kept among the cuts.
  if (!transformed && IsPlainText(text)) {
    text = TrimText(text, blanksOnly, 2);
    return false;
  }
  const TSplit& split = SplitOf(text, blanksOnly);
  if (split.plain && !transformed) {
    text = split.source;
    return false;
  }
  const QStringView all(split.source);
  bool first = true;
  for (const TPiece& item : split.pieces) {
    if (item.length == 0) {
      first = false;
      continue;
    }
    const QStringView piece = all.mid(item.begin, item.length);
    const bool outWasEmpty = buffer.isEmpty();
    if (item.letter)
      AppendReplacement(buffer, piece, all.mid(item.nameBegin, item.nameLength), item.letter, item.label, context_,
                        item.lookup);
    else
      buffer += piece;
    if (!item.glued && !(outWasEmpty && !first))
      buffer += QLatin1Char(' ');
    first = false;
  }
  while (!buffer.chars.isEmpty() && buffer.chars.last() == QLatin1Char(' '))
    buffer.chars.removeLast();
  // A value's trailing blanks went with the rest.
  while (!buffer.values.isEmpty() && buffer.values.last().begin >= buffer.chars.size())
    buffer.values.removeLast();
  if (!buffer.values.isEmpty()) {
    ExpandBuffer::Value& last = buffer.values.last();
    last.length = qMin(last.length, buffer.chars.size() - last.begin);
  }
  return true;
}

void TPrintObj::FinishExpansion(TValueText& held) const
{
  // Only what the description wrote is read: a call, "#lsp" and the string
  // functions; every value is put back as it stands.
  if (EndsLikeACall(held.written()))
    EvaluateTemplateFunction(held, context_);
  if (textTransformType == 1 || textTransformType == 2) {
    const int direction = textTransformType;
    held.transformEach([direction](const QString& part) { return TransText(part, direction); });
  }
  if (held.written().contains(QLatin1Char('#'))) {
    QString written = held.written();
    written.replace(kLsp, QStringLiteral(" "), Qt::CaseInsensitive);
    held.setWritten(written);
  }
  if (held.written().contains(QLatin1String("StrFunc_"), Qt::CaseInsensitive))
    CheckForStringFunc(held);
}

void TPrintObj::ExpandText(QString& text, bool blanksOnly) const
{
  ExpandBuffer buffer;
  if (!ExpandPieces(text, blanksOnly, buffer))
    return;
  QString out(buffer.chars.constData(), buffer.chars.size());
  // Most texts need nothing read after their codes are replaced.
  const bool transformed = textTransformType == 1 || textTransformType == 2;
  if (!transformed && !EndsLikeACall(out) && !out.contains(QLatin1Char('#')) &&
      !(out.contains(QLatin1Char('_')) && out.contains(QLatin1String("StrFunc_"), Qt::CaseInsensitive))) {
    text = out;
    return;
  }
  TValueText held = buffer.held();
  FinishExpansion(held);
  text = held.text();
}

TValueText TPrintObj::ExpandValues(const QString& text, bool blanksOnly) const
{
  ExpandBuffer buffer;
  QString plain = text;
  if (!ExpandPieces(plain, blanksOnly, buffer))
    return TValueText(plain);
  TValueText held = buffer.held();
  FinishExpansion(held);
  return held;
}

const TPrintObj::TSplit& TPrintObj::SplitOf(const QString& text, bool blanksOnly) const
{
  if (lastSplit_ && blanksOnly == lastBlanksOnly_ && text == lastText_)
    return *lastSplit_;
  QHash<QString, TSplit>& cuts = splits_[blanksOnly ? 1 : 0];
  auto found = cuts.constFind(text);
  if (found == cuts.constEnd()) {
    // Texts built from values (a code's value expanded again) would grow the
    // cuts without end: they are dropped once there are many.
    if (cuts.size() >= 256)
      cuts.clear();
    found = cuts.insert(text, SplitPieces(text, blanksOnly));
  }
  lastSplit_ = &*found;
  lastText_ = text;
  lastBlanksOnly_ = blanksOnly;
  return *lastSplit_;
}

TPrintObj::TSplit TPrintObj::SplitPieces(const QString& text, bool blanksOnly) const
{
  const auto trimmed = [blanksOnly](QChar c) { return blanksOnly ? c == QLatin1Char(' ') : c.unicode() <= 32; };
  TSplit split;
  split.source = TrimText(text, blanksOnly, 2);
  const QString& source = split.source;
  split.plain = IsPlainText(source);
  // The text is walked by position: the rest is what follows pos, its
  // trailing characters already trimmed with the whole text.
  const QStringView all(source);
  const qsizetype size = all.size();
  qsizetype pos = 0;
  while (pos < size) {
    const QStringView rest = all.mid(pos);
    qsizetype length = 0;
    qsizetype removed = 0;
    bool glued = true;
    if (const auto kind = CodeAt(rest)) {
      const qsizetype close = rest.indexOf(kind->closer, kind->opener.size());
      length =
          close >= 0 ? close + kind->closer.size() : qMin<qsizetype>(rest.size(), kind->opener.size() == 3 ? 5 : 3);
      removed = length;
      glued = !(length < rest.size() && rest.at(length) == QLatin1Char(' '));
    } else {
      const qsizetype blank = rest.indexOf(QLatin1Char(' '));
      const qsizetype code = FirstCode(blank < 0 ? rest : rest.left(blank));
      if (code >= 0) {
        length = removed = code;
      } else if (blank >= 0) {
        length = blank;
        removed = blank + 1;
        glued = false;
      } else {
        length = removed = rest.size();
      }
    }
    qsizetype begin = pos;
    qsizetype end = pos + length;
    while (begin < end && trimmed(all.at(begin)))
      ++begin;
    while (end > begin && trimmed(all.at(end - 1)))
      --end;
    // Pieces that trim to nothing give nothing, and still end the first piece.
    TPiece piece;
    piece.begin = begin;
    piece.length = end - begin;
    piece.glued = glued;
    MarkCode(all, begin, end - begin, piece.letter, piece.label, piece.nameBegin, piece.nameLength);
    split.pieces.append(piece);
    pos += removed;
    while (pos < size && trimmed(all.at(pos)))
      ++pos;
  }
  return split;
}

QString TPrintObj::FieldText(const Field& field)
{
  QString text;
  if (field.onGetText) {
    text = field.displayText();
  } else if (!field.displayFormat.isEmpty() && (isNumericType(field.dataType()) || isDateTimeType(field.dataType()))) {
    if (isIntegerType(field.dataType()))
      text = FormatFloat(field.displayFormat, field.isNull() ? 0 : double(field.asLargeInt()));
    else if (isDateTimeType(field.dataType()))
      // As stored, as the grid shows it; an empty one as day 0.
      text = FormatDayNumber(field.displayFormat, field.asDayNumber());
    else
      text = FormatFloat(field.displayFormat, field.isNull() ? 0 : field.asFloat());
  } else {
    text = field.asString();
  }
  if (text.contains(QLatin1Char('\r')))
    text.replace(kCrLf, kNp);
  return text;
}

void TPrintObj::SetCopies(const QString& text)
{
  QList<int> numbers;
  for (const QString& piece : text.split(QLatin1Char(','))) {
    bool ok = false;
    const int n = piece.trimmed().toInt(&ok);
    if (ok)
      numbers.append(n);
  }
  if (numbers.isEmpty())
    copies_.reset();
  else
    copies_ = numbers;
}

bool TPrintObj::InCopy(int copy) const
{
  return !copies_ || copies_->contains(copy);
}

void TPrintObj::NewLine()
{
  QorPageCanvas* canvas = context_.canvas;
  if (!canvas)
    return;
  canvas->lineDown();
  if (canvas->y() >= canvas->bottomLimit())
    canvas->newPage();
}

void TPrintObj::ApplyFont() const
{
  if (context_.canvas)
    context_.canvas->setFont(font);
}

void TPrintObj::MarkCurrentLine(const QString& name) const
{
  if (context_.canvas && context_.marks)
    SetPageMark(*context_.marks, name, context_.canvas->y() - context_.canvas->lineHeight(), context_.canvas->y());
}
