/*
 * Turns XML text into a tree of Node values and back. parseXml moves the reader to the document
 * element and hands it to readElement, which calls itself for each child; toXml goes the other way
 * through writeNode.
 */
#include "StoreFormXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Internal::StoreFormXml {

void Node::setAttribute(const QString& attr, const QString& value)
{
  for (QXmlStreamAttribute& a : attributes) {
    if (a.qualifiedName() == attr) {
      a = QXmlStreamAttribute(attr, value);
      return;
    }
  }
  attributes.append(attr, value);
}

const Node* Node::child(const QString& childName) const
{
  for (const Node& c : children)
    if (c.name == childName)
      return &c;
  return nullptr;
}

// Reads the element the reader stands on, up to its end.
Node readElement(QXmlStreamReader& reader)
{
  Node node;
  node.name = reader.qualifiedName().toString();
  node.attributes = reader.attributes();
  // Each nested call consumes its child's end tag, so the end tag met here belongs to this
  // element.
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement())
      node.children.append(readElement(reader));
    else if (reader.isEndElement())
      break;
    else if (reader.isCharacters() && !reader.isWhitespace())
      node.text += reader.text();
  }
  return node;
}

std::optional<Node> parseXml(const QString& text)
{
  QXmlStreamReader reader(text);
  std::optional<Node> root;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement())
      root = readElement(reader);
  }
  // Checked after the whole text is read, so damage behind the document element also gives
  // nullopt.
  if (reader.hasError() || !root)
    return std::nullopt;
  return root;
}

void writeNode(QXmlStreamWriter& writer, const Node& node)
{
  writer.writeStartElement(node.name);
  writer.writeAttributes(node.attributes);
  if (!node.text.isEmpty())
    writer.writeCharacters(node.text);
  for (const Node& c : node.children)
    writeNode(writer, c);
  writer.writeEndElement();
}

QString toXml(const Node& node)
{
  QString text;
  QXmlStreamWriter writer(&text);
  writeNode(writer, node);
  return text;
}

} // namespace Internal::StoreFormXml
