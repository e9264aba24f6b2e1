#pragma once
// The model of application 9: every field of its form, its work days and
// hours table, its children table, its three month tables and its two
// attached bank documents, stored as a Pril9 document.
//
// Tables: "WorkDayHours" (Mesec, Godina, OtDen, DoDen, WorkDay, WorkHour,
// DnRabVr), "Children" (ID and the child's, mother's and father's
// columns), "AnketaMonths" (with WorkHour), "OtpMonths", "ChangesOtpMonths".
// Attachments: "DeclarationBank", "ChangesBank".

#include "ApplicationDocument.h"
#include "quillon_global.h"

class QUILLON_EXPORT TApp9Document : public TApplicationDocument {
public:
  TApp9Document();

  // The ID a new child row takes: one above the highest ID of the table.
  int NextChildId() const;

protected:
  void AfterElementRead(const TElementSpec& spec, const QorXmlNode* element) override;
};
