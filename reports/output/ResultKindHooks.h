#pragma once
// The output kinds of the result window (Tsprrez.h) that are delivered by
// folders above this one: each is a settable hook that takes what the
// window hands over. The folder that builds a kind sets its hook once (its
// library code sets it before the first window opens; a test may set and
// reset it). Until a hook is set its kind shows a message and delivers
// nothing:
//   rtfBlank         "Макетирана бланка"   "Няма описание за тази бланка!"
//   payslips         "Бланка"              "Няма описание за тази бланка!"
//   continuousPrint  "Непрекъснат печат"   "Необходимо е да въведете настройки
//                                          за непрекъснатия печат!"
//   textEditor       "Редактор"            the page-formatted lines are not
//                                          shown (no editor in this build)
// A hook's exception reaches the window, which shows it.
#include "vaziruv_global.h"

#include <QString>
#include <QStringList>

#include <functional>

class DataSet;
class QWidget;
class TSprDescription;

// What the result window hands to a kind's hook.
struct ResultDelivery {
  // The report description shown in the window (not owned).
  TSprDescription* description = nullptr;
  // The rows to deliver: the copy of the selected rows, or the result table
  // (the continuous print always gets the result table). Not owned.
  DataSet* source = nullptr;
  // The result window, owner of anything the output shows; null without one.
  QWidget* window = nullptr;
  // The window caption (description name + ", " + report title) and the
  // lines of the top and bottom text boxes.
  QString caption;
  QStringList topLines;
  QStringList bottomLines;
  // A direct output: the kind was asked for by the caller.
  bool direct = false;
  // The rows are a selection of the grid (the totals row is not among them
  // and the description's totals flag is off meanwhile).
  bool selection = false;
};

using ResultKindHook = std::function<void(const ResultDelivery&)>;

struct ResultKindHooks {
  ResultKindHook rtfBlank;
  ResultKindHook payslips;
  ResultKindHook continuousPrint;
  // The page-formatted text lines in the text editor (set by the library's
  // entry, which sits above the editor).
  std::function<void(const ResultDelivery&, const QStringList& lines)> textEditor;
};

// The one set of hooks of the library.
VAZIRUV_EXPORT ResultKindHooks& ResultOutputHooks();
