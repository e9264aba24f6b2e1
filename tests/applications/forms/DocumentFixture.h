#pragma once
// The fixture of the stored-document tests of the three kinds: the fixed
// "now" of a stamped save, rows appended by column name, every value of a
// document set apart from its default, and a check of expected values.

#include "App10And11Documents.h"
#include "App9Document.h"
#include "ApplicationDocument.h"
#include "MemDataSet.h"

#include <QDateTime>
#include <QList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <utility>

namespace AppTest {

inline QDateTime fixedNow()
{
  return QDateTime(QDate(2025, 9, 9), QTime(12, 0));
}

// A new document of kind 9, 10 or 11.
inline std::unique_ptr<TApplicationDocument> newApplicationDocument(int kind)
{
  if (kind == 9)
    return std::make_unique<TApp9Document>();
  if (kind == 10)
    return std::make_unique<TApp10Document>();
  return std::make_unique<TApp11Document>();
}

// Appends a row with these cells and posts it.
inline void appendRow(MemDataSet* t, const QList<std::pair<const char*, QVariant>>& cells)
{
  t->append();
  for (const auto& [name, value] : cells)
    t->fieldByName(QString::fromLatin1(name))->setValue(value);
  t->post();
}

// Every value set apart from its default (list index 1, boxes checked, the
// yes/no answers by turns, dates one day apart, texts with the characters XML
// escapes, identifier kind 2, request kind 9) and both attachments. The
// tables are left to the caller.
inline void fillValues(TApplicationDocument& doc)
{
  int n = 0;
  for (const TElementDescription& description : doc.Descriptions()) {
    for (const TStoredAttrRule& a : description.attrs) {
      ++n;
      QVariant v;
      switch (a.kind) {
      case TStoredValueKind::Index:
        v = 1;
        break;
      case TStoredValueKind::Check:
        v = true;
        break;
      case TStoredValueKind::Tri:
        v = n % 2;
        break;
      case TStoredValueKind::Date:
        v = QDate(2025, 1, 1).addDays(n);
        break;
      case TStoredValueKind::Text:
        v = QStringLiteral("т%1 <&\"'>").arg(n);
        break;
      case TStoredValueKind::IdKind:
        v = 2;
        break;
      case TStoredValueKind::RequestKind:
        v = 9;
        break;
      }
      doc.SetValue(description.path, a.name, v);
    }
  }
  doc.SetAttachment(QStringLiteral("DeclarationBank"), QStringLiteral("QUJD"));
  doc.SetAttachment(QStringLiteral("ChangesBank"), QStringLiteral("REVG"));
}

// The cells of every row, in order.
inline QList<QVariantList> rowsOf(MemDataSet* t)
{
  QList<QVariantList> rows;
  for (t->first(); !t->eof(); t->next()) {
    QVariantList row;
    for (int i = 0; i < t->fieldCount(); ++i)
      row << t->field(i)->value();
    rows << row;
  }
  return rows;
}

// A value the document is expected to hold at a path and attribute.
struct TExpectedValue {
  const char* path;
  const char* attr;
  QVariant value;
};

inline void expectValues(const TApplicationDocument& doc, std::span<const TExpectedValue> expected)
{
  for (const TExpectedValue& e : expected)
    EXPECT_EQ(doc.Value(QString::fromLatin1(e.path), QString::fromLatin1(e.attr)), e.value) << e.path << "@" << e.attr;
}

} // namespace AppTest
