#pragma once
// The exports of the applications library, bound by name by the main
// program and by Corvex's binders (ExpShowApplication, ExpSendApplications).
//
// ShowApplication: one application in its form. Parameters AppNo (9, 10,
// 11) and ReadOnly ("TRUE" in any case). Returns 1 when the form closed
// with OK and was not read-only; xml then holds the edited application.
// SendApplications: the application list (item 0 HeadInfo): Kind "Show"
// opens the list window, "Send" checks through the agency's service, any
// other value writes the batch files into Dir. Always false.
// SendApplicationsLegacy: the same for a packed list (ApplicationPackets.h).
//
// No exception leaves an export: an error is shown in the error box and the
// call ends. A non-null icon is the icon of that call's windows only.

#include "quillon_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIcon;
class TApplicationsBatchUi;
struct TApplicationsBatchEnvironment;

extern "C" {
QUILLON_EXPORT int ShowApplication(const QString& headInfo, const QString& baseXml, const QString& params, QString& xml,
                                   QIcon* icon);
QUILLON_EXPORT bool SendApplications(const QString& params, QList<QStringList>* applications, QIcon* icon);
QUILLON_EXPORT bool SendApplicationsLegacy(const QString& params, const QString& packed, QIcon* icon);
}

// The opener of an application form (kind 9, 10 or 11): shows it modally on
// the arguments and returns its modal result; on OK (1) of a form that is
// not read-only `result` holds the application the form built.
using TApplicationFormOpener =
    std::function<int(int kind, const QString& headInfo, const QString& baseXml, const QString& xml, bool readOnly,
                      const QIcon* icon, QString& result)>;
// The opener of the list window over the list and the folder.
using TApplicationListOpener = std::function<void(QList<QStringList>& list, const QString& dir, const QIcon* icon)>;

// The library's openers; the forms and the list window register theirs.
// Tests put their own in place (the previous one is returned).
QUILLON_EXPORT TApplicationFormOpener SetApplicationFormOpener(TApplicationFormOpener opener);
QUILLON_EXPORT TApplicationListOpener SetApplicationListOpener(TApplicationListOpener opener);

// The dialogs and the environment of the exports' batch work and error
// boxes. Null restores the defaults (message boxes; settings and the
// agency's service).
QUILLON_EXPORT void SetApplicationsExportSeams(TApplicationsBatchUi* ui,
                                               std::function<TApplicationsBatchEnvironment()> environment);
