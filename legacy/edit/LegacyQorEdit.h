#pragma once
// TQorEdit (legacy): an edit box with an optional ellipsis button and an
// optional drop-down button, which opens a borderless pick list (TCompCN)
// under itself over the data set of its DataSource. Typing narrows the list
// by words; Enter or a double click picks the record (PickedChoise), Esc or
// clicking elsewhere closes it without a pick.
//
// The list talks back to the edit through three direct calls made before it
// finishes closing: ListPicked, ListNotPicked and ListRefilter.

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

class DataSet;
class DataSource;

namespace Legacy {

class TCompCN;

class TQorEdit : public QFrame {
  Q_OBJECT
public:
  explicit TQorEdit(QWidget* parent = nullptr);
  ~TQorEdit() override;

  QLineEdit* InnerEdit() const { return edit_; }
  QToolButton* EllipsisButton() const { return ellipsis_; }
  QToolButton* ComboButton() const { return combo_; }
  QFrame* EllipsisPanel() const { return ellipsisPanel_; }
  QFrame* ComboPanel() const { return comboPanel_; }

  bool EllipsisVisible() const { return ellipsisVisible_; }
  void SetEllipsisVisible(bool value);
  bool ComboVisible() const { return comboVisible_; }
  void SetComboVisible(bool value);
  QString Text() const { return edit_->text(); }
  void SetText(const QString& text);
  bool ReadOnly() const { return edit_->isReadOnly(); }
  void SetReadOnly(bool value) { edit_->setReadOnly(value); }
  void SetEditFont(const QFont& font);

  DataSource* GetDataSource() const { return dataSource_; }
  void SetDataSource(DataSource* source) { dataSource_ = source; }
  bool ShowGridOnKeyDown = false;
  bool ChoiseNew = false;

  // The open pick list, null when none.
  TCompCN* List() const { return list_; }
  // Opens the pick list (no-op while one is open or without a data set).
  void OpenList(const QString& typed);
  // Called by the list.
  void ListPicked();
  void ListNotPicked();
  void ListRefilter();

signals:
  void OnChoise(TQorEdit* sender, DataSet* dataSet);
  void OnNeedToFilter();
  void BeforeShowGrid(TQorEdit* sender);
  void AfterHideGrid(TQorEdit* sender);
  void OnEllipsisClick();
  void OnComboClick();
  void OnEditChange(const QString& text);
  void OnEditKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void OnEditKeyPress(const QString& text);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void rename();
  void closed(bool picked);

  QLineEdit* edit_;
  QFrame* ellipsisPanel_;
  QFrame* comboPanel_;
  QToolButton* ellipsis_;
  QToolButton* combo_;
  bool ellipsisVisible_ = false;
  bool comboVisible_ = false;
  QPointer<DataSource> dataSource_;
  QPointer<TCompCN> list_;
};

} // namespace Legacy
