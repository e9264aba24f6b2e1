#pragma once
// TFlatBtn: a bevelled panel hosting one flat button at (2, 2) that fills it
// less a 2-pixel frame. The button's properties and events pass through; the
// events carry the flat button as sender.
//
// The main program and the updater link the older build (TFlatBtn::Older):
// no toggle groups (GroupIndex, AllowAllUp) and the panel keeps its parent's
// background setting. Everything else is shared.

#include "corvex_global.h"

#include <QFrame>
#include <QIcon>

class QAction;
class QMenu;
class QToolButton;

class CORVEX_EXPORT TFlatBtn : public QFrame {
  Q_OBJECT
public:
  enum Build { Current, Older };
  enum ButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

  explicit TFlatBtn(QWidget* parent = nullptr, Build build = Current);

  Build build() const { return build_; }
  QToolButton* innerButton() const { return button_; }

  QString GetCaption() const;
  void SetCaption(const QString& caption);
  QIcon GetGlyph() const;
  void SetGlyph(const QIcon& glyph);
  int GetNumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int n) { numGlyphs_ = n; }
  ButtonLayout GetLayout() const { return layout_; }
  void SetLayout(ButtonLayout layout);
  int GetMargin() const { return margin_; }
  void SetMargin(int margin);
  int GetSpacing() const { return spacing_; }
  void SetSpacing(int spacing) { spacing_ = spacing; }
  bool GetDown() const;
  void SetDown(bool down);
  // Toggle group among the flat buttons of one parent; 0 = no toggling.
  // The older build has no groups: reads 0 / false, writes are ignored.
  int GetGroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index);
  bool GetAllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool allow);
  bool GetEnabled() const;
  void SetEnabled(bool enabled);
  QAction* GetAction() const;
  void SetAction(QAction* action);
  QMenu* GetPopupMenu() const { return popupMenu_; }
  void SetPopupMenu(QMenu* menu);

  // The click of the panel itself (keyboard or code): the inner click when enabled.
  void Click();
  // The inner button's handlers.
  void ButtonClick();
  void ButtonDblClick();
  // Layout changes counted for tests of the "repaint only on change" rules.
  int layoutChanges() const { return layoutChanges_; }

signals:
  void clicked(TFlatBtn* sender);
  void doubleClicked(TFlatBtn* sender);
  void mouseDown(TFlatBtn* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos);
  void mouseMove(TFlatBtn* sender, Qt::KeyboardModifiers shift, const QPoint& pos);
  void mouseUp(TFlatBtn* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos);

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SetSize();
  void applyToggle();

  Build build_;
  QToolButton* button_;
  QMenu* popupMenu_ = nullptr;
  ButtonLayout layout_ = blGlyphLeft;
  int numGlyphs_ = 1;
  int margin_ = -1;
  int spacing_ = 4;
  int groupIndex_ = 0;
  bool allowAllUp_ = false;
  int layoutChanges_ = 0;
};
