// The printed applications 9, 10 and 11: each page drawer runs tables of
// rows (how a row is drawn, where, in which style, and its content with the
// values of the application) through the print job's drawing operations,
// with the children loops, the sections chosen by CertFlag and the month
// tables in between.
//
// Content of a row: literal text with values between \002 and \003. A value
// is "kind:path:attr:count": path is the comma-separated element path from
// the application ("@child" the child element of a children loop, "HeadInfo"
// the header), count the full stops of an empty value (-1: the plain text).
// Kinds: t text, d date, n benefit kind name, c applicant's capacity, a
// labour-code article (R the same without its leading "чл. "), v activity of
// a self-employed person, A address, company the employer's address, E the
// insured person's identifier label (count 1: the combined label when the
// kind is unknown), P a parent's identifier label.
// Rows: L, C, R (left, centre, right at x), B (justified over `extra`), W
// (wrapped), I (wrapped, next lines at `extra`), K (check box of a flag), Y
// (yes/no options by a flag), O (options by an index; content "options
// \001 value \001 default [\001 minus|tri]"), Q (a literal printed only when
// a value equals: "text \001 value \001 wanted \001 default"), X (the child's
// identifier row), Z (a parent's identifier continuing the line; content M
// or F). An L row of an item number alone keeps a blank before the text of
// its line.

#include "QuillonPrint.h"

#include "GlobalUXml.h"
#include "QorException.h"

#include <QRegularExpression>

namespace Internal::ApplicationPagesImpl {

struct TPrintRow {
  char how;
  double x;
  bool cont; // x is the current position
  double dy;
  double size;
  bool bold;
  bool italic;
  double extra; // width (B) or the x of the next lines (I)
  const char* content;
};

const TPrintRow kApp9Heading[] = {
  {'C', 105, false, 0, 12, true, false, 0, "УДОСТОВЕРЕНИЕ"},
  {'L', 15, false, 10, 12, false, false, 0, "от \002t:HeadInfo:CompName:-1\003"},
  {'L', 20, false, 4, 8, false, true, 0, "(наименование на осигурителя/дружеството/име, презиме и фамилия на самоосигуряващото се лице)"},
  {'L', 15, false, 10, 12, false, false, 0, "ЕИК на осигурителя/дружеството/самоосигуряващия се: \002t:HeadInfo:Bulstat:-1\003"},
  {'L', 15, false, 10, 12, false, false, 0, "относно правото за изплащане на парично обезщетение"},
  {'L', 15, false, 5, 12, false, false, 0, "по болничен лист № \002t:BaseData,BL:Number:20\003, дата на издаване: \002d:BaseData,BL:Date:-1\003"},
  {'L', 15, false, 5, 12, false, false, 0, "в отпуск от: \002d:BaseData,BL:FromDate:-1\003, в отпуск до: \002d:BaseData,BL:ToDate:-1\003"},
  {'L', 15, false, 10, 12, false, false, 0, "на \002t:BaseData,InsuredInfo:FirstName:20\003 \002t:BaseData,InsuredInfo:SurName:20\003 \002t:BaseData,InsuredInfo:LastName:20\003"},
  {'L', 20, false, 4, 8, false, true, 0, "(име, презиме, фамилия на лицето)"},
};

const TPrintRow kApp9Identifier[] = {
  {'Q', 15, false, 10, 12, false, false, 0, "ЕГН\001t:BaseData,InsuredInfo:FlagEGN:-1\0010\0010"},
  {'Q', 15, false, 10, 12, false, false, 0, "ЛНЧ или СлН\001t:BaseData,InsuredInfo:FlagEGN:-1\0012\0010"},
  {'L', 0, true, 0, 12, false, false, 0, ": \002t:BaseData,InsuredInfo:EGN:20\003"},
};

const TPrintRow kApp9Correspondence[] = {
  {'L', 15, false, 10, 12, false, false, 0, "* адрес за кореспонденция: "},
  {'W', 0, true, 0, 12, false, false, 0, "\002A:BaseData,InsuredInfo::-1\003"},
  {'L', 60, false, 4, 8, false, true, 0, "(град/село, ПК, община, област, улица, №, ж.к., бл., ет., ап.)"},
  {'L', 15, false, 5, 12, false, false, 0, "телефон: \002t:BaseData,InsuredInfo:Phone:20\003, мобилен телефон: \002t:BaseData,InsuredInfo:CellPhone:20\003"},
  {'L', 15, false, 5, 12, false, false, 0, "електронен адрес: \002t:BaseData,InsuredInfo:Email:50\003"},
  {'I', 20, false, 5, 12, false, false, 15, "* В полето се попълват данни за кореспонденция с лицето, за което се иска изплащане на парично обезщетение, които се използват само за уведомяването му при установени нередности."},
};

const TPrintRow kApp9Items1To8[] = {
  {'L', 15, false, 10, 12, true, false, 0, "І. Удостоверявам следните обстоятелства:"},
  {'L', 20, false, 10, 12, false, false, 0, "1."},
  {'B', 25, false, 0, 12, false, false, 170, "Към деня на настъпване на временната неработоспособност, трудоустрояването или"},
  {'L', 25, false, 5, 12, false, false, 0, "бременността и раждането, лицето е осигурено за съответния риск - "},
  {'Y', 0, true, 0, 12, false, false, 0, "да/не\001t:Declaration,Data1:RiskInsured:-1\0010"},
  {'L', 25, false, 5, 12, false, false, 0, "1.1. по "},
  {'O', 0, true, 0, 12, false, false, 0, "безсрочно/срочно\001t:Declaration,Data1:EmploymentType:-1\0012"},
  {'L', 0, true, 0, 12, false, false, 0, " правоотношение до \002d:Declaration,Data1:EmploymentDateExpire:-1\003"},
  {'L', 25, false, 5, 12, false, false, 0, "1.2. с "},
  {'O', 0, true, 0, 12, false, false, 0, "безсрочна/срочна\001t:Declaration,Data1:SelfEmploymentType:-1\0012"},
  {'L', 0, true, 0, 12, false, false, 0, " регистрация до \002d:Declaration,Data1:SelfEmploymentDateExpire:-1\003 като самоосигуряващо се лице."},
  {'L', 20, false, 5, 12, false, false, 0, "2."},
  {'B', 25, false, 0, 12, false, false, 170, "Към деня на настъпване на временната неработоспособност/трудоустрояването лицето"},
  {'L', 25, false, 5, 12, false, false, 0, ""},
  {'O', 0, true, 0, 12, false, false, 0, "има/няма\001t:Declaration,Data1:SixMonthsInsurance:-1\0019\001tri"},
  {'L', 0, true, 0, 12, false, false, 0, " 6 месеца осигурителен стаж като осигурено за общо заболяване и майчинство."},
  {'L', 25, false, 5, 12, false, false, 0, "На \002d:Declaration,Data1:DateOfAchievingInsuranceRights:-1\003 лицето придобива изискуемия осигурителен стаж."},
  {'L', 25, false, 4, 8, false, true, 0, "(данните се попълват, когато лицето придобива  необходимия осигурителен стаж през периода по болничния лист)"},
  {'L', 20, false, 5, 12, false, false, 0, "3."},
  {'B', 25, false, 0, 12, false, false, 130, "Към деня на настъпване на бременността и раждането лицето  "},
  {'O', 0, true, 0, 12, false, false, 0, "има/няма\001t:Declaration,Data1:InsuranceRightsOZM:-1\0019\001tri"},
  {'L', 0, true, 0, 12, false, false, 0, " 12 месеца"},
  {'L', 25, false, 5, 12, false, false, 0, "осигурителен стаж като осигурено за общо заболяване и майчинство."},
  {'L', 25, false, 5, 12, false, false, 0, "На \002d:Declaration,Data1:DateOfAchievingInsuranceRightsOZM:-1\003 лицето придобива изискуемия осигурителен стаж."},
  {'L', 25, false, 4, 8, false, true, 0, "(данните се попълват, когато лицето придобива  необходимия осигурителен стаж през периода по болничния лист)"},
  {'L', 20, false, 5, 12, false, false, 0, "4."},
  {'B', 25, false, 0, 12, false, false, 170, "Лицето е осигурено с код за вид осигурен съгласно декларация - образец № 1 \"Данни за"},
  {'L', 25, false, 5, 12, false, false, 0, "осигуреното лице\" - \002t:Declaration,Data1:TypeOfIsured:5\003"},
  {'L', 25, false, 4, 8, false, true, 0, "(01; 02; 03; 04; 05; 06; 07; 08; 09; 10;12; 13; 16; 17; 21; 24; 25; 26; 71; 72; 82; 83; 92; 93; 95; 96; 99)"},
  {'L', 20, false, 5, 12, false, false, 0, "5."},
  {'L', 25, false, 0, 12, false, false, 0, "Брой правоотношения/основания за осигуряване при осигурителя - \002t:Declaration,Data1:DogsCount:5\003"},
  {'L', 20, false, 5, 12, false, false, 0, "6."},
  {'L', 25, false, 0, 12, false, false, 0, "Пореден номер на удостоверение № 9 - \002t:Declaration,Data1:DogPorN:5\003"},
  {'L', 20, false, 5, 12, false, false, 0, "7."},
  {'L', 25, false, 0, 12, false, false, 0, "Считано от \002d:Declaration,Data1:InsuranceTerminationDate:-1\003 правоотношението/осигуряването на лицето е прекратено."},
  {'L', 20, false, 5, 12, false, false, 0, "8."},
  {'L', 25, false, 0, 12, false, false, 0, "Считано от \002d:Declaration,Data1:InsuranceStopDate:-1\003 осигуряването на лицето е прекъснато."},
};

const TPrintRow kApp9Item9[] = {
  {'L', 20, false, 10, 12, false, false, 0, "9."},
  {'B', 25, false, 0, 12, false, false, 170, "Работни дни или работни часове през периода по болничния лист с право на парично "},
  {'L', 25, false, 5, 12, false, false, 0, "обезщетение и работни дни/работни часове, за които осигурителят изплаща възнаграждение."},
};

const TPrintRow kApp9Items10And11[] = {
  {'L', 18, false, 10, 12, false, false, 0, "10."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Disability:Flag:-1"},
  {'L', 25, false, 0, 12, false, false, 0, "Лицето е трудоустроено, считано от \002d:Declaration,Disability:FromDate:-1\003 до \002d:Declaration,Disability:ToDate:-1\003,"},
  {'L', 25, false, 5, 12, false, false, 0, "със заповед № \002t:Declaration,Disability:DocNumber:20\003 от \002d:Declaration,Disability:DocDate:-1\003"},
  {'L', 25, false, 5, 12, false, false, 0, "10.1. Получено "},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Disability:FlagSalaryBegin:-1"},
  {'O', 0, true, 0, 12, false, false, 0, "среднодневно/средночасово\001t:Declaration,Disability:SalaryMeasureBegin:-1\0010\001minus"},
  {'L', 0, true, 0, 12, false, false, 0, " брутно трудово възнаграждение от лицето като"},
  {'L', 25, false, 5, 12, false, false, 0, "трудоустроено за месеца, през който започва трудоустрояването - \002t:Declaration,Disability:ValueSalaryBegin:5\003 лв."},
  {'L', 25, false, 5, 12, false, false, 0, "10.2. Получено "},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Disability:FlagSalaryEnd:-1"},
  {'O', 0, true, 0, 12, false, false, 0, "среднодневно/средночасово\001t:Declaration,Disability:SalaryMeasureEnd:-1\0010\001minus"},
  {'L', 0, true, 0, 12, false, false, 0, " брутно трудово възнаграждение от лицето като "},
  {'L', 25, false, 5, 12, false, false, 0, "трудоустроено за месеца, през който изтича трудоустрояването - \002t:Declaration,Disability:ValueSalaryEnd:5\003 лв."},
  {'L', 18, false, 5, 12, false, false, 0, "* 11. С анкетен лист № \002t:Declaration,Anketa:Number:20\003 от \002d:Declaration,Anketa:Date:-1\003 е установено \002t:Declaration,Anketa:Code:5\003."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Anketa:Flag:-1"},
  {'B', 25, false, 5, 11, false, true, 170, "(1 - умишлено увреждане на здравето с цел получаване на отпуск или обезщетение/2 - нарушаване на"},
  {'B', 25, false, 5, 11, false, true, 170, "режима, определен от здравните органи/3 - употреба на алкохол, приемане на силно упойващо средство"},
  {'B', 25, false, 5, 11, false, true, 170, "без лечебна цел или поради прояви извършвани под въздействието на такива средства/4 - хулигански и"},
  {'B', 25, false, 5, 11, false, true, 170, "други противообществени прояви, установени по съответния ред/5 - временна неработоспособност"},
  {'L', 25, false, 5, 11, false, true, 0, "поради неспазване на правилата за безопасна работа, установено по съответния ред) за:"},
};

const TPrintRow kApp9Item12[] = {
  {'L', 25, false, 5, 12, false, false, 0, "* Точка 11 се попълва за случаите по чл. 46, ал. 1 от КСО."},
  {'L', 18, false, 5, 12, false, false, 0, "* 12. Лицето ползва платен годишен отпуск съгласно заповед № \002t:Declaration,Otp:DocNumber:20\003 от \002d:Declaration,Otp:DocDate:-1\003 за:"},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Otp:Flag:-1"},
};

const TPrintRow kApp9AfterLeaveTable[] = {
  {'L', 25, false, 5, 12, false, false, 0, "* Точка 12 се попълва за случаите по чл. 9, ал. 3 от Наредбата за медицинската експертиза."},
};

const TPrintRow kApp9Child[] = {
  {'L', 27, false, 10, 12, false, false, 0, "**"},
  {'L', 20, false, 5, 12, false, false, 0, "13."},
  {'L', 27, false, 0, 12, false, false, 0, "Детето \002t:@child:FirstName:20\003 \002t:@child:SurName:20\003 \002t:@child:LastName:20\003 е родено на \002d:@child:BirthDate:-1\003"},
  {'L', 39, false, 4, 8, false, true, 0, "(име, презиме и фамилия на детето)"},
  {'X', 27, false, 5, 12, false, false, 0, ""},
  {'L', 27, false, 5, 11, false, true, 0, "Когато детето няма ЕГН: Удостоверение за раждане № \002t:@child:BirthDocNumber:20\003/ \002d:@child:BirthDocDate:-1\003"},
  {'L', 27, false, 5, 11, false, true, 0, "Майка \002t:@child:MFirstName:20\003 \002t:@child:MSurName:20\003 \002t:@child:MLastName:20\003"},
  {'Z', 0, true, 0, 11, false, true, 0, "M"},
  {'L', 35, false, 4, 8, false, true, 0, "(име, презиме и фамилия по удостоверението за раждане на детето)"},
  {'L', 27, false, 5, 11, false, true, 0, "Баща \002t:@child:FFirstName:20\003 \002t:@child:FSurName:20\003 \002t:@child:FLastName:20\003"},
  {'Z', 0, true, 0, 11, false, true, 0, "F"},
  {'L', 35, false, 4, 8, false, true, 0, "(име, презиме и фамилия по удостоверението за раждане на детето)"},
};

const TPrintRow kApp9Items14To26[] = {
  {'L', 18, false, 10, 12, false, false, 0, "14."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Children:FlagTwins:-1"},
  {'L', 25, false, 0, 12, false, false, 0, "Децата са близнаци, \002t:Declaration,Children:TwinsCount:5\003 на брой."},
  {'L', 20, false, 5, 12, false, true, 0, "Забележка. "},
  {'L', 0, true, 0, 12, false, false, 0, "Когато децата са близнаци, данните се попълват за всяко дете."},
  {'L', 18, false, 5, 12, false, false, 0, "15."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Children:ChildAlive:-1"},
  {'L', 25, false, 0, 12, false, false, 0, "Детето е живо."},
  {'L', 18, false, 5, 12, false, false, 0, "16."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Children:ChildNotAdopted:-1"},
  {'W', 25, false, 0, 12, false, false, 0, "Детето не е дадено за осиновяване – не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от Закона за закрила на детето (ЗЗД)."},
  {'L', 18, false, 5, 12, false, false, 0, "17."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Children:ChildKindergarden:-1"},
  {'W', 25, false, 0, 12, false, false, 0, "Детето не е настанено в детско заведение на пълна държавна издръжка - не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 18, false, 5, 12, false, false, 0, "18."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Children:ChildFlagMotherhood:-1"},
  {'W', 25, false, 0, 12, false, false, 0, "Детето не се отглежда от лице, наето по програми за подкрепа на майчинството -не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 18, false, 5, 12, false, false, 0, "19."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Children:ChildFlagStepFamily:-1"},
  {'W', 25, false, 0, 12, false, false, 0, "Детето не е настанено за отглеждане в семейство на роднини или близки или в приемно семейство по реда на чл. 26 от ЗЗД – не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 18, false, 5, 12, false, false, 0, "20."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Children:MissingParentsRights:-1"},
  {'W', 25, false, 0, 12, false, false, 0, "Лицето не е лишено от родителски права – отнася се за случаите, в които обезщетението се изплаща на майка или баща."},
  {'L', 18, false, 5, 12, false, false, 0, "21."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Children:RestrictedParentsRights:-1"},
  {'W', 25, false, 0, 12, false, false, 0, "Родителските права на лицето не са ограничени - отнася се за случаите, в които обезщетението се изплаща на майка или баща."},
  {'L', 18, false, 5, 12, false, false, 0, "22."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Children:StepParent:-1"},
  {'W', 25, false, 0, 12, false, false, 0, "Настойничеството не е прекратено от кмета на общината или от определеното от него длъжностно лице – отнася се за случаите, в които обезщетението се изплаща на настойник."},
  {'L', 18, false, 5, 12, false, false, 0, "23."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,Children:ChildFlagStepFamilyStopped:-1"},
  {'W', 25, false, 0, 12, false, false, 0, "Настаняването по реда на чл. 26 от ЗЗД не е прекратено – отнася се за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'W', 20, false, 5, 12, false, false, 0, "** Полето се попълва само за деклариране на обстоятелства за изплащане на парично обезщетение по болничен лист за майчинство след 42-рия ден от раждането и за случаите по чл. 167 от Кодекса на труда (КТ)."},
  {'L', 18, false, 10, 12, false, false, 0, "24."},
  {'K', 12, false, 0, 0, false, false, 0, "t:Declaration,OtherCircumstances:Flag:-1"},
  {'L', 25, false, 0, 12, false, false, 0, "Други обстоятелства считано от \002d:Declaration,OtherCircumstances:Date:-1\003: "},
  {'W', 0, true, 0, 12, false, false, 0, "\002t:Declaration,OtherCircumstances:Description:50\003"},
  {'L', 18, false, 5, 12, false, false, 0, "25."},
  {'L', 25, false, 0, 12, false, false, 0, "Входящ номер и дата на представяне на болничния лист на осигурителя - № \002t:Declaration,BLInEmplReg:Number:20\003 от"},
  {'L', 25, false, 5, 12, false, false, 0, "\002d:Declaration,BLInEmplReg:Date:-1\003"},
  {'L', 10.5, false, 10, 12, false, false, 0, "*** 26."},
  {'L', 25, false, 0, 12, false, false, 0, "Личната платежна сметка на лицето за изплащане на паричното обезщетение е:"},
  {'L', 25, false, 5, 12, false, false, 0, "IBAN \002t:Declaration,Bank:IBAN:50\003"},
  {'L', 25, false, 5, 12, false, false, 0, "*** Точка 26 се попълва само при първото представяне на удостоверение, приложение № 9."},
};

const TPrintRow kApp9ChangesItems1To3[] = {
  {'L', 15, false, 10, 12, true, false, 0, "II. Удостоверявам следните промени в обстоятелствата:"},
  {'L', 18, false, 10, 12, false, false, 0, "1."},
  {'K', 12, false, 0, 0, false, false, 0, "t:DeclarationChanges,Data1:InsuredIsDead:-1"},
  {'L', 25, false, 0, 12, false, false, 0, "Лицето, на което се изплаща обезщетението, е починало на \002d:DeclarationChanges,Data1:DeathDate:-1\003"},
  {'L', 18, false, 5, 12, false, false, 0, "2."},
  {'L', 25, false, 0, 12, false, false, 0, "Считано от \002d:DeclarationChanges,Data1:InsuranceTerminationDate:-1\003 правоотношението/осигуряването на лицето е прекратено."},
  {'L', 18, false, 5, 12, false, false, 0, "* 3."},
  {'K', 12, false, 0, 0, false, false, 0, "t:DeclarationChanges,Otp:Flag:-1"},
  {'L', 25, false, 0, 12, false, false, 0, "Лицето ползва платен годишен отпуск съгласно заповед № \002t:DeclarationChanges,Otp:DocNumber:20\003 от \002d:DeclarationChanges,Otp:DocDate:-1\003 за:"},
};

const TPrintRow kApp9AfterChangesLeaveTable[] = {
  {'L', 25, false, 5, 12, false, false, 0, "* Точка 3 се попълва за случаите по чл. 9, ал. 3 от Наредбата за медицинската експертиза."},
};

const TPrintRow kApp9ChangesItems4To12[] = {
  {'L', 27, false, 10, 12, false, false, 0, "****"},
  {'L', 22, false, 5, 12, false, false, 0, "4."},
  {'K', 15, false, 0, 0, false, false, 0, "t:DeclarationChanges,Children:DeadChild:-1"},
  {'L', 27, false, 0, 12, false, false, 0, "Детето е починало на \002d:DeclarationChanges,Children:ChildDeathDate:-1\003"},
  {'L', 27, false, 10, 12, false, false, 0, "Считано от \002d:DeclarationChanges,Children:TerminationDateFromDeclaration:-1\003:"},
  {'L', 22, false, 5, 12, false, false, 0, "5."},
  {'K', 15, false, 0, 0, false, false, 0, "t:DeclarationChanges,Children:ChildAdopted:-1"},
  {'W', 27, false, 0, 12, false, false, 0, "Детето е дадено за осиновяване - не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 22, false, 5, 12, false, false, 0, "6."},
  {'K', 15, false, 0, 0, false, false, 0, "t:DeclarationChanges,Children:ChildKinderGarden:-1"},
  {'W', 27, false, 0, 12, false, false, 0, "Детето е настанено в детско заведение на пълна държавна издръжка - не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 22, false, 5, 12, false, false, 0, "7."},
  {'K', 15, false, 0, 0, false, false, 0, "t:DeclarationChanges,Children:A2ChildFlagMotherhood:-1"},
  {'W', 27, false, 0, 12, false, false, 0, "Детето се отглежда от лице, наето по програми за подкрепа на майчинството - не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 22, false, 5, 12, false, false, 0, "8."},
  {'K', 15, false, 0, 0, false, false, 0, "t:DeclarationChanges,Children:A2ChildFlagStepFamily:-1"},
  {'W', 27, false, 0, 12, false, false, 0, "Детето е настанено за отглеждане в семейство на роднини или близки или в приемно семейство по реда на чл. 26 от Закона за закрила на детето – не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 22, false, 5, 12, false, false, 0, "9."},
  {'K', 15, false, 0, 0, false, false, 0, "t:DeclarationChanges,Children:MissingParentsRights:-1"},
  {'W', 27, false, 0, 12, false, false, 0, "Лицето е лишено от родителски права - отнася се за случаите, в които обезщетението се изплаща на майка или баща."},
  {'L', 22, false, 5, 12, false, false, 0, "10."},
  {'K', 15, false, 0, 0, false, false, 0, "t:DeclarationChanges,Children:RestrictedParentsRights:-1"},
  {'W', 27, false, 0, 12, false, false, 0, "Родителските права на лицето са ограничени - отнася се за случаите, в които обезщетението се изплаща на майка или баща."},
  {'L', 22, false, 5, 12, false, false, 0, "11."},
  {'K', 15, false, 0, 0, false, false, 0, "t:DeclarationChanges,Children:StepParent:-1"},
  {'W', 27, false, 0, 12, false, false, 0, "Настойничеството е прекратено от кмета на общината или от определеното от него длъжностно лице – отнася се за случаите, в които обезщетението се изплаща на настойник."},
  {'L', 22, false, 5, 12, false, false, 0, "12."},
  {'K', 15, false, 0, 0, false, false, 0, "t:DeclarationChanges,Children:A2ChildFlagStepFamilyStopped:-1"},
  {'W', 27, false, 0, 12, false, false, 0, "Настаняването по реда на чл. 26 от ЗЗД е прекратено – отнася се за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД"},
};

const TPrintRow kApp9ChangesItems13To16[] = {
  {'B', 20, false, 10, 12, false, false, 175, "**** Полето се попълва само за деклариране на промяна в обстоятелства за изплащане на"},
  {'B', 20, false, 5, 12, false, false, 175, "парично обезщетение по болничен лист за майчинство след 42-рия ден от раждането и за"},
  {'L', 20, false, 5, 12, false, false, 0, "случаите по чл. 167 от Кодекса на труда (КТ)."},
  {'L', 18, false, 10, 12, false, false, 0, "13."},
  {'K', 12, false, 0, 0, false, false, 0, "t:DeclarationChanges,Children:FamilyMemberIsDead:-1"},
  {'B', 25, false, 0, 12, false, false, 170, "Болният член на семейството, за който се изплаща обезщетение по болничен лист с причини"},
  {'L', 25, false, 5, 12, false, false, 0, "за временна неработоспособност 25, 26 или 27, е починал на \002d:DeclarationChanges,Children:FamilyMemberDeathDate:-1\003"},
  {'L', 18, false, 5, 12, false, false, 0, "14."},
  {'L', 25, false, 0, 12, false, false, 0, "Други обстоятелства считано от \002d:DeclarationChanges,OtherCircumstances:Date:-1\003: "},
  {'W', 0, true, 0, 12, false, false, 0, "\002t:DeclarationChanges,OtherCircumstances:Description:50\003"},
  {'L', 18, false, 5, 12, false, false, 0, "15."},
  {'B', 25, false, 0, 12, false, false, 170, "Входящ номер и дата на представяне на осигурителя на декларация по образец съгласно"},
  {'B', 25, false, 5, 12, false, false, 170, "приложение № 1 към НПОПДОО с данни за промяна на обстоятелствата, свързани с изплащане"},
  {'L', 25, false, 5, 12, false, false, 0, "на паричното обезщетение - № \002t:DeclarationChanges,EmplReg:Number:20\003 от \002d:DeclarationChanges,EmplReg:Date:-1\003"},
  {'L', 18, false, 5, 12, false, false, 0, "16."},
  {'K', 12, false, 0, 0, false, false, 0, "t:DeclarationChanges,Bank:BankAccountChanged:-1"},
  {'B', 25, false, 0, 12, false, false, 170, "Личната платежна сметка на лицето за изплащане на паричното обезщетение е променена,"},
  {'L', 25, false, 5, 12, false, false, 0, "както следва:"},
  {'L', 25, false, 5, 12, false, false, 0, "IBAN \002t:DeclarationChanges,Bank:IBAN:50\003"},
};

const TPrintRow kApp9Closing[] = {
  {'L', 25, false, 10, 12, false, true, 0, "Забележка. "},
  {'L', 0, true, 0, 12, false, false, 0, "Отбелязва се декларираното обстоятелство. Там, където е необходимо, се"},
  {'L', 20, false, 5, 12, false, false, 0, "попълват съответните данни."},
  {'L', 25, false, 10, 12, true, false, 0, "ИЗВЕСТНО МИ Е, ЧЕ:"},
  {'L', 25, false, 10, 12, false, false, 0, "В срок 3 работни дни от:"},
  {'B', 25, false, 5, 12, false, false, 170, "- представяне от лицето на нова декларация с данни за промяна в обстоятелствата, свързани с"},
  {'B', 20, false, 5, 12, false, false, 175, "изплащането на паричното обезщетение, както и при промяна в ползването/прекратяване на"},
  {'B', 20, false, 5, 12, false, false, 175, "законоустановен отпуск и/или прекратяване на правоотношението/осигуряването на лицето"},
  {'L', 20, false, 5, 12, false, true, 0, "(за осигурителите)"},
  {'B', 25, false, 5, 12, false, false, 170, "- промяна в обстоятелствата, свързани с изплащането на паричното обезщетение"},
  {'L', 20, false, 5, 12, false, true, 0, "(за самоосигуряващите се лица),"},
  {'B', 25, false, 5, 12, false, false, 170, "се задължавам да подам ново удостоверение. При неизпълнение на това задължение нося"},
  {'L', 20, false, 5, 12, false, false, 0, "административнонаказателна отговорност по реда на чл. 349 от КСО."},
  {'B', 25, false, 5, 12, false, false, 170, "За деклариране на неверни данни нося наказателна отговорност по чл. 313 от Наказателния"},
  {'L', 20, false, 5, 12, false, false, 0, "кодекс."},
  {'L', 20, false, 10, 12, false, false, 0, "Дата: \002d:Cert:CertDate:-1\003"},
  {'C', 145, false, 0, 12, false, false, 0, "\002t:BaseData,RepresentativeInfo:FirstName:20\003 \002t:BaseData,RepresentativeInfo:SurName:20\003 \002t:BaseData,RepresentativeInfo:LastName:20\003, \002t:BaseData,RepresentativeInfo:JobPosition:20\003"},
  {'L', 20, false, 5, 12, false, false, 0, "гр. (с.): \002t:BaseData,RepresentativeInfo:City:-1\003"},
  {'C', 145, false, -1, 8, false, true, 0, "(име, фамилия, длъжност и подпис)"},
};

const TPrintRow kApp10Heading[] = {
  {'C', 105, false, 0, 12, true, false, 0, "УДОСТОВЕРЕНИЕ"},
  {'L', 15, false, 10, 12, false, false, 0, "от \002t:HeadInfo:CompName:100\003 ЕИК \002t:HeadInfo:Bulstat:30\003"},
  {'L', 25, false, 4, 8, false, true, 0, "(наименование на осигурителя)"},
  {'L', 15, false, 10, 12, false, false, 0, "за данните от заявление-декларация, приложение №\002t:BaseData:NumberOfApplication:30\003 от НПОПДОО"},
  {'L', 105, false, 4, 8, false, true, 0, "(№ 2, № 2а, № 3, № 4, № 5, № 5а, № 6, № 7, № 8)"},
  {'W', 15, false, 6, 12, false, false, 0, "от Наредбата за паричните обезщетения и помощи от държавното обществено осигуряване за изплащане на парично обезщетение за: \002n:BaseData:TypeOfBenefit:70\003"},
  {'W', 20, false, 4, 8, false, true, 0, "(бременност и раждане за остатъка до 410 дни по чл. 50, ал. 1 от КСО/бременност и раждане за остатъка до 410  дни по чл. 50, ал. 5 от КСО/при неизползване на отпуска за бременност и раждане за остатъка до 410  дни по чл. 50а от КСО/раждане на дете по чл. 50, ал. 6 от КСО и при осиновяване на дете до 5-годишна възраст по чл. 53в, ал. 2 от КСО до 15 дни/раждане на дете по чл. 50, ал. 7 от КСО след навършване на 6 месечна възраст на детето за остатъка до 410 дни/ /осиновяване на дете до 5- годишна възраст за срок до 365 дни по чл. 53в, ал 1 от КСО/при неизползване на отпуска при осиновяване на дете до 5-годишна възраст за срок до 365 дни по чл. 53г от КСО/осиновяване на дете  до 5-годишна възраст по чл. 53в, ал. 3 от КСО след изтичане на 6 месеца от деня на предаване на детето за осиновяване за остатъка до 365 дни/отглеждане на дете до 2-годишна възраст по чл. 53 от КСО/при неизползване на отпуска за отглеждане на дете до 2-годишна възраст по чл. 54 от КСО),"},
  {'L', 15, false, 6, 12, false, false, 0, "считано от \002d:BaseData:DateFromRequest:-1\003"},
  {'L', 15, false, 10, 12, false, false, 0, "на \002t:BaseData,InsuredInfo:FirstName:30\003 \002t:BaseData,InsuredInfo:SurName:30\003 \002t:BaseData,InsuredInfo:LastName:30\003"},
  {'L', 25, false, 4, 8, false, true, 0, "(име, презиме и фамилия на лицето)"},
};

const TPrintRow kApp10Applicant[] = {
  {'W', 15, false, 6, 12, false, false, 0, "с \002E:BaseData,InsuredInfo:FlagEGN:0\003 \002t:BaseData,InsuredInfo:EGN:20\003, в качеството му на \002c:BaseData,InsuredInfo:RequestEGNType:50\003"},
  {'W', 90, false, 4, 8, false, true, 0, "(майка/баща/баба/дядо/лице, при което е настанено детето по реда на чл. 26 от ЗЗД/съпруг на лице, при което е настанено детето по реда на чл. 26 от ЗЗД /настойник/осиновител/ка на дете до 5-годишна възраст/осиновител, който сам е осиновил дете до 5-годишна възраст/"},
  {'L', 15, false, 6, 12, false, false, 0, "* адрес за кореспонденция: "},
  {'W', 0, true, 0, 12, false, false, 0, "\002A:BaseData,InsuredInfo::-1\003"},
  {'L', 65, false, 4, 8, false, true, 0, "(град/село, ПК, община, област, улица, №, ж.к., бл., ет., ап.)"},
  {'L', 15, false, 6, 12, false, false, 0, "телефон: \002t:BaseData,InsuredInfo:Phone:20\003, мобилен телефон: \002t:BaseData,InsuredInfo:CellPhone:20\003"},
  {'L', 15, false, 5, 12, false, false, 0, "електронен адрес: \002t:BaseData,InsuredInfo:Email:50\003"},
  {'I', 20, false, 5, 12, false, false, 15, "* В полето се попълват данни за кореспонденция с лицето, за което се иска изплащане на парично обезщетение, които се използват само за уведомяването му при установени нередности."},
};

const TPrintRow kApp10Child[] = {
  {'L', 15, false, 10, 12, false, false, 0, "за дете \002t:@child:FirstName:20\003 \002t:@child:SurName:20\003 \002t:@child:LastName:20\003, родено на \002d:@child:BirthDate:-1\003"},
  {'L', 30, false, 4, 8, false, true, 0, "(име, презиме и фамилия на детето)"},
  {'X', 15, false, 5, 12, false, false, 0, ""},
  {'L', 15, false, 10, 10, false, true, 0, "Когато детето няма ЕГН: Удостоверение за раждане № \002t:@child:BirthDocNumber:30\003/ \002d:@child:BirthDocDate:-1\003"},
  {'W', 15, false, 5, 10, false, true, 0, "Майка \002t:@child:MFirstName:20\003 \002t:@child:MSurName:20\003 \002t:@child:MLastName:20\003 \002P:@child:MFlagEGN:-1\003\002t:@child:MEGN:20\003"},
  {'L', 30, false, 4, 8, false, true, 0, "(име, презиме и фамилия по удостоверението за раждане на детето)"},
  {'W', 15, false, 5, 10, false, true, 0, "Баща \002t:@child:FFirstName:20\003 \002t:@child:FSurName:20\003 \002t:@child:FLastName:20\003 \002P:@child:FFlagEGN:-1\003\002t:@child:FEGN:20\003"},
  {'L', 30, false, 4, 8, false, true, 0, "(име, презиме и фамилия по удостоверението за раждане на детето)"},
};

const TPrintRow kApp10AfterChildren[] = {
  {'L', 18, false, 10, 12, false, false, 0, "Децата са близнаци, \002t:BaseData,Children:TwinsCount:20\003 на брой."},
  {'K', 12, false, 0, 0, false, false, 0, "t:BaseData,Children:FlagTwins:-1"},
  {'L', 15, false, 10, 12, false, true, 0, "Забележка. "},
  {'L', 0, true, 0, 12, false, false, 0, "Когато децата са близнаци, данните се попълват за всяко дете."},
};

const TPrintRow kApp10Items1To13[] = {
  {'L', 15, false, 10, 12, true, false, 0, "І. Удостоверявам следните обстоятелства:"},
  {'L', 15, false, 10, 12, false, false, 0, "1."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:LeavePermission:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "На лицето е разрешен отпуск по \002a:Declaration:LeavePermissionReason:30\003"},
  {'W', 25, false, 4, 8, false, true, 0, "(чл. 163, ал. 1; чл. 163, ал. 7; чл. 163, ал. 8; чл. 163, ал. 10, изречение първо; чл. 163, ал. 10, изречение второ; чл. 163, ал. 10, изречение трето; чл. 163, ал. 12; чл. 164, ал. 1; чл. 164, ал. 3; чл. 164а, ал. 1 и ал. 2; чл. 164б, ал. 1; чл. 164б, ал. 2, изречение първо; чл. 164б, ал. 2, изречение второ; чл. 164б, ал. 3;чл. 164б, ал. 5, изречение първо; чл. 164б, ал. 5, изречение второ; чл. 164б, ал. 8; чл. 167, ал. 1, изречение първо; чл. 167, ал. 1, изречение второ; чл. 167, ал. 2; чл. 167, ал. 3; чл. 167, ал. 4; чл. 167, ал. 5)"},
  {'L', 20, false, 5, 12, false, false, 0, "от КТ със заповед № \002t:Declaration:OrderNumber:20\003 от \002d:Declaration:OrderDate:-1\003"},
  {'L', 20, false, 5, 12, false, false, 0, "за периода от \002d:Declaration:LeaveStartDate:-1\003 до \002d:Declaration:LeaveEndDate:-1\003 включително."},
  {'L', 15, false, 5, 12, false, false, 0, "2."},
  {'B', 20, false, 0, 12, false, false, 175, "Към деня, от който е разрешен отпускът, лицето е осигурено за общо заболяване и"},
  {'L', 20, false, 5, 12, false, false, 0, "майчинство - "},
  {'Y', 0, true, 0, 12, false, false, 0, "да/не\001t:Declaration:RiskInsured:-1\0010"},
  {'L', 0, true, 0, 12, false, false, 0, ", по "},
  {'O', 0, true, 0, 12, false, false, 0, "безсрочно/срочно \001t:Declaration:EmploymentType:-1\0012"},
  {'L', 0, true, 0, 12, false, false, 0, "правоотношение до \002d:Declaration:EmploymentDateExpire:-1\003"},
  {'L', 15, false, 5, 12, false, false, 0, "3."},
  {'L', 20, false, 0, 12, false, false, 0, "Към деня, от който е разрешен отпускът, лицето "},
  {'Y', 0, true, 0, 12, false, false, 0, "има/няма\001t:Declaration:InsuranceRigthsOZM:-1\0010"},
  {'L', 0, true, 0, 12, false, false, 0, " 12 месеца осигурителен стаж"},
  {'L', 20, false, 5, 12, false, false, 0, "като осигурено за общо заболяване и майчинство."},
  {'L', 20, false, 5, 12, false, false, 0, "На \002d:Declaration:DateOfAchRightsOZM:-1\003 лицето придобива изискуемия осигурителен стаж."},
  {'L', 20, false, 4, 8, false, true, 0, "(данните се попълват, когато лицето придобива  необходимия осигурителен стаж през периода по болничния лист)"},
  {'L', 15, false, 5, 12, false, false, 0, "4."},
  {'B', 20, false, 0, 12, false, false, 175, "Лицето е осигурено с код за вид осигурен съгласно декларация - образец № 1 “Данни за"},
  {'L', 20, false, 5, 12, false, false, 0, "осигуреното лице” \002t:Declaration:TypeOfIsured:20\003"},
  {'L', 20, false, 4, 8, false, true, 0, "(01; 02; 03; 04; 05; 06; 07; 08; 09; 10; 16; 17; 21; 24; 25; 26; 71; 72; 82; 83; 92; 93; 95; 99)"},
  {'L', 15, false, 5, 12, false, false, 0, "5."},
  {'L', 20, false, 0, 12, false, false, 0, "Брой правоотношения/основания за осигуряване при осигурителя - \002t:Declaration:EGNBulCountTOI:20\003"},
  {'L', 15, false, 5, 12, false, false, 0, "6."},
  {'L', 20, false, 0, 12, false, false, 0, "Пореден номер на удостоверение, приложение № 10 - \002t:Declaration:DocNumber:20\003"},
  {'L', 15, false, 5, 12, false, false, 0, "7."},
  {'L', 20, false, 0, 12, false, false, 0, "Считано от \002d:Declaration:InsuranceTerminationDate:-1\003 правоотношението/осигуряването на лицето е прекратено."},
  {'L', 15, false, 5, 12, false, false, 0, "8."},
  {'L', 20, false, 0, 12, false, false, 0, "Считано от \002d:Declaration:InsuranceStopDate:-1\003 осигуряването на лицето е прекъснато."},
  {'L', 15, false, 5, 12, false, false, 0, "9."},
  {'B', 20, false, 0, 12, false, false, 175, "Дневно работно време в часове по правоотношението на лицето за месеца, през който е"},
  {'L', 20, false, 5, 12, false, false, 0, "началото на отпуска - \002t:Declaration:LegalWorkHours:20\003 часа."},
  {'L', 13, false, 5, 12, false, false, 0, "10."},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е изписано от лечебното заведение на \002d:Declaration:DateChildOutOfHospital:-1\003 - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за случаите, в които обезщетението се изплаща на основание чл. 50, ал. 6 от Кодекса за социално осигуряване (КСО) на баща."},
  {'L', 13, false, 5, 12, false, false, 0, "11."},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е предадено за осиновяване на \002d:Declaration:ChildDateAdoption:-1\003 - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за случаите, в които обезщетението се изплаща на основание чл. 53, чл. 53в, ал. 1, 2 и 3, чл. 53г и чл. 54 от КСО."},
  {'I', 13, false, 5, 12, false, false, 20, "12. Датата на влизането в сила на съдебното решение за осиновяване е \002d:Declaration:ChildDateAdoptionCourt:-1\003 – отнася се за обезщетенията по чл. 53, чл. 53в, ал. 1, 2 и 3, чл. 53г и чл. 54 от КСО"},
  {'L', 13, false, 5, 12, false, false, 0, "13. Работни дни или работни часове през периода на отпуска по чл. 50, ал. 6 или чл. 53в, ал. 2"},
  {'L', 20, false, 5, 12, false, false, 0, "от КСО с право на парично обезщетение."},
};

const TPrintRow kApp10Items14To16[] = {
  {'L', 13, false, 5, 12, false, false, 0, "14."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagOtherCircumstances:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Други обстоятелства считано от \002d:Declaration:DateOtherCircumstances:-1\003: "},
  {'W', 0, true, 0, 12, false, false, 0, "\002t:Declaration:OtherCircumstances:50\003"},
  {'L', 13, false, 5, 12, false, false, 0, "15."},
  {'L', 20, false, 0, 12, false, false, 0, "Входящ номер и дата на представяне на заявление-декларацията на осигурителя"},
  {'L', 20, false, 5, 12, false, false, 0, "№ \002t:Declaration:NumberInEmployerRegistry:20\003 от \002d:Declaration:DateInEmployerRegistry:-1\003"},
  {'L', 9.5, false, 5, 12, false, false, 0, "* 16."},
  {'L', 20, false, 0, 12, false, false, 0, "Личната платежна сметка на лицето за изплащане на паричното обезщетение е:"},
  {'L', 20, false, 5, 12, false, false, 0, "IBAN \002t:Declaration,Bank:IBAN:50\003"},
  {'L', 20, false, 5, 12, false, false, 0, "* Точка 16 се попълва само при първото представяне на удостоверение, приложение № 10."},
};

const TPrintRow kApp10Changes[] = {
  {'L', 15, false, 10, 12, true, false, 0, "II. Удостоверявам следните промени в обстоятелствата:"},
  {'L', 15, false, 10, 12, false, false, 0, "1."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:ChildFlagAlive:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е починало на \002d:DeclarationChanges:ChildDeathDate:-1\003 - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 5, чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53в, ал.1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г; чл. 53 и чл. 54 от КСО."},
  {'L', 20, false, 10, 12, false, false, 0, "Считано от \002d:DeclarationChanges:TerminationDateFromDeclaration:-1\003:"},
  {'L', 15, false, 5, 12, false, false, 0, "2."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagAdopted:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е дадено за осиновяване – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53 и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от Закона за закрила на детето (ЗЗД)."},
  {'L', 15, false, 5, 12, false, false, 0, "3."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagKindergardenFull:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е настанено в детско заведение на пълна държавна издръжка – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 15, false, 5, 12, false, false, 0, "4."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagKindergarden:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е настанено в детско заведение, включително детска ясла – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетението по чл. 53 от КСО."},
  {'L', 15, false, 5, 12, false, false, 0, "5."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagKindergardenSchool:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето посещава детско заведение, включително детска ясла или учебно заведение –"},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетението по чл. 53в, ал.1; чл. 53в, ал. 3 от КСО."},
  {'L', 15, false, 5, 12, false, false, 0, "6."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildAdoptionStopped:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Осиновяването е прекратено от съда - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 15, false, 5, 12, false, false, 0, "7."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagStepFamilyNot:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е настанено за отглеждане в семейство на роднини или близки или в приемно"},
  {'L', 20, false, 5, 12, false, false, 0, "семейство по реда на чл. 26 от Закона за закрила на детето - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал.1;  чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за лицата, при които е настанено дете по този ред."},
  {'L', 15, false, 5, 12, false, false, 0, "8."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagMotherhood:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето се отглежда от лице, включено в програми за подкрепа на майчинството - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал.1 ; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал.1; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 15, false, 5, 12, false, false, 0, "9."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagMissingParentsRights:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Лицето е лишено от родителски права - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД, за баба, дядо и настойник."},
  {'L', 13, false, 5, 12, false, false, 0, "10."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagRestrictedParentsRights:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Родителските права на лицето са ограничени - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД, за баба, дядо и настойник."},
  {'L', 13, false, 5, 12, false, false, 0, "11."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:FlagEmployedDuringLeaveEnd:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Правоотношението/осигуряването на лицето е прекратено - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 5, чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "12."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:FlagEmployedDuringLeaveStart:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Лицето е започнало упражняване на трудова дейност, за която подлежи на задължително"},
  {'L', 20, false, 5, 12, false, false, 0, "осигуряване по чл. 4 от КСО за общо заболяване и майчинство - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6; чл. 50, ал. 7; чл. 53в, ал. 1; чл. 53в, ал. 2 и чл. 53в, ал. 3 от КСО, които се изплащат на основание чл. 52 от КСО след прекратяване на осигуряването."},
  {'L', 13, false, 5, 12, false, false, 0, "13."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagAgreement1:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Лицето е дало съгласие отпускът за бременност и раждане да се ползва от някое от лицата по чл. 163, ал. 10 или ал. 12 от КТ (баща, баба или дядо или съпруг на лице, при което е настанено детето по реда на чл. 26 от ЗЗД) - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1, чл. 50, ал. 5 и чл. 50а от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "14."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagAgreement2:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Лицето е дало съгласие отпускът при осиновяване на дете до 5-годишна възраст да се ползва от някое от лицата по чл. 164б, ал. 2, изречение второ, ал. 3 и ал. 5, изречение второ от КТ (осиновител на дете до 5-годишна възраст, баба или дядо) - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 53в, ал. 1 и чл. 53г от КСО ."},
  {'L', 13, false, 5, 12, false, false, 0, "15."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagToOthersAgreementDuringLeave:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Лицето е дало съгласие детето му да се отглежда от някое от лицата по чл. 164, ал. 3 от КТ (баща/осиновител, баба или дядо) - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 53 и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "16."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagParentInsured:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Правоотношението/осигуряването на майката/осиновителката/лицето, при което е настанено детето по реда на чл. 26 от ЗЗД е прекратено - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 7, чл. 53 и чл. 53в, ал. 3 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "17."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagStepParent:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Настойничеството е прекратено от кмета на общината или от определеното от него длъжностно лице – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50а, чл. 53, чл. 53в, ал. 1, чл. 53г и чл. 54 от КСО. "},
  {'L', 13, false, 5, 12, false, false, 0, "18."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagStepFamily:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Настаняването на детето по реда на чл. 26 от ЗЗД e прекратено съгласно съдебно решение/заповед на директора на дирекция “Социално подпомагане” - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетението по чл. 50, ал. 5; чл. 50, ал. 7 и чл. 53 от КСО за лицата, при които е настанено дете по този ред."},
  {'L', 13, false, 5, 12, false, false, 0, "19."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagForMarritalStatus:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Бракът с майката на детето е прекратен - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетението по чл. 50, ал. 6 и чл. 53в, ал. 2 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "20."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagFather:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Бащата на детето не живее в едно домакинство с майката на детето - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетението по чл. 50, ал. 6 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "21."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagLeaveForChild:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Отпускът на лицето на основание \002a:DeclarationChanges:A2LeavePermissionReason:20\003 от КТ е прекратен - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6; чл. 50, ал. 7; чл. 53; чл. 53в, ал. 1, чл. 53в, ал. 2, чл. 53в, ал. 3 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "22."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagLeaveForChildWork:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Лицето ползва отпуск по чл. \002R:DeclarationChanges:A2LeavePermissionReasonWork:20\003 от КТ  - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50а; чл. 53г и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "23."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagOtherCircumstances:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Други обстоятелства: "},
  {'W', 0, true, 0, 12, false, false, 0, "\002t:DeclarationChanges:A2OtherCircumstances:50\003"},
  {'L', 13, false, 5, 12, false, false, 0, "24."},
  {'L', 20, false, 0, 12, false, false, 0, "Входящ номер и дата на представяне на осигурителя на заявление-декларацията с данни"},
  {'L', 20, false, 5, 12, false, false, 0, "за промяна на обстоятелствата, свързани с изплащане на паричното обезщетение - "},
  {'L', 20, false, 5, 12, false, false, 0, "№ \002t:DeclarationChanges:A2NumberInEmployerRegistry:20\003 от \002d:DeclarationChanges:A2DateInEmployerRegistry:-1\003"},
  {'L', 13, false, 5, 12, false, false, 0, "25."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges,Bank:BankAccountChanged:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Личната платежна сметка на лицето за изплащане на паричното обезщетение е променена,"},
  {'L', 20, false, 5, 12, false, false, 0, "както следва:"},
  {'L', 20, false, 5, 12, false, false, 0, "IBAN \002t:DeclarationChanges,Bank:IBAN:50\003"},
  {'L', 20, false, 10, 12, false, true, 0, "Забележка. "},
  {'L', 0, true, 0, 12, false, false, 0, "Отбелязва се декларираното обстоятелство. Там, където е необходимо, се"},
  {'L', 15, false, 5, 12, false, false, 0, "попълват съответните данни."},
};

const TPrintRow kApp10Closing[] = {
  {'L', 20, false, 10, 12, true, false, 0, "ИЗВЕСТНО МИ Е, ЧЕ:"},
  {'B', 20, false, 5, 12, false, false, 175, "В срок 3 работни дни от представяне от лицето на ново заявление-декларация с данни за"},
  {'B', 15, false, 5, 12, false, false, 180, "промяна в обстоятелствата, свързани с изплащането на паричното обезщетение, както и при"},
  {'B', 15, false, 5, 12, false, false, 180, "промяна в ползването/прекратяването на законоустановения отпуск и/или прекратяване на"},
  {'B', 15, false, 5, 12, false, false, 180, "правоотношението/осигуряването на лицето, се задължавам да подам ново удостоверение. При"},
  {'B', 15, false, 5, 12, false, false, 180, "неизпълнение на това задължение нося административнонаказателна отговорност по реда на"},
  {'L', 15, false, 5, 12, false, false, 0, "чл. 349 от КСО."},
  {'B', 20, false, 5, 12, false, false, 175, "За деклариране на неверни данни нося наказателна отговорност по чл. 313 от"},
  {'L', 15, false, 5, 12, false, false, 0, "Наказателния кодекс."},
  {'L', 20, false, 10, 12, false, false, 0, "Дата \002d:Cert:CertDate:-1\003"},
  {'C', 145, false, 0, 12, false, false, 0, "\002t:BaseData,RepresentativeInfo:FirstName:20\003 \002t:BaseData,RepresentativeInfo:SurName:20\003 \002t:BaseData,RepresentativeInfo:LastName:20\003, \002t:BaseData,RepresentativeInfo:JobPosition:20\003"},
  {'L', 20, false, 5, 12, false, false, 0, "гр. (с.): \002t:BaseData,RepresentativeInfo:City:-1\003"},
  {'C', 145, false, -1, 8, false, true, 0, "(име, фамилия, длъжност и подпис)"},
};

const TPrintRow kApp11Heading[] = {
  {'C', 105, false, 0, 12, true, false, 0, "УДОСТОВЕРЕНИЕ"},
  {'L', 15, false, 10, 12, false, false, 0, "от \002t:BaseData,InsuredInfo:FirstName:30\003 \002t:BaseData,InsuredInfo:SurName:30\003 \002t:BaseData,InsuredInfo:LastName:30\003"},
  {'L', 25, false, 4, 8, false, true, 0, "(име, презиме и фамилия на самоосигуряващото се лице)"},
  {'L', 15, false, 5, 12, false, false, 0, "\002E:BaseData,InsuredInfo:FlagEGN:1\003 \002t:BaseData,InsuredInfo:EGN:20\003"},
  {'L', 15, false, 10, 12, false, false, 0, "адрес за кореспонденция "},
  {'W', 0, true, 0, 12, false, false, 0, "\002A:BaseData,InsuredInfo::-1\003"},
  {'L', 60, false, 4, 8, false, true, 0, "(град/село, ПК, община, област, улица, №, ж.к., бл., ет., ап.)"},
  {'L', 15, false, 10, 12, false, false, 0, "телефон \002t:BaseData,InsuredInfo:Phone:20\003, мобилен телефон \002t:BaseData,InsuredInfo:CellPhone:20\003"},
  {'L', 15, false, 10, 12, false, false, 0, "електронен адрес \002t:BaseData,InsuredInfo:Email:50\003"},
  {'W', 15, false, 10, 12, false, false, 0, "осигурен като самоосигуряващо се лице \002v:BaseData,InsuredInfo:SelfEmplActivity:70\003"},
  {'L', 20, false, 4, 8, false, true, 0, "(посочва се дейността като самоосигуряващо се лице – регистриран като: упражняващ свободна професия, занаятчийска дейност;"},
  {'L', 20, false, 4, 8, false, true, 0, "едноличен търговец; собственик на търговско дружество; съдружник в търговско дружество; физическо лице – член на"},
  {'L', 20, false, 4, 8, false, true, 0, "неперсонифицирано дружество; регистриран земеделски стопанин; тютюнопроизводител; лице по чл. 4, ал. 9 от КСО)"},
  {'L', 15, false, 5, 12, false, false, 0, "чрез \002t:HeadInfo:CompName:100\003 ЕИК \002t:HeadInfo:Bulstat:30\003"},
  {'L', 25, false, 4, 8, false, true, 0, "(наименование на дружеството)"},
  {'W', 25, false, 10, 12, false, false, 0, "Моля, в качеството ми на \002c:BaseData,InsuredInfo:RequestEGNType:50\003,"},
  {'W', 67, false, 4, 8, false, true, 0, "(майка/баща/баба/дядо/лице, при което е настанено детето по реда на чл. 26 от ЗЗД/съпруг на лице, при което е настанено детето по реда на чл. 26 от ЗЗД/настойник/осиновител/ка на дете до 5-годишна възраст/осиновител, който сам е осиновил дете до 5-годишна възраст)"},
  {'W', 15, false, 10, 12, false, false, 0, "да ми бъде изплащано парично обезщетение за \002n:BaseData:TypeOfBenefit:70\003,"},
  {'W', 50, false, 4, 8, false, true, 0, "(бременност и раждане за остатъка до 410 дни по чл. 50, ал. 1 от КСО/бременност и раждане за остатъка до 410 дни по чл. 50, ал. 5 от КСО/при неизползване на отпуск за бременност и раждане за остатъка до 410 дни по чл. 50а от КСО/раждане на дете по чл. 50, ал. 6 от КСО и при осиновяване на дете до 5-годишна възраст по чл. 53в, ал. 2 от КСО до 15 дни/раждане на дете по чл. 50, ал. 7 от КСО след навършване на 6 месечна възраст на детето за остатъка до 410 дни/осиновяване на дете до 5- годишна възраст за срок до 365 дни по чл. 53в, ал. 1 от КСО/при неизползване на отпуск при осиновяване на дете до 5-годишна възраст за срок до 365 дни по чл. 53г от КСО/осиновяване на дете до 5-годишна възраст по чл. 53в, ал. 3 от КСО след изтичане на 6 месеца от деня на предаване на детето за осиновяване за остатъка до 365 дни/отглеждане на дете до 2-годишна възраст по чл. 53 от КСО/при неизползване на отпуск за отглеждане на дете до 2-годишна възраст по чл. 54 от КСО),"},
  {'L', 15, false, 5, 12, false, false, 0, "считано от \002d:BaseData:DateFromRequest:-1\003"},
};

const TPrintRow kApp11Child[] = {
  {'L', 15, false, 10, 12, false, false, 0, "за дете \002t:@child:FirstName:20\003 \002t:@child:SurName:20\003 \002t:@child:LastName:20\003, родено на \002d:@child:BirthDate:-1\003"},
  {'L', 30, false, 4, 8, false, true, 0, "(име, презиме и фамилия на детето)"},
  {'X', 15, false, 5, 12, false, false, 0, ""},
  {'L', 15, false, 10, 10, false, true, 0, "Когато детето няма ЕГН: Удостоверение за раждане № \002t:@child:BirthDocNumber:30\003/ \002d:@child:BirthDocDate:-1\003"},
  {'W', 15, false, 5, 10, false, true, 0, "Майка/осиновителка \002t:@child:MFirstName:20\003 \002t:@child:MSurName:20\003 \002t:@child:MLastName:20\003 \002P:@child:MFlagEGN:-1\003\002t:@child:MEGN:20\003"},
  {'L', 30, false, 4, 8, false, true, 0, "(име, презиме и фамилия по удостоверението за раждане на детето)"},
  {'W', 15, false, 5, 10, false, true, 0, "Баща/осиновител \002t:@child:FFirstName:20\003 \002t:@child:FSurName:20\003 \002t:@child:FLastName:20\003 \002P:@child:FFlagEGN:-1\003\002t:@child:FEGN:20\003"},
  {'L', 30, false, 4, 8, false, true, 0, "(име, презиме и фамилия по удостоверението за раждане на детето)"},
};

const TPrintRow kApp11AfterChildren[] = {
  {'L', 18, false, 10, 12, false, false, 0, "Децата са близнаци, \002t:BaseData,Children:TwinsCount:20\003 на брой."},
  {'K', 12, false, 0, 0, false, false, 0, "t:BaseData,Children:FlagTwins:-1"},
  {'L', 15, false, 10, 12, false, true, 0, "Забележка. "},
  {'L', 0, true, 0, 12, false, false, 0, "Когато децата са близнаци, данните се попълват за всяко дете."},
};

const TPrintRow kApp11Section1[] = {
  {'L', 15, false, 10, 12, true, false, 0, "І. Удостоверявам следните обстоятелства:"},
  {'L', 15, false, 10, 12, false, false, 0, "1."},
  {'B', 20, false, 0, 12, false, false, 175, "Към датата, от която искам да ми бъде изплащано обезщетението, съм осигурен/а за общо"},
  {'L', 20, false, 5, 12, false, false, 0, "заболяване и майчинство – "},
  {'Y', 0, true, 0, 12, false, false, 0, "да/не\001t:Declaration:SelfEmplRiskInsurance:-1\0010"},
  {'L', 0, true, 0, 12, false, false, 0, " като самоосигуряващо се лице с "},
  {'O', 0, true, 0, 12, false, false, 0, "безсрочна/срочна\001t:Declaration:SelfEmploymentType:-1\0012"},
  {'L', 20, false, 5, 12, false, false, 0, "регистрация до \002d:Declaration:SelfEmploymentDateExpire:-1\003"},
  {'L', 15, false, 5, 12, false, false, 0, "2."},
  {'L', 20, false, 0, 12, false, false, 0, "Към датата, от която искам да ми бъде изплащано обезщетението, "},
  {'Y', 0, true, 0, 12, false, false, 0, "имам/нямам\001t:Declaration:SelfEmplInsuranceForRiskOZM:-1\0010"},
  {'L', 0, true, 0, 12, false, false, 0, " 12 месеца"},
  {'L', 20, false, 5, 12, false, false, 0, "осигурителен стаж като осигурен/а за общо заболяване и майчинство."},
  {'L', 20, false, 5, 12, false, false, 0, "На \002d:Declaration:SelfEmplDateOfAchieving:-1\003 придобивам изискуемия осигурителен стаж."},
  {'L', 20, false, 4, 8, false, true, 0, "(данните се попълват, когато осигурителният стаж се придобива през периода, за който се иска изплащане на обезщетение)"},
  {'L', 15, false, 5, 12, false, false, 0, "3."},
  {'B', 20, false, 0, 12, false, false, 175, "Код за вид осигурен съгласно декларация - образец № 1 “Данни за осигуреното лице” - \002t:Declaration:TypeOfIsured:20\003"},
  {'L', 185, false, 4, 8, false, true, 0, "(12; 13; 96)"},
  {'L', 15, false, 5, 12, false, false, 0, "4."},
  {'L', 20, false, 0, 12, false, false, 0, "Считано от \002d:Declaration:InsuranceDateTermination:-1\003 осигуряването ми е "},
  {'O', 0, true, 0, 12, false, false, 0, "прекъснато/прекратено\001t:Declaration:InsuranceTermination:-1\0012"},
  {'L', 0, true, 0, 12, false, false, 0, " - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал.1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО."},
  {'L', 15, false, 5, 12, false, false, 0, "5."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:ChildFlagAlive:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е живо – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; ; чл. 50, ал. 5; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал.1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО."},
  {'L', 15, false, 5, 12, false, false, 0, "6."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:ChildFlagAdopted:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето не е дадено за осиновяване – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53 и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 15, false, 5, 12, false, false, 0, "7."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:ChildFlagKindergardenFull:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето не е настанено в детско заведение на пълна държавна издръжка – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53в, ал.1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 15, false, 5, 12, false, false, 0, "8."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:ChildFlagKindergarden:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето не е настанено в детско заведение, включително детска ясла – "},
  {'L', 0, true, 0, 11, false, true, 0, "отнася се само за"},
  {'L', 20, false, 5, 11, false, true, 0, "обезщетението по чл. 53 от КСО."},
  {'L', 15, false, 5, 12, false, false, 0, "9."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:ChildFlagKindergardenSchool:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Детето не посещава детско заведение, включително детска ясла или учебно заведение – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се само за обезщетенията по чл. 53в, ал. 1 и чл. 53в, ал. 3 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "10."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:ChildAdoptionStopped:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Осиновяването не е прекратено от съда - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 53;чл. 53в, ал.1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 13, false, 5, 12, false, false, 0, "11."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:ChildFlagStepFamilyNot:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Детето не е настанено за отглеждане в семейство на роднини или близки или в приемно семейство по реда на чл. 26 от Закона за закрила на детето - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за лицата, при които е настанено дете по този ред."},
  {'L', 13, false, 5, 12, false, false, 0, "12."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:ChildFlagMotherhood:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Детето не се отглежда от лице, включено в програми за подкрепа на майчинството - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 13, false, 5, 12, false, false, 0, "13."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagMissingParentsRights:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Не съм лишен/а от родителски права - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД, за баба, дядо и настойник."},
  {'L', 13, false, 5, 12, false, false, 0, "14."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagRestrictedParentsRights:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Родителските ми права не са ограничени - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 7; чл. 50а; чл. 53;чл. 53в, ал. 1; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД, за баба, дядо и настойник."},
  {'L', 13, false, 5, 12, false, false, 0, "15."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagEmployedDuringLeave:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "През периода на \002n:Declaration:TypeOfBenefit16:70\003"},
  {'W', 22, false, 4, 11, false, true, 0, "(бременност и раждане за остатъка до 410 дни по чл. 50, ал. 1 от КСО/бременност и раждане за остатъка до 410 дни по чл. 50, ал. 5 от КСО /раждане на дете по чл. 50, ал. 6 от КСО/при осиновяване на дете до 5-годишна възраст по чл. 53в, ал. 2 от КСО до 15 дни/раждане на дете по чл. 50, ал. 7 от КСО след навършване на 6 месечна възраст на детето за остатъка до 410 дни/осиновяване на дете до 5- годишна възраст за срок до 365 дни по чл. 53в, ал. 1 от КСО/осиновяване на дете до 5-годишна възраст по чл. 53в, ал. 3 от КСО след изтичане на 6 месеца от деня на предаване на детето за осиновяване за остатъка до 365 дни/отглеждане на дете до 2-годишна възраст по чл. 53 от КСО)"},
  {'L', 20, false, 5, 12, false, false, 0, "не продължавам да упражнявам трудова дейност като самоосигуряващо се лице."},
  {'L', 13, false, 5, 12, false, false, 0, "16."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagEmployedDuringLeave50a:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "През периода на бременност и раждане/осиновяване на дете до 5-годишна възраст/отглеждане на дете до 2-годишна възраст продължавам да упражнявам трудова дейност като самоосигуряващо се лице, осигурено за общо заболяване и майчинство – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50а, чл. 53г и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "17."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagAgreement1:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Не съм дал/а съгласие отпускът за бременност и раждане да се ползва от някое от лицата по чл.  163, ал. 10 или ал. 12 от КТ (баща, баба или дядо или съпруг на лице, при което е настанено детето по реда на чл. 26 от ЗЗД) - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1, чл. 50, ал. 5 и чл. 50а от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "18."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagAgreement53:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Не съм дал/а съгласие отпускът при осиновяване на дете до 5-годишна възраст да се ползва от някое от лицата по чл. 164б, ал. 2, изречение второ, ал. 3 или ал. 5, изречение второ от КТ (осиновител на дете до 5-годишна възраст, баба или дядо) - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 53в, ал. 1 и чл. 53г от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "19."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagToOthersAgreementDuringLeave:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Не съм дал/а съгласие детето ми да се отглежда от някое от лицата по чл. 164, ал. 3 от КТ (баща/осиновител, баба или дядо) - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 53 и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "20."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagParentInsured:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Правоотношението/осигуряването на майката/осиновителката/лицето, при което е настанено детето по реда на чл. 26 от ЗЗД не е прекратено - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 7, чл. 53 и чл. 53в, ал. 3 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "21."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagStepParent:-1"},
  {'B', 20, false, 0, 12, false, false, 170, "Назначен/а съм за настойник съгласно акт на кмета на общината или на определено от"},
  {'L', 20, false, 5, 12, false, false, 0, "него длъжностно лице за периода от \002d:Declaration:StepParentStartDate:-1\003 до \002d:Declaration:StepParentEndDate:-1\003 - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50а; чл. 53, чл. 53в, ал. 1, чл. 53г и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "22."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:MotherLKKProtokol:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "През периода от \002d:Declaration:CareInabilityStartDate:-1\003 до \002d:Declaration:CareInabilityEndDate:-1\003 майката/осиновителката на детето не може да се грижи за него поради тежко заболяване съгласно протокол на ЛКК - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 53 и чл. 53в, ал. 1 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "23."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagDeathParent:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Майката/осиновителката е починала на \002d:Declaration:DeathDateMother:-1\003 и/или бащата/осиновителят на детето е починал на \002d:Declaration:DeathDateFather:-1\003, съгласно препис-извлечение от акта/актовете за смърт - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 53; чл. 53в, ал. 1 и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "24."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:ChildAdoption_Court:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Датата на влизане в сила на съдебното решение за осиновяване е \002d:Declaration:ChildDateAdoption_Court:-1\003 - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 53; чл. 53в, ал. 1, 2 и 3, чл. 53г и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "25."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:ChildAdoption:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Датата на предаване на детето за осиновяване, съгласно издадения акт е \002d:Declaration:ChildDateAdoption:-1\003 - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 53;чл. 53в, ал. 1, 2 и 3, чл. 53г и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "26."},
  {'L', 20, false, 0, 12, false, false, 0, "Съгласно "},
  {'O', 0, true, 0, 12, false, false, 0, "съдебно решение/заповед на директора на дирекция “Социално подпомагане”\001t:Declaration:ChildFlagStepFamily:-1\001-1\001minus"},
  {'L', 0, true, 0, 12, false, false, 0, ","},
  {'B', 20, false, 5, 12, false, false, 170, "детето е настанено по реда на чл. 26 от Закона за закрила на детето за периода от \002d:Declaration:ChildDateStepFamily:-1\003"},
  {'L', 20, false, 5, 12, false, false, 0, "до \002d:Declaration:ChildDateStepFamilyEnd:-1\003 - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетението по чл. 50, ал. 5; чл. 50, ал. 7 и чл. 53 от КСО за лицата, при които е настанено дете по този ред. "},
  {'L', 13, false, 5, 12, false, false, 0, "27."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:ChildOutOfHospital:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е изписано от лечебното заведение на \002d:Declaration:DateChildOutOfHospital:-1\003 - "},
  {'B', 0, true, 0, 11, false, true, 61, "отнася се за обезщетението по"},
  {'L', 20, false, 5, 11, false, true, 0, "чл. 50, ал. 6 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "28."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagForMarritalStatus:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "С майката/ осиновителката на детето се намирам в брак - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за случаите, в които обезщетението се изплаща на основание чл. 50, ал. 6 и чл. 53в, ал. 2 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "29."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagFather:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Живея в едно домакинство с майката и съм припознал детето - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за случаите, в които обезщетението се изплаща на основание чл. 50, ал. 6 от КСО. "},
  {'L', 13, false, 5, 12, false, false, 0, "30."},
  {'K', 8, false, 0, 0, false, false, 0, "t:Declaration:FlagOtherCircumstances:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Други обстоятелства считано от \002d:Declaration:DateOtherCircumstances:-1\003: "},
  {'W', 0, true, 0, 12, false, false, 0, "\002t:Declaration:OtherCircumstances:50\003"},
  {'L', 9.5, false, 5, 12, false, false, 0, "* 31."},
  {'L', 20, false, 0, 12, false, false, 0, "Личната ми платежна сметка за изплащане на паричното обезщетение е:"},
  {'L', 20, false, 5, 12, false, false, 0, "IBAN \002t:Declaration,Bank:IBAN:50\003"},
  {'L', 20, false, 5, 12, false, false, 0, "* Точка 31 се попълва само при първото представяне на удостоверение, приложение № 11."},
};

const TPrintRow kApp11Changes[] = {
  {'L', 15, false, 10, 12, true, false, 0, "II. Удостоверявам следните промени в обстоятелствата:"},
  {'L', 15, false, 10, 12, false, false, 0, "1."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:ChildFlagAlive:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е починало на \002d:DeclarationChanges:ChildDeathDate:-1\003 – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО."},
  {'L', 20, false, 10, 12, false, false, 0, "Считано от \002d:DeclarationChanges:TerminationDateFromDeclaration:-1\003:"},
  {'L', 15, false, 5, 12, false, false, 0, "2."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagAdopted:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е дадено за осиновяване – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53 и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 15, false, 5, 12, false, false, 0, "3."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagKindergardenFull:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е настанено в детско заведение на пълна държавна издръжка – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 15, false, 5, 12, false, false, 0, "4."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagKindergarden:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е настанено в детско заведение, включително детска ясла – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се само за обезщетенията по чл. 53 от КСО."},
  {'L', 15, false, 5, 12, false, false, 0, "5."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagKindergardenSchool:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето посещава детско заведение, включително детска ясла или учебно заведение – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се само за обезщетенията по чл. 53в, ал. 1 и чл. 53в, ал. 3 от КСО."},
  {'L', 15, false, 5, 12, false, false, 0, "6."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildAdoptionStopped:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Осиновяването е прекратено от съда - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД. "},
  {'L', 15, false, 5, 12, false, false, 0, "7."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagStepFamilyNot:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето е настанено за отглеждане в семейство на роднини или близки или в приемно"},
  {'L', 20, false, 5, 12, false, false, 0, "семейство по реда на чл. 26 от Закона за закрила на детето - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за лицата, при които е настанено дете по този ред."},
  {'L', 15, false, 5, 12, false, false, 0, "8."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2ChildFlagMotherhood:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Детето се отглежда от лице, включено в програми за подкрепа на майчинството - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД."},
  {'L', 15, false, 5, 12, false, false, 0, "9."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagMissingParentsRights:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Лишен/а съм от родителски права - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1;чл. 50, ал. 7; чл. 50а; чл. 53;чл. 53в, ал. 1; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД, за баба, дядо и настойник."},
  {'L', 13, false, 5, 12, false, false, 0, "10."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagRestrictedParentsRights:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Родителските ми права са ограничени - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 7; чл. 50а; чл. 53; чл. 53в, ал. 1; чл. 53в, ал. 3; чл. 53г  и чл. 54 от КСО. Не се отнася за случаите, в които обезщетението се изплаща на лице, при което е настанено дете по реда на чл. 26 от ЗЗД, за баба, дядо и настойник."},
  {'L', 13, false, 5, 12, false, false, 0, "11."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagEmployedDuringLeave:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "През периода на \002n:DeclarationChanges:A2TypeOfBenefit16:70\003"},
  {'W', 22, false, 4, 11, false, true, 0, "(бременност и раждане за остатъка до 410 дни по чл. 50, ал. 1 от КСО/бременност и раждане за остатъка до 410 дни по чл. 50, ал. 5 от КСО /раждане на дете по чл. 50, ал. 6 и при осиновяване на дете до 5-годишна възраст по чл. 53в, ал. 2 от КСО до 15 дни/раждане на дете по чл. 50, ал. 7 от КСО след навършване на 6 месечна възраст на детето за остатъка до 410 дни/ отглеждане на дете до 2-годишна възраст по чл. 53 от КСО/осиновяване на дете до 5-годишна възраст за срок до 365 дни по 53в, ал. 1 от КСО/осиновяване на дете до 5-годишна възраст по чл. 53в, ал. 3 от КСО след изтичане на 6 месеца от деня на предаване на детето за осиновяване за остатъка до 365 дни/)"},
  {'W', 20, false, 5, 12, false, false, 0, "продължавам да упражнявам трудова дейност като самоосигуряващо се лице, осигурено и за общо заболяване и майчинство."},
  {'L', 13, false, 5, 12, false, false, 0, "12."},
  {'O', 0, true, 0, 12, false, false, 0, "Прекъснал(а)/прекратил(а)\001t:DeclarationChanges:FlagEmployedDuringLeaveEnd:-1\001-1\001minus"},
  {'L', 0, true, 0, 12, false, false, 0, " съм упражняването на трудова дейност като самоосигуряващо се"},
  {'L', 20, false, 5, 12, false, false, 0, "лице по чл. 4, ал. 3 от КСО - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а ; чл. 53;чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "13."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:FlagInsuranceChange:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Променил/а съм вида на осигуряването си в осигуряване само за инвалидност поради общо заболяване, старост и смърт - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6; чл. 50, ал. 7; чл. 50а; чл. 53;чл. 53в, ал. 1; чл. 53в, ал. 2; чл. 53в, ал. 3; чл. 53г и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "14."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:FlagEmployedDuringLeaveStart:-1"},
  {'B', 20, false, 0, 12, false, false, 170, "Започнал/а съм упражняване на трудова дейност, за която подлежа на задължително"},
  {'L', 20, false, 5, 12, false, false, 0, "осигуряване за общо заболяване и майчинство по чл. 4 от КСО - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50, ал. 5; чл. 50, ал. 6, чл. 50, ал. 7 и чл. 53в, ал. 1, 2 или 3 от КСО, които се изплащат на основание чл. 52 от КСО след прекратяване на осигуряването."},
  {'L', 13, false, 5, 12, false, false, 0, "15."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagAgreement1:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Дал/а съм съгласие отпускът за бременност и раждане да се ползва от някое от лицата по чл. 163, ал. 10 или ал. 12 от КТ (баща, баба или дядо или съпруг на лице, при което е настанено детето по реда на чл. 26 от ЗЗД) - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1,  ал. 5 и чл. 50а от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "16."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagAgreement53:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Дал/а съм съгласие отпускът при осиновяване на дете до 5-годишна възраст да се ползва от някое от лицата по чл. 164б, ал. 2, изречение второ, ал. 3 или ал. 5, изречение второ от КТ (осиновител на дете до 5-годишна възраст, баба или дядо) - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 53в, ал. 1 и чл. 53г от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "17."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagToOthersAgreementDuringLeave:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Дал/а съм съгласие детето ми да се отглежда от някое от лицата по чл. 164, ал. 3 от КТ (баща/осиновител, баба или дядо) – "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 53 и чл. 54 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "18."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagParentInsured:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Правоотношението/осигуряването на майката/осиновителката/лицето, при което е настанено детето по реда на чл. 26 от ЗЗД е прекратено - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 7, чл. 53 и чл. 53в, ал. 3 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "19."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagStepParent:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Настойничеството ми е прекратено от кмета на общината или от определеното от него длъжностно лице - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетенията по чл. 50, ал. 1; чл. 50а; чл. 53, чл. 53в, ал. 1, чл. 53г и чл. 54 от КСО"},
  {'L', 13, false, 5, 12, false, false, 0, "20."},
  {'B', 20, false, 0, 12, false, false, 170, "Настаняването на детето по реда на чл. 26 от Закона за закрила на детето e прекратено"},
  {'L', 20, false, 5, 12, false, false, 0, "съгласно "},
  {'O', 0, true, 0, 12, false, false, 0, "съдебно решение/заповед на директора на дирекция “Социално подпомагане”\001t:DeclarationChanges:A2ChildFlagStepFamily:-1\001-1\001minus"},
  {'L', 0, true, 0, 12, false, false, 0, " - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за обезщетението по чл. 50, ал. 5; чл. 50, ал. 7 и чл. 53 от КСО за лицата, при които е настанено дете по този ред. "},
  {'L', 13, false, 5, 12, false, false, 0, "21."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagForMarritalStatus:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Бракът с майката/осиновителката на детето ми е прекратен - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за случаите, в които обезщетението се изплаща на основание чл. 50, ал. 6 и чл. 53в, ал. 2 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "22."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagFather:-1"},
  {'L', 20, false, 0, 12, false, false, 0, "Не живея в едно домакинство с майката на детето - "},
  {'I', 0, true, 0, 11, false, true, 20, "отнася се за случаите, в които обезщетението се изплаща на основание чл. 50, ал. 6 от КСО."},
  {'L', 13, false, 5, 12, false, false, 0, "23."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges:A2FlagOtherCircumstances:-1"},
  {'W', 20, false, 0, 12, false, false, 0, "Други обстоятелства :\002t:DeclarationChanges:A2OtherCircumstances:50\003"},
  {'L', 13, false, 5, 12, false, false, 0, "24."},
  {'K', 8, false, 0, 0, false, false, 0, "t:DeclarationChanges,Bank:BankAccountChanged:-1"},
  {'B', 20, false, 0, 12, false, false, 170, "Личната ми платежна сметка за изплащане на паричното обезщетение е променена, както"},
  {'L', 20, false, 5, 12, false, false, 0, "следва:"},
  {'L', 20, false, 5, 12, false, false, 0, "IBAN \002t:DeclarationChanges,Bank:IBAN:50\003"},
  {'L', 20, false, 10, 12, false, true, 0, "Забележка. "},
  {'L', 0, true, 0, 12, false, false, 0, "Отбелязва се декларираното обстоятелство. Там, където е необходимо, се"},
  {'L', 15, false, 5, 12, false, false, 0, "попълват съответните данни."},
};

const TPrintRow kApp11Closing[] = {
  {'L', 20, false, 10, 12, true, false, 0, "ИЗВЕСТНО МИ Е, ЧЕ:"},
  {'B', 20, false, 5, 12, false, false, 175, "В срок 3 работни дни от промяна в декларираните обстоятелства се задължавам да"},
  {'B', 15, false, 5, 12, false, false, 180, "подам ново удостоверение. При неизпълнение на това задължение нося"},
  {'L', 15, false, 5, 12, false, false, 0, "административнонаказателна отговорност по реда на чл. 349 от КСО."},
  {'B', 20, false, 5, 12, false, false, 175, "Съгласно чл. 114, ал. 1 от КСО следва да възстановя неправомерно полученото по моя"},
  {'L', 15, false, 5, 12, false, false, 0, "вина обезщетение заедно с дължимата лихва."},
  {'B', 20, false, 5, 12, false, false, 175, "За деклариране на неверни данни нося наказателна отговорност по чл. 313 от"},
  {'L', 15, false, 5, 12, false, false, 0, "Наказателния кодекс."},
  {'L', 20, false, 10, 12, false, false, 0, "Дата \002d:Cert:CertDate:-1\003"},
  {'C', 145, false, 0, 12, false, false, 0, "\002t:BaseData,RepresentativeInfo:FirstName:20\003 \002t:BaseData,RepresentativeInfo:SurName:20\003 \002t:BaseData,RepresentativeInfo:LastName:20\003, \002t:BaseData,RepresentativeInfo:JobPosition:20\003"},
  {'L', 20, false, 5, 12, false, false, 0, "гр. (с.): \002t:BaseData,RepresentativeInfo:City:-1\003"},
  {'C', 145, false, -1, 8, false, true, 0, "(име, фамилия и подпис)"},
};


class RowPrinter {
public:
  explicit RowPrinter(TQuillonPrint& job) : job_(job) {}

  void setChild(const QorXmlNode* child) { child_ = child; }

  template <std::size_t N>
  void run(const TPrintRow (&rows)[N])
  {
    for (std::size_t i = 0; i < N; ++i) {
      if (!isItemNumber(rows[i])) {
        draw(rows[i]);
        continue;
      }
      // The row that goes on with the number's line, check boxes aside.
      const TPrintRow* next = nullptr;
      for (std::size_t j = i + 1; j < N && rows[j].dy == 0 && !next; ++j) {
        if (rows[j].how != 'K')
          next = &rows[j];
      }
      drawItemNumber(rows[i], next);
    }
  }

private:
  // A row that prints only an item number: "9.", "10.", "* 3.".
  static bool isItemNumber(const TPrintRow& row)
  {
    static const QRegularExpression number(QStringLiteral("^(\\*+ )?\\d+\\.$"));
    return row.how == 'L' && !row.cont && number.match(QString::fromUtf8(row.content)).hasMatch();
  }

  // The text after an item number stands at least a blank after it: a number
  // too wide for its place ("10." where "9." fits) moves left to end a blank
  // before the text, and a text that continues right after it starts a blank on.
  void drawItemNumber(const TPrintRow& row, const TPrintRow* next)
  {
    QorPageCanvas& canvas = job_.canvas();
    const QString number = QString::fromUtf8(row.content);
    QorPageFont font = canvas.font();
    font.size = row.size;
    font.bold = row.bold;
    font.italic = row.italic;
    const double blank = QorPageMetrics::textWidth(font, QStringLiteral(" "));
    double x = row.x;
    if (next && !next->cont)
      x = std::min(x, next->x - blank - QorPageMetrics::textWidth(font, number));
    job_.PrintLeftAt(number, row.size, x, row.dy, row.bold, row.italic);
    if (next && next->cont)
      canvas.setX(canvas.x() + blank);
  }

  QVariant raw(const QString& path, const QString& attr) const
  {
    if (path == QLatin1String("@child"))
      return child_ ? GetValueByXML(child_, attr) : QVariant();
    if (path == QLatin1String("HeadInfo"))
      return job_.head() ? GetValueByXML(job_.head(), attr) : QVariant();
    return job_.GetAppValue(path, attr);
  }

  // A whole number; absent gives the default, any other text stops the drawing naming it.
  static int whole(const QVariant& value, const QString& attr, int defaultValue)
  {
    if (value.isNull())
      return defaultValue;
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (!ok)
      throw EQorException(QStringLiteral("Невалидна стойност „%1“ на %2!").arg(value.toString(), attr));
    return n;
  }

  // "True"/"False" in any case or a number; absent is false.
  static bool flag(const QVariant& value)
  {
    const QString text = value.toString().trimmed();
    if (value.isNull() || text.isEmpty())
      return false;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
      return true;
    bool ok = false;
    const double n = text.toDouble(&ok);
    return ok && n != 0;
  }

  QString value(const QString& token) const
  {
    const QStringList p = token.split(QLatin1Char(':'));
    const QString kind = p.value(0);
    const QString path = p.value(1);
    const QString attr = p.value(2);
    const int count = p.value(3).toInt();
    const auto dots = [count](const QString& text) { return count < 0 ? text : TQuillonPrint::TextOrDots(text, count); };
    if (kind == QLatin1String("t"))
      return dots(raw(path, attr).toString());
    if (kind == QLatin1String("d"))
      return path == QLatin1String("@child") ? TQuillonPrint::GetNodeDate(child_, attr) : job_.GetAppDate(path, attr);
    if (kind == QLatin1String("n"))
      return dots(TQuillonPrint::GetNomName(4, raw(path, attr)));
    if (kind == QLatin1String("c"))
      return dots(TQuillonPrint::GetCapacityName(raw(path, attr)));
    if (kind == QLatin1String("a"))
      return dots(TQuillonPrint::GetLeaveArticle(whole(raw(path, attr), attr, 0)));
    if (kind == QLatin1String("R")) {
      QString article = TQuillonPrint::GetLeaveArticle(whole(raw(path, attr), attr, 0));
      if (article.startsWith(QStringLiteral("чл. ")))
        article = article.mid(4);
      return dots(article);
    }
    if (kind == QLatin1String("v"))
      return dots(TQuillonPrint::GetSelfEmployedKind(whole(raw(path, attr), attr, -1)));
    if (kind == QLatin1String("A"))
      return job_.GetAppAddress(path);
    if (kind == QLatin1String("company"))
      return job_.GetCompanyAddress();
    if (kind == QLatin1String("E")) {
      switch (whole(raw(path, attr), attr, 0)) {
      case 0:
        return QStringLiteral("ЕГН");
      case 2:
        return QStringLiteral("ЛНЧ или служебен номер");
      default:
        return count == 1 ? QStringLiteral("ЕГН/ЛНЧ/служебен номер") : QString();
      }
    }
    if (kind == QLatin1String("P")) {
      switch (whole(raw(path, attr), attr, 0)) {
      case 0:
        return QStringLiteral("ЕГН: ");
      case 2:
        return QStringLiteral("ЛНЧ или СлН: ");
      case 3:
        return QStringLiteral("без идентификатор ");
      default:
        return QStringLiteral("ЕГН/ЛНЧ/служебен номер/без идентификатор ");
      }
    }
    return QString();
  }

  QString text(const QString& content) const
  {
    QString out;
    int pos = 0;
    while (pos < content.size()) {
      const int open = content.indexOf(QChar(2), pos);
      if (open < 0) {
        out += content.mid(pos);
        break;
      }
      out += content.mid(pos, open - pos);
      const int close = content.indexOf(QChar(3), open);
      out += value(content.mid(open + 1, close - open - 1));
      pos = close + 1;
    }
    return out;
  }

  QVariant rawOf(const QString& token) const
  {
    const QStringList p = token.split(QLatin1Char(':'));
    return raw(p.value(1), p.value(2));
  }

  // The child's or a parent's identifier text by its kind; empty for another kind.
  QString identifier(const QString& prefix, const QString& egnLabel, const QString& otherLabel,
                     const QString& without) const
  {
    const QString kindAttr = prefix + QStringLiteral("FlagEGN");
    const QString egn = prefix + QStringLiteral("EGN");
    switch (whole(raw(QStringLiteral("@child"), kindAttr), kindAttr, 0)) {
    case 0:
      return egnLabel + TQuillonPrint::GetNodeText(child_, egn, 20);
    case 2:
      return otherLabel + TQuillonPrint::GetNodeText(child_, egn, 20);
    case 3:
      return without;
    default:
      return QString();
    }
  }

  void draw(const TPrintRow& row)
  {
    QorPageCanvas& canvas = job_.canvas();
    const QString content = QString::fromUtf8(row.content);
    const double x = row.cont ? canvas.x() : row.x;
    switch (row.how) {
    case 'L':
      job_.PrintLeftAt(text(content), row.size, x, row.dy, row.bold, row.italic);
      break;
    case 'C':
      job_.PrintCenterAt(text(content), row.size, x, row.dy, row.bold, row.italic);
      break;
    case 'R':
      job_.PrintRightAt(text(content), row.size, x, row.dy, row.bold, row.italic);
      break;
    case 'B':
      job_.PrintBlockAt(text(content), row.size, x, row.dy, row.extra, row.bold, row.italic);
      break;
    case 'W':
      job_.PrintWrapped(text(content), row.size, x, row.dy, row.bold, row.italic);
      break;
    case 'I':
      job_.PrintWrappedIndent(text(content), row.size, x, row.extra, row.dy, row.bold, row.italic);
      break;
    case 'K':
      job_.PrintCheckBox(flag(rawOf(content)), row.x);
      break;
    case 'Y':
    case 'O': {
      const QStringList p = content.split(QChar(1));
      canvas.setY(canvas.y() + row.dy);
      canvas.setX(x);
      if (row.how == 'Y') {
        job_.PrintYesNo(p.value(0), flag(rawOf(p.value(1))));
        break;
      }
      int selected = whole(rawOf(p.value(1)), p.value(1).section(QLatin1Char(':'), 2, 2), p.value(2).toInt());
      if (p.value(3) == QLatin1String("minus"))
        selected -= 1;
      else if (p.value(3) == QLatin1String("tri"))
        selected = selected == 1 ? 0 : selected == 0 ? 1 : -1;
      job_.PrintChoice(p.value(0), selected);
      break;
    }
    case 'Q': {
      const QStringList p = content.split(QChar(1));
      const QString attr = p.value(1).section(QLatin1Char(':'), 2, 2);
      if (whole(rawOf(p.value(1)), attr, p.value(3).toInt()) == p.value(2).toInt())
        job_.PrintLeftAt(p.value(0), row.size, x, row.dy, row.bold, row.italic);
      break;
    }
    case 'X': {
      const QString line = identifier(QString(), QStringLiteral("с ЕГН: "), QStringLiteral("с ЛНЧ или СлН: "),
                                      QStringLiteral("без идентификатор"));
      if (!line.isEmpty())
        job_.PrintLeftAt(line, row.size, x, row.dy, row.bold, row.italic);
      break;
    }
    case 'Z': {
      const QString line = identifier(content, QStringLiteral(", ЕГН: "), QStringLiteral(", ЛНЧ или СлН: "),
                                      QStringLiteral(", без идентификатор"));
      if (!line.isEmpty())
        job_.PrintLeftAt(line, row.size, x, row.dy, row.bold, row.italic);
      break;
    }
    default:
      break;
    }
  }

  TQuillonPrint& job_;
  const QorXmlNode* child_ = nullptr;
};

// The child elements of the children element at path; one empty block when there are none.
QList<const QorXmlNode*> childBlocks(const TQuillonPrint& job, const QString& path)
{
  QList<const QorXmlNode*> blocks;
  if (const QorXmlNode* children = job.AppNode(path)) {
    for (const QorXmlNode* c : children->childElements())
      blocks << c;
  }
  if (blocks.isEmpty())
    blocks << nullptr;
  return blocks;
}

// The first row element below the path (null when a step is missing).
const QorXmlNode* firstRow(const TQuillonPrint& job, const QString& path)
{
  const QorXmlNode* node = job.AppNode(path);
  return node ? node->firstChildElement() : nullptr;
}

void monthTable(TQuillonPrint& job, const QString& path, int layout)
{
  job.canvas().setY(job.canvas().y() + 10);
  job.PrintWorkDayTable(firstRow(job, path), layout);
}

// A block that does not fit above the page end starts on the next page.
void keepTogether(TQuillonPrint& job, double height)
{
  if (job.canvas().y() + height > 280) {
    job.canvas().setY(281);
    job.CheckPageBreak();
  }
}

void frame(TQuillonPrint& job, double top)
{
  QorPageCanvas& canvas = job.canvas();
  canvas.setBrush(QorPageBrush{Qt::white, Qt::NoBrush});
  canvas.setPen(Qt::black, Qt::SolidLine, 5);
  canvas.rectangle(14, top + 3, 198, canvas.y() + 3);
}

// The head of every application: title, addressee, operation boxes; the
// line position then stands at 60.
void startApplication(TQuillonPrint& job, const QString& title, int operation)
{
  job.StartApplication(title);
  job.PrintAddressee(QStringLiteral("ГР. ") + job.HeadText(QStringLiteral("CompCity"), 0));
  job.PrintOperationBoxes(operation);
  job.canvas().setY(60);
}

} // namespace Internal::ApplicationPagesImpl

void PrintApp9(TQuillonPrint& job)
{
  using namespace Internal::ApplicationPagesImpl;
  const int operation = job.AppInt(QStringLiteral("Cert"), QStringLiteral("CodeOperation"), 0);
  const int sections = job.AppInt(QStringLiteral("Cert"), QStringLiteral("CertFlag"), -1);
  startApplication(job, QStringLiteral("Приложение № 9 към чл. 8, ал. 1 и чл. 11, ал. 1"), operation);
  RowPrinter rows(job);
  rows.run(kApp9Heading);
  rows.run(kApp9Identifier);
  rows.run(kApp9Correspondence);
  if (sections == 0 || sections == 2) {
    rows.run(kApp9Items1To8);
    // Item 9 always starts a page.
    job.canvas().setY(281);
    rows.run(kApp9Item9);
    monthTable(job, QStringLiteral("Declaration,WorkDayHours"), 0);
    rows.run(kApp9Items10And11);
    monthTable(job, QStringLiteral("Declaration,Anketa,MonthList"), 1);
    rows.run(kApp9Item12);
    monthTable(job, QStringLiteral("Declaration,Otp,MonthList"), 2);
    rows.run(kApp9AfterLeaveTable);
    const QList<const QorXmlNode*> blocks = childBlocks(job, QStringLiteral("Declaration,Children"));
    for (int i = 0; i < blocks.size(); ++i) {
      if (i > 0)
        job.canvas().setY(job.canvas().y() + 3);
      keepTogether(job, 47);
      const double top = job.canvas().y();
      rows.setChild(blocks[i]);
      rows.run(kApp9Child);
      frame(job, top);
    }
    rows.setChild(nullptr);
    rows.run(kApp9Items14To26);
  }
  if (sections == 1 || sections == 2) {
    rows.run(kApp9ChangesItems1To3);
    monthTable(job, QStringLiteral("DeclarationChanges,Otp,MonthList"), 2);
    rows.run(kApp9AfterChangesLeaveTable);
    keepTogether(job, 55);
    const double top = job.canvas().y();
    rows.run(kApp9ChangesItems4To12);
    frame(job, top);
    rows.run(kApp9ChangesItems13To16);
  }
  rows.run(kApp9Closing);
  job.PrintPageNumber();
}

void PrintApp10(TQuillonPrint& job)
{
  using namespace Internal::ApplicationPagesImpl;
  const int operation = job.AppInt(QStringLiteral("Cert"), QStringLiteral("CodeOperation"), 0);
  const int sections = job.AppInt(QStringLiteral("Cert"), QStringLiteral("CertFlag"), -1);
  startApplication(job, QStringLiteral("Приложение № 10 към чл. 9"), operation);
  RowPrinter rows(job);
  rows.run(kApp10Heading);
  rows.run(kApp10Applicant);
  for (const QorXmlNode* child : childBlocks(job, QStringLiteral("BaseData,Children"))) {
    rows.setChild(child);
    rows.run(kApp10Child);
  }
  rows.setChild(nullptr);
  rows.run(kApp10AfterChildren);
  if (sections == 0 || sections == 2) {
    rows.run(kApp10Items1To13);
    monthTable(job, QStringLiteral("Declaration,SickLeaveMonths"), 0);
    rows.run(kApp10Items14To16);
  }
  if (sections == 1 || sections == 2)
    rows.run(kApp10Changes);
  rows.run(kApp10Closing);
  job.PrintPageNumber();
}

void PrintApp11(TQuillonPrint& job)
{
  using namespace Internal::ApplicationPagesImpl;
  const int operation = job.AppInt(QStringLiteral("Cert"), QStringLiteral("CodeOperation"), 0);
  const int sections = job.AppInt(QStringLiteral("Cert"), QStringLiteral("CertFlag"), -1);
  startApplication(job, QStringLiteral("Приложение № 11 към чл. 11, ал. 2"), operation);
  RowPrinter rows(job);
  rows.run(kApp11Heading);
  for (const QorXmlNode* child : childBlocks(job, QStringLiteral("BaseData,Children"))) {
    rows.setChild(child);
    rows.run(kApp11Child);
  }
  rows.setChild(nullptr);
  rows.run(kApp11AfterChildren);
  if (sections == 0 || sections == 2)
    rows.run(kApp11Section1);
  if (sections == 1 || sections == 2)
    rows.run(kApp11Changes);
  rows.run(kApp11Closing);
  job.PrintPageNumber();
}
