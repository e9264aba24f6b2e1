// The formula language: a program translated and run with two host
// functions and every unknown word worth 1, in both scanners; and its
// rendering in words.
#include "FuzzSupport.h"
#include "QorTranslatePanel.h"
#include "dxfExplorer.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzSupport::init();
  const QString text = FuzzSupport::text(data, size);
  for (TExpressionScanner scanner : {TExpressionScanner::Current, TExpressionScanner::ReportsLibrary}) {
    TdxfExpressionExplorer ex(scanner);
    ex.SetDecimalSeparator(QLatin1Char('.'));
    ex.SetFunctionNameList({QStringLiteral("Round"), QStringLiteral("Abs")});
    ex.OnConvertWord = [](TdxfExpressionExplorer*, QString& word) {
      bool number = false;
      word.toDouble(&number);
      if (!number)
        word = QStringLiteral("1");
    };
    ex.OnFunctionPerforming = [](TdxfExpressionExplorer*, const QString& name, double& p) {
      p = name == QLatin1String("ABS") ? std::abs(p) : std::round(p);
    };
    try {
      ex.SetExpressions(text.split(QLatin1Char('\n')));
      ex.Execute();
      ex.GetResult();
    } catch (const EQorException&) {
    }
  }
  TranslateFormula(text, {QStringLiteral("a=Сума"), QStringLiteral("b=Брой")});
  return 0;
}
