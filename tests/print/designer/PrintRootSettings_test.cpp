/*
 * Pins how the attributes of a Print root load into TPrintRootSettings and come out again as a
 * start tag. LoadFromXML fills the fields and WrittenStartTag builds a tag from them.
 * PrepareRootTags sets StartTag, using the loaded text while the values still match it and the
 * built text after an edit. The tests also cover the list of papers and the sheet names of a model
 * workbook.
 */
#include "PrintRootSettings.h"
#include "QorException.h"
#include "WorkbookFixture.h"

#include <gtest/gtest.h>

namespace PrintRootSettingsTest {

QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// The start tag of a root with the given attributes, loaded and written out
// (as after an edit in the settings dialog).
QString written(const QString& attributes)
{
  // The attributes go into the tag as they are, so callers must escape them already.
  // WrittenStartTag is used because PrepareRootTags would give back the loaded text for an
  // unedited root and hide how each value is written.
  TPrintRootSettings settings;
  settings.LoadFromXML(S("<Print ") + attributes + S("/>"));
  return settings.WrittenStartTag();
}

TEST(PrintRootSettings, DefaultsWriteFiveLinesInTheFixedOrder)
{
  TPrintRootSettings settings;
  // paperIndex points into paperNames. Setting both keeps the expected text independent of the
  // papers that the machine offers.
  settings.paperNames = {S("A4")};
  settings.paperIndex = 0;
  settings.PrepareRootTags();
  // The line breaks, tabs and the spelling of booleans are part of the expected text. The spelling
  // goes by attribute: ShowInd writes "False", DosFormat "false", NotModal "FALSE", and
  // ExcelFixedSourcePath uses -1 for true.
  EXPECT_EQ(
      settings.StartTag,
      S("<Print FontName=\"Courier New\" FontSize=\"10\"\r\n"
        "\tPaperName=\"A4\" Orientation=\"Portrait\" CopyType=\"0\" NumberOfCopies=\"1\" SinglyPages=\"True\" "
        "ShowInd=\"False\" TextTransformType=\"0\" SourceFieldCategories=\"0\"\r\n"
        "\tMarginTop=\"10\" MarginBottom=\"10\" MarginLeftNew=\"0\" DefLeft=\"10\" DefRight=\"10\" Name=\"\" "
        "PageHeaderHeight=\"0\" PageFooterHeight=\"0\" PageHeaderOnFirstPage=\"true\" "
        "PageFooterOnLastPage=\"true\"\r\n"
        " ActionType=\"-1\" Path=\"\" SheetName=\"\" ExcelModelFromFile=\"True\" ExcelModelFromNomFiles=\"False\" "
        "ExcelModelNomID=\"0\" ExcelFixedSourcePath=\"-1\" ElTableKind=\"0\" BlankSaveFileType=\"0\" "
        "DosFormat=\"false\" Unicode=\"false\" MultiFile=\"true\" FixedPath=\"false\" SaveMsg=\"true\" "
        "ExistWarn=\"true\" HideError=\"false\" EnableCmd=\"false\" Command=\"\" QuestionMsg=\"false\" "
        "ActMulti=\"TRUE\" NotModal=\"FALSE\" UseFileStream=\"FALSE\" DirectPrint=\"FALSE\" "
        "DirectPrintNoDialog=\"FALSE\" PDFDefaultFileName=\"\" DocInitKind=\"0\" CreatorName=\"Бланка\" "
        "SavePath=\"\" SaveInTempExcel=\"TRUE\" ViewAfterSave=\"FALSE\" FixedPathExcel=\"FALSE\" "
        "ExistWarnExcel=\"TRUE\" TextMsg=\"\">\r\n"
        "\t\r\n"));
  EXPECT_EQ(settings.EndTag, S("</Print>"));
}

TEST(PrintRootSettings, LoadedValuesAreWrittenInTheirForms)
{
  struct Case {
    const char* attributes;
    const char* expected;
  };
  // Copies are held between 1 and 100, so 25000 becomes 100 and 0 becomes 1. Unknown words and
  // indexes such as "pdf" or table kind 5 fall back to 0, and a DocKind of 17 brings DocInitKind
  // -1 with it. The rows with only ShowInd test absent attributes, whose values differ from those
  // of a new object: SinglyPages is True and the font "Courier New" when new, but False and
  // "Courier New Cyr" after loading a root without them.
  const Case cases[] = {
      {"NumberOfCopies=\"25000\"", "NumberOfCopies=\"100\""}, // no more than a run prints
      {"NumberOfCopies=\"0\"", "NumberOfCopies=\"1\""},
      {"ExcelFixedSourcePath=\"true\"", "ExcelFixedSourcePath=\"-1\""},
      {"ExcelFixedSourcePath=\"0\"", "ExcelFixedSourcePath=\"0\""},
      {"CreatorName=\"\"", "CreatorName=\"Бланка\""},
      {"Name=\"A &amp; B\"", "Name=\"A &amp; B\""},
      {"Orientation=\"Landscape\"", "Orientation=\"Landscape\""},
      {"SinglyPages=\"false\"", "SinglyPages=\"False\""},
      {"SinglyPages=\"TRUE\"", "SinglyPages=\"True\""},
      {"SinglyPages=\"1\"", "SinglyPages=\"False\""}, // only the word, as the engine reads it
      {"ShowInd=\"0\"", "SinglyPages=\"False\""},     // absent: false, as the engine reads it
      {"Orientation=\"landscape\"", "Orientation=\"Landscape\""},
      {"Orientation=\"portrait\"", "Orientation=\"Portrait\""},
      {"MarginTop=\"12.5\" MarginBottom=\"7.25\" MarginLeftNew=\"12.7\"",
       "MarginTop=\"12.5\" MarginBottom=\"7.25\" MarginLeftNew=\"12.7\""},
      {"FontSize=\"10.5\"", "FontSize=\"10.5\""},
      {"ShowInd=\"0\"", "FontName=\"Courier New Cyr\" FontSize=\"10\""}, // the engine's font
      {"MarginTop=\"x\" MarginBottom=\"\"", "MarginTop=\"10\" MarginBottom=\"10\""},
      {"BlankSaveFileType=\"pdf\"", "BlankSaveFileType=\"0\""},
      {"DocInitKind=\"2\" ActMulti=\"0\"", "ActMulti=\"FALSE\""},
      {"ElTableKind=\"5\"", "ElTableKind=\"0\""},
      {"DocKind=\"17\"", "DocKind=\"17\" DocInitKind=\"-1\""},
      {"TextMsg=\"a&lt;b\"", "TextMsg=\"a&lt;b\">"},
  };
  // Only a fragment is looked for, so a row does not depend on the other attributes; the whole tag
  // is printed when it fails.
  for (const Case& c : cases)
    EXPECT_TRUE(written(S(c.attributes)).contains(S(c.expected))) << c.attributes << "\n"
                                                                  << written(S(c.attributes)).toStdString();
}

TEST(PrintRootSettings, FontStylesGoOnTheFirstLineAndUnknownAttributesAreKept)
{
  const QString tag = written(S("FontName=\"Arial\" FontSize=\"12\" Bold=\"True\" Italic=\"0\" FontColor=\"255\""));
  // Takes the text before the first line break. Italic="0" leaves no trace there, because a style
  // that is off is not written.
  EXPECT_EQ(tag.section(S("\r\n"), 0, 0), S("<Print FontName=\"Arial\" FontSize=\"12\" Bold=\"True\""));
  // The engine prints every element in the root's colour.
  EXPECT_TRUE(tag.contains(S(" FontColor=\"255\">"))) << tag.toStdString();
}

TEST(PrintRootSettings, PaperIsKeptAsNamedAndA4SurvivesWithoutPrinter)
{
  EXPECT_TRUE(TPrintRootSettings::DefaultPaperNames().contains(S("A4")));
  EXPECT_TRUE(written(S("PaperName=\"A4\"")).contains(S("PaperName=\"A4\"")));
  // A known paper is matched without regard to case and written in its listed spelling. An unknown
  // name is kept as it was given.
  EXPECT_TRUE(written(S("PaperName=\"a4\"")).contains(S("PaperName=\"A4\"")));
  EXPECT_TRUE(written(S("PaperName=\"Papyrus 9\"")).contains(S("PaperName=\"Papyrus 9\"")));
  TPrintRootSettings settings;
  settings.LoadFromXML(S("<Print PaperName=\"Papyrus 9\"/>"));
  // Filling the list must not lose a loaded paper that it does not offer, or opening the settings
  // would silently change the page size.
  settings.FillPaperNames();
  EXPECT_EQ(settings.PaperName(), S("Papyrus 9"));
}

TEST(PrintRootSettings, NoOrientationIsLeftOutWhenNoneIsChosen)
{
  TPrintRootSettings settings;
  // -1 stands for no orientation chosen. The loaded root has no such attribute either, so nothing
  // replaces the -1 and the attribute is left out.
  settings.orientation = -1;
  settings.LoadFromXML(S("<Print Name=\"x\"/>"));
  EXPECT_FALSE(settings.WrittenStartTag().contains(S("Orientation")));
}

TEST(PrintRootSettings, ARootNobodyEditedIsWrittenAsLoadedAndAnEditWritesTheValues)
{
  // The lower-case "landscape" would be written as "Landscape" by a rebuilt tag, so equality below
  // proves that the loaded text was passed through unchanged.
  const QString root = S("<Print Orientation=\"landscape\" PaperName=\"a5\" MarginTop=\"12.5\" Extra=\"x &amp; y\">");
  TPrintRootSettings settings;
  settings.LoadFromXML(root + S("</Print>"));
  settings.PrepareRootTags();
  EXPECT_EQ(settings.StartTag, root);
  settings.numberOfCopies = 2;
  settings.PrepareRootTags();
  EXPECT_EQ(settings.StartTag, settings.WrittenStartTag());
  EXPECT_TRUE(settings.StartTag.contains(S("NumberOfCopies=\"2\"")));
  EXPECT_TRUE(settings.StartTag.contains(S("Extra=\"x &amp; y\"")));
  // 1 is also the number of copies when the root names none, so all values match the loaded ones
  // again. The choice between loaded and built text therefore follows the values and not a record
  // that something was once changed.
  settings.numberOfCopies = 1;
  settings.PrepareRootTags();
  EXPECT_EQ(settings.StartTag, root) << "back as loaded";
}

TEST(PrintRootSettings, BadNumberOrBooleanFailsTheLoadAtThatAttribute)
{
  TPrintRootSettings settings;
  // Caught by hand and not with EXPECT_THROW, because the message must also name the attribute at
  // fault.
  try {
    settings.LoadFromXML(S("<Print CopyType=\"1\" NumberOfCopies=\"много\" ShowInd=\"True\"/>"));
    FAIL() << "loaded";
  } catch (const EQorException& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(S("NumberOfCopies")));
  }
  // A failed load is not rolled back: CopyType, set before the bad number, keeps its new value,
  // while ShowInd was not reached. The caller should not go on with such an object as if it were
  // unchanged.
  EXPECT_EQ(settings.copyType, 1);
  EXPECT_FALSE(settings.showInd);
  // A word that is no boolean throws here, whereas SinglyPages="1" in the table above loads
  // quietly as False.
  EXPECT_THROW(settings.LoadFromXML(S("<Print HideError=\"maybe\"/>")), EQorException);
}

TEST(PrintRootSettings, OtherRootChangesNothing)
{
  TPrintRootSettings settings;
  settings.LoadFromXML(S("<Blank NumberOfCopies=\"5\" Name=\"x\"/>"));
  EXPECT_EQ(settings.numberOfCopies, 1);
  // No exception marks the foreign root; a null rootName is the sign that nothing was loaded.
  EXPECT_TRUE(settings.rootName.isNull());
}

TEST(PrintRootSettings, ModelSheetNamesComeFromTheWorkbookFile)
{
  const QString file = WorkbookFixture::xlsx({{S("Данни"), QString()}, {S("Обобщение"), QString()}});
  EXPECT_EQ(TPrintRootSettings::ModelSheetNames(file), (QStringList{S("Данни"), S("Обобщение")}));
  // A file that does not exist gives an empty list and no exception.
  EXPECT_TRUE(TPrintRootSettings::ModelSheetNames(file + S(".missing.xlsx")).isEmpty());
}

} // namespace PrintRootSettingsTest
