#pragma once
// Unit dxfExplorer: the interpreter of the formula language.
//
// A host creates a TdxfExpressionExplorer, fills FunctionNameList, attaches
// OnConvertWord (word -> number text) and OnFunctionPerforming (host function),
// and, when it holds its words' values as numbers (field values), OnWordValue
// (word -> number, asked first; the text callback answers the words it declines),
// then sets Expressions: the program is translated at once into postfix code
// (a syntax error is raised there). Execute() runs that code as often as the
// host wants; GetResult() gives the value. The postfix code is compiled once
// into an item array, so a run does no scanning or text work of its own.
//
// Variables and values left on the operand stack survive from one run to the
// next and across re-translations. A host that runs one program per row and
// needs every row to start clean calls Reset() before each run.
//
// One run repeats its loops (FOR, WHILE, REPEAT) at most kMaxLoopRepeats times
// in all; a loop that goes on beyond raises EInvalidFormula naming the loop
// ("Line <n>: Цикълът "<its text>" не завършва ...").
//
// All values are doubles; conditions yield 1 or 0 and a value that rounds to 0
// is false. Number texts are converted with DecimalPoint, independently of the
// process locale.

#include "QorException.h"
#include "corvex_global.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Every error of the language; the message begins with "Line <n>: ".
class CORVEX_EXPORT EInvalidFormula : public EQorException {
public:
  using EQorException::EQorException;
};

// A word or number text that does not convert to a number.
class CORVEX_EXPORT EFormulaConvertError : public EQorException {
public:
  using EQorException::EQorException;
};

// Division by zero while a program runs.
class CORVEX_EXPORT EFormulaZeroDivide : public EQorException {
public:
  using EQorException::EQorException;
};

// The chains: ordered lists of (name, value) entries; the last entry is the top.
struct CORVEX_EXPORT TChainItem {
  QString Name;
  double Value = 0;
};

class CORVEX_EXPORT TChain {
public:
  virtual ~TChain() = default;
  bool IsPresent(const QString& name) const;
  virtual void Add(const QString& name, double value);
  virtual void Clear();
  int GetCount() const { return int(items_.size()); }
  QString GetName(int index) const;
  double GetValue(const QString& name) const;
  void SetValue(const QString& name, double value);
  void PushS(const QString& name) { Add(name, 0); }
  void PushV(double value) { Add(QString(), value); }
  QString PopS();
  double PopV();
  QString GetTopS() const;
  double GetTopV() const;

protected:
  std::vector<TChainItem> items_;
};

class CORVEX_EXPORT TStringStack : public TChain {
public:
  void Push(const QString& name) { PushS(name); }
  QString Pop() { return PopS(); }
  QString GetTop() const { return GetTopS(); }
};

class CORVEX_EXPORT TStackOfFloat : public TChain {
public:
  void Push(double value) { PushV(value); }
  double Pop() { return PopV(); }
};

// The text without its characters of code below 33, ASCII letters upper-cased.
CORVEX_EXPORT QString GetUpperCase(const QString& text);

// Converts a number text with the given decimal separator, without touching
// any process-wide setting. Leading and trailing blanks, a sign and an
// exponent are accepted. Throws EFormulaConvertError.
CORVEX_EXPORT double FormulaTextToFloat(const QString& text, QChar decimalPoint);

// The scanner of the current build, or that of the older build carried by the
// user-defined reports library (a minus is unary only after "(", "*", "/" and
// is joined to the next token's text; "Sumbol " in its message).
enum class TExpressionScanner { Current, ReportsLibrary };

namespace Internal::dxfExplorer {
struct CodeItem;
}

class CORVEX_EXPORT TdxfExpressionExplorer {
public:
  using TOnConvertWord = std::function<void(TdxfExpressionExplorer* sender, QString& word)>;
  using TOnFunctionPerforming =
      std::function<void(TdxfExpressionExplorer* sender, const QString& name, double& parameter)>;
  // The numeric path of a word that is no variable: true with the value set
  // when the host has it as a number; false leaves the word to OnConvertWord.
  // The word is given upper-cased, as to OnConvertWord; WordIndex is the
  // word's own number (0 .. WordCount() - 1), the same for the explorer's
  // whole life, for a host that keeps what it found per word (-1 for a word
  // ConvertWordToValue is asked about that the program does not use).
  using TOnWordValue =
      std::function<bool(TdxfExpressionExplorer* sender, int wordIndex, const QString& word, double& value)>;

  explicit TdxfExpressionExplorer(TExpressionScanner scanner = TExpressionScanner::Current);
  ~TdxfExpressionExplorer();
  TdxfExpressionExplorer(const TdxfExpressionExplorer&) = delete;
  TdxfExpressionExplorer& operator=(const TdxfExpressionExplorer&) = delete;

  // The program, one line per item; setting it translates (may throw EInvalidFormula).
  const QStringList& Expressions() const { return expressions_; }
  void SetExpressions(const QStringList& lines);
  const QStringList& FunctionNameList() const { return functionNames_; }
  void SetFunctionNameList(const QStringList& names);
  QChar GetDecimalSeparator() const { return decimalPoint_; }
  void SetDecimalSeparator(QChar point);
  TOnConvertWord OnConvertWord;
  TOnWordValue OnWordValue;
  TOnFunctionPerforming OnFunctionPerforming;
  // Words of the compiled program (for OnWordValue's index).
  int WordCount() const { return int(words_.size()); }
  int Tag = 0;

  void TranslateExpression();
  void Execute();
  double GetResult() const { return result_; }
  QString GetTranslated() const { return translated_; }
  bool VariableIsPresent(const QString& name) const;
  double VariableByName(const QString& name) const;
  double ConvertWordToValue(const QString& word);

  // Empties the variables and the operand stack and sets the result to 0;
  // for hosts that run the program once per row from a clean state.
  void Reset();
  // Empties the operand stack only (the variables stay): for hosts that run
  // the program once per row and keep its variables from row to row.
  void ClearOperands() { operandCount_ = 0; }

  // Reads the next token of the program text at the scanning position.
  void Scan(QString& kind, QString& text);
  // Raises EInvalidFormula with the line prefix of the scanning position.
  [[noreturn]] void Error(const QString& message) const;

private:
  struct Operand {
    double value;
    int word; // index into words_, -1 for a value
  };
  void scanAt(int& pos, QString& kind, QString& text);
  void compile();
  int internWord(const QString& upperName);
  // The operand stack: push and pop inline, for a run does little else.
  void push(double value, int word)
  {
    if (operandCount_ == operands_.size())
      growOperands();
    operands_[operandCount_++] = {value, word};
  }
  void growOperands();
  // Pops the top operand (the stack is not empty): a value, or a word's
  // value (wordValue).
  double takeValue()
  {
    const Operand o = operands_[--operandCount_];
    return o.word < 0 ? o.value : wordValue(o.word);
  }
  double wordValue(int word);
  void setVariable(int word, double value);
  [[noreturn]] void errorAt(int pos, const QString& message) const;

  TExpressionScanner scanner_;
  QStringList expressions_;
  QStringList functionNames_;
  QStringList functionNamesUpper_;
  QChar decimalPoint_;
  QString program_;
  int position_ = 0; // 0-based index of the next character of program_
  QString translated_;
  double result_ = 0;
  TStringStack parseStack_;
  TStringStack controlStack_;

  // Compiled code, rebuilt lazily when the code, the function names or the
  // decimal point changed.
  std::vector<Internal::dxfExplorer::CodeItem> code_;
  bool compiled_ = false;

  // Words are interned once (upper case); a word's variable lives beside it.
  QStringList words_;
  QHash<QString, int> wordIndex_;
  std::vector<double> variableValue_;
  std::vector<char> variableSet_;
  int resultWord_ = -1;
  std::vector<Operand> operands_; // the stack is its first operandCount_ items
  std::size_t operandCount_ = 0;

  // Where each loop of the program begins: its label and then its first code
  // item, both to the position of its keyword in program_.
  QHash<int, int> loopKeywordOfLabel_;
  QHash<qsizetype, int> loopKeywordOfCode_;

public:
  static constexpr qint64 kMaxLoopRepeats = 1000000;
};
