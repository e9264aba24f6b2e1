#pragma once
// The model sheet fill over an outside model, shared by the .xlsx and .ods
// targets: every sheet of the input filled from two master records, the
// parameters and a named table into a copy; a copy that was written must
// read back.
#include "ExcelExport2U.h"
#include "FuzzSupport.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "QorSheetModel.h"
#include "QorWorkbook.h"

#include <QDir>

#include <memory>

namespace ModelFillFuzz {

inline std::unique_ptr<MemDataSet> rows(const QStringList& names)
{
  auto ds = std::make_unique<MemDataSet>();
  ds->addField(QStringLiteral("Name"), FieldType::WideString, 40);
  ds->addField(QStringLiteral("Sum"), FieldType::Float);
  ds->open();
  for (const QString& name : names) {
    ds->append();
    ds->field(0)->setAsString(name);
    ds->field(1)->setAsFloat(1.5);
    ds->post();
  }
  return ds;
}

// The fill of every sheet of the input read as a model of that suffix.
inline int fuzzModelFill(const uint8_t* data, size_t size, const QString& suffix)
{
  FuzzSupport::init();
  const QString model = FuzzSupport::inputFile(FuzzSupport::bytes(data, size), QStringLiteral("model.") + suffix);
  if (model.isEmpty())
    return 0;
  static auto master = rows({QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("Русе")});
  static auto params = rows({QStringLiteral("Отчет")});
  static auto lines = rows({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  QorWorkbook book;
  if (book.open(model, QorWorkbook::formatOfFile(model)) != QorWorkbook::Status::Ok)
    return 0;
  const QString target = QDir(FuzzSupport::runFolder()).filePath(QStringLiteral("filled.") + suffix);
  for (const QString& sheet : book.sheetNames()) {
    TExcelExport2 fill;
    fill.SheetName = sheet;
    QString out;
    try {
      fill.FillModel(master.get(), params.get(), model, target, {{QStringLiteral("Lines"), lines.get()}}, {}, out);
    } catch (const EQorException&) {
      continue;
    }
    // A copy larger than a model may be (each record fills a copy of the
    // block) still reads back as a data sheet.
    QorWorkbook again;
    QorSheetModel filled;
    QString error;
    if (again.open(out, QorWorkbook::formatOfFile(out)) != QorWorkbook::Status::Ok)
      __builtin_trap();
    if (again.readSheetModel(sheet, filled, &error) != QorWorkbook::Status::Ok) {
      QorWorkbookSheet data;
      if (!(error.endsWith(QLatin1String("too many cells")) || error.endsWith(QLatin1String("too much text"))) ||
          again.readSheet(sheet, data) != QorWorkbook::Status::Ok)
        __builtin_trap();
    }
  }
  return 0;
}

} // namespace ModelFillFuzz
