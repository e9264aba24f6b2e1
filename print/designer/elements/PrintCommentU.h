#pragma once
// TPrintComment: the memo of a comment element ("Коментар") with the check
// box "WordWrap" (off: both scroll bars, no wrapping). The designer stores a
// comment as "<!--" + text + "-->" and lists it under the text's first line.

#include "lumeno_global.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class LUMENO_EXPORT TPrintComment : public QDialog {
  Q_OBJECT
public:
  // editing: the caption "Редакция на коментар" and the button "Промени".
  explicit TPrintComment(QWidget* parent = nullptr, bool editing = false);

  QPlainTextEdit* Memo = nullptr;
  QCheckBox* chbWordWrap = nullptr;
  QPushButton *btnAdd = nullptr, *btnCancel = nullptr;

  // The comment's text from a stored "<!--...-->" (less its first 4 and last 3 characters).
  void LoadFromComment(const QString& stored);
  // "<!--" + memo + "-->"
  QString CommentText() const;
};

// The list caption of a comment text: its first line, "Коментар" when that is empty.
LUMENO_EXPORT QString CommentCaption(const QString& text);
