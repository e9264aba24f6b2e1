#pragma once
// The find panel put next to a data grid: an edit between the buttons
// first / previous (left) and next / last (right) match. It searches the
// grid's selected column, all visible columns or the column titles
// (KindFind) by one of four matching methods and moves the grid to the match.
// The match rule, the search-text preparation and the not-found texts are
// free functions, shared with the older find bar.

#include "FNAnimateU.h"
#include "FNOptionsU.h"
#include "QorDBGrid.h"
#include "StoreForm.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;

enum TFirstNextBtn { fnFirst, fnPrev, fnNext, fnLast };

// How skfFinish reads "ends with": the text's first occurrence ends at the
// candidate's last character (a candidate holding the text earlier as well
// does not match), or simply the candidate ends with the text.
enum class TFinishRule { FirstOccurrenceAtEnd, EndsWith };

// The search text as the edit gives it: trimmed, upper-cased unless case-sensitive.
CORVEX_EXPORT QString FindPrepareText(const QString& editText, bool caseSensitive);
// Whether a cell or title text matches the prepared search text (texts compare as Unicode).
CORVEX_EXPORT bool FindMatches(const QString& candidate, const QString& preparedText, TStringKindFind kind,
                               bool caseSensitive, TFinishRule finish = TFinishRule::FirstOccurrenceAtEnd);
// The not-found message of a place and direction; title is the selected column's title.
CORVEX_EXPORT QString FindNotFoundMessage(TKindFind kind, TFirstNextBtn direction, const QString& title);

// The panel's side of the form-state store (kind soFindFirstNexts): place,
// match rule, case flag and edit text. The panel keeps them under its own
// names (KindFind, StringKindFind, CaseSensitive are its fields), so the
// store's calls reach it through these forwarders.
class CORVEX_EXPORT TFindFirstNextStoreClient : public TStoreFormFindClient {
public:
  bool CaseSensitive() const final { return storedCaseSensitive(); }
  int KindFind() const final { return storedKindFind(); }
  int StringKindFind() const final { return storedStringKindFind(); }

protected:
  virtual bool storedCaseSensitive() const = 0;
  virtual int storedKindFind() const = 0;
  virtual int storedStringKindFind() const = 0;
};

class CORVEX_EXPORT TFindFirstNext : public QFrame, public TFindFirstNextStoreClient {
  Q_OBJECT
public:
  explicit TFindFirstNext(QWidget* parent = nullptr);

  TQorDBGrid* DbGrid() const { return grid_; }
  void SetDbGrid(TQorDBGrid* grid) { grid_ = grid; }
  TKindFind KindFind = kfInCol;
  TStringKindFind StringKindFind = skfContain;
  bool CaseSensitive = false;
  bool ShowOptionsForm = true;
  bool StayOnFocus = false;
  // The four buttons carry the place popup (false detaches it).
  bool ShowPopup() const { return showPopup_; }
  void SetShowPopup(bool value);
  bool FlatButtons() const { return flatButtons_; }
  void SetFlatButtons(bool value);
  bool ShowFindForm() const { return showFindForm_; }
  void SetShowFindForm(bool value);
  TFNAnimate* FindForm() const { return findForm_; }
  std::function<void(TFindFirstNext&)> BeforeStartSearch, AfterEndSearch;
  std::function<void(TFindFirstNext&, int key, Qt::KeyboardModifiers shift)> OnEditKeyDown;

  QToolButton *FindFirstBtn, *FindPrevBtn, *FindNextBtn, *FindLastBtn;
  QLineEdit* Edit;
  // The place popup: radio items N1 "Търсене в колона", N2 "Глобално
  // търсене", N3 "Търсене на поле" (their index is the KindFind they set).
  QMenu* PopupMenu1;
  QAction *N1, *N2, *N3;
  // A popup item sets KindFind to its index and checks itself.
  void NClick(QAction* item);
  // Before the popup shows: the item of the current KindFind is checked.
  void PopupMenuPopup();

  QString GetEditText() const override;
  void SetEditText(const QString& text) override;
  void SetFindOptions(bool caseSensitive, int kindFind, int stringKindFind) override;
  void SetTextToFind(const QString& text);
  // One search in a direction, around the before / after events.
  void FindBtnClick(TFirstNextBtn direction);
  bool FindRec(TFirstNextBtn direction);
  bool FindAll(TFirstNextBtn direction);
  bool FindField(TFirstNextBtn direction);
  bool CompareStr(const QString& candidate) const;
  // The text of a field of the current record as the search sees it.
  QString FindValue(const QString& fieldName) const;
  void UnSuccessMsg(TFirstNextBtn direction);
  void ShowFNOptions();
  bool Cancelled() const { return cancelled_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool storedCaseSensitive() const override { return CaseSensitive; }
  int storedKindFind() const override { return int(KindFind); }
  int storedStringKindFind() const override { return int(StringKindFind); }

private:
  bool tick(); // pending messages while the progress window shows; true when cancelled
  QPointer<TQorDBGrid> grid_;
  QString text_;
  bool cancelled_ = false;
  bool showFindForm_ = false;
  bool showPopup_ = true;
  bool flatButtons_ = true;
  TFNAnimate* findForm_ = nullptr;
};
