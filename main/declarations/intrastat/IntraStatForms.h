#pragma once
// The forms of the Intrastat declarations, one implementation for arrivals
// and dispatches over their description (IntraStatRecord.h):
//
// TIntraStatData: the current-data form of the frame (DeclrKindDataForm.h)
// over the goods rows with ExportNo 0, edited in the grid (no record editor),
// with the check box "Придружително писмо" (the send also fills the
// workbook), the popup "Изпращане на данни" and "Видими полета", and an
// ellipsis button on every text column: the code columns open the picker
// (ChFromNom.h) over their nomenclature, read from the program's folder when
// the form opens (a missing file gives an empty list); the document's kind
// and number do nothing.
//
// The sent-data form of the frame (DeclrExpForm.h) over the header rows:
// one node per sent declaration ("ноември,2024 Основна 4"), the batch
// commands of the frame for header rows, "Изпращане на данни" writing the
// declaration's file again and "Печат на придружително писмо" filling the
// workbook; no reports.
//
// TISHeadData: the dialog "Данни за ИНТРАСТАТ" over the one row of
// ISHeadData; "Запис" saves, "Отказ" or closing leaves the row as it was.
// Delete in the third party's "Вид ИД" clears KindIdentNo3 (no third party).

#include "DeclrExpForm.h"
#include "DeclrKindDataForm.h"
#include "IntraStatRecord.h"
#include "IntraStatSend.h"

#include <QDialog>

#include <memory>
#include <vector>

class MemDataSet;
class QLineEdit;
class TChFromNom;
class TCodeListCombo;

class TIntraStatData : public TDeclrKindData {
  // No Q_OBJECT: the form adds no signals or slots.
public:
  TIntraStatData(const IntraStatDescription& kind, QWidget* parent = nullptr);
  ~TIntraStatData() override;
  const IntraStatDescription& kind;
  // The eight nomenclatures (IntraStatCodeListDefs order).
  std::vector<std::unique_ptr<MemDataSet>> nomenclatures;
  // Test seam of the send's header dialog (empty: exec).
  std::function<bool(TIntraStatHead&)> runHead;
  // The ellipsis of the focused column: the picker of a code column (null
  // for another column).
  TChFromNom* OpenPicker();
};

DeclrKindDataConfig IntraStatDataConfig(const IntraStatDescription& kind);
TIntraStatData* MakeIntraStatData(const IntraStatDescription& kind, QWidget* parent = nullptr);
// The current-data forms of arrivals and dispatches, modal (ShowDeclrKindData).
TDeclrKindData* ShowIntraStatRData();
TDeclrKindData* ShowIntraStatSData();

// The sent-data form with its tree filled and its layout restored, not shown.
std::unique_ptr<TDeclrKindExp> MakeIntraStatExp(const IntraStatDescription& kind, QWidget* parent = nullptr);
void ShowIntraStatRExp();
void ShowIntraStatSExp();

// The identifier kinds of ISHeadData: 0 "0 - БУЛСТАТ", 1 "1 - ЕГН", 2 "2 - ЛНЧ",
// 3 "3 - Служебен номер на НАП".
void FillIntraStatIdentKinds(CodeList& list);
// Saves the one row of ISHeadData (added when the table has none).
void SaveIntraStatHeadData(const QSqlDatabase& db, const IntraStatHeadData& head);

class TISHeadData : public QDialog {
  Q_OBJECT
public:
  explicit TISHeadData(QWidget* parent = nullptr);
  QLineEdit* edIdentNoOp = nullptr;
  TCodeListCombo* cbKindIdentNoOp = nullptr;
  QLineEdit* edNameOp = nullptr;
  QLineEdit* edIdentNo3 = nullptr;
  TCodeListCombo* cbKindIdentNo3 = nullptr;
  QLineEdit* edName3 = nullptr;
  QLineEdit* edPplName = nullptr;
  QLineEdit* edPplTel = nullptr;
  // "Запис": the values into ISHeadData, then the dialog closes.
  void Save();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
void ShowISHeadData();
