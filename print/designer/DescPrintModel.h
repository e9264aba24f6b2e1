#pragma once
// The state of the description designer without its window: the element
// list built from a description text and the text rebuilt from the list,
// the kept root settings, the text templates and additional parameters of
// the description, the caller's save callback and the flags Modified and
// HandEdited. The designer window (TDescPrint) wires its list and text view
// to it; tests drive it without a window.
//
// Element list: one item per typed element (ObjectTypeIdx above 0) or
// comment of the root, in text order; text between elements and elements
// without a type are dropped; TextTemplates and AddParams are kept apart and
// always written behind the other elements. Each item holds an object that
// gives its complete element text; an element whose name the kinds table
// does not know is listed without one and writes nothing.
//
// Named tables: the designer works on its own copy of the caller's list, so
// the caller's list and data sets are never changed.

#include "lumeno_global.h"

#include "DesignerContext.h"
#include "ExportSignatures.h"
#include "MemDataSet.h"
#include "PrintRootSettings.h"

#include <QString>

#include <memory>
#include <vector>

class QorXmlNode;

// Formats a description: one tag per line, tab indentation, values and texts
// escaped (a UserTable's text as it is), comments on a line of their own
// without indentation, no element written self-closed. Lines are joined with
// "\n". Raises EQorException with the parser's message when the text is not
// well-formed.
LUMENO_EXPORT QString FormatDescriptionText(const QString& text);

// One row of the element kinds table.
struct TDescElementKind {
  int typeIdx;
  QString element;
  QString typeName;
  int imageIndex;
};
// The element kinds 1-17 in order.
LUMENO_EXPORT const QList<TDescElementKind>& DescElementKinds();
// The type name of an ObjectTypeIdx; empty for an index outside the table.
LUMENO_EXPORT QString DescElementTypeName(int typeIdx);
inline constexpr int DescCommentImage = 12;

// What an item of the element list holds.
class LUMENO_EXPORT TDescHeldObject {
public:
  virtual ~TDescHeldObject();
  // The complete element text.
  virtual QString ElementText() const = 0;
};

// Holds an element's text and gives it back unchanged: the holder of the
// elements kept as XML, of comments, and of the elements whose own objects
// keep their text as loaded.
class LUMENO_EXPORT TDescTextHolder : public TDescHeldObject {
public:
  explicit TDescTextHolder(QString text) : text_(std::move(text)) {}
  QString ElementText() const override { return text_; }

private:
  QString text_;
};

struct LUMENO_EXPORT TDescElementItem {
  QString name;
  QString typeName;
  int typeIdx = 0; // 0 for a comment
  int imageIndex = -1;
  std::unique_ptr<TDescHeldObject> held;
};

class LUMENO_EXPORT TDescPrintModel : public TDesignerContext {
public:
  TDescPrintModel(DataSet* master, DataSet* params, const TNamedTables& namedTables, TQorSaveCallback saveCallback,
                  bool isDetail, const QString& addParams);
  ~TDescPrintModel() override;

  QString Caption() const { return caption_; }
  bool IsDetail() const { return isDetail_; }
  QString BlankName() const { return blankName_; }

  // Puts the description into the view formatted (unchanged when that
  // fails), then runs the show step: completes or creates the root, builds
  // the list and rebuilds the text; Modified becomes false. Raises
  // EQorException with the parser's message when the text is not
  // well-formed.
  void Open(const QString& description);
  // Builds the element list from text.
  void BuildListFromText(const QString& text);
  // The text of the list: start tag, element texts, text templates,
  // additional parameters, end tag.
  QString ListText() const;
  // Writes ListText formatted into the view (unformatted when it does not parse).
  void RebuildText();
  // "Съхрани": true when the callback stored the text.
  bool Store();
  // "Опресни листата": rebuilds the list when text was typed by hand.
  void RefreshListFromText();
  // The close question; true when the window may close.
  bool CloseQuery();

  const std::vector<std::unique_ptr<TDescElementItem>>& Items() const { return items_; }
  TPrintRootSettings& RootSettings() { return *rootSettings_; }
  const QString& TextTemplatesXML() const { return textTemplatesXML_; }
  const QString& AddParamsXML() const { return addParamsXML_; }
  const TNamedTables& NamedTables() const { return namedTables_; }
  TNamedTables* NamedTablesList() { return &namedTables_; }
  QStringList NamedTableNames() const;
  // The caller's own entries (the first OwnTableCount).
  TNamedTables OwnNamedTables() const { return namedTables_.mid(0, ownTableCount_); }
  // "Текстови шаблони" and "Допълнителни параметри" take their new texts;
  // the parameter data set is rebuilt from the additional parameters.
  void SetTextTemplatesXML(const QString& text) { textTemplatesXML_ = text; }
  void SetAddParamsXML(const QString& text);
  QString IncomingFieldCategories() const { return incomingFieldCategories_; }
  // The field categories chosen again after the root settings changed.
  void ChooseFieldCategories();
  int OwnTableCount() const { return ownTableCount_; }
  // The tables the list's table-defining elements make, after the caller's
  // entries; removed again (and freed) by RemoveElementTables and when the
  // designer closes.
  void RefreshElementTables();
  void RemoveElementTables();
  // The table of a transpose row (14), fixed table (15) or outer-data table
  // (16) element, added under its name; an error is shown and adds nothing.
  void AddDerivedTable(int typeIdx, const QString& text);

  // Element commands. Rows count from 0; every command that changes the
  // list rebuilds the text once.
  // Where a new element goes: right after the first selected row, else at
  // the end.
  int InsertionRow(const QList<int>& selected) const;
  // Adds the element (or comment) text at row as the list would read it;
  // -1 when the text is dropped (no type, not an element). typeName, when
  // given, replaces the kind's type name. Does not rebuild.
  int InsertElementText(int row, const QString& text, const QString& typeName = QString());
  // The element text held at row.
  QString ElementTextAt(int row) const;
  // Replaces the element at row by text (an edit); the caption follows the
  // new element. Does not rebuild.
  void ReplaceElementText(int row, const QString& text);
  void SetItemName(int row, const QString& name);
  // Deletes the rows (from the last to the first) and rebuilds once.
  void DeleteItems(QList<int> rows);
  // Moves the rows, in list order, to just before beforeRow (to the end for
  // -1 or a row past the last); a target among the moved rows moves them
  // before the first unmoved row after it. Rebuilds. The new rows of the
  // moved items.
  QList<int> MoveItems(QList<int> rows, int beforeRow);
  // The clipboard document of the rows: root BlankCopiedElements, no
  // declaration. Raises with the parser's message when a row holds no
  // element (a comment).
  QString CopyElements(const QList<int>& rows) const;
  // Adds the children of a clipboard document at row, one after the other;
  // text that does not begin with "<BlankCopiedElements>" adds nothing.
  // Rebuilds when anything was added. The rows added.
  QList<int> PasteElements(const QString& clipboard, int row);
  // The description previewed for the row: the root's start tag, the
  // element text of a shape, image, text box, table, tabulated text or
  // detail blank (nothing for the others) and the end tag.
  QString PreviewDescription(int row) const;
  // Whether the element at row can be previewed at all ("Преглед").
  bool CanPreview(int row) const;

  bool modified = false;
  bool handEdited = false;
  bool insertMode = true;

  // The view's text; a window puts its text view in place of the member.
  virtual QString ViewText() const { return viewText_; }
  virtual void SetViewText(const QString& text);

  // TDesignerContext
  QWidget* DesignerWindow() override { return window_; }
  DataSet* MasterDataSet() override { return master_; }
  DataSet* ParamsDataSet() override { return params_; }
  DataSet* NamedTable(const QString& name) override;
  QString FieldCategoriesXML() override { return fieldCategoriesXML_; }
  int DefLeft() override { return rootSettings_->defLeft; }
  int DefRight() override { return rootSettings_->defRight; }
  TDesignerOrientation Orientation() override;
  QFont RootFont() override { return rootSettings_->font; }
  QString StartTag() override { return rootSettings_->StartTag; }
  QString EndTag() override { return rootSettings_->EndTag; }
  MemDataSet* MemChoiceField() override { return &memChoiceField_; }
  QString DescriptionText() override { return ViewText(); }
  void PreviewElement(const QString&) override {}

protected:
  QWidget* window_ = nullptr;
  // Called around a rebuild of the list so a window can mirror it.
  virtual void ListChanged() {}

private:
  void ReadAddParams(const QString& addParams);
  void AddItem(const QorXmlNode& node);
  std::unique_ptr<TDescElementItem> MakeItem(const QorXmlNode& node) const;
  static bool DefinesTable(int typeIdx);

  DataSet* master_;
  DataSet* params_;
  TNamedTables namedTables_;
  int ownTableCount_ = 0;
  TQorSaveCallback saveCallback_;
  bool isDetail_;
  QString caption_;
  QString blankName_;
  QString incomingFieldCategories_;
  QString fieldCategoriesXML_;
  QString textTemplatesXML_;
  QString addParamsXML_;
  QString viewText_;
  std::unique_ptr<TPrintRootSettings> rootSettings_;
  std::vector<std::unique_ptr<TDescElementItem>> items_;
  std::vector<std::unique_ptr<MemDataSet>> elementTables_;
  MemDataSet memChoiceField_;
};
