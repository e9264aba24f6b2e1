#pragma once
// The blank result of a dataset report: the element ResultBlanka
// (OperationIdx 7; 8 reads the same), which prints the report's work table
// through a print description of the print library, its settings dialog and
// the print step the runner calls.
//
// Element: DisplayName (the caption, "Резултат в бланка" when absent),
// Master ("True"/"False", absent False) and the print description as the
// element's text: escaped text, never child elements.
// Master true: the work table is the print's master data, no named table.
// Master false: the master is a one-row table "memPOMTBL" with one integer
// field "Pom" = 1 and the work table is the named table "Резултат".

#include "wenlo_global.h"

#include <QDialog>
#include <QString>

#include <memory>

class DataSet;
class MemDataSet;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TQorInd;

// The element's settings as a plain value: read and written as XML text.
struct WENLO_EXPORT TBlankResultElement {
  QString DisplayName = QStringLiteral("Резултат в бланка");
  bool Master = false;
  QString Description;

  // A text that is no well-formed XML raises EQorException.
  static TBlankResultElement FromXML(const QString& xml);
  QString ToXML() const;
};

// The one-row master of a blank result printed under a named table.
WENLO_EXPORT std::unique_ptr<MemDataSet> CreateBlankResultMaster();

// Prints the work table through the element's description (additional
// parameters for the blank name). The progress window is hidden meanwhile
// and shown again afterwards, also on an error, when it was on screen.
// Errors reach the caller.
WENLO_EXPORT void PrintBlankResult(const QString& elementXML, DataSet* workSource, DataSet* workParams,
                                   TQorInd* indicator, const QString& blankName);

class WENLO_EXPORT TBlankResultSettings : public QDialog {
  Q_OBJECT
public:
  // source and params: the tables the designer shows (the report editor's
  // copies, kept by the caller).
  TBlankResultSettings(DataSet* source, DataSet* params, QWidget* parent = nullptr);
  ~TBlankResultSettings() override;

  void LoadFromXML(const QString& xml);
  QString SaveToXML() const;
  // The designer's save callback: keeps the text.
  bool DescriptionSaved(const QString& description);
  // "Описание на бланка": opens the designer over the tables.
  void TntBitBtn3Click();

  QLineEdit* EditName;
  QCheckBox* chbMaster;
  QPushButton* TntBitBtn3;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QString Description;

private:
  DataSet* source_;
  DataSet* params_;
};
