/*
 * Converts between the attributes of a Print root element and the fields of TPrintRootSettings,
 * and supplies the paper, action and sheet names to choose from. LoadFromXML parses a text and
 * hands its root to LoadFromNode, which reads through Reader and ends by storing two texts: a
 * start tag rebuilt from the element, and what WrittenStartTag yields for the values just read.
 * PrepareRootTags compares a new WrittenStartTag with the second text to decide which tag to use.
 * An attribute added to the settings has to go into LoadFromNode, knownAttributes and
 * WrittenStartTag together.
 */
#include "PrintRootSettings.h"

#include "ElementTexts.h"
#include "GlobalUXml.h"
#include "PrintData.h"
#include "QorException.h"
#include "QorWorkbook.h"
#include "QorXmlNode.h"

#include <QPageSize>
#include <QPrinterInfo>

#include <algorithm>

namespace Internal::PrintRootSettingsImpl {

// Reads the attributes of one root element; a conversion that fails raises
// naming the attribute.
class Reader {
public:
  explicit Reader(const QorXmlNode& node) : node_(node) {}

  bool has(const QString& name) const { return node_.hasAttribute(name); }
  QString text(const QString& name) const { return node_.attribute(name); }

  // Blanks around the number are trimmed, so " 12 " gives 12, while "12.5" and an empty text
  // raise. The message quotes the text untrimmed.
  int toInt(const QString& name) const
  {
    bool ok = false;
    const int value = node_.attribute(name).trimmed().toInt(&ok);
    if (!ok)
      throw EQorException(
          QStringLiteral("\"%1\" не е валидно цяло число (атрибут %2)").arg(node_.attribute(name), name));
    return value;
  }
  // Booleans as the engine reads them: "True"/"False" in any letter case or
  // a number, 0 false.
  bool toBool(const QString& name) const { return ElementRunBool(node_, name, false); }
  // A real number as the engine reads it; absent: absentValue.
  void readReal(const QString& name, double& target, double absentValue) const
  {
    target = ElementRunReal(node_, name, absentValue);
  }
  // Absent or not a number: fallback.
  void readRealOr(const QString& name, double& target, double fallback) const
  {
    // The conversion also runs for an absent attribute; has() then rules its result out, so the
    // fallback does not hinge on what a missing text converts to.
    bool ok = false;
    const double value = StrToFloatQor(node_.attribute(name), &ok);
    target = has(name) && ok ? value : fallback;
  }
  // Present: converted; absent: absentValue.
  void readInt(const QString& name, int& target, int absentValue) const
  {
    // Absent and malformed are told apart: only absence gives absentValue, while a present but
    // empty attribute goes to toInt and raises.
    target = has(name) ? toInt(name) : absentValue;
  }
  // Absence leaves target as it was before the load, where readInt would reset it.
  void readIntIfPresent(const QString& name, int& target) const
  {
    if (has(name))
      target = toInt(name);
  }
  // Absent or not a number: fallback.
  void readIntOr(const QString& name, int& target, int fallback) const
  {
    // Does not raise, unlike readInt: "x" and an empty text both end in fallback.
    bool ok = false;
    const int value = node_.attribute(name).trimmed().toInt(&ok);
    target = has(name) && ok ? value : fallback;
  }
  void readBool(const QString& name, bool& target, bool absentValue) const
  {
    target = has(name) ? toBool(name) : absentValue;
  }
  void readBoolIfPresent(const QString& name, bool& target) const
  {
    if (has(name))
      target = toBool(name);
  }
  // With onlyWhenPresent an absent attribute leaves target alone; without it target takes whatever
  // the node returns for the missing name, which drops the earlier text.
  void readText(const QString& name, QString& target, bool onlyWhenPresent) const
  {
    if (has(name) || !onlyWhenPresent)
      target = text(name);
  }

private:
  // Held by reference, so the node has to outlive the reader; the one in LoadFromNode is a local
  // that ends before its root does.
  const QorXmlNode& node_;
};

// Only the value is escaped, so name must already be a valid attribute name. Both go through one
// arg call, which replaces the markers in a single pass: a "%1" or "%2" inside a value stays as it
// is.
QString attr(const QString& name, const QString& value)
{
  return QStringLiteral("%1=\"%2\"").arg(name, ReplaceXMLReservedCharacters(value));
}
QString attr(const QString& name, int value)
{
  return attr(name, QString::number(value));
}
// A length or size: whole numbers without a fraction, others with theirs.
QString attr(const QString& name, double value)
{
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3, 12.5 as 12.5 and
  // 10 as 10. QString::number writes a point whatever the locale.
  return attr(name, QString::number(value, 'g', 15));
}

// The attributes the settings write; any other is kept as loaded.
const QStringList& knownAttributes()
{
  // A name that WrittenStartTag writes but this list lacks would also be collected in
  // otherAttributes and so appear twice in the written tag. The lookup is case-sensitive:
  // "fontname" counts as unknown.
  static const QStringList names{
      QStringLiteral("FontName"), QStringLiteral("FontSize"), QStringLiteral("Bold"), QStringLiteral("Italic"),
      QStringLiteral("Underline"), QStringLiteral("StrikeOut"), QStringLiteral("PaperName"),
      QStringLiteral("Orientation"), QStringLiteral("CopyType"), QStringLiteral("NumberOfCopies"),
      QStringLiteral("SinglyPages"), QStringLiteral("ShowInd"), QStringLiteral("TextTransformType"),
      QStringLiteral("SourceFieldCategories"), QStringLiteral("MarginTop"), QStringLiteral("MarginBottom"),
      QStringLiteral("MarginLeftNew"), QStringLiteral("DefLeft"), QStringLiteral("DefRight"), QStringLiteral("Name"),
      QStringLiteral("PageHeaderHeight"), QStringLiteral("PageFooterHeight"),
      QStringLiteral("PageHeaderOnFirstPage"), QStringLiteral("PageFooterOnLastPage"), QStringLiteral("ActionType"),
      QStringLiteral("Path"), QStringLiteral("SheetName"), QStringLiteral("ExcelModelFromFile"),
      QStringLiteral("ExcelModelFromNomFiles"), QStringLiteral("ExcelModelNomID"),
      QStringLiteral("ExcelFixedSourcePath"), QStringLiteral("ElTableKind"), QStringLiteral("BlankSaveFileType"),
      QStringLiteral("DosFormat"), QStringLiteral("Unicode"), QStringLiteral("MultiFile"), QStringLiteral("FixedPath"),
      QStringLiteral("SaveMsg"), QStringLiteral("ExistWarn"), QStringLiteral("HideError"),
      QStringLiteral("EnableCmd"), QStringLiteral("Command"), QStringLiteral("QuestionMsg"),
      QStringLiteral("ActMulti"), QStringLiteral("NotModal"), QStringLiteral("UseFileStream"),
      QStringLiteral("DirectPrint"), QStringLiteral("DirectPrintNoDialog"), QStringLiteral("PDFDefaultFileName"),
      QStringLiteral("DocKind"), QStringLiteral("DocInitKind"), QStringLiteral("CreatorName"),
      QStringLiteral("SavePath"), QStringLiteral("SaveInTempExcel"), QStringLiteral("ViewAfterSave"),
      QStringLiteral("FixedPathExcel"), QStringLiteral("ExistWarnExcel"), QStringLiteral("TextMsg")};
  return names;
}
// Three spellings of the same two values, since the written attributes differ in letter case.
// Reader::toBool accepts them all, so the spelling matters only for the written text.
QString titleBool(bool value)
{
  return value ? QStringLiteral("True") : QStringLiteral("False");
}
QString lowerBool(bool value)
{
  return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString upperBool(bool value)
{
  return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace Internal::PrintRootSettingsImpl

using namespace Internal::PrintRootSettingsImpl;

// The family here differs from the one LoadFromNode sets for an element without FontName. StartTag
// stays empty until PrepareRootTags runs; EndTag is usable at once.
TPrintRootSettings::TPrintRootSettings() : font(QStringLiteral("Courier New"), 10), EndTag(QStringLiteral("</Print>"))
{
}

QStringList TPrintRootSettings::DefaultPaperNames()
{
  QStringList names;
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (!printer.isNull())
    for (const QPageSize& size : printer.supportedPageSizes())
      if (!size.name().isEmpty())
        names << size.name();
  // Also reached when the printer reports sizes but none of them has a name.
  if (names.isEmpty())
    for (const QPageSize::PageSizeId id :
         {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter, QPageSize::Legal})
      names << QPageSize::name(id);
  return names;
}

void TPrintRootSettings::FillPaperNames()
{
  // The name must be taken before the list is replaced, because paperIndex only has meaning in the
  // old list. "A4" at index 1 may move to index 8, or be appended if the new list lacks it.
  const QString current = PaperName();
  paperNames = DefaultPaperNames();
  SelectPaper(current);
}

void TPrintRootSettings::SelectPaper(const QString& name)
{
  // Cleared first, because an empty name returns with this value and the loop below runs only
  // while the index is negative.
  paperIndex = -1;
  if (name.isEmpty())
    return;
  // Searches from the end, so the last of several equal names wins, as in FindPaperIndex: "A4" in
  // the list A4, Letter, a4 gives 2. The signed index lets an empty list start at -1 and skip the
  // loop.
  for (qsizetype i = paperNames.size() - 1; i >= 0 && paperIndex < 0; --i)
    if (paperNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
      paperIndex = static_cast<int>(i);
  if (paperIndex < 0) {
    // The list grows by one, so a name missing from a list of six gets index 6.
    paperNames << name;
    paperIndex = static_cast<int>(paperNames.size() - 1);
  }
}

int TPrintRootSettings::FindPaperIndex(const QString& name) const
{
  // Letter case counts here, unlike in SelectPaper: "a4" does not find "A4".
  return static_cast<int>(paperNames.lastIndexOf(name));
}

QString TPrintRootSettings::PaperName() const
{
  // Both members are public and can be changed apart from each other, so the index is checked
  // against the list; out of range gives a null text.
  return paperIndex >= 0 && paperIndex < paperNames.size() ? paperNames.at(paperIndex) : QString();
}

void TPrintRootSettings::LoadFromXML(const QString& text)
{
  QString error;
  const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(text, &error);
  // Nothing has been assigned yet, so a text that does not parse leaves the settings as they were.
  if (!root)
    throw EQorException(QStringLiteral("Невалиден XML"), error);
  LoadFromNode(*root);
}

// Fields are set one after another in the order below. A conversion that raises therefore leaves
// the earlier ones changed, the later ones untouched, and otherAttributes and both stored tags as
// they were before the call.
void TPrintRootSettings::LoadFromNode(const QorXmlNode& root)
{
  if (root.localName() != QLatin1String("Print"))
    return;
  const Reader r(root);
  font.setFamily(r.has(QStringLiteral("FontName")) ? r.text(QStringLiteral("FontName"))
                                                   : QStringLiteral("Courier New Cyr"));
  if (r.has(QStringLiteral("FontSize"))) {
    double size = 0;
    r.readReal(QStringLiteral("FontSize"), size, 10);
    // A point size must be positive for QFont, so "0" or "-3" keeps the size the font already has.
    if (size > 0)
      font.setPointSizeF(size);
  }
  // The four styles are only ever switched on here: an absent or false attribute leaves the flag
  // as it was, which is off in a newly constructed object.
  if (r.has(QStringLiteral("Bold")) && r.toBool(QStringLiteral("Bold")))
    font.setBold(true);
  if (r.has(QStringLiteral("Italic")) && r.toBool(QStringLiteral("Italic")))
    font.setItalic(true);
  if (r.has(QStringLiteral("Underline")) && r.toBool(QStringLiteral("Underline")))
    font.setUnderline(true);
  if (r.has(QStringLiteral("StrikeOut")) && r.toBool(QStringLiteral("StrikeOut")))
    font.setStrikeOut(true);
  // Without this attribute neither the list nor the selection changes, so in a new object the list
  // stays empty until FillPaperNames is called.
  if (r.has(QStringLiteral("PaperName"))) {
    paperNames = DefaultPaperNames();
    SelectPaper(r.text(QStringLiteral("PaperName")));
  }
  if (r.has(QStringLiteral("Orientation")))
    orientation = RootIsLandscape(root) ? 1 : 0;
  r.readInt(QStringLiteral("CopyType"), copyType, 0);
  r.readInt(QStringLiteral("NumberOfCopies"), numberOfCopies, 1);
  // "0" and "-5" both become 1. The comparison text taken at the end already holds the clamped
  // number, so clamping alone does not count as an edit.
  numberOfCopies = std::clamp(numberOfCopies, 1, TPrintData::MaxCopies);
  singlyPages = RootSinglyPages(root);
  r.readBool(QStringLiteral("ShowInd"), showInd, false);
  r.readInt(QStringLiteral("TextTransformType"), textTransformType, 0);
  r.readInt(QStringLiteral("SourceFieldCategories"), sourceFieldCategories, 0);
  r.readRealOr(QStringLiteral("MarginTop"), marginTop, 10);
  r.readRealOr(QStringLiteral("MarginBottom"), marginBottom, 10);
  r.readReal(QStringLiteral("MarginLeftNew"), marginLeftNew, 0);
  r.readInt(QStringLiteral("DefLeft"), defLeft, 10);
  r.readInt(QStringLiteral("DefRight"), defRight, 10);
  r.readText(QStringLiteral("Name"), rootName, true);
  r.readInt(QStringLiteral("PageHeaderHeight"), pageHeaderHeight, 0);
  r.readInt(QStringLiteral("PageFooterHeight"), pageFooterHeight, 0);
  r.readBool(QStringLiteral("PageHeaderOnFirstPage"), pageHeaderOnFirstPage, true);
  r.readBool(QStringLiteral("PageFooterOnLastPage"), pageFooterOnLastPage, true);
  r.readIntIfPresent(QStringLiteral("ActionType"), actionType);
  r.readText(QStringLiteral("Path"), path, true);
  r.readText(QStringLiteral("SheetName"), sheetName, false);
  r.readBool(QStringLiteral("ExcelModelFromFile"), excelModelFromFile, true);
  r.readBool(QStringLiteral("ExcelModelFromNomFiles"), excelModelFromNomFiles, false);
  r.readInt(QStringLiteral("ExcelModelNomID"), excelModelNomID, 0);
  r.readBool(QStringLiteral("ExcelFixedSourcePath"), excelFixedSourcePath, true);
  // Absent gives 0, and 0 or 1 is taken over. Another whole number, such as 7, leaves the field
  // unchanged, and a text that is no whole number raises.
  if (!r.has(QStringLiteral("ElTableKind")))
    elTableKind = 0;
  else if (const int kind = r.toInt(QStringLiteral("ElTableKind")); kind == 0 || kind == 1)
    elTableKind = kind;
  r.readIntOr(QStringLiteral("BlankSaveFileType"), blankSaveFileType, 0);
  r.readBoolIfPresent(QStringLiteral("DosFormat"), dosFormat);
  r.readBool(QStringLiteral("Unicode"), unicode, false);
  r.readBool(QStringLiteral("MultiFile"), multiFile, true);
  r.readBoolIfPresent(QStringLiteral("FixedPath"), fixedPath);
  r.readBoolIfPresent(QStringLiteral("SaveMsg"), saveMsg);
  r.readBoolIfPresent(QStringLiteral("ExistWarn"), existWarn);
  r.readBool(QStringLiteral("HideError"), hideError, false);
  r.readBoolIfPresent(QStringLiteral("EnableCmd"), enableCmd);
  r.readText(QStringLiteral("Command"), command, true);
  r.readBoolIfPresent(QStringLiteral("QuestionMsg"), questionMsg);
  r.readBool(QStringLiteral("ActMulti"), actMulti, true);
  r.readBool(QStringLiteral("NotModal"), notModal, false);
  r.readBool(QStringLiteral("UseFileStream"), useFileStream, false);
  r.readBool(QStringLiteral("DirectPrint"), directPrint, false);
  r.readBool(QStringLiteral("DirectPrintNoDialog"), directPrintNoDialog, false);
  r.readText(QStringLiteral("PDFDefaultFileName"), pdfDefaultFileName, false);
  if (r.has(QStringLiteral("DocKind"))) {
    // docKindsLoaded has to be set before loading, as it picks the branch: a checked whole number,
    // or the raw text, which is not converted and so cannot raise.
    if (docKindsLoaded)
      docKindID = r.toInt(QStringLiteral("DocKind"));
    else
      keptDocKind = r.text(QStringLiteral("DocKind"));
  }
  // Absent gives -1, though the member starts at 0; once such a description is written out anew,
  // it carries DocInitKind="-1".
  r.readInt(QStringLiteral("DocInitKind"), docInitKind, -1);
  r.readText(QStringLiteral("CreatorName"), creatorName, false);
  r.readText(QStringLiteral("SavePath"), savePath, false);
  r.readBool(QStringLiteral("SaveInTempExcel"), saveInTempExcel, true);
  r.readBool(QStringLiteral("ViewAfterSave"), viewAfterSave, false);
  r.readBool(QStringLiteral("FixedPathExcel"), fixedPathExcel, false);
  r.readBool(QStringLiteral("ExistWarnExcel"), existWarnExcel, true);
  r.readText(QStringLiteral("TextMsg"), textMsg, true);

  // Emptied so that a second load does not add to the attributes of the first.
  otherAttributes.clear();
  // The tag is put together again on a single line, in the order the node lists its attributes,
  // and not copied from the source text; line breaks between the attributes are not kept.
  loadedStartTag_ = QStringLiteral("<Print");
  for (const auto& [name, value] : root.attributes()) {
    if (value.isNull())
      continue;
    loadedStartTag_ += QLatin1Char(' ') + attr(name, value);
    if (!knownAttributes().contains(name))
      otherAttributes.append({name, value});
  }
  loadedStartTag_ += QLatin1Char('>');
  // Must stay last: WrittenStartTag includes otherAttributes, so taken before the loop above, this
  // text would lack the unknown attributes and a description with a root FontColor would look
  // edited at once.
  loadedWritten_ = WrittenStartTag();
}

// Edits are detected by comparing texts, not by a flag: marginTop changed from 10 to 12 and back
// to 10 counts as unedited. An empty loadedStartTag_, as in a new object or after
// ForgetLoadedStartTag, always selects the written form.
void TPrintRootSettings::PrepareRootTags()
{
  const QString written = WrittenStartTag();
  StartTag = !loadedStartTag_.isEmpty() && written == loadedWritten_ ? loadedStartTag_ : written;
  EndTag = QStringLiteral("</Print>");
}

// Depends on the fields alone and changes none. Its result doubles as the fingerprint
// PrepareRootTags compares, so equal fields must give equal text.
QString TPrintRootSettings::WrittenStartTag() const
{
  const QString crlf = QStringLiteral("\r\n");
  QStringList line1{QStringLiteral("<Print"), attr(QStringLiteral("FontName"), font.family()),
                    attr(QStringLiteral("FontSize"), font.pointSizeF())};
  if (font.bold())
    line1 << attr(QStringLiteral("Bold"), QStringLiteral("True"));
  if (font.italic())
    line1 << attr(QStringLiteral("Italic"), QStringLiteral("True"));
  if (font.underline())
    line1 << attr(QStringLiteral("Underline"), QStringLiteral("True"));
  if (font.strikeOut())
    line1 << attr(QStringLiteral("StrikeOut"), QStringLiteral("True"));

  // Written even when no paper is selected; the empty text then loads back as index -1.
  QStringList line2{attr(QStringLiteral("PaperName"), PaperName())};
  // With -1 the attribute is left out, and loading without it leaves orientation untouched.
  if (orientation == 0 || orientation == 1)
    line2 << attr(QStringLiteral("Orientation"),
                  orientation == 0 ? QStringLiteral("Portrait") : QStringLiteral("Landscape"));
  line2 << attr(QStringLiteral("CopyType"), copyType) << attr(QStringLiteral("NumberOfCopies"), numberOfCopies)
        << attr(QStringLiteral("SinglyPages"), titleBool(singlyPages))
        << attr(QStringLiteral("ShowInd"), titleBool(showInd))
        << attr(QStringLiteral("TextTransformType"), textTransformType)
        << attr(QStringLiteral("SourceFieldCategories"), sourceFieldCategories);

  // The three margins are doubles and use the 15-digit overload of attr; the DefLeft, DefRight and
  // height values are whole numbers.
  const QStringList line3{attr(QStringLiteral("MarginTop"), marginTop),
                          attr(QStringLiteral("MarginBottom"), marginBottom),
                          attr(QStringLiteral("MarginLeftNew"), marginLeftNew),
                          attr(QStringLiteral("DefLeft"), defLeft),
                          attr(QStringLiteral("DefRight"), defRight),
                          attr(QStringLiteral("Name"), rootName),
                          attr(QStringLiteral("PageHeaderHeight"), pageHeaderHeight),
                          attr(QStringLiteral("PageFooterHeight"), pageFooterHeight),
                          attr(QStringLiteral("PageHeaderOnFirstPage"), lowerBool(pageHeaderOnFirstPage)),
                          attr(QStringLiteral("PageFooterOnLastPage"), lowerBool(pageFooterOnLastPage))};

  // Each flag has its own spelling, up to -1 and 0 for ExcelFixedSourcePath, which load as true
  // and false since a Boolean may also be a number.
  QStringList line4{
      attr(QStringLiteral("ActionType"), actionType),
      attr(QStringLiteral("Path"), path),
      attr(QStringLiteral("SheetName"), sheetName),
      attr(QStringLiteral("ExcelModelFromFile"), titleBool(excelModelFromFile)),
      attr(QStringLiteral("ExcelModelFromNomFiles"), titleBool(excelModelFromNomFiles)),
      attr(QStringLiteral("ExcelModelNomID"), excelModelNomID),
      attr(QStringLiteral("ExcelFixedSourcePath"), excelFixedSourcePath ? QStringLiteral("-1") : QStringLiteral("0")),
      attr(QStringLiteral("ElTableKind"), elTableKind),
      attr(QStringLiteral("BlankSaveFileType"), blankSaveFileType),
      attr(QStringLiteral("DosFormat"), lowerBool(dosFormat)),
      attr(QStringLiteral("Unicode"), lowerBool(unicode)),
      attr(QStringLiteral("MultiFile"), lowerBool(multiFile)),
      attr(QStringLiteral("FixedPath"), lowerBool(fixedPath)),
      attr(QStringLiteral("SaveMsg"), lowerBool(saveMsg)),
      attr(QStringLiteral("ExistWarn"), lowerBool(existWarn)),
      attr(QStringLiteral("HideError"), lowerBool(hideError)),
      attr(QStringLiteral("EnableCmd"), lowerBool(enableCmd)),
      attr(QStringLiteral("Command"), command),
      attr(QStringLiteral("QuestionMsg"), lowerBool(questionMsg)),
      attr(QStringLiteral("ActMulti"), upperBool(actMulti)),
      attr(QStringLiteral("NotModal"), upperBool(notModal)),
      attr(QStringLiteral("UseFileStream"), upperBool(useFileStream)),
      attr(QStringLiteral("DirectPrint"), upperBool(directPrint)),
      attr(QStringLiteral("DirectPrintNoDialog"), upperBool(directPrintNoDialog)),
      attr(QStringLiteral("PDFDefaultFileName"), pdfDefaultFileName)};
  if (docKindsLoaded)
    line4 << attr(QStringLiteral("DocKind"), docKindID);
  else if (!keptDocKind.isNull())
    line4 << attr(QStringLiteral("DocKind"), keptDocKind);
  // An empty creatorName is written as "Бланка" while the field itself stays empty; after a reload
  // the field holds that word. The other texts are written empty.
  line4 << attr(QStringLiteral("DocInitKind"), docInitKind)
        << attr(QStringLiteral("CreatorName"), creatorName.isEmpty() ? QStringLiteral("Бланка") : creatorName)
        << attr(QStringLiteral("SavePath"), savePath)
        << attr(QStringLiteral("SaveInTempExcel"), upperBool(saveInTempExcel))
        << attr(QStringLiteral("ViewAfterSave"), upperBool(viewAfterSave))
        << attr(QStringLiteral("FixedPathExcel"), upperBool(fixedPathExcel))
        << attr(QStringLiteral("ExistWarnExcel"), upperBool(existWarnExcel))
        << attr(QStringLiteral("TextMsg"), textMsg);
  // These come last, and attr escapes their values again, since they were stored unescaped.
  for (const auto& [name, value] : otherAttributes)
    line4 << attr(name, value);

  // "<Print" is the first item of line1, so the join also puts the blank after it. The closing
  // bracket ends the fourth line, and the fifth holds nothing but a tab.
  return line1.join(QLatin1Char(' ')) + crlf + QLatin1Char('\t') + line2.join(QLatin1Char(' ')) + crlf +
         QLatin1Char('\t') + line3.join(QLatin1Char(' ')) + crlf + QLatin1Char(' ') + line4.join(QLatin1Char(' ')) +
         QLatin1Char('>') + crlf + QLatin1Char('\t') + crlf;
}

QStringList TPrintRootSettings::ActionTypeCaptions()
{
  // The position is the stored ActionType number, for example 2 for "Запис във файл", so a new
  // caption can only go at the end. The value -1 has no caption.
  return {QStringLiteral("Визуализация в бланка"),
          QStringLiteral("Визуализация в редактор"),
          QStringLiteral("Запис във файл"),
          QStringLiteral("Експорт в електронна таблица (по шаблон)"),
          QStringLiteral("Данни за документ"),
          QStringLiteral("Периферно устройство"),
          QStringLiteral("Активиране на функционалност"),
          QStringLiteral("Данни за списък от документи")};
}

QStringList TPrintRootSettings::ModelSheetNames(const QString& fileName)
{
  if (fileName.isEmpty())
    return {};
  QorWorkbook book;
  // The format is derived from the file name, and every status but Ok gives the same empty list,
  // so a caller cannot tell why there are no names.
  if (book.open(fileName, QorWorkbook::formatOfFile(fileName)) != QorWorkbook::Status::Ok)
    return {};
  return book.sheetNames();
}
