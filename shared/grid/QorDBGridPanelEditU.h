#pragma once
// TQorDBGridPanelEdit: the current row of a TQorDBGrid as a form (Shift+F2
// "Редакция в панел"; Shift+Insert "Добавяне в панел" after the grid's data
// set inserted a row). One caption and one edit per field, three to a row,
// on tab pages: "Активен изглед" (the grid's columns), one page per named
// view of the grid, "Всички полета" (the data set's visible fields). A page
// is built when it is first shown. The edits are bound to the grid's own data
// source, so what the user types goes straight into the grid's data set; the
// navigator and the keys of the edits move between rows, each move saving the
// row. While the grid is read-only the same form is a viewer.

#include "DataFieldLink.h"
#include "corvex_global.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <array>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class TQorDBGrid;
class Field;

// A data-aware single-line edit of the panel: shows the field's edit text and
// writes the typed text back when it is committed (leaving the edit, a
// navigator action, saving).
class CORVEX_EXPORT TQorPanelDBEdit : public QLineEdit {
  Q_OBJECT
public:
  TQorPanelDBEdit(DataSource* source, const QString& fieldName, QWidget* parent);
  QString DataField() const { return link_.fieldName(); }
  Field* GetField() const { return link_.field(); }
  // Writes the text when the user changed it; conversion errors propagate.
  void Commit();
  void Reload();

private:
  DataFieldLink link_;
  bool dirty_ = false;
};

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
  // The edits of a page (after it was built).
  QList<TQorPanelDBEdit*> PageEdits(int page) const;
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
  // Commits the edit in use (so that its text reaches the field).
  void commitEdits();
  bool closeQuery();
  QWidget* pageBox(int page) const;

  QPointer<TQorDBGrid> grid_;
};
