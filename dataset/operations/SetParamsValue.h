#pragma once
// TSetParamsValue "Задаване стойности на параметри": one entry frame
// (TFrSetParam) per parameter the Params operation asks, stacked from the
// top in a scroll box; "Продължи" accepts, "Прекъсни" rejects. Each frame
// edits its field of the destination D directly (values entered stay also
// after "Прекъсни").
//
// Choice kinds of a frame (its button's tag):
//   2 multiple choice: a multi-select text parameter; the button only with
//     an initialisation field; each chosen value is appended as 'v' (an
//     apostrophe inside doubled) after a "," when the field is not empty;
//   1 date: a date or date-and-time parameter without initialisation field;
//   0 single choice: the rest; with an initialisation field the edit offers
//     its distinct values and the button the pick form.
// Distinct values come from a grouping of the source (which must then be an
// in-memory table) on the initialisation field.

#include "gravik_global.h"

#include <QDialog>
#include <QFrame>

#include <memory>

class DataSet;
class DataSource;
class MemDataSet;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TQorDBEdit;
class TQorScrollBox;

enum TParamChoiceKind { pckSingle = 0, pckDate = 1, pckMulti = 2 };

// One row per distinct value of field in source (grouping of the source).
GRAVIK_EXPORT void FillDistinctValues(DataSet* source, const QString& field, MemDataSet& into);

class GRAVIK_EXPORT TFrSetParam : public QFrame {
  Q_OBJECT
public:
  TFrSetParam(QWidget* owner, DataSet* destination, DataSet* source, const QString& paramName,
              const QString& initFieldName, bool multiSelect);
  ~TFrSetParam() override;

  QLabel* Label1;
  TQorDBEdit* Edit;
  QToolButton* btnChoice; // tag: the choice kind (property "tag")
  int Kind = pckSingle;
  MemDataSet* DistinctValues() const { return distinct_.get(); }

  void ChoiceClick();
  // One value appended to the field's list of quoted values.
  void AppendQuoted(const QString& value);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void store(const QVariant& value);
  DataSet* destination_;
  DataSet* source_;
  QString paramName_, initFieldName_;
  std::unique_ptr<DataSource> link_;
  std::unique_ptr<MemDataSet> distinct_;
};

class GRAVIK_EXPORT TSetParamsValue : public QDialog {
  Q_OBJECT
public:
  explicit TSetParamsValue(QWidget* parent = nullptr);

  TQorScrollBox* ScrollBox;
  QWidget* BottomPanel;
  QPushButton* btnContinue; // "Продължи"
  QPushButton* btnStop;     // "Прекъсни"

  TFrSetParam* AddFrame(DataSet* destination, DataSet* source, bool multiSelect, const QString& initFieldName,
                        const QString& paramName);
  int FrameCount() const { return frameCount_; }
  TFrSetParam* LastFrame() const { return lastFrame_; }
  // Height: caption bar + bottom panel + last frame's height x frames + 17.
  void FitHeight();

private:
  QVBoxLayout* frames_;
  int frameCount_ = 0;
  TFrSetParam* lastFrame_ = nullptr;
};
