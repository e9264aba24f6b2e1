#include "AppList.h"

#include "AppListModel.h"
#include "ApplicationPackets.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QuillonExports.h"
#include "UStatusBarSec.h"

#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::AppListImpl {

TApplicationsPrintJob& printJob()
{
  static TApplicationsPrintJob job;
  return job;
}

TApp12Opener& app12Opener()
{
  static TApp12Opener opener;
  return opener;
}

// The busy flag is cleared when the command ends, also after an error.
struct Busy {
  explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }
  bool& flag_;
};

// The AppType cell of an unreadable application is drawn on red.
class RowColour : public QStyledItemDelegate {
public:
  RowColour(DataSetTableModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
  {
    QStyledItemDelegate::initStyleOption(option, index);
    const Field* field = model_->fieldAt(index.column());
    if (!field || field->fieldName() != QLatin1String("AppType"))
      return;
    const QModelIndex codeIndex = index.siblingAtColumn(codeColumn());
    if (codeIndex.isValid() && model_->data(codeIndex, Qt::EditRole).toInt() == 0)
      option->backgroundBrush = QBrush(QColor(255, 0, 0));
  }

private:
  int codeColumn() const
  {
    for (int c = 0; c < model_->columnCount(); ++c) {
      if (const Field* f = model_->fieldAt(c); f && f->fieldName() == QLatin1String("AppCode"))
        return c;
    }
    return -1;
  }
  DataSetTableModel* model_;
};

} // namespace Internal::AppListImpl

TApplicationsPrintJob SetApplicationsPrintJob(TApplicationsPrintJob job)
{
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
  // The views go before the rows they show.
  delete grid_;
  delete statusBar_;
  delete model_;
}

void TAppList::WireGrid()
{
  model_ = new DataSetTableModel(rows_.get(), this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("QorDBGrid1"));
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setItemDelegate(new Internal::AppListImpl::RowColour(model_, grid_));
  model_->bindSelectionModel(grid_->selectionModel());
  for (int c = 0; c < model_->columnCount(); ++c) {
    const Field* f = model_->fieldAt(c);
    grid_->setColumnHidden(c, f && !f->visible);
  }
  popup_ = new QMenu(this);
  nView_ = popup_->addAction(QStringLiteral("Визуализация"), this, &TAppList::NViewClick);
  nView_->setObjectName(QStringLiteral("NView"));
  popup_->addSeparator();
  popup_->addAction(QStringLiteral("Печат"), this, &TAppList::NPrintClick)->setObjectName(QStringLiteral("NPrint"));
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    popup_->popup(grid_->viewport()->mapToGlobal(at));
  });
  statusBar_ = new TUStatusBarSec(this);
  statusBar_->SetDataSource(model_->dataSource());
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
  filled_ = true;
  FillAppListRows(list_, *rows_);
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
  rows_->setFiltered(false);
  const Bookmark position = rows_->bookmark();
  for (rows_->first(); !rows_->eof(); rows_->next()) {
    xmls << rows_->fieldByName(QStringLiteral("AppXML"))->asString();
    codes << rows_->fieldByName(QStringLiteral("AppCode"))->asInteger();
  }
  if (!position.isNull())
    rows_->gotoBookmark(position);
  QList<QStringList> items = AppListSendItems(HeadInfo(), xmls, codes);
  if (items.size() < 2) {
    MessageDlgQor(NoDataToSendMessage(), mtWarning, mbOK, 0);
    return;
  }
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
  const Bookmark position = rows_->bookmark();
  const QModelIndexList selected =
      grid_->selectionModel() ? grid_->selectionModel()->selectedRows() : QModelIndexList();
  if (chosenOnly && selected.size() > 1) {
    QList<int> rowNumbers;
    for (const QModelIndex& index : selected)
      rowNumbers << index.row() + 1;
    std::sort(rowNumbers.begin(), rowNumbers.end());
    for (int recNo : rowNumbers) {
      rows_->setRecNo(recNo);
      take();
    }
  } else if (chosenOnly) {
    if (!rows_->isEmpty())
      take();
  } else {
    rows_->setFiltered(false);
    for (rows_->first(); !rows_->eof(); rows_->next())
      take();
  }
  if (!position.isNull())
    rows_->gotoBookmark(position);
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
  QString xml = rows_->fieldByName(QStringLiteral("AppXML"))->asString();
  ShowApplication(HeadInfo(), QString(),
                  QStringLiteral("AppNo=") + QString::number(code) + QStringLiteral("\r\nReadOnly=True"), xml, nullptr);
}

void TAppList::PopupMenu1Popup()
{
  nView_->setEnabled(!rows_->isEmpty() && AppListCanView(rows_->fieldByName(QStringLiteral("AppCode"))->asInteger()));
}

void ShowAppList(QList<QStringList>& list, const QString& dir, const QIcon* icon)
{
  TAppList window(nullptr, list, dir);
  if (icon)
    window.setWindowIcon(*icon);
  if (QScreen* screen = window.screen())
    window.move(screen->availableGeometry().center() - window.rect().center());
  window.exec();
}
