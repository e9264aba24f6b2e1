#pragma once
// TAddNomFieldsQorChoice: ready-made handlers for a grid column or an edit
// whose value is an element of a nomenclature. The column keeps the
// element's ID while the user sees the element's name; the drop-down list
// shows the nomenclature's elements under its own column labels, the
// control button opens the nomenclature's element chooser.
//
// The holder's choice data set is a TQorStoredProcDataSet (HostLayerU.h)
// whose ordered parameters name the nomenclature: position 0 the return
// value, 1 the nomenclature kind (0 standard, 1 user nomenclature, 2 user
// structure), 2 its number, 6 (read only when there are more than six) a
// group filter ID (Null or 0 or less: none). Another data set counts as one
// without parameters.
//
// Holders: a grid column choice (TQorChoiceItem), the choice object of a
// data-aware edit (TQorChoiceObj) and the choice object of a plain edit
// (TQorEditChoiceObj). Attach() wires every handler of a holder; the object
// keeps nothing between calls and must outlive the holders it serves.

#include "corvex_global.h"

#include <QVariant>

class DataSet;
class TQorChoiceItem;
class TQorChoiceObj;
class TQorDBEdit;
class TQorEdit;
class TQorEditChoiceObj;

class CORVEX_EXPORT TAddNomFieldsQorChoice {
public:
  // Copies the element at the current row of the holder's choice data set
  // into the holder's target: its ID into the key column, its name (by
  // GetElementName) into the display column or the edit's text.
  void ChoiceElement(int nomKind, int nomNumber, TQorChoiceItem& holder);
  void ChoiceElement(int nomKind, int nomNumber, TQorChoiceObj& holder);
  void ChoiceElement(int nomKind, int nomNumber, TQorEditChoiceObj& holder);

  // Opens the data set and labels its columns as the nomenclature's own.
  void OpenChoiceDSet(DataSet* dataSet);

  // The control button: the element chooser positioned on the current key;
  // the chosen element is written as by a pick from the list. A plain edit
  // is its own sender; the data-aware edit's button changes nothing.
  void QorChoiceCtrlBtnClick(TQorChoiceItem& sender);
  void QorChoiceCtrlBtnClick(TQorEdit& sender);
  void QorChoiceCtrlBtnClick(TQorDBEdit& sender);

  // Opens the closed choice data set and keeps it open.
  void QorChoiceForFillInactiveChDataSet(TQorChoiceItem& sender, bool& stayActive);
  void QorChoiceForFillInactiveChDataSet(TQorChoiceObj& sender, bool& stayActive);
  // The plain edit's form: a call with the edit as sender (holder null)
  // opens nothing.
  void QorChoiceForFillInactiveChDataSet(TQorEditChoiceObj* sender, TQorEdit* edit, bool& stayActive);

  void QorChoiceManualClear(TQorChoiceItem& sender);
  void QorChoiceManualClear(TQorChoiceObj& sender);
  void QorChoiceManualClear(TQorEditChoiceObj& sender);

  // A pick from the list: the element at the choice data set's current row
  // (key and display are not used).
  void QorChoiceManualUpdate(TQorChoiceItem& sender, const QVariant& key, const QVariant& display);
  void QorChoiceManualUpdate(TQorChoiceObj& sender, const QVariant& key, const QVariant& display);
  void QorChoiceManualUpdate(TQorEditChoiceObj& sender, const QVariant& key, const QVariant& display);

  // Wires the handlers into the holder (and the control button: the grid
  // column's OnCtrlBtnClick, the plain edit's OnPushBtnClick).
  void Attach(TQorChoiceItem& item);
  void Attach(TQorDBEdit& edit);
  void Attach(TQorEdit& edit);
};
