#pragma once
// TFilterSettings "Настройка на условия": the condition of the Filter
// operation in a memo, one line per condition line, with the operation's
// name and the translation panel "превод" (codes shown by their labels, the
// two conditional forms in words). The memo's popup inserts at the cursor:
// "Полета" F.<name>.F, "Полета - стойности" a field code compared with one
// of its distinct values, "Параметри" P.<name>.P (quoted for a text
// parameter) and "Служебни думи" a word of the filter language.

#include "gravik_global.h"

#include <QDialog>

class DataSet;
class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TQorTranslatePanel;

class GRAVIK_EXPORT TFilterSettings : public QDialog {
  Q_OBJECT
public:
  TFilterSettings(DataSet* source, DataSet* params, int characteristicsKind, QWidget* parent = nullptr);

  void LoadSettings(const QString& settings);
  // The element (Version 2) of the name and the memo's lines.
  QString SaveSettings() const;
  // The condition with codes replaced by labels and the conditional forms in words.
  QString TranslatedText() const;

  QLineEdit* EditName;
  TQorTranslatePanel* TranslatePanel;
  QPlainTextEdit* Memo;
  QMenu* PopupMenu;
  QAction *actFields, *actFieldValues, *actParams, *actWords;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  void ChooseField();
  void ChooseFieldValue();
  void ChooseParam();
  void ChooseWord();

  void reject() override;

private:
  void insertText(const QString& text);
  void setChanged(bool changed);
  DataSet* source_;
  DataSet* params_;
  int kind_;
  bool changed_ = false;
};

// The entries of "Служебни думи".
GRAVIK_EXPORT QStringList FilterServiceWords();
