/*
 * Edits a table definition in place through references to the caller's TUserTable and designer
 * context, so both must outlive the dialog. The constructor copies the element into the widgets,
 * and accept() writes them back. DescribeReport works between the two, handing the element itself
 * to the report editor together with the currently chosen source table.
 */
#include "PrintUserTableU.h"

#include "DesignerContext.h"
#include "GlobalUMessages.h"
#include "PrintValues.h"
#include "TemplateDialogParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPrintUserTable::TPrintUserTable(TDesignerContext& designer, TUserTable& table, const QStringList& tableNames,
                                 bool editing)
    : QDialog(designer.DesignerWindow()), designer_(designer), table_(table)
{
  setObjectName(QStringLiteral("PrintUserTable"));
  setWindowTitle(editing ? QStringLiteral("Редакция на дефиниция на таблица")
                         : QStringLiteral("Добавяне на дефиниция на таблица"));
  TntEdit2 = TemplateDialogParts::NewEdit(this, "TntEdit2");
  // An empty name is shown as the default one, and accept() applies the same rule if the user
  // clears the edit.
  TntEdit2->setText(table.objectName.isEmpty() ? TUserTable::DefaultObjectName() : table.objectName);
  TntComboBox1 = new QComboBox(this);
  TntComboBox1->setObjectName(QStringLiteral("TntComboBox1"));
  TntComboBox1->addItems(tableNames);
  // A model table missing from tableNames gives index -1, so nothing is selected and the
  // "Описание" button starts disabled.
  TntComboBox1->setCurrentIndex(TntComboBox1->findText(table.modelTable));
  TntEdit1 = TemplateDialogParts::NewEdit(this, "TntEdit1");
  TntEdit1->setText(table.tableName);
  TntBitBtn1 = new QPushButton(QStringLiteral("Описание"), this);
  TntBitBtn1->setObjectName(QStringLiteral("TntBitBtn1"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), TntEdit2);
  form->addRow(QStringLiteral("Таблица източник на данни"), TntComboBox1);
  form->addRow(QStringLiteral("Име на потребителска таблица"), TntEdit1);
  form->addRow(TntBitBtn1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  setMinimumWidth(420);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, BitBtn1, btnCancel));
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  if (editing)
    BitBtn1->setText(QStringLiteral("Промени"));
  const auto enable = [this] { TntBitBtn1->setEnabled(TntComboBox1->currentIndex() >= 0); };
  connect(TntComboBox1, &QComboBox::currentIndexChanged, this, enable);
  // The selection was made before the signal was connected, so the first state of the button has
  // to be set by hand.
  enable();
  connect(TntBitBtn1, &QPushButton::clicked, this, &TPrintUserTable::DescribeReport);
}

void TPrintUserTable::DescribeReport()
{
  // The name is looked up at each click, and nothing happens when it gives no data set.
  DataSet* model = designer_.NamedTable(TntComboBox1->currentText());
  if (!model)
    return;
  // Exceptions are caught here because Qt does not support letting them escape from a slot. The
  // message is shown and the dialog stays open.
  try {
    table_.DescribeReport(designer_.MasterDataSet(), model, designer_.ParamsDataSet());
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

void TPrintUserTable::accept()
{
  // The three values reach the element only here, before QDialog::accept() ends the dialog, so the
  // caller finds them in place. Cancelling leaves these three as they were.
  table_.objectName = TntEdit2->text().isEmpty() ? TUserTable::DefaultObjectName() : TntEdit2->text();
  table_.tableName = TntEdit1->text();
  table_.modelTable = TntComboBox1->currentText();
  QDialog::accept();
}
