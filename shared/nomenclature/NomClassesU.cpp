/*
 * Holds the base part of the nomenclature object: it keeps the host's docks and turns the host's
 * parameter text into integer fields.
 */
#include "NomClassesU.h"

#include "DataSetField.h"

#include <QRegularExpression>
#include <QStringList>

TNomObject::TNomObject(QObject* owner, TQorDockPanel* leftPanel, TQorDockPanel* clientPanel, QTabWidget* pageControl)
    : Owner(owner), LeftPanel(leftPanel), ClientPanel(clientPanel), PageControl(pageControl)
{
}

TNomObject::~TNomObject() = default;

void TNomObject::SetAddParams(const QString& params)
{
  AddRole = 0;
  FromNodeID = 0;
  GroupFilterID = 0;
  if (params.isEmpty())
    return;
  const std::pair<const char*, int*> keys[] = {
      {"AddRole", &AddRole}, {"FromNodeID", &FromNodeID}, {"GroupFilterID", &GroupFilterID}, {"IDForLocate", &IDForLocate}};
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  const QStringList lines = params.split(lineBreak);
  for (const auto& [key, field] : keys) {
    // The first line of the key counts, as in a list of name=value lines.
    QString value;
    for (const QString& line : lines) {
      const qsizetype eq = line.indexOf(QLatin1Char('='));
      // The name must match in full apart from case; a line that starts with "=" has no name and
      // is passed over.
      if (eq > 0 && line.left(eq).compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
        value = line.mid(eq + 1);
        break;
      }
    }
    // The search ended at the first matching line, so "AddRole=" followed by "AddRole=5" leaves 0.
    // A value of blanks only is not empty here and raises the error below.
    if (value.isEmpty())
      continue;
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok)
      throw EConvertError(QStringLiteral("\"%1\" не е валидно цяло число.").arg(value));
    *field = number;
  }
}
