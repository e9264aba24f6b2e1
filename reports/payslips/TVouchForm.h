#pragma once
// TVouchForm: the payslip designer "Описание на фиш". Fields of the data
// set become text items in header rows ("Заглавна част") or body sections
// ("Секции"); labels and lines are added, each item's caption, detail
// value, mask, alignment, style and zeros set, the page options edited; the
// first payslip is shown on "Изглед и Печат" and all are printed as pages
// (the report preview "Печат на фишове") or as text (Tunes Fish: the text
// editor, through PayslipTextViewerHook).
//
// The layout lives in the description's Tunes lists BlancStr (layout) and
// BlancStrPage (page options). "Съхрани" writes them: for a designer opened
// by ShowFish it hands the list to the caller's callback (0 the layout,
// 1 the page options); otherwise it writes the current spr record's column
// of the call's data module.
//
// Tag: 2 when the data set has records (preview and print possible), 1 to
// print right after the layout is loaded, 0 otherwise.

#include "vaziruv_global.h"

#include "TRepForm.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QWidget;
class TPrintPageOptions;
class TSprDescription;
namespace Legacy {
class TStoreForm;
}

// Shows the text-mode payslips: (owner, lines, description). The library
// sets it to its text editor; tests replace it.
using PayslipTextViewer = std::function<void(QWidget* owner, const QStringList& lines, TSprDescription* description)>;
VAZIRUV_EXPORT PayslipTextViewer& PayslipTextViewerHook();
// The file for "Запис на низовото описание на фиш и във файл": (parent,
// suggested) -> the chosen name, empty when cancelled. Empty: the save dialog.
using PayslipFileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
VAZIRUV_EXPORT PayslipFileChooser& PayslipFileChooserHook();

class VAZIRUV_EXPORT TVouchForm : public QDialog {
  Q_OBJECT
public:
  // Saving hands the layout (0) or the page options (1) to it.
  using SavedCallback = std::function<void(int kind, QStringList* list)>;

  // A designer over the description's layout (not owned).
  TVouchForm(QWidget* owner, TSprDescription* description, DataSet* dataSet);
  // The designer of ShowFish: the caller's lists (not owned) stand in for
  // the description's; saving calls saved.
  TVouchForm(QWidget* owner, SavedCallback saved, const QString& textLayout, bool textMode, bool printAtOnce,
             QStringList* pageOptions, QStringList* layout, DataSet* dataSet);
  ~TVouchForm() override;

  int Tag = 0;
  bool printAtOnce = false;
  TRepForm& report() { return *report_; }
  TSprDescription& description() { return *description_; }
  bool modified() const { return modified_; }
  int sectionCount() const;

  // --- widgets
  QPushButton* SaveButton;  // "Съхрани"
  QAction* SaveToFile;      // "Запис на низовото описание на фиш и във файл"
  QPushButton* CloseButton; // "Изход"
  QTabWidget* PageControl1;
  QWidget* HeaderTab;
  QWidget* BodyTab;
  QWidget* ViewTab;
  QTableWidget* StringGrid2; // header grid
  QTableWidget* StringGrid1; // sections grid
  QLineEdit* Edit4;          // search
  QPushButton* FirstMatch;   // "Първи отговарящ"
  QPushButton* NextMatch;    // "Следващ отговарящ"
  QListWidget* ListBox1;
  QGroupBox* Properties;     // " Свойства "
  QLineEdit* Edit2;          // own caption
  QLineEdit* E1;             // mask
  QPushButton* Button3;      // "Добави"
  QPushButton* Button6;      // "Промени"
  QCheckBox* ChB1;           // "Допълнителна инф."
  QWidget* SecondPanel;
  QListWidget* LB2;
  QLineEdit* Edit3;          // own second caption
  QPushButton* Button2;      // "Етикет"
  QLineEdit* LabelCaption;
  QPushButton* Button5;      // "Линия"
  QCheckBox* LineRow;        // "ред"
  QStatusBar* StatusBar1;
  QList<QLabel*> Panels;     // the nine status panels
  QLabel* Preview;           // the first payslip on "Изглед и Печат"
  QPushButton* Button4;      // "Печат"
  TPrintPageOptions* PageOptions;
  Legacy::TStoreForm* SF; // the window's size and place per operator

  // --- commands
  // Loads the fields and the layout; false (after "Not Assigned" and
  // "Грешка в зареждане на фиша!") when there is no data set to design on.
  bool Start();
  void LoadFields();
  void LoadLayout();
  void NewLayout();
  void AddField();             // "Добави", a double click in the field list
  void AddHeaderField();
  void AddBodyField();
  void AddLabel();             // "Етикет": the first press shows the caption box
  void AddLine();              // "Линия": the first press shows "ред"
  void ChangeItem();           // "Промени"
  void SetAlignment(int alignment);
  void ToggleZeros();
  void SetStyle(bool nameAndValue);
  void SetPenStyle(int style);
  void ToggleFirmLine();
  void NewHeaderRow();
  void NewHeaderColumn();
  void DeleteHeaderRow();
  void DeleteHeaderColumn();
  void InsertHeaderRow();
  void DeleteHeaderItem();
  void AddSection();
  void DeleteSection();
  void DeleteBodyItem();
  // Moves the item to the sections grid's cell (Ctrl released there).
  void MoveBodyItem(TComplexDB* item, int gridRow, int section);
  void ShowItemProperties();
  void Search(bool fromTop);
  void SaveLayout();
  void PrintOrPreview(bool preview);
  void PrintText();
  void LoadPageOptions(const QString& text);
  void SavePageOptions();
  void EditPageOptions();
  // The preview's zoom: a percentage, -1 the page's width, -2 the whole page.
  void SetPreviewZoom(int zoom);
  int SectionWidth() const;
  void FillHeaderGrid();
  void FillSectionsGrid(int width);
  // The item of a cell; null for an empty cell.
  TComplexDB* HeaderCellItem(int row, int column) const;
  TComplexDB* BodyCellItem(int row, int column) const;
  TComplexDB* CurrentItem() const;
  // The preview's first page (after PrintOrPreview(true)).
  const QorPageDocument& previewPages() const { return previewPages_; }

  // Print at once (Tag 1 or the print-at-once flag) or the modal window.
  int ShowModal();

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void build();
  void setModified() { modified_ = true; }
  void ensureHeaderRow();
  QString fieldOf(const QListWidget* list) const;
  static QString labelCaption(const QListWidgetItem* item);
  std::unique_ptr<TComplexDB> newTextItem(int width, int column, int row);
  void putHeaderItem(TComplexDB* item, int gridRow, int gridColumn);
  void refreshPreview();
  void saveLayoutText(const QString& text);
  void writeDefinitionColumn(const QString& column, const QStringList& lines);
  void moveFieldPanel(QWidget* page);
  void selectBodyItem(const TComplexDB* item);
  bool onBodyPage() const;
  void gridMenu(bool header, const QPoint& at);

  std::unique_ptr<TRepForm> report_;
  std::unique_ptr<TSprDescription> ownDescription_;
  TSprDescription* description_ = nullptr;
  QStringList* layoutList_ = nullptr;
  QStringList* pageList_ = nullptr;
  DataSet* dataSet_ = nullptr;
  SavedCallback saved_;
  bool byShowFish_ = false;
  bool modified_ = false;
  bool started_ = false;
  int sections_ = 2;
  TComplexDB* moving_ = nullptr;
  QListWidget* searchList_ = nullptr;
  QString lastSaved_;
  QWidget* fieldPanel_ = nullptr;
  QorPageDocument previewPages_;
  // Percent, or -1 to fit the page's width, -2 the whole page.
  int zoom_ = -1;
};

// The result window's kind "Бланка": the payslips of the data set from the
// description's layout printed at once, as text when its Tunes Fish is set
// (the designer is not shown).
VAZIRUV_EXPORT void PrintPayslips(TSprDescription& description, DataSet& dataSet, QWidget* owner = nullptr);
