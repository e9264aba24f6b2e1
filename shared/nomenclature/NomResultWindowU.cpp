/*
 * Turns the generic nomenclature window into a viewer for result grids that are only read.
 * PrepareNomResultHost strips the host and adds its output buttons. TNomResultWindow then walks
 * the list from ResultPanes for docking, looks, stored state and focus, so the order of that list
 * decides which pane is the main one. The free functions do the docking, the look dialog and the
 * Common settings element, and get all they work on as arguments.
 */
#include "NomResultWindowU.h"

#include "DriftCtrlSetU.h"
#include "FontColorSetU.h"
#include "GlobalUXml.h"
#include "GlobalVariablesU.h"
#include "NomFormU.h"
#include "QorDBGrid.h"
#include "QorDockPanel.h"
#include "StoreForm.h"
#include "QorXmlNode.h"

#include <QAction>
#include <QHeaderView>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include <utility>

void PrepareNomResultHost(TNomForm& host, const std::vector<TNomResultButton>& buttons)
{
  // The position moves on only for a button that is on, so one that is off leaves no gap: with the
  // first and third of three on, they stand at 70 and 95.
  int left = 70;
  for (const TNomResultButton& b : buttons) {
    if (!b.on)
      continue;
    auto* button = new QToolButton(host.Panel1);
    button->setObjectName(b.name);
    button->setGeometry(left, 6, 25, 25);
    button->setToolTip(b.hint);
    button->setAutoRaise(false);
    button->setIcon(b.icon);
    // The connection keeps its own copy of run, so the buttons list may go after this call; host
    // as the context ends the connection when the host is destroyed.
    QObject::connect(button, &QToolButton::clicked, &host, b.run);
    left += 25;
  }
  host.sbViewSubDetails->hide();
  host.sbF2Edit->hide();
  host.LeftPanel->hide();
  host.NViewLeftPan->setVisible(false);
  host.StatusBar1->hide();
  host.SetLargeFormSize();
}

void DockNomResultPane(TNomObject& object, QWidget* form, bool client, bool dockAll, const QRect& floatRect)
{
  // A form inside a parent counts as docked; one that is a window of its own always goes on to be
  // docked.
  if (!dockAll && form->parentWidget() && !form->isWindow())
    return;
  form->hide();
  if (form->isWindow())
    form->setGeometry(floatRect);
  // A form that is already a page keeps its tab and its place in the order.
  if (client)
    object.ClientPanel->DockControl(form);
  else if (object.PageControl->indexOf(form) < 0)
    object.PageControl->addTab(form, form->windowTitle());
  form->show();
}

bool EditNomResultGridsLook(QWidget* owner, const QList<TNomResultGridPane>& panes)
{
  TDriftCtrlSet dialog(owner);
  // Each grid is kept with its own frame, and no grid is touched before OK, so Cancel has nothing
  // to undo.
  std::vector<std::pair<TQorDBGrid*, TFrFontColorSet*>> sets;
  for (const TNomResultGridPane& pane : panes) {
    TFrFontColorSet* frame = dialog.AddFontColorSet(pane.form->windowTitle());
    frame->setObjectName(pane.form->objectName() + QStringLiteral("FrSet"));
    frame->SetFontA(pane.grid->font());
    frame->SetColorA(pane.grid->GridColor());
    sets.emplace_back(pane.grid, frame);
  }
  if (dialog.exec() != QDialog::Accepted)
    return false;
  for (const auto& [grid, frame] : sets) {
    grid->setFont(frame->GetFontA());
    // The header is set as well, so the titles follow even when it carries a font of its own.
    grid->horizontalHeader()->setFont(frame->GetFontA());
    grid->SetGridColor(frame->GetColorA());
  }
  return true;
}

void AppendNomResultCommon(QorXmlNode& root, const TNomObject& object)
{
  QTabWidget* pages = object.PageControl;
  // isVisibleTo the parent tells whether the page control itself is hidden, even while the whole
  // window is off the screen, when isVisible would give False.
  root.appendElement(QStringLiteral("Common"))
      ->setAttribute(QStringLiteral("PageControlVissible"), pages && pages->isVisibleTo(pages->parentWidget()));
}

void LoadNomResultCommon(const QorXmlNode& root, TNomObject& object)
{
  const QorXmlNode* common = root.firstChildElement(QStringLiteral("Common"));
  if (!common || !object.PageControl)
    return;
  const std::optional<bool> visible = VariantTextToBool(common->attribute(QStringLiteral("PageControlVissible")));
  if (!visible)
    return;
  object.PageControl->setVisible(*visible);
  // The splitter's handle above the page control goes with it.
  if (auto* host = qobject_cast<TNomForm*>(object.Owner))
    if (QSplitterHandle* handle = host->Splitter2->handle(1))
      handle->setVisible(*visible);
}

// The member takes the value of the global of the same name once, at construction; a later change
// of the global does not reach it.
TNomResultWindow::TNomResultWindow(QObject* owner, TQorDockPanel* leftPanel, TQorDockPanel* clientPanel,
                                   QTabWidget* pageControl)
    : TNomObject(owner, leftPanel, clientPanel, pageControl), OperatorID(::OperatorID)
{
}

void TNomResultWindow::DefaultView()
{
  // Only the first pane meets client as True: of three panes, the second and third become pages.
  bool client = true;
  for (const TNomResultPane& pane : ResultPanes()) {
    DockNomResultPane(*this, pane.form, client, dockAll_, FloatRect);
    client = false;
  }
}

void TNomResultWindow::CheckForUnAttachedComponents()
{
  // With the flag off, DefaultView docks only the floating panes. It is left on afterwards, so a
  // later DefaultView puts the docked ones back in their default places too.
  dockAll_ = false;
  DefaultView();
  dockAll_ = true;
}

bool TNomResultWindow::AddDriftSettings()
{
  QList<TNomResultGridPane> panes;
  for (const TNomResultPane& pane : ResultPanes())
    panes.append({pane.form, pane.grid});
  return EditNomResultGridsLook(qobject_cast<QWidget*>(Owner), panes);
}

void TNomResultWindow::DefaultAddDriftSettings()
{
  for (const TNomResultPane& pane : ResultPanes())
    pane.grid->DefaultVisualSettings();
}

void TNomResultWindow::SaveDriftStoreForm()
{
  for (const TNomResultPane& pane : ResultPanes())
    pane.store->Save(OperatorID);
}

void TNomResultWindow::LoadDriftStoreForm()
{
  for (const TNomResultPane& pane : ResultPanes())
    pane.store->Load(OperatorID);
}

void TNomResultWindow::AdjustFocus()
{
  const QList<TNomResultPane> panes = ResultPanes();
  if (!panes.isEmpty() && panes.first().form->isVisible())
    panes.first().grid->setFocus();
}
