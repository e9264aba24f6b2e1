#include "TestLibRecord.h"

#include <QObject>

TESTLIB_RECORDER

namespace {
// An object of this library's own class: the library is linked so that it
// stays mapped after the binder frees it.
class TestDocForm : public IDocFormInterface {
public:
  explicit TestDocForm(QString name) : name_(std::move(name)) {}
  QString name_;
};
} // namespace

TESTLIB_EXPORT void GetDocFormInterface(QObject* component, IDocFormInterfacePtr& result)
{
  testLibCalls() << QStringLiteral("GetDocFormInterface ") + (component ? component->objectName() : QStringLiteral("nil"));
  if (component)
    result = std::make_shared<TestDocForm>(component->objectName());
}
