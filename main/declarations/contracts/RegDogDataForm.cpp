#include "RegDogDataForm.h"

#include "DataModules.h"
#include "QorException.h"
#include "GlobalUMessages.h"
#include "DataSource.h"
#include "RegDogBatches.h"
#include "RegDogChecks.h"
#include "RegDogCoverLetter.h"
#include "RegDogRecord.h"
#include "ReferenceData.h"
#include "GlobalUClock.h"
#include "LegacyQorDBGrid.h"
#include "SmallDialogs.h"

#include <QKeyEvent>

DeclrKindDataConfig RegDogDataConfig()
{
  DeclrKindDataConfig c;
  c.kind = &RegDog::BatchKind();
  c.objectName = QStringLiteral("RegDogData");
  c.caption = QStringLiteral("Текущи данни");
  c.listDefs = RegDog::CodeListDefs();
  c.columns = RegDog::Columns();
  c.lookups = RegDog::Lookups();
  c.printBoxes = {QStringLiteral("Придружително писмо")};
  c.withCheck = true;
  c.withFieldChooser = false;
  c.reportsKind = 4;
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
                    {"DateSkl", "Дата на скл. ТД"},
                    {"DateSklDS", "Дата на скл. ДС"},
                    {"OsnTrV", "Осн. тр. възн."},
                    {"Srok", "Срок"},
                    {"Dlujnost", "Длъжностно наименование"},
                    {"KodNKP", "Код НКПД"},
                    {"EcAct", "Икономическа дейност"},
                    {"KodNKID", "Код НКИД"},
                    {"DatePrek", "Дата на прекр."},
                    {"EKATTE", "ЕКАТТЕ"}};
  return c;
}

bool CheckRegDogRows(TDeclrKindData& form, bool showNoErrors, AgencyProgress* progress)
{
  form.table.checkBrowseMode();
  DeclrErrorList errors;
  CheckRegDogEmployer(GetEmployerBulstat(), errors);
  std::unique_ptr<AgencyProgress> own;
  if (!progress) {
    own = MakeProgressWindow();
    progress = own.get();
  }
  bool interrupted = false;
  {
    DataSetWalk walk(form.table); // the current row comes back afterwards
    progress->start(QStringLiteral("Контрол на данни"), form.table.recordCount());
    try {
      for (form.table.first(); !form.table.eof(); form.table.next()) {
        if (!progress->step(form.table.recNo())) {
          interrupted = true;
          break;
        }
        CheckRegDogRow(form.table, errors);
      }
    } catch (...) {
      progress->finish();
      throw;
    }
    progress->finish();
  }
  form.GroupBox1->setErrors(errors);
  form.ShowErrorBox(!errors.isEmpty());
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
  QDate date = field->isNull() ? QorToday() : field->asDateTime().date();
  if (!pickDate(date)) {
    return false;
  }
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

TDeclrKindData* MakeRegDogData(QWidget* parent)
{
  auto* form = new TDeclrKindData(RegDogDataConfig(), parent);
  form->onGridKey = [](TDeclrKindData& f, QKeyEvent* key) {
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() != Qt::ControlModifier) {
      return false;
    }
    const Field* selected = f.QorDBGrid1->SelectedField();
    if (!selected) {
      return false;
    }
    const QString name = selected->fieldName();
    for (const char* dateField : {"DateSkl", "DateSklDS", "Srok", "DatePrek"}) {
      if (name.compare(QLatin1String(dateField), Qt::CaseInsensitive) == 0) {
        RunFormCommand([&f, name] { RegDogPickDate(f, name, [](QDate& d) { return PickDate(d); }); });
        return true;
      }
    }
    return false;
  };
  form->check = [](TDeclrKindData& f, bool showNoErrors) { return CheckRegDogRows(f, showNoErrors); };
  form->send = [](TDeclrKindData& f) {
    RegDogSendSteps steps;
    steps.checkRows = [&f] { return f.CheckAll(false); };
    steps.showErrors = [&f] { f.ShowErrorBox(true); };
    steps.hideErrors = [&f] { f.ShowErrorBox(false); };
    steps.sendDate = f.sendDate;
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
