#pragma once
// TQorDBGridPanelEdit: the current row of a TQorDBGrid as a form (Shift+F2
// "Редакция в панел"; Shift+Insert "Добавяне в панел" after the grid's data
// set inserted a row). One caption and one edit per field, three to a row,
// on tab pages: "Активен изглед" (the grid's columns), one page per named
// view of the grid, "Всички полета" (the data set's visible fields). A page
// is built when it is first shown, in a TQorScrollBox. The edits are bound to
// the grid's own data source, so what the user types goes straight into the
// grid's data set. The grid's column choices become drop-down edits: a
// look-up or two-field choice a data-aware choice edit (TQorDBEdit, as is a
// date-time field's edit with the calendar), a join or manual choice a
// TQorEdit that holds the key of the choice's key field and shows the text of
// the column's field; a choice in one such edit is kept as pending key and
// text so that every edit of the same join, also on pages built later, shows
// it until the navigator acts. The navigator and the keys of the edits move
// between rows, each move saving the row. While the grid is read-only the
// same form is a viewer.
//
// The grid makes, places and runs the form (TQorDBGrid::ShowPanelForm) through
// the maker this unit registers, since the edits sit above the grid's layer.

#include "corvex_global.h"

#include "GlobalUVariantList.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QToolButton>

#include <array>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class TQorDBEdit;
class TQorEdit;
class TQorDBGrid;
class TQorScrollBox;
class Field;

// The navigator of the panel: first, prior, next, last, insert, post, cancel.
class CORVEX_EXPORT TQorPanelNavigator : public QWidget {
  Q_OBJECT
public:
  enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
  explicit TQorPanelNavigator(QWidget* parent);
  QToolButton* Button(TNavigateBtn b) const { return buttons_[b]; }
  // The buttons shown (first to last alone for a viewer).
  void SetVisibleButtons(bool editing);
  std::function<void(TNavigateBtn)> OnClick;

private:
  std::array<QToolButton*, 10> buttons_{};
};

class CORVEX_EXPORT TQorDBGridPanelEdit : public QDialog {
  Q_OBJECT
public:
  TQorDBGridPanelEdit(QWidget* owner, TQorDBGrid* grid);
  ~TQorDBGridPanelEdit() override;

  QFrame* TopPanel;
  TQorPanelNavigator* DBNavigator1;
  QPushButton* btnSave;
  QPushButton* btnClose;
  QTabWidget* PageControl1;

  // The page list: "Активен изглед" (tag -1), the views (0, 1, ...), "Всички полета" (-2).
  void CreatePages();
  int PageTag(int page) const;
  // Adds one field at the next place of the current page's scroll box.
  void AddFieldInPage(QWidget* box, Field* field, int width, int& top, int& count);
  void PageControl1Change();
  void SetReadOnlyControls();
  // The join and manual edits of the current page: each takes the key of its
  // key field and the text of its column's field from the current row.
  void LoadQorEditData();
  // Puts the pending keys and texts into the join and manual edits of the
  // current page whose key field has a pending key.
  void ApplyQorEditValues();
  // The panel's handlers of every join and manual edit (a choice, a clear).
  void QorEditAfterChoice(TQorEdit& edit);
  void QorEditAfterClear(TQorEdit& edit);
  // Key field name to chosen key; lines field name=text of the chosen texts.
  const TVariantList& PendingKeys() const { return pendingKeys_; }
  const QStringList& PendingTexts() const { return pendingTexts_; }
  // The scroll box of a page (null until the page was built), its edits and captions.
  TQorScrollBox* PageBox(int page) const;
  QList<TQorDBEdit*> PageEdits(int page) const;
  // The join and manual choice edits of a page.
  QList<TQorEdit*> PageQorEdits(int page) const;
  // Every edit of a page in field order (TQorDBEdit and TQorEdit).
  QList<QWidget*> PageControls(int page) const;
  QList<QLabel*> PageLabels(int page) const;
  void DBNavigator1Click(TQorPanelNavigator::TNavigateBtn button);
  void btnSaveClick();
  void btnCloseClick() { close(); }

  // Closing asks whether a changed row is saved (Cancel keeps the form open).
  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  // Writes the text of every changed edit into its field.
  void commitEdits();
  bool closeQuery();

  // The grid's join and manual choices serving the key field of this edit
  // over its choice data set.
  template <typename Fn> void forJoinChoicesOf(TQorEdit& edit, Fn&& fn);
  QString pendingText(const QString& fieldName) const;
  void setPendingText(const QString& fieldName, const QString& text);
  void removePendingText(const QString& fieldName);

  QPointer<TQorDBGrid> grid_;
  TVariantList pendingKeys_;
  QStringList pendingTexts_;
};
