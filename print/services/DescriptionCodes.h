#pragma once
// The codes a print description's texts carry, as the designer shows and
// inserts them and as the engine reads them:
//   F.<field>.F / FN.<field>.FN   value / display label of a master field
//   P.<field>.P / PN.<field>.PN   the same for a parameter field
//   V.<name>.V                    a variable
//   GetWPForBlank('<work place>','Date','DocDayNo')
//   {C.<attribute>="<value>",... .C}  a font command; C.Bold="True".C a switch
//
// TranslateDescriptionCodes gives the readable form of a text: the codes as
// Bulgarian captions between double quotes. The variables of the designer's
// "Променливи" submenu are listed here with their captions and tags; the
// description's own user variables (NewValue elements) are collected into
// the designer's list.

#include "lumeno_global.h"

#include <QList>
#include <QString>

class TDesignerContext;

// The readable form of text: field codes of the designer's master and
// parameter data sets, variables, font commands and switches, in that
// order, matched with their letter case. The nomenclature variables are named
// from Zorv_Variables (on the packet connection) only when the designer has a
// connection and the text holds "V.VelmiraVar" in any letter case; a code
// without a row (or without a connection) reads with its number.
LUMENO_EXPORT QString TranslateDescriptionCodes(TDesignerContext& designer, const QString& text);

// One item of the "Променливи" submenu; a separator has tag 0.
struct TVariableMenuItem {
  QString caption;
  int tag = 0;
  // The variable's name for the items that name one; empty for the items
  // that ask (11 user variable, 13 system variable, 16 nomenclature variable).
  QString name;
};
// The submenu's items in order, separators included; the nomenclature
// variables (tag 16) only with a connection.
LUMENO_EXPORT QList<TVariableMenuItem> VariableMenuItems(bool haveConnection);
// The fixed variable name of a tag; empty for the asking tags and unknown ones.
LUMENO_EXPORT QString FixedVariableName(int tag);

// The work-place call of the text (blanks around allowed, name in any letter
// case): false when the text is shorter than "GetWPForBlank('" or does not
// begin with it. Missing separators give empty or shortened parts.
LUMENO_EXPORT bool ParseGetWPForBlankCall(const QString& text, QString& workPlace, QString& dateArg,
                                          QString& numberArg);
LUMENO_EXPORT QString BuildGetWPForBlankCall(int workPlaceID);

// Refills the designer's user-variable list from its description text: one
// row per NewValue name (the part of its text before the first "="), holding
// the last expression in text order; NewValue elements of a DetailBlank's
// Print are listed too. A text that does not parse leaves the list empty.
LUMENO_EXPORT void CollectUserVariables(TDesignerContext& designer);
