/*
 * Edits the settings of a TDetailBlank and opens the description designer on its nested
 * description. The constructor copies the element's values into the widgets and Description;
 * EditDescription lets the designer replace Description through StoreDescription, and
 * SaveToElement writes everything back. Until then the stored fields of the element keep their old
 * values, so closing the dialog without that call drops the edits.
 */
#include "PrintDetailU.h"

#include "BlankAddParams.h"
#include "DataSource.h"
#include "DescPrintU.h"
#include "DetailBlank.h"
#include "ElementTexts.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "TemplateDialogParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The element is held by reference and must outlive the dialog. The description is copied, so that
// changes from the nested designer stay in the dialog.
TPrintDetail::TPrintDetail(QWidget* parent, TDetailBlank& element, const QStringList& tableNames,
                           const QString& parentRoot, bool editing)
    : QDialog(parent), Description(element.description), element_(element), parentRoot_(parentRoot)
{
  setObjectName(QStringLiteral("PrintDetail"));
  setWindowTitle(editing ? QStringLiteral("Редакция на детайлна бланка") : QStringLiteral("Детайлна бланка"));
  editName = TemplateDialogParts::NewEdit(this, "editName");
  editName->setText(element.objectName.isEmpty() ? QStringLiteral("Детайлна бланка") : element.objectName);
  EditCopies = TemplateDialogParts::NewEdit(this, "EditCopies");
  EditCopies->setToolTip(QStringLiteral("Пример: 1,3,5  При празно участва във всяко копие"));
  EditCopies->setText(element.showInCopies);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems(tableNames);
  // A table name that is not in the list gives -1, which leaves the box without a selection and
  // the description button disabled.
  ComboBox1->setCurrentIndex(ComboBox1->findText(element.tableName));
  editPrefix = TemplateDialogParts::NewEdit(this, "editPrefix");
  editPrefix->setText(element.prefix);
  editPrefix->installEventFilter(this);
  cbPrintKind = new QComboBox(this);
  cbPrintKind->setObjectName(QStringLiteral("cbPrintKind"));
  cbPrintKind->addItems(PrintKindWords());
  // A kind outside 0 to 5 is shown as 2: a stored 7 appears as entry 2, and SaveToElement then
  // writes 2 unless another is chosen.
  cbPrintKind->setCurrentIndex(element.printKind >= 0 && element.printKind <= 5 ? element.printKind : 2);
  TntBitBtn1 = new QPushButton(QStringLiteral("Описание"), this);
  TntBitBtn1->setObjectName(QStringLiteral("TntBitBtn1"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), editName);
  form->addRow(QStringLiteral("Участва при печат в копия"), EditCopies);
  form->addRow(QStringLiteral("Таблица"), ComboBox1);
  form->addRow(QStringLiteral("Префикс за имена на полета"), editPrefix);
  form->addRow(QStringLiteral("Вид"), cbPrintKind);
  form->addRow(TntBitBtn1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  setMinimumWidth(420);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));
  if (editing)
    btnAdd->setText(QStringLiteral("Промени"));
  const auto enable = [this] { TntBitBtn1->setEnabled(ComboBox1->currentIndex() >= 0); };
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, enable);
  // Called once by hand, because the index was set before the signal was connected and the button
  // would otherwise start out enabled even without a table.
  enable();
  connect(TntBitBtn1, &QPushButton::clicked, this, &TPrintDetail::EditDescription);
}

bool TPrintDetail::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == editPrefix && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys without text, such as the arrows, pass through. Backspace, Escape and Delete are listed
    // by key code because they can carry a control character as text, which the letter test would
    // refuse. The ranges cover Latin letters only, so a Cyrillic "а" is refused although it looks
    // the same.
    if (!text.isEmpty()) {
      const QChar c = text.at(0);
      const bool allowed = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                           key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Escape ||
                           key->key() == Qt::Key_Delete;
      // Returning true ends the key press here, before the edit sees it.
      if (!allowed)
        return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Reports success every time, since keeping the text in memory cannot be refused.
bool TPrintDetail::StoreDescription(const QString& text)
{
  Description = text;
  return true;
}

void TPrintDetail::EditDescription()
{
  // Repeats the condition of the button, because the method is public and can be called without a
  // click.
  if (ComboBox1->currentIndex() < 0)
    return;
  try {
    // Local, yet valid for the whole nested session: ShowDescriptionDesigner returns only when its
    // window closes. The same holds for this, captured in the callback.
    MemDataSet table;
    element_.PrepareDetailDataSet(table, ComboBox1->currentText(), editPrefix->text());
    const QString addParams = PrepareBlankAddParamsText(editName->text(), QString(), false);
    // Starts from the dialog's Description, not the element's, so a second opening continues from
    // the text stored by the first.
    const QString description = TDetailBlank::MergeRootSettings(parentRoot_, Description);
    ShowDescriptionDesigner(&table, element_.context().params, description,
                            element_.tables ? *element_.tables : TNamedTables(),
                            [this](const QString& text) { return StoreDescription(text); }, true, addParams);
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
  }
}

// Nothing in the dialog calls this; the code that opened it does so to take the values over. An
// empty name becomes the default name and a missing print kind becomes 2, the same defaults the
// constructor shows.
void TPrintDetail::SaveToElement() const
{
  element_.objectName = editName->text().isEmpty() ? QStringLiteral("Детайлна бланка") : editName->text();
  element_.showInCopies = EditCopies->text();
  element_.printKind = cbPrintKind->currentIndex() >= 0 ? cbPrintKind->currentIndex() : 2;
  element_.tableName = ComboBox1->currentText();
  element_.prefix = editPrefix->text();
  element_.description = Description;
}
