#pragma once
// TTextForm shows a long text read-only (the translated formula of the
// string-function language); TMemoForm edits a multi-line text with "Запис"
// and "Отказ" (EditMemoText).

#include "corvex_global.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTextEdit;

class CORVEX_EXPORT TTextForm : public QDialog {
  Q_OBJECT
public:
  explicit TTextForm(QWidget* owner = nullptr);
  QTextEdit* Text;
  // The look of a translated formula: read-only, Courier New 10 in navy,
  // vertical scroll bar.
  void showTranslation(const QString& text);
};

class CORVEX_EXPORT TMemoForm : public QDialog {
  Q_OBJECT
public:
  explicit TMemoForm(QWidget* owner = nullptr);
  QPlainTextEdit* TntMemo1;
  QPushButton* btnSave;
  QPushButton* btnCancel;
};

// Shows text read-only in the text form, modally.
CORVEX_EXPORT void ShowTextForm(const QString& text);
// Edits text in the memo form; "Запис" writes it back and returns true.
CORVEX_EXPORT bool EditMemoText(const QString& caption, QString& text);
