/*
 * Records the first number and two of the texts, then hands a newly made device without behaviour
 * of its own to the caller through result, replacing what it held.
 */
#include "TestLibRecord.h"


TESTLIB_RECORDER

namespace {
class TestFiscalDevice : public IFiscalDevice {};
} // namespace

TESTLIB_EXPORT void CreateFiscalDeviceObject(int int1, int, const QByteArray& text1, const QByteArray&,
                                             const QByteArray&, const QString&, const QString& text5, bool,
                                             IFiscalDevicePtr& result)
{
  testLibCalls() << QStringLiteral("CreateFiscalDeviceObject %1 ").arg(int1) + QString::fromLatin1(text1) +
                        QLatin1Char(' ') + text5;
  result = std::make_shared<TestFiscalDevice>();
}
