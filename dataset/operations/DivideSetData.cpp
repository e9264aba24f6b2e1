/*
 * Holds the settings of a Divide step, converts them from and to XML, and carries out the split.
 * LoadFromXML fills the public settings; FillTables calls PrepareTables to build an empty master
 * and its detail tables, then sorts the source rows by the Group By fields and scans them once,
 * writing detail rows as it goes and a master row per finished group. The caller's output list
 * owns the tables, while tables_ keeps plain pointers into it with the master at index 0. The list
 * must therefore outlive each use of Master, Detail and NamedTables.
 */
#include "DivideSetData.h"

#include "DataSet.h"
#include "GroupAccumulator.h"
#include "GroupSetData.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QRegularExpression>

#include <optional>

namespace Internal::DivideSetDataImpl {

const QString LinkBase = QStringLiteral("ID_DIVIDE");

// A Boolean attribute: the words True and False in any letter case; missing
// or anything else gives the default.
bool settingsFlag(const QorXmlNode& node, const QString& name, bool defaultValue)
{
  const QString text = node.attribute(name).trimmed();
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  return defaultValue;
}

// Blank lines are dropped and the rest trimmed, so "a=Sum\r\n\r\n b=Max" gives "a=Sum" and
// "b=Max". Version 1 detail tables take just the first line of the result, which is why an empty
// leading line must not count.
QStringList textLines(const QString& text)
{
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  QStringList lines;
  for (const QString& line : text.split(lineBreak))
    if (!line.trimmed().isEmpty())
      lines << line.trimmed();
  return lines;
}

// The sort of a split in place: case-sensitive like the group test;
// afterwards, also after an error, the table is back in its order of
// insertion and its case mode restored.
struct SplitSort {
  // The case mode is remembered here, so the guard has to exist before FillTables switches the
  // mode on.
  explicit SplitSort(DataSet& ds) : ds(ds), caseSensitive(ds.caseSensitiveSort()) {}
  ~SplitSort()
  {
    ds.setCaseSensitiveSort(caseSensitive);
    // The destructor may run while another exception is on its way to the caller; a second one
    // leaving it would end the program.
    try {
      ds.sortBy(QString());
    } catch (...) {
      // an unsorted order cannot fail on a table that was sortable a moment ago
    }
  }
  DataSet& ds;
  bool caseSensitive;
};

// Enables the controls of the tables again when the split ends.
struct ControlsOff {
  // Keeps a reference to the list, not a copy: the list must not change while the guard lives.
  explicit ControlsOff(const std::vector<MemDataSet*>& tables) : tables(tables)
  {
    for (MemDataSet* t : tables)
      t->disableControls();
  }
  ~ControlsOff()
  {
    for (MemDataSet* t : tables) {
      // An error in the middle of a row leaves its table in insert state. The half-filled row is
      // discarded before the controls come back.
      if (t->state() == DataSetState::Insert || t->state() == DataSetState::Edit)
        t->cancel();
      t->enableControls();
    }
  }
  const std::vector<MemDataSet*>& tables;
};

} // namespace Internal::DivideSetDataImpl

using namespace Internal::DivideSetDataImpl;

void MakeDetailBlankMaster(MemDataSet& pom)
{
  pom.addField(QStringLiteral("Pom"), FieldType::Integer);
  pom.open();
  pom.append();
  // Writes by position, so pom must arrive without fields of its own.
  pom.field(0)->setAsInteger(1);
  pom.post();
}

// With ID_DIVIDE and ID_DIVIDE_1 both present in the source, the loop tries _1, finds it taken and
// settles on ID_DIVIDE_2. Without a source the plain name stays. Fields added to the source later
// are not considered.
TDivideSetData::TDivideSetData(DataSet* source, TDivideTables* output) : source_(source), output_(output)
{
  linkField_ = LinkBase;
  if (source_ && source_->findField(linkField_))
    for (int n = 1;; ++n) {
      linkField_ = LinkBase + QLatin1Char('_') + QString::number(n);
      if (!source_->findField(linkField_))
        break;
    }
}

TDivideSetData::~TDivideSetData() = default;

// When the parser returns no root, the members keep what they held. Rows are appended to
// blankTable without emptying it first, so a caller that loads repeatedly has to empty it. Export
// flags missing from the element load as true, although a new object starts with them false.
void TDivideSetData::LoadFromXML(const QString& settings, DataSet* blankTable)
{
  const std::unique_ptr<QorXmlNode> root = ParseOperationSettings(settings, QStringLiteral("Divide"));
  if (!root)
    return;
  const bool version2 = root->attribute(QStringLiteral("Version")).trimmed() == QLatin1String("2");
  DisplayName = root->attribute(QStringLiteral("DisplayName"));
  ID = SettingsInt(*root, QStringLiteral("ID"), 1);
  ExpBlank = settingsFlag(*root, QStringLiteral("ExpBlank"), true);
  ExpEditor = settingsFlag(*root, QStringLiteral("ExpEditor"), true);
  ExpExcel = settingsFlag(*root, QStringLiteral("ExpExcel"), true);
  ExpOpenOffice = settingsFlag(*root, QStringLiteral("ExpOpenOffice"), true);
  ExpHTML = settingsFlag(*root, QStringLiteral("ExpHTML"), true);
  // A missing kind prints through the blank; a text that is no number shows the window.
  TypeExit = root->hasAttribute(QStringLiteral("TypeExit")) ? SettingsInt(*root, QStringLiteral("TypeExit"), 0) : 1;
  NotModal = settingsFlag(*root, QStringLiteral("NotModal"), false);
  DenySort = settingsFlag(*root, QStringLiteral("DenySort"), false);
  AutoAgrFunc = settingsFlag(*root, QStringLiteral("AutoAgrFunc"), false);
  AutoAgrFuncSource = SettingsInt(*root, QStringLiteral("AutoAgrFuncSource"), 0);
  // The object can be loaded more than once, and the lists below are filled by appending.
  MasterLines.clear();
  Details.clear();
  BlankaText.clear();
  BlankListXML.clear();

  const QList<QorXmlNode*> children = root->childElements();
  // Both tables are found by position, so an element with a single child loads neither master
  // lines nor details.
  if (children.size() > 1) {
    if (children[0]->name() == QLatin1String("MasterTable")) {
      if (version2) {
        for (const QorXmlNode* line : children[0]->childElements())
          MasterLines << line->attribute(QStringLiteral("Text"));
      } else {
        MasterLines = textLines(children[0]->text());
      }
    }
    if (children[1]->name() == QLatin1String("DetailTables"))
      for (const QorXmlNode* table : children[1]->childElements()) {
        TDivideDetail detail{table->attribute(QStringLiteral("DisplayName")), {}};
        if (version2) {
          if (const QorXmlNode* line = table->firstChildElement())
            detail.Fields = line->attribute(QStringLiteral("Text"));
        } else {
          // value(0) gives an empty string when the text has no lines; such a detail table keeps
          // its title and an empty field list.
          detail.Fields = textLines(table->text()).value(0);
        }
        Details << detail;
      }
  }
  if (children.size() > 2 && children[2]->name() == QLatin1String("BLANKA_TEXT"))
    BlankaText = children[2]->text();

  const QorXmlNode* blanks = root->firstChildElement(QStringLiteral("BlankList"));
  if (!blanks)
    return;
  // Kept as text even when no blankTable is given, because the result window builds its menu
  // commands from it.
  BlankListXML = blanks->toString();
  if (!blankTable || !blankTable->active())
    return;
  Field* name = blankTable->fieldByName(QStringLiteral("Name"));
  Field* typeID = blankTable->fieldByName(QStringLiteral("TypeID"));
  Field* tableName = blankTable->fieldByName(QStringLiteral("TableName"));
  Field* description = blankTable->fieldByName(QStringLiteral("Description"));
  for (const QorXmlNode* blank : blanks->childElements()) {
    blankTable->append();
    name->setAsString(SettingsText(*blank, QStringLiteral("Name"), QStringLiteral("Бланка")));
    typeID->setAsInteger(SettingsInt(*blank, QStringLiteral("TypeID"), 1));
    tableName->setAsString(blank->attribute(QStringLiteral("TableName")));
    // The first child is stored as XML text, the form SaveToXML parses back into an element. A
    // blank without a child gets no description here.
    if (const QorXmlNode* print = blank->firstChildElement())
      description->setAsString(print->toString());
    blankTable->post();
  }
  blankTable->first();
}

QString TDivideSetData::SaveToXML(DataSet* blankTable) const
{
  QorXmlNode root(QStringLiteral("Divide"));
  root.setAttribute(QStringLiteral("OperationIdx"), QStringLiteral("5"));
  root.setAttribute(QStringLiteral("DisplayName"), DisplayName);
  root.setAttribute(QStringLiteral("ID"), ID);
  root.setAttribute(QStringLiteral("ExpBlank"), ExpBlank);
  root.setAttribute(QStringLiteral("ExpEditor"), ExpEditor);
  root.setAttribute(QStringLiteral("ExpExcel"), ExpExcel);
  root.setAttribute(QStringLiteral("ExpOpenOffice"), ExpOpenOffice);
  root.setAttribute(QStringLiteral("ExpHTML"), ExpHTML);
  root.setAttribute(QStringLiteral("TypeExit"), TypeExit);
  root.setAttribute(QStringLiteral("NotModal"), NotModal);
  root.setAttribute(QStringLiteral("DenySort"), DenySort);
  root.setAttribute(QStringLiteral("AutoAgrFunc"), AutoAgrFunc);
  root.setAttribute(QStringLiteral("AutoAgrFuncSource"), AutoAgrFuncSource);
  root.setAttribute(QStringLiteral("Version"), QStringLiteral("2"));
  // The order of the next three children is part of the format: LoadFromXML takes them by index 0,
  // 1 and 2. BlankList is looked up by name and so may follow them.
  QorXmlNode* master = root.appendElement(QStringLiteral("MasterTable"));
  for (int i = 0; i < MasterLines.size(); ++i)
    master->appendElement(QStringLiteral("Line") + QString::number(i))->setAttribute(QStringLiteral("Text"), MasterLines[i]);
  QorXmlNode* details = root.appendElement(QStringLiteral("DetailTables"));
  for (const TDivideDetail& d : Details) {
    QorXmlNode* table = details->appendElement(QStringLiteral("Table"));
    table->setAttribute(QStringLiteral("DisplayName"), d.Title);
    table->appendElement(QStringLiteral("Line0"))->setAttribute(QStringLiteral("Text"), d.Fields);
  }
  QorXmlNode* blanka = root.appendElement(QStringLiteral("BLANKA_TEXT"));
  blanka->setAttribute(QStringLiteral("TypeExit"), QStringLiteral("BLANKAEXIT"));
  blanka->setText(BlankaText);

  // The blanks come from the rows of blankTable alone; BlankListXML is not consulted. Without rows
  // no BlankList element is written.
  if (blankTable && blankTable->active() && blankTable->recordCount() > 0) {
    const Field* name = blankTable->fieldByName(QStringLiteral("Name"));
    const Field* typeID = blankTable->fieldByName(QStringLiteral("TypeID"));
    const Field* tableName = blankTable->fieldByName(QStringLiteral("TableName"));
    const Field* description = blankTable->fieldByName(QStringLiteral("Description"));
    QorXmlNode* list = root.appendElement(QStringLiteral("BlankList"));
    // Read by row index: the table's cursor and its controls stay as they are.
    for (int r = 0; r < blankTable->recordCount(); ++r) {
      QorXmlNode* blank = list->appendElement(QStringLiteral("Blank"));
      blank->setAttribute(QStringLiteral("Name"), blankTable->valueAt(r, name).toString());
      blank->setAttribute(QStringLiteral("TypeID"), blankTable->valueAt(r, typeID).toInt());
      blank->setAttribute(QStringLiteral("TableName"), blankTable->valueAt(r, tableName).toString());
      const QString text = blankTable->valueAt(r, description).toString();
      if (text.trimmed().isEmpty())
        continue;
      QString error;
      // The description is nested as an element, not as escaped text, so it must parse; text that
      // does not parse aborts the whole save with an exception.
      std::unique_ptr<QorXmlNode> print = QorXmlNode::parse(text.toUtf8(), &error);
      if (!print)
        throw EQorException(QStringLiteral("Невалиден XML"), error);
      blank->appendChild(std::move(print));
    }
  }
  return QString::fromUtf8(root.toDocument());
}

std::unique_ptr<MemDataSet> TDivideSetData::newTable() { return std::make_unique<MemDataSet>(); }

MemDataSet* TDivideSetData::Master() const { return tables_.empty() ? nullptr : tables_.front(); }

// Detail n sits at n + 1 behind the master. With two details tables_ has three entries: index 1
// passes as 2 < 3, index 2 gives nullptr, as does any index before PrepareTables.
MemDataSet* TDivideSetData::Detail(int index) const
{
  return index >= 0 && std::size_t(index) + 1 < tables_.size() ? tables_[std::size_t(index) + 1] : nullptr;
}

// Titles and tables are paired by position, so Details must keep its order after PrepareTables.
QList<std::pair<QString, DataSet*>> TDivideSetData::NamedTables() const
{
  QList<std::pair<QString, DataSet*>> named;
  for (int i = 0; i < Details.size(); ++i)
    if (MemDataSet* table = Detail(i))
      named.append({Details[i].Title, table});
  return named;
}

void TDivideSetData::PrepareTables()
{
  if (!output_)
    throw EQorException(QStringLiteral("Няма списък за таблиците на разделянето."));
  // Drops just the pointers. Tables of an earlier call stay in the output list, and the new set is
  // added behind them.
  tables_.clear();
  auto addLink = [this](MemDataSet& table) {
    // The link is added before the other fields and is therefore field 0 of each result table;
    // FillTables relies on this and starts its field loops at 1.
    Field* link = table.addField(linkField_, FieldType::Integer);
    link->visible = false;
    link->tag = -1;
  };
  auto make = [this](int number) {
    std::unique_ptr<MemDataSet> table = newTable();
    table->name = QStringLiteral("DIVIDETable_") + QString::number(number);
    // newTable can be overridden, so a table that arrives open or with fields is reset first.
    table->close();
    table->clearFields();
    output_->push_back(std::move(table));
    // The pointer stays valid when the output list grows, since the vector moves the owning
    // pointers and not the tables.
    tables_.push_back(output_->back().get());
    return tables_.back();
  };

  MemDataSet* master = make(0);
  addLink(*master);
  // A field enters the master once: of "a=Sum" and "a=Max" the non-automatic path keeps Sum. The
  // tag carries the function number on to FillTables.
  auto addMaster = [&](const Field& f, int function) {
    if (master->findField(f.fieldName()))
      return;
    CopyFieldDefinition(*master, f, f.fieldName())->tag = function;
  };
  // Serves here just to look up functions by field name and to choose automatic ones; it has
  // neither source nor output.
  TGroupSetData lines(nullptr, nullptr);
  lines.AutoAgrFuncSource = AutoAgrFuncSource;
  for (const QString& line : MasterLines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
    if (!name.isEmpty())
      lines.Lines.append({name, eq < 0 ? QString() : line.mid(eq + 1).trimmed()});
  }
  // The automatic path walks the source fields in their own order and lets a listed function win
  // over the automatic one. The other path follows the order of the lines and skips names the
  // source lacks.
  if (AutoAgrFunc) {
    for (int i = 0; i < source_->fieldCount(); ++i) {
      const Field& f = *source_->field(i);
      const int function = lines.FunctionOf(f.fieldName());
      addMaster(f, function >= 0 ? function : lines.automaticFunction(f));
    }
  } else {
    for (const auto& [name, function] : lines.Lines)
      if (const Field* f = source_->findField(name))
        addMaster(*f, AggregateFuncNumber(function));
  }
  master->open();

  for (int n = 1; n <= Details.size(); ++n) {
    MemDataSet* detail = make(n);
    addLink(*detail);
    for (const QString& part : Details[n - 1].Fields.split(QLatin1Char(','))) {
      const Field* f = source_->findField(part.trimmed());
      if (f && !detail->findField(f->fieldName()))
        CopyFieldDefinition(*detail, *f, f->fieldName());
    }
    detail->open();
  }
}

void TDivideSetData::FillTables(TQorInd* indicator)
{
  PrepareTables();
  MemDataSet* master = Master();
  // The split reads the rows sorted by the Group By fields, and the source
  // keeps the order it has: a source in its order of insertion (no sort) is
  // sorted in place and put back afterwards; a sorted one, whose order the
  // sort cannot give back (its ties lie as earlier sorts left them), is read
  // through a copy of the fields the split takes, in its order.
  const bool inPlace = source_->sortText().isEmpty();
  MemDataSet work;
  if (!inPlace) {
    MemDataSet::CopyPairs pairs;
    // A field wanted by the master and by several details is copied once. The link fields are left
    // out by the loops below, as the source has no such field.
    auto take = [&](const QString& name) {
      const Field* s = source_->fieldByName(name);
      if (!work.findField(s->fieldName()))
        pairs.emplace_back(CopyFieldDefinition(work, *s, s->fieldName()), s);
    };
    for (int i = 1; i < master->fieldCount(); ++i)
      take(master->field(i)->fieldName());
    for (std::size_t t = 1; t < tables_.size(); ++t)
      for (int i = 1; i < tables_[t]->fieldCount(); ++i)
        take(tables_[t]->field(i)->fieldName());
    work.appendRecords(*source_, pairs);
  }
  DataSet& src = inPlace ? static_cast<DataSet&>(*source_) : work;
  // Engaged before the sort, so an error anywhere later still puts the source back. With a work
  // copy it stays empty and the source is not sorted at all.
  std::optional<SplitSort> backInPlace;
  if (inPlace)
    backInPlace.emplace(src);

  TGroupAccumulator group(src);
  QStringList groupNames;
  Field* masterLink = master->field(0);
  for (int i = 1; i < master->fieldCount(); ++i) {
    Field* f = master->field(i);
    group.addColumn(f, src.fieldByName(f->fieldName()), f->tag);
    if (f->tag == agfGroupBy)
      groupNames << f->fieldName();
  }
  // The field pairs are resolved once per table, so copyRow needs no lookup by name for each row.
  struct DetailCopy {
    MemDataSet* table;
    Field* link;
    std::vector<std::pair<Field*, const Field*>> fields;
  };
  std::vector<DetailCopy> details;
  for (std::size_t t = 1; t < tables_.size(); ++t) {
    DetailCopy copy{tables_[t], tables_[t]->field(0), {}};
    for (int i = 1; i < copy.table->fieldCount(); ++i)
      copy.fields.emplace_back(copy.table->field(i), src.fieldByName(copy.table->field(i)->fieldName()));
    details.push_back(std::move(copy));
  }

  // case-sensitive like the group test
  src.setCaseSensitiveSort(true);
  // Brings equal keys together, which the single scan depends on: keys A, B, A left unsorted would
  // open group A twice.
  src.sortBy(groupNames.join(QLatin1Char(';')));
  qint64 nextLink = 1;
  qint64 link = 0;
  // Shares link with copyRow and must run before the next group opens. For keys A, A, B the
  // details get links 1, 1, 2, and the master row of A needs link 1 while it is still current.
  auto finishGroup = [&]() {
    master->append();
    masterLink->setAsInteger(link);
    group.write();
    master->post();
  };
  auto copyRow = [&](int idx, bool opened) {
    if (opened)
      link = nextLink++;
    for (DetailCopy& d : details) {
      d.table->append();
      d.link->setAsInteger(link);
      for (const auto& [to, from] : d.fields)
        d.table->setFieldFrom(to, src, idx, from);
      d.table->post();
    }
  };
  // copyRow reads these fields during the scan though they may be no master column, so the
  // accumulator has to know them beforehand.
  for (const DetailCopy& d : details)
    for (const auto& [to, from] : d.fields)
      group.alsoRead(from);
  {
    // The inner block ends this guard before the cursors are moved back from the last appended
    // rows to the first.
    ControlsOff off(tables_);
    group.scan(indicator, finishGroup, copyRow);
  }
  for (MemDataSet* t : tables_)
    t->first();
}
