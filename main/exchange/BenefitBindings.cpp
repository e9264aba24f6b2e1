/*
 * Calls procedures of three libraries by name, each through the same steps: bind, test bound(),
 * then either show the failure and return a failure value, or call through the signature given to
 * get. That signature must match the library's own, since a name lookup carries no types. The
 * Pril15ToDravo binding is held by an object for many calls; the others last for one.
 */
#include "BenefitBindings.h"

#include "GlobalUMessages.h"
#include "MeridelExports.h"
#include "ProtocolBinding.h"
#include "batch/QuillonExports.h"

#include <QApplication>
#include <QIcon>

#include <memory>

QString BraskoMissingMessage() { return QStringLiteral("Не е открит \"Brasko.dll\"!"); }

struct Pril15RecordConverter::Impl {
  BoundProcedure proc{QString::fromLatin1(kBraskoLibrary), "Pril15ToDravo"};
};

// Binding happens here without a message; the caller tests bound() and calls reportFailure()
// itself.
Pril15RecordConverter::Pril15RecordConverter() : impl_(new Impl) {}

Pril15RecordConverter::~Pril15RecordConverter() { delete impl_; }

bool Pril15RecordConverter::bound() const { return impl_->proc.bound(); }

void Pril15RecordConverter::reportFailure() const { impl_->proc.reportFailure(BraskoMissingMessage()); }

bool Pril15RecordConverter::convert(const QString& xml, QString& line) const
{
  // Cleared first, so a false return cannot leave the previous row's record in line.
  line.clear();
  if (!bound()) {
    return false;
  }
  return impl_->proc.get<BenefitPril15ToDravoProc>()(xml, line);
}

int CallPrintPrilojenie15(const QString& baseXml, QString& xml)
{
  const BoundProcedure proc(QString::fromLatin1(kBraskoLibrary), "PrintPrilojenie15");
  if (!proc.bound()) {
    proc.reportFailure(BraskoMissingMessage());
    // Kept apart from 0, which the procedure itself returns when closed without saving.
    return -1;
  }
  return proc.get<BenefitPrintPrilojenie15Proc>()(baseXml, xml);
}

namespace Internal::BenefitBindingsImpl {
QIcon applicationIcon() { return QApplication::windowIcon(); }
} // namespace Internal::BenefitBindingsImpl

bool CallShowApplication(const QString& headInfo, const QString& baseXml, const QString& params, QString& xml)
{
  const BoundProcedure proc(QString::fromLatin1(kQuillonLibrary), "ShowApplication");
  if (!proc.bound()) {
    proc.reportFailure();
    return false;
  }
  // A named local, because the call takes its address and it must live until the call returns.
  QIcon icon = Internal::BenefitBindingsImpl::applicationIcon();
  return proc.get<decltype(ShowApplication)>()(headInfo, baseXml, params, xml, &icon) != 0;
}

bool CallSendApplicationsLegacy(const QString& params, const QString& packet)
{
  const BoundProcedure proc(QString::fromLatin1(kQuillonLibrary), "SendApplicationsLegacy");
  if (!proc.bound()) {
    proc.reportFailure();
    return false;
  }
  QIcon icon = Internal::BenefitBindingsImpl::applicationIcon();
  proc.get<decltype(SendApplicationsLegacy)>()(params, packet, &icon);
  // Says only that the call was made.
  return true;
}

bool CallPrintCompens(const QStringList& params, const QStringList& lines, int kind)
{
  const BoundProcedure proc(QStringLiteral("Meridel.dll"), "PrintCompens");
  if (!proc.bound()) {
    proc.reportFailure();
    return false;
  }
  proc.get<PrintCompensProc>()(params, lines, kind);
  return true;
}
