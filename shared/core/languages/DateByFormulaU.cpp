/*
 * Works out a date from a small rule kept as XML, changing the year first, then the month, then
 * the day, and lets the user edit that rule. GetDateByFormula loads the text into a
 * TObjDateByFormula and evaluates it unless the rule is deactivated. ShowDateByFormulaForm loads
 * the same object, puts it into the controls before the dialog is shown and, after acceptance,
 * writes the controls back as XML. The operation numbers in the XML are the combo box indexes, so
 * the enums, the item lists and saved formulas must keep one order.
 */
#include "DateByFormulaU.h"

#include "GlobalUXml.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace Internal::DateByFormulaU {

const QString RootName = QStringLiteral("DateByFormula");

// Attributes are read with GetValueByXML: a missing one gives the default.
// A Boolean is "True"/"False" in any case or a number (0 false), as a Boolean
// variant converts; a text that does not convert raises.
bool boolAttribute(const QorXmlNode& node, const QString& name, bool def)
{
  const QVariant value = GetValueByXML(&node, name);
  if (value.isNull())
    return def;
  const std::optional<bool> b = VariantTextToBool(value.toString());
  if (!b)
    throw EQorException(QStringLiteral("Невалидна булева стойност: \"%1\"").arg(value.toString().trimmed()));
  return *b;
}

int intAttribute(const QorXmlNode& node, const QString& name, int def)
{
  const QVariant value = GetValueByXML(&node, name);
  if (value.isNull())
    return def;
  const QString text = value.toString().trimmed();
  bool ok = false;
  // An empty text, a fraction such as "1.5" and a number outside the int range all fail here and
  // raise; the default is for a null value alone.
  const int number = text.toInt(&ok);
  if (!ok)
    throw EQorException(QStringLiteral("Невалидна целочислена стойност: \"%1\"").arg(text));
  return number;
}

// Declared noreturn, so the checks in CalcDateByformula can go on after it without a return of
// their own.
[[noreturn]] void invalidDate()
{
  throw EQorException(QStringLiteral("Невалидна дата"));
}

void setUnlimited(QSpinBox* spin)
{
  // A QSpinBox starts with the range 0..99 and clips what it is given, so an offset of -1 or 120
  // would be changed without this.
  spin->setRange(INT_MIN, INT_MAX);
}

// The day spin edit is limited to 1..31 for a constant day, the month one to 1..12.
void applyLimits(QComboBox* combo, QSpinBox* spin, int maximum)
{
  // The month combo is tested with the day's constant too, which works because doConstant and
  // poConstant are both 1. Narrowing the range also clips the value held: a day of 45 becomes 31
  // and 0 becomes 1, and going back to an offset does not restore it.
  if (combo->currentIndex() == TObjDateByFormula::doConstant)
    spin->setRange(1, maximum);
  else
    setUnlimited(spin);
}

} // namespace Internal::DateByFormulaU

bool TObjDateByFormula::LoadDateByFormulaByXML(const QString& text)
{
  using namespace Internal::DateByFormulaU;
  if (text.isEmpty())
    return false;
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(text, &error);
  if (!root)
    throw EQorException(QStringLiteral("Грешка в XML: %1").arg(error));
  // Well-formed XML with another root is simply not a formula and gives false, while broken XML
  // has already raised above.
  if (root->localName() != RootName)
    return false;
  // Read into a separate object and copied at the end, so an attribute that raises halfway leaves
  // this formula as it was.
  TObjDateByFormula read;
  read.Deactivate = boolAttribute(*root, QStringLiteral("DeactivateFormula"), false);
  // With the defaults, an element without attributes means today at 00:00: it starts from the
  // system date and adds 0 years, 0 months and 0 days.
  read.SystemDate = boolAttribute(*root, QStringLiteral("SystemDate"), true);
  read.DayOperation = intAttribute(*root, QStringLiteral("DayOperation"), 0);
  read.DayValue = intAttribute(*root, QStringLiteral("DayValue"), 0);
  read.MonthOperation = intAttribute(*root, QStringLiteral("MonthOperation"), 0);
  read.MonthValue = intAttribute(*root, QStringLiteral("MonthValue"), 0);
  read.YearOperation = intAttribute(*root, QStringLiteral("YearOperation"), 0);
  read.YearValue = intAttribute(*root, QStringLiteral("YearValue"), 0);
  *this = read;
  return true;
}

QString TObjDateByFormula::CreateXMLForDateByFormula() const
{
  using namespace Internal::DateByFormulaU;
  // The names must match those read in LoadDateByFormulaByXML letter for letter: a name not found
  // there would quietly give the default when the formula is loaded again.
  QorXmlNode root(RootName);
  root.setAttribute(QStringLiteral("DeactivateFormula"), Deactivate);
  root.setAttribute(QStringLiteral("SystemDate"), SystemDate);
  root.setAttribute(QStringLiteral("DayOperation"), DayOperation);
  root.setAttribute(QStringLiteral("DayValue"), DayValue);
  root.setAttribute(QStringLiteral("MonthOperation"), MonthOperation);
  root.setAttribute(QStringLiteral("MonthValue"), MonthValue);
  root.setAttribute(QStringLiteral("YearOperation"), YearOperation);
  root.setAttribute(QStringLiteral("YearValue"), YearValue);
  return root.toString();
}

QDateTime EndOfTheDay(const QDate& date, Qt::TimeSpec zoneKind)
{
  return QDateTime(date, QTime(23, 59, 59, 999), zoneKind);
}

QDateTime TObjDateByFormula::CalcDateByformula(const QDateTime& given) const
{
  return CalcDateByformula(given, QDate::currentDate());
}

QDateTime TObjDateByFormula::CalcDateByformula(const QDateTime& given, const QDate& today) const
{
  using namespace Internal::DateByFormulaU;
  // Today in the zone kind of the value given: a wall-clock value stays one.
  QDateTime d = SystemDate ? QDateTime(today, QTime(0, 0), given.timeSpec()) : given;
  // The order year, month, day matters, as each step starts from the date the one before left.
  // From 15 March 2024, a month offset of -1 gives 15 February, and the last day of the month then
  // gives 29 February 2024 at 23:59:59.999.
  if (YearOperation == poOffset) {
    d.setDate(d.date().addYears(YearValue));
  } else if (YearOperation == poConstant) {
    // The month and day are kept, so 29 February 2024 with the constant 2023 is no date and
    // raises; a year offset of -1 gives 28 February 2023 instead, because addYears moves to the
    // last valid day. Year 0 is invalid for QDate and raises as well.
    const QDate next(YearValue, d.date().month(), d.date().day());
    if (!next.isValid())
      invalidDate();
    d.setDate(next);
  }
  if (MonthOperation == poOffset) {
    // addMonths shortens the day where it must (31 January plus 1 month is 28 or 29 February) and
    // the time of day stays.
    d.setDate(d.date().addMonths(MonthValue));
  } else if (MonthOperation == poConstant) {
    // The first of the month is built before the day comes in, so a month outside 1..12 is told
    // apart from a day that is merely too large for it.
    const QDate first(d.date().year(), MonthValue, 1);
    if (!first.isValid())
      invalidDate();
    // 31 May with the constant month 6 becomes 30 June at 23:59:59.999, while 30 May becomes 30
    // June with its time unchanged.
    if (d.date().day() > first.daysInMonth())
      d = EndOfTheDay(QDate(first.year(), first.month(), first.daysInMonth()), d.timeSpec());
    else
      d.setDate(QDate(first.year(), first.month(), d.date().day()));
  }
  // Taken after the year and month steps, so the day rules below use the length of the resulting
  // month, not of the starting one.
  const QDate current = d.date();
  if (DayOperation == doOffset) {
    // Crosses month borders: -1 from 1 March 2024 gives 29 February, with the time of day kept.
    d = d.addDays(DayValue);
  } else if (DayOperation == doConstant) {
    if (DayValue < 1)
      invalidDate();
    // A day past the end of the month is not an error: 31 in April gives 30 April at the end of
    // the day, whereas 30 in April keeps the time.
    if (DayValue > current.daysInMonth())
      d = EndOfTheDay(QDate(current.year(), current.month(), current.daysInMonth()), d.timeSpec());
    else
      d.setDate(QDate(current.year(), current.month(), DayValue));
  } else if (DayOperation == doLastOfMonth) {
    // DayValue plays no part here, and the time moves to the end of the day even when the date
    // already is the last one.
    d = EndOfTheDay(QDate(current.year(), current.month(), current.daysInMonth()), d.timeSpec());
  }
  return d;
}

bool GetDateByFormula(const QString& formula, QDateTime& date, const QDate& today)
{
  TObjDateByFormula obj;
  // Deactivate is looked at here and not in CalcDateByformula, which evaluates a deactivated
  // formula like any other. Errors of loading and of evaluation pass to the caller before date is
  // assigned.
  if (!obj.LoadDateByFormulaByXML(formula) || obj.Deactivate)
    return false;
  date = obj.CalcDateByformula(date, today);
  return true;
}

bool GetDateByFormula(const QString& formula, QDateTime& date)
{
  return GetDateByFormula(formula, date, QDate::currentDate());
}

TDateByFormula::TDateByFormula(QWidget* parent)
    : QDialog(parent)
{
  using namespace Internal::DateByFormulaU;
  setObjectName(QStringLiteral("DateByFormula"));
  setWindowTitle(QStringLiteral("Дата по формула"));
  setProperty("HelpContext", 2021001);
  QFont f(QStringLiteral("Microsoft Sans Serif"));
  f.setPixelSize(11);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
  pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));
  pal.setColor(QPalette::Text, QColor(0, 0, 128));
  setPalette(pal);
  setFixedSize(256, 353);

  auto* layout = new QVBoxLayout(this);
  chbDeactivate = new QCheckBox(QStringLiteral("Деактивиране действието на формулата"), this);
  chbDeactivate->setObjectName(QStringLiteral("chbDeactivate"));
  // A dialog that gets no formula opens deactivated, unlike a new TObjDateByFormula, and its
  // inputs stay disabled until the user clears this box.
  chbDeactivate->setChecked(true);
  layout->addWidget(chbDeactivate);

  auto* dateGroup = new QGroupBox(QStringLiteral(" Дата "), this);
  auto* dateLayout = new QVBoxLayout(dateGroup);
  // Both buttons share the parent dateGroup, which makes them exclude each other; that is why
  // Formula reads just the first.
  TntRadioButton1 = new QRadioButton(QStringLiteral("Системна"), dateGroup);
  TntRadioButton1->setObjectName(QStringLiteral("TntRadioButton1"));
  TntRadioButton1->setChecked(true);
  TntRadioButton2 = new QRadioButton(QStringLiteral("Подадена"), dateGroup);
  TntRadioButton2->setObjectName(QStringLiteral("TntRadioButton2"));
  dateLayout->addWidget(TntRadioButton1);
  dateLayout->addWidget(TntRadioButton2);
  layout->addWidget(dateGroup);

  // Builds one group and fills the two member pointers passed by reference. The returned label is
  // kept for the day alone, where SetComponentsEnableProperty needs it.
  auto makeGroup = [&](const QString& caption, const QStringList& items, const QString& comboName,
                       const QString& spinName, QComboBox*& combo, QSpinBox*& spin) {
    auto* group = new QGroupBox(caption, this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Тип операция"), group), 0, 0);
    auto* valueLabel = new QLabel(QStringLiteral("Стойност"), group);
    grid->addWidget(valueLabel, 0, 1);
    combo = new QComboBox(group);
    combo->setObjectName(comboName);
    combo->addItems(items);
    combo->setCurrentIndex(0);
    spin = new QSpinBox(group);
    spin->setObjectName(spinName);
    setUnlimited(spin);
    spin->setValue(0);
    grid->addWidget(combo, 1, 0);
    grid->addWidget(spin, 1, 1);
    layout->addWidget(group);
    return valueLabel;
  };
  // The positions are the stored operation numbers: 0 offset, 1 constant and, added for the day, 2
  // last of the month.
  const QStringList twoOps = {QStringLiteral("Отместване"), QStringLiteral("Константа")};
  DayValueLabel = makeGroup(QStringLiteral(" Ден "), twoOps + QStringList{QStringLiteral("Последен от месеца")},
                            QStringLiteral("TntComboBox1"), QStringLiteral("SpinEdit1"), TntComboBox1, SpinEdit1);
  makeGroup(QStringLiteral(" Месец "), twoOps, QStringLiteral("TntComboBox4"), QStringLiteral("SpinEdit4"),
            TntComboBox4, SpinEdit4);
  makeGroup(QStringLiteral(" Година "), twoOps, QStringLiteral("TntComboBox5"), QStringLiteral("SpinEdit5"),
            TntComboBox5, SpinEdit5);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Запис"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
  buttons->addButton(QStringLiteral("Отказ"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected after the controls are filled, so building them runs no slot. clicked is not sent by
  // setChecked, so SetFormula relies on FormShow to bring the enabled state up to date. The year
  // combo needs no slot, as its range is the same for both operations.
  connect(chbDeactivate, &QCheckBox::clicked, this, &TDateByFormula::chbDeactivateClick);
  connect(TntComboBox1, &QComboBox::currentIndexChanged, this, &TDateByFormula::TntComboBox1Change);
  connect(TntComboBox4, &QComboBox::currentIndexChanged, this, &TDateByFormula::TntComboBox4Change);
}

void TDateByFormula::SetFormula(const TObjDateByFormula& formula)
{
  chbDeactivate->setChecked(formula.Deactivate);
  (formula.SystemDate ? TntRadioButton1 : TntRadioButton2)->setChecked(true);
  {
    // Without the blockers the change slots would narrow the ranges while the spin boxes still
    // hold the old values. Called before the first show, the ranges are still open and the values
    // go in whole; FormShow then applies the limits.
    const QSignalBlocker b1(TntComboBox1);
    const QSignalBlocker b4(TntComboBox4);
    TntComboBox1->setCurrentIndex(formula.DayOperation);
    TntComboBox4->setCurrentIndex(formula.MonthOperation);
    TntComboBox5->setCurrentIndex(formula.YearOperation);
  }
  SpinEdit1->setValue(formula.DayValue);
  SpinEdit4->setValue(formula.MonthValue);
  SpinEdit5->setValue(formula.YearValue);
}

TObjDateByFormula TDateByFormula::Formula() const
{
  TObjDateByFormula formula;
  formula.Deactivate = chbDeactivate->isChecked();
  formula.SystemDate = TntRadioButton1->isChecked();
  formula.DayOperation = TntComboBox1->currentIndex();
  formula.DayValue = SpinEdit1->value();
  formula.MonthOperation = TntComboBox4->currentIndex();
  formula.MonthValue = SpinEdit4->value();
  formula.YearOperation = TntComboBox5->currentIndex();
  formula.YearValue = SpinEdit5->value();
  return formula;
}

void TDateByFormula::FormShow()
{
  using namespace Internal::DateByFormulaU;
  applyLimits(TntComboBox1, SpinEdit1, 31);
  applyLimits(TntComboBox4, SpinEdit4, 12);
  SetComponentsEnableProperty();
}

void TDateByFormula::showEvent(QShowEvent* event)
{
  FormShow();
  QDialog::showEvent(event);
}

void TDateByFormula::chbDeactivateClick()
{
  SetComponentsEnableProperty();
}

void TDateByFormula::TntComboBox1Change()
{
  Internal::DateByFormulaU::applyLimits(TntComboBox1, SpinEdit1, 31);
  SetComponentsEnableProperty();
}

void TDateByFormula::TntComboBox4Change()
{
  Internal::DateByFormulaU::applyLimits(TntComboBox4, SpinEdit4, 12);
}

void TDateByFormula::SetComponentsEnableProperty()
{
  const bool on = !chbDeactivate->isChecked();
  // The search goes down into the groups. The check box and the buttons are not among the types
  // tested, so the user can still activate the formula or close the dialog.
  for (QWidget* w : findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(w) || qobject_cast<QSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QRadioButton*>(w))
      w->setEnabled(on);
  }
  // Has to follow the loop, which would switch the day's value and label on again.
  if (TntComboBox1->currentIndex() == TObjDateByFormula::doLastOfMonth) {
    SpinEdit1->setEnabled(false);
    DayValueLabel->setEnabled(false);
  }
}

bool ShowDateByFormulaForm(QString& formula, QWidget* parent)
{
  TDateByFormula dialog(parent);
  TObjDateByFormula obj;
  // Text that is empty or has another root leaves the dialog in its starting state; malformed XML
  // raises before anything is shown.
  if (obj.LoadDateByFormulaByXML(formula))
    dialog.SetFormula(obj);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  formula = dialog.Formula().CreateXMLForDateByFormula();
  return true;
}
