// The document, process, fixed-asset and restaurant members of NomFieldsSettingsU.h.
#include "NomFieldsSettingsU.h"

#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "GlobalUXml.h"
#include "NomFieldsSettingsTables.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"

#include <memory>

using namespace NomFieldTables;

// Sets up columns from the XML kept in a document view: each child of the DocView root names a
// column, to which the suffix is added. Columns the view does not name stay as they are.
void ApplyDocViewFieldSettings(DataSet* dataSet, int viewID, const QString& prefix, const QString& suffix)
{
  if (!dataSet || viewID == 0)
    return;
  QString text;
  {
    const std::unique_ptr<SqlDataSet> q = CreatePackAdoDataSetByCommand(
        QStringLiteral("SELECT \"Description\" FROM \"N_DocView\" WHERE \"ID\" = ?"), {viewID});
    // A view that is not found leaves the text empty, the same as one without a description, and
    // nothing is changed.
    if (!q->eof())
      text = q->field(0)->asString();
  }
  if (text.isEmpty())
    return;
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(text)), &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML на изглед по документи %1").arg(viewID), error);
  if (root->localName() != QLatin1String("DocView"))
    return;
  for (const QorXmlNode* child : root->childElements()) {
    // With the suffix "_2" the element Price sets up the column Price_2. An element without a
    // matching column is skipped, so a view may name more columns than the data set has.
    Field* f = dataSet->findField(child->localName() + suffix);
    if (!f)
      continue;
    // A column without a caption gets an empty label (without the prefix).
    const QString label = child->attribute(QStringLiteral("DisplayLabel"));
    const QString caption = label.isEmpty() ? QString() : prefix + label;
    if (f->dataType() == FieldType::Float || f->dataType() == FieldType::Currency) {
      const QString format = child->attribute(QStringLiteral("DisplayFormat"));
      ApplyFieldSettings(dataSet, f->fieldName(), caption, format.isEmpty() ? QStringLiteral("0.00") : format);
    } else {
      ApplyFieldSettings(dataSet, f->fieldName(), caption, QString());
    }
    // Caps the width last: 250 becomes 100, while 60 stays.
    if (f->displayWidth() > 100)
      f->setDisplayWidth(100);
  }
}

void ApplyProcActiveFieldSettings(DataSet* dataSet, int viewID)
{
  if (!dataSet)
    return;
  // Hiding comes first, as later it would also hide the columns set up below. The document view
  // comes last, so its settings replace the table's for a column in both; with viewID 0 the
  // table's settings stand alone.
  HideAllFields(dataSet);
  ApplyNomFieldTable(dataSet, ProcActive);
  ApplyDocViewFieldSettings(dataSet, viewID, QString(), QString());
}

void ApplyDAViewFieldSettings(DataSet* dataSet, const QString& prefix, const QString& suffix)
{
  if (!dataSet)
    return;
  ApplyNomFieldTable(dataSet, DAView, {prefix, true, QString(), suffix});
  ApplySNViewAddFieldsFieldSettings2(dataSet, 183, true, prefix, suffix);
}

void ApplyDANalViewFieldSettings(DataSet* dataSet, const QString& prefix)
{
  ApplyNomFieldTable(dataSet, DANalView, {prefix});
}

void ApplyWaiterFieldSettings(DataSet* dataSet)
{
  if (!dataSet)
    return;
  // Hides everything first for the same reason as in ApplyProcActiveFieldSettings.
  HideAllFields(dataSet);
  ApplyNomFieldTable(dataSet, Waiter);
}
