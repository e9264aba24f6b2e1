/*
 * Runs a nomenclature window that has one grid in one dockable pane: it docks the pane, edits and
 * resets the grid's look, carries that look as XML and stores the pane's state per operator. The
 * constructor leaves DriftForm, Grid and StoreForm null. The methods use them directly, so whoever
 * creates the object sets them before the first call.
 */
#include "NomSimpleU.h"

#include "DataSet.h"
#include "DataSource.h"
#include "DriftCtrlSetU.h"
#include "FontColorSetU.h"
#include "GlobalVariablesU.h"
#include "QorDBGrid.h"
#include "QorDockPanel.h"
#include "QorXmlNode.h"
#include "StoreForm.h"

#include <QHeaderView>

TNomSimpleObj::TNomSimpleObj(QObject* owner, TQorDockPanel* leftPanel, TQorDockPanel* clientPanel,
                             QTabWidget* pageControl)
    : TNomObject(owner, leftPanel, clientPanel, pageControl), OperatorID(::OperatorID)
{
}

void TNomSimpleObj::SetEditOnKeyPress(bool value)
{
  // An unchanged value ends here and does not reach the grid.
  if (value == EditOnKeyPress)
    return;
  Grid->EditOnKeyPress = value;
  TNomObject::SetEditOnKeyPress(value);
}

void TNomSimpleObj::DefaultView()
{
  DriftForm->hide();
  // A pane docked already goes straight to its default place (its dock
  // widget goes with it); a floating one floats in FloatRect first.
  if (DriftForm->isWindow())
    DriftForm->setGeometry(FloatRect);
  ClientPanel->DockControl(DriftForm);
  DriftForm->show();
}

bool TNomSimpleObj::AddDriftSettings()
{
  TDriftCtrlSet dialog(qobject_cast<QWidget*>(Owner));
  TFrFontColorSet* frame = dialog.AddFontColorSet(DriftForm->windowTitle());
  frame->setObjectName(DriftForm->objectName() + QStringLiteral("FrSet"));
  frame->SetFontA(Grid->font());
  frame->SetColorA(Grid->GridColor());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  Grid->setFont(frame->GetFontA());
  Grid->horizontalHeader()->setFont(frame->GetFontA());
  Grid->SetGridColor(frame->GetColorA());
  return true;
}

void TNomSimpleObj::DefaultAddDriftSettings() { Grid->DefaultVisualSettings(); }

QString TNomSimpleObj::VisualSettingsToXML()
{
  // The pane's objectName names both levels: a pane "Orders" gives the root OrdersVisualSettings
  // with the child Orders. Renaming a pane therefore makes its earlier stored settings unreadable,
  // as the loader compares the root name.
  QorXmlNode root(DriftForm->objectName() + QStringLiteral("VisualSettings"));
  Grid->PrepareVisualSettings(*root.appendElement(DriftForm->objectName()));
  return root.toString();
}

void TNomSimpleObj::LoadVisualSettingsFromXML(const QString& xml)
{
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(xml);
  if (!root || root->localName() != DriftForm->objectName() + QStringLiteral("VisualSettings"))
    return;
  Grid->LoadVisualSettings(root->firstChildElement(DriftForm->objectName()));
}

void TNomSimpleObj::CheckBrowseMode()
{
  // A grid without a source or data set, or with a closed one, has no edit to finish and is passed
  // over.
  DataSource* source = Grid->GetDataSource();
  if (source && source->dataSet() && source->dataSet()->active())
    source->dataSet()->checkBrowseMode();
}

void TNomSimpleObj::SaveDriftStoreForm() { StoreForm->Save(OperatorID); }
void TNomSimpleObj::LoadDriftStoreForm() { StoreForm->Load(OperatorID); }
void TNomSimpleObj::AdjustFocus() { DriftForm->setFocus(); }
