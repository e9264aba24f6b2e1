#pragma once
// TDriftCtrlSet "Настройки на шрифтове и цветове": named font and colour
// sets; the list on the left holds one item per set, the panel on the right
// shows the frame (TFrFontColorSet) of the first selected set. A change made
// in the shown frame reaches every selected set (font and colour). The
// caller adds its sets, presets their frames, runs the dialog and reads the
// frames back on OK, usually by the frame's object name. The form keeps its
// size, place and splitter per operator.

#include "corvex_global.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QSplitter;
class QWidget;
class TFrFontColorSet;
class TStoreForm;

class CORVEX_EXPORT TDriftCtrlSet : public QDialog {
  Q_OBJECT
public:
  explicit TDriftCtrlSet(QWidget* parent = nullptr);
  // Adds a set named Name; its frame is returned for the caller to name and preset.
  TFrFontColorSet* AddFontColorSet(const QString& name);
  // The frame of the first set whose frame's object name is name exactly; nullptr when none.
  TFrFontColorSet* GetFontColorSetByName(const QString& name) const;
  TFrFontColorSet* FrameOf(int row) const;
  // Every selected set takes the font and colour of the first selected one (the shown frame).
  void ApplyToSelected(QObject* sender = nullptr);
  void SetAllInvisible();
  bool UseDefaults() const { return useDefaults_; }

  QListWidget* TntListView1;
  QSplitter* Splitter1;
  QWidget* PanelFrame;
  QPushButton *btnOK, *btnCancel;
  TStoreForm* StoreForm1;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

public:
  void done(int result) override;

private:
  void listChange();
  bool useDefaults_ = true;
  bool shown_ = false;
  bool listening_ = true;
};
