#pragma once
// A table definition: how one data set is printed as a table (its columns,
// widths, alignments, sums and borders, the sort of the rows, the heading,
// row, footer and carry-over options, the plain-text form, position and
// font). It is the "Table" element of a print description and the table
// definition text the table exports take with each data set.
//
// The model owns its columns and each column its two border sets; the data
// set and the fields are borrowed and must outlive the model.
//
// Reading: a required attribute that is missing raises EConvertError naming
// it; what was read before stays. A column whose field is missing or hidden
// is dropped silently. Text that is not well-formed XML raises EQorException
// with the parser's message.

#include "lumeno_global.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DataSet;
class Field;
class QorXmlNode;

// A border: pen colour, mode, style (0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot) and width, and whether it is drawn.
class LUMENO_EXPORT TBorders {
public:
  int PenColor = 0;
  int PenMode = 4; // the ordinary copy mode
  int PenStyle = 0;
  int PenWidth = 1;
  bool DrawBorder = true;

  void LoadFromNode(const QorXmlNode& node);
  // Appends an element of that name to the parent.
  void WriteToNode(QorXmlNode& parent, const QString& elementName) const;
  bool operator==(const TBorders&) const = default;
};

// One column: a field, or none for the row-number column.
class LUMENO_EXPORT TPrintField {
public:
  TPrintField(Field* field, bool isRowNumber);
  // Binds a field: Width takes its display width, CountSymbol too while it is
  // 0, DisplayLabel its label while empty; without a field an empty
  // DisplayLabel becomes "Пореден номер".
  void BindField(Field* field);
  void LoadFromNode(const QorXmlNode& node);
  void WriteToNode(QorXmlNode& parent) const;

  Field* field = nullptr;
  bool IsRowNumber = false;
  int Width = 0;         // mm
  int HorAlign = 0;      // 0 general, 1 left, 2 centre, 3 right, 4 block
  int VertAlign = 0;     // 0 top, 1 centre, 2 bottom
  int AgregatFunction = 0; // 0 none, 1 sum
  TBorders Borders;        // data cells
  TBorders BordersAntetka; // heading cell
  bool ParentFont = false;
  bool WordWrap = true;
  QString DisplayLabel;
  int CountSymbol = 0; // width in characters of the plain-text outputs
  double Sum = 0;      // running sum of the plain-text outputs
};

struct LUMENO_EXPORT TPrintHeader {
  bool Print_Antetka = false;
  bool Print_Antetka_Number = false;
  bool Print_Antetka_NewPage = false;
  bool Print_Antetka_Number_NewPage = false;
  bool Print_Prenos = false;
  bool operator==(const TPrintHeader&) const = default;
};

struct LUMENO_EXPORT TPrintRows {
  int Row1Shade = 0;
  int Row2Shade = 0;
  bool RemNullFields = false;
  bool RemNullDateFields = false;
  bool RemNullTextFields = false;
  bool RemNullRecords = false;
  bool MinLinesInRow = false;
  int MinLinesInRowCount = 0;
  bool EmptyNotPrint = false;
  bool RollUpColors = false;
  bool operator==(const TPrintRows&) const = default;
};

struct LUMENO_EXPORT TPrintFooter {
  bool Print_SumRow = false;
  bool Print_SumRow_PageFooter = false;
  bool operator==(const TPrintFooter&) const = default;
};

// Options of the plain-text form.
class LUMENO_EXPORT TPrintEditor {
public:
  int StyleFrame = 2; // 0 dashed, 1 single, 2 mixed, 3 double, 4 none
  bool PrintRowLines = false;
  bool PrintColumnLines = true;
  bool Separator = false;
  bool SeparatorAfterLastField = false;
  bool FixedLengthOfFields = false;
  QString SepText;
  QString TextBefore; // put before every line of the table
  QString TextAfter;  // put after every line of the table

  int LinesOnPage() const { return linesOnPage_ < 0 ? 0 : linesOnPage_; }
  void SetLinesOnPage(int lines) { linesOnPage_ = lines < 0 ? 0 : lines; }
  bool operator==(const TPrintEditor&) const = default;

private:
  int linesOnPage_ = 0; // 0: no paging
};

// Colour as the signed number the element stores.
struct LUMENO_EXPORT TPrintTableFont {
  QString Name = QStringLiteral("MS Sans Serif");
  int Size = 8;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  int Color = 0;
  bool operator==(const TPrintTableFont&) const = default;
};

class LUMENO_EXPORT TPrintTableAttributes {
public:
  explicit TPrintTableAttributes(DataSet* dataSet);
  TPrintTableAttributes(const TPrintTableAttributes&) = delete;
  TPrintTableAttributes& operator=(const TPrintTableAttributes&) = delete;

  // Appends a column bound to the field, or a row-number column for none.
  TPrintField* AddField(Field* field);
  // An index outside the list does nothing.
  void DeleteField(int index);

  // A root other than "Table", or an empty document, leaves the model as it is.
  void LoadFromXML(const QString& xml);
  void LoadFromNode(const QorXmlNode& node);
  // The "Table" element; columns in the order of `order` when given.
  QString SaveToXML(const std::vector<TPrintField*>* order = nullptr) const;

  // Before printing: an in-memory table with sort lines is sorted; the data
  // set goes to its first row unless it has sort lines it cannot take.
  void SortDataSet(DataSet* dataSet) const;
  void SortMemTable(DataSet* table) const;
  // After printing: undoes what SortDataSet did to an in-memory table.
  void ResetSort(DataSet* table) const;
  // The data-set model's sort text of the sort lines ("A;B:D").
  QString MemSortText() const;

  QString ObjectName;
  std::vector<std::unique_ptr<TPrintField>> Fields;
  QStringList SortFields;
  TPrintHeader Header;
  QString TableName;
  int BeginX = 0;
  int EndX = 0;
  int Offset = 0; // computed by the table output, never stored
  QString Align;
  QString ShowInCopies;
  int PrintKind = 0;
  int TextTransformType = 0; // 0 none, 1 Cyrillic to Latin
  int Shade = 0;
  TPrintTableFont Font;
  TPrintRows Rows;
  TPrintFooter Footer;
  DataSet* dataSet = nullptr;
  TPrintEditor Editor;
};
