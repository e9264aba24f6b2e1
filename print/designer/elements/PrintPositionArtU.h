#pragma once
// Position expressions and their chooser TPrintPositionArt "Избор на
// позиция".
//
// A position expression is a function word, "(", its argument and ")": the
// top or bottom of one saved position, or the maximum or minimum of several
// (names separated by ";"). TPositionExpression reads an expression into
// the chooser's choice (radio item and names to check) and generates one
// from it; the dialog only wires it. ChoosePosition shows the dialog.

#include "lumeno_global.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class LUMENO_EXPORT TPositionExpression {
public:
  // The function table as the designer has always stored it: number, ":",
  // word, ";".
  static const QString FunctionTable;
  // The captions of the six radio items, in order.
  static QStringList ItemCaptions();
  // The word an item writes ("BOOKMARK_TOP" ... "GETMINBOOKMARK_BOTTOM").
  static QString ItemWord(int item);
  // The number FunctionTable gives to exactly word (letter case counts);
  // 0 when it is not there.
  static int FunctionNumber(const QString& word);
  // The radio item a function number selects; -1 for 0 and unknown numbers.
  static int ItemOfNumber(int number);

  // Reads expression: item takes the radio item of its function (kept for
  // number 0), names the position names to check.
  static void Read(const QString& expression, int& item, QStringList& names);
  // The expression of item over the checked names in list order: the first
  // of them for items 0 and 1, all joined by ";" for the others; empty
  // parentheses when none is checked.
  static QString Generate(int item, const QStringList& checkedNames);
};

class LUMENO_EXPORT TPrintPositionArt : public QDialog {
  Q_OBJECT
public:
  explicit TPrintPositionArt(QWidget* parent = nullptr);

  QLineEdit *TntEdit1, *EditCopies, *Edit1;
  QComboBox* cbPrintKind;
  QGroupBox* RadioGroup1;
  QButtonGroup* RadioButtons;
  QListWidget* ListView1;
  QPushButton *BitBtn3, *BitBtn1, *BitBtn2;

  void SetPositionNames(const QStringList& names);
  int ItemIndex() const;
  void SetItemIndex(int item);
  QStringList CheckedNames() const;
  // Sets the radio group and checks the list from the expression.
  void ReadExpression(const QString& expression);
  // "Генериране на позиция".
  void GeneratePosition();
};

// Shows TPrintPositionArt over names. On "Добави" name, copies and
// printKind take the dialog's values (an empty name becomes "Преминаване на
// позиция") and the expression is returned; otherwise an empty text and
// nothing changes. confirmCaption, when given, captions the confirming button.
LUMENO_EXPORT QString ChoosePosition(QString& name, QString& copies, int& printKind, const QString& expression,
                                     const QStringList& names, const QString& confirmCaption = QString(),
                                     QWidget* parent = nullptr);
// The same when only the expression matters (the coordinate buttons).
LUMENO_EXPORT QString ChoosePositionExpression(const QString& expression, const QStringList& names,
                                               QWidget* parent = nullptr);
