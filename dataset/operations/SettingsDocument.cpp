/*
 * Supplies the parts that settings documents share: reading and creating the root element with its
 * display name, and a MemDataSet whose fields serve as templates. An entry takes its name from its
 * field and keeps its properties as caption and value pairs, searched in order.
 */
#include "SettingsDocument.h"

#include "DataSet.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "QorXmlNode.h"

QString TSettingsEntry::name() const { return field->fieldName(); }

// Tells a property stored with an empty value from one that is absent; property() returns an empty
// string for both.
bool TSettingsEntry::hasProperty(const QString& caption) const
{
  for (const auto& p : properties)
    if (p.first == caption)
      return true;
  return false;
}

QString TSettingsEntry::property(const QString& caption) const
{
  for (const auto& p : properties)
    if (p.first == caption)
      return p.second;
  return QString();
}

// Changes existing properties only: an unknown caption is ignored and nothing is added. If a
// caption occurs twice both values change, while property() reads the first.
void TSettingsEntry::setProperty(const QString& caption, const QString& value)
{
  for (auto& p : properties)
    if (p.first == caption)
      p.second = value;
}

TSettingsDocumentBase::TSettingsDocumentBase() : templates_(std::make_unique<MemDataSet>()) {}

TSettingsDocumentBase::~TSettingsDocumentBase() = default;

std::unique_ptr<QorXmlNode> TSettingsDocumentBase::openElement(const QString& settings, const QString& rootName)
{
  std::unique_ptr<QorXmlNode> root = ParseOperationSettings(settings, rootName);
  // Without a root, DisplayName keeps its earlier value and the caller receives null.
  if (root)
    DisplayName = root->attribute(QStringLiteral("DisplayName"));
  return root;
}

std::unique_ptr<QorXmlNode> TSettingsDocumentBase::newElement(const QString& rootName, int operationIdx, int version) const
{
  auto root = std::make_unique<QorXmlNode>(rootName);
  root->setAttribute(QStringLiteral("OperationIdx"), QString::number(operationIdx));
  root->setAttribute(QStringLiteral("DisplayName"), DisplayName);
  root->setAttribute(QStringLiteral("Version"), QString::number(version));
  return root;
}

bool TSettingsDocumentBase::hasField(const DataSet* fieldsOf, const QString& name)
{
  // A null data set counts as having no fields.
  return fieldsOf && fieldsOf->findField(name);
}

Field* TSettingsDocumentBase::addTemplate(const QString& name, FieldType type, int size, const QString& label,
                                          int typeCode)
{
  Field* f = templates_->addField(name, type, size);
  f->setDisplayLabel(label);
  // The tag carries the caller's type code beside the field's own type, so both can be read back
  // from the template.
  f->tag = typeCode;
  return f;
}

void TSettingsDocumentBase::removeTemplate(Field* field) { templates_->removeField(field); }
