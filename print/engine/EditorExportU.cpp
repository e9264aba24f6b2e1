/*
 * Turns a data set's visible columns into tab-separated lines and puts them on the clipboard; one
 * lambda writes both captions and rows, given a function that returns a column's cell text.
 */
#include "EditorExportU.h"

#include "DataSet.h"
#include "ExcelExportU.h"

#include <QClipboard>
#include <QGuiApplication>

#include <vector>

QString DataSetClipboardText(DataSet* ds, bool withTitle)
{
  std::vector<Field*> columns;
  for (int i = 0; i < ds->fieldCount(); ++i) {
    if (ds->field(i)->visible)
      columns.push_back(ds->field(i));
  }
  const QString lineEnd = QStringLiteral("\r\n");
  QString text;
  const auto line = [&](const auto& cell) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // The tab goes before each column but the first, so three columns give two tabs and none
      // trails.
      if (c > 0)
        text += QLatin1Char('\t');
      text += cell(columns[c]);
    }
    text += lineEnd;
  };
  if (withTitle)
    line([](Field* f) { return f->displayLabel(); });
  ReadKeepingRecord(ds, [&] {
    const int count = ds->recordCount();
    for (int row = 0; row < count; ++row)
      line([&](Field* f) { return ds->displayTextAt(row, f); });
  });
  return text;
}

void CopyDataSetTextToClipboard(DataSet* ds, bool withTitle)
{
  QGuiApplication::clipboard()->setText(DataSetClipboardText(ds, withTitle));
}
