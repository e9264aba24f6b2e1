/*
 * Shows the root settings of a description in a two-page dialog and reads them back from the
 * controls. LoadFrom keeps a full copy of the settings in values_ and fills the controls; StoreTo
 * starts from that copy and overwrites what the controls hold, so a setting without a control
 * survives the round trip. Many combo boxes store their index, which ties the order of their items
 * to the settings. cbTypeBlankChange decides which groups are visible and UpdateEnabling which
 * controls are enabled; neither changes a value. The document kind has state of its own,
 * docKindRead_ and docKindChanged_, that decides which ID is written.
 */
#include "PrintRootAtrU.h"

#include "DescriptionCodes.h"
#include "DesignerContext.h"
#include "DocKinds.h"
#include "ElementDialog.h"
#include "ExportFuncU.h"
#include "LumenoModule.h"
#include "GlobalVariablesU.h"
#include "NomFieldsSettingsUNames.h"
#include "PrintData.h"
#include "QorEditU.h"
#include "QorTranslatePanel.h"
#include "TemplateCodesMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Internal::PrintRootAtrUImpl {

// The box clamps what it is given: with the range 0 to 1000 a loaded 1500 is shown as 1000, and
// StoreTo then writes 1000.
QSpinBox* spin(int minimum, int maximum)
{
  auto* box = new QSpinBox;
  box->setRange(minimum, maximum);
  return box;
}

// The range is set because a QDoubleSpinBox ends at 99.99 by default. Two decimals also round the
// loaded value: 12.346 is shown, and later stored, as 12.35.
QDoubleSpinBox* millimetres()
{
  auto* box = new QDoubleSpinBox;
  box->setRange(0, 1000);
  box->setDecimals(2);
  return box;
}

// Setting the layout makes the box the parent of the widgets in it, which is why the controls can
// be created without a parent.
QGroupBox* group(const QString& title, QLayout* layout)
{
  auto* box = new QGroupBox(title);
  box->setLayout(layout);
  return box;
}

const QString kSpreadsheetFilter =
    QStringLiteral("Всички файлове (*.*);;Excel файлове (*.xls *.xlsx);;OpenOffice файлове (*.ods)");
// The entries stand in the order of the items of cbFileType, since BrowsePath takes the entry at
// the combo box's index: 0 all files, 1 txt, 2 rtf, 3 pdf, 4 xml. A new file type has to be added
// at the same position in both.
const QString kFileFilter = QStringLiteral("Всички файлове (*.*);;Текстови файлове (*.txt);;Rich Text Files (*.rtf);;"
                                           "PDF файлове (*.pdf);;XML файлове (*.xml)");

} // namespace Internal::PrintRootAtrUImpl

using namespace Internal::PrintRootAtrUImpl;

TPrintRootAtr::TPrintRootAtr(QWidget* parent, TDesignerContext* designer) : QDialog(parent), designer_(designer)
{
  // Without a designer the categories stay empty and CodeEdit returns the bare edits, so the
  // dialog also works alone.
  if (designer_)
    fieldCategories_ = designer_->FieldCategoriesXML();
  setObjectName(QStringLiteral("PrintRootAtr"));
  setWindowTitle(QStringLiteral("Общи настройки"));
  pages = new QTabWidget(this);

  // --- first page
  auto* general = new QWidget;
  auto* generalLayout = new QVBoxLayout(general);
  auto* top = new QFormLayout;
  btnFont = new QPushButton(QStringLiteral("Избор на шрифт"));
  btnFont->setObjectName(QStringLiteral("btnFont"));
  top->addRow(btnFont);
  cbPaper = new QComboBox;
  cbPaper->setObjectName(QStringLiteral("cbPaper"));
  top->addRow(QStringLiteral("Хартия"), cbPaper);
  generalLayout->addLayout(top);
  rbPortrait_ = new QRadioButton(QStringLiteral("Portrait"));
  rbLandscape_ = new QRadioButton(QStringLiteral("Landscape"));
  auto* orientation = new QHBoxLayout;
  orientation->addWidget(rbPortrait_);
  orientation->addWidget(rbLandscape_);
  rbCopy0_ = new QRadioButton(QStringLiteral("1, 2, 3... 1, 2, 3"));
  rbCopy1_ = new QRadioButton(QStringLiteral("1, 1, 2, 2, 3, 3..."));
  auto* copyType = new QVBoxLayout;
  copyType->addWidget(rbCopy0_);
  copyType->addWidget(rbCopy1_);
  auto* groups = new QHBoxLayout;
  // Radio buttons exclude each other among the children of one parent, so each pair gets a box of
  // its own. In a shared box, choosing a copy type would clear the orientation.
  groups->addWidget(group(QStringLiteral(" Ориентация "), orientation));
  groups->addWidget(group(QStringLiteral(" Тип на копиране "), copyType));
  generalLayout->addLayout(groups);
  auto* form = new QFormLayout;
  // No more copies than a run prints.
  seCopies_ = spin(1, TPrintData::MaxCopies);
  form->addRow(QStringLiteral("Брой копия"), seCopies_);
  chSingly_ = new QCheckBox(QStringLiteral("Отделни страници"));
  chShowInd_ = new QCheckBox(QStringLiteral("Индикатор при стартиране"));
  form->addRow(chSingly_);
  form->addRow(chShowInd_);
  cbTransform_ = new QComboBox;
  // The index is stored as textTransformType, so the items may not be reordered; the same holds
  // for sourceFieldCategories and the combo box below.
  cbTransform_->addItems({QStringLiteral("Според настройката на обектите"),
                          QStringLiteral("Без трансформация (за всички обекти)"),
                          QStringLiteral("Кирилица в латиница (за всички обекти)")});
  form->addRow(QStringLiteral("Трансформация на текст"), cbTransform_);
  cbCategories_ = new QComboBox;
  cbCategories_->addItems({QStringLiteral("Подаден"), QStringLiteral("ТРЗ - Полета")});
  form->addRow(QStringLiteral("Източник на категория полета"), cbCategories_);
  generalLayout->addLayout(form);
  auto* margins = new QFormLayout;
  margins->addRow(QStringLiteral("Отгоре"), seTop_ = millimetres());
  margins->addRow(QStringLiteral("Отдолу"), seBottom_ = millimetres());
  margins->addRow(QStringLiteral("Отляво"), seLeft_ = millimetres());
  auto* region = new QFormLayout;
  region->addRow(QStringLiteral("Отляво"), seDefLeft_ = spin(0, 1000));
  region->addRow(QStringLiteral("Отдясно"), seDefRight_ = spin(0, 1000));
  auto* header = new QFormLayout;
  header->addRow(QStringLiteral("Височина"), seHeader_ = spin(0, 1000));
  header->addRow(chHeaderFirst_ = new QCheckBox(QStringLiteral("На първа стр.")));
  auto* footer = new QFormLayout;
  footer->addRow(QStringLiteral("Височина"), seFooter_ = spin(0, 1000));
  footer->addRow(chFooterLast_ = new QCheckBox(QStringLiteral("На последна стр.")));
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(group(QStringLiteral(" Margins (mm) "), margins));
  boxes->addWidget(group(QStringLiteral(" Регион за нови елементи (mm) "), region));
  boxes->addWidget(group(QStringLiteral(" PageHeader "), header));
  boxes->addWidget(group(QStringLiteral(" PageFooter "), footer));
  generalLayout->addLayout(boxes);
  generalLayout->addStretch();
  pages->addTab(general, QStringLiteral("Общи настройки"));

  // --- second page
  auto* extra = new QWidget;
  auto* extraLayout = new QVBoxLayout(extra);
  auto* typeLine = new QFormLayout;
  cbTypeBlank = new QComboBox;
  cbTypeBlank->setObjectName(QStringLiteral("cbTypeBlank"));
  // The index of a caption is the action type itself, 0 to 7, and cbTypeBlankChange compares
  // against these numbers.
  cbTypeBlank->addItems(TPrintRootSettings::ActionTypeCaptions());
  typeLine->addRow(QStringLiteral("Тип действие:"), cbTypeBlank);
  extraLayout->addLayout(typeLine);

  auto* fileStream = new QVBoxLayout;
  chUseFileStream_ = new QCheckBox(QStringLiteral("Използвай временни файлове при подготовка на бланката"));
  chUseFileStream_->setToolTip(QStringLiteral("Подходящо за бланки с голям обем данни"));
  fileStream->addWidget(chUseFileStream_);
  gbFileStream = group(QString(), fileStream);

  auto* direct = new QFormLayout;
  chDirectPrint = new QCheckBox(QStringLiteral("Директен печат (без визуализация на бланка)"));
  chDirectPrintNoDialog = new QCheckBox(QStringLiteral("Печат на принтер по подразб. (без диалог)"));
  direct->addRow(chDirectPrint);
  direct->addRow(chDirectPrintNoDialog);
  auto* pdfLine = new QHBoxLayout;
  pdfLine->addWidget(CodeEdit(edPdfName_ = new QLineEdit));
  auto* pdfBrowse = new QPushButton(QStringLiteral("..."));
  pdfLine->addWidget(pdfBrowse);
  direct->addRow(QStringLiteral("Подразбиращ път за запис на PDF"), pdfLine);
  gbDirectPrint = group(QString(), direct);

  auto* notModal = new QVBoxLayout;
  notModal->addWidget(chNotModal_ = new QCheckBox(QStringLiteral("Немодален прозорец")));
  gbNotModal = group(QString(), notModal);

  auto* source = new QHBoxLayout;
  source->addWidget(rbModelFile_ = new QRadioButton(QStringLiteral("Модел от файл")));
  source->addWidget(rbModelNom_ = new QRadioButton(QStringLiteral("Модел от ном. Файлове")));
  gbModelSource = group(QString(), source);

  auto* pathLine = new QHBoxLayout;
  lbPath = new QLabel(QStringLiteral("Път и име:"));
  edPath = new QLineEdit;
  edPath->setObjectName(QStringLiteral("edPath"));
  auto* pathBrowse = new QPushButton(QStringLiteral("..."));
  pathLine->addWidget(lbPath);
  pathLine->addWidget(CodeEdit(edPath));
  pathLine->addWidget(pathBrowse);
  gbPath = group(QString(), pathLine);

  auto* stored = new QHBoxLayout;
  stored->addWidget(new QLabel(QStringLiteral("Модел")));
  stored->addWidget(edStoredModel_ = new QLineEdit);
  // The text is only a label for storedModelID_, which is what gets stored. Typing here would
  // change the label and not the model, so the ID changes through the chooser button.
  edStoredModel_->setReadOnly(true);
  auto* storedChoose = new QPushButton(QStringLiteral("..."));
  storedChoose->setToolTip(QStringLiteral("Избор от запазени позиции"));
  stored->addWidget(storedChoose);
  connect(storedChoose, &QPushButton::clicked, this, &TPrintRootAtr::ChooseStoredModel);
  gbStoredModel = group(QString(), stored);

  auto* fixedSource = new QVBoxLayout;
  fixedSource->addWidget(chFixedSourcePath = new QCheckBox(QStringLiteral("Фиксирани път и име")));

  auto* sheet = new QFormLayout;
  sheet->addRow(fixedSource);
  auto* kind = new QHBoxLayout;
  kind->addWidget(rbExcel_ = new QRadioButton(QStringLiteral("Excel")));
  kind->addWidget(rbOpenOffice_ = new QRadioButton(QStringLiteral("OpenOffice")));
  sheet->addRow(kind);
  auto* sheetLine = new QHBoxLayout;
  cbSheet = new QComboBox;
  cbSheet->setObjectName(QStringLiteral("cbSheet"));
  // Editable, so that a sheet name can be shown and typed without the model file having been read;
  // StoreTo takes the text and not the index.
  cbSheet->setEditable(true);
  auto* refresh = new QPushButton(QStringLiteral("Опресни"));
  sheetLine->addWidget(cbSheet);
  sheetLine->addWidget(refresh);
  sheet->addRow(QStringLiteral("Sheet"), sheetLine);
  sheet->addRow(chSaveInTemp_ = new QCheckBox(QStringLiteral("Запис и визуализация във временна папка")));
  auto* saveSettings = new QFormLayout;
  saveSettings->addRow(QStringLiteral("Път за запис:"), CodeEdit(edSavePath_ = new QLineEdit));
  saveSettings->addRow(chViewAfterSave_ = new QCheckBox(QStringLiteral("Визуализация след запис")));
  saveSettings->addRow(chFixedPathExcel_ = new QCheckBox(QStringLiteral("Фиксирани път и име")));
  saveSettings->addRow(chExistWarnExcel_ = new QCheckBox(QStringLiteral("Предупреждение при съществуващ файл")));
  gbSaveSettings_ = group(QStringLiteral(" Настройки за запис "), saveSettings);
  sheet->addRow(gbSaveSettings_);
  gbSpreadsheet = group(QString(), sheet);

  auto* save = new QFormLayout;
  cbFileType = new QComboBox;
  cbFileType->setObjectName(QStringLiteral("cbFileType"));
  // The index is stored as blankSaveFileType. Besides kFileFilter, UpdateEnabling also depends on
  // the order: it treats 0 and 1 as the types with text options.
  cbFileType->addItems({QStringLiteral("Не е избран"), QStringLiteral("Текстов файл (txt)"),
                        QStringLiteral("Rich Text Format (rtf)"), QStringLiteral("PDF"), QStringLiteral("XML")});
  save->addRow(QStringLiteral("Тип на файла"), cbFileType);
  save->addRow(chDosFormat = new QCheckBox(QStringLiteral("DOS формат")));
  save->addRow(chUnicode = new QCheckBox(QStringLiteral("Кодиране - Unicode")));
  save->addRow(chMultiFile_ = new QCheckBox(QStringLiteral("Нов файл за всеки запис и копие")));
  save->addRow(chFixedPath_ = new QCheckBox(QStringLiteral("Фиксирани път и име")));
  save->addRow(chSaveMsg_ = new QCheckBox(QStringLiteral("Съобщение за успешен запис")));
  save->addRow(chExistWarn_ = new QCheckBox(QStringLiteral("Предупреждение при съществуващ файл")));
  save->addRow(chHideError_ = new QCheckBox(QStringLiteral("Подтискане на грешка при запис на файл")));
  save->addRow(chQuestion_ = new QCheckBox(QStringLiteral("Запитване при запис")));
  lbTextMsg_ = new QLabel(QStringLiteral("Текст на запитване:"));
  save->addRow(lbTextMsg_, CodeEdit(edTextMsg_ = new QLineEdit));
  save->addRow(chEnableCmd_ = new QCheckBox(QStringLiteral("Изпълнение на външна команда")));
  lbCommand_ = new QLabel(QStringLiteral("Външна команда:"));
  save->addRow(lbCommand_, CodeEdit(edCommand_ = new QLineEdit));
  gbSaveToFile = group(QString(), save);

  auto* document = new QFormLayout;
  docKinds_ = std::make_unique<TDocKinds>(PackAdoConnection);
  docKindLine = new TQorEdit;
  docKindLine->setObjectName(QStringLiteral("edDocKind"));
  // Only kinds that open give the edit its rows, callbacks and push button. Otherwise the line is
  // read-only and LoadFrom puts the bare ID or the kept text in it.
  if (docKinds_->Open()) {
    TQorEditChoiceObj& choice = docKindLine->QorEditChoiceObj();
    choice.ChoiceDataSet = docKinds_->Kinds();
    choice.ChoiceKeyField = QStringLiteral("ID");
    choice.ChoiceDisplayField = QStringLiteral("Name");
    // Every opening asks the rows for the operator logged in then.
    choice.ForFillInactiveChDataSet = [this](TQorEditChoiceObj*, TQorEdit*, bool& stayActive) {
      stayActive = docKinds_->Open();
    };
    // Both callbacks raise the flag that makes StoreTo take the key from the edit. Clearing counts
    // as a choice too: the key is then null and the kind is written as 0.
    choice.AfterChoice = [this](TQorEditChoiceObj&) { docKindChanged_ = true; };
    choice.AfterClear = [this](TQorEditChoiceObj&) { docKindChanged_ = true; };
    docKindLine->SetShowPushBtn(true);
    docKindLine->OnPushBtnClick = [this](TQorEdit&) { ChooseDocKind(); };
  } else {
    docKindLine->SetReadOnly(true);
  }
  document->addRow(QStringLiteral("Вид документ"), docKindLine);
  cbInitKind_ = new QComboBox;
  cbInitKind_->addItems({QStringLiteral("Директно активиране"), QStringLiteral("Директно записване"),
                         QStringLiteral("За последващо активиране")});
  document->addRow(QStringLiteral("Начин на инициализация"), cbInitKind_);
  lbCreator_ = new QLabel(QStringLiteral("Име на създател"));
  document->addRow(lbCreator_, CodeEdit(edCreator_ = new QLineEdit));
  gbDocument = group(QString(), document);

  auto* actMulti = new QVBoxLayout;
  actMulti->addWidget(chActMulti_ = new QCheckBox(QStringLiteral("Активиране за всеки ред и копие")));
  gbActMulti = group(QString(), actMulti);

  // All groups are put on the page once, in the order they appear; afterwards cbTypeBlankChange
  // only shows and hides them.
  for (QGroupBox* box : {gbFileStream, gbDirectPrint, gbNotModal, gbModelSource, gbPath, gbStoredModel, gbSpreadsheet,
                         gbSaveToFile, gbDocument, gbActMulti})
    extraLayout->addWidget(box);
  extraLayout->addStretch();
  pages->addTab(extra, QStringLiteral("Допълнителни настройки"));

  auto* buttons = new QDialogButtonBox;
  btnOk = buttons->addButton(QStringLiteral("Добави"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons);
  // Accepting only closes the dialog with its result. Nothing here calls StoreTo, so the caller
  // has to do it after acceptance to get the edited settings.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  connect(cbTypeBlank, &QComboBox::currentIndexChanged, this, &TPrintRootAtr::cbTypeBlankChange);
  // The model source decides between the path and the stored model, so the two buttons refresh the
  // visibility as well. One click toggles both buttons and runs the slot twice, which gives the
  // same result because it reads the current state.
  connect(rbModelFile_, &QRadioButton::toggled, this, &TPrintRootAtr::cbTypeBlankChange);
  connect(rbModelNom_, &QRadioButton::toggled, this, &TPrintRootAtr::cbTypeBlankChange);
  // These two handlers keep one rule: printing without a dialog implies direct printing. Clearing
  // the first box clears the second, and ticking the second ticks the first. The chain ends by
  // itself, because setting a check box to the state it already has emits no signal.
  connect(chDirectPrint, &QCheckBox::toggled, this, [this](bool on) {
    if (!on)
      chDirectPrintNoDialog->setChecked(false);
  });
  connect(chDirectPrintNoDialog, &QCheckBox::toggled, this, [this](bool on) {
    if (on)
      chDirectPrint->setChecked(true);
  });
  // The switches that UpdateEnabling reads. A new condition there needs its control connected
  // here, or the enabling would lag until the next change of another switch.
  for (QCheckBox* box : {chEnableCmd_, chQuestion_, chSaveInTemp_})
    connect(box, &QCheckBox::toggled, this, &TPrintRootAtr::UpdateEnabling);
  for (QComboBox* box : {cbFileType, cbInitKind_})
    connect(box, &QComboBox::currentIndexChanged, this, &TPrintRootAtr::UpdateEnabling);
  connect(refresh, &QPushButton::clicked, this, &TPrintRootAtr::RefreshSheetNames);
  connect(pathBrowse, &QPushButton::clicked, this, &TPrintRootAtr::BrowsePath);
  connect(pdfBrowse, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Избор на път"), edPdfName_->text(),
                                                      QStringLiteral("Всички файлове (*.*);;PDF файлове (*.pdf)"));
    // A cancelled file dialog returns an empty name, which must not wipe the path already entered.
    if (!name.isEmpty())
      edPdfName_->setText(name);
  });
  connect(btnFont, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font_, this);
    if (ok) {
      // font_ is the value that StoreTo writes, and the button's own font is just its preview, so
      // the two are changed together.
      font_ = chosen;
      btnFont->setFont(font_);
    }
  });

  // Needs every control to exist, so it comes last. It shows the default settings and, through its
  // final two calls, hides the groups that do not belong to the default action type.
  LoadFrom(values_);
  resize(width(), 665);
}

// docKinds_ is a member and is destroyed before the child widgets, which go only in the QWidget
// destructor. Between the two the edit would still point to the rows of the destroyed kinds.
TPrintRootAtr::~TPrintRootAtr()
{
  // The edit outlives nothing of the kinds: it lets go of them first.
  docKindLine->QorEditChoiceObj().ChoiceDataSet = nullptr;
}

// The caller has to lay out the returned widget and not the edit: with a designer the edit sits
// inside a new line widget beside its translation panel, and adding the edit itself to another
// layout would pull it out of there.
QWidget* TPrintRootAtr::CodeEdit(QLineEdit* edit)
{
  if (!designer_)
    return edit;
  AttachTemplateCodesMenu(edit, designer_->MasterDataSet(), designer_->ParamsDataSet(), &fieldCategories_, true);
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit, 1);
  // The lambda copies the two pointers and reads the edit's text when it is called, so the panel
  // translates the current text. The designer has to live as long as the panel can ask.
  TDesignerContext* designer = designer_;
  layout->addWidget(
      NewTranslatePanel(line, [designer, edit] { return TranslateDescriptionCodes(*designer, edit->text()); }));
  return line;
}

void TPrintRootAtr::LoadFrom(const TPrintRootSettings& s)
{
  // The whole of the settings is kept, not only what has a control, because StoreTo builds its
  // result on this copy. The constructor passes values_ itself, which makes this a plain
  // self-assignment.
  values_ = s;
  font_ = s.font;
  btnFont->setFont(font_);
  // The names come before the index, since an index can only select an item that is already in the
  // list.
  cbPaper->clear();
  cbPaper->addItems(s.paperNames);
  cbPaper->setCurrentIndex(s.paperIndex);
  // A checked button of an exclusive pair refuses to be unchecked. With exclusivity off for the
  // moment, an orientation that is neither 0 nor 1 can leave both buttons clear, and StoreTo then
  // writes -1.
  rbPortrait_->setAutoExclusive(false);
  rbLandscape_->setAutoExclusive(false);
  rbPortrait_->setChecked(s.orientation == 0);
  rbLandscape_->setChecked(s.orientation == 1);
  rbPortrait_->setAutoExclusive(true);
  rbLandscape_->setAutoExclusive(true);
  (s.copyType == 1 ? rbCopy1_ : rbCopy0_)->setChecked(true);
  seCopies_->setValue(s.numberOfCopies);
  chSingly_->setChecked(s.singlyPages);
  chShowInd_->setChecked(s.showInd);
  cbTransform_->setCurrentIndex(s.textTransformType);
  cbCategories_->setCurrentIndex(s.sourceFieldCategories);
  seTop_->setValue(s.marginTop);
  seBottom_->setValue(s.marginBottom);
  seLeft_->setValue(s.marginLeftNew);
  seDefLeft_->setValue(s.defLeft);
  seDefRight_->setValue(s.defRight);
  seHeader_->setValue(s.pageHeaderHeight);
  seFooter_->setValue(s.pageFooterHeight);
  chHeaderFirst_->setChecked(s.pageHeaderOnFirstPage);
  chFooterLast_->setChecked(s.pageFooterOnLastPage);
  // A type outside 0 to 7 selects nothing. With the index at -1 every group of the second page is
  // hidden, and StoreTo writes -1.
  cbTypeBlank->setCurrentIndex(s.actionType >= 0 && s.actionType <= 7 ? s.actionType : -1);
  edPath->setText(s.path);
  cbSheet->setEditText(s.sheetName);
  // When both sources are set, the file wins: this line then asks for no tick, and the next one
  // ticks the file button, which clears its partner.
  rbModelNom_->setChecked(s.excelModelFromNomFiles && !s.excelModelFromFile);
  rbModelFile_->setChecked(s.excelModelFromFile);
  // The ID has to be set before the call below, which looks the name up by it.
  storedModelID_ = s.excelModelNomID;
  showStoredModel();
  chFixedSourcePath->setChecked(s.excelFixedSourcePath);
  (s.elTableKind == 1 ? rbOpenOffice_ : rbExcel_)->setChecked(true);
  cbFileType->setCurrentIndex(s.blankSaveFileType);
  chDosFormat->setChecked(s.dosFormat);
  chUnicode->setChecked(s.unicode);
  chMultiFile_->setChecked(s.multiFile);
  chFixedPath_->setChecked(s.fixedPath);
  chSaveMsg_->setChecked(s.saveMsg);
  chExistWarn_->setChecked(s.existWarn);
  chHideError_->setChecked(s.hideError);
  chEnableCmd_->setChecked(s.enableCmd);
  edCommand_->setText(s.command);
  chQuestion_->setChecked(s.questionMsg);
  chActMulti_->setChecked(s.actMulti);
  chNotModal_->setChecked(s.notModal);
  chUseFileStream_->setChecked(s.useFileStream);
  // The handlers from the constructor run here too. Settings with directPrintNoDialog but without
  // directPrint end with both boxes ticked, because ticking the second box ticks the first.
  chDirectPrint->setChecked(s.directPrint);
  chDirectPrintNoDialog->setChecked(s.directPrintNoDialog);
  edPdfName_->setText(s.pdfDefaultFileName);
  if (DocKindsLoaded()) {
    // Kinds loadable now but not when the description was read: a numeric
    // DocKind kept then is taken as the kind's ID.
    bool numeric = true;
    // The reset matters when the dialog is loaded again: an ID from earlier settings must not be
    // written into these. A kept text "17" gives the ID 17; a kept "abc" or none gives no ID, and
    // StoreTo then leaves the document kind as it was read.
    docKindRead_.reset();
    if (s.docKindsLoaded)
      docKindRead_ = s.docKindID;
    else if (const int id = s.keptDocKind.toInt(&numeric); numeric && !s.keptDocKind.isNull())
      docKindRead_ = id;
    showDocKind(docKindRead_.value_or(0));
    // Freshly loaded settings hold no choice of the user yet, whatever an earlier load left in the
    // flag.
    docKindChanged_ = false;
  } else {
    // This text is for display only. StoreTo does not read it while the kinds are not loaded and
    // passes on what values_ holds.
    docKindLine->setText(s.docKindsLoaded ? QString::number(s.docKindID) : s.keptDocKind);
  }
  cbInitKind_->setCurrentIndex(s.docInitKind);
  edCreator_->setText(s.creatorName);
  edSavePath_->setText(s.savePath);
  chSaveInTemp_->setChecked(s.saveInTempExcel);
  chViewAfterSave_->setChecked(s.viewAfterSave);
  chFixedPathExcel_->setChecked(s.fixedPathExcel);
  chExistWarnExcel_->setChecked(s.existWarnExcel);
  edTextMsg_->setText(s.textMsg);
  // Setting the controls above already fired some of these updates, but with half of the settings
  // loaded; for instance, the action type is set before the model source. A control whose value
  // did not change fired nothing at all. Both are therefore run once more on the final state.
  cbTypeBlankChange();
  UpdateEnabling();
}

// Works on a copy of the settings last loaded and assigns it at the end, so anything the argument
// held before is replaced, including settings that have no control here. Hidden and disabled
// controls are read like the others.
void TPrintRootAtr::StoreTo(TPrintRootSettings& s) const
{
  TPrintRootSettings v = values_;
  v.font = font_;
  v.paperNames.clear();
  for (int i = 0; i < cbPaper->count(); ++i)
    v.paperNames << cbPaper->itemText(i);
  v.paperIndex = cbPaper->currentIndex();
  // Three outcomes, matching LoadFrom: 0 for portrait, 1 for landscape and -1 when neither button
  // is ticked.
  v.orientation = rbPortrait_->isChecked() ? 0 : rbLandscape_->isChecked() ? 1 : -1;
  v.copyType = rbCopy1_->isChecked() ? 1 : 0;
  v.numberOfCopies = seCopies_->value();
  v.singlyPages = chSingly_->isChecked();
  v.showInd = chShowInd_->isChecked();
  v.textTransformType = cbTransform_->currentIndex();
  v.sourceFieldCategories = cbCategories_->currentIndex();
  v.marginTop = seTop_->value();
  v.marginBottom = seBottom_->value();
  v.marginLeftNew = seLeft_->value();
  v.defLeft = seDefLeft_->value();
  v.defRight = seDefRight_->value();
  v.pageHeaderHeight = seHeader_->value();
  v.pageFooterHeight = seFooter_->value();
  v.pageHeaderOnFirstPage = chHeaderFirst_->isChecked();
  v.pageFooterOnLastPage = chFooterLast_->isChecked();
  v.actionType = cbTypeBlank->currentIndex();
  v.path = edPath->text();
  v.sheetName = cbSheet->currentText();
  v.excelModelFromFile = rbModelFile_->isChecked();
  v.excelModelFromNomFiles = rbModelNom_->isChecked();
  v.excelModelNomID = storedModelID_;
  v.excelFixedSourcePath = chFixedSourcePath->isChecked();
  v.elTableKind = rbOpenOffice_->isChecked() ? 1 : 0;
  v.blankSaveFileType = cbFileType->currentIndex();
  v.dosFormat = chDosFormat->isChecked();
  v.unicode = chUnicode->isChecked();
  v.multiFile = chMultiFile_->isChecked();
  v.fixedPath = chFixedPath_->isChecked();
  v.saveMsg = chSaveMsg_->isChecked();
  v.existWarn = chExistWarn_->isChecked();
  v.hideError = chHideError_->isChecked();
  v.enableCmd = chEnableCmd_->isChecked();
  v.command = edCommand_->text();
  v.questionMsg = chQuestion_->isChecked();
  v.actMulti = chActMulti_->isChecked();
  v.notModal = chNotModal_->isChecked();
  v.useFileStream = chUseFileStream_->isChecked();
  v.directPrint = chDirectPrint->isChecked();
  v.directPrintNoDialog = chDirectPrintNoDialog->isChecked();
  v.pdfDefaultFileName = edPdfName_->text();
  if (DocKindsLoaded()) {
    // After a choice or a clear, the key of the edit counts, with 0 for a cleared one. Without
    // either, the ID that was read is written, so merely opening and accepting the dialog does not
    // change the kind even if the edit cannot show it.
    const std::optional<int> id = docKindChanged_ ? std::optional<int>(docKindLine->KeyValue.isNull()
                                                                         ? 0
                                                                         : docKindLine->KeyValue.toInt())
                                                  : docKindRead_;
    // With no ID at all, the three fields keep what values_ brought, including a kept text that is
    // no number. With an ID, the kept text is dropped, so that just one of the two forms describes
    // the kind.
    if (id) {
      v.docKindsLoaded = true;
      v.docKindID = *id;
      v.keptDocKind = QString();
    }
  }
  v.docInitKind = cbInitKind_->currentIndex();
  v.creatorName = edCreator_->text();
  v.savePath = edSavePath_->text();
  v.saveInTempExcel = chSaveInTemp_->isChecked();
  v.viewAfterSave = chViewAfterSave_->isChecked();
  v.fixedPathExcel = chFixedPathExcel_->isChecked();
  v.existWarnExcel = chExistWarnExcel_->isChecked();
  v.textMsg = edTextMsg_->text();
  s = v;
}

// What stays usable are the copies, the copy type, the separate pages and the start indicator.
// Disabling the second page as a whole also covers its controls: UpdateEnabling may enable one of
// them, but it stays inactive while its page is disabled.
void TPrintRootAtr::SetDetail(bool detail)
{
  for (QWidget* w : std::initializer_list<QWidget*>{
           btnFont, cbPaper, rbPortrait_, rbLandscape_, seTop_, seBottom_, seLeft_, seDefLeft_, seDefRight_, seHeader_,
           seFooter_, chHeaderFirst_, chFooterLast_, cbTransform_, cbCategories_, pages->widget(1)})
    w->setEnabled(!detail);
}

// Only the visibility depends on the type; values in hidden groups stay and are stored. For
// example, type 3 shows the model source and the spreadsheet group, plus the path and its
// fixed-path box for a file, or the stored model for the other source. Type 7 shows the document
// group without its kind line, plus the group for activation per row and copy.
void TPrintRootAtr::cbTypeBlankChange()
{
  const int type = cbTypeBlank->currentIndex();
  const bool fromFile = rbModelFile_->isChecked();
  gbFileStream->setVisible(type == 0);
  gbDirectPrint->setVisible(type == 0);
  gbNotModal->setVisible(type == 0 || type == 1);
  gbModelSource->setVisible(type == 3);
  gbPath->setVisible(type == 2 || (type == 3 && fromFile));
  gbStoredModel->setVisible(type == 3 && rbModelNom_->isChecked());
  chFixedSourcePath->setVisible(type == 3 && fromFile);
  gbSpreadsheet->setVisible(type == 3);
  gbSaveToFile->setVisible(type == 2);
  gbDocument->setVisible(type == 4 || type == 7);
  docKindLine->setVisible(type == 4);
  // A form layout keeps the label as a separate widget, so hiding the edit alone would leave the
  // caption "Вид документ" standing beside nothing.
  if (auto* form = qobject_cast<QFormLayout*>(gbDocument->layout()))
    if (QWidget* label = form->labelForField(docKindLine))
      label->setVisible(type == 4);
  gbActMulti->setVisible(type >= 4 && type <= 7);
  lbPath->setText(type == 3 ? QStringLiteral("Път и име на описан модел:") : QStringLiteral("Път и име:"));
}

// Derives each state anew from the switches, so it can be called at any time and in any order.
// Disabled edits keep their text, which returns to use when the switch is turned on again.
void TPrintRootAtr::UpdateEnabling()
{
  const bool textFile = cbFileType->currentIndex() == 0 || cbFileType->currentIndex() == 1;
  chDosFormat->setEnabled(textFile);
  chUnicode->setEnabled(textFile);
  lbCommand_->setEnabled(chEnableCmd_->isChecked());
  edCommand_->setEnabled(chEnableCmd_->isChecked());
  lbTextMsg_->setEnabled(chQuestion_->isChecked());
  edTextMsg_->setEnabled(chQuestion_->isChecked());
  // The creator's name belongs to index 2 alone, "За последващо активиране"; the label follows the
  // edit.
  lbCreator_->setEnabled(cbInitKind_->currentIndex() == 2);
  edCreator_->setEnabled(cbInitKind_->currentIndex() == 2);
  // Saving to the temporary folder replaces the settings for the path, so the whole box is
  // disabled with one call.
  gbSaveSettings_->setEnabled(!chSaveInTemp_->isChecked());
}

void TPrintRootAtr::RefreshSheetNames()
{
  cbSheet->clear();
  // The names are read from the file at the entered path, so with the stored model the list is
  // left without entries.
  if (rbModelFile_->isChecked())
    cbSheet->addItems(TPrintRootSettings::ModelSheetNames(edPath->text()));
}

void TPrintRootAtr::BrowsePath()
{
  const bool spreadsheet = cbTypeBlank->currentIndex() == 3;
  const QString filter = spreadsheet ? kSpreadsheetFilter : kFileFilter;
  const QStringList filters = filter.split(QStringLiteral(";;"));
  // For files, the dialog opens with the filter of the chosen type: "PDF" has index 3 and picks
  // the fourth entry. The clamp covers the index -1 of an empty selection, which becomes 0, all
  // files. Spreadsheets start with all files.
  const int entry = spreadsheet ? 0 : std::clamp(cbFileType->currentIndex(), 0, int(filters.size()) - 1);
  QString selected = filters.value(entry);
  const QString name =
      QFileDialog::getSaveFileName(this, QStringLiteral("Избор на път"), edPath->text(), filter, &selected);
  if (!name.isEmpty())
    edPath->setText(name);
}

// Looks for the name in the replaceable function first and, if none is set, in the database when
// there is a connection. If that gives nothing, the ID itself is shown: 42 appears as "42", so a
// chosen model never looks like none. An ID of 0 or less empties the line.
void TPrintRootAtr::showStoredModel()
{
  QString name;
  if (storedModelID_ > 0) {
    if (storedModelName)
      name = storedModelName(storedModelID_);
    else if (LumenoHaveConnection())
      name = GetElementName(0, 263, storedModelID_);
    if (name.isEmpty())
      name = QString::number(storedModelID_);
  }
  edStoredModel_->setText(name);
}

void TPrintRootAtr::ChooseStoredModel()
{
  // The chooser works on a copy, so whatever it writes there before a cancel does not reach
  // storedModelID_.
  int id = storedModelID_;
  const bool chosen = chooseStoredModel
                          ? chooseStoredModel(id)
                          : NomOneChoice(QByteArrayLiteral("Lindorm"), QByteArrayLiteral("OneChoiceZorvFiles"), id, QString());
  if (!chosen)
    return;
  storedModelID_ = id;
  showStoredModel();
}

// Asks for the present state and not for that of the construction, because the kinds are opened
// again later and the answer can change while the dialog is in use. docKinds_ is made in the
// constructor and is never null here.
bool TPrintRootAtr::DocKindsLoaded() const { return docKinds_->IsOpen(); }

void TPrintRootAtr::showDocKind(int id)
{
  // Showing a kind is no choice of the user's.
  const bool changed = docKindChanged_;
  docKindLine->SetKeyAndDisplayValue(id);
  // The former value is put back, rather than false, so that a choice the user made earlier is
  // still written.
  docKindChanged_ = changed;
}

void TPrintRootAtr::ChooseDocKind()
{
  if (!DocKindsLoaded())
    return;
  const QVariant& key = docKindLine->KeyValue;
  // A null key has two meanings. After a clear by the user it means no kind, hence 0; otherwise
  // the ID that was read still counts, so the chooser starts from 17 if 17 was read and the edit
  // has no key for it.
  const int current = !key.isNull() ? key.toInt() : docKindChanged_ ? 0 : docKindRead_.value_or(0);
  int id = current;
  RunDocKindChooser(id);
  // With the new ID as the read one and the flag down, StoreTo writes it without looking at the
  // edit's key. If the ID comes back the same, both stay as they are and an earlier choice in the
  // edit remains in force.
  if (id != current) {
    // The module's choice is written even when the rows do not hold it.
    docKindRead_ = id;
    docKindChanged_ = false;
  }
  // The rows are opened again before the kind is shown, also when the ID did not change. If that
  // fails, the edit lets go of the rows and becomes read-only, so that nothing more is chosen from
  // them.
  if (!docKinds_->Open()) {
    docKindLine->QorEditChoiceObj().ChoiceDataSet = nullptr;
    docKindLine->SetReadOnly(true);
    return;
  }
  showDocKind(id);
}
