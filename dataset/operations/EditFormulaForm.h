#pragma once
// TEditFormula "Редакция на формула": the formula of a calculated field of
// the Fields operation, in a fixed-width memo under the translation panel
// ("превод": field and parameter codes shown by their labels). Its popup
// menu: the formula keywords, for a text formula the string functions, and
// "Полета" (a source field, F.<name>, ".F" after it in a text formula),
// "Параметри" (a visible parameter field, P.<name>, ".P" likewise) and
// "Словом" (an amount-in-words call built from the selection). "Потвърди"
// is enabled after a change; closing after a change asks whether to keep it.

#include "gravik_global.h"

#include <QDialog>

class DataSet;
class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TQorTranslatePanel;

class GRAVIK_EXPORT TEditFormula : public QDialog {
  Q_OBJECT
public:
  TEditFormula(DataSet* source, DataSet* params, int characteristicsKind, bool textFormula, QWidget* parent = nullptr);
  void SetFormula(const QString& text);
  QString Formula() const;
  // The formula with the field and parameter codes replaced by their labels.
  QString TranslatedText() const;

  QPlainTextEdit* Memo;
  TQorTranslatePanel* TranslatePanel;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QMenu* PopupMenu;
  QAction* actFields;
  QAction* actParams;
  QAction* actInWords;

  // The commands of the menu items.
  void ChooseField();
  void ChooseParam();
  void InWords();

  // Cancel and the close box: after a change asks whether to keep it.
  void reject() override;

private:
  void insertCode(const QString& code);
  DataSet* source_;
  DataSet* params_;
  int kind_;
  bool text_;
  bool changed_ = false;
};
