#pragma once
// The naming functions of the nomenclature choosers: the display name of an
// element and the full name of a group, asked of the host database on
// PackAdoConnection (NomHostLayer.h).

#include "corvex_global.h"

#include <QByteArray>
#include <QList>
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

// ---- Element and group choosers ----
// A caller names a nomenclature by kind (0 standard, 1 user nomenclature, 2
// user structure) and number; the chooser binds the module's export of its
// family by name (NomOneChoice and its kin) and returns its result. A kind or
// number without a chooser of the family returns False, binding nothing. For
// kinds 1 and 2 the parameters text gets a CR and "UserNomID=" / "UserStrID="
// (in GetNomGroups "UserNomChList=" / "UserStrChList=") and the number; the
// caller's text itself is not changed.
enum class TNomChooserFamily { OneChoice, MultiChoice, GroupChoice, GroupMultiChoice };
struct TNomChooserCall {
  QByteArray module;
  QByteArray exportName;
  QString parameters;
};
// The module, export and parameters text of a chooser; false when there is none.
CORVEX_EXPORT bool NomChooserCall(int nomKind, int nomNumber, TNomChooserFamily family, const QString& parameters,
                                  TNomChooserCall& call);
CORVEX_EXPORT bool GetElement(int nomKind, int nomNumber, const QString& parameters, int& elementID);
CORVEX_EXPORT bool GetElements(int nomKind, int nomNumber, const QString& parameters, QList<int>* ids);
CORVEX_EXPORT bool GetNomGroup(int nomKind, int nomNumber, const QString& parameters, int& groupID);
CORVEX_EXPORT bool GetNomGroups(int nomKind, int nomNumber, const QString& parameters, QList<int>* ids);
