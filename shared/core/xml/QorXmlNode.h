#pragma once
// A small XML element tree that keeps the order of attributes.
//
// Settings documents give meaning to the order of their attributes (a
// grouping element's attributes decide the order of output columns), and
// QDomDocument does not keep that order. QorXmlNode is read with
// QXmlStreamReader and written with QXmlStreamWriter and keeps attributes and
// children exactly in document order.
//
// Ownership: a node owns its children; parse() and the constructors give the
// caller the root. Pointers to children stay valid until the child is removed
// or its parent destroyed. A node is an element, a text node or a comment;
// whitespace between elements and processing instructions are not kept, and
// comments only when the parse asks for them (Comments::Keep), in document
// order inside the root element.
// Names are kept as written, prefixes included (no namespace processing).
//
// Depth: parse() refuses a document whose elements are nested deeper than
// MaxDepth levels ("Невалиден XML"); no document of the system comes near it.
// Freeing, copying and writing a tree do not recurse, so a deep tree built
// in code cannot exhaust the stack either.
//
// Attribute values: attribute() gives a null QString (isNull()) when the
// attribute is missing and an empty, non-null QString when it is present but
// empty; attributeValue() gives a null QVariant when missing.

#include "corvex_global.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

class QXmlStreamWriter;

class CORVEX_EXPORT QorXmlNode {
public:
  enum class Kind { Element, Text, Comment };
  enum class Comments { Drop, Keep };
  static constexpr int MaxDepth = 256;

  // An element of that name.
  explicit QorXmlNode(const QString& name = QString());
  ~QorXmlNode();
  QorXmlNode(const QorXmlNode&) = delete;
  QorXmlNode& operator=(const QorXmlNode&) = delete;

  // Parses a document or fragment with one root element; nullptr when the
  // text is not well-formed XML or has no root element (*error says why).
  static std::unique_ptr<QorXmlNode> parse(const QString& text, QString* error = nullptr,
                                           Comments comments = Comments::Drop);
  // The same from bytes; the encoding declaration is honoured (UTF-8 when none).
  static std::unique_ptr<QorXmlNode> parse(const QByteArray& bytes, QString* error = nullptr,
                                           Comments comments = Comments::Drop);

  static std::unique_ptr<QorXmlNode> createText(const QString& text);
  // A comment node; text() is what stands between "<!--" and "-->".
  static std::unique_ptr<QorXmlNode> createComment(const QString& text);

  Kind kind() const { return kind_; }
  bool isElement() const { return kind_ == Kind::Element; }
  bool isComment() const { return kind_ == Kind::Comment; }
  // The element's name as written ("a:b"); empty for a text node.
  const QString& name() const { return name_; }
  // The name without its prefix.
  QString localName() const;
  void setName(const QString& name) { name_ = name; }

  // --- attributes, in document order
  const QList<std::pair<QString, QString>>& attributes() const { return attributes_; }
  bool hasAttribute(const QString& name) const;
  QString attribute(const QString& name) const;
  QVariant attributeValue(const QString& name) const;
  // Sets the value in place when the attribute exists, otherwise appends it.
  void setAttribute(const QString& name, const QString& value);
  void setAttribute(const QString& name, const char* value) { setAttribute(name, QString::fromUtf8(value)); }
  // "True" or "False".
  void setAttribute(const QString& name, bool value);
  void setAttribute(const QString& name, int value);
  void setAttribute(const QString& name, qint64 value);
  // The general text of the value with "." (FloatToStrQor).
  void setAttribute(const QString& name, double value);
  void removeAttribute(const QString& name);

  // --- children, in document order
  QorXmlNode* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  QorXmlNode* child(int index) const { return children_.at(static_cast<std::size_t>(index)).get(); }
  QList<QorXmlNode*> childElements() const;
  // The first child element of that name (any name when empty); nullptr when none.
  QorXmlNode* firstChildElement(const QString& name = QString()) const;
  QorXmlNode* appendChild(std::unique_ptr<QorXmlNode> child);
  QorXmlNode* insertChild(int index, std::unique_ptr<QorXmlNode> child);
  QorXmlNode* appendElement(const QString& name);
  void appendText(const QString& text);
  // Detaches the child and hands it to the caller; nullptr when not a child.
  std::unique_ptr<QorXmlNode> takeChild(QorXmlNode* child);
  void removeChildren();

  // The text of the node: its own text for a text node or a comment, the
  // text of its direct text children for an element.
  QString text() const;
  void setText(const QString& text);

  // A deep copy without parent.
  std::unique_ptr<QorXmlNode> clone() const;

  // The element as XML text, without declaration; indented when asked. A
  // comment gives "<!--" text "-->".
  QString toString(bool indent = false) const;
  // The element as a UTF-8 document with the declaration
  // <?xml version="1.0" encoding="UTF-8"?>.
  QByteArray toDocument(bool indent = false) const;
  void write(QXmlStreamWriter& writer) const;

private:
  Kind kind_ = Kind::Element;
  QString name_;
  QString text_;
  QList<std::pair<QString, QString>> attributes_;
  std::vector<std::unique_ptr<QorXmlNode>> children_;
  QorXmlNode* parent_ = nullptr;
};
