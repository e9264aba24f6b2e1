#pragma once
// The form-state store's XML layer (internal): a small ordered element tree
// read with QXmlStreamReader and written with QXmlStreamWriter, so that
// attribute order survives a load and save. Only element structure,
// attributes and text are kept (comments and processing instructions are
// dropped). This is the one place to switch when the shared ordered XML
// node type is used instead.

#include <QList>
#include <QString>
#include <QXmlStreamAttributes>

#include <optional>

class QXmlStreamWriter;

namespace Internal::StoreFormXml {

struct Node {
  QString name;
  QXmlStreamAttributes attributes; // in document order
  QString text;                    // character data directly inside the element
  QList<Node> children;

  bool hasAttribute(const QString& attr) const { return attributes.hasAttribute(attr); }
  QString attribute(const QString& attr) const { return attributes.value(attr).toString(); }
  // Replaces the value in place, or appends the attribute.
  void setAttribute(const QString& attr, const QString& value);
  const Node* child(const QString& childName) const;
};

// The document element of Text; nullopt when Text does not parse.
std::optional<Node> parseXml(const QString& text);
void writeNode(QXmlStreamWriter& writer, const Node& node);
// The element as XML text (no declaration).
QString toXml(const Node& node);

} // namespace Internal::StoreFormXml
