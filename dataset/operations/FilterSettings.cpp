/*
 * Lets the user write a filter condition as free text, with menu commands that insert field codes,
 * parameter codes, compared values and filter words at the cursor. TFilterSetData converts between
 * the settings element and the memo's lines; the condition is not checked or expanded here. Edits
 * and insertions both reach setChanged, whose flag enables the OK button and decides how reject
 * closes the dialog. Accepting stores nothing by itself: the text stays in the widgets, and
 * SaveSettings builds the element from them.
 */
#include "FilterSettings.h"

#include "ChFormU.h"
#include "DSetChFieldsU.h"
#include "DataSet.h"
#include "FilterSetData.h"
#include "MemDataSet.h"
#include "OperationFrame.h"
#include "QorListView.h"
#include "QorTranslatePanel.h"
#include "SetParamsValue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

// The last two entries are patterns whose Field and Param the user replaces with codes. The
// parameter part has to be a bare P.<name>.P without quotes, because the expansion cuts two
// characters from each end: P.City.P gives City.
QStringList FilterServiceWords()
{
  return {QStringLiteral("and"),  QStringLiteral("or"), QStringLiteral("not"),
          QStringLiteral("like"), QStringLiteral("in"), QStringLiteral("is"),
          QStringLiteral("null"), QStringLiteral("InOrEmpty(Field,Param)"), QStringLiteral("EqualOrEmpty(Field,Param)")};
}

TFilterSettings::TFilterSettings(DataSet* source, DataSet* params, int characteristicsKind, QWidget* parent)
    : QDialog(parent), source_(source), params_(params), kind_(characteristicsKind)
{
  setObjectName(QStringLiteral("FilterSettings"));
  setWindowTitle(QStringLiteral("Настройка на условия"));
  auto* nameRow = new QHBoxLayout;
  auto* nameLabel = new QLabel(QStringLiteral("Наименование на операцията:"), this);
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  nameLabel->setBuddy(EditName);
  TranslatePanel = new TQorTranslatePanel(this);
  TranslatePanel->setObjectName(QStringLiteral("TranslatePanel"));
  TranslatePanel->SetCaption(QStringLiteral("превод"));
  // The text is computed when the panel asks for it, so it follows the memo's current contents.
  TranslatePanel->OnGetTranslatedText = [this](QObject*, QString& text) { text = TranslatedText(); };
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(EditName, 1);
  nameRow->addWidget(TranslatePanel);

  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // With this policy Qt emits customContextMenuRequested instead of opening the editor's standard
  // menu.
  Memo->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  actFields = PopupMenu->addAction(QStringLiteral("Полета"), this, &TFilterSettings::ChooseField);
  actFieldValues = PopupMenu->addAction(QStringLiteral("Полета - стойности"), this, &TFilterSettings::ChooseFieldValue);
  actParams = PopupMenu->addAction(QStringLiteral("Параметри"), this, &TFilterSettings::ChooseParam);
  actWords = PopupMenu->addAction(QStringLiteral("Служебни думи"), this, &TFilterSettings::ChooseWord);
  connect(Memo, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu->popup(Memo->mapToGlobal(at)); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(nameRow);
  layout->addWidget(Memo, 1);
  // Sets btnOK and btnCancel, so it has to run before the connections below and before setChanged,
  // which uses btnOK.
  layout->addLayout(DialogButtonRow(this, btnOK, btnCancel));
  resize(620, 360);

  // textEdited fires for the user's typing only, whereas the memo's textChanged also fires when
  // code sets or inserts text.
  connect(EditName, &QLineEdit::textEdited, this, [this] { setChanged(true); });
  connect(Memo, &QPlainTextEdit::textChanged, this, [this] { setChanged(true); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &TFilterSettings::reject);
  setChanged(false);
}

// Nothing is compared with the loaded text, so typing something and deleting it again still counts
// as a change.
void TFilterSettings::setChanged(bool changed)
{
  changed_ = changed;
  btnOK->setEnabled(changed);
}

void TFilterSettings::LoadSettings(const QString& settings)
{
  // No destination is needed, as only Apply writes to one.
  TFilterSetData data(source_, params_, nullptr);
  data.LoadFromXML(settings);
  const QSignalBlocker blockName(EditName);
  // Without the blocker, setPlainText would report the loaded text as an edit.
  const QSignalBlocker blockMemo(Memo);
  EditName->setText(data.DisplayName);
  Memo->setPlainText(data.Lines.join(QLatin1Char('\n')));
  setChanged(false);
}

QString TFilterSettings::SaveSettings() const
{
  TFilterSetData data(source_, params_, nullptr);
  data.DisplayName = EditName->text();
  // An empty memo is saved as no lines, where split would give one empty line. Blank lines between
  // others are kept: "a", a blank line and "b" become Line0 to Line2.
  const QString text = Memo->toPlainText();
  if (!text.isEmpty())
    data.Lines = text.split(QLatin1Char('\n'));
  return data.SaveToXML();
}

// Builds "code=label" pairs for TranslateFormula, such as F.City.F=Town. Hidden source fields get
// a pair too, hidden parameters don't. A null data set adds no pairs.
QString TFilterSettings::TranslatedText() const
{
  QStringList names;
  for (int i = 0; source_ && i < source_->fieldCount(); ++i) {
    const Field* f = source_->field(i);
    names << QStringLiteral("F.%1.F=%2").arg(f->fieldName(), f->displayLabel());
  }
  for (int i = 0; params_ && i < params_->fieldCount(); ++i) {
    const Field* f = params_->field(i);
    if (f->visible)
      names << QStringLiteral("P.%1.P=%2").arg(f->fieldName(), f->displayLabel());
  }
  return TranslateFilterWords(TranslateFormula(Memo->toPlainText(), names));
}

void TFilterSettings::insertText(const QString& text)
{
  // Replaces the selection if there is one, and marks the dialog as changed through textChanged.
  Memo->insertPlainText(text);
  Memo->setFocus();
}

void TFilterSettings::ChooseField()
{
  if (Field* f = ChooseOneField(source_, QStringLiteral("Избор на поле"), kind_,
                                [](const Field* field) { return field->visible; }))
    insertText(QStringLiteral("F.%1.F").arg(f->fieldName()));
}

void TFilterSettings::ChooseFieldValue()
{
  Field* f = ChooseOneField(source_, QStringLiteral("Избор на поле"), kind_,
                            [](const Field* field) { return field->visible; });
  if (!f)
    return;
  const QString name = f->fieldName();
  const bool text = IsShortTextField(*f);
  const QString label = f->displayLabel();
  MemDataSet values;
  FillDistinctValues(source_, name, values);
  // Declared after values, so it is destroyed first and doesn't outlive the data set it shows on
  // any return.
  TChForm form(this);
  form.setWindowTitle(QStringLiteral("Избор на \"%1\"").arg(label));
  form.SetDataSet(&values);
  // An accepted form over no values has no record to read, so nothing is inserted.
  if (form.exec() != QDialog::Accepted || values.isEmpty())
    return;
  // Reads the record the form left current. For a text field the value it's becomes F.<name>.F =
  // 'it''s'; other values go in without quotes.
  const QString value = values.field(0)->asString();
  form.SetDataSet(nullptr);
  // A quoted value keeps an apostrophe of its own doubled, so the condition stays whole.
  insertText(text ? QStringLiteral("F.%1.F = '%2'").arg(name, QString(value).replace(QLatin1Char('\''), QStringLiteral("''")))
                  : QStringLiteral("F.%1.F = %2").arg(name, value));
}

void TFilterSettings::ChooseParam()
{
  if (Field* f = ChooseOneField(params_, QStringLiteral("Избор на параметри"), -1)) {
    const QString code = QStringLiteral("P.%1.P").arg(f->fieldName());
    // Inside quotes the expansion puts the value in as text of the literal; a bare code has its
    // value checked as a literal or a list of literals.
    insertText(IsShortTextField(*f) ? QLatin1Char('\'') + code + QLatin1Char('\'') : code);
  }
}

void TFilterSettings::ChooseWord()
{
  TDSetChFields form(this);
  form.setWindowTitle(QStringLiteral("Избор на служебни думи"));
  form.btnAdd->setText(QStringLiteral("Избор"));
  QFont font = form.ListViewCh->font();
  font.setPointSize(10);
  form.ListViewCh->setFont(font);
  // Single selection means that the first chosen item below is the only one.
  form.ListViewCh->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const QString& word : FilterServiceWords())
    form.ListViewCh->addTopLevelItem(new QTreeWidgetItem(QStringList{word}));
  if (form.exec() != QDialog::Accepted)
    return;
  const QList<QTreeWidgetItem*> chosen = form.ListViewCh->SelectedInOrder();
  if (!chosen.isEmpty())
    insertText(chosen.first()->text(0));
}

// Cancel, Esc and the window's close button all arrive here. The discard path names
// QDialog::reject explicitly, since a plain reject() would call this override again.
void TFilterSettings::reject()
{
  CloseAfterQuestion(changed_, [this] { accept(); }, [this] { QDialog::reject(); });
}
