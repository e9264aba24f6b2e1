/*
 * Turns an XML print description into a list of elements and runs them over the rows of a master
 * data set, either onto a page canvas or into text that is then saved or handed on.
 * LoadDescription reads the root's options and builds the elements; PrintToReport and PrintToText
 * walk copies and rows and pick elements by print kind and copy number. The canvas calls back into
 * the page event methods, so page-level elements print in the middle of other output. These
 * callbacks and the row loops share variables such as CopyNumber and CurrPage and a few one-shot
 * marks.
 */
#include "PrintData.h"

#include "AddParams.h"
#include "BusyCursor.h"
#include "ExportFuncU.h"
#include "ExportFuncWrappers.h"
#include "GlobalDBU.h"
#include "GlobalUClock.h"
#include "GlobalUFiles.h"
#include "GlobalUFormat.h"
#include "GlobalUInterface.h"
#include "GlobalUMessages.h"
#include "GlobalUVelAction.h"
#include "GlobalVariablesU.h"
#include "LumenoModule.h"
#include "MemDataSet.h"
#include "BlankTemplate.h"
#include "BlobFileOperation.h"
#include "DerivedTables.h"
#include "DetailBlank.h"
#include "ElementTexts.h"
#include "ExcelExport2U.h"
#include "QorWorkbook.h"
#include "PrintImage.h"
#include "PrintOutput.h"
#include "PrintPosition.h"
#include "PrintTable.h"
#include "PrintTableAttributes.h"
#include "PrintTabs.h"
#include "PrintTextBox.h"
#include "PrintValues.h"
#include "QorException.h"
#include "IndFormU.h"
#include "QorInd.h"
#include "QorXmlNode.h"
#include "SqlDataSet.h"
#include "SystemErrorText.h"
#include "TextTemplates.h"
#include "ValueText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QRegularExpression>

#include <cerrno>

namespace Internal::PrintDataImpl {

// Decodes the literal as UTF-8, which the Cyrillic messages need; QLatin1String would garble them.
QString S(const char* text)
{
  return QString::fromUtf8(text);
}

// Restores the canvas's font and position when it goes out of scope, also
// after an element raised.
struct CanvasState {
  // Takes the snapshot at once, so it must be made before the first move or font change it is
  // meant to undo.
  explicit CanvasState(QorPageCanvas* canvas)
      : canvas(canvas), font(canvas->font()), x(canvas->x()), y(canvas->y()), top(canvas->lineTop()),
        atLineTop(canvas->atLineTop())
  {
  }
  ~CanvasState()
  {
    canvas->setFont(font);
    // A canvas that stood at the top of a line goes back by that line top instead of by y, so it
    // is again in the line-top state.
    if (atLineTop)
      canvas->gotoLineTop(x, top);
    else
      canvas->gotoXY(x, y);
  }
  QorPageCanvas* canvas;
  QorPageFont font;
  double x;
  double y;
  double top;
  bool atLineTop;
};

// Puts the page's margins back when it goes out of scope.
struct MarginsBack {
  // Borrowed, and filled by brace initialisation: the caller reads the margins before changing
  // them and passes them in.
  QorPageCanvas* canvas;
  QMarginsF margins;
  ~MarginsBack() { canvas->setMargins(margins.left(), margins.top(), margins.right(), margins.bottom()); }
};

// Fills the output options from the root's attributes. An absent attribute gives the default named
// here, so a description without any output attributes still yields a complete set of options.
void ReadOutputOptions(const QorXmlNode& root, TPrintOutputOptions& o)
{
  const auto flag = [&](const char* name, bool defaultValue) {
    return TPrintData::AttrAsBool(root, QLatin1String(name), defaultValue);
  };
  const auto text = [&](const char* name, const QString& defaultValue = QString()) {
    return TPrintData::AttrOrDefault(root, QLatin1String(name), defaultValue);
  };
  o.actMulti = flag("ActMulti", true);
  o.multiFile = flag("MultiFile", true);
  o.blankSaveFileType = TPrintData::AttrAsInteger(root, QStringLiteral("BlankSaveFileType"));
  o.fixedPath = flag("FixedPath", false);
  o.existWarn = flag("ExistWarn", false);
  o.hideError = flag("HideError", false);
  o.dosFormat = flag("DosFormat", false);
  o.unicode = flag("Unicode", false);
  o.saveMsg = flag("SaveMsg", false);
  o.enableCmd = flag("EnableCmd", false);
  o.command = text("Command");
  o.questionMsg = flag("QuestionMsg", false);
  o.textMsg = text("TextMsg");
  o.docKind = TPrintData::AttrAsInteger(root, QStringLiteral("DocKind"), -1);
  // The default of -1 becomes 0 in CreateDocuments, which adds one before passing the value on.
  o.docInitKind = TPrintData::AttrAsInteger(root, QStringLiteral("DocInitKind"), -1);
  o.creatorName = text("CreatorName", S("Бланка"));
  o.notModal = flag("NotModal", false);
  o.directPrint = flag("DirectPrint", false);
  o.directPrintNoDialog = flag("DirectPrintNoDialog", false);
  o.pdfDefaultFileName = text("PDFDefaultFileName");
  o.excelModelFromFile = flag("ExcelModelFromFile", true);
  o.excelFixedSourcePath = flag("ExcelFixedSourcePath", true);
  o.excelModelFromNomFiles = flag("ExcelModelFromNomFiles", false);
  o.excelModelNomID = TPrintData::AttrAsInteger(root, QStringLiteral("ExcelModelNomID"));
  o.sheetName = text("SheetName");
  o.elTableKind = TPrintData::AttrAsInteger(root, QStringLiteral("ElTableKind"));
  o.savePath = text("SavePath");
  o.saveInTempExcel = flag("SaveInTempExcel", true);
  o.fixedPathExcel = flag("FixedPathExcel", false);
  o.existWarnExcel = flag("ExistWarnExcel", true);
  o.viewAfterSave = flag("ViewAfterSave", false);
}

} // namespace Internal::PrintDataImpl

using namespace Internal::PrintDataImpl;

// The pointers are borrowed and must outlive this object. The master is moved to its first row
// here, so a caller's position in it is lost.
TPrintData::TPrintData(DataSet* master, DataSet* params, TNamedTables* tables, QorPageCanvas* canvas,
                       const QString& fieldCategories)
    : master_(master), params_(params), tables_(tables), canvas_(canvas), fieldCategories_(fieldCategories)
{
  if (master_ && master_->active())
    master_->first();
  templates = std::make_unique<MemDataSet>();
  AddTextTemplateFields(*templates);
  // The variables first: when reading them fails, no canvas event is left
  // pointing at a document that was never made.
  CreateVariables();
  if (canvas_) {
    // A handler that is already set is left alone. The owns flags record which ones were set here,
    // so that the destructor clears just those.
    if (!canvas_->onNewPage) {
      canvas_->onNewPage = [this] { ReportNewPage(); };
      ownsNewPage_ = true;
    }
    if (!canvas_->onPageHeader) {
      canvas_->onPageHeader = [this] { ReportPrintHeader(); };
      ownsHeader_ = true;
    }
    if (!canvas_->onPageFooter) {
      canvas_->onPageFooter = [this] { ReportPrintFooter(); };
      ownsFooter_ = true;
    }
  }
}

// Undoes the wiring in a fixed order: the canvas events first, because their lambdas hold this
// object, then the elements, then the entries in the shared table list, and last the derived
// tables before the data sets they point to.
TPrintData::~TPrintData()
{
  if (canvas_) {
    if (ownsNewPage_)
      canvas_->onNewPage = nullptr;
    if (ownsHeader_)
      canvas_->onPageHeader = nullptr;
    if (ownsFooter_)
      canvas_->onPageFooter = nullptr;
  }
  elements.clear();
  if (tables_) {
    for (auto it = derivedData_.rbegin(); it != derivedData_.rend(); ++it) {
      for (qsizetype i = tables_->size() - 1; i >= 0; --i) {
        // Entries are matched by data set pointer, not by name, because another table may carry
        // the same name. The search runs from the end, where LoadElement appended them.
        if (tables_->at(i).second == it->get()) {
          tables_->removeAt(i);
          break;
        }
      }
    }
  }
  derivedTables.clear();
  derivedData_.clear();
}

void TPrintData::CreateVariables()
{
  // The clock is read once, so date and time belong to the same moment even around midnight.
  const QDateTime now = QorNow();
  variables.setValue(QStringLiteral("SystemData"), now.date().toString(QStringLiteral("dd.MM.yyyy")));
  variables.setValue(QStringLiteral("SystemTime"), now.time().toString(QStringLiteral("hh:mm:ss")));
  // The program's folder, the environment it passes on and the packet's own
  // variables are the program's own values: they may name a folder.
  variables.setOwnValue(QStringLiteral("ExeFolder"), QCoreApplication::applicationDirPath());
  variables.setValue(QStringLiteral("OperatorID"), QString::number(OperatorID));
  variables.setValue(QStringLiteral("PacketID"), QString::number(PacketID));
  variables.setValue(QStringLiteral("CopyNumber"), QStringLiteral("1"));
  for (const QString& line : GetSystemVariables().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The line is split at its first equals sign: A=b=c gives SysVarA the value b=c. A line with
    // no equals sign, or with nothing before it, is skipped.
    if (eq > 0)
      variables.setOwnValue(QStringLiteral("SysVar") + line.left(eq), line.mid(eq + 1));
  }
  if (LumenoHaveConnection()) {
    const auto rows = CreatePackAdoDataSetByCommand(QStringLiteral("SELECT ID, Value FROM Zorv_Variables"));
    // The variable's name is built from the row's ID: ID 7 becomes VelmiraVar7.
    for (rows->first(); !rows->eof(); rows->next())
      variables.setOwnValue(QStringLiteral("VelmiraVar") + rows->field(0)->asString(), rows->field(1)->asString());
  }
}

// Gathers what an element needs to reach its surroundings. It hands out pointers, so elements see
// later changes to the variables and marks, and what is pointed to must live as long as they do.
TPrintContext TPrintData::Context() const
{
  TPrintContext context;
  context.master = master_;
  context.params = params_;
  context.variables = vars_;
  // The method is const, but elements need to write to the marks, hence the cast.
  context.marks = const_cast<QStringList*>(&marks);
  context.canvas = canvas_;
  // Shared templates, when set, take the place of this document's own.
  context.templates = sharedTemplates_ ? sharedTemplates_ : templates.get();
  context.inflatedBound = inflatedBound;
  return context;
}

// An attribute that is present but empty counts as given: the result is then the empty text, not
// the default.
QString TPrintData::AttrOrDefault(const QorXmlNode& node, const QString& name, const QString& defaultValue)
{
  return node.hasAttribute(name) ? node.attribute(name) : defaultValue;
}

double TPrintData::AttrAsReal(const QorXmlNode& node, const QString& name, double defaultValue)
{
  return ElementRunReal(node, name, defaultValue);
}

int TPrintData::AttrAsInteger(const QorXmlNode& node, const QString& name, int defaultValue)
{
  return ElementRunInt(node, name, defaultValue);
}

bool TPrintData::AttrAsBool(const QorXmlNode& node, const QString& name, bool defaultValue)
{
  return ElementRunBool(node, name, defaultValue);
}

// Falls back attribute by attribute, not as a whole: an element that gives just Bold keeps the
// family, size and colour of the defaults. The family name is cut to 60 characters.
QorPageFont TPrintData::ReadElementFont(const QorXmlNode& node, const QorPageFont& defaults)
{
  QorPageFont font = defaults;
  font.family = AttrOrDefault(node, QStringLiteral("FontName"), defaults.family).left(60);
  font.size = AttrAsReal(node, QStringLiteral("FontSize"), defaults.size);
  if (node.hasAttribute(QStringLiteral("FontColor")))
    font.color = DescriptionColor(AttrAsInteger(node, QStringLiteral("FontColor")));
  font.bold = AttrAsBool(node, QStringLiteral("Bold"), defaults.bold);
  font.italic = AttrAsBool(node, QStringLiteral("Italic"), defaults.italic);
  font.underline = AttrAsBool(node, QStringLiteral("Underline"), defaults.underline);
  font.strikeOut = AttrAsBool(node, QStringLiteral("StrikeOut"), defaults.strikeOut);
  return font;
}

int TPrintData::StrToAlign(const QString& text)
{
  if (text.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
    return paLeft;
  if (text.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
    return paRight;
  if (text.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0)
    return paCenter;
  // Any other word, and the empty text too, means block alignment. A text box with no Align
  // attribute does not get here and is left-aligned.
  return paBlock;
}

int TPrintData::StrToPrintKind(const QString& text)
{
  return PrintKindIndex(text);
}

QString TPrintData::PrintKindToStr(int kind)
{
  return PrintKindWord(kind);
}

// Returns false when the user declines the additional parameters; the root's options are then
// already read, but no element is built. An empty description counts as loaded, and one that
// cannot be parsed raises the parser's message.
bool TPrintData::LoadDescription(const QString& description)
{
  if (description.trimmed().isEmpty())
    return true;
  QString error;
  const auto root = QorXmlNode::parse(description.toUtf8(), &error);
  if (!root)
    throw EQorException(error);
  // These apply where the root names no font. The root's font in turn is the default for each
  // element, so a font is settled in the order element, root, these values.
  QorPageFont defaults;
  defaults.family = QStringLiteral("Courier New Cyr");
  defaults.size = 10;
  const QorPageFont rootFont = ReadElementFont(*root, defaults);
  font = rootFont;

  // Read for nested documents as well, because LoadElement adds it to the horizontal positions of
  // elements.
  marginLeft = AttrAsReal(*root, QStringLiteral("MarginLeftNew"), 0);
  // Page setup belongs to the main document. A nested one leaves the paper and margins of the
  // canvas as they are.
  if (canvas_ && mainDocument) {
    canvas_->setOrientation(RootIsLandscape(*root) ? QPageLayout::Landscape : QPageLayout::Portrait);
    canvas_->setPaper(AttrOrDefault(*root, QStringLiteral("PaperName"), QStringLiteral("A4")));
    pageHeaderHeight = AttrAsInteger(*root, QStringLiteral("PageHeaderHeight"));
    pageFooterHeight = AttrAsInteger(*root, QStringLiteral("PageFooterHeight"));
    pageHeaderOnFirstPage = AttrAsBool(*root, QStringLiteral("PageHeaderOnFirstPage"), true);
    pageFooterOnLastPage = AttrAsBool(*root, QStringLiteral("PageFooterOnLastPage"), true);
    const QMarginsF margins = canvas_->page().margins;
    // The header and footer heights are added to the margins, which keeps the body clear of both
    // bands. With MarginTop 10 and PageHeaderHeight 15 the body starts at 25, and
    // ReportPrintHeader takes the 15 off again to print in the band.
    canvas_->setMargins(marginLeft, AttrAsReal(*root, QStringLiteral("MarginTop"), 10) + pageHeaderHeight,
                        margins.right(), AttrAsReal(*root, QStringLiteral("MarginBottom"), 10) + pageFooterHeight);
  }
  copyType = AttrAsInteger(*root, QStringLiteral("CopyType"));
  numberOfCopies = AttrAsInteger(*root, QStringLiteral("NumberOfCopies"), 1);
  // Every copy is a whole pass over the data: a number beyond any real use
  // is refused before anything is printed.
  if (numberOfCopies > MaxCopies)
    throw EQorException(QStringLiteral("Броят на копията (%1) е по-голям от допустимия (%2)!")
                            .arg(numberOfCopies)
                            .arg(MaxCopies));
  singlyPages = RootSinglyPages(*root);
  rootTextTransformType = AttrAsInteger(*root, QStringLiteral("TextTransformType"));
  path = AttrOrDefault(*root, QStringLiteral("Path"), QString());
  showInd = AttrAsBool(*root, QStringLiteral("ShowInd"), false);
  ReadOutputOptions(*root, output);

  if (mainDocument) {
    // The text templates are loaded before the elements, so they are in place when the text boxes
    // below parse their text.
    if (QorXmlNode* textTemplates = root->firstChildElement(QStringLiteral("TextTemplates"))) {
      templates->open();
      LoadTextTemplates(*templates, textTemplates->toString());
    }
    if (!addParamsAsked) {
      if (QorXmlNode* params = root->firstChildElement(QStringLiteral("AddParams"))) {
        addParams = params->toString();
        // The fields must exist in params_ before the question is asked, because the answers are
        // stored there.
        PrepareAddParamFields(params_, addParams);
        if (askAddParamValues && !askAddParamValues(params_, addParams))
          return false;
      }
    }
  }
  // By position: a template inserts its elements after itself, and they are
  // read next.
  templatePaths_.clear();
  templateWarned_ = false;
  // The child count is asked again on each pass, since a template element makes the list longer
  // while it is being walked.
  for (int i = 0; i < root->childCount(); ++i) {
    if (root->child(i)->isElement())
      LoadElement(*root->child(i), rootFont);
  }
  // The keys are pointers into the XML tree, which is destroyed when this method returns.
  templatePaths_.clear();
  return true;
}

// Builds one element or derived table from a node and adds it to the matching list. A node whose
// ObjectTypeIdx is absent, not a number or outside 1 to 17 is skipped without a message. The node
// is not const because a template inserts siblings after it.
void TPrintData::LoadElement(QorXmlNode& node, const QorPageFont& rootFont)
{
  static const QString typeIdx = QStringLiteral("ObjectTypeIdx");
  if (!node.hasAttribute(typeIdx))
    return;
  bool ok = false;
  const int kind = node.attribute(typeIdx).trimmed().toInt(&ok);
  if (!ok || kind < 1 || kind > 17)
    return;
  const TPrintContext context = Context();
  // Reads what most kinds share: when to print, in which copies and, where asked for, the font.
  const auto common = [&](TPrintObj& element, bool withFont) {
    element.printKind = StrToPrintKind(AttrOrDefault(node, QStringLiteral("PrintKind"), QString()));
    element.SetCopies(AttrOrDefault(node, QStringLiteral("ShowInCopies"), QString()));
    if (withFont)
      element.font = ReadElementFont(node, rootFont);
  };
  switch (kind) {
  case 1: {
    auto box = std::make_unique<TPrintTextBox>(context, false);
    common(*box, true);
    // A root value above zero overrides the box's own and is stored there one higher: a root value
    // of 3 gives the box 2. Zero or less leaves the choice to the box.
    box->textTransformType = rootTextTransformType <= 0 ? AttrAsInteger(node, QStringLiteral("TextTransformType"))
                                                        : rootTextTransformType - 1;
    box->beginX = AttrAsReal(node, QStringLiteral("BeginX")) + marginLeft;
    box->endX = AttrAsReal(node, QStringLiteral("EndX")) + marginLeft;
    box->firstRowDisplaceX = AttrAsReal(node, QStringLiteral("FirstRowDisplaceX"));
    box->maxHeight = AttrAsReal(node, QStringLiteral("MaxHeight"));
    box->align =
        node.hasAttribute(QStringLiteral("Align")) ? StrToAlign(node.attribute(QStringLiteral("Align"))) : paLeft;
    box->charSpacing = AttrAsBool(node, QStringLiteral("CharSpacing"), false);
    // Character spacing works with left alignment, so it overrides whatever Align says.
    if (box->charSpacing)
      box->align = paLeft;
    box->charSpacingValue = AttrAsReal(node, QStringLiteral("CharSpacingValue"));
    box->newLineInTheEnd = AttrAsBool(node, QStringLiteral("NewLineInTheEnd"), true);
    box->removeSpecChars = AttrAsBool(node, QStringLiteral("RemoveSpecChars"), true);
    box->ParseText(node.text());
    elements.push_back(std::move(box));
    return;
  }
  case 10: {
    auto value = std::make_unique<TNewValue>(context);
    common(*value, false);
    // The two-character break comes first in the pattern; otherwise CR LF would match as two
    // breaks and add an empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    value->lines = node.text().split(lineBreak);
    elements.push_back(std::move(value));
    return;
  }
  case 11: {
    auto table = std::make_unique<TUserTable>();
    table->LoadFromXML(node.toString());
    auto data = std::make_unique<MemDataSet>();
    table->dataSet = data.get();
    // From here on the data set can be found by name. A print table looks its source up while
    // loading, so the derived table has to stand before it in the description.
    if (tables_)
      tables_->append({table->Name(), data.get()});
    derivedData_.push_back(std::move(data));
    // The unique_ptr is empty after the move, so the plain pointer is taken first. Refresh runs
    // once the lists own both objects: if it raises, the destructor still finds the registered
    // data set and removes its entry.
    TUserTable* kept = table.get();
    derivedTables.push_back(std::move(table));
    kept->Refresh(master_, params_, tables_ ? *tables_ : TNamedTables());
    return;
  }
  case 2: {
    auto tabs = std::make_unique<TPrintTabs>(context);
    common(*tabs, true);
    // Tabs get the root's value as it stands, not the resolved one that a text box gets.
    tabs->textTransformType = rootTextTransformType;
    tabs->userLineHeight = AttrAsBool(node, QStringLiteral("UserLineHeight"), false);
    tabs->userLineHeightValue = AttrAsReal(node, QStringLiteral("UserLineHeightValue"), 10);
    // The margin is passed as a whole number, cut and not rounded: 12.7 becomes 12.
    tabs->LoadTabs(node.toString(), static_cast<int>(marginLeft));
    elements.push_back(std::move(tabs));
    return;
  }
  case 4: {
    auto line = std::make_unique<TPrintNewLine>(context);
    common(*line, true);
    elements.push_back(std::move(line));
    return;
  }
  case 5: {
    auto page = std::make_unique<TPrintNewPage>(context);
    common(*page, true);
    page->remainderMM = AttrAsReal(node, QStringLiteral("RemainderMM"));
    page->SetIgnoredPages(AttrOrDefault(node, QStringLiteral("IgnorePagesList"), QString()));
    page->initCurrPage = AttrAsBool(node, QStringLiteral("InitCurrPage"), false);
    page->initCurrPageValue = AttrAsInteger(node, QStringLiteral("InitCurrPageValue"), 1);
    elements.push_back(std::move(page));
    return;
  }
  case 6: {
    auto image = std::make_unique<TPrintImage>(context);
    image->ReadNode(node);
    // ReadNode sets the positions from the description, so the margin is added after it; the other
    // way round it would be overwritten.
    image->beginX += marginLeft;
    image->endX += marginLeft;
    elements.push_back(std::move(image));
    return;
  }
  case 9: {
    auto shape = std::make_unique<TPrintShape>(context);
    common(*shape, false);
    shape->ReadNode(node);
    // As with the image, the margin has to follow ReadNode.
    shape->beginX += marginLeft;
    shape->endX += marginLeft;
    elements.push_back(std::move(shape));
    return;
  }
  case 7: {
    auto position = std::make_unique<TPrintSetPosition>(context);
    common(*position, false);
    position->newPosition = AttrOrDefault(node, QStringLiteral("NewPosition"), QString());
    elements.push_back(std::move(position));
    return;
  }
  case 8: {
    // A mark without a name makes no element.
    if (!node.hasAttribute(QStringLiteral("NameBookMark")))
      return;
    auto mark = std::make_unique<TPrintSetBookMark>(context);
    common(*mark, false);
    mark->nameBookMark = node.attribute(QStringLiteral("NameBookMark"));
    elements.push_back(std::move(mark));
    return;
  }
  case 12: {
    auto detail = std::make_unique<TDetailBlank>(context);
    detail->LoadFromXML(node.toString());
    if (QorXmlNode* root = node.parent()) {
      // The detail gets the root's attributes without its elements. The children are removed from
      // a clone because LoadDescription is still walking the original tree.
      auto bare = root->clone();
      bare->removeChildren();
      detail->parentRoot = bare->toString();
    }
    detail->tables = tables_;
    elements.push_back(std::move(detail));
    return;
  }
  case 13: {
    auto operation = std::make_unique<TBlobFileOperation>(context);
    operation->LoadFromXML(node.toString());
    elements.push_back(std::move(operation));
    return;
  }
  case 3: {
    // A table naming no named table makes no element.
    if (!tables_)
      return;
    const QString name = node.attribute(QStringLiteral("TableName"));
    // The comparison is case-sensitive and the first match wins, so a table passed in by the
    // caller hides a derived one of the same name appended later.
    const auto found = std::find_if(tables_->begin(), tables_->end(),
                                    [&](const auto& entry) { return entry.first == name; });
    if (found == tables_->end())
      return;
    auto table = std::make_unique<TPrintTable>(context);
    table->SetDataSet(found->second);
    table->definition()->LoadFromNode(node);
    // Here the whole part of the margin is added, 12 for a margin of 12.7. The table's beginX
    // below is read from the node again and gets the full margin.
    table->definition()->BeginX += int(marginLeft);
    table->definition()->EndX += int(marginLeft);
    common(*table, false);
    table->beginX = AttrAsReal(node, QStringLiteral("BeginX")) + marginLeft;
    table->shade = table->definition()->Shade;
    table->textTransformType = rootTextTransformType <= 0 ? table->definition()->TextTransformType
                                                          : rootTextTransformType - 1;
    elements.push_back(std::move(table));
    return;
  }
  case 14: {
    auto transpose = std::make_unique<TTransposeRow>();
    transpose->LoadFromXML(node.toString());
    transpose->fieldCategories = fieldCategories_;
    auto data = std::make_unique<MemDataSet>();
    transpose->dataSet = data.get();
    if (tables_)
      tables_->append({transpose->element.tableName, data.get()});
    derivedData_.push_back(std::move(data));
    // The fields are laid out before the rows are filled in, since the rows need them.
    transpose->PrepareFields(master_, fieldCategories_);
    transpose->Fill(master_, fieldCategories_);
    derivedTables.push_back(std::move(transpose));
    return;
  }
  case 15: {
    auto fixed = std::make_unique<TFixTable>(context);
    fixed->LoadFromXML(node.toString());
    auto data = std::make_unique<MemDataSet>();
    fixed->dataSet = data.get();
    if (tables_)
      tables_->append({fixed->ObjectName, data.get()});
    derivedData_.push_back(std::move(data));
    fixed->PrepareStructure();
    fixed->Fill();
    derivedTables.push_back(std::move(fixed));
    return;
  }
  case 16: {
    auto outer = std::make_unique<TTableOuterData>(context);
    outer->LoadFromXML(node.toString());
    auto data = std::make_unique<MemDataSet>();
    outer->dataSet = data.get();
    // A table its source did not fill is dropped at once, never registered.
    if (!outer->Fill())
      return;
    if (tables_)
      tables_->append({outer->element.objectName, data.get()});
    derivedData_.push_back(std::move(data));
    derivedTables.push_back(std::move(outer));
    return;
  }
  case 17: {
    // Templates are read from the database, so without a connection the node adds nothing.
    if (!LumenoHaveConnection())
      return;
    TBlankTemplate blank;
    blank.LoadFromXML(node.toString());
    // The IDs of the templates this node came out of, outermost first; empty for a node of the
    // description itself. If template 5 brings in template 8, the nodes of 8 carry the path 5, 8,
    // and a node there asking for 5 again is refused.
    const QList<int> path = templatePaths_.value(&node);
    if (path.contains(blank.element.blankTemplateID)) {
      // A template inside itself would be inserted without end.
      if (!templateWarned_) {
        templateWarned_ = true;
        ShowWarningMsg(BlankTemplateSelfWarning(blank.element.blankTemplateID));
      }
      return;
    }
    const int inserted = blank.InsertDescription(node);
    QorXmlNode* parent = node.parent();
    if (!parent || inserted == 0)
      return;
    // The node's position is searched for, as the paths of the inserted siblings are set by
    // counting on from it.
    int index = 0;
    while (index < parent->childCount() && parent->child(index) != &node)
      ++index;
    const QList<int> inner = path + QList<int>{blank.element.blankTemplateID};
    // LoadDescription reaches these nodes next and finds their path by pointer. The second
    // condition keeps the index inside the list.
    for (int i = 1; i <= inserted && index + i < parent->childCount(); ++i)
      templatePaths_.insert(parent->child(index + i), inner);
    return;
  }
  default:
    return;
  }
}

// Runs in the order of loading, so a derived table that reads an earlier one finds it already
// refreshed for the current master row.
void TPrintData::RefreshDerivedTables()
{
  for (const auto& table : derivedTables)
    table->Refresh(master_, params_, tables_ ? *tables_ : TNamedTables());
}

// Reads the variable and not a loop counter, because page events run outside the loops and
// ReportPrintHeader may have changed the number for one header. Text that is not a number counts
// as copy 1.
int TPrintData::CurrentCopyNumber() const
{
  bool ok = false;
  const int copy = vars_->value(QStringLiteral("CopyNumber")).trimmed().toInt(&ok);
  return ok ? copy : 1;
}

// Stops a run by raising, which unwinds through the element being printed. An empty stopRequested
// means that the run cannot be stopped this way.
void TPrintData::CheckAbort() const
{
  if (stopRequested && stopRequested())
    throw EQorException(S("Процесът е прекъснат от потребителя!"));
}

// Prints the elements of one kind that belong to the given copy, in the order in which they were
// loaded.
void TPrintData::PrintKind(int kind, int copy)
{
  for (const auto& element : elements) {
    if (element->printKind != kind || !element->InCopy(copy))
      continue;
    // File operations act once per run: only in the pass that is kept.
    if (!fileOperations && dynamic_cast<TBlobFileOperation*>(element.get()))
      continue;
    // The flag can differ between passes, so it is handed down right before the detail prints.
    if (auto* detail = dynamic_cast<TDetailBlank*>(element.get()))
      detail->fileOperations = fileOperations;
    element->PrintToReport();
  }
}

// Without a master the document counts as one blank. A nested document leaves the counts alone, so
// the main document's values stay in force.
void TPrintData::BeginCopies()
{
  if (mainDocument) {
    vars_->setValue(QStringLiteral("BlankCount"), QString::number(master_ ? master_->recordCount() : 1));
    vars_->setValue(QStringLiteral("CopiesCount"), QString::number(numberOfCopies));
  }
}

void TPrintData::SetCopyNumber(int copy)
{
  if (mainDocument)
    vars_->setValue(QStringLiteral("CopyNumber"), QString::number(copy));
}

// Prints all copies onto the canvas. With rows A and B and two copies, copyType 1 gives A1 A2 B1
// B2, and any other type gives A1 B1 A2 B2. The header kind goes with the first row and the footer
// kind with the last; an empty master prints no elements from this loop.
void TPrintData::PrintToReport()
{
  // One of the two counts is 1, so outer times inner equals the number of copies.
  const int outer = copyType == 1 ? 1 : numberOfCopies;
  const int inner = copyType == 1 ? numberOfCopies : 1;
  const auto newBlankPage = [this] {
    // Set before newPage, which triggers ReportNewPage; there the mark makes CurrPage start again
    // at 1.
    restartMark_ = true;
    if (canvas_)
      canvas_->newPage();
  };
  BeginCopies();
  for (int i = 1; i <= outer; ++i) {
    SetCopyNumber(i);
    if (master_)
      master_->first();
    // Without a master the loop below still runs once.
    bool pastLast = master_ ? master_->eof() : false;
    while (!pastLast) {
      RefreshDerivedTables();
      const bool firstRow = !master_ || master_->recNo() == 1;
      const bool lastRow = !master_ || master_->recNo() == master_->recordCount();
      for (int j = 1; j <= inner; ++j) {
        const int copy = copyType == 1 ? j : i;
        if (firstRow)
          PrintKind(pkHeader, copy);
        if (copyType == 1 && mainDocument)
          vars_->setValue(QStringLiteral("CopyNumber"), QString::number(j));
        PrintKind(pkData, copy);
        if (lastRow)
          PrintKind(pkFooter, copy);
        if (singlyPages) {
          // This page ends a blank. When the footer is not wanted on last pages, ReportPrintFooter
          // takes the mark as the sign to leave it out.
          footerSkipMark_ = true;
          if (j < inner) {
            // The new page begins before the loop moves CopyNumber on, so its header has to add
            // the one itself.
            nextCopyMark_ = true;
            newBlankPage();
          }
        }
      }
      if (master_) {
        // The master moves on before the page is broken, so ReportNewPage already finds the number
        // of the row that the new page belongs to.
        master_->next();
        pastLast = master_->eof();
      } else {
        pastLast = true;
      }
      if (singlyPages) {
        // CopyNumber still holds the last copy of the row just finished, while the next row begins
        // with copy 1. The mark makes the header show 1.
        if (copyType == 1)
          copyOneMark_ = true;
        footerSkipMark_ = true;
        if (!pastLast)
          newBlankPage();
      }
    }
    if (singlyPages && i < outer) {
      // The same situation between whole passes: SetCopyNumber runs after the page has begun.
      nextCopyMark_ = true;
      newBlankPage();
    }
  }
}

// Called by the canvas for a new page. Updates the page variables, then prints the on-new-page
// elements on continuation pages.
void TPrintData::ReportNewPage()
{
  if (mainDocument && master_)
    vars_->setValue(QStringLiteral("BlankNumber"),
                       master_->eof() ? QStringLiteral("1") : QString::number(master_->recNo()));
  ++pageCounter;
  // Page output tests for a stop here, once per page.
  CheckAbort();
  // Marks hold positions on one page and mean nothing on the next.
  marks.clear();
  bool ok = false;
  const int previous = vars_->value(QStringLiteral("CurrPage")).toInt(&ok);
  // CurrPage counts within a blank and GlobalCurrPage over the whole output. If CurrPage is not
  // yet a number, previous is 0 and the first page becomes 1.
  vars_->setValue(QStringLiteral("CurrPage"), restartMark_ ? QStringLiteral("1") : QString::number(previous + 1));
  restartMark_ = false;
  const int page = canvas_ ? canvas_->pageNumber() : pageCounter;
  vars_->setValue(QStringLiteral("GlobalCurrPage"), QString::number(page));
  // The first page of the output and the first page of each blank get no on-new-page elements. The
  // inPageEvent_ test stops the recursion that would follow if one of these elements itself caused
  // a page break.
  if (inPageEvent_ || !canvas_ || page == 1 || vars_->value(QStringLiteral("CurrPage")) == QLatin1String("1"))
    return;
  inPageEvent_ = true;
  try {
    CanvasState state(canvas_);
    PrintKind(pkOnNewPage, CurrentCopyNumber());
    canvas_->lineDown();
  } catch (...) {
    // Cleared on failure too, or later pages would be taken for nested ones and lose their
    // elements.
    inPageEvent_ = false;
    throw;
  }
  inPageEvent_ = false;
}

// Prints the page header in the band above the body, with CopyNumber corrected where the page
// begins before the row loop has updated it.
void TPrintData::ReportPrintHeader()
{
  if (pageHeaderHeight <= 0 || !canvas_)
    return;
  if (!pageHeaderOnFirstPage && vars_->value(QStringLiteral("CurrPage")) == QLatin1String("1"))
    return;
  const QString copyNumber = vars_->value(QStringLiteral("CopyNumber"));
  if (nextCopyMark_) {
    bool ok = false;
    const int copy = copyNumber.toInt(&ok);
    if (ok)
      vars_->setValue(QStringLiteral("CopyNumber"), QString::number(copy + 1));
  } else if (copyOneMark_) {
    vars_->setValue(QStringLiteral("CopyNumber"), QStringLiteral("1"));
  }
  {
    const QMarginsF margins = canvas_->page().margins;
    CanvasState state(canvas_);
    // Declared after the canvas state and so destroyed before it: the margins are back in place
    // when the position is restored.
    MarginsBack back{canvas_, margins};
    // Takes off the height that LoadDescription added: a top margin of 25 with a header of 15
    // becomes 10 for the time of printing.
    canvas_->setMargins(margins.left(), margins.top() - pageHeaderHeight, margins.right(), margins.bottom());
    canvas_->gotoHeader();
    // The copy is read from the variable, so the temporary number above also decides which header
    // elements ShowInCopies lets through.
    PrintKind(pkPageHeader, CurrentCopyNumber());
  }
  // The loop sets the next copy number itself, so the raised one is taken back. The 1 written for
  // copyOneMark_ can stay, since the next row starts with that copy.
  if (nextCopyMark_)
    vars_->setValue(QStringLiteral("CopyNumber"), copyNumber);
  nextCopyMark_ = false;
  copyOneMark_ = false;
}

// Prints the page footer in the band below the body, unless this is a last page and the
// description wants none there.
void TPrintData::ReportPrintFooter()
{
  if (pageFooterHeight <= 0 || !canvas_)
    return;
  if (!pageFooterOnLastPage) {
    // The mark serves one footer and is cleared on use, so the next blank's pages get theirs
    // again.
    if (footerSkipMark_) {
      footerSkipMark_ = false;
      return;
    }
    // Compares the two variables as text; equal means the last page of the whole output.
    if (vars_->value(QStringLiteral("GlobalCurrPage")) == vars_->value(QStringLiteral("PageCount")))
      return;
  }
  const QMarginsF margins = canvas_->page().margins;
  CanvasState state(canvas_);
  MarginsBack back{canvas_, margins};
  canvas_->setMargins(margins.left(), margins.top(), margins.right(), margins.bottom() - 2.5);
  canvas_->gotoFooter();
  // Moves the lower limit far below the page, so that printing in the footer band does not count
  // as running off the page and start a new one. It has to follow gotoFooter, which needs the real
  // margin to find the band.
  canvas_->setMargins(margins.left(), margins.top(), margins.right(), -2147483647.0);
  PrintKind(pkPageFooter, CurrentCopyNumber());
}

// --- the text run

bool TPrintData::PerRecordOutput() const
{
  switch (textOutput) {
  case toDocument:
  case toDocuments:
  case toFiscal:
  case toHostAction:
    return output.actMulti;
  case toFile:
    return output.multiFile;
  default:
    return false;
  }
}

QString TPrintData::WithCodes(const QString& text) const
{
  return ReplaceCodes(text, master_, params_, vars_);
}

QString TPrintData::FileNameWithCodes(const QString& path, bool fixed) const
{
  // A fixed path's first segment from data would choose the folder the file
  // goes to, unseen; in a proposal the user sees it in the dialog.
  const TValueText held = HeldCodes(path, master_, params_, vars_);
  QString error;
  const std::optional<QString> filled = PathWithValues(held, held.written(), &error, !fixed);
  // A path that cannot be filled in raises with the reason given, so callers never go on with a
  // half-filled name.
  if (!filled)
    throw EQorException(error);
  return *filled;
}

QStringList TPrintData::CommandWithCodes(const QString& commandLine) const
{
  // The codes are filled in through a callback that gets one word at a time, not in the command
  // line as a whole. When no words come back the result is an empty list.
  return CommandWordsWithValues(commandLine, [this](const QString& word) -> std::optional<QString> {
           return WithCodes(word);
         }).value_or(QStringList());
}

// The text counterpart of PrintKind. There are no page events here, so a stop is tested before
// each element.
void TPrintData::TextKind(int kind, int copy, TTextTarget target)
{
  for (const auto& element : elements) {
    if (element->printKind != kind || !element->InCopy(copy))
      continue;
    CheckAbort();
    element->PrintToText(target);
  }
}

// Fills the target with all copies and rows and runs the output action after each record or once
// at the end. The header and footer kinds print once per pass, outside the row loop, so they
// appear even when the master is empty.
void TPrintData::PrintToText(TTextTarget lines)
{
  std::unique_ptr<TQorInd> progress;
  std::unique_ptr<BusyCursor> cursor;
  const auto previousStop = stopRequested;
  if (mainDocument && showInd) {
    progress = std::make_unique<TQorInd>();
    progress->SetTasks({S("Попълване на данни")});
    progress->Start(S("Попълване на данни"), S("Прекъсване"), 1, 100, true);
    progress->SelectTaskbarItem(0, 0, 100);
    progress->SetProgressVisibility(false);
    TQorInd* ind = progress.get();
    // The new test also asks the previous one, so a stop requested by an outer run still works. It
    // holds a plain pointer to the progress window, which is why cleanUp must put the old test
    // back before that window is destroyed.
    stopRequested = [ind, previousStop] { return ind->Stopped || (previousStop && previousStop()); };
  } else if (mainDocument) {
    cursor = std::make_unique<BusyCursor>();
  }
  const auto cleanUp = [&] {
    if (progress)
      progress->Stop();
    stopRequested = previousStop;
  };
  try {
    const int outer = copyType == 1 ? 1 : numberOfCopies;
    const int inner = copyType == 1 ? numberOfCopies : 1;
    const bool perRecord = PerRecordOutput();
    BeginCopies();
    for (int i = 1; i <= outer; ++i) {
      SetCopyNumber(i);
      TextKind(pkHeader, i, lines);
      if (master_)
        master_->first();
      bool pastLast = master_ ? master_->eof() : false;
      while (!pastLast) {
        RefreshDerivedTables();
        for (int j = 1; j <= inner; ++j) {
          if (copyType == 1 && mainDocument)
            vars_->setValue(QStringLiteral("CopyNumber"), QString::number(j));
          TextKind(pkData, copyType == 1 ? j : i, lines);
          // With three rows and two copies per row the action runs six times, each time on what
          // was gathered since the last run.
          if (perRecord)
            RunOutputAction(lines);
          if (progress)
            progress->SetAdditionalText(S("Попълване на ред: ") + QString::number(lines.LineCount()));
        }
        if (master_) {
          master_->next();
          pastLast = master_->eof();
        } else {
          pastLast = true;
        }
      }
      TextKind(pkFooter, i, lines);
    }
    if (!perRecord)
      RunOutputAction(lines);
  } catch (const std::exception& e) {
    // The cleanup comes before the message, so no progress window is left behind it. A nested
    // document passes the error on to the outer run; the main one shows it and returns. A stop by
    // the user arrives here as well.
    cleanUp();
    if (!mainDocument)
      throw;
    ShowErrorMsg(S("Възникнала е грешка при попълване на данни!"), QString::fromUtf8(e.what()));
    return;
  }
  cleanUp();
}

// Hands the gathered text to the chosen destination. With toNone nothing happens and the target
// keeps its content, which GetText relies on.
void TPrintData::RunOutputAction(TTextTarget target)
{
  if (textOutput == toNone)
    return;
  // The text of a list: every line followed by CR LF; of a rich document
  // its text.
  const auto listText = [&] {
    // A list of two lines a and b becomes a CR LF b CR LF, with a break after the last line too.
    if (target.IsRich())
      return target.Text();
    QString text;
    for (const QString& line : *target.Lines())
      text += line + QStringLiteral("\r\n");
    return text;
  };
  switch (textOutput) {
  case toDocument:
  case toDocuments:
    CreateDocuments(listText());
    break;
  case toFiscal:
    ExpExecuteFiskalPrinter(listText());
    break;
  case toHostAction:
    ExecuteVelAction(listText());
    break;
  case toFile:
    SaveTextOutput(*this, target);
    break;
  default:
    break;
  }
  // The next record starts with an empty target; otherwise its output would repeat the records
  // before it.
  if (PerRecordOutput())
    target.Clear();
}

bool TPrintData::RichOutput() const
{
  return textOutput == toFile && output.blankSaveFileType == bsfRtf;
}

// The target lives just for this call: the output happens inside PrintToText, through
// RunOutputAction.
void TPrintData::RunText()
{
  if (RichOutput()) {
    QTextDocument document;
    TRichTextOutput rich(document, font);
    PrintToText(rich);
  } else {
    QStringList lines;
    PrintToText(lines);
  }
}

void TPrintData::CreateDocuments(const QString& text)
{
  const QString creator = WithCodes(output.creatorName);
  if (textOutput == toDocuments) {
    ExpSetDocumentsByOutData(output.docInitKind + 1, text, creator, nullptr);
  } else {
    int document = 0;
    ExpSetDocumentByOutData(1, output.docKind, output.docInitKind + 1, text, creator, false, document);
  }
}

// Output is switched off for the run, so the text is neither sent anywhere nor cleared between
// records and can be read at the end. The rich target is used whatever the file type.
QString TPrintData::GetText()
{
  const int previous = textOutput;
  textOutput = toNone;
  QTextDocument document;
  TRichTextOutput rich(document, font);
  TTextTarget target(rich);
  PrintToText(target);
  textOutput = previous;
  return target.Text();
}

// Fills a spreadsheet model with the data in five steps: find the model, choose the result's path,
// choose the sheet, fill, show. Declining to overwrite an existing result ends it before anything
// is filled.
void TPrintData::FillSpreadsheetModel()
{
  const TPrintOutputOptions& o = output;
  // 1. The model.
  QString modelFile;
  // Declared out here because QTemporaryDir deletes its folder when destroyed, and the model copy
  // is needed until the fill is done.
  std::unique_ptr<QTemporaryDir> modelCopy;
  if (o.excelModelFromFile) {
    modelFile = FileNameWithCodes(path, o.excelFixedSourcePath);
    if (!o.excelFixedSourcePath) {
      const QString chosen = AskOpenFileName(modelFile, S("Excel/Calc (*.xlsx *.ods)|*.xlsx;*.ods"));
      // Cancelling the dialog keeps the proposed name and does not stop the run.
      if (!chosen.isEmpty())
        modelFile = chosen;
    }
  } else if (o.excelModelFromNomFiles && o.excelModelNomID > 0) {
    QByteArray content;
    QString storedName;
    if (ExpGetZorvFileContent(o.excelModelNomID, content, storedName)) {
      // Cleared so that an error left over from an earlier call is not reported as the cause. If
      // the failure sets no code, EIO is reported.
      errno = 0;
      modelCopy = std::make_unique<QTemporaryDir>();
      if (!modelCopy->isValid())
        throw EQorException(S("Временната папка за модела не може да бъде създадена: ") +
                            SystemErrorText(errno ? errno : EIO));
      // Only the name part of the stored name: it cannot lead out of the folder.
      QString name = QFileInfo(QString(storedName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
      if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        name = QStringLiteral("model");
      modelFile = QDir(modelCopy->path()).filePath(name);
      WriteOutputFile(modelFile, content);
    }
  }
  // 2. The result.
  QString destination;
  if (!o.saveInTempExcel) {
    destination = FileNameWithCodes(o.savePath, o.fixedPathExcel);
    if (!o.fixedPathExcel) {
      const QString chosen = AskSaveFileName(destination, S("Excel/Calc (*.xlsx *.ods)|*.xlsx;*.ods"));
      if (!chosen.isEmpty())
        destination = chosen;
    }
    // An empty destination has nothing to overwrite, so no question is asked.
    if (!destination.isEmpty() && o.existWarnExcel && !ConfirmOverwrite(destination))
      return;
  }
  // 3. The sheet.
  const TExcelExport2::Kind fallback = o.elTableKind == 1 ? TExcelExport2::Kind::Ods : TExcelExport2::Kind::Xlsx;
  QString sheet = o.sheetName;
  // The user is asked for a sheet when the description names none and the model exists. A model
  // that does not open, or a choice that is declined, leaves the name empty.
  if (sheet.isEmpty() && QFileInfo(modelFile).isFile()) {
    QorWorkbook book;
    const TExcelExport2::Kind kind = TExcelExport2::KindOfModel(modelFile, fallback);
    if (book.open(modelFile, kind == TExcelExport2::Kind::Ods ? QorWorkbook::Format::Ods : QorWorkbook::Format::Xlsx) ==
            QorWorkbook::Status::Ok &&
        !book.sheetNames().isEmpty()) {
      // The choice dialog works on a data set, so the sheet names are put into one in memory, one
      // row per sheet.
      MemDataSet sheets;
      Field* f = sheets.addField(QStringLiteral("Sheet"), FieldType::WideString, 100);
      f->setDisplayWidth(50);
      sheets.open();
      for (const QString& name : book.sheetNames()) {
        sheets.append();
        f->setAsString(name);
        sheets.post();
      }
      sheets.first();
      int id = 0;
      if (CommonNomOneChoice(id, S("ReadOnly=True\nNoKeyField=True\nNoStoreForm=True"), S("Избор на Sheet"), 0,
                             &sheets))
        sheet = f->asString();
    }
  }
  // 4. The fill.
  std::unique_ptr<TExcelExport2> fill =
      o.elTableKind == 1 ? std::make_unique<TOpenOfficeExport>() : std::make_unique<TExcelExport2>();
  fill->SheetName = sheet;
  fill->stopRequested = stopRequested;
  QString filled;
  // The refresh goes in as a callback, so the derived tables can follow the master row during the
  // fill. The path of the result comes back in filled.
  fill->FillModel(master_, params_, modelFile, destination, tables_ ? *tables_ : TNamedTables(),
                  [this] { RefreshDerivedTables(); }, filled);
  // 5. The result shown.
  if (!filled.isEmpty() && (o.saveInTempExcel || o.viewAfterSave))
    ExecuteFile(filled, QString(), QString(), 1);
}
