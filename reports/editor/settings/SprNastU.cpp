/*
 * Builds the settings window of one report, in which a change is stored as soon as a control
 * reports it, without a save step. Controls bound to a tune key store through writeTune, those
 * bound to a column of the report's row through writeColumn; both keep description_ in step. load
 * fills the controls under the loading_ flag, which stops their signals from writing the values
 * back. The designer commands work on description_, reloading it and running the report where
 * result rows are needed, then open a hook's window or the built-in one. closeEvent can refuse to
 * close.
 */
#include "SprNastU.h"

#include "BlankEntry.h"
#include "BlankFill.h"
#include "BusyCursor.h"
#include "DataSource.h"
#include "FormulaDialogs.h"
#include "FixedTablesPage.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "LegacyQorDBGrid.h"
#include "LegacyStoreForm.h"
#include "MemDataSet.h"
#include "ObjRefU.h"
#include "ObjectEditors.h"
#include "ParamChoise.h"
#include "QorDBNavigator.h"
#include "QorException.h"
#include "QorIniFile.h"
#include "ReForm.h"
#include "ReportCallContext.h"
#include "ReportResultRoad.h"
#include "SqlDataSet.h"
#include "TNoEndPrintEdit.h"
#include "TVouchForm.h"
#include "TunesKeys.h"
#include "UdmM.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <set>

namespace Internal::SprNastUImpl {

// The constructor restores the window under this name and closeEvent saves it under the same one,
// so both have to ask here. A name given by the caller wins over the default.
QString stateName()
{
  const ReportCallContext& call = CallContext();
  return call.FormPositionsName.isEmpty() ? DefaultFormPositionsName() : call.FormPositionsName;
}

// Shared by CanClose and OpenBlankDescription, which refuse on the same condition.
const QString OutputFileMissing = QStringLiteral("Полето \"Име и път до изходния файл\" трябва да е попълнено!");

// The layout comes back through the reference as a plain QLayout. Callers cast it to QVBoxLayout,
// which holds as long as they leave grid false; a caller that passes true must cast to QGridLayout
// instead.
QGroupBox* group(QWidget* parent, const QString& title, QLayout*& layout, bool grid = false)
{
  auto* box = new QGroupBox(title, parent);
  layout = grid ? static_cast<QLayout*>(new QGridLayout(box)) : static_cast<QLayout*>(new QVBoxLayout(box));
  return box;
}

// The returned layout has no parent yet, so the caller must add it to another layout, which then
// owns it. The stretch at the end keeps the widgets packed to the left.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
  auto* r = new QHBoxLayout;
  for (QWidget* w : widgets)
    r->addWidget(w);
  r->addStretch(1);
  return r;
}

} // namespace Internal::SprNastUImpl

using namespace Internal::SprNastUImpl;

// Field "Total" with length 12 and alignment 2 gives "SUM(Total,12,2)". InsertRowFunction puts its
// SUM and DATE texts together itself, so a change of the function name or the brackets has to be
// made there too.
QString SumRowFunction(const QString& field, int length, int alignment)
{
  return QStringLiteral("SUM(%1,%2,%3)").arg(field).arg(length).arg(alignment);
}

// Length 5 and alignment 2 give "COUNT(5,2)"; there is no field, as rows are counted.
QString CountRowFunction(int length, int alignment) { return QStringLiteral("COUNT(%1,%2)").arg(length).arg(alignment); }

QString DateRowFunction(const QString& format, int length, int alignment)
{
  return QStringLiteral("DATE(%1,%2,%3)").arg(format).arg(length).arg(alignment);
}

// The list is built on the first call and shared afterwards. InsertRowFunction offers the formats
// in this order and inserts the chosen text as it stands.
const QStringList& RowFunctionDateFormats()
{
  static const QStringList formats{"ddmmyy", "mmddyy", "yymmdd", "c",      "d",  "dd",  "ddd",  "dddd",
                                   "ddddd",  "dddddd", "m",      "mm",     "mmm", "mmmm", "yy", "yyyy"};
  return formats;
}

// Width "40", lines "60" and separator "-" give "40;60;-;". Empty parts keep their semicolons
// (";;;" when all three are empty), because load splits the text and takes the parts by position.
QString FishEValue(const QString& width, const QString& lines, const QString& separator)
{
  return width + QLatin1Char(';') + lines + QLatin1Char(';') + separator + QLatin1Char(';');
}

// One set of hooks serves all windows of the process. An empty hook means that the matching Open
// command shows its built-in window.
TSprNast::Designers& TSprNast::DesignerHooks()
{
  static Designers hooks;
  return hooks;
}

// The order matters: the row is located first because column and writeColumn work on the current
// row, build has to create the controls before the stored layout and the values can be applied,
// and load comes last.
TSprNast::TSprNast(TDmM& dm, int reportNumber, QWidget* owner) : QDialog(owner), dm_(dm), number_(reportNumber)
{
  setObjectName(QStringLiteral("SprNast"));
  setWindowTitle(QStringLiteral("Настройки"));
  if (dm_.spr() && dm_.spr()->active())
    dm_.spr()->locate(QStringLiteral("Spr"), number_);
  // A failed load is shown and replaced by an empty description, so the rest of the class can use
  // description_ without a null check.
  try {
    description_ = LoadReportDescription(dm_, number_);
  } catch (const std::exception& e) {
    ShowEditorError(e);
    description_ = std::make_unique<TSprDescription>();
  }
  build();
  store_ = new Legacy::TStoreForm(this);
  // The options are bit numbers, shifted into a mask. They are set before LoadByName and stay in
  // force for the save in closeEvent.
  store_->SaveOptions = (1u << Legacy::soForm) | (1u << Legacy::soSplitters) | (1u << Legacy::soPageControls);
  store_->LoadByName(CallContext().OperatorNumber, Internal::SprNastUImpl::stateName());
  load();
}

// Members are destroyed before the child widgets, which the QWidget destructor deletes later.
// Without detaching, the navigator would still point to excelSource_ after it is gone, and the
// grid would keep its link to a table that this window does not own.
TSprNast::~TSprNast()
{
  if (ExcelGrid)
    ExcelGrid->SetDataSet(nullptr);
  if (ExcelNavigator)
    ExcelNavigator->SetDataSource(nullptr);
}

// Keys are held in lower case, so any spelling finds the control. The result is null for an
// unknown key and also for a key bound to another kind of control.
QCheckBox* TSprNast::CheckOf(const QString& key) const { return qobject_cast<QCheckBox*>(controls_.value(key.toLower())); }
QLineEdit* TSprNast::EditOf(const QString& key) const { return qobject_cast<QLineEdit*>(controls_.value(key.toLower())); }
QSpinBox* TSprNast::SpinOf(const QString& key) const { return qobject_cast<QSpinBox*>(controls_.value(key.toLower())); }

// The buttons of one key differ by their "tuneValue" property; null when no button of the key has
// the value.
QRadioButton* TSprNast::RadioOf(const QString& key, int value) const
{
  const QList<QRadioButton*> list = radios_.value(key.toLower());
  for (QRadioButton* r : list)
    if (r->property("tuneValue").toInt() == value)
      return r;
  return nullptr;
}

// ---- storing

void TSprNast::writeTune(const QString& key, const QVariant& value)
{
  // While load or readFileKeys fills the controls, their change signals end here, so reading a
  // value never stores it again.
  if (loading_)
    return;
  try {
    // The table comes first: if it throws, the copy in the description stays as it was and the two
    // still agree. A null value comes from an emptied edit that was bound with removeWhenEmpty.
    dm_.SetTune(key, value);
    description_->Tunes.SetValue(key, value);
  } catch (const std::exception& e) {
    ShowEditorError(e);
  }
}

// Booleans are stored as the texts "-1" and "0", also for radio buttons whose own values are 1 and
// 0.
void TSprNast::writeBool(const QString& key, bool on) { writeTune(key, on ? QStringLiteral("-1") : QStringLiteral("0")); }

void TSprNast::writeColumn(const QString& name, const QVariant& value)
{
  // Without a current row there is nothing to write to, so the change is dropped silently.
  if (loading_ || !dm_.spr() || !dm_.spr()->active() || dm_.spr()->isEmpty())
    return;
  try {
    DataSet* spr = dm_.spr();
    // A row still being edited is finished first, so that the edit below starts from browse state
    // and its post covers this one column.
    spr->checkBrowseMode();
    spr->edit();
    Field* f = spr->fieldByName(name);
    // An empty text is stored as null, the same as a missing value; a number 0 is kept as 0.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
      f->clear();
    else
      f->setValue(value);
    spr->post();
    // The description reads these columns as keys of its Tunes.
    static const QStringList asKeys{"Fix", "Fonts", "Or", "Pap", "T", "B", "L", "R", "directSp"};
    // This runs after the post, so a refused value does not reach the description. Columns outside
    // the list, such as "H" or "ExcelFile", are seen by the description after loadDescription.
    if (asKeys.contains(name, Qt::CaseInsensitive))
      description_->Tunes.SetValue(name, value.toString().isEmpty() ? QVariant() : value);
  } catch (const std::exception& e) {
    // Leaves the edit state, so that the row keeps its stored values and the next change can start
    // afresh.
    dm_.spr()->cancel();
    ShowEditorError(e);
  }
}

// Without a row or without such a column the result is an invalid value, which reads as 0 or as
// empty text; load depends on that to show nothing chosen.
QVariant TSprNast::column(const QString& name) const
{
  const DataSet* spr = dm_.spr();
  if (!spr || !spr->active() || spr->isEmpty())
    return {};
  const Field* f = spr->findField(name);
  return f ? f->value() : QVariant();
}

// The missing argument decides for a key that was never stored: the two null-visibility boxes pass
// true and so start checked, while a stored "0" still unchecks them.
bool TSprNast::tuneBool(const QString& key, bool missing) const
{
  return description_->Tunes.HasValue(key) ? description_->Tunes.GetBool(key) : missing;
}

// ---- controls bound to keys

QCheckBox* TSprNast::check(QWidget* parent, const QString& caption, const QString& key, bool missing)
{
  auto* box = new QCheckBox(caption, parent);
  // load reads this property back to know what an absent key shows.
  box->setProperty("tuneMissing", missing);
  // One key holds one control here: binding a second check, edit or spin box to the same key would
  // replace the first in the map, and load would no longer fill it.
  controls_.insert(key.toLower(), box);
  // The new state is stored before the dependent controls are adjusted. enableRules touches
  // controls from several tabs, so a box must not be toggled before build has finished.
  connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
    writeBool(key, on);
    enableRules();
  });
  return box;
}

QLineEdit* TSprNast::textEdit(QWidget* parent, const QString& key, bool removeWhenEmpty)
{
  auto* edit = new QLineEdit(parent);
  controls_.insert(key.toLower(), edit);
  // With removeWhenEmpty an emptied edit passes a null value, otherwise an empty text, so for the
  // other keys "cleared by the user" stays a stored value.
  connect(edit, &QLineEdit::textChanged, this, [this, key, removeWhenEmpty](const QString& text) {
    writeTune(key, removeWhenEmpty && text.isEmpty() ? QVariant() : QVariant(text));
  });
  return edit;
}

QSpinBox* TSprNast::spin(QWidget* parent, const QString& key, int from, int to, int missing)
{
  auto* box = new QSpinBox(parent);
  // The range is set before the signal is connected. A range starting at 1 moves the box from its
  // initial 0 to 1, and that change must not be stored as a setting.
  box->setRange(from, to);
  box->setProperty("tuneMissing", missing);
  controls_.insert(key.toLower(), box);
  connect(box, &QSpinBox::valueChanged, this, [this, key](int value) { writeTune(key, QString::number(value)); });
  return box;
}

// Qt makes radio buttons exclusive within one parent widget, so the buttons of one key share a
// group box and two keys must not be placed in the same box.
QRadioButton* TSprNast::radio(QWidget* parent, const QString& caption, const QString& key, int value)
{
  auto* r = new QRadioButton(caption, parent);
  r->setProperty("tuneValue", value);
  radios_[key.toLower()].append(r);
  // Choosing a button also emits toggled for the one that goes off. Ignoring that one leaves a
  // single write for each choice, with the value of the new button.
  connect(r, &QRadioButton::toggled, this, [this, key, value](bool on) {
    if (!on)
      return;
    // Booleans: -1 / 0; alignments: their number.
    if (key.compare(QLatin1String(TunesKey::BeginPagesAlign), Qt::CaseInsensitive) == 0 ||
        key.compare(QLatin1String(TunesKey::EndPagesAlign), Qt::CaseInsensitive) == 0)
      writeTune(key, QString::number(value));
    else
      writeBool(key, value != 0);
    enableRules();
  });
  return r;
}

// ---- the window

void TSprNast::build()
{
  using namespace TunesKey;
  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("PageControl1"));
  // Each call of group overwrites this pointer, so a box's layout must be used or saved before the
  // next box is made.
  QLayout* l = nullptr;

  // Files.
  auto* files = new QWidget(Pages);
  auto* filesLayout = new QVBoxLayout(files);
  auto* textBox = group(files, QStringLiteral(" Текстов файл "), l);
  auto* textLayout = static_cast<QVBoxLayout*>(l);
  // DOS is stored as "-1" and Windows as "0", since Kind is written as a boolean.
  textLayout->addLayout(row({radio(textBox, QStringLiteral("DOS"), Kind, 1), radio(textBox, QStringLiteral("Windows"), Kind, 0)}));
  auto* pathEdit = textEdit(textBox, TextFilePath, true);
  auto* pathButton = new QPushButton(QStringLiteral("..."), textBox);
  connect(pathButton, &QPushButton::clicked, this, [this, pathEdit] {
    // The dialog starts in the folder of the current path if that folder exists, otherwise it gets
    // no start folder.
    const QString folder = QFileInfo(pathEdit->text()).absolutePath();
    const QString file = ChooseReportFile(this, false, QStringLiteral("Подразбиращи се име и път на текстовия файл"),
                                          QStringLiteral("Text Files (*.txt)|*.TXT|All Files (*.*)|*.*"),
                                          QFileInfo(folder).isDir() ? folder : QString(), QStringLiteral("TXT"));
    // An empty result leaves the path alone. A chosen file is stored through the edit's own
    // textChanged signal, so no separate write is needed here.
    if (!file.isEmpty())
      pathEdit->setText(file);
  });
  textLayout->addWidget(new QLabel(QStringLiteral("Подразбиращи се име и път на файла"), textBox));
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(pathEdit, 1);
  pathRow->addWidget(pathButton);
  textLayout->addLayout(pathRow);
  auto* textGrid = new QGridLayout;
  textGrid->addWidget(check(textBox, QStringLiteral("Твърдо име"), StoredPath), 0, 0);
  textGrid->addWidget(check(textBox, QStringLiteral("Допълване на числовите стойности с нули отпред"), ZeroFill), 0, 1);
  textGrid->addWidget(check(textBox, QStringLiteral("Конвертиране до главни букви"), UpperCase), 1, 0);
  textGrid->addWidget(check(textBox, QStringLiteral("Фиксирани дължини"), FixedLength), 1, 1);
  textGrid->addWidget(check(textBox, QStringLiteral("Премахване на десетичната точка/запетая"), NoDecimalSeparator), 2, 0);
  textGrid->addWidget(check(textBox, QStringLiteral("Заместване на десетичната точка със запетая"), ReplaceDotWithComma), 2, 1);
  textGrid->addWidget(check(textBox, QStringLiteral("Премахване на автоматични нови линии"), RemoveAutoNewLine), 3, 0);
  auto* separatorRow = new QHBoxLayout;
  separatorRow->addWidget(check(textBox, QStringLiteral("Със сепаратор"), WithSeparators));
  separatorRow->addWidget(textEdit(textBox, TextSeparator));
  textGrid->addLayout(separatorRow, 3, 1);
  textLayout->addLayout(textGrid);
  // One menu serves both row edits. popup returns at once, so the actions read menuEdit_ later,
  // when they are triggered; the request handler of each edit sets it before the menu opens.
  RowFunctionMenu = new QMenu(this);
  RowFunctionMenu->addAction(QStringLiteral("Сума на колона"), this, [this] { InsertRowFunction(menuEdit_, 0); });
  RowFunctionMenu->addAction(QStringLiteral("Брой редове"), this, [this] { InsertRowFunction(menuEdit_, 1); });
  RowFunctionMenu->addAction(QStringLiteral("Форматирана дата"), this, [this] { InsertRowFunction(menuEdit_, 2); });
  auto* rowsForm = new QFormLayout;
  for (auto [caption, key] : {std::pair{"Ред в началото на справката", BeginRow}, std::pair{"Ред в края на справката", EndRow}}) {
    // These keys are bound without removeWhenEmpty, so an emptied row is stored as empty text.
    QLineEdit* edit = textEdit(textBox, QLatin1String(key));
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
      menuEdit_ = edit;
      RowFunctionMenu->popup(edit->mapToGlobal(at));
    });
    rowsForm->addRow(QString::fromUtf8(caption), edit);
  }
  textLayout->addLayout(rowsForm);
  filesLayout->addWidget(textBox);

  auto* blankBox = group(files, QStringLiteral(" Макетирана бланка "), l);
  auto* blankLayout = static_cast<QVBoxLayout*>(l);
  // Builds the caption, edit and button of a file name. The lambda captures blankBox by value and
  // each button captures its own edit, because the click comes long after build has returned.
  auto rtfRow = [this, blankBox](const QString& caption, const QString& key, const QString& title) {
    // An emptied input file passes a null value to the store, an emptied output file an empty
    // text.
    QLineEdit* edit = textEdit(blankBox, key, key == QLatin1String(TunesKey::RTFs));
    auto* button = new QPushButton(QStringLiteral("..."), blankBox);
    connect(button, &QPushButton::clicked, this, [this, edit, title] {
      // Both buttons start from the folder of the input file, also the one that chooses the output
      // file.
      const QString current = EditOf(QLatin1String(TunesKey::RTFs))->text();
      const QString folder = QFileInfo(current).absolutePath();
      const QString file = ChooseReportFile(
          this, false, title, QStringLiteral("RTF files (*.RTF)|*.RTF|Text files (*.TXT)|*.TXT|All files (*.*)|*.*"),
          !current.isEmpty() && QFileInfo(folder).isDir() ? folder : QString(), QStringLiteral("RTF"));
      if (!file.isEmpty())
        edit->setText(file);
    });
    auto* r = new QHBoxLayout;
    r->addWidget(new QLabel(caption, blankBox));
    r->addWidget(edit, 1);
    r->addWidget(button);
    return r;
  };
  blankLayout->addLayout(rtfRow(QStringLiteral("Име и път до входния файл"), QLatin1String(RTFs),
                                QStringLiteral("Избор на входен файл")));
  blankLayout->addWidget(check(blankBox, QStringLiteral("Запис във файл"), RTFFormat));
  blankLayout->addLayout(rtfRow(QStringLiteral("Име и път до изходния файл"), QLatin1String(RTFOut),
                                QStringLiteral("Избор на изходен файл")));
  BlankDescription = new QPushButton(QStringLiteral("Описание"), blankBox);
  connect(BlankDescription, &QPushButton::clicked, this, &TSprNast::OpenBlankDescription);
  blankLayout->addLayout(row({radio(blankBox, QStringLiteral("За печат"), ViewKind, 0),
                              radio(blankBox, QStringLiteral("За редакция"), ViewKind, 1),
                              check(blankBox, QStringLiteral("Със стойности"), CBValues),
                              check(blankBox, QStringLiteral("Макет върху общия резултат"), MaketCmnResult),
                              BlankDescription}));
  filesLayout->addWidget(blankBox);
  auto* sprBox = group(files, QStringLiteral(" Запис на справката в текстов фаил "), l);
  SaveSpr = new QPushButton(QStringLiteral("Запис"), sprBox);
  l->addWidget(SaveSpr);
  connect(SaveSpr, &QPushButton::clicked, this, [this] {
    const QString file = ChooseReportFile(this, true, QStringLiteral("Запис на справката"),
                                          QStringLiteral("SPR Files (*.SPR)|*.SPR|All Files (*.*)|*.*"),
                                          CallContext().DefinitionsFolder, QStringLiteral("SPR"));
    if (!file.isEmpty())
      SaveDescriptionTo(file);
  });
  filesLayout->addWidget(sprBox);
  filesLayout->addStretch(1);
  Pages->addTab(files, QStringLiteral("Файлове"));

  // Texts.
  auto* texts = new QWidget(Pages);
  auto* textsLayout = new QVBoxLayout(texts);
  PlaceholderMenu = new QMenu(this);
  // The position in this array is the code written into the text: the third caption, index 2,
  // inserts "@2@". Reordering the captions would change what codes already present in stored texts
  // stand for in this menu.
  const char* placeholders[] = {"Име на справката", "Име на фирмата", "Текуща дата", "Оператор",
                                "От дата",          "До дата",        "Параметри"};
  for (int code = 0; code < 7; ++code)
    PlaceholderMenu->addAction(QString::fromUtf8(placeholders[code]), this,
                               [this, code] { InsertPlaceholder(menuMemo_, code); });
  // The text before the report goes to column "H" and the one after it to "F". The member pointers
  // are assigned inside the loop, so load can fill both memos by name.
  for (auto [caption, name, memo] : {std::tuple{" В началото на справката ", "H", &TopMemo},
                                     std::tuple{" В края на справката ", "F", &BottomMemo}}) {
    auto* box = group(texts, QString::fromUtf8(caption), l);
    auto* edit = new QPlainTextEdit(box);
    *memo = edit;
    l->addWidget(edit);
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
      // Remembered for the shared menu, whose actions ask for the memo when they are triggered.
      menuMemo_ = edit;
      PlaceholderMenu->popup(edit->mapToGlobal(at));
    });
    const QString columnName = QLatin1String(name);
    // Each change of the text edits and posts the report's row.
    connect(edit, &QPlainTextEdit::textChanged, this,
            [this, edit, columnName] { writeColumn(columnName, edit->toPlainText()); });
    textsLayout->addWidget(box);
  }
  Pages->addTab(texts, QStringLiteral("Текст"));

  // Printing.
  auto* print = new QWidget(Pages);
  auto* printLayout = new QVBoxLayout(print);
  auto* orBox = group(print, QStringLiteral(" Ориентация: "), l);
  const char* orNames[] = {"Portrait", "Landscape"};
  // The column holds the index plus one, so Portrait is 1 and Landscape 2. A missing value reads
  // as 0 and matches neither button.
  for (int i = 0; i < 2; ++i) {
    Orientation[i] = new QRadioButton(QLatin1String(orNames[i]), orBox);
    l->addWidget(Orientation[i]);
    connect(Orientation[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on)
        writeColumn(QStringLiteral("Or"), i + 1);
    });
  }
  auto* papBox = group(print, QStringLiteral(" Формат на страницата: "), l);
  const char* papNames[] = {"А5", "А4", "А3"};
  // Numbered like the orientation: А5 is 1, А4 is 2 and А3 is 3.
  for (int i = 0; i < 3; ++i) {
    Paper[i] = new QRadioButton(QString::fromUtf8(papNames[i]), papBox);
    l->addWidget(Paper[i]);
    connect(Paper[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on)
        writeColumn(QStringLiteral("Pap"), i + 1);
    });
  }
  // At most four digits can be typed, so the conversion to a number below stays within 0 to 9999.
  // An empty text passes too, as it clears the column.
  auto* numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), this);
  auto columnEdit = [this, numbers](QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(numbers);
    // An emptied edit clears the column, while a typed "0" is stored as the number 0.
    connect(edit, &QLineEdit::textChanged, this, [this, name](const QString& text) {
      writeColumn(name, text.isEmpty() ? QVariant() : QVariant(text.toInt()));
    });
    return edit;
  };
  auto* printForm = new QFormLayout;
  Fonts = columnEdit(print, QStringLiteral("Fonts"));
  printForm->addRow(QStringLiteral("Размер на шрифта:"), Fonts);
  auto* marginBox = group(print, QStringLiteral(" Отмествания "), l);
  auto* marginForm = new QFormLayout;
  const char* marginCaptions[] = {"Отгоре:", "Отляво:", "Отдясно:", "Отдолу:"};
  // This order must match the captions above and the margins array in load, because all of them
  // address Margin by index.
  const char* marginColumns[] = {"T", "L", "R", "B"};
  for (int i = 0; i < 4; ++i) {
    Margin[i] = columnEdit(marginBox, QLatin1String(marginColumns[i]));
    marginForm->addRow(QString::fromUtf8(marginCaptions[i]), Margin[i]);
  }
  static_cast<QVBoxLayout*>(l)->addLayout(marginForm);
  printLayout->addWidget(orBox);
  printLayout->addWidget(papBox);
  printLayout->addLayout(printForm);
  printLayout->addWidget(marginBox);
  printLayout->addStretch(1);
  Pages->addTab(print, QStringLiteral("Печат"));

  // Page-formatted editor output.
  auto* paged = new QWidget(Pages);
  auto* pagedLayout = new QVBoxLayout(paged);
  auto* countBox = group(paged, QStringLiteral(" Брой на редовете "), l);
  auto* countForm = new QFormLayout;
  countForm->addRow(check(countBox, QStringLiteral("Активно"), FormatExit));
  // A stored value of 0 is shown as 80, the last argument, since the range starts at 1.
  countForm->addRow(QStringLiteral("Брой редове на страница"), spin(countBox, RowCount, 1, 10000, 80));
  static_cast<QVBoxLayout*>(l)->addLayout(countForm);
  pagedLayout->addWidget(countBox);
  // Builds the same set of controls for the start and the end of a page; only the captions and the
  // keys differ. The keys are C strings that are converted on use.
  auto pageGroup = [this, paged](const QString& title, const char* like, const QString& likeCaption, const char* second,
                                 const QString& secondCaption, const char* pages, const char* from, const char* align) {
    QLayout* gl = nullptr;
    auto* box = group(paged, title, gl);
    gl->addWidget(check(box, likeCaption, QLatin1String(like)));
    gl->addWidget(check(box, secondCaption, QLatin1String(second)));
    static_cast<QVBoxLayout*>(gl)->addLayout(row({check(box, QStringLiteral("№ на страница "), QLatin1String(pages)),
                                                 check(box, QStringLiteral("От общо страници"), QLatin1String(from))}));
    // The three alignments are stored by number, 0 for left, 1 for centre and 2 for right, not as
    // a boolean; the radio handler recognises the two alignment keys by name.
    static_cast<QVBoxLayout*>(gl)->addLayout(row({radio(box, QStringLiteral("Ляво"), QLatin1String(align), 0),
                                                 radio(box, QStringLiteral("Център"), QLatin1String(align), 1),
                                                 radio(box, QStringLiteral("Дясно"), QLatin1String(align), 2)}));
    return box;
  };
  pageStart_ = pageGroup(QStringLiteral(" В началото на всяка страница "), LikeBegin,
                         QStringLiteral("Заглавният текст на справката"), WithTableNames, QStringLiteral("Имена на полетата"),
                         BeginPages, BeginFromPages, BeginPagesAlign);
  // The sum carried over exists at the start of a page alone, so it is added after the common
  // part. enableRules ties it to the sum row at the page end.
  pageStart_->layout()->addWidget(check(pageStart_, QStringLiteral("Пренос на сумарен ред"), BeginSumRed));
  pageEnd_ = pageGroup(QStringLiteral(" В края на всяка страница "), LikeEnd,
                       QStringLiteral("Заключителният текст на справката"), SumRed, QStringLiteral("Сумарен ред"), EndPages,
                       EndFromPages, EndPagesAlign);
  pagedLayout->addWidget(pageStart_);
  pagedLayout->addWidget(pageEnd_);
  auto* editorBox = group(paged, QStringLiteral(" Настройки на редактора "), l);
  auto* editorForm = new QFormLayout;
  editorForm->addRow(QStringLiteral("Отместване отляво"), spin(editorBox, LeftBorder, 0, 70));
  editorForm->addRow(QStringLiteral("През редове"), spin(editorBox, OverRows, 0, 70));
  editorForm->addRow(check(editorBox, QStringLiteral("Директно в дос"), RichDirectDos));
  static_cast<QVBoxLayout*>(l)->addLayout(editorForm);
  pagedLayout->addWidget(editorBox);
  pagedLayout->addStretch(1);
  Pages->addTab(paged, QStringLiteral("Страници"));

  // Others.
  auto* other = new QWidget(Pages);
  auto* otherLayout = new QVBoxLayout(other);
  DirectSp = new QComboBox(other);
  // The list index is the number stored in directSp, so "Excel" is 3 and "OpenOffice Calc" is 9;
  // new entries belong at the end. The items are added before the signal is connected, as the
  // first one makes index 0 current and would clear the column.
  DirectSp->addItems({QString(), QStringLiteral("Справка"), QStringLiteral("Редактор"), QStringLiteral("Excel"),
                      QStringLiteral("Бланка"), QStringLiteral("Макетиран Excel"), QStringLiteral("Текстов файл"),
                      QStringLiteral("Макетирани бланки"), QStringLiteral("Непрекъснат печат"),
                      QStringLiteral("OpenOffice Calc")});
  connect(DirectSp, &QComboBox::currentIndexChanged, this,
          [this](int index) { writeColumn(QStringLiteral("directSp"), index <= 0 ? QVariant() : QVariant(index)); });
  auto* directForm = new QFormLayout;
  directForm->addRow(QStringLiteral("Директно в  :"), DirectSp);
  otherLayout->addLayout(directForm);
  auto* nullBox = group(other, QStringLiteral(" Видимост на нулеви полета "), l);
  // True means that a report without the key shows the box checked.
  l->addWidget(check(nullBox, QStringLiteral("С нулеви колони"), NullColumn, true));
  l->addWidget(check(nullBox, QStringLiteral("С нулеви редове"), NullRow, true));
  otherLayout->addWidget(nullBox);
  auto* printerBox = group(other, QStringLiteral(" Настройки на принтер "), l);
  ContinuousDescription = new QPushButton(QStringLiteral("Описание на непрекъснат печат"), printerBox);
  connect(ContinuousDescription, &QPushButton::clicked, this, &TSprNast::OpenContinuousDescription);
  static_cast<QVBoxLayout*>(l)->addLayout(row({radio(printerBox, QStringLiteral("Custom"), NoEndDefaultPrint, 0),
                                              radio(printerBox, QStringLiteral("Default"), NoEndDefaultPrint, 1),
                                              ContinuousDescription}));
  otherLayout->addWidget(printerBox);
  auto* fishBox = group(other, QStringLiteral(" Бланка "), l);
  auto* fishLayout = static_cast<QVBoxLayout*>(l);
  PayslipDescription = new QPushButton(QStringLiteral("Описание на бланка"), fishBox);
  connect(PayslipDescription, &QPushButton::clicked, this, &TSprNast::OpenPayslipDescription);
  fishLayout->addLayout(row({check(fishBox, QStringLiteral("Със стойности"), BlancVal),
                             radio(fishBox, QStringLiteral("В рапорт"), Fish, 0),
                             radio(fishBox, QStringLiteral("В редактор"), Fish, 1), PayslipDescription}));
  // These are kept as text and never converted, so the number of digits is not limited.
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
  FishWidth = new QLineEdit(fishBox);
  FishWidth->setValidator(digits);
  FishLines = new QLineEdit(fishBox);
  FishLines->setValidator(digits);
  FishSeparator = new QLineEdit(fishBox);
  const char* fishCaptions[] = {"Брой символи", "Брой редове", "Разделител"};
  QLineEdit* fishEdits[] = {FishWidth, FishLines, FishSeparator};
  auto* fishRow = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    fishLabels_[i] = new QLabel(QString::fromUtf8(fishCaptions[i]), fishBox);
    fishRow->addWidget(fishLabels_[i]);
    fishRow->addWidget(fishEdits[i]);
    // The three edits share one key, so a change in one rewrites the whole value from all of them.
    connect(fishEdits[i], &QLineEdit::textChanged, this, [this] {
      storeFish();
      writeTune(QLatin1String(TunesKey::FishE), FishEValue(FishWidth->text(), FishLines->text(), FishSeparator->text()));
    });
  }
  fishLayout->addLayout(fishRow);
  otherLayout->addWidget(fishBox);
  otherLayout->addStretch(1);
  Pages->addTab(other, QStringLiteral("Други"));

  // Modelled Excel.
  auto* excel = new QWidget(Pages);
  auto* excelLayout = new QVBoxLayout(excel);
  ExcelFile = new QLineEdit(excel);
  connect(ExcelFile, &QLineEdit::textChanged, this, [this](const QString& text) { writeColumn(QStringLiteral("ExcelFile"), text); });
  auto* excelButton = new QPushButton(QStringLiteral("..."), excel);
  connect(excelButton, &QPushButton::clicked, this, [this] {
    const QString file = ChooseReportFile(this, false, QStringLiteral("Избор на Excel файл"),
                                          QStringLiteral("Excel Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*"),
                                          QFileInfo(ExcelFile->text()).absolutePath(), QStringLiteral("xlsx"));
    if (!file.isEmpty())
      ExcelFile->setText(file);
  });
  auto* excelRow = new QHBoxLayout;
  excelRow->addWidget(new QLabel(QStringLiteral("Път и име до Excel файл"), excel));
  excelRow->addWidget(ExcelFile, 1);
  excelRow->addWidget(excelButton);
  excelLayout->addLayout(excelRow);
  KeyFieldName = new QLabel(excel);
  KeyFieldButton = new QPushButton(QStringLiteral("Избор на \"Име на ключово поле\""), excel);
  connect(KeyFieldButton, &QPushButton::clicked, this, &TSprNast::ChooseKeyField);
  FillKeyValues = new QPushButton(QStringLiteral("Попълване на всички стойности"), excel);
  connect(FillKeyValues, &QPushButton::clicked, this, &TSprNast::FillAllKeyValues);
  excelLayout->addLayout(row({new QLabel(QStringLiteral("Име на ключово поле:"), excel), KeyFieldName, KeyFieldButton,
                              FillKeyValues}));
  ExcelNavigator = new TQorDBNavigator(excel);
  ExcelGrid = new Legacy::TQorDBGrid(excel);
  ExcelGrid->setObjectName(QStringLiteral("sprxlsGrid"));
  // With the tables closed the grid and the navigator stay unbound and the button handler below is
  // not connected.
  if (SqlTableDataSet* xls = dm_.tablesOpen() ? dm_.table(QStringLiteral("sprxls")) : nullptr) {
    excelSource_ = std::make_unique<DataSource>(xls);
    ExcelNavigator->SetDataSource(excelSource_.get());
    ExcelGrid->SetDataSet(xls);
    // Two columns are set up in place and a third is added after them, which gives the order key
    // value, Excel cell, field.
    std::vector<GridColumn> columns(2);
    columns[0].fieldName = QStringLiteral("KeyValue");
    columns[0].title = QStringLiteral("Ключова стойност");
    columns[0].buttonStyle = GridColumn::ButtonStyle::Ellipsis;
    columns[0].width = 24;
    columns[1].width = 14;
    columns[1].fieldName = QStringLiteral("PaceInExcel");
    columns[1].title = QStringLiteral("Клетка в Excel");
    GridColumn field;
    field.fieldName = QStringLiteral("SprFl");
    field.title = QStringLiteral("Поле");
    field.buttonStyle = GridColumn::ButtonStyle::Ellipsis;
    field.width = 10;
    columns.push_back(field);
    ExcelGrid->SetColumns(columns);
    // Buttons are shown in the key value and field columns, so a click outside the key value
    // column means the field column.
    connect(ExcelGrid, &Legacy::TQorDBGrid::EditButtonClick, this, [this] {
      const Field* f = ExcelGrid->SelectedField();
      if (f && f->fieldName().compare(QLatin1String("KeyValue"), Qt::CaseInsensitive) == 0)
        ChooseRowKeyValue();
      else
        ChooseRowField();
    });
  }
  excelLayout->addWidget(ExcelNavigator);
  excelLayout->addWidget(ExcelGrid, 1);
  Pages->addTab(excel, QStringLiteral("Макетиран Excel"));
  // Leaving a tab finishes an open edit of the report's row and of the Excel map. It is connected
  // after the tabs are added, because adding the first one already emits currentChanged.
  connect(Pages, &QTabWidget::currentChanged, this, [this] {
    if (dm_.spr() && dm_.spr()->active())
      dm_.spr()->checkBrowseMode();
    if (SqlTableDataSet* xls = dm_.tablesOpen() ? dm_.table(QStringLiteral("sprxls")) : nullptr)
      if (xls->active())
        xls->checkBrowseMode();
  });

  ExitButton = new QPushButton(QStringLiteral("Изход"), this);
  // Going through close makes the button obey the checks in closeEvent.
  connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Pages, 1);
  main->addLayout(row({ExitButton}));
}

void TSprNast::load()
{
  // Without the flag a half-filled window would write itself back: setting the width to "40" alone
  // would store "40;;;" over the full FishE value.
  loading_ = true;
  const TSprTunes& tunes = description_->Tunes;
  // The map keys are in lower case while writes use the original spelling, so this loop depends on
  // Tunes finding keys without regard to case.
  for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
    if (auto* box = qobject_cast<QCheckBox*>(it.value()))
      box->setChecked(tuneBool(it.key(), box->property("tuneMissing").toBool()));
    else if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
      edit->setText(tunes.GetValue(it.key()));
    else if (auto* s = qobject_cast<QSpinBox*>(it.value())) {
      // A value of 0 gives way to the default when the box has one: RowCount 0 shows 80, while a
      // box without a default keeps 0.
      const int value = tunes.GetInt(it.key());
      s->setValue(value == 0 && s->property("tuneMissing").toInt() != 0 ? s->property("tuneMissing").toInt() : value);
    }
  }
  for (auto it = radios_.cbegin(); it != radios_.cend(); ++it) {
    // The map keys are lower-cased, so the names are lowered before the comparison.
    const bool alignment = it.key() == QString::fromLatin1(TunesKey::BeginPagesAlign).toLower() ||
                           it.key() == QString::fromLatin1(TunesKey::EndPagesAlign).toLower();
    // An alignment outside the range is pulled to the nearest one, so 5 shows as 2, the right
    // side. The other keys become 1 or 0, which matches the stored "-1" to the button with value
    // 1.
    const int value = alignment ? std::clamp(tunes.GetInt(it.key()), 0, 2) : (tuneBool(it.key(), false) ? 1 : 0);
    for (QRadioButton* r : it.value())
      r->setChecked(r->property("tuneValue").toInt() == value);
  }
  // The text "40;60;-;" splits into four parts, of which the last is empty and unused. value gives
  // an empty text for a part that is not there, so a missing key leaves the edits empty.
  const QStringList fishE = tunes.GetValue(QLatin1String(TunesKey::FishE)).split(QLatin1Char(';'));
  FishWidth->setText(fishE.value(0));
  FishLines->setText(fishE.value(1));
  FishSeparator->setText(fishE.value(2));
  TopMemo->setPlainText(column(QStringLiteral("H")).toString());
  BottomMemo->setPlainText(column(QStringLiteral("F")).toString());
  // A missing column reads as 0, and no button is checked.
  const int orientation = column(QStringLiteral("Or")).toInt();
  for (int i = 0; i < 2; ++i)
    Orientation[i]->setChecked(orientation == i + 1);
  const int paper = column(QStringLiteral("Pap")).toInt();
  for (int i = 0; i < 3; ++i)
    Paper[i]->setChecked(paper == i + 1);
  Fonts->setText(column(QStringLiteral("Fonts")).toString());
  const char* margins[] = {"T", "L", "R", "B"};
  for (int i = 0; i < 4; ++i)
    Margin[i]->setText(column(QLatin1String(margins[i])).toString());
  const int direct = column(QStringLiteral("directSp")).toInt();
  // Numbers outside the list, such as 12, show the empty entry; the stored value stays until the
  // user chooses another.
  DirectSp->setCurrentIndex(direct >= 1 && direct <= 9 ? direct : 0);
  ExcelFile->setText(column(QStringLiteral("ExcelFile")).toString());
  const int keyField = column(QStringLiteral("ExlKeyField")).toInt();
  // An ft of 0 (not stored) or 1 looks among the report's fields, another value among the table
  // columns, matching the kinds that fieldList hands out.
  if (const TFieldRef* f = keyField ? description_->FindByTag(keyField, column(QStringLiteral("ft")).toInt() != 1 &&
                                                                            column(QStringLiteral("ft")).toInt() != 0)
                                    : nullptr)
    KeyFieldName->setText(f->DisplayLabel.isEmpty() ? f->Name : f->DisplayLabel);
  // From here on a change is stored. The call below is still needed, because a box that was
  // already in its loaded state emits no signal and so triggers no rules.
  loading_ = false;
  enableRules();
}

// Takes these three edits afresh from the table and not from description_, so that a value changed
// there by another window shows up. The flag stops the refreshed texts from being written again.
void TSprNast::readFileKeys()
{
  loading_ = true;
  for (const char* key : {TunesKey::TextSeparator, TunesKey::TextFilePath, TunesKey::RTFs})
    if (QLineEdit* edit = EditOf(QLatin1String(key)))
      edit->setText(dm_.GetTune(QLatin1String(key)).toString());
  loading_ = false;
}

// Brings the dependent controls in line with the boxes they depend on. It uses the controls
// without null checks, so build must have created all the ones named here.
void TSprNast::enableRules()
{
  using namespace TunesKey;
  auto on = [this](const char* key) { return CheckOf(QLatin1String(key)) && CheckOf(QLatin1String(key))->isChecked(); };
  // Paged output switches both page groups, the row count and the row at the end of the report
  // together.
  const bool paged = on(FormatExit);
  pageStart_->setEnabled(paged);
  pageEnd_->setEnabled(paged);
  SpinOf(QLatin1String(RowCount))->setEnabled(paged);
  EditOf(QLatin1String(EndRow))->setEnabled(paged);
  QCheckBox* carry = CheckOf(QLatin1String(BeginSumRed));
  carry->setEnabled(on(SumRed));
  // Unchecking the box emits toggled and so enters this method again; the second pass finds it
  // unchecked and goes no further.
  if (!on(SumRed) && carry->isChecked())
    carry->setChecked(false);
  CheckOf(QLatin1String(BeginFromPages))->setEnabled(on(BeginPages));
  CheckOf(QLatin1String(EndFromPages))->setEnabled(on(EndPages));
  EditOf(QLatin1String(TextSeparator))->setEnabled(on(WithSeparators));
  EditOf(QLatin1String(RTFOut))->setEnabled(on(RTFFormat));
  // Width, lines and separator apply to the editor choice, the button with value 1.
  const bool text = RadioOf(QLatin1String(Fish), 1)->isChecked();
  for (int i = 0; i < 3; ++i)
    fishLabels_[i]->setEnabled(text);
  for (QLineEdit* e : {FishWidth, FishLines, FishSeparator})
    e->setEnabled(text);
}

// load checks a button even when the key is absent and stores nothing, so this call is what puts
// the shown choice beside an edited FishE.
void TSprNast::storeFish()
{
  // Fish is stored with the radios; an edit stores it again with FishE.
  writeBool(QLatin1String(TunesKey::Fish), RadioOf(QLatin1String(TunesKey::Fish), 1)->isChecked());
}

// Code 2 inserts "@2@" at the caret, replacing a selection. Codes outside 0 to 6 have no caption
// in the menu and are refused.
void TSprNast::InsertPlaceholder(QPlainTextEdit* memo, int code)
{
  if (!memo || code < 0 || code > 6)
    return;
  // textCursor returns a copy of the cursor, but inserting through it changes the memo's document,
  // and textChanged then stores the text.
  memo->textCursor().insertText(QStringLiteral("@%1@").arg(code));
}

// Kind 0 inserts a SUM, 1 a COUNT and 2 a DATE. The text goes in at the caret of the edit, which
// stores it through its own signal.
void TSprNast::InsertRowFunction(QLineEdit* edit, int kind)
{
  if (!edit)
    return;
  // A count needs no field, so it asks for length and alignment alone. Accepting the preset values
  // inserts "COUNT(0,2)"; a length that is not a number becomes 0.
  if (kind == 1) {
    TFuncVar lengths(this);
    lengths.SetLength(QStringLiteral("0"));
    lengths.SetAlignment(2);
    if (lengths.exec() == QDialog::Accepted)
      edit->insert(CountRowFunction(lengths.Length().trimmed().toInt(), lengths.AlignmentIndex()));
    return;
  }
  // The field chooser with its length and alignment box, over the summable
  // fields (the label shown, the name kept) or over the date formats.
  MemDataSet choices;
  if (kind == 0) {
    choices.addField(QStringLiteral("Label"), FieldType::String, 100)->setDisplayLabel(QStringLiteral("Поле"));
    // The name is hidden from the user but read after the choice, since the function must hold the
    // field's name and not its label.
    choices.addField(QStringLiteral("Name"), FieldType::String, 100)->visible = false;
  } else {
    choices.addField(QStringLiteral("Format"), FieldType::String, 20)
        ->setDisplayLabel(QStringLiteral("Видове формати на дата"));
  }
  choices.open();
  if (kind == 0) {
    for (int i = 0; i < description_->Fields.Count(); ++i) {
      const TFieldRef* f = description_->Fields.At(i);
      // These two field types are the ones offered for a sum.
      if (f->FieldType == 4 || f->FieldType == 10) {
        choices.append();
        choices.field(0)->setAsString(f->DisplayLabel.isEmpty() ? f->Name : f->DisplayLabel);
        choices.field(1)->setAsString(f->Name);
        choices.post();
      }
    }
  } else {
    for (const QString& format : RowFunctionDateFormats()) {
      choices.append();
      choices.field(0)->setAsString(format);
      choices.post();
    }
  }
  // Appending leaves the list on its last row, so it is moved back for the chooser to start at the
  // top.
  choices.first();
  Tchpols chooser(this, 0, kind == 2 ? 1 : 2);
  chooser.SetDataSet(&choices, false);
  chooser.ShowChangeParams(true);
  // An accepted dialog over an empty list, as in a report without summable fields, has no row to
  // read and inserts nothing.
  if (chooser.exec() != QDialog::Accepted || choices.isEmpty())
    return;
  // The chooser works on this same list, so its current row is the choice: the hidden name for a
  // sum, the format itself for a date.
  const QString chosen = choices.field(kind == 0 ? 1 : 0)->asString();
  edit->insert((kind == 0 ? QStringLiteral("SUM(") : QStringLiteral("DATE(")) + chosen + chooser.Suffix +
               QLatin1Char(')'));
}

// Writing to a file needs an output name. The same condition guards OpenBlankDescription.
bool TSprNast::CanClose()
{
  if (CheckOf(QLatin1String(TunesKey::RTFFormat))->isChecked() && EditOf(QLatin1String(TunesKey::RTFOut))->text().isEmpty()) {
    MessageDlgQor(OutputFileMissing, mtError, mbOK, 0);
    return false;
  }
  return true;
}

void TSprNast::closeEvent(QCloseEvent* event)
{
  if (!CanClose()) {
    // The output file edit is on the first tab, which has to be shown before the edit can take the
    // focus.
    Pages->setCurrentIndex(0);
    EditOf(QLatin1String(TunesKey::RTFOut))->setFocus();
    event->ignore();
    return;
  }
  // A map row being edited is kept.
  try {
    // Finishing the row may fail, and then the window stays open so that the user can correct or
    // drop the row.
    if (SqlTableDataSet* xls = dm_.tablesOpen() ? dm_.table(QStringLiteral("sprxls")) : nullptr)
      if (xls->active())
        xls->checkBrowseMode();
  } catch (const std::exception& e) {
    ShowEditorError(e);
    event->ignore();
    return;
  }
  // Reached after all the checks, so a refused close saves no position.
  store_->SaveByName(CallContext().OperatorNumber, Internal::SprNastUImpl::stateName());
  QDialog::closeEvent(event);
}

void TSprNast::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  readFileKeys();
}

// Coming back from another window activates this one, and that is when the file keys may have
// changed in the table.
bool TSprNast::event(QEvent* event)
{
  if (event->type() == QEvent::WindowActivate)
    readFileKeys();
  return QDialog::event(event);
}

void TSprNast::loadDescription()
{
  // An unfinished edit is posted first, otherwise the reload would miss it.
  if (dm_.spr() && dm_.spr()->active())
    dm_.spr()->checkBrowseMode();
  // The old description is freed here, so pointers to its fields must not be kept across this
  // call. If the load throws, the old one stays; the callers catch the error and show it.
  description_ = LoadReportDescription(dm_, number_);
}

// Runs the report on the caller's data set. The result is false without a source or without a
// result table; the designer commands do not test it and pass on whatever result table there is,
// which may be null.
bool TSprNast::runFirst()
{
  DataSet* source = CallContext().SourceDataSet;
  if (!source)
    return false;
  const BusyCursor cursor;
  TestRunReport(*description_, *source);
  return description_->ResultTable() != nullptr;
}

// Opens the designer for the blank, over the common result or for the report itself. It returns
// false when the output name is missing or an error was shown.
bool TSprNast::OpenBlankDescription()
{
  using namespace TunesKey;
  if (CheckOf(QLatin1String(RTFFormat))->isChecked() && EditOf(QLatin1String(RTFOut))->text().isEmpty()) {
    MessageDlgQor(OutputFileMissing, mtError, mbOK, 0);
    return false;
  }
  try {
    const bool values = CheckOf(QLatin1String(CBValues))->isChecked();
    if (CheckOf(QLatin1String(MaketCmnResult))->isChecked()) {
      // The rows are needed for a blank with values. Otherwise the description in hand is used,
      // which writeTune has kept up to date.
      if (values) {
        loadDescription();
        runFirst();
      }
      // A one-row table with the report's name and title, the operator and the chosen parameters.
      // It lives on the stack, so a hook must not keep a reference to it after returning.
      MemDataSet header;
      header.name = QStringLiteral("memBlankaMain");
      header.addField(QStringLiteral("SprName"), FieldType::String, 250);
      header.addField(QStringLiteral("Operator"), FieldType::String, 100);
      header.addField(QStringLiteral("Params"), FieldType::Memo);
      header.open();
      header.append();
      header.field(0)->setAsString(description_->Name + QStringLiteral(", ") + CallContext().ReportTitle);
      header.field(1)->setAsString(CallContext().OperatorText);
      header.field(2)->setAsString(description_->ParamsChoiceText);
      header.post();
      const QString blank = EditOf(QLatin1String(RTFs))->text();
      if (DesignerHooks().commonBlank) {
        DesignerHooks().commonBlank(header, blank, description_->ResultTable(), this);
      } else {
        // The table may be null when the report was not run; it must outlive the call below, which
        // takes its address.
        const BlankTables tables{{QStringLiteral("Резултат"), description_->ResultTable()}};
        RunBlankFile(&header, blank, 2, CallContext().FromDate, CallContext().ToDate, &tables, QString(), this);
      }
    } else {
      if (values) {
        loadDescription();
        runFirst();
      }
      if (DesignerHooks().blank) {
        DesignerHooks().blank(*description_, this);
      } else {
        TReForm editor(this, description_.get());
        editor.exec();
      }
      // The designer may have stored another input file, so the edit is read again. Under the flag
      // the new text is not written back.
      loading_ = true;
      EditOf(QLatin1String(RTFs))->setText(dm_.GetTune(QLatin1String(RTFs)).toString());
      loading_ = false;
    }
  } catch (const std::exception& e) {
    // An exception can arrive while the flag is set. Left on, it would make the window drop all
    // later changes.
    loading_ = false;
    ShowEditorError(e);
    return false;
  }
  return true;
}

// The description is reloaded each time, but the report runs only when the blank is to show
// values.
void TSprNast::OpenPayslipDescription()
{
  try {
    loadDescription();
    if (CheckOf(QLatin1String(TunesKey::BlancVal))->isChecked())
      runFirst();
    if (DesignerHooks().payslips) {
      DesignerHooks().payslips(*description_, description_->ResultTable(), this);
    } else {
      TVouchForm designer(this, description_.get(), description_->ResultTable());
      designer.ShowModal();
    }
  } catch (const std::exception& e) {
    ShowEditorError(e);
  }
}

// Unlike the other designers this one runs the report each time, without asking a box.
void TSprNast::OpenContinuousDescription()
{
  try {
    loadDescription();
    runFirst();
    if (DesignerHooks().continuous) {
      DesignerHooks().continuous(*description_, this);
    } else {
      TNoEndPrintEdit editor(this, description_.get());
      editor.exec();
    }
  } catch (const std::exception& e) {
    ShowEditorError(e);
  }
}

// Writes the report's definition to a file and tells the user how it went. The exceptions thrown
// inside are caught below in the same method, shown, and turned into false.
bool TSprNast::SaveDescriptionTo(const QString& file)
{
  try {
    if (!RemoveKeptFile(file, TKeptFileOwner::AnyUser))
      throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(QDir::toNativeSeparators(file)));
    // Reloading posts an open edit first, so the file holds the stored state of the report.
    loadDescription();
    TQorIniFile ini;
    // The encoding is set while the ini is still empty, before the definition goes into it.
    ini.SetEncoding(TQorIniFile::Encoding::Windows1251);
    description_->SaveToIni(number_, &ini);
    if (!ini.SaveAs(file))
      throw EQorException(QStringLiteral("Файлът \"%1\" не може да бъде записан!").arg(QDir::toNativeSeparators(file)));
  } catch (const std::exception& e) {
    ShowEditorError(e);
    return false;
  }
  MessageDlgQor(QStringLiteral("Файлът \"%1\" бе успешно записан!").arg(QDir::toNativeSeparators(file)), mtInformation,
                mbOK, 0);
  return true;
}

// ---- modelled Excel

std::unique_ptr<MemDataSet> TSprNast::fieldList(bool tag3) const
{
  // The hidden columns are read by position in chooseField: 2 is the key and 3 the kind, so their
  // order must stay.
  auto list = std::make_unique<MemDataSet>();
  list->addField(QStringLiteral("Поле"), FieldType::String, 100);
  list->addField(QStringLiteral("Fn"), FieldType::String, 100)->visible = false;
  list->addField(QStringLiteral("Key"), FieldType::Integer)->visible = false;
  list->addField(QStringLiteral("f"), FieldType::Integer)->visible = false;
  list->open();
  auto add = [&list](const TFieldRef& f, int key, int kind) {
    list->append();
    list->field(0)->setAsString(f.DisplayLabel.isEmpty() ? f.Name : f.DisplayLabel);
    list->field(1)->setAsString(f.Name);
    list->field(2)->setAsInteger(key);
    list->field(3)->setAsInteger(kind);
    list->post();
  };
  // The sign of a field's Tag is dropped, so -7 gives key 7; table columns below keep their Tag.
  // Kind 1 marks a field and 2 a table column, because the same key may occur in both.
  for (int i = 0; i < description_->Fields.Count(); ++i)
    add(*description_->Fields.At(i), std::abs(description_->Fields.At(i)->Tag), 1);
  if (tag3)
    for (int i = 0; i < description_->TableColumns.Count(); ++i)
      add(*description_->TableColumns.At(i), description_->TableColumns.At(i)->Tag, 2);
  list->first();
  return list;
}

// key and f are changed only when a row was chosen. Without table columns the kind is 1.
bool TSprNast::chooseField(bool tag3, int& key, int& f)
{
  std::unique_ptr<MemDataSet> list = fieldList(tag3);
  Tchst chooser(this, list.get());
  if (chooser.exec() != QDialog::Accepted || list->isEmpty())
    return false;
  // The chooser moves the list itself, so its current row is the chosen one.
  key = list->field(2)->asInteger();
  f = tag3 ? list->field(3)->asInteger() : 1;
  return true;
}

void TSprNast::ChooseKeyField()
{
  int key = 0;
  int f = 1;
  if (!chooseField(description_->TableColumns.Count() > 0, key, f))
    return;
  // The key means nothing without its kind, so the two columns are written together; load and
  // keyValues read them as a pair.
  writeColumn(QStringLiteral("ExlKeyField"), key);
  writeColumn(QStringLiteral("ft"), f);
  if (const TFieldRef* field = description_->FindByTag(key, f != 1))
    KeyFieldName->setText(field->DisplayLabel.isEmpty() ? field->Name : field->DisplayLabel);
}

void TSprNast::ChooseRowField()
{
  SqlTableDataSet* xls = dm_.table(QStringLiteral("sprxls"));
  if (!xls || !xls->active())
    return;
  int key = 0;
  int f = 1;
  if (!chooseField(description_->TableColumns.Count() > 0 || description_->GroupBy.Count() > 0, key, f))
    return;
  try {
    // In browse state a row is opened, a new one if the table is empty. If the user is already
    // editing or adding a row, the values go into that one.
    if (xls->state() == DataSetState::Browse)
      xls->isEmpty() ? xls->append() : xls->edit();
    // Key and kind are set in one edit and posted together.
    xls->fieldByName(QStringLiteral("SprFl"))->setAsInteger(key);
    xls->fieldByName(QStringLiteral("F"))->setAsInteger(f);
    xls->post();
  } catch (const std::exception& e) {
    xls->cancel();
    ShowEditorError(e);
  }
}

// Returns the distinct values of the key field from the report's result, or null when no key field
// is chosen or the result has no such field. It may replace description_ on the way.
std::unique_ptr<MemDataSet> TSprNast::keyValues()
{
  const int key = column(QStringLiteral("ExlKeyField")).toInt();
  if (key == 0)
    return nullptr;
  // ChekSprDescription: a result with rows is used, otherwise the report runs.
  if (!description_->ResultTable() || description_->ResultTable()->isEmpty()) {
    loadDescription();
    runFirst();
  }
  // Looked up after a possible reload, since a reference taken earlier could belong to the freed
  // description.
  const TFieldRef* ref = description_->FindByTag(key, column(QStringLiteral("ft")).toInt() > 1);
  DataSet* result = description_->ResultTable();
  // The field reference leads to the result's column by name; a missing reference or a missing
  // result ends in null.
  const Field* field = ref && result ? result->findField(ref->Name) : nullptr;
  if (!field)
    return nullptr;
  return DistinctValueList(*result, *field);
}

void TSprNast::ChooseRowKeyValue()
{
  SqlTableDataSet* xls = dm_.table(QStringLiteral("sprxls"));
  if (!xls || !xls->active())
    return;
  QString chosen;
  try {
    const int key = column(QStringLiteral("ExlKeyField")).toInt();
    const TFieldRef* ref = key ? description_->FindByTag(key, column(QStringLiteral("ft")).toInt() > 1) : nullptr;
    // Fields of this type get a date chooser, which needs no result rows, so the report is not run
    // for them.
    if (ref && ref->FieldType == 5) {
      QDateTime day = QDateTime::currentDateTime();
      if (!ChooseDate(this, day))
        return;
      // The date is stored as text with two-digit day and month, so the 7th of March begins with
      // "07.03.".
      chosen = day.date().toString(QStringLiteral("dd.MM.yyyy"));
    } else {
      std::unique_ptr<MemDataSet> values = keyValues();
      if (!values)
        return;
      Tchst chooser(this, values.get());
      if (chooser.exec() != QDialog::Accepted)
        return;
      chosen = chooser.ChosenText();
    }
    // An empty choice leaves the row as it was.
    if (chosen.isEmpty())
      return;
    // The row is opened after the choice is made, so cancelling a chooser leaves the table
    // untouched.
    if (xls->state() == DataSetState::Browse)
      xls->isEmpty() ? xls->append() : xls->edit();
    xls->fieldByName(QStringLiteral("KeyValue"))->setAsString(chosen);
    xls->post();
  } catch (const std::exception& e) {
    xls->cancel();
    ShowEditorError(e);
  }
}

// Adds a row for each key value that the map lacks and leaves the existing rows as they are. With
// "A" and "B" in the map and the values "A", "B", "C", one row for "C" is added.
void TSprNast::FillAllKeyValues()
{
  SqlTableDataSet* xls = dm_.table(QStringLiteral("sprxls"));
  if (!xls || !xls->active())
    return;
  const BusyCursor cursor;
  try {
    std::unique_ptr<MemDataSet> values = keyValues();
    if (!values)
      return;
    // A row still being typed is posted first, so its value counts as present and the appends
    // start from browse state.
    xls->checkBrowseMode();
    std::set<QString> present;
    const Field* keyValue = xls->fieldByName(QStringLiteral("KeyValue"));
    // Reads the rows by number, which needs no move of the current row.
    for (int r = 0; r < xls->recordCount(); ++r)
      present.insert(xls->valueAt(r, keyValue).toString());
    for (values->first(); !values->eof(); values->next()) {
      const QString v = values->field(0)->asString();
      if (present.count(v))
        continue;
      xls->append();
      xls->fieldByName(QStringLiteral("KeyValue"))->setAsString(v);
      xls->post();
      // Keeps the set equal to the rows in the table, so a repeated text is not added twice.
      present.insert(v);
    }
  } catch (const std::exception& e) {
    // Drops the row that failed; the rows posted before it stay.
    xls->cancel();
    ShowEditorError(e);
  }
}
