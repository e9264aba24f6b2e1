#pragma once
// The transfer of a print description between installations: the document
// BlankDescription carries the description (its Print element) together with
// the names and display labels of the master fields, parameters, named
// tables and their fields that the description uses (RecognitionInfo), so
// that importing it can match them against the local data sets by display
// label and rename the description's references.
//
// "Used" is a plain substring test on the upper-case description text (a
// table: its name in double quotes). Entries named ID (any case) are never
// matched on import.
//
// Renaming on import works on the parsed description: attribute values,
// texts and comments, where a transferred name occurs (letter case ignored)
// not preceded or followed by a letter or a digit (inside a detail blank the
// name may also follow the blank's field prefix); inside a table
// definition's report also element and attribute names equal to the name.
// A table name is replaced as a whole attribute value or, in texts, in its
// double-quoted form. Longer names go first and a replaced piece is never
// replaced again, so FIRSTNAME -> GIVENNAME is not undone by NAME -> TITLE.

#include "lumeno_global.h"

#include "ExportSignatures.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class DataSet;
class QorXmlNode;

enum TTransferEntryType { tetMasterField = 1, tetParameter = 2, tetDetailTable = 3, tetDetailField = 4 };

// One transferred name and the local name matched to it (empty while unmatched).
struct LUMENO_EXPORT TTransferEntry {
  int typeId = tetMasterField;
  QString fieldName;    // a table's name for a table entry
  QString displayLabel; // a table's name for a table entry
  QString newFieldName;
  QString newDisplayLabel;
  QString detailName;    // a detail field's transferred table
  QString newDetailName; // a detail field's local table

  // "Поле от основна таблица", "Параметър", "Детайлна таблица", "Поле от детайлна таблица".
  QString TypeName() const;
  bool Matched() const { return !newFieldName.isEmpty(); }
};

// One local name the dialog offers: a master field (1), a parameter (2), a
// named table (3) or a field of a named table (4, detailName its table).
struct LUMENO_EXPORT TTransferChoice {
  int typeId = tetMasterField;
  QString detailName;
  QString name;
  QString dispName;
};

// The colour of the cell "Асоциираща стойност": red while unmatched, yellow
// when the local name or label differs from the transferred one, invalid
// (plain) when both are equal.
LUMENO_EXPORT QColor TransferEntryColour(const TTransferEntry& entry);

// A table entry's local table changed: each of its field entries takes the
// new table and the local field of the transferred name in it, or becomes
// unmatched.
LUMENO_EXPORT void ApplyTransferTableChoice(std::vector<TTransferEntry>& entries, int tableRow,
                                           const std::vector<TTransferChoice>& choices);

class LUMENO_EXPORT TDescImportAndExport {
public:
  TDescImportAndExport(DataSet* master, DataSet* params, QString text, TNamedTables namedTables);

  // The transfer document of the description; empty for an empty
  // description or a missing data set. Raises for a description that is not
  // well-formed.
  QString GetDescForExport() const;
  // The description adapted to the local data sets; empty when the text is
  // not a transfer document or holds no Print. Raises for a text that is
  // not well-formed.
  QString GetDescForImport();

  // The entries built from a RecognitionInfo element and matched locally.
  std::vector<TTransferEntry> BuildEntries(const QorXmlNode& recognition) const;
  // The local names in the dialog's order.
  std::vector<TTransferChoice> Choices() const;
  // The description with the matched entries' names replaced.
  static QString Rename(const QString& printText, const std::vector<TTransferEntry>& entries);

  // Completes the matching; false cancels the renaming. By default the
  // dialog "Асоцииране на липсващи стойности".
  std::function<bool(std::vector<TTransferEntry>& entries, const std::vector<TTransferChoice>& choices)> askMissing;

private:
  DataSet* master_;
  DataSet* params_;
  QString text_;
  TNamedTables namedTables_;
};
