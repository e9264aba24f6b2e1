#pragma once
// The frame of a batch document of applications 9, 10 or 11: the root
// (BPril9, BPril10_ZD, BPril11_ZD) with the header taken from the employer's
// HeadInfo text, without DocList.
//
// Every value is an element's text, no element carries attributes. A
// default applies only when a HeadInfo attribute is missing; present values
// are copied unchanged (the XML writer escapes them). The sending date and
// the Source identifier are given by the caller.

#include "quillon_global.h"

#include <QDate>
#include <QString>

// The root element's name of a kind (9, 10, 11); empty for any other.
QUILLON_EXPORT QString BatchRootName(int kind);

// The batch document text, XML declaration first. forCheck: for the
// agency's check service (Exported "2"), otherwise for a file ("1").
// Raises EQorException for a HeadInfo that is not XML, a FlagKasa that is
// not a whole number, a kind other than 9, 10, 11 or a Source that is not
// nine digits.
QUILLON_EXPORT QString BuildBatchHeader(int kind, const QString& headInfo, bool forCheck, const QDate& today,
                                        const QString& source);
// The same with today's date and the Source of the settings.
QUILLON_EXPORT QString BuildBatchHeader(int kind, const QString& headInfo, bool forCheck);

// The XML declaration that starts every batch document.
QUILLON_EXPORT QString BatchXmlDeclaration();
