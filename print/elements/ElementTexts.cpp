/*
 * Holds the shared rules for reading and writing element XML: parsing, checking the kind,
 * converting attributes, print-kind words, line codes in text boxes and font commands. Attribute
 * readers come in two families. The ElementRun functions apply the default only when the attribute
 * is missing and throw EConvertError on bad text, while the Edit side goes through
 * HasElementAttribute and also treats an empty attribute as missing. ReadElementInt and
 * ElementFlag choose between the families by the TElementReading they are given.
 */
#include "ElementTexts.h"

#include "DataSetField.h"
#include "GlobalUFormat.h"
#include "GlobalUXml.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "TemplateFunctionCalls.h"

namespace Internal::ElementTextsImpl {

// The blanks on both sides belong to the code, so decoding has to match and remove them with it.
const QString kLineCode = QStringLiteral(" #np ");

// Characters up to the blank trimmed away at both ends.
QString trimControls(const QString& text)
{
  // Everything up to code 32 is cut, so a tab, a blank, "a" and a blank give "a". A no-break space
  // stays, unlike with QString::trimmed(). For text of blanks only, begin meets end and the result
  // is empty.
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin).unicode() <= 32)
    ++begin;
  while (end > begin && text.at(end - 1).unicode() <= 32)
    --end;
  return text.mid(begin, end - begin);
}

// The error of an attribute text that is not a number.
[[noreturn]] void notANumber(const QString& text, const QString& name)
{
  throw EConvertError(QStringLiteral("\"%1\" не е число (атрибут %2)!").arg(text, name));
}

} // namespace Internal::ElementTextsImpl

double RunNumberOfText(const QString& text, const QString& name)
{
  bool ok = false;
  // Success is judged by the flag and not by the value, since 0 is a valid number.
  const double value = StrToFloatQor(text, &ok);
  if (!ok)
    Internal::ElementTextsImpl::notANumber(text, name);
  return value;
}

double ElementRunReal(const QorXmlNode& node, const QString& name, double defaultValue)
{
  return node.hasAttribute(name) ? RunNumberOfText(node.attribute(name), name) : defaultValue;
}

int ElementRunInt(const QorXmlNode& node, const QString& name, int defaultValue)
{
  // The default is for a missing attribute only. A present one must be a whole number: " 7 " gives
  // 7, while "7.5" and an empty text throw.
  if (!node.hasAttribute(name))
    return defaultValue;
  bool ok = false;
  const int value = node.attribute(name).trimmed().toInt(&ok);
  if (!ok)
    Internal::ElementTextsImpl::notANumber(node.attribute(name), name);
  return value;
}

bool ElementRunBool(const QorXmlNode& node, const QString& name, bool defaultValue)
{
  if (!node.hasAttribute(name))
    return defaultValue;
  // The words are tried first in either case, then a number, where any value but zero is true:
  // "TRUE" and "2" give true, "0" gives false. Other text throws instead of falling back to the
  // default.
  const QString text = node.attribute(name).trimmed();
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  bool ok = false;
  const double number = StrToFloatQor(text, &ok);
  if (!ok)
    throw EConvertError(QStringLiteral("\"%1\" не е логическа стойност (атрибут %2)!").arg(text, name));
  return number != 0;
}

bool RootIsLandscape(const QorXmlNode& root)
{
  // A missing attribute or any other word counts as not landscape, without an error.
  return root.attribute(QStringLiteral("Orientation")).compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0;
}

bool RootSinglyPages(const QorXmlNode& root)
{
  // Only the word "True" counts, in either case; a number such as "1" is read as false, unlike in
  // ElementRunBool.
  return root.attribute(QStringLiteral("SinglyPages")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// value is both the default and the result: the caller presets it, and a missing attribute leaves
// it as it was in both readings.
void ReadElementInt(const QorXmlNode& node, const QString& name, int& value, TElementReading reading)
{
  if (reading == TElementReading::Run) {
    value = ElementRunInt(node, name, value);
  } else if (HasElementAttribute(node, name)) {
    value = ElementIntAttribute(node, name);
  }
}

bool ElementFlag(const QorXmlNode& node, const QString& name, bool defaultValue, TElementReading reading)
{
  return reading == TElementReading::Run ? ElementRunBool(node, name, defaultValue)
                                         : ElementBoolAttribute(node, name, defaultValue);
}

// Null means blank text and nothing else, so callers test for it; text that cannot be parsed
// throws with the parser's message attached.
std::unique_ptr<QorXmlNode> ParseElementText(const QString& text)
{
  if (Internal::ElementTextsImpl::trimControls(text).isEmpty())
    return nullptr;
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(text, &error);
  if (!root)
    throw EQorException(QStringLiteral("Текстът на елемента не е валиден XML"), error);
  return root;
}

QString ElementAttribute(const QString& name, const QString& value)
{
  // The value is escaped here, so callers pass it raw; escaping it beforehand would do so twice.
  // The name is written as given.
  return name + QStringLiteral("=\"") + ReplaceXMLReservedCharacters(value) + QLatin1Char('"');
}

int ElementIntAttribute(const QorXmlNode& node, const QString& name)
{
  // There is no check for a missing attribute, which would be converted as an empty text.
  // ReadElementInt asks HasElementAttribute first for that reason.
  return CallArgumentToInt(node.attribute(name).trimmed());
}

bool ElementBoolAttribute(const QorXmlNode& node, const QString& name, bool defaultValue)
{
  if (!HasElementAttribute(node, name))
    return defaultValue;
  // Text that VariantTextToBool cannot decide gives the default, where ElementRunBool would throw.
  return VariantTextToBool(node.attribute(name)).value_or(defaultValue);
}

std::unique_ptr<QorXmlNode> ParseElementOfKind(const QString& text, int typeIdx, const QString& tag)
{
  std::unique_ptr<QorXmlNode> node = ParseElementText(text);
  if (!node)
    return nullptr;
  static const QString kind = QStringLiteral("ObjectTypeIdx");
  bool ok = false;
  // ObjectTypeIdx wins over the tag: a TransposeRow node marked 16 is of kind 16 and not 14. The
  // ok test is needed because a failed toInt returns 0, which would otherwise match a typeIdx of
  // 0.
  const bool ofKind =
      node->hasAttribute(kind) ? node->attribute(kind).trimmed().toInt(&ok) == typeIdx && ok : node->name() == tag;
  return ofKind ? std::move(node) : nullptr;
}

bool HasElementAttribute(const QorXmlNode& node, const QString& name)
{
  // An empty attribute counts as missing here, which is the difference from node.hasAttribute().
  return !node.attribute(name).isEmpty();
}

int ElementIntOr(const QorXmlNode& node, const QString& name, int fallback)
{
  bool ok = false;
  const int value = node.attribute(name).trimmed().toInt(&ok);
  // Missing, empty and malformed text such as "12.5" all give the fallback, so this reader does
  // not throw on a bad number.
  return ok ? value : fallback;
}

QStringList PrintKindWords()
{
  // The position of a word is its print-kind number. PrintKindIndex relies on "Data" being at 2,
  // and the combo boxes filled from this list use the same indexes.
  return {QStringLiteral("Header"),    QStringLiteral("Footer"),     QStringLiteral("Data"),
          QStringLiteral("OnNewPage"), QStringLiteral("PageHeader"), QStringLiteral("PageFooter")};
}

int PrintKindWordIndex(const QString& word)
{
  const QStringList words = PrintKindWords();
  // Case is ignored, so "pageheader" gives 4. The -1 for an unknown word lets a caller tell it
  // from a real "Data".
  for (int i = 0; i < words.size(); ++i)
    if (words.at(i).compare(word, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

int PrintKindIndex(const QString& word)
{
  const int index = PrintKindWordIndex(word);
  // An unknown or empty word is treated as "Data".
  return index < 0 ? 2 : index;
}

QString PrintKindWord(int index)
{
  const QStringList words = PrintKindWords();
  // The reverse of PrintKindIndex, with the same fallback: 4 gives "PageHeader", while -1 and 6
  // give "Data".
  return index >= 0 && index < words.size() ? words.at(index) : QStringLiteral("Data");
}

QStringList AlignWords()
{
  return {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center"), QStringLiteral("Block")};
}

QStringList TextTransformCaptions()
{
  return {QStringLiteral("Без трансформация"), QStringLiteral("Кирилица в латиница")};
}

QString EncodeTextBoxContent(const QString& editorText)
{
  // Escaping comes first, then "\r\n" is reduced to "\n" so that one line break gives one code:
  // "a", "\r\n", "b" becomes "a #np b".
  QString text = ReplaceXMLReservedCharacters(editorText);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.replace(QLatin1Char('\n'), Internal::ElementTextsImpl::kLineCode);
}

QString DecodeTextBoxContent(const QString& content)
{
  using Internal::ElementTextsImpl::kLineCode;
  // Only the line codes are turned back here. XML entities are not, so the content is expected as
  // the parser returns it.
  QString t = Internal::ElementTextsImpl::trimControls(content);
  // The trimming took the blank before the first code and after the last.
  if (t.startsWith(QStringLiteral("#np ")))
    t.prepend(QLatin1Char(' '));
  if (t.endsWith(QStringLiteral(" #np")))
    t.append(QLatin1Char(' '));
  QStringList lines;
  qsizetype at = t.indexOf(kLineCode);
  // Each pass takes the text before the next code as a line. The trimmed "#np a #np" has its outer
  // blanks restored and splits into an empty line, "a" and an empty line, so breaks at the start
  // and end survive.
  while (at >= 0) {
    lines << t.left(at);
    t.remove(0, at + kLineCode.size());
    at = t.indexOf(kLineCode);
  }
  lines << t;
  return lines.join(QLatin1Char('\n'));
}

QString StyleOpeningCommand(const QString& style)
{
  // For Bold this gives C.Bold="True".C and a trailing blank; the closing command has its blank in
  // front, so the two can directly enclose a text.
  return QStringLiteral("C.%1=\"True\".C ").arg(style);
}

QString StyleClosingCommand(const QString& style)
{
  return QStringLiteral(" C.%1=\"False\".C").arg(style);
}

QList<std::pair<QString, QString>> FontSettings(const QFont& font, TColor color)
{
  // Family, size and colour are present in every result, the colour as a decimal number. The size
  // is in points, so the font must have been given a point size; QFont reports -1 for one set in
  // pixels.
  QList<std::pair<QString, QString>> settings{{QStringLiteral("FontName"), font.family()},
                                              {QStringLiteral("FontSize"), QString::number(font.pointSize())},
                                              {QStringLiteral("FontColor"), QString::number(color)}};
  const QString set = QStringLiteral("True");
  // Styles that are off are left out rather than listed as "False", so a plain font has just the
  // three settings above.
  if (font.bold())
    settings.append({QStringLiteral("Bold"), set});
  if (font.italic())
    settings.append({QStringLiteral("Italic"), set});
  if (font.underline())
    settings.append({QStringLiteral("Underline"), set});
  if (font.strikeOut())
    settings.append({QStringLiteral("StrikeOut"), set});
  return settings;
}

QString BuildFontCommand(const QFont& font, TColor color)
{
  QStringList settings;
  // The order of FontSettings is kept. A bold 10 point Serif in colour 255 gives
  // {C.FontName="Serif",FontSize="10",FontColor="255",Bold="True".C}. Values are not escaped at
  // this stage.
  for (const auto& [key, value] : FontSettings(font, color))
    settings << key + QStringLiteral("=\"") + value + QLatin1Char('"');
  return QStringLiteral("{C.") + settings.join(QLatin1Char(',')) + QStringLiteral(".C}");
}
