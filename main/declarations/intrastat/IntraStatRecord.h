#pragma once
// The two Intrastat declaration kinds, arrivals and dispatches, described
// once: the goods table's columns with their grid labels, the code list each
// code column is picked from, the header-row batch kind, the file kind
// (IntraStatWriter.h) and the captions of the forms. Every form, picker,
// send and batch command of the Intrastat declarations takes one of these.

#include "DeclrBatches.h"
#include "DeclrRecord.h"
#include "IntraStatWriter.h"

#include <QHash>
#include <QList>
#include <QString>

// A nomenclature of the pickers: a file of the program's folder (code TAB
// name per line) read into a list with the fields Kod and Name.
struct IntraStatCodeListDef {
  const char* fileName;
  int kodWidth;
  int nameWidth;
};
// The eight nomenclatures: goods, EU countries, countries, kinds of
// transaction, statistical procedures, delivery terms, modes of transport,
// regions (in this order).
const QList<IntraStatCodeListDef>& IntraStatCodeListDefs();

struct IntraStatDescription {
  const IntraStatKind* file = nullptr;
  DeclrBatchKind batch;
  QList<DeclrColumn> columns;
  QHash<QString, int> pickerList; // a code column -> its nomenclature
  QString dataObject;  // "IntraStatRData"
  QString dataCaption; // "Текущи данни по Декларация "Пристигания" (ИНТРАСТАТ)"
  QString expObject;
  QString expCaption;
  QString sendCaption; // the header dialog's caption
};

const IntraStatDescription& IntraStatArrivalsDescription();
const IntraStatDescription& IntraStatDispatchesDescription();

// The tree caption of a sent declaration: the period (month name, ",",
// year: DeclrBatchPeriodCaption), a blank, "Основна" or "Коригираща", a
// blank and the sequence number ("Ноември,2024 Основна 4").
QString IntraStatBatchCaption(int godina, int mesec, int tip, int porNomer);
// "Основна" (0) or "Коригираща" (1); empty for another type.
QString IntraStatTypeName(int tip);
