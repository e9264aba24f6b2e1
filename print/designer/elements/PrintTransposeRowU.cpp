/*
 * Builds the transposed-row dialog in code and moves a TTransposeRowElement in and out of its
 * widgets. The constructor ends by loading a default element, so the form has valid contents
 * before a caller touches it. FillTransposeCategories has to run before LoadFrom, because LoadFrom
 * can only select a category that is already listed. Element() then gathers the result from the
 * widgets, which are the only place the values are kept.
 */
#include "PrintTransposeRowU.h"

#include "ElementTexts.h"
#include "QorXmlNode.h"
#include "TemplateDialogParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPrintTransposeRow::TPrintTransposeRow(QWidget* parent, bool editing) : QDialog(parent)
{
  setObjectName(QStringLiteral("PrintTransposeRow"));
  setWindowTitle(editing ? QStringLiteral("Редакция на транспониране на реда")
                         : QStringLiteral("Добавяне на транспониране на реда"));
  editObjectName = TemplateDialogParts::NewEdit(this, "editObjectName");
  editTableName = TemplateDialogParts::NewEdit(this, "editTableName");
  cbCategory = new QComboBox(this);
  cbCategory->setObjectName(QStringLiteral("cbCategory"));
  cbCategory->addItem(QStringLiteral("Всички"));
  cbTypeFields = new QComboBox(this);
  cbTypeFields->setObjectName(QStringLiteral("cbTypeFields"));
  // The position in this list is the typeFields number that LoadFrom and Element() exchange, for
  // example 3 for "Текст", so the order must not change.
  cbTypeFields->addItems({QStringLiteral("Всички"), QStringLiteral("Цяло число"), QStringLiteral("Реално число"),
                          QStringLiteral("Текст"), QStringLiteral("Дата")});
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), editObjectName);
  form->addRow(QStringLiteral("Име на потребителска таблица"), editTableName);
  form->addRow(QStringLiteral("Категория полета"), cbCategory);
  form->addRow(QStringLiteral("Тип полета"), cbTypeFields);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  setMinimumWidth(420);
  // This call sets btnAdd, which is null until then, so the caption change for editing has to
  // follow it.
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));
  if (editing)
    btnAdd->setText(QStringLiteral("Промени"));
  LoadFrom(TTransposeRowElement());
}

void TPrintTransposeRow::FillTransposeCategories(const QString& fieldCategoriesXML)
{
  // Clearing also drops the current selection. Blank XML leaves only "Всички", while malformed XML
  // makes ParseElementText throw after the list has already been reset.
  cbCategory->clear();
  cbCategory->addItem(QStringLiteral("Всички"));
  if (fieldCategoriesXML.trimmed().isEmpty())
    return;
  const std::unique_ptr<QorXmlNode> root = ParseElementText(fieldCategoriesXML);
  if (!root)
    return;
  for (const QorXmlNode* child : root->childElements())
    cbCategory->addItem(child->attribute(QStringLiteral("Name")));
}

void TPrintTransposeRow::LoadFrom(const TTransposeRowElement& element)
{
  editObjectName->setText(element.objectName);
  editTableName->setText(element.tableName);
  // findText gives -1 for a category that is not listed. The combo then shows no selection, and
  // Element() returns an empty category.
  cbCategory->setCurrentIndex(cbCategory->findText(element.category));
  // Only 0 to 4 have an entry: 4 selects "Дата", 7 falls back to 0.
  cbTypeFields->setCurrentIndex(element.typeFields >= 0 && element.typeFields <= 4 ? element.typeFields : 0);
}

TTransposeRowElement TPrintTransposeRow::Element() const
{
  TTransposeRowElement element;
  element.objectName = editObjectName->text().isEmpty() ? TTransposeRowElement::DefaultName() : editObjectName->text();
  element.tableName = editTableName->text();
  element.category = cbCategory->currentText();
  // currentIndex() is -1 when nothing is selected, which is returned as 0, all types.
  element.typeFields = std::max(0, cbTypeFields->currentIndex());
  return element;
}
