/*
 * Sends the current rows of the Compens table as numbered batches and looks after the batches
 * already sent. A row is current while its ExportNo is 0; sending gives it the number of a header
 * row in CompensExp. For send types 1 and 2 SendCompens converts the rows, prepares a pair of
 * files, then registers the batch and installs the files under one write lock, with a journal
 * beside them. Type 3 goes through a list and is registered afterwards. The remaining functions
 * return, copy, delete, rewrite or print batches from the same two tables.
 */
#include "CompensBatches.h"

#include "BenefitBindings.h"
#include "BenefitFiles.h"
#include "CompensRecord.h"
#include "DataModules.h"
#include "GlobalUFiles.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "ImportClear.h"
#include "QorException.h"
#include "SqlDataSet.h"
#include "SqlErrors.h"
#include "SqlHelpers.h"

#include <QDir>
#include <QSet>
#include <QSqlQuery>

#include <optional>

namespace Internal::CompensBatchesImpl {

int integer(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? 0 : f->asInteger();
}

QString text(const DataSet& row, const char* name)
{
  const Field* f = row.fieldByName(QLatin1String(name));
  return f->isNull() ? QString() : f->asString();
}

// The kind slot of a KindDoc; -1 for a kind that is counted nowhere.
int slotOf(const Field* kindDoc)
{
  if (kindDoc->isNull()) {
    return -1;
  }
  // KindDoc 4 and 5 have no slot, so 6 and 7 move down to slots 4 and 5. The six slots, 0 to 5,
  // are what the 24 counters of CountCompensBatch are laid out for.
  switch (kindDoc->asInteger()) {
  case 0: return 0;
  case 1: return 1;
  case 2: return 2;
  case 3: return 3;
  case 6: return 4;
  case 7: return 5;
  default: return -1;
  }
}

// Takes the keys from the opened data set and not from the table, so a registration covers just
// the rows that were read for the files, at most 50. The cursor is left at the end.
QList<int> idsOf(DataSet& batch)
{
  QList<int> ids;
  for (batch.first(); !batch.eof(); batch.next()) {
    ids << integer(batch, "Compens");
  }
  return ids;
}

void notSent(const QString& reason)
{
  MessageDlgQor(QStringLiteral("Данните не са изпратени!") + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason),
                mtError, mbOK, 0, mrOk);
}

// A header text the POPP line cannot carry: its message, before any file or row changes.
bool refuseHeader(const CompensHeadData& head)
{
  const QString refused = PoppHeaderRefusal(head);
  if (refused.isEmpty()) {
    return false;
  }
  MessageDlgQor(refused, mtError, mbOK, 0, mrOk);
  return true;
}

// The values of the condition are bound before the send type, because its placeholders stand first
// in the statement.
bool hasType(const QSqlDatabase& db, const QString& where, const QVariantList& values, int sendType)
{
  QVariantList bound = values;
  bound << sendType;
  return SqlScalar(db,
                   QStringLiteral("select count(*) from \"Compens\" where ") + where +
                       QStringLiteral(" and \"SendType\" = ?"),
                   bound)
             .toInt() > 0;
}

QString nativeLines(const QStringList& paths)
{
  QString lines;
  for (const QString& p : paths) {
    lines += QStringLiteral("\n") + QDir::toNativeSeparators(p);
  }
  return lines;
}

QString filesMessage(const QStringList& paths)
{
  return QStringLiteral("Операцията завърши успешно!\nЗаписани са файловете:") + nativeLines(paths);
}

// A send whose first types went and whose next one ended: the batches and
// files that went, the send types that did not, the old files of those
// types still in the folder (given up, but nothing took their place) and
// what the folder would not let go.
QString partialMessage(const QList<int>& batches, const QStringList& written, const QList<int>& unsent,
                       const QStringList& stayed, const QStringList& leftOver)
{
  QStringList numbers;
  for (int n : batches) {
    numbers << QString::number(n);
  }
  QStringList types;
  for (int t : unsent) {
    types << QString::number(t);
  }
  // The batch numbers are put in before the paths are appended, so a percent sign in a path is
  // never taken for a placeholder.
  QString message = (batches.size() == 1 ? QStringLiteral("Изпратен е пакет %1. Записани са файловете:")
                                         : QStringLiteral("Изпратени са пакети %1. Записани са файловете:"))
                        .arg(numbers.join(QStringLiteral(", "))) +
                    nativeLines(written) +
                    QStringLiteral("\nДанните с тип на изпращане %1 не са изпратени!").arg(types.join(QStringLiteral(", ")));
  if (!stayed.isEmpty()) {
    message += QStringLiteral("\nВ папката остават предишните им файлове:") + nativeLines(stayed);
  }
  if (!leftOver.isEmpty()) {
    message += QStringLiteral("\n") + DeclrLeftForLaterMessage(leftOver, true);
  }
  return message;
}

// The appendix 15 records of the rows of each file type; false (after the
// message) when Brasko cannot give them.
bool convertAll(const QList<int>& types, const std::function<void(SqlDataSet&, int)>& open,
                QMap<int, QStringList>& records)
{
  // Each type gets its own data set, and its records are kept under the type's number. The first
  // type that fails stops the rest, so a caller that gets false must not use the map.
  for (int t : types) {
    SqlDataSet batch(CompanyDatabase());
    open(batch, t);
    if (!ConvertCompensRecords(batch, records[t])) {
      return false;
    }
  }
  return true;
}

// Appends a current copy (ExportNo 0) of the rows Where selects: every
// column but the key and ExportNo, by name, in key order.
void copyRows(const QSqlDatabase& db, const QString& where, const QVariantList& values)
{
  // The columns are read from the table, so a column added later is copied too. The key is left
  // out because a copy needs one of its own, and ExportNo because the copy gets 0 there.
  QStringList cols;
  for (const QString& c : TableColumns(db, QStringLiteral("Compens"))) {
    if (c.compare(QLatin1String("Compens"), Qt::CaseInsensitive) != 0 &&
        c.compare(QLatin1String("ExportNo"), Qt::CaseInsensitive) != 0) {
      cols << QuoteIdent(c);
    }
  }
  const QString list = cols.join(QStringLiteral(", "));
  // The two texts are filled in by one call, which puts the column list in both the insert and the
  // select. The condition keeps its own ? placeholders for the bound values.
  ExecSql(db,
          QStringLiteral("insert into \"Compens\" (\"ExportNo\", %1) select 0, %1 from \"Compens\" where %2 "
                         "order by \"Compens\"")
              .arg(list, where),
          values);
}

void copied() { MessageDlgQor(QStringLiteral("Данните са копирани!"), mtInformation, mbOK, 0, mrOk); }

[[noreturn]] void changed() { throw EQorException(QString::fromUtf8(kDeclrBatchChanged)); }

QList<DeclrBatch> load(const QSqlDatabase& db)
{
  QSqlQuery q = ExecSql(db, QStringLiteral("select * from \"CompensExp\"\nwhere \"CompensExp\" <> 0\n"
                                           "order by \"IzplVuznGodina\" desc, \"IzplVuznMesec\" desc"));
  QList<DeclrBatch> batches;
  while (q.next()) {
    DeclrBatch b;
    b.exportNo = q.value(QStringLiteral("CompensExp")).toInt();
    b.status = q.value(QStringLiteral("Status")).toInt();
    const int month = q.value(QStringLiteral("IzplVuznMesec")).toInt();
    const int year = q.value(QStringLiteral("IzplVuznGodina")).toInt();
    // The header keeps just month and year, so the first day of the month stands in for the date.
    b.exportDate = QDate(year, month, 1);
    b.caption = DeclrBatchPeriodCaption(year, month);
    batches << b;
  }
  return batches;
}

// Switches a batch between sent (1) and accepted (2). The update also asks for the status the
// caller last saw, so when the batch was changed or deleted meanwhile no row matches and the call
// throws instead of overwriting the newer state.
int toggle(const QSqlDatabase& db, int exportNo, int currentStatus)
{
  const int status = currentStatus == 2 ? 1 : 2;
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("update \"CompensExp\" set \"Status\" = ? where \"CompensExp\" = ? and "
                                       "\"Status\" = ?"),
                        {status, exportNo, currentStatus});
  if (q.numRowsAffected() == 0) {
    changed();
  }
  return status;
}

void returnBatch(const QSqlDatabase& db, int exportNo)
{
  ClearCurrentCompens();
  SqlTransaction transaction(db);
  // Only a batch still sent (not accepted or gone meanwhile) returns.
  if (SqlScalar(db, QStringLiteral("select count(*) from \"CompensExp\" where \"CompensExp\" = ? and \"Status\" = 1"),
                {exportNo})
          .toInt() == 0) {
    changed();
  }
  // The rows become current again, and the batch's header is kept under number 0 in place of any
  // earlier one, which must be deleted first. load() skips number 0, and RegisterCompensBatch
  // deletes it at the next send.
  ExecSql(db, QStringLiteral("update \"Compens\" set \"ExportNo\" = 0 where \"ExportNo\" = ?"), {exportNo});
  ExecSql(db, QStringLiteral("delete from \"CompensExp\" where \"CompensExp\" = 0"));
  ExecSql(db, QStringLiteral("update \"CompensExp\" set \"CompensExp\" = 0 where \"CompensExp\" = ?"), {exportNo});
  transaction.commit();
}

// Returns single rows and leaves the batch's header as it is, even when its last row goes. A row
// whose batch is accepted by now is passed over without an error.
void returnRows(const QSqlDatabase& db, const QList<int>& ids)
{
  ClearCurrentCompens();
  SqlTransaction transaction(db);
  for (int id : ids) {
    // Rows of a sent batch only (an accepted batch keeps its rows).
    ExecSql(db,
            QStringLiteral("update \"Compens\" set \"ExportNo\" = 0 where \"Compens\" = ? and \"ExportNo\" in "
                           "(select \"CompensExp\" from \"CompensExp\" where \"Status\" = 1 and \"CompensExp\" <> 0)"),
            {id});
  }
  transaction.commit();
}

// The sent rows stay as they are; their copies become the current rows. One insert does it all, so
// no transaction is opened here, unlike in copyRowsOf with its insert for each key.
void copyBatch(const QSqlDatabase& db, int exportNo)
{
  ClearCurrentCompens();
  copyRows(db, QStringLiteral("\"ExportNo\" = ?"), {exportNo});
  copied();
}

void copyRowsOf(const QSqlDatabase& db, const QList<int>& ids)
{
  ClearCurrentCompens();
  SqlTransaction transaction(db);
  for (int id : ids) {
    copyRows(db, QStringLiteral("\"Compens\" = ?"), {id});
  }
  transaction.commit();
  copied();
}

// Gives false, with nothing deleted, when the operator is not the service operator or the question
// is not answered with Yes.
bool deleteBatch(const QSqlDatabase& db, int exportNo)
{
  if (LoggedOperator != kServiceOperator) {
    return false;
  }
  if (AskAgencyQuestion(QStringLiteral("Потвърдете операцията!"), mtWarning, mbYes | mbNo, mbNo, mrNo) != mrYes) {
    return false;
  }
  SqlTransaction transaction(db);
  // The header goes first because its row count tells whether the batch still exists. If it does
  // not, the call throws before any row of Compens is touched.
  QSqlQuery q = ExecSql(db, QStringLiteral("delete from \"CompensExp\" where \"CompensExp\" = ?"), {exportNo});
  if (q.numRowsAffected() == 0) {
    changed();
  }
  ExecSql(db, QStringLiteral("delete from \"Compens\" where \"ExportNo\" = ?"), {exportNo});
  transaction.commit();
  return true;
}

// The batches of a send's journal: numbered by CompensExp.
const DeclrBatchKind& journalKind()
{
  static const DeclrBatchKind kind = [] {
    DeclrBatchKind k;
    k.table = QStringLiteral("Compens");
    k.headerTable = QStringLiteral("CompensExp");
    return k;
  }();
  return kind;
}

// The files of the first 50 current rows of a send type, written to
// temporary files, with the rows they carry and their counters.
struct PreparedType {
  // Held by pointer, so the data set keeps its address when the struct is moved, as happens each
  // time SendCompens assigns a newly prepared type.
  std::unique_ptr<SqlDataSet> batch;
  QStringList counters;
  CompensFilePair files;
};

// Reads the rows afresh, but takes the records converted earlier. The two must come from the same
// state of the table, which SendCompens checks by data version and row count before it registers
// anything.
PreparedType prepareType(const QSqlDatabase& db, int sendType, const CompensHeadData& head, const QString& folder,
                         const QStringList& records, const PopoEmployer& employer, AgencyProgress* progress)
{
  PreparedType prepared;
  prepared.batch = std::make_unique<SqlDataSet>(db);
  OpenCompensCurrentBatch(*prepared.batch, sendType);
  prepared.counters = CountCompensBatch(*prepared.batch, sendType);
  QString line = BuildPoppHeader(head);
  AppendPoppCounters(line, prepared.counters);
  prepared.files = PrepareCompensFiles(sendType, folder, line, *prepared.batch, records, employer, progress);
  return prepared;
}

} // namespace Internal::CompensBatchesImpl

const DeclrBatchOps& CompensBatchOps()
{
  using namespace Internal::CompensBatchesImpl;
  // The functions are matched to the members of DeclrBatchOps by position, so a change of order
  // there must be repeated here.
  static const DeclrBatchOps ops{load, toggle, returnBatch, returnRows, copyBatch, copyRowsOf, deleteBatch};
  return ops;
}

// Fills four counters for each slot j: 2j counts the rows not marked A, 12+2j and 13+2j add up
// CountPrDoc of the rows without and with A, and 2j+1 adds up both. For KindDoc 1, an unmarked row
// with 3 documents and an A row with 2 give counter 2 = 1, 14 = 3, 15 = 2 and 3 = 5.
QStringList CountCompensBatch(DataSet& batch, int sendType)
{
  using namespace Internal::CompensBatchesImpl;
  QList<int> counts(24, 0);
  QSet<QString> numbers;
  for (batch.first(); !batch.eof(); batch.next()) {
    const int j = slotOf(batch.fieldByName(QStringLiteral("KindDoc")));
    if (j < 0) {
      continue;
    }
    const int count = integer(batch, "CountPrDoc");
    if (text(batch, "MarkerDopPr") != QLatin1String("A")) {
      // For send type 2, rows of slot 0 are counted once for each NoBL: three rows with two
      // different numbers give 2. Their documents are still all added below.
      if (j == 0 && sendType == 2) {
        const QString no = text(batch, "NoBL");
        if (!numbers.contains(no)) {
          numbers.insert(no);
          ++counts[0];
        }
      } else {
        ++counts[2 * j];
      }
      counts[12 + 2 * j] += count;
    } else {
      counts[13 + 2 * j] += count;
    }
    counts[2 * j + 1] += count;
  }
  QStringList texts;
  for (int c : counts) {
    texts << QString::number(c);
  }
  return texts;
}

QString CompensPrintLine(const DataSet& row)
{
  using Internal::CompensBatchesImpl::text;
  const QString noBL = text(row, "NoBL");
  auto date = [&row](const char* d, const char* m, const char* y) {
    return text(row, d) + QLatin1Char('.') + text(row, m) + QLatin1Char('.') + text(row, y);
  };
  // NoBL is printed in three parts with its tail first: 120240000123 gives 0000123, then 1, then
  // 2024. The order of the list is the order of the columns in the printed line.
  return QStringList{text(row, "KindDoc"),
                     text(row, "MarkerDopPr"),
                     noBL.mid(5, 7),
                     noBL.left(1),
                     noBL.mid(1, 4),
                     text(row, "PplName1") + QLatin1Char(' ') + text(row, "PplName2") + QLatin1Char(' ') +
                         text(row, "PplName3"),
                     text(row, "PplEGN"),
                     date("BeginBLDay", "BeginBLMonth", "BeginBLYear"),
                     date("ToWorkDay", "ToWorkMonth", "ToWorkYear"),
                     text(row, "CountPrDoc"),
                     text(row, "CodesPrDoc")}
      .join(QLatin1Char(','));
}

QStringList BuildCompensPrintLines(DataSet& batch)
{
  QStringList lines;
  for (batch.first(); !batch.eof(); batch.next()) {
    lines << CompensPrintLine(batch);
  }
  return lines;
}

// The fields are defined before the query is opened. Order by key with the limit makes repeated
// openings give the same first 50 rows as long as the table has not changed, and the conversion,
// the files and the registration all rest on that.
void OpenCompensCurrentBatch(SqlDataSet& batch, int sendType)
{
  Compens::Record().DefineFields(batch, nullptr);
  batch.commandText = QStringLiteral("select * from \"Compens\" where \"ExportNo\" = 0 and \"SendType\" = :t "
                                     "order by \"Compens\" limit 50");
  batch.setParam(QStringLiteral("t"), sendType);
  batch.open();
}

// Unlike the current rows, a sent batch is picked by its number alone, without a send type.
void OpenCompensSentBatch(SqlDataSet& batch, int exportNo)
{
  Compens::Record().DefineFields(batch, nullptr);
  batch.commandText =
      QStringLiteral("select * from \"Compens\" where \"ExportNo\" = :n order by \"Compens\" limit 50");
  batch.setParam(QStringLiteral("n"), exportNo);
  batch.open();
}

bool CompensHasMoreThan50(const QSqlDatabase& db)
{
  // Each type fills its own files, so the limit holds for each alone: 30 rows of type 1 and 30 of
  // type 2 are not too many. Type 3 writes no such files and is not counted.
  for (int t : {1, 2}) {
    if (SqlScalar(db, QStringLiteral("select count(*) from \"Compens\" where \"ExportNo\" = 0 and \"SendType\" = ?"),
                  {t})
            .toInt() > 50) {
      return true;
    }
  }
  return false;
}

// Opens no transaction of its own: the caller must hold one and commit it, and must not commit
// when this throws, since the header and some rows may be changed by then.
int RegisterCompensBatch(const QSqlDatabase& db, const QList<int>& ids, const QDate& sendDate)
{
  ExecSql(db, QStringLiteral("delete from \"CompensExp\" where \"CompensExp\" = 0"));
  // With no header left max is null and reads as 0, so the first batch gets 1; after batch 7 comes
  // 8.
  const int batchNo = SqlScalar(db, QStringLiteral("select max(\"CompensExp\") from \"CompensExp\"")).toInt() + 1;
  ExecSql(db,
          QStringLiteral("insert into \"CompensExp\" (\"CompensExp\", \"IzplVuznMesec\", \"IzplVuznGodina\", "
                         "\"Status\") values (?, ?, ?, 1)"),
          {batchNo, sendDate.month(), sendDate.year()});
  for (int id : ids) {
    QSqlQuery q = ExecSql(db,
                          QStringLiteral("update \"Compens\" set \"ExportNo\" = ? where \"Compens\" = ? and "
                                         "\"ExportNo\" = 0"),
                          {batchNo, id});
    // A row must still exist and be current. If another copy sent, changed or deleted it
    // meanwhile, the whole batch is refused, because the prepared files already contain that row.
    if (q.numRowsAffected() != 1) {
      throw EQorException(QStringLiteral("Текущите данни бяха променени по време на изпращането."));
    }
  }
  return batchNo;
}

// Everything that can be asked or refused up front comes before the first change: errors, the
// limit of 50, the header, the folder and the overwriting. Types 1 and 2 then go one after the
// other, each with its own lock and commit, so the first can be sent although the second is not.
// Type 3 follows when both are through.
CompensSendResult SendCompens(const CompensSendSteps& steps)
{
  using namespace Internal::CompensBatchesImpl;
  CompensSendResult result;
  const QSqlDatabase db = CompanyDatabase();
  const QString current = QStringLiteral("\"ExportNo\" = 0");
  if (SqlScalar(db, QStringLiteral("select count(*) from \"Compens\" where ") + current).toInt() == 0) {
    MessageDlgQor(QStringLiteral("Няма текущи данни за изпращане!"), mtInformation, mbOK, 0, mrOk);
    result.outcome = SendOutcome::Empty;
    return result;
  }
  if (!DeclrSendPastErrors(steps.checkRows, steps.showErrors, steps.hideErrors)) {
    result.outcome = SendOutcome::Declined;
    return result;
  }
  if (CompensHasMoreThan50(db) &&
      AskNoDefault(QStringLiteral("В таблицата има повече от 50 записа. Желаете ли да изпратите първите 50?"),
                   mtWarning, mbYes | mbNo) != mrYes) {
    result.outcome = SendOutcome::Declined;
    return result;
  }
  CompensHeadData head = LoadCompensHeadFromEmployer(db);
  // Today is set before the header step runs, so the step starts from it. The date that stands
  // afterwards gives the month and year of the registered batches.
  head.sendDate = QorToday();
  if (steps.header && !steps.header(head)) {
    result.outcome = SendOutcome::Declined;
    return result;
  }
  if (refuseHeader(head)) {
    result.outcome = SendOutcome::Refused;
    return result;
  }
  QList<int> fileTypes;
  for (int t : {1, 2}) {
    if (hasType(db, current, {}, t)) {
      fileTypes << t;
    }
  }
  const bool applications = hasType(db, current, {}, 3);
  QString folder;
  // The files' overwrite questions are asked before the lock, never under it.
  AgencyOverwriteAnswers answers;
  QStringList givenUp;
  if (!fileTypes.isEmpty()) {
    if (!ResolveExportFolder(folder)) {
      // The outcome keeps its initial value here, as no other one is assigned.
      return result;
    }
    if (!AskOverwriteCompensFiles(folder, givenUp)) {
      result.outcome = SendOutcome::Declined;
      return result;
    }
  } else {
    // Without files of types 1 and 2 the folder is needed just for the applications, so neither
    // the folder nor overwriting has to be settled with the user.
    folder = GetExportFolder(false);
  }
  // The records and files are made from the current rows before the company
  // database's write lock is taken, so that other copies store their rows
  // meanwhile; the numbering, the names and the registration happen under
  // the lock, and what another copy's change made stale is made again (under
  // it when the change came while the files were written).
  QVariant seen = DeclrDataVersion(db);
  QMap<int, QStringList> records;
  if (!convertAll(fileTypes, OpenCompensCurrentBatch, records)) {
    result.outcome = SendOutcome::Refused;
    return result;
  }
  // The records of a type made again from the rows as they are now.
  auto convertAgain = [&](int t) {
    // The version is taken before the rows are read. A change that comes during the conversion
    // then shows as a newer version at the next comparison, instead of being missed.
    seen = DeclrDataVersion(db);
    return convertAll({t}, OpenCompensCurrentBatch, records);
  };
  const PopoEmployer employer = LoadPopoEmployer(db);
  QStringList written;
  QStringList leftOver; // old files the folder would not let go (their journals finish it)
  // Each type's batch in turn; the outcome of the type that ended the send.
  int ending = 0; // the send type that ended it
  // Any return inside leaves the whole loop over the types, with the type at fault in ending.
  // Types committed before it stay sent, and their files stay in written.
  const SendOutcome typesEnded = [&]() -> SendOutcome {
    for (int t : fileTypes) {
      ending = t;
      const bool last = t == fileTypes.constLast();
      std::optional<DeclrSendJournal> journal; // outlives the files' undo
      PreparedType prepared;
      int batchNo = 0;
      // A name that a file took while the lock was held (another copy's send)
      // makes the send give the lock up, ask the folder's question again and,
      // on a Yes, make the type's files again.
      for (;;) {
        // Checked at the start of each attempt, because the question about the folder may have
        // stood open for a long time and the earlier type's work also lies in between.
        if (DeclrDataVersion(db) != seen) {
          if (!convertAgain(t)) {
            return SendOutcome::Refused;
          }
        }
        prepared = prepareType(db, t, head, folder, records.value(t), employer, steps.progress);
        if (prepared.files.result != AgencyWriteResult::Written) {
          return SendOutcomeOf(prepared.files.result);
        }
        // What the send says while it holds the company's data is shown once
        // the lock is given up (declared first, it outlives the lock).
        const TMessagesHeldBack heldBack;
        std::unique_ptr<ImmediateTransaction> lock = DeclrSendLock(db);
        if (!lock) {
          return SendOutcome::NotSent;
        }
        QString missed;
        {
          // A question that comes up while the lock is held is not shown but noted, and
          // takeMissed() hands it over. A filled missed therefore means that this attempt is to be
          // repeated, and an empty one that the failure is final.
          const AgencyQuestionsHeld held(answers);
          const TDatabaseWorkNote note(db, DeclrSendWork(journalKind()));
          // Interrupted sends are dealt with before the version check and the numbering, so that
          // both see the tables as this call leaves them.
          RecoverInterruptedSends(db);
          if (DeclrDataVersion(db) != seen) {
            // The outdated files and rows are let go before new ones are made for the same names.
            prepared = PreparedType();
            if (!convertAgain(t)) {
              return SendOutcome::Refused;
            }
            prepared = prepareType(db, t, head, folder, records.value(t), employer, steps.progress);
            if (prepared.files.result != AgencyWriteResult::Written) {
              missed = answers.takeMissed();
              if (missed.isEmpty()) {
                return SendOutcomeOf(prepared.files.result);
              }
            }
          }
          if (missed.isEmpty()) {
            // A row refused by Brasko cannot be here (all converted above); the
            // rows read now must be the rows converted then.
            if (prepared.batch->recordCount() == 0 || prepared.batch->recordCount() != records.value(t).size()) {
              lock->rollback();
              notSent(QStringLiteral("Текущите данни бяха променени по време на изпращането."));
              return SendOutcome::NotSent;
            }
            try {
              // The order matters: the rows are registered, the journal is written for the
              // prepared files, the files are installed, and the commit comes last. Until then
              // nothing is final, and an EQorException from any of these steps ends in the handler
              // below, which takes the files back.
              batchNo = RegisterCompensBatch(db, idsOf(*prepared.batch), head.sendDate);
              // The last type's journal also holds the files given up that
              // none of the types wrote: they go once it committed.
              QStringList goes;
              if (last) {
                // The two files of this type are not in written yet, so they are added here;
                // otherwise the journal could list for removal a file that is just being
                // installed.
                goes = GivenUpCompensFilesLeft(givenUp, written + QStringList{prepared.files.popp->path(),
                                                                              prepared.files.popo->path()});
              }
              journal.emplace(db, journalKind(),
                              QList<const AgencyFile*>{prepared.files.popp.get(), prepared.files.popo.get()}, goes);
              const AgencyWriteResult installed = prepared.files.install();
              if (installed != AgencyWriteResult::Written) {
                // The registration is taken back first, then the folder is looked at. The journal
                // is kept just when old files could not be put back; otherwise it ends with this
                // attempt.
                lock->rollback();
                const QStringList left = prepared.files.leftOver();
                if (!left.isEmpty()) {
                  // The folder would not take the old files back: the
                  // journal puts them back once it can.
                  journal->keep();
                  MessageDlgQor(DeclrLeftForLaterMessage(left, false), mtWarning, mbOK, 0, mrOk);
                }
                journal.reset();
                // When the install failed over a name taken meanwhile, the send goes round again
                // after a new question. Any other failure ends it with the matching outcome.
                missed = answers.takeMissed();
                if (missed.isEmpty()) {
                  return SendOutcomeOf(installed);
                }
              } else {
                lock->commit();
              }
            } catch (const EQorException& e) {
              // The files are taken back while the lock is still held, and the message comes after
              // it is released, so that an open dialog does not keep other copies waiting.
              const bool undone = prepared.files.undo();
              lock.reset();
              // There may be no journal yet: RegisterCompensBatch can throw before it is made.
              if (!undone && journal) {
                journal->keep();
                notSent(e.message() + QLatin1Char('\n') + DeclrLeftForLaterMessage(prepared.files.leftOver(), false));
              } else {
                notSent(e.message());
              }
              return SendOutcome::NotSent;
            }
          }
        }
        // Every failure without a missed question has returned by now, so an empty list means that
        // the batch is committed.
        if (missed.isEmpty()) {
          break;
        }
        // The lock must go before the question is asked, since the answer may take any length of
        // time. A Yes starts the attempt over with a fresh version check.
        lock.reset();
        if (!AskOverwriteCompensFiles(folder, givenUp)) {
          return SendOutcome::Declined;
        }
      }
      SqlDataSet& batch = *prepared.batch;
      CompensFilePair& files = prepared.files;
      // The batch is committed, so nothing below can make the send fail. If old files could not be
      // removed, finish() gives false, and the journal is kept to complete the work later.
      bool finished = files.finish();
      written << files.popp->path() << files.popo->path();
      // Files given up are removed after the last type, when it is known which of those names the
      // types have written themselves.
      if (last) {
        const QStringList stayed = RemoveGivenUpCompensFiles(givenUp, written);
        finished = stayed.isEmpty() && finished;
        leftOver << stayed;
      }
      if (finished) {
        journal.reset();
      } else {
        journal->keep();
        leftOver << files.leftOver();
      }
      // The current-data window drops the sent rows before the letter and the message.
      DeclrCurrentRowsNotifier::instance().notifySent(journalKind().table);
      result.batches << batchNo;
      if (steps.coverLetter) {
        // The letter uses the counters and rows already held in prepared. Reading the current rows
        // again would not find them, because they now carry the batch number.
        QStringList params = prepared.counters;
        AddCompensPrintParams(head, LoadCompensEmployerTexts(db), params);
        CallPrintCompens(params, BuildCompensPrintLines(batch), t);
      }
    }
    return SendOutcome::Sent;
  }();
  if (typesEnded != SendOutcome::Sent) {
    if (!written.isEmpty()) {
      // A type went before this one ended: what went is named with what did not.
      QList<int> unsent;
      for (int t : fileTypes) {
        // The types run in ascending order, so the one that ended the send and those after it are
        // unsent: with type 1 sent and type 2 ended, that is 2, and also 3 if there are
        // applications.
        if (t >= ending) {
          unsent << t;
        }
      }
      if (applications) {
        unsent << 3;
      }
      QStringList stayed;
      for (const QString& path : GivenUpCompensFilesLeft(givenUp, written)) {
        if (!AgencyFileIdentity(path).isEmpty()) {
          stayed << path;
        }
      }
      MessageDlgQor(partialMessage(result.batches, written, unsent, stayed, leftOver), mtWarning, mbOK, 0, mrOk);
    }
    // The batches sent before the end remain in the result, so a caller must look at them even
    // when the outcome is not Sent.
    result.outcome = typesEnded;
    return result;
  }
  if (!written.isEmpty()) {
    MessageDlgQor(filesMessage(written), mtInformation, mbOK, 0, mrOk);
  }
  if (!leftOver.isEmpty()) {
    MessageDlgQor(DeclrLeftForLaterMessage(leftOver, true), mtWarning, mbOK, 0, mrOk);
  }
  if (applications) {
    SqlDataSet batch(db);
    OpenCompensCurrentBatch(batch, 3);
    SendCompensApplications(batch, head, folder);
    // The list reports nothing back: the rows are registered when it closes.
    try {
      // The lock lives inside the try block, so it is already released when the handler shows its
      // message. Batches of types 1 and 2 stay committed even if this registration fails.
      ImmediateTransaction lock(db);
      result.batches << RegisterCompensBatch(db, idsOf(batch), head.sendDate);
      lock.commit();
    } catch (const EQorException& e) {
      notSent(e.message());
      result.outcome = SendOutcome::NotSent;
      return result;
    }
  }
  result.outcome = SendOutcome::Sent;
  return result;
}

// SendCompens puts one send type in a batch, so the minimum is that type. A batch whose rows were
// all returned gives 0.
int CompensBatchSendType(const QSqlDatabase& db, int exportNo)
{
  return SqlScalar(db, QStringLiteral("select min(\"SendType\") from \"Compens\" where \"ExportNo\" = ?"), {exportNo})
      .toInt();
}

// Makes the files of a sent batch once more from its stored rows, with the employer's data as
// loaded now. It registers nothing and takes no write lock, so the batch keeps its number and
// status.
AgencyWriteResult WriteCompensBatchAgain(int exportNo, AgencyProgress* progress)
{
  using namespace Internal::CompensBatchesImpl;
  const QSqlDatabase db = CompanyDatabase();
  const CompensHeadData head = LoadCompensHeadFromEmployer(db);
  const QString where = QStringLiteral("\"ExportNo\" = ?");
  if (refuseHeader(head)) {
    return AgencyWriteResult::Refused;
  }
  QList<int> fileTypes;
  for (int t : {1, 2}) {
    if (hasType(db, where, {exportNo}, t)) {
      fileTypes << t;
    }
  }
  QString folder;
  QStringList givenUp;
  // The folder's one question answers for every file of it.
  AgencyOverwriteAnswers answers;
  if (!fileTypes.isEmpty()) {
    if (!ResolveExportFolder(folder)) {
      return AgencyWriteResult::Stopped;
    }
    if (!AskOverwriteCompensFiles(folder, givenUp)) {
      return AgencyWriteResult::Stopped;
    }
  } else {
    folder = GetExportFolder(false);
  }
  // The type is ignored because a sent batch is found by its number; the parameter is there to fit
  // convertAll.
  auto open = [exportNo](SqlDataSet& batch, int) { OpenCompensSentBatch(batch, exportNo); };
  QMap<int, QStringList> records;
  if (!convertAll(fileTypes, open, records)) {
    return AgencyWriteResult::Refused;
  }
  const PopoEmployer employer = LoadPopoEmployer(db);
  QStringList written;
  QStringList stayed; // old files the folder would not let go
  for (int t : fileTypes) {
    SqlDataSet batch(db);
    OpenCompensSentBatch(batch, exportNo);
    QString line = BuildPoppHeader(head);
    AppendPoppCounters(line, CountCompensBatch(batch, t));
    CompensFilePair files = PrepareCompensFiles(t, folder, line, batch, records.value(t), employer, progress);
    const AgencyWriteResult r = files.install();
    // A failure ends the whole call, and files of a type written before it stay. No journal exists
    // here, so old files that could not be put back are just named in a message.
    if (r != AgencyWriteResult::Written) {
      if (!files.leftOver().isEmpty()) {
        MessageDlgQor(AgencyNotPutBackMessage(files.leftOver()), mtWarning, mbOK, 0, mrOk);
      }
      return r;
    }
    if (!files.finish()) {
      stayed << files.leftOver();
    }
    written << files.popp->path() << files.popo->path();
  }
  // Runs after the loop, when written is complete, so that a name one of the types has just
  // written is not removed as given up.
  stayed << RemoveGivenUpCompensFiles(givenUp, written);
  if (!written.isEmpty()) {
    MessageDlgQor(filesMessage(written), mtInformation, mbOK, 0, mrOk);
  }
  if (!stayed.isEmpty()) {
    MessageDlgQor(AgencyOldFilesStayedMessage(stayed), mtWarning, mbOK, 0, mrOk);
  }
  // Applications are shown as a list again, and unlike in SendCompens no registration follows.
  if (hasType(db, where, {exportNo}, 3)) {
    SqlDataSet batch(db);
    OpenCompensSentBatch(batch, exportNo);
    SendCompensApplications(batch, head, folder);
  }
  return AgencyWriteResult::Written;
}

// Builds the letter as SendCompens does, but from the stored rows and with the caller's date. The
// send type is looked up first because CountCompensBatch counts type 2 differently.
void PrintCompensBatchLetter(int exportNo, const QDate& date)
{
  const QSqlDatabase db = CompanyDatabase();
  CompensHeadData head = LoadCompensHeadFromEmployer(db);
  head.sendDate = date;
  SqlDataSet batch(db);
  OpenCompensSentBatch(batch, exportNo);
  const int sendType = CompensBatchSendType(db, exportNo);
  QStringList params = CountCompensBatch(batch, sendType);
  AddCompensPrintParams(head, LoadCompensEmployerTexts(db), params);
  CallPrintCompens(params, BuildCompensPrintLines(batch), sendType);
}
