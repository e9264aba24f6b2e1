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

  // Reloads the base document, refreshing only what the main program's
  // data supplies (the person, the certificate, insurance, work days and
  // hours, the declared account) and keeping what the user added (the
  // certificate's header, phones and e-mail, the other pages, attachments).
  TLoadOutcome Synchronise(const QString& baseXml, QString* error = nullptr) override;

protected:
  // A new child row takes the insured person as the mother.
  QString NewChildParent() const override { return QStringLiteral("M"); }
};
