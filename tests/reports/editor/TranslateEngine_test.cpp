/*
 * Checks TTranslateEngine against a dictionary file in a temporary folder, made new for each
 * fixture test. An entry is one line, "source@translation", and a line with nothing before the @
 * names a static symbol. Translate stops at the first unknown word and returns false; the caller
 * stores the word and translates again from the start. The tests write the file, run the engine
 * and compare both the text and the bytes left on disk.
 */
#include "QorException.h"
#include "TestSupport.h"
#include "TranslateEngine.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace TranslateEngineTest {

class Translator : public ::testing::Test {
protected:
  // The dictionary does not exist until dictionary() writes it, which the test of a missing file
  // relies on.
  void SetUp() override { engine_ = TTranslateEngine(TestSupport::newTempFolder(QStringLiteral("dict"))); }
  // Writes the dictionary as the translator does: Windows-1251, CR LF.
  void dictionary(const QStringList& lines)
  {
    QFile f(engine_.dictionaryPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& l : lines)
      f.write(bytes(l) + "\r\n");
  }
  static QByteArray bytes(const QString& text)
  {
    QByteArray b;
    for (QChar c : text) {
      const ushort u = c.unicode();
      // Maps А to я onto 0xC0 to 0xFF: к is U+043A, so 0x2A + 0xC0 = 0xEA. Other characters keep
      // their low byte, which is right for ASCII; use no other letters here.
      b += char(u >= 0x0410 && u <= 0x044F ? u - 0x0410 + 0xC0 : u);
    }
    return b;
  }
  QByteArray fileBytes() const
  {
    QFile f(engine_.dictionaryPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Folds both outcomes into one string, so a table row can expect either a translation or the
  // word the engine stopped at.
  QString translate(const QStringList& source)
  {
    QStringList out;
    if (!engine_.Translate(source, out))
      return QStringLiteral("missing: ") + engine_.missingWord();
    return out.join(QLatin1Char('\n'));
  }
  TTranslateEngine engine_;
};

TEST_F(Translator, StopsAtAMissingWordAndGoesOnOnceItIsStored)
{
  // Lengths are not kept, as "and" needs more room than the one letter it replaces.
  engine_.keepLengths = false;
  dictionary({QStringLiteral("котка@cat"), QStringLiteral("куче@dog")});
  // "Котка" is found under "котка", so lookup ignores case; the capital comes back in "Cat" below.
  EXPECT_EQ(translate({QStringLiteral("Котка и куче")}), QStringLiteral("missing: и"));
  EXPECT_EQ(engine_.currentSegment(), QStringLiteral("Котка и куче"));
  engine_.AddWord(QStringLiteral("И"), QStringLiteral("AND"));
  EXPECT_EQ(translate({QStringLiteral("Котка и куче")}), QStringLiteral("Cat and dog"));
  // Stored in lower case, Windows-1251, CR LF.
  EXPECT_TRUE(fileBytes().endsWith(bytes(QStringLiteral("и@and")) + "\r\n"));
}

TEST_F(Translator, LongestSourceNumbersSentencesAndEmptyLines)
{
  engine_.keepLengths = false;
  dictionary({QStringLiteral("a@x"), QStringLiteral("a b@y"), QStringLiteral(".@."), QStringLiteral("c@z"),
              QStringLiteral("no line here")});
  // The rows in turn: the longer entry "a b" wins over "a"; an unknown word stops the pass; 12.5
  // is copied and a1 comes out as A1, not as missing; a word after a full stop gets a capital; two
  // blanks shrink to one and a capital is carried over; an empty line is dropped. The dictionary
  // line without @ does no harm.
  struct Case {
    QStringList source;
    QString expected;
  } cases[] = {
      {{QStringLiteral("a b")}, QStringLiteral("y")},
      {{QStringLiteral("a d")}, QStringLiteral("missing: d")},
      {{QStringLiteral("a 12.5 a1")}, QStringLiteral("x 12.5 A1")},
      {{QStringLiteral("a. c")}, QStringLiteral("x. Z")},
      {{QStringLiteral("A  c")}, QStringLiteral("X z")},
      {{QStringLiteral("a"), QString(), QStringLiteral("c")}, QStringLiteral("x\nz")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(translate(c.source), c.expected) << c.source.join(QLatin1Char('/')).toStdString();
}

TEST_F(Translator, StaticSymbolsKeepTheirColumnsWithKeepLengths)
{
  // keepLengths is left at its default, which holds each column. In "|ab |" the cell is 3 wide, so
  // "long word" is cut to "lon", while "xyz" in a cell of 5 is filled up with blanks.
  dictionary({QStringLiteral("@|"), QStringLiteral("@-"), QStringLiteral("abc@xyz"), QStringLiteral("ab@long word")});
  struct Case {
    QString source;
    QString expected;
  } cases[] = {
      {QStringLiteral("|abc  |"), QStringLiteral("|xyz  |")},
      {QStringLiteral("| 12|abc|"), QStringLiteral("| 12|xyz|")},
      {QStringLiteral("|ab |"), QStringLiteral("|lon|")},
      {QStringLiteral("|-5|"), QStringLiteral("|-5|")},
      {QStringLiteral("-----"), QStringLiteral("-----")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(translate({c.source}), c.expected) << c.source.toStdString();
  // A hyphen between letters is text.
  EXPECT_EQ(translate({QStringLiteral("abc-abc")}), QStringLiteral("missing: abc-abc"));
}

TEST_F(Translator, MissingDictionaryIsCreatedEmpty)
{
  ASSERT_FALSE(QFile::exists(engine_.dictionaryPath()));
  // The result is empty and not "missing: дума": with no dictionary the engine creates one and
  // reports success without text.
  EXPECT_EQ(translate({QStringLiteral("дума")}), QString());
  EXPECT_TRUE(QFile::exists(engine_.dictionaryPath()));
}

TEST_F(Translator, CorrectionReplacesEveryEntryOfTheSource)
{
  dictionary({QStringLiteral("котка@cat"), QStringLiteral("куче@dog"), QStringLiteral("котка@kitty")});
  engine_.Correct(QStringLiteral("котка"), QStringLiteral("Puss"));
  // Both old entries are gone, and the single new one stands at the end in lower case.
  EXPECT_EQ(fileBytes(), bytes(QStringLiteral("куче@dog\r\nкотка@puss\r\n")));
  EXPECT_FALSE(QFile::exists(QFileInfo(engine_.dictionaryPath()).dir().filePath(QStringLiteral("pom.rec"))));
}

TEST_F(Translator, AddAndRemoveSymbols)
{
  dictionary({QStringLiteral("@|"), QStringLiteral("a@b")});
  engine_.AddSymbols(QStringLiteral("| -"));
  // The bar was known already and is not added twice, and the blank is skipped.
  EXPECT_EQ(engine_.Symbols(), (QList<QChar>{QLatin1Char('|'), QLatin1Char('-')}));
  const QByteArray before = fileBytes();
  engine_.RemoveSymbols(QStringLiteral("xy"));
  EXPECT_EQ(fileBytes(), before);
  engine_.RemoveSymbols(QStringLiteral("|"));
  // Just the "@|" line goes; the others keep their order.
  EXPECT_EQ(fileBytes(), QByteArray("a@b\r\n@-\r\n"));
  EXPECT_FALSE(QFile::exists(QFileInfo(engine_.dictionaryPath()).dir().filePath(QStringLiteral("hlp.rec"))));
}

TEST_F(Translator, ARewriteThatFailsLeavesTheDictionary)
{
  dictionary({QStringLiteral("a@b")});
  // The dictionary's name is a link to the real file: it is read, but never
  // written through, so the rewrite fails.
  const QString real = QFileInfo(engine_.dictionaryPath()).dir().filePath(QStringLiteral("real.rec"));
  ASSERT_TRUE(QFile::rename(engine_.dictionaryPath(), real));
  ASSERT_TRUE(QFile::link(real, engine_.dictionaryPath()));
  EXPECT_THROW(engine_.Correct(QStringLiteral("a"), QStringLiteral("c")), EQorException);
  // Read through the link, so these are the bytes of the real file.
  EXPECT_EQ(fileBytes(), QByteArray("a@b\r\n"));
}

// A link planted at the dictionary's name (to another file, or dangling) is
// never written through: not by adding a word, a correction, nor by creating
// a missing dictionary.
TEST_F(Translator, NoWriteGoesThroughALinkAtTheDictionarysName)
{
  const TestSupport::PlantedLinkTargets links;
  const QList<std::pair<const char*, std::function<void()>>> writes = {
      {"add", [this] { engine_.AddWord(QStringLiteral("a"), QStringLiteral("b")); }},
      {"correct", [this] { engine_.Correct(QStringLiteral("keep"), QStringLiteral("x")); }},
  };
  for (const auto& [what, write] : writes) {
    // Each kind of write meets each target with a newly planted link.
    for (const QString& target : links.targets()) {
      ASSERT_TRUE(links.plant(target, engine_.dictionaryPath()));
      // A write may throw or return; what counts is that the name is still a link and, at the end,
      // that the targets are unchanged.
      try {
        write();
      } catch (const EQorException&) {
      }
      EXPECT_TRUE(QFileInfo(engine_.dictionaryPath()).isSymLink()) << what;
    }
  }
  QStringList out;
  // The link planted in the last round is still in place here.
  EXPECT_THROW(engine_.Translate({QStringLiteral("дума")}, out), EQorException) << "a dangling link is no dictionary";
  EXPECT_TRUE(links.intact());
}

TEST(TranslateTokens, NextTokenAndPhrases)
{
  struct Case {
    QString text;
    QString token;
    // Counts the blanks up to a following word, so "cat  dog" gives 3 + 2 = 5. The blank after a
    // full stop or a number is not counted.
    int width;
    // False for a number, which needs no lookup. A full stop counts as a word, matching the ".@."
    // entry used above.
    bool word;
  } cases[] = {
      {QStringLiteral("cat  dog"), QStringLiteral("cat"), 5, true},
      {QStringLiteral("cat."), QStringLiteral("cat"), 3, true},
      {QStringLiteral(". next"), QStringLiteral("."), 1, true},
      {QStringLiteral("dog"), QStringLiteral("dog"), 3, true},
      {QStringLiteral("12.5 x"), QStringLiteral("12.5"), 4, false},
  };
  for (const Case& c : cases) {
    const auto t = TTranslateEngine::NextToken(c.text);
    EXPECT_EQ(t.text, c.token) << c.text.toStdString();
    EXPECT_EQ(t.width, c.width) << c.text.toStdString();
    EXPECT_EQ(t.word, c.word) << c.text.toStdString();
  }
  // The phrase grows by the next token of the segment in lower case. A full stop is joined without
  // a blank, and a phrase that is not in the segment comes back unchanged.
  EXPECT_EQ(TTranslateEngine::ExtendPhrase(QStringLiteral("и"), QStringLiteral("Котка и Куче.")),
            QStringLiteral("и куче"));
  EXPECT_EQ(TTranslateEngine::ExtendPhrase(QStringLiteral("куче"), QStringLiteral("Котка и Куче.")),
            QStringLiteral("куче."));
  EXPECT_EQ(TTranslateEngine::ExtendPhrase(QStringLiteral("кон"), QStringLiteral("Котка")), QStringLiteral("кон"));
}

} // namespace TranslateEngineTest
