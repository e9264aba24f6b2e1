#pragma once
// The Intrastat declaration file: arrivals and dispatches are one writer over
// a kind description (the tables, the key columns of a declaration line, the
// letter of the declaration code, the workbook template).
//
// A declaration's lines are its rows grouped by the key columns (every key
// column but the document's date, kind and number) with the four quantities
// summed, in the order of the key columns. The file (Windows-1251, CR LF
// after every line, fields separated by one TAB, no quoting) holds the header
// line of 12 fields (the operator's identifier and kind, the third party's
// identifier and kind or two empty fields, year, month, declaration code,
// number of lines, the sums of Stoinost and StatStoinost, the person's name
// and phone) and one line per declaration line (its number from 1, then the
// key columns and the four quantities). The file is written on the agency
// file frame (AgencyFileWriter.h) to a temporary file and takes its name only
// when complete, so no file carries a count of lines it does not hold.
//
// The writer refuses a TAB or a line break inside a value (it would split
// the line) with the frame's refusal.

#include "AgencyFileWriter.h"

#include <QChar>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct IntraStatKind {
  QChar letter;              // 'R' arrivals, 'S' dispatches
  QString rowsTable;         // "IntraStatR"
  QString headerTable;       // "IntraStatRExp"
  QStringList keyColumns;    // the key columns of a line, in file order
  QString templateFile;      // "IntraStatR.xlsx"
  QString title;             // "Пристигания"
};

const IntraStatKind& IntraStatArrivals();
const IntraStatKind& IntraStatDispatches();

// The quantities of a line, after the key columns.
inline const QStringList& IntraStatQuantityColumns()
{
  static const QStringList columns{QStringLiteral("Neto"), QStringLiteral("KolDopM"), QStringLiteral("Stoinost"),
                                   QStringLiteral("StatStoinost")};
  return columns;
}

// The arguments of a declaration: year, month, sequence number and type
// (0 main, 1 correcting).
struct IntraStatDeclaration {
  int godina = 0;
  int mesec = 0;
  int porNomer = 0;
  int tip = 0;
};

// The single row of ISHeadData (empty values when the table has none).
struct IntraStatHeadData {
  QString identNoOp;
  QVariant kindIdentNoOp;
  QString nameOp;
  QString identNo3;
  QVariant kindIdentNo3; // null: no third party
  QString name3;
  QString pplName;
  QString pplTel;
  bool hasThirdParty() const { return !kindIdentNo3.isNull(); }
};
IntraStatHeadData ReadIntraStatHeadData(const QSqlDatabase& db);

// PorNomer, then "O" (main) or "K" (correcting; nothing for another type), then the letter.
QString IntraStatDeclarationCode(const IntraStatDeclaration& declaration, QChar letter);
// IdentNoOp "_" year "_" month "_" code ".txt" (month without a leading zero).
QString IntraStatProposedName(const QString& identNoOp, const IntraStatDeclaration& declaration, QChar letter);

// The lines of a batch (ExportNo 0: the current rows): each the key columns
// then the four summed quantities.
using IntraStatLine = QVariantList;
QList<IntraStatLine> IntraStatLines(const QSqlDatabase& db, const IntraStatKind& kind, int exportNo);

struct IntraStatTotals {
  qint64 stoinost = 0;
  qint64 statStoinost = 0;
};
IntraStatTotals IntraStatSums(const IntraStatKind& kind, const QList<IntraStatLine>& lines);

// The header line and a line of the file, as text (before the code page).
QString IntraStatHeaderText(const IntraStatHeadData& head, const IntraStatDeclaration& declaration,
                            const IntraStatKind& kind, const QList<IntraStatLine>& lines);
QString IntraStatLineText(int number, const IntraStatLine& line);

// The save dialog: "Текстов файл (*.txt)", the folder and the proposed name;
// true with the chosen full name. Quiet processing takes the proposed name
// in the folder. Test seam: SetIntraStatFileChooser replaces the dialog.
using IntraStatFileChooser = std::function<bool(const QString& folder, const QString& proposed, QString& chosen)>;
void SetIntraStatFileChooser(IntraStatFileChooser chooser);
bool ChooseIntraStatFile(const IntraStatDeclaration& declaration, QChar letter, QString& fileName);

// The file of the batch's lines (ExportNo 0: the current rows) under FileName,
// into a temporary file of its folder (frame steps 1 to 8): the folder is
// created when missing ("Няма достъп до "<folder>"!" and Stopped when it
// cannot be), an existing file asks the overwrite question. Rows: the lines.
AgencyPreparedFile PrepareIntraStatFile(const QSqlDatabase& db, const IntraStatKind& kind,
                                        const IntraStatDeclaration& declaration, int exportNo, const QString& fileName,
                                        AgencyProgress* progress = nullptr);

// The file of a sent declaration again, with the values of its header row:
// the file choice, the write, the message naming the file. Stopped when the
// choice is cancelled or the overwrite refused.
AgencyWriteResult WriteIntraStatFile(const IntraStatKind& kind, int exportNo, AgencyProgress* progress = nullptr);

// The values of a header row (false when there is none).
bool ReadIntraStatDeclaration(const QSqlDatabase& db, const IntraStatKind& kind, int headerNo,
                              IntraStatDeclaration& declaration);
