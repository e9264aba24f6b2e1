// The template-function calls of print descriptions and their text templates.
#include "FuzzSupport.h"
#include "MemDataSet.h"
#include "QorException.h"
#include "TemplateFunctionCalls.h"
#include "TextTemplates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QString text = FuzzSupport::text(data, size);
  TInWordsCall inWords;
  ParseInWordsCall(text, inWords);
  TTextTemplateCall textTemplate;
  ParseTextTemplateCall(text, textTemplate);
  TFormatDateCall formatDate;
  ParseFormatDateCall(text, formatDate);
  QString argument;
  ParseCyrToLatinCall(text, argument);
  // An EQorException is accepted only from this parser and from LoadTextTemplates; one thrown by
  // the other calls would escape and end the run.
  try {
    TTransXMLwithXSLCall trans;
    ParseTransXMLwithXSLCall(text, trans);
  } catch (const EQorException&) {
  }
  // ReplaceInWordsCalls rewrites its argument, so it gets a copy; LoadTextTemplates below still
  // needs the input as it came.
  QString words = text;
  ReplaceInWordsCalls(words);
  MemDataSet table;
  AddTextTemplateFields(table);
  table.open();
  try {
    LoadTextTemplates(table, text);
  } catch (const EQorException&) {
  }
  return 0;
}
