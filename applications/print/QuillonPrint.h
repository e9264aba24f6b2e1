#pragma once
// The print job of the benefit applications: a print document (root
// PrintApplications with HeadInfo and AppInfo) becomes pages of the page
// layer, one application after another, and is shown in the preview.
//
// TQuillonPrint also carries the drawing and value operations the page
// drawers share. Positions are millimetres from the top-left corner of an A4
// portrait page; the canvas's y is the line position (the baseline of the
// next text). A page ends when the line position passes 280 mm; page numbers
// stand at 285 mm.

#include "quillon_global.h"

#include "ApplicationDocument.h"
#include "QorPage.h"
#include "QorXmlNode.h"

#include <QString>
#include <QVariant>

#include <memory>

class QWidget;

class QUILLON_EXPORT TQuillonPrint {
public:
  explicit TQuillonPrint(const QString& xml);

  // Draws every application of the document. A document that does not parse
  // or a number that is not whole raises EQorException naming it.
  // No application (no AppInfo, or only unknown elements): no page.
  const QorPageDocument& Render();
  const QorPageDocument& document() const { return result_; }

  // --- page model
  void CheckPageBreak();
  void PrintPageTitle();
  void PrintPageNumber();
  // Font Times New Roman 10 pt, the running title, page number 1, the title.
  void StartApplication(const QString& title);

  // --- lines
  void PrintLeftAt(const QString& text, double size, double x, double dy, bool bold = false, bool italic = false);
  void PrintCenterAt(const QString& text, double size, double x, double dy, bool bold = false,
                     bool italic = false);
  void PrintRightAt(const QString& text, double size, double x, double dy, bool bold = false,
                    bool italic = false);
  void PrintBlockAt(const QString& text, double size, double x, double dy, double width, bool bold = false,
                    bool italic = false);
  void PrintWrapped(const QString& text, double size, double x, double dy, bool bold = false,
                    bool italic = false);
  void PrintWrappedIndent(const QString& text, double size, double firstX, double nextX, double dy,
                          bool bold = false, bool italic = false);
  void PrintChoice(const QString& options, int selected, double size = 12, bool italic = false);
  void PrintYesNo(const QString& options, bool flag, double size = 12, bool italic = false);
  void PrintCheckBox(bool state, double x);
  // The three operation rows (presentation, correction, deletion) at the
  // left from line position 30, "Х" in the box of the row equal to code.
  void PrintOperationBoxes(int code);
  // The boxed table of one header and eight month rows from the row element
  // on (its next siblings fill the next rows); layout 0, 1 or 2 sets its
  // left edge (50, 68, 75 mm) and columns.
  void PrintWorkDayTable(const QorXmlNode* firstRow, int layout);
  // The addressee block at the top right; cityRow is the text of its last row.
  void PrintAddressee(const QString& cityRow);

  // --- values
  // The element reached from the application element by comma-separated
  // child names (empty: the application element); nullptr when a step fails.
  QorXmlNode* AppNode(const QString& path) const;
  QVariant GetAppValue(const QString& path, const QString& attr, const QVariant& defaultValue = QVariant()) const;
  QString GetAppText(const QString& path, const QString& attr, int count) const;
  static QString GetNodeText(const QorXmlNode* node, const QString& attr, int count);
  static QString TextOrDots(const QString& text, int count);
  QString GetAppDate(const QString& path, const QString& attr, const QVariant& defaultValue = QVariant()) const;
  static QString GetNodeDate(const QorXmlNode* node, const QString& attr, const QVariant& defaultValue = QVariant());
  QString GetAppAddress(const QString& path) const;
  QString GetCompanyAddress() const;
  QString HeadText(const QString& attr, int count) const;
  // A whole number attribute of the application element; absent gives
  // defaultValue, a text that is not a whole number raises EQorException
  // "Невалидна стойност „x“ на <attr>!".
  int AppInt(const QString& path, const QString& attr, int defaultValue) const;
  // The Name of the nomenclature row whose ID is value (absent or not a whole
  // number: -1); empty when none.
  static QString GetNomName(int kind, const QVariant& value);
  // The applicant's capacity of a stored requester kind (absent: -1).
  static QString GetCapacityName(const QVariant& stored);
  static QString GetLeaveArticle(int kind);
  static QString GetSelfEmployedKind(int kind);

  QorPageCanvas& canvas() { return canvas_; }
  QorXmlNode* head() const { return head_; }
  QorXmlNode* application() const { return application_; }
  int pageNumber() const { return pageNumber_; }

private:
  void setStyle(double size, bool bold, bool italic);

  QString xml_;
  std::unique_ptr<QorXmlNode> root_;
  QorPageCanvas canvas_;
  QorPageDocument result_;
  QString title_;
  int pageNumber_ = 1;
  QorXmlNode* head_ = nullptr;
  QorXmlNode* application_ = nullptr;
  bool rendered_ = false;
};

// The date of a day serial (days since 30 December 1899); the other way is
// DateToDaySerial of the stored documents.
QUILLON_EXPORT QDate DaySerialToDate(qint64 serial);

// Draws the document and shows it in the modal preview "Печат на
// приложения" (850 x 1000); returns when the preview closes. Errors of the
// document propagate as EQorException before any window opens.
QUILLON_EXPORT void PrintApplicationsXml(const QString& xml, QWidget* parent = nullptr);

// The page drawers.
QUILLON_EXPORT void PrintApp9(TQuillonPrint& job);
QUILLON_EXPORT void PrintApp10(TQuillonPrint& job);
QUILLON_EXPORT void PrintApp11(TQuillonPrint& job);
QUILLON_EXPORT void PrintCoverList12(TQuillonPrint& job);
