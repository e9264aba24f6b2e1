#pragma once
// Automatic numbering of documents: the NumberInit settings of a document kind
// (which numbering, when a number is taken, whether the operator may ask for
// one or skip numbers), the panel on which an administrator sets them, and
// the run-time object a document editor attaches to its number field.
//
// The NumberInit document: one element (root name given by the caller) with
// the attributes, in this order, InitKind (0-2), ReadOnly, CanRequest, CanOver
// ("True"/"False"), AutoNomID and AutoNomName; UTF-8.
//
// The numbers come from the common-nomenclatures module through the bridges
// GetAutoNomByDate, CancelAutoNomByDate and GetAutoNomInitType; errors of
// those calls and of the data set reach the editor that called.

#include "corvex_global.h"

#include <QDate>
#include <QFrame>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TQorDBEdit;
class TQorNumberInitFr;

enum TInitKind : quint8 { ikManual = 0, ikOnNew = 1, ikOnSave = 2 };
enum TDocOpenKind { dokNew = 0, dokEdit = 1 };

class CORVEX_EXPORT TQorNumberInitSettingsObj {
public:
  TQorNumberInitSettingsObj() { Initialize(); }
  void Initialize();
  // Nothing for an empty text; a root of another name changes nothing; a
  // missing attribute keeps the field's value; a text that does not parse
  // raises EQorException.
  void LoadByXML(const QString& xml, const QString& rootName);
  QString PrepareXML(const QString& rootName) const;

  int AutoNomID = 0;
  QString AutoNomName;
  TInitKind InitKind = ikManual;
  bool ReadOnly = false;
  bool CanRequest = false;
  bool CanOver = false;
};

// The settings panel: the frame fills it. AfterModify (sender: the control
// changed) fires on every change made after loading, never while LoadByXML runs.
class CORVEX_EXPORT TQorNumberInit : public QFrame {
  Q_OBJECT
public:
  explicit TQorNumberInit(QWidget* owner = nullptr);
  ~TQorNumberInit() override;

  void LoadByXML(const QString& xml);
  QString PrepareXML();
  // AfterModify, or an empty function while loading.
  std::function<void(QObject* sender)> GetAfterModify() const;

  void btnAutoNomClick();
  void chbCanRequestClick();
  // The Delete key clears the numbering.
  void EditAutoNomKeyDown(int key);

  TQorNumberInitFr* Frame;
  TQorNumberInitSettingsObj Settings;
  std::function<void(QObject* sender)> AfterModify;
  bool Loading = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void modified(QObject* sender);
};

// The run-time side in a document editor (see the editor's calls in the
// header comment of each operation). Every operation does nothing while
// Active is false.
class CORVEX_EXPORT TQorNumberInitUsable {
public:
  TQorNumberInitUsable(const QString& xml, TQorDBEdit* edit, TDocOpenKind openKind, const QVariant& date, bool doNew);
  ~TQorNumberInitUsable();

  void OnNew();
  void OnSave();
  void OnSaveAndNew();
  // Takes a number into the edit's field (nothing without a data source, an
  // open data set or the field).
  void OnPushBtnClick();
  // The operator changed the number text: asks once per taken number whether
  // to give it back.
  void OnChange();
  void OnDateChange(const QVariant& date);
  void CancelAutoNumber();
  void Reset(const QVariant& date, bool doNew);
  // The date part of the date; a Null date is the server's date of today.
  static QDate FixInDate(const QVariant& date);
  bool CheckIfDateChangeMatters(const QDate& newDate) const;

  bool Active = true;
  std::unique_ptr<TQorNumberInitSettingsObj> Settings;
  TDocOpenKind OpenKind;
  TQorDBEdit* Edit;
  bool Requested = false;
  bool ChangeAsked = false;
  qint64 ReceivedNum = 0;
  QDate DocDate;
  int InitType = 0;

private:
  void showPushAlways();
};
