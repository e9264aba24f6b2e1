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
#include "SheetDates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <new>
#include <optional>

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

class Filler {
public:
  Filler(QorSheetModel& model, DataSet* master, DataSet* params, const TNamedTables& tables, TQorInd& ind,
         const std::function<bool()>& stopRequested)
      : model_(model), master_(master), params_(params), tables_(tables), ind_(ind), stopRequested_(stopRequested)
  {
  }

  bool stopped()
  {
    if (!ind_.Stopped && stopRequested_ && stopRequested_())
      ind_.Stopped = true;
    return ind_.Stopped;
  }

  // Fills every master record's copy of the model's rows (the block) into
  // the filled rows; raises Cancelled on the user's stop. Each copy is
  // appended below the rows filled before it and a table's rows are
  // appended below the row being filled, and only the cells a row holds are
  // visited, so the time follows the cells of the model and the data.
  void run(const std::function<void()>& perRecord)
  {
    xlsx_ = model_.format == QorSheetModel::Format::Xlsx;
    block_ = std::move(model_.rows);
    model_.rows.clear();
    width_ = 0;
    for (const QorSheetRow& r : block_)
      width_ = std::max(width_, r.cells.size());
    pending_ = 0;
    if (!master_ || block_.empty())
      return;
    const int count = master_->recordCount();
    int record = 0;
    master_->first();
    while (!master_->eof() && !stopped()) {
      ++record;
      first_ = record == 1;
      last_ = record == count;
      ind_.SetProgress(record);
      if (perRecord)
        perRecord();
      while (pending_ < block_.size()) {
        append(block_[pending_++]);
        int row = model_.rowCount();
        bool visited = false;
        for (std::size_t col = 1; col <= width_ && col <= rowAt(row).cells.size(); ++col) {
          fillCell(row, int(col));
          visited = true;
          if (stopped())
            throw Cancelled();
        }
        if (!visited && stopped())
          throw Cancelled();
      }
      master_->next();
      // The next record's block is begun: a stop before it is filled keeps it as the model has it.
      if (!master_->eof())
        pending_ = 0;
    }
  }

  // Ends the fill: the model holds the filled rows, then what is left of the
  // block begun (as the model has it).
  void keep()
  {
    while (pending_ < block_.size())
      model_.rows.push_back(block_[pending_++]);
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
    QorSheetCell& cell = cellAt(row, col);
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
        const std::optional<double> serial =
            type == FieldType::Time ? std::optional<double>(at.time().msecsSinceStartOfDay() / 86400000.0)
                                    : SheetSerialOf(at);
        if (!serial) {
          // A day the 1900 date system has no serial for: its text.
          cell.kind = QorSheetCell::Kind::String;
          cell.text = SheetTextOfDateTime(at);
          return;
        }
        cell.kind = QorSheetCell::Kind::Number;
        cell.number = *serial;
        if (!model_.isDateStyle(cell.style))
          cell.style = model_.dateStyle(cell.style, dateFormat(f, hasTime));
      } else if (type == FieldType::Time) {
        cell.kind = QorSheetCell::Kind::Time;
        cell.text = OdsTimeValue(at.time());
      } else {
        cell.kind = QorSheetCell::Kind::Date;
        cell.text = hasTime ? OdsDateValue(at) : at.date().toString(Qt::ISODate);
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
          QorSheetCell& cell = cellAt(row, col + int(i));
          cell.kind = QorSheetCell::Kind::String;
          cell.text = fields[i]->displayLabel();
        }
      if (!values)
        continue;
      if (ds->isEmpty()) {
        if (!captions)
          cellAt(row, col) = QorSheetCell{QorSheetCell::Kind::Empty, QString(), 0, model_.cell(row, col).style};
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
            // The row being filled is the last one: the table's rows go below it.
            append(rowAt(row).emptyLike());
            ++row;
          }
          for (std::size_t i = 0; i < fields.size(); ++i)
            writeValue(cellAt(row, col + int(i)), fields[i]);
        }
        ind_.SetAdditionalText(QString());
      });
    }
  }

  QorSheetRow& rowAt(int row) { return model_.rows[std::size_t(row - 1)]; }

  // Appends a row to the filled ones, within what one sheet holds.
  void append(const QorSheetRow& row)
  {
    places_ += 1 + qint64(row.cells.size());
    checkSize(model_.rowCount() + 1);
    model_.rows.push_back(row);
  }

  // The cell of a filled row, made when missing, within what one sheet holds.
  QorSheetCell& cellAt(int row, int col)
  {
    QorSheetRow& r = rowAt(row);
    if (r.cells.size() < std::size_t(col)) {
      places_ += col - qint64(r.cells.size());
      if (col > QorWorkbookSheet::MaxColumns)
        throw EQorException(tooLarge());
      checkSize(model_.rowCount());
      r.cells.resize(std::size_t(col));
    }
    return r.cells[std::size_t(col - 1)];
  }

  // The filled rows may take as many rows and cells as a sheet may hold.
  void checkSize(qint64 rows) const
  {
    if (rows > QorWorkbookSheet::MaxRows || places_ > QorWorkbookSheet::MaxCells)
      throw EQorException(tooLarge());
  }

  static QString tooLarge()
  {
    return QStringLiteral("Попълненият лист става по-голям от %1 реда или %2 клетки, колкото побира един лист.")
        .arg(QorWorkbookSheet::MaxRows)
        .arg(QorWorkbookSheet::MaxCells);
  }

  QorSheetModel& model_;
  // The model's rows, filled once for each master record.
  std::vector<QorSheetRow> block_;
  // The widest row of the model: cells beyond it are not looked at.
  std::size_t width_ = 0;
  // The next row of the block to fill (all of it filled: block_.size()).
  std::size_t pending_ = 0;
  // The places of rows and cells the filled rows take.
  qint64 places_ = 0;
  DataSet* master_;
  DataSet* params_;
  const TNamedTables& tables_;
  TQorInd& ind_;
  const std::function<bool()>& stopRequested_;
  bool xlsx_ = true;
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
  TQorInd ind;
  ind.Start(QStringLiteral("Попълване"), QStringLiteral("Прекъсване"), 0, master ? master->recordCount() : 0, true);
  QorSheetModel model;
  Filler filler(model, master, params, tables, ind, stopRequested);
  const QorWorkbook::Status read = book.readSheetModel(SheetName, model, &reason, [&filler] { return filler.stopped(); });
  if (read != QorWorkbook::Status::Ok && ind.Stopped) {
    // Stopped while the model was read: nothing was filled, nothing is written.
    ind.Stop();
    MessageDlgQor(CancelText, mtWarning, TMsgDlgButtons(mbOK), 0);
    return;
  }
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

  bool cancelled = false;
  const auto save = [&] {
    ind.Stop();
    // What was filled is written.
    filler.keep();
    QString error;
    if (!QorSpreadsheetWriter::writeSheetModel(book, model, target, &error)) {
      if (reserved)
        RemoveKeptFile(target);
      throw EQorException(error);
    }
    outputPath = target;
  };
  try {
    filler.run(perRecord);
    cancelled = ind.Stopped;
  } catch (const Cancelled&) {
    cancelled = true;
  } catch (const std::bad_alloc&) {
    // Within the sheet's limits the rows should fit; when they still do not,
    // the fill ends with a message and writes nothing.
    ind.Stop();
    model = QorSheetModel();
    if (reserved)
      RemoveKeptFile(target);
    throw EQorException(QStringLiteral("Няма достатъчно памет за попълването на модела \"%1\".").arg(shownModel));
  } catch (...) {
    save();
    throw;
  }
  save();
  if (cancelled)
    MessageDlgQor(CancelText, mtWarning, TMsgDlgButtons(mbOK), 0);
}
