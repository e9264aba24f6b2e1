#pragma once
// The values of a description's additional parameters, asked at the start
// of a run: the window "Задаване стойности на допълнителни параметри" with
// one frame per parameter (its label, red when the value is required, an
// edit of its field AP_<ID> of the parameter data set and a chooser button
// for the types that have a chooser) and the buttons "Продължи" and
// "Прекъсни". Продължи with required values missing warns and stays;
// Прекъсни (or closing) asks whether to end the run.

#include "lumeno_global.h"

#include <QDialog>
#include <QFrame>
#include <QString>

class DataSet;
class Field;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

class LUMENO_EXPORT TFrSetAddParam : public QFrame {
  Q_OBJECT
public:
  TFrSetAddParam(QWidget* owner, bool req, int filterID, int nomID, int type, int id, DataSet* params);

  Field* ParamField() const;
  // Writes the edit's text into the field (an empty text: no value).
  void Commit();
  // The chooser button: ChooseAddParamValue over the field's value.
  void SpeedButton1Click();

  QLabel* Label;
  QLineEdit* Edit;
  QToolButton* SpeedButton1;
  DataSet* params = nullptr;
  int id = 0;
  int type = 0;
  int nomID = 0;
  int filterID = 0;
  bool req = false;

private:
  void WriteValue(const QVariant& value);
};

class LUMENO_EXPORT TSetAddParamsValues : public QDialog {
  Q_OBJECT
public:
  // addParams: the AddParams element text; a text that is not XML raises.
  TSetAddParamsValues(QWidget* owner, const QString& addParams, DataSet* params);

  int FrameCount() const { return frameCount_; }
  TFrSetAddParam* Frame(int number) const; // from 1
  // The close check: with OK the required values, otherwise the question.
  bool FormCloseQuery(int result);
  void done(int result) override;

private:
  DataSet* params_ = nullptr;
  QString addParams_;
  int frameCount_ = 0;
  QScrollArea* scroll_ = nullptr;
};

// True when nothing is asked or the user confirmed; false when cancelled.
LUMENO_EXPORT bool AskAddParamValues(DataSet* params, const QString& addParams);
