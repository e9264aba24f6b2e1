#pragma once
// The BlankTemplate element (ObjectTypeIdx 17) of a print description: the
// elements of a stored description, a template kept in the host table
// Zorv_Blanks, put into the description in its place while it is read.
//
// Zorv_Blanks: ID (numbered by the database), Name, NomKind (20 for the
// templates) and Description (the template's "Print" document).
// EnsureBlanksTable creates it when it does not exist yet, on SQLite and on
// PostgreSQL; the designer's template commands and the engine use it alike.

#include "lumeno_global.h"

#include "DataElements.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QorXmlNode;

// Creates Zorv_Blanks on the connection when it is missing (raises
// EQorSqlError on a failure).
LUMENO_EXPORT void EnsureBlanksTable(const QSqlDatabase& db);

// Runs the element the designer edits (TBlankTemplateElement, read the
// engine's way).
class LUMENO_EXPORT TBlankTemplate {
public:
  static QString DefaultObjectName() { return TBlankTemplateElement::DefaultName(); }

  // Raises for a text that is not XML; the root's name is not looked at.
  // ObjectName absent: "Макет"; BlankTemplateID absent: 0.
  void LoadFromXML(const QString& text);
  // The element's text as the designer writes it.
  QString SaveToXML() const { return element.ToXML(); }
  // The stored description of BlankTemplateID on the shared connection;
  // empty when there is no such row.
  QString LoadDescription() const;
  // Inserts deep copies of the children of the stored description's root
  // right after node, in their order; nothing for an empty description.
  // Gives the number inserted. A description that cannot be parsed raises.
  int InsertDescription(QorXmlNode& node) const;

  TBlankTemplateElement element;
};

// The warning of a template that would be inserted into itself.
LUMENO_EXPORT QString BlankTemplateSelfWarning(int id);
