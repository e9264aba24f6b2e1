#pragma once
// TQorChoiceBase: what every opener of the choice pop-up shares - the choice
// data set with its key and display fields, the pop-up's look, the columns
// list, the "Choice" settings document of the pop-up's list grid - and the
// steps common to the edits' choice objects and the grid's column choices:
// filling the choice data set before a choice, opening the pop-up over it
// with its text filter on, and closing it (the list's changed settings kept,
// the list's filter removed, a data set opened for the choice closed again).

#include "corvex_global.h"

#include "ChoiceScreen.h"
#include "GlobalUVariantList.h"
#include "QorChoiceU.h"

#include <QColor>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class DataSet;
class QKeyEvent;
class QLineEdit;
class QorXmlNode;
class QWidget;

class CORVEX_EXPORT TQorChoiceBase {
public:
  TQorChoiceBase();
  virtual ~TQorChoiceBase();
  TQorChoiceBase(const TQorChoiceBase&) = delete;
  TQorChoiceBase& operator=(const TQorChoiceBase&) = delete;

  DataSet* ChoiceDataSet = nullptr;
  QString ChoiceKeyField;
  QString ChoiceDisplayField;
  bool SimpleView = false;
  QColor Color;     // invalid: the pop-up's own
  QColor ColorFont; // invalid: the pop-up's own
  // Field name to column width; read by the pop-up when no stored columns exist.
  TVariantList ChoiceColumnWidths;

  QorXmlNode* Settings() const { return settings_.get(); } // the "Choice" element
  // Replaces the "Choice" element; false (and nothing changed) when the text
  // is not a "Choice" element.
  bool SetSettingsXml(const QString& xml);
  TQorChoice* OpenPopup() const { return popup_; }
  // True when the choice data set was open before the choice.
  bool StayActive() const { return stayActive_; }

  // Switches the choice data set's filter off and returns to the record that
  // was current (the first when that fails).
  void RemoveChoiceDataSetFilter();

protected:
  // Step 4.3 of a choice: without fill handlers a closed data set is opened;
  // forFill fills it (and it does not stay active); forFillInactive fills a
  // closed one and may ask for it to stay active.
  void fillChoiceDataSet(const std::function<void()>& forFill,
                         const std::function<void(bool& stayActive)>& forFillInactive);
  // The same with the fill handlers of a choice object, called with sender
  // (the object) first; an empty handler is none.
  template <class Sender, class Fill, class FillInactive>
  void fillChoiceDataSetOf(Sender& sender, const Fill& forFill, const FillInactive& forFillInactive)
  {
    fillChoiceDataSet(forFill ? std::function<void()>([&] { forFill(sender); }) : std::function<void()>(),
                      forFillInactive ? std::function<void(bool&)>([&](bool& stay) { forFillInactive(sender, stay); })
                                      : std::function<void(bool&)>());
  }
  // Opens the pop-up at rect: the data set filled, the list's columns set, its
  // text filter switched on, locate() run (a failure goes to the first
  // record), the filter edit given text and caret. The pop-up calls onClose.
  // A failure frees the pop-up and propagates. False when a pop-up is open
  // already or there is no choice data set.
  bool openPopup(const TWinRect& rect, int buttonsWidth, const std::function<void()>& fill,
                 const std::function<void()>& locate, const QString& text, int caret, int selLength,
                 const std::function<void(TReturnProcFlag)>& onClose, QWidget* owner = nullptr);
  // Closes the pop-up: its changed list settings go into the "Choice"
  // element, it is hidden, beforeChoice runs (focus back to the opener), then
  // choose with the filter text for rpfChoice and rpfCtrlChoice; in every
  // case the pop-up is freed, the list's filter removed and a data set opened
  // for the choice closed again.
  void closePopup(TReturnProcFlag flag, const std::function<void()>& afterHide,
                  const std::function<void(const QString& filterText, TReturnProcFlag flag)>& choose);
  // The key and display values of the choice data set's current record
  // (null without records).
  void currentChoiceValues(QVariant& key, QVariant& display) const;
  // The values a closed pop-up hands back: the current record's key and
  // display for rpfChoice with a record; else onNoRecords (when given) may
  // supply them, the list's filter switched off first. True when they are to
  // be written; chosen (when given) tells whether a record was chosen.
  using NoRecordsHandler =
      std::function<void(const QString& filterText, QVariant& key, QVariant& display, bool& doUpdate)>;
  bool choiceToWrite(const QString& filterText, TReturnProcFlag flag, const NoRecordsHandler& onNoRecords,
                     QVariant& key, QVariant& display, bool* chosen = nullptr);
  // Moves the choice data set to the record with this key, else to the first.
  void locateKey(const QVariant& key);
  // Closes the choice data set unless it stays active.
  void closeUnlessStayActive();

  QPointer<TQorChoice> popup_;
  bool stayActive_ = false;
  std::unique_ptr<QorXmlNode> settings_;
};

// The filter text after Backspace or Delete in an edit whose text is text,
// caret at caret and selLength characters selected from selStart: the
// selection removed, or the character before (Backspace) or after (Delete)
// the caret; newCaret is where the removal happened.
CORVEX_EXPORT QString ChoiceFilterAfterRemoval(const QString& text, int selStart, int selLength, bool backspace,
                                               int& newCaret);

// The keys of an edit whose list is active: Backspace and Delete open the
// list with a character (or the selection) removed, Delete with all text
// selected (or no text) clears, a printable character opens the list with it
// put in place of the selection. The edit's text stays as it is. True when
// the key was one of these (handled); typed gets the character.
CORVEX_EXPORT bool ChoiceEditListKey(const QLineEdit& edit, int key, const QString& text,
                                     const std::function<void(const QString& filter, int caret)>& execute,
                                     const std::function<void()>& clear);
