/*
 * Lets the user name the operation and pick its procedure from a catalogue query on
 * PackAdoConnection. LoadSettings and SaveSettings go through TPrivateProcSetData, which alone
 * knows the XML form. Typing, choosing and clearing all end in setModified, which keeps the flag
 * and the OK button in step.
 */
#include "PrivateProcSettings.h"

#include "GlobalVariablesU.h"
#include "OperationFrame.h"
#include "PrivateProcSetData.h"
#include "DataSource.h"
#include "QorEditU.h"
#include "SqlDataSet.h"
#include "SqlErrors.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPrivateProcSettings::TPrivateProcSettings(QWidget* parent)
    : QDialog(parent), Procedures(std::make_unique<SqlDataSet>(PackAdoConnection))
{
  setObjectName(QStringLiteral("PrivateProcSettings"));
  setWindowTitle(QStringLiteral("Настройка на индивидуална процедура"));
  Procedures->commandText = QStringLiteral("SELECT \"ID\", \"Name\" FROM ") + QuoteIdentifier(PrivateProcTable) +
                            QStringLiteral(" ORDER BY \"Name\"");
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  ueProc = new TQorEdit(this);
  ueProc->setObjectName(QStringLiteral("ueProc"));
  TQorEditChoiceObj& choice = ueProc->QorEditChoiceObj();
  // The edit gets a plain pointer; Procedures keeps the ownership, which is why the destructor has
  // to detach it.
  choice.ChoiceDataSet = Procedures.get();
  choice.ChoiceKeyField = QStringLiteral("ID");
  choice.ChoiceDisplayField = QStringLiteral("Name");
  choice.SimpleView = true;
  choice.AfterChoice = [this](TQorEditChoiceObj&) { setModified(true); };
  choice.AfterClear = [this](TQorEditChoiceObj&) { setModified(true); };

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Наименование на операцията:"), EditName);
  form->addRow(QStringLiteral("Индивидуална процедура"), ueProc);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch();
  layout->addLayout(DialogButtonRow(this, btnOK, btnCancel));
  resize(460, 130);

  // textEdited fires for typing only, not for setText, so filling the name in LoadSettings does
  // not count as a change.
  connect(EditName, &QLineEdit::textEdited, this, [this] { setModified(true); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &TPrivateProcSettings::reject);
  setModified(false);
}

// Procedures is a member and is destroyed before the QDialog base deletes the child widgets.
// Without this line ueProc would for a while point to a deleted data set.
TPrivateProcSettings::~TPrivateProcSettings() { ueProc->QorEditChoiceObj().ChoiceDataSet = nullptr; }

void TPrivateProcSettings::setModified(bool modified)
{
  modified_ = modified;
  btnOK->setEnabled(modified);
}

void TPrivateProcSettings::LoadSettings(const QString& settings)
{
  TPrivateProcSetData data;
  data.LoadFromXML(settings);
  EditName->setText(data.DisplayName);
  ueProc->SetKeyAndDisplayValue(data.PrivateProcID);
  // Must come last, so that nothing the two setters above may trigger leaves a freshly loaded
  // dialog marked as changed.
  setModified(false);
}

QString TPrivateProcSettings::SaveSettings() const
{
  TPrivateProcSetData data;
  data.DisplayName = EditName->text();
  bool ok = false;
  // An empty or non-numeric key fails the conversion and is saved as 0.
  const int id = ueProc->KeyValue.toInt(&ok);
  data.PrivateProcID = ok ? id : 0;
  return data.SaveToXML();
}

void TPrivateProcSettings::reject()
{
  // The second callback names QDialog::reject explicitly; calling the override again would ask the
  // question again.
  CloseAfterQuestion(modified_, [this] { accept(); }, [this] { QDialog::reject(); });
}
