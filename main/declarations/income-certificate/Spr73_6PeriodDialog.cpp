/*
 * Edits or shows the header data of one period: the insurer, its representative, the tax year and
 * the termination flag. EditSpr73_6Period creates the dialog, fills it with Load and runs it only
 * if a header was found. Saving happens inside accept, so the dialog closes with success only
 * after Save has written the header. In read-only mode the button panel is hidden, and that hidden
 * state is also what stops accept from saving.
 */
#include "Spr73_6PeriodDialog.h"

#include "GlobalUMessages.h"
#include "QorDialogs.h"
#include "Spr73_6Periods.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Internal::Spr73_6PeriodDialogImpl {
// Shared by the failed load and the failed save, which both mean that the period has no header to
// work on.
const QString kNoHeader = QStringLiteral("Не са открити заглавни данни.");
} // namespace Internal::Spr73_6PeriodDialogImpl

// Builds the controls but reads no data; Load must be called before the dialog is shown. The
// period number is kept for both Load and Save.
TSpr73_6Period::TSpr73_6Period(int periodId, bool readOnly, QWidget* parent) : QDialog(parent), periodId_(periodId)
{
  setObjectName(QStringLiteral("Spr73_6Period"));
  setWindowTitle(QStringLiteral("Заглавни данни"));
  PanelButtons = new QWidget(this);
  PanelButtons->setObjectName(QStringLiteral("Panel1"));
  BtnSave = new QPushButton(QStringLiteral("Запис"), PanelButtons);
  BtnSave->setObjectName(QStringLiteral("BtnSave"));
  BtnCancel = new QPushButton(QStringLiteral("Отказ"), PanelButtons);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  auto* buttons = new QHBoxLayout(PanelButtons);
  buttons->addWidget(BtnSave);
  buttons->addWidget(BtnCancel);
  buttons->addStretch();
  connect(BtnSave, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(BtnSave);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* form = new QFormLayout;
  // Creates one labelled line, limits its length and adds it to the form, so the order of the
  // calls below is the order on screen.
  const auto edit = [&](const char* name, const QString& label, int length) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    e->setReadOnly(readOnly);
    form->addRow(label, e);
    return e;
  };
  EditEik = edit("EditEik", QStringLiteral("ЕИК"), 10);
  EditName = edit("EditName", QStringLiteral("Име на осигурител"), 200);
  EditPhone = edit("EditPhone", QStringLiteral("Телефон"), 20);
  EditEMail = edit("EditEMail", QStringLiteral("e-mail"), 200);
  EditReprName = edit("EditReprName", QStringLiteral("Име на представляващия"), 200);
  EditReprIdent = edit("EditReprIdent",
                       QStringLiteral("ЕГН/ЛН/ЛНЧ/Служебен № от регистъра на НАП на представляващия"), 10);
  EditTaxYear = edit("EditTaxYear", QStringLiteral("Данъчна година"), 4);
  CheckTermination = new QCheckBox(QStringLiteral("Ликвидация"), this);
  CheckTermination->setObjectName(QStringLiteral("CheckTermination"));
  CheckTermination->setEnabled(!readOnly);
  form->addRow(QString(), CheckTermination);
  // Hiding the panel does more than remove the buttons: accept tests it to tell a read-only dialog
  // from an editable one.
  PanelButtons->setVisible(!readOnly);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelButtons);
  layout->addLayout(form);
}

// Returns false without touching the controls when the header cannot be loaded; the caller then
// reports it and does not show the dialog.
bool TSpr73_6Period::Load()
{
  Spr73_6Header h;
  if (!LoadSpr73_6Header(periodId_, h)) {
    return false;
  }
  EditEik->setText(h.insurerEik);
  EditName->setText(h.insurerName);
  EditPhone->setText(h.insurerPhone);
  EditEMail->setText(h.insurerEMail);
  EditReprName->setText(h.reprName);
  EditReprIdent->setText(h.reprIdent);
  // A missing year is shown as an empty field and not as 0.
  EditTaxYear->setText(h.taxYear.isNull() ? QString() : QString::number(h.taxYear.toInt()));
  CheckTermination->setChecked(h.termination);
  return true;
}

// Writes the controls back to the period's header. Each failure shows its own message and returns
// false, which keeps the dialog open with the entered text.
bool TSpr73_6Period::Save()
{
  bool ok = false;
  // Spaces around the year are ignored, but the rest must be a whole number: "2023" is taken,
  // while "202a" and an empty field are refused before anything is written.
  const int year = EditTaxYear->text().trimmed().toInt(&ok);
  if (!ok) {
    MessageDlgQor(QStringLiteral("Некоректна стойност в поле Данъчна година"), mtWarning, mbOK, 0, mrOk);
    EditTaxYear->setFocus();
    return false;
  }
  Spr73_6Header h;
  h.insurerEik = EditEik->text();
  h.insurerName = EditName->text();
  h.insurerPhone = EditPhone->text();
  h.insurerEMail = EditEMail->text();
  h.reprName = EditReprName->text();
  h.reprIdent = EditReprIdent->text();
  h.taxYear = year;
  h.termination = CheckTermination->isChecked();
  if (!SaveSpr73_6Header(periodId_, h)) {
    MessageDlgQor(Internal::Spr73_6PeriodDialogImpl::kNoHeader, mtWarning, mbOK, 0, mrOk);
    return false;
  }
  return true;
}

// The save button is connected to QDialog::accept, which is virtual and so arrives here.
// Cancelling goes through reject and writes nothing.
void TSpr73_6Period::accept()
{
  // isHidden() reports the explicit hiding done in the constructor, whereas isVisible() would also
  // be false for an editable dialog that has not been shown yet.
  if (PanelButtons->isHidden() || !Save()) {
    return;
  }
  QDialog::accept();
}

void EditSpr73_6Period(int periodId, bool readOnly, const Spr73_6PeriodRunner& run)
{
  TSpr73_6Period dialog(periodId, readOnly);
  if (!dialog.Load()) {
    MessageDlgQor(Internal::Spr73_6PeriodDialogImpl::kNoHeader, mtWarning, mbOK, 0, mrOk);
    return;
  }
  // A supplied runner takes the place of the modal loop and receives the dialog already loaded.
  if (run) {
    run(dialog);
  } else {
    dialog.exec();
  }
}
