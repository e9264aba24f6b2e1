#pragma once
// The dictionary translator's windows over TTranslateEngine:
// - TTranslate ("Превод"): the source text (a copy of the editor's lines),
//   the translation, "Запазване на дължините" (keep lengths), the prompt for
//   a word the dictionary lacks ("Думата" ... "Не съществува  в речника!")
//   and the correction prompt, "Превод", "Ok" (the translation into the
//   editor) and "Изход";
// - TSaveChar ("Избор на символи, запазващи местата си"): the static
//   symbols, added or removed ("Сигурни ли сте че искате да премахнете тези
//   символи?").

#include "vaziruv_global.h"

#include "TranslateEngine.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class QWidget;

class VAZIRUV_EXPORT TTranslate : public QDialog {
  Q_OBJECT
public:
  // Over the editor (not owned); the dictionary folder (empty: the program's folder).
  TTranslate(QWidget* owner, QTextEdit* editor, const QString& folder);

  QTextEdit* RE1; // source
  QTextEdit* RE2; // translation
  QCheckBox* CBK;
  QWidget* PromptArea;
  QWidget* NewWordPrompt;
  QWidget* CorrectionPrompt;
  QLineEdit* E1;
  QLineEdit* E2;
  QLineEdit* E3;
  QLineEdit* E4;
  QLabel* E4Label;
  QPushButton* B2;
  QPushButton* Button1;
  QPushButton* BBok;
  QPushButton* ExitButton;
  QPushButton* SBK;
  QPushButton* SameButton;
  QPushButton* NextWord1;
  QPushButton* NextWord3;

  TTranslateEngine& engine() { return engine_; }

  // "Превод": the pass; false when it stopped at a missing word.
  bool RunPass();
  // "OK" of the prompt area.
  void Confirm();
  // "Ok": the translation into the editor.
  void CopyToEditor();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void showNewWord(const QString& word);
  void showCorrection();
  void hidePrompts();
  bool guarded(const std::function<void()>& work);

  QTextEdit* editor_;
  TTranslateEngine engine_;
};

class VAZIRUV_EXPORT TSaveChar : public QDialog {
  Q_OBJECT
public:
  TSaveChar(QWidget* owner, TTranslateEngine& engine);

  QPlainTextEdit* Known;
  QLineEdit* NewChars;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* RemoveButton;

  void Save();
  void Remove();

private:
  void refill();
  TTranslateEngine& engine_;
};

// Shows the translator over the editor, modal.
VAZIRUV_EXPORT void ShowTranslator(QTextEdit* editor, const QString& folder, QWidget* owner);
