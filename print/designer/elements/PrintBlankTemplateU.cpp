/*
 * Reads stored blank templates from the database and lets the user assign one to an element.
 * ReopenTemplates rebuilds the combo box from the table and is the common path for construction,
 * loading an element and returning from the external chooser. Each entry carries its template ID
 * as item data, and TemplateID and SaveToElement read it back from there.
 */
#include "PrintBlankTemplateU.h"

#include "ExportFuncU.h"
#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"
#include "TemplateDialogParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

QList<std::pair<int, QString>> BlankTemplateList(const QSqlDatabase& db)
{
  QList<std::pair<int, QString>> list;
  if (!db.isOpen())
    return list;
  QSqlQuery query = RunSql(db, QStringLiteral("SELECT ID, Name\r\nFROM Zorv_Blanks\r\nWHERE NomKind = 20\r\nORDER BY ID"));
  while (query.next())
    list.append({query.value(0).toInt(), query.value(1).toString()});
  return list;
}

QString BlankTemplateDescription(const QSqlDatabase& db, int id)
{
  // ID 0 stands for "no template", so it is answered without a query; a missing row also gives a
  // null text.
  if (!db.isOpen() || id == 0)
    return QString();
  QSqlQuery query = RunSql(db, QStringLiteral("SELECT Description FROM Zorv_Blanks WHERE ID = ?"), {id});
  return query.next() ? query.value(0).toString() : QString();
}

// An invalid db is replaced by the shared connection. A valid but closed one is kept, and the list
// then holds only the empty entry.
TPrintBlankTemplate::TPrintBlankTemplate(QWidget* parent, const QSqlDatabase& db)
    : QDialog(parent), db_(db.isValid() ? db : PackAdoConnection)
{
  setObjectName(QStringLiteral("PrintBlankTemplate"));
  setWindowTitle(QStringLiteral("Макет"));
  editName = TemplateDialogParts::NewEdit(this, "editName");
  cbTemplate = new QComboBox(this);
  cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
  btnChoose = TemplateDialogParts::NewEllipsisButton(this, "btnChoose");
  auto* choice = new QHBoxLayout;
  choice->addWidget(cbTemplate, 1);
  choice->addWidget(btnChoose);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), editName);
  form->addRow(QStringLiteral("Макет"), choice);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));
  connect(btnChoose, &QToolButton::clicked, this, &TPrintBlankTemplate::ChooseTemplate);
  // Comes last because it fills the combo box created above.
  ReopenTemplates(0);
}

void TPrintBlankTemplate::ReopenTemplates(int id)
{
  cbTemplate->clear();
  // The empty entry with ID 0 always takes index 0, so templates start at index 1.
  cbTemplate->addItem(QString(), 0);
  for (const auto& [templateID, name] : BlankTemplateList(db_))
    cbTemplate->addItem(name, templateID);
  const int index = cbTemplate->findData(id);
  // An ID that is not in the list gives index -1 and falls back to the empty entry. With templates
  // 3 and 7, ID 7 selects index 2, while ID 5 selects index 0 and TemplateID() then returns 0.
  cbTemplate->setCurrentIndex(id != 0 && index > 0 ? index : 0);
}

void TPrintBlankTemplate::LoadFromElement(const TBlankTemplateElement& element)
{
  editName->setText(element.objectName);
  ReopenTemplates(element.blankTemplateID);
}

void TPrintBlankTemplate::SaveToElement(TBlankTemplateElement& element) const
{
  element.objectName = editName->text();
  element.blankTemplateID = TemplateID();
}

int TPrintBlankTemplate::TemplateID() const
{
  return cbTemplate->currentData().toInt();
}

void TPrintBlankTemplate::ChooseTemplate()
{
  // Passed by reference: it enters the chooser as the current choice and comes back as the new
  // one. The list is read again afterwards, so a template added meanwhile can be found.
  int id = TemplateID();
  if (!ExpOneChoiceBlankTemplate(id))
    return;
  ReopenTemplates(id);
}
