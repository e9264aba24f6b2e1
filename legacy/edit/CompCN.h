#pragma once
// TCompCN: the borderless pick-list window of the legacy composite edit.
//
// One read-only legacy grid over the edit's data set, filtered by the words
// of the search text (the edit's inner edit, or a temporary edit when the
// edit has ChoiseNew). While it is open it replaces the data set's record
// filter and gives it back, with filtering off, when it closes. It frees
// itself after closing.

#include <QPointer>
#include <QWidget>

#include <functional>

class DataSet;
class QLineEdit;

namespace Legacy {

class TQorDBGrid;
class TQorEdit;

class TCompCN : public QWidget {
  Q_OBJECT
public:
  enum Result { Picked = 1, NotPicked = 2 };
  TCompCN(TQorEdit* edit, DataSet* dataSet, QLineEdit* searchControl);
  ~TCompCN() override;

  TQorDBGrid* Grid() const { return grid_; }
  QLineEdit* SearchControl() const { return search_; }
  QString SavedText() const { return savedText_; }
  bool SavedReadOnly() const { return savedReadOnly_; }
  int ModalResultValue() const { return result_; }

  // Places the window under (or above) the edit's screen rectangle.
  void Place(const QRect& editScreenRect, const QRect& desktop);
  // Picks the current record (Enter) or closes without a pick on an empty list.
  void PickCurrent();
  void CloseWithoutPick();
  // The list's word filter for the data set's current record.
  bool Accepts() const;
  void Refilter();

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void finish(Result result);

  QPointer<TQorEdit> edit_;
  DataSet* ds_;
  TQorDBGrid* grid_;
  QLineEdit* search_;
  QString savedText_;
  bool savedReadOnly_ = false;
  int result_ = NotPicked;
  std::function<bool(DataSet&)> ownFilter_;
  bool filterInstalled_ = false;
  bool closing_ = false;
  bool wasActive_ = false;
};

} // namespace Legacy
