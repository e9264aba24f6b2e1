#pragma once
// Helpers of the applications library's tests: XML texts compared in a
// canonical form, fixtures read from the compiled resources, and paths of
// child elements.

#include "QStringPrint.h"
#include "QorXmlNode.h"

#include <QFile>
#include <QStringList>

#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

namespace AppTest {

// The element of an XML text, re-written indented: whitespace between
// elements no longer counts.
inline QString canonical(const QString& xml)
{
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml);
  return root ? root->toString(true) : QStringLiteral("<not XML>\n") + xml;
}

inline QString resourceText(const QString& path)
{
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

// The names of the child elements, in order.
inline QStringList childNames(const QorXmlNode* node)
{
  QStringList names;
  if (node) {
    for (const QorXmlNode* c : node->childElements())
      names << c->name();
  }
  return names;
}

// The element at a path of child names ("Certificates/otherBankData/IBAN")
// below root; null when any step is missing.
inline const QorXmlNode* at(const QorXmlNode* root, const QString& path)
{
  const QorXmlNode* node = root;
  for (const QString& step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (!node)
      return nullptr;
    node = node->firstChildElement(step);
  }
  return node;
}

// The text at a path, or "<missing>" when the element is not there.
inline QString textAt(const QorXmlNode* root, const QString& path)
{
  const QorXmlNode* node = at(root, path);
  return node ? node->text() : QStringLiteral("<missing>");
}

// "d.m.y" of a date group, each part as written (empty parts stay empty).
inline QString dateAt(const QorXmlNode* root, const QString& path)
{
  return textAt(root, path + QStringLiteral("/Day")) + QLatin1Char('.') +
         textAt(root, path + QStringLiteral("/Month")) + QLatin1Char('.') +
         textAt(root, path + QStringLiteral("/Year"));
}

inline std::unique_ptr<QorXmlNode> parsed(const QString& xml)
{
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml, &error);
  EXPECT_TRUE(root) << error.toStdString() << "\n" << xml.toStdString();
  return root;
}

// The XML text with one change at a path below the root: the attribute set
// (or removed when value is null), or the element removed when attr is empty.
inline QString changed(const QString& xml, const QString& path, const QString& attr = QString(),
                       const QString& value = QString())
{
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml);
  EXPECT_TRUE(root);
  QorXmlNode* node = const_cast<QorXmlNode*>(at(root.get(), path));
  EXPECT_TRUE(node) << path.toStdString();
  if (!node)
    return xml;
  if (attr.isEmpty())
    node->parent()->takeChild(node);
  else if (value.isNull())
    node->removeAttribute(attr);
  else
    node->setAttribute(attr, value);
  return root->toString();
}

// changed() with Latin-1 names: the attribute of the element at path set to
// value, or removed when value is null.
inline QString withAttr(const QString& xml, const QString& path, const char* attr, const char* value)
{
  return changed(xml, path, QString::fromLatin1(attr), value ? QString::fromLatin1(value) : QString());
}

// A stored application's sample and the converter of its batch body:
// convert() parses the body of a stored text, set() changes one attribute of
// the sample (or of a text given).
struct BatchSample {
  QString (*converter)(const QString&);
  QString stored;

  std::unique_ptr<QorXmlNode> convert(const QString& text) const { return parsed(converter(text)); }
  QString set(const QString& path, const char* attr, const char* value) const
  {
    return withAttr(stored, path, attr, value);
  }
  QString set(const QString& path, const char* attr, const char* value, const QString& text) const
  {
    return withAttr(text, path, attr, value);
  }
  // The sample without these attributes (element path, attribute).
  QString without(std::initializer_list<std::pair<const char*, const char*>> attrs) const
  {
    QString text = stored;
    for (const auto& [path, attr] : attrs)
      text = withAttr(text, QString::fromLatin1(path), attr, nullptr);
    return text;
  }
};

// The elements of "Certificates2" of applications 10 and 11 after the
// child's death date: the child's flags both begin with.
inline QStringList certificates2ChildFlags()
{
  return {"A2ChildFlagAdopted",           "A2ChildFlagKindergardenFull", "A2ChildFlagKindergarden",
          "A2ChildFlagKindergardenSchool", "A2ChildAdoptionStopped",      "A2ChildFlagStepFamilyNot",
          "A2ChildFlagMotherhood",         "A2FlagMissingParentsRights",  "A2FlagRestrictedParentsRights"};
}

} // namespace AppTest
