#pragma once
// TQorEditor: the panel that holds a complete rich-text editor (the frame
// TQorEditorFrame, QorEditorFrameU.h, filling it). Its properties pass to the
// frame: the visible controls, the data set and its two fields (plain text,
// rich text), read-only, hiding of disabled controls, word wrap and the
// rich edit's font, colour and popup menu.

#include "QorEditorFrameU.h"
#include "corvex_global.h"

#include <QFrame>

class QMenu;

class CORVEX_EXPORT TQorEditor : public QFrame {
  Q_OBJECT
public:
  // The owner becomes the parent.
  explicit TQorEditor(QWidget* owner = nullptr);

  TQorEditorFrame* Frame() const { return frame_; }
  QTextEdit* RichEdit() const { return frame_->RichEdit; }

  TQorEditorVisOptions VisOptions() const { return frame_->VisOptions(); }
  void SetVisOptions(TQorEditorVisOptions options) { frame_->SetVisOptions(options); }
  void SetDataSet(DataSet* dataSet, const QString& dataField, const QString& dataFieldRTF)
  {
    frame_->SetDataSet(dataSet, dataField, dataFieldRTF);
  }
  bool ReadOnly() const { return frame_->ReadOnly(); }
  void SetReadOnly(bool readOnly) { frame_->SetReadOnly(readOnly); }
  bool HideDisabledControls() const { return frame_->HideDisabledControls(); }
  void SetHideDisabledControls(bool hide) { frame_->SetHideDisabledControls(hide); }
  bool WordWrap() const { return frame_->WordWrap(); }
  void SetWordWrap(bool on) { frame_->SetWordWrap(on); }
  // Also the font of the current selection.
  QFont uFont() const { return frame_->EditorFont(); }
  void SetUFont(const QFont& font) { frame_->SetEditorFont(font); }
  QColor uColor() const;
  void SetUColor(const QColor& color);
  void SetUPopupMenu(QMenu* menu);

  void SetText(const QString& text) { frame_->SetText(text); }
  QString Text() const { return frame_->Text(); }
  void LoadFromDataFieldRTF() { frame_->LoadFromDataFieldRTF(); }
  // Called after SetText.
  std::function<void(TQorEditor& sender)> OnSetText;

private:
  TQorEditorFrame* frame_;
};
