#pragma once
// The find bar of the legacy list forms: an edit for the search text between
// first/previous buttons on the left and next/last buttons on the right. It
// searches the grid's current column, all visible columns or the column titles
// (KindFind) by one of four matching methods, optionally case-sensitively,
// and moves the grid to the match. A popup menu on the buttons switches the
// place of search; Enter in the edit looks for the next match, F12 opens the
// options dialog.
//
// The bar does not own its grid; DbGrid is cleared when the grid goes away.
// The grid is reached through IFindTarget (the legacy data grid implements it).

#include "FNOptionsU.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

class QMenu;
class QAction;
class TFNAnimate;

namespace Legacy {

// What the find bar needs of a grid. Records are numbered from 1, columns
// are the grid's columns from 0 in grid order.
class IFindTarget {
public:
  virtual ~IFindTarget() = default;
  // Records of the data set; 0 when it is missing, closed or empty.
  virtual int FindRecordCount() const = 0;
  virtual int FindRecNo() const = 0;
  virtual void FindGoTo(int recNo) = 0;
  virtual int FindColumnCount() const = 0;
  virtual bool FindColumnVisible(int column) const = 0;
  virtual QString FindColumnTitle(int column) const = 0;
  // The column's field text in the current record, as the search sees it.
  virtual QString FindCellText(int column) const = 0;
  virtual int FindSelectedColumn() const = 0;
  virtual void FindSelectColumn(int column) = 0;
  // Around a walk over the records: data controls disabled, then enabled.
  virtual void FindBeginWalk() = 0;
  virtual void FindEndWalk() = 0;
  virtual void FindFocus() = 0;
};

// Bit set of TKindFind values (bit 1 << value).
using TKindFindSet = unsigned;
inline constexpr TKindFindSet AllKindFind = (1u << kfInCol) | (1u << kfAll) | (1u << kfField);

// Search directions: the index of the button that starts them.
enum TFindDirection { fdFirst = 0, fdPrev = 1, fdNext = 2, fdLast = 3 };

class TFirstNextSpeedBtn : public QToolButton {
  Q_OBJECT
public:
  TFirstNextSpeedBtn(int index, QWidget* parent);
  int Index() const { return index_; }

private:
  int index_;
};

class TFirstNextEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TFirstNextEdit(QWidget* parent);
signals:
  void optionsRequested();
  // Enter: the next match from the current record.
  void searchRequested();

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class TFindFirstNextAdv : public QFrame {
  Q_OBJECT
public:
  explicit TFindFirstNextAdv(QWidget* parent = nullptr);
  ~TFindFirstNextAdv() override;

  // The grid searched: a widget implementing IFindTarget (others are refused).
  QWidget* DbGrid() const { return grid_; }
  void SetDbGrid(QWidget* grid);

  bool FlatButtons() const { return flatButtons_; }
  void SetFlatButtons(bool value);
  TKindFind KindFind() const { return options_.KindFind; }
  void SetKindFind(TKindFind value) { options_.KindFind = value; }
  TKindFindSet PopupMenuVisible() const { return popupMenuVisible_; }
  void SetPopupMenuVisible(TKindFindSet value) { popupMenuVisible_ = value; }
  TStringKindFind StringKindFind() const { return options_.StringKindFind; }
  void SetStringKindFind(TStringKindFind value) { options_.StringKindFind = value; }
  bool CaseSensitive() const { return options_.CaseSensitive; }
  void SetCaseSensitive(bool value) { options_.CaseSensitive = value; }
  bool ShowFindForm() const { return showFindForm_; }
  // Switching it on creates the progress window, owned by the bar.
  void SetShowFindForm(bool value);
  bool ShowOptionsForm() const { return showOptionsForm_; }
  void SetShowOptionsForm(bool value) { showOptionsForm_ = value; }
  void SetEditColor(const QColor& color);
  void SetEditFont(const QFont& font);
  // The four button glyphs, copied on assignment (index 0..3).
  void SetButtonGlyph(int index, const QPixmap& glyph);

  TFirstNextSpeedBtn* Button(int index) const { return buttons_[index]; }
  TFirstNextEdit* Edit() const { return edit_; }
  QMenu* Popup() const { return popup_; }
  TFNAnimate* FindForm() const { return findForm_; }
  bool Cancelled() const { return cancelled_; }

  // Runs the search of the current KindFind in the direction.
  void Search(TFindDirection direction);
  // The options dialog; on "Запис" the choice is taken over.
  void ShowOptions();

  // Whether a field or title text matches the prepared search text.
  static bool Matches(const QString& value, const QString& preparedText, TStringKindFind kind, bool caseSensitive);
  // The search text as the edit gives it: trimmed, upper-cased unless case-sensitive.
  static QString PrepareText(const QString& editText, bool caseSensitive);
  // The not-found message for the place, direction and title of the selected column.
  static QString NotFoundMessage(TKindFind kind, TFindDirection direction, const QString& title);

signals:
  void BeforeStartSearch();
  void AfterEndSearch();

protected:
  void resizeEvent(QResizeEvent* event) override;
  // The four buttons and a find text that shows a word: a layout beside
  // other controls keeps at least this much.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

private:
  void layoutParts();
  IFindTarget* target() const;
  void showFindForm();
  void hideFindForm();
  void processPending();
  bool matches(const QString& value) const;
  void notFound(TFindDirection direction);
  void searchInColumn(TFindDirection direction);
  void searchAll(TFindDirection direction);
  void searchTitles(TFindDirection direction);

  QPointer<QWidget> grid_;
  TFirstNextSpeedBtn* buttons_[4];
  TFirstNextEdit* edit_;
  QMenu* popup_;
  QAction* kindActions_[3];
  TFNAnimate* findForm_ = nullptr;
  TFindOptions options_;
  TKindFindSet popupMenuVisible_ = AllKindFind;
  bool flatButtons_ = true;
  bool showFindForm_ = false;
  bool showOptionsForm_ = true;
  bool cancelled_ = false;
  QString text_;
};

} // namespace Legacy
