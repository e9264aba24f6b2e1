#pragma once
// TPrintTabFrame: the editing frame of one tab of the tabulated-text dialog:
// positions in mm and in editor characters, alignment, text transformation
// and the values (memValues, one visible column "Стойности"). A value may
// carry a font of its own, chosen with the frame's "Избор на шрифт" for the
// current row or for every marked row; "Шрифт по подразбиране" gives the
// rows the element's general font again. The grid's menu inserts codes and
// calls into the current value (InsertText).

#include "TabsElement.h"

#include <QWidget>

#include <memory>

class DataSource;
class MemDataSet;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QSpinBox;
class TElementFontDialog;
class TPrintTabTextAtr;
class TQorDBGrid;
class TQorTranslatePanel;

class LUMENO_EXPORT TPrintTabFrame : public QWidget {
  Q_OBJECT
public:
  explicit TPrintTabFrame(TPrintTabTextAtr* owner);
  ~TPrintTabFrame() override;

  QSpinBox *sePos, *seWidth, *sePosEditor, *seWidthEditor;
  QComboBox *cbAlign, *cbTextTransformType;
  std::unique_ptr<MemDataSet> memValues;
  TQorDBGrid* grid;
  QPushButton* btnFont;
  TElementFontDialog* FontDialog;
  TQorTranslatePanel* pnlTranslate;
  QMenu* PopupMenu;
  QAction* NDefaultFont;

  // The tab's values (a row being edited is posted first).
  TTabData Data();
  void SetData(const TTabData& data);

  // Shows the current row's font on the font button (the general font when
  // the row has none of its own).
  void memValuesAfterScroll();
  void btnFontClick();
  // Gives the rows (the marked ones when more than one is marked, else the
  // current one) font and color.
  void ApplyFontToRows(const QFont& font, TColor color);
  // "Шрифт по подразбиране": asks when a row has a font of its own.
  void DefaultFontClick();
  // Puts text into the current value (see InsertTextAtCaret).
  void InsertText(const QString& text);
  // The readable codes of all values joined with CR LF.
  QString TranslatedText();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  // The rows a font command works on, as bookmarks.
  QList<class Bookmark> affectedRows() const;
  TPrintTabTextAtr* owner_;
  std::unique_ptr<DataSource> source_;
};
