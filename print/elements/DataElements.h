#pragma once
// The element texts of the data elements: the transposed row (kind 14), the
// fixed table (kind 15, the FixTable document of FixTableU.h named by its
// root), the table of an outer source (kind 16) and the stored blank
// template (kind 17). Each loads its element text and writes it again with
// every value escaped; the engine reads them through the same classes.

#include "lumeno_global.h"

#include "ElementTexts.h"

#include <QList>
#include <QString>

#include <utility>

class QorXmlNode;

struct LUMENO_EXPORT TTransposeRowElement {
  static QString DefaultName() { return QStringLiteral("Транспониране на реда"); }
  QString objectName = DefaultName();
  QString tableName = DefaultName();
  QString category = QStringLiteral("Всички");
  int typeFields = 0; // 0 all, 1 integer, 2 float, 3 string, 4 date and time

  // The element as the engine starts it: no table name and no category
  // where a new element of the designer has the default name and "Всички".
  static TTransposeRowElement RunDefaults();

  // False when the text is not a TransposeRow element.
  bool LoadFromXML(const QString& text);
  // The values of a TransposeRow node (its name is not looked at). Edit: as
  // LoadFromXML, an empty name is the default name, a missing table name or
  // category empty, a missing type 0. Run: a missing name is the default
  // name (an empty one stays); TableName, Category and TypeFields are
  // required (EConvertError naming the one missing or the type that is not
  // a whole number).
  void ReadNode(const QorXmlNode& node, TElementReading reading);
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
  // The values of a TableOuterData node (its name is not looked at). Edit:
  // as LoadFromXML, an empty name is the default name, a source number that
  // is not a whole number raises, a pair is a child "Pair" by its local
  // name. Run: a missing name is the default name (an empty one stays), a
  // source number that is not a whole number is 0, a pair is a child named
  // "Pair" exactly.
  void ReadNode(const QorXmlNode& node, TElementReading reading);
  // Attributes ObjectTypeIdx "16", ObjectName, SourceType, SourceID,
  // SourceName, FromDate, ToDate; child Fields with one Pair per pair.
  QString ToXML() const;
};

struct LUMENO_EXPORT TBlankTemplateElement {
  static QString DefaultName() { return QStringLiteral("Макет"); }
  QString objectName = DefaultName();
  int blankTemplateID = 0;

  bool LoadFromXML(const QString& text);
  // The values of a BlankTemplate node (its name is not looked at). Edit:
  // as LoadFromXML, an empty name is the default name, an empty ID 0. Run:
  // a missing name is the default name (an empty one stays); an ID that is
  // present but not a whole number raises EConvertError.
  void ReadNode(const QorXmlNode& node, TElementReading reading);
  // <BlankTemplate ObjectTypeIdx="17" ObjectName BlankTemplateID/>
  QString ToXML() const;
};

// "Фиксирана таблица".
LUMENO_EXPORT QString FixTableDefaultName();
// The element text of a fixed-table document: its root gets ObjectTypeIdx
// "15" and ObjectName (an empty name "Фиксирана таблица"). A document that
// is not XML raises the parser's error.
LUMENO_EXPORT QString FixTableElementText(const QString& document, const QString& objectName);
// The ObjectName of an element's root node; "Фиксирана таблица" when it has
// none.
LUMENO_EXPORT QString FixTableElementName(const QorXmlNode& root);
// The same of an element text; "Фиксирана таблица" also when the text holds
// no element.
LUMENO_EXPORT QString FixTableElementName(const QString& elementText);
