/*
 * Wraps an editor frame edge to edge in a borderless widget, forwards its set-text event with the
 * wrapper as sender, and exposes the inner text edit's background colour and context menu.
 */
#include "QorEditor.h"

#include <QMenu>
#include <QTextEdit>
#include <QVBoxLayout>

TQorEditor::TQorEditor(QWidget* owner) : QFrame(owner)
{
  setObjectName(QStringLiteral("QorEditor"));
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new TQorEditorFrame(this);
  layout->addWidget(frame_);
  frame_->OnSetText = [this] {
    if (OnSetText)
      OnSetText(*this);
  };
  frame_->SetVisOptions(AllQorEditorVisOptions);
}

QColor TQorEditor::uColor() const { return frame_->RichEdit->palette().color(QPalette::Base); }

void TQorEditor::SetUColor(const QColor& color)
{
  QPalette p = frame_->RichEdit->palette();
  p.setColor(QPalette::Base, color);
  frame_->RichEdit->setPalette(p);
}

void TQorEditor::SetUPopupMenu(QMenu* menu)
{
  QTextEdit* edit = frame_->RichEdit;
  // Drops the connection made for an earlier menu; otherwise one right-click would pop up both the
  // old and the new one.
  edit->disconnect(this);
  if (!menu) {
    edit->setContextMenuPolicy(Qt::DefaultContextMenu);
    return;
  }
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(edit, &QWidget::customContextMenuRequested, this,
          [edit, menu](const QPoint& at) { menu->popup(edit->viewport()->mapToGlobal(at)); });
}
