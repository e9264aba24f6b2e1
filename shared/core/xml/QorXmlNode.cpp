#include "QorXmlNode.h"

#include "GlobalUFormat.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace Internal::QorXmlNodeImpl {

// root owns all that is built, so an early return frees it; current is the element still open. For
// <a><b/>t</a> current goes a, b, a and is null after </a>, because a has no parent, so comments
// after the root are passed over.
std::unique_ptr<::QorXmlNode> read(QXmlStreamReader& reader, QString* error, ::QorXmlNode::Comments comments)
{
  // With namespace processing on, a prefix the fragment does not declare would be an error, and
  // xmlns declarations would not arrive as ordinary attributes that write can put out again.
  reader.setNamespaceProcessing(false);
  std::unique_ptr<::QorXmlNode> root;
  ::QorXmlNode* current = nullptr;
  int depth = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
    case QXmlStreamReader::StartElement: {
      // Counted before the node is made: an element at level 256 is taken, one at level 257 ends
      // the parse.
      if (++depth > ::QorXmlNode::MaxDepth) {
        if (error)
          *error = QStringLiteral("Невалиден XML: елементите са вложени на повече от %1 нива (ред %2)")
                       .arg(::QorXmlNode::MaxDepth)
                       .arg(reader.lineNumber());
        return nullptr;
      }
      auto element = std::make_unique<::QorXmlNode>(reader.qualifiedName().toString());
      for (const QXmlStreamAttribute& attribute : reader.attributes())
        element->setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
      if (current)
        current = current->appendChild(std::move(element));
      else if (!root) {
        root = std::move(element);
        current = root.get();
      }
      break;
    }
    case QXmlStreamReader::EndElement:
      --depth;
      if (current)
        current = current->parent();
      break;
    case QXmlStreamReader::Comment:
      // A dropped comment leaves no trace: the text before and after it joins into one text node
      // in appendText. A kept one stands between two text nodes.
      if (current && comments == ::QorXmlNode::Comments::Keep)
        current->appendChild(::QorXmlNode::createComment(reader.text().toString()));
      break;
    case QXmlStreamReader::Characters:
      // Indentation makes no nodes, and <a> </a> gets no child; blanks written as CDATA are kept.
      if (current && (!reader.isWhitespace() || reader.isCDATA()))
        current->appendText(reader.text().toString());
      break;
    default:
      break;
    }
  }
  // The loop also ends on a reader error, so root may hold half a tree here; it is freed on
  // return, never handed out.
  if (reader.hasError() || !root) {
    if (error)
      *error = reader.hasError() ? QStringLiteral("%1 (ред %2, колона %3)")
                                        .arg(reader.errorString())
                                        .arg(reader.lineNumber())
                                        .arg(reader.columnNumber())
                                  : QStringLiteral("Няма коренен елемент");
    return nullptr;
  }
  if (error)
    error->clear();
  return root;
}

} // namespace Internal::QorXmlNodeImpl

QorXmlNode::QorXmlNode(const QString& name) : name_(name) {}

QorXmlNode::~QorXmlNode()
{
  // The descendants are freed from a list, each once it has no children of
  // its own, so the depth of the tree never reaches the stack.
  std::vector<std::unique_ptr<QorXmlNode>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<QorXmlNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children_)
      pending.push_back(std::move(child));
    // The moved-out entries are still there as null pointers. Left in place, they would be picked
    // up by this node's own destructor, which would then follow a null pointer.
    node->children_.clear();
  }
}

std::unique_ptr<QorXmlNode> QorXmlNode::parse(const QString& text, QString* error, Comments comments)
{
  QXmlStreamReader reader(text);
  return Internal::QorXmlNodeImpl::read(reader, error, comments);
}

std::unique_ptr<QorXmlNode> QorXmlNode::parse(const QByteArray& bytes, QString* error, Comments comments)
{
  QXmlStreamReader reader(bytes);
  return Internal::QorXmlNodeImpl::read(reader, error, comments);
}

std::unique_ptr<QorXmlNode> QorXmlNode::createText(const QString& text)
{
  auto node = std::make_unique<QorXmlNode>();
  node->kind_ = Kind::Text;
  node->text_ = text;
  return node;
}

std::unique_ptr<QorXmlNode> QorXmlNode::createComment(const QString& text)
{
  auto node = std::make_unique<QorXmlNode>();
  node->kind_ = Kind::Comment;
  node->text_ = text;
  return node;
}

QString QorXmlNode::localName() const
{
  const qsizetype colon = name_.indexOf(QLatin1Char(':'));
  return colon < 0 ? name_ : name_.mid(colon + 1);
}

bool QorXmlNode::hasAttribute(const QString& name) const
{
  return std::any_of(attributes_.cbegin(), attributes_.cend(), [&](const auto& a) { return a.first == name; });
}

QString QorXmlNode::attribute(const QString& name) const
{
  // A value stored as a null string is given back as an empty one, so a null result means only
  // that the attribute is missing; attributeValue relies on this.
  for (const auto& a : attributes_)
    if (a.first == name)
      return a.second.isNull() ? QString(QLatin1String("")) : a.second;
  return QString();
}

QVariant QorXmlNode::attributeValue(const QString& name) const
{
  const QString value = attribute(name);
  return value.isNull() ? QVariant() : QVariant(value);
}

void QorXmlNode::setAttribute(const QString& name, const QString& value)
{
  // An existing attribute keeps its place: setting a in a="1" b="2" leaves a first. The search
  // also keeps names unique.
  for (auto& a : attributes_) {
    if (a.first == name) {
      a.second = value;
      return;
    }
  }
  attributes_.append({name, value});
}

void QorXmlNode::setAttribute(const QString& name, bool value)
{
  setAttribute(name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void QorXmlNode::setAttribute(const QString& name, int value)
{
  setAttribute(name, QString::number(value));
}

void QorXmlNode::setAttribute(const QString& name, qint64 value)
{
  setAttribute(name, QString::number(value));
}

void QorXmlNode::setAttribute(const QString& name, double value)
{
  setAttribute(name, FloatToStrQor(value));
}

void QorXmlNode::removeAttribute(const QString& name)
{
  attributes_.removeIf([&](const auto& a) { return a.first == name; });
}

QList<QorXmlNode*> QorXmlNode::childElements() const
{
  QList<QorXmlNode*> elements;
  for (const auto& child : children_)
    if (child->isElement())
      elements.append(child.get());
  return elements;
}

QorXmlNode* QorXmlNode::firstChildElement(const QString& name) const
{
  for (const auto& child : children_)
    if (child->isElement() && (name.isEmpty() || child->name_ == name))
      return child.get();
  return nullptr;
}

QorXmlNode* QorXmlNode::appendChild(std::unique_ptr<QorXmlNode> child)
{
  return insertChild(childCount(), std::move(child));
}

// Takes ownership and returns the node for further use; a null child changes nothing and gives
// nullptr. Pointers to the siblings stay valid, since the vector shifts the owning pointers and
// not the nodes.
QorXmlNode* QorXmlNode::insertChild(int index, std::unique_ptr<QorXmlNode> child)
{
  if (!child)
    return nullptr;
  child->parent_ = this;
  // An index out of range goes to the nearest end: with 3 children, -1 inserts at 0 and 9 appends
  // at 3.
  index = std::clamp(index, 0, childCount());
  return children_.insert(children_.begin() + index, std::move(child))->get();
}

QorXmlNode* QorXmlNode::appendElement(const QString& name)
{
  return appendChild(std::make_unique<QorXmlNode>(name));
}

void QorXmlNode::appendText(const QString& text)
{
  // Only the last child is looked at, so text that the reader delivers in pieces becomes one node,
  // while text after a child element starts a new one.
  if (!children_.empty() && children_.back()->kind_ == Kind::Text)
    children_.back()->text_ += text;
  else
    appendChild(createText(text));
}

std::unique_ptr<QorXmlNode> QorXmlNode::takeChild(QorXmlNode* child)
{
  // Compared by address among the direct children only; a deeper descendant is not found.
  const auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end())
    return nullptr;
  std::unique_ptr<QorXmlNode> taken = std::move(*it);
  children_.erase(it);
  taken->parent_ = nullptr;
  return taken;
}

void QorXmlNode::removeChildren()
{
  children_.clear();
}

QString QorXmlNode::text() const
{
  if (kind_ != Kind::Element)
    return text_;
  // Text inside child elements is left out: <a>x<b>y</b>z</a> gives "xz".
  QString result;
  for (const auto& child : children_)
    if (child->kind_ == Kind::Text)
      result += child->text_;
  return result;
}

void QorXmlNode::setText(const QString& text)
{
  if (kind_ != Kind::Element) {
    text_ = text;
    return;
  }
  // Child elements and comments stay, and the new text goes before them: "n" set on <a>x<b/>y</a>
  // gives <a>n<b/></a>. Pointers to the old text nodes end here; an empty text leaves no text
  // node.
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [](const auto& c) { return c->kind_ == Kind::Text; }),
                  children_.end());
  if (!text.isEmpty())
    insertChild(0, createText(text));
}

std::unique_ptr<QorXmlNode> QorXmlNode::clone() const
{
  const auto shallow = [](const QorXmlNode& source) {
    auto copy = std::make_unique<QorXmlNode>(source.name_);
    copy->kind_ = source.kind_;
    copy->text_ = source.text_;
    copy->attributes_ = source.attributes_;
    return copy;
  };
  std::unique_ptr<QorXmlNode> root = shallow(*this);
  std::vector<std::pair<const QorXmlNode*, QorXmlNode*>> pending{{this, root.get()}};
  while (!pending.empty()) {
    // Copied out of the list, because pop_back destroys the entry. Nodes are taken last first, yet
    // order is kept, as all children of one node are appended in a single pass.
    const auto [source, copy] = pending.back();
    pending.pop_back();
    for (const auto& child : source->children_)
      pending.emplace_back(child.get(), copy->appendChild(shallow(*child)));
  }
  return root;
}

void QorXmlNode::write(QXmlStreamWriter& writer) const
{
  // A node is opened when first met and closed once its last child is written.
  std::vector<std::pair<const QorXmlNode*, std::size_t>> open{{this, 0}};
  while (!open.empty()) {
    // next is the index of the child to write next, and 0 also marks a node not yet opened. For
    // <a><b/>t</a>, a is opened at 0, returns at 1 after b and at 2 after the text, then is
    // closed.
    auto& [node, next] = open.back();
    if (next == 0) {
      if (node->kind_ != Kind::Element) {
        if (node->kind_ == Kind::Text)
          writer.writeCharacters(node->text_);
        else
          writer.writeComment(node->text_);
        open.pop_back();
        continue;
      }
      // An empty element takes no end tag, so the matching writeEndElement below is skipped for
      // it.
      if (node->children_.empty())
        writer.writeEmptyElement(node->name_);
      else
        writer.writeStartElement(node->name_);
      for (const auto& a : node->attributes_)
        writer.writeAttribute(a.first, a.second);
    }
    if (next < node->children_.size()) {
      // next must be advanced before emplace_back, which may move the list's storage and leave
      // node and next dangling; hence also the continue.
      const QorXmlNode* child = node->children_[next++].get();
      open.emplace_back(child, 0);
      continue;
    }
    if (!node->children_.empty())
      writer.writeEndElement();
    open.pop_back();
  }
}

QString QorXmlNode::toString(bool indent) const
{
  QString text;
  QXmlStreamWriter writer(&text);
  writer.setAutoFormatting(indent);
  write(writer);
  writer.writeEndDocument(); // closes the last empty element, adds a line break
  while (text.endsWith(QLatin1Char('\n')))
    text.chop(1);
  return text;
}

QByteArray QorXmlNode::toDocument(bool indent) const
{
  QByteArray bytes;
  QXmlStreamWriter writer(&bytes);
  writer.setAutoFormatting(indent);
  writer.writeStartDocument();
  write(writer);
  writer.writeEndDocument();
  return bytes;
}
