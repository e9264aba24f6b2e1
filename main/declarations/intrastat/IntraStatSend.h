#pragma once
// The send of the current Intrastat rows of a kind on the batch frame
// (DeclrBatches.h; the batch lives on a header row):
//   nothing current: "Няма текущи данни за изпращане!" before any dialog;
//   the header dialog TIntraStatHead (period, type, sequence number) preset
//   from the current header 0, else from the latest document date of the
//   current rows, else today, with the type "Основна"; cancelled: nothing;
//   the file choice (ChooseIntraStatFile); cancelled: nothing;
//   under the company database's write lock: N = largest header number + 1,
//   the declaration's lines written to a temporary file (overwrite question,
//   progress), then in one transaction header 0 removed, header N (Status 1)
//   added and every current row stamped N; the file takes its name; commit;
//   the message naming the file written. A refused overwrite, a failed or
//   interrupted write changes nothing.
//   With the workbook asked for, the workbook is filled after the commit; its
//   failure is reported and the declaration stays sent.
//
// The sequence number is the largest PorNomer of the accepted (Status 2)
// declarations of the year, month and type, plus one.

#include "DeclrBatches.h"
#include "IntraStatRecord.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class QSpinBox;

int IntraStatNextPorNomer(const QSqlDatabase& db, const IntraStatKind& kind, int godina, int mesec, int tip);
// The dialog's presets, the sequence number computed.
IntraStatDeclaration IntraStatHeadPresets(const QSqlDatabase& db, const IntraStatKind& kind);

// TIntraStatHead: month "Януари".."Декември", year, type "Основна" /
// "Коригираща", "Поредност"; "Изпращане" (OK) and "Отказ". A change of the
// year, month or type recomputes the sequence number (DataChange).
class TIntraStatHead : public QDialog {
  Q_OBJECT
public:
  TIntraStatHead(const IntraStatKind& kind, const QString& caption, const IntraStatDeclaration& presets,
                 QWidget* parent = nullptr);
  QComboBox* cbMonth = nullptr;
  QSpinBox* edYear = nullptr;
  QComboBox* cbType = nullptr;
  QSpinBox* edPorNomer = nullptr;
  QPushButton* btnSend = nullptr;
  QPushButton* btnCancel = nullptr;
  IntraStatDeclaration values() const;
  void DataChange();

private:
  const IntraStatKind& kind_;
};

struct IntraStatSendSteps {
  // Runs the header dialog; true when closed with "Изпращане". Default: exec.
  std::function<bool(TIntraStatHead&)> runHead;
  bool fillWorkbook = false; // "Придружително писмо"
  AgencyProgress* progress = nullptr;
};

DeclrSendResult SendIntraStat(const IntraStatDescription& kind, const IntraStatSendSteps& steps);
