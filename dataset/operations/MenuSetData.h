#pragma once
// The Menu operation: a menu of sub-reports offered while a report runs.
//
// Element Menu (OperationIdx 10, no Version): the attributes OperationIdx,
// DisplayName (the choice form's caption and the exit item's name; empty when
// missing) and Cycle (cyclic repetition, "True"/"False", any letter case or a
// number, non-zero true; True when missing), then the child MenuItems with
// the items in order, each a whole report definition (a Spravka element)
// whose Name is the item's caption ("Елемент за избор" when missing).
// Reading stops at the first child of MenuItems that is not a Spravka: the
// items after it are lost. Another root gives no items; a text that is not
// well-formed XML raises "Невалиден XML".
//
// The run (RunMenuStep, the apply export FillDataSetByMenuSettings): without
// items nothing is shown and nothing changes. Otherwise the choice form
// (TMenuChoiceForm) offers the items, with Cycle also the exit item
// `Изход от "<DisplayName>"`; the first is checked. Any answer but OK stops
// the report through the indicator (StopProcess) and leaves the tables. The
// chosen item's report runs through Wenlo's runner (ExpStartSpr) with the
// path fields of the parameter table set (SetMenuPathFields) and its
// SprMenuName cleared afterwards, also when the report fails:
//  - without Cycle over Source and Params themselves, once; the runner marks
//    its parameter table with tag 1, so the sub-report's final tables come
//    back into them;
//  - with Cycle over full copies of Source and Params (they take their
//    tags), and the form is offered again; the exit item gives Source and
//    Params full copies of the tables of the last report that ran (nothing
//    when none ran). Source and Params must be in-memory tables then.
// An error of a sub-report's run reaches the caller.

#include "gravik_global.h"

#include <QList>
#include <QString>

class DataSet;
class TQorInd;

// The default caption of an item and the form's default caption.
inline const QString MenuItemDefaultName = QStringLiteral("Елемент за избор");

struct TMenuItem {
  QString caption;
  // The item's Spravka element as text; empty for an item without a definition.
  QString definition;
};

class GRAVIK_EXPORT TMenuSetData {
public:
  // source and params are handed to the report editor (the dialog only).
  TMenuSetData(DataSet* source = nullptr, DataSet* params = nullptr) : Source(source), Params(params) {}

  DataSet* Source;
  DataSet* Params;
  QString DisplayName;
  bool Cycle = true;
  QList<TMenuItem> Items;

  void LoadFromXML(const QString& settings);
  QString SaveToXML() const;
};

// The exit item's caption: Изход от "<name>".
GRAVIK_EXPORT QString MenuExitCaption(const QString& name);

// A definition handed to the report editor: the item's Spravka element with
// DetailSprFromMenu="True", or for an empty definition a Spravka with only
// Name=caption and that mark.
GRAVIK_EXPORT QString MenuItemForEditor(const TMenuItem& item);
// The definition with the root's Name set to name (empty stays empty).
GRAVIK_EXPORT QString RenamedDefinition(const QString& definition, const QString& name);

// The parameter fields of the menu path. Only for a parameter table that is
// open and has both fields: SprMenuFullPathName gets "\" (when not empty)
// and the caption appended, SprMenuName the caption; the row is posted.
GRAVIK_EXPORT void SetMenuPathFields(DataSet* params, const QString& caption);
// Only for an open table with SprMenuName: the field is cleared and posted.
GRAVIK_EXPORT void ClearMenuName(DataSet* params);

GRAVIK_EXPORT void RunMenuStep(DataSet* source, DataSet* params, const QString& settings, const QString& addParams,
                               TQorInd* indicator);
