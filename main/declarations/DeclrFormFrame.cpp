#include "DeclrFormFrame.h"

#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "QorException.h"

#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TDeclrErrorBox::TDeclrErrorBox(QWidget* parent) : QGroupBox(QStringLiteral(" Грешки в описанието на данните "), parent)
{
  setObjectName(QStringLiteral("GroupBox1"));
  setStyleSheet(QStringLiteral("QGroupBox#GroupBox1 { color: red; }"));
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setMouseTracking(true);
  ListView1->setHeaderLabels(
      {QStringLiteral("Местоположение"), QStringLiteral("Поле"), QStringLiteral("Описание на грешка")});
  ListView1->setColumnWidth(0, 100);
  ListView1->setColumnWidth(1, 200);
  ListView1->setColumnWidth(2, 450);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListView1);
  connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { activate(item); });
  connect(ListView1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { activate(item); });
}

void TDeclrErrorBox::setErrors(const DeclrErrorList& errors)
{
  ListView1->clear();
  errors_ = errors;
  QList<QTreeWidgetItem*> items;
  for (qsizetype i = 0; i < errors_.size(); ++i) {
    const DeclrErrorItem& e = errors_[i];
    auto* item = new QTreeWidgetItem({e.location, e.label, e.message});
    item->setData(0, Qt::UserRole, int(i));
    items << item;
  }
  ListView1->addTopLevelItems(items);
}

const DeclrErrorItem* TDeclrErrorBox::selectedError() const
{
  const QTreeWidgetItem* item = ListView1->currentItem();
  if (!item || !item->isSelected()) {
    return nullptr;
  }
  const int i = item->data(0, Qt::UserRole).toInt();
  return i >= 0 && i < errors_.size() ? &errors_[i] : nullptr;
}

void TDeclrErrorBox::activate(QTreeWidgetItem* item)
{
  if (!item) {
    return;
  }
  const int i = item->data(0, Qt::UserRole).toInt();
  if (i >= 0 && i < errors_.size()) {
    const DeclrErrorItem copy = errors_[i];
    emit errorActivated(copy);
  }
}

QDate AskDeclrSendDate()
{
  if (QuietProcessing) {
    return QDate::currentDate();
  }
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("DateSend"));
  dialog.setWindowTitle(QStringLiteral("Дата на изпращане"));
  auto* picker = new QDateEdit(QDate::currentDate(), &dialog);
  picker->setObjectName(QStringLiteral("DateTimePicker1"));
  picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  picker->setCalendarPopup(true);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Дата"), &dialog));
  row->addWidget(picker);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addLayout(row);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  dialog.resize(260, 100);
  dialog.exec();
  return picker->date();
}

void RunFormCommand(const std::function<void()>& command)
{
  try {
    command();
  } catch (const EAbortQor&) {
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}
