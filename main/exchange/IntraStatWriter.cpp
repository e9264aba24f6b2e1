/*
 * Turns the stored rows of an Intrastat batch into a tab-separated text file, with one path for
 * arrivals and dispatches. An IntraStatKind supplies the tables, letter and key columns, and the
 * order of those columns fixes both the query and the place of the fields in a line.
 * WriteIntraStatFile reads the declaration's header row, ChooseIntraStatFile settles the name, and
 * PrepareIntraStatFile writes the content before the result is installed. The lines are queried
 * once per file, so the count and sums in the header line describe the same list that is written
 * below it.
 */
#include "IntraStatWriter.h"

#include "DataModules.h"
#include "GlobalUMessages.h"
#include "GlobalUText.h"
#include "GlobalVariablesU.h"
#include "ReferenceData.h"
#include "SqlHelpers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Internal::IntraStatWriterImpl {

IntraStatFileChooser& chooser()
{
  // A function-local static exists from its first use on, so setting a chooser does not depend on
  // the initialization order of other files.
  static IntraStatFileChooser c;
  return c;
}

// The null test is needed because a null QVariant of a number type converts to "0", which would
// look like a real value in the file.
QString text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// A value of a TAB-separated line: a TAB or a line break would split it.
QString field(const QVariant& value, const QString& where)
{
  const QString t = text(value);
  // The check runs on the text form, so every column type passes through it. The first forbidden
  // character throws, and the message starts with the caller's description of the place.
  for (const QChar c : t) {
    if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      throw AgencyValueRefused{where + QStringLiteral(" съдържа забранен символ: \"") +
                               (c == QLatin1Char('\t') ? QStringLiteral("табулация") : QStringLiteral("нов ред")) +
                               QStringLiteral("\"!")};
    }
  }
  return t;
}

QString joinedKeys(const IntraStatKind& kind)
{
  // The quoted list serves as select list, grouping and ordering at once, which keeps the three
  // identical.
  QStringList quoted;
  for (const QString& c : kind.keyColumns) {
    quoted << QuoteIdent(c);
  }
  return quoted.join(QStringLiteral(", "));
}

} // namespace Internal::IntraStatWriterImpl

const IntraStatKind& IntraStatArrivals()
{
  // The order of the key columns is the field order of the file. With 9 keys here, the quantities
  // of a line take indexes 9 to 12. Code that needs a quantity's position derives it from the size
  // of this list.
  static const IntraStatKind kind{QLatin1Char('R'),
                                  QStringLiteral("IntraStatR"),
                                  QStringLiteral("IntraStatRExp"),
                                  {QStringLiteral("Kod"), QStringLiteral("StranaIzpr"), QStringLiteral("StranaPro"),
                                   QStringLiteral("VidSdelka"), QStringLiteral("StatProc"), QStringLiteral("UslDost"),
                                   QStringLiteral("VidTransport"), QStringLiteral("NacTrSredst"),
                                   QStringLiteral("RegionPotr")},
                                  QStringLiteral("IntraStatR.xlsx"),
                                  QStringLiteral("Пристигания")};
  return kind;
}

const IntraStatKind& IntraStatDispatches()
{
  // There are 8 keys here, one country column fewer than for arrivals, so the quantities start at
  // index 8.
  static const IntraStatKind kind{QLatin1Char('S'),
                                  QStringLiteral("IntraStatS"),
                                  QStringLiteral("IntraStatSExp"),
                                  {QStringLiteral("Kod"), QStringLiteral("StranaPrist"), QStringLiteral("VidSdelka"),
                                   QStringLiteral("StatProc"), QStringLiteral("UslDost"),
                                   QStringLiteral("VidTransport"), QStringLiteral("NacTrSredst"),
                                   QStringLiteral("RegionPotr")},
                                  QStringLiteral("IntraStatS.xlsx"),
                                  QStringLiteral("Изпращания")};
  return kind;
}

IntraStatHeadData ReadIntraStatHeadData(const QSqlDatabase& db)
{
  IntraStatHeadData head;
  QSqlQuery q = ExecSql(db, QStringLiteral("select * from \"ISHeadData\" limit 1"));
  // An empty table is no error: the caller gets empty texts and null kinds, and the header line
  // then has empty fields in their place.
  if (!q.next()) {
    return head;
  }
  const QSqlRecord r = q.record();
  using Internal::IntraStatWriterImpl::text;
  head.identNoOp = text(r.value(QStringLiteral("IdentNoOp")));
  // Both kinds stay QVariant because null has a meaning of its own: an empty field here, no third
  // party for the other. Converting to int at this point would merge null with kind 0.
  head.kindIdentNoOp = r.value(QStringLiteral("KindIdentNoOp"));
  head.nameOp = text(r.value(QStringLiteral("NameOp")));
  head.identNo3 = text(r.value(QStringLiteral("IdentNo3")));
  head.kindIdentNo3 = r.value(QStringLiteral("KindIdentNo3"));
  head.name3 = text(r.value(QStringLiteral("Name3")));
  head.pplName = text(r.value(QStringLiteral("PplName")));
  head.pplTel = text(r.value(QStringLiteral("PplTel")));
  return head;
}

QString IntraStatDeclarationCode(const IntraStatDeclaration& declaration, QChar letter)
{
  // For number 3 and letter R, type 0 gives "3OR", type 1 "3KR" and any other type "3R".
  QString code = QString::number(declaration.porNomer);
  if (declaration.tip == 0) {
    code += QLatin1Char('O');
  } else if (declaration.tip == 1) {
    code += QLatin1Char('K');
  }
  return code + letter;
}

QString IntraStatProposedName(const QString& identNoOp, const IntraStatDeclaration& declaration, QChar letter)
{
  // Identifier "123", year 2024, month 5 and code "3OR" give "123_2024_5_3OR.txt".
  return identNoOp + QLatin1Char('_') + QString::number(declaration.godina) + QLatin1Char('_') +
         QString::number(declaration.mesec) + QLatin1Char('_') + IntraStatDeclarationCode(declaration, letter) +
         QStringLiteral(".txt");
}

QList<IntraStatLine> IntraStatLines(const QSqlDatabase& db, const IntraStatKind& kind, int exportNo)
{
  const QString keys = Internal::IntraStatWriterImpl::joinedKeys(kind);
  // Two rows with equal keys and Neto 10 and 15 become one line with Neto 25. Rows whose key
  // column is null fall into one group as well. Ordering by all the keys makes the numbering of
  // the lines repeatable for the same data.
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("select %1,\n       sum(\"Neto\"), sum(\"KolDopM\"), sum(\"Stoinost\"), "
                                       "sum(\"StatStoinost\")\nfrom %2\nwhere \"ExportNo\" = ?\ngroup by %1\norder by %1")
                            .arg(keys, QuoteIdent(kind.rowsTable)),
                        {exportNo});
  QList<IntraStatLine> lines;
  // The 4 stands for the sums in the select above; a sum added there must be counted here too, or
  // it is not read.
  const int columns = int(kind.keyColumns.size()) + 4;
  while (q.next()) {
    IntraStatLine line;
    for (int i = 0; i < columns; ++i) {
      line << q.value(i);
    }
    lines << line;
  }
  return lines;
}

IntraStatTotals IntraStatSums(const IntraStatKind& kind, const QList<IntraStatLine>& lines)
{
  IntraStatTotals totals;
  // Stoinost is the third quantity and StatStoinost the fourth: indexes 11 and 12 for arrivals, 10
  // and 11 for dispatches.
  const int stoinost = int(kind.keyColumns.size()) + 2;
  for (const IntraStatLine& line : lines) {
    // A null sum adds 0. Totals are kept in 64 bits, as a batch may exceed the range of int.
    totals.stoinost += line.value(stoinost).toLongLong();
    totals.statStoinost += line.value(stoinost + 1).toLongLong();
  }
  return totals;
}

QString IntraStatHeaderText(const IntraStatHeadData& head, const IntraStatDeclaration& declaration,
                            const IntraStatKind& kind, const QList<IntraStatLine>& lines)
{
  using Internal::IntraStatWriterImpl::field;
  const QString where = QStringLiteral("Данни за ИНТРАСТАТ: ");
  const IntraStatTotals totals = IntraStatSums(kind, lines);
  // Without a third party its two fields are left empty rather than dropped, so the fields after
  // them keep their positions.
  const bool third = head.hasThirdParty();
  const QStringList fields{field(head.identNoOp, where + QStringLiteral("ИД на ИС оп.")),
                           field(head.kindIdentNoOp.isNull() ? QString() : QString::number(head.kindIdentNoOp.toInt()),
                                 where),
                           third ? field(head.identNo3, where + QStringLiteral("ИД на 3-та стр.")) : QString(),
                           third ? QString::number(head.kindIdentNo3.toInt()) : QString(),
                           QString::number(declaration.godina),
                           QString::number(declaration.mesec),
                           IntraStatDeclarationCode(declaration, kind.letter),
                           QString::number(lines.size()),
                           QString::number(totals.stoinost),
                           QString::number(totals.statStoinost),
                           field(head.pplName, where + QStringLiteral("Трите имена на лицето")),
                           field(head.pplTel, where + QStringLiteral("Телефон на лицето"))};
  return fields.join(QLatin1Char('\t'));
}

QString IntraStatLineText(int number, const IntraStatLine& line)
{
  // The number goes first and is also part of the refusal text, so the user can find the offending
  // line.
  QStringList fields{QString::number(number)};
  for (const QVariant& v : line) {
    fields << Internal::IntraStatWriterImpl::field(v, QStringLiteral("Ред No") + QString::number(number) +
                                                            QStringLiteral(": Поле"));
  }
  return fields.join(QLatin1Char('\t'));
}

// Passing an empty function brings the normal choice back, because the chooser is tested before it
// is called.
void SetIntraStatFileChooser(IntraStatFileChooser chooser) { Internal::IntraStatWriterImpl::chooser() = std::move(chooser); }

bool ChooseIntraStatFile(const IntraStatDeclaration& declaration, QChar letter, QString& fileName)
{
  QString folder = GetExportFolder(true);
  const QString proposed =
      IntraStatProposedName(ReadIntraStatHeadData(CompanyDatabase()).identNoOp, declaration, letter);
  // The folder and name are joined as plain text below, hence the separator. An empty folder stays
  // empty, otherwise the name would point to the root.
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
    folder += QLatin1Char('/');
  }
  // An installed chooser takes precedence even over quiet processing.
  if (const IntraStatFileChooser& chooser = Internal::IntraStatWriterImpl::chooser()) {
    return chooser(folder, proposed, fileName);
  }
  if (QuietProcessing) {
    fileName = folder + proposed;
    return true;
  }
  QFileDialog dialog(nullptr, QString(), folder + proposed, QStringLiteral("Текстов файл (*.txt)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  // The overwrite question is the file frame's own.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // On cancel the caller's fileName is left unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return false;
  }
  fileName = dialog.selectedFiles().constFirst();
  return true;
}

AgencyPreparedFile PrepareIntraStatFile(const QSqlDatabase& db, const IntraStatKind& kind,
                                        const IntraStatDeclaration& declaration, int exportNo, const QString& fileName,
                                        AgencyProgress* progress)
{
  AgencyPreparedFile prepared;
  const QFileInfo info(fileName);
  const QString folder = info.absolutePath();
  // QDir::mkdir creates a single level, so a path whose parent is missing also ends in this
  // message.
  if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
    MessageDlgQor(QStringLiteral("Няма достъп до \"") + QDir::toNativeSeparators(folder) + QStringLiteral("\"!"),
                  mtError, mbOK, 0, mrOk);
    return prepared;
  }
  prepared.file = std::make_unique<AgencyFile>(info.absoluteFilePath());
  // The overwrite question comes before the queries, so a refusal costs no reading of the batch.
  prepared.result = prepared.file->confirmOverwrite();
  if (prepared.result != AgencyWriteResult::Written) {
    return prepared;
  }
  ExportEmployerBulstat = GetEmployerBulstat(db);
  const QList<IntraStatLine> lines = IntraStatLines(db, kind, exportNo);
  const IntraStatHeadData head = ReadIntraStatHeadData(db);
  // The record count includes the header line: 3 declaration lines make 4 records, where index 0
  // is the header and index i takes lines[i - 1]. The lambda holds references to locals, so
  // write() must finish with it before this method returns.
  prepared.result = prepared.file->write(
      int(lines.size()) + 1,
      [&](int i) {
        const QString line = i == 0 ? IntraStatHeaderText(head, declaration, kind, lines)
                                    : IntraStatLineText(i, lines[i - 1]);
        return WideStringToString(line, 1251);
      },
      progress);
  // The reported row count leaves the header line out and is set after a complete write.
  if (prepared.result == AgencyWriteResult::Written) {
    prepared.rows = lines.size();
  }
  return prepared;
}

bool ReadIntraStatDeclaration(const QSqlDatabase& db, const IntraStatKind& kind, int headerNo,
                              IntraStatDeclaration& declaration)
{
  // The key column of a header table has the table's own name, so %1 serves for both.
  QSqlQuery q = ExecSql(db,
                        QStringLiteral("select \"Godina\", \"Mesec\", \"PorNomer\", \"Tip\" from %1 where %1 = ?")
                            .arg(QuoteIdent(kind.headerTable)),
                        {headerNo});
  if (!q.next()) {
    return false;
  }
  declaration = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
  return true;
}

AgencyWriteResult WriteIntraStatFile(const IntraStatKind& kind, int exportNo, AgencyProgress* progress)
{
  const QSqlDatabase db = CompanyDatabase();
  IntraStatDeclaration declaration;
  // The export number is the key of the header row here and the filter of the batch's rows in
  // PrepareIntraStatFile. Without a header row nothing is asked or written.
  if (!ReadIntraStatDeclaration(db, kind, exportNo, declaration)) {
    return AgencyWriteResult::Stopped;
  }
  QString fileName;
  if (!ChooseIntraStatFile(declaration, kind.letter, fileName)) {
    return AgencyWriteResult::Stopped;
  }
  AgencyPreparedFile prepared = PrepareIntraStatFile(db, kind, declaration, exportNo, fileName, progress);
  return InstallPreparedFileAndReport(prepared);
}
