/*
 * Offers independent helpers for edit components: reading texts from XML settings, splitting a
 * field reference, filling a table through a library that is already loaded, and asking the host
 * for a right.
 */
#include "PomCompU.h"

#include "ExportFuncU.h"
#include "GlobalDBU.h"
#include "GlobalULog.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "QorXmlNode.h"

#include <QFont>
#include <QStringList>

namespace Internal::PomCompUImpl {

// An attribute wins over a child element even when it is empty. Child lines "a" and "b" give "a",
// CR, "b". A null node gives an empty text.
QString linesByXMLNode(const QorXmlNode* node, const QString& name)
{
  if (!node)
    return QString();
  if (node->hasAttribute(name))
    return node->attribute(name);
  const QorXmlNode* lines = node->firstChildElement(name);
  if (!lines)
    return QString();
  QStringList texts;
  for (const QorXmlNode* line : lines->childElements())
    texts << line->attribute(QStringLiteral("Text"));
  return texts.join(QLatin1Char('\r'));
}

} // namespace Internal::PomCompUImpl

QString PrepareExpressionByXMLNode(const QorXmlNode* node)
{
  return Internal::PomCompUImpl::linesByXMLNode(node, QStringLiteral("Expression"));
}

QString PrepareCtrlMsgByXMLNode(const QorXmlNode* node)
{
  return Internal::PomCompUImpl::linesByXMLNode(node, QStringLiteral("CtrlMsg"));
}

void PrepareFieldNameAndOperation(const QString& text, QString& fieldName, TFieldExpOperation& operation)
{
  const qsizetype underscore = text.indexOf(QLatin1Char('_'));
  fieldName = underscore < 0 ? text : text.left(underscore);
  // "Price_Num" gives Price and feoNum; "A_B_NUM" gives A and feoNone, since the suffix is B_NUM.
  // text is read again after fieldName is assigned, so the two must not be the same string.
  const QString suffix = (underscore < 0 ? text : text.mid(underscore + 1)).toUpper();
  if (suffix == QLatin1String("FLAGFILL"))
    operation = feoFlagFill;
  else if (suffix == QLatin1String("NUM"))
    operation = feoNum;
  else
    operation = feoNone;
}

int PrepareCompID(int id, int defaultID) { return id != 0 ? id : defaultID; }

void FillSprDataSet(DataSet* source, MemDataSet* out, const QString& reportXML)
{
  using Fill = decltype(CorvexExports::FillSprForOutDataSet);
  // Only a Wenlo that the process holds already: this helper never loads it.
  auto* fill = reinterpret_cast<Fill*>(FindLoadedDllFunction(QStringLiteral("Wenlo.dll"), "FillSprForOutDataSet"));
  if (!fill) {
    LogAdd(0, LogKindErrors, QString(),
           QStringLiteral("Справката не е попълнена: модулът \"Wenlo.dll\" не е зареден."));
    return;
  }
  fill(source, nullptr, out, reportXML);
}

bool CheckForModelRight(int docKind)
{
  // The third argument, passed as false, is a placeholder for the output, read back at position 3.
  return ExecutePackStoredProcedure(QStringLiteral("DocKindHaveModelRight"), {docKind, OperatorID, false}, 3).toBool();
}

TCompHintWindow::TCompHintWindow(QWidget* owner) : QLabel(owner, Qt::ToolTip)
{
  setFont(QFont(QStringLiteral("Courier New"), 10));
}
