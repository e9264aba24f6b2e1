/*
 * Sends the current Intrastat rows as a declaration. IntraStatHeadPresets proposes period, type
 * and sequence number, TIntraStatHead lets the user change them, and SendIntraStat supplies the
 * steps that SendDeclrBatch runs. The steps share the chosen declaration, the file name and the
 * row count as local variables: confirming sets the first two, preparing the file sets the count,
 * and marking the rows uses them. They therefore depend on being run in that order.
 */
#include "IntraStatSend.h"

#include "DataModules.h"
#include "GlobalUClock.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "IntraStatWorkbook.h"
#include "SqlHelpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// With no accepted declaration max() gives NULL, toInt() makes it 0 and the result is 1; with 3 as
// the largest number it is 4. A declaration just sent has Status 1 and does not count, so the same
// number is proposed again until one with it is accepted.
int IntraStatNextPorNomer(const QSqlDatabase& db, const IntraStatKind& kind, int godina, int mesec, int tip)
{
  return SqlScalar(db,
                   QStringLiteral("select max(\"PorNomer\") from %1\nwhere \"Godina\" = ? and\n      \"Mesec\" = ? and\n"
                                  "      \"Tip\" = ? and\n      \"Status\" = 2")
                       .arg(QuoteIdent(kind.headerTable)),
                   {godina, mesec, tip})
             .toInt() +
         1;
}

// Header 0, when there is one, supplies the period and type. Otherwise the latest document date of
// the current rows does, and today's date if there is none.
IntraStatDeclaration IntraStatHeadPresets(const QSqlDatabase& db, const IntraStatKind& kind)
{
  IntraStatDeclaration d;
  IntraStatDeclaration current;
  if (ReadIntraStatDeclaration(db, kind, 0, current)) {
    d = current;
  } else {
    // The first ten characters are the date part: "2024-11-05T00:00:00" becomes "2024-11-05",
    // which parses as an ISO date. With no dated row the text is empty and the date invalid.
    QDate date = QDate::fromString(SqlScalar(db, QStringLiteral("select max(\"DocDate\") from %1 where \"ExportNo\" = 0")
                                                     .arg(QuoteIdent(kind.rowsTable)))
                                       .toString()
                                       .left(10),
                                   Qt::ISODate);
    if (!date.isValid()) {
      date = QorToday();
    }
    d.godina = date.year();
    d.mesec = date.month();
    d.tip = 0;
  }
  // Computed in both cases, so a number stored in header 0 is replaced.
  d.porNomer = IntraStatNextPorNomer(db, kind, d.godina, d.mesec, d.tip);
  return d;
}

// Keeps a reference to the kind, which DataChange needs for its query, so the kind must outlive
// the dialog.
TIntraStatHead::TIntraStatHead(const IntraStatKind& kind, const QString& caption, const IntraStatDeclaration& presets,
                               QWidget* parent)
    : QDialog(parent), kind_(kind)
{
  setObjectName(QStringLiteral("IntraStatHead"));
  setWindowTitle(caption);
  cbMonth = new QComboBox(this);
  cbMonth->setObjectName(QStringLiteral("cbMonth"));
  cbMonth->addItems({QStringLiteral("Януари"), QStringLiteral("Февруари"), QStringLiteral("Март"),
                     QStringLiteral("Април"), QStringLiteral("Май"), QStringLiteral("Юни"), QStringLiteral("Юли"),
                     QStringLiteral("Август"), QStringLiteral("Септември"), QStringLiteral("Октомври"),
                     QStringLiteral("Ноември"), QStringLiteral("Декември")});
  edYear = new QSpinBox(this);
  edYear->setObjectName(QStringLiteral("edYear"));
  edYear->setRange(1900, 9999);
  cbType = new QComboBox(this);
  cbType->setObjectName(QStringLiteral("cbType"));
  cbType->addItems({QStringLiteral("Основна"), QStringLiteral("Коригираща")});
  edPorNomer = new QSpinBox(this);
  edPorNomer->setObjectName(QStringLiteral("edPorNomer"));
  edPorNomer->setRange(0, 999999);
  btnSend = new QPushButton(QStringLiteral("Изпращане"), this);
  btnSend->setObjectName(QStringLiteral("btnSend"));
  btnSend->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отказ"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnSend, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Месец"), cbMonth);
  form->addRow(QStringLiteral("Година"), edYear);
  form->addRow(QStringLiteral("Тип"), cbType);
  form->addRow(QStringLiteral("Поредност"), edPorNomer);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSend);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  // Months run from 1 to 12 and the combo from 0 to 11, so November (11) is index 10. The bound
  // turns a month of 0 into January and one above 12 into December.
  cbMonth->setCurrentIndex(qBound(1, presets.mesec, 12) - 1);
  edYear->setValue(presets.godina);
  // A type other than 1 is shown as "Основна".
  cbType->setCurrentIndex(presets.tip == 1 ? 1 : 0);
  // The signals are connected after the presets are set, so filling the controls does not run a
  // query per control. This one call computes the number for the finished combination.
  DataChange();
  connect(cbMonth, &QComboBox::currentIndexChanged, this, &TIntraStatHead::DataChange);
  connect(cbType, &QComboBox::currentIndexChanged, this, &TIntraStatHead::DataChange);
  // edPorNomer itself is not connected: a number typed by the user stays until the year, month or
  // type changes again.
  connect(edYear, &QSpinBox::valueChanged, this, &TIntraStatHead::DataChange);
}

// The braces fill the fields by position: year, month, sequence number, type. The type comes last
// here, while IntraStatNextPorNomer takes it right after the month. The combo's index is the type
// code itself.
IntraStatDeclaration TIntraStatHead::values() const
{
  return {edYear->value(), cbMonth->currentIndex() + 1, edPorNomer->value(), cbType->currentIndex()};
}

void TIntraStatHead::DataChange()
{
  const IntraStatDeclaration v = values();
  edPorNomer->setValue(IntraStatNextPorNomer(CompanyDatabase(), kind_, v.godina, v.mesec, v.tip));
}

// The lambdas capture the locals by reference, so they are valid only until this function returns;
// SendDeclrBatch has to finish with them before that.
DeclrSendResult SendIntraStat(const IntraStatDescription& kind, const IntraStatSendSteps& steps)
{
  const IntraStatKind& file = *kind.file;
  IntraStatDeclaration declaration;
  QString fileName;
  int rows = 0;
  DeclrSendSteps frame;
  frame.emptyBeforeConfirm = true;
  frame.progress = steps.progress;
  frame.successNamesFile = true;
  frame.confirm = [&] {
    // The presets are read when the dialog is about to open, so they reflect the header and rows
    // of that moment.
    TIntraStatHead head(file, kind.sendCaption, IntraStatHeadPresets(CompanyDatabase(), file));
    const bool sent = steps.runHead ? steps.runHead(head) : head.exec() == QDialog::Accepted;
    if (!sent) {
      return false;
    }
    // The values are taken after the dialog closes, as the file choice depends on them; false from
    // either step cancels the send.
    declaration = head.values();
    return ChooseIntraStatFile(declaration, file.letter, fileName);
  };
  frame.prepareFile = [&](const QSqlDatabase& db, AgencyProgress* progress, int) {
    // Counted in the same step that writes the file, to be compared in markSent with the number of
    // rows stamped.
    rows = SqlScalar(db, QStringLiteral("select count(*) from %1 where \"ExportNo\" = 0").arg(QuoteIdent(file.rowsTable)))
               .toInt();
    // Batch 0 selects the current rows, which get their real number only in markSent.
    return PrepareIntraStatFile(db, file, declaration, 0, fileName, progress);
  };
  frame.markSent = [&](const QSqlDatabase& db, const DeclrPreparedFile&, int batchNo, const QDate&) {
    const QString h = QuoteIdent(file.headerTable);
    // The header's key column has the table's own name, so %1 stands for both. Header 0 gives way
    // to the new header, which carries the values confirmed in the dialog.
    ExecSql(db, QStringLiteral("delete from %1 where %1 = 0").arg(h));
    ExecSql(db,
            QStringLiteral("insert into %1 (%1, \"Godina\", \"Mesec\", \"PorNomer\", \"Tip\", \"Status\")\n"
                           "values (?, ?, ?, ?, ?, 1)")
                .arg(h),
            {batchNo, declaration.godina, declaration.mesec, declaration.porNomer, declaration.tip});
    QSqlQuery marked = ExecSql(db,
                               QStringLiteral("update %1 set \"ExportNo\" = ?\nwhere \"ExportNo\" = 0")
                                   .arg(QuoteIdent(file.rowsTable)),
                               {batchNo});
    // If the count differs from the one taken when the file was prepared, the file and the stamped
    // rows do not match, and false tells the frame so.
    return marked.numRowsAffected() == rows;
  };
  if (steps.fillWorkbook) {
    // Without the check box afterSent stays unset. The batch number passed in is the one the rows
    // now carry.
    frame.afterSent = [&](int batchNo, const QDate&) { WriteIntraStatWorkbook(file, declaration, batchNo); };
  }
  return SendDeclrBatch(kind.batch, frame);
}
