#pragma once
// What the table definition dialog "Таблица" edits, without its window: the
// named tables it offers, the chosen table and the definition over it, the
// element's own settings, the properties of one or several columns as the
// rows of the property grid, the sort list, the first-time defaults of the
// additional settings and the definition text written back.
//
// Property rows, in order: "Физическо име" and "Тип" (read-only),
// "Потребителско име", "Ширина", "Ширина (символи)", "Хор. подравняване",
// "Верт. подравняване", "Word Wrap", "Агрегатна функция", "Бордер стил",
// "Бордер цвят", "Бордер печат", "Антетка Бордер стил", "Антетка Бордер
// цвят", "Антетка Бордер печат"; pick-list values are the texts of the pick
// lists, a value's position in its list the stored number.

#include "ExportSignatures.h"
#include "PrintTableAttributes.h"
#include "lumeno_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class LUMENO_EXPORT TPrintTableAtrModel {
public:
  using Properties = QList<std::pair<QString, QString>>;

  // The five pick lists: aggregates, border styles, no/yes, horizontal and
  // vertical alignments.
  static QStringList AggregateList();
  static QStringList BorderStyleList();
  static QStringList YesNoList();
  static QStringList HorAlignList();
  static QStringList VertAlignList();
  static QString NotFoundMessage() { return QStringLiteral("Не може да се намери таблицата!"); }

  TNamedTables namedTables;
  // Set by the opener of an existing element: the additional settings keep
  // what was loaded.
  bool DefaultsApplied = false;

  // "Добави" and "Покажи Допълнителни настройки" are enabled once a table is chosen.
  bool TableChosen() const { return definition_ != nullptr; }
  // Creates the definition over the named table or rebinds it (its columns
  // stay). False for a name that is not among the named tables.
  bool ChooseTable(const QString& name);
  const QString& ChosenTable() const { return chosen_; }
  TPrintTableAttributes* Definition() const { return definition_.get(); }

  // Reads a "Table" element: false, with the message shown and no
  // definition, when it names no table among the named tables; a Table root
  // without TableName raises EConvertError.
  bool LoadFromXML(const QString& text);
  // The element with the columns in the order given (the column list's).
  QString SaveToXML(const std::vector<TPrintField*>* order = nullptr) const;

  // The first opening of the additional settings sets the Part's defaults
  // unless they were applied: headings on (also on new pages), sum row on,
  // frame "Смесена рамка" with lines between rows and columns.
  void ShowAdditionalSettings();

  // Columns.
  void AddFields(const QStringList& fieldNames);
  void AddRowNumber();
  static QString ColumnCaption(const TPrintField& column);
  static Properties ShowFieldProperties(const TPrintField& column);
  // Takes the grid's values into the column (widths only when numbers).
  static void ReadFieldProperties(TPrintField& column, const Properties& values);
  // Several selected columns: the others get only the values the grid
  // changed from the shown column's, then the shown column takes them all.
  void ApplyProperties(TPrintField& shown, const std::vector<TPrintField*>& others, const Properties& values) const;

  // The sort list: (field name, descending) for each sort line naming a
  // field of the chosen table.
  QList<std::pair<QString, bool>> SortItems() const;
  void SetSortItems(const QList<std::pair<QString, bool>>& items);

  // The element's name; an empty one is written "Таблица".
  QString ObjectName;

private:
  std::unique_ptr<TPrintTableAttributes> definition_;
  QString chosen_;
};
