#pragma once
// TTextForm shows a long text read-only (the translated formula of the
// string-function language); TMemoForm edits a multi-line text with "Запис"
// and "Отказ" (EditMemoText). Both keep their size and position per operator:
// ShowTextForm and EditMemoText load the form's state before showing it and
// save it after it closes, through the form-state hook that the form-state
// store installs (StoreForm.h; kind soForm, operator OperatorID).

#include "corvex_global.h"

#include <QDialog>

#include <functional>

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

// Loads (save false) or saves (save true) the state of a small form.
using TSmallFormStateHook = std::function<void(QWidget* form, bool save)>;
CORVEX_EXPORT void SetSmallFormStateHook(TSmallFormStateHook hook);
CORVEX_EXPORT const TSmallFormStateHook& SmallFormStateHook();
