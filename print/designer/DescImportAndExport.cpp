/*
 * Carries a print description from one installation to another and renames its references to fit
 * the local data sets. The export scans the text for local names and writes those it finds beside
 * the description. The import reads them back, pairs them with local names where it can, lets the
 * user complete the pairs, and turns the matched ones into rules applied over the parsed tree. The
 * entry list passes through these steps, and its order decides which rule wins for equal names.
 */
#include "DescImportAndExport.h"

#include "DataSet.h"
#include "DataSetField.h"
#include "QorException.h"
#include "QorXmlNode.h"
#include "SetMissingFieldsU.h"

#include <algorithm>

namespace Internal::DescImportAndExportImpl {

// Comments are kept because the renaming works inside them too and the result is written back from
// this tree; without Keep they would be missing from the imported description.
std::unique_ptr<QorXmlNode> parseText(const QString& text)
{
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(text.toUtf8(), &error, QorXmlNode::Comments::Keep);
  if (!root)
    throw EQorException(error);
  return root;
}

// upperText must already be in upper case, since only the name is converted here. A name inside a
// longer word counts: NAME is found in FIRSTNAME. An empty name is rejected because contains would
// find it in any text.
bool isUsed(const QString& upperText, const QString& name)
{
  return !name.isEmpty() && upperText.contains(name.toUpper());
}

void appendUsedFields(QorXmlNode& parent, const QString& elementName, DataSet* dataSet, const QString& upperText)
{
  // A named table may come without a data set; its element then stays in the document with no
  // fields.
  if (!dataSet)
    return;
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const Field* field = dataSet->field(i);
    if (!isUsed(upperText, field->fieldName()))
      continue;
    QorXmlNode* node = parent.appendElement(elementName);
    node->setAttribute(QStringLiteral("FieldName"), field->fieldName());
    node->setAttribute(QStringLiteral("DisplayLabel"), field->displayLabel());
  }
}

bool isId(const QString& name)
{
  return name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
}

// Rules a to d: the field of that name with the same label, the first field
// with the label, the field of that name, else none.
void matchField(TTransferEntry& entry, DataSet* dataSet)
{
  entry.newFieldName.clear();
  entry.newDisplayLabel.clear();
  if (!dataSet)
    return;
  const Field* byName = nullptr;
  const Field* byLabel = nullptr;
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const Field* field = dataSet->field(i);
    if (!byName && field->fieldName().compare(entry.fieldName, Qt::CaseInsensitive) == 0)
      byName = field;
    if (!byLabel && field->displayLabel() == entry.displayLabel)
      byLabel = field;
  }
  // A label outranks a name unless the field found by name has both. For a transferred NAME
  // labelled Client, with local fields NAME labelled City and TITLE labelled Client, TITLE is
  // chosen through byLabel. Names compare without letter case, labels exactly.
  const Field* chosen = byName && byName->displayLabel() == entry.displayLabel ? byName : byLabel ? byLabel : byName;
  if (chosen) {
    entry.newFieldName = chosen->fieldName();
    entry.newDisplayLabel = chosen->displayLabel();
  }
}

struct Rule {
  QString from;
  QString to;
};

// Positions outside the text count as no word character, so a name at either edge can match. An
// underscore is none either: NAME is found in FIRST_NAME.
bool isWordChar(const QString& text, qsizetype at)
{
  return at >= 0 && at < text.size() && text.at(at).isLetterOrNumber();
}

// Replaces the names of rules (longest first) where no letter or digit
// touches them (or where prefix stands right before them), and the quoted
// table names, in one pass: a replaced piece is not looked at again.
QString replaceNames(const QString& text, const std::vector<Rule>& fields, const std::vector<Rule>& quotedTables,
                     const QStringList& prefixes)
{
  QString result;
  qsizetype i = 0;
  while (i < text.size()) {
    bool replaced = false;
    for (const Rule& table : quotedTables) {
      if (text.mid(i, table.from.size()).compare(table.from, Qt::CaseInsensitive) == 0) {
        result += table.to;
        i += table.from.size();
        replaced = true;
        break;
      }
    }
    if (replaced)
      continue;
    if (!isWordChar(text, i - 1) || !prefixes.isEmpty()) {
      bool startAllowed = !isWordChar(text, i - 1);
      if (!startAllowed) {
        // With prefix D1 and field SUM, the S in D1SUM follows a digit, but D1 stands right before
        // it and nothing touches D1, so the field may start here. In AD1SUM it may not.
        for (const QString& prefix : prefixes) {
          const qsizetype from = i - prefix.size();
          if (from >= 0 && text.mid(from, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0 &&
              !isWordChar(text, from - 1)) {
            startAllowed = true;
            break;
          }
        }
      }
      if (startAllowed) {
        for (const Rule& field : fields) {
          if (text.mid(i, field.from.size()).compare(field.from, Qt::CaseInsensitive) == 0 &&
              !isWordChar(text, i + field.from.size())) {
            result += field.to;
            i += field.from.size();
            replaced = true;
            break;
          }
        }
      }
    }
    if (!replaced) {
      result += text.at(i);
      ++i;
    }
  }
  return result;
}

// A field rule does not tell where its name came from, so one name has one replacement across
// master fields, parameters and detail fields; with duplicates the first rule wins.
struct Renamer {
  std::vector<Rule> fields;
  std::vector<Rule> tables;       // bare names, whole attribute values
  std::vector<Rule> quotedTables; // in double quotes, inside texts

  // An empty result means no rule, which works because Rename admits only entries with a non-empty
  // new name.
  QString ruleFor(const std::vector<Rule>& rules, const QString& name) const
  {
    for (const Rule& rule : rules)
      if (rule.from.compare(name, Qt::CaseInsensitive) == 0)
        return rule.to;
    return QString();
  }

  QString value(const QString& text, const QStringList& prefixes) const
  {
    const QString table = ruleFor(tables, text);
    if (!table.isEmpty())
      return table;
    return replaceNames(text, fields, quotedTables, prefixes);
  }

  // prefixes is taken by value, so a detail blank's prefix reaches its own attributes and
  // descendants but not its siblings. inReport is false for an outer UserTable element itself and
  // true for what lies below it.
  void walk(QorXmlNode& node, QStringList prefixes, bool inReport) const
  {
    if (node.kind() != QorXmlNode::Kind::Element) {
      node.setText(replaceNames(node.text(), fields, quotedTables, prefixes));
      return;
    }
    if (node.localName() == QLatin1String("DetailBlank")) {
      const QString prefix = node.attribute(QStringLiteral("Prefix"));
      if (!prefix.isEmpty())
        prefixes << prefix;
    }
    if (inReport) {
      const QString renamed = ruleFor(fields, node.name());
      if (!renamed.isEmpty())
        node.setName(renamed);
    }
    QList<std::pair<QString, QString>> attributes = node.attributes();
    // The attributes are removed together before being set again because renames may cross. With A
    // renamed to B and B to A, changing them one at a time would overwrite a value not yet
    // handled.
    for (const auto& [name, attributeValue] : attributes)
      node.removeAttribute(name);
    for (auto& [name, attributeValue] : attributes) {
      QString newName = inReport ? ruleFor(fields, name) : QString();
      node.setAttribute(newName.isEmpty() ? name : newName, value(attributeValue, prefixes));
    }
    const bool childrenInReport = inReport || node.localName() == QLatin1String("UserTable");
    for (int i = 0; i < node.childCount(); ++i)
      walk(*node.child(i), prefixes, childrenInReport);
  }
};

} // namespace Internal::DescImportAndExportImpl

using namespace Internal::DescImportAndExportImpl;

QString TTransferEntry::TypeName() const
{
  switch (typeId) {
  case tetMasterField:
    return QStringLiteral("Поле от основна таблица");
  case tetParameter:
    return QStringLiteral("Параметър");
  case tetDetailTable:
    return QStringLiteral("Детайлна таблица");
  case tetDetailField:
    return QStringLiteral("Поле от детайлна таблица");
  default:
    return QString();
  }
}

QColor TransferEntryColour(const TTransferEntry& entry)
{
  if (!entry.Matched())
    return QColor(Qt::red);
  if (entry.newFieldName != entry.fieldName || entry.newDisplayLabel != entry.displayLabel)
    return QColor(Qt::yellow);
  return QColor();
}

void ApplyTransferTableChoice(std::vector<TTransferEntry>& entries, int tableRow,
                              const std::vector<TTransferChoice>& choices)
{
  // tableRow must be the row of a table entry; at raises for a row outside the list. The reference
  // stays good through the loop because only detail field entries are written and none are added.
  const TTransferEntry& table = entries.at(static_cast<std::size_t>(tableRow));
  for (TTransferEntry& entry : entries) {
    if (entry.typeId != tetDetailField || entry.detailName != table.fieldName)
      continue;
    entry.newDetailName = table.newFieldName;
    // The old match belonged to the previous table, so it is dropped before the search. Only the
    // name is compared here, not the label as in matchField.
    entry.newFieldName.clear();
    entry.newDisplayLabel.clear();
    if (table.newFieldName.isEmpty())
      continue;
    for (const TTransferChoice& choice : choices) {
      if (choice.typeId == tetDetailField && choice.detailName == table.newFieldName &&
          choice.name.compare(entry.fieldName, Qt::CaseInsensitive) == 0) {
        entry.newFieldName = choice.name;
        entry.newDisplayLabel = choice.dispName;
        break;
      }
    }
  }
}

TDescImportAndExport::TDescImportAndExport(DataSet* master, DataSet* params, QString text, TNamedTables namedTables)
    : master_(master), params_(params), text_(std::move(text)), namedTables_(std::move(namedTables))
{
}

QString TDescImportAndExport::GetDescForExport() const
{
  if (text_.trimmed().isEmpty() || !master_ || !params_)
    return QString();
  const std::unique_ptr<QorXmlNode> print = parseText(text_);
  const QString upperText = text_.toUpper();
  QorXmlNode root(QStringLiteral("BlankDescription"));
  QorXmlNode* recognition = root.appendElement(QStringLiteral("RecognitionInfo"));
  root.appendChild(print->clone());
  appendUsedFields(*recognition->appendElement(QStringLiteral("MasterFields")), QStringLiteral("MasterField"), master_,
                   upperText);
  appendUsedFields(*recognition->appendElement(QStringLiteral("Parameters")), QStringLiteral("Parameter"), params_,
                   upperText);
  QorXmlNode* details = recognition->appendElement(QStringLiteral("DetailDSets"));
  for (const auto& [name, table] : namedTables_) {
    // The quotes are part of the search: Orders counts when it fills a whole attribute value in
    // double quotes, but not as a piece of OrdersOld.
    if (!isUsed(upperText, QLatin1Char('"') + name + QLatin1Char('"')))
      continue;
    QorXmlNode* detail = details->appendElement(QStringLiteral("DetailDSet"));
    detail->setAttribute(QStringLiteral("DetailName"), name);
    appendUsedFields(*detail, QStringLiteral("DetailField"), table, upperText);
  }
  return root.toString() + QStringLiteral("\r\n");
}

std::vector<TTransferEntry> TDescImportAndExport::BuildEntries(const QorXmlNode& recognition) const
{
  std::vector<TTransferEntry> entries;
  const auto addFields = [&](const QorXmlNode* parent, const QString& name, int typeId, DataSet* dataSet,
                             const QString& detailName, const QString& newDetailName) {
    if (!parent)
      return;
    for (const QorXmlNode* node : parent->childElements()) {
      if (node->localName() != name || isId(node->attribute(QStringLiteral("FieldName"))))
        continue;
      TTransferEntry entry;
      entry.typeId = typeId;
      entry.fieldName = node->attribute(QStringLiteral("FieldName"));
      entry.displayLabel = node->attribute(QStringLiteral("DisplayLabel"));
      entry.detailName = detailName;
      entry.newDetailName = newDetailName;
      // A detail field is matched only when its table was found; otherwise it stays unmatched
      // until a local table is chosen for it.
      if (typeId != tetDetailField || !newDetailName.isEmpty())
        matchField(entry, dataSet);
      entries.push_back(entry);
    }
  };
  addFields(recognition.firstChildElement(QStringLiteral("MasterFields")), QStringLiteral("MasterField"),
            tetMasterField, master_, QString(), QString());
  addFields(recognition.firstChildElement(QStringLiteral("Parameters")), QStringLiteral("Parameter"), tetParameter,
            params_, QString(), QString());
  if (const QorXmlNode* details = recognition.firstChildElement(QStringLiteral("DetailDSets"))) {
    for (const QorXmlNode* detail : details->childElements()) {
      const QString name = detail->attribute(QStringLiteral("DetailName"));
      if (detail->localName() != QLatin1String("DetailDSet") || isId(name))
        continue;
      TTransferEntry entry;
      entry.typeId = tetDetailTable;
      entry.fieldName = name;
      entry.displayLabel = name;
      DataSet* local = nullptr;
      bool found = false;
      // Table names compare exactly, letter case included. found is kept apart from local because
      // a named table can have a null data set: the table then matches while its fields do not.
      for (const auto& [tableName, table] : namedTables_) {
        if (tableName == name) {
          local = table;
          found = true;
          break;
        }
      }
      if (found) {
        entry.newFieldName = name;
        entry.newDisplayLabel = name;
      }
      entries.push_back(entry);
      addFields(detail, QStringLiteral("DetailField"), tetDetailField, local, name, found ? name : QString());
    }
  }
  return entries;
}

std::vector<TTransferChoice> TDescImportAndExport::Choices() const
{
  std::vector<TTransferChoice> choices;
  const auto addFields = [&](DataSet* dataSet, int typeId, const QString& detailName) {
    if (!dataSet)
      return;
    for (int i = 0; i < dataSet->fieldCount(); ++i)
      choices.push_back({typeId, detailName, dataSet->field(i)->fieldName(), dataSet->field(i)->displayLabel()});
  };
  addFields(master_, tetMasterField, QString());
  addFields(params_, tetParameter, QString());
  for (const auto& [name, table] : namedTables_) {
    choices.push_back({tetDetailTable, QString(), name, name});
    addFields(table, tetDetailField, name);
  }
  return choices;
}

QString TDescImportAndExport::Rename(const QString& printText, const std::vector<TTransferEntry>& entries)
{
  // Unmatched entries give no rule, so their references stay as written. An empty transferred name
  // must not get through: in replaceNames it could match without moving the position forward, and
  // the loop would not end.
  std::vector<const TTransferEntry*> ordered;
  for (const TTransferEntry& entry : entries)
    if (entry.Matched() && !entry.fieldName.isEmpty())
      ordered.push_back(&entry);
  // A shorter name can match at the start of a longer one when an underscore follows. With NAME to
  // TITLE and NAME_EN to LATIN, trying NAME first would turn NAME_EN into TITLE_EN. The sort is
  // stable so that, for equal names, the entry listed first gives the rule.
  std::stable_sort(ordered.begin(), ordered.end(), [](const TTransferEntry* a, const TTransferEntry* b) {
    return a->fieldName.size() > b->fieldName.size();
  });
  Renamer renamer;
  for (const TTransferEntry* entry : ordered) {
    if (entry->typeId == tetDetailTable) {
      renamer.tables.push_back({entry->fieldName, entry->newFieldName});
      renamer.quotedTables.push_back(
          {QLatin1Char('"') + entry->fieldName + QLatin1Char('"'), QLatin1Char('"') + entry->newFieldName + QLatin1Char('"')});
    } else {
      renamer.fields.push_back({entry->fieldName, entry->newFieldName});
    }
  }
  const std::unique_ptr<QorXmlNode> root = parseText(printText);
  renamer.walk(*root, {}, false);
  return root->toString();
}

QString TDescImportAndExport::GetDescForImport()
{
  const std::unique_ptr<QorXmlNode> root = parseText(text_);
  if (root->localName() != QLatin1String("BlankDescription"))
    return QString();
  const QorXmlNode* print = root->firstChildElement(QStringLiteral("Print"));
  if (!print)
    return QString();
  const QString printText = print->toString();
  const QorXmlNode* recognition = root->firstChildElement(QStringLiteral("RecognitionInfo"));
  if (!recognition)
    return printText;
  std::vector<TTransferEntry> entries = BuildEntries(*recognition);
  if (entries.empty())
    return printText;
  const std::vector<TTransferChoice> choices = Choices();
  // The dialog or its replacement changes entries in place, and it is called even when each entry
  // is already matched.
  const bool confirmed = askMissing ? askMissing(entries, choices) : TSetMissingFields::Ask(entries, choices);
  if (!confirmed)
    return printText;
  return Rename(printText, entries);
}
