/*
 * Two small dialogs gather a name, a copies list and a print section on one shared form and turn
 * them into the text of a new-line or a saved-position element. The caller may preset the form
 * with SetValues, and reads ElementText once the user has confirmed. The go-to position has no
 * form here: its text is built straight from values the caller passes in.
 */
#include "PrintLineU.h"

#include "ElementTexts.h"
#include "TemplateDialogParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPrintNameKindDialog::TPrintNameKindDialog(QWidget* parent, const QString& objectName, const QString& caption,
                                           const QString& name)
    : QDialog(parent), defaultName_(name)
{
  setObjectName(objectName);
  setWindowTitle(caption);
  eName = TemplateDialogParts::NewEdit(this, "eName");
  eName->setText(name);
  EditCopies = TemplateDialogParts::NewEdit(this, "EditCopies");
  EditCopies->setToolTip(QStringLiteral("Пример: 1,3,5  При празно участва във всяко копие"));
  cbPrintKind = new QComboBox(this);
  cbPrintKind->setObjectName(QStringLiteral("cbPrintKind"));
  cbPrintKind->addItems(PrintKindWords());
  // Index 2 is the starting print section and also what SetValues falls back to, so the two must
  // change together.
  cbPrintKind->setCurrentIndex(2);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), eName);
  form->addRow(QStringLiteral("Участва при печат в копия"), EditCopies);
  form->addRow(QStringLiteral("Вид"), cbPrintKind);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel));
}

QString TPrintNameKindDialog::Name() const
{
  // Only a wholly empty edit gives the default; a name made of spaces is kept as typed.
  return eName->text().isEmpty() ? defaultName_ : eName->text();
}

void TPrintNameKindDialog::SetValues(const QString& name, const QString& copies, int printKind)
{
  eName->setText(name);
  EditCopies->setText(copies);
  // An index outside the list, such as -1, selects entry 2, because QComboBox would otherwise show
  // no choice and ElementText would pass -1 to PrintKindWord.
  cbPrintKind->setCurrentIndex(printKind >= 0 && printKind < cbPrintKind->count() ? printKind : 2);
}

TPrintLine::TPrintLine(QWidget* parent)
    : TPrintNameKindDialog(parent, QStringLiteral("PrintLine"), QStringLiteral("Нова линия"),
                           QStringLiteral("Нова линия"))
{
}

QString TPrintLine::ElementText() const
{
  // The three values go into a single arg call, which replaces the markers in one pass; with
  // chained calls a name containing "%2" would be filled in again.
  return QStringLiteral("<NewLine ObjectTypeIdx=\"4\" %1 %2 %3></NewLine>")
      .arg(ElementAttribute(QStringLiteral("ObjectName"), Name()),
           ElementAttribute(QStringLiteral("ShowInCopies"), EditCopies->text()),
           ElementAttribute(QStringLiteral("PrintKind"), PrintKindWord(cbPrintKind->currentIndex())));
}

TPrintSavePosition::TPrintSavePosition(QWidget* parent)
    : TPrintNameKindDialog(parent, QStringLiteral("PrintSavePosition"), QStringLiteral("Запазване на позиция"),
                           QStringLiteral("Запазена позиция"))
{
}

QString TPrintSavePosition::ElementText() const
{
  return QStringLiteral("<BookMark ObjectTypeIdx=\"8\" %1 %2 %3/>")
      .arg(ElementAttribute(QStringLiteral("NameBookMark"), Name()),
           ElementAttribute(QStringLiteral("ShowInCopies"), EditCopies->text()),
           ElementAttribute(QStringLiteral("PrintKind"), PrintKindWord(cbPrintKind->currentIndex())));
}

QString NewPositionElementText(const QString& name, const QString& position, const QString& copies, int printKind)
{
  return QStringLiteral("<NewPosition ObjectTypeIdx=\"7\" %1 %2 %3 %4/>")
      .arg(ElementAttribute(QStringLiteral("ObjectName"), name),
           ElementAttribute(QStringLiteral("NewPosition"), position),
           ElementAttribute(QStringLiteral("ShowInCopies"), copies),
           ElementAttribute(QStringLiteral("PrintKind"), PrintKindWord(printKind)));
}
