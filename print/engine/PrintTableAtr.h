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

#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidgetItem;
class QWidget;
class TDesignerContext;
class TQorListView;
class TQorValueListEditor;

// TPrintTableAtr "Таблица": the window over TPrintTableAtrModel. The upper
// panel holds the element's own settings; "Покажи Допълнителни настройки"
// opens the pages "Полета" (the column list with the property grid
// "Настройки"), "Сортировка", "Допълнителни", "Редактор" and
// "Визуализация". The designer fills the table choices (SetNamedTables),
// sets DefaultsApplied for an existing element, loads it with LoadFromXML
// and reads SaveToXML after "Добави"/"Промени".
//
// The property grid takes a cell's value over as soon as it is edited; with
// several columns selected the others receive only the values that differ
// from the shown column's.
class LUMENO_EXPORT TPrintTableAtr : public QDialog {
  Q_OBJECT
public:
  explicit TPrintTableAtr(TDesignerContext& designer, QWidget* parent = nullptr);
  ~TPrintTableAtr() override;

  // The named tables and the drop-down's items.
  void SetNamedTables(const TNamedTables& tables);
  // The font of "Избор на шрифт" (the description's root font for a new element).
  void SetTableFont(const QFont& font, int color);
  bool DefaultsApplied() const { return model_.DefaultsApplied; }
  void SetDefaultsApplied(bool applied) { model_.DefaultsApplied = applied; }

  // False, after "Не може да се намери таблицата!", when the element names
  // no named table.
  bool LoadFromXML(const QString& text);
  // The controls into the definition; the columns in the list's order.
  QString SaveToXML();
  TPrintTableAtrModel& Model() { return model_; }

  // Commands.
  void ChooseTable(int index);
  void ShowAdditional();
  void HideAdditional();
  void AddDataFields();
  void AddRowNumberColumn();
  void DeleteColumns();
  void AddSortFields();
  void DeleteSortFields();
  void ChooseFont();
  // Opens the colour dialog for a colour row of the grid.
  void ChooseGridColor(int row);
  void RefreshEditorPage();
  void PreviewInEditor();
  void PreviewHtml();
  void PreviewOnBlank();
  // The description "Визуализация в бланка" runs.
  QString BlankPreviewDescription();
  // The properties of the column now shown in the grid.
  TPrintField* ShownColumn() const { return shown_; }

  // Choosers, replaceable in tests: the fields picked among (name, label)
  // pairs; a font with its colour; a colour.
  std::function<QStringList(const QList<std::pair<QString, QString>>& offered)> chooseFields;
  std::function<bool(QFont& font, int& color)> chooseFont;
  std::function<bool(QColor& color)> chooseColor;

  QLineEdit *editName, *editShowInCopies, *editBeginX, *editEndX, *editShade;
  QComboBox *cbTable, *cbPrintKind, *cbAlign, *cbTextTransformType, *cbPaper;
  QPushButton *btnFont, *btnShowAdditional, *btnHideAdditional, *btnAdd, *btnCancel;
  QTabWidget* pages;
  TQorListView *lvFields, *lvSort;
  TQorValueListEditor* grid;
  QCheckBox *chbAntetka, *chbAntetkaNumber, *chbAntetkaNewPage, *chbAntetkaNumberNewPage, *chbPrenos;
  QLineEdit *editRow1Shade, *editRow2Shade;
  QCheckBox *chbRemNullFields, *chbRemNullDateFields, *chbRemNullTextFields, *chbRemNullRecords;
  QCheckBox* chbMinLinesInRow;
  QSpinBox* seMinLinesInRow;
  QCheckBox *chbEmptyNotPrint, *chbRollUpColors, *chbSumRow, *chbSumRowPageFooter;
  QComboBox* cbStyleFrame;
  QLineEdit* editLinesOnPage;
  QCheckBox *chbRowLines, *chbColumnLines, *chbSeparator, *chbSeparatorAfterLast, *chbFixedLength;
  QLineEdit *editSepText, *editTextBefore, *editTextAfter;
  QPushButton *btnPreviewEditor, *btnPreviewHtml, *btnPreviewBlank;
  QRadioButton *rbPortrait, *rbLandscape;

private:
  void ShowModel();
  void ReadControls();
  void FillGrid();
  void GridChanged(int row, int column);
  void FieldSelectionChanged();
  std::vector<TPrintField*> ColumnOrder() const;
  QTreeWidgetItem* AddColumnItem(TPrintField* column);
  void WithPreviewDisabled(const std::function<void()>& run);

  TDesignerContext& designer_;
  TPrintTableAtrModel model_;
  QFont font_;
  int fontColor_ = 0;
  TPrintField* shown_ = nullptr;
  bool filling_ = false;
};
