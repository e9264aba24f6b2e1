#pragma once
// TImport ("Поглъщане на данни"): the modal form of the company's import
// definitions. A navigator over the Import table (it deletes without a
// question of its own), "Поглъщане", "Редактор", "..." (the file of the
// current definition) and "Изход"; the legacy grid with the name, the file,
// the kind and the code page (the two look-up columns edited with the
// code-list combo: a stored value the list lacks is shown and kept); the
// find bar and the record status bar. The layout is kept per operator under
// "Dravo_SF".
//
// "Поглъщане" imports the current definition's file (ImportDefinitions.h);
// when the import counts as done the form closes and ShowImport opens the
// kind's current-data form. "Редактор" opens the file in the editor window
// (ImportEditor.h), which stays open beside the form.
//
// Test seam: chooseFile (initial path, filter index 1-3) -> the chosen path.

#include "ImportDefinitions.h"
#include "SqlDataSet.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QPushButton;
class QToolButton;
class TDeclrNavigator;
class TRE;
class TUStatusBarSec;
namespace Legacy {
class TFindFirstNextAdv;
class TQorDBGrid;
class TStoreForm;
} // namespace Legacy

class TImport : public QDialog {
  Q_OBJECT
public:
  explicit TImport(QWidget* parent = nullptr);
  ~TImport() override;

  ImportLists lists;
  SqlDataSet tblImport;
  Legacy::TQorDBGrid* DBGrid1 = nullptr;
  TDeclrNavigator* DBNavigator1 = nullptr;
  QPushButton* btnImport = nullptr;
  QPushButton* btnEditor = nullptr;
  QToolButton* btnFile = nullptr;
  QPushButton* btnExit = nullptr;
  Legacy::TFindFirstNextAdv* FindFirstNextAdv1 = nullptr;
  TUStatusBarSec* UStatusBarSec1 = nullptr;
  Legacy::TStoreForm* StoreForm1 = nullptr;

  std::function<QString(const QString& initial, int filterIndex)> chooseFile;

  // "Поглъщане" for the current definition as the grid shows it (its row
  // posted first); true when the import counts as done.
  bool Import();
  // "Редактор" for the current definition.
  void OpenEditor();
  // The ellipsis of the file column: the chosen path into FileName.
  void ChooseFileName();
  // The kind imported by a successful "Поглъщане" (0 when none).
  int importedKind() const { return importedKind_; }

  // The editor window of the definitions form (null when none is open).
  static QPointer<TRE>& editor();

protected:
  // Leaving the grid posts or cancels the pending edit of the current row.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Posts the row the grid shows (a text in its cell editor included); false
  // when nothing is to run for it: refused, or a new row left empty.
  bool PostShownRow();
  int importedKind_ = 0;
};

// Opens the form modally with its layout for the logged-in operator; after a
// successful import opens the kind's current-data form. The editor window
// still open is freed when the form ends.
void ShowImport();
