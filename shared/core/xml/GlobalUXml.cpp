/*
 * Reads typed values out of XML attributes, compares variants loosely, and builds XML from memo
 * text and data-set rows. The attribute readers all go through GetValueByXML and treat Null, not
 * an empty string, as missing. The element search and NullIf share variantsEqual, so both follow
 * the same rules of equality. Prepared text is recognised by its bytes alone: windows1251Bytes and
 * isValidUtf8 together decide whether PrepareTextForXML and TextFromPreparedXML change a text or
 * return it as it is.
 */
#include "GlobalUXml.h"

#include "DataSet.h"
#include "GlobalDBUXml.h"
#include "GlobalUFormat.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Internal::GlobalUXml {

// A QString in the variant counts as a value even when it is empty; IsNullOrEmptyStr exists for
// callers who want both treated alike.
bool isNullVariant(const QVariant& value)
{
  return !value.isValid() || value.isNull();
}

bool isNumeric(const QVariant& value)
{
  switch (value.typeId()) {
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
  case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
  case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    return true;
  default:
    return false;
  }
}

bool isText(const QVariant& value)
{
  return value.typeId() == QMetaType::QString;
}

// "True"/"False" in any case, or a whole number.
bool textToBool(const QString& text, bool& ok)
{
  const QString trimmed = text.trimmed();
  ok = true;
  if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    return true;
  if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    return false;
  // Fractions fail here: "0.5" sets ok to false, whereas VariantTextToBool reads it as true.
  const qlonglong number = trimmed.toLongLong(&ok);
  return ok && number != 0;
}

// Equality of two variants the way settings values compare: Null equals only
// Null; a text against a number compares by value when the text is a number;
// a text against a Boolean by its Boolean reading; texts case-sensitively.
bool variantsEqual(const QVariant& a, const QVariant& b)
{
  const bool aNull = isNullVariant(a);
  const bool bNull = isNullVariant(b);
  if (aNull || bNull)
    return aNull && bNull;
  if (isText(a) && isText(b))
    return a.toString() == b.toString();
  // Comes before the number cases so that a Boolean on either side decides the comparison. True
  // equals 5, "2" and "TRUE"; a text with no Boolean reading, such as "abc", equals neither true
  // nor false.
  if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
    const QVariant& other = a.typeId() == QMetaType::Bool ? b : a;
    bool ok = true;
    const bool otherBool = isText(other) ? textToBool(other.toString(), ok) : other.toBool();
    return ok && otherBool == (a.typeId() == QMetaType::Bool ? a.toBool() : b.toBool());
  }
  if ((isNumeric(a) && isText(b)) || (isText(a) && isNumeric(b))) {
    bool ok = false;
    const double number = StrToFloatQor(isText(a) ? a.toString() : b.toString(), &ok);
    return ok && number == (isText(a) ? b.toDouble() : a.toDouble());
  }
  // Going through double lets different number types match, such as an Int 1 and a Double 1.0.
  if (isNumeric(a) && isNumeric(b))
    return a.toDouble() == b.toDouble();
  return a == b;
}

// The Windows-1251 bytes of a text when every character has one.
bool windows1251Bytes(const QString& text, QByteArray& bytes)
{
  QStringEncoder encoder("windows-1251");
  // encode() returns a lazy object, and the conversion happens on assignment to bytes; hasError()
  // means something only after that.
  bytes = encoder.encode(text);
  if (encoder.hasError())
    return false;
  QStringDecoder decoder("windows-1251");
  // The round trip also rejects a text in which a character was replaced by another one on the
  // way.
  return QString(decoder.decode(bytes)) == text;
}

bool isValidUtf8(const QByteArray& bytes)
{
  QStringDecoder decoder(QStringConverter::Utf8);
  // The variable looks idle but is needed: the conversion to QString is what runs the decoder, and
  // hasError() would otherwise have nothing to report.
  const QString decoded = decoder.decode(bytes);
  return !decoder.hasError();
}

} // namespace Internal::GlobalUXml

QVariant GetValueByXML(const QorXmlNode* node, const QString& attrName, const QVariant& defaultValue)
{
  if (!node)
    return defaultValue;
  const QVariant value = node->attributeValue(attrName);
  return Internal::GlobalUXml::isNullVariant(value) ? defaultValue : value;
}

QVariant GetValueByXMLFloat(const QorXmlNode* node, const QString& attrName, const QVariant& defaultValue)
{
  // The default goes through the same conversion, so a default given as numeric text also comes
  // back as a double.
  const QVariant value = GetValueByXML(node, attrName, defaultValue);
  if (Internal::GlobalUXml::isNullVariant(value))
    return value;
  const QString text = value.toString();
  bool ok = false;
  double number = StrToFloatQor(text, &ok);
  if (!ok) {
    QString withPoint = text;
    withPoint.replace(QLatin1Char(','), QLatin1Char('.'));
    // The retry is for a decimal comma: "1,5" is tried as "1.5". A text that already has a point
    // is not retried, because "1,234.5" would turn into "1.234.5"; ok stays false and the text is
    // returned as read.
    number = text.contains(QLatin1Char('.')) ? 0 : StrToFloatQor(withPoint, &ok);
  }
  return ok ? QVariant(number) : value;
}

int GetValueByXMLInt(const QorXmlNode* node, const QString& attrName, int defaultValue)
{
  return GetValueByXML(node, attrName, defaultValue).toInt();
}

bool GetValueByXMLBool(const QorXmlNode* node, const QString& attrName, bool defaultValue)
{
  // Read without the default, so that a missing attribute can be told apart from one that holds
  // text.
  const QVariant value = GetValueByXML(node, attrName);
  if (Internal::GlobalUXml::isNullVariant(value))
    return defaultValue;
  bool ok = false;
  const bool result = Internal::GlobalUXml::textToBool(value.toString(), ok);
  return ok ? result : defaultValue;
}

std::optional<bool> VariantTextToBool(const QString& text)
{
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    return true;
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    return false;
  bool ok = false;
  const double number = t.toDouble(&ok);
  if (!ok)
    return std::nullopt;
  return number != 0;
}

QorXmlNode* FindXMLNodeByNameAndAttributeValue(const QorXmlNode* node, const QString& nodeName,
                                               const QString& attrName, const QVariant& value)
{
  if (!node)
    return nullptr;
  for (QorXmlNode* child : node->childElements())
    if (child->localName() == nodeName &&
        Internal::GlobalUXml::variantsEqual(child->attributeValue(attrName), value))
      return child;
  return nullptr;
}

QString ReplaceXMLReservedCharacters(const QString& text)
{
  QString result = text;
  // Must stay first, or the ampersands of the entities added below would be escaped again.
  result.replace(QLatin1String("&"), QLatin1String("&amp;"));
  result.replace(QLatin1String("<"), QLatin1String("&lt;"));
  result.replace(QLatin1String(">"), QLatin1String("&gt;"));
  result.replace(QLatin1String("\""), QLatin1String("&quot;"));
  result.replace(QLatin1String("'"), QLatin1String("&apos;"));
  return result;
}

QString PrepareTextForXML(const QString& text)
{
  QByteArray bytes;
  // Plain ASCII passes this test and is returned as it is. "Да" has the Windows-1251 bytes C4 E0,
  // which are not valid UTF-8, so it goes on to be converted.
  if (Internal::GlobalUXml::windows1251Bytes(text, bytes) && Internal::GlobalUXml::isValidUtf8(bytes))
    return text;
  QStringDecoder decoder("windows-1251");
  // Each UTF-8 byte becomes one character: "Да" is D0 94 D0 B0 and comes out as the four
  // characters "Р”Р°".
  return decoder.decode(text.toUtf8());
}

QString TextFromPreparedXML(const QString& text)
{
  QByteArray bytes;
  if (!Internal::GlobalUXml::windows1251Bytes(text, bytes) || !Internal::GlobalUXml::isValidUtf8(bytes))
    return text;
  // Reads the bytes as the UTF-8 they were before: "Р”Р°" gives D0 94 D0 B0 and so "Да".
  return QString::fromUtf8(bytes);
}

bool AddBlockXMLInNode(QorXmlNode* node, const QString& xmlText)
{
  if (!node)
    return false;
  // Parsed completely before node is touched, so a malformed block leaves the tree unchanged.
  std::unique_ptr<QorXmlNode> block = QorXmlNode::parse(TextFromPreparedXML(xmlText));
  if (!block)
    return false;
  // Ownership of the parsed root moves into the tree.
  node->appendChild(std::move(block));
  return true;
}

void AddMemoTextToXMLNode(const QString& text, QorXmlNode* node)
{
  if (text.isEmpty() || !node)
    return;
  // The pair CR LF stands first in the pattern so that it counts as one break and not as two.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(lineBreak);
  // "a\n" splits into "a" and "" and gives Line1 only. Just one empty piece is dropped, so "a\n\n"
  // keeps an empty Line2.
  if (lines.size() > 1 && lines.constLast().isEmpty())
    lines.removeLast(); // a final line break ends the last line, it starts none
  for (qsizetype i = 0; i < lines.size(); ++i)
    node->appendElement(QStringLiteral("Line%1").arg(i + 1))->setAttribute(QStringLiteral("Text"), lines.at(i));
}

void AddDataSetRowToXMLNode(const DataSet* dataSet, QorXmlNode* node, bool withMemos)
{
  if (!dataSet || !node)
    return;
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const Field* f = dataSet->field(i);
    const FieldType type = f->dataType();
    // Memo fields are settled in this branch whether or not withMemos is set, so they never become
    // attributes. With it, a memo with empty text still gets its element, without Line children.
    if (type == FieldType::Memo || type == FieldType::WideMemo) {
      if (withMemos)
        AddMemoTextToXMLNode(f->asString(), node->appendElement(f->fieldName()));
    } else if (!isBlobType(type) && !f->isNull()) {
      node->setAttribute(f->fieldName(), FieldXmlText(*f));
    }
  }
}

QVariant IsNull(const QVariant& value, const QVariant& defaultValue)
{
  return Internal::GlobalUXml::isNullVariant(value) ? defaultValue : value;
}

// Uses the loose equality of variantsEqual, so the text "0" against the number 0 gives Null.
QVariant NullIf(const QVariant& value, const QVariant& other)
{
  return Internal::GlobalUXml::variantsEqual(value, other) ? QVariant() : value;
}

QVariant IsNullOrEmptyStr(const QVariant& value, const QVariant& defaultValue)
{
  // Only a text of length zero counts as empty; blanks are kept as a value.
  if (Internal::GlobalUXml::isNullVariant(value) ||
      (Internal::GlobalUXml::isText(value) && value.toString().isEmpty()))
    return defaultValue;
  return value;
}
