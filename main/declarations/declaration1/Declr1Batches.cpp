/*
 * Connects the Declaration 1 rows to the shared batch frame: it fills the frame's steps, derives
 * the period a batch covers and prints its protocol. SendDeclr1 copies the caller's steps, adds
 * the file preparation, chooses between protocol and message, and hands control to SendDeclrBatch.
 * Both printing paths take the period from ComputeDeclr1BatchPeriod, so a later print counts the
 * rows in the same way as the send.
 */
#include "Declr1Batches.h"

#include "DataModules.h"
#include "Declr1Record.h"
#include "Declr1Writer.h"
#include "SqlHelpers.h"

#include <QSqlQuery>

ProtocolPeriod ComputeDeclr1BatchPeriod(const QSqlDatabase& db, int exportNo)
{
  // The period as year * 100 + month: its minimum is the earliest period.
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("select min(\"Gody\" * 100 + cast(\"My\" as integer)), "
                                       "max(\"Gody\" * 100 + cast(\"My\" as integer)), count(*) "
                                       "from \"DravoBasic\" where \"ExportNo\" = ?"),
                        {exportNo});
  ProtocolPeriod p;
  if (q.next()) {
    // With no rows the minimum is null, so year and months keep their defaults and just the count
    // is set. A minimum of 201302 splits into year 2013 and month "02"; the year comes from the
    // earliest period alone.
    if (!q.value(0).isNull()) {
      const int first = q.value(0).toInt();
      const int last = q.value(1).toInt();
      p.year = QString::number(first / 100);
      p.firstMonth = QStringLiteral("%1").arg(first % 100, 2, 10, QLatin1Char('0'));
      p.lastMonth = QStringLiteral("%1").arg(last % 100, 2, 10, QLatin1Char('0'));
    }
    p.count = q.value(2).toInt();
  }
  return p;
}

bool PrintDeclr1BatchProtocol(const QSqlDatabase& db, int exportNo)
{
  const ProtocolPeriod p = ComputeDeclr1BatchPeriod(db, exportNo);
  const QDate date = DeclrBatchSendDate(db, Declr1::Record().batch, exportNo);
  return CallPrintProtocol(MakeProtocolLines(p, QString::number(p.count), QString(), QString(), date));
}

DeclrSendResult SendDeclr1(const Declr1SendSteps& steps)
{
  const DeclrBatchKind& kind = Declr1::Record().batch;
  DeclrSendSteps frame;
  frame.checkRows = steps.checkRows;
  frame.showErrors = steps.showErrors;
  frame.hideErrors = steps.hideErrors;
  frame.sendDate = steps.sendDate;
  frame.progress = steps.progress;
  frame.prepareFile = [&kind](const QSqlDatabase& db, AgencyProgress* progress, int) {
    return PrepareDeclr1File(db, DeclrCurrentCondition(kind), {}, progress);
  };
  if (steps.printProtocol) {
    // The protocol takes the place of the success message.
    frame.afterSent = [](int batchNo, const QDate& sendDate) {
      const ProtocolPeriod p = ComputeDeclr1BatchPeriod(CompanyDatabase(), batchNo);
      CallPrintProtocol(MakeProtocolLines(p, QString::number(p.count), QString(), QString(), sendDate));
    };
  } else {
    frame.successNamesFile = true;
  }
  return SendDeclrBatch(kind, frame);
}
