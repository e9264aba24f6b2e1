// The exports: thin shims over the library's classes; nothing thrown leaves them.
#include "MeridelExports.h"

#include "CompensPages.h"
#include "GlobalUMessages.h"
#include "PplData.h"
#include "QorException.h"
#include "QorPagePreview.h"

namespace Internal::MeridelExportsImpl {

// Runs an export's body and turns whatever it throws into a message. The handlers are tried from
// top to bottom, so the database errors must stay above the more general ones; anything not
// derived from std::exception ends the call silently.
template <typename F> void guarded(F&& run)
{
  try {
    run();
  } catch (const EQorDatabaseError& e) {
    // Showing the message can throw as well, so each display has its own try; an exception from a
    // handler would otherwise escape the export.
    try {
      ShowExceptionMsg(e);
    } catch (...) {
    }
  } catch (const EQorException& e) {
    // The library's own faults (a value that cannot be read) as their message.
    try {
      MessageDlgQor(e.message(), mtError, mbOK, 0);
    } catch (...) {
    }
  } catch (const std::exception& e) {
    try {
      ShowExceptionMsg(e);
    } catch (...) {
    }
  } catch (...) {
  }
}

} // namespace Internal::MeridelExportsImpl

void PrintProtocol(const QStringList& params)
{
  Internal::MeridelExportsImpl::guarded([&] { RunProtocolExport(&params, nullptr); });
}

void PrintProtocolAndDeclr6(const QStringList* params, const QStringList* sheet)
{
  Internal::MeridelExportsImpl::guarded([&] { RunProtocolExport(params, sheet); });
}

void PrintCompens(const QStringList& params, const QStringList& lines, int kind)
{
  Internal::MeridelExportsImpl::guarded([&] {
    // The lines are read before anything is drawn, so an unreadable value ends in a message and no
    // preview opens.
    const QList<TCompensRow> rows = LoadCompensLines(lines);
    QorPageCanvas canvas;
    DrawCompens(canvas, params, rows, kind);
    QorPreviewOptions options;
    options.maximised = true;
    options.modal = true;
    ShowQorPagePreview(canvas.document(), options);
  });
}
