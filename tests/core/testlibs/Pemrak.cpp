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

// Rights on documents: document 13 may be neither viewed nor edited.
TESTLIB_EXPORT bool CheckViewDocRightByHeadID(int documentID)
{
  testLibCalls() << QStringLiteral("CheckViewDocRightByHeadID %1").arg(documentID);
  return documentID != 13;
}
TESTLIB_EXPORT bool CheckEditDocRightByHeadID(int documentID)
{
  testLibCalls() << QStringLiteral("CheckEditDocRightByHeadID %1").arg(documentID);
  return documentID != 13;
}
TESTLIB_EXPORT void ViewDocument(int kindID, int documentID)
{
  testLibCalls() << QStringLiteral("ViewDocument %1 %2").arg(kindID).arg(documentID);
}
// Editing reports success for documents of kind 1 only.
TESTLIB_EXPORT bool AutoEditDocument(int kindID, int documentID)
{
  testLibCalls() << QStringLiteral("AutoEditDocument %1 %2").arg(kindID).arg(documentID);
  return kindID == 1;
}
TESTLIB_EXPORT bool EditDocument(int kindID, int documentID)
{
  testLibCalls() << QStringLiteral("EditDocument %1 %2").arg(kindID).arg(documentID);
  return kindID == 1;
}
TESTLIB_EXPORT void ShowDocReView(const QString& text) { testLibCalls() << QStringLiteral("ShowDocReView ") + text; }

// Documents made from a print description's text output.
TESTLIB_EXPORT bool SetDocumentByOutData(int i1, int i2, int i3, const QString& t1, const QString& t2, bool flag,
                                         int& result, int i4)
{
  testLibCalls() << QStringLiteral("SetDocumentByOutData %1 %2 %3 %4|%5|%6|%7")
                        .arg(i1)
                        .arg(i2)
                        .arg(i3)
                        .arg(i4)
                        .arg(t2, flag ? QStringLiteral("true") : QStringLiteral("false"), t1);
  result = 77;
  return true;
}
TESTLIB_EXPORT bool SetDocumentsByOutData(int id, const QString& t1, const QString& t2, QStringList* list)
{
  testLibCalls() << QStringLiteral("SetDocumentsByOutData %1 %2|%3|%4")
                        .arg(id)
                        .arg(list ? QStringLiteral("list") : QStringLiteral("nil"), t2, t1);
  return true;
}

// The document kind chooser: kind 12 becomes 14, any other is left alone.
TESTLIB_EXPORT bool OneChoiceDocKind(int& id, int mode)
{
  testLibCalls() << QStringLiteral("OneChoiceDocKind %1 %2").arg(id).arg(mode);
  if (id != 12)
    return false;
  id = 14;
  return true;
}
