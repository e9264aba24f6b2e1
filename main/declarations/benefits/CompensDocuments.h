#pragma once
// The documents a benefit row keeps in Pril15Info (an appendix 15 for send
// types 1 and 2, an application 9, 10 or 11 for send type 3) and the base
// documents the two libraries' windows reload on "Синхронизация": the row's
// stored document with the person and sick-leave data of the row and the
// employer's data written over it, so a synchronisation refreshes what the
// program knows and keeps what the user typed.

#include "BenefitHead.h"

#include <QDate>
#include <QString>

class DataSet;

struct CompensRowIdentity {
  QString egn;
  bool foreigner = false; // FlagEGN 1: a foreigner's number in place of an EGN
  QString firstName;
  QString middleName;
  QString lastName;
  QString noBL;
  QDate beginBL; // invalid when the row has no complete start date
};

CompensRowIdentity CompensRowIdentityOf(const DataSet& row);

// The application kind of a stored document: 9, 10 or 11 for a root Pril9,
// Pril10 or Pril11 (in any letter case); 0 for an empty text; -1 for any
// other document or a text that is not XML.
int StoredApplicationKind(const QString& xml);

// The caption of a stored document for the question before it is replaced.
QString StoredDocumentCaption(const QString& xml);

// The base document of application appNo: the stored document when it is
// of that kind, else an empty one, with the sick-leave certificate, the
// insured person and the employer's representative of the row and head.
QString ApplicationBaseXml(int appNo, const QString& stored, const CompensRowIdentity& row,
                           const CompensHeadData& head);

// The base document of appendix 15: the stored document (a new version 3
// one when it is empty) with the certificate number, the person's
// identifier and the employer's EIK; a stored text that is not XML is
// returned unchanged.
QString Pril15BaseXml(const QString& stored, const CompensRowIdentity& row, const CompensHeadData& head);
