#pragma once
// The run parameters handed beside a print description: the document
// BlankAddParams with the blank's name (BlankName, always written), whether
// printing and saving are offered (DisablePrintAndSave "True", written only
// when set) and one extra element such as FieldCategories. The text is the
// root element followed by CR LF, without an XML declaration.
//
// An extra or given text that is not well-formed XML shows the error box
// "Възникнала е грешка при подготовка на допълнителни параметри за бланка"
// with the parser's text; PrepareBlankAddParams then gives an empty text and
// AddBlankNameToBlankAddParams leaves its argument as it was.

#include "lumeno_global.h"

#include <QString>

// Empty when the name and the extra text are empty and the flag is false.
LUMENO_EXPORT QString PrepareBlankAddParamsText(const QString& blankName, const QString& extraXML,
                                                bool disablePrintAndSave);
// What the designer and the engine read from the document: the root is
// BlankAddParams in any letter case (any other text gives the defaults), its
// child FieldCategories as text and DisablePrintAndSave as a truth value
// ("True"/"False" in any case, or a number). A text that is not well-formed
// XML gives the defaults too.
struct TBlankAddParams {
  QString blankName;
  QString fieldCategoriesXML;
  bool disablePrintAndSave = false;
};
LUMENO_EXPORT TBlankAddParams ReadBlankAddParams(const QString& addParams);

// Sets BlankName on the root of addParams (whatever its name; a value there
// is replaced); an empty text is built anew from the name alone.
LUMENO_EXPORT void AddBlankNameToBlankAddParams(QString& addParams, const QString& blankName);
