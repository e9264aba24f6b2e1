#pragma once
// The colour dialogs of the grid: the use of row and condition rules, the
// clearing of settings, the condition rules form, and the font-and-colour
// sets every colour dialog shows.
//
// The font-and-colour sets dialog (the drift control set TDriftCtrlSet) and
// the one-field chooser (TDSetChFields) are reached through
// RunGridFontColorSets and ChooseOneGridField, which tests may replace.

#include "MemDataSet.h"
#include "QorDBGrid.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class TQorTranslatePanel;
class TStoreForm;
class TUStatusBarSec;

// One named set of the font-and-colour dialog: presets and the defaults (the grid's).
struct TGridFontColorSet {
  QString Caption;
  QString Name; // the frame name ("FrSetAll", "FrSet<n>")
  QFont Font;
  QColor FontColor;
  QColor Color;
  QFont DefaultFont;
  QColor DefaultFontColor;
  QColor DefaultColor;
};

// Shows the sets captioned caption; true on OK with the sets' new values.
using TRunGridFontColorSets =
    std::function<bool(QWidget* parent, const QString& caption, std::vector<TGridFontColorSet>& sets)>;
CORVEX_EXPORT TRunGridFontColorSets& RunGridFontColorSets();
// Lets the user pick one field of the data set (listed by display label);
// empty when nothing was chosen.
using TChooseOneGridField = std::function<QString(QWidget* parent, DataSet* dataSet)>;
CORVEX_EXPORT TChooseOneGridField& ChooseOneGridField();

// The visual settings document (root "VisualSettings") of the sets against
// the grid's colour and font: "AllCells" from the set named "FrSetAll", one
// element per other set named by fieldOfSet; a target only when it differs
// from the grid.
CORVEX_EXPORT QString VisualSettingsFromSets(const TQorDBGrid& grid, const std::vector<TGridFontColorSet>& sets,
                                             const std::function<QString(const TGridFontColorSet&)>& fieldOfSet);
// The sets of the row and condition dialogs ("Всички полета", then one per
// visible field) preset from a visual settings document (may be empty).
CORVEX_EXPORT std::vector<TGridFontColorSet> VisualSettingsSets(const TQorDBGrid& grid, const QString& settings);
// The field of a set made by VisualSettingsSets ("FrSet<index>"); empty for "FrSetAll".
CORVEX_EXPORT QString VisualSettingsSetField(const TQorDBGrid& grid, const TGridFontColorSet& set);

// "Използване на настройки за цветове и шрифтове".
class CORVEX_EXPORT TQorDBGridColorAndFontSettings : public QDialog {
  Q_OBJECT
public:
  explicit TQorDBGridColorAndFontSettings(QWidget* parent = nullptr);
  QCheckBox* CBRowSettings;
  QCheckBox* CBConditionSettings;
  QPushButton* btnOK;
  QPushButton* btnCancel;
};

// "Зачистване на настройки за цветове и шрифтове".
class CORVEX_EXPORT TQorDBGridColorAndFontClear : public QDialog {
  Q_OBJECT
public:
  explicit TQorDBGridColorAndFontClear(QWidget* parent = nullptr);
  QCheckBox* CBColumns;
  QCheckBox* CBRows;
  QCheckBox* CBConditions;
  QCheckBox* CBRowsNotFound;
  QPushButton* btnClear;
  QPushButton* btnCancel;
};

// "Настройки на условия": the rules of one grid, edited in a copy.
class CORVEX_EXPORT TQorDBGridConditionSettings : public QDialog {
  Q_OBJECT
public:
  explicit TQorDBGridConditionSettings(TQorDBGrid* owner, QWidget* parent = nullptr);
  ~TQorDBGridConditionSettings() override;
  // Fills the form's rules from the grid's table; WriteToGrid refills the grid's table.
  void ReadFromGrid();
  void WriteToGrid();
  // "Настройки на цветове и шрифтове" of the current rule.
  void SetCurrentRuleVisualSettings();
  // The editor's popup items: "Полета" and the fixed insertions.
  void InsertField();
  void InsertText(const QString& text);
  QString TranslatedExpression() const;

  MemDataSet mdRules;  // Name, Expression, Settings, Active, "Активно" (lookup)
  MemDataSet mdActive; // ID, Name: (0, "НЕ"), (1, "ДА")
  DataSource dsRules;
  TQorDBGrid* gridRules;
  TUStatusBarSec* statusBar;
  QSplitter* splitter;
  QPlainTextEdit* memoExpression;
  TQorTranslatePanel* translatePanel;
  QMenu* editorMenu;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  TStoreForm* storeForm;

protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

private:
  void loadMemo();
  void memoChanged();
  void prepareEdit();
  TQorDBGrid* owner_;
  bool loading_ = false;
  bool stateLoaded_ = false;
};
