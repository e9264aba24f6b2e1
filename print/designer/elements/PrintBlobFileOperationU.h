#pragma once
// TPrintBlobFileOperation "Операция с поле(blob)/файл": the dialog of a
// BlobFileOperation element (write a blob field of the master data to a
// file, show, print or open it, or copy, delete or move a file, with
// confirmations, messages and an outside command). Which options apply
// follows the source type and the operation (the rules are
// TBlobFileOperationElement's); every value is written, also a disabled one.

#include "ElementDialog.h"
#include "LayoutElements.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class LUMENO_EXPORT TPrintBlobFileOperation : public TElementDialog {
  Q_OBJECT
public:
  explicit TPrintBlobFileOperation(TDesignerContext& designer);

  QLineEdit *EditName, *EditSource, *EditDest, *EditCopies;
  QLineEdit *EditMessageOnSuccess, *EditAskOnExecute, *EditExecuteExtCommand;
  QComboBox *cbSourceType, *cbOperation, *cbPrintKind;
  QLabel *lblSource, *lblDest, *lblMessageOnSuccess, *lblAskOnExecute, *lblExecuteExtCommand;
  QToolButton *btnOpenSource, *btnChoiceField, *btnOpenDest;
  QCheckBox *chbFixedPath, *chbMessageOnSuccess, *chbWarnOnExistingFile, *chbDontShowError, *chbAskOnExecute,
      *chbExecuteExtCommand;
  QPushButton *btnAdd, *btnCancel;
  // The codes menu of the file source (shown for a file only).
  QMenu* SourceMenu;

  QString ElementXML;
  TBlobFileOperationElement State() const;
  // Name, copies, kind, the source type (with its change), the source, the
  // operation (with its change), the destination and the options.
  void SetState(const TBlobFileOperationElement& state);
  // Raises for a text that is not XML; another root changes nothing.
  void LoadFromXML(const QString& text);
  QString SaveToXML();

  // The save dialog of both browse buttons (replaceable in tests): an empty
  // name cancels.
  std::function<QString(QWidget* parent, const QString& current)> AskFileName;

  // Runs only when the source type differs from the last one: clears the
  // source, swaps its button and menu and refills the operations.
  void SourceTypeChange();
  void OperationChange();
  void DependentTexts();
  // The blob fields (not memo) of the master data, by display label.
  void ChooseField();
  void BrowseSource();
  void BrowseDest();

private:
  int lastSourceType_ = -1;
  QString categories_;
};
