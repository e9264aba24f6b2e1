#include "TestLibRecord.h"

#include "DataSet.h"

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
