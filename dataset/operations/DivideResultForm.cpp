/*
 * Shows a master table and its detail tables in one result window, a pane with its own grid for
 * each, and exports or prints them. ShowDivideResult builds the window through CreateDivideResult,
 * which sets the mode, tag and id before it fills the panes, and adds the blank commands last
 * because they are matched to panes by caption. A modal window works on the caller's tables; a
 * non-modal one works on copies held by the panes, so it does not depend on the caller's data
 * afterwards. Each detail is linked to the master on the detail's first field, and both the export
 * and the printing rely on that link to pick the detail rows of a master row.
 */
#include "DivideResultForm.h"

#include "DataSource.h"
#include "DivideSetData.h"
#include "ExportFuncWrappers.h"
#include "GlobalObjectsU.h"
#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "MemDataSet.h"
#include "NomFormU.h"
#include "NomResultWindowU.h"
#include "QorDBGrid.h"
#include "QorDockPanel.h"
#include "QorXmlNode.h"
#include "StoreForm.h"
#include "UStatusBarSec.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Internal::DivideResultFormImpl {

constexpr int FormNumber = 137;

// The widgets, the store and the menu are children of the pane's Form, and Form is a child of the
// host; the pane itself keeps plain pointers to them. Deleting Form therefore takes them all
// along, and the pane's pointers must not be used after that.
std::unique_ptr<TDivideResultPane> makePane(QWidget* host, const QString& name, const QString& caption,
                                           const QRect& floatRect)
{
  auto pane = std::make_unique<TDivideResultPane>();
  pane->Form = new QWidget(host, Qt::Tool);
  pane->Form->setObjectName(name);
  pane->Form->setWindowTitle(caption);
  pane->Form->resize(522, 307);
  pane->Grid = new TQorDBGrid(pane->Form);
  pane->Grid->setObjectName(QStringLiteral("QorDBGrid1"));
  pane->Grid->SetReadOnly(true);
  pane->Grid->EditOnKeyPress = false;
  auto* bar = new TUStatusBarSec(pane->Form, TUStatusBarSec::GridMode);
  bar->SetQorDBGrid(pane->Grid);
  bar->SetShowDBNavigator(true);
  auto* layout = new QVBoxLayout(pane->Form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pane->Grid, 1);
  layout->addWidget(bar);
  pane->Store = new TStoreForm(pane->Form);
  pane->BlankMenu = new QMenu(pane->Form);
  pane->Grid->PopupMenu = pane->BlankMenu;
  pane->Form->setGeometry(floatRect);
  return pane;
}

// The table is borrowed, not owned: the caller or the pane's Copy must keep it alive as long as
// the source points to it. The source is a child of Form and goes with it.
void showTable(TDivideResultPane& pane, DataSet* table)
{
  pane.Table = table;
  pane.Source = new DataSource(table, pane.Form);
  pane.Grid->SetDataSource(pane.Source);
}

// Copies the rows of ds (the bookmarks, or the current row, or every row)
// into to, which takes ds's fields.
void copyRows(DataSet& ds, const std::vector<Bookmark>& rows, MemDataSet& to)
{
  // Taking over ds's structure gives both tables the same field order, which the copying by index
  // below relies on.
  to.loadFromDataSet(ds, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties);
  to.open();
  const Bookmark here = ds.bookmark();
  // The loop moves ds's current row; with the controls disabled the attached grids do not follow
  // each step. The old row is restored before they are enabled again.
  ds.disableControls();
  for (const Bookmark& b : rows) {
    // A bookmark that no longer leads to a row is skipped, so the result can have fewer rows than
    // the list.
    if (!ds.gotoBookmark(b))
      continue;
    to.append();
    // Only fields of kind Data are written; the others have no stored value to take over.
    for (int i = 0; i < ds.fieldCount(); ++i)
      if (ds.field(i)->kind == FieldKind::Data)
        to.field(i)->setValue(ds.field(i)->value());
    to.post();
  }
  if (!here.isNull())
    ds.gotoBookmark(here);
  ds.enableControls();
  to.first();
}

// An empty result means that nothing is marked, and each caller chooses its own fallback: the
// export walks the master from its first row, RunBlank takes every row or the current one.
std::vector<Bookmark> marksOf(TQorDBGrid& grid)
{
  std::vector<Bookmark> rows;
  if (BookmarkList* marks = grid.SelectedRows())
    for (int i = 0; i < marks->count(); ++i)
      rows.push_back(marks->at(i));
  return rows;
}

} // namespace Internal::DivideResultFormImpl

using namespace Internal::DivideResultFormImpl;

TNomDivideResult::TNomDivideResult(QObject* owner, TQorDockPanel* leftPanel, TQorDockPanel* clientPanel,
                                   QTabWidget* pageControl)
    : TNomResultWindow(owner, leftPanel, clientPanel, pageControl)
{
  Tag = FormNumber;
  master_ = makePane(qobject_cast<QWidget*>(owner), QStringLiteral("DriftDivideMaster"),
                     QStringLiteral("Основни данни"), FloatRect);
}

// The panes' widgets belong to the host form and outlive this object: their
// sources let go of the tables (the window's own copies among them) first.
TNomDivideResult::~TNomDivideResult()
{
  // This body runs before the members are destroyed, so the copies held by the panes still exist
  // while the sources are detached from them.
  for (const auto& pane : details_)
    if (pane->Source)
      pane->Source->setDataSet(nullptr);
  if (master_->Source)
    master_->Source->setDataSet(nullptr);
}

// The master comes first, then the details in the order of the named tables.
QList<TNomResultPane> TNomDivideResult::ResultPanes() const
{
  QList<TNomResultPane> panes{{master_->Form, master_->Grid, master_->Store}};
  for (const auto& pane : details_)
    panes.append({pane->Form, pane->Grid, pane->Store});
  return panes;
}

// A detail's element name is its object name plus its index again: pane 0 is "DriftDivide0" and is
// stored as "DriftDivide00", pane 10 as "DriftDivide1010". LoadVisualSettingsFromXML builds the
// same names, so the two must change together or saved layouts are no longer found.
QString TNomDivideResult::VisualSettingsToXML()
{
  QorXmlNode root(QStringLiteral("SprDivideResultVisualSettings"));
  AppendNomResultCommon(root, *this);
  master_->Grid->PrepareVisualSettings(*root.appendElement(QStringLiteral("DivideMasterDrift")));
  for (std::size_t i = 0; i < details_.size(); ++i)
    details_[i]->Grid->PrepareVisualSettings(
        *root.appendElement(details_[i]->Form->objectName() + QString::number(i)));
  return root.toString();
}

// Text that does not parse, or has another root element, gives the default layout. A pane without
// an element of its own keeps its grid as it is. The detail panes must exist already, since only
// those in details_ are looked up.
void TNomDivideResult::LoadVisualSettingsFromXML(const QString& xml)
{
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml);
  if (!root || root->localName() != QLatin1String("SprDivideResultVisualSettings")) {
    DefaultAddDriftSettings();
    return;
  }
  LoadNomResultCommon(*root, *this);
  if (const QorXmlNode* node = root->firstChildElement(QStringLiteral("DivideMasterDrift")))
    master_->Grid->LoadVisualSettings(node);
  for (std::size_t i = 0; i < details_.size(); ++i)
    if (const QorXmlNode* node = root->firstChildElement(details_[i]->Form->objectName() + QString::number(i)))
      details_[i]->Grid->LoadVisualSettings(node);
}

// Replaces all detail panes. NotModal, SourceTag and ResultID must be set before, because they are
// read here for the copying, the tags and the grid keys.
void TNomDivideResult::CreateDetailPanes(const QList<std::pair<QString, DataSet*>>& namedTables, DataSet* master)
{
  for (const auto& pane : details_)
    delete pane->Form; // its grid and source with it, before its copy goes
  details_.clear();
  for (int i = 0; i < namedTables.size(); ++i) {
    const auto& [title, table] = namedTables[i];
    auto pane = makePane(qobject_cast<QWidget*>(Owner), QStringLiteral("DriftDivide") + QString::number(i), title,
                         FloatRect);
    if (NotModal) {
      // The copy holds every row: the master link is taken away meanwhile.
      DataSet* linkedTo = table->master();
      // The link field is by convention the table's first one, and the master must have a field of
      // the same name.
      const QString link = table->field(0)->fieldName();
      table->setMaster(nullptr, QString(), QString());
      pane->Copy = std::make_unique<MemDataSet>();
      pane->Copy->loadFromDataSet(*table, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties |
                                              MemDataSet::LoadRecords);
      // The caller's table gets its own master back, while the copy is linked to the master given
      // here. In a non-modal window that is the master's copy, so moving through it leaves the
      // caller's tables alone.
      if (linkedTo)
        table->setMaster(linkedTo, link, link);
      pane->Copy->setMaster(master, link, link);
      showTable(*pane, pane->Copy.get());
    } else {
      // The caller's table is shown directly and keeps the master link it came with.
      showTable(*pane, table);
    }
    pane->Form->setProperty("Tag", SourceTag);
    pane->Store->AddTag1 = ResultID;
    // The store counts panes from 0 and the grid key from 1: with source tag 5 and id 12 the first
    // pane has AddTag2 0 and the key "6.2.2.5.12.1".
    pane->Store->AddTag2 = i;
    pane->Grid->SetUniqueKey(QStringLiteral("6.2.2.%1.%2.%3").arg(SourceTag).arg(ResultID).arg(i + 1));
    details_.push_back(std::move(pane));
  }
}

// The grid keys contain the tag but are not rebuilt here, so SetResultID has to be called
// afterwards.
void TNomDivideResult::SetResultTag(int sourceTag)
{
  SourceTag = sourceTag;
  if (auto* host = qobject_cast<TNomForm*>(Owner))
    host->StoreForm1->AddTag1 = sourceTag;
  master_->Form->setProperty("Tag", sourceTag);
  for (const auto& pane : details_)
    pane->Form->setProperty("Tag", sourceTag);
}

// Rebuilds the master's and the details' grid keys from the current SourceTag; for tag 5 and id 12
// the master's key is "6.2.1.5.12".
void TNomDivideResult::SetResultID(int id)
{
  ResultID = id;
  if (auto* host = qobject_cast<TNomForm*>(Owner))
    host->StoreForm1->AddTag2 = id;
  master_->Store->AddTag1 = id;
  master_->Grid->SetUniqueKey(QStringLiteral("6.2.1.%1.%2").arg(SourceTag).arg(id));
  for (std::size_t i = 0; i < details_.size(); ++i) {
    details_[i]->Store->AddTag1 = id;
    details_[i]->Grid->SetUniqueKey(QStringLiteral("6.2.2.%1.%2.%3").arg(SourceTag).arg(id).arg(i + 1));
  }
}

// Reads the list of print forms and adds a command for each to the menu of the pane whose table it
// names. The panes must have been created with their captions by then. An error is shown to the
// user, and commands added before it stay.
void TNomDivideResult::CreateBlankCommands(const QString& blankListXML)
{
  blanks_.clear();
  if (blankListXML.trimmed().isEmpty())
    return;
  try {
    QString error;
    const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(blankListXML), &error);
    if (!root)
      throw EQorException(QStringLiteral("Невалиден XML"), error);
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    for (const QorXmlNode* blank : root->childElements()) {
      // The first child element is the print description, kept as text for ExpStartPrint; an entry
      // without one is skipped.
      const QorXmlNode* print = blank->firstChildElement();
      if (!print)
        continue;
      TBlankObj obj;
      obj.Name = blank->attribute(QStringLiteral("Name"));
      if (obj.Name.isEmpty())
        obj.Name = QStringLiteral("Бланка");
      bool ok = false;
      obj.TypeID = blank->attribute(QStringLiteral("TypeID")).toInt(&ok);
      // A missing or non-numeric TypeID counts as 1, which RunBlank prints by marked or current
      // rows.
      if (!ok)
        obj.TypeID = 1;
      obj.Description = print->toString();
      obj.TableName = blank->attribute(QStringLiteral("TableName"));
      QMenu* menu = nullptr;
      if (obj.TableName == DivideMasterTableName())
        menu = master_->BlankMenu;
      // The master's name is tried first; among details with equal captions the first one wins, as
      // in RunBlank.
      for (const auto& pane : details_)
        if (!menu && pane->Form->windowTitle() == obj.TableName)
          menu = pane->BlankMenu;
      if (!menu)
        continue;
      // The command holds an index, not a reference, because blanks_ may move its elements as it
      // grows.
      const int index = int(blanks_.size());
      blanks_.push_back(obj);
      menu->addAction(icon, obj.Name, [this, index] { RunBlank(index); });
    }
  } catch (const std::exception& e) {
    ShowErrorMsg(QStringLiteral("Грешка при зареждане на бланки!"), QString::fromUtf8(e.what()));
  }
}

// Fills tables with one single-row table per exported master row, each followed by one table per
// detail pane: 3 master rows and 2 details give 9 tables in the order master, detail, detail,
// master and so on. On false the list may be partly filled, so callers must check the result
// before using it.
bool TNomDivideResult::CollectExportTables(std::vector<std::unique_ptr<MemDataSet>>& tables)
{
  auto* host = qobject_cast<QWidget*>(Owner);
  const bool wasVisible = host && host->isVisible();
  if (wasVisible)
    host->hide();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  DataSet* master = master_->Table;
  const Bookmark here = master->bookmark();
  // The destructor runs on every way out, the early returns included: it puts the master back on
  // its row, then restores the cursor and shows the host again if it was visible.
  struct Restore {
    QWidget* host;
    bool visible;
    DataSet* master;
    Bookmark here;
    ~Restore()
    {
      if (!here.isNull())
        master->gotoBookmark(here);
      QGuiApplication::restoreOverrideCursor();
      if (visible)
        host->show();
    }
  } restore{host, wasVisible, master, here};

  for (const auto& pane : details_)
    if (BookmarkList* marks = pane->Grid->SelectedRows())
      marks->clear();
  if (!master_->Grid->FillMemTable())
    return false;
  MemDataSet* exported = master_->Grid->MemTable();
  if (!exported)
    return false;
  // Row r of the exported table is taken to belong to mark r, or to the master's row r when
  // nothing is marked; the moves below depend on this.
  const std::vector<Bookmark> marks = marksOf(*master_->Grid);
  const int rows = exported->recordCount();
  for (int r = 0; r < rows; ++r) {
    auto one = std::make_unique<MemDataSet>();
    for (int i = 0; i < exported->fieldCount(); ++i) {
      const Field* f = exported->field(i);
      // Hidden columns are left out, so positions differ between the two tables: with A, hidden B
      // and C, field C is number 2 in exported but 1 here. The values below are therefore fetched
      // by name.
      if (f->visible)
        CopyFieldProperties(*CopyFieldDefinition(*one, *f, f->fieldName()), *f);
    }
    one->open();
    one->append();
    for (int i = 0; i < one->fieldCount(); ++i)
      one->field(i)->setValue(exported->valueAt(r, exported->fieldByName(one->field(i)->fieldName())));
    one->post();
    tables.push_back(std::move(one));
    // Moving the master makes the linked detail tables show the rows of this master row, so it
    // must come before the detail grids are filled.
    if (marks.empty()) {
      if (r == 0)
        master->first();
      else
        master->next();
    } else if (std::size_t(r) < marks.size()) {
      master->gotoBookmark(marks[std::size_t(r)]);
    }
    for (const auto& pane : details_) {
      if (!pane->Grid->FillMemTable() || !pane->Grid->MemTable())
        return false;
      // A copy is needed because the same grid is filled again for the next master row.
      auto copy = std::make_unique<MemDataSet>();
      copy->loadFromDataSet(*pane->Grid->MemTable(), MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties |
                                                         MemDataSet::LoadRecords);
      tables.push_back(std::move(copy));
    }
  }
  return true;
}

namespace Internal::DivideResultFormImpl {

// Each table is released into its description object, and the caller's list is left empty.
TDSetWithDescriptionList wrapped(std::vector<std::unique_ptr<MemDataSet>>& tables)
{
  TDSetWithDescriptionList list;
  for (auto& t : tables)
    list.push_back(std::make_unique<TDSetWithDescription>(t.release(), QString(), true));
  tables.clear();
  return list;
}

// The pointers are borrowed: the vector must live until the export that uses them has returned.
QList<DataSet*> plain(const std::vector<std::unique_ptr<MemDataSet>>& tables)
{
  QList<DataSet*> list;
  for (const auto& t : tables)
    list << t.get();
  return list;
}

} // namespace Internal::DivideResultFormImpl

// As in the other exports, nothing happens when the collecting fails or gives no table.
void TNomDivideResult::ExportToBlank()
{
  std::vector<std::unique_ptr<MemDataSet>> tables;
  if (CollectExportTables(tables) && !tables.empty())
    ExpPrintTablesToBlank(wrapped(tables), {}, {}, QString(), QString());
}

void TNomDivideResult::ExportToEditor()
{
  std::vector<std::unique_ptr<MemDataSet>> tables;
  if (CollectExportTables(tables) && !tables.empty())
    ExpPrintTablesToEditor(wrapped(tables), {}, {}, {}, {}, false, false, QString(), QString(), QString());
}

// Unlike the exports that pass wrapped tables, this one keeps ownership in the local vector, which
// is destroyed only after the export call returns.
void TNomDivideResult::ExportToExcel()
{
  std::vector<std::unique_ptr<MemDataSet>> tables;
  if (CollectExportTables(tables) && !tables.empty())
    ExpExportInExcelMultiTables(plain(tables), {}, {}, false, QString());
}

void TNomDivideResult::ExportToOpenOffice()
{
  std::vector<std::unique_ptr<MemDataSet>> tables;
  if (CollectExportTables(tables) && !tables.empty())
    ExpExportInOpenOfficeMultiTables(plain(tables), {}, {}, false, QString());
}

void TNomDivideResult::ExportToHTML()
{
  std::vector<std::unique_ptr<MemDataSet>> tables;
  if (CollectExportTables(tables) && !tables.empty())
    ExpPrintTablesToHTML(wrapped(tables), {}, {}, QString());
}

// Prints one blank for the pane its table name leads to. TypeID 2 prints the marked rows, or all
// rows, as a list under a separate head table. Any other type prints the marked rows, or the
// current one, as the main table, and for the master pane the details go along.
void TNomDivideResult::RunBlank(int index)
{
  if (index < 0 || std::size_t(index) >= blanks_.size())
    return;
  const TBlankObj& blank = blanks_[std::size_t(index)];
  TDivideResultPane* pane = blank.TableName == DivideMasterTableName() ? master_.get() : nullptr;
  for (const auto& p : details_)
    if (!pane && p->Form->windowTitle() == blank.TableName)
      pane = p.get();
  if (!pane || !pane->Table) {
    MessageDlgQor(QStringLiteral("Не е открита таблицата с данни!"), mtWarning, mbOK, 0);
    return;
  }
  DataSet& ds = *pane->Table;
  const QString addParams = ExpPrepareBlankAddParams(blank.Name, QString(), false);
  std::vector<Bookmark> rows = marksOf(*pane->Grid);
  MemDataSet table;
  if (blank.TypeID == 2) {
    if (rows.empty())
      for (int r = 0; r < ds.recordCount(); ++r) {
        // Record numbers start at 1, the loop at 0.
        ds.setRecNo(r + 1);
        rows.push_back(ds.bookmark());
      }
    copyRows(ds, rows, table);
    MemDataSet pom;
    MakeDetailBlankMaster(pom);
    ExpStartPrint(&pom, Params, blank.Description, {{QStringLiteral("Данни"), &table}}, addParams);
    return;
  }
  // Without marks only the current row is printed; an empty table leaves the list empty and gives
  // a print table with no rows.
  if (rows.empty() && !ds.isEmpty())
    rows.push_back(ds.bookmark());
  copyRows(ds, rows, table);
  if (pane != master_.get()) {
    ExpStartPrint(&table, Params, blank.Description, {}, addParams);
    return;
  }
  // The detail tables follow the printed rows meanwhile.
  TNamedTables named;
  for (const auto& p : details_) {
    DataSet* detail = p->Table;
    const QString link = detail->field(0)->fieldName();
    detail->disableControls();
    // The details are linked to the copy of the printed rows, so they follow the print through
    // those rows and not the row current in the master grid.
    detail->setMaster(&table, link, link);
    named.append({p->Form->windowTitle(), detail});
  }
  // Declared after table, so it is destroyed first: the details go back to the master before the
  // local table they were linked to disappears, also when the printing throws.
  struct Reattach {
    const std::vector<std::unique_ptr<TDivideResultPane>>& panes;
    DataSet* master;
    ~Reattach()
    {
      for (const auto& p : panes) {
        const QString link = p->Table->field(0)->fieldName();
        p->Table->setMaster(master, link, link);
        p->Table->first();
        p->Table->enableControls();
      }
    }
  } reattach{details_, master_->Table};
  ExpStartPrint(&table, Params, blank.Description, named, addParams);
}

// Builds the window without showing it. For a modal window the caller's master, params and named
// tables are borrowed and must outlive it.
TNomForm* CreateDivideResult(const TDivideSetData& settings, DataSet* master, DataSet* params,
                             const QList<std::pair<QString, DataSet*>>& namedTables, int sourceTag, int id,
                             const QString& caption, const QString& /*displayName*/)
{
  auto* form = new TNomForm(nullptr, NomObjectClass<TNomDivideResult>());
  // The cast relies on the form having been created with the class of TNomDivideResult just above.
  auto* obj = static_cast<TNomDivideResult*>(form->NomObject());
  const QStyle* style = QApplication::style();
  auto command = [obj](void (TNomDivideResult::*run)()) { return [obj, run] { (obj->*run)(); }; };
  PrepareNomResultHost(
      *form, {{settings.ExpBlank, QStringLiteral("sbExpBlank"), QStringLiteral("Експорт в бланка"),
               style->standardIcon(QStyle::SP_FileDialogDetailedView), command(&TNomDivideResult::ExportToBlank)},
              {settings.ExpEditor, QStringLiteral("sbExpEditor"), QStringLiteral("Експорт в редактор"),
               style->standardIcon(QStyle::SP_FileDialogContentsView), command(&TNomDivideResult::ExportToEditor)},
              {settings.ExpExcel, QStringLiteral("sbExpExcel"), QStringLiteral("Експорт в Ексел"),
               style->standardIcon(QStyle::SP_FileDialogListView), command(&TNomDivideResult::ExportToExcel)},
              {settings.ExpOpenOffice, QStringLiteral("sbExpOpenOffice"), QStringLiteral("Експорт в OpenOffice"),
               style->standardIcon(QStyle::SP_DriveHDIcon), command(&TNomDivideResult::ExportToOpenOffice)},
              {settings.ExpHTML, QStringLiteral("sbExpHTML"), QStringLiteral("Експорт в HTML"),
               style->standardIcon(QStyle::SP_ComputerIcon), command(&TNomDivideResult::ExportToHTML)}});
  form->setWindowTitle(caption);

  obj->NotModal = settings.NotModal;
  // The tag goes before the id because the id builds the grid keys from it, and both go before the
  // detail panes, which read them when created.
  obj->SetResultTag(sourceTag);
  obj->SetResultID(id);
  TDivideResultPane* pane = obj->MasterPane();
  // Sorting is switched off in the grid and the F6 option is removed from its keys; the detail
  // grids are not changed.
  if (settings.DenySort) {
    pane->Grid->SetAutoSort(false);
    pane->Grid->SetKeyOptions(pane->Grid->KeyOptions() & ~KeyOpt(dgkF6));
  }
  if (settings.NotModal) {
    pane->Copy = std::make_unique<MemDataSet>();
    pane->Copy->loadFromDataSet(*master, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties |
                                             MemDataSet::LoadRecords);
    showTable(*pane, pane->Copy.get());
  } else {
    showTable(*pane, master);
  }
  // The table on show is passed, not the master parameter, so that in a non-modal window the
  // detail copies are linked to the master's copy.
  obj->CreateDetailPanes(namedTables, pane->Table);
  obj->SetResultID(id);
  if (settings.NotModal && params) {
    auto* copy = new MemDataSet;
    copy->loadFromDataSet(*params, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties |
                                       MemDataSet::LoadRecords);
    // Params is a plain pointer, so the copy is tied to the form's life here: it is deleted when
    // the form reports its destruction.
    QObject::connect(form, &QObject::destroyed, [copy] { delete copy; });
    obj->Params = copy;
  } else {
    obj->Params = params;
  }
  obj->CreateBlankCommands(settings.BlankListXML);
  return form;
}

// A non-modal window is returned open and deletes itself when closed, so the pointer is good only
// until then. A modal one blocks until it is closed, is deleted here, and the result is null.
TNomForm* ShowDivideResult(const TDivideSetData& settings, DataSet* master, DataSet* params,
                           const QList<std::pair<QString, DataSet*>>& namedTables, int sourceTag, int id,
                           const QString& caption, const QString& displayName)
{
  TNomForm* form = CreateDivideResult(settings, master, params, namedTables, sourceTag, id, caption, displayName);
  form->IncomingInitialization();
  if (settings.NotModal) {
    form->FreeOnClose = true;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    AddFormToListOfFormsCreatedDuringModalIndProcess(form);
    return form;
  }
  std::unique_ptr<TNomForm> owned(form);
  form->exec();
  return nullptr;
}
