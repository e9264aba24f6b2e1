#include "OperationFrame.h"

#include "DataSet.h"
#include "GlobalUNumbers.h"
#include "IndFormU.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorXmlNode.h"

std::unique_ptr<QorXmlNode> ParseOperationSettings(const QString& settings, const QString& rootName)
{
  if (settings.trimmed().isEmpty())
    return nullptr;
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(settings.toUtf8(), &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  if (root->name() != rootName)
    return nullptr;
  return root;
}

bool ScanStep(TQorInd* indicator, const DataSet& source)
{
  if (!indicator)
    return false;
  const int count = source.recordCount();
  const int percent = count > 0 ? int(roundr(double(source.recNo()) * 100.0 / double(count))) : 0;
  indicator->SetProgress(percent);
  return indicator->Stopped;
}

QString SettingsText(const QorXmlNode& node, const QString& name, const QString& defaultValue)
{
  const QString value = node.attribute(name);
  return value.isEmpty() ? defaultValue : value;
}

int SettingsInt(const QorXmlNode& node, const QString& name, int defaultValue)
{
  bool ok = false;
  const int value = node.attribute(name).trimmed().toInt(&ok);
  return ok ? value : defaultValue;
}
