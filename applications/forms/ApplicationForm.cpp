#include "ApplicationForm.h"

#include "App10And11Documents.h"
#include "App9Document.h"
#include "AppList.h"
#include "AppListModel.h"
#include "ApplicationFiles.h"
#include "ApplicationsBatch.h"
#include "ChoiceNom.h"
#include "DataSetTableModel.h"
#include "DataSource.h"
#include "Nomenclatures.h"
#include "QorDBGrid.h"
#include "UStatusBarSec.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QuillonExports.h"
#include "WorkPeriodMonths.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace Internal::ApplicationFormImpl {

const QDate kNoDate(1900, 1, 1);

QString key(const QString& path, const QString& attr)
{
  return path + QLatin1Char('@') + attr;
}

QStringList itemsOf(const QString& attr)
{
  if (attr == QLatin1String("CodeOperation"))
    return {QStringLiteral("ПРЕДСТАВЯНЕ"), QStringLiteral("КОРЕКЦИЯ"), QStringLiteral("ЗАЛИЧАВАНЕ")};
  if (attr == QLatin1String("CertFlag"))
    return {QStringLiteral("Удостоверени обстоятелства"), QStringLiteral("Удостоверени промени в обстоятелствата"),
            QStringLiteral("Удостоверени обстоятелства и промени в обстоятелствата")};
  if (attr == QLatin1String("EmploymentType") || attr == QLatin1String("SelfEmploymentType"))
    return {QStringLiteral("Безсрочно"), QStringLiteral("Срочно"), QStringLiteral("Не е избрано")};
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
            QStringLiteral("регистриран като упражняващ занаятчийска дейност"), QStringLiteral("едноличен търговец"),
            QStringLiteral("собственик на търговско дружество"), QStringLiteral("съдружник в търговско дружество"),
            QStringLiteral("физическо лице – член на неперсонифицирано дружество"),
            QStringLiteral("регистриран земеделски стопанин"), QStringLiteral("тютюнопроизводител"),
            QStringLiteral("лице по чл. 4, ал. 9 от КСО"),
            QStringLiteral("лице, което се облага по реда на член 26, ал. 7 от ЗДДФЛ")};
  return {};
}

int nomKindOf(const QString& path, const QString& attr)
{
  if (attr == QLatin1String("TypeOfIsured"))
    return nkInsuredKind;
  if (attr == QLatin1String("NumberOfApplication"))
    return nkApplicationNo;
  if (attr == QLatin1String("TypeOfBenefit") || attr.endsWith(QLatin1String("TypeOfBenefit16")))
    return nkBenefitKind;
  if (attr.contains(QLatin1String("LeavePermissionReason")))
    return nkLeaveReason;
  if (attr == QLatin1String("Code") && path.endsWith(QLatin1String("Anketa")))
    return 1;
  if (attr == QLatin1String("BankCountryCode"))
    return 2;
  return 0;
}

QString captionOf(const QString& path, const QString& attr)
{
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
      {QStringLiteral("InsuranceStopDate"), QStringLiteral("Дата, считано от която осигуряването на лицето е прекъснато")},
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
  return captions.value(key(path, attr), captions.value(attr, attr));
}

QString pageOf(const QString& path)
{
  if (path.startsWith(QLatin1String("BaseData")))
    return QStringLiteral("Основни данни");
  if (path.startsWith(QLatin1String("DeclarationChanges")))
    return QStringLiteral("Удостоверени промени в обстоятелствата");
  if (path.startsWith(QLatin1String("Declaration")))
    return QStringLiteral("Удостоверени обстоятелства");
  return QString();
}

} // namespace Internal::ApplicationFormImpl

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
  LoadFromXML(currentXml_.isEmpty() ? baseXml_ : currentXml_);
}

TApplicationForm::~TApplicationForm()
{
  // The grids, their bars and their data sources go before the tables they show.
  for (TQorDBGrid* grid : std::as_const(grids_)) {
    grid->SetDataSource(nullptr);
    delete grid->parentWidget();
  }
  qDeleteAll(sources_);
}

QWidget* TApplicationForm::Edit(const QString& path, const QString& attr) const
{
  return edits_.value(Internal::ApplicationFormImpl::key(path, attr));
}

void TApplicationForm::Build()
{
  using namespace Internal::ApplicationFormImpl;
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
  menu->addAction(QStringLiteral("Проверка на информацията чрез сайт на Dravo"), this, &TApplicationForm::N4Click)
      ->setObjectName(QStringLiteral("N%1").arg(agencyItem + 1));
  settings->setMenu(menu);
  settings->setPopupMode(QToolButton::InstantPopup);
  bar->addWidget(settings);
  bar->addAction(QStringLiteral("Печат на Приложение %1").arg(kind_), this, &TApplicationForm::btnPrintClick)
      ->setObjectName(QStringLiteral("btnPrint"));
  auto* synch = new QPushButton(QStringLiteral("Синхронизация"), bar);
  synch->setObjectName(QStringLiteral("btnSynch"));
  connect(synch, &QPushButton::clicked, this, &TApplicationForm::btnSynchClick);
  synch_ = synch;
  bar->addWidget(synch);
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
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  bar->addWidget(savePanel_);
  auto* exit = new QPushButton(QStringLiteral("Изход"), bar);
  exit->setObjectName(QStringLiteral("btnExit"));
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  exitPanel_ = exit;
  bar->addWidget(exit);

  auto* header = new QWidget(this);
  auto* headerLayout = new QFormLayout(header);
  auto* pages = new QTabWidget(this);
  pages->setObjectName(QStringLiteral("PageControl1"));
  QMap<QString, QVBoxLayout*> pageLayouts;
  for (const TElementDescription& description : document_->Descriptions()) {
    QFormLayout* form = headerLayout;
    QWidget* parent = header;
    const QString page = pageOf(description.path);
    if (!page.isEmpty()) {
      if (!pageLayouts.contains(page)) {
        auto* scroll = new QScrollArea(pages);
        scroll->setWidgetResizable(true);
        auto* inner = new QWidget(scroll);
        pageLayouts[page] = new QVBoxLayout(inner);
        scroll->setWidget(inner);
        pages->addTab(scroll, page);
      }
      auto* group = new QGroupBox(QLatin1Char(' ') + description.path.section(QLatin1Char('/'), -1) + QLatin1Char(' '));
      group->setObjectName(description.path);
      pageLayouts[page]->addWidget(group);
      form = new QFormLayout(group);
      parent = group;
    }
    for (const TStoredAttrSpec& a : description.attrs) {
      QWidget* edit = BuildEdit(description, a, parent);
      if (a.kind == TStoredValueKind::Check)
        form->addRow(edit);
      else
        form->addRow(captionOf(description.path, a.name), edit);
    }
    if (description.content == TElementContent::MonthList || description.content == TElementContent::Rows ||
        description.content == TElementContent::NumberedRows)
      form->addRow(WireGrid(description.table, parent));
  }
  for (QVBoxLayout* l : std::as_const(pageLayouts))
    l->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(header);
  layout->addWidget(pages, 1);
  resize(767, 857);
}

QWidget* TApplicationForm::BuildEdit(const TElementDescription& description, const TStoredAttrSpec& a, QWidget* parent)
{
  using namespace Internal::ApplicationFormImpl;
  QWidget* edit = nullptr;
  // A pair of options of which at most one is chosen.
  const auto pair = [&](const QString& first, const QString& second) {
    auto* box = new QWidget(parent);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    auto* a1 = new QRadioButton(first, box);
    auto* a2 = new QRadioButton(second, box);
    a1->setAutoExclusive(false);
    a2->setAutoExclusive(false);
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
  switch (a.kind) {
  case TStoredValueKind::Index: {
    auto* combo = new QComboBox(parent);
    combo->addItems(itemsOf(a.name));
    edit = combo;
    break;
  }
  case TStoredValueKind::RequestKind: {
    // The kinds of requester by their ID; the first item is no choice.
    auto* combo = new QComboBox(parent);
    combo->setProperty("requestKind", true);
    combo->addItem(QString(), 0);
    std::unique_ptr<MemDataSet> list = NomenclatureTable(nkRequesterKind);
    for (list->first(); !list->eof(); list->next())
      combo->addItem(list->fieldByName(QStringLiteral("Name"))->asString(),
                     list->fieldByName(QStringLiteral("ID"))->asInteger());
    edit = combo;
    break;
  }
  case TStoredValueKind::Check:
    edit = new QCheckBox(captionOf(description.path, a.name), parent);
    break;
  case TStoredValueKind::Tri:
    edit = pair(QStringLiteral("Да"), QStringLiteral("Не"));
    break;
  case TStoredValueKind::IdKind:
    edit = pair(QStringLiteral("ЕГН"), QStringLiteral("ЛНЧ / СлН"));
    break;
  case TStoredValueKind::Date: {
    auto* date = new QDateEdit(parent);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    date->setMinimumDate(kNoDate);
    date->setSpecialValueText(QStringLiteral(" "));
    date->setDate(kNoDate);
    edit = date;
    break;
  }
  case TStoredValueKind::Text: {
    auto* line = new QLineEdit(parent);
    if (const int nom = nomKindOf(description.path, a.name))
      AttachNomChooser(line, nom);
    if (a.name == QLatin1String("BankDocFileName")) {
      const int page = description.path.startsWith(QLatin1String("DeclarationChanges")) ? 2 : 1;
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
      connect(saveAs, &QAction::triggered, this, [this, description, page] {
        const QString base64 =
            document_->Attachment(page == 2 ? QStringLiteral("ChangesBank") : QStringLiteral("DeclarationBank"));
        if (base64.isEmpty())
          return;
        // Only the file-name part of the stored name is proposed.
        const QString proposed =
            QFileInfo(document_->Value(description.path, QStringLiteral("BankDocFileName")).toString()).fileName();
        const QString file = QFileDialog::getSaveFileName(this, QString(), proposed);
        if (file.isEmpty())
          return;
        try {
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
  edit->setObjectName(key(description.path, a.name));
  edits_.insert(key(description.path, a.name), edit);
  return edit;
}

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
  grid->SetDataSource(source);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setMinimumHeight(120);
  auto* bar = new TUStatusBarSec(box, TUStatusBarSec::GridMode);
  bar->setObjectName(table + QStringLiteral("StatusBar"));
  bar->SetQorDBGrid(grid);
  DataSetTableModel* model = grid->Model();
  for (int c = 0; c < model->columnCount(); ++c) {
    const Field* f = model->fieldAt(c);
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
    data->append();
    data->post();
  });
  connect(remove, &QPushButton::clicked, this, [data] {
    if (!data->isEmpty())
      data->deleteRecord();
  });
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  l->addWidget(grid);
  l->addWidget(bar);
  l->addLayout(buttons);
  grids_.insert(table, grid);
  return box;
}

void TApplicationForm::DocumentToForm()
{
  using namespace Internal::ApplicationFormImpl;
  for (const TElementDescription& description : document_->Descriptions()) {
    for (const TStoredAttrSpec& a : description.attrs) {
      QWidget* edit = edits_.value(key(description.path, a.name));
      const QVariant v = document_->Value(description.path, a.name);
      if (auto* combo = qobject_cast<QComboBox*>(edit); combo && combo->property("requestKind").toBool()) {
        combo->setCurrentIndex(qMax(0, combo->findData(v.toInt())));
      } else if (combo) {
        combo->setCurrentIndex(v.toInt() < combo->count() ? v.toInt() : -1);
      } else if (auto* check = qobject_cast<QCheckBox*>(edit)) {
        check->setChecked(v.toBool());
      } else if (auto* date = qobject_cast<QDateEdit*>(edit)) {
        date->setDate(v.toDate().isValid() ? v.toDate() : kNoDate);
      } else if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setText(v.toString());
      } else if (edit) {
        const QList<QRadioButton*> options = edit->findChildren<QRadioButton*>();
        const int yes = a.kind == TStoredValueKind::Tri ? 1 : 0;
        const int no = a.kind == TStoredValueKind::Tri ? 0 : 2;
        options.value(0)->setChecked(v.toInt() == yes);
        options.value(1)->setChecked(v.toInt() == no);
      }
    }
  }
}

void TApplicationForm::FormToDocument()
{
  using namespace Internal::ApplicationFormImpl;
  for (const TElementDescription& description : document_->Descriptions()) {
    for (const TStoredAttrSpec& a : description.attrs) {
      QWidget* edit = edits_.value(key(description.path, a.name));
      QVariant v;
      if (auto* combo = qobject_cast<QComboBox*>(edit); combo && combo->property("requestKind").toBool()) {
        v = combo->currentData().toInt();
      } else if (combo) {
        // A stored index the list lacks is kept.
        const int stored = document_->Value(description.path, a.name).toInt();
        v = combo->currentIndex() < 0 && stored >= combo->count() ? stored : combo->currentIndex();
      } else if (auto* check = qobject_cast<QCheckBox*>(edit)) {
        v = check->isChecked();
      } else if (auto* date = qobject_cast<QDateEdit*>(edit)) {
        v = date->date() == kNoDate ? QDate() : date->date();
      } else if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        v = line->text();
      } else if (edit) {
        const QList<QRadioButton*> options = edit->findChildren<QRadioButton*>();
        if (a.kind == TStoredValueKind::Tri)
          v = options.value(0)->isChecked() ? 1 : options.value(1)->isChecked() ? 0 : 9;
        else
          v = options.value(0)->isChecked() ? 0 : options.value(1)->isChecked() ? 2 : -1;
      }
      document_->SetValue(description.path, a.name, v);
    }
  }
}

void TApplicationForm::SetReadOnlyMode(bool readOnly)
{
  readOnly_ = readOnly;
  synch_->setVisible(!readOnly);
  savePanel_->setVisible(!readOnly);
  exitPanel_->setVisible(readOnly);
  SetFormReadOnly(this, readOnly);
  for (TQorDBGrid* grid : std::as_const(grids_)) {
    grid->SetReadOnly(readOnly);
    for (QPushButton* b : grid->parentWidget()->findChildren<QPushButton*>())
      b->setEnabled(!readOnly);
  }
}

QString TApplicationForm::SaveToXML(bool stamp)
{
  FormToDocument();
  return document_->SaveToXML(stamp);
}

void TApplicationForm::ShowLoadOutcome(TLoadOutcome outcome, const QString& error)
{
  if (outcome == TLoadOutcome::WrongFormat)
    MessageDlgQor(TApplicationDocument::WrongFormatMessage(), mtWarning, mbOK, 0);
  else if (outcome == TLoadOutcome::Failed)
    ShowErrorMsg(TApplicationDocument::LoadFailedMessage(), TApplicationDocument::LoadFailedDetails(error));
}

void TApplicationForm::LoadFromXML(const QString& xml)
{
  FormToDocument();
  QString error;
  const TLoadOutcome outcome = document_->LoadFromXML(xml, &error);
  DocumentToForm();
  ShowLoadOutcome(outcome, error);
}

void TApplicationForm::btnSynchClick()
{
  if (MessageDlgQor(QStringLiteral("Желаете ли да синхронизирате данните?"), mtConfirmation,
                    TMsgDlgButtons(mbYes) | mbNo, 0) != mrYes)
    return;
  FormToDocument();
  QString error;
  const TLoadOutcome outcome = document_->Synchronise(baseXml_, &error);
  DocumentToForm();
  ShowLoadOutcome(outcome, error);
}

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
    SaveApplicationToFile(kind_, SaveToXML(true));
  } catch (const EQorException& e) {
    ShowErrorMsg(e.message(), e.details());
  }
}

void TApplicationForm::N2Click()
{
  QString xml;
  try {
    if (LoadApplicationFromFile(xml) && !xml.isEmpty())
      LoadFromXML(xml);
  } catch (const EQorException& e) {
    ShowErrorMsg(e.message(), e.details());
  }
}

void TApplicationForm::N3Click()
{
  QList<QStringList> list{QStringList{headInfo_}, QStringList{SaveToXML(true)}};
  SendApplications(QStringLiteral("Kind=Save\r\nOpen=True"), &list, nullptr);
}

void TApplicationForm::N4Click()
{
  QList<QStringList> list{QStringList{headInfo_}, QStringList{SaveToXML(true)}};
  QString folder;
  try {
    folder = PrivateCheckResultFolder();
  } catch (const EQorException& e) {
    ShowErrorMsg(e.message(), e.details());
    return;
  }
  SendApplications(QStringLiteral("Kind=Send\r\nDir=") + folder + QStringLiteral("\r\nOpen=True"), &list, nullptr);
}

void TApplicationForm::done(int result)
{
  if (readOnly_) {
    QDialog::done(QDialog::Rejected);
    return;
  }
  result_ = SaveToXML(true);
  const TCloseDecision decision =
      DecideFormClose(false, result == QDialog::Accepted, currentXml_, document_->SaveToXML(false), [] {
        return MessageDlgQor(SaveChangesQuestion(), mtConfirmation, TMsgDlgButtons(mbYes) | mbNo | mbCancel, 0);
      });
  if (!decision.close)
    return;
  QDialog::done(decision.takeResult ? QDialog::Accepted : QDialog::Rejected);
}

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
  default:
    return nullptr;
  }
  return std::make_unique<TApplicationForm>(nullptr, kind, std::move(document), headInfo, baseXml, xml);
}

int OpenApplicationForm(int kind, const QString& headInfo, const QString& baseXml, const QString& xml, bool readOnly,
                        const QIcon* icon, QString& result)
{
  std::unique_ptr<TApplicationForm> form = CreateApplicationForm(kind, headInfo, baseXml, xml);
  if (!form)
    return 0;
  if (icon)
    form->setWindowIcon(*icon);
  if (readOnly)
    form->SetReadOnlyMode(true);
  const int modal = form->exec();
  result = form->ResultXml();
  return modal == QDialog::Accepted ? 1 : 0;
}
