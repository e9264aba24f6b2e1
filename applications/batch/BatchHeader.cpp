/*
 * Builds the part of a batch document that surrounds the applications: the employer's data, the
 * export mark, the sending date and the source. The full BuildBatchHeader first checks the kind
 * and the source, then parses the employer's text and appends the elements in document order, and
 * finally puts the XML declaration in front. The short overload only supplies the current date and
 * the source of the settings.
 */
#include "BatchHeader.h"

#include "ApplicationSettings.h"
#include "BatchRules.h"
#include "GlobalUXml.h"
#include "QorException.h"
#include "StoredValues.h"

// The empty name for an unknown kind is a signal: BuildBatchHeader turns it into an exception.
QString BatchRootName(int kind)
{
  switch (kind) {
  case 9:
    return QStringLiteral("BPril9");
  case 10:
    return QStringLiteral("BPril10_ZD");
  case 11:
    return QStringLiteral("BPril11_ZD");
  default:
    return QString();
  }
}

// The line break at the end belongs to the declaration, so a body joined to it must not begin with
// another one.
QString BatchXmlDeclaration()
{
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
}

QString BuildBatchHeader(int kind, const QString& headInfo, bool forCheck, const QDate& today, const QString& source)
{
  using namespace BatchRules;
  const QString rootName = BatchRootName(kind);
  if (rootName.isEmpty())
    throw EQorException(QStringLiteral("Неизвестен вид приложение: %1.").arg(kind));
  const QString checkedSource = CheckedBatchSource(source);

  // An empty HeadInfo has no root element: every value takes its default.
  QString error;
  // Stays null for a blank text. The value rules read a null source as missing attributes, so
  // FlagDelegated and NSSI_RO become "0" and the copied names and address stay empty.
  std::unique_ptr<QorXmlNode> head;
  if (!headInfo.trimmed().isEmpty()) {
    head = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(headInfo)), &error);
    if (!head)
      throw EQorException(
          QStringLiteral("Данните за осигурителя (HeadInfo) не могат да бъдат прочетени: %1").arg(error));
  }
  const QorXmlNode* h = head.get();

  QorXmlNode root(rootName);
  Copy(&root, QStringLiteral("FlagDelegated"), h, QStringLiteral("FlagDelegated"), QStringLiteral("0"));
  // Kinds 9, 10 and 11 give "0", "1" and "2"; the kind check above keeps the result in that range.
  Add(&root, QStringLiteral("TypeOfDocument"), QString::number(kind - 9));
  QorXmlNode* nssi = Add(&root, QStringLiteral("NSSI_RO_All"));
  Copy(nssi, QStringLiteral("NSSI_RO"), h, QStringLiteral("TPDravoCode"), QStringLiteral("0"));
  Copy(nssi, QStringLiteral("NSSI_RO_Name"), h, QStringLiteral("TPDravoName"));

  QorXmlNode* insurer = Add(&root, QStringLiteral("Insurer"));
  // Read as a number because BULSTAT below depends on it; a missing value counts as 0.
  const qint64 flagKasa = StoredWhole(h, QStringLiteral("FlagKasa"), 0);
  Add(insurer, QStringLiteral("FlagKasa"), QString::number(flagKasa));
  Copy(insurer, QStringLiteral("BULSTATKasa"), h, QStringLiteral("Bulstat"));
  Copy(insurer, QStringLiteral("BulName"), h, QStringLiteral("CompName"));
  // The stored Bulstat goes to BULSTATKasa in any case and is repeated here only when FlagKasa is
  // 1. Otherwise the element is present but empty.
  Add(insurer, QStringLiteral("BULSTAT"), flagKasa == 1 ? StoredTextOr(h, QStringLiteral("Bulstat")) : QString());
  QorXmlNode* address = Add(insurer, QStringLiteral("BulAddressFull"));
  // Written name first, stored attribute second, in document order.
  static const char* const kAddress[][2] = {
      {"BulRegion", "CompRegion"},
      {"BulSubRegion", "CompSubRegion"},
      {"BulCity", "CompCity"},
      {"BulPostalCode", "CompPostCode"},
      {"BulAddress", "CompAddress"},
      {"BulPhone", "CompPhone"},
      {"BulCellPhoneNumber", "CompCellPhone"},
      {"BulEMail", "CompEMail"},
  };
  for (const auto& a : kAddress)
    Copy(address, QString::fromLatin1(a[0]), h, QString::fromLatin1(a[1]));

  // The list of applications is placed before this element, so its name and its place after
  // Insurer matter to the batch routine.
  Add(&root, QStringLiteral("Exported"), forCheck ? QStringLiteral("2") : QStringLiteral("1"));
  QorXmlNode* date = Add(&root, QStringLiteral("DateExport"));
  // The parts carry no leading zeros: 5 March 2024 gives 5, 3 and 2024.
  Add(date, QStringLiteral("Day"), QString::number(today.day()));
  Add(date, QStringLiteral("Month"), QString::number(today.month()));
  Add(date, QStringLiteral("Year"), QString::number(today.year()));
  Add(&root, QStringLiteral("Source"), checkedSource);
  // The writer starts an indented element on a new line; the declaration has one already.
  return BatchXmlDeclaration() + root.toString(true).trimmed();
}

// The date and the settings are read anew on each call, so headers built before and after midnight
// carry different dates.
QString BuildBatchHeader(int kind, const QString& headInfo, bool forCheck)
{
  return BuildBatchHeader(kind, headInfo, forCheck, QDate::currentDate(), TApplicationsSettings::Read().source);
}
