/*
 * Builds the detail panes of one nomenclature from database rows and passes group calls on to
 * them. The constructor decides by kind and number which of the two lists exist, fills them and
 * gives the panes their first rectangle; a list that does not apply stays null, and the group
 * calls skip it. Pane object names tie the later steps together: they key the font and colour
 * frames of the settings dialog and the elements of the stored XML. An add-in may have no form;
 * calls that need a widget pass over it, the others still reach it.
 */
#include "NomAddDetailsU.h"

#include "DataSet.h"
#include "DriftCtrlSetU.h"
#include "DriftJoinStrU.h"
#include "ExportFuncU.h"
#include "FontColorSetU.h"
#include "GlobalDBU.h"
#include "GlobalObjectsAddInU.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "QorDBGrid.h"
#include "QorXmlNode.h"
#include "StoreForm.h"

#include <QFile>
#include <QHeaderView>
#include <QTabWidget>
#include <algorithm>
#include <iterator>

#include <dlfcn.h>

namespace Internal::NomAddDetailsUImpl {

bool hasListNumber(int number)
{
  // A standard nomenclature outside these numbers gets neither list: number 2, for example, leaves
  // both pointers null.
  static const int numbers[] = {1, 4, 6, 7, 8, 35, 36, 50, 183};
  return std::find(std::begin(numbers), std::end(numbers), number) != std::end(numbers);
}

// True when the process holds the library already (it is never loaded here).
bool libraryLoaded(const QString& library)
{
  const QString path = LibraryFilePath(library);
  if (path.isEmpty())
    return false;
  // RTLD_NOLOAD gives a handle only when the library is already resident, but that handle still
  // counts as a reference, so dlclose has to give it back.
  void* h = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
  if (h)
    dlclose(h);
  return h != nullptr;
}

// The group order: the join-structure panes, then the add-ins, each in list order.
template <typename S, typename A> void forEachPane(TNomAddDetails& d, S onStruct, A onAddIn)
{
  // Add-ins without a form are visited here too, unlike in Panes(), so a callback must check Form
  // before it uses it.
  if (d.StructDetails)
    for (TDriftJoinStr* p : *d.StructDetails)
      onStruct(*p);
  if (d.AddInDetails)
    for (const auto& a : *d.AddInDetails)
      onAddIn(*a);
}

} // namespace Internal::NomAddDetailsUImpl

using namespace Internal::NomAddDetailsUImpl;

TNomAddDetails::TNomAddDetails(QWidget* owner, int nomKind, int nomID, const QRect& floatRect, const QSqlDatabase& db)
    : Owner(owner), FloatRect(floatRect), NomKind(nomKind), NomID(nomID)
{
  // The default argument is an invalid connection, which selects the packet's connection; both
  // lists are read through the same one.
  const QSqlDatabase connection = db.isValid() ? db : PackAdoConnection;
  if ((nomKind == 0 && hasListNumber(nomID)) || nomKind == 1) {
    StructDetails = std::make_unique<std::vector<TDriftJoinStr*>>();
    fillStructDetailsList(connection);
  }
  if ((nomKind == 0 && hasListNumber(nomID)) || nomKind == 1 || nomKind == 2) {
    AddInDetails = std::make_unique<std::vector<std::unique_ptr<TNomDetailAddIn>>>();
    fillAddInDetailsList(connection);
  }
  for (QWidget* pane : Panes())
    pane->setGeometry(FloatRect);
}

// Deleting the add-in objects needs their full type, which the header only declares, so the
// destructor is defined here. The join-structure panes are plain pointers and are not deleted with
// the list.
TNomAddDetails::~TNomAddDetails() = default;

void TNomAddDetails::fillStructDetailsList(const QSqlDatabase& db)
{
  TQorStoredProcDataSet rows(db);
  rows.procedureName =
      NomKind == 0 ? QStringLiteral("ZorvSelStNomJoinStr") : QStringLiteral("StructSelVisibleUserNomJoinStr");
  AddParameter(rows.parameters, QStringLiteral("@ID"), QMetaType::Int, NomID, TParameterDirection::Input, 0);
  rows.open();
  for (rows.first(); !rows.eof(); rows.next()) {
    auto* pane = new TDriftJoinStr(Owner, rows.fieldByName(QStringLiteral("ID__N_UserStr"))->asInteger(),
                                   rows.fieldByName(QStringLiteral("ID__D_US_Desc"))->asInteger(), NomKind, NomID, db);
    // The row's ID makes the name distinct for each pane and equal from run to run, which the
    // settings frames and the stored XML elements rely on.
    pane->setObjectName(QStringLiteral("DriftJoinStr") + rows.fieldByName(QStringLiteral("ID"))->asString());
    pane->setProperty("Tag", NomID);
    pane->setWindowTitle(rows.fieldByName(QStringLiteral("Name"))->asString());
    if (NomKind == 1)
      pane->StoreForm1->AddTag3 = 1;
    StructDetails->push_back(pane);
  }
}

void TNomAddDetails::fillAddInDetailsList(const QSqlDatabase& db)
{
  std::unique_ptr<SqlDataSet> rows = CreateAdoDataSetByCommand(
      db, QStringLiteral("SELECT Name, Command FROM Zorv_AddInDetails WHERE NomKind = ? AND NomID = ? ORDER BY ID"),
      {NomKind, NomID});
  for (rows->first(); !rows->eof(); rows->next()) {
    const QString command = rows->fieldByName(QStringLiteral("Command"))->asString();
    // Only the first underscore separates: "Abc_Show_X" gives the prefix "Abc" and the function
    // "Show_X". Without an underscore the whole command is the prefix and the function stays
    // empty, which ends in the second message below.
    const qsizetype cut = command.indexOf(QLatin1Char('_'));
    const QString library = QStringLiteral("%1_%2").arg(command.left(cut < 0 ? command.size() : cut)).arg(PacketID);
    const QString function = cut < 0 ? QString() : command.mid(cut + 1);
    if (!libraryLoaded(library)) {
      MessageDlgQor(QStringLiteral("Не е открит модулът \"%1.dll\"!").arg(library), mtError, mbOK, 0);
      continue;
    }
    // The cast checks nothing, so the exported function must have exactly the signature of
    // TNomDetailAddInProc.
    auto* make = reinterpret_cast<TNomDetailAddInProc*>(FindLoadedDllFunction(library, function.toUtf8().constData()));
    if (function.isEmpty() || !make) {
      MessageDlgQor(QStringLiteral("Не е открита функцията \"%1\" в модулът \"%2.dll\"!").arg(function, library),
                    mtError, mbOK, 0);
      continue;
    }
    // The object is owned from the moment it is made; a function that returns null adds no pane
    // and shows no message.
    std::unique_ptr<TNomDetailAddIn> addIn(make(Owner, NomKind, NomID));
    if (!addIn)
      continue;
    if (addIn->Form)
      addIn->Form->setWindowTitle(rows->fieldByName(QStringLiteral("Name"))->asString());
    AddInDetails->push_back(std::move(addIn));
  }
}

int TNomAddDetails::GetStructDetailsListCount() const
{
  return StructDetails ? int(StructDetails->size()) : 0;
}
int TNomAddDetails::GetAddInDetailsListCount() const
{
  return AddInDetails ? int(AddInDetails->size()) : 0;
}

std::vector<QWidget*> TNomAddDetails::Panes() const
{
  // A new vector is made on each call and holds borrowed pointers. It can be shorter than the two
  // counts together, because add-ins without a form are left out.
  std::vector<QWidget*> panes;
  if (StructDetails)
    panes.insert(panes.end(), StructDetails->begin(), StructDetails->end());
  if (AddInDetails)
    for (const auto& a : *AddInDetails)
      if (a->Form)
        panes.push_back(a->Form);
  return panes;
}

// The title set while the lists were filled becomes the tab's caption. With all false, a pane that
// is a child of some dock site is left exactly where it is; without a page control the chosen
// panes are shown at FloatRect.
void TNomAddDetails::DefaultView(bool all, QTabWidget* newDockSite)
{
  for (QWidget* pane : Panes()) {
    // A pane placed by a stored layout sits in a dock site; the others float.
    if (!all && !pane->isWindow())
      continue;
    pane->hide();
    pane->setGeometry(FloatRect);
    // A page of the page control is shown by the control when it is current.
    if (newDockSite)
      newDockSite->addTab(pane, pane->windowTitle());
    else
      pane->show();
  }
}

void TNomAddDetails::DefaultAddDriftSettings()
{
  forEachPane(
      *this, [&](TDriftJoinStr& p) { p.QorDBGrid1->DefaultVisualSettings(); },
      [&](TNomDetailAddIn& a) { a.DefaultAddDriftSettings(); });
}

void TNomAddDetails::PrepareAddDriftSettings(TDriftCtrlSet* dialog)
{
  // The frame's name, the pane's name plus "FrSet", is the key by which SetAddDriftSettings finds
  // it again, so both methods must build it in the same way.
  auto add = [&](QWidget* pane, const QFont& font, const QColor& color) {
    TFrFontColorSet* frame = dialog->AddFontColorSet(pane->windowTitle());
    frame->setObjectName(pane->objectName() + QStringLiteral("FrSet"));
    frame->SetFontA(font);
    frame->SetColorA(color);
  };
  if (StructDetails)
    for (TDriftJoinStr* p : *StructDetails)
      add(p, p->QorDBGrid1->font(), p->QorDBGrid1->GridColor());
  if (AddInDetails)
    for (const auto& a : *AddInDetails)
      if (a->Form)
        add(a->Form, a->GetPaneFont().font, a->GetPaneColor());
}

// Takes the values back from the frames made by PrepareAddDriftSettings; a pane whose frame is not
// found keeps its font and colour.
void TNomAddDetails::SetAddDriftSettings(TDriftCtrlSet* dialog)
{
  if (StructDetails)
    for (TDriftJoinStr* p : *StructDetails)
      if (TFrFontColorSet* frame = dialog->GetFontColorSetByName(p->objectName() + QStringLiteral("FrSet"))) {
        p->QorDBGrid1->setFont(frame->GetFontA());
        // The header is a widget of its own and is given the font explicitly, so that column
        // titles and cells match.
        p->QorDBGrid1->horizontalHeader()->setFont(frame->GetFontA());
        p->QorDBGrid1->SetGridColor(frame->GetColorA());
      }
  if (AddInDetails)
    for (const auto& a : *AddInDetails)
      if (a->Form)
        if (TFrFontColorSet* frame = dialog->GetFontColorSetByName(a->Form->objectName() + QStringLiteral("FrSet"))) {
          // The present font record is read first and only its font member replaced, so anything
          // else it carries goes back unchanged.
          TAddInFont font = a->GetPaneFont();
          font.font = frame->GetFontA();
          a->SetPaneFont(font);
          a->SetPaneColor(frame->GetColorA());
          // Comes after both setters, so that the add-in applies the new font and the new colour
          // together.
          a->ApplyVisualSettings();
        }
}

void TNomAddDetails::PrepareVisualSettings(QorXmlNode* node)
{
  if (!node)
    return;
  if (StructDetails)
    for (TDriftJoinStr* p : *StructDetails)
      p->QorDBGrid1->PrepareVisualSettings(*node->appendElement(p->objectName()));
  if (AddInDetails)
    for (const auto& a : *AddInDetails)
      if (a->Form)
        a->PrepareVisualSettings(node->appendElement(a->Form->objectName()));
}

void TNomAddDetails::LoadVisualSettings(const QorXmlNode* node)
{
  // A missing node or element becomes a null child, and the pane is still called with it;
  // PrepareVisualSettings, in contrast, does nothing at all without a node.
  auto child = [node](const QString& name) { return node ? node->firstChildElement(name) : nullptr; };
  if (StructDetails)
    for (TDriftJoinStr* p : *StructDetails)
      p->QorDBGrid1->LoadVisualSettings(child(p->objectName()));
  if (AddInDetails)
    for (const auto& a : *AddInDetails)
      if (a->Form)
        a->LoadVisualSettings(child(a->Form->objectName()));
}

void TNomAddDetails::OpenDataLinks()
{
  forEachPane(
      *this, [&](TDriftJoinStr& p) { p.PrepareFields(); }, [&](TNomDetailAddIn& a) { a.OpenDataLinks(); });
}

void TNomAddDetails::RefreshDataByMaster(int id)
{
  forEachPane(
      *this, [&](TDriftJoinStr& p) { p.RefreshData(id); }, [&](TNomDetailAddIn& a) { a.RefreshDataByMaster(id); });
}

void TNomAddDetails::CheckBrowseMode()
{
  forEachPane(
      *this,
      [](TDriftJoinStr& p) {
        // A data set that is not open is skipped, so panes can be asked before their data was
        // loaded.
        if (p.Rows.dsetJoinStr->active())
          p.Rows.dsetJoinStr->checkBrowseMode();
      },
      [](TNomDetailAddIn& a) { a.CheckBrowseMode(); });
}

void TNomAddDetails::SetEditOnKeyPress(bool value)
{
  forEachPane(
      *this, [&](TDriftJoinStr& p) { p.QorDBGrid1->EditOnKeyPress = value; },
      [&](TNomDetailAddIn& a) { a.SetEditOnKeyPress(value); });
}

void TNomAddDetails::SetReadOnlyByMaster(bool value)
{
  forEachPane(
      *this, [&](TDriftJoinStr& p) { p.SetReadOnlyMaster(value); },
      [&](TNomDetailAddIn& a) { a.SetReadOnlyMaster(value); });
}

void TNomAddDetails::SaveDriftStoreForm()
{
  // Layouts are stored per operator: LoadDriftStoreForm must run under the same OperatorID to ask
  // for what was saved here.
  forEachPane(
      *this, [&](TDriftJoinStr& p) { p.StoreForm1->Save(OperatorID); },
      [&](TNomDetailAddIn& a) { a.SaveDriftStoreForm(); });
}

void TNomAddDetails::LoadDriftStoreForm()
{
  forEachPane(
      *this, [&](TDriftJoinStr& p) { p.StoreForm1->Load(OperatorID); },
      [&](TNomDetailAddIn& a) { a.LoadDriftStoreForm(); });
}

// Entries are appended and the list is not cleared first. The data set pointers are borrowed from
// the panes, so the list must not be used after them. An add-in without a form still gives an
// entry, with an empty caption, and every add-in has the tag 0.
void TNomAddDetails::DescOrPrintBlank(QList<TNomAddDetailBlank>& list)
{
  forEachPane(
      *this,
      [&](TDriftJoinStr& p) {
        list.append({p.windowTitle(), p.Rows.dsetJoinStr.get(), p.Rows.MasterFieldID});
      },
      [&](TNomDetailAddIn& a) {
        list.append({a.Form ? a.Form->windowTitle() : QString(), a.GetBlankDataSet(), 0});
      });
}
