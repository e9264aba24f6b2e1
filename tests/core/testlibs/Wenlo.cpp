#include "TestLibRecord.h"
#include "GravikExports.h"

#include "IndFormU.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorXmlNode.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <memory>

TESTLIB_RECORDER

TESTLIB_EXPORT void SetHaveConnection() { testLibCalls() << QStringLiteral("SetHaveConnection"); }

// Runs "the report" by copying the source into the output.
TESTLIB_EXPORT void FillSprForOutDataSet(DataSet* source, DataSet* params, MemDataSet* output, const QString& reportXML)
{
  testLibCalls() << QStringLiteral("FillSprForOutDataSet %1 %2 %3")
                        .arg(source->recordCount())
                        .arg(params ? QString::number(params->recordCount()) : QStringLiteral("nil"))
                        .arg(reportXML);
  output->loadFromDataSet(*source, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties |
                                       MemDataSet::LoadRecords);
}

// ---- the runner and the editor, as the dataset operations reach them ----

namespace Internal::WenloStandInImpl {

QString g_editorAnswer;

// The dataset operations library beside this one, as the runner finds it in
// the program folder; it stays loaded.
FillDataSetByMenuSettingsProc* menuStep()
{
  Dl_info self{};
  if (!dladdr(reinterpret_cast<void*>(&menuStep), &self) || !self.dli_fname)
    return nullptr;
  const QString path = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QStringLiteral("/libGravik.so");
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY);
  return handle ? reinterpret_cast<FillDataSetByMenuSettingsProc*>(dlsym(handle, "FillDataSetByMenuSettings")) : nullptr;
}

QString fieldText(DataSet* table, const char* name)
{
  const Field* f = table && table->active() ? table->findField(QString::fromLatin1(name)) : nullptr;
  return f ? f->asString() : QStringLiteral("-");
}

void fullCopy(MemDataSet& target, DataSet& from)
{
  target.loadFromDataSet(from, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties | MemDataSet::LoadRecords);
  if (!target.active())
    target.open();
  target.first();
}

} // namespace Internal::WenloStandInImpl

// What the stand-in editor saves on its next openings; empty: the user cancels.
TESTLIB_EXPORT void TestWenloEditorAnswer(const QString& xml) { Internal::WenloStandInImpl::g_editorAnswer = xml; }

// Records the definition and saves the scripted answer through the callback.
TESTLIB_EXPORT void DescribeSpr(DataSet* source, DataSet* params, const QString& reportXML,
                                const TQorSaveCallback& saveCallback)
{
  testLibCalls() << QStringLiteral("DescribeSpr %1 %2 %3")
                        .arg(source ? QString::number(source->recordCount()) : QStringLiteral("nil"))
                        .arg(params ? QString::number(params->recordCount()) : QStringLiteral("nil"))
                        .arg(reportXML);
  const QString answer = Internal::WenloStandInImpl::g_editorAnswer;
  if (!answer.isEmpty())
    testLibCalls() << QStringLiteral("saved %1").arg(saveCallback(answer) ? QStringLiteral("true")
                                                                          : QStringLiteral("false"));
}

// A small runner: the report's steps run in order over full copies of the
// tables. A Menu step (OperationIdx 10) goes to Gravik's apply with the work
// parameter table marked 1 and the run's own indicator (a stop ends the run);
// <TestRow Text=".."/> appends a row with the text in the first field;
// <TestFail Text=".."/> raises the text. Over a parameter table marked 1 the
// final work tables are copied back (both must be in-memory tables).
TESTLIB_EXPORT void StartSpr(DataSet* source, DataSet* params, const QString& reportXML, const QString& addParams)
{
  using namespace Internal::WenloStandInImpl;
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(reportXML.toUtf8(), &error);
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  testLibCalls() << QStringLiteral("StartSpr %1 path=%2 item=%3 rows=%4 add=%5")
                        .arg(root->attribute(QStringLiteral("Name")), fieldText(params, "SprMenuFullPathName"),
                             fieldText(params, "SprMenuName"))
                        .arg(source->recordCount())
                        .arg(addParams);
  MemDataSet workSource, workParams;
  fullCopy(workSource, *source);
  fullCopy(workParams, *params);
  TQorInd indicator;
  for (const QorXmlNode* step : root->childElements()) {
    if (step->attribute(QStringLiteral("OperationIdx")) == QLatin1String("10")) {
      FillDataSetByMenuSettingsProc* menu = menuStep();
      if (!menu)
        throw EQorException(QStringLiteral("libGravik.so is missing beside the stand-in"));
      workParams.tag = 1;
      menu(&workSource, &workParams, step->toString(), addParams, &indicator);
      if (indicator.Stopped) {
        testLibCalls() << QStringLiteral("stopped");
        break;
      }
    } else if (step->name() == QLatin1String("TestRow")) {
      workSource.append();
      workSource.field(0)->setAsString(step->attribute(QStringLiteral("Text")));
      workSource.post();
    } else if (step->name() == QLatin1String("TestFail")) {
      throw EQorException(step->attribute(QStringLiteral("Text")));
    }
  }
  if (params->tag == 1) {
    fullCopy(*dynamic_cast<MemDataSet*>(source), workSource);
    fullCopy(*dynamic_cast<MemDataSet*>(params), workParams);
  }
}
