#pragma once
// TPrintTabTextAtr "Табулиран текст": the dialog of a Tabs element. The
// tabs are the items of "Списък табове" ("Таб " + number in list order),
// each holding its TPrintTabFrame; the selected tab's frame is shown. The
// list's menu adds ("Нов") and deletes ("Изтриване", Del: with at least one
// tab selected and two tabs listed) tabs; dragging reorders them (a drop on
// one of the dragged tabs changes nothing). SaveToXML builds the element
// anew on every call.

#include "ElementDialog.h"
#include "TabsElement.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class TElementFontDialog;
class TPrintTabFrame;

class LUMENO_EXPORT TPrintTabTextAtr : public TElementDialog {
  Q_OBJECT
public:
  explicit TPrintTabTextAtr(TDesignerContext& designer);

  QLineEdit *editName, *editShowInCopies, *editLineHeight;
  QComboBox* cbPrintKind;
  QCheckBox* chbUserLineHeight;
  QPushButton *btnFont, *btnAdd, *btnCancel;
  TElementFontDialog* FontDialog;
  QListWidget* lbTabs;
  QStackedWidget* pnlFrames;
  QMenu* PopupMenu;
  QAction *N1, *NDelete;

  void LoadFromXML(const QString& text);
  QString SaveToXML();

  TTabsElement State();
  // The element's values; the tabs replace the listed ones.
  void SetState(const TTabsElement& state);

  // The general font.
  QFont GeneralFont() const { return font_; }
  TColor GeneralFontColor() const { return fontColor_; }
  void SetGeneralFont(const QFont& font, TColor color);
  void btnFontClick();

  // "Нов": a tab after the last one, selected.
  TPrintTabFrame* N1Click();
  // "Изтриване": the selected tabs.
  void DeleteClick();
  void RenumberTabs();
  // Moves the selected tabs in their order to just before the tab at
  // beforeRow (to the end for -1).
  void MoveSelectedTabs(int beforeRow);
  int TabCount() const;
  TPrintTabFrame* TabFrame(int row) const;

private:
  void tabsSelectionChanged();
  TTabData newTab();
  QFont font_ = QFont(QStringLiteral("Courier New"), 10);
  TColor fontColor_ = clBlack;
};
