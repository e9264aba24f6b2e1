#include "DescPrintModel.h"

#include "AddParams.h"
#include "ExportFuncU.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "LayoutElements.h"
#include "PageAndValueElements.h"
#include "PrintValues.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "TabsElement.h"
#include "TextBoxElement.h"
#include "WaitU.h"

#include <QRegularExpression>

namespace Internal::DescPrintModelImpl {

bool isUserTable(const QorXmlNode* node)
{
  for (; node; node = node->parent())
    if (node->isElement() && node->attribute(QStringLiteral("ObjectTypeIdx")).trimmed() == QLatin1String("11"))
      return true;
  return false;
}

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
    lines << inner + (isUserTable(&node) ? text : ReplaceXMLReservedCharacters(text));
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

// The held object of an element whose designer class loads and writes it:
// the element written again by the class.
template <class Element> class ElementHolder : public TDescHeldObject {
public:
  QString ElementText() const override { return element.ToXML(); }
  Element element;
};

template <class Element> std::unique_ptr<TDescHeldObject> loadedElement(const QString& text)
{
  auto holder = std::make_unique<ElementHolder<Element>>();
  if (!holder->element.LoadFromXML(text))
    return nullptr;
  return holder;
}

// A user table: the engine's object writes the element and fills the table
// the element defines.
class UserTableHolder : public TDescHeldObject {
public:
  QString ElementText() const override { return table.SaveToXML(); }
  TUserTable table;
};

// The held object of an element kind; an element its class cannot load, and
// the kinds without a class here, keep their text as loaded, so no element of
// a description is lost.
std::unique_ptr<TDescHeldObject> heldObjectFor(int typeIdx, const QString& text)
{
  std::unique_ptr<TDescHeldObject> held;
  try {
    switch (typeIdx) {
    case 1:
      held = loadedElement<TTextBoxElement>(text);
      break;
    case 2:
      held = loadedElement<TTabsElement>(text);
      break;
    case 5:
      held = loadedElement<TNewPageElement>(text);
      break;
    case 6:
      held = loadedElement<TImageElement>(text);
      break;
    case 9:
      held = loadedElement<TShapeElement>(text);
      break;
    case 10:
      held = loadedElement<TNewValueElement>(text);
      break;
    case 11: {
      auto userTable = std::make_unique<UserTableHolder>();
      userTable->table.LoadFromXML(text);
      held = std::move(userTable);
      break;
    }
    default:
      break;
    }
  } catch (const std::exception&) {
    held.reset();
  }
  if (!held)
    held = std::make_unique<TDescTextHolder>(text);
  return held;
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

QString FormatDescriptionText(const QString& text)
{
  const std::unique_ptr<QorXmlNode> root = parseDescription(text);
  QStringList lines;
  formatNode(*root, 0, lines);
  return lines.join(QLatin1Char('\n'));
}

const QList<TDescElementKind>& DescElementKinds()
{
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
  RemoveElementTables();
}

void TDescPrintModel::RemoveElementTables()
{
  while (namedTables_.size() > ownTableCount_)
    namedTables_.removeLast();
  for (const auto& item : items_)
    if (auto* userTable = dynamic_cast<UserTableHolder*>(item->held.get()))
      userTable->table.dataSet = nullptr;
  elementTables_.clear();
}

void TDescPrintModel::RefreshElementTables()
{
  RemoveElementTables();
  for (const auto& item : items_) {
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

void TDescPrintModel::ReadAddParams(const QString& addParams)
{
  if (addParams.isEmpty())
    return;
  try {
    QString error;
    const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(addParams, &error);
    if (!root)
      throw EQorException(error);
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

void TDescPrintModel::SetViewText(const QString& text)
{
  viewText_ = text;
  modified = true;
}

void TDescPrintModel::Open(const QString& description)
{
  QString formatted;
  try {
    formatted = FormatDescriptionText(description);
  } catch (const std::exception&) {
    formatted = description;
  }
  SetViewText(formatted);
  // The show step.
  if (!ViewText().trimmed().isEmpty()) {
    const std::unique_ptr<QorXmlNode> root = parseDescription(ViewText());
    for (const auto& [name, value] : completedRootAttributes())
      if (!root->hasAttribute(name))
        root->setAttribute(name, value);
    SetViewText(root->toString());
  } else {
    SetViewText(defaultDescription());
  }
  BuildListFromText(ViewText());
  RebuildText();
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
  RemoveElementTables();
  items_.clear();
  ListChanged();
  const std::unique_ptr<QorXmlNode> root = parseDescription(text);
  auto settings = std::make_unique<TPrintRootSettings>();
  settings->LoadFromNode(*root);
  settings->PrepareRootTags();
  rootSettings_ = std::move(settings);
  fieldCategoriesXML_ =
      rootSettings_->sourceFieldCategories == 1 ? ExpPrepareFieldCategoriesXML() : incomingFieldCategories_;
  for (int i = 0; i < root->childCount(); ++i) {
    const QorXmlNode& node = *root->child(i);
    if (node.isElement() && node.localName() == QLatin1String("TextTemplates")) {
      textTemplatesXML_ = node.toString();
    } else if (node.isElement() && node.localName() == QLatin1String("AddParams")) {
      addParamsXML_ = node.toString();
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
  int typeIdx = 0;
  if (node.isElement()) {
    typeIdx = node.attribute(QStringLiteral("ObjectTypeIdx")).trimmed().toInt();
    if (typeIdx <= 0)
      return;
  } else if (!node.isComment()) {
    return;
  }
  auto item = std::make_unique<TDescElementItem>();
  item->typeIdx = typeIdx;
  item->nodeName = node.isComment() ? QString() : node.localName();
  item->typeName = node.isComment() ? QStringLiteral("Коментар") : DescElementTypeName(typeIdx);
  const QString objectName = node.isElement() ? node.attribute(QStringLiteral("ObjectName")) : QString();
  if (!objectName.isEmpty())
    item->name = objectName;
  else if (node.isComment())
    item->name = node.text().section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
  else if (typeIdx == 8)
    item->name = node.attribute(QStringLiteral("NameBookMark"));
  else
    item->name = item->typeName;
  if (node.isComment()) {
    item->imageIndex = DescCommentImage;
    item->held = std::make_unique<TDescTextHolder>(nodeText(node));
  } else {
    for (const TDescElementKind& kind : DescElementKinds()) {
      if (kind.element == item->nodeName) {
        item->imageIndex = kind.imageIndex;
        item->held = heldObjectFor(kind.typeIdx, nodeText(node));
        break;
      }
    }
  }
  items_.push_back(std::move(item));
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
  handEdited = false;
}

bool TDescPrintModel::CloseQuery()
{
  if (!modified)
    return true;
  const int answer = MessageDlgQor(QStringLiteral("Желаете ли да запишете направените промени?"), mtConfirmation,
                                   mbYes | mbNo | mbCancel, 0, mrCancel);
  if (answer == mrNo)
    return true;
  if (answer == mrYes)
    return saveCallback_ && saveCallback_(ViewText());
  return false;
}

DataSet* TDescPrintModel::NamedTable(const QString& name)
{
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
