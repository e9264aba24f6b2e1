#pragma once
// The look dialog of one bar or page ("Настройки") over a TBandSet:
// EditToolBarBandSet shows it and, on "Запис", copies the dialog back into
// the object and returns true; "Отказ" leaves it unchanged.

#include "BandSetU.h"
#include "corvex_global.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QFrame;

class CORVEX_EXPORT TToolBarBandSet : public QDialog {
  Q_OBJECT
public:
  explicit TToolBarBandSet(const TBandSet& band, QWidget* parent = nullptr);
  // The dialog's values over a copy of the object it was opened on.
  TBandSet result() const;

  QCheckBox* ShowCaptions = nullptr;
  QCheckBox* ShowBand = nullptr;
  QCheckBox* ShowDesk = nullptr;
  QCheckBox* UseDeskColor = nullptr;
  QCheckBox* UseDeskPic = nullptr;
  QComboBox* ShowPicType = nullptr;
  QComboBox* IconType = nullptr;
  QComboBox* IconPosition = nullptr;
  QCheckBox* SingleClick = nullptr;
  QComboBox* IconSize = nullptr;

private:
  struct Sample {
    QLabel* panel = nullptr;
    TColor color = clBtnFace;
    TBandFont font;
  };
  QWidget* sampleGroup(Sample& sample);
  void showSample(Sample& sample);
  void updateVisibility();

  TBandSet band_;
  Sample bar_;
  Sample desk_;
  QLabel* picTypeLabel_ = nullptr;
  QLabel* positionLabel_ = nullptr;
  QLabel* sizeLabel_ = nullptr;
};

CORVEX_EXPORT bool EditToolBarBandSet(TBandSet& band);
