/*
 * Sends the current Declaration 6 rows as groups, of which at most four go into one declaration.
 * The groups are read twice: once for the user's questions and again inside the batch frame, where
 * the second reading is the one checked, written and marked.
 */
#include "Declr6Batches.h"

#include "DataModules.h"
#include "Declr6Record.h"
#include "GlobalUMessages.h"
#include "ProtocolBinding.h"
#include "SqlHelpers.h"

#include <QSqlQuery>

namespace Internal::Declr6BatchesImpl {

QList<Declr6Group> currentGroups(const QSqlDatabase& db)
{
  return LoadDeclr6Groups(db, DeclrCurrentCondition(Declr6::Record().batch), {});
}

// An empty list passes without a question. Groups from the fifth on are not tested for negative
// sums, since they are not sent.
bool confirm()
{
  const QList<Declr6Group> groups = currentGroups(CompanyDatabase());
  if (groups.size() > 4 &&
      AskAgencyQuestion(QStringLiteral("Групираните данни за изпращане съдържат повече от 4-ри записа.Ще бъдат "
                                       "изпратени първите 4-ри. Желаете ли да продължите операцията?"),
                        mtConfirmation, mbYes | mbNo, mbNo, mrNo) != mrYes) {
    return false;
  }
  bool negative = false;
  for (int n = 0; n < groups.size() && n < 4; ++n) {
    for (double a : groups[n].amounts) {
      if (a < 0) {
        MessageDlgQor(QStringLiteral("Открити са отрицателни стойности. Процесът ще бъде прекъснат!"), mtError, mbOK,
                      0, mrOk);
        negative = true;
        // Leaves only the loop over the amounts, so a group with several negative sums gives one
        // message and the next group is still looked at.
        break;
      }
    }
  }
  return !negative;
}

} // namespace Internal::Declr6BatchesImpl

bool MarkDeclr6GroupsSent(const QSqlDatabase& db, const QList<Declr6Group>& groups, int batchNo, const QDate& date)
{
  // With six groups the last two are not touched and remain current for a later send.
  for (int n = 0; n < groups.size() && n < 4; ++n) {
    const Declr6Group& g = groups[n];
    // "is" matches a null key with a null key only.
    QSqlQuery q = ExecSql(db,
                          QStringLiteral("update \"Declr6\" set \"Status\" = 1, \"ExportNo\" = ?, \"DateIzp\" = ? where ") +
                              DeclrCurrentCondition(Declr6::Record().batch) +
                              QStringLiteral(" and \"Godina\" is ? and \"Mesec\" is ? and \"DatePay\" is ? and "
                                             "\"KindPay\" is ? and \"FlagChange\" is ?"),
                          {batchNo, date.toString(Qt::ISODate), g.godina, g.mesec, g.datePayRaw, g.kindPay,
                           g.flagChange});
    // No row hit means the group's rows were changed or removed after it was read; false reports
    // that to the caller.
    if (q.numRowsAffected() == 0) {
      return false;
    }
  }
  return true;
}

DeclrSendResult SendDeclr6(const Declr6SendSteps& steps)
{
  using namespace Internal::Declr6BatchesImpl;
  const DeclrBatchKind& kind = Declr6::Record().batch;
  // Shared by the steps below, which run after this point through stored lambdas. countPending
  // fills the list; prepareFile and markSent rely on it having run first, as they would otherwise
  // see no groups.
  auto groups = std::make_shared<QList<Declr6Group>>();
  DeclrSendSteps frame;
  frame.confirm = [] { return confirm(); };
  frame.sendDate = steps.sendDate;
  frame.successNamesFile = true;
  frame.countPending = [groups](const QSqlDatabase& db) {
    *groups = currentGroups(db);
    // Counts groups, not rows: eight rows in two groups give 2.
    return int(groups->size());
  };
  frame.prepareFile = [groups](const QSqlDatabase& db, AgencyProgress*, int) {
    // The groups read under the lock are checked again: rows changed since
    // the question must not bring a negative sum into the file.
    for (int n = 0; n < groups->size() && n < 4; ++n) {
      for (double a : (*groups)[n].amounts) {
        if (a < 0) {
          MessageDlgQor(QStringLiteral("Открити са отрицателни стойности. Процесът ще бъде прекъснат!"), mtError,
                        mbOK, 0, mrOk);
          DeclrPreparedFile refused;
          refused.result = AgencyWriteResult::Refused;
          return refused;
        }
      }
    }
    return PrepareDeclr6File(db, *groups);
  };
  frame.markSent = [groups](const QSqlDatabase& db, const DeclrPreparedFile&, int batchNo, const QDate& date) {
    return MarkDeclr6GroupsSent(db, *groups, batchNo, date);
  };
  if (steps.printProtocol || steps.printForm) {
    frame.afterSent = [protocol = steps.printProtocol, form = steps.printForm](int batchNo, const QDate&) {
      PrintDeclr6ProtocolAndForm(batchNo, protocol, form);
    };
  }
  return SendDeclrBatch(kind, frame);
}
