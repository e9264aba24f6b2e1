/*
 * Shows one stored application (kind 9, 10 or 11) as a modal dialog whose inputs are generated
 * from the document's element descriptions. Build makes one edit per described value and one grid
 * per table; DocumentToForm and FormToDocument copy the values both ways by the key path@attr,
 * while the grids work directly on the document's tables. Loading, synchronising, printing, saving
 * and sending first bring the typed values into the document. Closing runs through done, which
 * decides whether the caller takes the stamped text. CreateApplicationForm picks the document
 * class, and OpenApplicationForm runs the dialog and hands back the result.
 */
#include "ApplicationForm.h"
#include "GlobalUFiles.h"

#include "App10And11Documents.h"
#include "App9Document.h"
#include "AppList.h"
#include "AppListModel.h"
#include "ApplicationFiles.h"
#include "ApplicationsBatch.h"
#include "ChoiceNom.h"
#include "CodeListCombo.h"
#include "DataSetTableModel.h"
#include "DataSource.h"
#include "GlobalUMessages.h"
#include "GridPairChoice.h"
#include "MemDataSet.h"
#include "Nomenclatures.h"
#include "QorDBGrid.h"
#include "QorDateTimePicker.h"
#include "QorDialogs.h"
#include "QorException.h"
#include "QuillonExports.h"
#include "UStatusBarSec.h"
#include "WorkPeriodMonths.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::ApplicationFormImpl {

// Joins path and attribute in the way the document's own value keys are joined: BaseData/BL and
// Number give BaseData/BL@Number. The map of edits, the object names of the edits and both caption
// tables use this form, so a change here must be followed in the literals of those tables.
QString key(const QString& path, const QString& attr)
{
  return path + QLatin1Char('@') + attr;
}

// The position in the returned list is the value: BuildEdit fills a combo with the list, and the
// document stores the combo's 0-based index. Items may be reworded, but inserting or reordering
// them would give stored indexes another meaning. The lookup goes by the attribute name alone, so
// one name has the same list in whichever element or kind it occurs.
QStringList itemsOf(const QString& attr)
{
  if (attr == QLatin1String("CodeOperation"))
    return {QStringLiteral("ПРЕДСТАВЯНЕ"), QStringLiteral("КОРЕКЦИЯ"), QStringLiteral("ЗАЛИЧАВАНЕ")};
  if (attr == QLatin1String("CertFlag"))
    return {QStringLiteral("Удостоверени обстоятелства"), QStringLiteral("Удостоверени промени в обстоятелствата"),
            QStringLiteral("Удостоверени обстоятелства и промени в обстоятелствата")};
  // The entry for no choice has no fixed place: here it is index 2, while SalaryMeasure and
  // FlagEmployedDuringLeaveEnd have it at index 0.
  if (attr == QLatin1String("EmploymentType") || attr == QLatin1String("SelfEmploymentType"))
    return {QStringLiteral("Безсрочно"), QStringLiteral("Срочно"), QStringLiteral("Не е избрано")};
  // A prefix test, so that SalaryMeasureBegin and SalaryMeasureEnd share the list.
  if (attr.startsWith(QLatin1String("SalaryMeasure")))
    return {QStringLiteral("не е избрано"), QStringLiteral("среднодневно"), QStringLiteral("средночасово")};
  if (attr == QLatin1String("BankDeclared"))
    return {QStringLiteral("Декларира"), QStringLiteral("Има декларирана в Dravo сметка")};
  if (attr == QLatin1String("InsuranceTermination"))
    return {QStringLiteral("прекъснато"), QStringLiteral("прекратено"), QStringLiteral("не е отбелязано")};
  if (attr == QLatin1String("FlagEmployedDuringLeaveEnd"))
    return {QStringLiteral("не е отбелязано"), QStringLiteral("прекъснал"), QStringLiteral("прекратил дейност")};
  if (attr == QLatin1String("ChildFlagStepFamily") || attr == QLatin1String("A2ChildFlagStepFamily"))
    return {QStringLiteral("не е отбелязано"), QStringLiteral("съдебно решение"),
            QStringLiteral("заповед на директора \"Социално подпомагане\"")};
  if (attr == QLatin1String("SelfEmplActivity"))
    return {QStringLiteral("регистриран като упражняващ свободна професия"),
            QStringLiteral("регистриран като упражняващ занаятчийска дейност"),
            QStringLiteral("едноличен търговец"),
            QStringLiteral("собственик на търговско дружество"),
            QStringLiteral("съдружник в търговско дружество"),
            QStringLiteral("физическо лице – член на неперсонифицирано дружество"),
            QStringLiteral("регистриран земеделски стопанин"),
            QStringLiteral("тютюнопроизводител"),
            QStringLiteral("лице по чл. 4, ал. 9 от КСО"),
            QStringLiteral("лице, което се облага по реда на член 26, ал. 7 от ЗДДФЛ")};
  // An attribute without a list gets an empty combo, which cannot show its index; the stored index
  // then comes back unchanged through FormToDocument.
  return {};
}

// Names the nomenclature whose chooser BuildEdit attaches to a text edit. 0 means none, so a list
// numbered 0 could not be named here. Apart from Code, which counts just below a path ending in
// Anketa, the attribute name alone decides.
int nomKindOf(const QString& path, const QString& attr)
{
  if (attr == QLatin1String("TypeOfIsured"))
    return nkInsuredKind;
  if (attr == QLatin1String("NumberOfApplication"))
    return nkApplicationNo;
  // TypeOfBenefit must match whole, while the ending test takes TypeOfBenefit16 and also the
  // A2TypeOfBenefit16 of the changes.
  if (attr == QLatin1String("TypeOfBenefit") || attr.endsWith(QLatin1String("TypeOfBenefit16")))
    return nkBenefitKind;
  // A substring test, which takes LeavePermissionReason, A2LeavePermissionReason and
  // A2LeavePermissionReasonWork alike.
  if (attr.contains(QLatin1String("LeavePermissionReason")))
    return nkLeaveReason;
  if (attr == QLatin1String("Code") && path.endsWith(QLatin1String("Anketa")))
    return 1;
  if (attr == QLatin1String("BankCountryCode"))
    return 2;
  return 0;
}

// The captions of one kind's values by kind, element and attribute; an
// empty attribute names the caption above an element's grid.
QString kindCaptionOf(int kind, const QString& path, const QString& attr)
{
  // Built once, on the first call, and then shared by the forms of the three kinds. A key is the
  // kind, a colon, the path, @ and the attribute, as in 9:Declaration/Data1@DogsCount. An entry
  // spelled differently from the description is simply not found, and the general caption shows in
  // its place.
  static const QMap<QString, QString> captions = {
      {QStringLiteral("9:Declaration/Data1@SixMonthsInsurance"),
       QStringLiteral("Наличие на 6 месеца осигурителен стаж на лицето като осигурено за общо заболяване и майчинство "
                      "към деня на настъпване на временната неработоспособност/трудоустрояването")},
      {QStringLiteral("9:Declaration/Data1@DateOfAchievingInsuranceRights"),
       QStringLiteral("Дата на придобиване изискуемия 6 месеца стаж")},
      {QStringLiteral("9:Declaration/Data1@InsuranceRightsOZM"),
       QStringLiteral("Наличие на 12 месеца осигурителен стаж на лицето като осигурено за общо заболяване и майчинство "
                      "към деня на настъпване на бременността и раждането")},
      {QStringLiteral("9:Declaration/Data1@DateOfAchievingInsuranceRightsOZM"),
       QStringLiteral("Дата на придобиване на изискуемия 12 месеца стаж")},
      {QStringLiteral("9:Declaration/Data1@DogsCount"),
       QStringLiteral("Брой правоотношения/основания за осигуряване на лицето при осигурителя")},
      {QStringLiteral("9:Declaration/Data1@DogPorN"),
       QStringLiteral("Пореден номер на удостоверение, приложение № 9 за правоотношение на лицето при осигурителя")},
      {QStringLiteral("9:Declaration/Disability@FromDate"), QStringLiteral("Считано от дата")},
      {QStringLiteral("9:Declaration/Disability@ToDate"), QStringLiteral("Считано до дата")},
      {QStringLiteral("9:Declaration/Disability@DocNumber"), QStringLiteral("№ на заповед за трудоустрояването")},
      {QStringLiteral("9:Declaration/Disability@DocDate"), QStringLiteral("Дата на заповедта за трудоустрояването")},
      {QStringLiteral("9:Declaration/Disability@FlagSalaryBegin"),
       QStringLiteral("Получено среднодневно/средночасово  брутно трудово възнаграждение от лицето за месеца, през "
                      "който започва трудоустрояването")},
      {QStringLiteral("9:Declaration/Disability@SalaryMeasureBegin"),
       QStringLiteral("Мярка на брутното възнаграждение за месеца, през който започва трудоустрояването")},
      {QStringLiteral("9:Declaration/Disability@ValueSalaryBegin"),
       QStringLiteral(
           "Среднодневно/средночасово брутно трудово възнаграждение за месеца, през който започва трудоустрояването")},
      {QStringLiteral("9:Declaration/Disability@FlagSalaryEnd"),
       QStringLiteral("Получено среднодневно/средночасово брутно трудово възнаграждение от лицето за месеца, през "
                      "който изтича трудоустрояването")},
      {QStringLiteral("9:Declaration/Disability@SalaryMeasureEnd"),
       QStringLiteral("Мярка на брутното възнаграждение за месеца, през който изтича трудоустрояването")},
      {QStringLiteral("9:Declaration/Disability@ValueSalaryEnd"),
       QStringLiteral(
           "Среднодневно/средночасово брутно трудово възнаграждение за месеца, през който изтича трудоустрояването")},
      {QStringLiteral("9:Declaration/Anketa@Number"), QStringLiteral("Номер")},
      {QStringLiteral("9:Declaration/Anketa@Date"), QStringLiteral("Дата на съставяне")},
      {QStringLiteral("9:Declaration/Children@ChildAlive"), QStringLiteral("Детето е живо")},
      {QStringLiteral("9:Declaration/Children@ChildNotAdopted"), QStringLiteral("Детето не е дадено за осиновяване")},
      {QStringLiteral("9:Declaration/Children@ChildKindergarden"),
       QStringLiteral("Детето не е настанено в детско заведение на пълна държавна издръжка")},
      {QStringLiteral("9:Declaration/Children@ChildFlagMotherhood"),
       QStringLiteral("Детето не се отглежда от лице, наето по програми за подкрепа на майчинството")},
      {QStringLiteral("9:Declaration/Children@ChildFlagStepFamily"),
       QStringLiteral("Детето не е настанено за отглеждане в семейство на роднини или близки или приемно семейство по "
                      "реда на чл. 26 от Закона за закрила на детето")},
      {QStringLiteral("9:Declaration/Children@MissingParentsRights"),
       QStringLiteral("Лицето не е лишено от родителски права")},
      {QStringLiteral("9:Declaration/Children@RestrictedParentsRights"),
       QStringLiteral("Родителските права на лицето не са ограничени")},
      {QStringLiteral("9:Declaration/Children@StepParent"),
       QStringLiteral(
           "Настойничеството не е прекратено от кмета на общината или от определеното от него длъжностно лице")},
      {QStringLiteral("9:Declaration/Children@ChildFlagStepFamilyStopped"),
       QStringLiteral("Настаняването по реда на чл. 26 от Закона за закрила на детето не е прекратено")},
      {QStringLiteral("9:Declaration/OtherCircumstances@Date"), QStringLiteral("Считано от дата")},
      {QStringLiteral("9:Declaration/BLInEmplReg@Number"),
       QStringLiteral("Входящ номер на представяне на болничния лист на осигурителя")},
      {QStringLiteral("9:Declaration/BLInEmplReg@Date"),
       QStringLiteral("Дата на представяне на болничния лист на осигурителя")},
      {QStringLiteral("9:DeclarationChanges/Data1@InsuredIsDead"),
       QStringLiteral("Лицето, на което се изплаща обезщетението е починало")},
      {QStringLiteral("9:DeclarationChanges/Data1@DeathDate"),
       QStringLiteral("Дата на смъртта на лицето, на което се изплаща обезщетението")},
      {QStringLiteral("9:DeclarationChanges/Data1@InsuranceTerminationDate"),
       QStringLiteral("Дата на прекратяване на правоотношението/осигуряването")},
      {QStringLiteral("9:DeclarationChanges/Children@DeadChild"), QStringLiteral("Детето е починало")},
      {QStringLiteral("9:DeclarationChanges/Children@TerminationDateFromDeclaration"),
       QStringLiteral("Дата, считано от която се променя обстоятелство")},
      {QStringLiteral("9:DeclarationChanges/Children@ChildAdopted"), QStringLiteral("Детето е дадено за осиновяване")},
      {QStringLiteral("9:DeclarationChanges/Children@ChildKinderGarden"),
       QStringLiteral("Детето е настанено в детско заведение на пълна държавна издръжка")},
      {QStringLiteral("9:DeclarationChanges/Children@A2ChildFlagMotherhood"),
       QStringLiteral("Детето се отглежда от лице, наето по програми за подкрепа на майчинството")},
      {QStringLiteral("9:DeclarationChanges/Children@A2ChildFlagStepFamily"),
       QStringLiteral("Детето е настанено за отглеждане в семейство на роднини или близки или в приемно семейство по "
                      "реда на чл. 26 от Закона за закрила на детето")},
      {QStringLiteral("9:DeclarationChanges/Children@MissingParentsRights"),
       QStringLiteral("Лицето е лишен/а от родителски права")},
      {QStringLiteral("9:DeclarationChanges/Children@RestrictedParentsRights"),
       QStringLiteral("Родителските права на лицето са ограничени")},
      {QStringLiteral("9:DeclarationChanges/Children@StepParent"),
       QStringLiteral(
           "Настойничеството е прекратено от кмета на общината или от определеното от него длъжностно лице")},
      {QStringLiteral("9:DeclarationChanges/Children@A2ChildFlagStepFamilyStopped"),
       QStringLiteral("Настаняването по реда на чл. 26 от Закона за закрила на детето е прекратено")},
      {QStringLiteral("9:DeclarationChanges/Children@FamilyMemberIsDead"),
       QStringLiteral("Болният член на семейството, за който се изплаща обезщетение по болничен лист с причини за "
                      "временна неработоспособност 25, 26 или 27 е починал ")},
      {QStringLiteral("9:DeclarationChanges/Children@FamilyMemberDeathDate"),
       QStringLiteral("Дата на смъртта на болния член на семейството")},
      {QStringLiteral("9:DeclarationChanges/OtherCircumstances@Date"), QStringLiteral("Считано от дата")},
      {QStringLiteral("9:DeclarationChanges/EmplReg@Number"),
       QStringLiteral("Входящ номер на представяне при осигурителя/дружеството на декларация Приложение № 1 с данни за "
                      "промяна на обстоятелствата, свързани с изплащане на паричното обезщетение")},
      {QStringLiteral("9:DeclarationChanges/EmplReg@Date"),
       QStringLiteral("Дата на представяне на декларация за промяна на обстоятелствата при осигурителя/дружеството")},
      {QStringLiteral("9:Declaration/WorkDayHours@"),
       QStringLiteral("Работни дни или работни часове през периода по болничния лист с право на парично обезщетение и "
                      "работни дни/часове, за които осигурителят изплаща възнаграждение")},
      {QStringLiteral("9:Declaration/Anketa@"),
       QStringLiteral("Месеци от периода, за които не се изплаща обезщетение")},
      {QStringLiteral("9:Declaration/Otp@"), QStringLiteral("Месеци от периода, за които не се изплаща обезщетение")},
      {QStringLiteral("9:DeclarationChanges/Otp@"),
       QStringLiteral("Месеци от периода, за които не се изплаща обезщетение")},
      {QStringLiteral("9:Declaration/Data1@TypeOfIsured"),
       QStringLiteral("Код за вид осигурен съгласно Декларация обр. 1 ")},
      {QStringLiteral("11:Declaration@ChildFlagStepFamily"),
       QStringLiteral("Съгласно съдебно решение/заповед на директора на дирекция \"Социално подпомагане\", детето е "
                      "настанено по реда на чл. 26 от ЗЗД")},
      {QStringLiteral("10:Cert@CodeOperation"), QStringLiteral("Операция")},
      {QStringLiteral("10:Cert@CertFlag"), QStringLiteral("Флаг за удостоверени/ променени обстоятелства")},
      {QStringLiteral("10:Cert@CertDate"), QStringLiteral("Дата на удостоверението")},
      {QStringLiteral("10:BaseData@NumberOfApplication"),
       QStringLiteral("Удостоверението е за данните от заявление-декларация  приложение № към НПОПДОО")},
      {QStringLiteral("10:BaseData@TypeOfBenefit"), QStringLiteral("Вид и основание на обезщетението")},
      {QStringLiteral("10:BaseData@DateFromRequest"),
       QStringLiteral("Дата, от която се иска изплащане на обезщетението")},
      {QStringLiteral("10:BaseData@InsuredInfo"), QStringLiteral(" Данни за лице ")},
      {QStringLiteral("10:BaseData@RepresentativeInfo"),
       QStringLiteral(" Длъжностно лице, представляващо осигурителя/дружеството ")},
      {QStringLiteral("10:BaseData@Children"), QStringLiteral("Данни за деца")},
      {QStringLiteral("10:BaseData/InsuredInfo@FirstName"), QStringLiteral("Име")},
      {QStringLiteral("10:BaseData/InsuredInfo@SurName"), QStringLiteral("Презиме")},
      {QStringLiteral("10:BaseData/InsuredInfo@LastName"), QStringLiteral("Фамилия")},
      {QStringLiteral("10:BaseData/InsuredInfo@FlagEGN"), QStringLiteral("ЕГН")},
      {QStringLiteral("10:BaseData/InsuredInfo@RequestEGNType"), QStringLiteral("Качество на осигуреното лице")},
      {QStringLiteral("10:BaseData/InsuredInfo@Area"), QStringLiteral("Област")},
      {QStringLiteral("10:BaseData/InsuredInfo@Municipality"), QStringLiteral("Община")},
      {QStringLiteral("10:BaseData/InsuredInfo@City"), QStringLiteral("Населено място")},
      {QStringLiteral("10:BaseData/InsuredInfo@PostCode"), QStringLiteral("Пощенски код")},
      {QStringLiteral("10:BaseData/InsuredInfo@Address"), QStringLiteral("Адрес")},
      {QStringLiteral("10:BaseData/InsuredInfo@Phone"), QStringLiteral("Телефон")},
      {QStringLiteral("10:BaseData/InsuredInfo@CellPhone"), QStringLiteral("Мобилен телефон")},
      {QStringLiteral("10:BaseData/InsuredInfo@Email"), QStringLiteral("e-mail")},
      {QStringLiteral("10:Declaration@LeavePermission"), QStringLiteral("Разрешен отпуск")},
      {QStringLiteral("10:Declaration@LeavePermissionReason"),
       QStringLiteral("Основание за разрешаване на отпуск по КТ")},
      {QStringLiteral("10:Declaration@OrderNumber"), QStringLiteral("№ на заповед за отпуск")},
      {QStringLiteral("10:Declaration@OrderDate"), QStringLiteral("Дата на заповедта за  отпуск")},
      {QStringLiteral("10:Declaration@LeaveStartDate"), QStringLiteral("За периода от дата:")},
      {QStringLiteral("10:Declaration@LeaveEndDate"), QStringLiteral("За периода до дата:")},
      {QStringLiteral("10:Declaration@RiskInsured"),
       QStringLiteral("Към деня, от който е разрешен отпускът, лицето е осигурено за общо заболяване и майчинство ")},
      {QStringLiteral("10:Declaration@EmploymentType"), QStringLiteral("Вид на правоотношението")},
      {QStringLiteral("10:Declaration@EmploymentDateExpire"), QStringLiteral("Срок")},
      {QStringLiteral("10:Declaration@InsuranceRigthsOZM"),
       QStringLiteral("Към деня, от който е разрешен отпускът, лицето има 12 месеца осигурителен стаж като осигурено "
                      "за общо заболяване и майчинство ")},
      {QStringLiteral("10:Declaration@DateOfAchRightsOZM"), QStringLiteral("Дата на придобиване 12 месеца стаж")},
      {QStringLiteral("10:Declaration@TypeOfIsured"),
       QStringLiteral("Код за вид осигурен за правоотношението съгласно Декларация обр. 1 ")},
      {QStringLiteral("10:Declaration@EGNBulCountTOI"),
       QStringLiteral("Брой правоотношения на лицето при осигурителя")},
      {QStringLiteral("10:Declaration@DocNumber"),
       QStringLiteral("Пореден номер на удостоверение за правоотношение на лицето при осигурителя")},
      {QStringLiteral("10:Declaration@InsuranceTerminationDate"),
       QStringLiteral("Дата, считано от която правоотношението/осигуряването на лицето е прекратено")},
      {QStringLiteral("10:Declaration@InsuranceStopDate"),
       QStringLiteral("Дата, считано от която осигуряването на лицето е прекъснато")},
      {QStringLiteral("10:Declaration@LegalWorkHours"),
       QStringLiteral(
           "Дневно работно време в часове по правоотношението на лицето за месеца, през който е началото на отпуска")},
      {QStringLiteral("10:Declaration@DateChildOutOfHospital"),
       QStringLiteral("Дата, считано от която детето е изписано от лечебното  заведение")},
      {QStringLiteral("10:Declaration@ChildDateAdoption"),
       QStringLiteral("Дата, считано от която детето е предадено за осиновяване")},
      {QStringLiteral("10:Declaration@ChildDateAdoptionCourt"),
       QStringLiteral("Дата на влизане в сила на съдебното решение за осиновяване на детето")},
      {QStringLiteral("10:Declaration/SickLeaveMonths@"),
       QStringLiteral("Работни дни или работни часове през периода на отпуска по чл. 50, ал. 6 или чл. 53в, ал. 2 от "
                      "КСО с право на парично обезщетение")},
      {QStringLiteral("10:Declaration@FlagOtherCircumstances"), QStringLiteral("Други обстоятелства")},
      {QStringLiteral("10:Declaration@OtherCircumstances"), QStringLiteral("Други обстоятелства - описание")},
      {QStringLiteral("10:Declaration@DateOtherCircumstances"), QStringLiteral("Считано от дата")},
      {QStringLiteral("10:Declaration@NumberInEmployerRegistry"),
       QStringLiteral("Входящ номер на представяне на заявление-декларацията на осигурителя  ")},
      {QStringLiteral("10:Declaration@DateInEmployerRegistry"),
       QStringLiteral("Дата на представяне на представяне на заявление-декларацията на осигурителя  ")},
      {QStringLiteral("10:Declaration/Bank@BankDeclared"), QStringLiteral("Банкова сметка")},
      {QStringLiteral("10:Declaration/Bank@FlagForeignBank"), QStringLiteral("Флаг банкова сметка в чужда банка")},
      {QStringLiteral("10:Declaration/Bank@IBAN"), QStringLiteral("Номер на банкова сметка")},
      {QStringLiteral("10:Declaration/Bank@BIC"), QStringLiteral("Банков код")},
      {QStringLiteral("10:Declaration/Bank@Bank"), QStringLiteral("При банка (наименование на банката)")},
      {QStringLiteral("10:Declaration/Bank@BankCountryCode"), QStringLiteral("Код на държава")},
      {QStringLiteral("10:Declaration/Bank@BankDocFileName"),
       QStringLiteral("Име на прикачен файл с неструктуриран документ за банкова сметка в чужда банка")},
      {QStringLiteral("10:DeclarationChanges@ChildFlagAlive"), QStringLiteral("Детето е починало")},
      {QStringLiteral("10:DeclarationChanges@ChildDeathDate"), QStringLiteral("Дата на смъртта на детето")},
      {QStringLiteral("10:DeclarationChanges@TerminationDateFromDeclaration"),
       QStringLiteral("Дата, считано от която се променя обстоятелство от 2. до 23.")},
      {QStringLiteral("10:DeclarationChanges@A2ChildFlagAdopted"), QStringLiteral("Детето е дадено за осиновяване")},
      {QStringLiteral("10:DeclarationChanges@A2ChildFlagKindergardenFull"),
       QStringLiteral("Детето е настанено в детско заведение на пълна държавна издръжка")},
      {QStringLiteral("10:DeclarationChanges@A2ChildFlagKindergarden"),
       QStringLiteral("Детето е настанено в детско заведение, вкл. детска ясла  - за чл. 53")},
      {QStringLiteral("10:DeclarationChanges@A2ChildFlagKindergardenSchool"),
       QStringLiteral("Детето е настанено в детско заведение, вкл. детска ясла или учебно заведение  - за чл. 53в, ал. "
                      "1, чл. 53в, ал. 3")},
      {QStringLiteral("10:DeclarationChanges@A2ChildAdoptionStopped"),
       QStringLiteral(
           "Осиновяването е прекратено от съда - за чл. 53в, ал. 1, чл. 53в, ал. 2, чл. 53в, ал. 3, чл. 53г и чл. 54")},
      {QStringLiteral("10:DeclarationChanges@A2ChildFlagStepFamilyNot"),
       QStringLiteral("Детето е настанено за отглеждане в семейство на роднини или близки или в приемно семейство по "
                      "по реда на чл. 26 от ЗЗД")},
      {QStringLiteral("10:DeclarationChanges@A2ChildFlagMotherhood"),
       QStringLiteral("Детето се отглежда от лице, включено в програми за подкрепа на майчинството")},
      {QStringLiteral("10:DeclarationChanges@A2FlagMissingParentsRights"),
       QStringLiteral("Лицето е лишен/а от родителски права")},
      {QStringLiteral("10:DeclarationChanges@A2FlagRestrictedParentsRights"),
       QStringLiteral("Родителските права на лицето са ограничени")},
      {QStringLiteral("10:DeclarationChanges@FlagEmployedDuringLeaveEnd"),
       QStringLiteral(
           "Правоотношението/осигуряването на лицето е прекратено - за чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6; "
           "чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 2; чл.53в, ал. 3; чл. 53г и чл 54  от КСО")},
      {QStringLiteral("10:DeclarationChanges@FlagEmployedDuringLeaveStart"),
       QStringLiteral("Лицето е започнало упражняване на трудова дейност, за която подлежи на задължително осигуряване "
                      "по КСО за ОЗМ - за чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6; чл. 50, ал. 7,  чл. 53в, ал. 1; "
                      "чл. 53в, ал. 2; чл.53в, ал. 3, които се изплащат след прекратяване на осигуряването")},
      {QStringLiteral("10:DeclarationChanges@A2FlagAgreement1"),
       QStringLiteral("Лицето е дало съгласие отпускът за бременност и раждане да се ползва от някое лицата по чл. "
                      "163, ал. 10 или ал. 12 от КТ (баща, баба или дядо и съпруг на лице, при което е настанено "
                      "детето по реда на чл. 26 от ЗЗД) - за чл. 50, ал. 1 и чл. 50, ал. 5 и чл. 50а от КСО")},
      {QStringLiteral("10:DeclarationChanges@A2FlagAgreement2"),
       QStringLiteral("Лицето е дало съгласие при осиновяване на дете до 5-годишна възраст да се ползва от някое "
                      "лицата по чл. 164б, ал. 2, изр. второ;  ал. 3 и ал. 5, изр. второ от КТ (осиновител на дете до "
                      "5-годишна възраст, баба или дядо) - за чл. 53в, ал. 1 и чл. 53г от КСО")},
      {QStringLiteral("10:DeclarationChanges@A2FlagToOthersAgreementDuringLeave"),
       QStringLiteral("Лицето е дало съгласие детето му да се отглежда от някое от лицата по чл. 164, ал.3 от КТ "
                      "(баща, баба, дядо)  - за чл. 53 и чл. 54")},
      {QStringLiteral("10:DeclarationChanges@A2FlagParentInsured"),
       QStringLiteral("Правоотношението/осигуряването на майката/осиновителката е прекратено - чл. 50, ал. 7 и чл. 53 "
                      "и чл. 53в, ал. 3 от КСО")},
      {QStringLiteral("10:DeclarationChanges@A2FlagStepParent"),
       QStringLiteral(
           "Настойничеството е прекратено от кмета на общината или от определеното от него длъжностно лице")},
      {QStringLiteral("10:DeclarationChanges@A2ChildFlagStepFamily"),
       QStringLiteral("Настаняването на детето по реда на чл. 26 от ЗЗД е прекратено съгласно съдебно решение/заповед "
                      "на директора на дирекция \"Социално подпомагане\"")},
      {QStringLiteral("10:DeclarationChanges@A2FlagForMarritalStatus"),
       QStringLiteral("Бракът с майката е прекратен  - за чл. 50, ал. 6 и чл. 53в, ал. 2")},
      {QStringLiteral("10:DeclarationChanges@A2FlagFather"),
       QStringLiteral("Бащата не живее в едно домакинство с майката на детето  - за чл. 50, ал. 6 ")},
      {QStringLiteral("10:DeclarationChanges@A2FlagLeaveForChild"),
       QStringLiteral("Отпускът на лицето е прекратен  - за чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6; чл. 50, ал. "
                      "7; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 2; чл.53в, ал. 3 от КСО")},
      {QStringLiteral("10:DeclarationChanges@A2LeavePermissionReason"),
       QStringLiteral("Основание по КТ на прекратения на отпуск ")},
      {QStringLiteral("10:DeclarationChanges@A2FlagLeaveForChildWork"),
       QStringLiteral("Лицето ползва отпуск - за чл. 50а, чл. 53г и чл. 54")},
      {QStringLiteral("10:DeclarationChanges@A2LeavePermissionReasonWork"),
       QStringLiteral("Основание по КТ за разрешаване на отпуск")},
      {QStringLiteral("10:DeclarationChanges@A2FlagOtherCircumstances"), QStringLiteral("Други обстоятелства")},
      {QStringLiteral("10:DeclarationChanges@A2OtherCircumstances"), QStringLiteral("Други обстоятелства - описание")},
      {QStringLiteral("10:DeclarationChanges@A2NumberInEmployerRegistry"),
       QStringLiteral("Входящ номер на представяне при осигурителя на заявление-декларацията с данни за промяна на "
                      "обстоятелствата, свързани с изплащане на паричното обезщетение ")},
      {QStringLiteral("10:DeclarationChanges@A2DateInEmployerRegistry"),
       QStringLiteral(
           "Дата на представяне на  заявление-декларацията с данни за промяна на обстоятелствата при осигурителя")},
      {QStringLiteral("10:DeclarationChanges/Bank@BankAccountChanged"),
       QStringLiteral("Лицето декларира промяна на банкова сметка")},
      {QStringLiteral("10:DeclarationChanges/Bank@FlagForeignBank"),
       QStringLiteral("Флаг банкова сметка в чужда банка")},
      {QStringLiteral("10:DeclarationChanges/Bank@IBAN"), QStringLiteral("Номер на банкова сметка")},
      {QStringLiteral("10:DeclarationChanges/Bank@BIC"), QStringLiteral("Банков код")},
      {QStringLiteral("10:DeclarationChanges/Bank@Bank"), QStringLiteral("При банка (наименование на банката)")},
      {QStringLiteral("10:DeclarationChanges/Bank@BankCountryCode"), QStringLiteral("Код на държава")},
      {QStringLiteral("10:DeclarationChanges/Bank@BankDocFileName"),
       QStringLiteral("Име на прикачен файл с неструктуриран документ за банкова сметка в чужда банка")},
      {QStringLiteral("11:BaseData@TypeOfBenefit"), QStringLiteral("Вид и основание на обезщетението")},
      {QStringLiteral("11:BaseData@DateFromRequest"), QStringLiteral("Начална дата за изплащане на обезщетението")},
      {QStringLiteral("11:BaseData@InsuredInfo"), QStringLiteral(" Данни за лице ")},
      {QStringLiteral("11:Declaration@SelfEmplRiskInsurance"),
       QStringLiteral("Към датата, от която искам да ми бъде изплащано обезщетението съм осигурен/а за общо заболяване "
                      "и майчинство като самоосигуряващо се лице")},
      {QStringLiteral("11:Declaration@SelfEmploymentType"),
       QStringLiteral("Вид на регистрацията като самоосигуряващо се лице")},
      {QStringLiteral("11:Declaration@SelfEmploymentDateExpire"), QStringLiteral("Срок")},
      {QStringLiteral("11:Declaration@SelfEmplInsuranceForRiskOZM"),
       QStringLiteral("Към датата, от която искам да ми бъде изплащано обезщетението, имам/нямам 12 месеца "
                      "осигурителен стаж като осигурен/а за общо заболяване и майчинство ")},
      {QStringLiteral("11:Declaration@SelfEmplDateOfAchieving"),
       QStringLiteral("Дата на придобиване 12 месеца о стаж")},
      {QStringLiteral("11:Declaration@TypeOfIsured"),
       QStringLiteral("Код за вид осигурен съгласно Декларация обр. 1 ")},
      {QStringLiteral("11:Declaration@InsuranceTermination"),
       QStringLiteral("Осигуряването ми е прекъснато/прекратено ")},
      {QStringLiteral("11:Declaration@InsuranceDateTermination"),
       QStringLiteral("Дата на прекъсване/прекратяване на осигуряването")},
      {QStringLiteral("11:Declaration@ChildFlagAlive"), QStringLiteral("Детето е живо")},
      {QStringLiteral("11:Declaration@ChildFlagAdopted"), QStringLiteral("Детето не е дадено за осиновяване")},
      {QStringLiteral("11:Declaration@ChildFlagKindergardenFull"),
       QStringLiteral(
           "Детето не е настанено в детско заведение на пълна държавна издръжка - за чл. 50, ал. 1; чл. 50, ал. 6; чл. "
           "50, ал. 7; чл. 50а; чл. 53в, ал. 1;  чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 54 и чл. 54г")},
      {QStringLiteral("11:Declaration@ChildFlagKindergarden"),
       QStringLiteral("Детето не е настанено в детско заведение, вкл. детска ясла  - за чл. 53")},
      {QStringLiteral("11:Declaration@ChildFlagKindergardenSchool"),
       QStringLiteral("Детето не посещава детско заведение, вкл. детска ясла или учебно заведение  - за чл. 53в, ал. 1 "
                      "и чл. 53в, ал. 3")},
      {QStringLiteral("11:Declaration@ChildAdoptionStopped"), QStringLiteral("Осиновяването не е прекратено от съда")},
      {QStringLiteral("11:Declaration@ChildFlagStepFamilyNot"),
       QStringLiteral("Детето не е настанено за отглеждане в семейство на роднини или близки или в приемно семейство "
                      "по по реда на чл. 26 от ЗЗД")},
      {QStringLiteral("11:Declaration@ChildFlagMotherhood"),
       QStringLiteral("Детето не се отглежда от лице, включено в програми за подкрепа на майчинството")},
      {QStringLiteral("11:Declaration@FlagMissingParentsRights"), QStringLiteral("Не съм лишен/а от родителски права")},
      {QStringLiteral("11:Declaration@FlagRestrictedParentsRights"),
       QStringLiteral("Родителските ми права не са ограничени")},
      {QStringLiteral("11:Declaration@FlagEmployedDuringLeave"),
       QStringLiteral(
           "През периода на обезщетението не продължавам да упражнявам трудова дейност като самоосигуряващо се лице ")},
      {QStringLiteral("11:Declaration@TypeOfBenefit16"), QStringLiteral("Вид и основание на обезщетението")},
      {QStringLiteral("11:Declaration@FlagEmployedDuringLeave50a"),
       QStringLiteral("През периода на бременност и раждане продължавам да упражнявам трудова дейност като "
                      "самоосигуряващо се лице - чл. 50а")},
      {QStringLiteral("11:Declaration@FlagAgreement1"),
       QStringLiteral("Не съм дал/а съгласие отпускът за бременност и раждане да се ползва от някое от лицата по чл. "
                      "163, ал. 10 и ал. 12 от КТ (баща, баба или дядо или съпруг на лице, при което е настанено "
                      "детето по реда на чл. 26 от ЗЗД) - чл. 50, ал. 1, чл. 50, ал. 5 и чл. 50а от КСО")},
      {QStringLiteral("11:Declaration@FlagAgreement53"),
       QStringLiteral(
           "Не съм дал/а съгласие отпускът при осиновяване на дете до 5-годишна възраст да се ползва от някое от "
           "лицата по чл. 164б, ал. 2, изречение второ, ал. 3 или ал. 5, изречение второ от КТ (осиновител на дете до "
           "5-годишна възраст, баба или дядо) - отнася се за обезщетенията по чл. 53в, ал. 1 и чл. 53г от КСО")},
      {QStringLiteral("11:Declaration@FlagToOthersAgreementDuringLeave"),
       QStringLiteral("Не съм дал/а съгласие детето ми да се отглежда от някое от лицата по чл. 164, ал.3 от КТ (баща, "
                      "баба, дядо)  - за чл. 53 и чл. 54")},
      {QStringLiteral("11:Declaration@FlagParentInsured"),
       QStringLiteral("Правоотношението/осигуряването на майката/осиновителката/ лицето, при което е настанено дете по "
                      "реда начл. 26 от ЗЗД не е прекратено - чл. 50, ал. 7, чл. 53 и чл. 53в, ал. 3")},
      {QStringLiteral("11:Declaration@FlagStepParent"),
       QStringLiteral(
           "Назначен/а съм за настойник съгласно акт на кмета на общината или на определено от него длъжностно лице")},
      {QStringLiteral("11:Declaration@StepParentStartDate"), QStringLiteral("За периода от дата")},
      {QStringLiteral("11:Declaration@StepParentEndDate"), QStringLiteral("За периода до дата")},
      {QStringLiteral("11:Declaration@MotherLKKProtokol"),
       QStringLiteral(
           "Майката на детето не може да се грижи за него поради тежко заболяване съгласно протокол на ЛКК ")},
      {QStringLiteral("11:Declaration@CareInabilityStartDate"), QStringLiteral("През периода от дата")},
      {QStringLiteral("11:Declaration@CareInabilityEndDate"), QStringLiteral("През периода до дата")},
      {QStringLiteral("11:Declaration@FlagDeathParent"),
       QStringLiteral(
           "Майката и/или бащата на детето е/са починал/и, съгласно препис-извлечения от акта/актовете за смърт")},
      {QStringLiteral("11:Declaration@DeathDateMother"), QStringLiteral("Дата на смъртта на майката")},
      {QStringLiteral("11:Declaration@DeathDateFather"), QStringLiteral("Дата на смъртта на бащата")},
      {QStringLiteral("11:Declaration@ChildAdoption_Court"),
       QStringLiteral("Влязло в сила съдебно решение за осиновяване")},
      {QStringLiteral("11:Declaration@ChildDateAdoption_Court"), QStringLiteral("Дата")},
      {QStringLiteral("11:Declaration@ChildAdoption"), QStringLiteral("Детето е предадено за осиновяване")},
      {QStringLiteral("11:Declaration@ChildDateAdoption"), QStringLiteral("На дата")},
      {QStringLiteral("11:Declaration@ChildDateStepFamily"), QStringLiteral("За периода от дата")},
      {QStringLiteral("11:Declaration@ChildDateStepFamilyEnd"), QStringLiteral("За периода до дата")},
      {QStringLiteral("11:Declaration@ChildOutOfHospital"),
       QStringLiteral("Детето е изписано от лечебното заведение - за чл. 50, ал. 6")},
      {QStringLiteral("11:Declaration@DateChildOutOfHospital"), QStringLiteral("На дата")},
      {QStringLiteral("11:Declaration@FlagForMarritalStatus"),
       QStringLiteral("С майката/ осиновителката на детето се намирам в брак - за чл. 50, ал. 6  и чл. 53в, ал. 2")},
      {QStringLiteral("11:Declaration@FlagFather"),
       QStringLiteral("Живея в едно домакинство с майката и съм припознал детето  - за чл. 50, ал. 6 ")},
      {QStringLiteral("11:Declaration@FlagOtherCircumstances"), QStringLiteral("Други обстоятелства")},
      {QStringLiteral("11:Declaration@OtherCircumstances"), QStringLiteral("Други обстоятелства - описание")},
      {QStringLiteral("11:Declaration@DateOtherCircumstances"), QStringLiteral("Считано от дата")},
      {QStringLiteral("11:DeclarationChanges@ChildFlagAlive"), QStringLiteral("Детето е починало")},
      {QStringLiteral("11:DeclarationChanges@ChildDeathDate"), QStringLiteral("Дата на смъртта на детето")},
      {QStringLiteral("11:DeclarationChanges@TerminationDateFromDeclaration"),
       QStringLiteral("Дата, считано от която се променя обстоятелство от 2. до 24.")},
      {QStringLiteral("11:DeclarationChanges@A2ChildFlagAdopted"), QStringLiteral("Детето е дадено за осиновяване")},
      {QStringLiteral("11:DeclarationChanges@A2ChildFlagKindergardenFull"),
       QStringLiteral(
           "Детето е настанено в детско заведение на пълна държавна издръжка - за чл. 50, ал. 1; чл. 50, ал. 6; чл. "
           "50, ал. 7; чл. 50а; чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54")},
      {QStringLiteral("11:DeclarationChanges@A2ChildFlagKindergarden"),
       QStringLiteral("Детето е настанено в детско заведение, вкл. детска ясла  - за чл. 53")},
      {QStringLiteral("11:DeclarationChanges@A2ChildFlagKindergardenSchool"),
       QStringLiteral("Детето посещава детско заведение, вкл. детска ясла или учебно заведение  - за чл. 53в, ал. 1 и "
                      "чл. 53в, ал. 3")},
      {QStringLiteral("11:DeclarationChanges@A2ChildAdoptionStopped"),
       QStringLiteral("Осиновяването е прекратено от съда")},
      {QStringLiteral("11:DeclarationChanges@A2ChildFlagStepFamilyNot"),
       QStringLiteral("Детето е настанено за отглеждане в семейство на роднини или близки или в приемно семейство по "
                      "по реда на чл. 26 от ЗЗД")},
      {QStringLiteral("11:DeclarationChanges@A2ChildFlagMotherhood"),
       QStringLiteral("Детето се отглежда от лице, включено в програми за подкрепа на майчинството")},
      {QStringLiteral("11:DeclarationChanges@A2FlagMissingParentsRights"),
       QStringLiteral("Лишен/а съм от родителски права")},
      {QStringLiteral("11:DeclarationChanges@A2FlagRestrictedParentsRights"),
       QStringLiteral("Родителските ми права са ограничени")},
      {QStringLiteral("11:DeclarationChanges@A2FlagEmployedDuringLeave"),
       QStringLiteral(
           "През периода на обезщетението продължавам да упражнявам трудова дейност като самоосигуряващо се лице ")},
      {QStringLiteral("11:DeclarationChanges@A2TypeOfBenefit16"), QStringLiteral("Вид и основание на обезщетението")},
      {QStringLiteral("11:DeclarationChanges@FlagEmployedDuringLeaveEnd"),
       QStringLiteral("Прекъснал/прекратил съм упражняването на трудова дейност като самоосигуряващо се лице по чл. 4, "
                      "ал.3 от КСО")},
      {QStringLiteral("11:DeclarationChanges@FlagInsuranceChange"),
       QStringLiteral("Променил/а съм вида на осигуряването си в осигуряване само за инвалидност поради общо "
                      "заболяване, старост и смърт -  за  чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6; чл. 50, ал. 7; "
                      "чл. 50а ; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54")},
      {QStringLiteral("11:DeclarationChanges@FlagEmployedDuringLeaveStart"),
       QStringLiteral("Започнал/а съм упражняване на трудова дейност, за която подлежа на задължително осигуряване за "
                      "общо заболяване и майчинство по чл. 4 от КСО - за чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6; "
                      "чл. 50, ал. 7 и 53в, ал. 1, 2 или 3, които се изплащат след прекратяване на осигуряването")},
      {QStringLiteral("11:DeclarationChanges@A2FlagAgreement1"),
       QStringLiteral("Дал/а съм съгласие отпускът за бременност и раждане да се ползва от някое от лицата по чл. 163, "
                      "ал. ал. 10 или ал. 12 от КТ (баща, баба или дядо и съпруг на лице, при което е настанено детето "
                      "по реда на чл. 26 от ЗЗД)  - за чл. 50, ал. 1, чл. 50, ал. 5 и чл. 50а от КСО")},
      {QStringLiteral("11:DeclarationChanges@A2FlagAgreement53"),
       QStringLiteral(
           "Дал/а съм съгласие отпускът при осиновяване на дете до 5-годишна възраст да се ползва от някое от лицата "
           "по чл. 164б, ал. 2, изречение второ, ал. 3 или ал. 5, изречение второ от КТ (осиновител на дете до "
           "5-годишна възраст, баба или дядо) -  за по чл. 53в, ал. 1 и чл. 53г от КСО")},
      {QStringLiteral("11:DeclarationChanges@A2FlagToOthersAgreementDuringLeave"),
       QStringLiteral("Дал/а съгласие детето ми да се отглежда от някое от лицата по чл. 164, ал.3 от КТ (баща, баба, "
                      "дядо)  - за чл. 53 и чл. 54")},
      {QStringLiteral("11:DeclarationChanges@A2FlagParentInsured"),
       QStringLiteral("Правоотношението/осигуряването на майката/осиновителката е прекратено - чл. 50, ал. 7 чл. 53 и "
                      "чл. 53в, ал. 3 от КСО")},
      {QStringLiteral("11:DeclarationChanges@A2FlagStepParent"),
       QStringLiteral(
           "Настойничеството ми е прекратено от кмета на общината или от определеното от него длъжностно лице")},
      {QStringLiteral("11:DeclarationChanges@A2ChildFlagStepFamily"),
       QStringLiteral("Настаняването на детето по реда на чл. 26 от ЗЗД е прекратено съгласно съдебно решение/заповед "
                      "на директора на дирекция \"Социално подпомагане\"")},
      {QStringLiteral("11:DeclarationChanges@A2FlagForMarritalStatus"),
       QStringLiteral("Бракът с майката надетето ми е прекратен  - за чл. 50, ал. 6 ")},
      {QStringLiteral("11:DeclarationChanges@A2FlagFather"),
       QStringLiteral("Не живея в едно домакинство с майката на детето  - за чл. 50, ал. 6 ")},
      {QStringLiteral("11:DeclarationChanges@A2FlagOtherCircumstances"), QStringLiteral("Други обстоятелства")},
      {QStringLiteral("11:DeclarationChanges@A2OtherCircumstances"), QStringLiteral("Други обстоятелства - описание")},
      {QStringLiteral("11:DeclarationChanges@Bank"),
       QStringLiteral("Личната ми банкова сметка за изплащане на паричното обезщетение е променена")},
  };
  // An empty result means that this kind has no wording of its own, and caption() then asks
  // captionOf. An entry holding an empty text would therefore not blank a caption.
  return captions.value(QString::number(kind) + QLatin1Char(':') + key(path, attr));
}

// The captions shared by the kinds, looked up from the exact to the general: first path@attr, then
// the attribute alone, then the attribute's name itself. Declaration/Bank@IBAN has no full key in
// this table and so gets the caption of IBAN. An empty attribute without an entry gives an empty
// text, on which Build leaves out the caption above a grid.
QString captionOf(const QString& path, const QString& attr)
{
  // Full keys are needed where one attribute name has opposite or different meanings:
  // ChildFlagAlive says in Declaration that the child is alive and in DeclarationChanges that it
  // has died. A name without a path serves the elements that have no full key for it.
  static const QMap<QString, QString> captions = {
      {QStringLiteral("Cert@CodeOperation"), QStringLiteral("Операция")},
      {QStringLiteral("Cert@CertFlag"), QStringLiteral("Флаг за удостоверени/ променени обстоятелства")},
      {QStringLiteral("Cert@CertDate"), QStringLiteral("Дата на удостоверението")},
      {QStringLiteral("BaseData/BL@Number"), QStringLiteral("Номер")},
      {QStringLiteral("BaseData/BL@Date"), QStringLiteral("Дата на издаване")},
      {QStringLiteral("BaseData/BL@FromDate"), QStringLiteral("В отпуск от")},
      {QStringLiteral("BaseData/BL@ToDate"), QStringLiteral("В отпуск до")},
      {QStringLiteral("FirstName"), QStringLiteral("Име")},
      {QStringLiteral("SurName"), QStringLiteral("Презиме")},
      {QStringLiteral("LastName"), QStringLiteral("Фамилия")},
      {QStringLiteral("EGN"), QStringLiteral("ЕГН / ЛНЧ / СлН")},
      // The identifier kind's two options speak for themselves.
      {QStringLiteral("FlagEGN"), QString()},
      {QStringLiteral("Area"), QStringLiteral("Област")},
      {QStringLiteral("Municipality"), QStringLiteral("Община")},
      {QStringLiteral("City"), QStringLiteral("Населено място")},
      {QStringLiteral("PostCode"), QStringLiteral("Пощенски код")},
      {QStringLiteral("Address"), QStringLiteral("Адрес")},
      {QStringLiteral("Phone"), QStringLiteral("Телефон")},
      {QStringLiteral("CellPhone"), QStringLiteral("Мобилен телефон")},
      {QStringLiteral("Email"), QStringLiteral("e-mail")},
      {QStringLiteral("JobPosition"), QStringLiteral("Длъжност")},
      {QStringLiteral("IBAN"), QStringLiteral("Номер на банкова сметка")},
      {QStringLiteral("BIC"), QStringLiteral("Банков код")},
      {QStringLiteral("Bank"), QStringLiteral("При банка (наименование на банката)")},
      {QStringLiteral("FlagForeignBank"), QStringLiteral("Флаг банкова сметка в чужда банка")},
      {QStringLiteral("BankCountryCode"), QStringLiteral("Код на държава")},
      {QStringLiteral("BankDeclared"), QStringLiteral("Банкова сметка")},
      {QStringLiteral("BankAccountChanged"), QStringLiteral("Лицето декларира промяна на банкова сметка")},
      {QStringLiteral("BankDocFileName"),
       QStringLiteral("Име на прикачен файл с неструктуриран документ за банкова сметка в чужда банка")},
      {QStringLiteral("DocNumber"), QStringLiteral("№ на заповед")},
      {QStringLiteral("DocDate"), QStringLiteral("Дата на заповед")},
      {QStringLiteral("Description"), QStringLiteral("Други обстоятелства - описание")},
      {QStringLiteral("Declaration/Data1@RiskInsured"),
       QStringLiteral("Осигурен за съответния риск към деня на настъпване на временната неработоспособност, "
                      "трудоустрояването или бременността и раждането")},
      {QStringLiteral("Declaration/Data1@EmploymentType"), QStringLiteral("Вид на правоотношението за осигурено лице")},
      {QStringLiteral("Declaration/Data1@SelfEmploymentType"),
       QStringLiteral("Вид на регистрацията като самоосигуряващо се лице")},
      {QStringLiteral("Declaration/Anketa@Flag"), QStringLiteral("Анкетен лист")},
      {QStringLiteral("Declaration/Anketa@Code"), QStringLiteral("Вид на нарушението - код ")},
      {QStringLiteral("Declaration/Otp@Flag"), QStringLiteral("Лицето ползва платен годишен отпуск")},
      {QStringLiteral("DeclarationChanges/Otp@Flag"), QStringLiteral("Лицето ползва платен годишен отпуск")},
      {QStringLiteral("Declaration/Disability@Flag"), QStringLiteral("Лицето е трудоустроено")},
      {QStringLiteral("Declaration/Children@FlagChildren"), QStringLiteral("Данни за деца")},
      {QStringLiteral("Declaration/Children@FlagTwins"), QStringLiteral("Флаг за близнаци")},
      {QStringLiteral("Declaration/OtherCircumstances@Flag"), QStringLiteral("Други обстоятелства")},
      {QStringLiteral("NumberOfApplication"),
       QStringLiteral("Удостоверението е за данните от заявление-декларация  приложение № към НПОПДОО")},
      {QStringLiteral("TypeOfBenefit"), QStringLiteral("Вид и основание на обезщетението")},
      {QStringLiteral("TypeOfBenefit16"), QStringLiteral("Вид и основание на обезщетението")},
      {QStringLiteral("A2TypeOfBenefit16"), QStringLiteral("Вид и основание на обезщетението")},
      {QStringLiteral("DateFromRequest"), QStringLiteral("Дата, от която се иска изплащане на обезщетението")},
      {QStringLiteral("RequestEGNType"), QStringLiteral("Качество на осигуреното лице")},
      {QStringLiteral("SelfEmplActivity"), QStringLiteral("Вид дейност на самоосигуряващото се лице ")},
      {QStringLiteral("FlagTwins"), QStringLiteral("Флаг за близнаци")},
      {QStringLiteral("TwinsCount"), QStringLiteral("Брой на децата, когато са близнаци")},
      {QStringLiteral("LeavePermission"), QStringLiteral("Разрешен отпуск")},
      {QStringLiteral("LeavePermissionReason"), QStringLiteral("Основание за разрешаване на отпуск по КТ")},
      {QStringLiteral("OrderNumber"), QStringLiteral("№ на заповед за отпуск")},
      {QStringLiteral("OrderDate"), QStringLiteral("Дата на заповедта за  отпуск")},
      {QStringLiteral("LeaveStartDate"), QStringLiteral("За периода от дата:")},
      {QStringLiteral("LeaveEndDate"), QStringLiteral("За периода до дата:")},
      {QStringLiteral("Declaration@EmploymentType"), QStringLiteral("Вид на правоотношението")},
      {QStringLiteral("EmploymentDateExpire"), QStringLiteral("Срок")},
      {QStringLiteral("SelfEmploymentDateExpire"), QStringLiteral("Срок")},
      {QStringLiteral("Declaration@SelfEmploymentType"),
       QStringLiteral("Вид на регистрацията като самоосигуряващо се лице")},
      {QStringLiteral("DateOfAchRightsOZM"), QStringLiteral("Дата на придобиване 12 месеца стаж")},
      {QStringLiteral("SelfEmplDateOfAchieving"), QStringLiteral("Дата на придобиване 12 месеца о стаж")},
      {QStringLiteral("EGNBulCountTOI"), QStringLiteral("Брой правоотношения на лицето при осигурителя")},
      {QStringLiteral("InsuranceTerminationDate"),
       QStringLiteral("Дата, считано от която правоотношението/осигуряването на лицето е прекратено")},
      {QStringLiteral("InsuranceStopDate"),
       QStringLiteral("Дата, считано от която осигуряването на лицето е прекъснато")},
      {QStringLiteral("InsuranceTermination"), QStringLiteral("Осигуряването ми е прекъснато/прекратено ")},
      {QStringLiteral("InsuranceDateTermination"), QStringLiteral("Дата на прекъсване/прекратяване на осигуряването")},
      {QStringLiteral("FlagOtherCircumstances"), QStringLiteral("Други обстоятелства")},
      {QStringLiteral("A2FlagOtherCircumstances"), QStringLiteral("Други обстоятелства")},
      {QStringLiteral("OtherCircumstances"), QStringLiteral("Други обстоятелства - описание")},
      {QStringLiteral("A2OtherCircumstances"), QStringLiteral("Други обстоятелства - описание")},
      {QStringLiteral("DateOtherCircumstances"), QStringLiteral("Считано от дата")},
      {QStringLiteral("ChildDeathDate"), QStringLiteral("Дата на смъртта на детето")},
      {QStringLiteral("Declaration@ChildFlagAlive"), QStringLiteral("Детето е живо")},
      {QStringLiteral("DeclarationChanges@ChildFlagAlive"), QStringLiteral("Детето е починало")},
      {QStringLiteral("FlagEmployedDuringLeaveEnd"),
       QStringLiteral("Прекъснал/прекратил съм упражняването на трудова дейност като самоосигуряващо се лице по чл. "
                      "4, ал.3 от КСО")},
      {QStringLiteral("DeclarationChanges/OtherCircumstances@Flag"), QStringLiteral("Други обстоятелства")},
  };
  // The inner lookup supplies the default of the outer one, so a full key wins over a bare name.
  // An entry with an empty text counts as found: FlagEGN gives a blank caption here and not its
  // own name.
  return captions.value(key(path, attr), captions.value(attr, attr));
}

// The column of a date value in the dates row.
QString dateFieldOf(const QString& path, const QString& attr)
{
  // BaseData/BL and FromDate give BaseData_BL_FromDate. The path is part of the name because
  // several elements have a date of the same name, such as Date or FromDate, and each needs a
  // column of its own. Build creates the columns under this name and both copy methods look them
  // up by it, so the three must go through this function.
  QString name = path + QLatin1Char('_') + attr;
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  return name;
}

// A path without an entry gives an empty title; Build still makes the group box, because it holds
// the element's inputs.
QString groupTitleOf(const QString& path)
{
  static const QMap<QString, QString> titles = {
      {QStringLiteral("BaseData/BL"), QStringLiteral(" Данни за болничен лист ")},
      {QStringLiteral("BaseData/InsuredInfo"), QStringLiteral(" Данни за лице ")},
      {QStringLiteral("BaseData/RepresentativeInfo"),
       QStringLiteral(" Длъжностно лице, представляващо осигурителя/дружеството ")},
      {QStringLiteral("BaseData/Children"), QStringLiteral(" Данни за деца ")},
      {QStringLiteral("Declaration/Children"), QStringLiteral(" Данни за деца ")},
  };
  // Other elements stand on their page without a title of their own.
  return titles.value(path);
}

// The inner page of application 9's certified circumstances that shows an
// element of its Declaration.
QString innerPageOf(const QString& path)
{
  // The second part of the path decides: Declaration/Data1 gives Data1. A bare Declaration gives
  // an empty text, which falls through to the last page.
  const QString element = path.section(QLatin1Char('/'), 1, 1);
  if (element == QLatin1String("Data1") || element == QLatin1String("WorkDayHours"))
    return QStringLiteral("Осигуряване");
  if (element == QLatin1String("Disability") || element == QLatin1String("Anketa") || element == QLatin1String("Otp"))
    return QStringLiteral("Трудоустрояване и отпуск");
  if (element == QLatin1String("Children"))
    return QStringLiteral("Деца");
  // An element not named above lands here, so a new element of the Declaration shows up on this
  // page without a change to the function.
  return QStringLiteral("Други обстоятелства");
}

// Sorts an element onto an outer page by the beginning of its path. In Build the title serves both
// as the text of the tab and as the key of the page's layout, so elements given the same title
// share one page.
QString pageOf(const QString& path)
{
  if (path.startsWith(QLatin1String("BaseData")))
    return QStringLiteral("Основни данни");
  // Must come before the test for Declaration: that word also begins DeclarationChanges and would
  // draw the changes onto the page of the circumstances.
  if (path.startsWith(QLatin1String("DeclarationChanges")))
    return QStringLiteral("Удостоверени промени в обстоятелствата");
  if (path.startsWith(QLatin1String("Declaration")))
    return QStringLiteral("Удостоверени обстоятелства");
  // The empty title, as for Cert, places the element in the header above the tabs, where it stays
  // visible whichever page is shown.
  return QString();
}

// A check box's caption, wrapped beside the box: it names the box, and a
// left click on it clicks the box (a disabled box stays as it is).
class CheckCaption : public QLabel {
public:
  CheckCaption(const QString& text, QCheckBox* box, QWidget* parent) : QLabel(text, parent)
  {
    setWordWrap(true);
    // mouseReleaseEvent finds the box through this link, so the label keeps no pointer of its own;
    // without the buddy a click on the caption would do nothing.
    setBuddy(box);
  }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override
  {
    auto* box = qobject_cast<QCheckBox*>(buddy());
    // A release outside the label is not taken as a click, so a press can still be called off by
    // dragging away, as on a button.
    if (box && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      box->setFocus(Qt::MouseFocusReason);
      // click() toggles the box as the user's own click does and emits clicked as well as toggled,
      // where setChecked() would emit toggled alone.
      box->click();
      event->accept();
      return;
    }
    QLabel::mouseReleaseEvent(event);
  }
};

// The wrapped caption beside an input. The form layout measures a row's
// height with its caption as wide as the caption column, but places each
// caption only as wide as its own size hint: a caption whose hint is
// narrower than the column (a wrapped label's hint is narrow) would wrap to
// more lines than its row holds and be cut at the bottom. Every caption of
// one layout therefore hints the column's width.
class InputCaption : public QLabel {
public:
  InputCaption(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

  // Until alignColumn has run, columnWidth_ is 0 and the label's plain hint stands.
  QSize sizeHint() const override
  {
    QSize hint = QLabel::sizeHint();
    // In a column of 200, a caption whose own hint is 120 wide answers 200 and the height its text
    // needs at that width. The widest caption of the column keeps its own hint, because the
    // comparison is strict.
    if (columnWidth_ > hint.width())
      hint = QSize(columnWidth_, heightForWidth(columnWidth_));
    return hint;
  }

  // Gives every caption of the layout the widest caption's hint.
  static void alignColumn(const QFormLayout* form)
  {
    // Two passes, because the widest hint is known after the last row has been looked at and has
    // to be given to the first row too.
    QList<InputCaption*> captions;
    int widest = 0;
    for (int row = 0; row < form->rowCount(); ++row) {
      // Rows that span both columns, such as those of check boxes and grids, have no item in the
      // label place and are passed over.
      const QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
      // A dynamic_cast, because the class has no Q_OBJECT macro, which qobject_cast needs in order
      // to tell it from a plain QLabel.
      if (auto* caption = item ? dynamic_cast<InputCaption*>(item->widget()) : nullptr) {
        captions.append(caption);
        // The base class's hint is asked on purpose: the override may answer with the width of an
        // earlier run, and the column could then no longer become narrower.
        widest = qMax(widest, caption->QLabel::sizeHint().width());
      }
    }
    for (InputCaption* caption : std::as_const(captions)) {
      caption->columnWidth_ = widest;
      // Makes the layout ask for the hint again, as it may have kept the one from before the new
      // width.
      caption->updateGeometry();
    }
  }

private:
  int columnWidth_ = 0;
};

} // namespace Internal::ApplicationFormImpl

// The order of the steps counts. Build must come first, because the others reach the widgets
// through edits_ and the actions of the tool bar. The document's defaults go into the edits before
// LoadFromXML, since that method begins by copying the form into the document and would otherwise
// replace the defaults by the blank state of new inputs.
TApplicationForm::TApplicationForm(QWidget* owner, int kind, std::unique_ptr<TApplicationDocument> document,
                                   const QString& headInfo, const QString& baseXml, const QString& currentXml)
    : QDialog(owner), kind_(kind), document_(std::move(document)), headInfo_(headInfo), baseXml_(baseXml),
      currentXml_(currentXml)
{
  setObjectName(QStringLiteral("TApp%1").arg(kind));
  setWindowTitle(QStringLiteral("Приложение %1").arg(kind));
  Build();
  DocumentToForm(); // the edits start from the document's defaults
  SetReadOnlyMode(false);
  // An application without a stored text of its own starts from the base document. currentXml_
  // stays empty then, so done later compares the form with an empty text and treats the new
  // application as changed, even if nothing was typed.
  LoadFromXML(currentXml_.isEmpty() ? baseXml_ : currentXml_);
}

// This has to happen in the body of the destructor. The members document_ and identifierKinds_,
// which own the tables, are destroyed right after it, while child widgets would go later still,
// with the base class, when the tables are gone.
TApplicationForm::~TApplicationForm()
{
  // The grids, their bars and their data sources go before the tables they show.
  delete childrenKindChoice_;
  for (TQorDBGrid* grid : std::as_const(grids_)) {
    // The grid is taken off its source before it is deleted and the sources follow last, so no
    // grid is left with a source that is gone.
    grid->SetDataSource(nullptr);
    // The parent is the box made by WireGrid, so the status bar and the two row buttons go along
    // with the grid. A deleted child leaves its parent's list, and the base class does not delete
    // it a second time.
    delete grid->parentWidget();
  }
  // WireGrid makes the sources without a parent, so nothing else would free them.
  qDeleteAll(sources_);
}

// The wording shown with a value: the kind's own text where it has one, otherwise the shared one.
// Build and BuildEdit give the same text to the date columns, the date editors and the accessible
// names of the check boxes, so a message names a value as the label beside it does.
QString TApplicationForm::caption(const QString& path, const QString& attr) const
{
  using namespace Internal::ApplicationFormImpl;
  const QString own = kindCaptionOf(kind_, path, attr);
  return own.isEmpty() ? captionOf(path, attr) : own;
}

// Gives the generated edit of a value, or null for a value the descriptions do not name. For a
// value with two options it is the box around the radio buttons, not one of the buttons.
QWidget* TApplicationForm::Edit(const QString& path, const QString& attr) const
{
  return edits_.value(Internal::ApplicationFormImpl::key(path, attr));
}

// Generates the form in the order of the descriptions: the dates row, the tool bar, then the
// inputs and grids of each element. It runs once, from the constructor, and leaves the widgets
// without values from the document, which DocumentToForm supplies. An attribute added to a
// description thus gets its edit, its place and its transfer without a change here; what it may
// still need is a caption, a list of items or a nomenclature.
void TApplicationForm::Build()
{
  using namespace Internal::ApplicationFormImpl;
  // The dates of the form: one row, one column per date value, kept in edit state.
  dates_ = std::make_unique<MemDataSet>();
  // The date columns are added before the data set is opened, so the descriptions are gone through
  // once here, ahead of the pass that builds the widgets.
  for (const TElementDescription& description : document_->Descriptions()) {
    for (const TStoredAttrRule& a : description.attrs) {
      // A refused date is told by the caption the user sees beside it.
      if (a.kind == TStoredValueKind::Date)
        dates_->addField(dateFieldOf(description.path, a.name), FieldType::Date)
            ->setDisplayLabel(caption(description.path, a.name));
    }
  }
  dates_->open();
  // append and post make the single row, and edit opens it again, because DocumentToForm and
  // FormToDocument set and clear its fields without opening it themselves.
  dates_->append();
  dates_->post();
  dates_->edit();
  auto* bar = new QToolBar(this);
  auto* settings = new QToolButton(bar);
  settings->setObjectName(QStringLiteral("sbSettings"));
  settings->setText(QStringLiteral("…"));
  auto* menu = new QMenu(settings);
  menu->addAction(QStringLiteral("Запис във файл"), this, &TApplicationForm::N1Click)->setObjectName("N1");
  menu->addAction(QStringLiteral("Зареждане от файл"), this, &TApplicationForm::N2Click)->setObjectName("N2");
  menu->addSeparator();
  // Applications 10 and 11 name these two commands one number higher.
  const int agencyItem = kind_ == 9 ? 3 : 4;
  menu->addAction(QStringLiteral("Запис във файл (във формат по спецификация на Dravo)"), this,
                  &TApplicationForm::N3Click)
      ->setObjectName(QStringLiteral("N%1").arg(agencyItem));
  // For kind 9 the last two items are N3 and N4, for kinds 10 and 11 they are N4 and N5. The slots
  // keep their names, so the item called N5 runs N4Click, and the item called N4 runs N4Click in
  // one case and N3Click in the other.
  menu->addAction(QStringLiteral("Проверка на информацията чрез сайт на Dravo"), this, &TApplicationForm::N4Click)
      ->setObjectName(QStringLiteral("N%1").arg(agencyItem + 1));
  settings->setMenu(menu);
  // The button has no command of its own, so a press opens the menu at once.
  settings->setPopupMode(QToolButton::InstantPopup);
  bar->addWidget(settings);
  bar->addAction(QStringLiteral("Печат на Приложение %1").arg(kind_), this, &TApplicationForm::btnPrintClick)
      ->setObjectName(QStringLiteral("btnPrint"));
  auto* synch = new QPushButton(QStringLiteral("Синхронизация"), bar);
  synch->setObjectName(QStringLiteral("btnSynch"));
  connect(synch, &QPushButton::clicked, this, &TApplicationForm::btnSynchClick);
  // A widget in a tool bar is shown and hidden through its action.
  synch_ = bar->addWidget(synch);
  // An empty widget that takes the spare width and so pushes the save and exit buttons to the far
  // end of the bar.
  auto* spacer = new QWidget(bar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(spacer);
  savePanel_ = new QWidget(bar);
  auto* saveLayout = new QHBoxLayout(savePanel_);
  saveLayout->setContentsMargins(0, 0, 0, 0);
  auto* save = new QPushButton(QStringLiteral("Запис"), savePanel_);
  save->setObjectName(QStringLiteral("btnSave"));
  auto* cancel = new QPushButton(QStringLiteral("Отказ"), savePanel_);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  saveLayout->addWidget(save);
  saveLayout->addWidget(cancel);
  // Save, Cancel and Exit merely call accept or reject. QDialog passes both on to done, where the
  // closing rules of the form are applied, so the buttons need no checks of their own.
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  SetDialogAcceptButton(save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The two buttons share one panel and hence one action, so SetReadOnlyMode shows and hides them
  // together.
  savePanelAction_ = bar->addWidget(savePanel_);
  auto* exit = new QPushButton(QStringLiteral("Изход"), bar);
  exit->setObjectName(QStringLiteral("btnExit"));
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  // Exit rejects, as Cancel does. SetReadOnlyMode shows it in place of the save panel, so a form
  // has either this button or the other two.
  exitPanel_ = bar->addWidget(exit);

  auto* header = new QWidget(this);
  auto* headerLayout = new QFormLayout(header);
  auto* pages = new QTabWidget(this);
  pages->setObjectName(QStringLiteral("PageControl1"));
  // Application 9 shows its certified circumstances on four inner pages.
  QTabWidget* innerPages = nullptr;
  const QString circumstances = QStringLiteral("Удостоверени обстоятелства");
  // The layouts of outer and inner pages are kept in one map under their titles. The titles must
  // therefore differ across both tab widgets: an inner page named like an outer one would put its
  // groups onto that page and get no tab.
  QMap<QString, QVBoxLayout*> pageLayouts;
  for (const TElementDescription& description : document_->Descriptions()) {
    // The header is the place to start with. The branch for a page replaces form and parent
    // together, and the rows are then added to whichever pair was chosen.
    QFormLayout* form = headerLayout;
    QWidget* parent = header;
    QString page = pageOf(description.path);
    QTabWidget* tabs = pages;
    // The comparison is with the text that pageOf gives for Declaration, so the two literals have
    // to be changed together; otherwise application 9 would lose its inner pages and show these
    // elements on one outer page.
    if (kind_ == 9 && page == circumstances) {
      if (!innerPages) {
        // Made when the first such element is met, so that its outer tab takes the place the
        // descriptions give it and an unused tab is not created.
        innerPages = new QTabWidget(pages);
        innerPages->setObjectName(QStringLiteral("PageControl2"));
        pages->addTab(innerPages, circumstances);
      }
      tabs = innerPages;
      // From here on the inner title and the inner tab widget stand in for the outer ones, and the
      // code below treats both cases alike.
      page = innerPageOf(description.path);
    }
    if (!page.isEmpty()) {
      if (!pageLayouts.contains(page)) {
        // Each page scrolls on its own.
        auto* scroll = new QScrollArea(tabs);
        scroll->setObjectName(QStringLiteral("ScrollBox%1").arg(scrollPages_.size() + 1));
        // The content follows the width of the scroll area, so the captions wrap to it. What is
        // too tall for the area is reached by the vertical scroll bar, which FormShow looks for.
        scroll->setWidgetResizable(true);
        auto* inner = new QWidget(scroll);
        pageLayouts[page] = new QVBoxLayout(inner);
        scroll->setWidget(inner);
        tabs->addTab(scroll, page);
        scrollPages_.append(scroll);
      }
      // Created without a parent; adding it to the page's layout gives it one, and with that an
      // owner.
      auto* group = new QGroupBox(groupTitleOf(description.path));
      group->setObjectName(description.path);
      pageLayouts[page]->addWidget(group);
      form = new QFormLayout(group);
      parent = group;
    }
    for (const TStoredAttrRule& a : description.attrs) {
      QWidget* edit = BuildEdit(description, a, parent);
      // Long captions wrap so that every input stays within the page's width.
      if (auto* check = qobject_cast<QCheckBox*>(edit)) {
        // The row widget takes both columns of the form, because a check box has its caption on
        // its right side and nothing to put into the caption column.
        auto* row = new QWidget(parent);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        check->setParent(row);
        rowLayout->addWidget(check, 0, Qt::AlignTop);
        rowLayout->addWidget(new CheckCaption(caption(description.path, a.name), check, row), 1);
        form->addRow(row);
      } else {
        auto* label = new InputCaption(caption(description.path, a.name), parent);
        label->setBuddy(edit);
        form->addRow(label, edit);
      }
    }
    // BankText makes no grid: the attached document is reached by the two actions inside the edit
    // of its file name, which BuildEdit adds.
    if (description.content == TElementContent::MonthList || description.content == TElementContent::Rows ||
        description.content == TElementContent::NumberedRows) {
      // The empty attribute asks for the caption of the element itself, for instance
      // 9:Declaration/Otp@. Where neither table has one the text is empty, and the grid follows
      // without a label.
      const QString gridCaption = caption(description.path, QString());
      if (!gridCaption.isEmpty()) {
        auto* label = new QLabel(gridCaption, parent);
        label->setObjectName(description.table + QStringLiteral("Caption"));
        label->setWordWrap(true);
        form->addRow(label);
      }
      // Passed as a single widget, the box with the grid spans both columns and gets the full
      // width of the group.
      form->addRow(WireGrid(description.table, parent));
    }
  }
  // The stretch takes up the spare height, so that the groups of a short page stay together at its
  // top.
  for (QVBoxLayout* l : std::as_const(pageLayouts))
    l->addStretch(1);
  // Needs the finished rows and therefore comes after the loop. Each layout is aligned by itself,
  // so long captions in one group do not widen the caption column of another.
  for (const QFormLayout* form : findChildren<QFormLayout*>())
    InputCaption::alignColumn(form);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(header);
  layout->addWidget(pages, 1);
  // As tall as the screen's work area allows less 30, at most 885 (9) or 930.
  const int limit = kind_ == 9 ? 885 : 930;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // A work area 768 high leaves 738, which is used as it is. One of 1040 leaves 1010, so kind 9
  // gets 885 and the other kinds get 930. Without a screen the limit itself serves, and the height
  // does not go below 200.
  const int available = screen ? screen->availableGeometry().height() - 30 : limit;
  resize(767, qMax(200, qMin(limit, available)));
}

// A spontaneous show comes from the window system, for instance when a minimised window is
// restored. FormShow is left out then, because it adds to the present width and would widen the
// form once more.
void TApplicationForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (!event->spontaneous())
    FormShow();
}

void TApplicationForm::FormShow()
{
  // Every page is laid out at the size of the shown one: the page areas of
  // each tab widget, outer ones first, are stacked all at once for the
  // measure and then back to one at a time.
  QList<QStackedLayout*> stacks;
  // findChildren gives an outer tab widget before the one inside it, and prepending turns the list
  // round. The pages are thus opened from the outside in and closed from the inside out. An inner
  // tab widget gets its size from the outer page it stands on, so that page has to be laid out
  // before it.
  for (QTabWidget* tabs : findChildren<QTabWidget*>()) {
    // Looks at direct children alone, so that the stack found is the tab widget's own and not one
    // that lies deeper, inside a page.
    auto* stack = tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    auto* layout = stack ? qobject_cast<QStackedLayout*>(stack->layout()) : nullptr;
    if (!layout)
      continue;
    layout->setStackingMode(QStackedLayout::StackAll);
    stacks.prepend(layout);
  }
  // Counts the pages that scroll, over both tab widgets. With two such pages and scroll bars 17
  // wide, the form grows from 767 to 801.
  int bars = 0;
  for (const QScrollArea* page : std::as_const(scrollPages_)) {
    const QScrollBar* bar = page->verticalScrollBar();
    // A maximum above the minimum means that there is something to scroll to, that is, the page's
    // content is taller than its area.
    if (page->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && bar->maximum() > bar->minimum())
      ++bars;
  }
  for (QStackedLayout* layout : std::as_const(stacks)) {
    layout->setStackingMode(QStackedLayout::StackOne);
    // Leaves the current page of each stack as the one visible page, as it was before the measure.
    for (int i = 0; i < layout->count(); ++i)
      layout->widget(i)->setVisible(i == layout->currentIndex());
  }
  // The form grows by a scroll bar's width for each page that shows one.
  if (bars > 0)
    resize(width() + bars * style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this), height());
}

// Makes the input for one value according to its kind, names it and enters it in edits_, without
// giving it the document's value. DocumentToForm and FormToDocument tell the inputs apart by the
// class of the widget, so a kind that is given another sort of widget needs a matching branch in
// both.
QWidget* TApplicationForm::BuildEdit(const TElementDescription& description, const TStoredAttrRule& a, QWidget* parent)
{
  using namespace Internal::ApplicationFormImpl;
  QWidget* edit = nullptr;
  // A pair of options of which at most one is chosen.
  const auto pair = [&](const QString& first, const QString& second) {
    // The plain box is what gets returned as the edit. The copy methods find the buttons in it
    // with findChildren, which lists them in the order of creation, so the first option has to be
    // created first.
    auto* box = new QWidget(parent);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto* a1 = new QRadioButton(first, box);
    auto* a2 = new QRadioButton(second, box);
    // An exclusive radio button cannot be switched off by clicking it again. With the exclusion
    // off, a click on the chosen option clears it, and both options off is the unanswered state.
    // The two connections below then take over clearing the other option.
    a1->setAutoExclusive(false);
    a2->setAutoExclusive(false);
    // Just the switching on is passed to the other button. Clearing one option leaves the other
    // alone, and the two connections do not set each other off in a circle.
    connect(a1, &QRadioButton::toggled, a2, [a2](bool on) {
      if (on)
        a2->setChecked(false);
    });
    connect(a2, &QRadioButton::toggled, a1, [a1](bool on) {
      if (on)
        a1->setChecked(false);
    });
    l->addWidget(a1);
    l->addWidget(a2);
    l->addStretch(1);
    return box;
  };
  // Each value kind has a case here. A kind added to the enumeration needs one as well, because
  // edit would otherwise still be null when it is named after the switch.
  switch (a.kind) {
  case TStoredValueKind::Index: {
    auto* combo = new QComboBox(parent);
    combo->addItems(itemsOf(a.name));
    edit = combo;
    break;
  }
  case TStoredValueKind::RequestKind: {
    // The kinds of requester by their ID in the one code-list combo (as wide
    // as the page gives it, not as its longest kind); the first item is no
    // choice.
    auto* combo = new TCodeListCombo(parent);
    std::unique_ptr<MemDataSet> list = NomenclatureTable(nkRequesterKind);
    combo->setItemsFrom(*list, QStringLiteral("ID"), QStringLiteral("Name"));
    edit = combo;
    break;
  }
  case TStoredValueKind::Check:
    // The caption stands in a wrapped label beside the box.
    edit = new QCheckBox(parent);
    // The box has no text of its own, so the caption is given to it separately for screen readers.
    edit->setAccessibleName(caption(description.path, a.name));
    break;
  case TStoredValueKind::Tri:
    // The yes option must stay first: for this kind the copy methods take option 0 as the answer 1
    // and option 1 as the answer 0.
    edit = pair(QStringLiteral("Да"), QStringLiteral("Не"));
    break;
  case TStoredValueKind::IdKind:
    // For this kind option 0 stands for the value 0 and option 1 for the value 2, the numbers the
    // document uses for identifier kinds; neither chosen is -1.
    edit = pair(QStringLiteral("ЕГН"), QStringLiteral("ЛНЧ / СлН"));
    break;
  case TStoredValueKind::Date: {
    // The one date editor (a typed date taken whole or refused naming the
    // caption, its calendar on the arrow and Alt+Down); it shows the date's
    // column of the dates row. Any date a stored day number holds shows;
    // the earliest stands for no date.
    auto* date = new TQorDateTimePicker(QDate(), parent);
    date->setMinimumDate(QDate(100, 1, 1));
    date->SetAllowsNoDate(true);
    date->setCalendarPopup(true);
    date->SetCaption(caption(description.path, a.name));
    edit = date;
    break;
  }
  case TStoredValueKind::Text: {
    auto* line = new QLineEdit(parent);
    if (const int nom = nomKindOf(description.path, a.name))
      AttachNomChooser(line, nom);
    if (a.name == QLatin1String("BankDocFileName")) {
      // The page number in the sense of the document's AttachBankDocument: 1 for the
      // circumstances, 2 for the changes. Both actions capture it, and the save action also picks
      // the attachment by it.
      const int page = description.path.startsWith(QLatin1String("DeclarationChanges")) ? 2 : 1;
      // The name is not meant for typing: it belongs to the attached document, and
      // AttachBankDocument sets it from the chosen file.
      line->setReadOnly(true);
      QAction* attach =
          line->addAction(QIcon::fromTheme(QStringLiteral("mail-attachment")), QLineEdit::TrailingPosition);
      attach->setObjectName(QStringLiteral("eBankDocFileNamePushBtn"));
      attach->setToolTip(QStringLiteral("Прикачване на файл"));
      connect(attach, &QAction::triggered, this, [this, line, page] {
        const QString file = QFileDialog::getOpenFileName(this);
        if (file.isEmpty())
          return;
        try {
          document_->AttachBankDocument(page, file);
          DocumentToForm();
        } catch (const EQorException& e) {
          MessageDlgQor(e.message(), mtWarning, mbOK, 0);
        }
        (void)line;
      });
      QAction* saveAs = line->addAction(QIcon::fromTheme(QStringLiteral("document-save")), QLineEdit::TrailingPosition);
      saveAs->setObjectName(QStringLiteral("TntSpeedButton%1").arg(page));
      saveAs->setToolTip(QStringLiteral("Запис на прикачения файл"));
      // The description is captured by copy, because the slot runs long after BuildEdit, with its
      // reference parameter, has returned.
      connect(saveAs, &QAction::triggered, this, [this, description, page] {
        const QString base64 =
            document_->Attachment(page == 2 ? QStringLiteral("ChangesBank") : QStringLiteral("DeclarationBank"));
        // Without an attached document there is nothing to save, and no dialog is opened.
        if (base64.isEmpty())
          return;
        // Only the file-name part of the stored name is proposed.
        const QString proposed =
            QFileInfo(document_->Value(description.path, QStringLiteral("BankDocFileName")).toString()).fileName();
        const QString file = QFileDialog::getSaveFileName(this, QString(), SaveDialogPath(proposed));
        if (file.isEmpty())
          return;
        try {
          // Base64 text consists of ASCII characters, so toLatin1 loses nothing.
          Base64ToFile(base64.toLatin1(), file);
        } catch (const EQorException& e) {
          ShowErrorMsg(e.message(), e.details());
        }
      });
    }
    edit = line;
    break;
  }
  }
  // The key doubles as the object name, for instance BaseData/BL@Number, so an edit can be found
  // with findChild as well as through Edit().
  edit->setObjectName(key(description.path, a.name));
  edits_.insert(key(description.path, a.name), edit);
  return edit;
}

// Makes the box that holds a table's grid, its record-count bar and the buttons for adding and
// deleting rows. The grid works on the document's own table and not on a copy, so FormToDocument
// and DocumentToForm leave the tables out. The destructor and SetReadOnlyMode reach the parts
// through the grid's parent, so they must stay in one box.
QWidget* TApplicationForm::WireGrid(const QString& table, QWidget* parent)
{
  auto* box = new QWidget(parent);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  MemDataSet* data = document_->Table(table);
  // The system's grid (its find form, filters, sorting and menu) with its
  // record-count bar under it.
  auto* source = new DataSource(data);
  sources_.append(source);
  auto* grid = new TQorDBGrid(box);
  grid->setObjectName(table);
  // Set before the loop over the columns below, which asks the grid's model for the fields of the
  // table.
  grid->SetDataSource(source);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setMinimumHeight(120);
  auto* bar = new TUStatusBarSec(box, TUStatusBarSec::GridMode);
  bar->setObjectName(table + QStringLiteral("StatusBar"));
  bar->SetQorDBGrid(grid);
  if (table == QLatin1String("Children")) {
    // The three identifier kinds are picked in the grid from the kinds list.
    identifierKinds_ = NewIdentifierKindTable();
    // Each pair names the column with the number of the kind and the column with its name, for the
    // child, the mother and the father in turn. The choice is given a plain pointer to the table
    // of kinds, so that table is kept as a member and the destructor deletes the choice before it.
    childrenKindChoice_ = new TGridPairChoice(
        grid, identifierKinds_.get(), QStringLiteral("ID"), QStringLiteral("Name"),
        {{QStringLiteral("FlagEGN"), QStringLiteral("FlagEGNName")},
         {QStringLiteral("MFlagEGN"), QStringLiteral("MFlagEGNName")},
         {QStringLiteral("FFlagEGN"), QStringLiteral("FFlagEGNName")}});
  }
  DataSetTableModel* model = grid->Model();
  for (int c = 0; c < model->columnCount(); ++c) {
    const Field* f = model->fieldAt(c);
    // Hidden are the fields marked invisible, the ID and the numbers of the identifier kinds. The
    // ending test takes FlagEGN, MFlagEGN and FFlagEGN together and spares FlagEGNName and the
    // other two name columns, which tell the same in words. A column without a field stays
    // visible.
    grid->setColumnHidden(c, f && (!f->visible || f->fieldName() == QLatin1String("ID") ||
                                   f->fieldName().endsWith(QLatin1String("FlagEGN"))));
  }
  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton(QStringLiteral("Добави"), box);
  add->setObjectName(table + QStringLiteral("Add"));
  auto* remove = new QPushButton(QStringLiteral("Изтрий"), box);
  remove->setObjectName(table + QStringLiteral("Delete"));
  connect(add, &QPushButton::clicked, this, [this, data] {
    FormToDocument(); // a new row may take values of the form (the person)
    // The row is added and posted in one go, so it stands in the table at once with whatever
    // starting values the table gives it.
    data->append();
    data->post();
  });
  connect(remove, &QPushButton::clicked, this, [data] {
    // A press on an empty table does nothing. Otherwise the current row is deleted without a
    // question.
    if (!data->isEmpty())
      data->deleteRecord();
  });
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  l->addWidget(grid);
  l->addWidget(bar);
  l->addLayout(buttons);
  // One entry per table name. Two elements that named the same table would leave just the later
  // grid in the map, and SetReadOnlyMode and the destructor reach the grids through this map
  // alone, so the descriptions have to name different tables.
  grids_.insert(table, grid);
  return box;
}

// Sets each edit to the value the document holds, in the order of the descriptions. The class of
// the widget picks the branch, and the value's kind is needed just for the pairs of options. The
// tables are not touched, as their grids show them directly.
void TApplicationForm::DocumentToForm()
{
  using namespace Internal::ApplicationFormImpl;
  for (const TElementDescription& description : document_->Descriptions()) {
    for (const TStoredAttrRule& a : description.attrs) {
      QWidget* edit = edits_.value(key(description.path, a.name));
      const QVariant v = document_->Value(description.path, a.name);
      if (auto* kinds = qobject_cast<TCodeListCombo*>(edit)) {
        // The document holds 0 for no kind; a kind the list lacks is shown as kept.
        kinds->setCode(v.toInt() != 0 ? QVariant(v.toInt()) : QVariant());
      } else if (auto* combo = qobject_cast<QComboBox*>(edit)) {
        // An index past the end of the list shows no item: with three items a stored 5 gives -1.
        // FormToDocument recognises this case and keeps the 5.
        combo->setCurrentIndex(v.toInt() < combo->count() ? v.toInt() : -1);
      } else if (auto* check = qobject_cast<QCheckBox*>(edit)) {
        check->setChecked(v.toBool());
      } else if (auto* date = qobject_cast<TQorDateTimePicker*>(edit)) {
        Field* f = dates_->fieldByName(dateFieldOf(description.path, a.name));
        // The date goes to two places, its column in the dates row and the date editor. An invalid
        // date clears the column and is given to the editor as no date, which Build's inputs
        // allow.
        if (v.toDate().isValid())
          f->setAsDateTime(WallClockDateTime(v.toDate()));
        else
          f->clear();
        date->SetDate(v.toDate());
      } else if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setText(v.toString());
      } else if (edit) {
        // What is left are the pairs of options, for Tri and IdKind. A value that matches neither
        // of the two numbers, such as 9 or -1, leaves both options off.
        const QList<QRadioButton*> options = edit->findChildren<QRadioButton*>();
        const int yes = a.kind == TStoredValueKind::Tri ? 1 : 0;
        const int no = a.kind == TStoredValueKind::Tri ? 0 : 2;
        // Switching an option on clears the other one through the connections made in BuildEdit,
        // so both are set here and at most one ends up chosen, whatever was chosen before.
        options.value(0)->setChecked(v.toInt() == yes);
        options.value(1)->setChecked(v.toInt() == no);
      }
    }
  }
}

// The way back: reads each edit into the document, with the same branches as DocumentToForm. A
// stored value the widget cannot show has to survive the round trip. Otherwise opening a form and
// closing it untouched would alter the document, and done would find a difference the user did not
// make. This is why some branches look at the stored value.
void TApplicationForm::FormToDocument()
{
  using namespace Internal::ApplicationFormImpl;
  for (const TElementDescription& description : document_->Descriptions()) {
    for (const TStoredAttrRule& a : description.attrs) {
      QWidget* edit = edits_.value(key(description.path, a.name));
      QVariant v;
      if (auto* kinds = qobject_cast<TCodeListCombo*>(edit)) {
        // When no kind is chosen the empty code converts to 0, which is the document's sign for no
        // kind.
        v = kinds->code().toInt();
      } else if (auto* combo = qobject_cast<QComboBox*>(edit)) {
        // A stored index the list lacks (above it or below -1) is kept.
        const int stored = document_->Value(description.path, a.name).toInt();
        // With three items and a stored 5 the combo stands at -1, and the 5 is written back. Once
        // the user picks the second item the index is 1, and 1 is written. A stored -1 needs no
        // exception, because the combo's own -1 says the same.
        v = combo->currentIndex() < 0 && (stored >= combo->count() || stored < -1) ? stored : combo->currentIndex();
      } else if (auto* check = qobject_cast<QCheckBox*>(edit)) {
        v = check->isChecked();
      } else if (auto* date = qobject_cast<TQorDateTimePicker*>(edit)) {
        // A date typed and not yet taken reads as leaving the field takes it.
        const QDate d = date->Date();
        Field* f = dates_->fieldByName(dateFieldOf(description.path, a.name));
        if (d.isValid())
          f->setAsDateTime(WallClockDateTime(d));
        else
          f->clear();
        v = d;
      } else if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        v = line->text();
      } else if (edit) {
        const QList<QRadioButton*> options = edit->findChildren<QRadioButton*>();
        if (a.kind == TStoredValueKind::Tri) {
          // An answer the options lack, shown as neither, is kept.
          const int stored = document_->Value(description.path, a.name).toInt();
          // Yes gives 1 and no gives 0. If neither is on while the document still holds 0 or 1,
          // the user has switched the answer off, and it becomes 9. Another stored value, 9 itself
          // or for instance 5, could not be shown in the first place and is written back as it
          // was.
          v = options.value(0)->isChecked()   ? 1
              : options.value(1)->isChecked() ? 0
              : stored == 0 || stored == 1    ? 9
                                              : stored;
        } else {
          // The first option gives 0, the second 2, and neither gives -1, for no identifier kind.
          v = options.value(0)->isChecked() ? 0 : options.value(1)->isChecked() ? 2 : -1;
        }
      }
      // The branch also settles the type of the value: int for lists and options, bool for check
      // boxes, QDate for dates and QString for texts, as the document expects them by kind.
      document_->SetValue(description.path, a.name, v);
    }
  }
}

// Switches the form between editing and viewing. The parts of the tool bar are exchanged through
// their actions, and the inputs, the grids and the row buttons follow. The flag is what done looks
// at later, so a form in viewing mode closes without a question and without a result. Build must
// have run, since the actions come from there.
void TApplicationForm::SetReadOnlyMode(bool readOnly)
{
  readOnly_ = readOnly;
  synch_->setVisible(!readOnly);
  savePanelAction_->setVisible(!readOnly);
  exitPanel_->setVisible(readOnly);
  SetFormReadOnly(this, readOnly);
  // The grids are switched one by one after the general call, together with the buttons that add
  // and delete rows, which are found through the box around each grid.
  for (TQorDBGrid* grid : std::as_const(grids_)) {
    grid->SetReadOnly(readOnly);
    for (QPushButton* b : grid->parentWidget()->findChildren<QPushButton*>())
      b->setEnabled(!readOnly);
  }
}

// Gives the text of the form as it stands. The edits are copied into the document first, because
// the document knows nothing of typed values until then. Writing leaves the document's own saved
// date and time alone, so a stamped text made for printing or a file does not disturb the
// comparison that done makes later.
QString TApplicationForm::SaveToXML(bool stamp)
{
  FormToDocument();
  return document_->SaveToXML(stamp);
}

// Tells the user how a load ended; Loaded and Empty pass in silence. Both callers refresh the form
// first, so what was read already shows behind the message. WrongFormat gets a plain warning,
// while Failed also offers the text of the error as details.
void TApplicationForm::ShowLoadOutcome(TLoadOutcome outcome, const QString& error)
{
  if (outcome == TLoadOutcome::WrongFormat)
    MessageDlgQor(TApplicationDocument::WrongFormatMessage(), mtWarning, mbOK, 0);
  else if (outcome == TLoadOutcome::Failed)
    ShowErrorMsg(TApplicationDocument::LoadFailedMessage(), TApplicationDocument::LoadFailedDetails(error));
}

// Reads a stored text over the present state of the form. The typed values are copied into the
// document first, because fields of elements the text lacks keep what the document holds, and a
// text of another kind changes nothing. Without that copy the refresh afterwards would replace
// typed values by older ones in both cases.
void TApplicationForm::LoadFromXML(const QString& xml)
{
  FormToDocument();
  QString error;
  const TLoadOutcome outcome = document_->LoadFromXML(xml, &error);
  // Runs after a failure too: what was read up to the error stays in the document, and the form
  // has to show the same state as the document.
  DocumentToForm();
  ShowLoadOutcome(outcome, error);
}

void TApplicationForm::btnSynchClick()
{
  // Yes replaces typed values by the base document's: Enter answers No.
  if (MessageDlgQor(QStringLiteral("Желаете ли да синхронизирате данните?"), mtConfirmation,
                    TMsgDlgButtons(mbYes) | mbNo, 0, mbNo, mrNone) != mrYes)
    return;
  // Synchronising keeps certain values as the document holds them, so the document must first
  // receive what the user has typed there.
  FormToDocument();
  QString error;
  // The base is the text the form was created with; an application loaded from a file in the
  // meantime does not replace it.
  const TLoadOutcome outcome = document_->Synchronise(baseXml_, &error);
  DocumentToForm();
  ShowLoadOutcome(outcome, error);
}

// Prints the form as it stands, unsaved changes included, and leaves it open. The print functions
// take lists of texts and kinds, so this one application is passed as lists with a single entry.
// An error raised while the job is built or run is shown here and does not reach the event loop.
void TApplicationForm::btnPrintClick()
{
  try {
    RunApplicationsPrintJob(BuildPrintApplications(headInfo_, {SaveToXML(true)}, {kind_}));
  } catch (const EQorException& e) {
    ShowErrorMsg(e.message(), e.details());
  }
}

void TApplicationForm::N1Click()
{
  try {
    // The answer false, for a cancelled dialog, needs no reaction and is dropped, while a failed
    // write arrives as an exception. The text is stamped, so the file bears the time of this
    // export and not of the last load.
    SaveApplicationToFile(kind_, SaveToXML(true));
  } catch (const EQorException& e) {
    ShowErrorMsg(e.message(), e.details());
  }
}

// Brings a file's application into the form through the same LoadFromXML that filled it at the
// start, so a file with another root is refused there. currentXml_ is left alone: done still
// compares with the text the form opened with and thus treats the loaded values as changes to be
// saved.
void TApplicationForm::N2Click()
{
  QString xml;
  try {
    // A file that cannot be read raises before LoadFromXML is reached, so the form keeps its
    // values. After a cancelled dialog nothing happens either.
    if (LoadApplicationFromFile(xml) && !xml.isEmpty())
      LoadFromXML(xml);
  } catch (const EQorException& e) {
    ShowErrorMsg(e.message(), e.details());
  }
}

void TApplicationForm::N3Click()
{
  // The first inner list holds the head information, the second the text of the application;
  // N4Click passes the same shape, so a change to the order concerns both.
  QList<QStringList> list{QStringList{headInfo_}, QStringList{SaveToXML(true)}};
  // The command is a text of name=value lines parted by CR LF. Here the kind is Save; N4Click uses
  // Send and adds a line with a folder.
  SendApplications(QStringLiteral("Kind=Save\r\nOpen=True"), &list, nullptr);
}

void TApplicationForm::N4Click()
{
  QList<QStringList> list{QStringList{headInfo_}, QStringList{SaveToXML(true)}};
  QString folder;
  try {
    // The folder is asked for before the call, so if it cannot be had the command ends with the
    // error shown and nothing is sent.
    folder = PrivateCheckResultFolder();
  } catch (const EQorException& e) {
    ShowErrorMsg(e.message(), e.details());
    return;
  }
  SendApplications(QStringLiteral("Kind=Send\r\nDir=") + folder + QStringLiteral("\r\nOpen=True"), &list, nullptr);
}

// The ways of closing meet here: accept, reject and the close button of the window all lead to
// done. The method either passes on to QDialog::done, which ends the dialog, or returns without
// that call, which leaves the form open with its values.
void TApplicationForm::done(int result)
{
  // Viewing ends at once and as rejected, whichever way the form is closed. result_ is not filled
  // on this path, and no question is asked.
  if (readOnly_) {
    QDialog::done(QDialog::Rejected);
    return;
  }
  // "Запис" over a typed date its field refuses keeps the form open to be
  // corrected.
  if (result == QDialog::Accepted && !TakeTypedDates(this))
    return;
  // Has to come before the comparison: this SaveToXML also copies the edits into the document, and
  // the unstamped text taken from the document below relies on that copy.
  result_ = SaveToXML(true);
  // The unstamped text is compared, because a stamped one would differ by its time of saving
  // alone. The first argument is false since viewing was dealt with above. The question is passed
  // as a function, so that it appears just when the decision depends on it.
  const TCloseDecision decision =
      DecideFormClose(false, result == QDialog::Accepted, currentXml_, document_->SaveToXML(false), [] {
        return MessageDlgQor(SaveChangesQuestion(), mtConfirmation, TMsgDlgButtons(mbYes) | mbNo | mbCancel, 0);
      });
  // The user chose to go on editing. The form stays as it is, and result_ is written anew at the
  // next attempt to close.
  if (!decision.close)
    return;
  // The dialog's code follows the decision and not the button: Cancel with changes and then Yes
  // ends as Accepted, while Cancel without changes ends as Rejected.
  QDialog::done(decision.takeResult ? QDialog::Accepted : QDialog::Rejected);
}

// Ties a kind number to its document class. The form takes over the document and loads the text in
// its constructor, so a message about a text that cannot be read may appear here, before the form
// itself is shown.
std::unique_ptr<TApplicationForm> CreateApplicationForm(int kind, const QString& headInfo, const QString& baseXml,
                                                        const QString& xml)
{
  std::unique_ptr<TApplicationDocument> document;
  switch (kind) {
  case 9:
    document = std::make_unique<TApp9Document>();
    break;
  case 10:
    document = std::make_unique<TApp10Document>();
    break;
  case 11:
    document = std::make_unique<TApp11Document>();
    break;
  // For an unknown kind there is no form, and the caller has to test for null, as
  // OpenApplicationForm does.
  default:
    return nullptr;
  }
  // No parent widget is given, so the returned pointer is the sole owner of the form.
  return std::make_unique<TApplicationForm>(nullptr, kind, std::move(document), headInfo, baseXml, xml);
}

// Runs one form from creation to closing. The answer 1 tells the caller to take result. The answer
// 0 stands for a closing without a result and also for an unknown kind, in which case result is
// not touched.
int OpenApplicationForm(int kind, const QString& headInfo, const QString& baseXml, const QString& xml, bool readOnly,
                        const QIcon* icon, QString& result)
{
  std::unique_ptr<TApplicationForm> form = CreateApplicationForm(kind, headInfo, baseXml, xml);
  if (!form)
    return 0;
  if (icon)
    form->setWindowIcon(*icon);
  // The constructor leaves the form editable with its text already loaded. Viewing is switched on
  // afterwards, before the form is first shown.
  if (readOnly)
    form->SetReadOnlyMode(true);
  const int modal = form->exec();
  // Copied out whatever the answer was. After changes refused with No it still holds the text of
  // that closing, so the caller must go by the return value and not by whether the text is empty.
  result = form->ResultXml();
  return modal == QDialog::Accepted ? 1 : 0;
}
