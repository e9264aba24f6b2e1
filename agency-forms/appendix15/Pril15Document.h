#pragma once
// The appendix 15 declaration (the employer's declaration that goes with a
// sick-leave certificate) as the values of its window, read from and
// written to its XML document.
//
// Three document versions exist (root attribute Version, absent = 1); all
// three are read, version 3 is written. Every value sits in an attribute of
// a section element (BL, DanniOt, T1, T2, T3, T4, T5, DlLice; version 1 also
// T6 and T9). Dates are serial day numbers (days since 30.12.1899), flags
// "True"/"False" (read in any case, or as numbers).
//
// Reading fills the values section by section; a value that cannot be
// converted stops the reading with EQorException: the values read before
// keep their new contents, the rest their old ones. An absent value takes
// its default (text empty, flag false, date today unchecked, BrPril and
// PorNomer "1"). While Synchronizing, versions 2 and 3 leave the appendix
// counters and items 2, 3 and 5 as they are.

#include "brasko_global.h"

#include "MemDataSet.h"

#include <QDate>
#include <QString>

class QorXmlNode;

// A date picker with its check box.
struct BRASKO_EXPORT TPril15Date {
  QDate date;
  bool checked = false;
  bool operator==(const TPril15Date&) const = default;
};

class BRASKO_EXPORT TPril15Data {
public:
  // Designed values: texts empty, no radio button checked, every date today
  // and unchecked, an empty work-day table.
  TPril15Data();
  TPril15Data(const TPril15Data&) = delete;
  TPril15Data& operator=(const TPril15Data&) = delete;

  // Every value but the work-day table (copied separately with copyRowsFrom).
  void copyValuesFrom(const TPril15Data& other);
  void copyRowsFrom(TPril15Data& other);

  // Certificate.
  QString editNo;
  TPril15Date dtpFromDate; // no check box: always taken as filled in
  QString editVhNo;
  TPril15Date dtpVhDate;
  QString editBrPril;
  QString editPorNomer;
  bool rbEGN = false;
  bool rbLN4 = false;
  QString editEGN;
  QString editKodVO;
  QString editEIK;
  // Item 1.
  bool rb1a_yes = false;
  bool rb1a_no = false;
  bool rb1b_yes = false;
  bool rb1b_no = false;
  TPril15Date dtp1b;
  bool rb1v_yes = false;
  bool rb1v_no = false;
  TPril15Date dtp1v;
  // Items 2 and 3.
  TPril15Date dtp2;
  TPril15Date dtp3;
  // Item 5.
  TPril15Date dtp51;
  QString edit51;
  TPril15Date dtp52;
  bool rb51 = false;
  bool rb52 = false;
  QString edit52;
  // The official.
  QString editDlLiceFirstName;
  QString editDlLiceLastName;
  QString editDlLicePosition;

  // Item 4: Mesec, Godina, OtDen, DoDen, WorkDay, WorkHour, DnRabVr (whole numbers).
  MemDataSet memWorkDayHours;

  bool Synchronizing = false;

  // Reads a document of version 1, 2 or 3; another version reads nothing.
  void ReadPril15Xml(const QString& xml);
  void ReadVersion1(const QorXmlNode& root);
  void ReadVersion2(const QorXmlNode& root);
  void ReadVersion3(const QorXmlNode& root);
  // The version 3 document of the values.
  QString WritePril15Xml();

private:
  void readVersion23(const QorXmlNode& root, bool splitNumber);
  void readRows(const QorXmlNode* t4);
};

// The names of the work-day table's fields, in their order.
BRASKO_EXPORT const QStringList& Pril15RowFields();

namespace Pril15Values {
// Serial day number <-> date.
BRASKO_EXPORT qint64 DateToSerial(const QDate& date);
BRASKO_EXPORT QDate SerialToDate(qint64 serial);
// An attribute as a date: absent -> fallback; a text that is not a number
// raises EQorException.
BRASKO_EXPORT QDate ReadDate(const QorXmlNode* node, const QString& name, const QDate& fallback);
// An attribute as a flag: absent -> fallback; unreadable raises.
BRASKO_EXPORT bool ReadFlag(const QorXmlNode* node, const QString& name, bool fallback);
// An attribute as text: absent -> fallback.
BRASKO_EXPORT QString ReadText(const QorXmlNode* node, const QString& name, const QString& fallback = QString());
// Parses the document; raises EQorException when it is not well-formed.
BRASKO_EXPORT std::unique_ptr<QorXmlNode> ParseDocument(const QString& xml);
} // namespace Pril15Values
