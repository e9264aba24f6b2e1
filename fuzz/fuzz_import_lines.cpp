// The readers of import files: the field takers, every kind's line parser
// over the company tables (each input rolled back) and the editor's RTF reader.
#include "CompanySchema.h"
#include "DataModules.h"
#include "Declr1Line.h"
#include "FuzzSupport.h"
#include "ImportFields.h"
#include "ImportRun.h"
#include "RtfText.h"
#include "SqlHelpers.h"

#include <QTemporaryDir>
#include <QTextDocument>

// Runs one input through each reader in turn. The database is made on the first call and reused,
// and all the line parsers write inside one transaction, whose rollback leaves the tables as they
// were for the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  static QTemporaryDir dir;
  static bool ready = false;
  if (!ready) {
    PointCompanyDatabase(dir.path());
    CreateCompanyTables(CompanyDatabase());
    ready = true;
  }
  const QByteArray bytes = FuzzSupport::bytes(data, size);
  // DosToWinLetters works in place, so it gets a copy; bytes must stay unchanged for RtfToDocument
  // below.
  QByteArray letters = bytes;
  DosToWinLetters(letters);
  const QString text = FuzzSupport::text(data, size);
  IntraStatHeader header;
  QString message;
  ParseIntraStatHeader(text, header, message);
  try {
    // Ten characters are the length of a date such as 29.02.2024.
    ParseDotDate(text.left(10));
  } catch (const std::exception&) {
  }
  using Parser = void (*)(const QString&, ImportTable&);
  const struct {
    const char* table;
    Parser parse;
  } kinds[] = {{"Declr6", ParseDeclr6Line},           {"RegDog", ParseRegDogLine},
               {"RegDog", ParseRegDogFixedLine},      {"Declr3", ParseDeclr3Line},
               {"IntraStatR", ParseIntraStatRTabLine}, {"IntraStatR", ParseIntraStatRBarLine},
               {"IntraStatS", ParseIntraStatSTabLine}, {"IntraStatS", ParseIntraStatSBarLine},
               {"Declr1_2015", ParseDeclr12015Line},  {"DravoBasic", ParseDeclr1Line}};
  SqlTransaction transaction(CompanyDatabase());
  for (const auto& kind : kinds) {
    // Each parser gets a fresh ImportTable, so two formats of one table, such as RegDog, share no
    // row state.
    ImportTable table(CompanyDatabase(), QLatin1String(kind.table));
    try {
      kind.parse(text, table);
    } catch (const std::exception&) {
      // The parser may have thrown with a row begun; it is dropped before the next parser runs.
      table.cancel();
    }
  }
  {
    ImportTable table(CompanyDatabase(), QStringLiteral("Compens"));
    try {
      ParseCompensLine(text, table, [](const QString& line) { return line.left(20); });
    } catch (const std::exception&) {
      table.cancel();
    }
  }
  transaction.rollback();
  QTextDocument document;
  RtfToDocument(bytes, document);
  return 0;
}
