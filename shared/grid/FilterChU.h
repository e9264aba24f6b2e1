#pragma once
// The filter composer's dialog "Генериране на филтър": the visible fields of
// a grid's data set in a list "Полета" (shown by caption), a palette of
// operator buttons and a memo with the filter text, in which every field
// stands as "{caption}". A double click on a field inserts "{caption} ", an
// operator button its text and a blank; the list's popup "Избор на стойност"
// picks one of the field's values from the data set (FilterConstChU.h).
//
// The conversions between the data set's filter text (DataSetFilterExpr.h)
// and the memo's text are plain functions:
//  - to the memo: field names, longest first, become "{caption}" where they
//    stand as whole words; text already inserted is never searched again, and
//    quoted texts ('...') are left alone, so a value, a keyword or a caption
//    that holds a field name stays as it is;
//  - back: each "{caption}" (caption compared without case) becomes the
//    field's name; a braced text that names no field, or a "{" without a
//    closing "}", stays as typed.
// A field whose name is not a plain word (letters, digits, "_", not starting
// with a digit) stands in the filter text in brackets: [Име на поле].

#include "corvex_global.h"

#include <QDialog>
#include <QList>

class DataSet;
class Field;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// What an item of the composer's field list carries: the field's index in the data set and its name.
struct TFilterFieldData {
  int Index = -1;
  QString FieldName;
};

// A field as the conversions see it.
struct TFilterFieldCaption {
  QString FieldName;
  QString Caption;
};

// The field as the filter text names it: the name, or [name] when it is not a plain word.
CORVEX_EXPORT QString FilterFieldToken(const QString& fieldName);
// The filter text as the memo shows it.
CORVEX_EXPORT QString FilterTextToDisplay(const QString& text, const QList<TFilterFieldCaption>& fields);
// The memo's text (trimmed) as the data set's filter text.
CORVEX_EXPORT QString FilterTextFromDisplay(const QString& text, const QList<TFilterFieldCaption>& fields);
// The text a picked value of the field's current record inserts: in single
// quotes (a quote inside doubled, as the filter reads it back) for text and
// date-time fields, else the value's plain text.
CORVEX_EXPORT QString FilterValueText(const Field& field);

class CORVEX_EXPORT TFilterCh : public QDialog {
  Q_OBJECT
public:
  // Lists the visible fields of dataSet.
  explicit TFilterCh(DataSet* dataSet, QWidget* parent = nullptr);

  QList<TFilterFieldCaption> Fields() const;
  TFilterFieldData FieldData(const QListWidgetItem* item) const;
  // Shows a filter text in the memo (converted for display).
  void SetFilterText(const QString& text);
  // The memo's text converted back.
  QString FilterText() const;
  // Inserts text at the memo's caret and gives the memo the focus.
  void InsertText(const QString& text);
  // "Избор на стойност" for the list's current field: true when a value was inserted.
  bool ChooseValue();

  QListWidget* lbFields;
  QPlainTextEdit* Memo;
  QList<QPushButton*> OperatorButtons;
  QPushButton *btnChoose, *btnCancel;
  QMenu* FieldsPopup;
  QAction* actChooseValue;

private:
  DataSet* ds_;
};
