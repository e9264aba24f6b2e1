#pragma once
// The naming functions of the nomenclature choosers: the display name of an
// element and the full name of a group, asked of the host database on
// PackAdoConnection (NomHostLayer.h).

#include "corvex_global.h"

#include <QString>

// The element's display name through the kind's naming procedure (0
// "SPlanSNCalcElement", 1 "StructUNCalcElement", 2 "StructUSCalcElement",
// given the number and the element ID); empty for Null and for another kind.
// An error is shown as "Възникнала е грешка при генериране на име на
// елемент!" with its message as details, and the result is then empty.
CORVEX_EXPORT QString GetElementName(int nomKind, int nomNumber, int elementID);

// The group's full name by "GroupGetFullGroupName2" (its output parameter 4);
// empty for Null. Database errors reach the caller.
CORVEX_EXPORT QString GetFullGroupName(const QString& groupTable, const QString& treeTable, int groupID);
