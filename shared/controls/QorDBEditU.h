#pragma once
// TQorDBEdit: a data-aware single-line edit bound to a field through
// DataFieldLink, whose value is picked from a list. Its choice object,
// TQorChoiceObj, knows the choice data set and its key and display fields,
// writes a chosen record back by its kind, fires the before/after events and
// keeps the list grid's settings under its "Choice" element.
//
// The keys are those of every choice edit (TQorChoiceEdit); Alt+Down opens
// the pop-up, or the calendar for a date-time field (whose keys reach the
// edit normally).

#include "corvex_global.h"

#include "ChoiceScreen.h"
#include "DateChoiceU.h"
#include "QorChoiceBaseU.h"
#include "QorChoiceEditU.h"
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

// The row's fields a choice of this kind writes (clear: empties): the key
// field (look-up, two fields, join), the display field (one field, two
// fields). A join's text and a manual choice are the caller's.
CORVEX_EXPORT void WriteChoiceFields(DataSet* ds, TQorChoiceKind kind, const QString& keyField,
                                     const QString& displayField, const QVariant& key, const QVariant& display,
                                     bool clear);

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

class CORVEX_EXPORT TQorDBEdit : public TQorChoiceEdit, public TStoreFormChoiceClient {
  Q_OBJECT
public:
  explicit TQorDBEdit(QWidget* parent = nullptr);
  ~TQorDBEdit() override;

  void SetDataSource(DataSource* source, const QString& dataField);
  DataSource* GetDataSource() const;
  QString DataField() const { return dataField_; }
  Field* GetField() const;

  TQorChoiceObj& QorChoiceObj() { return *choice_; }

  bool TruncDate = true;
  std::function<void(TQorDBEdit&)> OnPushBtnClick;
  std::function<void(TQorDBEdit&, QChar& key)> OnKeyPressUnicode;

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

protected:
  void DropDownClick() override;
  void PushClick() override;
  void focusOutEvent(QFocusEvent* event) override;
  bool ListActive() const override;
  void ExecuteChoice(const QString& filter, int caret, int selLength) override;
  void ClearChoice() override;
  TQorChoice* ChoicePopup() const override;
  bool HasPushHandler() const override { return bool(OnPushBtnClick); }
  bool KeyPressUnicode(QChar& ch) override;

private:
  bool dateField() const;
  void runPush();

  std::unique_ptr<TQorChoiceObj> choice_;
  DataFieldLink* link_ = nullptr;
  QString dataField_;
  bool writing_ = false; // UpdateData runs: the field's change notices don't replace the typed text
  QVariant shownValue_;  // the field's value when its text was last shown
  TQorEditMask mask_; // the field's edit mask
};
