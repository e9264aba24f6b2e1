#pragma once
// Shared by the protocol tests: finding what a page drew, the parameter
// list of a call and a filled person triple.

#include "ProtData.h"
#include "ProtocolPages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ProtocolFixture {

// The text operations of the page whose text is exactly text.
inline QList<QorPageOp> textsEqual(const QorPageData& page, const QString& text)
{
  QList<QorPageOp> found;
  for (const QorPageOp& op : page.texts())
    if (op.text == text)
      found << op;
  return found;
}

// The first text operation that starts with prefix.
inline std::optional<QorPageOp> textStarting(const QorPageData& page, const QString& prefix)
{
  for (const QorPageOp& op : page.texts())
    if (op.text.startsWith(prefix))
      return op;
  return std::nullopt;
}

inline QStringList params(const QString& folder, const QString& year, const QString& d1, const QString& d3,
                          const QString& d6)
{
  return {folder, year, QStringLiteral("01"), QStringLiteral("03"), d1, d3, d6, QStringLiteral("15.04.2014")};
}

inline TPersonTriple persons()
{
  return {TPersonData{QStringLiteral("Иван Петров"), QStringLiteral("7501011234"), QStringLiteral("България"),
                      QStringLiteral("София, ул. Роза 1"), QStringLiteral("640123456"), QDate(2010, 5, 6),
                      QStringLiteral("МВР София")},
          TPersonData{},
          TPersonData{QStringLiteral("Мария Ǆ Георгиева"), QStringLiteral("8002021234"),
                      QStringLiteral("България"), QStringLiteral("Пловдив \"Център\" & <1>"),
                      QStringLiteral("650000111"), QDate(2012, 11, 30), QStringLiteral("МВР Пловдив")}};
}

} // namespace ProtocolFixture
