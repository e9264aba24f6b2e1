/*
 * Position expressions are translated to and from a choice of function and saved positions, and a
 * dialog lets the user make that choice. On opening, ChoosePosition fills the list, shows the old
 * expression in Edit1 and has it parsed to preset the radio button and the ticks. The generate
 * button goes the other way and overwrites Edit1. The result is always the text of Edit1, so a
 * hand-typed expression counts as much as a generated one. Radio button ids, captions and function
 * words share one numbering, 0 to 5, which differs from the numbers in FunctionTable.
 */
#include "PrintPositionArtU.h"

#include "ElementTexts.h"
#include "TemplateDialogParts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// ItemOfNumber switches on these numbers and Read treats 1 to 3 as taking a single name, so
// renumbering an entry means changing both.
const QString TPositionExpression::FunctionTable = QStringLiteral(
    "1:BOOKMARK;2:BOOKMARK_BOTTOM;3:BOOKMARK_TOP;4:GETMAXBOOKMARK;5:GETMAXBOOKMARK_BOTTOM;6:GETMAXBOOKMARK_TOP;"
    "7:GETMINBOOKMARK;8:GETMINBOOKMARK_BOTTOM;9:GETMINBOOKMARK_TOP;");

// The place of a caption here becomes its radio button's id and must match the place of its word
// in ItemWord.
QStringList TPositionExpression::ItemCaptions()
{
  return {QStringLiteral("Избор на позиция - горе"),        QStringLiteral("Избор на позиция - долу"),
          QStringLiteral("Максималната от позиции - горе"), QStringLiteral("Максималната от позиции - долу"),
          QStringLiteral("Минималната от позиции - горе"),  QStringLiteral("Минималната от позиции - долу")};
}

QString TPositionExpression::ItemWord(int item)
{
  static const QStringList words{QStringLiteral("BOOKMARK_TOP"),       QStringLiteral("BOOKMARK_BOTTOM"),
                                 QStringLiteral("GETMAXBOOKMARK_TOP"), QStringLiteral("GETMAXBOOKMARK_BOTTOM"),
                                 QStringLiteral("GETMINBOOKMARK_TOP"), QStringLiteral("GETMINBOOKMARK_BOTTOM")};
  // An item outside 0 to 5 gives an empty word instead of failing.
  return words.value(item);
}

int TPositionExpression::FunctionNumber(const QString& word)
{
  for (const QString& entry : FunctionTable.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // For "3:BOOKMARK_TOP" the colon is at 1, so the word starts at 2 and the number is the "3"
    // before it.
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    if (colon > 0 && entry.mid(colon + 1) == word)
      return entry.left(colon).toInt();
  }
  return 0;
}

int TPositionExpression::ItemOfNumber(int number)
{
  // Words without a suffix select the bottom item, so "BOOKMARK(A)" selects item 1 and is
  // generated again as "BOOKMARK_BOTTOM(A)".
  switch (number) {
  case 3:
    return 0;
  case 1:
  case 2:
    return 1;
  case 6:
    return 2;
  case 4:
  case 5:
    return 3;
  case 9:
    return 4;
  case 7:
  case 8:
    return 5;
  default:
    return -1;
  }
}

void TPositionExpression::Read(const QString& expression, int& item, QStringList& names)
{
  // "getmaxbookmark_top(A;B)" gives number 6, so item becomes 2 and names becomes A and B. Text
  // without "(" keeps number 0: item stays as the caller set it and the whole text is split into
  // names.
  int number = 0;
  QString argument = expression;
  const qsizetype open = expression.indexOf(QLatin1Char('('));
  if (open >= 0) {
    // FunctionNumber compares letter case, so the upper-casing here is what lets lower-case
    // expressions be recognised.
    number = FunctionNumber(expression.left(open).toUpper());
    argument = expression.mid(open + 1);
    // Only the last parenthesis goes, so a name may hold its own: "BOOKMARK_TOP(A (1))" leaves "A
    // (1)".
    if (argument.endsWith(QLatin1Char(')')))
      argument.chop(1);
  }
  const int selected = ItemOfNumber(number);
  if (selected >= 0)
    item = selected;
  // The single-position functions keep the argument whole, even with a ";" inside the name; other
  // functions, unknown ones included, are split.
  if (number >= 1 && number <= 3)
    names = QStringList{argument};
  else
    names = argument.split(QLatin1Char(';'));
}

QString TPositionExpression::Generate(int item, const QStringList& checkedNames)
{
  // With A and B checked, item 3 gives "GETMAXBOOKMARK_BOTTOM(A;B)", while item 1 uses only the
  // first and gives "BOOKMARK_BOTTOM(A)".
  const QString argument = item <= 1 ? checkedNames.value(0) : checkedNames.join(QLatin1Char(';'));
  return ItemWord(item) + QLatin1Char('(') + argument + QLatin1Char(')');
}

TPrintPositionArt::TPrintPositionArt(QWidget* parent) : QDialog(parent)
{
  using TemplateDialogParts::NewEdit;
  setObjectName(QStringLiteral("PrintPositionArt"));
  setWindowTitle(QStringLiteral("Избор на позиция"));
  TntEdit1 = NewEdit(this, "TntEdit1");
  TntEdit1->setText(QStringLiteral("Преминаване на позиция"));
  EditCopies = NewEdit(this, "EditCopies");
  EditCopies->setToolTip(QStringLiteral("Пример: 1,3,5  При празно участва във всяко копие"));
  cbPrintKind = new QComboBox(this);
  cbPrintKind->setObjectName(QStringLiteral("cbPrintKind"));
  cbPrintKind->addItems(PrintKindWords());
  cbPrintKind->setCurrentIndex(2);

  RadioGroup1 = new QGroupBox(QStringLiteral(" Функции "), this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioButtons = new QButtonGroup(RadioGroup1);
  auto* radios = new QVBoxLayout(RadioGroup1);
  const QStringList captions = TPositionExpression::ItemCaptions();
  for (int i = 0; i < captions.size(); ++i) {
    auto* radio = new QRadioButton(captions.at(i), RadioGroup1);
    // The explicit id lets checkedId serve directly as the item number; QButtonGroup would
    // otherwise hand out negative ids.
    RadioButtons->addButton(radio, i);
    radios->addWidget(radio);
  }
  RadioButtons->button(0)->setChecked(true);

  ListView1 = new QListWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  BitBtn3 = new QPushButton(QStringLiteral("Генериране на позиция"), this);
  BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
  Edit1 = NewEdit(this, "Edit1");

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Име"), TntEdit1);
  form->addRow(QStringLiteral("Участва при печат в копия"), EditCopies);
  form->addRow(QStringLiteral("Вид"), cbPrintKind);
  auto* middle = new QHBoxLayout;
  middle->addWidget(RadioGroup1);
  middle->addWidget(ListView1, 1);
  auto* position = new QFormLayout;
  position->addRow(QStringLiteral("Позиция"), Edit1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(middle);
  layout->addWidget(BitBtn3, 0, Qt::AlignLeft);
  layout->addLayout(position);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, BitBtn1, BitBtn2));
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  // The confirming button waits for a change of the name or the expression. The default name was
  // set before the connections below, so it does not count, but a different text that
  // ChoosePosition puts in does.
  BitBtn1->setEnabled(false);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(BitBtn3, &QPushButton::clicked, this, &TPrintPositionArt::GeneratePosition);
  auto enableAdd = [this] { BitBtn1->setEnabled(true); };
  connect(TntEdit1, &QLineEdit::textChanged, this, enableAdd);
  connect(Edit1, &QLineEdit::textChanged, this, enableAdd);
}

void TPrintPositionArt::SetPositionNames(const QStringList& names)
{
  ListView1->clear();
  for (const QString& name : names) {
    // Passing the list as parent both appends the item and gives the list its ownership.
    auto* item = new QListWidgetItem(name, ListView1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

int TPrintPositionArt::ItemIndex() const
{
  return RadioButtons->checkedId();
}

void TPrintPositionArt::SetItemIndex(int item)
{
  // An id without a button, such as -1, leaves the selection as it was.
  if (QAbstractButton* button = RadioButtons->button(item))
    button->setChecked(true);
}

QStringList TPrintPositionArt::CheckedNames() const
{
  // Names come in list order, not in the order they were ticked, which also decides the one name
  // items 0 and 1 use.
  QStringList names;
  for (int i = 0; i < ListView1->count(); ++i)
    if (ListView1->item(i)->checkState() == Qt::Checked)
      names << ListView1->item(i)->text();
  return names;
}

void TPrintPositionArt::ReadExpression(const QString& expression)
{
  // The present choice goes in so that Read can leave it standing when it finds no known function.
  int item = ItemIndex();
  QStringList names;
  TPositionExpression::Read(expression, item, names);
  SetItemIndex(item);
  // Ticks are only added, and only on names already listed, so SetPositionNames has to run first.
  for (int i = 0; i < ListView1->count(); ++i)
    if (names.contains(ListView1->item(i)->text(), Qt::CaseSensitive))
      ListView1->item(i)->setCheckState(Qt::Checked);
}

void TPrintPositionArt::GeneratePosition()
{
  Edit1->setText(TPositionExpression::Generate(ItemIndex(), CheckedNames()));
}

QString ChoosePosition(QString& name, QString& copies, int& printKind, const QString& expression,
                       const QStringList& names, const QString& confirmCaption, QWidget* parent)
{
  TPrintPositionArt dialog(parent);
  if (!confirmCaption.isEmpty())
    dialog.BitBtn1->setText(confirmCaption);
  if (!name.isEmpty())
    dialog.TntEdit1->setText(name);
  dialog.SetPositionNames(names);
  // The edit takes the old expression as it is, so confirming without generating returns it
  // unchanged even if it could not be parsed.
  dialog.Edit1->setText(expression);
  dialog.ReadExpression(expression);
  dialog.EditCopies->setText(copies);
  dialog.cbPrintKind->setCurrentIndex(printKind >= 0 && printKind < dialog.cbPrintKind->count() ? printKind : 2);
  // A confirmed but empty expression also returns an empty text, though then name, copies and
  // printKind have been updated.
  if (dialog.exec() != QDialog::Accepted)
    return QString();
  if (dialog.TntEdit1->text().isEmpty())
    dialog.TntEdit1->setText(QStringLiteral("Преминаване на позиция"));
  name = dialog.TntEdit1->text();
  copies = dialog.EditCopies->text();
  printKind = dialog.cbPrintKind->currentIndex();
  return dialog.Edit1->text();
}

QString ChoosePositionExpression(const QString& expression, const QStringList& names, QWidget* parent)
{
  // These are throwaways: the empty name keeps the dialog's default and the changed values are
  // dropped.
  QString name;
  QString copies;
  int printKind = 2;
  return ChoosePosition(name, copies, printKind, expression, names, QString(), parent);
}
