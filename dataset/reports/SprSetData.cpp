/*
 * Holds a report as an ordered list of XML elements and runs them as steps over private copies of
 * the source and parameter tables. Loading turns XML children into elements, and saving writes
 * their kept text back under one root. Run makes the copies, then RunSteps walks the list and
 * RunStep hands each element to the procedure for its kind; a step that builds a new table has it
 * swapped in as the work table for the next. Position steps can send the walk to another index,
 * and with an out table the result windows are skipped and the final work table is delivered
 * there. RunStepsAbove replays a subset of the kinds on tables owned by its caller, without
 * progress or error display.
 */
#include "SprSetData.h"

#include "BlankResultSettings.h"
#include "SprTableResult.h"

#include "DataSet.h"
#include "ExportFuncU.h"
#include "FieldsSettingsU.h"
#include "GlobalObjectsU.h"
#include "GlobalUDataSet.h"
#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "GravikExports.h"
#include "IndicatorHidden.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <utility>

namespace Internal::SprSetDataImpl {

// Shared by the whole module; it starts false, and the setter below can only turn it on.
bool haveConnection = false;

// A row's place in the table is its meaning: OperationIdx 1 is the first row, so inserting or
// reordering rows would change what stored reports mean. Kinds may repeat, as positions 7 and 8
// both give BlankResult.
struct KindRow {
  TSprElementKind kind;
  const char16_t* name;
};

// By OperationIdx - 1.
constexpr std::array<KindRow, 17> kinds = {{
    {TSprElementKind::Fields, u"Настройка на полета"},
    {TSprElementKind::GroupBy, u"Групиране"},
    {TSprElementKind::Params, u"Параметри"},
    {TSprElementKind::Filter, u"Условия"},
    {TSprElementKind::Divide, u"Разделяне по подгрупи"},
    {TSprElementKind::TableResult, u"Табличен резултат"},
    {TSprElementKind::BlankResult, u"Резултат в бланка"},
    {TSprElementKind::BlankResult, u"Резултат в бланка"},
    {TSprElementKind::UnRoll, u"Разгръщане"},
    {TSprElementKind::Menu, u"Меню за избор"},
    {TSprElementKind::SaveBM, u"Запазена позиция"},
    {TSprElementKind::GoToBM, u"Преход към позиция"},
    {TSprElementKind::GroupWithRollUp, u"Междинни резултати"},
    {TSprElementKind::PrivateProc, u"Индивидуална процедура"},
    {TSprElementKind::Sort, u"Сортиране"},
    {TSprElementKind::FieldCharacteristics, u"Характеристики на полета"},
    {TSprElementKind::PivotTable, u"Обобщена таблица"},
}};

// Structure, field properties and rows together. Callers that must keep the target's own columns
// pass a narrower set of flags instead.
constexpr int allOfTable = MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties | MemDataSet::LoadRecords;

// An integer attribute: absentValue when missing or empty; a text that is
// no integer raises the conversion error.
int intAttribute(const QorXmlNode& element, const QString& name, int absentValue)
{
  // Trimming first makes a value of blanks count as empty, so it gives absentValue rather than a
  // conversion error.
  const QString text = element.attribute(name).trimmed();
  return text.isEmpty() ? absentValue : StrToIntOrRaise(text);
}

// The library's own exceptions carry their text as a QString, so it is taken from there; for
// others what() is read as UTF-8.
QString messageOf(const std::exception& e)
{
  if (const auto* q = dynamic_cast<const EQorException*>(&e))
    return q->message();
  return QString::fromUtf8(e.what());
}

// Makes the step's result the work table: the tables change places (no row
// is copied); the work table keeps its tag and name. A result left filtered
// or tied to a master is copied by its visible rows instead.
void replaceWorkTable(std::unique_ptr<MemDataSet>& work, std::unique_ptr<MemDataSet>& result)
{
  // Here the work object itself survives and is refilled, so pointers to it stay good. In the swap
  // below they do not: the old table moves into result and dies with it.
  if (result->filtered() || result->master()) {
    work->loadFromDataSet(*result, allOfTable);
    if (!work->active())
      work->open();
    return;
  }
  if (!result->active())
    result->open();
  // The tag and name must be carried over before the swap, or later steps would see those of the
  // step's fresh table.
  result->tag = work->tag;
  result->name = work->name;
  std::swap(work, result);
}

// A new in-memory table with from's structure, field properties and rows.
std::unique_ptr<MemDataSet> copyOf(DataSet& from, const QString& name)
{
  auto copy = std::make_unique<MemDataSet>();
  copy->name = name;
  copy->loadFromDataSet(from, allOfTable);
  // Steps expect an open table, and the load is not relied on to leave it open.
  if (!copy->active())
    copy->open();
  return copy;
}

// A FieldCharacteristics element: its FieldsSettings child, when it has one,
// applied to the table.
void applyFieldCharacteristics(DataSet* table, const QString& element)
{
  // Parsed anew at each call, so malformed element text raises here and becomes the error of the
  // running step.
  const std::unique_ptr<QorXmlNode> root = ParseSprXML(element);
  if (const QorXmlNode* settings = root->firstChildElement(QStringLiteral("FieldsSettings")))
    SetDataSetFields(table, settings->toString());
}

} // namespace Internal::SprSetDataImpl

using namespace Internal::SprSetDataImpl;

// Turns the 1-based stored number into a kind. For example 8 reads row 7 and gives BlankResult,
// while 0 and 18 return false and leave kind untouched.
bool SprElementKindOf(int operationIdx, TSprElementKind& kind)
{
  if (operationIdx < 1 || operationIdx > int(kinds.size()))
    return false;
  kind = kinds[std::size_t(operationIdx - 1)].kind;
  return true;
}

// The first matching row wins, which is enough for the repeated BlankResult because both of its
// rows have the same name. A kind without a row gives a null string.
QString SprKindName(TSprElementKind kind)
{
  for (const KindRow& row : kinds)
    if (row.kind == kind)
      return QString::fromUtf16(row.name);
  return QString();
}

void* BindGravikExport(const char* name)
{
  return BindDllFunctionOrRaise(QStringLiteral("Gravik.dll"), name);
}

// Does not return null: a parse failure raises with the parser's message as detail, which is why
// callers use the root without testing it.
std::unique_ptr<QorXmlNode> ParseSprXML(const QString& xml)
{
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml.toUtf8(), &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  return root;
}

bool WenloHaveConnection() { return haveConnection; }

void SetWenloHaveConnection() { haveConnection = true; }

// source is kept as a plain pointer and must outlive this object. params is used directly, under
// the same condition, only when it already has both menu fields; otherwise an owned table takes
// its place, so paramData_ is set in all three branches.
TSprSetData::TSprSetData(DataSet* source, DataSet* params, const QString& addParams) : source_(source)
{
  // The leading :: picks the free function that reads the text, not the member of the same name
  // being assigned. An empty text leaves the member's default.
  if (!addParams.isEmpty())
    FieldsAddCharacteristicsType = ::FieldsAddCharacteristicsType(addParams);
  const QString fullPath = QStringLiteral("SprMenuFullPathName");
  const QString menuName = QStringLiteral("SprMenuName");
  if (!params) {
    ownParams_ = std::make_unique<MemDataSet>();
    ownParams_->addField(QStringLiteral("N"), FieldType::Integer);
    ownParams_->open();
    paramData_ = ownParams_.get();
  } else if (params->findField(fullPath) && params->findField(menuName)) {
    paramData_ = params;
  } else {
    ownParams_ = std::make_unique<MemDataSet>();
    ownParams_->name = params->name;
    // The order matters: the caller's columns come first, then whichever menu field is lacking,
    // and only then is the table opened. The later load leaves out LoadStructure so that the added
    // fields are not replaced.
    CopyFields(*params, *ownParams_, true);
    if (!ownParams_->findField(fullPath))
      ownParams_->addField(fullPath, FieldType::WideString, 500)->setDisplayLabel(QStringLiteral("Меню - пълно име"));
    if (!ownParams_->findField(menuName))
      ownParams_->addField(menuName, FieldType::WideString, 100)->setDisplayLabel(QStringLiteral("Точка от меню"));
    ownParams_->open();
    // A closed params table contributes its columns but no rows.
    if (params->active())
      ownParams_->loadFromDataSet(*params, MemDataSet::LoadFieldProperties | MemDataSet::LoadRecords);
    paramData_ = ownParams_.get();
  }
}

TSprSetData::~TSprSetData() = default;

QString TSprSetData::GetAddParamsText() const
{
  return QStringLiteral("FieldsAddCharacteristicsType=") + QString::number(FieldsAddCharacteristicsType);
}

// An element with an absent or out-of-range OperationIdx is skipped, so it will not be in
// SaveToXML either; one that is not an integer raises. Settings keeps the element's entire text,
// which the steps later parse for themselves.
void TSprSetData::AddElement(const QorXmlNode& element)
{
  TSprElementKind kind;
  if (!SprElementKindOf(intAttribute(element, QStringLiteral("OperationIdx"), 0), kind))
    return;
  auto data = std::make_unique<TSprDescrData>(kind);
  data->Caption = element.attribute(QStringLiteral("DisplayName"));
  data->KindName = SprKindName(kind);
  data->Settings = element.toString();
  elements_.push_back(std::move(data));
}

// Parsing comes first, so malformed XML raises before anything here changes. Elements are appended
// to those already held, and a root without Name leaves ReportName as it was.
void TSprSetData::LoadFromXML(const QString& xml)
{
  const std::unique_ptr<QorXmlNode> root = ParseSprXML(xml);
  if (root->hasAttribute(QStringLiteral("Name")))
    ReportName = root->attribute(QStringLiteral("Name"));
  for (const QorXmlNode* child : root->childElements())
    AddElement(*child);
  DetailSprFromMenu = GetValueByXMLBool(root.get(), QStringLiteral("DetailSprFromMenu"), false);
  // A report with this flag leaves both largest numbers as they are, since the walk would restart
  // them at 0 and count its own elements alone.
  if (!DetailSprFromMenu)
    RecomputeLargestIDs(*root);
}

void TSprSetData::RecomputeLargestIDs(const QorXmlNode& root)
{
  // With TableResult IDs 3 and 7 and one Divide that has no ID, the walk ends with 7 and 1,
  // because a missing ID counts as 1.
  SprMaxTableResultID = 0;
  SprMaxDivideID = 0;
  try {
    // Every element below the root, at any depth (the reports inside menu
    // elements count), walked without recursion.
    std::vector<const QorXmlNode*> pending{&root};
    while (!pending.empty()) {
      const QorXmlNode* node = pending.back();
      pending.pop_back();
      for (const QorXmlNode* child : node->childElements()) {
        if (child->name() == QLatin1String("TableResult"))
          SprMaxTableResultID = std::max(SprMaxTableResultID, intAttribute(*child, QStringLiteral("ID"), 1));
        else if (child->name() == QLatin1String("Divide"))
          SprMaxDivideID = std::max(SprMaxDivideID, intAttribute(*child, QStringLiteral("ID"), 1));
        // Matched elements are pushed too, so anything nested inside them is still visited. The
        // visiting order does not affect a maximum.
        pending.push_back(child);
      }
    }
  } catch (const std::exception& e) {
    // A bad ID ends the walk but not the load: the user is warned and the maxima keep the values
    // reached so far.
    ShowWarningMsg(QStringLiteral("Възникнала е грешка при извличане на максимални уникални номера!"), messageOf(e));
  }
}

// Each element's text is parsed again to become a child of the new root, in list order, so
// malformed Settings raises here instead of producing a broken report.
QString TSprSetData::SaveToXML() const
{
  QorXmlNode root(QStringLiteral("Spravka"));
  root.setAttribute(QStringLiteral("Name"), ReportName);
  for (const auto& element : elements_)
    root.appendChild(ParseSprXML(element->Settings));
  return root.toString();
}

// Works on copies, so the source and parameter tables are not replaced by the steps; results reach
// the caller through out or CopyBackToCaller. When out is null, the result steps may open their
// windows.
void TSprSetData::Run(bool modal, MemDataSet* out)
{
  // Remembered once for the run, because the Divide and TableResult steps need the source's tag.
  sourceTag_ = source_->tag;
  error_ = false;
  errorText_.clear();
  out_ = out;

  // Everything of the run is released on every way out.
  struct RunScope {
    TSprSetData* d;
    ~RunScope()
    {
      d->indicator_.reset();
      d->savedPositions_.reset();
      d->workSource_.reset();
      d->workParams_.reset();
      d->out_ = nullptr;
    }
  } scope{this};

  workSource_ = copyOf(*source_, QStringLiteral("WorkSource"));
  // copyOf sets the name but not the tag, so it is copied here; replaceWorkTable then hands it on
  // from step to step.
  workSource_->tag = source_->tag;
  workParams_ = copyOf(*paramData_, QStringLiteral("WorkParams"));

  savedPositions_ = std::make_unique<TSprSavedPositions>();
  indicator_ = std::make_unique<TQorInd>();
  QStringList tasks;
  // One task per element in the same order, so an element's index is also its task index in
  // RunSteps and in the error text.
  for (const auto& element : elements_)
    tasks << element->Caption;
  indicator_->SetTasks(tasks);
  indicator_->Start(QStringLiteral("Попълване"), QStringLiteral("Прекъсване"), 0, 100, false);
  if (modal)
    indicator_->ShowModal([this] { return RunSteps(); });
  else
    RunSteps();
  indicator_->Stop();
  // A failed step does not skip what follows: out and the copy back still get the work tables as
  // they stood when the run ended.
  if (error_)
    MessageDlgQor(errorText_, mtError, mbOK, 0, 0);
  indicator_.reset();
  savedPositions_.reset();

  if (modal)
    BringToFrontLastFormCreatedDuringModalIndProcess(paramData_->tag != 1);
  if (out_)
    FillOut();
  CopyBackToCaller();
}

void TSprSetData::FillOut()
{
  // An out table with columns of its own keeps them and receives only rows; one without columns
  // takes the structure, properties and rows of the work table.
  if (out_->fieldCount() > 0) {
    if (!out_->active())
      out_->open();
    out_->emptyTable();
    out_->loadFromDataSet(*workSource_, MemDataSet::LoadRecords);
  } else {
    out_->loadFromDataSet(*workSource_, allOfTable);
  }
  if (!out_->active())
    out_->open();
}

void TSprSetData::CopyBackToCaller()
{
  // Tag 1 on the parameter table asks for the work tables to be written back. The Menu step sets
  // it on the table it passes on.
  if (paramData_->tag != 1)
    return;
  auto* source = dynamic_cast<MemDataSet*>(source_);
  auto* params = dynamic_cast<MemDataSet*>(paramData_);
  // Both tables must be in-memory ones; otherwise neither is written, so they cannot get out of
  // step with each other.
  if (!source || !params)
    return;
  source->loadFromDataSet(*workSource_, allOfTable);
  params->loadFromDataSet(*workParams_, allOfTable);
}

// Runs until the list ends, the indicator is stopped or a step fails. If step 2 is a GoToBM that
// sets next to 0, tasks 0 onward are unchecked and step 0 runs again with returning true; it
// leaves next at 0, so returning goes false and step 1 follows.
bool TSprSetData::RunSteps()
{
  int i = 0;
  bool returning = false;
  const int count = int(elements_.size());
  while (i < count && !indicator_->Stopped && !error_) {
    // Starting from the current index means "no jump", so a step that leaves it alone is followed
    // by the next one.
    int next = i;
    indicator_->SelectTaskbarItem(i, 0, 100);
    try {
      RunStep(i, next, returning);
    } catch (const EAbortQor&) {
      // A step the user called off ends the run quietly, as the stop button does.
      indicator_->StopProcess();
    } catch (const std::exception& e) {
      error_ = true;
      errorText_ = QStringLiteral("Възникнала е грешка при етап ") + QLatin1Char('"') + indicator_->Tasks().value(i) +
                   QLatin1Char('"') + QLatin1Char('!') + QChar(13) + QStringLiteral("ErrorMsg: ") + messageOf(e);
    }
    indicator_->CheckTaskbarItem(i);
    if (next == i) {
      returning = false;
      ++i;
    } else {
      i = next;
      returning = true;
      for (int t = i; t < count; ++t)
        indicator_->UnCheckTaskbarItem(t);
    }
  }
  // The result is true even after an error or a stop; Run learns of a failure from error_.
  return true;
}

// ws and wp are borrowed from the owning members and stand for the work tables only until a
// replacement. That is why each case makes replaceWorkTable its last use of them.
void TSprSetData::RunStep(int index, int& nextIndex, bool returning)
{
  const TSprDescrData& element = *elements_[std::size_t(index)];
  const QString& x = element.Settings;
  TQorInd* ind = indicator_.get();
  MemDataSet* ws = workSource_.get();
  MemDataSet* wp = workParams_.get();
  // The step's results, freed after the step whatever happens.
  auto d = std::make_unique<MemDataSet>();
  auto d2 = std::make_unique<MemDataSet>();
  const bool withOut = out_ != nullptr;

  switch (element.Kind) {
  case TSprElementKind::Fields:
    // The final false asks for rows as well as structure; RunStepsAbove passes structureOnly in
    // the same place.
    GravikExport<FillDataSetBySettingsProc>("FillDataSetBySettings")(ws, wp, x, d.get(), ind, false);
    replaceWorkTable(workSource_, d);
    break;
  case TSprElementKind::GroupBy:
    GravikExport<FillDataSetByGroupSettingsProc>("FillDataSetByGroupSettings")(ws, x, d.get(), ind);
    replaceWorkTable(workSource_, d);
    break;
  case TSprElementKind::Params:
    // The parameter table goes first here and the result replaces workParams_, leaving the source
    // as it was.
    GravikExport<FillParamsBySettingsProc>("FillParamsBySettings")(wp, ws, x, d2.get(), ind, false);
    replaceWorkTable(workParams_, d2);
    break;
  case TSprElementKind::Filter:
    GravikExport<FillDataSetByFilterSettingsProc>("FillDataSetByFilterSettings")(ws, wp, x, d.get(), ind, false);
    replaceWorkTable(workSource_, d);
    break;
  case TSprElementKind::Divide:
    if (withOut)
      break;
    // d is filled but not made the work table, so the steps after a Divide go on with the
    // undivided rows.
    GravikExport<FillDataSetByDivideSettingsProc>("FillDataSetByDivideSettings")(ws, wp, x, d.get(), ind, false,
                                                                                 ReportName, sourceTag_);
    break;
  case TSprElementKind::TableResult:
    if (withOut || QuietProcessing)
      break;
    ShowTableResult(x, ws, QStringLiteral("Резултат - ") + ReportName, sourceTag_, wp, FieldsAddCharacteristicsType);
    break;
  case TSprElementKind::BlankResult:
    if (withOut)
      break;
    PrintBlankResult(x, ws, wp, ind, element.Caption);
    break;
  case TSprElementKind::UnRoll:
    GravikExport<FillDataSetByUnRollSettingsProc>("FillDataSetByUnRollSettings")(ws, x, d.get(), ind, false);
    replaceWorkTable(workSource_, d);
    break;
  case TSprElementKind::Menu: {
    if (withOut || QuietProcessing)
      break;
    auto* proc = GravikExport<FillDataSetByMenuSettingsProc>("FillDataSetByMenuSettings");
    // A TSprSetData built directly on this table finds tag 1 in CopyBackToCaller and writes its
    // final tables back into ws and wp.
    wp->tag = 1;
    TIndicatorHidden hidden(ind);
    proc(ws, wp, x, GetAddParamsText(), ind);
    break;
  }
  case TSprElementKind::SaveBM: {
    auto* proc = GravikExport<FillDataSetBySaveBMSettingsProc>("FillDataSetBySaveBMSettings");
    // The export may hand back other tables: it then owns the ones it was
    // given and the run owns the ones it returned.
    MemDataSet* source = ws;
    MemDataSet* params = wp;
    proc(savedPositions_.get(), source, params, index, element.Caption, returning);
    // A changed pointer means ownership has moved. release() must come before reset(), or reset
    // would delete a table that the export now owns. An unchanged pointer needs nothing.
    if (source != ws) {
      (void)workSource_.release();
      workSource_.reset(source);
    }
    if (params != wp) {
      (void)workParams_.release();
      workParams_.reset(params);
    }
    break;
  }
  case TSprElementKind::GoToBM: {
    auto* proc = GravikExport<FillDataSetByGoToBMSettingsProc>("FillDataSetByGoToBMSettings");
    TIndicatorHidden hidden(ind);
    // The export reports the jump by writing nextIndex, which RunSteps compares with the current
    // index.
    proc(savedPositions_.get(), element.Caption, nextIndex, ind);
    break;
  }
  case TSprElementKind::GroupWithRollUp:
    GravikExport<FillDataSetByGroupWithRollUpSettingsProc>("FillDataSetByGroupWithRollUpSettings")(ws, x, d.get(), ind);
    replaceWorkTable(workSource_, d);
    break;
  case TSprElementKind::PrivateProc: {
    auto* proc = GravikExport<FillDataSetByPrivateProcSettingsProc>("FillDataSetByPrivateProcSettings");
    // Pending window events are handled before the call, since this procedure is given no
    // indicator.
    QCoreApplication::processEvents();
    proc(ws, wp, x, d.get());
    replaceWorkTable(workSource_, d);
    break;
  }
  case TSprElementKind::Sort:
    // Sorts the work table in place, so there is no result to swap in.
    GravikExport<SortDataSetBySortFieldsSettingsProc>("SortDataSetBySortFieldsSettings")(ws, x);
    break;
  case TSprElementKind::FieldCharacteristics:
    applyFieldCharacteristics(ws, x);
    break;
  case TSprElementKind::PivotTable:
    GravikExport<FillDataSetByPivotSettingsProc>("FillDataSetByPivotSettings")(ws, x, d.get(), ind, false);
    replaceWorkTable(workSource_, d);
    break;
  }
}

// Copies the source given to the constructor, not a run's work table; the caller owns the copy and
// can pass it to RunStepsAbove.
std::unique_ptr<MemDataSet> TSprSetData::CopyOfSource() const
{
  return copyOf(*source_, QStringLiteral("SourceCopy"));
}

std::unique_ptr<MemDataSet> TSprSetData::CopyOfParams() const
{
  return copyOf(*paramData_, QStringLiteral("ParamsCopy"));
}

// Unlike Run, it lets exceptions through to the caller, with source and params as the completed
// steps left them. Indicators are passed as null, so there is no progress or stop button.
void TSprSetData::RunStepsAbove(int count, std::unique_ptr<MemDataSet>& source, std::unique_ptr<MemDataSet>& params,
                                bool withData) const
{
  const bool structureOnly = !withData;
  // A count of 9 over 4 elements runs 4; zero or less runs none.
  count = std::min(count, int(elements_.size()));
  for (int i = 0; i < count; ++i) {
    const TSprDescrData& element = *elements_[std::size_t(i)];
    const QString& x = element.Settings;
    auto d = std::make_unique<MemDataSet>();
    switch (element.Kind) {
    case TSprElementKind::Fields:
      GravikExport<FillDataSetBySettingsProc>("FillDataSetBySettings")(source.get(), params.get(), x, d.get(), nullptr,
                                                                       structureOnly);
      replaceWorkTable(source, d);
      break;
    case TSprElementKind::GroupBy:
      // Grouping takes no structure flag, so it is called the same way whatever withData says.
      GravikExport<FillDataSetByGroupSettingsProc>("FillDataSetByGroupSettings")(source.get(), x, d.get(), nullptr);
      replaceWorkTable(source, d);
      break;
    case TSprElementKind::Params:
      // The flag is fixed at true: parameters are built as structure only, even when withData is
      // set.
      GravikExport<FillParamsBySettingsProc>("FillParamsBySettings")(params.get(), source.get(), x, d.get(), nullptr,
                                                                     true);
      replaceWorkTable(params, d);
      break;
    case TSprElementKind::UnRoll:
      GravikExport<FillDataSetByUnRollSettingsProc>("FillDataSetByUnRollSettings")(source.get(), x, d.get(), nullptr,
                                                                                   structureOnly);
      replaceWorkTable(source, d);
      break;
    case TSprElementKind::PrivateProc:
      // This procedure has no structure flag or indicator either, so a preview calls it just as a
      // run does.
      GravikExport<FillDataSetByPrivateProcSettingsProc>("FillDataSetByPrivateProcSettings")(source.get(), params.get(),
                                                                                             x, d.get());
      replaceWorkTable(source, d);
      break;
    case TSprElementKind::Sort:
      GravikExport<SortDataSetBySortFieldsSettingsProc>("SortDataSetBySortFieldsSettings")(source.get(), x);
      break;
    case TSprElementKind::FieldCharacteristics:
      applyFieldCharacteristics(source.get(), x);
      break;
    case TSprElementKind::PivotTable:
      GravikExport<FillDataSetByPivotSettingsProc>("FillDataSetByPivotSettings")(source.get(), x, d.get(), nullptr,
                                                                                 structureOnly);
      replaceWorkTable(source, d);
      break;
    // Filter, GroupWithRollUp, the result kinds, menus and positions are passed over, so rows kept
    // by withData are not narrowed by filters above.
    default:
      break;
    }
  }
}
