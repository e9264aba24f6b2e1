/*
 * Turns stored attributes into the elements of the batch documents. ParseStored gives the tree,
 * Find and Need pick sections from it, and the value rules each read one attribute and append one
 * element through Add. A rule appends even when the attribute is missing, so the shape of the
 * output does not depend on which attributes are there. Code01 and Code12 also return the text
 * they wrote, for rules that depend on it, such as BankFlagText. BodyText makes the final text.
 */
#include "BatchRules.h"

#include "GlobalUXml.h"
#include "Nomenclatures.h"
#include "QorException.h"
#include "StoredValues.h"
#include "WorkPeriodMonths.h"

#include <cmath>

namespace BatchRules {

// The caller owns the returned tree and must keep it as long as it uses nodes found in it. The
// kind serves only the error message.
std::unique_ptr<QorXmlNode> ParseStored(const QString& text, int kind)
{
  QString error;
  std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(text)), &error);
  if (!root)
    throw EQorException(QStringLiteral("Приложение %1 не може да бъде прочетено: %2").arg(kind).arg(error));
  return root;
}

// Accepting a null parent lets a caller look inside an optional section without testing it first.
const QorXmlNode* Find(const QorXmlNode* parent, const QString& name)
{
  return parent ? parent->firstChildElement(name) : nullptr;
}

// A null parent raises the same exception as a missing child.
const QorXmlNode* Need(const QorXmlNode* parent, const QString& name, int kind)
{
  const QorXmlNode* node = Find(parent, name);
  if (!node)
    throw EQorException(QStringLiteral("Липсва елемент „%1“ в приложение %2.").arg(name).arg(kind));
  return node;
}

// An empty text is not set at all, so the element stays without content and can serve as a group
// for children.
QorXmlNode* Add(QorXmlNode* parent, const QString& name, const QString& text)
{
  QorXmlNode* node = parent->appendElement(name);
  if (!text.isEmpty())
    node->setText(text);
  return node;
}

void Copy(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr,
          const QString& defaultText)
{
  Add(parent, name, StoredTextOr(src, attr, defaultText));
}

// Copy with the default "0" would leave a present but empty attribute empty; here that case gives
// "0" too.
void CopyOrZero(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr)
{
  const QString text = StoredTextOr(src, attr);
  Add(parent, name, text.isEmpty() ? QStringLiteral("0") : text);
}

void Flag(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr)
{
  Add(parent, name, StoredFlag(src, attr) ? QStringLiteral("1") : QStringLiteral("0"));
}

// DateN and DateF differ only in the last argument, the forced flag for WriteDateParts. The group
// element is appended before its parts are worked out.
void DateN(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr)
{
  WriteDateParts(Add(parent, name), src, attr, false);
}

void DateF(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr)
{
  WriteDateParts(Add(parent, name), src, attr, true);
}

// The default is raised by one as well: with -1 a missing value gives "0", with 0 it gives "1". A
// stored 1 gives "2".
void PlusOne(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr, qint64 defaultValue)
{
  Add(parent, name, QString::number(StoredWhole(src, attr, defaultValue) + 1));
}

QString Code01(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr)
{
  // The presence test is needed because the default 0 of StoredWhole would make a missing value
  // look like a stored 0, which is written as "0" and not as "9".
  const std::optional<QString> text = StoredText(src, attr);
  const QString written = text ? ZeroOneFlagText(StoredWhole(src, attr, 0)) : QStringLiteral("9");
  Add(parent, name, written);
  return written;
}

// Unlike in Code01, a stored 0 is outside the accepted codes here and gives "9", just as a missing
// value does.
QString Code12(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr)
{
  const std::optional<QString> text = StoredText(src, attr);
  const QString written = text ? OneTwoFlagText(StoredWhole(src, attr, 0)) : QStringLiteral("9");
  Add(parent, name, written);
  return written;
}

void RequesterKind(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr)
{
  const std::optional<QString> text = StoredText(src, attr);
  // An invalid QVariant stands for a missing attribute, so that RequesterKindFromStored can tell
  // it from a stored number.
  const QVariant stored = text ? QVariant(StoredWhole(src, attr, -1)) : QVariant();
  Add(parent, name, QString::number(RequesterKindFromStored(stored)));
}

void ZeroAsEmpty(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr)
{
  const QString text = StoredTextOr(src, attr);
  // The comparison is with the exact text, so a stored "00" is copied as it is.
  Add(parent, name, text == QLatin1String("0") ? QString() : text);
}

// Day and month are padded to two digits and the year to four: 5 March 2024 gives "05-03-2024".
void SavedDate(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr)
{
  const QDate date = StoredDayToDate(StoredReal(src, attr, 0.0), attr);
  Add(parent, name,
      QStringLiteral("%1-%2-%3")
          .arg(date.day(), 2, 10, QLatin1Char('0'))
          .arg(date.month(), 2, 10, QLatin1Char('0'))
          .arg(date.year(), 4, 10, QLatin1Char('0')));
}

// A stored value ending in .75 gives 64800000 ms, then 64800 seconds and "18:00:00".
void SavedTime(QorXmlNode* parent, const QString& name, const QorXmlNode* src, const QString& attr)
{
  const double value = StoredReal(src, attr, 0.0);
  // The time of day of the fraction, to the nearest millisecond; the seconds
  // are cut, not rounded, as a clock shows them.
  const double fraction = value - std::floor(value);
  // Rounding to milliseconds first absorbs the inexactness of the stored fraction; cutting to
  // seconds directly could show a whole second as the one before it.
  qint64 ms = std::llround(fraction * 86400000.0);
  // A fraction within half a millisecond of 1 rounds up to a full day and would print "24:00:00";
  // the limit keeps it at "23:59:59".
  if (ms >= 86400000)
    ms = 86400000 - 1;
  const qint64 seconds = ms / 1000;
  Add(parent, name,
      QStringLiteral("%1:%2:%3")
          .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
          .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
          .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

// The declared "1" outranks the bank flag. Other texts, the empty one included, leave the choice
// to the foreign flag.
QString BankFlagText(const QString& declaredText, bool foreign)
{
  if (declaredText == QLatin1String("1"))
    return QStringLiteral("9");
  return foreign ? QStringLiteral("1") : QStringLiteral("0");
}

// The test is the reverse of the one in BankFlagText: here "0" leads to "9", and "1" lets the
// foreign flag decide.
QString ChangedBankFlagText(const QString& changedText, bool foreign)
{
  if (changedText == QLatin1String("0"))
    return QStringLiteral("9");
  return foreign ? QStringLiteral("1") : QStringLiteral("0");
}

void ForeignBankGroup(QorXmlNode* parent, const QString& name, const QorXmlNode* bank, bool foreign, int kind)
{
  const bool app9 = kind == 9;
  QorXmlNode* group = Add(parent, name);
  // The element is appended in both cases and only its text depends on the condition, so the group
  // has the same elements for domestic and foreign accounts.
  auto when = [&](bool written, const QString& element, const QString& text) {
    Add(group, element, written ? text : QString());
  };
  when(foreign, QStringLiteral("IBAN"), StoredTextOr(bank, QStringLiteral("IBAN")));
  when(foreign, QStringLiteral("BIC"), StoredTextOr(bank, QStringLiteral("BIC")));
  when(foreign, QStringLiteral("BankName"), StoredTextOr(bank, QStringLiteral("Bank")));
  // The two branches differ for a present but empty code: application 9 writes "0", the others
  // keep it empty.
  if (app9)
    CopyOrZero(group, QStringLiteral("BankCountryCode"), bank, QStringLiteral("BankCountryCode"));
  else
    Copy(group, QStringLiteral("BankCountryCode"), bank, QStringLiteral("BankCountryCode"), QStringLiteral("0"));
  when(foreign || app9, QStringLiteral("DocName"), StoredTextOr(bank, QStringLiteral("BankDocFileName")));
  // The document's data is the text of the bank element itself, not an attribute, so a null bank
  // has to be tested here.
  when(foreign || app9, QStringLiteral("DocData"), bank ? bank->text() : QString());
}

// Trimming removes the line break that the writer puts before an indented element.
QString BodyText(const QorXmlNode& root)
{
  return root.toString(true).trimmed();
}

} // namespace BatchRules
