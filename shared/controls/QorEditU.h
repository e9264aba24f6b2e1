#pragma once
// TQorEdit: a plain single-line edit that holds a key value of its own and
// whose value is picked from a list. Its choice object, TQorEditChoiceObj,
// knows the choice data set with its key and display fields, fires the
// before/after events and keeps the list grid's settings under its "Choice"
// element. A choice sets KeyValue and shows the display value (or hands both
// to UEChObOnManualUpdate); an optional data-set field (DataSource,
// DataField) receives the key too. The grid's row panel editor adds a second
// after-choice and after-clear handler (Sender = the edit).
//
// The keys are those of every choice edit (TQorChoiceEdit); Alt+Down and the
// drop-down button open the pop-up.

#include "corvex_global.h"

#include "DataSource.h"
#include "QorChoiceBaseU.h"
#include "QorChoiceEditU.h"
#include "QorChoiceU.h"
#include "StoreForm.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class DataSet;
class TQorEdit;

class CORVEX_EXPORT TQorEditChoiceObj : public TQorChoiceBase {
public:
  explicit TQorEditChoiceObj(TQorEdit* edit);
  TQorEdit* Edit() const { return edit_; }

  // Events (Sender = this object).
  std::function<void(TQorEditChoiceObj&, const QVariant& key, const QVariant& display)> OnManualUpdate;
  std::function<void(TQorEditChoiceObj&)> OnManualClear;
  std::function<void(TQorEditChoiceObj&)> OnManualLocate;
  std::function<void(const QString& filterText, QVariant& key, QVariant& display, bool& doUpdate)> OnNoRecords;
  std::function<void(TQorEditChoiceObj&)> BeforeChoice, AfterChoice, BeforeClear, AfterClear;
  // Fill handlers; SetKeyAndDisplayValue calls them with the edit as Sender
  // (then the object is nullptr and the edit is given).
  std::function<void(TQorEditChoiceObj*, TQorEdit*)> ForFillChDataSet;
  std::function<void(TQorEditChoiceObj*, TQorEdit*, bool& stayActive)> ForFillInactiveChDataSet;

  void Execute();
  void ExecuteWithFilter(const QString& text, int caret, int selLength = 0);
  void Return(TReturnProcFlag flag);
  void MakeChoice(const QString& filterText, TReturnProcFlag flag);
  void Clear();

private:
  friend class TQorEdit;
  void prepareChoiceDataSet(bool editAsSender);
  int popupButtonsWidth() const;
  TQorEdit* edit_;
};

class CORVEX_EXPORT TQorEdit : public TQorChoiceEdit, public TStoreFormChoiceClient {
  Q_OBJECT
public:
  explicit TQorEdit(QWidget* parent = nullptr);
  ~TQorEdit() override;

  TQorEditChoiceObj& QorEditChoiceObj() { return *choice_; }

  // Optional: a data-set field that receives the key on a choice and is
  // cleared on Clear.
  void SetDataSource(DataSource* source, const QString& dataField);
  DataSource* GetDataSource() const { return source_; }
  QString DataField() const { return dataField_; }
  DataSet* GetDataSet() const;

  // The chosen key; null at start.
  QVariant KeyValue;
  // Shows the display text of a key without the pop-up: a key the choice
  // data set holds sets KeyValue and the text and fires the after-choice
  // handlers; any other key leaves KeyValue null and the text empty, with no
  // events. A data set opened for it is closed again.
  void SetKeyAndDisplayValue(const QVariant& value);

  std::function<void(TQorEdit&)> OnPushBtnClick;
  std::function<void(TQorEdit&, QChar& key)> OnKeyPressUnicode;

  // The grid's row panel editor.
  std::function<void(TQorEdit&)> PanelEditUEChObAfterChoice, PanelEditUEChObAfterClear;
  void SetPanelEditUEChObAfterChoice(std::function<void(TQorEdit&)> handler)
  {
    PanelEditUEChObAfterChoice = std::move(handler);
  }
  void SetPanelEditUEChObAfterClear(std::function<void(TQorEdit&)> handler)
  {
    PanelEditUEChObAfterClear = std::move(handler);
  }
  QString PanelEditFieldName;
  bool PanelEditManualMode = false;

  TSaveOption ChoiceStoreKind() const override { return soQorEdits; }
  QString ChoiceSettingsXml() const override;
  void SetChoiceSettingsXml(const QString& xml) override;

  // The push action: OnPushBtnClick, the caret to the end, and in manual
  // panel mode the panel after-choice handler.
  void PushAction();

protected:
  void DropDownClick() override { choice_->Execute(); }
  void PushClick() override { PushAction(); }
  void ExecuteChoice(const QString& filter, int caret, int selLength) override
  {
    choice_->ExecuteWithFilter(filter, caret, selLength);
  }
  void ClearChoice() override { choice_->Clear(); }
  TQorChoice* ChoicePopup() const override { return choice_->OpenPopup(); }
  bool HasPushHandler() const override { return bool(OnPushBtnClick); }
  bool KeyPressUnicode(QChar& ch) override;

private:
  std::unique_ptr<TQorEditChoiceObj> choice_;
  QPointer<DataSource> source_;
  QString dataField_;
};
