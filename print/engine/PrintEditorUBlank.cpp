/*
 * Builds one XML print description out of text lines and table definitions, then runs it through
 * TPrintStart. TablesBlankDescription walks the tables once, and for each usable one extends the
 * body text, keeps its definition model and registers its name with its data set.
 * PrintTablesToBlankRun owns the models, the names and the one-row master, and keeps them alive
 * until the run is over. The root tag goes in front last, because the orientation depends on the
 * column widths found on the way.
 */
#include "PrintEditorUBlank.h"

#include "DataSet.h"
#include "GlobalObjectsU.h"
#include "GlobalUMessages.h"
#include "MemDataSet.h"
#include "PrintDocFuncs.h"
#include "PrintEditorU.h"
#include "PrintObj.h"
#include "PrintStart.h"
#include "PrintTableAttributes.h"

namespace Internal::PrintEditorUBlankImpl {

QString BlankText(const char* text)
{
  return QString::fromUtf8(text);
}

// Both root variants stop inside the open tag; kRootRest supplies the remaining attributes and the
// closing bracket, so the pieces must be joined in that order.
const char* const kRootPortrait =
    "<Print FontName=\"Courier New\" FontSize=\"12\" PaperName=\"A4\" Orientation=\"Portrait\" ";
const char* const kRootLandscape =
    "<Print FontName=\"Courier New\" FontSize=\"12\" PaperName=\"A4\" Orientation=\"Landscape\" ";
const char* const kRootRest = "SinglyPages=\"True\" MarginTop=\"10\" MarginBottom=\"10\" MarginLeftNew=\"0\">";

// A text box of the lines, each ended by the new-paragraph code.
QString FreeLinesBox(const QStringList& lines)
{
  QStringList out{BlankText("<TextBox ObjectTypeIdx=\"1\" ObjectName=\"Блоков текст\" BeginX=\"10\" EndX=\"200\" "
                    "FirstRowDisplaceX=\"0\" MaxHeight=\"0\" Align=\"Left\" PrintKind=\"Data\" "
                    "FontName=\"Courier New\" FontSize=\"10\" FontColor=\"-16777208\">")};
  for (const QString& line : lines)
    out << line + BlankText(" #np ");
  out << BlankText("</TextBox>");
  return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Puts the data set back on its record and gives its controls back.
struct KeepRecord {
  // The bookmark is taken before the controls are disabled; the destructor goes back to the record
  // first and enables the controls after that.
  explicit KeepRecord(DataSet* ds) : ds(ds), mark(ds->bookmark()) { ds->disableControls(); }
  ~KeepRecord()
  {
    ds->gotoBookmark(mark);
    ds->enableControls();
  }
  DataSet* ds;
  Bookmark mark;
};

} // namespace Internal::PrintEditorUBlankImpl

using namespace Internal::PrintEditorUBlankImpl;

QString TablesBlankDescription(const TDSetWithDescriptionList& tables, const QStringList* linesBefore,
                               const QStringList* linesAfter, const QString& printStartTag,
                               const QString& exportSettings, TNamedTables& named,
                               std::vector<std::unique_ptr<TPrintTableAttributes>>& definitions)
{
  // A start tag of blanks only counts as none.
  const bool ownTag = !printStartTag.trimmed().isEmpty();
  QString body = ownTag ? printStartTag : QString::fromUtf8(kRootRest);
  bool landscape = false;
  // A null pointer gives no box, while an empty list still gives a box without lines.
  if (linesBefore)
    body += FreeLinesBox(*linesBefore);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const TDSetWithDescription* item = tables[i].get();
    DataSet* ds = item ? item->dataSet() : nullptr;
    if (!ds || !ds->active())
      continue;
    // The vector holds pointers, so this reference stays valid when later tables are added.
    definitions.push_back(std::make_unique<TPrintTableAttributes>(ds));
    TPrintTableAttributes& definition = *definitions.back();
    // Lives for one pass of the loop, so the data set is restored before the next table and also
    // when loading the definition throws.
    KeepRecord keep(ds);
    if (!item->description().trimmed().isEmpty()) {
      body += item->description();
      definition.LoadFromXML(item->description());
    } else {
      BuildDefaultTableDefinition(definition, ds);
      // The number is the position in the list, skipped items included: if the second of three is
      // inactive, the third is still named with 3.
      definition.TableName = BlankText("Временна таблица") + QLatin1Char(' ') + QString::number(i + 1);
      // Printed where it stands among the free lines.
      definition.PrintKind = pkData;
      if (!ExportSumRowWanted(exportSettings))
        definition.Footer.Print_SumRow = false;
      body += definition.SaveToXML();
    }
    body += BlankText("<NewLine ObjectTypeIdx=\"4\"></NewLine>");
    int width = 0;
    for (const auto& column : definition.Fields)
      width += column->Width;
    // Each table is measured alone: columns of 120 and 90 give 210 and turn the whole page,
    // exactly 200 does not. A caller's own tag keeps its orientation.
    if (!ownTag && width > 200)
      landscape = true;
    named.append({definition.TableName, ds});
  }
  if (linesAfter)
    body += FreeLinesBox(*linesAfter);
  if (ownTag)
    return body + BlankText("</Print>");
  return QString::fromUtf8(landscape ? kRootLandscape : kRootPortrait) + body + BlankText("</Print>");
}

void PrepareOneRowMaster(MemDataSet& master)
{
  master.addField(QStringLiteral("ID"), FieldType::Integer);
  master.open();
  master.append();
  master.field(0)->setAsInteger(1);
  master.post();
}

void PrintTablesToBlankRun(const TDSetWithDescriptionList& tables, const QStringList* linesBefore,
                           const QStringList* linesAfter, const QString& printStartTag,
                           const QString& exportSettings)
{
  if (tables.empty())
    return;
  TNamedTables named;
  std::vector<std::unique_ptr<TPrintTableAttributes>> definitions;
  // Stands outside the try block, so an error while generating reaches the caller instead of the
  // message box.
  const QString description =
      TablesBlankDescription(tables, linesBefore, linesAfter, printStartTag, exportSettings, named, definitions);
  MemDataSet master;
  PrepareOneRowMaster(master);
  try {
    TPrintStart run(&master, &master, named, description, QString());
    run.Execute(0);
  } catch (const std::exception& e) {
    ShowErrorMsg(BlankText("Възникнала е грешка при печат на таблицата!"), QString::fromUtf8(e.what()));
  }
}
