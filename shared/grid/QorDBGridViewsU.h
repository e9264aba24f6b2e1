#pragma once
// TQorDBGridViews "Изгледи": the named views of one grid. From it the user
// saves the grid's look as a new view or over a chosen one, renames and
// deletes views, writes chosen views to a file and reads views from a file;
// OK (Избор) makes the grid take the chosen view's look. The dialog changes
// the grid's views document at once; Cancel only means that no view is applied.

#include "QorDBGrid.h"

#include <QDialog>

class QPushButton;
class QTreeWidgetItem;
class TQorListView;
class TStoreForm;

class CORVEX_EXPORT TQorDBGridViews : public QDialog {
  Q_OBJECT
public:
  TQorDBGridViews(QWidget* owner, TQorDBGrid* grid);

  void LoadListView();
  // Base when no view of the grid has it, else Base, a blank and 2, 3, ...
  QString PrepareNewCaption(const QString& base) const;
  // The file entries' handlers: the text to write (the file name proposed may change).
  QString SaveToFile(QString& fileName);
  void LoadFromFile(const QString& text, const QString& name, bool replace);

  void NNewClick();
  void NOverClick();
  void NDeleteClick();
  void NFindClick();
  void NFindNextClick();
  void PopupMenu1Popup();
  // Ends a caption edit of item: a caption another view has is refused and the old one comes back.
  void CaptionEdited(QTreeWidgetItem* item);
  // The chosen view's caption (after OK).
  QString SelectedCaption() const;
  QorXmlNode* ItemView(const QTreeWidgetItem* item) const;

  TQorListView* lvGridViews;
  QPushButton* btnChoice;
  QPushButton* btnCancel;
  QMenu* PopupMenu1;
  QAction *NNew, *NOver, *NDelete, *NFind, *NFindNext;
  TStoreForm* StoreForm1;

protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void done(int r) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void startEditing(QTreeWidgetItem* item);
  QTreeWidgetItem* selectedItem() const;
  QTreeWidgetItem* addItem(const QString& caption, QorXmlNode* view);
  TQorDBGrid* grid_;
  bool loaded_ = false;
};
