/*
 * Implements the library's exported calls. ShowApplication opens the form of one application, and
 * SendApplications opens the list window or runs the batch; both do their work inside guarded,
 * which turns exceptions into an error box. The windows, dialogs and environment are reached
 * through replaceable function-local statics, which the Set functions fill.
 */
#include "QuillonExports.h"

#include "AppList.h"
#include "ApplicationForm.h"
#include "ApplicationPackets.h"
#include "ApplicationsBatch.h"
#include "QorException.h"

#include <QIcon>

namespace Internal::QuillonExportsImpl {

TApplicationFormOpener& formOpener()
{
  // Created on first use, so an opener set early is not overwritten later by static
  // initialisation.
  static TApplicationFormOpener opener = OpenApplicationForm;
  return opener;
}

TApplicationListOpener& listOpener()
{
  static TApplicationListOpener opener = ShowAppList;
  return opener;
}

TApplicationsBatchUi*& uiSeam()
{
  static TApplicationsBatchUi* ui = nullptr;
  return ui;
}

std::function<TApplicationsBatchEnvironment()>& environmentSeam()
{
  static std::function<TApplicationsBatchEnvironment()> environment;
  return environment;
}

TApplicationsBatchUi& ui()
{
  static TApplicationsBatchUi defaultUi;
  // A replaced ui is not owned here; the caller must keep it alive until it is replaced or reset
  // to null.
  return uiSeam() ? *uiSeam() : defaultUi;
}

TApplicationsBatchEnvironment environment()
{
  return environmentSeam() ? environmentSeam()() : TApplicationsBatchEnvironment::Default();
}

// Runs the work; an error is shown and ends the call.
template <typename F> void guarded(F&& work)
{
  // The EQorException handler must stay first: it alone passes on the details, and a more general
  // handler above it could catch the error instead.
  try {
    work();
  } catch (const EQorException& e) {
    ui().ShowError(e.message(), e.details());
  } catch (const std::exception& e) {
    ui().ShowError(QString::fromUtf8(e.what()), QString());
  } catch (...) {
    ui().ShowError(QStringLiteral("Неочаквана грешка."), QString());
  }
}

} // namespace Internal::QuillonExportsImpl

TApplicationFormOpener SetApplicationFormOpener(TApplicationFormOpener opener)
{
  // Returns the opener that was in place, so a caller can put it back afterwards. An empty opener
  // may be set; ShowApplication then returns 0.
  return std::exchange(Internal::QuillonExportsImpl::formOpener(), std::move(opener));
}

TApplicationListOpener SetApplicationListOpener(TApplicationListOpener opener)
{
  return std::exchange(Internal::QuillonExportsImpl::listOpener(), std::move(opener));
}

void SetApplicationsExportSeams(TApplicationsBatchUi* ui, std::function<TApplicationsBatchEnvironment()> environment)
{
  Internal::QuillonExportsImpl::uiSeam() = ui;
  Internal::QuillonExportsImpl::environmentSeam() = std::move(environment);
}

int ShowApplication(const QString& headInfo, const QString& baseXml, const QString& params, QString& xml, QIcon* icon)
{
  using namespace Internal::QuillonExportsImpl;
  int result = 0;
  guarded([&] {
    const int kind = ApplicationNoFromParam(ApplicationParam(params, QStringLiteral("AppNo")));
    const bool readOnly = ApplicationParam(params, QStringLiteral("ReadOnly")).toUpper() == QLatin1String("TRUE");
    // An unsupported kind or an empty opener ends the call quietly: the result stays 0 and xml is
    // untouched.
    if (kind < 9 || kind > 11 || !formOpener())
      return;
    // The form writes into a separate string, so a cancelled or read-only form, or one that
    // throws, leaves the caller's xml as it was.
    QString edited;
    const int modalResult = formOpener()(kind, headInfo, baseXml, xml, readOnly, icon, edited);
    if (modalResult == 1 && !readOnly) {
      xml = edited;
      result = 1;
    }
  });
  return result;
}

bool SendApplications(const QString& params, QList<QStringList>* applications, QIcon* icon)
{
  using namespace Internal::QuillonExportsImpl;
  // Item 0 is the HeadInfo, so a list with fewer than two items holds no application.
  if (!applications || applications->size() < 2)
    return false;
  guarded([&] {
    const QString dir = ApplicationParam(params, QStringLiteral("Dir"));
    const TApplicationsMode mode = ApplicationsModeFromParams(params);
    if (mode == TApplicationsMode::Show) {
      if (listOpener())
        listOpener()(*applications, dir, icon);
      return;
    }
    RunApplicationsBatch(*applications, mode == TApplicationsMode::Send, dir, ui(), environment());
  });
  return false;
}

bool SendApplicationsLegacy(const QString& params, const QString& packed, QIcon* icon)
{
  // The unpacked list is local, so changes made to it during the call are not handed back to the
  // caller.
  QList<QStringList> list = SplitApplicationsPacket(packed);
  return SendApplications(params, &list, icon);
}
