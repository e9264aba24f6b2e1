#include "TestLibRecord.h"

#include "DataSet.h"

#include "QorXmlNode.h"

TESTLIB_RECORDER

namespace {
QString rows(DataSet* ds)
{
  return ds ? QString::number(ds->recordCount()) : QStringLiteral("nil");
}
} // namespace

// "FreeDataSet=True" hands the data set over: it is freed here.
TESTLIB_EXPORT void ShowCommonNom(const QString& parameters, const QString& caption, int chooserNo, DataSet* dataSet)
{
  testLibCalls() << QStringLiteral("ShowCommonNom %1|%2|%3|%4")
                        .arg(QString(parameters).replace(QLatin1Char('\n'), QLatin1Char(';')), caption)
                        .arg(chooserNo)
                        .arg(rows(dataSet));
  if (parameters.contains(QStringLiteral("FreeDataSet=True")))
    delete dataSet;
}

// Chooses the row after the one with the given ID (the first when none).
TESTLIB_EXPORT bool OneChoiceCommonNom(int& id, const QString& parameters, const QString& caption, int chooserNo,
                                       DataSet* dataSet)
{
  testLibCalls() << QStringLiteral("OneChoiceCommonNom %1|%2|%3|%4|%5")
                        .arg(id)
                        .arg(parameters, caption)
                        .arg(chooserNo)
                        .arg(rows(dataSet));
  if (!dataSet || dataSet->recordCount() == 0)
    return false;
  dataSet->first();
  // A list without key field: the last row is chosen.
  if (!dataSet->findField(QStringLiteral("ID"))) {
    dataSet->last();
    return true;
  }
  if (dataSet->locate(QStringLiteral("ID"), id))
    dataSet->next();
  id = dataSet->fieldByName(QStringLiteral("ID"))->asInteger();
  return true;
}

TESTLIB_EXPORT void ShowAssociateElements(DataSet* first, DataSet* second, DataSet* third,
                                          TAssociationElementsSettings* settings, DataSet*& result)
{
  testLibCalls() << QStringLiteral("ShowAssociateElements %1 %2 %3 %4")
                        .arg(rows(first), rows(second), rows(third),
                             settings ? QStringLiteral("settings") : QStringLiteral("nil"));
  result = second;
}

// The contractors' reference book (a nomenclature module by role).
TESTLIB_EXPORT void ShowContractors(const QString& text)
{
  testLibCalls() << QStringLiteral("ShowContractors ") + text;
}

// The standard and additional fields of a standard nomenclature.
TESTLIB_EXPORT void PrepareStandartNomSNFields(DataSet* dataSet, int kind)
{
  testLibCalls() << QStringLiteral("PrepareStandartNomSNFields %1 %2").arg(kind).arg(dataSet ? dataSet->fieldCount() : -1);
}

TESTLIB_EXPORT void PrepareStandartNomAddFields(DataSet* dataSet, int kind, TQorDBGrid* grid, const QString& text,
                                                bool, bool)
{
  testLibCalls() << QStringLiteral("PrepareStandartNomAddFields %1 %2 %3|%4")
                        .arg(kind)
                        .arg(dataSet ? dataSet->fieldCount() : -1)
                        .arg(grid ? QStringLiteral("grid") : QStringLiteral("nil"), text);
}

// Several rows: scripted by ScriptMultiChoice (the IDs and the result), else
// every row's ID and True.
namespace {
bool g_scripted = false;
bool g_multiResult = true;
QList<int> g_multiIDs;
qint64 g_nextNumber = 0;
} // namespace

TESTLIB_EXPORT void ScriptMultiChoice(bool result, const QList<int>& ids)
{
  g_scripted = true;
  g_multiResult = result;
  g_multiIDs = ids;
}

TESTLIB_EXPORT bool MultiChoiceCommonNom(QList<int>* ids, const QString& parameters, const QString& caption,
                                         int chooserNo, DataSet* dataSet)
{
  testLibCalls() << QStringLiteral("MultiChoiceCommonNom %1|%2|%3|%4")
                        .arg(parameters, caption)
                        .arg(chooserNo)
                        .arg(rows(dataSet));
  if (g_scripted) {
    if (g_multiResult)
      *ids = g_multiIDs;
    return g_multiResult;
  }
  ids->clear();
  for (dataSet->first(); !dataSet->eof(); dataSet->next())
    ids->append(dataSet->fieldByName(QStringLiteral("ID"))->asInteger());
  return true;
}

// Automatic numbers: the next number is the scripted one (ScriptNextNumber),
// its text "N-" + number; a date adds its ISO text.
TESTLIB_EXPORT void ScriptNextNumber(qint64 number) { g_nextNumber = number; }

// GetNextNom steps the next number by this much after each number (0 at first).
namespace {
qint64 g_numberStep = 0;
}
TESTLIB_EXPORT void ScriptNumberStep(qint64 step) { g_numberStep = step; }

TESTLIB_EXPORT QString GetNextNom(int autoNomID, qint64& number)
{
  testLibCalls() << QStringLiteral("GetNextNom %1 %2").arg(autoNomID).arg(number);
  number = g_nextNumber;
  g_nextNumber += g_numberStep;
  return QStringLiteral("N-%1").arg(number);
}

TESTLIB_EXPORT QString GetNextNomByDate(int autoNomID, const QVariant& date, qint64& number)
{
  testLibCalls() << QStringLiteral("GetNextNomByDate %1 %2 %3").arg(autoNomID).arg(date.toDate().toString(Qt::ISODate)).arg(number);
  number = g_nextNumber;
  g_nextNumber += g_numberStep;
  return QStringLiteral("N-%1/%2").arg(number).arg(date.toDate().toString(Qt::ISODate));
}

// A number is given back unless it is 0.
TESTLIB_EXPORT bool CancelNom(int autoNomID, qint64 number)
{
  testLibCalls() << QStringLiteral("CancelNom %1 %2").arg(autoNomID).arg(number);
  return number != 0;
}

TESTLIB_EXPORT bool CancelNomByDate(int autoNomID, const QVariant& date, qint64 number)
{
  testLibCalls() << QStringLiteral("CancelNomByDate %1 %2 %3").arg(autoNomID).arg(date.toDate().toString(Qt::ISODate)).arg(number);
  return number != 0;
}

// The numbering's kind of start is its ID modulo 3, or the scripted kind
// (ScriptInitType) while that is not negative.
namespace {
int g_initType = -1;
}
TESTLIB_EXPORT void ScriptInitType(int initType) { g_initType = initType; }
TESTLIB_EXPORT int GetAutoNomInitType(int autoNomID)
{
  testLibCalls() << QStringLiteral("GetAutoNomInitType %1").arg(autoNomID);
  return g_initType >= 0 ? g_initType : autoNomID % 3;
}

// Finds the element whose ID is the node's attribute "ID".
TESTLIB_EXPORT bool FindInNomenkByIXMLNode(QorXmlNode* node, int b1, int b2, bool flag, int& id, bool& found)
{
  const QString attr = node->attribute(QStringLiteral("ID"));
  testLibCalls() << QStringLiteral("FindInNomenkByIXMLNode %1 %2 %3 %4 %5").arg(node->name()).arg(b1).arg(b2).arg(flag).arg(id);
  found = !attr.isEmpty();
  if (found)
    id = attr.toInt();
  return true;
}

TESTLIB_EXPORT void PrepareNomenkIXMLNode(const QString& text1, const QString& text2, int number, bool flag,
                                          const QStringList& names, QorXmlNode* node)
{
  testLibCalls() << QStringLiteral("PrepareNomenkIXMLNode %1|%2|%3|%4|%5|%6")
                        .arg(text1, text2)
                        .arg(number)
                        .arg(flag)
                        .arg(names.join(QLatin1Char(',')), node->name());
}

TESTLIB_EXPORT void PrepareNomenkIXMLNode2(const QString& text1, const QString& text2, int number, bool flag,
                                           const QStringList& names, const QStringList& names2, QorXmlNode* node)
{
  testLibCalls() << QStringLiteral("PrepareNomenkIXMLNode2 %1|%2|%3|%4|%5|%6|%7")
                        .arg(text1, text2)
                        .arg(number)
                        .arg(flag)
                        .arg(names.join(QLatin1Char(',')), names2.join(QLatin1Char(',')), node->name());
}

TESTLIB_EXPORT void PrepareNomenkInitialization() { testLibCalls() << QStringLiteral("PrepareNomenkInitialization"); }
TESTLIB_EXPORT void PrepareNomenkFinalization() { testLibCalls() << QStringLiteral("PrepareNomenkFinalization"); }

// Stored group filters drop a deleted group.
TESTLIB_EXPORT void DeleteGroupsFromFilters(int nomKind, int nomID, int groupID)
{
  testLibCalls() << QStringLiteral("DeleteGroupsFromFilters %1 %2 %3").arg(nomKind).arg(nomID).arg(groupID);
}

// The chooser of automatic numberings: picks the scripted ID (ScriptAutoNomChoice), or cancels for -1.
namespace {
int g_autoNomChoice = -1;
}
TESTLIB_EXPORT void ScriptAutoNomChoice(int id) { g_autoNomChoice = id; }
TESTLIB_EXPORT bool OneChoiceAutoNom(int& id, const QString& parameters)
{
  testLibCalls() << QStringLiteral("OneChoiceAutoNom %1|%2").arg(id).arg(parameters);
  if (g_autoNomChoice < 0)
    return false;
  id = g_autoNomChoice;
  return true;
}

// The history windows record their call; the restore answers as scripted.
namespace {
bool g_hronRestore = false;
}
TESTLIB_EXPORT void ScriptHronRestore(bool result) { g_hronRestore = result; }
TESTLIB_EXPORT void ShowHron(int kind, int object, const QString& text, const QString& ids)
{
  testLibCalls() << QStringLiteral("ShowHron %1 %2|%3|%4").arg(kind).arg(object).arg(text, ids);
}
TESTLIB_EXPORT bool ShowHronForRestore(int kind, int object, int id, const QString& text)
{
  testLibCalls() << QStringLiteral("ShowHronForRestore %1 %2 %3|%4").arg(kind).arg(object).arg(id).arg(text);
  return g_hronRestore;
}

// The icon chooser picks the scripted number, or cancels for 0 and below.
namespace {
int g_iconChoice = 0;
}
TESTLIB_EXPORT void ScriptIconChoice(int number) { g_iconChoice = number; }
TESTLIB_EXPORT bool OneChoiceIcon(int& number, const QString& text)
{
  testLibCalls() << QStringLiteral("OneChoiceIcon %1").arg(text);
  if (g_iconChoice <= 0)
    return false;
  number = g_iconChoice;
  return true;
}

// The private edit check of the nomenclatures: allows unless scripted otherwise.
namespace {
bool g_allowEdit = true;
}
TESTLIB_EXPORT void ScriptBeforeEdit(bool allow) { g_allowEdit = allow; }
TESTLIB_EXPORT bool NomBeforeEditControlPrivateProc(int kind, int object, int id)
{
  testLibCalls() << QStringLiteral("NomBeforeEditControlPrivateProc %1 %2 %3").arg(kind).arg(object).arg(id);
  return g_allowEdit;
}

// The stored common files: the content and name GetZorvFileContent gives for any ID above 0.
namespace {
QByteArray g_zorvContent;
QString g_zorvName;
} // namespace
TESTLIB_EXPORT void ScriptZorvFile(const QByteArray& content, const QString& name)
{
  g_zorvContent = content;
  g_zorvName = name;
}
TESTLIB_EXPORT bool GetZorvFileContent(int fileID, QByteArray& content, QString& fileName)
{
  testLibCalls() << QStringLiteral("GetZorvFileContent %1").arg(fileID);
  if (fileID <= 0 || g_zorvName.isEmpty())
    return false;
  content = g_zorvContent;
  fileName = g_zorvName;
  return true;
}
