/*
 * Converts the sort settings between XML, a list of fields and the sort text of a table.
 * ApplySortSettings runs the whole path: it loads the XML against the table, builds the text and
 * sorts by it.
 */
#include "SortSetData.h"

#include "GlobalUXml.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QStringList>

#include <memory>

void TSortSetData::LoadFromXML(const QString& settings)
{
  // Everything is reset first, so a reused object keeps nothing from earlier settings, even when
  // parsing then raises.
  DisplayName.clear();
  HasDisplayName = false;
  Fields.clear();
  if (settings.trimmed().isEmpty())
    return;
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(settings)), &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  HasDisplayName = root->hasAttribute(QStringLiteral("DisplayName"));
  DisplayName = root->attribute(QStringLiteral("DisplayName"));
  for (const QorXmlNode* child : root->childElements()) {
    // Without a table every child is skipped, so loading yields the name but no fields.
    if (!table_ || !table_->findField(child->name()))
      continue;
    const bool descending = child->attribute(QStringLiteral("Descending")).trimmed().compare(
                                QLatin1String("True"), Qt::CaseInsensitive) == 0;
    Fields.append({child->name(), descending});
  }
}

QString TSortSetData::SaveToXML() const
{
  QorXmlNode root(QStringLiteral("Sort"));
  root.setAttribute(QStringLiteral("OperationIdx"), QStringLiteral("15"));
  root.setAttribute(QStringLiteral("DisplayName"), DisplayName);
  for (const TSortField& f : Fields) {
    QorXmlNode* child = root.appendElement(f.name);
    // Ascending fields get no attribute; loading reads a missing one as false.
    if (f.descending)
      child->setAttribute(QStringLiteral("Descending"), true);
  }
  return QString::fromUtf8(root.toDocument());
}

QString TSortSetData::SortText() const
{
  QStringList parts;
  for (const TSortField& f : Fields)
    parts << (f.descending ? f.name + QStringLiteral(":D") : f.name);
  return parts.join(QLatin1Char(';'));
}

void ApplySortSettings(MemDataSet& table, const QString& settings)
{
  TSortSetData data(&table);
  data.LoadFromXML(settings);
  const QString text = data.SortText();
  table.setCaseSensitiveSort(true);
  // A table already in this order is not sorted again.
  if (!table.sortedBy(text))
    table.sortBy(text);
}
