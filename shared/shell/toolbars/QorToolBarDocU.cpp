/*
 * Finds and edits the bars, pages and items of a parsed tool-bar document. Bars and pages are
 * found by their `Name` attribute, items by their element name, and a page is an element whose
 * ShowDesk is true. The functions only change the tree in memory; the caller parses the text first
 * and stores the result of Text afterwards.
 */
#include "QorToolBarDocU.h"

#include "QorException.h"
#include "QorXmlNode.h"

namespace QorToolBarDoc {

// This text is compared with stored `Name` values, so it is a key as well as a caption: with
// another text, existing documents would lose their start-up bar.
QString StartUpBarName()
{
  return QStringLiteral("Автоматично стартиране");
}

const QStringList& NeverAtStartUp()
{
  static const QStringList names = {QStringLiteral("ActClose"),        QStringLiteral("ActPackets"),
                                    QStringLiteral("ActChangeOp"),     QStringLiteral("ActActionAccess"),
                                    QStringLiteral("ActShowDocKind"), QStringLiteral("ActShowSpr")};
  return names;
}

QString SeparatorName()
{
  return QStringLiteral("Separator");
}

std::unique_ptr<QorXmlNode> Parse(const QString& text)
{
  if (text.isEmpty())
    return nullptr;
  QString error;
  auto root = QorXmlNode::parse(text.toUtf8(), &error);
  if (!root)
    throw EQorException(error.isEmpty() ? QStringLiteral("Невалиден XML") : error);
  return root;
}

QString Text(const QorXmlNode& root)
{
  return QString::fromUtf8(root.toDocument());
}

QorXmlNode* FindElement(const QorXmlNode& root, const QString& name)
{
  for (QorXmlNode* c : root.childElements())
    if (c->attribute(QStringLiteral("Name")) == name)
      return c;
  return nullptr;
}

QString FirstFreeName(const QString& name, const QorXmlNode& root)
{
  // With "Лента" and "Лента (2)" taken, k reaches 3 and the result is "Лента (3)".
  QString candidate = name;
  for (int k = 2; FindElement(root, candidate); ++k)
    candidate = QStringLiteral("%1 (%2)").arg(name).arg(k);
  return candidate;
}

QorXmlNode* AppendElement(QorXmlNode& root, const QString& name)
{
  QorXmlNode* e = root.appendElement(QStringLiteral("ToolBar%1").arg(root.childElements().size() + 1));
  e->setAttribute(QStringLiteral("Name"), name);
  return e;
}

bool MovePage(QorXmlNode& root, const QString& name, int position)
{
  QorXmlNode* moved = FindElement(root, name);
  if (!moved)
    return false;
  QList<QorXmlNode*> pages;
  for (QorXmlNode* c : root.childElements())
    if (BoolAttribute(*c, QStringLiteral("ShowDesk"), false))
      pages << c;
  if (position < 0 || position >= pages.size())
    return false;
  QorXmlNode* target = pages.at(position);
  if (target == moved)
    return false;
  // The index is -1 when the moved element is not a page itself; it then goes before the target.
  const int own = static_cast<int>(pages.indexOf(moved));
  const bool backward = own < 0 || position < own;
  std::unique_ptr<QorXmlNode> taken = root.takeChild(moved);
  // The target's place is looked up only after the element is taken out, because that shifts the
  // later children. Moving the first of pages A, B, C to position 2 leaves B, C, finds C at 1 and
  // inserts at 2: B, C, A.
  int at = 0;
  while (root.child(at) != target)
    ++at;
  root.insertChild(backward ? at : at + 1, std::move(taken));
  return true;
}

bool RemoveItem(QorXmlNode& element, const QString& item)
{
  if (item.startsWith(QLatin1Char('-'))) {
    bool ok = false;
    const int n = item.mid(1).toInt(&ok);
    if (!ok)
      return false;
    int seen = 0;
    // Only separators raise the count: "-2" passes the first one and removes the second, while
    // "-0" matches none.
    for (QorXmlNode* c : element.childElements())
      if (c->name() == SeparatorName() && ++seen == n) {
        element.takeChild(c);
        return true;
      }
    return false;
  }
  for (QorXmlNode* c : element.childElements())
    if (c->name() == item) {
      element.takeChild(c);
      return true;
    }
  return false;
}

void SetItems(QorXmlNode& element, const QStringList& items)
{
  element.removeChildren();
  for (const QString& name : items)
    element.appendElement(name);
}

QStringList Items(const QorXmlNode& element)
{
  QStringList names;
  for (const QorXmlNode* c : element.childElements())
    names << c->name();
  return names;
}

bool BoolAttribute(const QorXmlNode& node, const QString& name, bool def)
{
  const QString v = node.attribute(name);
  // A null value counts as absent. Any present text other than "True", in whatever case, is false,
  // so "1" is false too.
  return v.isNull() ? def : v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

int IntAttribute(const QorXmlNode& node, const QString& name, int def)
{
  bool ok = false;
  // " 12 " reads as 12, "12px" gives def.
  const int n = node.attribute(name).trimmed().toInt(&ok);
  return ok ? n : def;
}

} // namespace QorToolBarDoc
