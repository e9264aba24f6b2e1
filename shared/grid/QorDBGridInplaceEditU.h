#pragma once
// TQorDBGridInplaceEdit: the grid's own in-place editor. It edits every
// cell through the field's text and can show two buttons inside its right
// edge: a drop-down button (the column's choice, its date-time choice, or the
// calendar of a date field) and a push button (the choice's own action).
// What the buttons do and whether a key or a paste goes to a column choice
// is asked through the grid's StateHooks, which the column-choice feature
// fills (it sits above the grid's layer). Typing in a browsed row follows
// the grid's AllowKeyPress; a paste of several lines into a plain cell offers
// to join them with spaces.

#include "QorButtonEditU.h"
#include "QorDBGrid.h"

#include <QPointer>

class CORVEX_EXPORT TQorDBGridInplaceEdit : public TQorButtonEdit {
  Q_OBJECT
public:
  TQorDBGridInplaceEdit(TQorDBGrid* grid, QWidget* parent);
  TQorDBGrid* Grid() const { return grid_; }

  // Decides the buttons for the current column (run before every paint).
  void SetViewButtonFlags();
  // The text the editor was given (a write happens only when it changed).
  QString InitialText;

  // The editor's paste (keys and its menu).
  void PasteFromClipboard();

protected:
  void UpdateButtons() override { SetViewButtonFlags(); }
  void DropDownClick() override;
  void PushClick() override;
  void ButtonReleased(Qt::KeyboardModifiers mods) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

private:
  QPointer<TQorDBGrid> grid_;
};

// Runs the installer set by TQorDBGrid::SetChoicesInstaller on a new grid.
void RunQorDBGridChoicesInstaller(TQorDBGrid& grid);
