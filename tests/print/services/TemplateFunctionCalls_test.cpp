/*
 * Checks the functions that recognise, build and replace calls such as InWords(...) written as
 * text in a template. A parser returns whether the text is its call and puts the arguments in an
 * output object or string. The builders go the other way and write each blank as "#lsp", so a
 * built call has to pass through DecodeCallBlanks before its parser sees the original texts.
 * ReplaceInWordsCalls works inside a longer text, swapping the calls it finds for the amounts in
 * words. The tests pin which texts are accepted, what older and malformed forms leave in the
 * output, and that built calls read back unchanged.
 */
#include "GlobalUNumbers.h"
#include "QStringPrint.h"
#include "QorException.h"
#include "TemplateFunctionCalls.h"

#include <gtest/gtest.h>

namespace TemplateFunctionCallsTest {

// The literals hold Cyrillic in UTF-8. A Latin-1 conversion would turn each Cyrillic letter into
// two wrong characters, and the comparisons would fail.
QString S(const char* text) { return QString::fromUtf8(text); }

// The six-argument form is value, integer text, fraction text, gender, integer-only flag,
// language. In the first case 1,0,1 gives gender "1", a cleared flag and language "1"; in the
// second 2,1,0 gives gender "2", a set flag and language "0". The five-argument form has no flag,
// so its fifth argument is the language.
TEST(TemplateFunctionCalls, InWordsCallsOfBothForms)
{
  // The defaults describe a call with nothing in it, so a rejected text needs only its text and
  // false. Gender and language are compared as texts because the parser does not convert them to
  // numbers.
  struct Case {
    const char* text;
    bool isCall = false;
    const char* value = "";
    const char* integerText = "";
    const char* fractionText = "";
    const char* gender = "";
    const char* language = "";
    // The flag given to the parser beforehand. It differs from the expected result in the two
    // six-argument rows, which shows that the parser writes it, and equals it in the five-argument
    // rows, which shows that it is kept.
    bool integerOnlyBefore = false;
    bool integerOnlyAfter = false;
  };
  // The name matches in upper or lower case, but it must be complete and be followed directly by
  // the bracket: "InWords (1)", "InWord(1)" and "Words(...)" are no calls. The closing bracket is
  // required too. With both brackets in place the argument list may be wrong: "InWords(5)" is
  // accepted and even its value stays empty.
  const Case cases[] = {
      {"InWords(P.Total.P,'евро','цента',1,0,1)", true, "P.Total.P", "евро", "цента", "1", "1", true, false},
      {"InWords(F.Sum.F,'лева','стотинки',2,1,0)", true, "F.Sum.F", "лева", "стотинки", "2", "0", false, true},
      // The older form leaves the integer-only flag as the caller set it.
      {"inWords(F.X.F,'лв','ст',2,0)", true, "F.X.F", "лв", "ст", "2", "0", true, true},
      {"inwords(F.Sum.F,'лв','ст',0,1)", true, "F.Sum.F", "лв", "ст", "0", "1", false, false},
      // Blanks and control characters around the call.
      {" \t\r\nINWORDS(5,'a','b',0,0,0)  \n", true, "5", "a", "b", "0", "0", false, false},
      // Malformed: still a call with whatever the moves give.
      {"InWords(5)", true, "", "", "", "", "", false, false},
      {"InWords()", true, "", "", "", "", "", false, false},
      {"InWords (1)", false},
      {"InWords(1", false},
      {"InWord(1)", false},
      {"Words(1,'a','b',0,0)", false},
      {"InWords)", false},
      {"", false},
      {"ИнWords(1,'a','b',0,0)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TInWordsCall call;
    // Must come before the parse, since the older form leaves this member alone.
    call.integerOnly = c.integerOnlyBefore;
    ASSERT_EQ(ParseInWordsCall(S(c.text), call), c.isCall);
    // For a rejected text only the return value is pinned; what the output object then holds is
    // left open.
    if (!c.isCall)
      continue;
    EXPECT_EQ(call.value, S(c.value));
    EXPECT_EQ(call.integerText, S(c.integerText));
    EXPECT_EQ(call.fractionText, S(c.fractionText));
    EXPECT_EQ(call.gender, S(c.gender));
    EXPECT_EQ(call.language, S(c.language));
    EXPECT_EQ(call.integerOnly, c.integerOnlyAfter);
  }
}

// With four arguments the first names the template. With three the name is absent, so 'ключ'
// becomes the key and the name falls back to "Шаблон_0". An empty argument list gets the same
// fallback, while four quoted arguments with an empty key keep their own name.
TEST(TemplateFunctionCalls, TextTemplateCallsOfThreeAndFourArguments)
{
  struct Case {
    const char* text;
    bool isCall = false;
    const char* templateName = "";
    const char* key = "";
    const char* separator = "";
    const char* parameters = "";
  };
  const Case cases[] = {
      {"TextTemplate('Пол','F.Sex.F',';','a;b')", true, "Пол", "F.Sex.F", ";", "a;b"},
      {"TextTemplate('ключ','-','a-b')", true, "Шаблон_0", "ключ", "-", "a-b"},
      {"  texttemplate('Т','','','')  ", true, "Т", "", "", ""},
      {"TextTemplate()", true, "Шаблон_0", "", "", ""},
      {"TextTemplate ('a','b','c')", false},
      {"TextTemplat('a','b','c')", false},
      {"TextTemplate('a','b','c'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new object for each case, so an empty field expected here cannot be a leftover of the case
    // before.
    TTextTemplateCall call;
    ASSERT_EQ(ParseTextTemplateCall(S(c.text), call), c.isCall);
    if (!c.isCall)
      continue;
    EXPECT_EQ(call.templateName, S(c.templateName));
    EXPECT_EQ(call.key, S(c.key));
    EXPECT_EQ(call.separator, S(c.separator));
    EXPECT_EQ(call.parameters, S(c.parameters));
  }
}

TEST(TemplateFunctionCalls, FormatDateAndCyrToLatinCalls)
{
  TFormatDateCall date;
  ASSERT_TRUE(ParseFormatDateCall(S("FormatDate('F.Born.F','yyyy-mm-dd','-','dd.mm.yyyy','.')"), date));
  EXPECT_EQ(date.date, S("F.Born.F"));
  EXPECT_EQ(date.oldFormat, S("yyyy-mm-dd"));
  EXPECT_EQ(date.oldSeparator, S("-"));
  EXPECT_EQ(date.newFormat, S("dd.mm.yyyy"));
  EXPECT_EQ(date.newSeparator, S("."));
  // Parses into the object the first call filled, so the swapped separators also show that old
  // values are overwritten. Blanks and line ends around the call are ignored.
  ASSERT_TRUE(ParseFormatDateCall(S("  FormatDate('F.D.F','dd.mm.yyyy','.','yyyy-mm-dd','-') \r\n"), date));
  EXPECT_EQ(date.oldSeparator, S("."));
  EXPECT_EQ(date.newSeparator, S("-"));
  EXPECT_FALSE(ParseFormatDateCall(S("FormatDate ('a','b','c','d','e')"), date));
  EXPECT_FALSE(ParseFormatDateCall(S("FormatDat()"), date));
  EXPECT_FALSE(ParseFormatDateCall(S("FormatDate('a'"), date));

  // Starts non-empty so that the parser has something to overwrite. The later CyrToLatin() must
  // likewise clear "Иван Петров" and not leave it in place.
  QString argument = S("стар");
  ASSERT_TRUE(ParseCyrToLatinCall(S("CyrToLatin('Иван Петров')"), argument));
  EXPECT_EQ(argument, S("Иван Петров"));
  ASSERT_TRUE(ParseCyrToLatinCall(S("CyrToLatin()"), argument));
  EXPECT_EQ(argument, QString());
  EXPECT_FALSE(ParseCyrToLatinCall(S("CyrToLatin ('x')"), argument));
  EXPECT_FALSE(ParseCyrToLatinCall(S("CyrToLatin("), argument));
}

TEST(TemplateFunctionCalls, TransXMLwithXSLCallsAndTheirKinds)
{
  TTransXMLwithXSLCall call;
  // The arguments are XML kind, XML source, XSL kind, XSL source, user, password, headers and the
  // show-error flag. The kinds are quoted in the text but become integers, and an empty XSL source
  // is accepted.
  ASSERT_TRUE(ParseTransXMLwithXSLCall(S("TransXMLwithXSL('4','https://h/x','1','','u','p','A=1','1')"), call));
  EXPECT_EQ(call.xmlKind, 4);
  EXPECT_EQ(call.xmlSource, S("https://h/x"));
  EXPECT_EQ(call.xslKind, 1);
  EXPECT_EQ(call.xslSource, QString());
  EXPECT_EQ(call.user, S("u"));
  EXPECT_EQ(call.password, S("p"));
  EXPECT_EQ(call.headers, S("A=1"));
  EXPECT_TRUE(call.showError);

  // The older four-argument form clears what the eight-argument form set.
  ASSERT_TRUE(ParseTransXMLwithXSLCall(S("TransXMLwithXSL('0','a.xml','0','b.xsl')"), call));
  EXPECT_EQ(call.xmlKind, 0);
  EXPECT_EQ(call.xmlSource, S("a.xml"));
  EXPECT_EQ(call.xslSource, S("b.xsl"));
  EXPECT_EQ(call.user, QString());
  EXPECT_EQ(call.password, QString());
  EXPECT_EQ(call.headers, QString());
  EXPECT_FALSE(call.showError);

  // Only "1" shows the error.
  for (const char* flag : {"0", "", "true", " 1"}) {
    // The flag is the eighth argument and is compared exactly: " 1" with its leading blank counts
    // as not set, and so does "true".
    ASSERT_TRUE(ParseTransXMLwithXSLCall(S("TransXMLwithXSL('2','F','3','P','','','','") + S(flag) + S("')"), call));
    EXPECT_EQ(call.xslSource, S("P"));
    EXPECT_FALSE(call.showError) << flag;
  }

  // A kind that is no number raises, in the first position as well as the third. That is different
  // from the false below, which means that the text is not this call at all.
  EXPECT_THROW(ParseTransXMLwithXSLCall(S("TransXMLwithXSL('z','a','0','b')"), call), EQorException);
  EXPECT_THROW(ParseTransXMLwithXSLCall(S("TransXMLwithXSL('x','a','0','b')"), call), EQorException);
  EXPECT_THROW(ParseTransXMLwithXSLCall(S("TransXMLwithXSL('1','a','y','b')"), call), EQorException);
  EXPECT_FALSE(ParseTransXMLwithXSLCall(S("TransXMLwithXSL ('0','a','0','b')"), call));
  EXPECT_FALSE(ParseTransXMLwithXSLCall(S("TransXMLwithXS()"), call));
}

TEST(TemplateFunctionCalls, BuiltCallsHoldNoBlankAndReadBack)
{
  // The value goes in without quotes, the two texts with them. The flag true is written as 1
  // between gender 2 and language 0, the same order the parser reads.
  const QString inWords = BuildInWordsCall(S("F.S.F"), S("лева и"), S("ст."), 2, true, 0);
  EXPECT_EQ(inWords, S("InWords(F.S.F,'лева#lspи','ст.',2,1,0)"));
  TInWordsCall words;
  // Decoding comes first; it turns 'лева#lspи' back into 'лева и'.
  ASSERT_TRUE(ParseInWordsCall(DecodeCallBlanks(inWords), words));
  EXPECT_EQ(words.integerText, S("лева и"));
  EXPECT_TRUE(words.integerOnly);
  // Null texts still give a pair of quotes, which keeps the argument positions, and a negative
  // language is written as it is.
  EXPECT_EQ(BuildInWordsCall(S("1"), QString(), QString(), 0, false, -1), S("InWords(1,'','',0,0,-1)"));

  // Filled by position: template name, key, separator, parameters. The separator is a single
  // blank, the value most easily lost if blanks were not encoded.
  const TTextTemplateCall text{S("Пол и род"), S("F.Sex.F"), S(" "), S("a b")};
  const QString built = BuildTextTemplateCall(text);
  EXPECT_EQ(built, S("TextTemplate('Пол#lspи#lspрод','F.Sex.F','#lsp','a#lspb')"));
  TTextTemplateCall back;
  ASSERT_TRUE(ParseTextTemplateCall(DecodeCallBlanks(built), back));
  EXPECT_EQ(back.templateName, text.templateName);
  EXPECT_EQ(back.separator, text.separator);
  EXPECT_EQ(back.parameters, text.parameters);

  EXPECT_EQ(BuildFormatDateCall({S("F.D.F"), S("dd.mm.yyyy"), S("."), S("yyyy mm dd"), S(" ")}),
            S("FormatDate('F.D.F','dd.mm.yyyy','.','yyyy#lspmm#lspdd','#lsp')"));
  EXPECT_EQ(BuildCyrToLatinCall(S("Иван Петров")), S("CyrToLatin('Иван#lspПетров')"));

  // User, password, headers and the error flag are not set here, so the expected text also pins
  // how their defaults are written: three empty pairs of quotes and '0'.
  TTransXMLwithXSLCall xsl;
  xsl.xmlKind = 5;
  xsl.xmlSource = S("17");
  xsl.xslKind = 0;
  xsl.xslSource = S("/път с блясък/a.xsl");
  const QString trans = BuildTransXMLwithXSLCall(xsl);
  EXPECT_EQ(trans, S("TransXMLwithXSL('5','17','0','/път#lspс#lspблясък/a.xsl','','','','0')"));
  TTransXMLwithXSLCall transBack;
  ASSERT_TRUE(ParseTransXMLwithXSLCall(DecodeCallBlanks(trans), transBack));
  EXPECT_EQ(transBack.xmlKind, 5);
  EXPECT_EQ(transBack.xmlSource, S("17"));
  EXPECT_EQ(transBack.xslSource, xsl.xslSource);
  for (const QString& call : {inWords, built, trans})
    EXPECT_FALSE(call.contains(QLatin1Char(' '))) << call.toStdString();
  // "#lsp" is read back only as written.
  EXPECT_EQ(DecodeCallBlanks(S("a#lspb#LSPc")), S("a b#LSPc"));
}

TEST(TemplateFunctionCalls, InWordsCallsReplacedByTheirWords)
{
  // The expected words come from the conversion functions themselves, so this test pins the
  // replacement and not the wording. Language 0 has to match InWords and language 1 InWordsEN; the
  // fifth argument is the integer-only flag, false in the first call and true in the second.
  const QString bulgarian = InWords(S("1234.5"), S("лева "), S(" стотинки"), 1, false);
  const QString english = InWordsEN(S("20"), S("euro"), S("cents"), true);
  // An empty result would let the comparison below pass for a call that was merely removed.
  ASSERT_FALSE(bulgarian.isEmpty());
  QString text = S("Сума: InWords(1234.5,'лева#lsp','#lspстотинки',1,0,0); in words: inwords(20,'euro','cents',0,1,1).");
  EXPECT_TRUE(ReplaceInWordsCalls(text));
  EXPECT_EQ(text, S("Сума: ") + bulgarian + S("; in words: ") + english + S("."));

  // Another language keeps the call itself, its "#lsp" read as blanks.
  text = S("[InWords(5,'a#lspb','c',0,0,7)]");
  EXPECT_TRUE(ReplaceInWordsCalls(text));
  EXPECT_EQ(text, S("[InWords(5,'a b','c',0,0,7)]"));

  // A language or gender that is no number removes the call.
  text = S("a InWords(5,'x','y',0,0,z) b InWords(5,'x','y',q,0,0) c");
  EXPECT_TRUE(ReplaceInWordsCalls(text));
  EXPECT_EQ(text, S("a  b  c"));

  text = S("Без словом");
  // The result is false only where no complete call was found; the text is then left as it was.
  EXPECT_FALSE(ReplaceInWordsCalls(text));
  EXPECT_EQ(text, S("Без словом"));

  // A call left open ends the scan and is kept with the rest.
  text = S("x InWords(1,'a','b',0,0,1) y InWords(5");
  // True because the first call was replaced, although the second is open. With the open call
  // alone, below, the result is false.
  EXPECT_TRUE(ReplaceInWordsCalls(text));
  EXPECT_EQ(text, S("x ") + InWordsEN(S("1"), S("a"), S("b"), false) + S(" y InWords(5"));
  text = S("InWords(5");
  EXPECT_FALSE(ReplaceInWordsCalls(text));
  EXPECT_EQ(text, S("InWords(5"));

  // An amount beyond the words keeps its call rather than vanishing.
  text = S("InWords(99999999999999999999,'лв','ст',2,0,0)");
  // The result is true although the text ends up the same: it reports that a call was handled, not
  // that the text changed.
  EXPECT_TRUE(ReplaceInWordsCalls(text));
  EXPECT_EQ(text, S("InWords(99999999999999999999,'лв','ст',2,0,0)"));
}

} // namespace TemplateFunctionCallsTest
