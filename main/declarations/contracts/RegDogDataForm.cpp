/*
 * Sets up the generic TDeclrKindData form for the contract notifications through a configuration
 * and three callbacks. The columns, lookups and code lists come from RegDog::Record(), so the form
 * and the sent-data form share one description of the row. MakeRegDogData connects the grid's
 * buttons, the check and the send; the send's check step goes back through the form's own
 * CheckAll. The check and the pickers work directly on form.table, and a picker writes its value
 * only after its dialog is confirmed: recheck the row, edit, store, post.
 */
#include "RegDogDataForm.h"

#include "AgencyFileWriter.h"
#include "DataModules.h"
#include "QorException.h"
#include "GlobalUMessages.h"
#include "DataSource.h"
#include "RegDogBatches.h"
#include "RegDogChecks.h"
#include "RegDogCoverLetter.h"
#include "RegDogRecord.h"
#include "ReferenceData.h"
#include "ReferenceWindows.h"
#include "GlobalUClock.h"
#include "LegacyQorDBGrid.h"
#include "SmallDialogs.h"

RegDogPickers::RegDogPickers()
    : pickDate([](QDate& d) { return PickDate(d); }),
      chooseProfession([](QString& code, QString& name, const QDate& date) {
        return ChooseProfessionEx(code, name, date);
      }),
      chooseActivity([](QString& code, QString& name, const QDate& date) {
        return ChooseEconomActivityEx(code, name, date);
      })
{
}

DeclrKindDataConfig RegDogDataConfig()
{
  DeclrKindDataConfig c;
  // Only a pointer is kept; it stays valid because Record() returns a function-local static.
  c.kind = &RegDog::Record().batch;
  c.objectName = QStringLiteral("RegDogData");
  c.caption = QStringLiteral("Текущи данни");
  c.listDefs = RegDog::Record().codeLists;
  c.columns = RegDog::Record().columns;
  c.lookups = RegDog::Record().lookups;
  // The send asks for this box by position, printBox(0), so a box put before it would take over
  // its meaning.
  c.printBoxes = {QStringLiteral("Придружително писмо")};
  c.withCheck = true;
  c.withFieldChooser = false;
  c.reportsKind = 4;
  // Each name listed here ends up in onEllipsis, where all but KodNKP and KodNKID are treated as
  // dates. A column of another type needs its own branch there.
  c.ellipsisFields = {QStringLiteral("DateSkl"), QStringLiteral("DateSklDS"), QStringLiteral("Srok"),
                      QStringLiteral("KodNKP"), QStringLiteral("KodNKID"), QStringLiteral("DatePrek")};
  c.editorName = QStringLiteral("RegDogDataEdit");
  c.editorCaption = QStringLiteral("Редакция");
  c.editorFields = {{"CodCorrection", "Код корекция", &FillCorrectionCodes012},
                    {"TipDoc", "Тип на документа", &FillContractStates},
                    {"EGN", "ЕГН"},
                    {"FlagCh", "ЕГН/ЛНЧ", &FillEgnLnchKinds},
                    {"FirstName", "Име"},
                    {"MiddleName", "Презиме"},
                    {"LastName", "Фамилия"},
                    {"OsnDog", "Основание на договора", &FillContractKinds},
                    {"NomDog", "Номер на дог."},
                    {"DateSkl", "Дата на скл. ТД", nullptr, nullptr, DeclrEditButton::Date},
                    {"DateSklDS", "Дата на скл. ДС", nullptr, nullptr, DeclrEditButton::Date},
                    {"OsnTrV", "Осн. тр. възн."},
                    {"Srok", "Срок", nullptr, nullptr, DeclrEditButton::Date},
                    {"Dlujnost", "Длъжностно наименование"},
                    {"KodNKP", "Код НКПД", nullptr, nullptr, DeclrEditButton::Profession},
                    {"EcAct", "Икономическа дейност"},
                    {"KodNKID", "Код НКИД", nullptr, nullptr, DeclrEditButton::EconomActivity},
                    {"DatePrek", "Дата на прекр.", nullptr, nullptr, DeclrEditButton::Date},
                    {"EKATTE", "ЕКАТТЕ"}};
  return c;
}

bool CheckRegDogRows(TDeclrKindData& form, bool showNoErrors, AgencyProgress* progress)
{
  form.table.checkBrowseMode();
  DeclrErrorList errors;
  // Added before the walk, so the employer's finding heads the list and appears even when the
  // table has no rows.
  CheckRegDogEmployer(GetEmployerBulstat(), errors);
  // Owns a progress window only when the caller passed none; a caller's progress object is used
  // but not deleted here.
  std::unique_ptr<AgencyProgress> own;
  if (!progress) {
    own = MakeProgressWindow();
    progress = own.get();
  }
  bool interrupted = false;
  {
    // The block around the walk ends before the error box or a message is shown, so the user's row
    // is current again by then.
    DataSetWalk walk(form.table); // the current row comes back afterwards
    progress->start(QStringLiteral("Контрол на данни"), form.table.recordCount());
    try {
      const RegDogRowCheck checkRow(form.table);
      for (form.table.first(); !form.table.eof(); form.table.next()) {
        // A stop is seen before the row is checked: interrupted at record 5, the list holds the
        // findings of records 1 to 4.
        if (!progress->step(form.table.recNo())) {
          interrupted = true;
          break;
        }
        checkRow(errors);
      }
    } catch (...) {
      // The progress is closed on the failure path too, before the exception goes on to the
      // caller.
      progress->finish();
      throw;
    }
    progress->finish();
  }
  form.GroupBox1->setErrors(errors);
  form.ShowErrorBox(!errors.isEmpty());
  // After an interruption the message is left out, because part of the rows was not looked at.
  if (errors.isEmpty() && showNoErrors && !interrupted) {
    MessageDlgQor(QStringLiteral("Няма открити грешки!"), mtInformation, mbOK, 0, mrOk);
  }
  return errors.isEmpty();
}

bool RegDogPickDate(TDeclrKindData& form, const QString& fieldName, const std::function<bool(QDate&)>& pickDate)
{
  if (form.table.isEmpty()) {
    return false;
  }
  Field* field = form.table.fieldByName(fieldName);
  QDate date = field->isNull() ? QorToday() : field->asDate();
  if (!pickDate(date)) {
    return false;
  }
  // The row may have changed while the dialog was open, so it is checked again before the edit
  // starts. A row already in edit or insert skips this and is posted with its other pending
  // changes.
  if (form.table.state() == DataSetState::Browse) {
    if (!form.table.recheckCurrentRow()) {
      throw EQorException(QString::fromUtf8(kDeclrRowNotCurrent));
    }
    form.table.edit();
  }
  field->setValue(date);
  form.table.post();
  return true;
}

bool RegDogChooseCode(TDeclrKindData& form, const QString& fieldName, const RegDogPickers& pickers)
{
  if (form.table.isEmpty()) {
    return false;
  }
  const bool profession = fieldName.compare(QLatin1String("KodNKP"), Qt::CaseInsensitive) == 0;
  DataSet& t = form.table;
  // An empty date is passed on as an invalid QDate, not replaced by today as in RegDogPickDate.
  const auto dateOf = [&t](const char* name) {
    const Field* f = t.fieldByName(QString::fromLatin1(name));
    return f->isNull() ? QDate() : f->asDate();
  };
  const Field* kind = t.fieldByName(QStringLiteral("TipDoc"));
  // With TipDoc 3 and DatePrek 31.03.2015 the profession chooser gets 31.03.2015, while the
  // activity chooser for the same row gets DateSkl. An empty TipDoc counts as not 3.
  const QDate date = profession && !kind->isNull() && kind->asInteger() == 3 ? dateOf("DatePrek") : dateOf("DateSkl");
  Field* codeField = t.fieldByName(profession ? QStringLiteral("KodNKP") : QStringLiteral("KodNKID"));
  QString code = codeField->asString();
  QString name;
  // The chooser works on local copies of code and name, so a cancelled dialog leaves the field as
  // it was.
  if (!(profession ? pickers.chooseProfession : pickers.chooseActivity)(code, name, date)) {
    return false;
  }
  // Remembers whether this call opened the edit. Only then does a failure cancel the row; an edit
  // begun earlier stays open with the user's input.
  const bool browsing = t.state() == DataSetState::Browse;
  if (browsing) {
    if (!form.table.recheckCurrentRow()) {
      throw EQorException(QString::fromUtf8(kDeclrRowNotCurrent));
    }
    t.edit();
  }
  try {
    codeField->setAsString(code);
    const QString question = profession ? QStringLiteral("Да се попълни ли полето \"Длъжностно наименование\"?")
                                        : QStringLiteral("Да се попълни ли полето \"Икономическа дейност\"?");
    if (AskAgencyQuestion(question, mtConfirmation, mbYes | mbNo, mbYes, mrNo) == mrYes) {
      Field* nameField = t.fieldByName(profession ? QStringLiteral("Dlujnost") : QStringLiteral("EcAct"));
      // A size of 0 means no limit. Both name fields are declared with 60 characters, so a name of
      // 75 keeps its first 60.
      nameField->setAsString(nameField->size() > 0 ? name.left(nameField->size()) : name);
    }
    t.post();
  } catch (...) {
    // A code the field cannot take: the row goes back to what it was.
    if (browsing && t.state() != DataSetState::Browse) {
      t.cancel();
    }
    throw;
  }
  return true;
}

TDeclrKindData* MakeRegDogData(QWidget* parent, const RegDogPickers& pickers)
{
  auto* form = new TDeclrKindData(RegDogDataConfig(), parent);
  // The pickers are captured by value: the callback lives as long as the form, while the default
  // argument is gone once this function returns.
  form->onEllipsis = [pickers](TDeclrKindData& f, const QString& name) {
    if (name.compare(QLatin1String("KodNKP"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("KodNKID"), Qt::CaseInsensitive) == 0) {
      RegDogChooseCode(f, name, pickers);
    } else {
      RegDogPickDate(f, name, pickers.pickDate);
    }
  };
  form->check = [](TDeclrKindData& f, bool showNoErrors) { return CheckRegDogRows(f, showNoErrors); };
  form->send = [](TDeclrKindData& f) {
    RegDogSendSteps steps;
    steps.checkRows = [&f] { return f.CheckAll(false); };
    steps.showErrors = [&f] { f.ShowErrorBox(true); };
    steps.hideErrors = [&f] { f.ShowErrorBox(false); };
    steps.sendDate = f.sendDate;
    // Read when the send starts; with the box unticked the coverLetter step stays empty.
    if (f.printBox(0)) {
      steps.coverLetter = [](int batchNo) { PrintRegDogCoverLetter(batchNo); };
    }
    return SendRegDog(steps);
  };
  return form;
}

TDeclrKindData* ShowRegDogData()
{
  return ShowDeclrKindData(QStringLiteral("RegDogData"), [] { return MakeRegDogData(); });
}
