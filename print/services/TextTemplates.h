#pragma once
// The text templates of a print description: the element TextTemplates, in
// which each template gives a text per key, a text for a key that is not
// found and one for an empty key. The TextTemplate function of the
// description's texts picks a text from them at run time.
//
// Version 2 (written): TextTemplates Version="2" with one TextTemplate Name=
// per template holding NoKey, EmptyKey, then one Key Name= per key; each of
// the three holds its text's lines as Row Text= children (none for an empty
// text). Version 1 (read only, also without Version): the TextTemplates
// element itself is one template.
//
// The flat template table holds one row per key of each template, repeating
// the template's two other texts; a template without keys has one row with
// an empty Key and Value. Fields: TemplateName (wide string 50), Key (wide
// string 50), Value, KeyNotFoundValue, EmptyKeyValue (wide memos).

#include "lumeno_global.h"

#include <QList>
#include <QString>

class DataSet;

// Adds the flat table's fields to a closed table.
LUMENO_EXPORT void AddTextTemplateFields(DataSet& table);

// Appends the templates of the TextTemplates text to the open table and goes
// to its first row; an empty text changes nothing, a version other than 1
// or 2 loads nothing. The texts are read without blanks and empty lines
// around them, a template without EmptyKey uses its not-found text for an
// empty key, and a key child is "Key" in any letter case. A text that is not
// well-formed XML raises EQorException with the parser's text.
LUMENO_EXPORT void LoadTextTemplates(DataSet& table, const QString& xml);

struct TTextTemplateKey {
  QString key;
  QString value;
};

struct TTextTemplate {
  QString name;
  QString notFoundValue;
  QString emptyKeyValue;
  QList<TTextTemplateKey> keys;
};

// The version 2 element of the templates, in their order, followed by CR
// LF. Keys are written without blanks around them; texts are split into
// lines at CR LF, CR or LF.
LUMENO_EXPORT QString TextTemplatesToXML(const QList<TTextTemplate>& templates);
