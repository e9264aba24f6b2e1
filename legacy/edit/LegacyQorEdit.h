#pragma once
// TQorEdit (legacy): an edit box with an optional ellipsis button and an
// optional drop-down button, which opens a borderless pick list (TCompCN)
// under itself over the data set of its DataSource. Typing narrows the list
// by words; Enter or a double click picks the record (PickedChoise), Esc or
// clicking elsewhere closes it without a pick.
//
// The list talks back to the edit through three direct calls made before it
// finishes closing: ListPicked, ListNotPicked and ListRefilter.

#include "CompCN.h"
#include "DataSource.h"

#include <QColor>
#include <QCursor>
#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

class QKeyEvent;
class QMenu;

class DataSet;

namespace Legacy {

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

  // ---- passed to the buttons ----
  QString EllipsisHint() const { return ellipsisHint_; }
  void SetEllipsisHint(const QString& hint);
  bool EllipsisShowHint() const { return ellipsisShowHint_; }
  void SetEllipsisShowHint(bool show);
  QString ComboHint() const { return comboHint_; }
  void SetComboHint(const QString& hint);
  bool ComboShowHint() const { return comboShowHint_; }
  void SetComboShowHint(bool show);
  void SetEllipsisGlyph(const QIcon& glyph) { ellipsis_->setIcon(glyph); }
  void SetComboGlyph(const QIcon& glyph) { combo_->setIcon(glyph); }
  void SetEllipsisCursor(const QCursor& cursor) { ellipsis_->setCursor(cursor); }
  void SetComboCursor(const QCursor& cursor) { combo_->setCursor(cursor); }
  void SetEllipsisPopupMenu(QMenu* menu);
  void SetComboPopupMenu(QMenu* menu);

  // ---- passed to the inner edit ----
  enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
  QString EditHint() const { return editHint_; }
  void SetEditHint(const QString& hint);
  bool EditShowHint() const { return editShowHint_; }
  void SetEditShowHint(bool show);
  QColor EditColor() const;
  void SetEditColor(const QColor& color);
  TEditCharCase EditCharCase() const { return charCase_; }
  void SetEditCharCase(TEditCharCase value);
  bool EditAutoSelect = false; // select the whole text when the edit gets the focus
  int EditHelpContext = 0;
  void SetEditCursor(const QCursor& cursor) { edit_->setCursor(cursor); }
  int EditMaxLength() const { return maxLength_; }
  void SetEditMaxLength(int length);
  void SetEditPopupMenu(QMenu* menu);
  bool TabStop() const { return edit_->focusPolicy() != Qt::NoFocus; }
  void SetTabStop(bool value) { edit_->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus); }
  // The whole control: the inner edit and both buttons together.
  void SetControlEnabled(bool value);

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
  // The buttons' own mouse events: button, modifiers and the position on the button.
  void OnEllipsisDblClick();
  void OnEllipsisMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
  void OnEllipsisMouseMove(Qt::KeyboardModifiers modifiers, QPoint at);
  void OnEllipsisMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
  void OnComboDblClick();
  void OnComboMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
  void OnComboMouseMove(Qt::KeyboardModifiers modifiers, QPoint at);
  void OnComboMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
  void OnEditChange(const QString& text);
  void OnEditKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void OnEditKeyPress(const QString& text);
  void OnEditKeyUp(int key, Qt::KeyboardModifiers modifiers);
  void OnEditClick();
  void OnEditDblClick();
  void OnEditEnter();
  void OnEditExit();
  void OnEditMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
  void OnEditMouseMove(Qt::KeyboardModifiers modifiers, QPoint at);
  void OnEditMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void rename();
  void closed(bool picked);
  bool buttonEvent(QToolButton* button, QEvent* event);
  bool editEvent(QEvent* event);
  bool editKeyPress(QKeyEvent* key);
  void applyHints();
  void applyCharCase();

  QLineEdit* edit_;
  QFrame* ellipsisPanel_;
  QFrame* comboPanel_;
  QToolButton* ellipsis_;
  QToolButton* combo_;
  bool ellipsisVisible_ = false;
  bool comboVisible_ = false;
  QPointer<DataSource> dataSource_;
  QPointer<TCompCN> list_;
  QString ellipsisHint_, comboHint_, editHint_;
  bool ellipsisShowHint_ = false, comboShowHint_ = false, editShowHint_ = false;
  TEditCharCase charCase_ = ecNormal;
  int maxLength_ = 0;
};

} // namespace Legacy
