#pragma once
// The import definitions of a company (table Import: Name, FileName, Tip,
// DosWin) apart from their window: the two fixed lists behind the kind and
// code-page columns, the checks before a definition is posted, the file
// filter of its file, and what an import of a definition does.

#include "MemDataSet.h"

#include <QString>
#include <QStringList>

#include <functional>

class DataSet;

// The kinds 1-13 with their texts, in order.
const QStringList& ImportKindTexts();
// The text of a kind; empty outside 1-13.
QString ImportKindText(int kind);

// The two in-memory lists (fields Tip integer and Text): memTip with the 13
// kinds, memDosWin with 1 "WINDOWS" and 2 "DOS". open() fills them, close()
// empties them; they are never stored.
class ImportLists {
public:
  ImportLists();
  void open();
  void close();
  MemDataSet memTip;
  MemDataSet memDosWin;
};

// Adds the fields of the Import table (rowid as the hidden key, Name,
// FileName, DosWin, Tip) and the look-up fields TipText and DosWinText over
// the lists to a closed data set.
void DefineImportFields(DataSet& dataSet, ImportLists& lists);

// The message of the first check a definition fails, in this order:
// "Попълнете полето "Наименование"!", "... "Файл"!", "... "Тип импорт"!",
// "... "Формат на файла"!"; empty when it passes.
QString ImportDefinitionError(const DataSet& definition);

// The open-file dialog's filter of a definition: 2 (XML) for kind 13, else 1 (text).
int ImportFileFilterIndex(int kind);
inline constexpr char kImportFileFilter[] = "Текстов файл (*.txt);;XML файл (*.xml);;Всички (*.*)";

// Imports a definition's file (RunImportKind); an empty kind counts as 0 and
// a kind outside 1-13 does nothing. True when the import counts as done.
bool ImportDefinitionFile(const QVariant& kind, const QString& fileName, const QVariant& codePage);

// The current-data form of a kind, opened after a successful import; a kind
// whose form is not part of the program opens nothing. Kind 11 opens the
// current data of Declaration 1 - 2015.
void SetImportDataForm(int kind, std::function<void()> open);
bool HasImportDataForm(int kind);
void OpenImportDataForm(int kind);
