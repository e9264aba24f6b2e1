/*
 * Builds the editor for one declaration row and moves values between the record and its widgets.
 * The constructor makes the two code combos first, then page() turns field names into labelled
 * edits filled from the record. The object name, "ed" plus the field name, is what leads from an
 * edit back to its field, and both accept() and edit() rely on it. accept() first converts the
 * edits into a list of values and then writes that list, so a number that does not parse stops it
 * before the first write.
 */
#include "Declr12015EditForm.h"

#include "CodeListCombo.h"
#include "DataSet.h"
#include "Declr12015Record.h"
#include "DeclrRecordEdit.h"
#include "GlobalUMessages.h"
#include "QorDialogs.h"
#include "ReferenceData.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>


namespace Internal::Declr12015EditForm {

// Both ends are included: range(31, 54) gives the 24 names F31 to F54.
QStringList range(int from, int to)
{
  QStringList names;
  for (int i = from; i <= to; ++i) {
    names << QStringLiteral("F%1").arg(i);
  }
  return names;
}

// The combo starts without a parent and gets one when page() adds it to a form layout.
TCodeListCombo* codeCombo(const QString& name, void (*filler)(CodeList&), const QVariant& current)
{
  auto* combo = new TCodeListCombo;
  combo->setObjectName(name);
  FillCodeListCombo(*combo, filler, current);
  return combo;
}

} // namespace Internal::Declr12015EditForm

TDeclr12015Edit::TDeclr12015Edit(DataSet& record, QWidget* parent) : QDialog(parent), record_(record)
{
  using namespace Internal::Declr12015EditForm;
  setObjectName(QStringLiteral("Declr12015Edit"));
  setWindowTitle(QStringLiteral("Редакция"));
  resize(556, 574);
  // Both combos must exist before the page() call with withLists true, which places them on the
  // first tab.
  cbF5L = codeCombo(QStringLiteral("cbF5L"), &FillEgnLnchKinds, record_.fieldByName(QStringLiteral("F5"))->value());
  cbF56L =
      codeCombo(QStringLiteral("cbF56L"), &FillCorrectionCodes018, record_.fieldByName(QStringLiteral("F56"))->value());
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->addTab(page({QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F4"), QStringLiteral("F5L"),
                             QStringLiteral("F6"), QStringLiteral("F7"), QStringLiteral("F8"), QStringLiteral("F27"),
                             QStringLiteral("F28"), QStringLiteral("F29"), QStringLiteral("F30"), QStringLiteral("F55"),
                             QStringLiteral("F56L")},
                            true),
                       QStringLiteral("Общи данни"));
  PageControl1->addTab(page(range(9, 26) << QStringLiteral("DniNeplOtpOsigStaj"), false),
                       QStringLiteral("Дни и часове"));
  PageControl1->addTab(page(range(31, 54), false), QStringLiteral("Суми и проценти"));
  PageControl1->setCurrentIndex(1);
  auto* save = new QPushButton(QStringLiteral("Запис"), this);
  save->setObjectName(QStringLiteral("btnOK"));
  auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(save, &QPushButton::clicked, this, &TDeclr12015Edit::accept);
  SetDialogAcceptButton(save);
  connect(cancel, &QPushButton::clicked, this, &TDeclr12015Edit::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addLayout(buttons);
}

// A null field gives an empty edit, and accept() turns an empty edit back into null, so an
// untouched null stays null. F5L and F56L get the ready combos instead of an edit, because the
// value to store is the code in F5 or F56.
QWidget* TDeclr12015Edit::page(const QStringList& fields, bool withLists)
{
  auto* inner = new QWidget;
  auto* form = new QFormLayout(inner);
  for (const QString& name : fields) {
    auto* label = new QLabel(Declr12015::EditorCaption(name));
    label->setWordWrap(true);
    if (withLists && name == QLatin1String("F5L")) {
      label->setBuddy(cbF5L);
      form->addRow(label, cbF5L);
      continue;
    }
    if (withLists && name == QLatin1String("F56L")) {
      label->setBuddy(cbF56L);
      form->addRow(label, cbF56L);
      continue;
    }
    const Field* field = record_.fieldByName(name);
    auto* edit = new QLineEdit(field->isNull() ? QString() : field->editText());
    edit->setMinimumWidth(120);
    edit->setObjectName(QStringLiteral("ed") + name);
    // Number columns are declared with size 0 in Columns(), which as a limit would leave no room
    // to type. F7, declared with 2, takes two characters.
    if (field->dataType() == FieldType::String) {
      edit->setMaxLength(field->size());
    }
    label->setBuddy(edit);
    form->addRow(label, edit);
  }
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setWidget(inner);
  return scroll;
}

// A tab holds a scroll area with the edit nested deeper inside it, hence the ancestor test. A
// widget that is on no tab yields the current page.
QWidget* TDeclr12015Edit::pageOf(QWidget* w) const
{
  for (int i = 0; i < PageControl1->count(); ++i) {
    if (PageControl1->widget(i)->isAncestorOf(w)) {
      return PageControl1->widget(i);
    }
  }
  return PageControl1->currentWidget();
}

// Null when no edit carries the name: F5, for example, is edited through cbF5L.
QLineEdit* TDeclr12015Edit::edit(const QString& fieldName) const
{
  return findChild<QLineEdit*>(QStringLiteral("ed") + fieldName);
}

void TDeclr12015Edit::accept()
{
  // Every number is checked before any field changes: a wrong one leaves the
  // record as it was and puts the focus on its edit.
  QList<std::pair<Field*, QVariant>> values;
  for (QLineEdit* e : findChildren<QLineEdit*>()) {
    // findChildren() searches at every depth and may return line edits that belong to other
    // widgets; the prefix picks out those made by page().
    if (!e->objectName().startsWith(QLatin1String("ed"))) {
      continue;
    }
    Field* field = record_.fieldByName(e->objectName().mid(2));
    const QString text = e->text().trimmed();
    // Blanks alone count as empty and store null, not 0. The trimmed copy serves this test and the
    // number parsing; text is stored as typed, outer blanks included.
    if (text.isEmpty()) {
      values.append({field, QVariant()});
    } else if (isStringType(field->dataType())) {
      values.append({field, e->text()});
    } else {
      const bool integer = isIntegerType(field->dataType());
      QVariant value;
      if (!ParseDeclrNumber(text, integer, value)) {
        MessageDlgQor(QStringLiteral("Полето \"") + Declr12015::EditorCaption(field->fieldName()) +
                          QStringLiteral("\" трябва да съдържа ") +
                          (integer ? QStringLiteral("цяло число (например 22).")
                                   : QStringLiteral("число, с десетична запетая или точка (например 1234,56 или "
                                                    "1234.56).")),
                      mtError, mbOK, 0, mrOk);
        // The edit's tab comes to the front first, since focus and selection on a hidden tab would
        // not be seen.
        PageControl1->setCurrentWidget(PageControl1->widget(PageControl1->indexOf(pageOf(e))));
        e->setFocus();
        e->selectAll();
        return;
      }
      values.append({field, value});
    }
  }
  // An exception from a field is shown and the editor stays open, so the caller does not get OK
  // for it.
  try {
    for (const auto& [field, value] : values) {
      field->setValue(value);
    }
    // The combo gives back a stored code its list lacks unchanged.
    record_.fieldByName(QStringLiteral("F5"))->setValue(cbF5L->code());
    record_.fieldByName(QStringLiteral("F56"))->setValue(cbF56L->code());
  } catch (const std::exception& e) {
    ShowExceptionMsg(e);
    return;
  }
  QDialog::accept();
}
