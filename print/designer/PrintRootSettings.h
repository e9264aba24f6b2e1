#pragma once
// The settings of a print description that live as attributes of its root
// element Print: font, paper, copies, margins, header and footer, the region
// for new elements and the action a run performs with its options. The
// values load from the root element and build the start tag that opens
// every description text the designer writes (PrepareRootTags), in a fixed
// order of five lines.
//
// Loading reads every attribute the engine prints by as the engine reads it
// (see TPrintData::LoadDescription): the font size and the margins are real
// numbers, Orientation is landscape for "Landscape" in any letter case and
// portrait for any other text, SinglyPages is true only for "True" in any
// letter case (absent: false), an absent FontName is the engine's "Courier
// New Cyr", and NumberOfCopies is held within 1 and the most copies a run
// prints (TPrintData::MaxCopies). A number or Boolean the engine refuses is
// refused here too, naming the attribute (EQorException; the values after
// it keep their defaults); the designer's own whole numbers (DefLeft,
// DefRight) likewise. MarginTop and MarginBottom that are not numbers fall
// back to 10 and BlankSaveFileType to 0. Attributes the settings do not know
// (such as a root FontColor) are kept and written back after the others.
//
// Storing: while the values are as loaded, PrepareRootTags gives back the
// start tag as it was loaded, so a description nobody edited prints as it
// did; once a value changed, the values are written out in the fixed five
// lines (WrittenStartTag).
//
// Paper: the names come from the default printer's page sizes; without a
// printer, or one that reports none, the standard sizes of the page layer
// stand in, so a stored "A4" survives on a machine without printers. A
// loaded name is found in the list in any letter case; a name the list does
// not hold is added to it, so it is written back as it was.
//
// Document kinds: DocKind is read and written only while the kinds are
// loaded; when they are not, a DocKind read from the description is written
// back unchanged, so it is never dropped.

#include "lumeno_global.h"

#include <QFont>
#include <QString>
#include <QList>
#include <QStringList>

#include <utility>

class QorXmlNode;

class LUMENO_EXPORT TPrintRootSettings {
public:
  TPrintRootSettings();

  QFont font;
  QStringList paperNames;
  int paperIndex = -1;
  int orientation = 0; // 0 Portrait, 1 Landscape, -1 none
  int copyType = 0;
  int numberOfCopies = 1;
  // The check box's default for a new description; an absent attribute
  // loads as false, as the engine reads it.
  bool singlyPages = true;
  bool showInd = false;
  int textTransformType = 0;
  int sourceFieldCategories = 0;
  double marginTop = 10;
  double marginBottom = 10;
  double marginLeftNew = 0;
  int defLeft = 10;
  int defRight = 10;
  QString rootName;
  int pageHeaderHeight = 0;
  int pageFooterHeight = 0;
  bool pageHeaderOnFirstPage = true;
  bool pageFooterOnLastPage = true;
  int actionType = -1;
  QString path;
  QString sheetName;
  bool excelModelFromFile = true;
  bool excelModelFromNomFiles = false;
  int excelModelNomID = 0;
  bool excelFixedSourcePath = true;
  int elTableKind = 0;
  int blankSaveFileType = 0;
  bool dosFormat = false;
  bool unicode = false;
  bool multiFile = true;
  bool fixedPath = false;
  bool saveMsg = true;
  bool existWarn = true;
  bool hideError = false;
  bool enableCmd = false;
  QString command;
  bool questionMsg = false;
  bool actMulti = true;
  bool notModal = false;
  bool useFileStream = false;
  bool directPrint = false;
  bool directPrintNoDialog = false;
  QString pdfDefaultFileName;
  // Whether the document kinds could be loaded; docKindID is the current kind.
  bool docKindsLoaded = false;
  int docKindID = 0;
  // A DocKind read while the kinds were not loaded, written back unchanged.
  QString keptDocKind;
  int docInitKind = 0;
  QString creatorName;
  QString savePath;
  bool saveInTempExcel = true;
  bool viewAfterSave = false;
  bool fixedPathExcel = false;
  bool existWarnExcel = true;
  QString textMsg;

  // Root attributes the settings do not know, as loaded.
  QList<std::pair<QString, QString>> otherAttributes;

  QString StartTag;
  QString EndTag;

  // The names of the default printer's page sizes, or the standard sizes.
  static QStringList DefaultPaperNames();
  void FillPaperNames();
  // The index of the last entry equal to name; -1 when none.
  int FindPaperIndex(const QString& name) const;
  // Selects the entry equal to name in any letter case, adding name to the
  // list when none is; an empty name selects none.
  void SelectPaper(const QString& name);
  QString PaperName() const;

  // Reads the attributes of the root element of text (its children are
  // ignored); a root not named Print leaves every value as it is.
  void LoadFromXML(const QString& text);
  void LoadFromNode(const QorXmlNode& root);
  // StartTag and EndTag: the start tag as loaded while the values are as
  // loaded, else WrittenStartTag.
  void PrepareRootTags();
  // The values written out in the fixed order of five lines.
  QString WrittenStartTag() const;
  // From now on PrepareRootTags writes the values out (a new description).
  void ForgetLoadedStartTag() { loadedStartTag_.clear(); }

  // The sheet names of a model workbook (.xlsx, .ods) read straight from the
  // file; an unreadable or missing file gives none.
  static QStringList ModelSheetNames(const QString& fileName);

  // The captions of the action types 0-7.
  static QStringList ActionTypeCaptions();

private:
  // The start tag as loaded and the values written out right after loading.
  QString loadedStartTag_;
  QString loadedWritten_;
};
