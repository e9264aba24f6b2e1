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
#include "QorChoiceU.h"
#include "GlobalUVariantList.h"
#include "StoreForm.h"

#include <QLineEdit>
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

class CORVEX_EXPORT TQorChoiceObj {
public:
  explicit TQorChoiceObj(TQorDBEdit* edit);
  ~TQorChoiceObj();
  TQorChoiceObj(const TQorChoiceObj&) = delete;
  TQorChoiceObj& operator=(const TQorChoiceObj&) = delete;

  DataSet* ChoiceDataSet = nullptr;
  QString KeyField;
  QString ChoiceKeyField;
  QString ChoiceDisplayField;
  TQorChoiceKind Kind = uckLookupFd;
  bool SimpleView = false;
  TVariantList ChoiceColumnWidths;

  DataSet* GetDataSet() const; // the edit's data set; nullptr without a data source
  QString DisplayField() const; // the edit's field
  TQorDBEdit* Edit() const { return edit_; }

  QString JoinDisplayText() const { return joinText_; }
  bool JoinChanged() const { return joinChanged_; }
  void ResetJoinChanged() { joinChanged_ = false; }
  QorXmlNode* Settings() const { return settings_.get(); } // the "Choice" element
  // Replaces the "Choice" element; false (and nothing changed) when the text
  // is not a "Choice" element.
  bool SetSettingsXml(const QString& xml);

  // Events (Sender = this object).
  std::function<void(TQorChoiceObj&, const QVariant& key, const QVariant& display)> OnManualUpdate;
  std::function<void(TQorChoiceObj&)> OnManualClear;
  std::function<void(TQorChoiceObj&)> OnManualLocate;
  std::function<void(const QString& filterText, QVariant& key, QVariant& display, bool& doUpdate)> OnNoRecords;
  std::function<void(TQorChoiceObj&)> BeforeChoice, AfterChoice, BeforeClear, AfterClear;
  std::function<void(TQorChoiceObj&)> ForFillChDataSet;
  std::function<void(TQorChoiceObj&, bool& stayActive)> ForFillInactiveChDataSet;

  // Opens the pop-up with this text and caret in its filter edit (no text:
  // an empty filter).
  void Execute();
  void ExecuteWithFilter(const QString& text, int caret);
  void ExecuteDateChoice();
  void Return(TReturnProcFlag flag);
  void ReturnDateChoice(TReturnProcFlag flag);
  void MakeChoice(const QString& filterText, TReturnProcFlag flag);
  void Clear();
  void RemoveChoiceDataSetFilter();

  TQorChoice* OpenPopup() const { return popup_; }
  TDateChoice* OpenCalendar() const { return calendar_; }

private:
  void prepareChoiceDataSet();
  void locateCurrent();
  void writeKind(const QVariant& key, const QVariant& display);
  void clearKind();
  void ensureEdit();
  int popupButtonsWidth() const;

  TQorDBEdit* edit_;
  QPointer<TQorChoice> popup_;
  QPointer<TDateChoice> calendar_;
  bool stayActive_ = false;
  QString joinText_;
  bool joinChanged_ = false;
  std::unique_ptr<QorXmlNode> settings_;
};

class CORVEX_EXPORT TQorDBEdit : public QLineEdit, public TStoreFormChoiceClient {
  Q_OBJECT
public:
  explicit TQorDBEdit(QWidget* parent = nullptr);
  ~TQorDBEdit() override;

  void SetDataSource(DataSource* source, const QString& dataField);
  DataSource* GetDataSource() const;
  QString DataField() const { return dataField_; }
  Field* GetField() const;

  TQorChoiceObj& QorChoiceObj() { return *choice_; }

  bool ShowDropDownBtn() const { return showDropDownBtn_ && !isReadOnly(); }
  void SetShowDropDownBtn(bool on) { showDropDownBtn_ = on; }
  bool TruncDate = true;
  std::function<void(TQorDBEdit&)> OnPushBtnClick;

  // The edit's rectangle for the pop-ups, screen coordinates.
  TWinRect ChoiceRect() const;
  int ButtonWidth() const { return buttonWidth_; }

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
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  bool dateField() const;

  std::unique_ptr<TQorChoiceObj> choice_;
  DataFieldLink* link_ = nullptr;
  QString dataField_;
  bool showDropDownBtn_ = true;
  int buttonWidth_;
};
