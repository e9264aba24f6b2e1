#pragma once
// TMenuChoiceForm "Меню за избор": one radio button per choice in a scroll
// box above a panel (40 high) with "Продължи" (OK) and "Отказ" (Cancel),
// which sit left and right of the panel's middle, 25 away from it. The
// choices stand at left 10, top 10 and 20 below each other; the first is
// checked. A double click on the scroll box or on a choice confirms.
// Used by the Menu step and by the return to a saved position.
//
// Size (FitToChoices): height = panel + 20 per choice + 50, at most the
// screen's work area; width the designed 321, or with widthFromChoices the
// larger of 321 and the widest choice + 25.

#include "gravik_global.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QRadioButton;
class QScrollArea;
class QWidget;

class GRAVIK_EXPORT TMenuChoiceForm : public QDialog {
  Q_OBJECT
public:
  static constexpr int DesignedWidth = 321;
  static constexpr int PanelHeight = 40;

  explicit TMenuChoiceForm(QWidget* parent = nullptr);

  // A choice of the given width; a negative width: the caption's text width
  // on the form + 20 (never narrower than the button needs).
  QRadioButton* AddChoice(const QString& caption, int width = -1);
  // The width the choices of the saved positions take: the scroll box's less 35.
  int PositionChoiceWidth() const;
  void FitToChoices(bool widthFromChoices);
  // The index of the checked choice; -1 when none.
  int CheckedIndex() const;

  QScrollArea* ScrollBox;
  QWidget* Choices;
  QWidget* Panel;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QList<QRadioButton*> Buttons;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void placeButtons();
};
