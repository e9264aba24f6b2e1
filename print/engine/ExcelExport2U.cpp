#include "ExcelExport2U.h"

#include "DataSet.h"
#include "ExcelExportU.h"
#include "GlobalUFiles.h"
#include "GlobalUMessages.h"
#include "QorException.h"
#include "QorInd.h"
#include "QorSheetModel.h"
#include "QorSpreadsheetWriter.h"
#include "QorWorkbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace Internal::ExcelExport2UImpl {

const QString CancelText = QStringLiteral("Процесът е прекъснат от потребителя");

// The user's stop, raised from the cell or table row where it was seen.
struct Cancelled {};

enum class Code { F, P, TD, TA, TAD, PH, PF, FH, FF };

struct Placeholder {
  Code code;
  QString name;
};

// The placeholder a cell's text is, if any (codes tried in table order).
bool parsePlaceholder(const QString& text, Placeholder& out)
{
  static const std::array<std::pair<Code, QLatin1String>, 9> codes{{{Code::F, QLatin1String("F")},
                                                                     {Code::P, QLatin1String("P")},
                                                                     {Code::TD, QLatin1String("T_D")},
                                                                     {Code::TA, QLatin1String("T_A")},
                                                                     {Code::TAD, QLatin1String("T_AD")},
                                                                     {Code::PH, QLatin1String("PH")},
                                                                     {Code::PF, QLatin1String("PF")},
                                                                     {Code::FH, QLatin1String("FH")},
                                                                     {Code::FF, QLatin1String("FF")}}};
  for (const auto& [code, name] : codes) {
    const QString prefix = name + QLatin1Char('.');
    const QString suffix = QLatin1Char('.') + name;
    if (!text.startsWith(prefix, Qt::CaseInsensitive))
      continue;
    if (text.size() < prefix.size() + suffix.size() || !text.endsWith(suffix, Qt::CaseInsensitive))
      return false;
    out.code = code;
    out.name = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size());
    return true;
  }
  return false;
}

// Day serial of a date and time (days from 30.12.1899, the time as a fraction).
double dateSerial(const QDateTime& at)
{
  return double(QDate(1899, 12, 30).daysTo(at.date())) + double(at.time().msecsSinceStartOfDay()) / 86400000.0;
}

class Filler {
public:
  Filler(QorSheetModel& model, DataSet* master, DataSet* params, const TNamedTables& tables, TQorInd& ind,
         const std::function<bool()>& stopRequested)
      : model_(model), master_(master), params_(params), tables_(tables), ind_(ind), stopRequested_(stopRequested),
        xlsx_(model.format == QorSheetModel::Format::Xlsx)
  {
  }

  bool stopped()
  {
    if (!ind_.Stopped && stopRequested_ && stopRequested_())
      ind_.Stopped = true;
    return ind_.Stopped;
  }

  // Fills every master record's block; raises Cancelled on the user's stop.
  void run(const std::function<void()>& perRecord)
  {
    const int n = model_.rowCount();
    const int m = model_.columnCount();
    model_.appendCopy(1, n);
    if (!master_ || n == 0)
      return;
    const int count = master_->recordCount();
    int row = 1;
    int record = 0;
    master_->first();
    while (!master_->eof() && !stopped()) {
      ++record;
      first_ = record == 1;
      last_ = record == count;
      ind_.SetProgress(record);
      if (perRecord)
        perRecord();
      while (row <= model_.rowCount() - n) {
        for (int col = 1; col <= m; ++col) {
          fillCell(row, col);
          if (stopped())
            throw Cancelled();
        }
        ++row;
      }
      master_->next();
      // The next block begins on the spare copy below the one just filled.
      row = model_.rowCount() - n + 1;
      if (!master_->eof())
        model_.appendCopy(model_.rowCount() - n + 1, model_.rowCount());
    }
  }

private:
  // Acts on the placeholder of the cell; row may move down with a table's rows.
  void fillCell(int& row, int col)
  {
    const QorSheetCell& cell = model_.cell(row, col);
    if (cell.kind != QorSheetCell::Kind::String)
      return;
    const QString text = cell.text;
    if (text.trimmed().isEmpty())
      return;
    Placeholder p;
    if (!parsePlaceholder(text, p))
      return;
    switch (p.code) {
    case Code::F:
      writeField(row, col, master_, p.name, true);
      break;
    case Code::P:
      writeField(row, col, params_, p.name, true);
      break;
    case Code::FH:
      writeField(row, col, master_, p.name, first_);
      break;
    case Code::FF:
      writeField(row, col, master_, p.name, last_);
      break;
    case Code::PH:
      writeField(row, col, params_, p.name, first_);
      break;
    case Code::PF:
      writeField(row, col, params_, p.name, last_);
      break;
    case Code::TD:
      fillTables(row, col, p.name, false, true);
      break;
    case Code::TA:
      fillTables(row, col, p.name, true, false);
      break;
    case Code::TAD:
      fillTables(row, col, p.name, true, true);
      break;
    }
  }

  // The field's value into the cell, or a space outside the block it belongs
  // to; a missing field keeps the cell's text.
  void writeField(int row, int col, DataSet* ds, const QString& name, bool inBlock)
  {
    Field* f = ds ? ds->findField(name) : nullptr;
    if (!f)
      return;
    QorSheetCell& cell = model_.cellRef(row, col);
    if (!inBlock) {
      cell.kind = QorSheetCell::Kind::String;
      cell.text = QStringLiteral(" ");
      return;
    }
    writeValue(cell, f);
  }

  void writeValue(QorSheetCell& cell, Field* f)
  {
    const FieldType type = f->dataType();
    cell.text.clear();
    cell.number = 0;
    if (f->isNull()) {
      cell.kind = QorSheetCell::Kind::Empty;
      return;
    }
    if (isNumericType(type)) {
      cell.kind = QorSheetCell::Kind::Number;
      cell.number = f->value().toDouble();
      return;
    }
    if (isDateTimeType(type)) {
      const QVariant v = f->value();
      const QDateTime at = WallClockOfValue(v);
      const bool hasTime = at.time() != QTime(0, 0);
      if (xlsx_) {
        cell.kind = QorSheetCell::Kind::Number;
        cell.number = dateSerial(at);
        if (!model_.isDateStyle(cell.style))
          cell.style = model_.dateStyle(cell.style, dateFormat(f, hasTime));
      } else if (type == FieldType::Time) {
        cell.kind = QorSheetCell::Kind::Time;
        cell.text = at.time().toString(QStringLiteral("'PT'HH'H'mm'M'ss'S'"));
      } else {
        cell.kind = QorSheetCell::Kind::Date;
        cell.text = hasTime ? at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : at.date().toString(Qt::ISODate);
      }
      return;
    }
    const QString text = f->asString();
    if ((type == FieldType::String || type == FieldType::WideString || type == FieldType::Memo ||
         type == FieldType::WideMemo) &&
        text.startsWith(QLatin1Char('='))) {
      cell.kind = QorSheetCell::Kind::Formula;
      cell.text = text;
      if (text.toUpper().startsWith(QLatin1String("=HYPERLINK")))
        cell.style = model_.linkStyle(cell.style);
      return;
    }
    cell.kind = QorSheetCell::Kind::String;
    cell.text = text;
  }

  // The number format a date cell gets when its own shows no date.
  static QString dateFormat(Field* f, bool hasTime)
  {
    if (!f->displayFormat.isEmpty())
      return f->displayFormat;
    if (f->dataType() == FieldType::Time)
      return QStringLiteral("HH:MM:SS");
    if (f->dataType() == FieldType::DateTime && hasTime)
      return QStringLiteral("DD.MM.YYYY HH:MM:SS");
    return QStringLiteral("DD.MM.YYYY");
  }

  void fillTables(int& row, int col, const QString& name, bool captions, bool values)
  {
    const QString upper = name.toUpper();
    for (const auto& entry : tables_) {
      // Named references, not a structured binding: the lambda below captures them.
      const QString& tableName = entry.first;
      const auto& ds = entry.second;
      if (!ds || tableName.toUpper() != upper)
        continue;
      std::vector<Field*> fields;
      for (int i = 0; i < ds->fieldCount(); ++i)
        if (ds->field(i)->visible)
          fields.push_back(ds->field(i));
      if (captions)
        for (std::size_t i = 0; i < fields.size(); ++i) {
          QorSheetCell& cell = model_.cellRef(row, col + int(i));
          cell.kind = QorSheetCell::Kind::String;
          cell.text = fields[i]->displayLabel();
        }
      if (!values)
        continue;
      if (ds->isEmpty()) {
        if (!captions)
          model_.cellRef(row, col) = QorSheetCell{QorSheetCell::Kind::Empty, QString(), 0, model_.cell(row, col).style};
        continue;
      }
      const int count = ds->recordCount();
      ReadKeepingRecord(ds, [&] {
        int n = 0;
        for (ds->first(); !ds->eof(); ds->next()) {
          if (stopped())
            throw Cancelled();
          ++n;
          ind_.SetAdditionalText(QStringLiteral("%1 от %2 (%3)").arg(n).arg(count).arg(tableName));
          if (captions || n > 1) {
            model_.insertRowBefore(row + 1);
            ++row;
          }
          for (std::size_t i = 0; i < fields.size(); ++i)
            writeValue(model_.cellRef(row, col + int(i)), fields[i]);
        }
        ind_.SetAdditionalText(QString());
      });
    }
  }

  QorSheetModel& model_;
  DataSet* master_;
  DataSet* params_;
  const TNamedTables& tables_;
  TQorInd& ind_;
  const std::function<bool()>& stopRequested_;
  bool xlsx_;
  bool first_ = false;
  bool last_ = false;
};

} // namespace Internal::ExcelExport2UImpl

TExcelExport2::Kind TExcelExport2::KindOfModel(const QString& modelFile, Kind fallback)
{
  const QString suffix = QFileInfo(modelFile).suffix().toLower();
  if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm"))
    return Kind::Xlsx;
  if (suffix == QLatin1String("ods"))
    return Kind::Ods;
  if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlt") || suffix == QLatin1String("sxc"))
    throw EQorException(QStringLiteral("Моделът трябва да е файл .xlsx или .ods: ") +
                        QDir::toNativeSeparators(modelFile));
  return fallback;
}

void TExcelExport2::FillModel(DataSet* master, DataSet* params, const QString& modelFile, const QString& destination,
                              const TNamedTables& tables, const std::function<void()>& perRecord, QString& outputPath)
{
  using namespace Internal::ExcelExport2UImpl;
  const Kind kind = KindOfModel(modelFile, DefaultKind);
  QorWorkbook book;
  QString reason;
  const QString shownModel = QDir::toNativeSeparators(modelFile);
  if (book.open(modelFile, kind == Kind::Ods ? QorWorkbook::Format::Ods : QorWorkbook::Format::Xlsx, &reason) !=
      QorWorkbook::Status::Ok)
    throw EQorException(QStringLiteral("Моделът \"%1\" не може да се прочете: %2").arg(shownModel, reason));
  QorSheetModel model;
  const QorWorkbook::Status read = book.readSheetModel(SheetName, model, &reason);
  if (read == QorWorkbook::Status::SheetMissing)
    throw EQorException(QStringLiteral("Моделът \"%1\" няма лист \"%2\".").arg(shownModel, SheetName));
  if (read != QorWorkbook::Status::Ok)
    throw EQorException(QStringLiteral("Моделът \"%1\" не може да се прочете: %2").arg(shownModel, reason));

  QString target = destination;
  const bool reserved = target.isEmpty();
  if (reserved) {
    // Taken by creating it: a file made under that name in the meantime by
    // anyone else is never replaced.
    const QString folder = ExportFolder();
    const QString suffix = QFileInfo(modelFile).suffix();
    target = ReserveFirstFreeFileName(folder, QStringLiteral("Temp"),
                               QLatin1Char('.') + (suffix.isEmpty() ? (kind == Kind::Ods ? QStringLiteral("ods")
                                                                                         : QStringLiteral("xlsx"))
                                                                    : suffix),
                               1);
  }

  TQorInd ind;
  ind.Start(QStringLiteral("Попълване"), QStringLiteral("Прекъсване"), 0, master ? master->recordCount() : 0, true);
  const int n = model.rowCount();
  bool cancelled = false;
  const auto save = [&] {
    ind.Stop();
    // The spare copy of the model block goes; what was filled is written.
    model.removeRows(model.rowCount() - n + 1, model.rowCount());
    QString error;
    if (!QorSpreadsheetWriter::writeSheetModel(book, model, target, &error)) {
      if (reserved)
        QFile::remove(target);
      throw EQorException(error);
    }
    outputPath = target;
  };
  Filler filler(model, master, params, tables, ind, stopRequested);
  try {
    filler.run(perRecord);
    cancelled = ind.Stopped;
  } catch (const Cancelled&) {
    cancelled = true;
  } catch (...) {
    save();
    throw;
  }
  save();
  if (cancelled)
    MessageDlgQor(CancelText, mtWarning, TMsgDlgButtons(mbOK), 0);
}
