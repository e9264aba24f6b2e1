#pragma once
// TQorDBEdit: a data-aware single-line edit bound to a field through
// DataFieldLink, whose value is picked from a list. Its choice object,
// TQorChoiceObj, knows the choice data set and its key and display fields,
// writes a chosen record back by its kind, fires the before/after events and
// keeps the list grid's settings under its "Choice" element.
//
// With the list active, typing never changes the text directly: a character
// opens the choice pop-up with the text and the character in its filter;
// Backspace and Delete open it with a character removed; Delete with all
// text selected clears the value; Alt+Down opens the pop-up, or the calendar
// for a date-time field (whose keys reach the edit normally).

#include "corvex_global.h"

#include "ChoiceScreen.h"
#include "DateChoiceU.h"
#include "QorButtonEditU.h"
#include "QorChoiceBaseU.h"
#include "QorChoiceU.h"
#include "QorEditMask.h"
#include "GlobalUVariantList.h"
#include "StoreForm.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class DataFieldLink;
class DataSet;
class DataSource;
class Field;
class QorXmlNode;
class TQorDBEdit;

enum TQorChoiceKind { uckLookupFd, uckOneDataFd, uckTwoDataFd, uckJoinFd, uckManual };

class CORVEX_EXPORT TQorChoiceObj : public TQorChoiceBase {
public:
  explicit TQorChoiceObj(TQorDBEdit* edit);
  ~TQorChoiceObj() override;

  QString KeyField;
  TQorChoiceKind Kind = uckLookupFd;

  DataSet* GetDataSet() const; // the edit's data set; nullptr without a data source
  QString DisplayField() const; // the edit's field
  TQorDBEdit* Edit() const { return edit_; }

  QString JoinDisplayText() const { return joinText_; }
  bool JoinChanged() const { return joinChanged_; }
  void ResetJoinChanged() { joinChanged_ = false; }

  // Events (Sender = this object).
  std::function<void(TQorChoiceObj&, const QVariant& key, const QVariant& display)> OnManualUpdate;
  std::function<void(TQorChoiceObj&)> OnManualClear;
  std::function<void(TQorChoiceObj&)> OnManualLocate;
  std::function<void(const QString& filterText, QVariant& key, QVariant& display, bool& doUpdate)> OnNoRecords;
  std::function<void(TQorChoiceObj&)> BeforeChoice, AfterChoice, BeforeClear, AfterClear;
  std::function<void(TQorChoiceObj&)> ForFillChDataSet;
  std::function<void(TQorChoiceObj&, bool& stayActive)> ForFillInactiveChDataSet;

  // Opens the pop-up with this text, caret and selection in its filter edit
  // (no text: an empty filter).
  void Execute();
  void ExecuteWithFilter(const QString& text, int caret, int selLength = 0);
  void ExecuteDateChoice();
  void Return(TReturnProcFlag flag);
  void ReturnDateChoice(TReturnProcFlag flag);
  void MakeChoice(const QString& filterText, TReturnProcFlag flag);
  void Clear();

  TDateChoice* OpenCalendar() const { return calendar_; }

private:
  void prepareChoiceDataSet();
  void locateCurrent();
  void writeKind(const QVariant& key, const QVariant& display);
  void clearKind();
  void ensureEdit();
  int popupButtonsWidth() const;

  TQorDBEdit* edit_;
  QPointer<TDateChoice> calendar_;
  QString joinText_;
  bool joinChanged_ = false;
};

class CORVEX_EXPORT TQorDBEdit : public TQorButtonEdit, public TStoreFormChoiceClient {
  Q_OBJECT
public:
  explicit TQorDBEdit(QWidget* parent = nullptr);
  ~TQorDBEdit() override;

  void SetDataSource(DataSource* source, const QString& dataField);
  DataSource* GetDataSource() const;
  QString DataField() const { return dataField_; }
  Field* GetField() const;

  TQorChoiceObj& QorChoiceObj() { return *choice_; }

  // The buttons wanted; a button is shown only while the edit is not
  // read-only (the push button also then with ShowPushBtnAlways). The
  // getters give the effective state.
  bool ShowDropDownBtn() const { return showDropDownBtn_ && !isReadOnly(); }
  void SetShowDropDownBtn(bool on);
  bool ShowPushBtn() const { return (showPushBtn_ && !isReadOnly()) || showPushBtnAlways_; }
  void SetShowPushBtn(bool on);
  bool ShowPushBtnAlways() const { return showPushBtnAlways_; }
  void SetShowPushBtnAlways(bool on);
  void SetReadOnly(bool on);
  bool TruncDate = true;
  std::function<void(TQorDBEdit&)> OnPushBtnClick;
  std::function<void(TQorDBEdit&, QChar& key)> OnKeyPressUnicode;

  // The edit's rectangle for the pop-ups, screen coordinates.
  TWinRect ChoiceRect() const;

  // The form-state store keeps the list's settings of the choice object.
  TSaveOption ChoiceStoreKind() const override { return soQorDBEdits; }
  QString ChoiceSettingsXml() const override;
  void SetChoiceSettingsXml(const QString& xml) override;

  // Shows the field's text again.
  void ShowFieldText();
  // Writes the typed text into the field; for a date-time field with
  // TruncDate the time is cut first. A conversion error propagates and the
  // text stays.
  void UpdateData();
  // The edit's paste: with the list active the clipboard goes into the
  // pop-up's filter, else into the text.
  void PasteFromClipboard();

protected:
  void UpdateButtons() override;
  void DropDownClick() override;
  void PushClick() override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  bool dateField() const;
  void runPush();

  std::unique_ptr<TQorChoiceObj> choice_;
  DataFieldLink* link_ = nullptr;
  QString dataField_;
  bool showDropDownBtn_ = true;
  bool showPushBtn_ = false;
  bool showPushBtnAlways_ = false;
  bool writing_ = false; // UpdateData runs: the field's change notices don't replace the typed text
  QVariant shownValue_;  // the field's value when its text was last shown
  TQorEditMask mask_; // the field's edit mask
};
