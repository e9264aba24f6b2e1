/*
 * Edits several named font and colour sets in one dialog, with a list of sets beside a panel of
 * frames. Each list item carries a pointer to its frame in UserRole, and FrameOf turns a row into
 * that frame for the methods that need it. Selecting rows shows the frame of the topmost selected
 * one, and a change reported by a frame is copied from there to the rest of the selection. Sets
 * must be added before the first show, because the change callbacks are attached then. That show
 * also loads the stored layout, which done saves again.
 */
#include "DriftCtrlSetU.h"

#include "FontColorSetU.h"
#include "GlobalVariablesU.h"
#include "StoreForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>


TDriftCtrlSet::TDriftCtrlSet(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("DriftCtrlSet"));
  setWindowTitle(QStringLiteral("Настройки на шрифтове и цветове"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QFont f(QStringLiteral("Microsoft Sans Serif"));
  f.setPointSize(8);
  setFont(f);
  resize(378, 251);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setOpaqueResize(true);
  Splitter1->setChildrenCollapsible(false);
  TntListView1 = new QListWidget(Splitter1);
  TntListView1->setObjectName(QStringLiteral("TntListView1"));
  TntListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TntListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A selected item keeps the menu highlight with white text also without the focus.
  QPalette p = TntListView1->palette();
  const QColor highlight = p.color(QPalette::Active, QPalette::Highlight);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Highlight, highlight);
    p.setColor(g, QPalette::HighlightedText, Qt::white);
  }
  TntListView1->setPalette(p);
  PanelFrame = new QWidget(Splitter1);
  PanelFrame->setObjectName(QStringLiteral("PanelFrame"));
  PanelFrame->setMinimumWidth(202);
  Splitter1->addWidget(TntListView1);
  Splitter1->addWidget(PanelFrame);
  // The list gets 176 of the 378 pixels and the panel its minimum of 202.
  Splitter1->setSizes({378 - 202, 202});
  main->addWidget(Splitter1, 1);
  auto* bottom = new QWidget(this);
  bottom->setFixedHeight(41);
  auto* buttons = new QHBoxLayout(bottom);
  btnOK = new QPushButton(QStringLiteral("Добре"), bottom);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), bottom);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  main->addWidget(bottom);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Ignored while AddFontColorSet is at work, when an item can be in the list without its frame
  // pointer.
  connect(TntListView1, &QListWidget::itemSelectionChanged, this, [this] {
    if (listening_)
      listChange();
  });
  TntListView1->installEventFilter(this);
  StoreForm1 = new TStoreForm(this);
  StoreForm1->setObjectName(QStringLiteral("StoreForm1"));
  StoreForm1->SaveOptions = TSaveOptions{soForm, soSplitters};
  StoreForm1->ActiveSaving = true;
}

// The frame is a child of PanelFrame, so it is deleted together with the dialog and the caller
// must not delete it.
TFrFontColorSet* TDriftCtrlSet::AddFontColorSet(const QString& name)
{
  listening_ = false;
  TFrFontColorSet* frame = nullptr;
  try {
    frame = new TFrFontColorSet(PanelFrame);
    // A child hidden explicitly stays hidden when its parent is first shown; without this, the
    // frames would appear on top of each other.
    frame->hide();
    if (useDefaults_) {
      // Without a DefaultFont the application's font is used. The two colours come from the
      // application's palette as well, not from this dialog's.
      frame->SetDefaultFont(DefaultFont ? *DefaultFont : QFont());
      frame->SetDefaultColor(QPalette().color(QPalette::Base));
      frame->SetDefaultFontColor(QPalette().color(QPalette::Text));
    }
    auto* item = new QListWidgetItem(name, TntListView1);
    item->setData(Qt::UserRole, QVariant::fromValue(frame));
  } catch (...) {
    // Selection changes must be heard again after a failure too, or the panel would stop following
    // the list.
    listening_ = true;
    throw;
  }
  listening_ = true;
  return frame;
}

// A row out of range gives nullptr, as does an item with no frame stored, so callers test the
// result.
TFrFontColorSet* TDriftCtrlSet::FrameOf(int row) const
{
  QListWidgetItem* item = TntListView1->item(row);
  return item ? item->data(Qt::UserRole).value<TFrFontColorSet*>() : nullptr;
}

// Compares object names of frames, not the captions in the list, so the caller has to name a frame
// before it can be found here.
TFrFontColorSet* TDriftCtrlSet::GetFontColorSetByName(const QString& name) const
{
  for (int r = 0; r < TntListView1->count(); ++r)
    if (TFrFontColorSet* f = FrameOf(r); f && f->objectName() == name)
      return f;
  return nullptr;
}

void TDriftCtrlSet::SetAllInvisible()
{
  for (int r = 0; r < TntListView1->count(); ++r)
    if (TFrFontColorSet* f = FrameOf(r))
      f->hide();
}

void TDriftCtrlSet::listChange()
{
  // All frames share the position (0, 0), so the old one has to go before another is shown. With
  // nothing selected the panel stays empty.
  SetAllInvisible();
  for (int r = 0; r < TntListView1->count(); ++r)
    if (TntListView1->item(r)->isSelected()) {
      if (TFrFontColorSet* f = FrameOf(r)) {
        f->move(0, 0);
        f->show();
      }
      return;
    }
}

// The first selected row with a frame is the source and the later ones are targets: with rows 1, 3
// and 4 selected, 3 and 4 take the values of 1. The argument is not used.
void TDriftCtrlSet::ApplyToSelected(QObject*)
{
  TFrFontColorSet* shown = nullptr;
  for (int r = 0; r < TntListView1->count(); ++r) {
    if (!TntListView1->item(r)->isSelected())
      continue;
    TFrFontColorSet* f = FrameOf(r);
    if (!f)
      continue;
    if (!shown) {
      shown = f;
      continue;
    }
    f->SetFontA(shown->GetFontA());
    f->SetFontColorA(shown->GetFontColorA());
    f->SetColorA(shown->GetColorA());
  }
}

void TDriftCtrlSet::showEvent(QShowEvent* e)
{
  // Done at the first show only, so showing the dialog again keeps the current selection.
  // Attaching the callback here replaces an OnFontColorChange the caller may have set.
  if (!shown_) {
    shown_ = true;
    StoreForm1->Load(OperatorID);
    for (int r = 0; r < TntListView1->count(); ++r)
      if (TFrFontColorSet* f = FrameOf(r))
        f->OnFontColorChange = [this](QObject* sender) { ApplyToSelected(sender); };
    TntListView1->setFocus();
    if (TntListView1->count() > 0) {
      TntListView1->setCurrentRow(0);
      TntListView1->item(0)->setSelected(true);
    }
  }
  QDialog::showEvent(e);
}

bool TDriftCtrlSet::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == TntListView1 && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_A && (k->modifiers() & Qt::ControlModifier)) {
      TntListView1->selectAll();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Both accept and reject end here, so the layout is kept on cancel too. A dialog never shown has
// loaded nothing and therefore saves nothing.
void TDriftCtrlSet::done(int result)
{
  if (shown_)
    StoreForm1->Save(OperatorID);
  QDialog::done(result);
}
