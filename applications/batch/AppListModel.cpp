/*
 * Turns the application list into table rows, and turns rows back into the texts that sending and
 * printing take. FillAppListRows finds the kind of each document once and stores it in AppCode;
 * the other functions go by that number and do not look for the kind again. Documents and codes
 * are passed as two parallel lists, in which a code missing at the end counts as 0 and so leaves
 * its document out.
 */
#include "AppListModel.h"

#include "ApplicationPackets.h"
#include "GlobalUXml.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorXmlNode.h"

std::unique_ptr<MemDataSet> NewAppListRows()
{
  auto rows = std::make_unique<MemDataSet>();
  rows->addField(QStringLiteral("ID"), FieldType::Integer)->visible = false;
  rows->addField(QStringLiteral("DocInfo"), FieldType::WideString, 100)->setDisplayLabel(QStringLiteral("Информация"));
  rows->addField(QStringLiteral("AppType"), FieldType::WideString, 30)
      ->setDisplayLabel(QStringLiteral("Тип приложение"));
  rows->addField(QStringLiteral("AppXML"), FieldType::WideMemo)->visible = false;
  rows->addField(QStringLiteral("AppCode"), FieldType::Integer)->visible = false;
  rows->open();
  return rows;
}

QString InvalidApplicationText()
{
  return QStringLiteral("Некоректни/липсващи данни");
}

void FillAppListRows(QList<QStringList>& list, MemDataSet& rows)
{
  // Item 0 is the HeadInfo text and gets no row, so ID equals the item's position in the list.
  for (int i = 1; i < list.size(); ++i) {
    QStringList& item = list[i];
    // The information line has to go before the item is joined, or it would stand in front of the
    // XML. A second fill from the same list would take a line of the document instead.
    const QString info = item.isEmpty() ? QString() : item.takeFirst();
    const QString xml = ApplicationItemText(item);
    rows.append();
    rows.fieldByName(QStringLiteral("ID"))->setAsInteger(i);
    rows.fieldByName(QStringLiteral("DocInfo"))->setAsString(info);
    rows.fieldByName(QStringLiteral("AppXML"))->setAsString(xml);
    // The row starts out as unreadable; only a kind other than 0 overwrites both fields.
    rows.fieldByName(QStringLiteral("AppType"))->setAsString(InvalidApplicationText());
    rows.fieldByName(QStringLiteral("AppCode"))->setAsInteger(0);
    if (!xml.trimmed().isEmpty()) {
      const int kind = ApplicationKindOf(xml);
      if (kind != 0) {
        rows.fieldByName(QStringLiteral("AppCode"))->setAsInteger(kind);
        rows.fieldByName(QStringLiteral("AppType"))->setAsString(QStringLiteral("Приложение ") + QString::number(kind));
      }
    }
    rows.post();
  }
  rows.first();
}

QList<QStringList> AppListSendItems(const QString& headInfo, const QList<QString>& xmls, const QList<int>& codes)
{
  QList<QStringList> items{ApplicationItemLines(headInfo)};
  for (int i = 0; i < xmls.size(); ++i) {
    if (codes.value(i) > 0)
      items.append(ApplicationItemLines(xmls.at(i)));
  }
  return items;
}

QString NoDataToSendMessage()
{
  return QStringLiteral("Не са открити данни за изпращане/запис във файл!");
}

// Walks the whole table and then returns to the row it started from. Code 10 is counted in
// counts[1].
std::array<int, 3> AppListKindCounts(DataSet& rows)
{
  std::array<int, 3> counts{0, 0, 0};
  const Bookmark position = rows.bookmark();
  for (rows.first(); !rows.eof(); rows.next()) {
    const int code = rows.fieldByName(QStringLiteral("AppCode"))->asInteger();
    if (code >= 9 && code <= 11)
      ++counts[std::size_t(code - 9)];
  }
  if (!position.isNull())
    rows.gotoBookmark(position);
  return counts;
}

QString BuildPrintApplications(const QString& headInfo, const QList<QString>& xmls, const QList<int>& codes)
{
  QorXmlNode root(QStringLiteral("PrintApplications"));
  QString error;
  std::unique_ptr<QorXmlNode> head = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(headInfo)), &error);
  // HeadInfo is parsed before the rows are looked at, so a bad header raises even when no row
  // would be printed.
  if (!head)
    throw EQorException(error);
  root.appendChild(std::move(head));
  QorXmlNode* info = root.appendElement(QStringLiteral("AppInfo"));
  int appended = 0;
  for (int i = 0; i < xmls.size(); ++i) {
    if (codes.value(i) <= 0)
      continue;
    std::unique_ptr<QorXmlNode> app = QorXmlNode::parse(TextFromPreparedXML(PrepareTextForXML(xmls.at(i))), &error);
    if (!app)
      throw EQorException(error);
    info->appendChild(std::move(app));
    ++appended;
  }
  return appended ? root.toString() : QString();
}

bool AppListCanView(int appCode)
{
  return appCode >= 9 && appCode <= 11;
}
