#pragma once
// Unit ActionListU: the handlers of the actions an action list describes
// (ExecuteVelAction, GlobalUVelAction.h). Each reads its parameters from the
// attributes and child elements of its element and calls a wrapper of the
// binder (ExportFuncU.h); each first checks that the element's ActionID is
// its own number (false otherwise). Failures raise EQorException (the action
// list shows them).
//
// Texts handed on (the XML of a child element, attribute values) stay
// Unicode. Dates are read with GetCorrectDateFromXML.
//
// ExecPluginProcedure (action 13) runs the procedure ProcName of the library
// PluginPath: only a plain base name of a library in the program folder or
// its "AddIns" subfolder is accepted (LibraryFilePath); any other name is
// reported as a missing module and nothing is loaded. Every run is logged. A
// library the action loaded is freed after the call when Free is 1; a
// library that was loaded before is never freed.

#include "corvex_global.h"

#include <QDate>
#include <QString>

class QorXmlNode;

// The number the action's ActionID attribute holds (default 0); raises
// EConvertError for a text that is not a whole number.
CORVEX_EXPORT int ActionIDOf(const QorXmlNode* node);

// A non-empty attribute read as a date of the application's short-date
// format (GlobalURegionalSettings.h; one- or two-digit day and month);
// an absent or empty one gives today (QorToday). A text that is not such a
// date raises EConvertError.
CORVEX_EXPORT QDate GetCorrectDateFromXML(const QorXmlNode* node, const QString& attributeName);

CORVEX_EXPORT bool StartSpr(const QorXmlNode* node);
CORVEX_EXPORT bool State(const QorXmlNode* node);
CORVEX_EXPORT bool UseInDocs(const QorXmlNode* node);
CORVEX_EXPORT bool ViewDocument(const QorXmlNode* node);
CORVEX_EXPORT bool AutoEditDocument(const QorXmlNode* node);
CORVEX_EXPORT bool ShowSHron(const QorXmlNode* node);
CORVEX_EXPORT bool ShowVHron(const QorXmlNode* node);
CORVEX_EXPORT bool ShowLHron(const QorXmlNode* node);
CORVEX_EXPORT bool ShowAccHron(const QorXmlNode* node);
CORVEX_EXPORT bool ShowAnAllocHron(const QorXmlNode* node);
CORVEX_EXPORT bool ShowNomInfo(const QorXmlNode* node);
CORVEX_EXPORT bool EditDocument(const QorXmlNode* node);
CORVEX_EXPORT bool ExecPluginProcedure(const QorXmlNode* node);
CORVEX_EXPORT bool ShowQorMail(const QorXmlNode* node);
CORVEX_EXPORT bool ShowStrAllocHron(const QorXmlNode* node);
CORVEX_EXPORT bool ShowStajInfo(const QorXmlNode* node);
CORVEX_EXPORT bool ShowAPHron(const QorXmlNode* node);

// The handler of an ActionID 1..17; nullptr for any other number.
using TVelActionHandler = bool (*)(const QorXmlNode* node);
CORVEX_EXPORT TVelActionHandler VelActionHandler(int actionID);
