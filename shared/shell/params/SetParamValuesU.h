#pragma once
// The value form of report parameters ("Задаване стойности на параметри"):
// one frame per visible parameter, stacked in a scroll box, with
// "Продължи" and "Прекъсни". Invisible parameters get their initial values
// when the form is made. Parameters with StoreValue keep their last key and
// text per operator, form Tag and AddTag1..3 as "<ParamName>_Key" and
// "<ParamName>_Text" lines of the form's first store; the second store keeps
// the form's size and position.
//
// Additional parameters (name=value lines): Caption, FormTag, AddTag1..3,
// HideForm ("TRUE" in any case: the form is not shown, its values are
// applied at once).

#include "corvex_global.h"

#include <QDialog>
#include <QFrame>
#include <QList>

class QLabel;
class QScrollArea;
class QToolButton;
class TParamObj;
class TQorEdit;
class TStoreForm;

class CORVEX_EXPORT TFrParamSetValue : public QFrame {
  Q_OBJECT
public:
  static constexpr int FrameHeight = 67;
  TFrParamSetValue(QWidget* owner, TParamObj* param);

  TParamObj* Param;
  QLabel* lblName;
  TQorEdit* QorEdit1;

  // SetValue with the edit's key and text; a refused value is reported
  // ("Некоректна стойност в полето <name>") unless hidden, and gives false.
  bool SetParamValue(bool hidden);
};

class CORVEX_EXPORT TSetParamValues : public QDialog {
  Q_OBJECT
public:
  static constexpr int MaxHeight = 640;
  TSetParamValues(QWidget* owner, const QString& additionalParams, const QList<TParamObj*>& params);

  QList<TParamObj*> Params;
  QList<TFrParamSetValue*> Frames;
  int VisibleCount = 0;
  bool Hidden = false;
  TStoreForm* StoreValues;
  TStoreForm* StoreSize;
  QScrollArea* ScrollBox;
  QWidget* pnlBottom;
  QToolButton* btnOK;
  QToolButton* btnCancel;

  // Every frame's value in order. Shown: stops at the first refused value
  // (after its message). Hidden: the following frames are still applied;
  // false when any value was refused.
  bool SetParamValues();
  // OK: the values applied and the required ones filled; otherwise false
  // after the message and the form stays open.
  bool CanCloseWithOK();
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void restoreStoredValues(QStringList& lines);
  void storedValueLines(QStringList& lines) const;
};

// The value form over the list (the caller owns the parameters and keeps
// their order). Hidden or without a visible parameter: the values are
// applied at once and the result is true unless a value was refused.
CORVEX_EXPORT bool ShowSetParamValuesForm(const QString& additionalParams, const QList<TParamObj*>& params);
