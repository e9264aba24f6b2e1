#pragma once
// What every dataset operation shares: reading its settings element and the
// progress and stop contract of a scan over the source.
//
// Settings: ParseOperationSettings gives the root element when the text's
// root has the operation's name (any root for an empty name); an empty text
// or another root gives nullptr
// (empty settings, no error); a text that is not well-formed XML raises
// EQorException "Невалиден XML" with the parser's message. The text is
// handed to the parser as UTF-8.
//
// Scan: before handling a source row, ScanStep shows the percent
// roundr(RecNo * 100 / RecordCount) on the indicator and reads its stop
// flag. The row in hand is still handled; the caller ends the scan before
// the next row once ScanStep returned true. Stopping is no error. Without an
// indicator there is no progress and no stopping.

#include "gravik_global.h"

#include <QAbstractItemView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class DataSet;
class Field;
class QorXmlNode;
class TQorInd;
class QHBoxLayout;
class QPushButton;
class QWidget;
class TQorListView;
class TQorValueListEditor;

GRAVIK_EXPORT std::unique_ptr<QorXmlNode> ParseOperationSettings(const QString& settings, const QString& rootName);

// Shows the progress of source's current row; true when the indicator's stop
// flag is set (the scan ends after this row).
GRAVIK_EXPORT bool ScanStep(TQorInd* indicator, const DataSet& source);
// The same for the recNo-th of count rows of a scan that does not move the cursor.
GRAVIK_EXPORT bool ScanStep(TQorInd* indicator, int recNo, int count);

// The most columns an operation may generate (unroll, pivot): the columns of
// a spreadsheet sheet, where such a result goes; and about a gigabyte of
// their cells. A larger result is refused before any column is made.
constexpr long double kMostGeneratedColumns = 16384;
constexpr long double kMostGeneratedCells = 100000000;
// Raises EQorException "Операцията би създала ..." when the columns to be
// generated, or their cells in rows rows, pass the limits.
GRAVIK_EXPORT void CheckGeneratedSize(long double columns, long double rows);

// The attribute as text; an attribute that is missing or empty gives the default.
GRAVIK_EXPORT QString SettingsText(const QorXmlNode& node, const QString& name, const QString& defaultValue = {});
// The attribute as an integer; missing, empty or not a number gives the default.
GRAVIK_EXPORT int SettingsInt(const QorXmlNode& node, const QString& name, int defaultValue);
// The attribute as a truth value: "True"/"False" in any letter case, or a
// number (non-zero true); missing, empty or anything else gives the default.
GRAVIK_EXPORT bool SettingsBool(const QorXmlNode& node, const QString& name, bool defaultValue);

// The kind of field description of the source-field choosers: the integer of
// the key FieldsAddCharacteristicsType of the additional-parameters text (0
// when the text or the key is missing); a value that is no integer raises
// EConvertError before any dialog opens.
GRAVIK_EXPORT int FieldsCharacteristicsKind(const QString& addParams);
// A short text field (String or WideString), whose values a condition quotes.
GRAVIK_EXPORT bool IsShortTextField(const Field& field);

// The field pickers of the settings dialogs: the common chooser (number 273)
// over the description table of dataSet's fields that pass filter; the chosen
// row's ID is the field's index. A source-field chooser gets the lines
// "ReadOnly=True", "FreeDataSet=True" and "AddTag1=<kind>"; a parameter-field
// chooser (kind < 0) the first two lines and description kind 0.
// The chosen field, or nullptr when the user cancelled.
GRAVIK_EXPORT Field* ChooseOneField(DataSet* dataSet, const QString& caption, int kind,
                                    const std::function<bool(const Field*)>& filter = {});
// The same picker choosing several rows (the chooser's multiple choice): the
// chosen fields in the chooser's order, empty when the user cancelled.
GRAVIK_EXPORT QList<Field*> ChooseFields(DataSet* dataSet, const QString& caption, int kind,
                                         const std::function<bool(const Field*)>& filter = {});

// The OK and cancel buttons of a settings dialog (object names btnOK and
// btnCancel), right-aligned in the returned row; OK is the dialog's accept
// button (Enter presses it).
GRAVIK_EXPORT QHBoxLayout* DialogButtonRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel,
                                           const QString& okText = QStringLiteral("Потвърди"),
                                           const QString& cancelText = QStringLiteral("Откажи"));

// Cancel or the close box of a settings dialog: without a change discard at
// once; after one the question (by default "Желаете ли да потвърдите
// направените промени?"; Yes keep, No discard, Cancel neither: the dialog stays).
GRAVIK_EXPORT void CloseAfterQuestion(bool changed, const std::function<void()>& keep,
                                      const std::function<void()>& discard,
                                      const QString& question = QStringLiteral(
                                          "Желаете ли да потвърдите направените промени?"));

// A list of a settings dialog's fields (the pivot's and the unroll's): its
// one column "Поле" fills it, no header, no tree, the given selection.
GRAVIK_EXPORT TQorListView* FieldListView(QWidget* dialog, const char* name,
                                          QAbstractItemView::SelectionMode selection);

// The property list dialogs (a list of entries beside a value editor).
// Selects only the list's row at index (none when out of range) and makes it current.
GRAVIK_EXPORT void SelectListRow(TQorListView* list, int index);
// Appends read-only information rows: both cells red, the value on RGB(250, 230, 170).
GRAVIK_EXPORT void AppendInformationRows(TQorValueListEditor* editor, const QList<std::pair<QString, QString>>& rows);
