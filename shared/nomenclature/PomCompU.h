#pragma once
// Small helpers of the composite edit components: the expression and the
// control message of a component's XML settings, a field reference split
// into field name and operation, a component's ID, a table filled from a
// dataset report, the document-models right and a hint window with a
// fixed-pitch font.

#include "corvex_global.h"

#include <QLabel>
#include <QString>

class DataSet;
class MemDataSet;
class QorXmlNode;

enum TFieldExpOperation { feoNone = 0, feoFlagFill = 1, feoNum = 2 };

// The element's attribute "Expression" when it has one; otherwise the Text
// attributes of the children of its child element "Expression", one line
// each joined by CR (none after the last); otherwise empty.
CORVEX_EXPORT QString PrepareExpressionByXMLNode(const QorXmlNode* node);
// The same with "CtrlMsg".
CORVEX_EXPORT QString PrepareCtrlMsgByXMLNode(const QorXmlNode* node);

// FieldName: the text before the first "_" (the whole text without one).
// Operation: the text after the first "_" (the whole text without one), in
// any case: "FLAGFILL" feoFlagFill, "NUM" feoNum, anything else feoNone.
CORVEX_EXPORT void PrepareFieldNameAndOperation(const QString& text, QString& fieldName,
                                                TFieldExpOperation& operation);

// id when it is not 0, else defaultID.
CORVEX_EXPORT int PrepareCompID(int id, int defaultID);

// Fills out with the final table of the dataset report reportXML over
// source, through Wenlo's FillSprForOutDataSet when Wenlo is already loaded
// in the process; otherwise nothing is filled and the log says why.
CORVEX_EXPORT void FillSprDataSet(DataSet* source, MemDataSet* out, const QString& reportXML);

// The host procedure "DocKindHaveModelRight" (document kind, the logged-in
// operator, output): whether the operator may use document models of the kind.
CORVEX_EXPORT bool CheckForModelRight(int docKind);

// A hint window (a tool-tip window) whose font is "Courier New", size 10.
class CORVEX_EXPORT TCompHintWindow : public QLabel {
  Q_OBJECT
public:
  explicit TCompHintWindow(QWidget* owner = nullptr);
};
