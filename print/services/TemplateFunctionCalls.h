#pragma once
// The written form of the template functions that a print description's
// texts may call: InWords, TextTemplate, FormatDate, CyrToLatin and
// TransXMLwithXSL. One parser per function splits a call text into its
// arguments, one builder joins the arguments into a call text. The engine
// evaluates the calls with the parsers; the designer's dialogs build them.
//
// Written forms (arguments in apostrophes where shown, no escaping):
//   InWords(value,'integer text','fraction text',gender,integer-only,language)
//     (older: without integer-only)
//   TextTemplate('template','key','separator','parameters')
//     (older: without the template, which is then "Шаблон_0")
//   FormatDate('date','old format','old separator','new format','new separator')
//   CyrToLatin('text')
//   TransXMLwithXSL('xml kind','xml source','xsl kind','xsl source','user','password','headers','show error')
//     (older: the first four only)
//
// A parser answers true when the text is a call of its function: the text
// without blanks and control characters around it is at least as long as
// the name with "()", starts with the name (Latin letters in any case)
// followed at once by "(", and ends with ")". The arguments are then cut
// out by fixed moves, so a malformed call still gives whatever parts the
// moves give. A built call holds no blank: every blank is written "#lsp".

#include "lumeno_global.h"

#include <QString>

struct TInWordsCall {
  QString value;
  QString integerText;
  QString fractionText;
  QString gender;   // 0 neuter, 1 feminine, 2 masculine
  QString language; // 0 Bulgarian, 1 English
  // Written only when the call has the argument; callers set it first.
  bool integerOnly = false;
  // The integer-only argument as it stands in the call (empty without it),
  // for a caller that fills it with a value before reading it.
  QString integerOnlyText;
};

struct TTextTemplateCall {
  QString templateName;
  QString key;
  QString separator;
  QString parameters;
};

struct TFormatDateCall {
  QString date;
  QString oldFormat;
  QString oldSeparator;
  QString newFormat;
  QString newSeparator;
};

// Source kinds of TransXMLwithXSL. XML: 0 fixed file, 1 file chosen at run
// time, 2 field, 3 parameter, 4 web service, 5 file of the common files
// nomenclature (the source is the element's ID). XSL: 0 to 3 the same, 4 the
// nomenclature file.
struct TTransXMLwithXSLCall {
  int xmlKind = 0;
  QString xmlSource;
  int xslKind = 0;
  QString xslSource;
  QString user;
  QString password;
  QString headers; // Name=Value pairs separated by ";"
  bool showError = false;
  // The show-error argument as it stands in the call (empty without it).
  QString showErrorText;
};

LUMENO_EXPORT bool ParseInWordsCall(const QString& text, TInWordsCall& call);
LUMENO_EXPORT bool ParseTextTemplateCall(const QString& text, TTextTemplateCall& call);
LUMENO_EXPORT bool ParseFormatDateCall(const QString& text, TFormatDateCall& call);
LUMENO_EXPORT bool ParseCyrToLatinCall(const QString& text, QString& argument);
// A kind that is not a decimal integer raises EQorException.
LUMENO_EXPORT bool ParseTransXMLwithXSLCall(const QString& text, TTransXMLwithXSLCall& call);

// The current written forms. gender and language are list indexes (-1 when
// nothing is chosen).
LUMENO_EXPORT QString BuildInWordsCall(const QString& value, const QString& integerText, const QString& fractionText,
                                       int gender, bool integerOnly, int language);
LUMENO_EXPORT QString BuildTextTemplateCall(const TTextTemplateCall& call);
LUMENO_EXPORT QString BuildFormatDateCall(const TFormatDateCall& call);
LUMENO_EXPORT QString BuildCyrToLatinCall(const QString& argument);
LUMENO_EXPORT QString BuildTransXMLwithXSLCall(const TTransXMLwithXSLCall& call);

// A decimal integer (blanks around allowed); anything else raises
// EQorException naming the text.
LUMENO_EXPORT int CallArgumentToInt(const QString& text);

// Every blank written "#lsp", and back ("#lsp" matched with its case).
LUMENO_EXPORT QString EncodeCallBlanks(const QString& text);
LUMENO_EXPORT QString DecodeCallBlanks(const QString& text);

// Replaces every InWords call of text (name in any letter case) by the
// amount in words: language 0 Bulgarian, 1 English, any other the call text
// itself; "#lsp" in the result becomes a blank. A call whose gender or
// language is no integer is removed. An "InWords(" without a ")" after it
// ends the scan and is kept with the rest. True when a call was found.
LUMENO_EXPORT bool ReplaceInWordsCalls(QString& text);
