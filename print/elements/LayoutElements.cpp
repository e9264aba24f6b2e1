/*
 * Converts image, shape and blob/file operation elements between plain value structs and their XML
 * text. ToXML writes the fields as escaped attributes. LoadFromXML serves the designer:
 * ParseElementOfKind parses the text and checks the kind, then ReadNode takes the node with the
 * Edit reading; called with Run, ReadNode follows the engine's rules instead. The image and shape
 * readings lay the node over the values already in the struct, so its state beforehand matters,
 * and RunDefaults gives the start values for a run. The blob/file operation reading replaces the
 * whole struct.
 */
#include "LayoutElements.h"

#include "ElementTexts.h"
#include "GlobalUFormat.h"
#include "QorXmlNode.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace Internal::LayoutElementsImpl {

const QString kCRLF = QStringLiteral("\r\n");

QString boolText(bool value)
{
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The attributes must come in as finished name="value" texts, already escaped by ElementAttribute,
// because they are joined here as they are.
QString startTag(const QString& name, const QStringList& attributes)
{
  return QLatin1Char('<') + name + QLatin1Char(' ') + attributes.join(QLatin1Char(' ')) + QLatin1Char('>');
}

// The attribute as a colour: a 32-bit value written in decimal (an unsigned
// value above the signed range keeps its bits); fallback when it is none.
TColor colorOr(const QorXmlNode& node, const QString& name, TColor fallback)
{
  bool ok = false;
  // Parsed at 64 bits so that the signed and the unsigned 32-bit ranges both fit before the check;
  // an empty text or one too large even for 64 bits clears ok.
  const qint64 value = node.attribute(name).trimmed().toLongLong(&ok);
  if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<quint32>::max())
    return fallback;
  // Going through quint32 brings both notations to one bit pattern: -1 and 4294967295 give the
  // same colour, while 4294967296 was already turned away by the range check.
  return static_cast<TColor>(static_cast<quint32>(value));
}

// Tells a missing attribute from an empty one: a missing one leaves value alone, an empty one
// clears it. Defaults set beforehand therefore survive where the node says nothing.
void readText(const QorXmlNode& node, const QString& name, QString& value)
{
  if (node.hasAttribute(name))
    value = node.attribute(name);
}

} // namespace Internal::LayoutElementsImpl

double MillimetresOfText(const QString& text)
{
  bool ok = false;
  const double value = StrToFloatQor(TypedNumberText(text), &ok);
  // A result that is infinite or not a number counts as no number too, so neither can reach a
  // coordinate through here.
  return ok && std::isfinite(value) ? value : 0;
}

QString MillimetresText(double value)
{
  return FloatToStrQor(value);
}

QString TImageElement::ToXML() const
{
  // The X coordinates are numbers and go through MillimetresText; the Y coordinates may be
  // expressions and are written as typed. The whole numbers are written without a range check,
  // except that PrintKindWord turns an unknown index into "Data".
  const QStringList attributes{
      ElementAttribute(QStringLiteral("ObjectTypeIdx"), QStringLiteral("6")),
      ElementAttribute(QStringLiteral("ObjectName"), objectName.isEmpty() ? QStringLiteral("Картинка") : objectName),
      ElementAttribute(QStringLiteral("BeginX"), MillimetresText(beginX)),
      ElementAttribute(QStringLiteral("EndX"), MillimetresText(endX)),
      ElementAttribute(QStringLiteral("BeginY"), beginY),
      ElementAttribute(QStringLiteral("EndY"), endY),
      ElementAttribute(QStringLiteral("ScaleType"), QString::number(scaleType)),
      ElementAttribute(QStringLiteral("HorType"), QString::number(horType)),
      ElementAttribute(QStringLiteral("VertType"), QString::number(vertType)),
      ElementAttribute(QStringLiteral("Tip"), QString::number(tip)),
      ElementAttribute(QStringLiteral("ShowInCopies"), showInCopies),
      ElementAttribute(QStringLiteral("PrintKind"), PrintKindWord(printKind)),
      ElementAttribute(QStringLiteral("PrintFrom"), QString::number(printFrom)),
      ElementAttribute(QStringLiteral("FileName"), fileName),
      ElementAttribute(QStringLiteral("FieldName"), fieldName),
      ElementAttribute(QStringLiteral("FieldType"), fieldType),
      ElementAttribute(QStringLiteral("NomFileID"), QString::number(nomFileID))};
  using namespace Internal::LayoutElementsImpl;
  return startTag(QStringLiteral("Image"), attributes) + QStringLiteral(" </Image>") + kCRLF;
}

TImageElement TImageElement::RunDefaults()
{
  // ReadNode keeps the value of a missing attribute, so clearing the two Y texts here is what
  // makes a missing BeginY or EndY arrive at the run empty instead of as "0".
  TImageElement element;
  element.beginY.clear();
  element.endY.clear();
  return element;
}

bool TImageElement::LoadFromXML(const QString& xml)
{
  // A blank text or another kind of element is turned away before a field is touched. After that
  // ReadNode assigns as it goes, so when a malformed whole number raises, the fields read before
  // it already hold their new values.
  const std::unique_ptr<QorXmlNode> root = ParseElementOfKind(xml, 6, QStringLiteral("Image"));
  if (!root)
    return false;
  ReadNode(*root, TElementReading::Edit);
  return true;
}

void TImageElement::ReadNode(const QorXmlNode& node, TElementReading reading)
{
  using Internal::LayoutElementsImpl::readText;
  const bool run = reading == TElementReading::Run;
  readText(node, QStringLiteral("ObjectName"), objectName);
  if (node.hasAttribute(QStringLiteral("PrintKind")))
    printKind = PrintKindIndex(node.attribute(QStringLiteral("PrintKind")));
  readText(node, QStringLiteral("ShowInCopies"), showInCopies);
  // Run passes the current value as the default, so a missing attribute keeps it. Edit has to test
  // for presence itself, since MillimetresOfText would turn the text of a missing attribute into
  // 0. BeginX="abc" thus gives 0 in Edit and raises in Run.
  auto millimetres = [&node, run](const QString& name, double& value) {
    if (run)
      value = ElementRunReal(node, name, value);
    else if (node.hasAttribute(name))
      value = MillimetresOfText(node.attribute(name));
  };
  millimetres(QStringLiteral("BeginX"), beginX);
  millimetres(QStringLiteral("EndX"), endX);
  // Kept as text in both readings, because a position expression is as valid here as a number; a
  // malformed one is therefore not noticed at this point.
  readText(node, QStringLiteral("BeginY"), beginY);
  readText(node, QStringLiteral("EndY"), endY);
  // The first pair spells out its type so that the braces of the following pairs can be converted
  // to it. The numbers are read in this order, so with several malformed ones the first listed is
  // the one that raises.
  for (const auto& [name, value] : {std::pair<const char*, int*>{"Tip", &tip},
                                    {"PrintFrom", &printFrom},
                                    {"NomFileID", &nomFileID},
                                    {"ScaleType", &scaleType},
                                    {"HorType", &horType},
                                    {"VertType", &vertType}})
    ReadElementInt(node, QString::fromLatin1(name), *value, reading);
  readText(node, QStringLiteral("FileName"), fileName);
  readText(node, QStringLiteral("FieldName"), fieldName);
  readText(node, QStringLiteral("FieldType"), fieldType);
  // Runs after the numbers are read and checks the upper end: Tip="5" or PrintFrom="3" becomes 0.
  // Edit keeps such a number, and ToXML then writes it back as it was loaded.
  if (run) {
    if (tip > 1)
      tip = 0;
    if (printFrom > 2)
      printFrom = 0;
  }
}

QString TShapeElement::StyleWord(TShapeStyle style)
{
  switch (style) {
  case TShapeStyle::Rect:
    return QStringLiteral("Rect");
  case TShapeStyle::RoundRect:
    return QStringLiteral("RoundRect");
  case TShapeStyle::Ellipse:
    return QStringLiteral("Ellipse");
  // Line leaves the switch and shares the final return, so a value outside the enumeration also
  // gets a word that StyleOfWord can read.
  case TShapeStyle::Line:
    break;
  }
  return QStringLiteral("Line");
}

// The counterpart of StyleWord. A new style needs its word in both, or it would be written and
// then read back as Line. Letter case counts: "rect" gives Line.
TShapeStyle TShapeElement::StyleOfWord(const QString& word)
{
  if (word == QStringLiteral("Rect"))
    return TShapeStyle::Rect;
  if (word == QStringLiteral("RoundRect"))
    return TShapeStyle::RoundRect;
  if (word == QStringLiteral("Ellipse"))
    return TShapeStyle::Ellipse;
  return TShapeStyle::Line;
}

QStringList TShapeElement::StyleCaptions()
{
  return {QStringLiteral("Линия"), QStringLiteral("Правоъгълник"), QStringLiteral("Закръглен правоъгълник"),
          QStringLiteral("Елипса")};
}

// The stored Style of the pen is an index into this list, so the order is part of the stored
// format. ReadNode accepts up to 6, the last index here; a longer list needs that limit raised
// with it.
QStringList TShapeElement::PenStyleCaptions()
{
  return {QStringLiteral("Непрекъсната"),     QStringLiteral("Тире"),       QStringLiteral("Точка"),
          QStringLiteral("Тире точка"),       QStringLiteral("Тире точка точка"),
          QStringLiteral("Изчистване"),       QStringLiteral("В рамка")};
}

// ToXML stores the index and not the word, so reordering the list would change the meaning of
// stored shapes. Its sixteen entries match the range 0 to 15 that ReadNode accepts.
QStringList TShapeElement::PenModeWords()
{
  return {QStringLiteral("Black"),       QStringLiteral("White"),      QStringLiteral("Nop"),
          QStringLiteral("Not"),         QStringLiteral("Copy"),       QStringLiteral("NotCopy"),
          QStringLiteral("MergePenNot"), QStringLiteral("MaskPenNot"), QStringLiteral("MergeNotPen"),
          QStringLiteral("MaskNotPen"),  QStringLiteral("Merge"),      QStringLiteral("NotMerge"),
          QStringLiteral("Mask"),        QStringLiteral("NotMask"),    QStringLiteral("Xor"),
          QStringLiteral("NotXor")};
}

// Tied to the brush Style in the same way: eight entries, and ReadNode accepts indices up to 7.
QStringList TShapeElement::BrushStyleCaptions()
{
  return {QStringLiteral("Запълнено"),        QStringLiteral("Без фон"),          QStringLiteral("Хоризонтални линии"),
          QStringLiteral("Вертикални линии"), QStringLiteral("Диагонал \\"),      QStringLiteral("Диагонал /"),
          QStringLiteral("Квадратчета"),      QStringLiteral("Ромб")};
}

QString TShapeElement::ToXML() const
{
  const QStringList attributes{
      ElementAttribute(QStringLiteral("ObjectTypeIdx"), QStringLiteral("9")),
      ElementAttribute(QStringLiteral("ObjectName"), objectName.isEmpty() ? QStringLiteral("Форма") : objectName),
      ElementAttribute(QStringLiteral("PrintKind"), PrintKindWord(printKind)),
      ElementAttribute(QStringLiteral("BeginX"), beginX),
      ElementAttribute(QStringLiteral("EndX"), endX),
      ElementAttribute(QStringLiteral("BeginY"), beginY),
      ElementAttribute(QStringLiteral("EndY"), endY),
      ElementAttribute(QStringLiteral("ShowInCopies"), showInCopies),
      ElementAttribute(QStringLiteral("Tip"), QString::number(tip)),
      ElementAttribute(QStringLiteral("RoundX"), roundX),
      ElementAttribute(QStringLiteral("RoundY"), roundY),
      ElementAttribute(QStringLiteral("ShapeStyle"), StyleWord(shapeStyle))};
  // Unlike ShapeStyle, which is stored as a word, the pen and brush settings are stored as plain
  // numbers and go into child elements of their own, where ReadNode looks for them by tag name.
  const QStringList pen{ElementAttribute(QStringLiteral("Color"), QString::number(penColor)),
                        ElementAttribute(QStringLiteral("Width"), QString::number(penWidth)),
                        ElementAttribute(QStringLiteral("Style"), QString::number(penStyle)),
                        ElementAttribute(QStringLiteral("Mode"), QString::number(penMode))};
  const QStringList brush{ElementAttribute(QStringLiteral("Color"), QString::number(brushColor)),
                          ElementAttribute(QStringLiteral("Style"), QString::number(brushStyle))};
  using namespace Internal::LayoutElementsImpl;
  return startTag(QStringLiteral("Shape"), attributes) + kCRLF + QStringLiteral("<PenMode ") +
         pen.join(QLatin1Char(' ')) + QStringLiteral("/>") + kCRLF + QStringLiteral("<BrushMode ") +
         brush.join(QLatin1Char(' ')) + QStringLiteral("/>") + kCRLF + QStringLiteral("</Shape>") + kCRLF;
}

TShapeElement TShapeElement::RunDefaults()
{
  // Just the Y texts are emptied; BeginX, EndX and the two corner values still start a run as "0".
  TShapeElement element;
  element.beginY.clear();
  element.endY.clear();
  return element;
}

bool TShapeElement::LoadFromXML(const QString& xml)
{
  const std::unique_ptr<QorXmlNode> root = ParseElementOfKind(xml, 9, QStringLiteral("Shape"));
  if (!root)
    return false;
  // Once the text has parsed, malformed numbers do not raise here as they do for an image: the
  // shape reading falls back to a default for each number it converts and keeps coordinates as
  // text.
  ReadNode(*root, TElementReading::Edit);
  return true;
}

void TShapeElement::ReadNode(const QorXmlNode& node, TElementReading reading)
{
  using namespace Internal::LayoutElementsImpl;
  const bool run = reading == TElementReading::Run;
  if (node.hasAttribute(QStringLiteral("PrintKind"))) {
    // An unknown word keeps the current section, whereas the image reading turns it into "Data".
    const int kind = PrintKindWordIndex(node.attribute(QStringLiteral("PrintKind")));
    if (kind >= 0)
      printKind = kind;
  }
  readText(node, QStringLiteral("ObjectName"), objectName);
  readText(node, QStringLiteral("BeginX"), beginX);
  readText(node, QStringLiteral("EndX"), endX);
  readText(node, QStringLiteral("BeginY"), beginY);
  readText(node, QStringLiteral("EndY"), endY);
  readText(node, QStringLiteral("RoundX"), roundX);
  readText(node, QStringLiteral("RoundY"), roundY);
  readText(node, QStringLiteral("ShowInCopies"), showInCopies);
  // Only 0 makes the lower value a height.
  if (!run)
    tip = ElementIntOr(node, QStringLiteral("Tip"), 1) == 0 ? 0 : 1;
  else if (node.hasAttribute(QStringLiteral("Tip")))
    tip = node.attribute(QStringLiteral("Tip")).trimmed() != QLatin1String("0") ? 1 : 0;
  if (node.hasAttribute(QStringLiteral("ShapeStyle")))
    shapeStyle = StyleOfWord(node.attribute(QStringLiteral("ShapeStyle")));
  // The readings part on unsigned values: Color="4294967295" keeps its bits in Edit, but lies
  // outside the signed range of ElementIntOr and gives the fallback in Run.
  const auto color = [run](const QorXmlNode& child, TColor fallback) {
    return run ? TColor(ElementIntOr(child, QStringLiteral("Color"), fallback))
               : colorOr(child, QStringLiteral("Color"), fallback);
  };
  // These flags matter in Run, where a repeated child matches neither branch and is skipped, even
  // if the first one had no attributes. In Edit a later child is laid over the earlier one
  // attribute by attribute: a second PenMode with just a Width keeps the Color of the first.
  bool penRead = false;
  bool brushRead = false;
  for (const QorXmlNode* child : node.childElements()) {
    if (child->name() == QStringLiteral("PenMode") && !(run && penRead)) {
      penRead = true;
      if (child->hasAttribute(QStringLiteral("Color")))
        penColor = color(*child, clBlack);
      if (child->hasAttribute(QStringLiteral("Width"))) {
        const int width = ElementIntOr(*child, QStringLiteral("Width"), 1);
        // A pen is at least 1 wide: Width="0", "-3" and "abc" all give 1.
        penWidth = width > 0 ? width : 1;
      }
      if (child->hasAttribute(QStringLiteral("Style"))) {
        const int style = ElementIntOr(*child, QStringLiteral("Style"), 0);
        // Style 0 needs no test of its own, since it is also the result for an index outside the
        // list, such as 7.
        penStyle = style >= 1 && style <= 6 ? style : 0;
      }
      if (child->hasAttribute(QStringLiteral("Mode"))) {
        const int mode = ElementIntOr(*child, QStringLiteral("Mode"), run ? 0 : 4);
        // The fallback covers a Mode that is present but unusable: "20" gives 0 in Run and 4 in
        // Edit. A missing Mode does not come here and keeps the current value, which is 4 in a
        // fresh element.
        penMode = mode >= 0 && mode <= 15 ? mode : run ? 0 : 4;
      }
    } else if (child->name() == QStringLiteral("BrushMode") && !(run && brushRead)) {
      brushRead = true;
      if (child->hasAttribute(QStringLiteral("Color")))
        brushColor = color(*child, clWhite);
      if (child->hasAttribute(QStringLiteral("Style"))) {
        const int style = ElementIntOr(*child, QStringLiteral("Style"), 0);
        brushStyle = style >= 1 && style <= 7 ? style : 0;
      }
    }
  }
}

// Indices 1 to 3 mean the same operation in both lists and index 0 writes a file in both; 4 and 5
// exist just for a file source. A source type other than 1 gets the blob field's list.
QStringList TBlobFileOperationElement::OperationCaptions(int sourceType)
{
  if (sourceType == 1)
    return {QStringLiteral("Копиране"), QStringLiteral("Визуализация"), QStringLiteral("Печат"),
            QStringLiteral("Извикване"), QStringLiteral("Изтриване"),    QStringLiteral("Преместване")};
  return {QStringLiteral("Запис във файл"), QStringLiteral("Визуализация"), QStringLiteral("Печат"),
          QStringLiteral("Извикване")};
}

bool TBlobFileOperationElement::WritesDestination(int sourceType, int operationType)
{
  // Index 5 counts together with source type 1 alone, because the blob field's list ends at 3: (1,
  // 5) is true, (0, 5) is false.
  return operationType == 0 || (sourceType == 1 && operationType == 5);
}

bool TBlobFileOperationElement::UsesDestination(int sourceType, int operationType)
{
  // Wider than WritesDestination for a blob field, where operations 1 to 3 take a destination as
  // well: (0, 2) is true, (1, 2) is false.
  return sourceType != 1 || operationType == 0 || operationType == 5;
}

bool TBlobFileOperationElement::BrowsesDestination(int sourceType, int operationType)
{
  // For a file source this leaves operation 0 alone: (1, 0) is true, (1, 5) is false.
  return UsesDestination(sourceType, operationType) && !(sourceType == 1 && operationType == 5);
}

QString TBlobFileOperationElement::ToXML() const
{
  using Internal::LayoutElementsImpl::boolText;
  // The texts that belong to a switch are written even while the switch is off, so a message typed
  // earlier is still there when the option is turned on again. ShowInCopies loses its outer blanks
  // here, which the image and shape writers leave in place.
  const QStringList attributes{
      ElementAttribute(QStringLiteral("ObjectTypeIdx"), QStringLiteral("13")),
      ElementAttribute(QStringLiteral("ObjectName"),
                       objectName.isEmpty() ? QStringLiteral("Операция с поле(blob)/Файл") : objectName),
      ElementAttribute(QStringLiteral("ShowInCopies"), showInCopies.trimmed()),
      ElementAttribute(QStringLiteral("PrintKind"), PrintKindWord(printKind)),
      ElementAttribute(QStringLiteral("SourceType"), QString::number(sourceType)),
      ElementAttribute(QStringLiteral("SourceLocation"), sourceLocation),
      ElementAttribute(QStringLiteral("OperationType"), QString::number(operationType)),
      ElementAttribute(QStringLiteral("DestLocation"), destLocation),
      ElementAttribute(QStringLiteral("FixedPath"), boolText(fixedPath)),
      ElementAttribute(QStringLiteral("MessageOnSuccess"), boolText(messageOnSuccess)),
      ElementAttribute(QStringLiteral("MessageOnSuccessText"), messageOnSuccessText),
      ElementAttribute(QStringLiteral("WarnOnExistingFile"), boolText(warnOnExistingFile)),
      ElementAttribute(QStringLiteral("DontShowError"), boolText(dontShowError)),
      ElementAttribute(QStringLiteral("AskOnExecute"), boolText(askOnExecute)),
      ElementAttribute(QStringLiteral("AskOnExecuteText"), askOnExecuteText),
      ElementAttribute(QStringLiteral("ExecExtCommand"), boolText(execExtCommand)),
      ElementAttribute(QStringLiteral("ExecExtCommandText"), execExtCommandText)};
  using namespace Internal::LayoutElementsImpl;
  return startTag(QStringLiteral("BlobFileOperation"), attributes) + QStringLiteral("</BlobFileOperation>") + kCRLF;
}

TBlobFileOperationElement TBlobFileOperationElement::RunDefaults()
{
  TBlobFileOperationElement element;
  // Counts until ReadNode runs, which assigns the name whether or not the node has one.
  element.objectName = QStringLiteral("Операция с поле(blob)/Файл");
  return element;
}

bool TBlobFileOperationElement::LoadFromXML(const QString& xml)
{
  const std::unique_ptr<QorXmlNode> root = ParseElementOfKind(xml, 13, QStringLiteral("BlobFileOperation"));
  if (!root)
    return false;
  ReadNode(*root, TElementReading::Edit);
  return true;
}

void TBlobFileOperationElement::ReadNode(const QorXmlNode& node, TElementReading reading)
{
  // A fresh element supplies the fallbacks of the flags, so they follow the initializers in the
  // struct. They must not come from this object, which may hold the values of an earlier load.
  const TBlobFileOperationElement d;
  auto text = [&node](const char* name) { return node.attribute(QString::fromLatin1(name)); };
  // Starts from 0 because ReadElementInt leaves the value alone for a missing attribute. The 0
  // stands for the defaults of sourceType and operationType, so it has to change along with them.
  // The number is not checked against the captions.
  auto number = [&node, reading](const char* name) {
    int value = 0;
    ReadElementInt(node, QString::fromLatin1(name), value, reading);
    return value;
  };
  auto flag = [&node, reading](const char* name, bool fallback) {
    return ElementFlag(node, QString::fromLatin1(name), fallback, reading);
  };
  // A name that is present but empty stays empty here; the standard name then comes back when
  // ToXML writes the element.
  objectName = node.hasAttribute(QStringLiteral("ObjectName")) ? text("ObjectName")
                                                               : QStringLiteral("Операция с поле(blob)/Файл");
  showInCopies = text("ShowInCopies");
  // A missing section needs no test: its text is not one of the section words, so PrintKindIndex
  // gives 2, "Data".
  printKind = PrintKindIndex(text("PrintKind"));
  sourceType = number("SourceType");
  sourceLocation = text("SourceLocation");
  operationType = number("OperationType");
  destLocation = text("DestLocation");
  // With the fallback taken from d, DontShowError="abc" reads as true in Edit, and the same text
  // raises in Run.
  fixedPath = flag("FixedPath", d.fixedPath);
  messageOnSuccess = flag("MessageOnSuccess", d.messageOnSuccess);
  messageOnSuccessText = text("MessageOnSuccessText");
  warnOnExistingFile = flag("WarnOnExistingFile", d.warnOnExistingFile);
  dontShowError = flag("DontShowError", d.dontShowError);
  askOnExecute = flag("AskOnExecute", d.askOnExecute);
  askOnExecuteText = text("AskOnExecuteText");
  execExtCommand = flag("ExecExtCommand", d.execExtCommand);
  execExtCommandText = text("ExecExtCommandText");
}
