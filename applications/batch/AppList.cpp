/*
 * Shows the applications of a batch in a read-only grid and lets the user save, send, print or
 * view them. The constructor builds the window and the first show fills rows_; from then on the
 * commands read the AppXML and AppCode fields of those rows, and HeadInfo takes the head data from
 * the first item of the list. The commands that walk the rows move the same cursor the grid shows,
 * so they note the position and go back to it. Saving, sending, printing all and the cover list
 * share the busy_ flag, so that one cannot start inside another. Printing and the cover list go
 * through replaceable functions.
 */
#include "AppList.h"

#include "App12Form.h"
#include "AppListModel.h"
#include "ApplicationPackets.h"
#include "DataSource.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorDBGrid.h"
#include "QorException.h"
#include "QuillonExports.h"
#include "QuillonPrint.h"
#include "UStatusBarSec.h"

#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::AppListImpl {

// The print job of the library: the preview of the pages (tests replace it).
TApplicationsPrintJob& printJob()
{
  // A static inside the function is made at the first use, and the returned reference lets
  // SetApplicationsPrintJob exchange it.
  static TApplicationsPrintJob job = [](const QString& xml) { PrintApplicationsXml(xml); };
  return job;
}

// The cover list 12 dialog, modal over the list.
TApp12Opener& app12Opener()
{
  static TApp12Opener opener = [](QWidget* owner, const QString& headInfo, const std::array<int, 3>& counts) {
    TApp12 dialog(owner, headInfo, counts[0], counts[1], counts[2]);
    dialog.exec();
  };
  return opener;
}

// The busy flag is cleared when the command ends, also after an error.
struct Busy {
  // Does not look at the flag itself: a command must test busy_ before making one, or the inner
  // object would clear the flag while the outer command still runs. The flag matters because
  // dialogs opened by a command run their own event loop, in which the buttons could be clicked
  // again.
  explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }
  bool& flag_;
};

// The AppType cell of an unreadable application is drawn on red: a
// condition rule of the grid, true for a row whose AppCode is 0.
void colourUnreadableRows(TQorDBGrid* grid)
{
  auto rules = std::make_unique<MemDataSet>();
  rules->addField(QStringLiteral("PorN"), FieldType::Integer);
  rules->addField(QStringLiteral("TurnedOn"), FieldType::Integer);
  rules->addField(QStringLiteral("Settings"), FieldType::WideString, 200);
  rules->open();
  rules->append();
  rules->fieldByName(QStringLiteral("PorN"))->setAsInteger(1);
  rules->fieldByName(QStringLiteral("TurnedOn"))->setAsInteger(1);
  // Colour 255 is red (the grid's colours are stored blue-green-red).
  rules->fieldByName(QStringLiteral("Settings"))->setAsString(QStringLiteral("<Rule><AppType Color=\"255\"/></Rule>"));
  rules->post();
  grid->SetConditionSettingsTable(std::move(rules));
  // Returns the number of the rule to apply, matching PorN of the single rule above, or 0 for
  // none. It reads by record index and leaves the cursor alone, since it is asked about rows other
  // than the current one.
  grid->StateHooks.evaluateCondition = [grid](int, int recIndex) {
    const DataSet* ds = grid->GetDataSet();
    const Field* code = ds ? ds->findField(QStringLiteral("AppCode")) : nullptr;
    // There is no dataset once the data source has been taken off the grid, as the destructor
    // does.
    if (!code || recIndex < 0 || recIndex >= ds->recordCount())
      return 0;
    return ds->valueAt(recIndex, code).toInt() == 0 ? 1 : 0;
  };
}

} // namespace Internal::AppListImpl

TApplicationsPrintJob SetApplicationsPrintJob(TApplicationsPrintJob job)
{
  // Gives back the former job so that the caller can restore it later. An empty job is allowed:
  // RunApplicationsPrintJob then does nothing.
  return std::exchange(Internal::AppListImpl::printJob(), std::move(job));
}

void RunApplicationsPrintJob(const QString& printApplicationsXml)
{
  if (!printApplicationsXml.isEmpty() && Internal::AppListImpl::printJob())
    Internal::AppListImpl::printJob()(printApplicationsXml);
}

TApp12Opener SetApp12Opener(TApp12Opener opener)
{
  return std::exchange(Internal::AppListImpl::app12Opener(), std::move(opener));
}

TAppList::TAppList(QWidget* owner, QList<QStringList>& list, const QString& dir)
    : QDialog(owner), list_(list), dir_(dir), rows_(NewAppListRows())
{
  setObjectName(QStringLiteral("TAppList"));
  setWindowTitle(QStringLiteral("Списък приложения"));
  auto* bar = new QToolBar(this);
  const auto button = [&](const char* name, const QString& text, void (TAppList::*handler)()) {
    QAction* action = bar->addAction(text, this, handler);
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  button("btnSaveToFile", QStringLiteral("Запис във файл"), &TAppList::btnSaveToFileClick);
  button("TntBitBtn1", QStringLiteral("Проверка на информацията чрез сайт на Dravo"), &TAppList::TntBitBtn1Click);
  button("btnPrintAll", QStringLiteral("Печат на всички приложения"), &TAppList::btnPrintAllClick);
  button("btnPrintApp12", QStringLiteral("Печат на Приложение 12"), &TAppList::btnPrintApp12Click);
  auto* spacer = new QWidget(bar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(spacer);
  bar->addAction(QStringLiteral("Изход"), this, &QDialog::reject)->setObjectName(QStringLiteral("btnExit"));

  // Must come before the layout, which takes the grid and the status bar created there.
  WireGrid();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(grid_, 1);
  layout->addWidget(statusBar_);
  resize(800, 500);
}

TAppList::~TAppList()
{
  // The views and the data source go before the rows they show.
  grid_->SetDataSource(nullptr);
  // Deleted by hand because Qt removes child widgets only in the base class destructor, when the
  // members, rows_ among them, are already gone. The status bar goes first as it refers to the
  // grid. The data source has no parent, so nothing else would free it.
  delete statusBar_;
  delete grid_;
  delete source_;
}

void TAppList::WireGrid()
{
  source_ = new DataSource(rows_.get());
  grid_ = new TQorDBGrid(this);
  grid_->setObjectName(QStringLiteral("QorDBGrid1"));
  grid_->SetReadOnly(true);
  grid_->SetDataSource(source_);
  grid_->horizontalHeader()->setStretchLastSection(true);
  Internal::AppListImpl::colourUnreadableRows(grid_);
  model_ = grid_->Model();
  for (int c = 0; c < model_->columnCount(); ++c) {
    const Field* f = model_->fieldAt(c);
    // Hides the columns of fields marked as not visible; a column without a field stays shown.
    grid_->setColumnHidden(c, f && !f->visible);
  }
  popup_ = new QMenu(this);
  nView_ = popup_->addAction(QStringLiteral("Визуализация"), this, &TAppList::NViewClick);
  nView_->setObjectName(QStringLiteral("NView"));
  popup_->addSeparator();
  popup_->addAction(QStringLiteral("Печат"), this, &TAppList::NPrintClick)->setObjectName(QStringLiteral("NPrint"));
  // A plain right click opens the window's menu, Ctrl+right click the grid's.
  grid_->PopupMenu = popup_;
  // Runs just before the menu appears, so the state of the view command fits the row that is
  // current at that moment.
  connect(popup_, &QMenu::aboutToShow, this, &TAppList::PopupMenu1Popup);
  statusBar_ = new TUStatusBarSec(this, TUStatusBarSec::GridMode);
  statusBar_->setObjectName(QStringLiteral("UStatusBarSec1"));
  statusBar_->SetQorDBGrid(grid_);
}

void TAppList::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  FormShow();
}

void TAppList::FormShow()
{
  if (filled_)
    return;
  // Show events can come more than once, and a second filling must not happen. The flag is set
  // before the filling, so an event arriving meanwhile does not start another.
  filled_ = true;
  FillAppListRows(list_, *rows_);
  // Applied again from the fields as they are after the filling; WireGrid did it on rows that were
  // still empty.
  for (int c = 0; c < model_->columnCount(); ++c) {
    const Field* f = model_->fieldAt(c);
    grid_->setColumnHidden(c, f && !f->visible);
  }
}

QString TAppList::HeadInfo() const
{
  return list_.isEmpty() ? QString() : ApplicationItemText(list_.first());
}

void TAppList::SendRows(const QString& mode)
{
  if (busy_)
    return;
  Internal::AppListImpl::Busy busy(busy_);
  QList<QString> xmls;
  QList<int> codes;
  // All applications are sent, also those a filter in the grid hides. The position is noted after
  // this, so it belongs to the unfiltered rows.
  rows_->setFiltered(false);
  const Bookmark position = rows_->bookmark();
  for (rows_->first(); !rows_->eof(); rows_->next()) {
    // The two lists run in parallel: the same index in both means the same row.
    xmls << rows_->fieldByName(QStringLiteral("AppXML"))->asString();
    codes << rows_->fieldByName(QStringLiteral("AppCode"))->asInteger();
  }
  if (!position.isNull())
    rows_->gotoBookmark(position);
  QList<QStringList> items = AppListSendItems(HeadInfo(), xmls, codes);
  // The head data is the first item, so a list of fewer than two holds no application to send.
  if (items.size() < 2) {
    MessageDlgQor(NoDataToSendMessage(), mtWarning, mbOK, 0);
    return;
  }
  // Saving and sending differ only in this text: the first passes "Kind=Save", the second
  // "Kind=Send", each followed by a Dir line.
  SendApplications(QStringLiteral("Kind=") + mode + QStringLiteral("\r\nDir=") + dir_, &items, nullptr);
}

void TAppList::btnSaveToFileClick()
{
  SendRows(QStringLiteral("Save"));
}

void TAppList::TntBitBtn1Click()
{
  SendRows(QStringLiteral("Send"));
}

void TAppList::PrintRows(bool chosenOnly)
{
  QList<QString> xmls;
  QList<int> codes;
  const auto take = [&] {
    xmls << rows_->fieldByName(QStringLiteral("AppXML"))->asString();
    codes << rows_->fieldByName(QStringLiteral("AppCode"))->asInteger();
  };
  // Noted before the marked rows are visited, because visiting them moves the cursor.
  const Bookmark position = rows_->bookmark();
  // The rows marked in the grid, in the grid's order.
  QList<int> rowNumbers;
  if (const BookmarkList* marks = grid_->SelectedRows()) {
    for (int i = 0; i < marks->count(); ++i) {
      rows_->gotoBookmark(marks->at(i));
      rowNumbers << rows_->recNo();
    }
  }
  if (chosenOnly && rowNumbers.size() > 1) {
    // Record numbers are sorted so that the order of marking does not matter: rows marked 5, then
    // 2, print as 2, 5.
    std::sort(rowNumbers.begin(), rowNumbers.end());
    for (int recNo : rowNumbers) {
      rows_->setRecNo(recNo);
      take();
    }
  } else if (chosenOnly) {
    // Reached with one marked row or none. With one, the loop above has left the cursor on it, so
    // that row is printed; with none, the cursor has not moved and the current row is taken.
    if (!rows_->isEmpty())
      take();
  } else {
    rows_->setFiltered(false);
    for (rows_->first(); !rows_->eof(); rows_->next())
      take();
  }
  // Done before the printing, so the grid is back on the user's row while the preview is open.
  if (!position.isNull())
    rows_->gotoBookmark(position);
  // Covers building the document as well as the print job, so an EQorException from either is
  // shown as a message and does not escape into Qt's event handling.
  try {
    const QString document = BuildPrintApplications(HeadInfo(), xmls, codes);
    if (document.isEmpty()) {
      MessageDlgQor(QStringLiteral("Не са открити данни за печат!"), mtInformation, mbOK, 0);
      return;
    }
    RunApplicationsPrintJob(document);
  } catch (const EQorException& e) {
    ShowErrorMsg(e.message(), e.details());
  }
}

void TAppList::btnPrintAllClick()
{
  if (busy_)
    return;
  Internal::AppListImpl::Busy busy(busy_);
  PrintRows(false);
}

void TAppList::NPrintClick()
{
  PrintRows(true);
}

void TAppList::btnPrintApp12Click()
{
  if (busy_)
    return;
  Internal::AppListImpl::Busy busy(busy_);
  // Like printing all, the counts cover every row, not only those a filter lets through.
  rows_->setFiltered(false);
  const std::array<int, 3> counts = AppListKindCounts(*rows_);
  if (Internal::AppListImpl::app12Opener())
    Internal::AppListImpl::app12Opener()(this, HeadInfo(), counts);
}

void TAppList::NViewClick()
{
  if (rows_->isEmpty())
    return;
  const int code = rows_->fieldByName(QStringLiteral("AppCode"))->asInteger();
  // A local copy: whatever the viewer does with it is not written back to the row.
  QString xml = rows_->fieldByName(QStringLiteral("AppXML"))->asString();
  ShowApplication(HeadInfo(), QString(),
                  QStringLiteral("AppNo=") + QString::number(code) + QStringLiteral("\r\nReadOnly=True"), xml, nullptr);
}

void TAppList::PopupMenu1Popup()
{
  // The test for no rows comes first, as without a row there is no AppCode to judge.
  nView_->setEnabled(!rows_->isEmpty() && AppListCanView(rows_->fieldByName(QStringLiteral("AppCode"))->asInteger()));
}

void ShowAppList(QList<QStringList>& list, const QString& dir, const QIcon* icon)
{
  TAppList window(nullptr, list, dir);
  if (icon)
    window.setWindowIcon(*icon);
  // Centres the window in the part of the screen free of task bars. With 1920 x 1080 free from the
  // corner and the window at 800 x 500, the centres are (959, 539) and (399, 249), which puts it
  // at (560, 290).
  if (QScreen* screen = window.screen())
    window.move(screen->availableGeometry().center() - window.rect().center());
  window.exec();
}
