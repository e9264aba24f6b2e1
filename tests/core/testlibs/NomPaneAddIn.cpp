// Stands in for an add-in library of packet 0 that contributes a detail pane
// to nomenclatures: MakePane returns one pane recording what it is told.
#include "TestLibRecord.h"

#include "GlobalObjectsAddInU.h"

#include <QPointer>
#include <QWidget>

TESTLIB_RECORDER

namespace {

class TestPane : public TNomDetailAddIn {
public:
  TestPane(QObject* owner, int kind, int id) : TNomDetailAddIn(owner, kind, id)
  {
    Form = new QWidget(qobject_cast<QWidget*>(owner), Qt::Tool);
    Form->setObjectName(QStringLiteral("TestPane%1_%2").arg(kind).arg(id));
    font_.font.setFamily(QStringLiteral("DejaVu Sans"));
    font_.font.setPointSize(8);
    form_ = Form;
  }
  // The form may have gone with the dock site that took it.
  ~TestPane() override { delete form_.data(); }
  QColor GetPaneColor() const override { return color_; }
  TAddInFont GetPaneFont() const override { return font_; }
  void SetPaneColor(const QColor& color) override { color_ = color; }
  void SetPaneFont(const TAddInFont& font) override { font_ = font; }
  void ApplyVisualSettings() override { testLibCalls() << QStringLiteral("ApplyVisualSettings"); }
  void RefreshDataByMaster(int id) override { testLibCalls() << QStringLiteral("RefreshDataByMaster %1").arg(id); }
  void SetReadOnlyMaster(bool value) override
  {
    TNomDetailAddIn::SetReadOnlyMaster(value);
    testLibCalls() << QStringLiteral("SetReadOnlyMaster %1").arg(value);
  }
  void OpenDataLinks() override { testLibCalls() << QStringLiteral("OpenDataLinks"); }

private:
  QPointer<QWidget> form_;
  QColor color_ = Qt::white;
  TAddInFont font_;
};

} // namespace

TESTLIB_EXPORT TNomDetailAddIn* MakePane(QObject* owner, int kind, int id)
{
  testLibCalls() << QStringLiteral("MakePane %1 %2").arg(kind).arg(id);
  return new TestPane(owner, kind, id);
}
