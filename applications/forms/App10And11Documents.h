#pragma once
// The models of applications 10 and 11, stored as Pril10 and Pril11
// documents. Both keep the children under BaseData, the request kind of the
// insured person (which parent a new child row takes) and the declared and
// changed bank accounts; application 10 adds the months of the leave.
//
// Tables: "Children" (with ChildNumber), for 10 also "SickLeaveMonths" (Ord,
// Mesec, Godina, OtDen, DoDen, WorkDay, WorkHour, DnRabVr). Attachments:
// "DeclarationBank", "ChangesBank". Synchronising reloads the base document
// keeping the values the user adds (the certificate, phones and e-mail, the
// request kind, the children, the changes page, the accounts' foreign-bank
// data and attachments and, per kind, the leave order or the declarations).

#include "ApplicationDocument.h"
#include "quillon_global.h"

// The flags of the changes page (stored "DeclarationChanges", sent as
// "Certificates2") that the stored document keeps and the batch body writes
// under the same names, in their order: application 10's after the child's
// death, application 11's first group.
QUILLON_EXPORT const QList<const char*>& App10ChangeFlags();
QUILLON_EXPORT const QList<const char*>& App11ChangeFlags();

class QUILLON_EXPORT TApp10And11Document : public TApplicationDocument {
public:
  static QString InsuredPath() { return QStringLiteral("BaseData/InsuredInfo"); }
  // The requester kind (ID of a kind 7 row; 0 none).
  int RequestKind() const;

protected:
  TApp10And11Document(QString rootName, QList<TElementDescription> descriptions);
  // Request kind 1 (mother) gives "M", 2 (father) "F", any other none.
  QString NewChildParent() const override;
};

class QUILLON_EXPORT TApp10Document : public TApp10And11Document {
public:
  TApp10Document();
};

class QUILLON_EXPORT TApp11Document : public TApp10And11Document {
public:
  TApp11Document();
};
