#pragma once
// The Image (ObjectTypeIdx 6), Shape (9) and BlobFileOperation (13)
// elements as plain values: what their dialogs show, read from and written
// to the elements' XML texts with the attributes in the order the engine
// reads them (every value escaped, so no typed text makes the element
// unreadable).
//
// A text that is not XML raises the parser's error; a root of another name
// leaves the values as they were (false).

#include "lumeno_global.h"

#include "ElementTexts.h"
#include "RGBUtils.h"

#include <QString>
#include <QStringList>

class QorXmlNode;

struct LUMENO_EXPORT TImageElement {
  QString objectName = QStringLiteral("Картинка");
  int printKind = 2;
  QString showInCopies;
  // Millimetres.
  double beginX = 0;
  double endX = 0;
  // Numbers or position expressions, as typed.
  QString beginY = QStringLiteral("0");
  QString endY = QStringLiteral("0");
  // 1: endY is the lower edge; 0: endY is the height.
  int tip = 0;
  // 0 file, 1 field of the master data, 2 stored file.
  int printFrom = 0;
  QString fileName;
  QString fieldName;
  QString fieldType;
  int nomFileID = 0;
  // 0 stretched, 1 stretched keeping the proportions (then the alignments
  // count: 0 centre, 1 left/top, 2 right/bottom).
  int scaleType = 0;
  int horType = 0;
  int vertType = 0;

  // The element as the engine starts reading it: BeginY and EndY empty
  // (evaluated as 0) where the designer shows "0".
  static TImageElement RunDefaults();

  // An empty name is written "Картинка"; the element's text is one blank.
  QString ToXML() const;
  // Raises for a text that is not XML or a whole-number attribute that is
  // not one; false when the text holds no Image element.
  bool LoadFromXML(const QString& xml);
  // The values of an Image node (its name is not looked at); a missing
  // attribute keeps its value. Edit: as LoadFromXML, a coordinate that is
  // no number is 0 (a "," taken as the decimal separator). Run: a
  // coordinate or whole number that is not one raises EConvertError; Tip
  // above 1 and PrintFrom above 2 count as 0.
  void ReadNode(const QorXmlNode& node, TElementReading reading);
};

// A coordinate typed in millimetres: the number of text (a "," is taken as
// the decimal separator), 0 when it is none.
LUMENO_EXPORT double MillimetresOfText(const QString& text);
// The text of a number of millimetres as the edits show it.
LUMENO_EXPORT QString MillimetresText(double value);

enum class TShapeStyle { Line = 0, Rect = 1, RoundRect = 2, Ellipse = 3 };

struct LUMENO_EXPORT TShapeElement {
  QString objectName = QStringLiteral("Форма");
  int printKind = 2;
  QString showInCopies;
  QString beginX = QStringLiteral("0");
  QString endX = QStringLiteral("0");
  QString beginY = QStringLiteral("0");
  QString endY = QStringLiteral("0");
  int tip = 1;
  QString roundX = QStringLiteral("0");
  QString roundY = QStringLiteral("0");
  TShapeStyle shapeStyle = TShapeStyle::Line;
  TColor penColor = clBlack;
  int penWidth = 1;
  // PenStyleCaptions index.
  int penStyle = 0;
  // PenModeWords index; 4 = Copy.
  int penMode = 4;
  TColor brushColor = clWhite;
  // BrushStyleCaptions index.
  int brushStyle = 0;

  // "Line", "Rect", "RoundRect", "Ellipse".
  static QString StyleWord(TShapeStyle style);
  // The style of a word written exactly so; Line for any other.
  static TShapeStyle StyleOfWord(const QString& word);
  static QStringList StyleCaptions();
  static QStringList PenStyleCaptions();
  static QStringList PenModeWords();
  static QStringList BrushStyleCaptions();

  // The element as the engine starts reading it: BeginY and EndY empty
  // (evaluated as 0) where the designer shows "0".
  static TShapeElement RunDefaults();

  // An empty name is written "Форма".
  QString ToXML() const;
  // Values that are missing keep what was there (Tip: 1); a malformed pen
  // or brush value gives the default (black, width 1, solid, Copy; white,
  // solid). False when the text holds no Shape element.
  bool LoadFromXML(const QString& xml);
  // The values of a Shape node (its name is not looked at). Edit: as
  // LoadFromXML, the last PenMode and BrushMode count. Run: the first
  // PenMode and BrushMode count; Tip other than "0" (trimmed) is 1; a
  // colour outside the signed 32-bit range is the default; a malformed or
  // out-of-range pen mode is Black (0) where Edit gives Copy (4).
  void ReadNode(const QorXmlNode& node, TElementReading reading);
};

struct LUMENO_EXPORT TBlobFileOperationElement {
  QString objectName = QStringLiteral("Операция с поле(blob)/файл");
  QString showInCopies;
  int printKind = 2;
  // 0 a blob field of the master data, 1 a file.
  int sourceType = 0;
  QString sourceLocation;
  // OperationCaptions(sourceType) index.
  int operationType = 0;
  QString destLocation;
  bool fixedPath = true;
  bool messageOnSuccess = false;
  QString messageOnSuccessText;
  bool warnOnExistingFile = false;
  bool dontShowError = true;
  bool askOnExecute = false;
  QString askOnExecuteText;
  bool execExtCommand = false;
  QString execExtCommandText;

  // The operations of a source type: four for a blob field, six for a file.
  static QStringList OperationCaptions(int sourceType);
  // The operation writes a file: the blob's "Запис във файл", the file's
  // "Копиране" and "Преместване".
  static bool WritesDestination(int sourceType, int operationType);
  // The destination edit takes a path: every blob operation, the file's
  // "Копиране" and "Преместване".
  static bool UsesDestination(int sourceType, int operationType);
  // Its browse button: as UsesDestination except for "Преместване".
  static bool BrowsesDestination(int sourceType, int operationType);

  // The element as the engine starts it: named "Операция с поле(blob)/Файл"
  // (capital Ф, as a missing name is read) where a new element of the
  // designer is named "Операция с поле(blob)/файл".
  static TBlobFileOperationElement RunDefaults();

  // Every value is written; an empty name as "Операция с поле(blob)/Файл".
  QString ToXML() const;
  // Missing attributes take the defaults above (the name "Операция с
  // поле(blob)/Файл"). False when the text holds no BlobFileOperation element.
  bool LoadFromXML(const QString& xml);
  // Every value of a BlobFileOperation node (its name is not looked at),
  // as LoadFromXML. Run: a number, or a flag that is neither a Boolean word
  // nor a number, raises EConvertError where Edit reads an empty number as 0
  // and keeps a flag's default.
  void ReadNode(const QorXmlNode& node, TElementReading reading);
};
