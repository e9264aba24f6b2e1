#pragma once
// The texts that the callers of the applications library pass: the
// parameter lines, the application list and the packed list, and the kind
// of a stored application.
//
// Parameters are CR LF separated lines "Name=Value"; a value is everything
// after the first "="; names are matched without regard to case and a name
// that does not occur reads as an empty value.
//
// A packed list is a text of pieces each closed by PacketSeparator(); piece
// 0 is the HeadInfo text, every further piece one application. Text after
// the last separator is dropped.

#include "quillon_global.h"

#include <QList>
#include <QString>
#include <QStringList>

// The value of the parameter `name`; empty when it does not occur.
QUILLON_EXPORT QString ApplicationParam(const QString& params, const QString& name);

// The whole number of an AppNo value; 0 when empty. Raises EQorException
// "Невалиден номер на приложение: „…“!" for a value that is not a whole number.
QUILLON_EXPORT int ApplicationNoFromParam(const QString& value);

// What SendApplications does, from the upper-cased Kind value.
enum class TApplicationsMode { Save, Send, Show };
QUILLON_EXPORT TApplicationsMode ApplicationsModeFromParams(const QString& params);

// The kind of a stored application: the characters 5 and 6 of the root's
// name as a whole number ("Pril9" 9, "Pril10" 10); 0 when they are no number.
QUILLON_EXPORT int ApplicationKindFromRootName(const QString& rootName);
// The kind of a stored application text (plain or prepared); 0 when it
// has no root name that gives a number. Raises EQorException for a text
// that is not XML when `raiseWhenNotXml`.
QUILLON_EXPORT int ApplicationKindOf(const QString& stored, bool raiseWhenNotXml = false);

// The 20 characters that close every piece of a packed list.
QUILLON_EXPORT QString PacketSeparator();
// The list of a packed text: one list of lines per closed piece.
QUILLON_EXPORT QList<QStringList> SplitApplicationsPacket(const QString& packed);
// The text of one item of the application list: its lines joined with CR LF.
QUILLON_EXPORT QString ApplicationItemText(const QStringList& item);
// The lines of a text (CR LF, LF or CR end a line); an empty text has none.
QUILLON_EXPORT QStringList ApplicationItemLines(const QString& text);
