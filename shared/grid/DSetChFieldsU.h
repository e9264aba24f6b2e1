#pragma once
// TDSetChFields "Избор на полета": a plain multi-select list of fields that
// callers fill and read (ListViewCh), with "Добавяне" (OK, enabled while an
// item is selected) and "Отказ", a hidden kind choice (pnlKind, cbKind) that
// callers may show, and the popup "Търсене" (Ctrl+F), "Търси следващ" (F3),
// "Избери всички" (Ctrl+A). A double click on a selected item or Ctrl+Enter
// closes with OK, Esc cancels; showing selects the first item.
//
// ChoicePrinter: the printer chooser built on it. The printers come from a
// provider (by default the installed printers in the platform's order and
// the default one), so tests never see the machine's printers.

#include "corvex_global.h"

#include <QDialog>

#include <functional>

class DataSet;
class Field;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;
class TQorListView;

class CORVEX_EXPORT TDSetChFields : public QDialog {
  Q_OBJECT
public:
  explicit TDSetChFields(QWidget* parent = nullptr);
  TQorListView* ListViewCh;
  QWidget* pnlKind;
  QLabel* lblKind;
  QComboBox* cbKind;
  QPushButton *btnAdd, *btnCancel;
  QMenu* PopupMenu1;
  QAction *NFind, *NFindNext, *NSelectAll;
  void PopupMenu1Popup();

protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void refreshAdd();
};

// One field of dataSet chosen in TDSetChFields, listed by display label:
// its name on the confirming button with an item selected, else empty.
// caption and buttonText replace the dialog's own when not empty; listed,
// when given, keeps only the fields it accepts.
CORVEX_EXPORT QString ChooseDataSetField(QWidget* parent, DataSet* dataSet, const QString& caption = QString(),
                                         const QString& buttonText = QString(),
                                         const std::function<bool(const Field& field)>& listed = {});

// The installed printers' names in the platform's order and the index of the current one (-1 none).
using TPrinterListProvider = std::function<QStringList(int& currentIndex)>;
// Replaces the provider; an empty one restores the machine's. Returns the previous one.
CORVEX_EXPORT TPrinterListProvider SetPrinterListProvider(TPrinterListProvider provider);
// The printer chooser "Избор на принтер": true and the chosen entry's index on
// "Избор" with an entry selected; false otherwise.
CORVEX_EXPORT bool ChoicePrinter(int& printerIndex);
