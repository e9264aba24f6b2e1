/*
 * Builds, amends and reads the small XML document that carries a blank's name and options to a
 * print run. Building and amending parse through parseOrThrow and turn its exception into an error
 * box, while reading shows nothing and falls back to defaults. Incoming text passes through
 * TextFromPreparedXML before it is parsed.
 */
#include "BlankAddParams.h"

#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "QorException.h"
#include "QorXmlNode.h"

namespace Internal::BlankAddParamsImpl {

const QString kErrorCaption = QStringLiteral("Възникнала е грешка при подготовка на допълнителни параметри за бланка");

// Never returns null: a failed parse throws even when the parser gave no message, so callers use
// the result unchecked.
std::unique_ptr<QorXmlNode> parseOrThrow(const QString& text)
{
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(text), &error);
  if (!root)
    throw EQorException(error.isEmpty() ? QStringLiteral("Невалиден XML") : error);
  return root;
}

QString documentText(const QorXmlNode& root) { return root.toString() + QStringLiteral("\r\n"); }

void showError(const EQorException& e)
{
  ShowErrorMsg(kErrorCaption, e.details().isEmpty() ? e.message() : e.message() + QLatin1Char('\n') + e.details());
}

} // namespace Internal::BlankAddParamsImpl

using namespace Internal::BlankAddParamsImpl;

QString PrepareBlankAddParamsText(const QString& blankName, const QString& extraXML, bool disablePrintAndSave)
{
  if (blankName.isEmpty() && extraXML.isEmpty() && !disablePrintAndSave)
    return QString();
  try {
    QorXmlNode root(QStringLiteral("BlankAddParams"));
    root.setAttribute(QStringLiteral("BlankName"), blankName);
    if (disablePrintAndSave)
      root.setAttribute(QStringLiteral("DisablePrintAndSave"), QStringLiteral("True"));
    // The extra text is parsed before any result exists, so a failure leads to the empty return at
    // the end, not to a document without its extra element.
    if (!extraXML.isEmpty())
      root.appendChild(parseOrThrow(extraXML));
    return documentText(root);
  } catch (const EQorException& e) {
    showError(e);
  }
  return QString();
}

void AddBlankNameToBlankAddParams(QString& addParams, const QString& blankName)
{
  if (addParams.isEmpty()) {
    addParams = PrepareBlankAddParamsText(blankName, QString(), false);
    return;
  }
  try {
    std::unique_ptr<QorXmlNode> root = parseOrThrow(addParams);
    root->setAttribute(QStringLiteral("BlankName"), blankName);
    // Assigned last, after parsing has succeeded; an exception above leaves the caller's text as
    // it was.
    addParams = documentText(*root);
  } catch (const EQorException& e) {
    showError(e);
  }
}

TBlankAddParams ReadBlankAddParams(const QString& addParams)
{
  TBlankAddParams result;
  if (addParams.isEmpty())
    return result;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(addParams));
  if (!root || root->name().compare(QLatin1String("BlankAddParams"), Qt::CaseInsensitive) != 0)
    return result;
  result.blankName = root->attribute(QStringLiteral("BlankName"));
  result.disablePrintAndSave = GetValueByXMLBool(root.get(), QStringLiteral("DisablePrintAndSave"), false);
  // Handed on as XML text, not as nodes, because the tree is freed when this function returns.
  if (const QorXmlNode* categories = root->firstChildElement(QStringLiteral("FieldCategories")))
    result.fieldCategoriesXML = categories->toString();
  return result;
}
