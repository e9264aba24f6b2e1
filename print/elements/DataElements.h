#pragma once
// The element texts of the designer's data elements whose engine objects
// are not in this library yet: the transposed row (kind 14), the table of
// an outer source (kind 16) and the stored blank template (kind 17). Each
// loads its element text and writes it again with every value escaped.

#include "lumeno_global.h"

#include <QList>
#include <QString>

#include <utility>

struct LUMENO_EXPORT TTransposeRowElement {
  static QString DefaultName() { return QStringLiteral("Транспониране на реда"); }
  QString objectName = DefaultName();
  QString tableName = DefaultName();
  QString category = QStringLiteral("Всички");
  int typeFields = 0; // 0 all, 1 integer, 2 float, 3 string, 4 date and time

  // False when the text is not a TransposeRow element.
  bool LoadFromXML(const QString& text);
  // <TransposeRow ObjectTypeIdx="14" ObjectName TableName Category TypeFields/>
  QString ToXML() const;
};

struct LUMENO_EXPORT TTableOuterDataElement {
  static QString DefaultName() { return QStringLiteral("Таблица (външен източник)"); }
  QString objectName = DefaultName();
  int sourceType = 0;
  int sourceID = 0;
  QString sourceName;
  QString fromDate;
  QString toDate;
  // MasterField, DetailField
  QList<std::pair<QString, QString>> pairs;

  bool LoadFromXML(const QString& text);
  // Attributes ObjectTypeIdx "16", ObjectName, SourceType, SourceID,
  // SourceName, FromDate, ToDate; child Fields with one Pair per pair.
  QString ToXML() const;
};

struct LUMENO_EXPORT TBlankTemplateElement {
  static QString DefaultName() { return QStringLiteral("Макет"); }
  QString objectName = DefaultName();
  int blankTemplateID = 0;

  bool LoadFromXML(const QString& text);
  // <BlankTemplate ObjectTypeIdx="17" ObjectName BlankTemplateID/>
  QString ToXML() const;
};
