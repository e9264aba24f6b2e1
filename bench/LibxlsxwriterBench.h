#pragma once
// libxlsxwriter alone, as the spreadsheet benchmarks measure it against the
// program's writer: a workbook in constant-memory mode (rows written and
// dropped as they go) with ZIP64 for large files.

#include <QFile>
#include <QString>

#include <xlsxwriter.h>

namespace BenchSupport {

inline lxw_workbook* constantMemoryWorkbook(const QString& path)
{
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;
  return workbook_new_opt(QFile::encodeName(path).constData(), &options);
}

} // namespace BenchSupport
