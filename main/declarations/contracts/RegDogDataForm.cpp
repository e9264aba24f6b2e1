#include "RegDogDataForm.h"

#include "DataModules.h"
#include "GlobalUMessages.h"
#include "DataSource.h"
#include "RegDogBatches.h"
#include "RegDogChecks.h"
#include "RegDogCoverLetter.h"
#include "RegDogRecord.h"
#include "ReferenceData.h"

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

TDeclrKindData* MakeRegDogData(QWidget* parent)
{
  auto* form = new TDeclrKindData(RegDogDataConfig(), parent);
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
