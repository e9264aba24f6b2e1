#include "TestLibRecord.h"

TESTLIB_RECORDER

TESTLIB_EXPORT QString PrepareBlankAddParams(const QString& blankName, const QString& extraXML, bool disable)
{
  testLibCalls() << QStringLiteral("PrepareBlankAddParams ") + blankName + QLatin1Char(' ') + extraXML +
                        (disable ? QStringLiteral(" true") : QStringLiteral(" false"));
  return QStringLiteral("<BlankAddParams BlankName=\"%1\"/>").arg(blankName);
}

TESTLIB_EXPORT bool CheckForInWords(QString& text)
{
  text.replace(QStringLiteral("[100]"), QStringLiteral("сто"));
  return true;
}

TESTLIB_EXPORT void PrintFileToEditor(const QString& fileName, bool fromDos)
{
  testLibCalls() << QStringLiteral("PrintFileToEditor ") + fileName + (fromDos ? QStringLiteral(" dos") : QString());
}

TESTLIB_EXPORT void SetHaveConnection() { testLibCalls() << QStringLiteral("SetHaveConnection"); }

TESTLIB_EXPORT const char* QorVersionInfo()
{
  return "FileVersion=3.4.5.6\nLastMinor1=7\nLastMinor2=12\nDateUpdate=05.03.2024\nCompanyName=Тестова фирма\n";
}
