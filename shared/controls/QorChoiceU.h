#pragma once
// TQorChoice: the borderless pop-up through which the choice objects of the
// edits and the column choices of the grid let the user pick a record. A
// filter edit lies exactly over the calling edit's text area and the list
// grid under it (over it when there is no room below); the window is shaped
// so that only these two areas show. Enter, Ctrl+Enter, a double click, Esc
// or leaving the window end the choice through OnClose (rpfChoice,
// rpfCtrlChoice, rpfCancel; reported once). SettingsChanged tells the
// opener that the user changed the list's columns, sort or filter options.
//
// Filtering: the filter edit's text goes to OnSetFilter (the list grid's
// text filter) at once, or RefreshDelay milliseconds after the last change.

#include "corvex_global.h"

#include "ChoiceScreen.h"
#include "QorChoiceLayout.h"

#include <QWidget>

#include <functional>
#include <memory>

class DataSet;
class DataSource;
class Field;
class QLineEdit;
class QTimer;
class QorXmlNode;
class TQorDBGrid;
class TVariantList;

class CORVEX_EXPORT TQorChoice : public QWidget {
  Q_OBJECT
public:
  static constexpr int DesignedWidth = 380;
  static constexpr int DesignedHeight = 186;

  explicit TQorChoice(QWidget* parent = nullptr);
  ~TQorChoice() override;

  QLineEdit* ChoiceEdit() const { return choiceEdit_; }
  TQorDBGrid* ChoiceGrid() const { return choiceGrid_; }
  DataSource* DsChoice() const { return dsChoice_.get(); }
  void SetDataSet(DataSet* dataSet);

  // Columns: from the widths list (field name, pixel width) when it is given
  // and not empty, else the default columns.
  void ApplyChoiceGridFieldsSettings(QorXmlNode* settings, const TVariantList* widths);
  // True when the element exists and has a child "Columns" with a child.
  static bool CheckForHaveColumnsSettings(QorXmlNode* settings);
  void SetDefaultFieldsSettings();
  // Adds a column for a present, visible field; width -1 keeps the default.
  void AddColumn(Field* field, int width);
  int CalcFormWidth() const;

  // Sizes, places and shapes the pop-up at the calling edit's rectangle.
  void SetVisualSettings(const TWinRect& rect, int buttonsWidth, bool simpleView);
  const TQorChoiceLayout& Layout() const { return layout_; }

  void SetFilter();
  // Puts the list grid's text filter behind the filter edit: the filter is
  // switched on, its delay becomes RefreshDelay, the edit's text is applied
  // now and on every change, and the list's filter options open the grid's
  // text-filter options dialog.
  void SwitchOnTextFilter();
  void SettingsModified() { settingsChanged_ = true; }
  bool SettingsChanged() const { return settingsChanged_; }

  int RefreshDelay = 0; // milliseconds
  std::function<void(const QString& text)> OnSetFilter;
  // Opens the text-filter options; true when closed with OK.
  std::function<bool(TQorDBGrid&)> OnFilterSettings;
  std::function<void(TReturnProcFlag)> OnClose;
  bool CloseOnDeactivate = true;

  void CloseWith(TReturnProcFlag flag);
  void FormDeactivate();
  void NFilterSettingsClick();

protected:
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ChoiceEditChange();
  bool ChoiceEditKeyDown(int key, Qt::KeyboardModifiers mods);
  void setGridColumns(const std::vector<std::pair<QString, int>>& columns);

  std::unique_ptr<DataSource> dsChoice_;
  QLineEdit* choiceEdit_;
  TQorDBGrid* choiceGrid_;
  QTimer* refreshTimer_ = nullptr;
  TQorChoiceLayout layout_;
  bool settingsChanged_ = false;
  bool closed_ = false;
};
