/*
 * Holds the one context that the running export call shares with the library, and fills it from
 * the entry's options. A scope object counts open calls and, when nested, saves the context and
 * restores it at its end, so scopes must close in reverse order of opening. The context has no
 * locking of its own.
 */
#include "ReportCallContext.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdint>

namespace Internal::ReportCallContextImpl {

int& depth()
{
  static int calls = 0;
  return calls;
}

QString textOption(const Legacy::TVar& option)
{
  // The value must point to a live QString, which is copied; a null pointer gives an empty text.
  return option.Value ? *static_cast<const QString*>(option.Value) : QString();
}

} // namespace Internal::ReportCallContextImpl

ReportCallContext& CallContext()
{
  static ReportCallContext context;
  return context;
}

ReportCallScope::ReportCallScope()
{
  using Internal::ReportCallContextImpl::depth;
  // Tested before the count goes up, so a depth above 0 means another call is running. The
  // outermost scope restores nothing, which lets ReportTitle and FormPositionsName last until the
  // next call.
  nested_ = depth() > 0;
  if (nested_) {
    saved_ = CallContext();
  }
  ++depth();
}

ReportCallScope::~ReportCallScope()
{
  using Internal::ReportCallContextImpl::depth;
  --depth();
  if (nested_) {
    CallContext() = saved_;
  }
}

ReportOutputKind OutputKindOfOption(const QString& lowerName)
{
  // The order must follow ReportOutputKind from 1: "directecxel" at index 2 gives 3, Excel. Calc
  // (9) has no option name.
  static const char* const keys[] = {"directspravka", "directredactor",  "directecxel",    "directblanka",
                                     "directmexcel",  "directtextfile",  "directrtfblanka", "directrtnoendprint"};
  for (int i = 0; i < 8; ++i) {
    if (lowerName == QLatin1String(keys[i])) {
      return static_cast<ReportOutputKind>(i + 1);
    }
  }
  return ReportOutputKind::None;
}

bool ApplyEntryOptions(ReportCallContext& context, const Legacy::TMasVar* options)
{
  using Internal::ReportCallContextImpl::textOption;
  // Reset even when options is null; other fields change only when their option is present.
  context.OperatorNumber = 0;
  if (!options) {
    return false;
  }
  for (const Legacy::TVar& option : *options) {
    if (option.Name.toLower() == QLatin1String("opnomer")) {
      context.OperatorNumber = static_cast<int>(reinterpret_cast<std::intptr_t>(option.Value));
      break;
    }
  }
  bool runAtOnce = false;
  for (const Legacy::TVar& option : *options) {
    const QString name = option.Name.toLower();
    const ReportOutputKind kind = OutputKindOfOption(name);
    if (kind != ReportOutputKind::None) {
      context.OutputKind = kind;
      runAtOnce = true;
    } else if (name == QLatin1String("emptyspr")) {
      context.EmptyReport = true;
      runAtOnce = true;
    } else if (name == QLatin1String("txt")) {
      context.ReportTitle = textOption(option);
    } else if (name == QLatin1String("fpininame")) {
      context.FormPositionsName = textOption(option);
    } else if (name == QLatin1String("toptext")) {
      context.TopText = textOption(option);
    } else if (name == QLatin1String("downtext")) {
      context.DownText = textOption(option);
    } else if (name == QLatin1String("employerdataset")) {
      context.EmployerDataSet = static_cast<DataSet*>(const_cast<void*>(option.Value));
    }
  }
  return runAtOnce;
}

QString DefaultFormPositionsName()
{
  // completeBaseName drops only the last suffix: host.v2.exe gives "host.v2Dll".
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral("Dll");
}

QString FormStateName()
{
  const QString& name = CallContext().FormPositionsName;
  return name.isEmpty() ? DefaultFormPositionsName() : name;
}
