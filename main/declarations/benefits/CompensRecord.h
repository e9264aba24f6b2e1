#pragma once
// One row of Compens: a document for the payment of a cash benefit (a
// sick-leave sheet or an application-declaration) with its attached
// documents and bank account, and its send type (1 the benefit files up to
// 2014, 2 from 2015, 3 the electronic applications). The columns in table
// order with their grid labels, the look-up columns FlagEGNL, KindDocL,
// FlagDeclIBANL and SendTypeL over memFlagCh, memKindDoc, memDeclIBAN and
// memSendType, the codes of attached documents and the batch kind (key
// Compens; a current row has ExportNo 0; the batches live in CompensExp).

#include "DeclrRecord.h"

#include <QPair>

namespace Compens {
const DeclrRecordKind& Record();
// The codes of attached documents (Kod, Name), 21 rows in the order shown.
const QList<QPair<QString, QString>>& AttachedDocumentCodes();
// The code list memCodesPrDoc (Kod text 2 "Код", Name text 205 "Описание"),
// filled with those rows.
void FillAttachedDocumentCodes(MemDataSet& list);
} // namespace Compens
