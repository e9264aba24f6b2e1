/*
 * Keeps a print description in two forms, a list of element items and a formatted text view, and
 * carries changes between them. Opening completes the root, parses the text into items and writes
 * the view again from the list; list edits are followed by a rebuild of the view, while
 * hand-edited text must be parsed back before the list is used. Some elements define tables, which
 * are filled here and appended to the named tables after the caller's own, so that later elements
 * can use them. Storing passes the view text to the save callback, whose answer decides whether
 * the model counts as saved.
 */
#include "DescPrintModel.h"

#include "AddParams.h"
#include "DerivedTables.h"
#include "DocKinds.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "PrintValues.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "WaitU.h"

#include <QRegularExpression>

#include <algorithm>

namespace Internal::DescPrintModelImpl {

// Only a user table's own text is its report written out; every text inside
// that report (a blank's description, a filter) is escaped like any other.
bool isUserTable(const QorXmlNode& node)
{
  return node.isElement() && node.attribute(QStringLiteral("ObjectTypeIdx")).trimmed() == QLatin1String("11");
}

// An element without children is not a text element, so formatNode writes its two tags with
// nothing between them; text mixed with comments or elements goes child by child.
bool isTextElement(const QorXmlNode& node)
{
  if (node.childCount() == 0)
    return false;
  for (int i = 0; i < node.childCount(); ++i)
    if (node.child(i)->kind() != QorXmlNode::Kind::Text)
      return false;
  return true;
}

void formatNode(const QorXmlNode& node, int depth, QStringList& lines)
{
  const QString indent(depth, QLatin1Char('\t'));
  // A comment gets neither indent nor escaping. Entities are not expanded inside XML comments, so
  // escaping would change the comment's text with each pass of formatting and parsing.
  if (node.isComment()) {
    lines << QStringLiteral("<!--%1-->").arg(node.text());
    return;
  }
  if (node.kind() == QorXmlNode::Kind::Text) {
    lines << indent + ReplaceXMLReservedCharacters(node.text().trimmed());
    return;
  }
  QString start = indent + QLatin1Char('<') + node.localName();
  for (const auto& [name, value] : node.attributes())
    if (!value.isNull())
      start += QStringLiteral(" %1=\"%2\"").arg(name, ReplaceXMLReservedCharacters(value));
  lines << start + QLatin1Char('>');
  const QString inner(depth + 1, QLatin1Char('\t'));
  if (isTextElement(node)) {
    const QString text = node.text().trimmed();
    // Written unescaped, a user table's report turns from text into markup: a text holding an
    // escaped tag comes out as a real tag, and the next parse sees child elements there.
    lines << inner + (isUserTable(node) ? text : ReplaceXMLReservedCharacters(text));
  } else {
    for (int i = 0; i < node.childCount(); ++i)
      formatNode(*node.child(i), depth + 1, lines);
  }
  lines << indent + QStringLiteral("</") + node.localName() + QLatin1Char('>');
}

std::unique_ptr<QorXmlNode> parseDescription(const QString& text)
{
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(text.toUtf8(), &error, QorXmlNode::Comments::Keep);
  if (!root)
    throw EQorException(error);
  return root;
}

// A user table: the engine's object fills the table the element defines; the
// element keeps its text as loaded.
class UserTableHolder : public TDescTextHolder {
public:
  using TDescTextHolder::TDescTextHolder;
  // Its dataSet points at a table owned by elementTables_; RefreshElementTables sets it and
  // RemoveElementTables resets it.
  TUserTable table;
};

// The held object of an element kind. An element nobody edited keeps its text
// as loaded, so opening and storing a description changes nothing of it; an
// edit replaces the item by the text its dialog writes.
std::unique_ptr<TDescHeldObject> heldObjectFor(int typeIdx, const QString& text)
{
  if (typeIdx == 11) {
    auto userTable = std::make_unique<UserTableHolder>(text);
    // A user table that cannot be loaded falls through to the plain text holder. It stays in the
    // list and in the stored text, but the casts to UserTableHolder fail for it, so it defines no
    // table.
    try {
      userTable->table.LoadFromXML(text);
      return userTable;
    } catch (const std::exception&) {
    }
  }
  return std::make_unique<TDescTextHolder>(text);
}

QString nodeText(const QorXmlNode& node)
{
  return node.isComment() ? QStringLiteral("<!--%1-->").arg(node.text()) : node.toString();
}

// The attributes the show step gives a root that lacks them.
const QList<std::pair<QString, QString>>& completedRootAttributes()
{
  static const QList<std::pair<QString, QString>> attributes{
      {QStringLiteral("ActionType"), QStringLiteral("0")},      {QStringLiteral("Path"), QString()},
      {QStringLiteral("DosFormat"), QStringLiteral("false")},   {QStringLiteral("FixedPath"), QStringLiteral("false")},
      {QStringLiteral("SaveMsg"), QStringLiteral("true")},      {QStringLiteral("ExistWarn"), QStringLiteral("true")},
      {QStringLiteral("EnableCmd"), QStringLiteral("false")},   {QStringLiteral("Command"), QString()},
      {QStringLiteral("QuestionMsg"), QStringLiteral("false")}, {QStringLiteral("TextMsg"), QString()}};
  return attributes;
}

QString defaultDescription()
{
  QStringList attributes{QStringLiteral("FontName=\"Courier New\""), QStringLiteral("FontSize=\"10\""),
                         QStringLiteral("PaperName=\"A4\""),         QStringLiteral("SinglyPages=\"True\""),
                         QStringLiteral("MarginLeftNew=\"0\""),      QStringLiteral("MarginTop=\"10\""),
                         QStringLiteral("MarginBottom=\"10\""),      QStringLiteral("DefLeft=\"10\""),
                         QStringLiteral("DefRight=\"10\"")};
  for (const auto& [name, value] : completedRootAttributes())
    attributes << QStringLiteral("%1=\"%2\"").arg(name, value);
  return QStringLiteral("<Print ") + attributes.join(QLatin1Char(' ')) + QStringLiteral(">\r</Print>");
}

} // namespace Internal::DescPrintModelImpl

using namespace Internal::DescPrintModelImpl;

// Raises for a text that is not well-formed. Open and RebuildText both catch this and go on with
// the unformatted text.
QString FormatDescriptionText(const QString& text)
{
  const std::unique_ptr<QorXmlNode> root = parseDescription(text);
  QStringList lines;
  formatNode(*root, 0, lines);
  return lines.join(QLatin1Char('\n'));
}

const QList<TDescElementKind>& DescElementKinds()
{
  // The first number is the ObjectTypeIdx found in stored descriptions, so renumbering a kind
  // would make existing descriptions read as another one. The last number is the list image and
  // follows no order.
  static const QList<TDescElementKind> kinds{
      {1, QStringLiteral("TextBox"), QStringLiteral("Блоков текст"), 4},
      {2, QStringLiteral("Tabs"), QStringLiteral("Табулиран текст"), 5},
      {3, QStringLiteral("Table"), QStringLiteral("Таблица"), 7},
      {4, QStringLiteral("NewLine"), QStringLiteral("Нова линия"), 8},
      {5, QStringLiteral("NewPage"), QStringLiteral("Нова страница"), 9},
      {6, QStringLiteral("Image"), QStringLiteral("Картинка"), 10},
      {7, QStringLiteral("NewPosition"), QStringLiteral("Преминаване на позиция"), 15},
      // The sixth and eighth letters are the Latin e and a.
      {8, QStringLiteral("BookMark"), QStringLiteral("Запазeнa позиция"), 14},
      {9, QStringLiteral("Shape"), QStringLiteral("Форма"), 11},
      {10, QStringLiteral("NewValue"), QStringLiteral("Потребителска променлива"), 17},
      {11, QStringLiteral("UserTable"), QStringLiteral("Дефиниция на таблица"), 6},
      {12, QStringLiteral("DetailBlank"), QStringLiteral("Детайлна бланка"), 13},
      {13, QStringLiteral("BlobFileOperation"), QStringLiteral("Операция с поле(blob)/Файл"), 18},
      {14, QStringLiteral("TransposeRow"), QStringLiteral("Транспониране на реда"), 19},
      {15, QStringLiteral("FixTable"), QStringLiteral("Фиксирана таблица"), 21},
      {16, QStringLiteral("TableOuterData"), QStringLiteral("Таблица (външен източник)"), 22},
      {17, QStringLiteral("BlankTemplate"), QStringLiteral("Макет"), 23}};
  return kinds;
}

QString DescElementTypeName(int typeIdx)
{
  for (const TDescElementKind& kind : DescElementKinds())
    if (kind.typeIdx == typeIdx)
      return kind.typeName;
  return QString();
}

TDescHeldObject::~TDescHeldObject() = default;

TDescPrintModel::TDescPrintModel(DataSet* master, DataSet* params, const TNamedTables& namedTables,
                                 TQorSaveCallback saveCallback, bool isDetail, const QString& addParams)
    : master_(master), params_(params), namedTables_(namedTables), ownTableCount_(namedTables.size()),
      saveCallback_(std::move(saveCallback)), isDetail_(isDetail),
      caption_(isDetail ? QStringLiteral("Описание на детайлна бланка") : QStringLiteral("Описание на бланка")),
      rootSettings_(std::make_unique<TPrintRootSettings>())
{
  PrepareMemChoiceField(memChoiceField_);
  ReadAddParams(addParams);
}

TDescPrintModel::~TDescPrintModel()
{
  // The held user tables are detached while both they and the element tables still exist, so the
  // order in which the members are destroyed does not matter.
  RemoveElementTables();
}

void TDescPrintModel::RemoveElementTables()
{
  // The caller's tables fill the first ownTableCount_ places and element tables follow. With 3 of
  // the caller's and 2 from elements, the list shrinks from 5 to 3.
  while (namedTables_.size() > ownTableCount_)
    namedTables_.removeLast();
  // The pointers must be reset before elementTables_ is cleared, or the user tables would keep the
  // addresses of destroyed data sets.
  for (const auto& item : items_)
    if (auto* userTable = dynamic_cast<UserTableHolder*>(item->held.get()))
      userTable->table.dataSet = nullptr;
  elementTables_.clear();
}

void TDescPrintModel::RefreshElementTables()
{
  RemoveElementTables();
  // All element tables are built again rather than one, because a user table may take its rows
  // from a table another element defines. Items go in list order: a model defined higher up is
  // already there, one defined further down is not yet found.
  for (const auto& item : items_) {
    if (item->typeIdx >= 14 && item->typeIdx <= 16 && item->held) {
      AddDerivedTable(item->typeIdx, item->held->ElementText());
      continue;
    }
    auto* userTable = dynamic_cast<UserTableHolder*>(item->held.get());
    if (!userTable || userTable->table.tableName.isEmpty())
      continue;
    auto table = std::make_unique<MemDataSet>();
    userTable->table.dataSet = table.get();
    namedTables_.append({userTable->table.tableName, table.get()});
    elementTables_.push_back(std::move(table));
    // A user table whose model is not among the named tables stays empty;
    // the run reports the missing model.
    DataSet* model = nullptr;
    // There is no break, so among equal names the table added last becomes the model. The name
    // must match exactly, letter case included.
    for (const auto& [name, named] : namedTables_)
      if (name == userTable->table.modelTable)
        model = named;
    if (!model)
      continue;
    try {
      userTable->table.Fill(master_, model, params_);
    } catch (const std::exception& e) {
      ShowExceptionMsg(e);
    }
  }
}

void TDescPrintModel::AddDerivedTable(int typeIdx, const QString& text)
{
  TPrintContext context;
  context.master = master_;
  context.params = params_;
  auto table = std::make_unique<MemDataSet>();
  // In each case the table is named only after it was filled. An exception or an early return
  // before that destroys it without leaving its address in namedTables_.
  try {
    switch (typeIdx) {
    case 14: {
      TTransposeRow transpose;
      transpose.LoadFromXML(text);
      if (transpose.element.tableName.isEmpty())
        return;
      transpose.dataSet = table.get();
      transpose.PrepareFields(master_, fieldCategoriesXML_);
      transpose.Fill(master_, fieldCategoriesXML_);
      namedTables_.append({transpose.element.tableName, table.get()});
      break;
    }
    case 15: {
      TFixTable fixed(context);
      fixed.LoadFromXML(text);
      if (fixed.ObjectName.isEmpty())
        return;
      fixed.dataSet = table.get();
      fixed.PrepareStructure();
      fixed.Fill();
      namedTables_.append({fixed.ObjectName, table.get()});
      break;
    }
    default: {
      TTableOuterData outer(context);
      outer.LoadFromXML(text);
      outer.dataSet = table.get();
      // A table its source did not fill is not offered.
      if (outer.element.objectName.isEmpty() || !outer.Fill())
        return;
      namedTables_.append({outer.element.objectName, table.get()});
      break;
    }
    }
  } catch (const std::exception& e) {
    // The error is shown and not passed on, so one bad element does not keep the items after it
    // from getting their tables.
    ShowExceptionMsg(e);
    return;
  }
  elementTables_.push_back(std::move(table));
}

void TDescPrintModel::ReadAddParams(const QString& addParams)
{
  if (addParams.isEmpty())
    return;
  try {
    QString error;
    const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(addParams, &error);
    if (!root)
      throw EQorException(error);
    // Another root element is ignored without a message. A blank name extends the caption already
    // set by the constructor, and the incoming categories are kept apart so that
    // ChooseFieldCategories can return to them.
    if (root->localName().compare(QLatin1String("BlankAddParams"), Qt::CaseInsensitive) == 0) {
      blankName_ = root->attribute(QStringLiteral("BlankName"));
      if (!blankName_.isEmpty())
        caption_ += QStringLiteral(" \"%1\"").arg(blankName_);
      if (const QorXmlNode* categories = root->firstChildElement(QStringLiteral("FieldCategories"))) {
        incomingFieldCategories_ = categories->toString();
        fieldCategoriesXML_ = incomingFieldCategories_;
      }
    }
  } catch (const std::exception& e) {
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при подготовка на екран \"%1\"").arg(caption_),
                 QString::fromUtf8(e.what()));
  }
}

// Each change of the text marks the model as modified, even one made by the model itself; a caller
// that only loads must clear the flag afterwards.
void TDescPrintModel::SetViewText(const QString& text)
{
  viewText_ = text;
  modified = true;
}

void TDescPrintModel::Open(const QString& description)
{
  QString formatted;
  try {
    // An empty description is not well-formed XML, so it lands in the catch and passes unchanged
    // to the check for a new one. Other text that cannot be parsed raises further down.
    formatted = FormatDescriptionText(description);
  } catch (const std::exception&) {
    formatted = description;
  }
  SetViewText(formatted);
  // The show step.
  const bool isNew = ViewText().trimmed().isEmpty();
  if (!isNew) {
    const std::unique_ptr<QorXmlNode> root = parseDescription(ViewText());
    // Only missing attributes are added; one that is present but empty keeps its value.
    for (const auto& [name, value] : completedRootAttributes())
      if (!root->hasAttribute(name))
        root->setAttribute(name, value);
    SetViewText(root->toString());
  } else {
    SetViewText(defaultDescription());
  }
  BuildListFromText(ViewText());
  // A new description is stored with every root setting written out; one
  // that was given keeps its root as loaded until a setting changes.
  if (isNew) {
    rootSettings_->ForgetLoadedStartTag();
    rootSettings_->PrepareRootTags();
  }
  RebuildText();
  // This must come last, because RebuildText sets the flag through SetViewText. Otherwise closing
  // a description just opened would ask about saving changes.
  modified = false;
}

void TDescPrintModel::BuildListFromText(const QString& text)
{
  std::unique_ptr<TWait> wait;
  if (window_) {
    wait = std::make_unique<TWait>(window_, 3);
    wait->show();
    wait->SetLabel(QStringLiteral("Генериране на списък с обекти..."));
  }
  // The element tables go before the items, since resetting the user tables' pointers needs the
  // items still in the list.
  RemoveElementTables();
  items_.clear();
  ListChanged();
  const std::unique_ptr<QorXmlNode> root = parseDescription(text);
  // The new settings replace the old ones only after loading has succeeded. The field categories
  // are chosen next, because they depend on these settings and the transposed tables filled below
  // need them.
  auto settings = std::make_unique<TPrintRootSettings>();
  settings->docKindsLoaded = DocKindsCanBeLoaded();
  settings->LoadFromNode(*root);
  settings->PrepareRootTags();
  rootSettings_ = std::move(settings);
  ChooseFieldCategories();
  for (int i = 0; i < root->childCount(); ++i) {
    const QorXmlNode& node = *root->child(i);
    // Text templates and additional parameters are no list items. They are kept as text, and
    // ListText writes them after the items wherever they stood before.
    if (node.isElement() && node.localName() == QLatin1String("TextTemplates")) {
      textTemplatesXML_ = node.toString();
    } else if (node.isElement() && node.localName() == QLatin1String("AddParams")) {
      addParamsXML_ = node.toString();
      // The parameter fields are prepared before RefreshElementTables runs, as the element tables
      // are filled with params_ at hand. A failure is shown and the loading goes on.
      try {
        if (params_)
          PrepareAddParamFields(params_, addParamsXML_);
      } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("Възникнала е грешка при зареждане на допълнителни параметри!"),
                     QString::fromUtf8(e.what()));
      }
    } else {
      AddItem(node);
    }
  }
  RefreshElementTables();
  ListChanged();
}

void TDescPrintModel::AddItem(const QorXmlNode& node)
{
  if (std::unique_ptr<TDescElementItem> item = MakeItem(node))
    items_.push_back(std::move(item));
}

std::unique_ptr<TDescElementItem> TDescPrintModel::MakeItem(const QorXmlNode& node) const
{
  int typeIdx = 0;
  if (node.isElement()) {
    // toInt gives 0 for a missing or non-numeric index, so such an element yields no item. 0 is
    // left to comments, which keep it as their typeIdx.
    typeIdx = node.attribute(QStringLiteral("ObjectTypeIdx")).trimmed().toInt();
    if (typeIdx <= 0)
      return nullptr;
  } else if (!node.isComment()) {
    return nullptr;
  }
  auto item = std::make_unique<TDescElementItem>();
  item->typeIdx = typeIdx;
  item->typeName = node.isComment() ? QStringLiteral("Коментар") : DescElementTypeName(typeIdx);
  const QString objectName = node.isElement() ? node.attribute(QStringLiteral("ObjectName")) : QString();
  // The name falls back in steps: the object name, a comment's first line, the bookmark name for
  // kind 8, the kind's caption, and for an unknown kind the tag.
  if (!objectName.isEmpty())
    item->name = objectName;
  else if (node.isComment())
    item->name = node.text().section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
  else if (typeIdx == 8)
    item->name = node.attribute(QStringLiteral("NameBookMark"));
  else if (!item->typeName.isEmpty())
    item->name = item->typeName;
  else
    item->name = node.localName();
  if (node.isComment()) {
    item->imageIndex = DescCommentImage;
    item->held = std::make_unique<TDescTextHolder>(nodeText(node));
    return item;
  }
  // The kind is the ObjectTypeIdx, as the engine reads it; the tag name is
  // only kept. An element of a kind the designer has no dialog for is kept
  // as written.
  item->held = heldObjectFor(typeIdx, nodeText(node));
  for (const TDescElementKind& kind : DescElementKinds())
    if (kind.typeIdx == typeIdx)
      item->imageIndex = kind.imageIndex;
  return item;
}

bool TDescPrintModel::DefinesTable(int typeIdx)
{
  return typeIdx == 11 || typeIdx == 14 || typeIdx == 15 || typeIdx == 16;
}

int TDescPrintModel::InsertionRow(const QList<int>& selected) const
{
  if (selected.isEmpty())
    return static_cast<int>(items_.size());
  // The new row goes below the topmost selected one: for rows 4 and 2 the result is 3. The upper
  // bound covers a selection reaching past the end of the list.
  return std::min(*std::min_element(selected.cbegin(), selected.cend()) + 1, static_cast<int>(items_.size()));
}

int TDescPrintModel::InsertElementText(int row, const QString& text, const QString& typeName)
{
  std::unique_ptr<QorXmlNode> node;
  const QString trimmed = text.trimmed();
  // A comment alone is not a well-formed document, so it cannot go through the parser. The 7
  // characters taken off are the 4 of the opening mark and the 3 of the closing one: a text of 10
  // characters leaves 3.
  if (trimmed.startsWith(QLatin1String("<!--")) && trimmed.endsWith(QLatin1String("-->")))
    node = QorXmlNode::createComment(trimmed.mid(4, trimmed.size() - 7));
  else
    node = parseDescription(text);
  std::unique_ptr<TDescElementItem> item = MakeItem(*node);
  if (!item)
    return -1;
  if (!typeName.isEmpty())
    item->typeName = typeName;
  row = std::clamp(row, 0, static_cast<int>(items_.size()));
  // The kind is read before the item is moved into the list, after which item is null.
  const bool tables = DefinesTable(item->typeIdx);
  items_.insert(items_.begin() + row, std::move(item));
  if (tables)
    RefreshElementTables();
  ListChanged();
  return row;
}

QString TDescPrintModel::ElementTextAt(int row) const
{
  const auto& item = items_.at(static_cast<std::size_t>(row));
  return item->held ? item->held->ElementText() : QString();
}

void TDescPrintModel::ReplaceElementText(int row, const QString& text)
{
  // The new item goes in at row and pushes the old one to row + 1, where it is erased. If the new
  // text raises or gives no item, the old element is still in place. The type caption is carried
  // over, but the name is taken from the new text.
  const QString typeName = items_.at(static_cast<std::size_t>(row))->typeName;
  const int inserted = InsertElementText(row, text, typeName);
  if (inserted < 0)
    return;
  // The old item's kind is read before it is erased. A second refresh is needed when it defined a
  // table, because during the insertion both items were in the list.
  const bool tables = DefinesTable(items_.at(static_cast<std::size_t>(row + 1))->typeIdx);
  items_.erase(items_.begin() + row + 1);
  if (tables)
    RefreshElementTables();
  ListChanged();
}

void TDescPrintModel::SetItemName(int row, const QString& name)
{
  // Only the list shows this name; the element's text is not touched, so parsing the text again
  // derives the name anew.
  items_.at(static_cast<std::size_t>(row))->name = name;
  ListChanged();
}

void TDescPrintModel::DeleteItems(QList<int> rows)
{
  std::sort(rows.begin(), rows.end());
  // Duplicates must go, or the second erase of a row would hit its neighbour. Deleting from the
  // bottom up keeps the smaller row numbers right: for rows 1 and 3, row 3 goes first.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  bool tables = false;
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
    if (*it < 0 || *it >= static_cast<int>(items_.size()))
      continue;
    tables = tables || DefinesTable(items_.at(static_cast<std::size_t>(*it))->typeIdx);
    items_.erase(items_.begin() + *it);
  }
  if (tables)
    RefreshElementTables();
  ListChanged();
  RebuildText();
}

// Returns the new rows of the moved items. For A B C D E with rows 1 and 3 moved before row 4,
// rest is A C E, restBefore counts A and C as 2, the list becomes A C B D E and the result is 2
// and 3. A target outside the list means its end.
QList<int> TDescPrintModel::MoveItems(QList<int> rows, int beforeRow)
{
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  const int count = static_cast<int>(items_.size());
  if (beforeRow < 0 || beforeRow > count)
    beforeRow = count;
  // A target that is itself being moved cannot mark the place, so the next row that stays is used.
  while (beforeRow < count && rows.contains(beforeRow))
    ++beforeRow;
  std::vector<std::unique_ptr<TDescElementItem>> moved;
  std::vector<std::unique_ptr<TDescElementItem>> rest;
  int restBefore = 0;
  for (int i = 0; i < count; ++i) {
    if (rows.contains(i)) {
      moved.push_back(std::move(items_[static_cast<std::size_t>(i)]));
    } else {
      if (i < beforeRow)
        ++restBefore;
      rest.push_back(std::move(items_[static_cast<std::size_t>(i)]));
    }
  }
  items_.clear();
  QList<int> result;
  for (int i = 0; i < static_cast<int>(rest.size()); ++i) {
    if (i == restBefore)
      for (auto& item : moved) {
        result << static_cast<int>(items_.size());
        items_.push_back(std::move(item));
      }
    items_.push_back(std::move(rest[static_cast<std::size_t>(i)]));
  }
  // For a drop at the end, or when all items move, the loop above never reaches restBefore and the
  // moved items are appended here.
  if (restBefore >= static_cast<int>(rest.size()))
    for (auto& item : moved) {
      if (!item)
        continue;
      result << static_cast<int>(items_.size());
      items_.push_back(std::move(item));
    }
  ListChanged();
  RebuildText();
  return result;
}

QString TDescPrintModel::CopyElements(const QList<int>& rows) const
{
  QList<int> ordered = rows;
  // The copies follow the list order, not the order in which the rows were selected.
  std::sort(ordered.begin(), ordered.end());
  QorXmlNode root(QStringLiteral("BlankCopiedElements"));
  for (const int row : ordered)
    root.appendChild(parseDescription(ElementTextAt(row)));
  return root.toString();
}

QList<int> TDescPrintModel::PasteElements(const QString& clipboard, int row)
{
  QList<int> added;
  if (!clipboard.startsWith(QLatin1String("<BlankCopiedElements>")))
    return added;
  const std::unique_ptr<QorXmlNode> root = parseDescription(clipboard);
  for (int i = 0; i < root->childCount(); ++i) {
    const QorXmlNode& node = *root->child(i);
    const int inserted = InsertElementText(row, nodeText(node));
    if (inserted >= 0) {
      added << inserted;
      // The next element goes below the one just inserted: three elements pasted at row 2 land in
      // 2, 3 and 4. A node that gives no item does not move the row.
      row = inserted + 1;
    }
  }
  if (!added.isEmpty())
    RebuildText();
  return added;
}

bool TDescPrintModel::CanPreview(int row) const
{
  if (row < 0 || row >= static_cast<int>(items_.size()))
    return false;
  const int typeIdx = items_.at(static_cast<std::size_t>(row))->typeIdx;
  return typeIdx != 0 && typeIdx != 4 && typeIdx != 5 && typeIdx != 7 && typeIdx != 8 && typeIdx != 10;
}

QString TDescPrintModel::PreviewDescription(int row) const
{
  QString element;
  if (row >= 0 && row < static_cast<int>(items_.size())) {
    const int typeIdx = items_.at(static_cast<std::size_t>(row))->typeIdx;
    // The kinds left out here give a description with the root tags alone, even where CanPreview
    // accepts them, as it does for 11.
    if (typeIdx == 1 || typeIdx == 2 || typeIdx == 3 || typeIdx == 6 || typeIdx == 9 || typeIdx == 12)
      element = ElementTextAt(row);
  }
  return rootSettings_->StartTag + element + rootSettings_->EndTag;
}

QString TDescPrintModel::ListText() const
{
  QString text = rootSettings_->StartTag;
  for (const auto& item : items_)
    if (item->held)
      text += item->held->ElementText();
  return text + textTemplatesXML_ + addParamsXML_ + rootSettings_->EndTag;
}

void TDescPrintModel::RebuildText()
{
  // The view is overwritten from the list, so text edited by hand is lost unless BuildListFromText
  // has taken it in before.
  const QString text = ListText();
  try {
    SetViewText(FormatDescriptionText(text));
  } catch (const std::exception&) {
    // Never an empty view that closing with Yes would store.
    SetViewText(text);
  }
}

bool TDescPrintModel::Store()
{
  if (handEdited)
    BuildListFromText(ViewText());
  RebuildText();
  // The flags are cleared only when the callback accepts the text. After a refusal, or without a
  // callback, the model still counts as changed.
  if (saveCallback_ && saveCallback_(ViewText())) {
    modified = false;
    handEdited = false;
    return true;
  }
  return false;
}

void TDescPrintModel::RefreshListFromText()
{
  if (handEdited)
    BuildListFromText(ViewText());
  // Cleared after the parse, so a text that raises stays marked as edited by hand.
  handEdited = false;
}

bool TDescPrintModel::CloseQuery()
{
  if (!modified)
    return true;
  // True lets the window close. No drops the changes, Yes passes on the view text as it stands,
  // without the rebuild Store makes, and closes only if the callback accepts it.
  const int answer = MessageDlgQor(QStringLiteral("Желаете ли да запишете направените промени?"), mtConfirmation,
                                   mbYes | mbNo | mbCancel, 0, mrCancel);
  if (answer == mrNo)
    return true;
  if (answer == mrYes)
    return saveCallback_ && saveCallback_(ViewText());
  return false;
}

QStringList TDescPrintModel::NamedTableNames() const
{
  QStringList names;
  for (const auto& [name, table] : namedTables_)
    names << name;
  return names;
}

void TDescPrintModel::SetAddParamsXML(const QString& text)
{
  // The text is replaced before the fields are prepared, and an error from that step goes to the
  // caller, unlike in BuildListFromText.
  addParamsXML_ = text;
  if (params_)
    PrepareAddParamFields(params_, addParamsXML_);
}

void TDescPrintModel::ChooseFieldCategories()
{
  // The incoming categories are kept in their own member, so that switching the source to 1 and
  // back restores them.
  fieldCategoriesXML_ =
      rootSettings_->sourceFieldCategories == 1 ? ExpPrepareFieldCategoriesXML() : incomingFieldCategories_;
}

DataSet* TDescPrintModel::NamedTable(const QString& name)
{
  // Letter case is ignored and the first match wins, so a table of the caller comes before an
  // element table of that name.
  for (const auto& [tableName, table] : namedTables_)
    if (tableName.compare(name, Qt::CaseInsensitive) == 0)
      return table;
  return nullptr;
}

TDesignerOrientation TDescPrintModel::Orientation()
{
  switch (rootSettings_->orientation) {
  case 0:
    return TDesignerOrientation::Portrait;
  case 1:
    return TDesignerOrientation::Landscape;
  default:
    return TDesignerOrientation::None;
  }
}
